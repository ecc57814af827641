// Kept apart: the X headers' names (Screen, Window, Cursor, ...) clash with
// the platform's own.
#include "platform/windowsystem/X11Withdrawn.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace {
xcb_connection_t* ToolkitConnection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The toolkit's window whose X window is `id`, shown or not; none when no
// window of the program has that id.
QWindow* ToolkitWindowOf(xcb_window_t id) {
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == id) return w;
    return nullptr;
}

// Withdraws the top window `id` as the toolkit hides one (the rules for
// clients, 4.1.4): unmapped, and the window manager told by an UnmapNotify
// sent to the root window.
void Withdraw(xcb_connection_t* c, xcb_window_t id) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    xcb_unmap_window(c, id);
    for (; screens.rem; xcb_screen_next(&screens)) {
        xcb_unmap_notify_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_UNMAP_NOTIFY;
        event.event = screens.data->root;
        event.window = id;
        event.from_configure = 0;
        // A sent event is 32 bytes long, whatever its type.
        char padded[32] = {};
        std::memcpy(padded, &event, sizeof event);
        xcb_send_event(c, 0, screens.data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, padded);
    }
    xcb_flush(c);
}

// Hears the server's MapNotify for the program's windows before the toolkit
// does: one for a window the toolkit counts hidden withdraws it again, and
// the toolkit never hears of that mapping.
// It goes with the application object.
class TMappedWhileHidden final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TMappedWhileHidden(QObject* parent) : QObject(parent) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7F) != XCB_MAP_NOTIFY) return false;
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
        // The window's own structure event (not a child's, told its parent).
        if (map->event != map->window) return false;
        QWindow* w = ToolkitWindowOf(map->window);
        if (!w || !w->isTopLevel() || w->isVisible()) return false;
        xcb_connection_t* c = ToolkitConnection();
        if (!c) return false;
        Withdraw(c, map->window);
        return true;
    }
};
}  // namespace

void WithdrawWindowsMappedWhileHidden() {
    // Once for each application object (the filter goes with it).
    static QPointer<TMappedWhileHidden> watching;
    QCoreApplication* app = QCoreApplication::instance();
    if (watching || !app || QGuiApplication::platformName() != QLatin1String("xcb") || !ToolkitConnection()) return;
    watching = new TMappedWhileHidden(app);
    app->installNativeEventFilter(watching);
}
