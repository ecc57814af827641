// On X11: the M-Bus network dialog (model 10, 834 x 662) made lower by
// another client (xdotool's resize of its window; no window manager runs)
// shows its vertical bar, a click on the bar through the X server brings OK
// on the screen, Tab lands on OK with the button in view, and the window
// back at the dialog's size shows it without bars. Read back from the
// server's screen. On dialogs in windows smaller than themselves, the wheel
// over a list scrolls the list, and a click on a cell leaves the form where
// it stands.
#include "display/DisplayKit.h"
#include "display/MBusDialogRun.h"
#include "display/windows/OnTheXServer.h"
#include "display/ScreenReadBack.h"

#include "app/LbButton.h"
#include "app/ULanguage.h"
#include "app/UComon.h"
#include "app/UOpenConf.h"
#include "editors/UKNXAccess.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "platform/core/Files.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << "," << p.Y << ")"; }

namespace {

using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;

void XDoTool(const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); }

class X11ScrollingForm : public TOnTheXServer {
protected:
    void SetUp() override
    {
        TOnTheXServer::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Tmp.isValid());
        Load_Default_Texts();
        Model.emplace(Tmp.path());
    }
    void TearDown() override
    {
        Model.reset();
        SetFocusedWindowQuietly(nullptr);
    }
    QTemporaryDir Tmp;
    std::optional<TMBusModelFolder> Model;
};

// The form's client area on the screen: its window's place (no frame).
QPoint ClientOnScreen(TCustomForm* f)
{
    QWidget* w = f->HostWidget();
    return w->mapToGlobal(QPoint(0, 0));
}

// The control shows on the screen as the form painted it.
bool ShowsOnScreen(TCustomForm* f, TControl* c)
{
    const TPoint at = c->WindowOriginInForm();
    const QRect r(at.X, at.Y, c->Width(), c->Height());
    if (!QRect(0, 0, f->ClientWidth(), f->ClientHeight()).contains(r))
        return false;
    f->PaintPending();
    const QImage painted = f->SurfaceFor(QRegion(r))->copy(r).convertToFormat(QImage::Format_RGB32);
    const QImage shown =
        ScreenReadBack::GrabScreenRect(r.translated(ClientOnScreen(f))).convertToFormat(QImage::Format_RGB32);
    return ScreenReadBack::Differing(painted, shown) == 0;
}

bool VertBar(TCustomForm* f) { return f->HasScrollBarsState() && f->ScrollBarsState()->Bar(SB_VERT).Shown; }

