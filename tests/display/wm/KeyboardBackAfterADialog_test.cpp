// The keyboard comes back to the main window when a dialog opened from it
// closes, under openbox and icewm, with every processor of the machine busy
// (a child process spinning per processor for the test's duration): the main
// window of a KNX gateway (model 9) with a project open, General parameters
// opened by Space on Set Communication, a value changed, Escape, Space on the
// question's Yes. The dialog closes without saving, the server's keyboard
// focus (XGetInputFocus) is on the main window again, and Tab and Space run
// the next button's step; then Shift+Tab goes back to Set Communication. Ten
// times in a row, all typed through the server (XTest, by xdotool); and
// the same with a message box alone over the main window.
#include "display/BusyMachine.h"
#include "display/DisplayKit.h"
#include "display/ScreenReadBack.h"
#include "display/wm/Managers.h"
#include "display/wm/XWindows.h"

#include "app/LbButton.h"
#include "app/UBootTCP.h"
#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/UOpenConf.h"
#include "app/UParGen.h"
#include "platform/core/Files.h"
#include "project/OpenProject.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/KeyboardRouting.h"
#include "platform/controls/StdCtrls.h"
#include "support/ToolkitApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace Managers;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;
using DisplayKit::ShownMessageBox;

namespace {

using B = TMainButton;

QString Hex(unsigned long id) { return QStringLiteral("0x%1").arg(id, 0, 16); }

// Who holds the server's keyboard focus, for a failure's message.
QString FocusDescription(WId main)
{
    const unsigned long focus = XWindows::FocusHolder();
    QString s = Hex(focus) + QStringLiteral(" (main window ") + Hex(main) + QStringLiteral(")");
    if (focus && RootWindowList(QStringLiteral("_NET_SUPPORTING_WM_CHECK")).contains(WId(focus)))
        s += QStringLiteral(", the window manager's own window");
    return s;
}

void Key(const char* name) { Xdotool({QStringLiteral("key"), QLatin1String(name)}); }

class KeyboardBackAfterADialog : public TProgramUnderEachManager {
protected:
    void SetUp() override
    {
        TProgramUnderEachManager::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Model_Code = 9;
        Set_Model_Texts();
        Main = std::make_unique<TFKalmetoreFirmWare>(nullptr);
        Main->AfterConstruction();
        // A project open (the window's start closes the stored one).
        ASSERT_TRUE(QDir().mkpath(PathJoin(Dir_Projects, QStringLiteral("P"))));
        ASSERT_TRUE(Open_Project_Named(QStringLiteral("P")));
        ASSERT_FALSE(File_ParGen.isEmpty());
        Dialog = std::make_unique<TFParGen>(nullptr);
        Dialog->AfterConstruction();
        FParGen = Dialog.get();
        Saved_Main = Application()->MainForm();
        Application()->SetMainForm(Main.get());
        Register_Step(TStepAction::ParGen, [] { FParGen->ShowModal(); });
        // Every other step notes that it ran.
        for (TStepAction a : {TStepAction::KNXAccess, TStepAction::ReceiveCAN, TStepAction::TransmitCAN,
                              TStepAction::ReceiveJ1939, TStepAction::TransmitJ1939, TStepAction::SetAccess,
                              TStepAction::DMXDefVal})
            Register_Step(a, [this, a] { Ran << int(a); });
        Device_Image_Writer = [this] { Ran << int(TStepAction::Update_Device); };
    }
    void TearDown() override
    {
        if (Dialog)
            Dialog->Hide();
        if (Main)
            Main->Hide();
        Clear_Steps();
        Device_Image_Writer = nullptr;
        Application()->SetMainForm(Saved_Main);
        FParGen = nullptr;
        Dialog.reset();
        Main.reset();
        FKalmetoreFirmWare = nullptr;
        Name_Project.clear();
        Model_Code = 9;
        Set_Model_Texts();
        TProgramUnderEachManager::TearDown();
    }

    std::optional<B> FocusedButton() const
    {
        for (const TMainButtonInfo& info : Main_Buttons)
            if (Main->Button(info.Id) && Main->Button(info.Id)->Focused())
                return info.Id;
        return std::nullopt;
    }
    WId MainId() const { return Main->HostWidget()->winId(); }
    WId DialogId() const { return Dialog->HostWidget()->winId(); }

