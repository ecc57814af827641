#include "platform/controls/AsideKeyboard.h"

#include "platform/controls/KeyboardRouting.h"
#include "platform/windowsystem/X11Server.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <iterator>
#include <vector>

namespace {
using WindowSystem::OnX11;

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
    unsigned long Id = 0;        // its window on the server
    unsigned long ReturnTo = 0;  // the keyboard as the window showed
    long Desktop = -1;           // the virtual desktop shown then
    QElapsedTimer Exposed;       // since the window showed on the screen
    long Presses = -1;           // the server's presses counted then
    unsigned long ShownAt = 0;   // the server's time as it was shown
    unsigned long Shown = 0;     // the server's time just after it was mapped; 0 before
    bool HandingBack = false;    // the keys are to go back, their marker awaited
    unsigned HandBack = 0;       // which hand-back (its markers name it)
    bool HoldWaits = false;      // another client held the keyboard till now
    int HoldTries = 0;
    bool GaveBack = false;       // the keyboard went back from it
    bool Trailing = false;       // it went back, the marker set then awaited
    bool WentToOurs = false;     // the keys went to a window of the program's
    bool Ends = false;           // the entry ends once the keys went back
    std::vector<TX11Key> Keys;   // the keys through it since the hand-back began
    int KeysAgain = 0;
    QPointer<QWidget> OnTrial;   // the first window, until the start's record decides
    unsigned long MapStamp = 0;  // the server's time just after its map request; 0 unheard
    bool Stamped = false;        // that time was asked for
    bool DecideWhenStamped = false;
};

std::vector<TAside>& Asides() {
    static std::vector<TAside> asides;
    return asides;
}

// The markers the program's own connection sets, in the order it set them:
// the keys of a window go back (every key the toolkit got before came
// before the marker), a window's watch ends (every event before the marker
// was handled), and the keyboard went back (a key through the window before
// that marker was typed before it went).
constexpr long kKeysHeld = 1, kWatchEnds = 2, kGoneBack = 3;
struct TMark {
    unsigned long Id;
    long Kind;
    unsigned HandBack;
};
std::deque<TMark>& Marks() {
    static std::deque<TMark> marks;
    return marks;
}
unsigned gHandBacks = 0;

// Whether the person acted since the window showed: another virtual
// desktop shown, or, once it showed on the screen, a press anywhere.
bool PersonActedSince(const TAside& a) {
    return (a.Presses >= 0 && X11PressesSoFar() != a.Presses) || X11CurrentDesktop() != a.Desktop;
}

// Whether `id` is a window of the program (asked of no server).
bool OneOfOurs(unsigned long id) {
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == id) return true;
    return false;
}

// How many keys one window types again at most: a bound, should the keys
// come back to it whatever the program does.
constexpr int kMostKeysAgain = 1000;
// How long the program waits at most for the keyboard to be free (another
// client holds it: a manager's window switch, which would get keys typed
// again), trying again every few milliseconds; the keys wait with it.
constexpr int kHoldRetryMs = 20, kHoldTries = 100;
// A hand-back whose marker has not come after this long sets another (a
// program busy meanwhile finds the first among the events it handles
// next), and one whose second marker has not come either after as long
// again ends anyway.
constexpr int kMostHeldMs = 3000;

void InstallFilter();
void RemoveFilter();

TAside* EntryOfId(unsigned long id) {
    for (TAside& a : Asides())
        if (id && a.Id == id) return &a;
    return nullptr;
}

TAside* EntryOf(QWindow* win) {
    for (TAside& a : Asides())
        if (a.Window && a.Window == win) return &a;
    return nullptr;
}

void ForgetId(unsigned long id);