TEST_F(X11ScrollingForm, TheMBusDialogMadeLowerReachesOkByTheBarAndByTab)
{
    RunMBusDialogModal([](TFMeter_Bus* d) {
        QWidget* w = d->HostWidget();
        PumpFor(300);
        const QString id = QString::number(w->winId());
        XDoTool({QStringLiteral("windowsize"), id, QStringLiteral("834"), QStringLiteral("400")});
        PumpUntil([&] { return d->ClientHeight() < 662; }, 3000);
        PumpFor(300);
        EXPECT_EQ(w->height(), 400) << "the window was not made lower";
        EXPECT_TRUE(VertBar(d)) << "no scroll bar in a window 400 high";
        EXPECT_FALSE(ShowsOnScreen(d, d->Btn_OK));
        // The bar's page area at its foot, clicked through the X server.
        const QPoint client = ClientOnScreen(d);
        for (int i = 0; i < 6; ++i) {
            XDoTool({QStringLiteral("mousemove"), QString::number(client.x() + d->ClientWidth() + 8),
                     QString::number(client.y() + d->ClientHeight() - 17 - 4)});
            PumpFor(100);
            XDoTool({QStringLiteral("click"), QStringLiteral("1")});
            PumpFor(150);
        }
        // The vertical bar narrows the window's 834 pixels: Cancel's right
        // end is reached by the horizontal bar's page area at its right.
        for (int i = 0; i < 3; ++i) {
            XDoTool({QStringLiteral("mousemove"), QString::number(client.x() + d->ClientWidth() - 17 - 4),
                     QString::number(client.y() + d->ClientHeight() + 8)});
            PumpFor(100);
            XDoTool({QStringLiteral("click"), QStringLiteral("1")});
            PumpFor(150);
        }
        PumpFor(300);
        ScreenReadBack::Keep(ScreenReadBack::GrabScreenRect(QRect(client, w->size())), QStringLiteral("windows"),
                             QStringLiteral("mbus_scrolled_by_the_bar"));
        const int sx = client.x() + d->ClientWidth() + 8, sy = client.y() + d->ClientHeight() - 21;
        EXPECT_TRUE(ShowsOnScreen(d, d->Btn_OK))
            << "OK does not show after the bar was clicked; the bar at " << GetScrollPos(d, SB_VERT) << " hit "
            << d->Perform(WM_NCHITTEST, 0, MakeLParam(sx, sy)) << " origin " << d->ClientOrigin().X << ","
            << d->ClientOrigin().Y << " window " << client.x() << "," << client.y();
        EXPECT_TRUE(ShowsOnScreen(d, d->Btn_Cancel)) << "Cancel does not show after the bar was clicked";
        // Back at the top; Tab (at least once) until OK has the focus.
        d->Perform(WM_VSCROLL, SB_TOP);
        PumpFor(200);
        for (int i = 0; i < 80 && (i == 0 || FocusedControl() != d->Btn_OK); ++i) {
            XDoTool({QStringLiteral("key"), QStringLiteral("Tab")});
            PumpFor(20);
        }
        EXPECT_EQ(FocusedControl(), d->Btn_OK) << "Tab never reached OK";
        PumpFor(300);
        EXPECT_TRUE(ShowsOnScreen(d, d->Btn_OK)) << "OK has the focus but does not show";
        // The window at the dialog's size again: no bar, OK at its place.
        XDoTool({QStringLiteral("windowsize"), id, QStringLiteral("834"), QStringLiteral("662")});
        PumpUntil([&] { return d->ClientHeight() == 662; }, 3000);
        PumpFor(300);
        EXPECT_FALSE(VertBar(d));
        const TPoint ok = d->Btn_OK->WindowOriginInForm();
        EXPECT_EQ(ok.Y, 662 - 40 + 6);
        EXPECT_TRUE(ShowsOnScreen(d, d->Btn_OK));
        d->SetModalResult(mrCancel);
    });
}

// Open Configuration with 40 projects in a window of 300 x 200 (it shows its
// bars): the wheel turned through the X server with the pointer over the
// project list scrolls the list, three projects a notch, and the dialog
// stays where it was.
TEST_F(X11ScrollingForm, TheWheelOverTheProjectListOfASmallOpenConfigurationScrollsTheList)
{
    const QString savedProjects = Dir_Projects;
    Dir_Projects = PathJoin(Tmp.path(), QStringLiteral("PROJECTS"));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(QDir().mkpath(PathJoin(Dir_Projects, QStringLiteral("Project %1").arg(i, 2, 10, QLatin1Char('0')))));
    auto d = std::make_unique<TFOpenConf>(nullptr);
    d->AfterConstruction();
    d->Show();
    QWidget* w = d->HostWidget();
    PumpFor(300);
    ASSERT_EQ(d->ListBox1->Items()->Count(), 40);
    XDoTool({QStringLiteral("windowsize"), QString::number(w->winId()), QStringLiteral("300"), QStringLiteral("200")});
    PumpUntil([&] { return d->ClientHeight() < 351 && VertBar(d.get()); }, 3000);
    PumpFor(300);
    ASSERT_TRUE(VertBar(d.get())) << "no scroll bar in a window of 300 x 200";
    d->ListBox1->SetTopIndex(0);
    const TPoint form = d->ScrollPosition();
    const TPoint list = d->ListBox1->WindowOriginInForm();
    const QPoint over = ClientOnScreen(d.get()) + QPoint(list.X + 30, list.Y + 30);
    ASSERT_LT(list.Y + 30, d->ClientHeight()) << "the list is not in view";
    struct Turn {
        const char* Button;  // 4 away from the user, 5 towards
        int Top;
    };
    for (const Turn t : {Turn{"5", 3}, Turn{"5", 6}, Turn{"4", 3}}) {
        SCOPED_TRACE(std::string("button ") + t.Button);
        XDoTool({QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y()), QStringLiteral("click"),
                 QString::fromLatin1(t.Button)});
        PumpUntil([&] { return d->ListBox1->TopIndex() == t.Top; }, 2000);
        PumpFor(100);
        EXPECT_EQ(d->ListBox1->TopIndex(), t.Top) << "the list did not scroll";
        EXPECT_EQ(d->ScrollPosition(), form) << "the dialog scrolled";
    }
    d->Hide();
    d.reset();
    Dir_Projects = savedProjects;
}

