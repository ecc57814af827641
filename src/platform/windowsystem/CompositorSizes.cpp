// What the window system says of a top-level window's room: the screen's
// work area, the frame its window manager or compositor puts round it (as
// the toolkit window's frame margins tell it; none where no X11 window
// manager runs, X11Server.h), and on Wayland the sizes the compositor's
// configures name, heard as the toolkit window's resizes.
#include "platform/windowsystem/CompositorSizes.h"

#include "platform/windowsystem/X11Server.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>
#include <algorithm>

namespace {
using WindowSystem::OnWayland;
using WindowSystem::OnX11;

// The screen a window at `r` (screen coordinates) shows on: the one under
// its middle, else the widget's own, else the primary one. None headless:
// the offscreen platform's screen is made up.
QScreen* ScreenOf(const QWidget* w, const QRect& r) {
    if (WindowSystem::Offscreen()) return nullptr;
    if (QScreen* s = QGuiApplication::screenAt(r.center())) return s;
    if (QScreen* s = w ? w->screen() : nullptr) return s;
    return QGuiApplication::primaryScreen();
}

// The frame around the window's client area: the window system's once it
// told it (an X11 manager's frame, the caption the toolkit draws on
// Wayland), else the one it told for a window of the same kind before (one
// of a fixed size, or one with a sizing border), else for one of the other
// kind, else `guess`. The kinds are kept apart because X11 managers frame
// them differently: fluxbox and openbox give a sizable window a grip along
// its foot that a fixed-size one lacks (fluxbox 1,20,1,4 against 1,20,1,1),
// and fluxbox tells no frame before it framed the window.
QMargins FrameOf(const QWidget* w, const QMargins& guess, bool fixedSize = false) {
    static QMargins told[2];
    const QWindow* win = w ? w->windowHandle() : nullptr;
    const QMargins m = win ? win->frameMargins() : QMargins();
    if (!m.isNull()) told[fixedSize] = m;
    if (!m.isNull()) return m;
    if (!told[fixedSize].isNull()) return told[fixedSize];
    return !told[!fixedSize].isNull() ? told[!fixedSize] : guess;
}

// The frame a window is fitted into its work area by: FrameOf's, except on
// an X server where no window manager runs, which frames no window, and on
// Wayland once the window has shown: its own then, none included (a
// compositor that draws the frame itself, kwin, tells the toolkit none; a
// frame told for another window, or the caption the form reckons, is not
// this window's).
QMargins FitFrame(const QWidget* w, const QMargins& guess, bool fixedSize) {
    if (OnX11() && !X11WindowManagerRuns()) return QMargins();
    if (OnWayland() && OwnFrameKnown(w)) return w->windowHandle()->frameMargins();
    return FrameOf(w, guess, fixedSize);
}

// The largest client area a window with the frame `m` has within `work`.
QSize Room(const QRect& work, const QMargins& m) {
    return QSize(std::max(1, work.width() - m.left() - m.right()), std::max(1, work.height() - m.top() - m.bottom()));
}
}  // namespace

namespace {
// The place of a window of `size` with the frame `m` within `work`, as near
// `at` as it can be; a work area smaller than the frame itself keeps the
// window's frame at its top left.
QPoint Inside(const QRect& work, const QMargins& m, const QPoint& at, const QSize& size) {
    const int left = work.left() + m.left(), top = work.top() + m.top();
    const int x = std::clamp(at.x(), left, std::max(left, work.right() + 1 - m.right() - size.width()));
    const int y = std::clamp(at.y(), top, std::max(top, work.bottom() + 1 - m.bottom() - size.height()));
    return QPoint(x, y);
}
}  // namespace

