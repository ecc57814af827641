// The person's input as connections of the program's own hear it, spoken in
// xcb: the presses and keys since the program started, counted on the
// program's first connection to the X server (opened before the toolkit's,
// its first request asks what is down already, with no round trip of a
// library's own before it); and the keyboard taken by a grab from another
// program's window (the keys typed there went to a window manager's key
// binding instead).
#include "platform/windowsystem/X11Server.h"

#include <QByteArray>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XI2proto.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// The input extension's requests, made here by their protocol layout (no
// xcb binding of the extension is needed for two requests).
xcb_extension_t gInputExtension = {"XInputExtension", 0};

// The first three buttons in a pointer's state mask.
constexpr uint16_t kFirstThreeButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;

// What the server had down at one moment: the first three buttons, the keys.
struct TDown {
    uint16_t Buttons = 0;
    uint8_t Keys[32] = {};
    bool Known = false;
};

// Asks what is down; the answer is read with Read, after later requests
// went out with it.
struct TDownAsked {
    xcb_query_pointer_cookie_t Pointer;
    xcb_query_keymap_cookie_t Keymap;
};
TDownAsked AskDown(xcb_connection_t* c, xcb_window_t root) {
    return {xcb_query_pointer(c, root), xcb_query_keymap(c)};
}
TDown Read(xcb_connection_t* c, const TDownAsked& asked) {
    TDown down;
    xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, asked.Pointer, nullptr);
    xcb_query_keymap_reply_t* k = xcb_query_keymap_reply(c, asked.Keymap, nullptr);
    if (p && k) {
        down.Buttons = p->mask & kFirstThreeButtons;
        std::memcpy(down.Keys, k->keys, sizeof down.Keys);
        down.Known = true;
    }
    std::free(p);
    std::free(k);
    return down;
}

// How many buttons and keys are down in `after` that were not in `before`:
// pressed in between.
long PressedBetween(const TDown& before, const TDown& after) {
    if (!before.Known || !after.Known) return 0;
    long n = __builtin_popcount(unsigned(after.Buttons & ~before.Buttons));
    for (int i = 0; i < 32; ++i) n += __builtin_popcount(unsigned(after.Keys[i] & ~before.Keys[i] & 0xFF));
    return n;
}

// An input extension request, a reply awaited or not: its sequence number.
unsigned SendInputRequest(xcb_connection_t* c, uint8_t minor, void* body, size_t size, bool reply) {
    iovec parts[4];
    parts[2].iov_base = body;
    parts[2].iov_len = size;
    static const char pad[4] = {};
    parts[3].iov_base = const_cast<char*>(pad);
    parts[3].iov_len = (4 - size % 4) % 4;
    xcb_protocol_request_t request{2, &gInputExtension, minor, uint8_t(reply ? 0 : 1)};
    return xcb_send_request(c, reply ? 0 : XCB_REQUEST_CHECKED, parts + 2, &request);
}

unsigned SelectInput(xcb_connection_t* c, xcb_window_t window, uint32_t bits);

// Whether the server has the input extension, and its events' code.
bool InputExtensionOn(xcb_connection_t* c, uint8_t& opcode) {
    // xcb keeps the answer (its own, the one it sends the requests by).
    const xcb_query_extension_reply_t* has = xcb_get_extension_data(c, &gInputExtension);
    opcode = has ? has->major_opcode : 0;
    return has && has->present;
}

// A connection of the program's own to the X server that hears the input
// extension's events.
struct TInputConnection {
    xcb_connection_t* Own = nullptr;
    bool Tried = false;
    uint8_t InputOpcode = 0;

    bool Close() {
        if (Own) xcb_disconnect(Own);
        Own = nullptr;
        return false;
    }
    // Reads what came, each of the input extension's events to `each`; the
    // server first answers a round trip, so every event it had made before
    // the call is among them.
    template <class F>
    void Drain(F&& each) {
        std::free(xcb_get_input_focus_reply(Own, xcb_get_input_focus(Own), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(Own)) {
            if ((e->response_type & 0x7F) == XCB_GE_GENERIC &&
                reinterpret_cast<const xcb_ge_generic_event_t*>(e)->extension == InputOpcode)
                each(e);
            std::free(e);
        }
    }
};

// The record: the presses of the pointer's first three buttons and the keys
// pressed anywhere on the server (the input extension's raw events, which
// come whatever window or grab they go to), and those pressed between the
// connection's first request and the selection of those events.
struct TStartRecord : TInputConnection {
    // Those pressed between the first request and the selection (no time),
    // and the server's time of each heard since.
    long Presses = 0;
    std::vector<uint32_t> Times;

