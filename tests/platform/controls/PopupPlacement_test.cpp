// The see-through strip under a pop-up asked for right under its control (a
// Wayland compositor that flips it for want of room below then puts it above
// the control, not over it), and the control each pop-up remembers.
#include "TestKit.h"

#include "platform/controls/PopupPlacement.h"

// A control 200 x 21 at (100, 500) on the screen; the strip reaches from the
// control's top to one row under the pop-up's asked top (the flipped
// pop-up's foot: the toolkit anchors it on a 1 x 1 rectangle there).
TEST(PopupFlipStrip, ReachesFromTheControlsTopToTheFlippedFootWhenRightUnderIt) {
    const TRect control = Bounds(100, 500, 200, 21);
    struct Case {
        const char* Name;
        TRect Control, Asked;
        int Strip;
    };
    const Case cases[] = {
        {"a list under its combo", control, Bounds(100, 521, 200, 68), 22},
        {"a drop-down form on the edit's last row", control, Bounds(100, 520, 230, 152), 21},
        {"wider, starting left of the control", control, Bounds(40, 521, 300, 60), 22},
        {"above the control", control, Bounds(100, 348, 230, 152), 0},
        {"under it with a gap", control, Bounds(100, 530, 200, 68), 0},
        {"over the control", control, Bounds(100, 505, 200, 68), 0},
        {"beside it to the right", control, Bounds(300, 521, 200, 68), 0},
        {"beside it to the left", control, Bounds(0, 521, 100, 68), 0},
        {"no control known", TRect(), Bounds(100, 521, 200, 68), 0},
        {"a pop-up without an area", control, Bounds(100, 521, 0, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PopupFlipStrip(c.Control, c.Asked), c.Strip) << c.Name;
}

// Each pop-up keeps the control it was last named, forgets it when told an
// empty one, and a pop-up that goes takes it along (a new form made at the
// same address knows none).
TEST_F(ControlsTest, APopupKeepsItsControlUntilItGoes) {
    auto* a = NewObject<TPopupForm>(nullptr);
    auto* b = NewObject<TPopupForm>(nullptr);
    EXPECT_EQ(PopupAnchorOf(a), TRect());
    SetPopupAnchor(a, Bounds(10, 20, 100, 21));
    SetPopupAnchor(b, Bounds(30, 40, 50, 22));
    SetPopupAnchor(a, Bounds(11, 21, 100, 21));
    EXPECT_EQ(PopupAnchorOf(a), Bounds(11, 21, 100, 21));
    EXPECT_EQ(PopupAnchorOf(b), Bounds(30, 40, 50, 22));
    SetPopupAnchor(b, TRect());
    EXPECT_EQ(PopupAnchorOf(b), TRect());
    const TCustomForm* was = a;
    a->Free();
    EXPECT_EQ(PopupAnchorOf(was), TRect()) << "the control of a pop-up that went";
    b->Free();
}
