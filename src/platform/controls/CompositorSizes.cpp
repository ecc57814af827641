#include "platform/controls/CompositorSizes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QByteArray>
#include <QList>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <typeinfo>
#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

namespace {
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The toolkit's window object on a platform (its QPlatformWindow, what
// QWindow::handle() gives) is, in the Wayland plug-in, also the QObject its
// queued calls go to; the plug-in publishes no header of its class. The
// object's own type information (the C++ ABI's, which the plug-in carries)
// names its base classes and where each lies within it: the QPlatformWindow
// part found that way is the handle() of exactly one QWindow. None when the
// type information is not the Itanium ABI's (other compilers' libraries),
// names no such base, or reaches it through a virtual base (no plug-in does).
#if defined(__GLIBCXX__)
const void* BaseNamed(const void* at, const std::type_info* t, const char* name, int depth)
{
    if (!t || depth > 16) return nullptr;
    if (std::strcmp(t->name(), name) == 0) return at;
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(t))
        return BaseNamed(at, single->__base_type, name, depth + 1);
    if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(t))
        for (unsigned i = 0; i < multiple->__base_count; ++i) {
            const abi::__base_class_type_info& base = multiple->__base_info[i];
            if (base.__is_virtual_p()) continue;
            if (const void* found = BaseNamed(static_cast<const char*>(at) + base.__offset(), base.__base_type, name,
                                              depth + 1))
                return found;
        }
    return nullptr;
}

const void* PlatformWindowWithin(const QObject* o)
{
    // The mangled name of the toolkit's QPlatformWindow, in the toolkit's
    // namespace if it was built in one: as QObject's, with the other name.
    static const QByteArray name = QByteArray(typeid(QObject).name()).replace("7QObject", "15QPlatformWindow");
    return BaseNamed(dynamic_cast<const void*>(o), &typeid(*o), name.constData(), 0);
}
#else
const void* PlatformWindowWithin(const QObject*) { return nullptr; }
#endif

// The toolkit's Wayland plug-in applies a configure the compositor sent in a
// call it queues on its own window object (every configure after the
// window's first), sizing the window within its smallest size there and then.
// While such a call runs, the bound of the kept window the object belongs to
// is lowered, when the window is larger than most of its screen, so that a
// maximised or full-screen size smaller than the form is taken exactly; the
// bound is back when the window is exposed (the plug-in answers the
// configure, then has the window draw within the same call, at the new size
// or the old one), or right after the call, so the compositor goes on
// hearing the form's own size as the window's smallest with every picture
// (the plug-in hands each change of the bound over at once, with a commit
// that brings no new picture). Other calls the plug-in queues there (a frame
// done) change no size: the bound comes and goes around them alike. Only
// that window's bound moves: the compositor hears nothing new of the other
// windows' smallest sizes. An object whose window cannot be told (see
// PlatformWindowWithin) has the bound of every kept window large enough
// lowered around its calls, as the lesser harm: a compositor that imposes a
// maximise into a smaller area (weston) ends a client that answers at
// another size. The call is made here, so application-wide filters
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
        const void* part = PlatformWindowWithin(o);
        for (CompositorSizeKeeper* k : FKeepers)
            if ((!part || k->Owns(part)) && k->LowerBound()) lowered << k;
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
    TConfigureBounds::Add(this);
    TakeFixedSize();
    Watch();
}

CompositorSizeKeeper::~CompositorSizeKeeper() { TConfigureBounds::Remove(this); }

bool CompositorSizeKeeper::Owns(const void* platformWindow) const {
    const QWindow* win = FWidget->windowHandle();
    return win && win == FWatched && platformWindow && static_cast<const void*>(win->handle()) == platformWindow;
}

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
    // A normal size no smaller than the form (a tile, a drag of the frame,
    // a resize by keys) is the compositor's to give: the window keeps it,
    // the form whole at its top left, until the compositor names another.
    if (!FAway && Smaller(size)) AnswerAtOwnSize(size);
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

void CompositorSizeKeeper::EndAway() {
    FAway = false;
    FLarge = QSize();
    if (OnBack)
        QTimer::singleShot(0, this, [this] {
            if (OnBack && !FAway) OnBack();
        });
}

// A normal size smaller than the form in either direction is answered at
// once, before the window shows anything at it: the form's own size, or the
// size named where that is larger, and the window keeps that. A compositor
// that names a smaller size again and again is answered a few times in a
// spell only.
void CompositorSizeKeeper::AnswerAtOwnSize(const QSize& named) {
    if (!FSmallerAnswers.Take()) return;
    FAnswering = true;
    FWidget->resize(named.expandedTo(FOwn));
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
