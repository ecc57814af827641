#include "platform/controls/CompositorSizes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The toolkit's Wayland plug-in applies a configure the compositor sent in a
// call it queues on its own window object (every configure after the
// window's first), sizing the window within its smallest size there and then.
// While such a call runs, the kept windows larger than most of their screen
// have their bound lowered, so that a maximised or full-screen size smaller
// than the form is taken exactly; the bound is back when the window that
// applied the configure is exposed (the plug-in answers the configure, then
// has the window draw within the same call, at the new size or the old one),
// and for the others right after the call, so the compositor goes on hearing
// the form's own size as the window's smallest with every picture (the
// plug-in hands each change of the bound over at once, with a commit that
// brings no new picture). Other calls
// the plug-in queues there (a frame done) change no size: the bound comes and
// goes around them alike. The call is made here, so application-wide filters
// installed before this one do not see it (none watches the plug-in's
// calls).
class TConfigureBounds : public QObject {
public:
    // Watches the application's calls from the first kept window on.
    static void Add(CompositorSizeKeeper* k) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        if (!gBounds) {
            gBounds = new TConfigureBounds();
            gBounds->setParent(app);
            app->installEventFilter(gBounds);
        }
        if (!gBounds->FKeepers.contains(k)) gBounds->FKeepers << k;
    }
    static void Remove(CompositorSizeKeeper* k) {
        if (gBounds) gBounds->FKeepers.removeAll(k);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::MetaCall || FInside || FKeepers.isEmpty() ||
            !o->inherits("QtWaylandClient::QWaylandWindow"))
            return false;
        QList<QPointer<CompositorSizeKeeper>> lowered;
        for (CompositorSizeKeeper* k : FKeepers)
            if (k->LowerBound()) lowered << k;
        if (lowered.isEmpty()) return false;
        FInside = true;
        o->event(e);
        FInside = false;
        for (CompositorSizeKeeper* k : lowered)
            if (k) k->RestoreBound();
        return true;
    }

private:
    static inline QPointer<TConfigureBounds> gBounds;
    QList<CompositorSizeKeeper*> FKeepers;
    bool FInside = false;
};
}  // namespace

bool BoundedTries::Take() {
    if (FLast.isValid() && FLast.elapsed() > kSpellEndsAfterMs) FCount = 0;
    if (FCount >= kMax) return false;
    ++FCount;
    FLast.start();
    return true;
}

CompositorSizeKeeper::CompositorSizeKeeper(QWidget* w) : QObject(w), FWidget(w) {
    w->installEventFilter(this);
    FSettle.setSingleShot(true);
    FSettle.setInterval(kSettleMs);
    connect(&FSettle, &QTimer::timeout, this, &CompositorSizeKeeper::BackToOwnSize);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && FWaitsForKeyboard) Settle();
        });
    TConfigureBounds::Add(this);
    TakeFixedSize();
    Watch();
}

CompositorSizeKeeper::~CompositorSizeKeeper() { TConfigureBounds::Remove(this); }

void CompositorSizeKeeper::Watch() {
    QWindow* win = FWidget->windowHandle();
    if (!win || win == FWatched) return;
    if (FWatched) {
        disconnect(FWatched, nullptr, this, nullptr);
        FWatched->removeEventFilter(this);
    }
    FWatched = win;
    FLowered = false;
    connect(win, &QWindow::windowStateChanged, this, &CompositorSizeKeeper::StateChanged);
    win->installEventFilter(this);
}

void CompositorSizeKeeper::TakeFixedSize() {
    if (FWidget->minimumSize() == FWidget->maximumSize()) Keep(FWidget->minimumSize());
}

