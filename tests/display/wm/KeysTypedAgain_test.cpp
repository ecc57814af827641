// Under a window manager that gives every new top-level window the keyboard
// as soon as it is viewable, whatever the window asks (a stand-in manager of
// the tests': none of the managers the tests run does so by itself), the
// program shows boxes by itself while the person types in a terminal-like
// client of another process. Each box hands the keyboard back, and the keys
// that reached it meanwhile are typed again in the terminal: the terminal's
// text is byte for byte what was typed, in the US layout (Shift, Caps Lock),
// the German one (AltGr, dead keys), with a compose key and in a second
// keyboard group; also with the program busy, as a loaded machine keeps it,
// longer than it watches a box after it showed. And with the program stopped
// (SIGSTOP) at each point of a box's hand-back on a busy machine: every
// other client is answered meanwhile, the keyboard is nobody's to hold, and
// the keys typed meanwhile still reach the terminal in the order typed.
#include "display/BusyMachine.h"
#include "display/LoopKit.h"
#include "display/wm/Managers.h"
#include "display/wm/XWindows.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/FormHost.h"
#include "platform/windowsystem/X11Server.h"
#include "support/MachineLoad.h"
#include "support/TimerScope.h"
#include "support/ToolkitApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

using namespace Managers;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;
using DisplayKit::ShownMessageBox;

namespace {

// A keyboard layout the person types in, the keys they press (as xdotool
// names them, a chord joined by '+'), and the text those keys make.
struct TLayoutCase {
    const char* Name;
    QStringList Setxkbmap;
    QStringList Keys;
    QString Text;
};

void PrintTo(const TLayoutCase& c, std::ostream* os) { *os << c.Name; }

const TLayoutCase kLayouts[] = {
    // Digits and punctuation, some with Shift, small and capital letters,
    // capitals by Caps Lock.
    {"us",
     {"-layout", "us", "-option", ""},
     {"1", "2", "comma", "period", "shift+1", "minus", "shift+slash", "a", "b", "c", "shift+a", "shift+b", "shift+c",
      "Caps_Lock", "x", "y", "Caps_Lock", "z", "space"},
     QStringLiteral("12,.!-?abcABCXYz ")},
    // The third level by AltGr, dead keys, Shift.
    {"de",
     {"-layout", "de", "-option", ""},
     {"ISO_Level3_Shift+q", "a", "ISO_Level3_Shift+e", "shift+2", "dead_acute", "e", "shift+7", "dead_circumflex",
      "o", "ISO_Level3_Shift+8", "b", "shift+ssharp", "space"},
     QStringLiteral("@a€\"é/ô[b? ")},
    // Compose sequences on the right Alt key between plain keys.
    {"compose",
     {"-layout", "us", "-option", "", "-option", "compose:ralt"},
     {"Multi_key", "shift+a", "shift+e", "x", "Multi_key", "o", "slash", "shift+y", "Multi_key", "apostrophe", "e",
      "Multi_key", "s", "s", "space"},
     QStringLiteral("ÆxøYéß ")},
    // The second keyboard group (German beside US), locked by the Menu key
    // and back.
    {"group",
     {"-layout", "us,de", "-option", "", "-option", "grp:menu_toggle"},
     {"y", "z", "Menu", "y", "z", "adiaeresis", "shift+odiaeresis", "Menu", "y", "z", "space"},
     QStringLiteral("yzyzäÖyz ")},
};

// The terminal the person types in: a client of its own that writes the
// text its keys make, as it gets it.
struct TTerminal {
    TStartedProcess Process;
    unsigned long Id = 0;
    QByteArray Text;

