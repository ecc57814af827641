// Under mutter: a message box the program shows while a person types into
// another program (weston-terminal, a client of the same compositor started
// by the test, its shell a `cat` into a file) takes nothing from it. Every
// key typed reaches the terminal, no window of the program gets the keyboard
// meanwhile, nothing of the program shows over the terminal (mutter gives a
// new window the keyboard as it maps it, so the box waits to show) and the
// program asks the compositor for no activation (xdg_activation_v1). When
// the person comes back to the program (mutter's Alt+Tab), the box shows
// with the keyboard, and Escape answers it.
#include "display/DisplayKit.h"
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/WaylandKit.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "support/TimerScope.h"
#include "support/TypingForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace CompositorKit;
using namespace WaylandKit;
using DisplayKit::ShownMessageBox;

namespace {

QString FileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The other program: weston-terminal running `shell`, a client of the same
// compositor, ended with the case.
struct TTerminal {
    QProcess Process;
    bool Start(const QString& shell)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("WAYLAND_DEBUG"));
        Process.setProcessEnvironment(env);
        Process.setStandardOutputFile(QProcess::nullDevice());
        Process.setStandardErrorFile(QProcess::nullDevice());
        Process.start(QStringLiteral("weston-terminal"), {QStringLiteral("--shell=") + shell});
        return Process.waitForStarted(5000);
    }
    ~TTerminal()
    {
        if (Process.state() == QProcess::NotRunning)
            return;
        Process.terminate();
        if (!Process.waitForFinished(3000))
            Process.kill();
    }
};

// The person went from the program to another program: the program's main
// form shown with the keyboard (and found on the output), then the terminal
// started, whose shell writes what it reads to the file `Typed`; the
// terminal took the keyboard, and a line typed reached it.
struct TAtTheTerminal {
    TTypingForm Main;
    // A point of the main form on the output where a click hits no control.
    QPoint EmptySpot;
    QString Typed;
    TTerminal Terminal;
};

void GoToTheTerminal(TAtTheTerminal& at, const QTemporaryDir& folder, const QString& caption, const TRect& bounds)
{
    at.Main = MakeTypingForm(caption, bounds);
    at.Main.Form->Show();
    QWidget* host = at.Main.Form->HostWidget();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() != nullptr; }, 10000))
        << "the program's window did not get the keyboard";
    Pump(500);
    const QImage pic = WindowPicture(host);
    const std::optional<QPoint> client = FindIn(ScreenPicture(), pic.copy(0, 0, pic.width(), 48));
    ASSERT_TRUE(client.has_value()) << "the form was not found on the output";
    at.EmptySpot = *client + QPoint(30, pic.height() - 30);

    at.Typed = folder.filePath(QStringLiteral("typed.txt"));
    const QString shell = folder.filePath(QStringLiteral("record.sh"));
    {
        QFile f(shell);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nexec cat > '%1'\n").arg(at.Typed).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ASSERT_TRUE(at.Terminal.Start(shell)) << "weston-terminal did not start";
    // mutter gives the new terminal the keyboard; a line typed reaches it.
    ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == nullptr; }, 10000))
        << "the terminal did not take the keyboard";
    Pump(500);
    ASSERT_TRUE(XDo({QStringLiteral("type"), QStringLiteral("ready")}));
    ASSERT_TRUE(XDo({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(PumpUntil([&] { return FileText(at.Typed).contains(QStringLiteral("ready")); }, 5000))
        << "the terminal got no keys: " << FileText(at.Typed).toStdString();
}

// The person goes back to the terminal from the program (mutter's Alt+Tab).
void BackToTheTerminal()
{
    Pump(300);
    ASSERT_TRUE(PressCompositorKeys({QStringLiteral("alt+Tab")}));
    ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == nullptr; }, 5000))
        << "the terminal did not take the keyboard back";
    Pump(300);
}

