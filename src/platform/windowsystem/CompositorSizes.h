#pragma once
// How a top-level window's size meets its screen. Two rules, each where the
// platform needs it:
// - On every platform a window whose frame does not fit the work area of its
//   screen in a direction shows within it: at the work area's size less its
//   frame in that direction (the form's own scroll bars reach the rest), and
//   on X11 at a place within the work area (`WithinWorkArea`). A window that
//   fits keeps the size and place it was given.
// - On Wayland a window whose size is fixed keeps its own size through the
//   sizes the compositor names (`CompositorSizeKeeper`): what the compositor
//   learns of its smallest size, the way back from a maximised or full-screen
//   state, and its answer to a normal size smaller than the form.
// Nothing of the second acts on other platforms.
#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;
class QWindow;

// The place and size the top-level window `w` shows at, asked for at
// `asked` (its client area, in screen coordinates): within the work area of
// the screen it is on (QScreen::availableGeometry), its frame taken as the
// window system tells it or, before it tells it, as the window system told
// it for a window of the same kind before (`fixedSize`: one without a
// sizing border, which X11 managers frame without a grip), else for one of
// the other kind, else as `frame` (none on an X server without a window
// manager). A direction in
// which the window with its frame is larger than the work area takes the
// work area's size less the frame (on Wayland, once shown, the size it
// stands at there if smaller: the compositor placed it by that size); such
// a window is then also moved within
// the work area, and so is one `resized` (a size the program changes) whose
// place at its new size leaves the work area, except on Wayland, where the
// compositor places top-level windows; so is, on X11, one asked for at a
// place that keeps it within the work area by `frame` (the frame the form
// reckons itself), which the window system's frame may not. Any other
// window is answered as asked (a form the program moves partly off the
// screen stays there).
QRect WithinWorkArea(const QWidget* w, const QRect& asked, const QMargins& frame, bool resized = false,
                     bool fixedSize = false);

// Whether the window system has told the top-level window `w` its own frame
// (on an X server where no window manager runs it has none to tell; on
// Wayland once the window has shown, the frame the toolkit draws or none
// where the compositor draws it).
bool OwnFrameKnown(const QWidget* w);

// On Wayland: the top-level window takes the sizes the compositor gives it
// within its smallest size (it has no largest), and one whose size is fixed
// asks to be normal again when maximised or made full screen and, while
// normal, is never left smaller than itself in a direction in which it fits
// its screen; in one in which it does not, it takes the size the compositor
// names, but for the way back from a maximise or full screen, which comes
// back to the size it had before. Form windows get it from their first
// showing on; the toolkit's message boxes too. Nothing on other platforms.
void FollowCompositorSizes(QWidget* window);

