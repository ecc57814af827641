// The X server through Xlib and xcb. Kept apart from the controls: the X
// headers' names (Screen, Window, Cursor, ...) clash with the platform's own.
#include "platform/windowsystem/X11Server.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {
// The toolkit's connection to the X server; none off X11.
Display* ToolkitDisplay() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Whether the windows `a` and `b` were made by one client: the server
// gives each client ids of its own base, the bits outside its id mask.
bool OneClientsWindows(unsigned long a, unsigned long b) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const xcb_setup_t* setup = connection ? xcb_get_setup(connection) : nullptr;
    if (!setup || !setup->resource_id_mask) return a == b;
    const unsigned long base = ~static_cast<unsigned long>(setup->resource_id_mask) & 0xFFFFFFFFUL;
    return (a & base) == (b & base);
}

// The window the running window manager names itself by: the one the root
// window's _NET_SUPPORTING_WM_CHECK names, when that window names itself
// too. None when no manager runs: none named, or a window gone (a manager
// killed leaves the root naming it, and the server hands its ids to the
// next client that connects).
Window ManagersWindow(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return None;
    const auto named = [&](Window on) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window window = None;
        // A window gone is an error the toolkit's handler ignores; the
        // answer is no window then.
        if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            if (type == XA_WINDOW && format == 32 && count == 1) window = *reinterpret_cast<const Window*>(data);
            XFree(data);
        }
        return window;
    };
    const Window managers = named(DefaultRootWindow(display));
    return managers != None && named(managers) == managers ? managers : None;
}
}  // namespace

unsigned long X11KeyboardWindow() {
    Display* display = ToolkitDisplay();
    if (!display) return 0;
    const Window focus = X11FocusNow();
    const Window root = DefaultRootWindow(display);
    if (focus == None || focus == PointerRoot || focus == root) return 0;
    // The manager's window it names, or another of its own (icewm puts the
    // focus on one of its windows at start).
    const Window managers = ManagersWindow(display);
    return managers != None && OneClientsWindows(managers, focus) ? 0 : focus;
}

namespace {
// Whether the keys follow the pointer with the focus `focus`: PointerRoot,
// or the root window itself where no window manager runs (the server hands
// a key on to the window under the pointer then, as for PointerRoot; under
// a manager the root is where it parks the focus of no window).
bool FollowsPointer(Display* display, Window focus) {
    return focus == PointerRoot || (focus == DefaultRootWindow(display) && !X11WindowManagerRuns());
}
}  // namespace

unsigned long X11KeysWindow() {
    Display* display = ToolkitDisplay();
    if (!display) return 0;
    const Window focus = X11FocusNow();
    if (!FollowsPointer(display, focus)) return X11KeyboardWindow();
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask)) return 0;
    return child;
}

namespace {
// The 32-bit CARDINAL property `name` of `window`; -1 when it has none.
long CardinalOf(Display* display, Window window, const char* name) {
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1) value = long(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }
    return value;
}
// The desktop number that names every desktop.
constexpr long kEveryDesktop = 0xFFFFFFFFL;
}  // namespace

long X11DesktopOf(unsigned long window) {
    Display* display = ToolkitDisplay();
    if (!display || !window) return -1;
    const long desktop = CardinalOf(display, window, "_NET_WM_DESKTOP");
    return desktop == kEveryDesktop ? -1 : desktop;
}

void X11ShowOnDesktop(unsigned long window, long desktop) {
    Display* display = ToolkitDisplay();
    if (!display || !window || desktop < 0) return;
    const unsigned long value = static_cast<unsigned long>(desktop);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    XFlush(display);
}

bool X11KeyboardOnNoClient() { return ToolkitDisplay() && X11KeysWindow() == 0; }

namespace {
// A connection of the program's own that hears every press of the pointer's
// buttons on the server (the input extension's raw presses, selected on the
// root window: they come whichever window or grab the press went to). The
// toolkit's connection is left alone: its events are the toolkit's to read.
struct TPressCounter {
    Display* Own = nullptr;
    int Opcode = 0;
    long Count = 0;
    bool Tried = false;
    bool Hearing = false;

