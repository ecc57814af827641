#pragma once
// The keyboard a window manager gives a window the program shows aside.
//
// A window the program shows by itself while the person is elsewhere (a box
// at the end of a scan, a form a timer opens), and the program's first
// window while the keys go to another program, ask for no keyboard: on X11
// they tell the window manager they take none (WM_HINTS' input) until a
// moment after they showed, which fluxbox, deaf to a user time of 0, hears.
// A window manager may give a new window the keyboard as it maps it all the
// same. A manager that asks such a window to take the keyboard itself
// (WM_TAKE_FOCUS) after the person's own act since the window showed (keys
// it took by a grab from the window that had the keyboard: its window
// switch; a press: a task bar's entry) does so for the person: the window
// takes it at once. The time such a request names proves nothing (a
// manager stamps its own with the last event it saw).
// On X11 such a window keeps no key
// that comes to it before the person's own act: a press anywhere on the
// server (a click on it, on its owner, on a task bar's entry), another
// virtual desktop shown (the desktop key), or the keyboard coming to it a
// while after it showed (the manager's window switch), both counted by the
// server's clock. Until then the keyboard goes back where it was as the
// window showed, and every key that reached the window meanwhile, and every
// key the person types until it is back, is typed there again in the order
// typed (through the server's keyboard, as it came: each press and release,
// modifier keys included, at the modifiers and keyboard group it was typed
// with, so that the program there makes of it what it would have, compose
// and dead keys included), before any later key but one typed in the very
// instant the keyboard went back: nothing the person typed in the other
// program is lost, nothing answers the box unseen. Nothing is held
// meanwhile: a program stopped or starved at any moment holds neither the
// keyboard nor the server. The
// window takes no activation from such a keyboard either. Elsewhere than on X11
// nothing is watched (a Wayland compositor moves the keyboard only itself:
// windows due there wait unshown instead).
class QWindow;
class QWidget;

// The window `w`, about to show aside, is watched until the person comes
// to it or it hides; the keyboard as it is now is where it goes back to.
void WatchShownAside(QWidget* w);
// The program's first window `w`, about to show with the keyboard because
// the person neither typed nor clicked since the program started (the keys
// with another program's window, a terminal it was started from), is
// watched as a window shown aside until it shows on the screen (or a
// manager gives it the keyboard, a key comes to it or the manager asks it to
// take the keyboard, whichever comes first): a press or key anywhere before
// then, which cannot have been on it, means the person went on elsewhere,
// and it stays aside and asks for attention; else it takes the keyboard.
void WatchShownOnTrial(QWidget* w);
// The window on trial was just asked to show (its map request made): the
// server's time right after that request is asked for.
void ShownOnTrial(QWidget* w);
// The keyboard came to `now`: whether it came to a window shown aside before
// the person's act. The keyboard has been given back then, and the program
// takes no activation from it.
bool KeyboardGivenBack(QWindow* now);
// The person came to the program while `win`, shown aside, stands (the
// window switch or a click brought them to a window it blocks): it is theirs
// from now on, and takes the keyboard as any window does.
void AsideIsThePersons(QWindow* win);
