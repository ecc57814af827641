#pragma once
// A window hidden again before the window manager mapped it stays hidden.
//
// A top window asks the X server to be shown (a map request, which goes to
// the window manager) and the manager maps it when it has framed it, a while
// later. A window the program hides meanwhile (a dialog closed by a key
// typed ahead of it, a box answered at once) unmaps a window not yet mapped
// and tells the manager it is withdrawn; a manager that handles the map
// request after that (xfwm4 does) maps it all the same, and the window
// shows, with the keyboard, while the program counts it hidden: nothing
// would answer in it, and nothing would close it. Such a window is withdrawn
// again as soon as the server says it is mapped.

// Starts watching for that (once; the first form host does it). Nothing off
// X11.
void WithdrawWindowsMappedWhileHidden();
