// The program's lists and drop-down forms under window managers started by
// the test on its own X server. Under openbox (with xlogo as the other
// program): a list open when its dialog is dragged by the title bar, or when
// a person clicks another program, closes without changing the value, and
// nothing of the program stays above the other program's window. Under each
// manager (none, openbox, i3, icewm): every pop-up is a window no manager
// handles, over the window it belongs to, and lists and drop-down forms open,
// stay open and pick what the mouse clicks and the keys type. Everything is
// read back from the server: override-redirect, window types, map state, the
// root window's stacking order, the keyboard focus, the managers' client
// lists and states.
#include "display/DisplayKit.h"
#include "display/ScreenReadBack.h"
#include "display/wm/XWindows.h"
#include "display/wm/Managers.h"

#include "app/UComon.h"
#include "app/ULanguage.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/LbButton.h"
#include "app/UParGen.h"
#include "editors/UKNXAccess.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "gridpack/dropdown/ExCalculator.h"
#include "gridpack/dropdown/ExTrackMemo.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/DateTime.h"
#include "project/OpenProject.h"
#include "support/QtPrinters.h"
#include "support/TimerScope.h"
#include "support/ToolkitApp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace ScreenReadBack;
using namespace Managers;

// Places and sizes in the failures' words.
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}
void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }

namespace {

bool KeptAbove(WId id) { return XProp(id, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_ABOVE")); }

qint64 PidOf(WId id)
{
    const QString out = XProp(id, QStringLiteral("_NET_WM_PID"));
    const int eq = int(out.indexOf(QLatin1Char('=')));
    return eq < 0 ? -1 : out.mid(eq + 1).trimmed().toLongLong();
}

using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;

// The other program's window.
WId OtherWindow = 0;

// Every window of this process that the server shows and the window
// manager keeps above the others; empty when none.
std::string OwnWindowsKeptAbove()
{
    QStringList found;
    for (WId id : RootWindowList(QStringLiteral("_NET_CLIENT_LIST_STACKING")))
        if (PidOf(id) == QCoreApplication::applicationPid() && Viewable(id) && KeptAbove(id))
            found << QStringLiteral("0x%1").arg(id, 0, 16);
    return found.join(QLatin1Char(' ')).toStdString();
}
// Windows of this process stacked over the other program's window.
std::string OwnWindowsOverTheOther()
{
    QStringList found;
    bool pastOther = false;
    for (WId id : RootWindowList(QStringLiteral("_NET_CLIENT_LIST_STACKING"))) {
        if (id == OtherWindow)
            pastOther = true;
        else if (pastOther && PidOf(id) == QCoreApplication::applicationPid() && Viewable(id))
            found << QStringLiteral("0x%1").arg(id, 0, 16);
    }
    return found.join(QLatin1Char(' ')).toStdString();
}


class UnderAWindowManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        KalTest::EnsureToolkitApp();
        NoWindowManager = UseManager(ManagerNamed("openbox"));
        if (!NoWindowManager.isEmpty())
            return;
        // Another program, in the bottom right corner of the screen, where
        // none of the windows below goes.
        Other = std::make_unique<TStartedProcess>();
        Other->Process.setProcessChannelMode(QProcess::MergedChannels);
        Other->Process.start(QStringLiteral("xlogo"), {QStringLiteral("-geometry"), QStringLiteral("160x120+1100+880")});
        PumpUntil([] {
            const QString out = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"),
                                                                    QStringLiteral("xlogo")});
            for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (Viewable(line.trimmed().toULongLong()))
                    OtherWindow = line.trimmed().toULongLong();
            return OtherWindow != 0;
        }, 20000);
        if (!OtherWindow)
            NoWindowManager = QStringLiteral("xlogo (x11-apps) did not show: ") +
                              QString::fromLocal8Bit(Other->Process.readAll()).trimmed();
    }
    static void TearDownTestSuite()
    {
        Other.reset();
        OtherWindow = 0;
        StopManager();
    }
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X server";
        if (!NoWindowManager.isEmpty())
            GTEST_SKIP() << qPrintable(NoWindowManager);
        SetFormHostsEnabled(true);
        ASSERT_TRUE(Tmp.isValid());
        DisplayKit::UseProgramFolder(Tmp.path());
        Set_Files();
    }
    void TearDown() override
    {
        Set_Program_Start_Folder(QString());
        SetFocusedWindowQuietly(nullptr);
    }

    QTemporaryDir Tmp;
    static inline std::unique_ptr<TStartedProcess> Other;
    static inline QString NoWindowManager;
};

// What a person does while a list is open.
enum class TAway { DragTitle, ClickOther, ResizeOwner };

