// Kept apart: the X headers' names (Screen, Window, Cursor, ...) clash with
// the platform's own.
#include "platform/controls/X11Focus.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool X11KeyboardOnNoClient() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window root = DefaultRootWindow(display);
    // None and PointerRoot are the constants 0 and 1, not real windows, so these cases are settled
    // before any property is read.
    if (focus == None || focus == PointerRoot || focus == root) return true;
    // True looks up the atom without creating it; None means no client has named the property, so
    // no window manager can have set it.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool managers = false;
    if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        // Xlib returns format 32 items as C longs, 8 bytes each on 64-bit Linux, hence the read as
        // Window.
        if (type == XA_WINDOW && format == 32 && count == 1)
            managers = *reinterpret_cast<const Window*>(data) == focus;
        // Freed whether or not the reply passed the test above.
        XFree(data);
    }
    return managers;
}
