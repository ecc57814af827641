#pragma once
// The toolkit's queue of window-system events, as the platform plug-in
// (xcb, wayland) hands them to the toolkit: the one order in which the
// window system reported its input. The toolkit's private interface reaches
// it; nothing else of the program does.

// From now on a key the window system delivers to a window that a modal
// window blocks (typed ahead of a dialog, before the dialog has the
// keyboard) goes to that modal window, in order, instead of being dropped
// (once; the first form host does it).
void HandKeysToTheBlockingModalWindow();
