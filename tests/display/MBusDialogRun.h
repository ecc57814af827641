#pragma once
// The M-Bus network dialog of model 10 (834 x 662, sizable) in a test: the
// model, the project folder and the M-Bus file set for the test and put back
// after it, and the dialog shown modal with the test's steps run once it
// shows.
#include "project/Models.h"
#include "project/OpenProject.h"
#include "mbus/UMeter_Bus.h"
#include "mbus/UNewIDNode.h"
#include "platform/core/Files.h"
#include "support/TimerScope.h"

#include <QString>
#include <QTimer>

#include <functional>

// Model 10, its project in `folder` and the M-Bus file there, while it lives.
class TMBusModelFolder {
public:
    explicit TMBusModelFolder(const QString& folder)
        : SavedModel(Model_Code), SavedDir(Dir_Project), SavedFile(File_M_Bus)
    {
        Model_Code = 10;
        Dir_Project = folder;
        File_M_Bus = PathJoin(folder, QStringLiteral("M_Bus.xml"));
    }
    ~TMBusModelFolder()
    {
        Model_Code = SavedModel;
        Dir_Project = SavedDir;
        File_M_Bus = SavedFile;
    }
    TMBusModelFolder(const TMBusModelFolder&) = delete;
    TMBusModelFolder& operator=(const TMBusModelFolder&) = delete;

private:
    int SavedModel;
    QString SavedDir, SavedFile;
};

// Shows the dialog modal (with the new-node form it asks for) and runs
// `during` 300 ms after, inside its modal loop; `during` ends the dialog.
inline void RunMBusDialogModal(const std::function<void(TFMeter_Bus*)>& during)
{
    auto* node = new TFNewIDNode(nullptr);
    node->AfterConstruction();
    auto* d = new TFMeter_Bus(nullptr);
    d->AfterConstruction();
    KalTest::TTimerScope timers;
    timers.After(300, [&] { during(d); });
    d->ShowModal();
    delete d;
    delete node;
    FMeter_Bus = nullptr;
    FNewIDNode = nullptr;
}