// The KNX editor in a window of 600 x 400, scrolled right by a page: a click
// through the X server on row 1's On Change cell ticks its box and leaves
// the form where it was, the cell under the pointer; a second click unticks
// it, and the form still stands.
TEST_F(X11ScrollingForm, AClickOnACellOfTheKnxEditorScrolledRightLeavesTheFormWhereItIs)
{
    Model_Code = 9;
    const QString savedKnx = File_KNX_SetAccess;
    File_KNX_SetAccess = PathJoin(Tmp.path(), QStringLiteral("KNX_SetAccess.xml"));
    QFile file(File_KNX_SetAccess);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write></KNX_in_Write></BACnet_to_KNX>");
    file.close();
    auto f = std::make_unique<TFKNXAccess>(nullptr);
    f->AfterConstruction();
    f->Show();
    QWidget* w = f->HostWidget();
    PumpFor(300);
    XDoTool({QStringLiteral("windowsize"), QString::number(w->winId()), QStringLiteral("600"), QStringLiteral("400")});
    PumpUntil([&] { return f->HasScrollBarsState() && f->ScrollBarsState()->Bar(SB_HORZ).Shown; }, 3000);
    PumpFor(300);
    ASSERT_TRUE(f->HasScrollBarsState() && f->ScrollBarsState()->Bar(SB_HORZ).Shown) << "no bar in a window 600 wide";
    f->Perform(WM_HSCROLL, WPARAM(SB_THUMBPOSITION) | (WPARAM(f->ClientWidth()) << 16));
    PumpFor(200);
    const TPoint scrolled = f->ScrollPosition();
    ASSERT_GT(scrolled.X, 0);
    TExColumnGrid* g = f->sga;
    const int col = 10, row = 1;  // On Change
    ASSERT_NE(g->Cells(col, row), QStringLiteral("Y"));
    const TRect cell = g->CellRect(col, row);
    const TPoint o = g->WindowOriginInForm();
    const TRect in = g->NCInsets();
    const TPoint at = Point(o.X + in.Left + (cell.Left + cell.Right) / 2, o.Y + in.Top + (cell.Top + cell.Bottom) / 2);
    ASSERT_TRUE(at.X > 0 && at.X < f->ClientWidth() && at.Y > 0 && at.Y < f->ClientHeight()) << "the cell is not in view";
    const QPoint screen = ClientOnScreen(f.get()) + QPoint(at.X, at.Y);
    for (const char* expected : {"Y", "N"}) {
        SCOPED_TRACE(expected);
        XDoTool({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
        PumpUntil([&] { return g->Cells(col, row) == QLatin1String(expected); }, 2000);
        PumpFor(300);
        EXPECT_EQ(g->Cells(col, row), QLatin1String(expected)) << "the box did not follow the click";
        EXPECT_EQ(f->ScrollPosition(), scrolled) << "the form moved from under the click";
        EXPECT_EQ(g->WindowOriginInForm().X, o.X) << "the grid moved";
    }
    f->Hide();
    f.reset();
    File_KNX_SetAccess = savedKnx;
}

} // namespace
