// Under a window manager that gives every new top-level window the keyboard
// as soon as it is viewable, whatever the window asks (a stand-in manager of
// the tests': none of the managers the tests run does so by itself), the
// program shows boxes by itself while the person types in a terminal-like
// client of another process. Each box hands the keyboard back, and the keys
// that reached it meanwhile are typed again in the terminal: the terminal's
// text is byte for byte what was typed, in the US layout (Shift, Caps Lock),
// the German one (AltGr, dead keys), with a compose key and in a second
// keyboard group; also with the program busy, as a loaded machine keeps it,
// longer than it watches a box after it showed.
#include "display/LoopKit.h"
#include "display/wm/Managers.h"
#include "display/wm/XWindows.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/FormHost.h"
#include "support/MachineLoad.h"
#include "support/ToolkitApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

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

class TKeysTypedAgain : public ::testing::TestWithParam<TLayoutCase> {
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
        // Gone, it leaves the root naming its window: cleared for the next
        // cases.
        StandIn.reset();
        RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    }
    std::unique_ptr<TStandIn> StandIn;
};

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
        while (person.Process.state() != QProcess::NotRunning && run.Boxes < 60) {
            QTimer::singleShot(200, [&] {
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
    void Expect(const TRun& run)
    {
        EXPECT_GT(run.Given, 0) << "the manager gave none of the " << run.Boxes << " boxes the keyboard";
        EXPECT_EQ(run.Got.toStdString(), run.Expected.toStdString())
            << "the terminal's text is not as typed (" << run.Boxes << " boxes shown, " << run.Given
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
// it showed, and still go back, counted by the server's clock.
TEST_P(KeysTypedAgain, AProgramBusyAsTheBoxShowsTypesThemBackAllTheSame)
{
    Expect(Run(2, 1300));
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeysTypedAgain, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<TLayoutCase>& info) { return std::string(info.param.Name); });
