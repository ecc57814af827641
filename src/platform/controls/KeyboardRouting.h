#pragma once
// Where the keys go: which form of the program the keys and presses that
// come through the forms' windows belong to, what the program asks of the
// window system's keyboard, and how it hands the keyboard back when a window
// over another closes. The rules it keeps:
//
// - The window system decides which window has the keyboard; the program
//   follows. The keyboard coming to a form's window (a window manager's or
//   compositor's key, a click on its frame or its client area, a pager, the
//   next window after one closed) makes that form the active one, its
//   focused control taking the keys, after what was open over the form that
//   was active closed, cancelled. Nothing changes for a window of no form
//   (the toolkit's boxes and file dialogs), a pop-up's window, a window a
//   modal window blocks, the late answer to a request the program has since
//   made for another window, nor the window of a form whose drop-down form
//   holds the activation.
// - A key or a press that comes through a form's window makes that form the
//   active one by the same rules: a compositor may give the keyboard to a
//   window (a child window when its parent is clicked) before the program
//   hears of any change. A key typed while the window system has still to
//   answer the program's request for another form's window stays with that
//   form. On X11 a form a press made the active one asks the server for the
//   keyboard (no window manager gives it on a click).
// - A press on a form's window makes it the form the keys go to, even when
//   the compositor leaves the keyboard with another window of the program
//   (weston keeps it on a child window whatever is clicked on its parent):
//   keys through that other window are the pressed form's, until the window
//   system gives the keyboard to a window after the press. On Wayland a
//   press on the title bar the toolkit draws does the same (heard beside
//   the toolkit, WaylandSeat.h).
// - On Wayland a press or key on a window the toolkit's modal window
//   blocks, or the keyboard given to such a window, brings the modal window
//   forward: it asks the compositor for the keyboard with the serial of
//   that input (the activation protocol), else for attention.
// - When a window that had the keyboard closes (a dialog, a drop-down form,
//   a message box), the window it was kept over asks for the keyboard at
//   once: the program's own request, not the window manager's fallback. On
//   X11 it looks again every 250 ms for 2.5 s and asks again, three times at
//   most, while its form is still the active one and the server has put the
//   keyboard on no program's window (a busy window manager still handling
//   the closed windows). It never takes the keyboard from another program,
//   and stops at once when the person went elsewhere meanwhile: a press
//   anywhere (the desktop, another program, a window of its own) or another
//   virtual desktop shown.
// - A form the program makes the active one by itself asks the X server for
//   the keyboard while the program has it (TFormHost::AskKeyboard).
// - A window the person asked for takes the keyboard: one shown while the
//   person's key or click is handled, and the program's first window (the
//   person started it; it names a launcher's startup identification), unless
//   the keys go to another program's window and the person typed or clicked
//   anywhere since the program started (on X11, counted by the server's raw
//   input events from the toolkit's connection on): the person went on
//   elsewhere, and the window shows aside (below). The window manager's own
//   focus-stealing rule still holds: the program asks it for the keyboard.
// - The program never takes the keyboard from another program, nor while
//   the person is elsewhere. A window it shows by itself while the keyboard is with
//   another program, or (on X11) with no window of the program on the
//   desktop shown (the focus on none, the root or the window manager's own
//   window, the pointer over another program's window while the keys follow
//   it, another virtual desktop shown), but for the moment its own request
//   for the keyboard is on its way (a form just shown, the hand-back after a
//   window of its own closed), is shown aside: a box at the end of a scan, an
//   error, a modeless or modal form shows without asking for the keyboard
//   and without rising, and asks for attention the desktop's way (the
//   urgency hint on X11); a window manager that gives it the keyboard all
//   the same gets it back, the keys typed meanwhile typed again where they
//   were meant (AsideKeyboard.h). With no window manager a focus on the root
//   follows the pointer, one on none means elsewhere. On X11 every window the program shows over another
//   shows on that window's virtual desktop, whichever desktop is shown. A modal one shown so is no modal window to
//   the toolkit, whose modal windows ask for the keyboard as they show: the
//   program keeps the input from its other windows itself, and a key or
//   press through one of them brings the modal window forward. When the
//   person comes back to the program, the modal window takes the keyboard.
//   On Wayland a message box or modal form due then waits, unshown, until a window of the
//   program has the keyboard again, and shows then (at once when no window
//   of the program shows, none the person could come back to); meanwhile
//   the program's windows take no input, as under the box shown modal (the
//   press that brings the person back acts on nothing). A modeless form
//   waits the same way without blocking (WhenThePersonIsBack): it counts as
//   shown to the program, its window maps once the person is back, and one
//   hidden or freed meanwhile never shows; the program's windows take input
//   as ever.
#include <QtGlobal>
#include <functional>

