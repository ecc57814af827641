// The keyboard extension through Xlib. Kept apart from the controls: the X
// headers' names (Screen, Window, Cursor, ...) clash with the platform's own.
#include "platform/windowsystem/XkbKeyRepeat.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

void RepeatKeysAsPressesOnly() {
    static bool asked = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (asked || !app) return;
    asked = true;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
}
