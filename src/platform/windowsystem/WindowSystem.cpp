/*
 * Compares the toolkit's platform name on each call, so before a QGuiApplication exists every
 * answer is false.
 */
#include "platform/windowsystem/WindowSystem.h"

#include <QGuiApplication>

namespace WindowSystem {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
// Matched by prefix, as equality would miss "wayland-egl".
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }
bool Offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

}  // namespace WindowSystem
