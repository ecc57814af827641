// The program itself, started as a person starts it, under each window
// manager: the real program (model 9, and model 10's build of the same main
// block) in a folder of its own on the test's X server, the pointer in a
// corner away from where its window opens and nothing else on the screen.
// Its main window takes the keyboard: Tab and Space typed through the
// server's keyboard open a step (a window of the program's own) by keys
// alone. Started by a launcher that hands over its startup identification
// (DESKTOP_STARTUP_ID), the window names it to the manager and takes the
// keyboard the same way. Started from a terminal (xev has the keyboard) and
// the person then waits, with and without a startup identification, the
// main window takes the keyboard. Started while the person goes on typing in
// that terminal, it takes none of the keys typed there and asks for
// attention instead, and so it does when the person clicks in the terminal
// the moment the program connects to the X server.
#include "display/DisplayKit.h"
#include "display/wm/Managers.h"
#include "display/wm/StartedProgram.h"
#include "display/typing/XTyper.h"
#include "display/wm/XProxy.h"
#include "display/wm/XWindows.h"
#include "support/MachineLoad.h"
#include "support/ToolkitApp.h"

#include <QDir>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <string>

using namespace Managers;
using namespace StartedProgram;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;

namespace {

struct TStartCase {
    TManager Manager;
    int Model;
};

void PrintTo(const TStartCase& c, std::ostream* os) { *os << c.Manager.Name << " model " << c.Model; }

class ProgramStart : public ::testing::TestWithParam<TStartCase> {
protected:
    static void TearDownTestSuite() { StopManager(); }
    void SetUp() override
    {
        KalTest::EnsureToolkitApp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X server";
        const QString why = UseManager(GetParam().Manager);
        if (!why.isEmpty())
            GTEST_SKIP() << qPrintable(why);
        // Nothing of the test's own on the screen, the pointer in the
        // corner opposite where a window opens, the keys going nowhere in
        // particular (the server's own start: PointerRoot).
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("1"), QStringLiteral("1")});
        if (!GetParam().Manager.Program)
            XWindows::FocusFollowsPointer();
        PumpFor(200);
    }

    // Starts the program; waits until its main window shows and the window
    // manager is done with it (its frame and focus settle).
    WId StartProgram(TStartedProgram& program, const QProcessEnvironment& env)
    {
        QString why;
        if (!program.Start(GetParam().Model, env, why)) {
            ADD_FAILURE() << why.toStdString();
            return 0;
        }
        QList<WId> shown;
        const bool up = PumpUntil([&] {
            shown = ShownWindowsOf(program.Pid());
            return !shown.isEmpty() || !program.Running();
        }, 30000);
        if (!up || shown.isEmpty()) {
            ADD_FAILURE() << "the program showed no window" << (program.Running() ? "" : " (it ended)");
            return 0;
        }
        PumpFor(int(KalTest::UnderLoad(800)));
        return shown.first();
    }

    // A terminal the person works in (xev, which prints the keys it gets)
    // shows and has the keyboard.
    WId StartTerminal(TStartedProcess& xev)
    {
        xev.Process.start(QStringLiteral("xev"), {QStringLiteral("-geometry"), QStringLiteral("400x300+860+700"),
                                                  QStringLiteral("-name"), QStringLiteral("kal-typing-here"),
                                                  QStringLiteral("-event"), QStringLiteral("keyboard")});
        if (!xev.Process.waitForStarted(5000)) {
            ADD_FAILURE() << "xev did not start";
            return 0;
        }
        WId other = 0;
        if (!PumpUntil([&] {
                const QString ids = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                                       QStringLiteral("kal-typing-here")});
                other = WId(ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULongLong());
                return other != 0 && Viewable(other);
            }, 10000)) {
            ADD_FAILURE() << "xev did not show";
            return 0;
        }
        Xdotool({GetParam().Manager.Program ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
                 QString::number(other)});
        if (!PumpUntil([&] { return XWindows::HoldsFocus(other); })) {
            ADD_FAILURE() << "xev did not get the keyboard";
            return 0;
        }
        PumpFor(300);
        xev.Process.readAllStandardOutput();
        return other;
    }

    // Tab and Space typed through the server's keyboard open a window of
    // the program's own (a step's dialog, or the box of a step that needs
    // a project): whether one opened, and how many windows show then.
    bool KeysOpenAStep(TStartedProgram& program, int& shownAfter)
    {
        const int before = int(ShownWindowsOf(program.Pid()).size());
        Xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        PumpFor(300);
        Xdotool({QStringLiteral("key"), QStringLiteral("space")});
        const bool opened = PumpUntil([&] { return int(ShownWindowsOf(program.Pid()).size()) > before; }, 8000);
        shownAfter = int(ShownWindowsOf(program.Pid()).size());
        return opened;
    }

    // The program started with a home of its own on the display of `proxy`
    // (started here): false, with why not, where either did not start.
    bool StartThrough(XProxy::TXProxy& proxy, TStartedProgram& program, const QString& home, QString& why)
    {
        if (!proxy.Start(why))
            return false;
        QProcessEnvironment env = ProgramEnvironment(home);
        env.insert(QStringLiteral("DISPLAY"), proxy.Display());
        return program.Start(GetParam().Model, env, why);
    }

    // The program's first window shown; 0 when none shows within 30 s.
    WId FirstShown(TStartedProgram& program)
    {
        QList<WId> shown;
        PumpUntil([&] {
            shown = ShownWindowsOf(program.Pid());
            return !shown.isEmpty() || !program.Running();
        }, 30000);
        return shown.isEmpty() ? 0 : shown.first();
    }
};

}  // namespace

