// A window the program shows while a person types into another program
// (xev, a client of the test's own X server in a process of its own) takes
// nothing from that program, under openbox, icewm, i3 and fluxbox: a message box (the
// error at the end of a scan), a modeless form and a modal form, each shown
// from the program's loop while xdotool types into xev. Every key typed
// reaches xev, the server's keyboard focus stays on it and the new window
// does not stand over it (but under i3, which floats a dialog over the tiled
// windows); the new window activated (as a task bar does) then has the
// keyboard, and Escape typed there answers the box.
// And a question the program asks while the person is on another virtual
// desktop (i3, fluxbox) or the keys follow the pointer over another program
// (no window manager): it waits on the program's desktop, unanswered, and
// Return answers it once the person is back.
// And the manager's window switch (Alt+Tab) pressed 150 ms after such a box
// shows (openbox, icewm: the switch goes to the newest window; fluxbox: to
// the main window the box blocks): the box takes the keyboard.
// And two copies of the program, each showing a box by itself at the same
// moment while the person types in another program (fluxbox, openbox,
// icewm): no key typed there answers a box or reaches a copy.
#include "display/DisplayKit.h"
#include "display/ScreenReadBack.h"
#include "display/wm/BoxCopy.h"
#include "display/wm/Managers.h"
#include "display/wm/XWindows.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/StdCtrls.h"
#include "support/TimerScope.h"
#include "support/TypingForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Managers;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;
using DisplayKit::ShownMessageBox;

namespace {

// The other program: xev's window, which prints every key it gets.
class TOtherProgram {
public:
    bool Start(QRect place)
    {
        Xev.Process.start(QStringLiteral("xev"),
                          {QStringLiteral("-geometry"),
                           QStringLiteral("%1x%2+%3+%4").arg(place.width()).arg(place.height()).arg(place.x()).arg(place.y()),
                           QStringLiteral("-name"), QStringLiteral("kal-other-program"), QStringLiteral("-event"),
                           QStringLiteral("keyboard")});
        if (!Xev.Process.waitForStarted(5000))
            return false;
        return PumpUntil([&] {
            const QString ids = RunTool(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("kal-other-program")});
            Id = ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULong();
            return Id != 0 && Viewable(Id);
        }, 10000);
    }
    // The letters xev got since the last call.
    QString Typed() { return Keys().join(QString()); }
    // The keys xev got since the last call, by their names ("a", "space",
    // "Return").
    QStringList Keys()
    {
        Out += QString::fromLocal8Bit(Xev.Process.readAllStandardOutput());
        static const QRegularExpression press(
            QStringLiteral(R"(KeyPress event[^\n]*\n[^\n]*\n[^\n]*keysym 0x[0-9a-f]+, (\w+)\))"));
        QStringList keys;
        for (auto m = press.globalMatch(Out); m.hasNext();)
            keys << m.next().captured(1);
        Out.clear();
        return keys;
    }
    bool HasKeyboard() const { return XWindows::HoldsFocus(Id); }
    // A key typed now reaches xev (the manager has done giving it the
    // keyboard).
    bool GetsKeys()
    {
        Keys();
        Xdotool({QStringLiteral("key"), QStringLiteral("x")});
        QStringList got;
        PumpUntil([&] {
            got += Keys();
            return got.contains(QStringLiteral("x"));
        });
        return got.contains(QStringLiteral("x"));
    }
    TStartedProcess Xev;
    WId Id = 0;
    QString Out;
};

// What the program shows while the keys go to the other program.
enum class TShown { MessageBox, ModelessForm, ModalForm };

// What a case saw while the new window was up.
struct TSeen {
    bool Shown = false;
    bool OtherKept = false;    // the other program had the server's focus once the typing ended
    bool Over = false;         // the new window stood over the other program's, overlapping it
    bool TookKeyboard = false; // activated, it had the keyboard
    QString Note;
};