    bool Start()
    {
        Process.Process.start(QStringLiteral(KAL_X_STANDINS),
                              {QStringLiteral("terminal"), QStringLiteral("300"), QStringLiteral("200"),
                               QStringLiteral("600"), QStringLiteral("400")});
        if (!Process.Process.waitForStarted(int(KalTest::UnderLoad(5000))))
            return false;
        return PumpUntil([&] {
            const QString err = QString::fromLocal8Bit(Process.Process.readAllStandardError());
            if (err.startsWith(QLatin1String("window ")))
                Id = err.mid(7).trimmed().toULong();
            return Id != 0 && Viewable(Id);
        }, int(KalTest::UnderLoad(10000)));
    }
    QByteArray Read()
    {
        Text += Process.Process.readAllStandardOutput();
        return Text;
    }
};

// The stand-in manager, and the windows it gave the keyboard.
struct TStandIn {
    TStartedProcess Process;
    QString Out;
    bool Start()
    {
        Process.Process.start(QStringLiteral(KAL_X_STANDINS), {QStringLiteral("manager")});
        if (!Process.Process.waitForStarted(int(KalTest::UnderLoad(5000))))
            return false;
        return PumpUntil([] {
            return RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"));
        }, int(KalTest::UnderLoad(10000)));
    }
    bool Focused(unsigned long window)
    {
        Out += QString::fromLocal8Bit(Process.Process.readAllStandardOutput());
        return Out.contains(QStringLiteral("focus %1\n").arg(window));
    }
};

// A case under the stand-in manager, with parameters of `TParam`.
template <class TParam>
class TStandInCase : public ::testing::TestWithParam<TParam> {
protected:
    void SetUp() override
    {
        KalTest::EnsureToolkitApp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X server";
        ASSERT_TRUE(UseManager(ManagerNamed("none")).isEmpty());
        SetFormHostsEnabled(true);
        StandIn = std::make_unique<TStandIn>();
        ASSERT_TRUE(StandIn->Start()) << "the stand-in manager did not start";
    }
    void TearDown() override
    {
        SetFocusedWindowQuietly(nullptr);
        RunTool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-option"),
                                              QString()});
        XWindows::UnlockKeyboard();
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Shift_L")});
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("x")});
        // Gone, it leaves the root naming its window: cleared for the next
        // cases.
        StandIn.reset();
        RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    }
    std::unique_ptr<TStandIn> StandIn;
};
using TKeysTypedAgain = TStandInCase<TLayoutCase>;

// What one run saw.
struct TRun {
    QByteArray Expected, Got;
    int Boxes = 0, Given = 0;
    bool TerminalKept = false;
};

// The program as a loaded machine runs it: busy a while just after it
// handled a box's showing, before it handles the keyboard's coming.
class TBusyAsABoxShows : public QObject {
public:
    explicit TBusyAsABoxShows(int ms) : Ms(ms) {}
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && receiver->isWindowType())
            if (QMessageBox* box = ShownMessageBox(); box && box->windowHandle() == receiver && box != Last) {
                Last = box;
                QThread::msleep(unsigned(Ms));
            }
        return false;
    }
    int Ms;
    QPointer<QMessageBox> Last;
};

