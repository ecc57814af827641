#pragma once
// What the X server itself says about a window, asked on a connection of
// the test's own: the attributes a window manager goes by (override-redirect,
// the window types named in _NET_WM_WINDOW_TYPE), whether it is viewable,
// where it stands in the root window's stacking order, and who holds the
// keyboard focus. Also the requests a pager or a key binding sends a window
// manager about a window (_NET_WM_STATE).
#include <QString>
#include <QStringList>

namespace XWindows {

struct TState {
    bool Exists = false;
    bool OverrideRedirect = false;
    bool Viewable = false;
    // The atoms of _NET_WM_WINDOW_TYPE by name, in their order.
    QStringList Types;
};

TState StateOf(unsigned long window);
// The place among the root window's children, counted from the bottom, of
// the child that holds `window` (the window itself, or the frame a window
// manager put it in); -1 when it is not on the server.
int StackingIndex(unsigned long window);
// The window that has the keyboard focus, or the child of the root window
// that holds it (a frame's client counts as its frame); 0 when none.
unsigned long FocusHolder();
// The root child that holds `window` (itself, or its frame).
unsigned long TopOf(unsigned long window);
// The keyboard focus is in `window` (the window itself, or the frame a
// window manager put it in).
bool HoldsFocus(unsigned long window);
// Asks the window manager to maximise the window (both directions), as a
// pager or a key binding does.
void AskMaximised(unsigned long window);
// Asks the window's program to close it (WM_DELETE_WINDOW), as a window
// manager's close box or a person's tool does.
void AskClosed(unsigned long window);
// The virtual desktop the window manager shows (_NET_CURRENT_DESKTOP); -1
// when it names none.
long CurrentDesktop();
// The virtual desktop the window manager keeps `window` on (its
// _NET_WM_DESKTOP); -1 when it names none.
long DesktopOf(unsigned long window);
// The keyboard follows the pointer: the focus set to PointerRoot, as a
// server without a window manager may have it.
void FocusFollowsPointer();
// The keyboard focus put on the root window itself, or on none, as a server
// without a window manager may leave it.
void FocusOnRoot();
void FocusOnNone();
// The X server's time now, as a launcher puts it in a startup
// identification (the time of a property change on a window of the test's).
unsigned long ServerTime();
// How many bytes wait, unread, on the sockets this process holds open (its
// connections to the X server among them).
long UnreadOnSockets();
// A window manager that ended without clearing up (killed, crashed): the
// root window names (_NET_SUPPORTING_WM_CHECK) its window, gone from the
// server, whose ids the server hands to the next client that connects.
// Then the window of such a client (a terminal the person starts next),
// shown with the keyboard on it; 0 when no client got those ids. The
// clients end with EndClientsAfterAGoneManager.
unsigned long WindowAfterAGoneManager();
// No modifier left locked on the server's keyboard (a Caps Lock left on),
// the first keyboard group.
void UnlockKeyboard();
// The locks of the server's keyboard: the locked modifiers (LockMask is Caps
// Lock) and the locked keyboard group, and the group in effect (the locked
// one brought within the groups the keyboard has).
struct TKeyboardLocks {
    unsigned Mods = 0;
    int Group = 0;
    int Effective = 0;
};
TKeyboardLocks KeyboardLocks();
// Locks the keyboard group `group` as a layout switcher does (a client's
// request).
void LockKeyboardGroup(int group);
// The key `keycode` of the server's keyboard pressed and let go through
// XTest, as the person presses it: what it makes is the group's and level's
// in effect then. Answers once the server has taken both.
void TypeKeycode(unsigned keycode);
void EndClientsAfterAGoneManager();

}  // namespace XWindows