void CompositorSizeKeeper::Keep(const QSize& own) {
    FOwn = own;
    if (FWidget->minimumSize() != own) FWidget->setMinimumSize(own);
    if (FWidget->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        FWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The widget hands its smallest size to its window only when it changes.
    if (QWindow* win = FWidget->windowHandle(); win && !FLowered && win->minimumSize() != own)
        win->setMinimumSize(own);
}

void CompositorSizeKeeper::Sizable() {
    FOwn = QSize();
    FWidget->setMinimumSize(0, 0);
    FWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The bound a maximise or full screen into a smaller area is taken within:
// the window's own size, but no more than three quarters of its screen (a
// maximised area is the screen less the compositor's panels).
QSize CompositorSizeKeeper::Least(const QSize& own) const {
    const QScreen* screen = FWidget->screen();
    if (!screen) return own;
    const QSize room = screen->availableSize();
    return own.boundedTo(QSize(room.width() * 3 / 4, room.height() * 3 / 4));
}

// The window has just made itself known to the compositor (its first
// commit, which names the form's own size as its smallest, is out): the
// compositor's first configure, which the toolkit's plug-in applies as it
// reads it, before the window is exposed and outside any call the filter
// sees, may be a full screen or maximise into a smaller area (a kiosk). The
// bound stays lowered until the window is exposed, before it draws.
void CompositorSizeKeeper::Shown() {
    if (FWatched && !FWatched->isExposed()) LowerBound();
}

bool CompositorSizeKeeper::LowerBound() {
    QWindow* win = FWidget->windowHandle();
    if (!FOwn.isValid() || FLowered || !win || win != FWatched || !FWidget->isVisible()) return false;
    const QSize least = Least(FOwn);
    if (least == FOwn) return false;
    FLowered = true;
    win->setMinimumSize(least);
    return true;
}

void CompositorSizeKeeper::RestoreBound() {
    if (!FLowered) return;
    FLowered = false;
    if (QWindow* win = FWidget->windowHandle(); win && FOwn.isValid()) win->setMinimumSize(FOwn);
}

bool CompositorSizeKeeper::eventFilter(QObject* o, QEvent* e) {
    if (o != FWidget) {
        // The toolkit has applied the configure (sized the window within the
        // lowered bound, answered it) and has the window draw now: the bound
        // is back first, so it goes to the compositor with the picture (the
        // window draws even when the size named is the one it has).
        if (e->type() == QEvent::Expose) RestoreBound();
        return false;
    }
    // The toolkit's message box fixes its size itself when it lays out.
    TakeFixedSize();
    if (e->type() != QEvent::Resize || !FOwn.isValid() || !FWatched || FAnswering) return false;
    const QSize size = FWidget->size();
    if (Large(FWatched->windowStates())) {
        FLarge = size;
        return false;
    }
    if (FAway && Back()) EndAway();
    if (FAway) {
        FSettle.stop();
        return false;
    }
    if (Smaller(size)) AnswerAtOwnSize(size);
    else if (size == FOwn) FSettle.stop();
    else if (FWentBack.isValid() && FWentBack.elapsed() < kInsistsWithinMs && size == FWentBackFrom)
        FInsisted = size;
    else if (size != FInsisted) {
        FInsisted = QSize();
        Settle();
    }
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
    FInsisted = QSize();
    FWentBack.invalidate();
    FSettle.stop();
    FWaitsForKeyboard = false;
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
        if (Smaller(FWidget->size())) AnswerAtOwnSize(FWidget->size());
        return;
    }
    // Asked too often in this spell: the window keeps the compositor's size,
    // its content at the top left.
    if (!FNormalAsks.Take()) return;
    FWatched->setWindowStates(Qt::WindowNoState);
    FAskQueued = true;
    QTimer::singleShot(150, this, [this] { AskNormal(); });
}

void CompositorSizeKeeper::Settle() {
    FWaitsForKeyboard = false;
    FSettle.start(kSettleMs);
}

void CompositorSizeKeeper::EndAway() {
    FAway = false;
    FLarge = QSize();
    if (FWidget->size() != FOwn && !Smaller(FWidget->size())) Settle();
    if (OnBack)
        QTimer::singleShot(0, this, [this] {
            if (OnBack && !FAway) OnBack();
        });
}

// A normal size smaller than the form in either direction is answered at
// once, before the window shows anything at it: the form's own size, or the
// size named where that is larger. A compositor that names a smaller size
// again and again is answered a few times in a spell only.
void CompositorSizeKeeper::AnswerAtOwnSize(const QSize& named) {
    FSettle.stop();
    FWaitsForKeyboard = false;
    if (!FSmallerAnswers.Take()) return;
    FAnswering = true;
    FWidget->resize(named.expandedTo(FOwn));
    FAnswering = false;
    if (FWidget->size() != FOwn) Settle();
}

void CompositorSizeKeeper::BackToOwnSize() {
    if (!FOwn.isValid() || FAway || !FWatched || Large(FWatched->windowStates())) return;
    if (FWidget->size() == FOwn) return;
    // No window of the program has the keyboard: the compositor may hold it
    // for a move or resize by keys, which ends when it gives it back. Until
    // then the window keeps the larger size.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
        FWaitsForKeyboard = true;
        return;
    }
    FWaitsForKeyboard = false;
    if (!FResizes.Take()) return;
    FInsisted = QSize();
    FWentBackFrom = FWidget->size();
    FWentBack.start();
    FWidget->resize(FOwn);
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