// The test's main form, shown as the program's main form; the main form it
// replaced is put back as it goes, on every way out of the test.
struct TShownMain {
    TTypingForm Main;
    TCustomForm* Saved = Application()->MainForm();
    explicit TShownMain(const QString& caption) : Main(MakeTypingForm(caption, Rect(40, 80, 440, 380)))
    {
        Application()->SetMainForm(Main.Form.get());
        Main.Form->Show();
    }
    ~TShownMain() { Application()->SetMainForm(Saved); }
    TShownMain(const TShownMain&) = delete;
    TShownMain& operator=(const TShownMain&) = delete;
};

class WindowsShownWhileElsewhere : public TUnderEachManager {};

}  // namespace

TEST_P(WindowsShownWhileElsewhere, EveryKeyTypedStaysWithTheOtherProgram)
{
    TShownMain shown(QStringLiteral("Shown while elsewhere: main"));
    TTypingForm& main = shown.Main;
    ASSERT_TRUE(ScreenReadBack::Shown(main.Form.get()));
    TOtherProgram other;
    ASSERT_TRUE(other.Start(QRect(300, 200, 700, 500))) << "xev did not show";

    struct Case {
        const char* Name;
        TShown What;
    };
    const Case cases[] = {
        {"a message box", TShown::MessageBox},
        {"a modeless form", TShown::ModelessForm},
        {"a modal form", TShown::ModalForm},
    };
    const QString text = QStringLiteral("thekeystypedintotheotherprogramstaythere").repeated(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The other program has the keyboard.
        Xdotool({GetParam().Program ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
                 QString::number(other.Id)});
        ASSERT_TRUE(PumpUntil([&] { return other.HasKeyboard(); })) << "xev did not get the keyboard";
        PumpFor(300);
        other.Typed();

        std::unique_ptr<TForm> form;
        if (c.What != TShown::MessageBox) {
            form.reset(NewObject<TForm>(nullptr));
            form->SetCaption(QStringLiteral("Shown while elsewhere: form"));
            form->SetBounds(420, 300, 300, 160);
            form->SetKeyPreview(true);
            form->OnKeyDown = [&form](TObject*, unsigned& key, TShiftState) {
                if (key == VK_ESCAPE)
                    form->IsModal() ? form->SetModalResult(mrCancel) : form->Hide();
            };
        }
        QWidget* shownWindow = nullptr;
        TSeen seen;
        // Typing goes on while the program shows the window.
        TStartedProcess typer;
        typer.Process.start(QStringLiteral("xdotool"),
                            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
        ASSERT_TRUE(typer.Process.waitForStarted(5000));
        // Once the typing ended: who has the keyboard, what stands over what,
        // then a click on the new window and Escape typed there.
        QTimer watch;
        watch.setInterval(50);
        int step = 0;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* w = c.What == TShown::MessageBox ? static_cast<QWidget*>(ShownMessageBox())
                                                      : (form && form->HostWidget() && form->HostWidget()->isVisible()
                                                             ? form->HostWidget() : nullptr);
            if (clock.elapsed() > 30000) {
                seen.Note = QStringLiteral("gave up at step %1").arg(step);
                if (QMessageBox* box = ShownMessageBox())
                    box->reject();
                if (form && form->IsModal())
                    form->SetModalResult(mrCancel);
                else if (form)
                    form->Hide();
                watch.stop();
                return;
            }
            if (!w)
                return;
            shownWindow = w;
            seen.Shown = true;
            if (step == 0) {
                if (typer.Process.state() != QProcess::NotRunning)
                    return;
                PumpFor(300);
                seen.OtherKept = other.HasKeyboard();
                const QRect mine = PlaceOf(w->winId()), theirs = PlaceOf(other.Id);
                seen.Over = mine.intersects(theirs) &&
                            XWindows::StackingIndex(w->winId()) > XWindows::StackingIndex(other.Id);
                // The person comes to the new window (its task-bar button,
                // a pager: a request to the manager).
                Xdotool({QStringLiteral("windowactivate"), QString::number(w->winId())});
                step = 1;
                return;
            }
            if (step == 1) {
                if (!XWindows::HoldsFocus(w->winId()) && clock.elapsed() < 25000)
                    return;
                seen.TookKeyboard = XWindows::HoldsFocus(w->winId());
                Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                step = 2;
            }
        });
        watch.start();
        KalTest::TTimerScope timers;
        timers.After(400, [&] {
            switch (c.What) {
            case TShown::MessageBox:
                MessageDlg(QStringLiteral("The scan ended: the address did not answer."), mtError,
                           MsgDlgButtons({mbOK}));
                break;
            case TShown::ModelessForm: form->Show(); break;
            case TShown::ModalForm: form->ShowModal(); break;
            }
        });
        PumpUntil([&] { return step == 2 && !ShownMessageBox() && (!form || !form->Showing()); }, 40000);
        watch.stop();
        PumpFor(300);
        if (form && form->Showing())
            form->Hide();
        const QString got = other.Typed();

        EXPECT_TRUE(seen.Shown) << "the program showed nothing " << seen.Note.toStdString();
        EXPECT_EQ(got.size(), text.size()) << "keys the other program got: " << got.toStdString();
        EXPECT_TRUE(seen.OtherKept) << "the other program lost the keyboard";
        // i3 floats a dialog over the tiled windows, whatever asks for it.
        if (qstrcmp(GetParam().Name, "i3") != 0)
            EXPECT_FALSE(seen.Over) << "the new window stands over the other program's";
        EXPECT_TRUE(seen.TookKeyboard) << "the new window activated took no keyboard";
        EXPECT_FALSE(ShownMessageBox()) << "Escape did not answer the box";
        (void)shownWindow;
    }
    main.Form->Hide();
}