// `text` typed in the terminal, then Return, while the program runs on (its
// timers fire meanwhile): whether the terminal's shell read all of it.
bool TypeInTheTerminal(const TAtTheTerminal& at, const QString& text)
{
    QProcess typer;
    typer.setProcessEnvironment(XEnvironment());
    typer.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
    if (!typer.waitForStarted(5000))
        return false;
    PumpUntil([&] { return typer.state() == QProcess::NotRunning; }, 30000);
    XDo({QStringLiteral("key"), QStringLiteral("Return")});
    return PumpUntil([&] { return FileText(at.Typed).contains(text); }, 3000);
}

// What the program's windows did while it lives: whether a window titled
// `caption` showed, and whether any window of the program had the keyboard.
struct TWindowsWatch {
    bool Shown = false, HadKeyboard = false;
    QTimer Timer;
    explicit TWindowsWatch(const QString& caption)
    {
        Timer.setInterval(20);
        QObject::connect(&Timer, &QTimer::timeout, [this, caption] {
            for (QWindow* w : QGuiApplication::topLevelWindows())
                Shown = Shown || (w->isVisible() && w->title() == caption);
            HadKeyboard = HadKeyboard || QGuiApplication::focusWindow() != nullptr;
        });
        Timer.start();
    }
};

}  // namespace

TEST_F(UnderMutter, AMessageBoxShownWhileAnotherProgramHasTheKeyboardLeavesItThere)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston-terminal")).isEmpty())
        GTEST_SKIP() << "weston-terminal is not installed (the weston package)";
    TAtTheTerminal away;
    ASSERT_NO_FATAL_FAILURE(GoToTheTerminal(away, Folder, QStringLiteral("Shown while elsewhere: main"), Rect(40, 80, 440, 380)));
    const QString& out = away.Typed;

    const QString text = QStringLiteral("thekeystypedintotheotherprogramstaythere").repeated(3);
    const qint64 traceFrom = TraceEnd();
    QProcess typer, keys;
    typer.setProcessEnvironment(XEnvironment());
    keys.setProcessEnvironment(XEnvironment());
    const auto press = [&keys](const QString& key) {
        keys.waitForFinished(3000);
        keys.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    };
    QStringList awayTrace;
    bool shownWhileAway = false, programHadKeyboard = false, tookKeyboard = false;
    int step = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 at = 0;
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMessageBox* box = ShownMessageBox();
        if (clock.elapsed() > 25000) {
            if (box)
                box->done(QMessageBox::Ok);
            step = 4;
        }
        switch (step) {
        case 0:  // typing into the terminal, the box due meanwhile
            shownWhileAway = shownWhileAway || (box && box->isVisible());
            programHadKeyboard = programHadKeyboard || QGuiApplication::focusWindow() != nullptr;
            if (typer.state() != QProcess::NotRunning)
                return;
            press(QStringLiteral("Return"));
            at = clock.elapsed();
            step = 1;
            return;
        case 1:
            programHadKeyboard = programHadKeyboard || QGuiApplication::focusWindow() != nullptr;
            if (clock.elapsed() - at < 600)
                return;
            awayTrace = TraceSince(traceFrom);
            // The person comes back to the program (mutter's key for the
            // next application): the box shows and takes the keyboard.
            press(QStringLiteral("alt+Tab"));
            at = clock.elapsed();
            step = 2;
            return;
        case 2:
            if (box && QGuiApplication::focusWindow() == box->windowHandle()) {
                tookKeyboard = true;
                press(QStringLiteral("Escape"));
                step = 3;
            } else if (clock.elapsed() - at > 8000) {
                if (box)
                    box->done(QMessageBox::Ok);
                step = 3;
            }
            return;
        case 3:
            if (!box)
                step = 4;
            return;
        }
    });
    typer.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
    ASSERT_TRUE(typer.waitForStarted(5000));
    watch.start();
    bool answered = false;
    KalTest::TTimerScope timers;
    timers.After(400, [&] {
        MessageDlg(QStringLiteral("The scan ended: the address did not answer."), mtError, MsgDlgButtons({mbOK}));
        answered = true;
    });
    PumpUntil([&] { return answered && step == 4; }, 40000);
    watch.stop();
    keys.waitForFinished(3000);
    PumpUntil([&] { return FileText(out).contains(text); }, 3000);

    EXPECT_TRUE(answered) << "the box was not answered";
    EXPECT_FALSE(shownWhileAway) << "the box showed while the terminal had the keyboard";
    EXPECT_TRUE(tookKeyboard) << "the box did not take the keyboard when the person came back";
    EXPECT_TRUE(FileText(out).contains(text)) << "what the terminal got: " << FileText(out).toStdString();
    EXPECT_FALSE(programHadKeyboard) << "a window of the program took the keyboard";
    bool asked = false;
    for (const QString& line : awayTrace)
        asked = asked || (line.contains(QStringLiteral("-> xdg_activation_v1@")) && line.contains(QStringLiteral(".activate(")));
    EXPECT_FALSE(asked) << "the program asked the compositor to activate a window while away";
    away.Main.Form->Hide();
}