    // The main window shown at 60, 60 with the server's keyboard focus, its
    // Set Communication button (put in `setCom`) focused.
    void ShowMainWithKeysOnSetCom(TLbButton*& setCom)
    {
        Main->SetLeft(60);
        Main->SetTop(60);
        Main->Show();
        Main->Show_Project_Labels();
        ASSERT_TRUE(ScreenReadBack::Shown(Main.get())) << "the main window did not show";
        setCom = Main->Button(B::Prm_Gen);
        ASSERT_TRUE(setCom && setCom->Visible()) << "no Set Communication button";
        Xdotool({QStringLiteral("windowactivate"), QString::number(MainId())});
        ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(MainId()); })) << "the main window did not get the keyboard";
        setCom->SetFocus();
    }

    // Ends steps driven by `driver` that ran out of time: the question shown
    // rejected, General parameters cancelled.
    void GiveUp(QTimer& driver)
    {
        if (QMessageBox* box = ShownMessageBox())
            box->reject();
        if (Dialog->Showing())
            Dialog->SetModalResult(mrCancel);
        driver.stop();
    }

    // A plain dialog over the main window (kept in `dialog`) shown until it
    // has the server's keyboard and the program's, then hidden.
    void ShowAndHideADialog(std::unique_ptr<TForm>& dialog)
    {
        dialog.reset(NewObject<TForm>(Main.get()));
        dialog->SetCaption(QStringLiteral("A dialog"));
        dialog->SetBounds(120, 120, 240, 120);
        dialog->Show();
        ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(dialog->HostWidget()->winId()) && dialog->Active(); }))
            << "the dialog did not get the keyboard";
        dialog->Hide();
    }

    std::unique_ptr<TFKalmetoreFirmWare> Main;
    std::unique_ptr<TFParGen> Dialog;
    TCustomForm* Saved_Main = nullptr;
    QList<int> Ran;
};

// What one round saw, for the failure messages.
struct TRound {
    bool Opened = false, Changed = false, Asked = false, Closed = false;
    QString FocusAfter;      // who had the server's focus 2 s after the dialog closed
    bool MainGotIt = false;  // the main window had it within those 2 s
    bool NextRan = false;    // Tab and Space ran the next button's step
    QString Note;
};

}  // namespace

