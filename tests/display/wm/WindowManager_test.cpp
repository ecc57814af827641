// The program's lists and drop-down forms under a window manager (openbox,
// started by the test on its own X server): a list open when its dialog is
// dragged by the title bar, or when a person clicks another program, closes
// without changing the value, and nothing of the program stays above the
// other program's window. Everything is read back from the server: the map
// state of the list's window, the window manager's state of every window of
// this process and the stacking order of the managed windows.
#include "display/DisplayKit.h"
#include "display/ScreenReadBack.h"

#include "app/UComon.h"
#include "app/ULanguage.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/UParGen.h"
#include "gridpack/dropdown/ExCalculator.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/DateTime.h"
#include "support/ToolkitApp.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace ScreenReadBack;

namespace {

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

void Xdotool(const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); }

// The window ids a root-window property lists (window ids, in its order).
QList<WId> RootWindowList(const QString& property)
{
    QList<WId> ids;
    const QString out = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), property});
    const int hash = int(out.indexOf(QLatin1Char('#')));
    if (hash < 0)
        return ids;
    for (const QString& part : out.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << WId(part.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// Whether the server shows the window (mapped and all its ancestors too).
bool Viewable(WId id)
{
    return RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)})
        .contains(QLatin1String("IsViewable"));
}

bool KeptAbove(WId id) { return XProp(id, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_ABOVE")); }

qint64 PidOf(WId id)
{
    const QString out = XProp(id, QStringLiteral("_NET_WM_PID"));
    const int eq = int(out.indexOf(QLatin1Char('=')));
    return eq < 0 ? -1 : out.mid(eq + 1).trimmed().toLongLong();
}

// The client area's place on the screen, as the server has it.
QRect PlaceOf(WId id)
{
    const QString out = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    auto value = [&](const char* label) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label)));
        const auto m = re.match(out);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

// The height of the frame's title bar above the client area (the window
// manager's _NET_FRAME_EXTENTS: left, right, top, bottom).
int TitleHeight(WId id)
{
    const QString out = XProp(id, QStringLiteral("_NET_FRAME_EXTENTS"));
    const QStringList parts = out.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    return parts.size() == 4 ? parts[2].trimmed().toInt() : 0;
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


// A window manager of the test's own on the X server the test runs on; a
// process it starts it also ends.
struct TStartedProcess {
    QProcess Process;
    ~TStartedProcess()
    {
        if (Process.state() == QProcess::NotRunning)
            return;
        Process.terminate();
        if (!Process.waitForFinished(3000))
            Process.kill();
        Process.waitForFinished(3000);
    }
};

class UnderAWindowManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        KalTest::EnsureToolkitApp();
        WindowManager = std::make_unique<TStartedProcess>();
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            NoWindowManager = QStringLiteral("openbox is not installed (scripts/install-deps installs it)");
            return;
        }
        QProcess& wm = WindowManager->Process;
        wm.setProcessChannelMode(QProcess::MergedChannels);
        wm.setStandardInputFile(QProcess::nullDevice());
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // Ready once it has named itself on the root window and finished
        // starting (the work area and its client lists come last): a window
        // asking to be shown before that is never managed.
        const bool up = wm.waitForStarted(5000) && PumpUntil([&]() -> bool {
            if (wm.state() != QProcess::Running)
                return true;
            const QString root = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root")});
            return root.contains(QLatin1String("_NET_SUPPORTING_WM_CHECK(")) &&
                   root.contains(QLatin1String("_NET_WORKAREA(")) &&
                   root.contains(QLatin1String("_NET_CLIENT_LIST_STACKING("));
        }, 10000) && wm.state() == QProcess::Running;
        if (!up) {
            NoWindowManager = QStringLiteral("openbox did not start: ") +
                              QString::fromLocal8Bit(wm.readAll()).trimmed();
            return;
        }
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
        WindowManager.reset();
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
    static inline std::unique_ptr<TStartedProcess> WindowManager, Other;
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

