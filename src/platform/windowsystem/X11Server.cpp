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
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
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
    // The keys too, since the program started (X11StartInputBegins): the
    // presses and keys counted when it began, and the keys since.
    bool HearingStart = false;
    long Keys = 0;
    long StartBase = 0;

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
    void Hear(bool hear) { Select(hear, HearingStart); }
    void Select(bool presses, bool start) {
        if (presses == Hearing && start == HearingStart) return;
        Hearing = presses;
        HearingStart = start;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (presses || start) XISetMask(bits, XI_RawButtonPress);
        if (start) XISetMask(bits, XI_RawKeyPress);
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
            } else if (e.xcookie.evtype == XI_RawKeyPress) {
                // A key held repeats: the server's repeats are the one key.
                const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
                if (!(raw->flags & XIKeyRepeat)) ++Keys;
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

void X11StartInputBegins() {
    TPressCounter& counter = Counter();
    Display* display = ToolkitDisplay();
    if (!display || counter.HearingStart) return;
    if (!counter.Own && (counter.Tried || !counter.Open(display))) return;
    counter.Drain();
    counter.StartBase = counter.Count + counter.Keys;
    counter.Select(counter.Hearing, true);
}

long X11StartInputSoFar() {
    TPressCounter& counter = Counter();
    if (!ToolkitDisplay() || !counter.Own || !counter.HearingStart) return -1;
    counter.Drain();
    return counter.Count + counter.Keys - counter.StartBase;
}

void X11StartInputEnds() {
    TPressCounter& counter = Counter();
    if (counter.Own && counter.HearingStart) counter.Select(counter.Hearing, false);
}

unsigned long X11ServerTime() {
    Display* display = ToolkitDisplay();
    if (!display) return 0;
    // A window of a connection of its own, whose property changes tell the
    // time: the toolkit's connection's events are the toolkit's to read.
    static Display* own = XOpenDisplay(DisplayString(display));
    static Window clock = None;
    if (!own) return 0;
    if (clock == None) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        clock = XCreateWindow(own, DefaultRootWindow(own), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                              CopyFromParent, CWEventMask, &attributes);
    }
    const Atom name = XInternAtom(own, "_KAL_SERVER_TIME", False);
    XChangeProperty(own, clock, name, XA_STRING, 8, PropModeAppend, nullptr, 0);
    // The change's own event is queued once the server answered the round
    // trip after it (none when the window could not be made).
    XSync(own, False);
    XEvent e;
    unsigned long time = 0;
    while (XCheckWindowEvent(own, clock, PropertyChangeMask, &e))
        if (e.xproperty.atom == name) time = e.xproperty.time;
    return time;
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

bool X11TypeAgain(unsigned keycode, unsigned state) {
    Display* display = ToolkitDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || keycode < 8 || keycode > 255 || !XTestQueryExtension(display, &event, &error, &major, &minor))
        return false;
    // The modifiers it was typed with that are not held now are pressed
    // around it (a capital typed before the person let go of Shift), and
    // those held now that it was typed without are let go around it (a key
    // typed before the person pressed Ctrl stays a plain key), then pressed
    // again as the person still holds them.
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int held = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &held);
    char down[32] = {};
    XQueryKeymap(display, down);
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    std::vector<KeyCode> added, lifted;
    const std::pair<unsigned, int> kinds[] = {{unsigned(ShiftMask), ShiftMapIndex},
                                              {unsigned(ControlMask), ControlMapIndex},
                                              {unsigned(Mod1Mask), Mod1MapIndex}};
    for (const auto& [mask, index] : kinds) {
        if ((state & mask) && !(held & mask)) {
            const KeySym sym = mask == ShiftMask ? XK_Shift_L : mask == ControlMask ? XK_Control_L : XK_Alt_L;
            if (const KeyCode code = XKeysymToKeycode(display, sym)) added.push_back(code);
        } else if (!(state & mask) && (held & mask) && modifiers) {
            for (int k = 0; k < modifiers->max_keypermod; ++k) {
                const KeyCode code = modifiers->modifiermap[index * modifiers->max_keypermod + k];
                if (code && (down[code / 8] & (1 << (code % 8)))) lifted.push_back(code);
            }
        }
    }
    if (modifiers) XFreeModifiermap(modifiers);
    for (const KeyCode code : lifted) XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (const KeyCode code : added) XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    for (auto it = added.rbegin(); it != added.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
    for (const KeyCode code : lifted) XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    return true;
}
