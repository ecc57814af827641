#pragma once
// The program's own forms as the Wayland display tests show them: the main
// window as it starts and the KNX access editor of an empty project, each
// shown, handed to the caller while up, then closed and the shared state put
// back.
#include "display/wayland/WaylandKit.h"

#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "editors/UKNXAccess.h"
#include "platform/core/Files.h"
#include "support/TimerScope.h"

#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace WaylandKit {

// Shows the program's main window as it starts (model 9, no project open),
// runs During once it is up, then closes it and puts the settings back.
inline void RunMainWindow(const std::function<void(TFKalmetoreFirmWare*)>& During)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const int savedModel = Model_Code;
    Model_Code = 9;
    Name_Project.clear();
    Dir_Project.clear();
    Enable_Internet = 0;
    Enable_Update = 0;
    Set_Program_Start_Folder(tmp.path());
    auto* main = new TFKalmetoreFirmWare(nullptr);
    main->AfterConstruction();
    main->Show();
    During(main);
    main->Hide();
    delete main;
    FKalmetoreFirmWare = nullptr;
    Model_Code = savedModel;
}

// Shows the KNX access editor of an empty project in a temporary folder,
// runs During once it is up, then cancels it and puts the project back.
inline void RunKnxEditor(const std::function<void(TFKNXAccess*)>& During)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString savedDir = Dir_Project, savedFile = File_KNX_SetAccess, savedCode = SW_Code;
    Dir_Project = tmp.path();
    File_KNX_SetAccess = PathJoin(tmp.path(), QStringLiteral("KNX_SetAccess.xml"));
    SW_Code = QStringLiteral("CF31A06");
    auto* knx = new TFKNXAccess(nullptr);
    knx->AfterConstruction();
    KalTest::TTimerScope timers;
    timers.After(300, [&] {
        During(knx);
        knx->SetModalResult(mrCancel);
    });
    knx->ShowModal();
    delete knx;
    Dir_Project = savedDir;
    File_KNX_SetAccess = savedFile;
    SW_Code = savedCode;
}

} // namespace WaylandKit
