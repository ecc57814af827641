#pragma once
// The X server, spoken to on a connection of the program's own beside the
// toolkit's: where its keyboard focus is and whose window that is, the
// presses it has had anywhere (the input extension), the window manager's
// virtual desktops and startup identification, and keys typed once more
// through its keyboard (XTest). The toolkit tells none of this; the form
// host and the keyboard's rules (platform/controls) ask it here. Every call
// answers "nothing" off X11.

// Whether the keys typed now go to no program's window: the focus on none,
// on the root window under a window manager, or on the window manager's own
// window (the one _NET_SUPPORTING_WM_CHECK names), where a window manager
// puts it when it gives it to no window; or following the pointer
// (PointerRoot, the root with no manager) onto no program's window. False
// off X11.
bool X11KeyboardOnNoClient();
// The window that has the X server's keyboard focus, the window of some
// program; 0 when the focus is on no program's window (as above; any window
// of the window manager's own counts so) or off X11.
unsigned long X11KeyboardWindow();
// The window the keys typed now go to: the window that has the X server's
// keyboard focus, or, while the focus follows the pointer (PointerRoot, as a
// server without a window manager may have it, or the root window with no
// manager), the top window under the pointer; 0 when they go to no
// program's window (as above) or off X11.
unsigned long X11KeysWindow();
// The virtual desktop the window manager keeps the top window `window` on
// (_NET_WM_DESKTOP); -1 when it names none (no manager, one without virtual
// desktops, a window on every desktop) or off X11.
long X11DesktopOf(unsigned long window);
// The top window `window`, not yet shown, asks the window manager to show it
// on the virtual desktop `desktop` (_NET_WM_DESKTOP, read as it maps it).
void X11ShowOnDesktop(unsigned long window, long desktop);
// How many presses of the pointer's first three buttons the X server has
// had anywhere (on any window of any program, the desktop included) since
// the program began counting: a count that only grows, read through a
// connection of the program's own. Counting begins at a call (the first, or
// the first since X11PressesNoLongerCounted); -1 off X11 or where the server
// has no input extension to tell it.
long X11PressesSoFar();
// Counting pauses until the next X11PressesSoFar: the server keeps nothing
// of the presses meanwhile for the program.
void X11PressesNoLongerCounted();
// The person's input since the program started: the presses of the
// pointer's first three buttons and the keys pressed anywhere on the X
// server (any program's window, the desktop, the window manager's own keys)
// are counted from X11StartInputBegins (called as the toolkit connects)
// until X11StartInputEnds, through the input extension's raw events on a
// connection of the program's own.
void X11StartInputBegins();
// How many such presses and keys the server had since counting began; -1
// off X11, where the server has no input extension to tell it, or when
// counting never began or has ended.
long X11StartInputSoFar();
void X11StartInputEnds();
// The X server's time now (the time of a property change on a window of a
// connection of the program's own); 0 off X11.
unsigned long X11ServerTime();
// The window manager asks a window of the program to take the keyboard
// itself (WM_TAKE_FOCUS, as it does for a window whose WM_HINTS say it takes
// no input), naming the server time of the input that led it there (a key of
// its window switch): `heard` is called with the window and that time, from
// the toolkit's handling of the server's events.
void X11HearTakeFocus(void (*heard)(unsigned long window, unsigned long time));
// The program's window `window` asks for the person's attention (`ask`) or
// no longer does: the urgency hint of its WM_HINTS, which every window
// manager and task bar shows (the toolkit asks by the window's state only,
// which only some managers take, and none without a manager).
void X11AskAttention(unsigned long window, bool ask);
// The program's window `window` takes the X server's keyboard now (the
// answer to a WM_TAKE_FOCUS).
void X11TakeKeyboard(unsigned long window);
// The virtual desktop the window manager shows (_NET_CURRENT_DESKTOP); -1
// off X11 or when the manager names none.
long X11CurrentDesktop();
// Whether a window manager runs on the X server: the root window names a
// manager's window (_NET_SUPPORTING_WM_CHECK) that names itself the same
// way (one left named by a manager gone does not). False off X11.
bool X11WindowManagerRuns();
// The startup identification a launcher handed over (DESKTOP_STARTUP_ID),
// kept as the program starts, before the toolkit reads and removes it.
void X11KeepStartupId();
// The program's first top window `window`, not yet shown, names the kept
// startup identification to the window manager (_NET_STARTUP_ID), so that a
// manager that guards against focus stealing knows it for the window the
// person launched; later windows name none.
void X11NameStartupOn(unsigned long window);
// The X server's keyboard focus as it is: a window, or the root, or
// PointerRoot (1), or none (0); 0 off X11.
unsigned long X11FocusNow();
// Puts the X server's keyboard focus back on `focus` (a value X11FocusNow
// answered: a window, the root, PointerRoot or none).
void X11GiveKeyboardTo(unsigned long focus);
// Types the key `keycode` once more through the server's keyboard (XTest),
// with the modifiers of `state` (Shift, Control, Alt) it was typed with: it
// goes where the keyboard is now. False where the server cannot.
bool X11TypeAgain(unsigned keycode, unsigned state);