// The first window on trial shows on the screen, or the manager's keyboard,
// a key or its request comes to it first: the person's presses and keys
// since the program started, up to its map request by the server's clock,
// decide (a later one may be a click on the window itself, seen before the
// program got this far). None: it takes the keyboard, as it would have as
// it showed, and its watch ends (the entry goes). Some: it was put aside
// before it could be seen, and is watched on as any window shown aside.
void Decide(unsigned long id) {
    TAside* a = EntryOfId(id);
    if (!a || !a->OnTrial) return;
    // The server's time after the map request decides; it is right behind
    // (with no window manager the window is exposed before it is heard).
    if (!a->MapStamp && a->Stamped) {
        if (!a->DecideWhenStamped) {
            a->DecideWhenStamped = true;
            // Should neither come, the time before the show decides.
            QTimer::singleShot(kWatchedAfterShownMs, QCoreApplication::instance(), [id] {
                if (TAside* late = EntryOfId(id); late && late->OnTrial && !late->MapStamp) {
                    late->Stamped = false;
                    Decide(id);
                }
            });
        }
        return;
    }
    const QPointer<QWidget> w = a->OnTrial;
    a->OnTrial = nullptr;
    // Unheard (no window manager: the window shows at its map request
    // itself; or nothing came in time), every press counted so far counts.
    if (a->MapStamp ? WentElsewhereBefore(a->MapStamp) : WentElsewhereSinceTheStart()) {
        if (w) ShownAside(w);
        return;
    }
    ForgetId(id);
    if (!w) return;
    ShowWithoutActivating(w, false);
    w->raise();
    AskActivation(w);
}

// The keys through the window since the hand-back began are typed where the
// keyboard goes back to; with `marker`, the marker set as it went back is
// awaited.
TX11TypedBack TypeBack(TAside& a, long marker) {
    a.HandingBack = a.HoldWaits = false;
    std::vector<TX11Key> keys;
    keys.swap(a.Keys);
    a.KeysAgain += int(keys.size());
    a.GaveBack = true;
    return X11TypeBack(a.ReturnTo, keys, OneOfOurs, marker);
}


// The entry ends once the keys went back where they went to a window of the
// program's own (the keyboard could not go back: the window keeps its keys,
// as any window would), the window hid or its watch ended meanwhile, or the
// bound of keys typed again was reached.
void EndIfDone(TAside& a) {
    if (a.WentToOurs || a.KeysAgain >= kMostKeysAgain || a.Ends) ForgetId(a.Id);
}

// The hand-back's keys go back, and the keyboard with them. Until the
// marker set as it went comes, a key through the window was typed before it
// went (the person typed on meanwhile): such keys go after them.
void HandBack(TAside& a) {
    const TX11TypedBack r = TypeBack(a, kGoneBack);
    a.WentToOurs = r.ToOurs;
    if (r.Marked) {
        a.Trailing = true;
        Marks().push_back({a.Id, kGoneBack, a.HandBack});
        return;
    }
    EndIfDone(a);
}

// The marker set as the keyboard went back came: the keys through the window
// before it go where the others went.
void TrailEnds(TAside& a) {
    a.Trailing = false;
    if (!a.Keys.empty()) a.WentToOurs = TypeBack(a, 0).ToOurs || a.WentToOurs;
    EndIfDone(a);
}

// The entries `ends` names end: the person came to the window, it hid, or
// its watch ended.
template <class Ends>
void ForgetIf(Ends ends) {
    auto& asides = Asides();
    // The entries that end go to the end whole (a partition, not a removal,
    // which would leave them unspecified).
    const auto gone = std::stable_partition(asides.begin(), asides.end(), [&](const TAside& a) { return !ends(a); });
    std::vector<TAside> ending(std::make_move_iterator(gone), std::make_move_iterator(asides.end()));
    asides.erase(gone, asides.end());
    for (TAside& a : ending) {
        // Keys on their way back go back.
        if (a.HandingBack || (a.Trailing && !a.Keys.empty())) TypeBack(a, 0);
        if (a.Presses >= 0) PressWatchEnds();
        X11FocusTimesUnheard(a.Id);
        X11GrabsUnheard(a.ReturnTo);
        // It takes the keyboard from now on, as any window does.
        if (a.Window) a.Window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
    // Markers still on their way are heard: they come in order.
    if (asides.empty() && Marks().empty()) RemoveFilter();
}

void Forget(QWindow* win) {
    ForgetIf([win](const TAside& a) { return a.Window == win; });
}
void ForgetId(unsigned long id) {
    ForgetIf([id](const TAside& a) { return a.Id == id; });
}

// The entry of the server's window `id`, or of the program's top window it
// belongs to.
TAside* EntryOfEvent(unsigned long id) {
    if (TAside* a = EntryOfId(id)) return a;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == id) {
            while (w->parent()) w = w->parent();
            return EntryOf(w);
        }
    return nullptr;
}