// The person comes back to the program, while a box waits to show, by a
// click on a button of the form the box speaks for: the box shows, and the
// click does nothing beneath it (as under any box the program shows modal),
// so a click on the button that started a step does not start it again while
// the box about its end waits to be answered.
TEST_F(UnderMutter, AClickThatBringsThePersonBackWhileABoxWaitsActsOnNothingBeneathIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston-terminal")).isEmpty())
        GTEST_SKIP() << "weston-terminal is not installed (the weston package)";
    TTypingForm main = MakeTypingForm(QStringLiteral("Shown while elsewhere: clicked back"), Rect(0, 0, 460, 700));
    TButton* again = NewObject<TButton>(main.Form.get());
    again->SetParent(main.Form.get());
    again->SetBounds(10, 560, 200, 80);
    again->SetCaption(QStringLiteral("Scan again"));
    int clicks = 0;
    again->OnClick = [&clicks](TObject*) { ++clicks; };
    main.Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() != nullptr; }))
        << "the program's window did not get the keyboard";
    Pump(500);
    QWidget* host = main.Form->HostWidget();
    ASSERT_NE(host, nullptr);
    const QImage pic = WindowPicture(host);
    const std::optional<QPoint> client = FindIn(ScreenPicture(), pic.copy(0, 0, pic.width(), 48));
    ASSERT_TRUE(client.has_value()) << "the form was not found on the output";
    const QPoint button = *client + QPoint(20, 600);

    TTerminal terminal;
    ASSERT_TRUE(terminal.Start(QStringLiteral("/bin/cat"))) << "weston-terminal did not start";
    ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == nullptr; }, 10000))
        << "the terminal did not take the keyboard";
    Pump(500);

    int clicksWhenShown = -1;
    bool answered = false, clicked = false;
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QMessageBox* box = DisplayKit::ShownMessageBox()) {
            if (clicksWhenShown < 0)
                clicksWhenShown = clicks;
            // The click's release may come after the box showed.
            if (clicked)
                box->done(QMessageBox::Ok);
        }
    });
    watch.start();
    KalTest::TTimerScope timers;
    timers.After(200, [&] {
        MessageDlg(QStringLiteral("The scan ended: the address did not answer."), mtError, MsgDlgButtons({mbOK}));
        answered = true;
    });
    timers.After(1200, [&] {
        clicked = ClickAt(button);
    });
    PumpUntil([&] { return answered; }, 20000);
    watch.stop();
    if (QMessageBox* box = DisplayKit::ShownMessageBox())
        box->done(QMessageBox::Ok);
    Pump(300);
    EXPECT_TRUE(clicked) << "the click was not made";
    EXPECT_TRUE(answered) << "the box did not show when the person came back";
    EXPECT_EQ(clicksWhenShown, 0) << "the button took the click that brought the person back while the box waited";
    EXPECT_EQ(clicks, 0) << "the button took the click that brought the person back";
    main.Form->Hide();
}