    bool Open(const char* display) {
        if (Tried) return Own != nullptr;
        Tried = true;
        Own = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(Own)) return Close();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(Own)).data->root;
        // The first request: what is down as the program connects (a key or
        // a button held since before it started is no press of the record).
        const TDownAsked first = AskDown(Own, root);
        xcb_prefetch_extension_data(Own, &gInputExtension);
        const TDown atStart = Read(Own, first);
        if (!InputExtensionOn(Own, InputOpcode)) return Close();
        // Version 2.2: raw events come even while another client holds a
        // grab (a window manager's, a press on the desktop).
        xXIQueryVersionReq version{};
        version.major_version = 2;
        version.minor_version = 2;
        const unsigned versionAsked = SendInputRequest(Own, X_XIQueryVersion, &version, sizeof version, true);
        const unsigned selected = SelectInput(Own, root, XI_RawKeyPressMask | XI_RawButtonPressMask);
        // What is down once the events are selected: a press between the
        // first request and the selection is still held then.
        const TDownAsked second = AskDown(Own, root);
        xcb_generic_error_t* error = nullptr;
        auto* versionReply = static_cast<xXIQueryVersionReply*>(xcb_wait_for_reply(Own, versionAsked, &error));
        const bool recent = versionReply && (versionReply->major_version > 2 ||
                                             (versionReply->major_version == 2 && versionReply->minor_version >= 1));
        std::free(versionReply);
        std::free(error);
        const xcb_void_cookie_t selectCookie{selected};
        xcb_generic_error_t* selectError = xcb_request_check(Own, selectCookie);
        const TDown selectedWith = Read(Own, second);
        if (!recent || selectError) {
            std::free(selectError);
            return Close();
        }
        Presses = PressedBetween(atStart, selectedWith);
        return true;
    }
    // Counts what came.
    void Count() {
        Drain([this](const xcb_generic_event_t* e) {
            const auto* raw = reinterpret_cast<const xXIRawEvent*>(e);
            // The wheel's notches come as presses of buttons 4 to 7; a key
            // held repeats, and the repeats are the one key.
            if ((raw->evtype == XI_RawButtonPress && raw->detail >= 1 && raw->detail <= 3) ||
                (raw->evtype == XI_RawKeyPress && !(raw->flags & XIKeyRepeat)))
                Times.push_back(raw->time);
        });
    }
};

// Selects the input extension's events `bits` (for every master device) on
// `window`; the request's sequence number, to check it.
unsigned SelectInput(xcb_connection_t* c, xcb_window_t window, uint32_t bits) {
    struct {
        xXISelectEventsReq Request;
        xXIEventMask Mask;
        uint32_t Bits;
    } select{};
    select.Request.length = uint16_t(sizeof select / 4);
    select.Request.win = window;
    select.Request.num_masks = 1;
    select.Mask.deviceid = XIAllMasterDevices;
    select.Mask.mask_len = 1;
    select.Bits = bits;
    return SendInputRequest(c, X_XISelectEvents, &select, sizeof select, false);
}

TStartRecord& Record() {
    static TStartRecord record;
    return record;
}

// The value of the command-line option `option` ("-display name"), as the
// toolkit takes it; empty when not given.
QByteArray OptionOf(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] && (std::strcmp(argv[i], option) == 0 ||
                        (argv[i][0] == '-' && argv[i][1] == '-' && std::strcmp(argv[i] + 1, option) == 0)))
            return argv[i + 1];
    return {};
}

// Whether the toolkit is sure to speak X11: its platform named xcb (on the
// command line or in QT_QPA_PLATFORM, the first one named), or none named,
// with an X display and no Wayland session to choose instead.
bool ToolkitWillSpeakX11(int argc, char** argv) {
    QByteArray platform = OptionOf(argc, argv, "-platform");
    if (platform.isEmpty()) platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) return platform.split(';').value(0).split(':').value(0).trimmed() == "xcb";
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qgetenv("XDG_SESSION_TYPE").toLower() != "wayland";
}
}  // namespace