// Drags the window by the middle of its frame's title bar by (dx, dy), as a
// person's mouse does: press, moves past the window manager's threshold,
// release.
void DragTitle(WId id, int dx, int dy)
{
    const QRect c = PlaceOf(id);
    const int title = std::max(TitleHeight(id), 8);
    const QPoint from(c.x() + c.width() / 2, c.y() - title / 2);
    Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 5; ++step) {
        QThread::msleep(40);
        Xdotool({QStringLiteral("mousemove"), QString::number(from.x() + dx * step / 5),
                 QString::number(from.y() + dy * step / 5)});
    }
    QThread::msleep(40);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void ClickAt(QPoint p)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
             QStringLiteral("1")});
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

// Points of a control on the screen, taken from where the server has its
// form's window (the window manager may have placed it elsewhere than the
// program asked).
QPoint OnScreen(TControl* c, TPoint local)
{
    TCustomForm* f = GetParentForm(c);
    const QRect fw = PlaceOf(f->HostWidget()->winId());
    const TPoint s = c->ClientToScreen(local);
    const TPoint o = f->ClientOrigin();
    return QPoint(fw.x() + s.X - o.X, fw.y() + s.Y - o.Y);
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

} // namespace

TEST_F(UnderAWindowManager, TheBaudrateListClosesWhenItsDialogMovesOrAnotherProgramIsChosen)
{
    std::unique_ptr<TFParGen> owned = ShowGeneralParameters();
    TFParGen* dialog = owned.get();
    ASSERT_TRUE(Shown(dialog));
    auto* baud = dialog->Control_As<TComboBox>(QStringLiteral("CB_Baud_J1939"));
    ASSERT_TRUE(baud);
    const TListCase list{
        "General parameters' Baudrate list",
        // The list's button, pressed and released through the server.
        [&] { ClickAt(OnScreen(baud, Point(baud->Width() - 6, baud->Height() / 2))); },
        [&] { return baud->DroppedDown(); },
        [&]() -> QWidget* { return baud->ListWindow() ? baud->ListWindow()->HostWidget() : nullptr; },
        [&] { return baud->Text(); },
        [&] { baud->SetDroppedDown(false); },
    };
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
    const TRect item = baud->ListWindow()->ItemRect(pick);
    const QRect lw = PlaceOf(baud->ListWindow()->HostWidget()->winId());
    ClickAt(QPoint(lw.x() + item.Left + 10, lw.y() + (item.Top + item.Bottom) / 2));
    EXPECT_TRUE(PumpUntil([&] { return !baud->DroppedDown(); })) << "a click in the list closes it";
    EXPECT_EQ(baud->ItemIndex(), pick) << "a click in the list picks its item";
    dialog->Hide();
}

TEST_F(UnderAWindowManager, DropDownFormsCloseWhenTheirFormMovesOrAnotherProgramIsChosen)
{
    auto* owner = NewObject<TForm>(nullptr);
    std::unique_ptr<TForm> owned(owner);
    owner->SetCaption(QStringLiteral("Drop-down owner"));
    owner->SetBounds(60, 60, 480, 300);
    const DisplayKit::TDropDowns dropDowns = DisplayKit::AddDropDowns(owner, 40, QStringLiteral("12"));
    TExCalculatorDropdown* calc = dropDowns.Calc;
    TDateTimePicker* date = dropDowns.Date;
    owner->Show();
    ASSERT_TRUE(Shown(owner));
    const TListCase cases[] = {
        {"calculator drop-down",
         [&] {
             const TRect b = calc->Button() ? calc->Button()->BoundsRect() : TRect();
             ClickAt(OnScreen(calc, Point((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2)));
         },
         [&] { return calc->DroppedDown(); },
         [&]() -> QWidget* { return calc->DropDownForm() ? calc->DropDownForm()->HostWidget() : nullptr; },
         [&] { return calc->Text(); },
         [&] { calc->HideDropDown(true); }},
        {"date picker's calendar",
         [&] { ClickAt(OnScreen(date, Point(date->Width() - 6, date->Height() / 2))); },
         [&] { return date->DroppedDown(); },
         [&]() -> QWidget* {
             TCustomForm* f = date->MonthCalendar() ? GetParentForm(date->MonthCalendar()) : nullptr;
             return f ? f->HostWidget() : nullptr;
         },
         [&] { return DateTimeToStr(date->DateTime()); },
         [&] { date->CloseUp(false); }},
    };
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