class KeysTypedAgain : public TKeysTypedAgain {
protected:
    // The person types the layout's keys `rounds` times over, a key every
    // 20 ms, into the terminal, while the program shows a box by itself
    // every 300 ms or so, each for 200 ms, closing it itself; with `busyMs`,
    // it is that long busy as each box shows.
    TRun Run(int rounds, int busyMs)
    {
        TRun run;
        const TLayoutCase& c = GetParam();
        if (QProcess::execute(QStringLiteral("setxkbmap"), c.Setxkbmap) != 0) {
            ADD_FAILURE() << "the layout could not be set";
            return run;
        }
        TTerminal terminal;
        if (!terminal.Start()) {
            ADD_FAILURE() << "the terminal did not show";
            return run;
        }
        if (!PumpUntil([&] { return XWindows::HoldsFocus(terminal.Id); })) {
            ADD_FAILURE() << "the terminal has no keyboard";
            return run;
        }
        // A key reaches it (the layout in place).
        Xdotool({QStringLiteral("key"), QStringLiteral("space")});
        if (!PumpUntil([&] { return terminal.Read() == " "; }, int(KalTest::UnderLoad(5000)))) {
            ADD_FAILURE() << "a key typed did not reach the terminal: " << terminal.Read().toStdString();
            return run;
        }
        terminal.Text.clear();
        QStringList keys;
        QString text;
        for (int i = 0; i < rounds; ++i) {
            keys << c.Keys;
            text += c.Text;
        }
        run.Expected = text.toUtf8();
        TBusyAsABoxShows busy(busyMs);
        if (busyMs > 0)
            qApp->installEventFilter(&busy);
        TStartedProcess person;
        person.Process.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                                    QStringLiteral("20")} + keys);
        if (!person.Process.waitForStarted(int(KalTest::UnderLoad(5000)))) {
            ADD_FAILURE() << "xdotool did not start";
            return run;
        }
        PumpFor(100);
        KalTest::TTimerScope timers;
        while (person.Process.state() != QProcess::NotRunning && run.Boxes < 60) {
            timers.After(200, [&] {
                if (QMessageBox* box = ShownMessageBox()) {
                    run.Given += StandIn->Focused(box->winId()) ? 1 : 0;
                    box->reject();
                }
            });
            MessageDlg(QStringLiteral("The scan ended."), mtInformation, MsgDlgButtons({mbOK}));
            ++run.Boxes;
            PumpFor(100);
        }
        qApp->removeEventFilter(&busy);
        if (!PumpUntil([&] { return person.Process.state() == QProcess::NotRunning; }, int(KalTest::UnderLoad(30000))))
            ADD_FAILURE() << "xdotool did not end";
        PumpUntil([&] { return terminal.Read().size() >= run.Expected.size(); }, int(KalTest::UnderLoad(5000)));
        PumpFor(300);
        run.Got = terminal.Read();
        run.TerminalKept = XWindows::HoldsFocus(terminal.Id);
        return run;
    }
    // `inOrder`: the terminal's text is the text typed; otherwise it holds
    // every character typed as often as typed, nothing lost and nothing
    // doubled, in whatever order.
    void Expect(const TRun& run, bool inOrder = true)
    {
        EXPECT_GT(run.Given, 0) << "the manager gave none of the " << run.Boxes << " boxes the keyboard";
        const auto sorted = [](const QByteArray& text) {
            QList<uint> chars = QString::fromUtf8(text).toUcs4();
            std::sort(chars.begin(), chars.end());
            return chars;
        };
        if (inOrder)
            EXPECT_EQ(run.Got.toStdString(), run.Expected.toStdString())
                << "the terminal's text is not as typed (" << run.Boxes << " boxes shown, " << run.Given
                << " given the keyboard)";
        else
            EXPECT_EQ(sorted(run.Got), sorted(run.Expected))
                << "the terminal's characters are not those typed: \"" << run.Got.toStdString() << "\" for \""
                << run.Expected.toStdString() << "\" (" << run.Boxes << " boxes shown, " << run.Given
                << " given the keyboard)";
        EXPECT_TRUE(run.TerminalKept) << "the terminal lost the keyboard";
    }
};

}  // namespace

TEST_P(KeysTypedAgain, TheTerminalGetsTheTextAsTyped)
{
    Expect(Run(8, 0));
}

// Busy longer than the program watches a window shown aside (a second), as
// a loaded machine may keep it: the keys typed meanwhile came to the box as
// it showed, and still go back, counted by the server's clock. Each of them
// once: not always in order, since the program holds nothing while it is
// busy, and a key that came to a box after its keys were read, before the
// keyboard went back, is typed again only when the program is free again,
// after keys typed since went straight to the terminal.
TEST_P(KeysTypedAgain, AProgramBusyAsTheBoxShowsTypesThemBackAllTheSame)
{
    Expect(Run(2, 1300), false);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeysTypedAgain, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<TLayoutCase>& info) { return std::string(info.param.Name); });

namespace {
class KeysTypedAgainOnABusyMachine : public KeysTypedAgain {};
}  // namespace