TEST_P(ProgramStart, TheMainWindowTakesTheKeyboardAndKeysOpenAStep)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    struct Launch {
        const char* Name;
        bool StartupId;
    };
    for (const Launch launch : {Launch{"started from a shell", false}, Launch{"started by a launcher", true}}) {
        SCOPED_TRACE(launch.Name);
        QProcessEnvironment env = ProgramEnvironment(home.path());
        QString id;
        if (launch.StartupId) {
            // As a launcher names it: who launched, a serial, and the server
            // time of the person's act that launched it.
            id = QStringLiteral("kaltest-launcher-%1_TIME%2").arg(QCoreApplication::applicationPid()).arg(XWindows::ServerTime());
            env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), id);
        }
        TStartedProgram program;
        const WId main = StartProgram(program, env);
        ASSERT_NE(main, 0u);
        const bool hadKeyboard = PumpUntil([&] { return XWindows::HoldsFocus(main); }, 5000);
        EXPECT_TRUE(hadKeyboard) << "the main window did not get the keyboard (focus on "
                                 << RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(XWindows::FocusHolder()),
                                                                     QStringLiteral("WM_NAME"), QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_PID")})
                                        .simplified().toStdString()
                                 << ")";
        if (launch.StartupId) {
            const QString named = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(main),
                                                                    QStringLiteral("_NET_STARTUP_ID")});
            EXPECT_TRUE(named.contains(id)) << "the window does not name the launcher's startup id: "
                                            << named.trimmed().toStdString();
        }
        int shown = 0;
        EXPECT_TRUE(KeysOpenAStep(program, shown)) << "Tab and Space opened nothing (" << shown << " windows)";
    }
}

// Started from a terminal (xev, which has the keyboard), by a command typed
// there or by a launcher that hands over its startup identification, and the
// person then waits: the main window takes the keyboard, as every program
// the person starts does.
TEST_P(ProgramStart, StartedFromATerminalThePersonWaitingTakesTheKeyboard)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    TStartedProcess xev;
    const WId other = StartTerminal(xev);
    ASSERT_NE(other, 0u);
    struct Launch {
        const char* Name;
        bool StartupId;
    };
    for (const Launch launch : {Launch{"started from the terminal", false}, Launch{"started by a launcher", true}}) {
        SCOPED_TRACE(launch.Name);
        Xdotool({GetParam().Manager.Program ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
                 QString::number(other)});
        ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(other); })) << "xev did not get the keyboard";
        // The command typed and Return pressed in the terminal: the program
        // starts the moment the Return goes down.
        Xdotool({QStringLiteral("key"), QStringLiteral("k"), QStringLiteral("a"), QStringLiteral("l"), QStringLiteral("Return")});
        QProcessEnvironment env = ProgramEnvironment(home.path());
        if (launch.StartupId)
            env.insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                       QStringLiteral("kaltest-launcher-%1_TIME%2").arg(QCoreApplication::applicationPid()).arg(XWindows::ServerTime()));
        TStartedProgram program;
        const WId main = StartProgram(program, env);
        ASSERT_NE(main, 0u);
        const bool hadKeyboard = PumpUntil([&] { return XWindows::HoldsFocus(main); }, 5000);
        EXPECT_TRUE(hadKeyboard) << "the main window did not get the keyboard within 5 s (focus on "
                                 << RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(XWindows::FocusHolder()),
                                                                     QStringLiteral("WM_NAME")})
                                        .simplified().toStdString()
                                 << ")";
        if (hadKeyboard) {
            int shown = 0;
            EXPECT_TRUE(KeysOpenAStep(program, shown)) << "Tab and Space opened nothing (" << shown << " windows)";
        }
    }
}