// A box due while another program has the keyboard and the program shows no
// window at all (its last one closed before), or whose last window closes
// while the box waits: there is no window the person could come back to, and
// the box shows then.
TEST_F(UnderMutter, ABoxDueWhileTheProgramShowsNoWindowShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston-terminal")).isEmpty())
        GTEST_SKIP() << "weston-terminal is not installed (the weston package)";
    TTypingForm main = MakeTypingForm(QStringLiteral("Shown while elsewhere: no window"), Rect(40, 80, 440, 380));
    main.Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() != nullptr; }))
        << "the program's window did not get the keyboard";
    TTerminal terminal;
    ASSERT_TRUE(terminal.Start(QStringLiteral("/bin/cat"))) << "weston-terminal did not start";
    ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == nullptr; }, 10000))
        << "the terminal did not take the keyboard";
    Pump(300);
    for (const bool whileWaiting : {false, true}) {
    SCOPED_TRACE(whileWaiting ? "the last window closed while the box waits" : "no window when the box is due");
    if (!whileWaiting) {
        main.Form->Hide();
        Pump(300);
    }

    bool shown = false, answered = false, stuck = false;
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QMessageBox* box = DisplayKit::ShownMessageBox()) {
            shown = true;
            box->done(QMessageBox::Ok);
        }
    });
    watch.start();
    // Should the box wait for good, the form shows again after a while so
    // that the run goes on (the compositor gives it the keyboard).
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        stuck = !shown;
        main.Form->Show();
    });
    rescue.start(6000);
    KalTest::TTimerScope timers;
    timers.After(100, [&] {
        MessageDlg(QStringLiteral("The scan ended: the address did not answer."), mtError, MsgDlgButtons({mbOK}));
        answered = true;
    });
    if (whileWaiting)
        timers.After(1500, [&] { main.Form->Hide(); });
    PumpUntil([&] { return answered; }, 15000);
    watch.stop();
    rescue.stop();
    EXPECT_TRUE(answered) << "the box was not answered";
    EXPECT_FALSE(stuck) << "the box waited for a window of the program that does not show";
    if (!whileWaiting) {
        // The form shown again gets the keyboard; the terminal takes it back.
        main.Form->Show();
        ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() != nullptr; }));
        ASSERT_TRUE(PressCompositorKeys({QStringLiteral("alt+Tab")}));
        ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == nullptr; }, 5000))
            << "the terminal did not take the keyboard back";
        Pump(300);
    }
    }
    main.Form->Hide();
}

// A modal form due while another program has the keyboard waits unshown:
// mutter would give it the keyboard as it maps it, and the keys typed in the
// other program would reach it. The person clicks the main form (the click
// acts on nothing): the modal form shows with the keyboard, and Return
// answers it; no key reaches the main form.
TEST_F(UnderMutter, AModalFormDueWhileElsewhereWaitsUnshownAndShowsWithTheKeyboardOnceThePersonIsBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston-terminal")).isEmpty())
        GTEST_SKIP() << "weston-terminal is not installed (the weston package)";
    TAtTheTerminal at;
    ASSERT_NO_FATAL_FAILURE(
        GoToTheTerminal(at, Folder, QStringLiteral("Shown while elsewhere: modal form"), Rect(0, 0, 640, 560)));
    TTypingForm& main = at.Main;

    std::unique_ptr<TForm> form(NewObject<TForm>(nullptr));
    form->SetCaption(QStringLiteral("Shown while elsewhere: question"));
    form->SetBorderStyle(bsDialog);
    form->SetBounds(0, 0, 300, 120);
    TButton* ok = NewObject<TButton>(form.get());
    ok->SetParent(form.get());
    ok->SetBounds(40, 60, 90, 28);
    ok->SetCaption(QStringLiteral("OK"));
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    bool waited = false, clicked = false, shown = false, answered = false;
    // The person's steps: a driver that looks in every 100 ms and does one
    // short thing, since the form's wait for the person and its modal loop
    // each run the program's loop (a step that ran on inside the wait would
    // keep it from ending).
    QElapsedTimer since;
    since.start();
    QTimer driver;
    driver.setInterval(100);
    int step = 0;
    const auto giveUp = [&] {
        driver.stop();
        // Nothing to come back to ends the wait; the form ends unanswered.
        main.Form->Hide();
        form->SetModalResult(mrAbort);
        QTimer::singleShot(0, [] {});
    };
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (since.elapsed() > KalTest::UnderLoad(60000))
            return giveUp();
        QWidget* w = form->HostWidget();
        switch (step) {
        case 0:
            // Due while the person types in the terminal: the form waits
            // unshown (mutter would give it the keyboard as it maps it),
            // and the keys stay the terminal's.
            step = 1;
            XDo({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Return")});
            return;
        case 1:
            if (since.elapsed() < 1500)
                return;
            waited = !(w && w->isVisible()) && form->ModalResult() == 0;
            // The person comes back: a click on the main form, which acts
            // on nothing; the form shows then, with the keyboard.
            step = 2;
            clicked = ClickAt(at.EmptySpot);
            if (!clicked)
                giveUp();
            return;
        case 2:
            shown = w && w->isVisible() && QGuiApplication::focusWindow() == w->windowHandle();
            if (!shown)
                return;
            step = 3;
            driver.stop();
            PressKeys({QStringLiteral("5"), QStringLiteral("Return")});
            answered = PumpUntil([&] { return form->ModalResult() != 0; }, 8000);
            if (form->ModalResult() == 0) {
                form->SetModalResult(mrAbort);
                QTimer::singleShot(0, [] {});
            }
            return;
        }
    });
    driver.start();
    const int result = form->ShowModal();
    EXPECT_TRUE(waited) << "the modal form showed (or ended) while the person typed in the terminal";
    EXPECT_TRUE(clicked) << "the click on the main form was not made";
    EXPECT_TRUE(shown) << "the modal form did not show with the keyboard once the person was back";
    EXPECT_TRUE(answered) << "Return did not answer the modal form";
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(main.Edit->Text().isEmpty()) << "the main form's edit got " << main.Edit->Text().toStdString();
    main.Form->Hide();
}

