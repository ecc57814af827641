#pragma once
// The X server, spoken to on a connection of the program's own beside the
// toolkit's: where its keyboard focus is and whose window that is, the
// presses it has had anywhere (the input extension), the window manager's
// virtual desktops and startup identification, and keys typed once more
// through its keyboard (XTest). The toolkit tells none of this; the form
// host and the keyboard's rules (platform/controls) ask it here. Every call
// answers "nothing" off X11.

#include <functional>
#include <vector>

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
// are counted from the program's first connection to the server until
// X11StartInputEnds, through the input extension's raw events on that
// connection, which is the program's own. X11StartInputBeginsFirst, called
// as the program starts with its command line, before the toolkit
// connects, opens it where the toolkit is sure to speak X11 (its platform
// named xcb, or none named outside a Wayland session), and does nothing
// else; X11StartInputBegins, once the toolkit is connected to an X server,
// opens it then where it was not opened before. A press between the
// connection's first request and the raw events' selection is counted
// too (its button or key is down at the selection, and was not before);
// a key or button already down as the program connects is none.
void X11StartInputBeginsFirst(int argc, char** argv);
void X11StartInputBegins();
// How many such presses and keys the server had since counting began; -1
// off X11, where the server has no input extension 2.1 to tell it, or when
// counting never began or has ended.
long X11StartInputSoFar();
// How many of them came at or before the server's time `time` (those
// counted between the first request and the selection among them); -1 as
// above.
long X11StartInputUntil(unsigned long time);
// Counting ends, and the connection closes.
void X11StartInputEnds();
// The window manager asks a window of the program to take the keyboard
// itself (WM_TAKE_FOCUS, as it does for a window whose WM_HINTS say it takes
// no input), naming a server time (of the input that led it there, a key of
// its window switch, or of whatever event it saw last): `heard` is called
// with the window and that time, from the toolkit's handling of the
// server's events.
void X11HearTakeFocus(void (*heard)(unsigned long window, unsigned long time));
// Whether, since the server's time `since`, a client took the keyboard by a
// grab while it was on the window `from` (another program's): the keys typed
// went to that client instead, as to a window manager's key binding (its
// window switch). Heard on a connection of the program's own from
// X11HearGrabsFrom(from) until as many X11GrabsUnheard(from); false off X11,
// for no window, PointerRoot or the root window, or where the server has no
// input extension 2 to tell it.
void X11HearGrabsFrom(unsigned long from);
void X11GrabsUnheard(unsigned long from);
bool X11GrabbedFromSince(unsigned long from, unsigned long since);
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
// A key event the X server delivered: the key's code, press or release, the
// modifier and keyboard-group state the server reported with it (the core
// event's state: the modifiers in the low byte, the group in bits 13 and 14),
// and its time on the server's clock.
struct TX11Key {
    unsigned Keycode = 0;
    bool Press = false;
    unsigned State = 0;
    unsigned long Time = 0;
};
// What an event of the toolkit's connection (an xcb event, as a native event
// filter gets it) is to the keys a window shown aside hands back: a key
// through `Window` (the event's window), the keyboard come to `Window` (a
// focus-in that no grab made), or a marker X11MarkKeysToHandBack, X11Mark
// or X11TypeBack set (on the root window; the markers come in the order
// they were set); anything else is Other.
// A MapStamp is the change X11StampAfterMap made (on the root window,
// `Window`), or a window manager's WM_STATE set on `Window` as it takes the
// window to show it, heard at `Time` on the server's clock; its `Marker` is
// 1 for the program's own stamp, 0 for the manager's state.
enum class TX11EventKind { Other, Key, KeyboardCame, Marker, MapStamp };
struct TX11Event {
    TX11EventKind Kind = TX11EventKind::Other;
    unsigned long Window = 0;
    TX11Key Key;
    long Marker = 0;
    unsigned long Time = 0;
};
// Changes a property of the program's own on the root window, naming the
// top window `window`, through the toolkit's connection, right after the
// toolkit's requests so far (the window's map request, just made): the
// toolkit's connection hears it (a MapStamp of X11EventOf) with the
// server's time then. False, with nothing changed, off X11.
bool X11StampAfterMap(unsigned long window);
TX11Event X11EventOf(const void* xcbEvent);
// The server's clock now: the time of a change the program makes on the
// server, through a connection of its own, after every request of the
// toolkit's so far. 0 off X11.
unsigned long X11ServerTime();
// Whether the server's time `later` is more than `ms` after `earlier` (the
// clock wraps round every 49.7 days).
bool X11TimeAfter(unsigned long later, unsigned long earlier, unsigned long ms);
// The program hears, with their time on the server's clock, when the
// keyboard comes to the top window `window` (the input extension's focus
// events), until X11FocusTimesUnheard.
void X11HearFocusTimes(unsigned long window);
void X11FocusTimesUnheard(unsigned long window);
// The server's time the keyboard last came to `window`, as heard; 0 when it
// was not heard (the server has no input extension to tell it).
unsigned long X11FocusTimeOf(unsigned long window);
// The keys a window shown aside got are to go back: the toolkit's connection
// gets the marker `marker` (1 or 2) after every key the server gave it
// before. Nothing is held meanwhile: later keys come to the window as
// before. False, with nothing marked, where another client holds the
// keyboard now (a window manager's window switch: keys typed again would go
// to it) or off X11.
bool X11MarkKeysToHandBack(long marker);
// The marker alone, after every event the server gave the toolkit so far;
// false when none was set (off X11).
bool X11Mark(long marker);
// Puts the keyboard on `focus` (a value X11FocusNow answered) and types
// there, through the server's keyboard (XTest), `keys` (those the program
// got, in the order the server gave them): each key's press or release as
// it came, modifier keys included, with the modifiers and keyboard group
// made as the server reported them with it, so that the program there reads
// the same text (its input method makes again what a compose or dead key
// made). What it needs is read first; then the keyboard goes back and the
// keys are typed in batches that each hold the server from their first
// request to their last and go out whole in one flush (no other client's
// request comes within a batch, and a program stopped at any instant holds
// neither the server nor the keyboard); the first batch puts the keyboard
// back, and each holds some eighty keys typed (a press and a release each).
// The modifiers, locks and group are left as the person's keyboard had
// them: as read, with what the person changed since as the server told it
// an answer before the first batch (the last batch leaves that); a lock,
// group or held modifier key the person changed after that and before the
// first batch is changed so again right after the batches, unless the
// person changed one of its kind once more meanwhile. A modifier key pressed after
// the read is let go before a key not typed with its modifier. With `marker` (3), the toolkit's connection gets that marker after
// every event the server gave it before the keyboard went back: keys that
// come to the window before it were typed before it went. Answers whether
// the keys went to a window `ours` names (the keyboard could not go back
// there: the program's own), and whether the marker was set.
struct TX11TypedBack {
    bool ToOurs = false;
    bool Marked = false;
};
TX11TypedBack X11TypeBack(unsigned long focus, const std::vector<TX11Key>& keys,
                          const std::function<bool(unsigned long)>& ours, long marker = 0);
// For tests: `pause` runs within X11TypeBack at each of these steps, where
// a loaded machine may keep the program a while (the person may change the
// keyboard's locks, or type on, meanwhile): once the keyboard was read,
// once what the person changed since was heard (just before the first
// batch), and once the batches went out (before what the person changed
// in the instant before them is set again). An empty function runs nothing.
enum class TX11TypeBackStep { Read, BeforeBatches, AfterBatches };
void X11PausesWhileTypingBack(std::function<void(TX11TypeBackStep)> pause);