TEST_P(KeyboardBackAfterADialog, TheMainWindowTakesTheKeysBackWhenGeneralParametersClosesByItsQuestion)
{
    TLbButton* setCom = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMainWithKeysOnSetCom(setCom));
    ASSERT_EQ(setCom->Caption(), QStringLiteral("Set Communication"));
    QFile::remove(File_ParGen);

    const DisplayKit::TBusyMachine busy(300);
    ASSERT_GE(busy.Spinning(), 1) << "no busy process started";
    std::vector<TRound> rounds(10);
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        TRound& round = rounds[r];
        if (FocusedButton() != B::Prm_Gen || !XWindows::HoldsFocus(MainId())) {
            // A round before left the keys elsewhere: the manager gives them back.
            Xdotool({QStringLiteral("windowactivate"), QString::number(MainId())});
            PumpUntil([&] { return XWindows::HoldsFocus(MainId()); }, 5000);
            setCom->SetFocus();
            PumpFor(200);
        }
        // The dialog's steps run from its own loop (and the question's).
        QElapsedTimer spent;
        spent.start();
        int step = 0;
        QTimer driver;
        driver.setInterval(50);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (spent.elapsed() > 20000) {
                round.Note = QStringLiteral("gave up at step %1").arg(step);
                GiveUp(driver);
                return;
            }
            switch (step) {
            case 0:  // the dialog has the keyboard: a value changes by keys
                if (QMessageBox* box = ShownMessageBox(); box && !Dialog->Showing()) {
                    round.Note = QStringLiteral(" a box instead of the dialog: ") + box->text();
                    box->reject();
                    return;
                }
                if (!Dialog->Showing() || !XWindows::HoldsFocus(DialogId()) || !Dialog->Active())
                    return;
                round.Opened = true;
                if (TWinControl* f = FocusedControl(); dynamic_cast<TCustomComboBox*>(f))
                    Key("Down");
                else if (dynamic_cast<TButtonControl*>(f))
                    Key("space");
                else
                    Key("1");
                step = 1;
                return;
            case 1:
                Key("Escape");
                step = 2;
                return;
            case 2:  // the question has the keyboard: Space on Yes
                if (QMessageBox* box = ShownMessageBox()) {
                    if (!box->windowHandle() || !XWindows::HoldsFocus(box->winId()))
                        return;
                    round.Asked = true;
                    Key("space");
                    step = 3;
                    driver.stop();
                } else if (spent.elapsed() > 5000 && !Dialog->Showing()) {
                    step = 3;
                    driver.stop();
                }
                return;
            }
        });
        driver.start();
        Key("space");
        PumpUntil([&] { return !driver.isActive() && !Dialog->Showing() && !ShownMessageBox(); }, 40000);
        driver.stop();
        round.Changed = round.Asked;
        round.Closed = !Dialog->Showing();
        // The keyboard is back on the main window at once, however busy.
        round.MainGotIt = PumpUntil([&] { return XWindows::HoldsFocus(MainId()); }, 2000);
        round.FocusAfter = FocusDescription(MainId());
        Ran.clear();
        const std::optional<B> before = FocusedButton();
        Key("Tab");
        PumpFor(300);
        const std::optional<B> next = FocusedButton();
        Key("space");
        PumpUntil([&] { return !Ran.isEmpty(); }, 3000);
        round.NextRan = !Ran.isEmpty() && next && next != B::Prm_Gen;
        if (!round.NextRan)
            round.Note += QStringLiteral(" focus on %1 before Tab, on %2 after; steps run: %3")
                              .arg(before ? Main_Button(*before).Name : "none")
                              .arg(next ? Main_Button(*next).Name : "none")
                              .arg(Ran.size());
        Key("shift+Tab");
        PumpFor(300);
    }
    EXPECT_FALSE(QFile::exists(File_ParGen)) << "General parameters saved on Cancel";
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        const TRound& round = rounds[r];
        SCOPED_TRACE(testing::Message() << "round " << r + 1 << round.Note.toStdString());
        EXPECT_TRUE(round.Opened) << "Space on Set Communication did not open General parameters";
        EXPECT_TRUE(round.Asked) << "Escape did not ask before dropping the change";
        EXPECT_TRUE(round.Closed) << "Yes did not close the dialog";
        EXPECT_TRUE(round.MainGotIt) << "the server's keyboard focus: " << round.FocusAfter.toStdString();
        EXPECT_TRUE(round.NextRan) << "Tab and Space did not run the next button's step";
    }
    Main->Hide();
}

INSTANTIATE_TEST_SUITE_P(Managers, KeyboardBackAfterADialog,
                         ::testing::Values(ManagerNamed("openbox"), ManagerNamed("icewm")), ManagerCaseName);

// The same with the toolkit's message box alone, over the main window (no
// project open: Space on a step's button tells that none is open): after
// Space on its OK the main window has the server's keyboard focus again, and
// Tab and Space show the next button's box.
TEST_P(KeyboardBackAfterADialog, TheMainWindowTakesTheKeysBackWhenAMessageBoxOverItCloses)
{
    ASSERT_TRUE(Open_Project_Named(QString()));
    TLbButton* setCom = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMainWithKeysOnSetCom(setCom));

    // Space on OK of every box once it has the keyboard, from the box's loop.
    int answered = 0;
    QPointer<QMessageBox> last;
    QTimer answerer;
    answerer.setInterval(50);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QMessageBox* box = ShownMessageBox();
        if (!box || box == last || !box->windowHandle() || !XWindows::HoldsFocus(box->winId()))
            return;
        last = box;
        ++answered;
        Key("space");
    });
    answerer.start();

    const DisplayKit::TBusyMachine busy(300);
    ASSERT_GE(busy.Spinning(), 1) << "no busy process started";
    struct TBoxRound {
        bool Asked = false, MainGotIt = false, NextAsked = false;
        QString FocusAfter;
    };
    std::vector<TBoxRound> rounds(10);
    for (TBoxRound& round : rounds) {
        if (FocusedButton() != B::Prm_Gen || !XWindows::HoldsFocus(MainId())) {
            Xdotool({QStringLiteral("windowactivate"), QString::number(MainId())});
            PumpUntil([&] { return XWindows::HoldsFocus(MainId()); }, 5000);
            setCom->SetFocus();
            PumpFor(200);
        }
        const int before = answered;
        Key("space");
        PumpUntil([&] { return answered > before && !ShownMessageBox(); }, 20000);
        round.Asked = answered > before;
        if (QMessageBox* box = ShownMessageBox())
            box->reject();
        round.MainGotIt = PumpUntil([&] { return XWindows::HoldsFocus(MainId()); }, 2000);
        round.FocusAfter = FocusDescription(MainId());
        Key("Tab");
        PumpFor(300);
        const int next = answered;
        Key("space");
        PumpUntil([&] { return answered > next && !ShownMessageBox(); }, 5000);
        round.NextAsked = answered > next && FocusedButton() != B::Prm_Gen;
        if (QMessageBox* box = ShownMessageBox())
            box->reject();
        Key("shift+Tab");
        PumpFor(300);
    }
    answerer.stop();
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        SCOPED_TRACE(testing::Message() << "round " << r + 1);
        EXPECT_TRUE(rounds[r].Asked) << "Space on Set Communication showed no box that took the keyboard";
        EXPECT_TRUE(rounds[r].MainGotIt) << "the server's keyboard focus: " << rounds[r].FocusAfter.toStdString();
        EXPECT_TRUE(rounds[r].NextAsked) << "Tab and Space did not show the next button's box";
    }
    Main->Hide();
}