// fluxbox gives a new window the keyboard as it maps it, whatever the
// window asks: the keyboard goes back, and the keys that reached the window
// meanwhile are typed again in the other program.
INSTANTIATE_TEST_SUITE_P(Managers, WindowsShownWhileElsewhere,
                         ::testing::Values(ManagerNamed("openbox"), ManagerNamed("icewm"), ManagerNamed("i3"),
                                           ManagerNamed("fluxbox")),
                         ManagerCaseName);

namespace {

// The keys that show the program's virtual desktop, the other program's and
// an empty one, as each manager binds them (i3 by the test's configuration,
// openbox and fluxbox by their own).
struct TDesktopKeys {
    const char* Manager;
    const char* Own;
    const char* Other;
    const char* Empty;
};
const TDesktopKeys kDesktopKeys[] = {
    {"i3", "super+1", "super+2", "super+3"},
    {"openbox", "super+F1", "super+F2", "super+F3"},
    {"fluxbox", "ctrl+F1", "ctrl+F2", "ctrl+F3"},
};
const TDesktopKeys* DesktopKeysOf(const char* manager)
{
    for (const TDesktopKeys& k : kDesktopKeys)
        if (qstrcmp(k.Manager, manager) == 0)
            return &k;
    return nullptr;
}

// What one round saw: a question due while the person types elsewhere, then
// the person back at the program and Return.
struct TBoxRound {
    bool Shown = false;
    bool StillShown = false;     // unanswered once the typing ended
    long DesktopBefore = -1, DesktopAfter = -1;
    long BoxDesktop = -1;        // where the manager keeps the box
    QStringList OtherGot;        // the keys the other program got
    QString FormGot;             // what reached the main form's edit
    bool TookKeyboard = false;   // the box had the keyboard once the person was back
    bool AnsweredOnceBack = false;
    int Answer = 0;
    QString Note;
};

class ABoxWhileThePersonIsElsewhere : public TUnderEachManager {
protected:
    // The person types `before` where the keys go now; the program asks a
    // question meanwhile (Yes, the default, or No); once it shows, `after`
    // is typed there too. Then `comeBack` brings the person back to the
    // program and Return is typed once the box has the keyboard, and no
    // sooner than a person's hand goes from the keys that brought them back
    // to Return (0.4 s).
    TBoxRound Round(TTypingForm& main, TOtherProgram& other, const QString& before, const QString& after,
                    const std::function<void()>& comeBack)
    {
        TBoxRound round;
        other.Keys();
        main.Edit->SetText(QString());
        round.DesktopBefore = XWindows::CurrentDesktop();
        TStartedProcess first, second;
        first.Process.start(QStringLiteral("xdotool"),
                            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), before});
        if (!first.Process.waitForStarted(5000)) {
            round.Note = QStringLiteral("xdotool did not start");
            return round;
        }
        int step = 0;
        QElapsedTimer clock, back;
        clock.start();
        QTimer driver;
        driver.setInterval(50);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QMessageBox* box = ShownMessageBox();
            if (clock.elapsed() > 90000) {
                round.Note += QStringLiteral(" gave up at step %1").arg(step);
                if (box)
                    box->reject();
                driver.stop();
                return;
            }
            if (!box)
                return;
            round.Shown = true;
            if (step < 2)
                round.BoxDesktop = XWindows::DesktopOf(box->winId());
            switch (step) {
            case 0:  // the box shows: the typing goes on
                if (first.Process.state() != QProcess::NotRunning)
                    return;
                second.Process.start(QStringLiteral("xdotool"),
                                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), after});
                step = 1;
                return;
            case 1:  // the typing ended: nothing of it answered the box
                if (second.Process.state() != QProcess::NotRunning)
                    return;
                PumpFor(500);
                round.StillShown = ShownMessageBox() == box;
                round.DesktopAfter = XWindows::CurrentDesktop();
                round.OtherGot = other.Keys();
                back.start();
                comeBack();
                step = 2;
                return;
            case 2:  // back at the program: the box has the keyboard, Return answers it
                if ((!XWindows::HoldsFocus(box->winId()) || back.elapsed() < 400) && clock.elapsed() < 60000)
                    return;
                round.TookKeyboard = XWindows::HoldsFocus(box->winId());
                Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                step = 3;
                return;
            }
        });
        driver.start();
        KalTest::TTimerScope timers;
        timers.After(300, [&] {
            round.Answer = MessageDlg(QStringLiteral("The scan ended. Go on with the next step?"), mtConfirmation,
                                      MsgDlgButtons({mbYes, mbNo}));
            round.AnsweredOnceBack = step == 3;
            driver.stop();
        });
        PumpUntil([&] { return !driver.isActive() && first.Process.state() == QProcess::NotRunning &&
                               second.Process.state() == QProcess::NotRunning; },
                  120000);
        driver.stop();
        if (QMessageBox* box = ShownMessageBox())
            box->reject();
        PumpFor(500);
        round.FormGot = main.Edit->Text();
        if (step < 2) {
            round.OtherGot = other.Keys();
            round.DesktopAfter = XWindows::CurrentDesktop();
            round.Note += QStringLiteral(" the box was answered at step %1, before the person came back").arg(step);
        }
        return round;
    }
};

