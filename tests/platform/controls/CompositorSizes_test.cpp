// The keeper of a fixed-size window's own size among the sizes a Wayland
// compositor names, driven here on the offscreen platform: the compositor's
// configures are sizes given to the toolkit window from outside, as the
// toolkit's Wayland plug-in gives them.
#include "platform/controls/CompositorSizes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

void PumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A compositor that keeps a window in a tile narrower and taller than the
// form (a tiling layout that takes no notice of the window's smallest
// size): whenever the window commits another size, it names its tile again
// a moment later. The window answers at its own width a few times, then
// keeps the tile; nothing wakes it after that.
TEST(CompositorSizeKeeperTest, ATileTheCompositorInsistsOnIsAnsweredAFewTimesOnly) {
    const QSize own(600, 400), tile(512, 700);
    QWidget w;
    w.setFixedSize(own);
    w.show();
    w.activateWindow();
    QWindow* win = w.windowHandle();
    ASSERT_TRUE(win);
    for (int i = 0; i < 50 && QGuiApplication::applicationState() != Qt::ApplicationActive; ++i) PumpFor(20);
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    auto* keeper = new CompositorSizeKeeper(&w);
    ASSERT_EQ(w.minimumSize(), own);

    int answers = 0, lateAnswers = 0;
    bool named = false;
    QElapsedTimer since;
    since.start();
    struct TCompositor : QObject {
        std::function<void()> Committed;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize) Committed();
            return false;
        }
    } compositor;
    compositor.Committed = [&] {
        if (w.width() >= own.width()) {
            ++answers;
            if (since.elapsed() > 4000) ++lateAnswers;
        }
        if (w.size() != tile && !named) {
            named = true;
            QTimer::singleShot(50, &w, [&] {
                named = false;
                win->resize(tile);
            });
        }
    };
    w.installEventFilter(&compositor);
    win->resize(tile);
    PumpFor(7000);
    w.removeEventFilter(&compositor);
    EXPECT_GE(answers, 1) << "the window never answered at its own width";
    EXPECT_LE(answers, 8) << "answered at its own width " << answers << " times in 7 s";
    EXPECT_EQ(lateAnswers, 0) << "still answering 4 s on";
    EXPECT_EQ(w.size(), tile) << "the window is " << w.width() << " x " << w.height();
    delete keeper;
}

} // namespace
