#include "platform/controls/AsideKeyboard.h"

#include "platform/controls/KeyboardRouting.h"
#include "platform/controls/X11Focus.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {
bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A window manager gives a window the keyboard as it maps it: before the
// program hears that the window shows (exposed), or right after, in the
// same run of the server's events. The keyboard coming later than this
// after the window showed is the person's choice (the manager's window
// switch, a task bar's entry, a pager).
constexpr qint64 kMapTimeMs = 250;
// The window is watched this long after it showed on the screen: the
// manager's keyboard at map time has come and gone back by then, and the
// server's presses are counted for no longer.
constexpr int kWatchedAfterShownMs = 1000;

// A window shown aside, until the person comes to it.
struct TAside {
    QPointer<QWindow> Window;
    unsigned long ReturnTo = 0;  // the keyboard as the window showed
    long Desktop = -1;           // the virtual desktop shown then
    QElapsedTimer Exposed;       // since the window showed on the screen
    long Presses = -1;           // the server's presses counted then
    unsigned long ShownAt = 0;   // the server's time as it was shown
    int KeysAgain = 0;
};

std::vector<TAside>& Asides() {
    static std::vector<TAside> asides;
    return asides;
}

// Whether the person acted since the window showed: another virtual
// desktop shown, or, once it showed on the screen, a press anywhere.
bool PersonActedSince(const TAside& a) {
    return (a.Presses >= 0 && X11PressesSoFar() != a.Presses) || X11CurrentDesktop() != a.Desktop;
}

// Whether the keys typed now go to a window of the program (the focus on
// it, or on none of them while they follow the pointer onto it).
bool KeysGoToOurs() {
    const unsigned long keys = X11KeysWindow();
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == keys) return true;
    return false;
}

bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_AltGr: case Qt::Key_Meta:
    case Qt::Key_Super_L: case Qt::Key_Super_R: case Qt::Key_Hyper_L: case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock: return true;
    default: return false;
    }
}

// How many keys one window types again at most: a bound, should the keys
// come back to it whatever the program does.
constexpr int kMostKeysAgain = 1000;

void InstallFilter();
void RemoveFilter();

// The entry of `win` ends: the person came to it, or it hid.
void Forget(QWindow* win) {
    auto& asides = Asides();
    // The entries that end go to the end whole (a partition, not a removal,
    // which would leave them unspecified).
    const auto gone = std::stable_partition(asides.begin(), asides.end(),
                                            [win](const TAside& a) { return a.Window && a.Window != win; });
    for (auto it = gone; it != asides.end(); ++it) {
        if (it->Presses >= 0) PressWatchEnds();
        // It takes the keyboard from now on, as any window does.
        if (it->Window) it->Window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
    asides.erase(gone, asides.end());
    if (asides.empty()) RemoveFilter();
}

TAside* EntryOf(QWindow* win) {
    for (TAside& a : Asides())
        if (a.Window && a.Window == win) return &a;
    return nullptr;
}

// The top window a key event for `receiver` comes through.
QWindow* WindowOf(QObject* receiver) {
    if (auto* w = qobject_cast<QWindow*>(receiver)) {
        while (w->parent()) w = w->parent();
        return w;
    }
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window()->windowHandle();
    return nullptr;
}

// Hears every key of the program while a window shown aside waits for the
// person; keys through such a window before the person's act go back.
class TAsideKeys : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type == QEvent::Expose && receiver->isWindowType()) {
            auto* win = static_cast<QWindow*>(receiver);
            if (TAside* a = EntryOf(win); a && !a->Exposed.isValid() && win->isExposed()) {
                // Shown because the person came to it (its desktop shown):
                // it is theirs from now on.
                if (PersonActedSince(*a)) {
                    Forget(win);
                    return false;
                }
                a->Exposed.start();
                PressWatchBegins();
                a->Presses = X11PressesSoFar();
                if (a->Presses < 0) PressWatchEnds();
                // Past the manager's map, the person may give it the
                // keyboard (a pager, the window switch, a click).
                // (the watch it was set for: one shown again meanwhile has a
                // watch and a time of its own).
                QTimer::singleShot(kMapTimeMs, win, [win] {
                    if (TAside* now = EntryOf(win); now && now->Exposed.isValid() && now->Exposed.elapsed() >= kMapTimeMs)
                        win->setFlag(Qt::WindowDoesNotAcceptFocus, false);
                });
                QTimer::singleShot(kWatchedAfterShownMs, this, [w = QPointer<QWindow>(win)] { Forget(w); });
            }
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
        QWindow* win = WindowOf(receiver);
        TAside* a = win ? EntryOf(win) : nullptr;
        if (!a) return false;
        if (PersonActedSince(*a)) {
            Forget(win);
            return false;
        }
        // Not meant for the window: the keyboard goes back (again), and a
        // key typed is typed once more there, where the person typed it.
        if (X11FocusNow() == win->winId()) X11GiveKeyboardTo(a->ReturnTo);
        if (KeysGoToOurs() || a->KeysAgain >= kMostKeysAgain) {
            // The keyboard cannot go back (the window it was on is gone):
            // the window keeps its keys, as any window would.
            Forget(win);
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        // A shortcut taken here would act before the key's own event.
        if (type == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        // Typed once: the toolkit hands the same event on from the window to
        // its focused widget.
        // A modifier key itself is not typed again: the keys typed with it
        // carry it (its press and release again would undo the person's
        // hold).
        if (type == QEvent::KeyPress && receiver->isWindowType() && !IsModifierKey(key->key())) {
            ++a->KeysAgain;
            X11TypeAgain(key->nativeScanCode(), key->nativeModifiers());
        }
        return true;
    }
};

QPointer<TAsideKeys>& Filter() {
    static QPointer<TAsideKeys> filter;
    return filter;
}

void InstallFilter() {
    if (Filter() || !QCoreApplication::instance()) return;
    Filter() = new TAsideKeys;
    QCoreApplication::instance()->installEventFilter(Filter());
}

void RemoveFilter() {
    if (!Filter()) return;
    QCoreApplication::instance()->removeEventFilter(Filter());
    Filter()->deleteLater();
    Filter() = nullptr;
}
}  // namespace

