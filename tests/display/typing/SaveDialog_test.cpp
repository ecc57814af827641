// The device-description steps with nobody but the person to answer them:
// the toolkit's save dialog is shown on the X server, its name is typed
// through the server's keyboard (XTest) and each question box is answered
// by a click on its button. Every question box the program opens is
// counted, whoever opens it: the steps ask once before a file is replaced,
// and only about the file they write.
#include "display/typing/TypingKit.h"

#include "app/UKalmetoreFirmWare.h"
#include "image/UProfinetXML.h"
#include "image/dialogs/UProfinetFileName.h"
#include "platform/core/Files.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

// A person in front of the step's windows, played from a timer of the
// program's loop (it runs inside the dialogs' own loops).
class TPerson {
public:
    TPerson(TXTyper& typer, QString typed, QStringList answers)
        : FTyper(typer), FTyped(std::move(typed)), FAnswers(std::move(answers))
    {
        FClock.start();
        FTimer.setInterval(50);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
        FTimer.start();
    }

    int SaveDialogs = 0;   // showings of the save dialog
    QStringList Questions; // the texts of the question boxes, in order
    bool TimedOut = false;

private:
    void Look()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (FClock.elapsed() > 15000) {
            // Whatever is still open after this long was not expected: close
            // it so the test ends and says so.
            TimedOut = true;
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            return;
        }
        if (!w || !w->isVisible())
            return;
        if (!w->isActiveWindow()) {
            w->activateWindow();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (!Seen(box, 300))
                return;
            if (Handled(box))
                return;
            Questions << box->text();
            const QString answer = FAnswers.isEmpty() ? QStringLiteral("No") : FAnswers.takeFirst();
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(QLatin1Char('&')) == answer) {
                    const QPoint p = b->mapToGlobal(b->rect().center());
                    FTyper.Click(p.x(), p.y());
                }
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            if (!Seen(dialog, 300))
                return;
            if (!Handled(dialog)) {
                ++SaveDialogs;
                if (!FTyped.isEmpty()) {
                    FTyper.Chord({XK_Control_L}, XK_a);
                    FTyper.Type(FTyped, 5);
                }
                FTyper.TapKeysym(XK_Return);
                FLastReturn = FClock.elapsed();
            } else if (FClock.elapsed() - FLastReturn > 1000 && FReturns < 3) {
                // A completion list may have taken the first Enter.
                ++FReturns;
                FTyper.TapKeysym(XK_Return);
                FLastReturn = FClock.elapsed();
            }
        }
    }
    // True once the window has been in view for `ms` milliseconds, so the
    // server has placed it where a click finds it.
    bool Seen(QWidget* w, int ms)
    {
        if (FSince.first != w) {
            FSince = {w, FClock.elapsed()};
            return false;
        }
        return FClock.elapsed() - FSince.second >= ms;
    }
    // Each window is acted on once; a window gone leaves a null pointer, so a
    // new one in its memory is new.
    bool Handled(QWidget* w)
    {
        for (const QPointer<QWidget>& p : FDone)
            if (p == w)
                return true;
        FDone << QPointer<QWidget>(w);
        return false;
    }

    TXTyper& FTyper;
    QString FTyped;
    QStringList FAnswers;
    QTimer FTimer;
    QElapsedTimer FClock;
    QList<QPointer<QWidget>> FDone;
    QPair<QWidget*, qint64> FSince{nullptr, 0};
    qint64 FLastReturn = 0;
    int FReturns = 0;
};

class SaveDialogOnScreen : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        // The person answers, not the script.
        InstallDialogScript(nullptr);
        Project = PathJoin(Tmp.path(), QStringLiteral("PROJECTS/P1"));
        ASSERT_TRUE(ForceDirectories(Project));
        Dir_Project = Project;
        Set_Files();
        Connect_Device_Description_Dialogs();
    }
    void TearDown() override
    {
        GSDML_Dialogs = TGSDMLDialogs();
        Dir_Project.clear();
        Set_Files();
        Model_Code = 9;
        Set_Model_Texts();
        TypingTest::TearDown();
    }

    QString Project;
};

const QString Composed = QStringLiteral("GSDML-V2.31-Tavlon-GW31A12_lab7-20261212.xml");

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(SaveDialogOnScreen, OneQuestionBeforeAFileIsReplacedAndOnlyAboutThatFile)
{
    const QString composed = PathJoin(Project, Composed);
    const QString sheet = PathJoin(Project, QStringLiteral("gw.eds"));
    const QByteArray parGen = "<Par_Gen><PROFINET_NB_IN>20</PROFINET_NB_IN></Par_Gen>";
    const QString q919 = QStringLiteral("File already exists! Do you want to overwrite the file?");
    const QString qSheet = QStringLiteral("gw.eds already exists.\nDo you want to replace it?");

    const struct {
        const char* what;
        int model;
        const char* present; // a file there before the step, "" for none
        const char* typed;   // typed into the save dialog, "" keeps its name
        QStringList answers;
        QStringList questions;
        const char* written; // the file the step writes, "" for none
    } cases[] = {
        {"GSDML, its file present, yes", 12, "composed", "", {"Yes"}, {q919}, "composed"},
        {"GSDML, its file present, no", 12, "composed", "", {"No"}, {q919}, ""},
        {"GSDML, another file of the folder typed", 12, "", "ParGen.xml", {}, {}, "composed"},
        {"EDS, its file present, yes", 6, "sheet", "gw.eds", {"Yes"}, {qSheet}, "sheet"},
        {"EDS, its file absent", 6, "", "gw.eds", {}, {}, "sheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Model_Code = c.model;
        Set_Model_Texts();
        for (const QString& f : {composed, sheet})
            QFile::remove(f);
        WriteFileWhole(File_ParGen, parGen);
        const QString present = QString::fromLatin1(c.present);
        if (!present.isEmpty())
            WriteFileWhole(present == "composed" ? composed : sheet, "kept");

        TPerson person(Typer, QString::fromLatin1(c.typed), c.answers);
        ASSERT_TRUE(Typer.Prepare(QString::fromLatin1(c.typed))) << Typer.Error().toStdString();
        if (c.model == 12)
            Save_GSDML_File(Composed, q919);
        else
            Build_EDS_File_Step();
        Pump(100);

        EXPECT_FALSE(person.TimedOut);
        EXPECT_EQ(person.SaveDialogs, 1);
        EXPECT_EQ(person.Questions, c.questions);
        EXPECT_EQ(Contents(File_ParGen), parGen);
        const QString written = QString::fromLatin1(c.written);
        if (written == "composed") {
            EXPECT_TRUE(Contents(composed).contains("Length=\"20\""));
        } else if (written == "sheet") {
            EXPECT_TRUE(Contents(sheet).startsWith("[FileInfo]"));
        } else if (!present.isEmpty()) {
            EXPECT_EQ(Contents(present == "composed" ? composed : sheet), "kept");
        }
    }
}