// Every processor busy with other work, as a loaded machine keeps it, the
// keys of the second keyboard group typed twenty times over while boxes
// show: each time the terminal's text is as typed.
TEST_P(KeysTypedAgainOnABusyMachine, TheTerminalGetsTheTextAsTypedTwentyTimes)
{
    const DisplayKit::TBusyMachine busy(1500);
    ASSERT_GE(busy.Spinning(), 1) << "no busy process started";
    // The load average follows the spinners within seconds.
    PumpFor(3000);
    for (int round = 0; round < 20 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        Expect(Run(8, 0));
    }
    EXPECT_GE(busy.Spinning(), 1) << "the machine was not kept busy";
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeysTypedAgainOnABusyMachine, ::testing::Values(kLayouts[3]),
                         [](const ::testing::TestParamInfo<TLayoutCase>& info) { return std::string(info.param.Name); });

namespace {

// What the person changes while a box's keys go back: Caps Lock by its
// key, the keyboard group by a layout switcher (a client's request), or
// Shift pressed and held.
// The change comes as the program read the keyboard (it hears of it before
// the keys go back), or just before the keys go back (it hears of it only
// after). Or the person presses and holds the very key the box got, typing
// it once more; or holds the key the box got as the program reads the
// keyboard, lets it go, and types it again right as it went back: the box's
// key and theirs both reach the terminal. `Text` is the terminal's text in
// the end, the person's next key ("y" on a US keyboard) typed after the
// box's.
enum class TChange { CapsLock, Group, ShiftHeld, SameKeyHeld, SameKeyAgain };
struct TLockCase {
    const char* Name;
    QStringList Setxkbmap;
    TChange Change;
    TX11TypeBackStep When;
    const char* Text;
};

void PrintTo(const TLockCase& c, std::ostream* os) { *os << c.Name; }

const TLockCase kLocks[] = {
    {"CapsLock", {"-layout", "us", "-option", ""}, TChange::CapsLock, TX11TypeBackStep::Read, "xY"},
    {"Group", {"-layout", "us,de", "-option", "", "-option", "grp:menu_toggle"}, TChange::Group,
     TX11TypeBackStep::Read, "xz"},
    {"ShiftHeld", {"-layout", "us", "-option", ""}, TChange::ShiftHeld, TX11TypeBackStep::Read, "xY"},
    {"CapsLockAsTheKeysGo", {"-layout", "us", "-option", ""}, TChange::CapsLock, TX11TypeBackStep::BeforeBatches,
     "xY"},
    {"GroupAsTheKeysGo", {"-layout", "us,de", "-option", "", "-option", "grp:menu_toggle"}, TChange::Group,
     TX11TypeBackStep::BeforeBatches, "xz"},
    {"ShiftHeldAsTheKeysGo", {"-layout", "us", "-option", ""}, TChange::ShiftHeld, TX11TypeBackStep::BeforeBatches,
     "xY"},
    {"SameKeyHeldAsTheKeysGo", {"-layout", "us", "-option", ""}, TChange::SameKeyHeld,
     TX11TypeBackStep::BeforeBatches, "xxy"},
    {"SameKeyAgain", {"-layout", "us", "-option", ""}, TChange::SameKeyAgain, TX11TypeBackStep::Read, "xx"},
};

constexpr unsigned kCapsLock = 1u << 1;  // the Lock modifier

// The person types a key into the box as the keyboard comes to it at its
// showing, before the program hears of the keyboard's coming: the key is
// the box's to hand back. The keyboard is put there as the manager does
// (its focus at map time), should the manager not have done so yet.
class TTypeIntoTheBox : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && receiver->isWindowType() && !InTheBox)
            if (QMessageBox* box = ShownMessageBox(); box && box->windowHandle() == receiver && box != Last) {
                Last = box;
                if (!XWindows::HoldsFocus(box->winId()))
                    QProcess::execute(QStringLiteral("xdotool"),
                                      {QStringLiteral("windowfocus"), QString::number(box->winId())});
                QElapsedTimer t;
                t.start();
                while (!XWindows::HoldsFocus(box->winId()) && t.elapsed() < KalTest::UnderLoad(2000))
                    QThread::msleep(10);
                if (XWindows::HoldsFocus(box->winId())) {
                    InTheBox = true;
                    QProcess::execute(QStringLiteral("xdotool"),
                                      {HoldIt ? QStringLiteral("keydown") : QStringLiteral("key"), QStringLiteral("x")});
                }
            }
        return false;
    }
    QPointer<QMessageBox> Last;
    bool InTheBox = false;
    // The key pressed only: the person holds it.
    bool HoldIt = false;
};

