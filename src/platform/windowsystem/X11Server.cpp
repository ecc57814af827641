// The X server through Xlib and xcb. Kept apart from the controls: the X
// headers' names (Screen, Window, Cursor, ...) clash with the platform's own.
#include "platform/windowsystem/X11Server.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// The size of a connection's output buffer (the batches of X11TypeBack fit
// within it); its min and max macros are not ours.
#include <X11/Xlibint.h>
#undef min
#undef max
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

// The property X11StampAfterMap changes, and the one a window manager sets
// on a window it takes to show; none until the first stamp.
xcb_atom_t gMapStamp = XCB_NONE;
xcb_atom_t gManagersState = XCB_NONE;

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

// The markers X11MarkKeysToHandBack, X11Mark and X11TypeBack set, by number.
// They are set on the root window, where the toolkit hears property changes
// (its screens' work areas) whatever window is gone meanwhile.
constexpr const char* kMarkerNames[] = {"", "_KAL_KEYS_HELD", "_KAL_WATCH_ENDS", "_KAL_KEYS_GONE_BACK"};
constexpr long kMarkers = long(std::size(kMarkerNames));

// A connection of the program's own for the keys a window shown aside hands
// back: it tells the server's time (a property change on a window of its
// own), hears when the keyboard comes to a watched window (the input
// extension's focus events, which carry the time), sets the markers and
// types the keys again. Its events are read here, whenever it is used.
// Beside it, a bare xcb connection asks whether another client holds the
// keyboard (its grab and ungrab go out together).
struct TKeyHold {
    Display* Own = nullptr;
    xcb_connection_t* Probe = nullptr;
    bool Tried = false;
    int XiOpcode = -1;  // -1: no input extension 2
    Window Clock = None;
    Atom ClockAtom = None;
    Atom Markers[kMarkers] = {};
    unsigned long LastTime = 0;
    std::vector<std::pair<Window, unsigned long>> FocusTimes;
    // The keyboard extension's events: a change of the locked modifiers or
    // the locked group, or a modifier key pressed or let go, by whichever
    // client or device, with the number of this connection's last request
    // the server had handled when it came (kept only while `HearingLocks`).
    int XkbEvents = -1;  // the extension's first event code; -1: none
    bool HearingLocks = false;
    struct TLocks {
        unsigned long Serial;
        unsigned Mods;  // the locked modifiers and group then
        int Group;
        bool LockChanged;
        unsigned Key;  // the modifier key pressed or let go; 0: none
        bool Press;
    };
    std::vector<TLocks> Locks;