// The keys xdotool presses for `text` (a line break is Linefeed).
QStringList KeysOf(const QString& text)
{
    QStringList keys;
    for (const QChar c : text)
        keys << (c == QLatin1Char(' ') ? QStringLiteral("space") : c == QLatin1Char('\n') ? QStringLiteral("Linefeed")
                                                                                          : QString(c));
    return keys;
}

void Expect(const TBoxRound& r, const QStringList& otherShouldGet)
{
    SCOPED_TRACE(r.Note.toStdString());
    ASSERT_TRUE(r.Shown) << "the program showed no box";
    EXPECT_TRUE(r.StillShown) << "a key typed elsewhere answered the box";
    EXPECT_EQ(r.OtherGot.join(QLatin1Char(' ')).toStdString(), otherShouldGet.join(QLatin1Char(' ')).toStdString())
        << "the keys typed elsewhere did not all reach where they were typed";
    EXPECT_EQ(r.FormGot.toStdString(), "") << "keys typed elsewhere reached the main form";
    EXPECT_EQ(r.DesktopAfter, r.DesktopBefore) << "the desktop shown changed by itself";
    EXPECT_TRUE(r.TookKeyboard) << "back at the program, the box did not have the keyboard";
    EXPECT_TRUE(r.AnsweredOnceBack && r.Answer == mrYes) << "Return did not answer the box once the person was back (answer " << r.Answer << ")";
}

}  // namespace