// A dialog over the main window closes, and the keyboard lands on the window
// manager's own window after the program asked for it (as openbox does on a
// busy machine, still handling the closed windows): the main window asks
// again and has it.
TEST_P(KeyboardBackAfterADialog, TheKeyboardLeftOnTheWindowManagersOwnWindowComesBackToTheMainWindow)
{
    const WId managers = RootWindowList(QStringLiteral("_NET_SUPPORTING_WM_CHECK")).value(0);
    if (!managers)
        GTEST_SKIP() << "the manager names no window of its own";
    Main->SetLeft(60);
    Main->SetTop(60);
    Main->Show();
    ASSERT_TRUE(ScreenReadBack::Shown(Main.get())) << "the main window did not show";
    Xdotool({QStringLiteral("windowactivate"), QString::number(MainId())});
    ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(MainId()); })) << "the main window did not get the keyboard";
    Main->SetFocus();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::unique_ptr<TForm> dialog;
        ASSERT_NO_FATAL_FAILURE(ShowAndHideADialog(dialog));
        Xdotool({QStringLiteral("windowfocus"), QString::number(managers)});
        EXPECT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(MainId()); }, 3000))
            << "the server's keyboard focus: " << FocusDescription(MainId()).toStdString();
        EXPECT_TRUE(Main->Active()) << "the main window is not the active form";
    }
    Main->Hide();
}

namespace {
// The same program under openbox, whose click on the empty desktop puts the
// keyboard on its own window.
class KeyboardLeftOnTheDesktop : public KeyboardBackAfterADialog {};
}  // namespace

// A dialog over the main window closes, and a moment later a person clicks
// on the empty desktop (0.05 s to 2 s after the close): openbox puts the
// keyboard on its own window, and the program must leave it there. Space
// typed 0.6 s after the click reaches nothing of the program (Set
// Communication's step does not run), and the server's focus is still where
// openbox put it.
TEST_P(KeyboardLeftOnTheDesktop, AClickOnTheDesktopAfterADialogClosedKeepsTheKeyboardThere)
{
    TLbButton* setCom = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMainWithKeysOnSetCom(setCom));
    Register_Step(TStepAction::ParGen, [this] { Ran << int(TStepAction::ParGen); });
    // The empty desktop: the screen's bottom right corner, beside every window.
    const QPoint desktop(1240, 990);
    for (const int delayMs : {50, 300, 1000, 2000}) {
        SCOPED_TRACE(testing::Message() << "the desktop clicked " << delayMs << " ms after the dialog closed");
        if (!XWindows::HoldsFocus(MainId())) {
            Xdotool({QStringLiteral("windowactivate"), QString::number(MainId())});
            ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(MainId()); })) << "the main window did not get the keyboard";
        }
        setCom->SetFocus();
        PumpFor(300);
        std::unique_ptr<TForm> dialog;
        ASSERT_NO_FATAL_FAILURE(ShowAndHideADialog(dialog));
        PumpFor(delayMs);
        ClickAt(desktop);
        PumpFor(100);
        const QString putThere = FocusDescription(MainId());
        PumpFor(500);
        Ran.clear();
        Key("space");
        PumpFor(1500);
        EXPECT_TRUE(Ran.isEmpty()) << "Space reached Set Communication after the click on the desktop";
        EXPECT_FALSE(XWindows::HoldsFocus(MainId())) << "the server's keyboard focus went back to the main window; "
                                              << "openbox had put it on " << putThere.toStdString() << ", now "
                                              << FocusDescription(MainId()).toStdString();
    }
    Main->Hide();
}

