// The keeper of a fixed-size window's own size among the sizes a Wayland
// compositor names, driven here on the offscreen platform: the compositor's
// configures are sizes given to the toolkit window from outside, as the
// toolkit's Wayland plug-in gives them.
#include "platform/windowsystem/CompositorSizes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <string>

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

// Shows a window of fixed size `own` and waits until the program counts as
// active (the keeper leaves a size alone while it is not).
bool ShowActive(QWidget& w, const QSize& own)
{
    w.setFixedSize(own);
    w.show();
    w.activateWindow();
    for (int i = 0; i < 50 && QGuiApplication::applicationState() != Qt::ApplicationActive; ++i) PumpFor(20);
    return w.windowHandle() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The sizes a window takes, in order.
struct TSizeLog : QObject {
    QList<QSize> Sizes;
    explicit TSizeLog(QWidget* w) : FWidget(w) { w->installEventFilter(this); }
    ~TSizeLog() override { FWidget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) Sizes << FWidget->size();
        return false;
    }
    std::string Text() const { return Join(Sizes); }
    static std::string Join(const QList<QSize>& sizes) {
        QStringList out;
        for (const QSize& s : sizes) out << QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
        return out.join(QStringLiteral(", ")).toStdString();
    }

private:
    QWidget* FWidget;
};

// Takes the keyboard from every window of the program, as a compositor does
// while the person drags a window's frame or sizes it by its keys: a window
// of the program's own that had it goes.
void KeyboardToTheCompositor()
{
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    for (int i = 0; i < 50 && QGuiApplication::focusWindow() != &other; ++i) PumpFor(20);
    other.destroy();
    PumpFor(50);
}

// One configure naming a normal size smaller than the form in one direction
// at least (a half-screen tile, a fit into the screen): the window answers it
// once, at the form's size where the form fits the screen (the offscreen
// platform's, 800 x 800) and the size named is smaller, and keeps that;
// nothing resizes it afterwards. Where the form does not fit, the size named
// stands, whoever chose it (a tile, the compositor's fit, the person's
// resize): the compositor placed the window by it, at a place the program is
// not told, and a larger answer would reach past the screen's edge. The
// first case is mutter's left half of a 1024x600 screen (512x600 less the
// frame the toolkit draws, 6 x 33) given Set Communication (312x576); the
// compositor names none below the smallest size it was told (three quarters
// of the screen).
TEST(CompositorSizeKeeperTest, ASizeSmallerInOneDirectionIsAnsweredOnceAndKept)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableSize(), QSize(800, 800));
    // 0 in an answer: the room the screen has for the window that way.
    const struct {
        const char* Name;
        QSize Own, Named, Answer;
        bool ByThePerson;
    } kCases[] = {
        {"lower than the form, wider", {312, 576}, {506, 567}, {506, 576}, false},
        {"narrower than the form, taller", {600, 400}, {512, 700}, {600, 700}, false},
        {"lower than the screen, the form taller than it", {312, 900}, {794, 767}, {794, 767}, false},
        {"a tile narrower than the screen, the form wider", {1141, 337}, {394, 767}, {394, 767}, false},
        {"a tile lower than the form, the form wider than the screen", {1141, 337}, {794, 280}, {794, 337}, false},
        {"a tenth smaller than the screen each way, the form larger", {1141, 900}, {715, 715}, {715, 715}, false},
        {"the screen's room, the form larger", {1141, 900}, {0, 0}, {0, 0}, false},
        {"the person's size, the form larger", {1141, 900}, {700, 650}, {700, 650}, true},
        {"the person's size, the form wider, lower than the screen", {1141, 337}, {700, 300}, {700, 337}, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        QWidget w;
        ASSERT_TRUE(ShowActive(w, c.Own));
        auto keeper = std::make_unique<CompositorSizeKeeper>(&w);
        const QSize room = QGuiApplication::primaryScreen()->availableSize().shrunkBy(w.windowHandle()->frameMargins());
        const auto inRoom = [&](const QSize& s) {
            return QSize(s.width() ? s.width() : room.width(), s.height() ? s.height() : room.height());
        };
        const QSize named = inRoom(c.Named), answer = inRoom(c.Answer);
        if (c.ByThePerson) {
            KeyboardToTheCompositor();
            ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
        }
        TSizeLog log(&w);
        w.windowHandle()->resize(named);
        PumpFor(4000);
        // No answer where the size named stands.
        const QList<QSize> through = answer == named ? QList<QSize>{named} : QList<QSize>{named, answer};
        EXPECT_EQ(log.Text(), TSizeLog::Join(through)) << "the sizes the window went through";
        EXPECT_EQ(TSizeLog::Join({w.size()}), TSizeLog::Join({answer})) << "the window's size at the end";
    }
}

// A window of fixed size tells the compositor a smallest size no larger
// than three quarters of its screen (800 x 800 here) in either direction,
// so that whatever area the compositor maximises it into, or a kiosk gives
// it, is taken as named; a form that fits that keeps its own size there.
TEST(CompositorSizeKeeperTest, TheSmallestSizeToldIsNoLargerThanMostOfTheScreen)
{
    const struct {
        const char* Name;
        QSize Own, Least;
    } kCases[] = {
        {"a dialog", {400, 300}, {400, 300}},
        {"wider than the screen", {1141, 337}, {600, 337}},
        {"taller than the screen", {312, 900}, {312, 600}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        QWidget w;
        ASSERT_TRUE(ShowActive(w, c.Own));
        auto keeper = std::make_unique<CompositorSizeKeeper>(&w);
        EXPECT_EQ(TSizeLog::Join({w.minimumSize()}), TSizeLog::Join({c.Least})) << "the widget's smallest size";
        EXPECT_EQ(TSizeLog::Join({w.windowHandle()->minimumSize()}), TSizeLog::Join({c.Least}))
            << "the window's smallest size";
    }
}

} // namespace