QRect WithinWorkArea(const QWidget* w, const QRect& asked, const QMargins& frame, bool resized, bool fixedSize) {
    const QScreen* screen = ScreenOf(w, asked);
    if (!screen) return asked;
    const QRect work = screen->availableGeometry();
    const QMargins m = FitFrame(w, frame, fixedSize);
    const QSize room = Room(work, m);
    QSize size = asked.size().boundedTo(room);
    // On Wayland a shown window that does not fit in a direction keeps the
    // size it stands at there: the compositor placed it by that size, at a
    // place the program is not told (kwin centres the KNX editor, 1018 wide,
    // at x 3 of a 1024-wide output; at the room's 1024 it would reach past
    // the edge).
    if (OnWayland() && w->isVisible() && OwnFrameKnown(w)) {
        if (asked.width() > room.width()) size.setWidth(std::min(w->width(), room.width()));
        if (asked.height() > room.height()) size.setHeight(std::min(w->height(), room.height()));
    }
    // A place within the work area by the frame the program reckons (`frame`:
    // a form put at the top of the screen, kept inside it by its own caption)
    // is within it by the window system's frame too, which may be another
    // (openbox's title bar is lower than the form's caption: a form at the
    // top of a screen barely higher than it would reach below the screen).
    const bool meantWithin = !OnWayland() && Inside(work, frame, asked.topLeft(), asked.size()) == asked.topLeft();
    if (size == asked.size() && (!(resized || meantWithin) || work.contains(asked.marginsAdded(m)))) return asked;
    if (OnWayland()) return QRect(asked.topLeft(), size);
    return QRect(Inside(work, m, asked.topLeft(), size), size);
}

bool OwnFrameKnown(const QWidget* w) {
    const QWindow* win = w ? w->windowHandle() : nullptr;
    if (OnWayland()) {
        const CompositorSizeKeeper* k = KeeperOf(w);
        return win && k && k->Shown();
    }
    return (OnX11() && !X11WindowManagerRuns()) || (win && !win->frameMargins().isNull());
}

bool BoundedTries::Take(const QSize& named) {
    if ((FLast.isValid() && FLast.elapsed() > kSpellEndsAfterMs) || named != FNamed) FCount = 0;
    FNamed = named;
    if (FCount >= kMax) return false;
    ++FCount;
    FLast.start();
    return true;
}

CompositorSizeKeeper::CompositorSizeKeeper(QWidget* w) : QObject(w), FWidget(w) {
    w->installEventFilter(this);
    TakeFixedSize();
    Watch();
}

void CompositorSizeKeeper::Watch() {
    QWindow* win = FWidget->windowHandle();
    if (!win || win == FWatched) return;
    if (FWatched) {
        disconnect(FWatched, nullptr, this, nullptr);
        FWatched->removeEventFilter(this);
    }
    FWatched = win;
    FShown = false;
    connect(win, &QWindow::windowStateChanged, this, &CompositorSizeKeeper::StateChanged);
    win->installEventFilter(this);
}

// Shown, the window knows its frame (the caption the toolkit draws, or none
// where the compositor draws the frame itself), which the size it was given
// within the screen could only guess: a normal window larger than the
// screen's work area then comes within it, and at its first showing since it
// showed last a window of a size of its own that was fitted smaller by a
// larger guess than its frame comes back to its own size where it fits
// (Set Communication, 312 x 576, fitted to 571 rows of a 600-row output by
// the caption the form reckons, under kwin, which tells no frame). Where it
// does not fit it grows no larger: the compositor has placed it by the size
// it showed at (kwin centres the KNX editor, 1018 wide, at x 3 of a
// 1024-wide output; at 1024 it would reach past the edge).
void CompositorSizeKeeper::FitShownWindow() {
    FFitQueued = false;
    const bool showing = !FShown;
    FShown = true;
    const QScreen* screen = FWidget->screen();
    if (!screen || !FWatched || FAway || Large(FWatched->windowStates())) return;
    const QSize room = Room(screen->availableGeometry(), FWatched->frameMargins());
    QSize within = FWidget->size();
    if (showing && FOwn.isValid()) within = within.expandedTo(FOwn.boundedTo(room).boundedTo(Kept(false)));
    within = within.boundedTo(room);
    if (within != FWidget->size()) FWidget->resize(within);
    FNormal = FWidget->size();
}

void CompositorSizeKeeper::TakeFixedSize() {
    if (FWidget->minimumSize() == FWidget->maximumSize()) Keep(FWidget->minimumSize());
}