    bool Open(Display* toolkit) {
        Tried = true;
        Own = XOpenDisplay(DisplayString(toolkit));
        if (!Own) return false;
        int event = 0, error = 0;
        // Version 2.2: raw events come even while a client holds a grab (the
        // window manager's, on a press on the desktop).
        int major = 2, minor = 2;
        if (!XQueryExtension(Own, "XInputExtension", &Opcode, &event, &error) ||
            XIQueryVersion(Own, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
            XCloseDisplay(Own);
            Own = nullptr;
            return false;
        }
        return true;
    }
    // Starts or stops hearing the presses. While it does not, the server
    // keeps none for the connection: what it kept would wait unread, every
    // click and notch anywhere on the desktop, for as long as the program
    // runs.
    void Hear(bool hear) {
        if (hear == Hearing) return;
        Hearing = hear;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (hear) XISetMask(bits, XI_RawButtonPress);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        XISelectEvents(Own, DefaultRootWindow(Own), &mask, 1);
        // What came before it stopped is counted and read off the connection.
        Drain();
    }
    // Counts what came since the last look; the server first answers a
    // round trip, so every press it had before the call is among them.
    void Drain() {
        XSync(Own, False);
        while (XPending(Own) > 0) {
            XEvent e;
            XNextEvent(Own, &e);
            if (e.xcookie.type != GenericEvent || e.xcookie.extension != Opcode) continue;
            if (!XGetEventData(Own, &e.xcookie)) continue;
            if (e.xcookie.evtype == XI_RawButtonPress) {
                const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
                // The wheel's notches come as presses of buttons 4 to 7.
                if (raw->detail >= 1 && raw->detail <= 3) ++Count;
            }
            XFreeEventData(Own, &e.xcookie);
        }
    }
};
}  // namespace

namespace {
TPressCounter& Counter() {
    static TPressCounter counter;
    return counter;
}
}  // namespace

long X11PressesSoFar() {
    TPressCounter& counter = Counter();
    Display* display = ToolkitDisplay();
    if (!display) return -1;
    if (!counter.Own && (counter.Tried || !counter.Open(display))) return -1;
    counter.Hear(true);
    counter.Drain();
    return counter.Count;
}

void X11PressesNoLongerCounted() {
    if (Counter().Own) Counter().Hear(false);
}

namespace {
// Hears WM_TAKE_FOCUS among the toolkit's events (it leaves it to the
// window manager to move the keyboard, which a window that takes no input
// asks the program to do itself).
class TTakeFocusFilter : public QAbstractNativeEventFilter {
public:
    void (*Heard)(unsigned long, unsigned long) = nullptr;
    xcb_atom_t Protocols = XCB_NONE, TakeFocus = XCB_NONE;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (!Heard || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->format == 32 && m->type == Protocols && m->data.data32[0] == TakeFocus)
            Heard(m->window, m->data.data32[1]);
        return false;
    }
};

xcb_atom_t AtomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    free(reply);
    return atom;
}
}  // namespace

void X11HearTakeFocus(void (*heard)(unsigned long window, unsigned long time)) {
    static TTakeFocusFilter* filter = nullptr;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    if (!filter) {
        filter = new TTakeFocusFilter;
        filter->Protocols = AtomNamed(x11->connection(), "WM_PROTOCOLS");
        filter->TakeFocus = AtomNamed(x11->connection(), "WM_TAKE_FOCUS");
        app->installNativeEventFilter(filter);
    }
    filter->Heard = heard;
}

void X11AskAttention(unsigned long window, bool ask) {
    Display* display = ToolkitDisplay();
    if (!display || !window) return;
    // The other hints (the input the toolkit keeps there) stay as they are.
    XWMHints* had = XGetWMHints(display, window);
    XWMHints hints{};
    if (had) hints = *had;
    const bool was = hints.flags & XUrgencyHint;
    if (had) XFree(had);
    if (was == ask) return;
    hints.flags = ask ? (hints.flags | XUrgencyHint) : (hints.flags & ~XUrgencyHint);
    XSetWMHints(display, window, &hints);
    XFlush(display);
}