// Started while the person goes on typing in another program (xev, which
// has the keyboard): the keys typed there stay there, and the program's
// window asks for nothing but attention.
TEST_P(ProgramStart, StartedWhileThePersonTypesElsewhereTakesNoKey)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    TStartedProcess xev;
    const WId other = StartTerminal(xev);
    ASSERT_NE(other, 0u);

    // The person types on while the program starts and shows its window:
    // 420 keys, one each 40 ms.
    const QString text = QStringLiteral("typedwhiletheprogramstarts").repeated(17).left(420);
    TStartedProcess typer;
    typer.Process.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    ASSERT_TRUE(typer.Process.waitForStarted(5000));
    TStartedProgram program;
    const WId main = StartProgram(program, ProgramEnvironment(home.path()));
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(PumpUntil([&] { return typer.Process.state() == QProcess::NotRunning; }, 60000));
    PumpFor(500);
    const QString out = QString::fromLocal8Bit(xev.Process.readAllStandardOutput());
    static const QRegularExpression press(QStringLiteral(R"(KeyPress event[^\n]*\n[^\n]*\n[^\n]*keysym 0x[0-9a-f]+, (\w+)\))"));
    QString got;
    for (auto m = press.globalMatch(out); m.hasNext();)
        got += m.next().captured(1);
    // i3 gives a new window the keyboard whatever it asks (it tiles it
    // beside the other); the others leave it where the person types.
    if (qstrcmp(GetParam().Manager.Name, "i3") != 0)
        EXPECT_EQ(got.toStdString(), text.toStdString()) << "keys typed in the other program went elsewhere";
    EXPECT_FALSE(XWindows::HoldsFocus(main) && qstrcmp(GetParam().Manager.Name, "i3") != 0)
        << "the program's window took the keyboard";
    // It asks for attention the desktop's way (the urgency hint, or the
    // state that demands it).
    if (!XWindows::HoldsFocus(main)) {
        const QString hints = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(main), QStringLiteral("WM_HINTS"),
                                                               QStringLiteral("_NET_WM_STATE")});
        EXPECT_TRUE(hints.contains(QStringLiteral("urgen"), Qt::CaseInsensitive) ||
                    hints.contains(QStringLiteral("DEMANDS_ATTENTION")))
            << "the window asks for no attention: " << hints.simplified().toStdString();
    }
}

// The person clicks in the terminal (xev, which has the keyboard) as the
// program starts: the moment its first connection to the X server is up
// (through a display of the test's own in front of the server: the server
// answered the connection and then its first request), before the program
// goes on; as its second connection (the toolkit's) is up; or as it asks
// the server to map its main window, before that request reaches the
// server, when the window is not yet on the screen. Each time the main
// window shows aside, xev keeps the keyboard, and the window asks for
// attention.
TEST_P(ProgramStart, AClickElsewhereAsItConnectsShowsTheMainWindowAside)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    TStartedProcess xev;
    const WId other = StartTerminal(xev);
    ASSERT_NE(other, 0u);
    const QRect terminal = PlaceOf(other);
    using XProxy::TMoment;
    struct When {
        const char* Name;
        TMoment Moment;
    };
    for (const When when : {When{"as the first connection is up", TMoment::FirstConnectionUp},
                            When{"as the toolkit's connection is up", TMoment::SecondConnectionUp},
                            When{"as the main window is asked to map", TMoment::FirstMapAsked}}) {
        SCOPED_TRACE(when.Name);
        Xdotool({GetParam().Manager.Program ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
                 QString::number(other)});
        ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(other); })) << "xev did not get the keyboard";
        Xdotool({QStringLiteral("mousemove"), QString::number(terminal.center().x()), QString::number(terminal.center().y())});
        PumpFor(200);
        // The click's press goes through a connection of the test's own
        // (XTest), the server has it before the program goes on; its release
        // some 80 ms later, as a person's hand lets go.
        TXTyper hand;
        ASSERT_TRUE(hand.Opened());
        XProxy::TXProxy proxy([&hand, at = when.Moment](TMoment now) {
            if (now == at)
                hand.Button(1, true);
        });
        QString why;
        TStartedProgram program;
        ASSERT_TRUE(StartThrough(proxy, program, home.path(), why)) << why.toStdString();
        const bool pressed = PumpUntil([&] { return proxy.Seen(when.Moment) || !program.Running(); }, 20000);
        PumpFor(80);
        hand.Button(1, false);
        ASSERT_TRUE(pressed && proxy.Seen(when.Moment)) << "the program never reached that moment through the test's display";
        const WId main = FirstShown(program);
        ASSERT_NE(main, 0u) << "the program showed no window";
        PumpFor(int(KalTest::UnderLoad(800)));
        // i3 gives a new window the keyboard whatever it asks.
        if (qstrcmp(GetParam().Manager.Name, "i3") == 0)
            continue;
        // The window decides as it shows on the screen: a busy program asks
        // for attention a while after the server shows it.
        QString hints;
        const bool asks = PumpUntil([&] {
            hints = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(main), QStringLiteral("WM_HINTS"),
                                                     QStringLiteral("_NET_WM_STATE")});
            return hints.contains(QStringLiteral("urgen"), Qt::CaseInsensitive) || hints.contains(QStringLiteral("DEMANDS_ATTENTION"));
        }, int(KalTest::UnderLoad(5000)));
        EXPECT_FALSE(XWindows::HoldsFocus(main)) << "the main window took the keyboard";
        EXPECT_TRUE(XWindows::HoldsFocus(other)) << "xev lost the keyboard";
        EXPECT_TRUE(asks) << "the window asks for no attention: " << hints.simplified().toStdString();
    }
}