// The program on one virtual desktop asks a question by itself (the end of a
// scan) while the person types on another: in another program there, then on
// an empty desktop. The box waits on the program's desktop, no key typed
// elsewhere answers it or reaches the program, the desktop shown stays; back
// by the manager's desktop key, the box has the keyboard and Return answers
// it. With no window manager and the keyboard following the pointer (over the
// other program, the focus PointerRoot or the root window), or going nowhere
// (the focus on none), the same; a click on the main window brings the box
// forward.
TEST_P(ABoxWhileThePersonIsElsewhere, TakesNoKeyTypedThereAndReturnAnswersItOnceThePersonIsBack)
{
    TShownMain shown(QStringLiteral("A box while elsewhere: main"));
    TTypingForm& main = shown.Main;
    ASSERT_TRUE(ScreenReadBack::Shown(main.Form.get()));
    const WId mainId = main.Form->HostWidget()->winId();
    Xdotool({GetParam().Program ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
             QString::number(mainId)});
    ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(mainId); })) << "the main window did not get the keyboard";
    main.Edit->SetFocus();
    const QString before = QStringLiteral("typed before the box ");
    const QString after = QStringLiteral("and while it shows\nthe keys stay here ");
    const QStringList typed = KeysOf(before + after);
    TOtherProgram other;

    if (const TDesktopKeys* keys = DesktopKeysOf(GetParam().Name)) {
        const long own = XWindows::DesktopOf(mainId);
        ASSERT_GE(own, 0) << "the manager keeps the main window on no desktop";
        // The other program starts on the desktop of its own. A manager just
        // started on a busy machine may take its keys a moment later than it
        // names itself ready: the key is pressed again when it did nothing.
        // Each desktop key is held as a person's hand holds it, until the
        // desktop shows (PressHeldUntil).
        bool moved = false;
        for (int press = 0; press < 3 && !moved; ++press)
            moved = PressHeldUntil(QLatin1String(keys->Other), [&] { return XWindows::CurrentDesktop() != own; });
        ASSERT_TRUE(moved) << "the desktop key did nothing, pressed three times";
        ASSERT_TRUE(other.Start(QRect(300, 200, 700, 500))) << "xev did not show";
        const auto backByTheKey = [&] {
            PressHeldUntil(QLatin1String(keys->Own), [&] { return XWindows::CurrentDesktop() == own; });
        };
        {
            SCOPED_TRACE("typing into another program on another desktop");
            Xdotool({QStringLiteral("windowactivate"), QString::number(other.Id)});
            ASSERT_TRUE(PumpUntil([&] { return other.HasKeyboard(); })) << "xev did not get the keyboard";
            ASSERT_TRUE(other.GetsKeys()) << "a key typed did not reach xev";
            const TBoxRound r = Round(main, other, before, after, backByTheKey);
            Expect(r, typed);
            EXPECT_EQ(r.BoxDesktop, own) << "the box is not on the program's desktop";
        }
        {
            SCOPED_TRACE("typing on an empty desktop");
            ASSERT_TRUE(PressHeldUntil(QLatin1String(keys->Empty), [&] {
                const long d = XWindows::CurrentDesktop();
                return d != own && !Viewable(other.Id) && !Viewable(mainId);
            })) << "the desktop key did nothing";
            PumpFor(300);
            const TBoxRound r = Round(main, other, before, after, backByTheKey);
            Expect(r, {});
            EXPECT_EQ(r.BoxDesktop, own) << "the box is not on the program's desktop";
        }
    } else {
        // With no window manager the server's focus is where the last client
        // put it: PointerRoot or the root window (the keys go to the window
        // under the pointer, here the other program's), or none (the keys
        // go nowhere).
        struct Focus {
            const char* Name;
            void (*Put)();
            bool KeysReachTheOther;
        };
        const Focus foci[] = {
            {"the keyboard following the pointer (PointerRoot), over another program", XWindows::FocusFollowsPointer, true},
            {"the focus on the root window, the pointer over another program", XWindows::FocusOnRoot, true},
            {"the focus on none", XWindows::FocusOnNone, false},
        };
        ASSERT_TRUE(other.Start(QRect(620, 150, 600, 500))) << "xev did not show";
        const QRect theirs = PlaceOf(other.Id);
        for (const Focus& focus : foci) {
            SCOPED_TRACE(focus.Name);
            // The main window took the keyboard back as the last round's box
            // closed, and looks for a moment that it keeps it while no
            // program has it: the focus is put elsewhere once it is done.
            PumpFor(int(KalTest::UnderLoad(3000)));
            Xdotool({QStringLiteral("mousemove"), QString::number(theirs.center().x()),
                     QString::number(theirs.center().y())});
            focus.Put();
            PumpFor(200);
            if (focus.KeysReachTheOther)
                ASSERT_TRUE(other.GetsKeys()) << "a key typed did not reach xev";
            const TBoxRound r = Round(main, other, before, after, [&] {
                // Back at the program: a click on its main window.
                ClickAt(OnScreen(main.Form.get(), Point(300, 200)));
            });
            Expect(r, focus.KeysReachTheOther ? typed : QStringList());
        }
    }
    main.Form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Managers, ABoxWhileThePersonIsElsewhere,
                         ::testing::Values(ManagerNamed("i3"), ManagerNamed("openbox"), ManagerNamed("fluxbox"),
                                           ManagerNamed("none")),
                         ManagerCaseName);

