// A window hidden while its frames are on their way: the compositor's answer
// to the window's last frame may come just as the window hides (a form closed
// or a list dropped while it draws, the more often the busier the machine).
// The program goes on through every such hide, under each compositor and
// weston's kiosk.
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/PointerOnOutput.h"
#include "platform/windowsystem/WaylandFrames.h"
#include "support/BoundedThread.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <gtest/gtest.h>
#include <qpa/qplatformnativeinterface.h>
#include <random>
#include <wayland-client.h>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

// Runs the program's loop for `us` microseconds without sleeping between
// turns, so the hide after it comes at that moment and not at the next
// sleep's end.
void SpinFor(int us)
{
    QElapsedTimer t;
    t.start();
    while (t.nsecsElapsed() < qint64(us) * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A form drawn again every 3 ms (a frame of its window nearly always waits
// for the compositor's answer) shown and hidden `rounds` times, each hide at
// another moment within the compositor's next frames; then shown once more.
void ShowAndHideWhileDrawing(int rounds)
{
    auto f = FixedSizeForm(QStringLiteral("Drawn while hidden"), 260, 180);
    QTimer redraw;
    redraw.start(3);
    QPointer<QWidget> drawn;
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> moment(0, 40000);
    const int stoppedBefore = WaylandFrames::HidesWithReadingStopped();
    for (int i = 0; i < rounds; ++i) {
        f->Show();
        QWidget* w = f->HostWidget();
        ASSERT_TRUE(PumpUntil([&] { return w && w->windowHandle() && w->windowHandle()->isExposed(); }, 8000))
            << "the form did not show in round " << i;
        if (drawn != w) {
            QObject::connect(&redraw, &QTimer::timeout, w, [w] { w->update(); });
            drawn = w;
        }
        SpinFor(moment(random));
        f->Hide();
        SpinFor(moment(random) / 8);
    }
    // How many hides came before the compositor answered (sway, which holds
    // a new window's frames back while it lays it out, has many).
    ::testing::Test::RecordProperty("hides_before_an_answer", WaylandFrames::HidesWithReadingStopped() - stoppedBefore);
    f->Show();
    EXPECT_TRUE(Compositor() != QStringLiteral("weston") || TopLevel(f->Caption(), 8000))
        << "the form does not show after " << rounds << " hides";
    EXPECT_TRUE(PumpUntil([&] { return f->HostWidget()->windowHandle()->isExposed(); }, 8000))
        << "the form is not exposed after " << rounds << " hides";
    f->Hide();
}

TEST_F(UnderEveryCompositor, AFormHiddenWhileItDrawsAgainAndAgain) { ShowAndHideWhileDrawing(250); }

// The program's connection to the compositor.
wl_display* Connection()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
                  : nullptr;
}

// A round trip to the compositor on a queue of its own, made on the calling
// thread; how long it took, in ms.
qint64 RoundTrip(wl_display* d)
{
    QElapsedTimer t;
    t.start();
    wl_event_queue* q = wl_display_create_queue(d);
    wl_display_roundtrip_queue(d, q);
    wl_event_queue_destroy(q);
    return t.elapsed();
}

// With reading stopped (a stop taken), a round trip of another thread begun
// `ms` before the stop is given back: how long it took, and whether it still
// waited when the stop was given back.
qint64 RoundTripAcrossAStop(wl_display* d, int ms, bool& waited)
{
    std::atomic<qint64> took{-1};
    std::atomic<bool> began{false};
    KalTest::BoundedThread reader([&] {
        began = true;
        took = RoundTrip(d);
    });
    while (!began)
        QThread::msleep(1);
    QThread::msleep(unsigned(ms));
    waited = !reader.Done();
    WaylandFrames::GoOnReading();
    reader.Join(5000, "a round trip after reading went on");
    return took;
}

// While a hide keeps the connection from reading, a thread of the toolkit's
// that reads (here a round trip of another thread) waits, and goes on as soon
// as reading does.
TEST_F(UnderEveryCompositor, ReadingStoppedKeepsReadersWaitingTillItGoesOn)
{
    wl_display* d = Connection();
    ASSERT_TRUE(d);
    ASSERT_TRUE(WaylandFrames::StopReading()) << "reading could not be stopped";
    bool waited = false;
    const qint64 took = RoundTripAcrossAStop(d, 150, waited);
    EXPECT_TRUE(waited) << "a round trip ended in " << took << " ms while reading was stopped";
    EXPECT_LT(took, WaylandFrames::kMostStoppedMs) << "the round trip did not go on once reading did";
}

// A stop that is never given back (the thread that would give it back waits
// itself, on a round trip of the toolkit's made within a hide) ends by itself
// after a while; a stop taken within it then does not stop reading, and one
// taken once all were given back does.
TEST_F(UnderEveryCompositor, AStopNeverGivenBackEndsByItself)
{
    wl_display* d = Connection();
    ASSERT_TRUE(d);
    ASSERT_TRUE(WaylandFrames::StopReading()) << "reading could not be stopped";
    ASSERT_TRUE(WaylandFrames::StopReading()) << "a stop within a stop was not taken";
    QElapsedTimer sinceStop;
    sinceStop.start();
    std::atomic<qint64> ended{-1};
    KalTest::BoundedThread stuck([&] {
        RoundTrip(d);
        ended = sinceStop.elapsed();
    });
    stuck.Join(10000, "a round trip made while reading was stopped and never given back");
    EXPECT_GE(ended.load(), WaylandFrames::kMostStoppedMs - 20)
        << "the round trip ended before the stop's time was up";
    WaylandFrames::GoOnReading();
    EXPECT_FALSE(WaylandFrames::StopReading()) << "a stop within one that ended by itself says reading is stopped";
    WaylandFrames::GoOnReading();
    WaylandFrames::GoOnReading();
    ASSERT_TRUE(WaylandFrames::StopReading()) << "reading could not be stopped again";
    bool waited = false;
    const qint64 again = RoundTripAcrossAStop(d, 200, waited);
    EXPECT_TRUE(waited) << "a stop taken after one that ended by itself did not stop reading (" << again << " ms)";
}

// The toolkit's Wayland surface of `w`, none once the toolkit took the window
// down.
void* SurfaceOf(QWindow* w)
{
    return w ? QGuiApplication::platformNativeInterface()->nativeResourceForWindow(QByteArrayLiteral("surface"), w)
             : nullptr;
}

// A context menu (a menu of no parent widget: the toolkit makes it a pop-up
// of the window that had the input last) drawn again and again is taken down
// by the toolkit with the form it shows over as the form hides: by then no
// frame of the menu waits for the compositor's answer, or the form hides with
// reading stopped.
TEST_F(UnderEveryCompositor, AContextMenuTakenDownWithItsFormHasNoFrameOnItsWay)
{
    auto f = FixedSizeForm(QStringLiteral("Menu taken down with it"), 260, 180);
    // Found on the output by its label.
    auto* label = NewObject<TLabel>(f.get());
    label->SetParent(f.get());
    label->SetBounds(20, 12, 200, 18);
    label->SetCaption(QStringLiteral("Found by this label"));
    int closedWith = 0; // hides that took the menu down
    int bare = 0;       // hides with a frame of the menu on its way, reading going on
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        f->Show();
        QWidget* host = f->HostWidget();
        ASSERT_TRUE(host);
        const std::optional<QPoint> client = ShownOnOutput(f.get());
        ASSERT_TRUE(client) << "the form does not show";
        // A click on the form (below its label, where the pointer stays
        // without hiding the label from the next round's look): the toolkit's
        // pop-ups go with the window that had the input last.
        ASSERT_TRUE(ClickAt(*client + QPoint(120, 110)));
        QMenu menu;
        menu.addAction(QStringLiteral("Open"));
        menu.addAction(QStringLiteral("Close"));
        menu.popup(host->mapToGlobal(QPoint(120, 110)));
        // A compositor may refuse the menu's grab now and then (weston):
        // that round has no menu to take down.
        const auto shows = [&] { return menu.windowHandle() && menu.windowHandle()->isExposed(); };
        PumpUntil([&] { return shows() || !menu.isVisible(); }, 5000);
        if (!shows()) {
            f->Hide();
            continue;
        }
        QTimer redraw;
        QObject::connect(&redraw, &QTimer::timeout, &menu, [&menu] { menu.update(); });
        redraw.start(3);
        SpinFor(100000 + round * 3000);
        const int stoppedBefore = WaylandFrames::HidesWithReadingStopped();
        bool onItsWay = false;
        bool stopped = false;
        QObject::connect(host->windowHandle(), &QWindow::visibleChanged, &menu, [&](bool visible) {
            if (visible)
                return;
            onItsWay = WaylandFrames::FrameOnItsWay(menu.windowHandle());
            stopped = WaylandFrames::HidesWithReadingStopped() != stoppedBefore;
        });
        f->Hide();
        redraw.stop();
        if (!SurfaceOf(menu.windowHandle()))
            ++closedWith;
        if (onItsWay && !stopped)
            ++bare;
        menu.hide();
        SpinFor(20000);
    }
    ASSERT_GT(closedWith, 0) << "the toolkit never took the menu down with its form";
    EXPECT_EQ(bare, 0) << bare << " of " << closedWith
                       << " hides took the menu down with a frame of it on its way and reading going on";
}

} // namespace
