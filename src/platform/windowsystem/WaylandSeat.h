#pragma once
// The program's own hearing of the Wayland seat, beside the toolkit's: the
// presses and keys the compositor sends to the program's windows, heard on
// the toolkit's own connection, even where the toolkit tells the program
// nothing of them (a press on the title bar it draws, input on a window a
// modal window blocks), and the compositor's activation protocol asked with
// the serial of such input.
//
// Nothing here runs off Wayland: on X11 and offscreen every call is a no-op
// and answers false.
#include <functional>

class QPointF;
class QWindow;

namespace WaylandSeat {

// What was heard: a press of a mouse button (`pressed` true) or a key, on
// the window `win`; `onFrame` when the press lies outside the window's client
// area (on the frame or title bar the toolkit draws). Called after the
// toolkit's own handling of the compositor's events of that turn, on the
// program's thread, never inside the toolkit's dispatch.
using THeard = std::function<void(QWindow* win, bool pressed, bool onFrame)>;

// Starts hearing the seat, once, when the program runs on Wayland, each
// press and key told to `heard`.
void Listen(THeard heard);

// Asks the compositor to give the keyboard to `target` with the latest
// press or key heard on a window of the program (the compositor grants it
// only for input the person gave just now). False when the compositor has
// no activation protocol or no input was heard yet; the compositor may
// still refuse it (it then asks for the person's attention its own way).
bool AskActivation(QWindow* target);

// Whether the compositor offers its activation protocol to the program.
bool HasActivation();

// The program's window the pointer is over now (a pop-up or a second window
// as well as a form's own), and the pointer's point in that window's client
// area in the toolkit's pixels (left of or above 0 on the frame the toolkit
// draws); false when the pointer is over none of the program's windows.
// While a button is held the pointer stays with the window it was pressed
// on, wherever it goes.
bool PointerInWindow(QWindow** window, QPointF* at);

}  // namespace WaylandSeat