namespace {
class TwoCopies : public TUnderEachManager {};
}  // namespace

// Two copies of the program run (this test program started twice as one,
// BoxCopy.h), their main windows shown; the person types in another program
// (xev) a key every 10 ms, spaces and line ends among them, and both copies
// show a box by themselves at the same moment (the error at the end of a
// scan). Every key reaches xev, in order, xev keeps the keyboard, neither box
// is answered and neither copy's main window gets a key.
TEST_P(TwoCopies, EachShowingABoxByItselfTakeNoKeyTypedElsewhere)
{
    BoxCopy::TBoxCopy copies[2];
    QString why;
    ASSERT_TRUE(copies[0].Start(40, 80, why)) << why.toStdString();
    ASSERT_TRUE(copies[1].Start(500, 80, why)) << why.toStdString();
    TOtherProgram other;
    ASSERT_TRUE(other.Start(QRect(300, 450, 700, 400))) << "xev did not show";
    Xdotool({QStringLiteral("windowactivate"), QString::number(other.Id)});
    ASSERT_TRUE(PumpUntil([&] { return other.HasKeyboard(); })) << "xev did not get the keyboard";
    ASSERT_TRUE(other.GetsKeys()) << "a key typed did not reach xev";
    PumpFor(int(KalTest::UnderLoad(500)));
    other.Keys();

    const QString text = QStringLiteral("typed while two copies show a box\nand the keys stay here ").repeated(3);
    TStartedProcess typer;
    typer.Process.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
    ASSERT_TRUE(typer.Process.waitForStarted(5000));
    PumpFor(300);
    for (BoxCopy::TBoxCopy& copy : copies)
        copy.Tell("box");
    ASSERT_TRUE(PumpUntil([&] { return typer.Process.state() == QProcess::NotRunning; }, 60000));
    PumpFor(int(KalTest::UnderLoad(1000)));
    const bool otherKept = other.HasKeyboard();
    const QStringList got = other.Keys();

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("copy " + std::to_string(i + 1));
        BoxCopy::TBoxCopy& copy = copies[i];
        copy.Tell("report");
        const QString shown = copy.Await(QStringLiteral("shown"));
        const QStringList said = copy.Said();
        EXPECT_TRUE(said.contains(QStringLiteral("box"))) << "the copy showed no box: " << said.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(said.filter(QStringLiteral("answered ")).join(QLatin1Char('|')).toStdString(), "")
            << "a key typed elsewhere answered the box";
        EXPECT_EQ(shown.toStdString(), "1") << "the box no longer shows";
        EXPECT_EQ(said.filter(QStringLiteral("edit ")).value(0).toStdString(), "edit ")
            << "keys typed elsewhere reached the copy's main window";
        copy.Tell("end");
    }
    EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), KeysOf(text).join(QLatin1Char(' ')).toStdString())
        << "the keys typed in the other program did not all reach it";
    EXPECT_TRUE(otherKept) << "the other program lost the keyboard";
}