// While a modal form waits unshown for the person, the program runs on: its
// timers tick, and one that ends the form (work done, as a progress form
// does) ends it there and then, unshown, without the person coming back (a
// close it refuses leaves it waiting on, unshown); the keyboard stays with
// the other program.
TEST_F(UnderMutter, AModalFormWaitingForThePersonEndsUnshownWhenTheProgramEndsIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston-terminal")).isEmpty())
        GTEST_SKIP() << "weston-terminal is not installed (the weston package)";
    TTypingForm main = MakeTypingForm(QStringLiteral("Shown while elsewhere: ended by the program"), Rect(0, 0, 640, 560));
    main.Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() != nullptr; }, 10000))
        << "the program's window did not get the keyboard";
    TTerminal terminal;
    ASSERT_TRUE(terminal.Start(QStringLiteral("/bin/cat"))) << "weston-terminal did not start";
    ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == nullptr; }, 10000))
        << "the terminal did not take the keyboard";
    Pump(500);

    std::unique_ptr<TForm> form(NewObject<TForm>(nullptr));
    form->SetCaption(QStringLiteral("Shown while elsewhere: progress"));
    form->SetBorderStyle(bsDialog);
    form->SetBounds(0, 0, 300, 120);
    // The program's own timer: its work ends after a few ticks.
    TTimer* work = NewObject<TTimer>(main.Form.get());
    work->SetInterval(200);
    int ticks = 0, closeQueries = 0;
    work->OnTimer = [&](TObject*) {
        if (++ticks == 3 || ticks == 6)
            form->SetModalResult(mrOk);
    };
    // It refuses the first close: it stays, unshown, waiting on.
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++closeQueries > 1; };
    bool everShown = false, gaveUp = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* w = form->HostWidget(); w && w->isVisible())
            everShown = true;
    });
    watch.start();
    // Against a hang: with nothing to come back to the wait ends.
    KalTest::TTimerScope timers;
    timers.After(KalTest::UnderLoad(60000), [&] {
        gaveUp = true;
        main.Form->Hide();
        form->SetModalResult(mrAbort);
    });
    const int result = form->ShowModal();
    watch.stop();
    work->SetEnabled(false);
    EXPECT_FALSE(gaveUp) << "the form's wait for the person did not end when the program ended the form (ticks: "
                         << ticks << ")";
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(closeQueries, 2);
    EXPECT_FALSE(everShown) << "the form showed though the program ended it while the person was elsewhere";
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr) << "the keyboard left the other program";
    main.Form->Hide();
}

