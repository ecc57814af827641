// Typing ahead of a dialog, under the window managers that give a new
// dialog the keyboard a while after it maps (openbox, fluxbox, xfwm4): the
// real program (model 9) in a folder of its own, its main window's "New
// Configuration" button reached with Tab, then Space, which opens the
// dialog, and the next keys typed through the server's keyboard (XTest)
// 30 ms apart, as a person who knows the dialog types on without waiting
// for it. Until the manager gives the dialog the keyboard the server hands
// those keys to the main window, which the dialog blocks: they must reach
// the dialog all the same, in order. Escape closes the dialog every time;
// a name and Return typed ahead make that project.
#include "display/LoopKit.h"
#include "display/typing/XTyper.h"
#include "display/wm/Managers.h"
#include "display/wm/MapWatch.h"
#include "display/wm/StartedProgram.h"
#include "display/wm/XWindows.h"
#include "support/MachineLoad.h"
#include "support/ToolkitApp.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>

using namespace Managers;
using namespace StartedProgram;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;

namespace {

// The dialog the New Configuration button opens, by its title.
const QString New_Dialog_Title = QStringLiteral("Create New Configuration");

QString TitleOf(WId id)
{
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(id)}).trimmed();
}

// Keys pressed and released through the server, each press `apartMs` after
// the one before (held 8 ms), timed on this thread's own clock.
void TypeApart(TXTyper& typer, const std::vector<unsigned long>& keysyms, int apartMs)
{
    auto next = std::chrono::steady_clock::now();
    for (unsigned long k : keysyms) {
        std::this_thread::sleep_until(next);
        next += std::chrono::milliseconds(apartMs);
        typer.Key(k, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        typer.Key(k, false);
    }
}

class TypingAhead : public ::testing::TestWithParam<TManager> {
protected:
    static void TearDownTestSuite() { StopManager(); }
    void SetUp() override
    {
        KalTest::EnsureToolkitApp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X server";
        const QString why = UseManager(GetParam());
        if (!why.isEmpty())
            GTEST_SKIP() << qPrintable(why);
        ASSERT_TRUE(Typer.Opened()) << Typer.Error().toStdString();
        ASSERT_TRUE(Home.isValid());
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("1"), QStringLiteral("1")});
        StartProgram();
    }

    // The program (model 9) started in a folder of its own, as a person's
    // desktop starts it; its main window shown, with the keyboard.
    void StartProgram()
    {
        QString why;
        ASSERT_TRUE(Program.Start(9, ProgramEnvironment(Home.path()), why)) << why.toStdString();
        QList<WId> shown;
        ASSERT_TRUE(PumpUntil([&] {
            shown = ShownWindowsOf(Program.Pid());
            return !shown.isEmpty() || !Program.Running();
        }, 30000)) << "the program showed no window";
        ASSERT_FALSE(shown.isEmpty()) << "the program ended";
        Main = shown.first();
        // The manager done with the new window; the keyboard on it (how the
        // program's first window comes to the keyboard is not this test's
        // matter: the person may have clicked it).
        PumpFor(int(KalTest::UnderLoad(500)));
        if (!XWindows::HoldsFocus(Main))
            Xdotool({QStringLiteral("windowactivate"), QString::number(Main)});
        ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(Main); }, 5000)) << "the main window has no keyboard";
    }

    // The dialog's window, once open, and whether only the main window
    // shows again afterwards.
    bool OnlyTheMainWindowShows() { return ShownWindowsOf(Program.Pid()) == QList<WId>{Main}; }

    // Tab from the main window's first button to "New Configuration" (past
    // Information, Options and Close), then Space and Escape typed at a
    // person's pace: the dialog opens and closes, and its window is known.
    void ReachTheNewButton()
    {
        for (int i = 0; i < 3; ++i) {
            TypeApart(Typer, {XK_Tab}, 0);
            PumpFor(int(KalTest::UnderLoad(150)));
        }
        TypeApart(Typer, {XK_space}, 0);
        QList<WId> shown;
        ASSERT_TRUE(PumpUntil([&] {
            shown = ShownWindowsOf(Program.Pid());
            return shown.size() > 1;
        }, 8000)) << "Space on the third button after Tab opened nothing";
        const QList<WId> seen = shown;
        shown.removeAll(Main);
        ASSERT_EQ(shown.size(), 1) << [&] {
            QStringList all;
            for (WId id : seen)
                all << QStringLiteral("%1 \"%2\"").arg(id).arg(TitleOf(id));
            return (QStringLiteral("after Space: ") + all.join(QStringLiteral(", ")) + QStringLiteral("; now ") + Shown())
                .toStdString();
        }();
        Dialog = shown.first();
        ASSERT_EQ(TitleOf(Dialog), New_Dialog_Title) << "Tab did not reach New Configuration";
        ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(Dialog); }, 5000)) << "the dialog has no keyboard";
        TypeApart(Typer, {XK_Escape}, 0);
        ASSERT_TRUE(PumpUntil([&] { return OnlyTheMainWindowShows(); }, 5000)) << "Escape did not close the dialog";
        ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(Main); }, 5000)) << "the keyboard did not come back";
    }

    // Space on the focused New Configuration button, then `ahead` typed
    // 30 ms apart: whether the dialog opened, and whether it closed within
    // the wait (and stays closed).
    void SpaceThen(const std::vector<unsigned long>& ahead, bool& opened, bool& closed)
    {
        TMapWatch watch(Dialog);
        ASSERT_TRUE(watch.Opened());
        std::vector<unsigned long> keys{XK_space};
        keys.insert(keys.end(), ahead.begin(), ahead.end());
        TypeApart(Typer, keys, 30);
        opened = PumpUntil([&] {
            watch.Read();
            return watch.Maps > 0;
        }, 5000);
        closed = opened && PumpUntil([&] {
            watch.Read();
            return watch.Unmaps > 0;
        }, 3000);
        // Nothing opens it again meanwhile.
        PumpFor(int(KalTest::UnderLoad(300)));
        watch.Read();
        closed = closed && watch.Maps == watch.Unmaps && OnlyTheMainWindowShows();
    }

    // The dialog closed (by whatever means, at a person's pace when the
    // keys typed ahead left it open) and the keyboard back on the main
    // window, for the next round.
    void BackToTheMainWindow()
    {
        if (!OnlyTheMainWindowShows()) {
            if (!XWindows::HoldsFocus(Dialog))
                Xdotool({QStringLiteral("windowactivate"), QString::number(Dialog)});
            PumpUntil([&] { return XWindows::HoldsFocus(Dialog); }, 3000);
            TypeApart(Typer, {XK_Escape}, 0);
            ASSERT_TRUE(PumpUntil([&] { return OnlyTheMainWindowShows(); }, 5000))
                << "the dialog does not close; " << Shown().toStdString();
        }
        ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(Main); }, 5000))
            << "the keyboard did not come back; " << Shown().toStdString();
        PumpFor(int(KalTest::UnderLoad(200)));
    }

    // What shows and who has the keyboard, for a failure's message.
    QString Shown()
    {
        QStringList titles;
        for (WId id : ShownWindowsOf(Program.Pid()))
            titles << QStringLiteral("%1 \"%2\"").arg(id).arg(TitleOf(id));
        return QStringLiteral("shown: %1; the keyboard on %2 (main %3 \"%4\", framed by %5)")
            .arg(titles.join(QStringLiteral(", ")))
            .arg(XWindows::FocusHolder())
            .arg(Main)
            .arg(TitleOf(Main))
            .arg(XWindows::TopOf(Main));
    }

    TXTyper Typer;
    QTemporaryDir Home;
    TStartedProgram Program;
    WId Main = 0;
    WId Dialog = 0;
};

} // namespace