class KeysTypedAgainKeepLocks : public TStandInCase<TLockCase> {};

}  // namespace

// The person changes a lock or holds Shift while the program types a box's
// keys again (the instant stretched here, as a loaded machine stretches
// it): the box's key reaches the terminal as typed, and the lock or Shift
// stays as the person set it, so that the next key comes out at the
// person's level and group. A change the program heard of before the keys
// went back holds from the keys' end on: the person's next key, typed right
// as they went, shows it. One made after that holds once the program heard
// of it (an answer of the server later).
TEST_P(KeysTypedAgainKeepLocks, WhenThePersonChangesOneAsABoxsKeysGoBack)
{
    const TLockCase& c = GetParam();
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), c.Setxkbmap), 0) << "the layout could not be set";
    XWindows::UnlockKeyboard();
    if (c.Change == TChange::Group) {
        XWindows::LockKeyboardGroup(1);
        const int group = XWindows::KeyboardLocks().Effective;
        XWindows::LockKeyboardGroup(0);
        if (group != 1)
            GTEST_SKIP() << "the X server keeps one keyboard group: the layout \"us,de\" did not take";
    }
    TTerminal terminal;
    ASSERT_TRUE(terminal.Start()) << "the terminal did not show";
    ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(terminal.Id); })) << "the terminal has no keyboard";
    // The keys of "y" on a US keyboard ("z" on a German one) and "x".
    constexpr unsigned kKeyY = 29, kKeyX = 53;
    const bool heardBefore = c.When == TX11TypeBackStep::Read;
    int changes = 0, nextKeys = 0;
    X11PausesWhileTypingBack([&](TX11TypeBackStep step) {
        if (step == c.When && changes++ == 0) {
            if (c.Change == TChange::Group)
                XWindows::LockKeyboardGroup(1);
            else if (c.Change == TChange::CapsLock)
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock")});
            else if (c.Change == TChange::ShiftHeld)
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Shift_L")});
            else if (c.Change == TChange::SameKeyHeld)
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("x")});
            else
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("x")});
        }
        if (heardBefore && step == TX11TypeBackStep::AfterBatches && changes > 0 && nextKeys++ == 0)
            XWindows::TypeKeycode(c.Change == TChange::SameKeyAgain ? kKeyX : kKeyY);
    });
    // Boxes by themselves until the keyboard came to one as it showed.
    TTypeIntoTheBox typing;
    typing.HoldIt = c.Change == TChange::SameKeyAgain;
    qApp->installEventFilter(&typing);
    for (int box = 0; box < 5 && !typing.InTheBox; ++box) {
        // A box ended otherwise leaves no timer to end a later case's.
        KalTest::TTimerScope timers;
        timers.After(int(KalTest::UnderLoad(1500)), [] {
            if (QMessageBox* box = ShownMessageBox())
                box->reject();
        });
        MessageDlg(QStringLiteral("The scan ended."), mtInformation, MsgDlgButtons({mbOK}));
        PumpFor(100);
    }
    qApp->removeEventFilter(&typing);
    const bool typedBack = PumpUntil([&] { return terminal.Read().size() >= (heardBefore ? 2 : 1); },
                                     int(KalTest::UnderLoad(5000)));
    X11PausesWhileTypingBack({});
    ASSERT_TRUE(typing.InTheBox) << "the box did not get the keyboard as it showed";
    ASSERT_TRUE(typedBack && changes > 0) << "the box's key did not go back to the terminal: "
                                          << terminal.Read().toStdString();
    const XWindows::TKeyboardLocks locks = XWindows::KeyboardLocks();
    if (c.Change == TChange::Group) {
        EXPECT_EQ(locks.Effective, 1) << "the group the person locked is gone (locked group " << locks.Group << ")";
    } else if (c.Change == TChange::CapsLock) {
        EXPECT_TRUE(locks.Mods & kCapsLock) << "the Caps Lock the person pressed is gone (locked modifiers "
                                            << locks.Mods << ")";
    }
    if (!heardBefore) {
        // Every key the box got went back by then.
        const std::string boxs = c.Change == TChange::SameKeyHeld ? "xx" : "x";
        PumpUntil([&] { return terminal.Read().size() >= qsizetype(boxs.size()); }, int(KalTest::UnderLoad(5000)));
        EXPECT_EQ(terminal.Read().toStdString(), boxs) << "the box's keys came out otherwise";
        if (c.Change == TChange::SameKeyHeld)
            Xdotool({QStringLiteral("keyup"), QStringLiteral("x")});
        XWindows::TypeKeycode(kKeyY);
        PumpUntil([&] { return terminal.Read().size() > qsizetype(boxs.size()); }, int(KalTest::UnderLoad(5000)));
    }
    if (c.Change == TChange::ShiftHeld)
        Xdotool({QStringLiteral("keyup"), QStringLiteral("Shift_L")});
    // The box's key as typed; the person's next key at the group they
    // locked, or with the Caps Lock or the Shift they held.
    EXPECT_EQ(terminal.Read().toStdString(), c.Text) << "the box's key, or the person's next key, came out otherwise";
}