const char* NameOf(TAway a)
{
    switch (a) {
    case TAway::DragTitle: return "its dialog dragged by the title bar";
    case TAway::ClickOther: return "another program clicked";
    case TAway::ResizeOwner: return "its dialog resized from outside";
    }
    return "";
}

// A list under test: how it opens and where its window and its value are.
struct TListCase {
    const char* Name;
    std::function<void()> Open;
    std::function<bool()> Dropped;
    std::function<QWidget*()> ListWindow;
    std::function<QString()> Value;
    // Closes it by the program, cancelled, should a case leave it open.
    std::function<void()> Close;
};

// Opens the list, does `away`, and checks on the server that the list is
// gone, its value kept and nothing of the program above the other one.
void CheckClosesOn(TAway away, const TListCase& c, TCustomForm* owner)
{
    SCOPED_TRACE(std::string(c.Name) + ", " + NameOf(away));
    QWidget* ow = owner->HostWidget();
    ASSERT_TRUE(ow);
    const QString before = c.Value();
    c.Open();
    ASSERT_TRUE(PumpUntil([&] { return c.Dropped() && c.ListWindow() && Viewable(c.ListWindow()->winId()); }))
        << "the list did not open";
    const WId list = c.ListWindow()->winId();
    PumpFor(200);
    const QRect ownerBefore = PlaceOf(ow->winId());
    switch (away) {
    case TAway::DragTitle:
        DragTitle(ow->winId(), 150, 80);
        ASSERT_TRUE(PumpUntil([&] { return PlaceOf(ow->winId()).topLeft() == ownerBefore.topLeft() + QPoint(150, 80); }))
            << "the window manager did not move the dialog";
        break;
    case TAway::ClickOther: {
        const QRect other = PlaceOf(OtherWindow);
        ClickAt(other.center());
        ASSERT_TRUE(PumpUntil([] { return RootWindowList(QStringLiteral("_NET_ACTIVE_WINDOW")).value(0) == OtherWindow; }))
            << "the other program did not become active";
        break;
    }
    case TAway::ResizeOwner:
        Xdotool({QStringLiteral("windowsize"), QString::number(ow->winId()), QString::number(ownerBefore.width() + 40),
                 QString::number(ownerBefore.height() + 30)});
        ASSERT_TRUE(PumpUntil([&] { return PlaceOf(ow->winId()).width() == ownerBefore.width() + 40; }))
            << "the dialog was not resized";
        break;
    }
    PumpUntil([&] { return !Viewable(list); }, 2000);
    PumpFor(200);
    EXPECT_FALSE(Viewable(list)) << "the list is still on the screen";
    EXPECT_FALSE(c.Dropped()) << "the control still counts its list as open";
    EXPECT_EQ(c.Value(), before) << "closing it this way cancels";
    EXPECT_EQ(OwnWindowsKeptAbove(), "") << "windows of the program kept above the others";
    if (away == TAway::ClickOther) {
        EXPECT_EQ(OwnWindowsOverTheOther(), "") << "windows of the program over the active program";
    }
    if (c.Dropped()) {
        c.Close();
        PumpFor(200);
    }
}

void Activate(TCustomForm* f)
{
    // A click on the form's own title makes it the active window.
    const WId id = f->HostWidget()->winId();
    const QRect c = PlaceOf(id);
    ClickAt(QPoint(c.x() + 30, c.y() - std::max(TitleHeight(id), 8) / 2));
    PumpUntil([&] { return RootWindowList(QStringLiteral("_NET_ACTIVE_WINDOW")).value(0) == id; });
    PumpFor(150);
}

// The general-parameters dialog, shown in the top left corner.
std::unique_ptr<TFParGen> ShowGeneralParameters()
{
    auto dialog = std::make_unique<TFParGen>(nullptr);
    dialog->AfterConstruction();
    dialog->SetLeft(40);
    dialog->SetTop(40);
    dialog->Show();
    return dialog;
}

// The general-parameters dialog as the server shows it, and its J1939
// Baudrate box; no box when the dialog did not show.
struct TBaudrateDialog {
    std::unique_ptr<TFParGen> Dialog;
    TComboBox* Baud = nullptr;
};

TBaudrateDialog ShowBaudrateDialog()
{
    TBaudrateDialog d{ShowGeneralParameters()};
    if (Shown(d.Dialog.get()))
        d.Baud = d.Dialog->Control_As<TComboBox>(QStringLiteral("CB_Baud_J1939"));
    return d;
}

// Presses and releases the combo box's button through the server.
void PressButtonOf(TCustomComboBox* combo)
{
    ClickAt(OnScreen(combo, Point(combo->Width() - 6, combo->Height() / 2)));
}

