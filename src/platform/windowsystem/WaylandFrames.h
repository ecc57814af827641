#pragma once
// On Wayland a window of the program hides only once the compositor's answer
// to the last frame it drew has been taken in, a short while at most.
//
// The toolkit this program is built on (Qt 6.4's Wayland plug-in) takes the
// compositor's answers to a window's frames in a thread of its own, and
// releases the frame's callback object there without a lock; a window that
// hides (or is destroyed) releases the same object on the program's thread.
// When the answer comes just as the window hides, both release it and the
// client library aborts the program ("wl_proxy_unref: Assertion
// `proxy->refcount > 0' failed"): the busier the machine, the more often.
// The toolkit's own wait for a frame's answer (the one its drawing thread
// uses) closes that gap: once it returns, the answer's thread is done with
// the callback and the window holds none.
//
// Nothing here runs off Wayland.
namespace WaylandFrames {

// From now on, every window of the program waits, as it hides, for the
// answer to the frame it sent last (kHideWaitMs at most: a compositor that
// does not show the window may never answer). Once, when the program runs on
// Wayland; a no-op elsewhere and with a toolkit that has no such wait.
void Guard();

// Whether the toolkit's wait was found and windows wait for it as they hide.
bool Guarding();

// The longest a hide waits for a frame's answer.
constexpr int kHideWaitMs = 200;

}  // namespace WaylandFrames