INSTANTIATE_TEST_SUITE_P(Locks, KeysTypedAgainKeepLocks, ::testing::ValuesIn(kLocks),
                         [](const ::testing::TestParamInfo<TLockCase>& info) { return std::string(info.param.Name); });

namespace {

// A connection of the test's own to the X server, a client beside the
// program, the terminal and the manager.
class TOtherClient {
public:
    TOtherClient() : C(xcb_connect(nullptr, nullptr)) {}
    ~TOtherClient() { xcb_disconnect(C); }
    bool Connected() const { return !xcb_connection_has_error(C); }
    // Whether the server answers a request of this client (where the keyboard
    // focus is) within `ms`; `took` is how long the answer took.
    bool AnswersWithin(qint64 ms, qint64& took)
    {
        const xcb_get_input_focus_cookie_t asked = xcb_get_input_focus(C);
        return Answered(asked.sequence, ms, took, nullptr);
    }
    // Whether the keyboard is free: a grab of this client's own, let go in
    // the same breath, is granted (not "already grabbed" or "frozen" by
    // another client). False too when the server does not answer in `ms`.
    bool KeyboardFree(qint64 ms, int& status)
    {
        const xcb_grab_keyboard_cookie_t grab =
            xcb_grab_keyboard(C, 0, xcb_setup_roots_iterator(xcb_get_setup(C)).data->root, XCB_CURRENT_TIME,
                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_ungrab_keyboard(C, XCB_CURRENT_TIME);
        qint64 took = 0;
        status = -1;
        return Answered(grab.sequence, ms, took, &status) && status == XCB_GRAB_STATUS_SUCCESS;
    }

private:
    bool Answered(unsigned sequence, qint64 ms, qint64& took, int* grabStatus)
    {
        QElapsedTimer t;
        t.start();
        xcb_flush(C);
        for (;;) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(C, sequence, &reply, &error)) {
                if (grabStatus && reply)
                    *grabStatus = static_cast<xcb_grab_keyboard_reply_t*>(reply)->status;
                std::free(reply);
                std::free(error);
                took = t.elapsed();
                return true;
            }
            const qint64 left = ms - t.elapsed();
            if (left <= 0 || xcb_connection_has_error(C))
                return false;
            pollfd p{xcb_get_file_descriptor(C), POLLIN, 0};
            ::poll(&p, 1, int(left));
        }
    }
    xcb_connection_t* C;
};

// Whether the process `pid` stands stopped (a signal's stop).
bool StandsStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "T";
}