// A form that is not modal, shown by the program itself (a timer, the end of
// a scan) while the person types in the terminal, waits unshown: mutter
// would give it the keyboard as it maps it, and the keys typed in the
// terminal would reach it. To the program it is shown all the while, and a
// second Show changes nothing. The person comes back (a click on the main
// form, or mutter's Alt+Tab): the form shows then, with the keyboard, and a
// key typed reaches it.
TEST_F(UnderMutter, AModelessFormDueWhileElsewhereWaitsUnshownAndShowsOnceThePersonIsBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston-terminal")).isEmpty())
        GTEST_SKIP() << "weston-terminal is not installed (the weston package)";
    TAtTheTerminal at;
    ASSERT_NO_FATAL_FAILURE(
        GoToTheTerminal(at, Folder, QStringLiteral("Shown while elsewhere: modeless main"), Rect(0, 0, 640, 560)));
    const QString caption = QStringLiteral("Shown while elsewhere: scan results");
    TTypingForm shown = MakeTypingForm(caption, Rect(0, 0, 320, 160));
    struct TWayBack {
        const char* Name;
        std::function<bool()> Go;
    };
    const TWayBack ways[] = {
        {"back by a click on the main form", [&] { return ClickAt(at.EmptySpot); }},
        {"back by Alt+Tab", [] { return PressCompositorKeys({QStringLiteral("alt+Tab")}); }},
    };
    int round = 0;
    for (const TWayBack& way : ways) {
        SCOPED_TRACE(way.Name);
        const QString text = QStringLiteral("everykeystayswiththeterminal%1").arg(++round).repeated(3);
        // The program's two Shows while the person is at the terminal (as
        // they type, or just after on a fast machine); then the person
        // types on.
        int shows = 0;
        bool showingMeanwhile = false;
        {
            TWindowsWatch watch(caption);
            KalTest::TTimerScope timers;
            timers.After(300, [&] {
                shown.Form->Show();
                ++shows;
            });
            timers.After(800, [&] {
                showingMeanwhile = shown.Form->Visible() && shown.Form->Showing();
                shown.Form->Show();
                ++shows;
            });
            EXPECT_TRUE(TypeInTheTerminal(at, text)) << "what the terminal got: " << FileText(at.Typed).toStdString();
            // The typing may end first on a busy machine (the typist runs
            // apart from the program).
            ASSERT_TRUE(PumpUntil([&] { return shows == 2; }, 3000))
                << "Fault of the test's set-up: the program's timers did not run";
            const QString after = QStringLiteral("typedafterthesecondshow%1").arg(round);
            EXPECT_TRUE(TypeInTheTerminal(at, after)) << "what the terminal got: " << FileText(at.Typed).toStdString();
            EXPECT_FALSE(watch.Shown) << "the form showed while the person typed in the terminal";
            EXPECT_FALSE(watch.HadKeyboard) << "a window of the program took the keyboard from the terminal";
        }
        EXPECT_TRUE(showingMeanwhile) << "the form did not count as shown while it waited";
        EXPECT_TRUE(shown.Form->Visible() && shown.Form->Showing());

        ASSERT_TRUE(way.Go()) << "the person's way back was not made";
        QWidget* host = shown.Form->HostWidget();
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return host->isVisible(); }, 5000)) << "the form did not show once the person was back";
        EXPECT_TRUE(PressKeys({QStringLiteral("k")}, host)) << "the form did not get the keyboard";
        EXPECT_TRUE(PumpUntil([&] { return shown.Edit->Text() == QStringLiteral("k"); }, 3000))
            << "the form's edit got \"" << shown.Edit->Text().toStdString() << "\"";
        EXPECT_TRUE(at.Main.Edit->Text().isEmpty()) << "the main form's edit got " << at.Main.Edit->Text().toStdString();
        shown.Form->Hide();
        shown.Edit->SetText(QString());
        ASSERT_NO_FATAL_FAILURE(BackToTheTerminal());
    }
    at.Main.Form->Hide();
}

