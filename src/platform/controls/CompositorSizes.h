#pragma once
// The sizes a Wayland compositor gives a top-level window, and how a window
// whose size is fixed keeps its own through them: what the compositor learns
// of its smallest size, the bound the toolkit answers a configure within, the
// way back from a maximised or full-screen state and from a size the
// compositor chose. Nothing here acts on other platforms.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>

class QWidget;
class QWindow;

// On Wayland: the top-level window takes every size the compositor gives it
// (its smallest and largest sizes stay with the widget), and one whose size
// is fixed asks to be normal again when maximised or made full screen and
// is never left smaller than itself while normal. Form windows get it when
// shown; the toolkit's message boxes too. Nothing on other platforms.
void FollowCompositorSizes(QWidget* window);

// A few tries at something a compositor may answer with the same thing
// again: a compositor that keeps every window maximised (a kiosk such as
// cage) is asked a few times only. A spell of tries ends once none was
// needed for a while.
class BoundedTries {
public:
    bool Take();

private:
    static constexpr int kMax = 6;
    static constexpr qint64 kSpellEndsAfterMs = 1000;
    int FCount = 0;
    QElapsedTimer FLast;
};

// On Wayland every configure the compositor sends names the window's state
// and size, and a maximised or full-screen window must show exactly that size
// (weston ends a client that answers with another one). The toolkit takes the
// size, bounded by the window's smallest and largest sizes, and answers the
// configure before the program hears of it; the same smallest size is what
// the compositor learns (xdg_toplevel's min size). So a top-level window has
// no largest size here, and a window whose size is fixed (a form without a
// sizing border, a message box: equal smallest and largest sizes, however
// they were set) keeps that size as its own:
// - the compositor learns it as the window's smallest size, so it neither
//   fits the window into a smaller screen as it opens nor tiles, sizes or
//   maximises it smaller; a window larger than the screen stands past the
//   screen's edge, and the compositor moves it to show the rest, as an X11
//   window manager does;
// - while the toolkit applies a configure to the window, the bound of the
//   window, when larger than most of its screen, comes down
//   (`TConfigureBounds`), so that a maximise or full screen the compositor
//   imposes into a smaller area (weston's own bindings, a kiosk) is answered
//   at exactly the size it names; it is back before the window draws (its
//   expose, in the same call), so the compositor hears the window's own
//   size with every picture. The bound of the program's other windows stays
//   as it is: the compositor hears nothing new of them;
// - maximised or full screen (by the caption the toolkit draws or by the
//   compositor's own binding), it asks to be normal again; the toolkit gives
//   it its normal size back once the compositor agrees. Until the window is
//   back nothing else changes its size (a size pushed before the compositor
//   agreed would be one it refuses);
// - normal at a size smaller than its own in either direction (a tile lower
//   or narrower than the form, a compositor that proposes one all the
//   same), it answers at once at its own size, no smaller than the size
//   named in the other direction, and keeps that;
// - normal at a size no smaller than its own (a tiling layout, a drag of the
//   frame the toolkit draws, a resize by keys), it keeps the size the
//   compositor gave, the form whole at its top left, its colour around it.
// Whatever the compositor proposes, the window answers once and then stands
// still until the compositor proposes something new: nothing here resizes
// it later on its own (a timer that did would be answered by the compositor
// with the same proposal again, the window going back and forth).
class CompositorSizeKeeper : public QObject {
public:
    explicit CompositorSizeKeeper(QWidget* w);
    ~CompositorSizeKeeper() override;
    // The toolkit window may be made anew (new window flags): watch the one
    // there is now.
    void Watch();
    // A fixed size the widget was given (equal smallest and largest sizes)
    // becomes the window's own size.
    void TakeFixedSize();
    // The window's own size, which is its smallest too; it has no largest.
    void Keep(const QSize& own);
    // The window takes any size: it has none of its own.
    void Sizable();
    // Between a maximised or full-screen state and the compositor's
    // agreement to the normal state.
    bool Away() const { return FAway; }
    // Called when the window is back in the normal state after being away.
    std::function<void()> OnBack;

    // The bound the toolkit answers a configure within, lowered while it
    // applies one (`TConfigureBounds`); whether it was lowered.
    bool LowerBound();
    void RestoreBound();
    // Called once the window was shown: its first configure is to come.
    void Shown();
    // Whether `platformWindow` is the toolkit's platform window of the
    // window watched (QWindow::handle()).
    bool Owns(const void* platformWindow) const;

protected:
    bool eventFilter(QObject*, QEvent* e) override;

private:
    static bool Large(Qt::WindowStates s) { return s & (Qt::WindowMaximized | Qt::WindowFullScreen); }
    bool Smaller(const QSize& s) const { return s.width() < FOwn.width() || s.height() < FOwn.height(); }
    QSize Least(const QSize& own) const;
    bool Back() const;
    void StateChanged(Qt::WindowState state);
    void AskNormal();
    void EndAway();
    void AnswerAtOwnSize(const QSize& named);

    QWidget* FWidget;
    QPointer<QWindow> FWatched;
    // The window's own size; none for a window that takes any size.
    QSize FOwn;
    // The size the window had while maximised or full screen.
    QSize FLarge;
    bool FAway = false;
    bool FAskQueued = false;
    bool FAnswering = false;
    bool FLowered = false;
    BoundedTries FNormalAsks, FSmallerAnswers;
};

// The keeper of a window FollowCompositorSizes watches; none for others.
CompositorSizeKeeper* KeeperOf(const QWidget* w);