class QDialog;
class QObject;
class QWidget;
class QWindow;
class TCustomForm;

// Starts following the window system's keyboard and the program's
// activation (once; the first form host does it).
void WatchKeyboard();

// The window system delivered input through the form's window: a key
// (`pressed` false) or a press. The form becomes the program's active form by
// the rules above.
void InputCameThrough(TCustomForm* form, bool pressed);
// A toolkit dialog (a message box) closed: the window it was kept over takes
// the keyboard back when the dialog had it, as a form's owner does when the
// form hides.
void DialogClosed(QWidget* dialog);

// Asks the window system to give the keyboard to the window `w`, noting the
// request (its answer may come after a later request for another window).
void AskActivation(QWidget* w);
// Whether the window `win` of the form `form` (none for a toolkit dialog)
// held the keyboard as it closes.
bool HeldTheKeyboard(QWindow* win, TCustomForm* form);
// Asks for the keyboard for the window `w` of a form a window over it closed
// on, and on X11 watches for a while that it came.
void HandActivationBack(QWidget* w);

// On X11 the presses anywhere on the server are counted while at least one
// watch for them runs (X11PressesSoFar); each watch begins and ends once.
void PressWatchBegins();
void PressWatchEnds();

// Whether the person is elsewhere than at the program now: the keyboard with
// another program's window, or on X11 with no window of the program on the
// desktop shown, by the rules above.
bool KeyboardWithAnotherProgram();

