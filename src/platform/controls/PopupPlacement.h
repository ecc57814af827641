#pragma once
// The control a pop-up opens beside, and the see-through strip that keeps a
// Wayland pop-up off that control wherever the compositor puts it.
//
// A Wayland compositor places a pop-up itself. The toolkit (Qt 6.4) names it
// a point, the place asked for, as a 1 x 1 anchor rectangle at the pop-up's
// top-left (anchor top-left, gravity bottom-right) and lets the compositor
// flip it and slide it; it never tells the window where the compositor put
// it (the xdg_popup.configure goes unheard: the window's geometry stays as
// asked). A pop-up asked for under its control that has no room there is
// flipped to end at the anchor's bottom edge (the point's row plus one) and
// so covers the control. The program does not know where its forms stand
// on the output, so it cannot tell beforehand. Instead the pop-up's window
// reaches below the pop-up by a strip as high as from the control's top to
// that edge, drawn see-through and taking no input: shown where asked, the
// strip lies under the pop-up; flipped, the strip lies over the control and
// the pop-up stands right above it.
#include "platform/graphics/GraphicsTypes.h"

class TCustomForm;

// Names the control `popup` opens beside by its screen rectangle (the combo
// box under its list, the edit under its drop-down form). Kept until it is
// named again or the pop-up goes; an empty rectangle forgets it.
void SetPopupAnchor(TCustomForm* popup, const TRect& anchor);
// The rectangle last named for `popup`; an empty one when none was.
TRect PopupAnchorOf(const TCustomForm* popup);

// The height of the see-through strip under a pop-up asked for at `asked`
// beside the control at `anchor` (both in screen coordinates): from the
// control's top down to the flipped pop-up's foot (one row under the asked
// top), so that flipped the pop-up ends on the row above the control. 0
// when the pop-up is not asked for right under the control (above it,
// beside it, with a gap) or no control is known.
int PopupFlipStrip(const TRect& anchor, const TRect& asked);