// Tries again to hand the window's keys back: every few milliseconds for as
// long as another client holds the keyboard (two seconds at most), no timer
// otherwise. At the end they go back all the same.
void HoldAgain(unsigned long id) {
    TAside* a = EntryOfId(id);
    if (!a || !a->HoldWaits) return;
    if (X11MarkKeysToHandBack(kKeysHeld)) {
        a->HoldWaits = false;
        Marks().push_back({id, kKeysHeld, a->HandBack});
    } else if (++a->HoldTries < kHoldTries) {
        QTimer::singleShot(kHoldRetryMs, [id] { HoldAgain(id); });
    } else {
        a->HoldWaits = false;
        if (X11Mark(kKeysHeld)) Marks().push_back({id, kKeysHeld, a->HandBack});
    }
}

// The hand-back `handBack` of the window `id` still waits for its marker:
// another is set (`again`), or the keys go back without it.
void EndHeldKeys(unsigned long id, unsigned handBack, bool again) {
    TAside* a = EntryOfId(id);
    if (!a || !a->HandingBack || a->HandBack != handBack || a->HoldWaits) return;
    if (again) {
        if (X11Mark(kKeysHeld)) Marks().push_back({id, kKeysHeld, handBack});
        QTimer::singleShot(kMostHeldMs, [id, handBack] { EndHeldKeys(id, handBack, false); });
        return;
    }
    // As at the marker.
    HandBack(*a);
}

// The hand-back begins: the keys the window got come to the program before
// the marker, and those the person types until the keyboard went back come
// through the window as before (nothing is held: a program stopped or busy
// now keeps no key from any other program). Where another client holds the
// keyboard, the keys wait with the window until it is free or the wait ends.
void BeginHandBack(TAside& a) {
    if (a.HandingBack || a.Trailing) return;
    a.HandingBack = true;
    a.HandBack = ++gHandBacks;
    const unsigned long id = a.Id;
    const unsigned handBack = a.HandBack;
    QTimer::singleShot(kMostHeldMs, [id, handBack] { EndHeldKeys(id, handBack, true); });
    if (X11MarkKeysToHandBack(kKeysHeld)) {
        Marks().push_back({id, kKeysHeld, handBack});
        return;
    }
    a.HoldWaits = true;
    a.HoldTries = 0;
    QTimer::singleShot(kHoldRetryMs, [id] { HoldAgain(id); });
}

// Whether the keyboard came to the window at map time (by the server's
// clock) before the person acted: it is to go back.
bool CameAtMapTime(const TAside& a) {
    const unsigned long came = X11FocusTimeOf(a.Id);
    return came && !(a.Shown && X11TimeAfter(came, a.Shown, kMapTimeMs)) && !PersonActedSince(a);
}

