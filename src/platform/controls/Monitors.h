#pragma once
// Monitors, and the place of a pop-up opened beside a control.
#include "platform/graphics/GraphicsTypes.h"

#include <vector>

// ScreenSize and ScreenWorkArea answer the screen under the mouse; a pop-up
// that opens beside a control (a combo box's list, a drop-down form, a
// calendar) belongs on the monitor that holds the control, wherever the
// mouse is (a list opened by keys on another monitor).
struct TMonitorArea {
    TRect Bounds;    // the whole monitor, in screen coordinates
    TRect WorkArea;  // what panels and task bars leave of it
};
// The monitor holding the largest part of the screen rectangle `r` (for an
// empty rectangle, the one holding its top-left corner), else the nearest
// one. An empty work area reads as the whole monitor. Answered from the
// monitors a test named, else from the toolkit's screens, else (headless, or
// a test that set the screen) from the one screen ScreenSize and
// ScreenWorkArea describe, at the origin.
TMonitorArea MonitorOf(const TRect& r);
// Monitors of a test's own (headless runs have one screen); an empty list
// gives the toolkit's (or the one headless screen) back.
void SetMonitorsForTest(const std::vector<TMonitorArea>& monitors);

enum TPopupSide { psAuto, psBelow, psAbove };
// The left edge of a pop-up `width` wide that would start at `left`, moved
// sideways so that it stands whole inside `work`: its right edge first, then
// its left (one wider than the work area starts at the work area's left).
// An empty work area moves nothing.
int PopupLeftInside(int left, int width, const TRect& work);
// The screen place of a pop-up of `size` that opens beside the control whose
// screen rectangle is `anchor`, left-aligned with it: below it; above it when
// `side` says so, or (psAuto) when it does not fit below inside the work area
// of the control's monitor and there is more room above; then moved sideways
// (PopupLeftInside) into that work area. Where the window system places a
// pop-up relative to its parent window and the program does not know its
// windows' screen places (Wayland), the sideways move and (psAuto) the
// side are the compositor's: the pop-up is asked for under its control,
// aligned with it, and the compositor flips it above where there is no room
// under it (PopupPlacement.h).
TPoint PopupPlaceBeside(const TRect& anchor, TSize size, TPopupSide side = psAuto);
// Whether a pop-up's screen place is where the program asked for it (false
// on Wayland, where it is placed relative to its parent window).
bool PopupsStandWhereAsked();