// fluxbox stamps its own request to take the keyboard, as it maps a window,
// with the time of the last event it saw, which the other copy moves on.
INSTANTIATE_TEST_SUITE_P(Managers, TwoCopies,
                         ::testing::Values(ManagerNamed("fluxbox"), ManagerNamed("openbox"), ManagerNamed("icewm")),
                         ManagerCaseName);

namespace {
class TheWindowSwitch : public TUnderEachManager {};
}  // namespace

// The person types in another program (xev); the program shows a box by
// itself as the typing ends, and 150 ms after the box shows the person
// presses the manager's window switch (Alt+Tab), which goes to the newest
// window: the box takes the keyboard, and Escape typed there answers it.
// Three rounds, the other program given the keyboard again before each.
TEST_P(TheWindowSwitch, ReachesABoxShownAsideAtOnce)
{
    TShownMain shown(QStringLiteral("The window switch: main"));
    TTypingForm& main = shown.Main;
    ASSERT_TRUE(ScreenReadBack::Shown(main.Form.get()));
    TOtherProgram other;
    ASSERT_TRUE(other.Start(QRect(620, 150, 600, 500))) << "xev did not show";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        PumpFor(int(KalTest::UnderLoad(500)));
        Xdotool({QStringLiteral("windowactivate"), QString::number(other.Id)});
        ASSERT_TRUE(PumpUntil([&] { return other.HasKeyboard(); })) << "xev did not get the keyboard";
        ASSERT_TRUE(other.GetsKeys()) << "a key typed did not reach xev";
        TStartedProcess typer;
        typer.Process.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                                        QStringLiteral("typedintheotherprogram")});
        ASSERT_TRUE(typer.Process.waitForStarted(5000));
        ASSERT_TRUE(PumpUntil([&] { return typer.Process.state() == QProcess::NotRunning; }, 30000));
        // The box shows; 150 ms after the server shows it, Alt+Tab.
        bool switched = false, tookKeyboard = false, answered = false;
        qint64 switchedAfter = -1;
        QElapsedTimer sinceShown, clock;
        clock.start();
        QTimer driver;
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QMessageBox* box = ShownMessageBox();
            if (clock.elapsed() > 30000) {
                if (box)
                    box->reject();
                driver.stop();
                return;
            }
            if (!box)
                return;
            if (!sinceShown.isValid()) {
                if (XWindows::StateOf(box->winId()).Viewable)
                    sinceShown.start();
                return;
            }
            if (!switched) {
                if (sinceShown.elapsed() < 150)
                    return;
                switchedAfter = sinceShown.elapsed();
                Xdotool({QStringLiteral("key"), QStringLiteral("alt+Tab")});
                switched = true;
                return;
            }
            if (!XWindows::HoldsFocus(box->winId()) && sinceShown.elapsed() < KalTest::UnderLoad(5000))
                return;
            tookKeyboard = XWindows::HoldsFocus(box->winId());
            if (tookKeyboard) {
                Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                answered = PumpUntil([&] { return ShownMessageBox() != box; }, 5000);
            }
            if (ShownMessageBox() == box)
                box->reject();
            driver.stop();
        });
        driver.start();
        MessageDlg(QStringLiteral("The scan ended: the address did not answer."), mtError, MsgDlgButtons({mbOK}));
        driver.stop();
        EXPECT_TRUE(switched) << "the box never showed on the server";
        EXPECT_TRUE(tookKeyboard) << "Alt+Tab " << switchedAfter << " ms after the box showed left the keyboard on "
                                  << (other.HasKeyboard() ? "the other program" : "another window");
        EXPECT_TRUE(!tookKeyboard || answered) << "Escape typed in the box did not answer it";
    }
    main.Form->Hide();
}

