#pragma once
// Which window system the program's windows live on, as the toolkit's
// platform plug-in names it: the one question every file that speaks to the
// window system itself asks first.
namespace WindowSystem {

// An X server (the toolkit's xcb plug-in).
bool OnX11();
// A Wayland compositor (the toolkit's wayland plug-ins, wayland-egl among them).
bool OnWayland();
// No window system: the toolkit's offscreen plug-in the tests run on.
bool Offscreen();

}  // namespace WindowSystem
