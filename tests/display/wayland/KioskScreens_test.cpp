// Dialogs larger than the output under weston's kiosk shell on a small output
// (scripts/run-on-weston with KAL_WESTON_SHELL=kiosk-shell.so and
// KAL_WESTON_MODE=800x600 or 1024x600). A kiosk offers no move: a dialog
// opened from the main window (one the kiosk leaves normal and centres) must
// stand within the output, its own scroll bars reaching the rest of it. The
// KNX editor and model 10's Set Communication: where the compositor shows
// them (weston's scene graph), the form's bar clicked through the X server
// until its far side shows on the screen, Tab from the first control to OK
// with the button in view, and OK by the keyboard writing what OK writes at
// the form's full size.
#include "display/wayland/CompositorKit.h"
#include "display/wayland/ProgramForms.h"
#include "display/DisplayKit.h"
#include "display/LargeForms.h"

#include "app/LbButton.h"
#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/UParGen.h"
#include "editors/UKNXAccess.h"
#include "editors/UReceiveJ1939.h"
#include "editors/UTransmitJ1939.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "mbus/UInsertKeyWireless.h"
#include "mbus/UMeter_Bus.h"
#include "mbus/UModbusStartAdd_SD.h"
#include "mbus/UScanDecode.h"
#include "mbus/UScanModbusStart.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/core/Files.h"
#include "support/TimerScope.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <optional>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

QSize Output() { return QGuiApplication::primaryScreen()->size(); }

QString RectText(const QRect& r)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1);
}

class UnderASmallKiosk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartToolkit(); }
    void SetUp() override
    {
        if (qEnvironmentVariable("KAL_WESTON_SHELL") != QStringLiteral("kiosk-shell.so"))
            GTEST_SKIP() << "runs under weston's kiosk shell (KAL_WESTON_SHELL=kiosk-shell.so)";
        if (Output().height() > 600)
            GTEST_SKIP() << "needs an output 600 px high (KAL_WESTON_MODE=800x600 or 1024x600)";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland")) << "runs as a Wayland client";
        ASSERT_FALSE(ScreenPicture().isNull()) << "the X server's frame buffer cannot be read (xwd)";
        SetFormHostsEnabled(true);
        ASSERT_TRUE(Folder.isValid());
        DisplayKit::UseProgramFolder(Folder.path());
    }
    void TearDown() override
    {
        SetFormHostsEnabled(true);
        Model_Code = 9;
    }
    QTemporaryDir Folder;
};

// The form's painted picture of `r` (client coordinates).
QImage Painted(TCustomForm* f, const QRect& r)
{
    f->PaintPending();
    QImage* surface = f->SurfaceFor(QRegion(r));
    return surface ? surface->copy(r) : QImage();
}

// The part `r` of the form's client area shows whole within the output, as
// the form painted it.
bool ShowsOnScreen(TCustomForm* f, const QRect& r)
{
    if (!QRect(0, 0, f->ClientWidth(), f->ClientHeight()).contains(r))
        return false;
    const QImage part = Painted(f, r);
    const std::optional<QPoint> at = FindIn(ScreenPicture(), part);
    return at && QRect(QPoint(0, 0), Output()).contains(QRect(*at, part.size()));
}

QRect RectOf(TControl* c)
{
    const TPoint at = c->WindowOriginInForm();
    return QRect(at.X, at.Y, c->Width(), c->Height());
}

bool BarShown(TCustomForm* f, int bar) { return f->HasScrollBarsState() && f->ScrollBarsState()->Bar(bar).Shown; }

// A click through the X server at an output point. weston's X11 back end
// moves its pointer by the difference between one X motion and the one
// before, and may hold it at a stale place after a toolkit window shows:
// the pointer leaves weston's output window first and comes back, which
// gives weston its place again.
bool ClickOnOutput(QPoint at)
{
    if (!MoveMouseTo(QPoint(Output().width() + 60, Output().height() + 60)))
        return false;
    Pump(80);
    return ClickAt(at);
}

// Clicks the page area of the form's bar before its far arrow, through the
// X server, until the bar stands at its end; whether it got there.
bool ScrollToTheEndByTheBar(TCustomForm* f, int bar, const QPoint& client)
{
    for (int i = 0; i < 24; ++i) {
        if (!BarShown(f, bar))
            return false;
        TScrollInfo si;
        si.fMask = SIF_ALL;
        GetScrollInfo(f, bar, si);
        if (si.nPos >= si.nMax - int(si.nPage) + 1)
            return true;
        const QPoint at = bar == SB_VERT ? client + QPoint(f->ClientWidth() + 8, f->ClientHeight() - 17 - 4)
                                         : client + QPoint(f->ClientWidth() - 17 - 4, f->ClientHeight() + 8);
        if (!ClickOnOutput(at))
            return false;
        Pump(200);
    }
    return false;
}