// fluxbox's switch goes to the main window the box blocks: the box comes
// forward and takes the keyboard.
INSTANTIATE_TEST_SUITE_P(Managers, TheWindowSwitch,
                         ::testing::Values(ManagerNamed("openbox"), ManagerNamed("icewm"), ManagerNamed("fluxbox")),
                         ManagerCaseName);

namespace {
class AWindowWithNoneShown : public TUnderEachManager {};
}  // namespace

// The program had a window with the keyboard, then none shows (the person
// closed it; the program works on): while the person types in another
// program (xev), the program shows a form by itself. It is no window the
// person started: every key stays with xev, which keeps the keyboard.
TEST_P(AWindowWithNoneShown, ShownByTheProgramTakesNoKey)
{
    TTypingForm main = MakeTypingForm(QStringLiteral("None shown: main"), Rect(40, 80, 440, 380));
    TCustomForm* savedMain = Application()->MainForm();
    Application()->SetMainForm(main.Form.get());
    main.Form->Show();
    ASSERT_TRUE(ScreenReadBack::Shown(main.Form.get()));
    const WId mainId = main.Form->HostWidget()->winId();
    Xdotool({GetParam().Program ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"), QString::number(mainId)});
    ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(mainId) && QGuiApplication::focusWindow(); }))
        << "the main window did not get the keyboard";
    main.Form->Hide();
    Application()->SetMainForm(savedMain);
    TOtherProgram other;
    ASSERT_TRUE(other.Start(QRect(300, 200, 700, 500))) << "xev did not show";
    Xdotool({GetParam().Program ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"), QString::number(other.Id)});
    ASSERT_TRUE(PumpUntil([&] { return other.HasKeyboard(); })) << "xev did not get the keyboard";
    ASSERT_TRUE(other.GetsKeys()) << "a key typed did not reach xev";
    other.Typed();

    std::unique_ptr<TForm> form(NewObject<TForm>(nullptr));
    form->SetCaption(QStringLiteral("None shown: shown by the program"));
    form->SetBounds(420, 300, 300, 160);
    const QString text = QStringLiteral("thekeysstaywiththeotherprogram").repeated(3);
    TStartedProcess typer;
    typer.Process.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
    ASSERT_TRUE(typer.Process.waitForStarted(5000));
    KalTest::TTimerScope timers;
    timers.After(400, [&] { form->Show(); });
    ASSERT_TRUE(PumpUntil([&] { return typer.Process.state() == QProcess::NotRunning; }, 40000));
    PumpFor(int(KalTest::UnderLoad(500)));
    const bool shown = form->Showing();
    const bool otherKept = other.HasKeyboard();
    const QString got = other.Typed();
    form->Hide();
    EXPECT_TRUE(shown) << "the program showed nothing";
    EXPECT_EQ(got.toStdString(), text.toStdString()) << "keys typed in the other program went elsewhere";
    EXPECT_TRUE(otherKept) << "the other program lost the keyboard";
}

INSTANTIATE_TEST_SUITE_P(Managers, AWindowWithNoneShown,
                         ::testing::Values(ManagerNamed("none"), ManagerNamed("openbox"), ManagerNamed("xfwm4"),
                                           ManagerNamed("icewm"), ManagerNamed("fluxbox"), ManagerNamed("i3")),
                         ManagerCaseName);
