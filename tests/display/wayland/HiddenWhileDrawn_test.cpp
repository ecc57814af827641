// A window hidden while its frames are on their way: the compositor's answer
// to the window's last frame may come just as the window hides (a form closed
// or a list dropped while it draws, the more often the busier the machine).
// The program goes on through every such hide, under each compositor and
// weston's kiosk.
#include "display/wayland/CompositorSuites.h"
#include "platform/windowsystem/WaylandFrames.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <random>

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

} // namespace