void X11StartInputBeginsFirst(int argc, char** argv) {
    if (QCoreApplication::instance() || !ToolkitWillSpeakX11(argc, argv)) return;
    QByteArray display = OptionOf(argc, argv, "-display");
    if (display.isEmpty()) display = qgetenv("DISPLAY");
    if (display.isEmpty()) return;
    Record().Open(display.constData());
}

void X11StartInputBegins() {
    TStartRecord& record = Record();
    if (record.Tried) return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return;
    record.Open(DisplayString(x11->display()));
}

long X11StartInputSoFar() {
    TStartRecord& record = Record();
    if (!record.Own) return -1;
    record.Count();
    return record.Presses + long(record.Times.size());
}

long X11StartInputUntil(unsigned long time) {
    TStartRecord& record = Record();
    if (!record.Own) return -1;
    record.Count();
    long n = record.Presses;
    for (const uint32_t t : record.Times)
        if (!X11TimeAfter(t, time, 0)) ++n;
    return n;
}

void X11StartInputEnds() {
    // The server keeps nothing more for the program: the connection goes.
    Record().Close();
}

namespace {
// A connection of the program's own that hears when a client grabs the
// keyboard while it is on a watched window (the input extension's focus-out
// of mode grab, which carries the server's time): the keys typed next go to
// the grabbing client, not to that window.
struct TGrabWatch : TInputConnection {
    struct TWatched {
        uint32_t Window;
        int Watches;
        std::vector<uint32_t> Grabs;  // the times grabs took the keyboard from it
    };
    std::vector<TWatched> Watched;

    bool Open() {
        if (Tried) return Own != nullptr;
        Tried = true;
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display()) return false;
        Own = xcb_connect(DisplayString(x11->display()), nullptr);
        if (xcb_connection_has_error(Own)) return Close();
        if (!InputExtensionOn(Own, InputOpcode)) return Close();
        xXIQueryVersionReq version{};
        version.major_version = 2;
        version.minor_version = 2;
        std::free(xcb_wait_for_reply(Own, SendInputRequest(Own, X_XIQueryVersion, &version, sizeof version, true), nullptr));
        return true;
    }
    TWatched* Of(uint32_t window) {
        for (TWatched& w : Watched)
            if (w.Window == window) return &w;
        return nullptr;
    }
    // Notes the grabs that came.
    void Note() {
        Drain([this](const xcb_generic_event_t* e) {
            const auto* f = reinterpret_cast<const xXIFocusOutEvent*>(e);
            if (f->evtype == XI_FocusOut && f->mode == XINotifyGrab)
                if (TWatched* w = Of(f->event)) w->Grabs.push_back(f->time);
        });
    }
};

TGrabWatch& GrabWatch() {
    static TGrabWatch watch;
    return watch;
}

// A window of some program the keyboard can be on (not none, PointerRoot or
// the root window).
bool SomeProgramsWindow(xcb_connection_t* c, unsigned long window) {
    return window > 1 && window != xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}
}  // namespace

void X11HearGrabsFrom(unsigned long from) {
    TGrabWatch& watch = GrabWatch();
    if (!watch.Open() || !SomeProgramsWindow(watch.Own, from)) return;
    if (TGrabWatch::TWatched* w = watch.Of(uint32_t(from))) {
        ++w->Watches;
        return;
    }
    // A window gone meanwhile is an error dropped here: nothing is heard.
    std::free(xcb_request_check(watch.Own, xcb_void_cookie_t{SelectInput(watch.Own, uint32_t(from), XI_FocusOutMask)}));
    watch.Watched.push_back({uint32_t(from), 1, {}});
}

void X11GrabsUnheard(unsigned long from) {
    TGrabWatch& watch = GrabWatch();
    TGrabWatch::TWatched* w = watch.Own ? watch.Of(uint32_t(from)) : nullptr;
    if (!w || --w->Watches > 0) return;
    std::free(xcb_request_check(watch.Own, xcb_void_cookie_t{SelectInput(watch.Own, uint32_t(from), 0)}));
    watch.Note();
    std::erase_if(watch.Watched, [from](const TGrabWatch::TWatched& t) { return t.Window == uint32_t(from); });
}

bool X11GrabbedFromSince(unsigned long from, unsigned long since) {
    TGrabWatch& watch = GrabWatch();
    if (!watch.Own || !watch.Of(uint32_t(from))) return false;
    watch.Note();
    for (const uint32_t time : watch.Of(uint32_t(from))->Grabs)
        if (time == uint32_t(since) || X11TimeAfter(time, since, 0)) return true;
    return false;
}