INSTANTIATE_TEST_SUITE_P(Managers, KeyboardLeftOnTheDesktop, ::testing::Values(ManagerNamed("openbox")),
                         ManagerCaseName);

namespace {
// How a run of the press out of a question goes: where on the question the
// press comes (thousandths of its width and height), the moves that take it
// out (each by the same share of (-142, -84)), whether the question is given
// the keyboard (xdotool windowfocus) before each key, and the main window's
// button clicked at the end.
struct TPressOut {
    int AcrossPermille, DownPermille;
    int Moves;
    bool FocusBeforeKeys;
    B Next;
};

// The same program on a server without a window manager.
class APressOutOfAQuestion : public KeyboardBackAfterADialog {
protected:
    // General parameters opened by a click on Set Communication, two values
    // typed, its window made 1 x 1 and its close asked for
    // (WM_DELETE_WINDOW), so its question asks; a press on the question
    // dragged up and left out of it and let go; Escape, then Space. Then a
    // click on the main window's button `how.Next` runs its step at once,
    // and a second click once more.
    void ClickAfterAPressOutOfTheQuestion(const TPressOut& how);
};

// The same on a screen of 800 x 600 (test_display_wm_800x600), where
// General parameters is nearly as high as the screen.
class APressOutOfAQuestionAt800x600 : public APressOutOfAQuestion {
protected:
    void SetUp() override
    {
        APressOutOfAQuestion::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QGuiApplication::primaryScreen()->size() != QSize(800, 600))
            GTEST_SKIP() << "needs an X screen of 800 x 600 (ctest's test_display_wm_800x600)";
    }
};
}  // namespace