// A form hidden, or freed, while it waits for the person never shows: not
// when the person comes back either, whose keyboard stays with the main form.
TEST_F(UnderMutter, AModelessFormHiddenOrFreedWhileItWaitsNeverShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston-terminal")).isEmpty())
        GTEST_SKIP() << "weston-terminal is not installed (the weston package)";
    TAtTheTerminal at;
    ASSERT_NO_FATAL_FAILURE(
        GoToTheTerminal(at, Folder, QStringLiteral("Shown while elsewhere: hidden main"), Rect(0, 0, 640, 560)));
    const QString caption = QStringLiteral("Shown while elsewhere: withdrawn");
    QWindow* main = at.Main.Form->HostWidget()->windowHandle();
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "freed while it waits" : "hidden while it waits");
        TTypingForm form = MakeTypingForm(caption, Rect(0, 0, 320, 160));
        TWindowsWatch watch(caption);
        bool withdrawn = false;
        KalTest::TTimerScope timers;
        timers.After(200, [&] { form.Form->Show(); });
        timers.After(700, [&] {
            if (freed)
                form.Form.reset();
            else
                form.Form->Hide();
            withdrawn = true;
        });
        EXPECT_TRUE(TypeInTheTerminal(at, QStringLiteral("thewaitendsunshown%1").arg(int(freed)).repeated(4)))
            << "what the terminal got: " << FileText(at.Typed).toStdString();
        // The typing may end first on a busy machine (the typist runs apart
        // from the program); the person is still at the terminal.
        ASSERT_TRUE(PumpUntil([&] { return withdrawn; }, 3000))
            << "Fault of the test's set-up: the program's timers did not run";
        EXPECT_TRUE(TypeInTheTerminal(at, QStringLiteral("typedafterthewithdrawal%1").arg(int(freed))))
            << "what the terminal got: " << FileText(at.Typed).toStdString();
        if (!freed) {
            EXPECT_FALSE(form.Form->Visible()) << "the form hidden counts as shown";
        }
        ASSERT_TRUE(PressCompositorKeys({QStringLiteral("alt+Tab")}));
        EXPECT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == main; }, 5000))
            << "the main form did not get the keyboard back";
        Pump(1500);
        EXPECT_FALSE(watch.Shown) << "the form showed though it was withdrawn while it waited";
        EXPECT_EQ(QGuiApplication::focusWindow(), main);
        ASSERT_NO_FATAL_FAILURE(BackToTheTerminal());
    }
    at.Main.Form->Hide();
}

// A form due while the person is elsewhere and the program shows no window
// (its last one closed before), or whose last window closes while the form
// waits: there is nothing to come back to, and the form shows then.
TEST_F(UnderMutter, AModelessFormDueWithNothingToComeBackToShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston-terminal")).isEmpty())
        GTEST_SKIP() << "weston-terminal is not installed (the weston package)";
    TAtTheTerminal at;
    ASSERT_NO_FATAL_FAILURE(
        GoToTheTerminal(at, Folder, QStringLiteral("Shown while elsewhere: closing main"), Rect(0, 0, 640, 560)));
    for (const bool whileWaiting : {false, true}) {
        SCOPED_TRACE(whileWaiting ? "the last window closed while the form waits" : "no window when the form is due");
        if (!whileWaiting) {
            at.Main.Form->Hide();
            Pump(300);
        }
        TTypingForm form = MakeTypingForm(QStringLiteral("Shown while elsewhere: due"), Rect(0, 0, 320, 160));
        KalTest::TTimerScope timers;
        timers.After(0, [&] { form.Form->Show(); });
        Pump(800);
        QWidget* host = form.Form->HostWidget();
        ASSERT_NE(host, nullptr);
        if (whileWaiting) {
            EXPECT_FALSE(host->isVisible()) << "the form showed while the main form was there to come back to";
            at.Main.Form->Hide();
        }
        EXPECT_TRUE(PumpUntil([&] { return host->isVisible(); }, 3000))
            << "the form waited for a window of the program that does not show";
        form.Form->Hide();
        // The main form shown again gets the keyboard; the terminal takes it back.
        at.Main.Form->Show();
        ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() != nullptr; }, 5000));
        ASSERT_NO_FATAL_FAILURE(BackToTheTerminal());
    }
    at.Main.Form->Hide();
}