// The dialog opened modal over the main window (the kiosk leaves such a
// window normal and centres it): where the compositor shows it lies within
// the output, `reach` (its bars clicked through the X server) brings
// `farSide` (client coordinates, once scrolled) on the screen, and Tab from
// the first control reaches OK with the button in view; then Return presses
// OK.
void ReachOkOnTheOutput(TCustomForm* d, TLbButton* ok, const std::function<bool(QPoint, std::string*)>& reach,
                        const std::function<QRect()>& farSide)
{
    QWidget* w = d->HostWidget();
    ASSERT_TRUE(w && w->windowHandle());
    std::optional<TView> view = TopLevel(d->Caption(), 8000);
    ASSERT_TRUE(view) << "the dialog does not show";
    Pump(1200);
    view = TopLevel(d->Caption());
    ASSERT_TRUE(view) << "the dialog is gone";
    // What the kiosk and the program traded, for the run's log.
    if (const auto ids = ToplevelIds(w->windowTitle())) {
        QString trade;
        for (const TSizeLine& l : SizeLines(TraceSince(0), ids->second, ids->first))
            trade += QStringLiteral("%1 %2 x %3 %4; ")
                         .arg(l.FromCompositor ? QStringLiteral("configure") : QStringLiteral("answer"))
                         .arg(l.Size.width())
                         .arg(l.Size.height())
                         .arg(l.States);
        std::cout << "[ sizes    ] " << trade.toStdString() << std::endl;
    }
    const QString name = QStringLiteral("%1-%2x%3")
                             .arg(QString(d->ClassName()))
                             .arg(Output().width())
                             .arg(Output().height());
    ScreenReadBack::Keep(ScreenPicture(), QStringLiteral("wayland-kiosk-small"), name + QStringLiteral("-opened"));
    EXPECT_TRUE(QRect(QPoint(0, 0), Output()).contains(view->Place))
        << "the dialog stands at " << RectText(view->Place).toStdString() << " on an output of " << Output().width()
        << " x " << Output().height() << " (its form " << d->OwnAreaSize().cx << " x " << d->OwnAreaSize().cy << ")";
    const QPoint client = ContentOrigin(*view, w);
    std::string how;
    EXPECT_TRUE(reach(client, &how)) << "the bars do not reach the form's far side: " << how << " (window "
                                     << w->width() << " x " << w->height() << ")";
    // The pointer (weston draws it into its output) off the form.
    MoveMouseTo(QPoint(Output().width() - 2, 2));
    Pump(300);
    ScreenReadBack::Keep(ScreenPicture(), QStringLiteral("wayland-kiosk-small"), name + QStringLiteral("-scrolled"));
    const QRect far = farSide();
    EXPECT_TRUE(ShowsOnScreen(d, far))
        << "the form's far side (" << RectText(far).toStdString() << " of its client area) does not show after the bars";
    // Back to the start by the keyboard's way: Tab from the first control.
    d->Perform(WM_VSCROLL, SB_TOP);
    d->Perform(WM_HSCROLL, SB_TOP);
    Pump(200);
    for (int i = 0; i < 120 && (i == 0 || FocusedControl() != ok); ++i) {
        ASSERT_TRUE(PressKeys({QStringLiteral("Tab")}));
        Pump(30);
    }
    ASSERT_EQ(FocusedControl(), ok) << "Tab never reached OK";
    Pump(300);
    ScreenReadBack::Keep(ScreenPicture(), QStringLiteral("wayland-kiosk-small"), name + QStringLiteral("-tab"));
    EXPECT_TRUE(ShowsOnScreen(d, RectOf(ok)))
        << "OK has the focus but does not show: at " << RectText(RectOf(ok)).toStdString() << " in a client area of "
        << d->ClientWidth() << " x " << d->ClientHeight();
    ASSERT_TRUE(PressKeys({QStringLiteral("Return")}));
    EXPECT_TRUE(PumpUntil([&] { return d->ModalResult() != 0; }, 3000))
        << "Return did not press OK (the focus on " << (FocusedControl() == ok ? "OK" : "another control")
        << ", the window " << (w->isActiveWindow() ? "active" : "not active") << ")";
}