// Hears every event of the program's windows while a window shown aside
// waits for the person: keys and the keyboard through such a window before
// the person's act go back, in the order the server gave them, before any
// key typed later (the server's own events, before the toolkit reads them
// as keys: an input method of the toolkit's never sees them).
class TAsideKeys : public QObject, public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != QByteArrayLiteral("xcb_generic_event_t")) return false;
        const TX11Event ev = X11EventOf(message);
        if (ev.Kind == TX11EventKind::Other) return false;
        if (ev.Kind == TX11EventKind::Marker) {
            if (Marks().empty()) return false;
            const TMark mark = Marks().front();
            const unsigned long id = mark.Id;
            Marks().pop_front();
            TAside* a = EntryOfId(id);
            if (!a) {
                if (Asides().empty() && Marks().empty()) RemoveFilter();
                return true;
            }
            if (mark.Kind == kKeysHeld && a->HandingBack && a->HandBack == mark.HandBack && !a->HoldWaits) {
                HandBack(*a);
            } else if (mark.Kind == kGoneBack && a->Trailing && a->HandBack == mark.HandBack) {
                TrailEnds(*a);
            } else if (mark.Kind == kWatchEnds) {
                // Keys on their way back (the toolkit may get more before
                // their marker) end it once they went back.
                if (a->HandingBack || a->Trailing) a->Ends = true;
                else ForgetId(id);
            }
            return true;
        }
        if (ev.Kind == TX11EventKind::MapStamp) {
            // The first heard of: the program's stamp right after a window
            // on trial was asked for (on the root window: the one waiting
            // for it, one at a time, the program's first), and the window
            // manager's state set on it as it takes it to show it (before
            // it shows).
            const bool ours = ev.Marker != 0;
            std::vector<unsigned long> due;
            for (TAside& trial : Asides())
                if (trial.OnTrial && trial.Stamped && !trial.MapStamp && (ours || trial.Id == ev.Window)) {
                    trial.MapStamp = ev.Time;
                    if (trial.DecideWhenStamped) due.push_back(trial.Id);
                }
            for (const unsigned long id : due) Decide(id);
            // The manager's state goes on to the toolkit, which follows it.
            return ours;
        }
        TAside* a = EntryOfEvent(ev.Window);
        if (!a) return false;
        if (a->OnTrial) {
            const unsigned long id = a->Id;
            Decide(id);
            a = EntryOfId(id);
            if (!a) return false;
        }
        if (ev.Kind == TX11EventKind::KeyboardCame) {
            // The keyboard came to it: the person's choice when they acted
            // since, or when it came a while after the window showed (the
            // manager's window switch, a task bar's entry, a pager), counted
            // by the server's clock.
            if (a->HandingBack || a->Trailing) return false;
            // To a window hidden meanwhile (a manager that mapped it late,
            // after it hid) the person cannot have switched: it goes back.
            if (a->Ends) {
                BeginHandBack(*a);
                return false;
            }
            const unsigned long came = X11FocusTimeOf(a->Id);
            if ((came && a->Shown && X11TimeAfter(came, a->Shown, kMapTimeMs)) || PersonActedSince(*a))
                ForgetId(a->Id);
            else
                BeginHandBack(*a);
            return false;
        }
        // A key. One typed before the keyboard went back goes after the
        // others.
        if (a->Trailing) {
            a->Keys.push_back(ev.Key);
            return true;
        }
        if (!a->HandingBack) {
            const bool afterTheWatch = a->Shown && X11TimeAfter(ev.Key.Time, a->Shown, kWatchedAfterShownMs);
            if (afterTheWatch || PersonActedSince(*a)) {
                ForgetId(a->Id);
                return false;
            }
        }
        a->Keys.push_back(ev.Key);
        BeginHandBack(*a);
        return true;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        if (e->type() != QEvent::Expose || !receiver->isWindowType()) return false;
        auto* win = static_cast<QWindow*>(receiver);
        if (TAside* trial = EntryOf(win); trial && trial->OnTrial && win->isExposed()) Decide(trial->Id);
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
            // The watch ends once the program has handled every event the
            // server gave it before: a key typed within the watch and
            // handled late (a busy machine) still goes back.
            const unsigned long id = a->Id;
            QTimer::singleShot(kWatchedAfterShownMs, this, [id] {
                if (EntryOfId(id)) {
                    if (X11Mark(kWatchEnds)) Marks().push_back({id, kWatchEnds, 0});
                }
            });
        }
        return false;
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
    QCoreApplication::instance()->installNativeEventFilter(Filter());
}

void RemoveFilter() {
    if (!Filter()) return;
    QCoreApplication::instance()->removeEventFilter(Filter());
    QCoreApplication::instance()->removeNativeEventFilter(Filter());
    Filter()->deleteLater();
    Filter() = nullptr;
}

// The window hid (or went): the entry ends, but where the keyboard came to
// it at map time, the keys that reached it and those still on their way
// to the program go back first (the keyboard with them: the server put it
// elsewhere as the window went).
void Hidden(unsigned long id) {
    TAside* a = EntryOfId(id);
    if (!a) return;
    // Hidden before it showed: there is nothing left to decide.
    a->OnTrial = nullptr;
    // A round trip of the toolkit's first: the server has taken the window's
    // hiding then, and a keyboard a manager gave it before is heard.
    X11FocusNow();
    if (!a->HandingBack && !a->GaveBack && CameAtMapTime(*a)) BeginHandBack(*a);
    if (a->HandingBack || a->Trailing) {
        a->Ends = true;
    } else if (!a->Ends && !a->GaveBack && !X11FocusTimeOf(a->Id) && !PersonActedSince(*a)) {
        // Hidden before a manager gave it the keyboard as it maps it: one
        // that maps it all the same, late (the window is withdrawn again),
        // may give it the keyboard yet, which goes back then.
        a->Ends = true;
        QTimer::singleShot(kWatchedAfterShownMs, [id] {
            if (TAside* e = EntryOfId(id); e && !e->HandingBack && !e->Trailing) ForgetId(id);
        });
    } else if (!a->Ends) {
        ForgetId(id);
    }
}
}  // namespace