// Clicks an item of an open list through the server, where the server shows
// the list.
void ClickItem(TCustomComboBox* combo, int index)
{
    const TRect item = combo->ListWindow()->ItemRect(index);
    const QRect lw = PlaceOf(combo->ListWindow()->HostWidget()->winId());
    ClickAt(QPoint(lw.x() + item.Left + 10, lw.y() + (item.Top + item.Bottom) / 2));
}

// Clicks item `index` of the open list through the server: the list closes
// with `text` picked.
void PickByMouse(TCustomComboBox* combo, int index, const QString& text)
{
    ClickItem(combo, index);
    EXPECT_TRUE(PumpUntil([&] { return !combo->DroppedDown(); })) << "a click in the list closes it";
    EXPECT_EQ(combo->Text(), text) << "the item clicked is picked";
}

// The pop-ups under test, each opened by its button through the server.
TListCase BaudrateList(TComboBox* baud)
{
    return {"General parameters' Baudrate list",
            [baud] { PressButtonOf(baud); },
            [baud] { return baud->DroppedDown(); },
            [baud]() -> QWidget* { return baud->ListWindow() ? baud->ListWindow()->HostWidget() : nullptr; },
            [baud] { return baud->Text(); },
            [baud] { baud->SetDroppedDown(false); }};
}

TListCase CalculatorDropDown(TExCalculatorDropdown* calc)
{
    return {"calculator drop-down",
            [calc] {
                const TRect b = calc->Button() ? calc->Button()->BoundsRect() : TRect();
                ClickAt(OnScreen(calc, Point((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2)));
            },
            [calc] { return calc->DroppedDown(); },
            [calc]() -> QWidget* { return calc->DropDownForm() ? calc->DropDownForm()->HostWidget() : nullptr; },
            [calc] { return calc->Text(); },
            [calc] { calc->HideDropDown(true); }};
}

TListCase DateCalendar(TDateTimePicker* date)
{
    return {"date picker's calendar",
            [date] { ClickAt(OnScreen(date, Point(date->Width() - 6, date->Height() / 2))); },
            [date] { return date->DroppedDown(); },
            [date]() -> QWidget* {
                TCustomForm* f = date->MonthCalendar() ? GetParentForm(date->MonthCalendar()) : nullptr;
                return f ? f->HostWidget() : nullptr;
            },
            [date] { return DateTimeToStr(date->DateTime()); },
            [date] { date->CloseUp(false); }};
}

// A form with DisplayKit's calculator and date picker; when asked, shown
// and waited for until the server shows it.
struct TDropDownOwner {
    std::unique_ptr<TForm> Form;
    DisplayKit::TDropDowns DropDowns;
    bool Shown = false;
};

TDropDownOwner DropDownOwner(int left, int top, int width, int height, bool show)
{
    TDropDownOwner o;
    o.Form.reset(NewObject<TForm>(nullptr));
    o.Form->SetCaption(QStringLiteral("Drop-down owner"));
    o.Form->SetBounds(left, top, width, height);
    o.DropDowns = DisplayKit::AddDropDowns(o.Form.get(), 40, QStringLiteral("12"));
    if (show) {
        o.Form->Show();
        o.Shown = Shown(o.Form.get()) != nullptr;
    }
    return o;
}

} // namespace

TEST_F(UnderAWindowManager, TheBaudrateListClosesWhenItsDialogMovesOrAnotherProgramIsChosen)
{
    const TBaudrateDialog shown = ShowBaudrateDialog();
    TFParGen* dialog = shown.Dialog.get();
    TComboBox* baud = shown.Baud;
    ASSERT_TRUE(baud);
    const TListCase list = BaudrateList(baud);
    for (TAway away : {TAway::DragTitle, TAway::ClickOther}) {
        Activate(dialog);
        CheckClosesOn(away, list, dialog);
    }
    // The list still opens and picks with the mouse afterwards.
    Activate(dialog);
    list.Open();
    ASSERT_TRUE(PumpUntil([&] { return baud->DroppedDown(); }));
    PumpFor(200);
    const int pick = baud->ItemIndex() == 0 ? 1 : 0;
    PickByMouse(baud, pick, baud->Items()->Strings(pick));
    dialog->Hide();
}

TEST_F(UnderAWindowManager, DropDownFormsCloseWhenTheirFormMovesOrAnotherProgramIsChosen)
{
    const TDropDownOwner o = DropDownOwner(60, 60, 480, 300, true);
    TForm* owner = o.Form.get();
    ASSERT_TRUE(o.Shown);
    const TListCase cases[] = {CalculatorDropDown(o.DropDowns.Calc), DateCalendar(o.DropDowns.Date)};
    for (const TListCase& c : cases)
        for (TAway away : {TAway::DragTitle, TAway::ClickOther, TAway::ResizeOwner}) {
            Activate(owner);
            CheckClosesOn(away, c, owner);
        }
    owner->Hide();
}

