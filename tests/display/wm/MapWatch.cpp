/*
 * Selects one window's structure events at construction; queued events count only when Read drains
 * them.
 */
#include "display/wm/MapWatch.h"

#include <X11/Xlib.h>

TMapWatch::TMapWatch(unsigned long window) : FWindow(window)
{
    FDisplay = XOpenDisplay(nullptr);
    if (!FDisplay)
        return;
    XSelectInput(FDisplay, Window(window), StructureNotifyMask);
    // Waits until the server has processed the selection, so no later map is missed.
    XSync(FDisplay, False);
}

TMapWatch::~TMapWatch()
{
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

void TMapWatch::Read()
{
    if (!FDisplay)
        return;
    // XNextEvent blocks on an empty queue, hence the check.
    while (XPending(FDisplay) > 0) {
        XEvent e;
        XNextEvent(FDisplay, &e);
        if (e.type == MapNotify && e.xmap.window == Window(FWindow))
            ++Maps;
        else if (e.type == UnmapNotify && e.xunmap.window == Window(FWindow))
            ++Unmaps;
    }
}