    bool Open() {
        if (Own) return true;
        if (Tried) return false;
        Tried = true;
        Display* toolkit = ToolkitDisplay();
        if (!toolkit || !(Own = XOpenDisplay(DisplayString(toolkit)))) return false;
        Probe = xcb_connect(DisplayString(toolkit), nullptr);
        if (xcb_connection_has_error(Probe)) {
            xcb_disconnect(Probe);
            Probe = nullptr;
        }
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
        int xkbOpcode = 0, xkbEvent = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
        if (XkbQueryExtension(Own, &xkbOpcode, &xkbEvent, &xkbError, &xkbMajor, &xkbMinor) &&
            XkbSelectEventDetails(Own, XkbUseCoreKbd, XkbStateNotify,
                                  XkbModifierLockMask | XkbGroupLockMask | XkbModifierBaseMask,
                                  XkbModifierLockMask | XkbGroupLockMask | XkbModifierBaseMask))
            XkbEvents = xkbEvent;
        for (long m = 1; m < kMarkers; ++m) Markers[m] = XInternAtom(Own, kMarkerNames[m], False);
        XSync(Own, False);
        return true;
    }
    // Reads what came: the clock's time, the times the keyboard came to the
    // watched windows.
    void Drain() {
        while (XPending(Own) > 0) {
            XEvent e;
            XNextEvent(Own, &e);
            if (e.type == PropertyNotify) {
                if (e.xproperty.window == Clock) LastTime = e.xproperty.time;
            } else if (XkbEvents >= 0 && e.type == XkbEvents) {
                const auto& x = reinterpret_cast<const XkbEvent&>(e);
                if (HearingLocks && x.any.xkb_type == XkbStateNotify)
                    Locks.push_back({x.state.serial, unsigned(x.state.locked_mods), x.state.locked_group,
                                     (x.state.changed & (XkbModifierLockMask | XkbGroupLockMask)) != 0,
                                     (x.state.changed & XkbModifierBaseMask) ? unsigned(x.state.keycode) : 0u,
                                     x.state.event_type == KeyPress});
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
    // Whether another client holds the keyboard now (a window manager's
    // window switch). Asked by a grab of the probe's that is let go in the
    // same flush: the server takes both at once, so the keyboard is never
    // the probe's while the program does anything else.
    bool KeyboardHeldElsewhere() {
        if (!Probe) return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(Probe)).data->root;
        const xcb_grab_keyboard_cookie_t grab = xcb_grab_keyboard(Probe, 0, root, XCB_CURRENT_TIME,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_ungrab_keyboard(Probe, XCB_CURRENT_TIME);
        xcb_flush(Probe);
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(Probe, grab, nullptr);
        const bool elsewhere = reply && (reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED ||
                                         reply->status == XCB_GRAB_STATUS_FROZEN);
        std::free(reply);
        return elsewhere;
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

// What the hand-back sends the server within one of its batches: a key of
// the server's keyboard pressed or let go (XTest), or the locked modifiers,
// the latched ones or the locked group set outright (XKB).
struct TStep {
    enum TKind { Key, LockMods, LatchMods, LockGroup } Kind;
    unsigned Value = 0;
    bool Press = false;
};
// The bytes a step takes in the output buffer, rounded up: an XTest input
// request is 36, an XKB latch-and-lock request 16.
int BytesOf(const TStep& s) { return s.Kind == TStep::Key ? 40 : 20; }

// The steps that type `keys` again, each at the modifiers and group the
// server reported with it, on a keyboard that has the keys `downAtStart`
// down and the state `start`, and leave it as it was: keys left down that
// were not are let go, modifier keys down before that were let go are
// pressed again, the locks, latches and group are the start's. Worked out
// before anything is sent, from what was read: nothing is asked of the
// server between the steps. Before each key a key still down (the person
// holds it, its release to come) is let go first, since the server drops a
// press of a key down and a lock key's release may undo its lock; modifier
// keys down, or perhaps down (pressed since the read), that give a modifier
// the key was not typed with are let go;
// the locked modifiers become the key's own (those its held modifier keys
// give anyway as well, which changes nothing), nothing is latched, and the
// locked group is the key's.
std::vector<TStep> StepsToType(const std::vector<TX11Key>& keys, const char* downAtStart, const XkbStateRec& start,
                               const XModifierKeymap* map) {
    std::vector<TStep> steps;
    bool down[256] = {};
    for (unsigned code = 0; code < 256; ++code) down[code] = KeyDown(downAtStart, code);
    unsigned modsOf[256] = {};
    for (int bit = 0; map && bit < 8; ++bit)
        for (const KeyCode code : ModifierKeys(map, 1u << bit)) modsOf[code] |= 1u << bit;
    // A modifier key the person pressed after the read is down all the
    // same: until the steps pressed or let go a modifier key, it may be
    // down, and goes before a key not typed with its modifier (the server
    // ignores the release of a key that is up).
    bool unsure[256] = {};
    for (unsigned code = 8; code < 256; ++code) unsure[code] = modsOf[code] != 0;
    const auto key = [&](unsigned code, bool press) {
        steps.push_back({TStep::Key, code, press});
        down[code] = press;
        unsure[code] = false;
    };
    for (const TX11Key& k : keys) {
        if (k.Keycode < 8 || k.Keycode > 255) continue;
        // The server drops the press of a key that is down: the person may
        // hold the same key by now (typing it once more: that press came to
        // the window too, and goes back after these), which is let go first.
        // The release of a key that is up changes nothing.
        if (k.Press) key(k.Keycode, false);
        const unsigned mods = k.State & 0xFF, group = (k.State >> 13) & 3;
        for (unsigned code = 8; code < 256; ++code)
            if ((down[code] || unsure[code]) && (modsOf[code] & ~mods) && code != k.Keycode) key(code, false);
        steps.push_back({TStep::LockMods, mods});
        steps.push_back({TStep::LatchMods, 0});
        steps.push_back({TStep::LockGroup, group});
        key(k.Keycode, k.Press);
    }
    // Every key pressed is let go at the end but a modifier key down as
    // read (the person holds it): a key left down as read would drop the
    // person's next press of it, and the person may have let it go since
    // (that release came to the window too, and goes back after these).
    for (unsigned code = 8; code < 256; ++code) {
        if (down[code] && (!KeyDown(downAtStart, code) || !modsOf[code])) key(code, false);
        else if (!down[code] && KeyDown(downAtStart, code) && modsOf[code]) key(code, true);
    }
    steps.push_back({TStep::LockMods, start.locked_mods});
    steps.push_back({TStep::LatchMods, start.latched_mods});
    steps.push_back({TStep::LockGroup, unsigned(start.locked_group)});
    return steps;
}

void Send(Display* d, const TStep& s) {
    switch (s.Kind) {
    case TStep::Key: XTestFakeKeyEvent(d, s.Value, s.Press, CurrentTime); break;
    case TStep::LockMods: XkbLockModifiers(d, XkbUseCoreKbd, 0xFF, s.Value); break;
    case TStep::LatchMods: XkbLatchModifiers(d, XkbUseCoreKbd, 0xFF, s.Value); break;
    case TStep::LockGroup: XkbLockGroup(d, XkbUseCoreKbd, s.Value); break;
    }
}

std::function<void(TX11TypeBackStep)>& PausesWhileTypingBack() {
    static std::function<void(TX11TypeBackStep)> pause;
    return pause;
}
void PauseWhileTypingBack(TX11TypeBackStep step) {
    if (PausesWhileTypingBack()) PausesWhileTypingBack()(step);
}

// What the person changed of the keyboard while the program's requests
// from `from` up to `to` (not included) were the last the server had
// handled, as it reported each change: the locked modifiers and group the
// last change left (`Last`; null when none came), and the modifier keys
// pressed (1) or let go (-1) last then. A key that locks (Caps Lock) is
// known by the lock it changed, never as a key held.
struct TChangedWithin {
    const TKeyHold::TLocks* Last = nullptr;
    signed char Keys[256] = {};
    bool Locking[256] = {};
};
void ChangedWithin(const TKeyHold& h, unsigned long from, unsigned long to, TChangedWithin& c) {
    for (const TKeyHold::TLocks& l : h.Locks)
        if (l.Key > 0 && l.Key < 256) c.Locking[l.Key] = c.Locking[l.Key] || l.LockChanged;
    for (const TKeyHold::TLocks& l : h.Locks) {
        if (l.Serial < from || l.Serial >= to) continue;
        c.Last = &l;
        if (l.Key > 0 && l.Key < 256 && !c.Locking[l.Key]) c.Keys[l.Key] = l.Press ? 1 : -1;
    }
}

// The keyboard as read (`state`, and the keys down as XQueryKeymap gives
// them), with the changes `c` made to it since.
bool FoldChanges(const TChangedWithin& c, XkbStateRec& state, char* down) {
    bool changed = false;
    if (c.Last) {
        changed = state.locked_mods != c.Last->Mods || state.locked_group != c.Last->Group;
        state.locked_mods = static_cast<unsigned char>(c.Last->Mods);
        state.locked_group = static_cast<short>(c.Last->Group);
    }
    for (unsigned code = 8; code < 256; ++code) {
        if (!c.Keys[code]) continue;
        const char bit = char(1 << (code & 7));
        const bool wasDown = (down[code >> 3] & bit) != 0;
        if (c.Keys[code] > 0) down[code >> 3] = char(down[code >> 3] | bit);
        else down[code >> 3] = char(down[code >> 3] & ~bit);
        changed = changed || wasDown != (c.Keys[code] > 0);
    }
    return changed;
}

// The batches put back the locks, group and held modifier keys as known
// before them; the person may have changed them in the instant between
// that and the first batch (a Caps Lock or group key, another client's
// lock, a Shift pressed or let go), and the server reported each change on
// the connection with the number of its last request handled then. A
// change reported from `readAt` on and before `firstBatch` came in that
// instant: the locked modifiers and group it left that differ from `read`
// are set so again, and a modifier key pressed then is pressed again (the
// batches let it go; a press of a modifier key that is down changes
// nothing), one let go then let go again (the batches pressed it again as
// read); each unless a change of its own kind came after the last batch
// (`lastBatchEnd`, the ungrab's number: the person's later word stands).
// Only what differs is set, so a lock changed since by anyone else is kept.
void KeepKeyboardChangedMeanwhile(TKeyHold& h, const XkbStateRec& read, unsigned long readAt,
                                  unsigned long firstBatch, unsigned long lastBatchEnd) {
    Display* d = h.Own;
    XSync(d, False);
    h.Drain();
    h.HearingLocks = false;
    TChangedWithin meanwhile;
    ChangedWithin(h, readAt, firstBatch, meanwhile);
    // Changes after the batches.
    bool locksSince = false;
    bool keySince[256] = {};
    for (const TKeyHold::TLocks& l : h.Locks) {
        if (l.Serial < lastBatchEnd) continue;
        if (l.LockChanged) locksSince = true;
        if (l.Key > 0 && l.Key < 256) keySince[l.Key] = true;
    }
    bool sent = false;
    for (unsigned code = 8; code < 256; ++code)
        if (meanwhile.Keys[code] && !keySince[code]) {
            XTestFakeKeyEvent(d, code, meanwhile.Keys[code] > 0, CurrentTime);
            sent = true;
        }
    if (meanwhile.Last && !locksSince) {
        const TKeyHold::TLocks* last = meanwhile.Last;
        const unsigned mods = (last->Mods ^ read.locked_mods) & 0xFF;
        if (mods) XkbLockModifiers(d, XkbUseCoreKbd, mods, last->Mods & mods);
        if (last->Group != read.locked_group) XkbLockGroup(d, XkbUseCoreKbd, unsigned(last->Group));
        sent = sent || mods || last->Group != read.locked_group;
    }
    if (sent) XFlush(d);
    h.Locks.clear();
}

// The room a batch may take in the connection's output buffer: the buffer
// less a margin, so that Xlib never flushes a batch before its end.
long BatchRoom(Display* d) { return long(d->bufmax - d->buffer) - 256; }
}  // namespace

bool X11StampAfterMap(unsigned long window) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window) return false;
    if (gMapStamp == XCB_NONE) gMapStamp = AtomNamed(c, "_KALMETOR_MAP_STAMP");
    if (gManagersState == XCB_NONE) gManagersState = AtomNamed(c, "WM_STATE");
    if (gMapStamp == XCB_NONE) return false;
    // On the root window, whose changes the toolkit's connection hears; the
    // value names the window.
    const uint32_t named = uint32_t(window);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, gMapStamp,
                        XCB_ATOM_CARDINAL, 32, 1, &named);
    xcb_flush(c);
    return true;
}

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
        if (p->state == XCB_PROPERTY_NEW_VALUE && p->atom != XCB_NONE && (p->atom == gMapStamp || p->atom == gManagersState)) {
            r.Kind = TX11EventKind::MapStamp;
            r.Window = p->window;
            r.Time = p->time;
            r.Marker = p->atom == gMapStamp ? 1 : 0;
            break;
        }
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

bool X11MarkKeysToHandBack(long marker) {
    TKeyHold& h = KeyHold();
    if (!h.Open() || h.KeyboardHeldElsewhere()) return false;
    return X11Mark(marker);
}

TX11TypedBack X11TypeBack(unsigned long focus, const std::vector<TX11Key>& keys,
                          const std::function<bool(unsigned long)>& ours, long marker) {
    TKeyHold& h = KeyHold();
    if (!h.Open()) return {};
    Display* d = h.Own;
    const Window root = DefaultRootWindow(d);
    const TErrorsIgnored ignored(d);
    // Everything is read first, with the server free: whether the window the
    // keyboard goes back to is still there, where the keys go then, the
    // keyboard as the person has it. The server is held only by the batches
    // below, each sent whole in one flush, with no answer awaited within.
    int event = 0, error = 0, major = 0, minor = 0;
    const bool xtest = XTestQueryExtension(d, &event, &error, &major, &minor);
    XWindowAttributes attributes;
    const bool there = focus == None || focus == PointerRoot || XGetWindowAttributes(d, focus, &attributes);
    // Where the keys go once it went back: the focus, or the top window under
    // the pointer while they follow it; the focus as it is where it cannot go
    // back (the window it was on is gone).
    Window to = focus;
    if (!there) {
        int revert = 0;
        XGetInputFocus(d, &to, &revert);
    }
    if (to == PointerRoot || (to == root && ManagersWindow(d) == None)) {
        Window r = None, child = None;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        to = XQueryPointer(d, root, &r, &child, &rx, &ry, &wx, &wy, &mask) ? child : None;
    }
    const bool toOurs = to != None && ours && ours(to);
    std::vector<TStep> steps;
    XkbStateRec start{};
    // The request that reads the keyboard: a change of its locks that the
    // server reports from then on came after the read.
    unsigned long readAt = 0;
    char downAtStart[32] = {};
    XModifierKeymap* map = nullptr;
    if (xtest && !keys.empty()) {
        // The XKB and XTest requests of the batches are set up here too (a
        // first use asks the server about the extension).
        h.Drain();
        h.Locks.clear();
        h.HearingLocks = true;
        readAt = NextRequest(d);
        if (XkbGetState(d, XkbUseCoreKbd, &start) == Success) {
            XQueryKeymap(d, downAtStart);
            map = XGetModifierMapping(d);
            steps = StepsToType(keys, downAtStart, start, map);
        }
    }
    if (steps.empty()) {
        h.HearingLocks = false;
        h.Locks.clear();
    } else {
        PauseWhileTypingBack(TX11TypeBackStep::Read);
        // The batches leave the keyboard as the person has it by now, as far
        // as the server has told (one answer of its later): a lock, group or
        // modifier key the person changed since the read (while the program
        // was kept from going on, or a program typing for the person that
        // changes the group around each key) is left so by the last batch,
        // not set back and changed again an answer later, in which instant
        // the person's next key would come out at the group or level read.
        const unsigned long heard = NextRequest(d);
        XSync(d, False);
        h.Drain();
        TChangedWithin since;
        ChangedWithin(h, readAt, heard, since);
        if (FoldChanges(since, start, downAtStart)) steps = StepsToType(keys, downAtStart, start, map);
        readAt = heard;
        PauseWhileTypingBack(TX11TypeBackStep::BeforeBatches);
    }
    if (map) XFreeModifiermap(map);
    // The batches: the first puts the keyboard back, each holds the server
    // from its first request to its last (no other client's request, the
    // person's typing program's included, comes between) and goes out in one
    // flush that the server reads whole, so that a program stopped at any
    // instant holds nothing. Keys beyond one batch's room go on in the next.
    XFlush(d);
    const long room = BatchRoom(d);
    std::size_t next = 0;
    bool first = true;
    const unsigned long firstBatch = NextRequest(d);
    unsigned long lastBatchEnd = firstBatch;
    while (first || next < steps.size()) {
        XGrabServer(d);
        long used = 16;
        if (first && there) {
            XSetInputFocus(d, focus, focus == None ? RevertToNone : RevertToPointerRoot, CurrentTime);
            used += 12;
        }
        if (first && marker > 0 && marker < kMarkers) {
            // Every key the toolkit gets before it came to the window
            // before the keyboard went back.
            XChangeProperty(d, root, h.Markers[marker], XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&marker), 1);
            used += 28;
        }
        first = false;
        for (const std::size_t from = next;
             next < steps.size() && (next == from || used + BytesOf(steps[next]) <= room);) {
            used += BytesOf(steps[next]);
            Send(d, steps[next++]);
        }
        lastBatchEnd = NextRequest(d);
        XUngrabServer(d);
        XFlush(d);
    }
    if (!steps.empty()) PauseWhileTypingBack(TX11TypeBackStep::AfterBatches);
    if (!steps.empty()) KeepKeyboardChangedMeanwhile(h, start, readAt, firstBatch, lastBatchEnd);
    return {toOurs, marker > 0 && marker < kMarkers};
}

void X11PausesWhileTypingBack(std::function<void(TX11TypeBackStep)> pause) {
    PausesWhileTypingBack() = std::move(pause);
}