// The program of these cases: this test program once more, run with the
// stopper loaded (KAL_X_STOPPER), which stops it right after a chosen flush
// of its requests to the X server. For each line "box <n>" on its standard
// input it shows a box by itself, closing it itself 200 ms later, stops
// right after the n-th flush from the box's showing on (0: never) and,
// once the box's hand-back had time to end, writes "done <flushes>" (how
// many flushes it made since the box showed).
class TStoppedProgram {
public:
    bool Start(QString& why)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KAL_X_STOPPER));
        // The sanitizer build's runtime refuses to start behind a library
        // loaded before it; the stopper takes none of its calls.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
        Run.Process.setProcessEnvironment(env);
        Run.Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Run.Process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_also_run_disabled_tests"),
                           QStringLiteral("--gtest_filter=DISABLED_AStoppedProgramsBoxes.ShowOneForEachLine")});
        if (!Run.Process.waitForStarted(int(KalTest::UnderLoad(10000)))) {
            why = QStringLiteral("the program did not start");
            return false;
        }
        return true;
    }
    qint64 Pid() const { return Run.Process.processId(); }
    void Ask(long stopAt) { Run.Process.write(QByteArray("box ") + QByteArray::number(qlonglong(stopAt)) + '\n'); }
    // The flushes of a box's round once it ended; -1 while it has not.
    long Done()
    {
        Out += Run.Process.readAllStandardOutput();
        const qsizetype at = Out.indexOf("done ");
        const qsizetype end = at >= 0 ? Out.indexOf('\n', at) : -1;
        if (end < 0)
            return -1;
        const long flushes = Out.mid(at + 5, end - at - 5).trimmed().toLong();
        Out.remove(0, end + 1);
        return flushes;
    }
    ~TStoppedProgram()
    {
        if (Pid() > 0)
            ::kill(pid_t(Pid()), SIGCONT);
        Run.Process.write("end\n");
        Run.Process.closeWriteChannel();
        if (!Run.Process.waitForFinished(int(KalTest::UnderLoad(5000))))
            Run.Process.kill();
    }
    TStartedProcess Run;
    QByteArray Out;
};

class KeysTypedAgainByAStoppedProgram : public TKeysTypedAgain {};

}  // namespace

// The program (the child the case below runs).
TEST(DISABLED_AStoppedProgramsBoxes, ShowOneForEachLine)
{
    KalTest::EnsureToolkitApp();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X server";
    SetFormHostsEnabled(true);
    using TArm = void (*)(long);
    using TCount = long (*)();
    const auto arm = reinterpret_cast<TArm>(dlsym(RTLD_DEFAULT, "KalStopAfterFlushes"));
    const auto flushes = reinterpret_cast<TCount>(dlsym(RTLD_DEFAULT, "KalFlushesSoFar"));
    ASSERT_TRUE(arm && flushes) << "the stopper is not loaded";
    ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
    QByteArray in;
    for (;;) {
        char buf[256];
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n == 0)
            return;
        if (n > 0)
            in.append(buf, int(n));
        const qsizetype nl = in.indexOf('\n');
        if (nl < 0) {
            PumpFor(10);
            continue;
        }
        const QByteArray line = in.left(nl).trimmed();
        in.remove(0, nl + 1);
        if (!line.startsWith("box "))
            return;
        arm(line.mid(4).toLong());
        QTimer::singleShot(200, [] {
            if (QMessageBox* box = ShownMessageBox())
                box->reject();
        });
        MessageDlg(QStringLiteral("The scan ended."), mtInformation, MsgDlgButtons({mbOK}));
        PumpFor(500);
        std::printf("done %ld\n", flushes());
        std::fflush(stdout);
    }
}