namespace {
// The window manager asks the window `window` to take the keyboard itself
// (WM_TAKE_FOCUS): it does so for a window shown aside, which tells it that
// it takes no input while the manager's keyboard at map time may come. A
// request that follows the person's own act since the window showed is
// theirs: a press anywhere once it showed on the screen (a task bar's
// entry, a pager), another desktop shown, or keys that went to the manager instead of the window that had
// the keyboard (a grab took it from there: the keys of the manager's window
// switch). The window takes the keyboard at once and is theirs from now on.
// Any other is the manager's own, whatever time it names (fluxbox stamps its
// request as it maps a window with the time of the last event it saw, which
// another program's changes move past the window's showing): nothing
// happens.
void TakeFocusAsked(unsigned long window, unsigned long) {
    if (TAside* trial = EntryOfId(window); trial && trial->OnTrial) {
        Decide(window);
        // The person waited: it takes the keyboard the manager offers.
        if (!EntryOfId(window)) {
            X11TakeKeyboard(window);
            return;
        }
    }
    for (TAside& a : Asides()) {
        QWindow* win = a.Window;
        if (!win || !win->handle() || win->winId() != window) continue;
        const bool persons = PersonActedSince(a) || (a.ShownAt != 0 && X11GrabbedFromSince(a.ReturnTo, a.ShownAt));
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
    ForgetId(win->winId());
    TAside a;
    a.Window = win;
    a.Id = win->winId();
    a.ReturnTo = X11FocusNow();
    a.Desktop = X11CurrentDesktop();
    // The keys the person types there going to the manager instead (its
    // window switch) are heard from before the window shows.
    X11HearGrabsFrom(a.ReturnTo);
    a.ShownAt = X11ServerTime();
    X11HearTakeFocus(TakeFocusAsked);
    // A manager that honours the window's hints (WM_HINTS' input) gives it
    // no keyboard as it maps it. One shown on a desktop not shown (its
    // owner's) gets none then, and takes it when the person comes back
    // there: it asks nothing of the kind.
    const long on = X11DesktopOf(win->winId());
    if (on < 0 || on == a.Desktop) win->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    X11HearFocusTimes(a.Id);
    Asides().push_back(std::move(a));
    InstallFilter();
    const unsigned long id = win->winId();
    QObject::connect(win, &QWindow::visibleChanged, Filter(), [win, id](bool shown) {
        // Hidden, it waits for nobody. Shown, its times are counted from
        // now on the server's clock: the map request has gone out.
        if (!shown) Hidden(id);
        else if (TAside* a = EntryOf(win); a && !a->Shown) a->Shown = X11ServerTime();
    });
    QObject::connect(win, &QObject::destroyed, Filter(), [id] { Hidden(id); });
}

void ShownOnTrial(QWidget* w) {
    QWindow* win = w ? w->windowHandle() : nullptr;
    // With no window manager the window shows at the map request itself,
    // and the program hears no time between it and its next request.
    if (TAside* a = win ? EntryOf(win) : nullptr; a && a->OnTrial && X11WindowManagerRuns()) a->Stamped = X11StampAfterMap(a->Id);
}

void WatchShownOnTrial(QWidget* w) {
    WatchShownAside(w);
    QWindow* win = w ? w->windowHandle() : nullptr;
    TAside* a = win ? EntryOf(win) : nullptr;
    if (!a) return;
    a->OnTrial = w;
}

bool KeyboardGivenBack(QWindow* now) {
    // The keyboard's coming was judged as the server told it (the filter's
    // focus-in, before the toolkit hands it on).
    const TAside* a = now ? EntryOf(now) : nullptr;
    return a && (a->HandingBack || a->GaveBack);
}

void AsideIsThePersons(QWindow* win) {
    if (win && EntryOf(win)) Forget(win);
}