namespace {
// Whether the server time `later` comes after `earlier` (the times wrap
// round every 49 days).
bool TimeAfter(unsigned long later, unsigned long earlier) {
    return later != earlier && ((later - earlier) & 0xFFFFFFFFUL) < 0x80000000UL;
}

// The window manager asks the window `window` to take the keyboard itself
// (WM_TAKE_FOCUS): it does so for a window shown aside, which tells it that
// it takes no input while the manager's keyboard at map time may come. A
// request that comes of input after the window showed (the time it names is
// later: the keys of the manager's window switch, a task bar's entry, a
// pager) or after a press of the person's is theirs: the window takes the
// keyboard at once and is theirs from now on. One that names no later
// time is the manager's own at map time: nothing happens.
void TakeFocusAsked(unsigned long window, unsigned long time) {
    for (TAside& a : Asides()) {
        QWindow* win = a.Window;
        if (!win || !win->handle() || win->winId() != window) continue;
        const bool persons = (time != 0 && a.ShownAt != 0 && TimeAfter(time, a.ShownAt)) || PersonActedSince(a);
        if (!persons) return;
        Forget(win);
        X11TakeKeyboard(window);
        return;
    }
}
}  // namespace

void WatchShownAside(QWidget* w) {
    if (!OnX11() || !w) return;
    w->winId();
    QWindow* win = w->windowHandle();
    if (!win) return;
    Forget(win);
    TAside a;
    a.Window = win;
    a.ReturnTo = X11FocusNow();
    a.Desktop = X11CurrentDesktop();
    a.ShownAt = X11ServerTime();
    X11HearTakeFocus(TakeFocusAsked);
    // A manager that honours the window's hints (WM_HINTS' input) gives it
    // no keyboard as it maps it. One shown on a desktop not shown (its
    // owner's) gets none then, and takes it when the person comes back
    // there: it asks nothing of the kind.
    const long on = X11DesktopOf(win->winId());
    if (on < 0 || on == a.Desktop) win->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    Asides().push_back(a);
    InstallFilter();
    // Hidden, it waits for nobody.
    QObject::connect(win, &QWindow::visibleChanged, Filter(), [win](bool shown) {
        if (!shown) Forget(win);
    });
    QObject::connect(win, &QObject::destroyed, Filter(), [] { Forget(nullptr); });
}

bool KeyboardGivenBack(QWindow* now) {
    TAside* a = now ? EntryOf(now) : nullptr;
    if (!a) return false;
    const bool late = a->Exposed.isValid() && a->Exposed.elapsed() > kMapTimeMs;
    if (PersonActedSince(*a) || late) {
        Forget(now);
        return false;
    }
    X11GiveKeyboardTo(a->ReturnTo);
    if (KeysGoToOurs()) {
        Forget(now);
        return false;
    }
    return true;
}

void AsideIsThePersons(QWindow* win) {
    if (win && EntryOf(win)) Forget(win);
}
