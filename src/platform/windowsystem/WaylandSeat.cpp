// The Wayland seat and the activation protocol through the client library,
// on the toolkit's own connection (its platform interface).
#include "platform/windowsystem/WaylandSeat.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QGuiApplication>
#include <QMargins>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <unistd.h>
#include <wayland-client.h>
#include "xdg-activation-v1-client-protocol.h"

#include <cstdint>

namespace WaylandSeat {
namespace {

// The objects of the program's own on the toolkit's connection, and what
// they heard last. They live on the connection's default queue, which the
// toolkit dispatches on the program's thread: their handlers run there,
// inside the toolkit's dispatch, and only note what came.
struct TSeatState {
    bool Started = false;
    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    wl_seat* Seat = nullptr;
    uint32_t SeatName = 0;
    wl_pointer* Pointer = nullptr;
    wl_keyboard* Keyboard = nullptr;
    xdg_activation_v1* Activation = nullptr;
    uint32_t ActivationName = 0;
    // The window the pointer is over, and where on its surface.
    QPointer<QWindow> PointerOn;
    double X = 0, Y = 0;
    // The window that has the keyboard.
    QPointer<QWindow> KeyboardOn;
    // The latest press or key: its serial and the window it came to.
    bool InputHeard = false;
    uint32_t LastSerial = 0;
    QPointer<QWindow> LastOn;
    THeard Heard;
};

TSeatState& State() {
    static TSeatState s;
    return s;
}

QPlatformNativeInterface* Native() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->platformNativeInterface() : nullptr;
}

// The surface of the program's window `w` (none before the window is made,
// or after its surface went with a hide).
wl_surface* SurfaceOf(QWindow* w) {
    QPlatformNativeInterface* native = Native();
    if (!w || !w->handle() || !native) return nullptr;
    return static_cast<wl_surface*>(native->nativeResourceForWindow(QByteArrayLiteral("surface"), w));
}

// The program's window whose surface `s` is: looked up as the event comes,
// since a window's surface is made anew when it shows again.
QWindow* WindowOf(wl_surface* s) {
    if (!s) return nullptr;
    for (QWindow* w : QGuiApplication::allWindows())
        if (SurfaceOf(w) == s) return w;
    return nullptr;
}

// Whether the point (x, y) of the window's surface lies outside its client
// area: on the frame the toolkit draws around it (its title bar, its
// borders). The surface's points and the platform window's geometry and
// margins are in the same units.
bool OnFrame(QWindow* w, double x, double y) {
    QPlatformWindow* h = w ? w->handle() : nullptr;
    if (!h) return false;
    const QMargins m = h->frameMargins();
    if (m.isNull()) return false;
    const QSize size = h->geometry().size();
    return x < m.left() || y < m.top() || x >= m.left() + size.width() || y >= m.top() + size.height();
}

// A press or key came to `on` with `serial`: noted at once (the serial is
// the one the compositor will grant an activation for), told to the program
// once the toolkit's dispatch is over.
void Noted(uint32_t serial, QWindow* on, bool pressed, bool onFrame) {
    TSeatState& s = State();
    s.InputHeard = true;
    s.LastSerial = serial;
    s.LastOn = on;
    if (!on || !s.Heard) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [win = QPointer<QWindow>(on), pressed, onFrame] {
            if (win && State().Heard) State().Heard(win, pressed, onFrame);
        },
        Qt::QueuedConnection);
}

// -- the pointer ---------------------------------------------------------------

void PointerEnter(void*, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    TSeatState& s = State();
    s.PointerOn = WindowOf(surface);
    s.X = wl_fixed_to_double(x);
    s.Y = wl_fixed_to_double(y);
}
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) { State().PointerOn = nullptr; }
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    State().X = wl_fixed_to_double(x);
    State().Y = wl_fixed_to_double(y);
}
void PointerButton(void*, wl_pointer*, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
    if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
    TSeatState& s = State();
    Noted(serial, s.PointerOn, true, OnFrame(s.PointerOn, s.X, s.Y));
}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    .enter = PointerEnter,
    .leave = PointerLeave,
    .motion = PointerMotion,
    .button = PointerButton,
    .axis = PointerAxis,
    .frame = PointerFrame,
    .axis_source = PointerAxisSource,
    .axis_stop = PointerAxisStop,
    .axis_discrete = PointerAxisDiscrete,
    .axis_value120 = PointerAxisValue120,
};

// -- the keyboard --------------------------------------------------------------

void KeyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    // The toolkit reads the keymap from its own keyboard: this one is not
    // needed, its file is closed.
    if (fd >= 0) ::close(fd);
}
void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    State().KeyboardOn = WindowOf(surface);
}
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { State().KeyboardOn = nullptr; }
void KeyboardKey(void*, wl_keyboard*, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    Noted(serial, State().KeyboardOn, false, false);
}
void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {
    .keymap = KeyboardKeymap,
    .enter = KeyboardEnter,
    .leave = KeyboardLeave,
    .key = KeyboardKey,
    .modifiers = KeyboardModifiers,
    .repeat_info = KeyboardRepeatInfo,
};