void CompositorSizeKeeper::Keep(const QSize& own) {
    FOwn = own;
    const QSize least = Least();
    if (FWidget->minimumSize() != least) FWidget->setMinimumSize(least);
    if (FWidget->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        FWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The widget hands its smallest size to its window only when it changes.
    if (QWindow* win = FWidget->windowHandle(); win && win->minimumSize() != least) win->setMinimumSize(least);
}

void CompositorSizeKeeper::Sizable(const QSize& asked) {
    FOwn = QSize();
    FAsked = asked;
    FWidget->setMinimumSize(0, 0);
    FWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The smallest size the compositor learns: the window's own, but no more
// than three quarters of its screen's work area (a maximised area is the
// screen less the compositor's panels, which the program is not told).
QSize CompositorSizeKeeper::Least() const {
    const QScreen* screen = FWidget->screen();
    if (!screen) return FOwn;
    const QSize room = screen->availableSize();
    return FOwn.boundedTo(QSize(room.width() * 3 / 4, room.height() * 3 / 4));
}

// What a normal size is never left below: the window's own size in each
// direction in which the window with its frame fits its screen's work area.
// In one in which it does not, the compositor placed the window by the size
// it showed at, at a place the program is not told (kwin stands the KNX
// editor, fitted 1018 wide, at x 3 of a 1024-wide output): a size named
// there stands (a fit, a tile, the person's resize), but for the way back
// from a maximise or full screen (`back`), which comes back to the size the
// window had before it went away (mutter gives it back a tenth smaller each
// way), else to the room the work area has for it. Nothing while the window
// is hidden: the size the program gives it within the screen, its frame
// guessed, stands (the caption the toolkit draws is known once it shows).
QSize CompositorSizeKeeper::Kept(bool back) const {
    const QScreen* screen = FWidget->screen();
    if (!FWidget->isVisible()) return QSize(0, 0);
    if (!screen || !FOwn.isValid()) return FOwn;
    const QSize room = Room(screen->availableGeometry(), FrameOf(FWidget, QMargins()));
    const QSize before = FNormal.isValid() ? FNormal.boundedTo(room) : room;
    const QSize beyond = back ? before : QSize(0, 0);
    return QSize(FOwn.width() <= room.width() ? FOwn.width() : beyond.width(),
                 FOwn.height() <= room.height() ? FOwn.height() : beyond.height());
}

bool CompositorSizeKeeper::Smaller(const QSize& s, bool back) const {
    const QSize kept = Kept(back);
    return s.width() < kept.width() || s.height() < kept.height();
}

// Whether `s` is the whole of the screen's work area (less the window's
// frame) named a dialog (a window kept over another): what a kiosk names a
// dialog it leaves normal, which it centres by the size the window first
// showed at and does not place again.
bool CompositorSizeKeeper::WholeScreen(const QSize& s) const {
    const QScreen* screen = FWidget->screen();
    if (!screen || !FOwn.isValid() || !FWatched || !FWatched->transientParent()) return false;
    const QSize room = Room(screen->availableGeometry(), FrameOf(FWidget, QMargins()));
    return s.width() >= room.width() && s.height() >= room.height() && s != FOwn.boundedTo(room);
}

// The window's own size within its screen's work area.
QSize CompositorSizeKeeper::WithinScreen() const {
    const QScreen* screen = FWidget->screen();
    if (!screen) return FOwn;
    return FOwn.boundedTo(Room(screen->availableGeometry(), FrameOf(FWidget, QMargins())));
}

// The toolkit tells the compositor the window's geometry as it applies a
// configure only while it counts the window as exposed, and it counts it
// unexposed while the compositor is slow to answer the window's last frame
// (a busy machine): a size applied then would never reach the compositor,
// which would go on showing the window at the size before (the maximised
// size on the way back from a maximise). The geometry is told again when
// the window is exposed again, before the toolkit draws and commits it.
void CompositorSizeKeeper::TellGeometryAgain() {
    if (QPlatformWindow* p = FWatched ? FWatched->handle() : nullptr) p->setGeometry(p->geometry());
}

bool CompositorSizeKeeper::eventFilter(QObject* o, QEvent* e) {
    if (o != FWidget) {
        if (o == FWatched && e->type() == QEvent::Expose) {
            if (!FWatched->isExposed()) {
                FUnexposed = FWatched->isVisible();
            } else if (FUnexposed) {
                FUnexposed = false;
                TellGeometryAgain();
            }
        }
        // After the toolkit is done drawing the window.
        if (o == FWatched && e->type() == QEvent::Expose && FWatched->isExposed() && !FFitQueued) {
            FFitQueued = true;
            QTimer::singleShot(0, this, [this] { FitShownWindow(); });
        }
        return false;
    }
    // Hidden: its next showing is fitted by its frame again once shown.
    if (e->type() == QEvent::Hide) {
        FShown = false;
        FNormal = QSize();
    }
    // The toolkit's message box fixes its size itself when it lays out.
    TakeFixedSize();
    if (e->type() != QEvent::Resize || !FWatched || FAnswering) return false;
    // A dialog that takes any size takes the whole screen a kiosk names as
    // the size the program asked for, within the screen (the kiosk centred
    // it by that size).
    if (!FOwn.isValid()) {
        if (FAsked.isValid() && FWatched->transientParent() && !Large(FWatched->windowStates()) &&
            FWidget->isVisible()) {
            const QScreen* screen = FWidget->screen();
            const QSize room = screen ? Room(screen->availableGeometry(), FrameOf(FWidget, QMargins())) : QSize();
            const QSize size = FWidget->size(), within = FAsked.boundedTo(room);
            if (screen && size.width() >= room.width() && size.height() >= room.height() && size != within &&
                FSmallerAnswers.Take(size)) {
                FAnswering = true;
                FWidget->resize(within);
                FAnswering = false;
            }
        }
        return false;
    }
    const QSize size = FWidget->size();
    if (Large(FWatched->windowStates())) {
        FLarge = size;
        return false;
    }
    // The first normal size after a maximise or full screen.
    const bool back = FAway && Back();
    if (back) EndAway();
    // A normal size no smaller than what the window keeps (a tile, a drag of
    // the frame, a resize by keys, a kiosk's screen) is the compositor's to
    // give: the window keeps it, the form at its top left, until the
    // compositor names another.
    if (!FAway && (Smaller(size, back) || WholeScreen(size))) AnswerAtOwnSize(size, back);
    if (!FAway && FShown) FNormal = FWidget->size();
    return false;
}

// Normal in the compositor's eyes too: the toolkit's state says normal as
// soon as it asked, but the window keeps the size it was given while
// maximised or full screen until the compositor agrees.
bool CompositorSizeKeeper::Back() const { return !Large(FWatched->windowStates()) && FWidget->size() != FLarge; }

// The toolkit reports a state as soon as it asks the compositor for it (the
// caption's maximise box) and again when the compositor puts the window in
// it (its own bindings): either way the window asks to be normal again, once
// the toolkit is done with the state.
void CompositorSizeKeeper::StateChanged(Qt::WindowState state) {
    if (!FOwn.isValid() || !Large(state)) return;
    FAway = true;
    if (FAskQueued) return;
    FAskQueued = true;
    QTimer::singleShot(0, this, [this] { AskNormal(); });
}

// A compositor may take no notice of the request (weston, before the window
// has shown itself at the size it gave): the window asks again a little
// later while the compositor has not agreed.
void CompositorSizeKeeper::AskNormal() {
    FAskQueued = false;
    if (!FWatched || !FAway) return;
    if (Back()) {
        EndAway();
        if (Smaller(FWidget->size(), true) || WholeScreen(FWidget->size())) AnswerAtOwnSize(FWidget->size(), true);
        FNormal = FWidget->size();
        return;
    }
    // Asked too often in this spell: the window keeps the compositor's size,
    // its content at the top left.
    if (!FNormalAsks.Take()) return;
    FWatched->setWindowStates(Qt::WindowNoState);
    FAskQueued = true;
    QTimer::singleShot(150, this, [this] { AskNormal(); });
}

void CompositorSizeKeeper::EndAway() {
    FAway = false;
    FLarge = QSize();
    if (OnBack)
        QTimer::singleShot(0, this, [this] {
            if (OnBack && !FAway) OnBack();
        });
}

// A normal size smaller than what the window keeps is answered at once,
// before the window shows anything at it: the kept size where the size named
// is smaller, the size named elsewhere, and the window keeps that. The whole
// screen is answered at the window's own size within the screen. A
// compositor that names the same such size again and again is answered a few
// times in a spell only; every new size it names is answered (a resize by
// keys names a smaller one at each key, and its end may come within a second
// of the last).
void CompositorSizeKeeper::AnswerAtOwnSize(const QSize& named, bool back) {
    if (!FSmallerAnswers.Take(named)) return;
    FAnswering = true;
    FWidget->resize(WholeScreen(named) ? WithinScreen() : named.expandedTo(Kept(back)));
    FAnswering = false;
}

CompositorSizeKeeper* KeeperOf(const QWidget* w) {
    if (w)
        for (QObject* c : w->children())
            if (auto* k = dynamic_cast<CompositorSizeKeeper*>(c)) return k;
    return nullptr;
}

void FollowCompositorSizes(QWidget* w) {
    if (!w || !OnWayland()) return;
    w->winId();
    if (CompositorSizeKeeper* k = KeeperOf(w)) k->Watch();
    else new CompositorSizeKeeper(w);
}