TEST_P(TypingAhead, EscapeTyped30msAfterTheSpaceThatOpensADialogClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(ReachTheNewButton());
    int closedTimes = 0;
    std::string missed;
    for (int round = 1; round <= 5; ++round) {
        bool opened = false, closed = false;
        ASSERT_NO_FATAL_FAILURE(SpaceThen({XK_Escape}, opened, closed));
        ASSERT_TRUE(opened) << "round " << round << ": Space did not open the dialog";
        if (closed)
            ++closedTimes;
        else
            missed += " " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(BackToTheMainWindow());
    }
    EXPECT_EQ(closedTimes, 5) << "the dialog stayed open in round(s)" << missed;
}

TEST_P(TypingAhead, ANameAndReturnTypedAheadMakeThatProject)
{
    ASSERT_NO_FATAL_FAILURE(ReachTheNewButton());
    const QString projects = Program.Dir.filePath(QStringLiteral("PROJECTS"));
    for (int round = 1; round <= 5; ++round) {
        const QString name = QStringLiteral("ahead%1").arg(round);
        std::vector<unsigned long> keys;
        for (QChar c : name)
            keys.push_back(c.unicode());
        keys.push_back(XK_Return);
        bool opened = false, closed = false;
        ASSERT_NO_FATAL_FAILURE(SpaceThen(keys, opened, closed));
        ASSERT_TRUE(opened) << "round " << round << ": Space did not open the dialog";
        const QStringList made = QDir(projects).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_TRUE(closed && made.contains(name))
            << "round " << round << ": typed ahead " << name.toStdString() << " and Return; the dialog "
            << (closed ? "closed" : "stayed open") << ", projects made: " << made.join(QLatin1Char(' ')).toStdString();
        ASSERT_NO_FATAL_FAILURE(BackToTheMainWindow());
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, TypingAhead,
                         ::testing::Values(ManagerNamed("openbox"), ManagerNamed("fluxbox"), ManagerNamed("xfwm4")),
                         ManagerCaseName);