void X11TakeKeyboard(unsigned long window) {
    Display* display = ToolkitDisplay();
    if (!display || !window) return;
    // Now, not as of the request's time: the keyboard may have gone back
    // since, on the window's own request, which a request as of an earlier
    // time would not undo.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
}

long X11CurrentDesktop() {
    Display* display = ToolkitDisplay();
    return display ? CardinalOf(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP") : -1;
}

bool X11WindowManagerRuns() {
    Display* display = ToolkitDisplay();
    return display && ManagersWindow(display) != None;
}

namespace {
QByteArray& KeptStartupId() {
    static QByteArray id;
    return id;
}
}  // namespace

void X11KeepStartupId() { KeptStartupId() = qgetenv("DESKTOP_STARTUP_ID"); }

void X11NameStartupOn(unsigned long window) {
    QByteArray& id = KeptStartupId();
    Display* display = ToolkitDisplay();
    if (id.isEmpty() || !display || !window) return;
    XChangeProperty(display, window, XInternAtom(display, "_NET_STARTUP_ID", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(id.constData()), int(id.size()));
    XFlush(display);
    id.clear();
}

unsigned long X11FocusNow() {
    Display* display = ToolkitDisplay();
    if (!display) return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

void X11GiveKeyboardTo(unsigned long focus) {
    Display* display = ToolkitDisplay();
    if (!display) return;
    // A window gone meanwhile is an error the toolkit's handler reports; the
    // focus then stays where it is.
    XSetInputFocus(display, focus, focus == None ? RevertToNone : RevertToPointerRoot, CurrentTime);
    XFlush(display);
}

namespace {
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Errors of the requests within its life are dropped (a window gone
// meanwhile): the program's own connection has no handler of the toolkit's.
struct TErrorsIgnored {
    Display* Own;
    int (*Before)(Display*, XErrorEvent*);
    explicit TErrorsIgnored(Display* own) : Own(own), Before(XSetErrorHandler(IgnoreXErrors)) {}
    ~TErrorsIgnored() {
        XSync(Own, False);
        XSetErrorHandler(Before);
    }
};

// The markers X11HoldKeys and X11Mark set, by number.
// They are set on the root window, where the toolkit hears property changes
// (its screens' work areas) whatever window is gone meanwhile.
constexpr const char* kMarkerNames[] = {"", "_KAL_KEYS_HELD", "_KAL_WATCH_ENDS"};
constexpr long kMarkers = long(std::size(kMarkerNames));

// A connection of the program's own for the keys a window shown aside hands
// back: it holds the keyboard (its grab), tells the server's time (a property
// change on a window of its own) and hears when the keyboard comes to a
// watched window (the input extension's focus events, which carry the time).
// Its events are read here, whenever it is used.
struct TKeyHold {
    Display* Own = nullptr;
    bool Tried = false;
    int XiOpcode = -1;  // -1: no input extension 2
    Window Clock = None;
    Atom ClockAtom = None;
    Atom Markers[kMarkers] = {};
    unsigned long LastTime = 0;
    bool Held = false;
    std::vector<TX11Key> HeldKeys;
    std::vector<std::pair<Window, unsigned long>> FocusTimes;

    bool Open() {
        if (Own) return true;
        if (Tried) return false;
        Tried = true;
        Display* toolkit = ToolkitDisplay();
        if (!toolkit || !(Own = XOpenDisplay(DisplayString(toolkit)))) return false;
        int opcode = 0, event = 0, error = 0, major = 2, minor = 2;
        if (XQueryExtension(Own, "XInputExtension", &opcode, &event, &error) &&
            XIQueryVersion(Own, &major, &minor) == Success && major >= 2)
            XiOpcode = opcode;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = PropertyChangeMask;
        Clock = XCreateWindow(Own, DefaultRootWindow(Own), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                              CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        ClockAtom = XInternAtom(Own, "_KAL_SERVER_TIME", False);
        for (long m = 1; m < kMarkers; ++m) Markers[m] = XInternAtom(Own, kMarkerNames[m], False);
        XSync(Own, False);
        return true;
    }
    // Reads what came: the keys the hold got, the clock's time, the times
    // the keyboard came to the watched windows.
    void Drain() {
        while (XPending(Own) > 0) {
            XEvent e;
            XNextEvent(Own, &e);
            if (e.type == KeyPress || e.type == KeyRelease) {
                if (Held)
                    HeldKeys.push_back({e.xkey.keycode, e.type == KeyPress, e.xkey.state, e.xkey.time});
            } else if (e.type == PropertyNotify) {
                if (e.xproperty.window == Clock) LastTime = e.xproperty.time;
            } else if (e.type == GenericEvent && e.xcookie.extension == XiOpcode && XGetEventData(Own, &e.xcookie)) {
                if (e.xcookie.evtype == XI_FocusIn) {
                    const auto* f = static_cast<const XIFocusInEvent*>(e.xcookie.data);
                    if (f->mode != XINotifyGrab && f->mode != XINotifyUngrab && f->detail != XINotifyPointer &&
                        f->detail != XINotifyPointerRoot && f->detail != XINotifyDetailNone) {
                        FocusTimes.erase(std::remove_if(FocusTimes.begin(), FocusTimes.end(),
                                                        [&](const auto& t) { return t.first == f->event; }),
                                         FocusTimes.end());
                        FocusTimes.emplace_back(f->event, f->time);
                    }
                }
                XFreeEventData(Own, &e.xcookie);
            }
        }
    }
    void SelectFocus(Window window, bool hear) {
        if (XiOpcode < 0) return;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (hear) XISetMask(bits, XI_FocusIn);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        const TErrorsIgnored ignored(Own);
        XISelectEvents(Own, window, &mask, 1);
    }
};

TKeyHold& KeyHold() {
    static TKeyHold hold;
    return hold;
}

bool KeyDown(const char* keys, unsigned code) { return code < 256 && (keys[code / 8] & (1 << (code % 8))); }

// The key codes that hold one of the modifiers of `mask`.
std::vector<KeyCode> ModifierKeys(const XModifierKeymap* map, unsigned mask) {
    std::vector<KeyCode> codes;
    for (int bit = 0; map && bit < 8; ++bit)
        if (mask & (1u << bit))
            for (int k = 0; k < map->max_keypermod; ++k)
                if (const KeyCode code = map->modifiermap[bit * map->max_keypermod + k]) codes.push_back(code);
    return codes;
}

// The server's keyboard made to have the modifiers and group of `state` (a
// key event's): those it lacks locked, those it has unlocked, unlatched, or
// their keys let go of (the person holds Shift now that was not held as the
// key was typed).
void MakeState(Display* d, const XModifierKeymap* map, unsigned state) {
    const unsigned mods = state & 0xFF, group = (state >> 13) & 3;
    XkbStateRec now{};
    if (XkbGetState(d, XkbUseCoreKbd, &now) != Success) return;
    const unsigned have = now.mods;
    if (const unsigned off = have & ~mods) {
        if (off & now.locked_mods) XkbLockModifiers(d, XkbUseCoreKbd, off & now.locked_mods, 0);
        if (off & now.latched_mods) XkbLatchModifiers(d, XkbUseCoreKbd, off & now.latched_mods, 0);
        if (off & now.base_mods) {
            char down[32] = {};
            XQueryKeymap(d, down);
            for (const KeyCode code : ModifierKeys(map, off & now.base_mods))
                if (KeyDown(down, code)) XTestFakeKeyEvent(d, code, False, CurrentTime);
        }
    }
    if (const unsigned on = mods & ~have) XkbLockModifiers(d, XkbUseCoreKbd, on, on);
    if (unsigned(now.group) != group)
        XkbLockGroup(d, XkbUseCoreKbd, unsigned((int(group) - now.base_group - now.latched_group) & 0xFF));
}
}  // namespace

TX11Event X11EventOf(const void* xcbEvent) {
    TX11Event r;
    const auto* g = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if (!g) return r;
    switch (g->response_type & 0x7F) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(g);
        r.Kind = TX11EventKind::Key;
        r.Window = k->event;
        r.Key = {k->detail, (g->response_type & 0x7F) == XCB_KEY_PRESS, k->state, k->time};
        break;
    }
    case XCB_FOCUS_IN: {
        const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(g);
        if (f->mode == XCB_NOTIFY_MODE_GRAB || f->mode == XCB_NOTIFY_MODE_UNGRAB ||
            f->detail >= XCB_NOTIFY_DETAIL_POINTER)
            break;
        r.Kind = TX11EventKind::KeyboardCame;
        r.Window = f->event;
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(g);
        const TKeyHold& h = KeyHold();
        if (!h.Own || p->state != XCB_PROPERTY_NEW_VALUE) break;
        if (p->window != DefaultRootWindow(h.Own)) break;
        for (long m = 1; m < kMarkers; ++m)
            if (p->atom == h.Markers[m]) {
                r.Kind = TX11EventKind::Marker;
                r.Window = p->window;
                r.Marker = m;
            }
        break;
    }
    default: break;
    }
    return r;
}

unsigned long X11ServerTime() {
    TKeyHold& h = KeyHold();
    if (!h.Open()) return 0;
    // A round trip of the toolkit's first: its requests so far came before.
    X11FocusNow();
    const unsigned long zero = 0;
    XChangeProperty(h.Own, h.Clock, h.ClockAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&zero), 1);
    XSync(h.Own, False);
    h.Drain();
    return h.LastTime;
}

bool X11TimeAfter(unsigned long later, unsigned long earlier, unsigned long ms) {
    const auto diff = static_cast<std::uint32_t>(later - earlier);
    return diff < 0x80000000u && diff > ms;
}

void X11HearFocusTimes(unsigned long window) {
    if (KeyHold().Open() && window) KeyHold().SelectFocus(window, true);
}

void X11FocusTimesUnheard(unsigned long window) {
    TKeyHold& h = KeyHold();
    if (!h.Own || !window) return;
    h.SelectFocus(window, false);
    h.Drain();
    h.FocusTimes.erase(std::remove_if(h.FocusTimes.begin(), h.FocusTimes.end(),
                                      [&](const auto& t) { return t.first == window; }),
                       h.FocusTimes.end());
}

unsigned long X11FocusTimeOf(unsigned long window) {
    TKeyHold& h = KeyHold();
    if (!h.Own) return 0;
    XSync(h.Own, False);
    h.Drain();
    for (const auto& [w, time] : h.FocusTimes)
        if (w == window) return time;
    return 0;
}

bool X11Mark(long marker) {
    TKeyHold& h = KeyHold();
    if (!h.Open() || marker <= 0 || marker >= kMarkers) return false;
    // After what the server gave the toolkit so far.
    X11FocusNow();
    XChangeProperty(h.Own, DefaultRootWindow(h.Own), h.Markers[marker], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&marker), 1);
    XFlush(h.Own);
    return true;
}

bool X11HoldKeys(long marker) {
    TKeyHold& h = KeyHold();
    if (!h.Open()) return false;
    if (!h.Held) {
        // The root window is always viewable; the keys come to this
        // connection alone.
        if (XGrabKeyboard(h.Own, DefaultRootWindow(h.Own), False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
            GrabSuccess)
            return false;
        h.Held = true;
        h.HeldKeys.clear();
    }
    // The keys the toolkit got before the hold all come before the marker.
    XChangeProperty(h.Own, DefaultRootWindow(h.Own), h.Markers[marker], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&marker), 1);
    XSync(h.Own, False);
    h.Drain();
    return true;
}

bool X11TypeBack(unsigned long focus, const std::vector<TX11Key>& keys, const std::function<bool(unsigned long)>& ours) {
    TKeyHold& h = KeyHold();
    if (!h.Open()) return false;
    Display* d = h.Own;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool xtest = XTestQueryExtension(d, &event, &error, &major, &minor);
    const Window root = DefaultRootWindow(d);
    const TErrorsIgnored ignored(d);
    // No other client's request (the person's typing program, a window
    // manager's) comes between the hand-back and the last key typed again.
    XGrabServer(d);
    XWindowAttributes attributes;
    const bool there = focus == None || focus == PointerRoot || XGetWindowAttributes(d, focus, &attributes);
    if (there) XSetInputFocus(d, focus, focus == None ? RevertToNone : RevertToPointerRoot, CurrentTime);
    // A key the server gave the hold up to the ungrab is held too (read
    // after it, while still counted held), not lost.
    if (h.Held) XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    h.Drain();
    h.Held = false;
    std::vector<TX11Key> all = keys;
    all.insert(all.end(), h.HeldKeys.begin(), h.HeldKeys.end());
    h.HeldKeys.clear();
    // Where the keys go now: the focus, or the top window under the pointer
    // while they follow it.
    Window to = None;
    int revert = 0;
    XGetInputFocus(d, &to, &revert);
    if (to == PointerRoot || (to == root && ManagersWindow(d) == None)) {
        Window r = None, child = None;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        to = XQueryPointer(d, root, &r, &child, &rx, &ry, &wx, &wy, &mask) ? child : None;
    }
    const bool toOurs = to != None && ours && ours(to);
    if (xtest && !all.empty()) {
        // The keyboard as the person has it now, the keys they hold.
        XkbStateRec end{};
        const bool known = XkbGetState(d, XkbUseCoreKbd, &end) == Success;
        char downAtEnd[32] = {};
        XQueryKeymap(d, downAtEnd);
        XModifierKeymap* map = XGetModifierMapping(d);
        for (const TX11Key& k : all) {
            if (k.Keycode < 8 || k.Keycode > 255) continue;
            // A key still down (the person holds it, its release to come)
            // is let go first: the server drops the press of a key down,
            // and a lock key's release may undo its lock (Caps Lock pressed
            // again), before the state it was pressed at is made.
            if (k.Press) {
                char down[32] = {};
                XQueryKeymap(d, down);
                if (KeyDown(down, k.Keycode)) XTestFakeKeyEvent(d, k.Keycode, False, CurrentTime);
            }
            MakeState(d, map, k.State);
            XTestFakeKeyEvent(d, k.Keycode, k.Press, CurrentTime);
        }
        // Left as the person's keyboard has it: a key held now that they do
        // not hold is let go, a modifier key they hold is held again, the
        // locks and the group are theirs.
        char down[32] = {};
        XQueryKeymap(d, down);
        const std::vector<KeyCode> modifierKeys = ModifierKeys(map, 0xFF);
        for (unsigned code = 8; code < 256; ++code) {
            if (KeyDown(down, code) && !KeyDown(downAtEnd, code)) XTestFakeKeyEvent(d, code, False, CurrentTime);
            else if (!KeyDown(down, code) && KeyDown(downAtEnd, code) &&
                     std::find(modifierKeys.begin(), modifierKeys.end(), KeyCode(code)) != modifierKeys.end())
                XTestFakeKeyEvent(d, code, True, CurrentTime);
        }
        if (known) {
            XkbLockModifiers(d, XkbUseCoreKbd, 0xFF, end.locked_mods);
            XkbLatchModifiers(d, XkbUseCoreKbd, 0xFF, end.latched_mods);
            XkbLockGroup(d, XkbUseCoreKbd, unsigned(end.locked_group));
        }
        if (map) XFreeModifiermap(map);
    }
    XUngrabServer(d);
    XSync(d, False);
    return toOurs;
}