void APressOutOfAQuestion::ClickAfterAPressOutOfTheQuestion(const TPressOut& how)
{
    Main->Show();
    Main->Show_Project_Labels();
    ASSERT_TRUE(ScreenReadBack::Shown(Main.get())) << "the main window did not show";
    TLbButton* setCom = Main->Button(B::Prm_Gen);
    TLbButton* next = Main->Button(how.Next);
    ASSERT_TRUE(setCom && setCom->Visible() && next && next->Visible()) << "no Set Communication or next button";
    Xdotool({QStringLiteral("windowfocus"), QString::number(MainId())});
    ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(MainId()); })) << "the main window did not get the keyboard";
    setCom->SetFocus();
    QFile::remove(File_ParGen);

    struct TSeen {
        bool Opened = false, Asked = false;
        QRect Box;
    } seen;
    int step = 0;
    QElapsedTimer spent;
    spent.start();
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (spent.elapsed() > 20000) {
            GiveUp(driver);
            return;
        }
        switch (step) {
        case 0:  // the dialog has the keyboard: two values typed, then its window made 1 x 1
            if (!Dialog->Showing() || !XWindows::HoldsFocus(DialogId()) || !Dialog->Active())
                return;
            seen.Opened = true;
            Xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("1"), QStringLiteral("2"),
                     QStringLiteral("Tab"), QStringLiteral("3"), QStringLiteral("4")});
            Xdotool({QStringLiteral("windowsize"), QString::number(DialogId()), QStringLiteral("1"),
                     QStringLiteral("1")});
            step = 1;
            return;
        case 1:  // its close asked for, as a window manager's close box asks it
            step = 2;
            QTimer::singleShot(300, Dialog->HostWidget(), [this] { XWindows::AskClosed(DialogId()); });
            return;
        case 2:  // the question has the keyboard: a press on it dragged out of it
            if (QMessageBox* box = ShownMessageBox()) {
                if (!box->windowHandle() || !XWindows::HoldsFocus(box->winId()))
                    return;
                seen.Asked = true;
                seen.Box = box->frameGeometry();
                const QPoint at = seen.Box.topLeft() + QPoint(seen.Box.width() * how.AcrossPermille / 1000,
                                                              seen.Box.height() * how.DownPermille / 1000);
                step = 3;
                QStringList press{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                  QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousedown"),
                                  QStringLiteral("1")};
                for (int i = 0; i < how.Moves; ++i)
                    press << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove_relative")
                          << QStringLiteral("--") << QString::number(-142 * (i + 1) / how.Moves + 142 * i / how.Moves)
                          << QString::number(-84 * (i + 1) / how.Moves + 84 * i / how.Moves);
                press << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
                      << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
                const QStringList focus{QStringLiteral("windowfocus"), QString::number(box->winId())};
                if (how.FocusBeforeKeys)
                    press << focus;
                press << QStringLiteral("key") << QStringLiteral("Escape") << QStringLiteral("sleep")
                      << QStringLiteral("0.3");
                if (how.FocusBeforeKeys)
                    press << focus;
                press << QStringLiteral("key") << QStringLiteral("space");
                Xdotool(press);
                driver.stop();
            }
            return;
        }
    });
    driver.start();
    ClickAt(OnScreen(setCom, Point(setCom->Width() / 2, setCom->Height() / 2)));
    PumpUntil([&] { return !driver.isActive() && !Dialog->Showing() && !ShownMessageBox(); }, 30000);
    driver.stop();
    ASSERT_TRUE(seen.Opened) << "a click on Set Communication did not open General parameters";
    ASSERT_TRUE(seen.Asked) << "closing the dialog asked nothing";
    PumpFor(500);
    const QRect dialogAt = PlaceOf(DialogId());

    Ran.clear();
    ClickAt(OnScreen(next, Point(next->Width() / 2, next->Height() / 2)));
    EXPECT_TRUE(PumpUntil([&] { return !Ran.isEmpty(); }, 15000))
        << "the click on the main window's button ran nothing (the question stood at " << seen.Box.x() << ","
        << seen.Box.y() << " " << seen.Box.width() << "x" << seen.Box.height() << "; General parameters "
        << (Dialog->Showing() ? "still shows" : "closed") << ", its window at " << dialogAt.x() << ","
        << dialogAt.y() << " " << dialogAt.width() << "x" << dialogAt.height() << ")";
    Ran.clear();
    ClickAt(OnScreen(next, Point(next->Width() / 2, next->Height() / 2)));
    EXPECT_TRUE(PumpUntil([&] { return !Ran.isEmpty(); }, 15000)) << "the second click ran nothing either";
    if (Dialog->Showing())
        Dialog->SetModalResult(mrCancel);
    Main->Hide();
}

// The question's press near its top left corner, dragged out in two moves;
// Escape, then Space on Yes: the dialog closes, and the main window's next
// button runs its step.
TEST_P(APressOutOfAQuestion, TheNextClickOnTheMainWindowActs)
{
    Main->SetLeft(60);
    Main->SetTop(60);
    ClickAfterAPressOutOfTheQuestion({150, 110, 2, false, B::KNX_Access});
    EXPECT_FALSE(Dialog->Showing()) << "Escape and Space on Yes did not close the dialog";
}

// On the small screen, the main window where the program puts it: the press
// a little further in, dragged out in four moves, the question given the
// keyboard before each key. A click on Open Configuration then opens it.
TEST_P(APressOutOfAQuestionAt800x600, AClickOnOpenConfigurationActs)
{
    // The project list the button opens, noted as it shows and closed.
    const std::unique_ptr<TFOpenConf> openConf(NewObject<TFOpenConf>(nullptr));
    FOpenConf = openConf.get();
    struct TForget {
        ~TForget() { FOpenConf = nullptr; }
    } forget;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!openConf->Showing())
            return;
        Ran << int(TStepAction::Open_Project);
        openConf->SetModalResult(mrCancel);
    });
    watch.start();
    ClickAfterAPressOutOfTheQuestion({155, 114, 4, true, B::Open});
}