// What `file` holds after the dialog made by `make` is shown modal over the
// main window, `during` run while it shows (it ends the dialog), or, with no
// `during`, after OK on the dialog shown without a window (at its own size).
QByteArray Saved(const QString& file, const std::function<TCustomForm*()>& make,
                 const std::function<void(TCustomForm*)>& during)
{
    QFile::remove(file);
    std::unique_ptr<TCustomForm> d(make());
    if (!during) {
        SetFormHostsEnabled(false);
        d->Show();
        SetFormHostsEnabled(true);
        EXPECT_EQ(d->WindowAreaRect().Width(), d->OwnAreaSize().cx);
        if (auto* pg = dynamic_cast<TFParGen*>(d.get()))
            pg->Btn_OK->Click();
        else if (auto* ed = dynamic_cast<TFMapEditor*>(d.get()))
            ed->Btn_OK->Click();
        d->Hide();
    } else {
        KalTest::TTimerScope timers;
        timers.After(300, [&] {
            during(d.get());
            if (!d->ModalResult())
                d->SetModalResult(mrCancel);
        });
        d->ShowModal();
    }
    return QFile::exists(file) ? ReadFileWhole(file) : QByteArray();
}

TEST_F(UnderASmallKiosk, TheKnxEditorStandsWithinTheOutputAndOkSavesAsAtFullSize)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        ASSERT_TRUE(TopLevel(main->Caption(), 8000)) << "the main window does not show";
        ASSERT_TRUE(ForceDirectories(PathJoin(Dir_Projects, QStringLiteral("Kiosk"))));
        ASSERT_TRUE(Open_Project_Named(QStringLiteral("Kiosk")));
        auto make = [] {
            auto* knx = new TFKNXAccess(nullptr);
            knx->AfterConstruction();
            return static_cast<TCustomForm*>(knx);
        };
        const QByteArray full = Saved(File_KNX_SetAccess, make, nullptr);
        ASSERT_FALSE(full.isEmpty()) << "OK wrote nothing at full size";
        const QByteArray shown = Saved(File_KNX_SetAccess, make, [](TCustomForm* f) {
            auto* knx = static_cast<TFKNXAccess*>(f);
            ASSERT_GT(knx->OwnAreaSize().cx, Output().width()) << "the editor fits the output: nothing to show";
            // The grid's last column and its own scroll bar, from the grid's
            // top down to its foot.
            ReachOkOnTheOutput(
                knx, knx->Btn_OK,
                [knx](QPoint client, std::string* how) {
                    return DisplayKit::BringTheKnxEditorsLastColumnIntoView(knx, client, ClickOnOutput, how);
                },
                [knx] {
                    const QRect grid = RectOf(knx->ACG_KNX_in_Write);
                    return QRect(grid.right() + 1 - 300, grid.top(), 300, grid.height());
                });
        });
        EXPECT_EQ(shown.toStdString(), full.toStdString()) << "OK wrote another table than at the form's full size";
    });
}

TEST_F(UnderASmallKiosk, SetCommunicationOfModel10StandsWithinTheOutputAndOkSavesAsAtFullSize)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        ASSERT_TRUE(TopLevel(main->Caption(), 8000)) << "the main window does not show";
        ASSERT_TRUE(ForceDirectories(PathJoin(Dir_Projects, QStringLiteral("Kiosk"))));
        ASSERT_TRUE(Open_Project_Named(QStringLiteral("Kiosk")));
        // Model 10's dialog (its M-Bus parameters make it the tallest).
        Model_Code = 10;
        auto make = [main] {
            auto* d = new TFParGen(main);
            d->AfterConstruction();
            return static_cast<TCustomForm*>(d);
        };
        const QByteArray full = Saved(File_ParGen, make, nullptr);
        ASSERT_FALSE(full.isEmpty()) << "OK wrote nothing at full size";
        const QByteArray shown = Saved(File_ParGen, make, [](TCustomForm* f) {
            auto* d = static_cast<TFParGen*>(f);
            ASSERT_GT(d->OwnAreaSize().cy, Output().height()) << "the dialog fits the output: nothing to show";
            // OK, at the form's foot (Cancel beside it may stand under the
            // vertical bar, reached by the horizontal one).
            ReachOkOnTheOutput(
                d, d->Btn_OK,
                [d](QPoint client, std::string* how) {
                    *how = BarShown(d, SB_VERT) ? "the form's vertical bar" : "no vertical bar";
                    return ScrollToTheEndByTheBar(d, SB_VERT, client);
                },
                [d] { return RectOf(d->Btn_OK); });
        });
        Model_Code = 9;
        EXPECT_EQ(shown.toStdString(), full.toStdString()) << "OK wrote another ParGen.xml than at the form's full size";
    });
}

