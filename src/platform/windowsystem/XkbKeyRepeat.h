#pragma once
// The X server's keyboard extension (XKB), asked how it reports a held key.
// A held key repeats as presses alone, with one release when it is let go,
// as the platform's keyboard reports it: a control sees WM_KEYDOWN again and
// again and WM_KEYUP once.

// Asks the display server, once, to report its key repeat without the
// release before each repeated press. The X server otherwise sends a
// release and a press per repeat, which the toolkit tells from a real
// release only when the press has already arrived; one that comes a moment
// later makes a release the user never made. Nothing on a platform without
// an X server or without the keyboard extension.
void RepeatKeysAsPressesOnly();