// The person waited, and the program is busy right after it asked for its
// main window (the test's display holds what it sends next): the window
// shows meanwhile, the person clicks on it, and then the program goes on.
// The click on the window is no click elsewhere: the window has the
// keyboard.
// Runs under the window managers only: with none, the window shows at its
// map request itself and the program hears no time of that, so a click on
// it before the program handled its showing counts as a click elsewhere.
class ProgramStartUnderAManager : public ProgramStart {};

TEST_P(ProgramStartUnderAManager, AClickOnItsWindowWhileTheProgramIsBusyGivesItTheKeyboard)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    TStartedProcess xev;
    const WId other = StartTerminal(xev);
    ASSERT_NE(other, 0u);
    Xdotool({GetParam().Manager.Program ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"), QString::number(other)});
    ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(other); })) << "xev did not get the keyboard";
    std::atomic<qint64> pid{0};
    std::atomic<bool> clicked{false};
    // In the proxy's thread, with the program held: its window as the
    // server shows it, a click on it, a moment before the program goes on.
    XProxy::TXProxy proxy([&](XProxy::TMoment now) {
        if (now != XProxy::TMoment::FirstMapGoneOn)
            return;
        for (int i = 0; i < 500 && !pid; ++i)
            QThread::msleep(10);
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid.load())});
        if (!search.waitForFinished(int(KalTest::UnderLoad(10000))))
            search.kill();
        const QString window = QString::fromLocal8Bit(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (window.isEmpty())
            return;
        QThread::msleep(150);
        clicked = QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
                                                                QStringLiteral("60"), QStringLiteral("click"), QStringLiteral("1")}) == 0;
        QThread::msleep(150);
    });
    QString why;
    TStartedProgram program;
    ASSERT_TRUE(StartThrough(proxy, program, home.path(), why)) << why.toStdString();
    pid = program.Pid();
    ASSERT_TRUE(PumpUntil([&] { return proxy.Seen(XProxy::TMoment::FirstMapGoneOn) || !program.Running(); }, 30000) &&
                proxy.Seen(XProxy::TMoment::FirstMapGoneOn))
        << "the program asked for no window through the test's display";
    ASSERT_TRUE(clicked) << "the window did not show while the program was held, or the click failed";
    const WId main = FirstShown(program);
    ASSERT_NE(main, 0u) << "the program showed no window";
    EXPECT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(main); }, int(KalTest::UnderLoad(3000))))
        << "the window the person clicked has no keyboard (focus on "
        << RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(XWindows::FocusHolder()), QStringLiteral("WM_NAME")})
               .simplified()
               .toStdString()
        << "; " << RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(main), QStringLiteral("WM_HINTS")}).simplified().toStdString()
        << ")";
}