// The person's own act is being handled while one of these stands: a key, a
// press or a release that came through a window of the program. A window
// shown meanwhile (a dialog opened by a click or a key, a question a step
// asks) is the person's and takes the keyboard, wherever the window system
// has it at that moment (with no window manager the focus may be on none).
class TPersonsAct {
public:
    TPersonsAct();
    ~TPersonsAct();
    TPersonsAct(const TPersonsAct&) = delete;
    TPersonsAct& operator=(const TPersonsAct&) = delete;
};
// A loop of the program's own runs while one of these stands (a modal
// window's, the wait for the next message): what it handles (a timer, a
// posted message, a call from a thread) is not the act that started it.
class TLoopOfItsOwn {
public:
    TLoopOfItsOwn();
    ~TLoopOfItsOwn();
    TLoopOfItsOwn(const TLoopOfItsOwn&) = delete;
    TLoopOfItsOwn& operator=(const TLoopOfItsOwn&) = delete;

private:
    int FSaved;
};
// The program starts (the toolkit connected): on X11 the person's presses
// and keys anywhere on the server are counted until a window of the program
// has the keyboard (a minute at most), for its first window: from the
// program's first connection (InitializeToolkit opens it before the
// toolkit's), else from now. Off X11 a connection opened so is closed.
void ProgramStarts();
// How a window the program is about to show comes to the person:
// - WithTheKeyboard: the person asked for it (their key or click is being
//   handled), or is at the program, or started it and waited (the program's
//   first window, nothing of it shown yet, the keys going to no other
//   program, or to another program's window, a terminal it was started
//   from, where the person has neither typed nor clicked since it started);
// - LeftToTheManager: the program's first window while the keys go to
//   another program's window, on an X server that keeps no record of the
//   person's input (no input extension): it shows as any program's window,
//   asking nothing, and the window manager decides;
// - Aside: shown by the program itself while the person is elsewhere, and
//   the first window when the person typed or clicked since the program
//   started while the keys go to another program's window.
// `byTheRecord`, where given, tells whether the answer is WithTheKeyboard
// only because the person neither typed nor clicked since the program
// started (the first window, the keys with another program's window): a
// press or key before the window shows on the screen still puts it aside
// (WatchShownOnTrial).
enum class TShowing { WithTheKeyboard, LeftToTheManager, Aside };
TShowing HowAWindowShows(bool* byTheRecord = nullptr);
// Whether the person typed or clicked anywhere since the program started
// and at or before the server's time `time`, as far as the start's record
// counted (false without a record; a record whose minute ran out counts
// what it had by then).
bool WentElsewhereBefore(unsigned long time);
// The same, however late.
bool WentElsewhereSinceTheStart();
// Runs the toolkit's box `box` modally until it is answered, shown aside
// (above) while the keyboard is with another program.
void RunModalBox(QDialog* box);
// On Wayland, while the person is elsewhere: a modal window due (a box, a
// modal form) waits, unshown, until a window of the program has the
// keyboard again, since a compositor gives a window the keyboard as it maps
// it whatever the program asks (mutter does); at once when no window of the
// program shows that the person could come back to. Meanwhile the program's
// windows take no input, while the program runs on; the wait ends early
// when `ended` holds (the window is no longer due) or the program ends.
// Elsewhere, or with the person at the program, it returns at once (false).
bool WaitUntilThePersonIsBack(const std::function<bool()>& ended = {});
// The same wait without blocking, for a modeless window (a form) due: true
// when it waits, and `then` runs from the program's loop once the person is
// back (or nothing shows to come back to), unless `context` is destroyed
// first, which drops the wait. False when the window shows now.
bool WhenThePersonIsBack(QObject* context, std::function<void()> then);
// The top window `w`, about to show, shows on the virtual desktop its
// owner window (the window it is kept over) is on, whichever desktop the
// window manager shows (on X11; a manager may show a new window on the
// desktop shown).
void ShowOnOwnersDesktop(QWidget* w);
// Whether the window `w` shows without asking for the keyboard (the
// toolkit's attribute, which it reads as it makes the window, and the made
// window's own).
void ShowWithoutActivating(QWidget* w, bool without);
// The window `w` shown aside (above) asks for attention and goes below the
// window that has the keyboard.
void ShownAside(QWidget* w);
// The window `w` of a modal form shows aside (above): the program keeps the
// input from its other windows while it shows.
void NoteModalAside(QWidget* w);
// Whether input through the window `win` waits for a modal window shown
// aside, or for a box waiting to show; the modal window shown aside comes
// forward and takes the keyboard then.
bool InputWaitsForAModalAside(QWindow* win);

// The form whose toolkit window `win` is.
TCustomForm* FormOfWindow(const QWindow* win);
// Whether `w` stands below `above` in the chain of windows each is kept
// over: making `above` a window over `w` would close a circle.
bool KeptOver(QWindow* w, QWindow* above);

// What the form host (FormHost.cpp) says of a form's window.
// Whether the form shows as a pop-up (a list, a hint, a drop-down form).
bool ShownAsPopup(TCustomForm* f);
// The shown form a form's window belongs to: its owner form, else the form
// active when it opens, else the main form; none for the main form itself.
TCustomForm* OwnerFormOf(TCustomForm* f);
// The window a form that is no pop-up is kept over (a pop-up's own owner
// for a pop-up it belongs to).
TCustomForm* TopLevelOwnerOf(TCustomForm* o);