// A few tries at something a compositor may answer with the same thing
// again: a compositor that keeps every window maximised (a kiosk such as
// cage) is asked a few times only. A spell of tries ends once none was
// needed for a while, or when the compositor names something else (`named`,
// the size it named: each step of a resize by keys is a new size, however
// quickly they come, and is answered; only the same size named again and
// again is a compositor that does not listen).
class BoundedTries {
public:
    bool Take(const QSize& named = QSize());

private:
    static constexpr int kMax = 6;
    static constexpr qint64 kSpellEndsAfterMs = 1000;
    int FCount = 0;
    QSize FNamed;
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
// they were set) keeps that size as its own by these rules:
// - its smallest size is its own size, but no more than three quarters of
//   its screen's work area in either direction: whatever the compositor
//   names (its maximised area is the screen less its panels, a kiosk's size
//   is the screen's) the toolkit answers at exactly that size, and a form
//   larger than the screen is fitted, tiled or maximised into it by the
//   compositor;
// - maximised or full screen (by the caption the toolkit draws or by the
//   compositor's own binding), it asks to be normal again; the toolkit gives
//   it its normal size back once the compositor agrees. Until the window is
//   back nothing else changes its size (a size pushed before the compositor
//   agreed would be one it refuses);
// - normal at a size smaller than its own in a direction in which the window
//   with its frame fits the work area (a tile lower or narrower than the
//   form, a compositor that proposes one all the same), it answers at once
//   at its own size there, the size named in the other direction, and keeps
//   that. In a direction in which it does not fit, the compositor placed
//   the window by the size it showed at (kwin centres a form wider than the
//   output by its fitted width), at a place the program is not told: a size
//   named there stands (a fit, a tile, the person's resize), the form's own
//   bars reaching the rest, and the window grows no larger there when it
//   first shows; only on the way back from a maximise or full screen does
//   it answer at the size it had before it went away (else the room the
//   work area has for it) where the size named is smaller: mutter gives a
//   window it maximised back a tenth smaller than the screen each way;
// - a dialog (a window kept over another) normal at the whole of the
//   screen (a kiosk's size for a dialog it leaves normal: it centres the
//   window by the size it first showed at and places it no more) answers at
//   its own size within the screen, so it stays where the kiosk centred it
//   (a dialog that takes any size answers so too, at the size the program
//   asked for);
// - normal at any other size no smaller than that (a tiling layout, a drag
//   of the frame the toolkit draws, a resize by keys), it keeps the size the
//   compositor gave, the form at its top left, its colour around it.
// Whatever the compositor proposes, the window answers once and then stands
// still until the compositor proposes something new: nothing here resizes
// it later on its own (a timer that did would be answered by the compositor
// with the same proposal again, the window going back and forth).
class CompositorSizeKeeper : public QObject {
public:
    explicit CompositorSizeKeeper(QWidget* w);
    // The toolkit window may be made anew (new window flags): watch the one
    // there is now.
    void Watch();
    // A fixed size the widget was given (equal smallest and largest sizes)
    // becomes the window's own size.
    void TakeFixedSize();
    // The window's own size; it has no largest.
    void Keep(const QSize& own);
    // The window takes any size: it has none of its own; the program asked
    // for `asked`.
    void Sizable(const QSize& asked);
    // Between a maximised or full-screen state and the compositor's
    // agreement to the normal state.
    bool Away() const { return FAway; }
    // Shown (exposed) since it was last hidden: its frame is known.
    bool Shown() const { return FShown; }
    // Called when the window is back in the normal state after being away.
    std::function<void()> OnBack;

protected:
    bool eventFilter(QObject*, QEvent* e) override;

private:
    static bool Large(Qt::WindowStates s) { return s & (Qt::WindowMaximized | Qt::WindowFullScreen); }
    QSize Least() const;
    QSize Kept(bool back) const;
    bool Smaller(const QSize& s, bool back) const;
    bool WholeScreen(const QSize& s) const;
    QSize WithinScreen() const;
    bool Back() const;
    void StateChanged(Qt::WindowState state);
    void AskNormal();
    void EndAway();
    void AnswerAtOwnSize(const QSize& named, bool back);
    void FitShownWindow();
    void TellGeometryAgain();

    QWidget* FWidget;
    QPointer<QWindow> FWatched;
    // The window's own size; none for a window that takes any size.
    QSize FOwn;
    // The size the program asked for a window that takes any size.
    QSize FAsked;
    // The size the window had while maximised or full screen.
    QSize FLarge;
    // The size the window last had while shown normal, not away.
    QSize FNormal;
    bool FAway = false;
    bool FAskQueued = false;
    bool FAnswering = false;
    bool FFitQueued = false;
    // Exposed since it was last hidden (FitShownWindow ran for this showing).
    bool FShown = false;
    // Shown but counted unexposed by the toolkit since the last expose.
    bool FUnexposed = false;
    BoundedTries FNormalAsks, FSmallerAnswers;
};

// The keeper of a window FollowCompositorSizes watches; none for others.
CompositorSizeKeeper* KeeperOf(const QWidget* w);