// -- the seat and the globals --------------------------------------------------

void DropPointer() {
    TSeatState& s = State();
    if (s.Pointer) wl_pointer_destroy(s.Pointer);
    s.Pointer = nullptr;
    s.PointerOn = nullptr;
}
void DropKeyboard() {
    TSeatState& s = State();
    if (s.Keyboard) wl_keyboard_destroy(s.Keyboard);
    s.Keyboard = nullptr;
    s.KeyboardOn = nullptr;
}

void SeatCapabilities(void*, wl_seat* seat, uint32_t caps) {
    TSeatState& s = State();
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !s.Pointer) {
        s.Pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s.Pointer, &kPointerListener, nullptr);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER)) {
        DropPointer();
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !s.Keyboard) {
        s.Keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s.Keyboard, &kKeyboardListener, nullptr);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD)) {
        DropKeyboard();
    }
}
void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {
    .capabilities = SeatCapabilities,
    .name = SeatName,
};

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    TSeatState& s = State();
    const QByteArray which(interface);
    // The first seat is the person's: a second one (a tablet's, a remote
    // desktop's) is not heard.
    if (which == wl_seat_interface.name && !s.Seat) {
        s.Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        s.SeatName = name;
        wl_seat_add_listener(s.Seat, &kSeatListener, nullptr);
    } else if (which == xdg_activation_v1_interface.name && !s.Activation) {
        s.Activation = static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
        s.ActivationName = name;
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t name) {
    TSeatState& s = State();
    if (s.Seat && name == s.SeatName) {
        DropPointer();
        DropKeyboard();
        wl_seat_destroy(s.Seat);
        s.Seat = nullptr;
        s.InputHeard = false;
    }
    if (s.Activation && name == s.ActivationName) {
        xdg_activation_v1_destroy(s.Activation);
        s.Activation = nullptr;
    }
}

const wl_registry_listener kRegistryListener = {
    .global = Global,
    .global_remove = GlobalRemove,
};

// -- activation ------------------------------------------------------------------

// A token asked for: the window it is for, once the compositor names it.
struct TTokenAsked {
    QPointer<QWindow> Target;
};

void TokenDone(void* data, xdg_activation_token_v1* token, const char* name) {
    auto* asked = static_cast<TTokenAsked*>(data);
    TSeatState& s = State();
    if (wl_surface* to = SurfaceOf(asked->Target); to && s.Activation && name) {
        xdg_activation_v1_activate(s.Activation, name, to);
        wl_display_flush(s.Display);
    }
    xdg_activation_token_v1_destroy(token);
    delete asked;
}

const xdg_activation_token_v1_listener kTokenListener = {
    .done = TokenDone,
};

}  // namespace

void Listen(THeard heard) {
    TSeatState& s = State();
    s.Heard = std::move(heard);
    if (s.Started) return;
    if (!WindowSystem::OnWayland()) return;
    QPlatformNativeInterface* native = Native();
    auto* display =
        native ? static_cast<wl_display*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
               : nullptr;
    if (!display) return;
    s.Started = true;
    s.Display = display;
    // The globals come in the toolkit's next dispatch: the seat and the
    // activation protocol are bound as they come.
    s.Registry = wl_display_get_registry(display);
    wl_registry_add_listener(s.Registry, &kRegistryListener, nullptr);
    wl_display_flush(display);
}

bool HasActivation() { return State().Activation != nullptr; }

bool PointerInWindow(QWindow** window, QPointF* at) {
    const TSeatState& s = State();
    QWindow* w = s.PointerOn;
    QPlatformWindow* h = w ? w->handle() : nullptr;
    if (!h) return false;
    // The surface's points count from the frame the toolkit draws, in the
    // compositor's units; the toolkit's pixels may be larger than those by
    // a scale of its own (QT_SCALE_FACTOR).
    const QMargins m = h->frameMargins();
    const qreal surfaceRatio = h->devicePixelRatio();
    const qreal scale = surfaceRatio > 0 ? w->devicePixelRatio() / surfaceRatio : 1.0;
    *window = w;
    *at = QPointF((s.X - m.left()) / scale, (s.Y - m.top()) / scale);
    return true;
}

bool AskActivation(QWindow* target) {
    TSeatState& s = State();
    wl_surface* to = SurfaceOf(target);
    if (!s.Activation || !s.Seat || !s.InputHeard || !to) return false;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(s.Activation);
    if (!token) return false;
    xdg_activation_token_v1_add_listener(token, &kTokenListener, new TTokenAsked{target});
    xdg_activation_token_v1_set_serial(token, s.LastSerial, s.Seat);
    // The window the input came to: the compositor grants the activation
    // only to the surface the person is using.
    if (wl_surface* by = SurfaceOf(s.LastOn)) xdg_activation_token_v1_set_surface(token, by);
    xdg_activation_token_v1_commit(token);
    wl_display_flush(s.Display);
    return true;
}

}  // namespace WaylandSeat