// The program is stopped right after each flush of its requests in turn,
// from a box's showing (the manager gives the box the keyboard as it maps
// it) to the end of the box's hand-back, on a busy machine. Meanwhile
// another client's requests are answered within 100 ms (stretched by the
// machine's load: a server held by the stopped program answers nothing
// until it goes on, however long that is), the keyboard is free (no grab of
// the program's stands), and a key typed then reaches the terminal, after
// every key typed before it, once the program goes on.
TEST_F(KeysTypedAgainByAStoppedProgram, OtherClientsAreAnsweredAndKeysGoWhereTypedAtEveryStop)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")}), 0);
    TTerminal terminal;
    ASSERT_TRUE(terminal.Start()) << "the terminal did not show";
    ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(terminal.Id); })) << "the terminal has no keyboard";
    TOtherClient other;
    ASSERT_TRUE(other.Connected());
    TStoppedProgram program;
    QString why;
    ASSERT_TRUE(program.Start(why)) << why.toStdString();
    const DisplayKit::TBusyMachine busy(1200);
    QByteArray typed;
    int stops = 0, failedRounds = 0;
    long lastFlushes = 0;
    qint64 slowest = 0;
    for (long at = 1; at < 400 && failedRounds < 12; ++at) {
        if (!PumpUntil([&] { return XWindows::HoldsFocus(terminal.Id); }, 5000)) {
            StandIn->Process.Process.waitForReadyRead(int(KalTest::UnderLoad(200)));
            StandIn->Focused(0);
            ADD_FAILURE() << "before the stop at flush " << at << " the terminal (" << terminal.Id
                          << ") has no keyboard: the focus is in " << XWindows::FocusHolder()
                          << "; the manager's last foci: " << StandIn->Out.right(120).toStdString();
            break;
        }
        program.Ask(at);
        long flushes = -1;
        bool stopped = false;
        if (!PumpUntil([&] {
                stopped = StandsStopped(program.Pid());
                return stopped || (flushes = program.Done()) >= 0;
            }, 20000)) {
            ADD_FAILURE() << KalTest::BoundReached(QStringLiteral("the box's round stopped at flush %1").arg(at),
                                                   KalTest::UnderLoad(20000)).toStdString();
            break;
        }
        if (!stopped) {
            // The round made fewer flushes: every point was stopped at.
            lastFlushes = flushes;
            break;
        }
        ++stops;
        bool failed = false;
        const qint64 bound = KalTest::UnderLoad(100);
        bool serverAnswers = true;
        for (int i = 0; i < 3 && serverAnswers; ++i) {
            qint64 took = 0;
            serverAnswers = other.AnswersWithin(bound, took);
            slowest = std::max(slowest, took);
            if (!serverAnswers) {
                ADD_FAILURE() << "the program stopped after its flush " << at
                              << " holds the X server: another client's request was not answered within " << bound
                              << " ms";
                failed = true;
            }
        }
        int status = -1;
        if (serverAnswers && !other.KeyboardFree(bound, status)) {
            ADD_FAILURE() << "the program stopped after its flush " << at
                          << " holds the keyboard: another client's grab got status " << status;
            failed = true;
        }
        // A key the person types while the program stands stopped.
        const QString key = QString(QChar(u'a' + char16_t(at % 26)));
        typed += key.toLatin1();
        QProcess person;
        person.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        if (serverAnswers)
            person.waitForFinished(int(KalTest::UnderLoad(5000)));
        ::kill(pid_t(program.Pid()), SIGCONT);
        person.waitForFinished(int(KalTest::UnderLoad(5000)));
        if (!PumpUntil([&] { return (flushes = program.Done()) >= 0; }, 20000)) {
            ADD_FAILURE() << KalTest::BoundReached(QStringLiteral("the box's round stopped at flush %1").arg(at),
                                                   KalTest::UnderLoad(20000)).toStdString();
            break;
        }
        lastFlushes = flushes;
        if (!PumpUntil([&] { return terminal.Read().size() >= typed.size(); }, 5000) || terminal.Read() != typed) {
            ADD_FAILURE() << "after the stop at flush " << at << " the terminal has \"" << terminal.Read().toStdString()
                          << "\", typed was \"" << typed.toStdString() << "\"";
            failed = true;
            terminal.Text = typed;
        }
        failedRounds += failed ? 1 : 0;
    }
    EXPECT_GT(stops, 3) << "the program was stopped at too few points of a box's hand-back";
    EXPECT_TRUE(busy.Spinning() > 0) << "the machine was not kept busy";
    std::printf("stopped at %d points of %ld flushes; the slowest answer to another client took %lld ms\n", stops,
                lastFlushes, static_cast<long long>(slowest));
}
