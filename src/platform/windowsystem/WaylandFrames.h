#pragma once
// On Wayland a window of the program hides only once the compositor's answer
// to the last frame it drew has been taken in, a short while at most.
//
// The toolkit this program is built on (Qt 6.4's Wayland plug-in) takes the
// compositor's answers to a window's frames in a thread of its own, and
// releases the frame's callback object there without a lock; a window that
// hides (or is destroyed) releases the same object on the program's thread.
// When the answer is handled just as the window hides, both release it and
// the client library aborts the program ("wl_proxy_unref: Assertion
// `proxy->refcount > 0' failed"). A compositor that answers late makes it
// likely: sway holds a new window's first frames back until its layout is
// settled (up to 200 ms), the time a wait of the program's own would give up.
//
// So a window hides in two steps. First it waits, a short while at most, for
// the answer to its last frame through the toolkit's own wait (the one its
// drawing thread uses): once that returns, the answer's thread is done with
// the callback and the window holds none. Where no answer came, the program
// then stops every reader of the connection from reading (the client
// library's reading protocol: no reader reads until every one that prepared
// to has), lets the answers read already be handled, and keeps the readers
// waiting until the toolkit has taken the window down: an answer coming
// meanwhile is read only after its callback is gone, and dropped then. A
// watch of its own ends the stop after a while whatever happens, so the
// program never waits on itself.
//
// Nothing here runs off Wayland.
class QWindow;

namespace WaylandFrames {

// From now on, every window of the program (and the pop-ups it closes with
// it) waits, as it hides, for the answer to the frame it sent last
// (kHideWaitMs at most: a compositor that does not show the window may never
// answer), and hides with the connection's reading stopped where none came.
// Once, when the program runs on Wayland; a no-op elsewhere and with a
// toolkit that has no such wait.
void Guard();

// The longest a hide waits for a frame's answer.
constexpr int kHideWaitMs = 200;
// With reading stopped, the longest the hide waits for answers read already
// to be handled (a few microseconds' work of the toolkit's frame thread,
// which a loaded machine may not run at once).
constexpr int kDrainWaitMs = 100;
// The longest the connection's reading stays stopped, whatever happens.
constexpr int kMostStoppedMs = 1000;

// Stops the program's connection to the compositor from reading, as a hide
// with no answer does: no thread of the program's or the toolkit's reads
// until GoOnReading (or kMostStoppedMs, whatever happens); answers read
// already are handled as before. Nested: each StopReading, whatever it
// answered, is given back by one GoOnReading. Whether reading is stopped now
// (false off Wayland).
bool StopReading();
void GoOnReading();

// Whether the answer to the last frame of `w`'s toolkit window has not been
// handled yet (false with no such window). Where it has not, the toolkit
// counts the window unexposed from then on, as after its own wait.
bool FrameOnItsWay(QWindow* w);

// How many hides found no answer to their last frame and hid with the
// connection's reading stopped, so far.
int HidesWithReadingStopped();

}  // namespace WaylandFrames