// A dialog of fixed size under the window manager: a double click on its
// title bar (openbox maximises on it) or a request to maximise it leaves it
// at its size and place, drawn whole; the window manager offers no
// maximising for it.
TEST_F(UnderAWindowManager, AFixedSizeDialogIsNotMaximised)
{
    std::unique_ptr<TFParGen> owned = ShowGeneralParameters();
    TFParGen* dialog = owned.get();
    QWidget* w = Shown(dialog);
    ASSERT_TRUE(w);
    PumpFor(300);
    const WId id = w->winId();
    const QRect before = PlaceOf(id);
    const QSize client(dialog->ClientWidth(), dialog->ClientHeight());
    EXPECT_FALSE(XProp(id, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")).contains(QLatin1String("MAXIMIZE")))
        << qPrintable(XProp(id, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")));
    const struct {
        const char* Name;
        std::function<void()> Ask;
    } asks[] = {
        {"a double click on the title bar",
         [&] {
             const QRect c = PlaceOf(id);
             Xdotool({QStringLiteral("mousemove"), QString::number(c.x() + c.width() / 2),
                      QString::number(c.y() - std::max(TitleHeight(id), 8) / 2), QStringLiteral("click"),
                      QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
                      QStringLiteral("1")});
         }},
        {"a request to maximise", [&] { w->windowHandle()->setWindowStates(Qt::WindowMaximized); }},
    };
    for (const auto& a : asks) {
        SCOPED_TRACE(a.Name);
        a.Ask();
        PumpFor(800);
        EXPECT_FALSE(XProp(id, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("MAXIMIZED")))
            << qPrintable(XProp(id, QStringLiteral("_NET_WM_STATE")));
        EXPECT_EQ(PlaceOf(id), before);
        EXPECT_EQ(QSize(dialog->ClientWidth(), dialog->ClientHeight()), client);
        const QImage shown = Grab(w);
        Keep(shown, QStringLiteral("wm"), QStringLiteral("fixed_dialog_after_maximise"));
        EXPECT_EQ(shown.size(), client);
        EXPECT_TRUE(ShowsSomething(shown));
    }
    dialog->Hide();
}

// ---------------------------------------------------------------------------
// Every pop-up under each window manager, and with none.

namespace {

const QString kCombo = QStringLiteral("_NET_WM_WINDOW_TYPE_COMBO");
const QString kDropDown = QStringLiteral("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
const QString kToolTip = QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP");
const QString kDragPicture = QStringLiteral("_NET_WM_WINDOW_TYPE_DND");

// The pop-up's window as the server has it: a window no manager handles
// (override-redirect, in no frame, among no manager's clients), of the
// pop-up kind `type`, shown over the window of `owner` without the keyboard
// focus, at its form's size.
void ExpectPopupWindow(TCustomForm* popup, TCustomForm* owner, const QString& type)
{
    ASSERT_TRUE(popup && popup->HostWidget() && owner && owner->HostWidget());
    const WId id = popup->HostWidget()->winId();
    const XWindows::TState s = XWindows::StateOf(id);
    EXPECT_TRUE(s.Viewable) << "not shown";
    EXPECT_TRUE(s.OverrideRedirect) << "a window the window manager handles";
    EXPECT_EQ(s.Types.value(0), type) << qPrintable(s.Types.join(QLatin1Char(' ')));
    EXPECT_EQ(XWindows::TopOf(id), id) << "put in a frame";
    EXPECT_FALSE(RootWindowList(QStringLiteral("_NET_CLIENT_LIST")).contains(id)) << "one of the manager's clients";
    const int over = XWindows::StackingIndex(id), under = XWindows::StackingIndex(owner->HostWidget()->winId());
    EXPECT_GT(over, under) << "stacked under the window it belongs to (" << over << " against " << under << ")";
    EXPECT_NE(XWindows::FocusHolder(), id) << "it has the keyboard focus";
    EXPECT_EQ(PlaceOf(id).size(), QSize(popup->Width(), popup->Height())) << "not at its form's size";
}

// Presses the combo box's button through the server and waits for its list.
bool OpenByMouse(TCustomComboBox* combo)
{
    PressButtonOf(combo);
    return PumpUntil([&] {
        return combo->DroppedDown() && combo->ListWindow() && Viewable(combo->ListWindow()->HostWidget()->winId());
    }) && (PumpFor(300), true);
}

QPoint Centre(TControl* c) { return OnScreen(c, Point(c->Width() / 2, c->Height() / 2)); }

// One element's text of a general-parameters file.
QString ParGenValue(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(no file)");
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(key));
    const auto m = re.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(no %1)").arg(key);
}

class PopupsUnderEachManager : public TProgramUnderEachManager {};

}  // namespace

TEST_P(PopupsUnderEachManager, TheBaudrateListOpensOverItsDialogAndTheMousePicksWhatItShows)
{
    const TBaudrateDialog shown = ShowBaudrateDialog();
    TFParGen* dialog = shown.Dialog.get();
    TComboBox* baud = shown.Baud;
    ASSERT_TRUE(baud);
    PumpFor(300);
    const QSize dialogSize = PlaceOf(dialog->HostWidget()->winId()).size();
    ASSERT_EQ(baud->ItemIndex(), 5) << "250K by default";
    ASSERT_TRUE(OpenByMouse(baud)) << "the list did not open";
    ExpectPopupWindow(baud->ListWindow(), dialog, kCombo);
    EXPECT_EQ(PlaceOf(dialog->HostWidget()->winId()).size(), dialogSize) << "the dialog was resized";
    PickByMouse(baud, 1, QStringLiteral("20K"));
    // OK through the server: the file holds the item clicked.
    ClickAt(Centre(dialog->Btn_OK));
    EXPECT_TRUE(PumpUntil([&] { return QFile::exists(File_ParGen); })) << "OK saved nothing";
    EXPECT_EQ(ParGenValue(File_ParGen, QStringLiteral("J1939_BAUDRATE")), QStringLiteral("1"));
    dialog->Hide();
}

TEST_P(PopupsUnderEachManager, TheKnxEditorsInCellListOpensOverItAndTheMousePicksWhatItShows)
{
    auto* knx = new TFKNXAccess(nullptr);
    std::unique_ptr<TFKNXAccess> owned(knx);
    knx->AfterConstruction();
    const QStringList items = {QStringLiteral("System"), QStringLiteral("Urgent"), QStringLiteral("Normal"),
                               QStringLiteral("Low")};
    QString picked, cell;
    bool opened = false;
    KalTest::TTimerScope timers;
    timers.After(0, [&] {
        // Whatever fails below, the editor ends.
        struct TEnd {
            TFKNXAccess* Knx;
            ~TEnd() { Knx->SetModalResult(mrCancel); }
        } end{knx};
        if (!Shown(knx))
            return;
        PumpFor(300);
        TExColumnGrid* g = knx->ACG_KNX_in_Write;
        const TRect r = g->CellRect(KA_Priority, 1);
        const QPoint at = OnScreen(g, Point(r.Left + 5, (r.Top + r.Bottom) / 2));
        // The first click selects the cell, the next one edits it.
        for (int click = 0; click < 2; ++click) {
            ClickAt(at);
            if (PumpUntil([&] { return g->Combobox() && g->Combobox()->Visible(); }, 800))
                break;
        }
        TGridCombo* cb = g->Combobox();
        if (!cb || !cb->Visible()) {
            ADD_FAILURE() << "the cell's list editor did not show";
            return;
        }
        PumpFor(200);
        opened = OpenByMouse(cb);
        if (!opened)
            return;
        SCOPED_TRACE("the KNX editor's Priority list");
        ExpectPopupWindow(cb->ListWindow(), knx, kCombo);
        const int pick = cb->ItemIndex() == 2 ? 3 : 2;
        ClickItem(cb, pick);
        PumpUntil([&] { return !cb->DroppedDown(); });
        picked = items.value(pick);
        // Another cell ends the editing: the grid keeps what the list gave.
        const TRect other = g->CellRect(KA_Priority, 2);
        ClickAt(OnScreen(g, Point(other.Left + 5, (other.Top + other.Bottom) / 2)));
        PumpUntil([&] { return g->Row() == 2; });
        PumpFor(200);
        cell = knx->Cell(KA_Priority, 1);
    });
    knx->ShowModal();
    ASSERT_TRUE(opened) << "the list did not open";
    EXPECT_EQ(cell, picked) << "the item clicked is the cell's";
}

TEST_P(PopupsUnderEachManager, DropDownFormsStayOpenOverTheirFormAndTakeTheKeys)
{
    const TDropDownOwner o = DropDownOwner(60, 60, 480, 300, true);
    TForm* owner = o.Form.get();
    TExCalculatorDropdown* calc = o.DropDowns.Calc;
    TDateTimePicker* date = o.DropDowns.Date;
    ASSERT_TRUE(o.Shown);
    PumpFor(500);
    const QSize ownerSize = PlaceOf(owner->HostWidget()->winId()).size();
    {
        SCOPED_TRACE("calculator drop-down");
        CalculatorDropDown(calc).Open();
        ASSERT_TRUE(PumpUntil([&] { return calc->DroppedDown(); })) << "it did not open";
        // A manager that tiles or sizes anything would have done so by now.
        PumpFor(1000);
        ASSERT_TRUE(calc->DroppedDown()) << "it closed by itself";
        ExpectPopupWindow(calc->DropDownForm(), owner, kDropDown);
        EXPECT_EQ(PlaceOf(owner->HostWidget()->winId()).size(), ownerSize) << "its form was resized";
        // Typed through the server: 12 + 5, and Return takes the result.
        Xdotool({QStringLiteral("type"), QStringLiteral("+5")});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        EXPECT_TRUE(PumpUntil([&] { return !calc->DroppedDown(); })) << "Return did not close it";
        EXPECT_DOUBLE_EQ(calc->Text().toDouble(), 17.0) << qPrintable(calc->Text());
        if (calc->DroppedDown())
            calc->HideDropDown(true);
    }
    {
        SCOPED_TRACE("date picker's calendar");
        DateCalendar(date).Open();
        ASSERT_TRUE(PumpUntil([&] { return date->DroppedDown(); })) << "it did not open";
        PumpFor(500);
        ASSERT_TRUE(date->DroppedDown()) << "it closed by itself";
        ExpectPopupWindow(GetParentForm(date->MonthCalendar()), owner, kDropDown);
        Xdotool({QStringLiteral("key"), QStringLiteral("Right"), QStringLiteral("Return")});
        EXPECT_TRUE(PumpUntil([&] { return !date->DroppedDown(); })) << "Return did not close it";
        EXPECT_EQ(DateTimeToStr(date->DateTime()), DateTimeToStr(EncodeDate(2026, 12, 11)));
        if (date->DroppedDown())
            date->CloseUp(false);
    }
    owner->Hide();
}

// What a manager's own key, a request to it, or another client may do to a
// pop-up's window while it is open. Afterwards the pop-up is either closed
// (its value kept) or where and as large as it was; it opens at its own size
// again and still picks what the mouse clicks.
TEST_P(PopupsUnderEachManager, APopupKeepsItsOwnPlaceAndSizeWhateverIsDoneToItsWindow)
{
    const TBaudrateDialog shown = ShowBaudrateDialog();
    TFParGen* dialog = shown.Dialog.get();
    TComboBox* baud = shown.Baud;
    ASSERT_TRUE(baud);
    const TDropDownOwner o = DropDownOwner(600, 60, 480, 200, false);
    TForm* calcForm = o.Form.get();
    PumpFor(300);
    const TListCase cases[] = {BaudrateList(baud), CalculatorDropDown(o.DropDowns.Calc)};
    const TManager& m = GetParam();
    TCustomForm* owners[] = {dialog, calcForm};
    for (int i = 0; i < 2; ++i) {
        const TListCase& c = cases[i];
        TCustomForm* owner = owners[i];
        SCOPED_TRACE(c.Name);
        if (!owner->Showing()) {
            owner->Show();
            ASSERT_TRUE(Shown(owner));
            PumpFor(300);
        }
        const QString value = c.Value();
        QSize ownSize;
        const struct {
            const char* Name;
            std::function<void(WId)> Do;
        } steps[] = {
            {"the manager's maximise key",
             [&](WId) {
                 if (*m.MaximiseKey)
                     Xdotool({QStringLiteral("key"), QLatin1String(m.MaximiseKey)});
             }},
            {"a request to maximise its window", [](WId id) { XWindows::AskMaximised(id); }},
            {"its window sized by another client",
             [](WId id) {
                 Xdotool({QStringLiteral("windowsize"), QString::number(id), QStringLiteral("1500"),
                          QStringLiteral("924")});
             }},
            {"its window moved by another client",
             [](WId id) {
                 Xdotool({QStringLiteral("windowmove"), QString::number(id), QStringLiteral("300"),
                          QStringLiteral("500")});
             }},
            // The manager raises the form's frame, which must not cover it.
            {"its form's title bar clicked",
             [&](WId) {
                 const WId ow = owner->HostWidget()->winId();
                 const QRect c = PlaceOf(ow);
                 ClickAt(QPoint(c.x() + 30, c.y() - std::max(TitleHeight(ow), 8) / 2));
             }},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.Name);
            c.Open();
            ASSERT_TRUE(PumpUntil([&] { return c.Dropped() && c.ListWindow() && Viewable(c.ListWindow()->winId()); }))
                << "it did not open";
            PumpFor(300);
            const WId id = c.ListWindow()->winId();
            const QRect before = PlaceOf(id);
            if (!ownSize.isValid())
                ownSize = before.size();
            EXPECT_EQ(before.size(), ownSize) << "it opened at another size than the first time";
            step.Do(id);
            PumpFor(800);
            // What each manager did, for a person reading the run.
            std::printf("    %s: %s, %s: %s\n", m.Name, c.Name, step.Name,
                        c.Dropped() ? "it stayed open" : "it closed");
            if (c.Dropped()) {
                EXPECT_EQ(PlaceOf(id), before) << "it keeps a place or size given from outside";
                EXPECT_FALSE(XProp(id, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("MAXIMIZED")));
                const int over = XWindows::StackingIndex(id), under = XWindows::StackingIndex(owner->HostWidget()->winId());
                EXPECT_GT(over, under) << "stacked under the window it belongs to";
                c.Close();
                PumpFor(200);
            } else {
                EXPECT_EQ(c.Value(), value) << "closed from outside, it changed the value";
            }
            // The manager's key may have acted on the pop-up's form: undone.
            const WId ow = owner->HostWidget()->winId();
            if (*m.MaximiseKey && QRegularExpression(QStringLiteral("MAXIMIZED|FULLSCREEN"))
                                      .match(XProp(ow, QStringLiteral("_NET_WM_STATE")))
                                      .hasMatch()) {
                Activate(owner);
                Xdotool({QStringLiteral("key"), QLatin1String(m.MaximiseKey)});
                PumpFor(500);
            }
        }
    }
    // The list still opens at its own size and picks with the mouse.
    const TListCase& list = cases[0];
    list.Open();
    ASSERT_TRUE(PumpUntil([&] { return baud->DroppedDown(); }));
    PumpFor(300);
    ExpectPopupWindow(baud->ListWindow(), dialog, kCombo);
    PickByMouse(baud, 2, QStringLiteral("50K"));
    calcForm->Hide();
    dialog->Hide();
}

// A list opened in a pop-up (a combo box on a frameless form kept on top, as
// a drop-down form holds controls): each stands over the window it belongs
// to, and the mouse picks in the list.
TEST_P(PopupsUnderEachManager, AListOpenedInAPopupStandsOverItAndPicksWhatTheMouseClicks)
{
    const TDropDownOwner o = DropDownOwner(60, 60, 480, 300, true);
    TForm* owner = o.Form.get();
    ASSERT_TRUE(o.Shown);
    PumpFor(300);
    auto* popup = NewObject<TForm>(owner);
    popup->SetBorderStyle(bsNone);
    popup->SetFormStyle(fsStayOnTop);
    const TPoint at = owner->ClientToScreen(Point(40, 100));
    popup->SetBounds(at.X, at.Y, 220, 80);
    auto* combo = NewObject<TComboBox>(popup);
    combo->SetParent(popup);
    combo->SetBounds(10, 10, 150, 21);
    for (const char* item : {"one", "two", "three"})
        combo->Items()->Add(QLatin1String(item));
    combo->SetItemIndex(0);
    popup->Show();
    ASSERT_TRUE(PumpUntil([&] { return popup->HostWidget() && Viewable(popup->HostWidget()->winId()); }));
    PumpFor(300);
    {
        SCOPED_TRACE("the pop-up");
        ExpectPopupWindow(popup, owner, kDropDown);
    }
    ASSERT_TRUE(OpenByMouse(combo)) << "the list did not open";
    {
        SCOPED_TRACE("the list in it");
        ExpectPopupWindow(combo->ListWindow(), popup, kCombo);
    }
    PickByMouse(combo, 2, QStringLiteral("three"));
    popup->Hide();
    owner->Hide();
}

// A hint, and a pop-up the mouse passes through (as the drag picture and the
// tree's column picture are), shown over a dialog.
TEST_P(PopupsUnderEachManager, HintsAndPicturesThatFollowTheMouseAreNoManagersWindows)
{
    const TBaudrateDialog shown = ShowBaudrateDialog();
    TFParGen* dialog = shown.Dialog.get();
    ASSERT_TRUE(shown.Baud) << "the dialog did not show";
    PumpFor(300);
    const TPoint o = dialog->ClientToScreen(Point(60, 60));
    auto* hint = NewObject<THintWindow>(dialog);
    const QString text = QStringLiteral("A hint over the dialog");
    const TRect hr = hint->CalcHintRect(300, text, nullptr);
    hint->ActivateHint(Rect(o.X, o.Y, o.X + hr.Width(), o.Y + hr.Height()), text);
    ASSERT_TRUE(PumpUntil([&] { return hint->HostWidget() && Viewable(hint->HostWidget()->winId()); }));
    PumpFor(200);
    {
        SCOPED_TRACE("hint");
        ExpectPopupWindow(hint, dialog, kToolTip);
    }
    hint->ReleaseHandle();
    auto* picture = NewObject<TPopupForm>(dialog);
    picture->SetClickThrough(true);
    picture->SetBounds(o.X + 40, o.Y + 80, 60, 24);
    picture->Show();
    ASSERT_TRUE(PumpUntil([&] { return picture->HostWidget() && Viewable(picture->HostWidget()->winId()); }));
    PumpFor(200);
    {
        SCOPED_TRACE("picture that follows the mouse");
        ExpectPopupWindow(picture, dialog, kDragPicture);
    }
    picture->Hide();
    dialog->Hide();
}

INSTANTIATE_TEST_SUITE_P(Managers, PopupsUnderEachManager, ::testing::ValuesIn(ManagersToRun()),
                         ManagerCaseName);

// A pop-up holding an edit (a drop-down form a person clicks into): the edit
// clicked takes what is typed, though the pop-up's window never has the
// keyboard focus; the form it belongs to keeps the rest.
TEST_P(PopupsUnderEachManager, AnEditClickedInAPopupTakesWhatIsTyped)
{
    const TDropDownOwner o = DropDownOwner(60, 60, 480, 300, true);
    TForm* owner = o.Form.get();
    ASSERT_TRUE(o.Shown);
    PumpFor(300);
    auto* own = NewObject<TEdit>(owner);
    own->SetParent(owner);
    own->SetBounds(10, 250, 150, 21);
    own->SetText(QString());
    own->SetFocus();
    auto* popup = NewObject<TForm>(owner);
    popup->SetBorderStyle(bsNone);
    popup->SetFormStyle(fsStayOnTop);
    const TPoint at = owner->ClientToScreen(Point(40, 100));
    popup->SetBounds(at.X, at.Y, 220, 80);
    auto* edit = NewObject<TEdit>(popup);
    edit->SetParent(popup);
    edit->SetBounds(10, 10, 150, 21);
    edit->SetText(QString());
    popup->Show();
    ASSERT_TRUE(PumpUntil([&] { return popup->HostWidget() && Viewable(popup->HostWidget()->winId()); }));
    PumpFor(300);
    ExpectPopupWindow(popup, owner, kDropDown);
    ClickAt(Centre(edit));
    PumpFor(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("abc")});
    PumpUntil([&] { return edit->Text().size() >= 3; }, 1500);
    PumpFor(200);
    EXPECT_EQ(edit->Text(), QStringLiteral("abc")) << "the pop-up's edit";
    EXPECT_EQ(own->Text(), QString()) << "the form's own edit";
    EXPECT_NE(XWindows::FocusHolder(), popup->HostWidget()->winId()) << "the pop-up took the keyboard focus";
    // Gone, the pop-up leaves the keys with its form.
    popup->Hide();
    PumpFor(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("z")});
    PumpUntil([&] { return !own->Text().isEmpty(); }, 1500);
    EXPECT_EQ(own->Text(), QStringLiteral("z")) << "the form's own edit, the pop-up gone";
    owner->Hide();
}

// A memo drop-down: the memo in its pop-up takes what is typed, first as it
// opens, then once a person clicks into it.
TEST_P(PopupsUnderEachManager, AMemoDropDownTakesWhatIsTyped)
{
    const TDropDownOwner o = DropDownOwner(60, 60, 480, 300, true);
    TForm* owner = o.Form.get();
    ASSERT_TRUE(o.Shown);
    auto* memo = NewObject<TExMemoDropDown>(owner);
    memo->SetParent(owner);
    memo->SetBounds(20, 120, 200, 21);
    PumpFor(300);
    const TRect b = memo->Button() ? memo->Button()->BoundsRect() : TRect();
    ASSERT_FALSE(b.IsEmpty());
    ClickAt(OnScreen(memo, Point((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2)));
    ASSERT_TRUE(PumpUntil([&] { return memo->DroppedDown() && memo->Memo() && memo->DropDownForm(); }))
        << "it did not open";
    PumpFor(400);
    ExpectPopupWindow(memo->DropDownForm(), owner, kDropDown);
    Xdotool({QStringLiteral("type"), QStringLiteral("ab")});
    PumpFor(400);
    ClickAt(Centre(memo->Memo()));
    PumpFor(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("cd")});
    PumpFor(400);
    const QString typed = memo->Memo()->Lines()->Text();
    EXPECT_TRUE(typed.contains(QLatin1Char('a')) && typed.contains(QLatin1Char('b'))) << qPrintable(typed);
    EXPECT_TRUE(typed.contains(QLatin1Char('c')) && typed.contains(QLatin1Char('d'))) << qPrintable(typed);
    if (memo->DroppedDown())
        memo->HideDropDown(true);
    owner->Hide();
}