// On an 800 x 600 output of mutter (KAL_MUTTER_MODE=800x600).
class UnderMutterAt800x600 : public UnderASmallKiosk {
protected:
    void SetUp() override
    {
        if (Compositor() != QStringLiteral("mutter") || Output() != QSize(800, 600))
            GTEST_SKIP() << "runs under scripts/run-on-mutter with KAL_MUTTER_MODE=800x600";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland")) << "runs as a Wayland client";
        SetFormHostsEnabled(true);
        ASSERT_TRUE(Folder.isValid());
        DisplayKit::UseProgramFolder(Folder.path());
        MoveMouseTo(QPoint(Output().width() - 2, 8));
    }
};

// The forms of models 9 and 10 larger than the output, each shown over the
// main window: the window the program commits (its last window geometry in
// the protocol) is no larger than the output, and under weston, where the
// compositor tells it, the window stands within the output. One line each
// for the run's log: the form's own size, the part shown, its bars, the
// size committed, where it stands.
void EveryLargeFormStandsWithinTheOutput(const QString& project)
{
    RunMainWindow([&](TFKalmetoreFirmWare* main) {
        ASSERT_TRUE(PumpUntil([&] { return main->HostWidget() && main->HostWidget()->isVisible(); }, 8000));
        Pump(800);
        ASSERT_TRUE(ForceDirectories(PathJoin(Dir_Projects, project)));
        ASSERT_TRUE(Open_Project_Named(project));
        const LargeForms::TScanWindowsOwn scanWindowsOwn;
        const auto kForms = LargeForms::OfModels9And10(main, PathJoin(Dir_Project, QStringLiteral("M_Bus.xml")));
        const bool weston = Compositor() == QStringLiteral("weston");
        for (const auto& c : kForms) {
            SCOPED_TRACE(std::string(c.Name) + " of model " + std::to_string(c.Model));
            Model_Code = c.Model;
            std::unique_ptr<TCustomForm> f(c.Make());
            f->Show();
            QWidget* w = f->HostWidget();
            ASSERT_TRUE(PumpUntil([&] { return w && w->isVisible(); }, 8000)) << "the form does not show";
            Pump(1500);
            const auto ids = ToplevelIds(w->windowTitle());
            ASSERT_TRUE(ids) << "the trace names no window titled " << w->windowTitle().toStdString();
            QSize committed;
            for (const TSizeLine& l : SizeLines(TraceSince(0), ids->second, ids->first))
                if (!l.FromCompositor)
                    committed = l.Size;
            const std::optional<TView> view = weston ? TopLevel(f->Caption()) : std::nullopt;
            const TSize own = f->OwnAreaSize();
            const TRect shown = f->WindowAreaRect();
            std::cout << "[ form     ] " << Compositor().toStdString() << ": " << c.Name << " (model " << c.Model
                      << "), own " << own.cx << " x " << own.cy << ", shown " << shown.Width() << " x "
                      << shown.Height() << ", bars " << (BarShown(f.get(), SB_HORZ) ? "H" : "-")
                      << (BarShown(f.get(), SB_VERT) ? "V" : "-") << ", committed " << committed.width() << " x "
                      << committed.height()
                      << (view ? ", at " + RectText(view->Place).toStdString() : std::string()) << std::endl;
            EXPECT_TRUE(committed.isValid() && committed.width() <= Output().width() &&
                        committed.height() <= Output().height())
                << "the window committed " << committed.width() << " x " << committed.height();
            if (weston) {
                ASSERT_TRUE(view) << "weston shows no window titled " << f->Caption().toStdString();
                EXPECT_TRUE(QRect(QPoint(0, 0), Output()).contains(view->Place))
                    << "the window stands at " << RectText(view->Place).toStdString();
            }
            f->Hide();
            Pump(300);
        }
        Model_Code = 9;
    });
}

TEST_F(UnderASmallKiosk, EveryLargeFormOfModels9And10StandsWithinTheOutput)
{
    EveryLargeFormStandsWithinTheOutput(QStringLiteral("Forms"));
}

TEST_F(UnderMutterAt800x600, EveryLargeFormOfModels9And10StandsWithinTheOutput)
{
    EveryLargeFormStandsWithinTheOutput(QStringLiteral("Forms"));
}

} // namespace