// The record of the person's input begins before the toolkit connects only
// where the toolkit is sure to speak X11, so that a Wayland or headless start
// neither connects to an X server (an Xwayland a compositor starts on
// demand) nor waits for one; and it begins on the display the toolkit will
// use. Each start goes no further than the record (this program started
// with --start-record), which says whether it has begun.
TEST(TheStartRecord, BeginsBeforeTheToolkitOnlyWhereItSpeaksX11)
{
    KalTest::EnsureToolkitApp();
    const QString display = qEnvironmentVariable("DISPLAY");
    ASSERT_FALSE(display.isEmpty()) << "needs a real X server";
    struct Case {
        const char* Name;
        QStringList Env;  // NAME=value set, NAME alone removed
        QStringList Args;
        bool Begins;
    };
    const Case cases[] = {
        {"the xcb platform named", {"QT_QPA_PLATFORM=xcb"}, {}, true},
        {"none named in an X session", {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE=x11"}, {}, true},
        {"xcb named on the command line", {"QT_QPA_PLATFORM=offscreen"}, {"-platform", "xcb"}, true},
        {"the display named on the command line", {"QT_QPA_PLATFORM=xcb", "DISPLAY"}, {"-display", display}, true},
        {"headless", {"QT_QPA_PLATFORM=offscreen"}, {}, false},
        {"Wayland named", {"QT_QPA_PLATFORM=wayland"}, {}, false},
        {"Wayland named first", {"QT_QPA_PLATFORM=wayland;xcb"}, {}, false},
        {"headless on the command line", {"QT_QPA_PLATFORM=xcb"}, {"-platform", "offscreen"}, false},
        {"none named, a compositor there", {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY=wayland-9", "XDG_SESSION_TYPE=x11"}, {}, false},
        {"none named in a Wayland session", {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE=wayland"}, {}, false},
        {"no display", {"QT_QPA_PLATFORM=xcb", "DISPLAY"}, {}, false},
        {"a display no server answers", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:919"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& e : c.Env) {
            if (e.contains(QLatin1Char('=')))
                env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
            else
                env.remove(e);
        }
        QProcess start;
        start.setProcessEnvironment(env);
        start.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--start-record")} + c.Args);
        ASSERT_TRUE(start.waitForFinished(int(KalTest::UnderLoad(10000)))) << "the start did not end";
        const QString said = QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed();
        EXPECT_EQ(said != QLatin1String("-1"), c.Begins) << "the record says " << said.toStdString();
    }
}

// Started by a launcher or a service whose clean environment names no
// display (no DISPLAY, no platform), with the display named on its command
// line in either of the toolkit's forms: the program shows its main window
// on that display.
TEST(ProgramStartWithTheDisplayOnTheCommandLine, ShowsTheMainWindowThere)
{
    KalTest::EnsureToolkitApp();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X server";
    const QString display = qEnvironmentVariable("DISPLAY");
    ASSERT_FALSE(display.isEmpty()) << "needs a real X server";
    ASSERT_TRUE(UseManager(ManagerNamed("none")).isEmpty());
    for (const QString& option : {QStringLiteral("-display"), QStringLiteral("--display")}) {
        SCOPED_TRACE(option.toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = ProgramEnvironment(home.path());
        for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        TStartedProgram program;
        QString why;
        ASSERT_TRUE(program.Start(9, env, why, {option, display})) << why.toStdString();
        QList<WId> shown;
        PumpUntil([&] {
            shown = ShownWindowsOf(program.Pid());
            return !shown.isEmpty() || !program.Running();
        }, int(KalTest::UnderLoad(30000)));
        if (shown.isEmpty()) {
            ADD_FAILURE() << (program.Running() ? std::string("the program showed no window on ") + display.toStdString()
                                                : "the program ended with status " +
                                                      std::to_string(program.Run.Process.exitCode()) +
                                                      " (its message above)");
            continue;
        }
        EXPECT_TRUE(Viewable(shown.first()));
    }
}

namespace {
std::vector<TStartCase> StartCases()
{
    std::vector<TStartCase> cases;
    for (const char* name : {"none", "openbox", "xfwm4", "icewm", "fluxbox", "i3"}) {
        for (const int model : {9, 10})
            cases.push_back({ManagerNamed(name), model});
    }
    return cases;
}
std::string StartCaseName(const ::testing::TestParamInfo<TStartCase>& info)
{
    return std::string(info.param.Manager.Name) + "_model" + std::to_string(info.param.Model);
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(Managers, ProgramStart, ::testing::ValuesIn(StartCases()), StartCaseName);

namespace {
std::vector<TStartCase> ManagedStartCases()
{
    std::vector<TStartCase> cases = StartCases();
    std::erase_if(cases, [](const TStartCase& c) { return !c.Manager.Program; });
    return cases;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(Managers, ProgramStartUnderAManager, ::testing::ValuesIn(ManagedStartCases()), StartCaseName);