// A press held on the main window's Set Communication while a question
// shows (the question blocks the main window, whose release the toolkit then
// drops), let go, the question answered by Space: a click on the next button
// runs the next button's step, not Set Communication's.
TEST_P(APressOutOfAQuestion, APressHeldWhileAQuestionShowsLeavesTheNextClickItsOwn)
{
    Register_Step(TStepAction::ParGen, [this] { Ran << int(TStepAction::ParGen); });
    Main->Show();
    Main->Show_Project_Labels();
    ASSERT_TRUE(ScreenReadBack::Shown(Main.get())) << "the main window did not show";
    TLbButton* setCom = Main->Button(B::Prm_Gen);
    TLbButton* next = Main->Button(B::KNX_Access);
    ASSERT_TRUE(setCom && setCom->Visible() && next && next->Visible()) << "no Set Communication or KNX button";
    Xdotool({QStringLiteral("windowfocus"), QString::number(MainId())});
    ASSERT_TRUE(PumpUntil([&] { return XWindows::HoldsFocus(MainId()); })) << "the main window did not get the keyboard";

    const QPoint at = OnScreen(setCom, Point(setCom->Width() / 2, setCom->Height() / 2));
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
             QStringLiteral("0.1"), QStringLiteral("mousedown"), QStringLiteral("1")});
    const bool held = PumpUntil([&] { return GetCaptureControl() == setCom; }, 5000);
    if (!held)
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(held) << "the press on Set Communication did not hold the mouse";

    // The question's driver: once the question has the keyboard, the button
    // is let go over the main window and the question answered.
    bool asked = false;
    QElapsedTimer spent;
    spent.start();
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QMessageBox* box = DisplayKit::ShownMessageBox();
        if (spent.elapsed() > 15000) {
            Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            if (box)
                box->reject();
            driver.stop();
            return;
        }
        if (!box || !box->windowHandle() || !XWindows::HoldsFocus(box->winId()))
            return;
        asked = true;
        driver.stop();
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2"),
                 QStringLiteral("key"), QStringLiteral("space")});
    });
    driver.start();
    MessageDlg(QStringLiteral("Go on?"), mtConfirmation, MsgDlgButtons({mbYes, mbNo}));
    driver.stop();
    ASSERT_TRUE(asked) << "the question never had the keyboard";
    PumpFor(300);

    Ran.clear();
    ClickAt(OnScreen(next, Point(next->Width() / 2, next->Height() / 2)));
    PumpUntil([&] { return !Ran.isEmpty(); }, 5000);
    EXPECT_EQ(Ran, QList<int>{int(TStepAction::KNXAccess)})
        << "the click on the next button ran " << Ran.size() << " step(s)"
        << (Ran.contains(int(TStepAction::ParGen)) ? ", Set Communication's among them" : "");
    Main->Hide();
}

INSTANTIATE_TEST_SUITE_P(Managers, APressOutOfAQuestion, ::testing::Values(ManagerNamed("none")), ManagerCaseName);
INSTANTIATE_TEST_SUITE_P(Managers, APressOutOfAQuestionAt800x600, ::testing::Values(ManagerNamed("none")),
                         ManagerCaseName);

// After a window over another closed, the program hears for a while of
// every press on the X server (to stop handing the keyboard back once the
// person went elsewhere). Once that watch ended, the server keeps nothing
// for the program of the presses that follow: clicks and the wheel's notches
// anywhere on the desktop, all day long, would wait unread for it on its
// connection, growing without end.
TEST(PressesOnTheServer, AreNotKeptForTheProgramOnceTheKeyboardWatchEnded)
{
    KalTest::EnsureToolkitApp();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs on an X server";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    QWidget window;
    window.setGeometry(40, 40, 200, 120);
    window.show();
    ASSERT_TRUE(DisplayKit::PumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    // The watch starts as the keyboard is handed back to the window; it
    // ends at its first look (the window is no form's).
    HandActivationBack(&window);
    DisplayKit::PumpFor(1000);
    const long before = XWindows::UnreadOnSockets();
    QProcess clicks;
    clicks.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("500"),
                                             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("300"),
                                             QStringLiteral("--delay"), QStringLiteral("1"), QStringLiteral("1")});
    ASSERT_TRUE(clicks.waitForFinished(int(KalTest::UnderLoad(120000))));
    DisplayKit::PumpFor(300);
    const long after = XWindows::UnreadOnSockets();
    EXPECT_LT(after - before, 1000) << "unread on the program's sockets after 300 clicks on the desktop: " << before
                                    << " bytes before, " << after << " after";
}
