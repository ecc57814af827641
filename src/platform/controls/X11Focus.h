#pragma once
// What the X server says about its keyboard focus, for the form host.

// Whether the X server's keyboard focus is on no program's window: none,
// the root window (or the window under the pointer), or the window
// manager's own window (the one _NET_SUPPORTING_WM_CHECK names), where a
// window manager puts it when it gives it to no window. False off X11.
bool X11KeyboardOnNoClient();
