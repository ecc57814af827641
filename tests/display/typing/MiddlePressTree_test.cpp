// The middle button pressed through the X server (XTest) on the Scan &
// Decode window's tree of a wireless meter, then the pointer moved down with
// the button held: the tree scrolls down.
#include "display/PanningTree.h"
#include "display/typing/TypingKit.h"

using namespace PanningTree;

namespace {

class AMiddlePressOnATree : public TypingTest {
protected:
    void TearDown() override
    {
        Typer.Button(2, false);
        TypingTest::TearDown();
        List_Slaves_wMBus.Free_All();
    }
};

// Pressed in the middle of the tree scrolled half way, then the pointer 30
// px lower, held: the tree scrolls down (its offset falls), neither to its
// top nor up.
TEST_F(AMiddlePressOnATree, OnTheWirelessTreeThenThePointerLowerScrollsItDown)
{
    TFScanDecode* w = MakeScanWindow();
    Made.prepend(w);
    ShowForm(w);
    TLazyStringTree* t = ShowAMeterOfManyRecords(w, 80);
    ASSERT_TRUE(t);
    Settle(200);
    ASSERT_GT(int(t->RangeY()), 3 * t->ClientHeight()) << "the tree has too little to scroll";
    ScrollToTheMiddle(t);
    Settle(200);
    const int before = t->OffsetY();
    ASSERT_LT(before, 0);
    const TPoint at = Point(t->ClientWidth() / 2, t->ClientHeight() / 2);
    HoldButtonOn(t, at.X, at.Y, 2);
    Settle(200);
    const bool panning = t->PanningWindow() != nullptr;
    for (int dy = 5; dy <= 30; dy += 5) {
        const TPoint s = t->ClientToScreen(Point(at.X, at.Y + dy));
        Typer.MoveTo(s.X, s.Y);
        Pump(20);
    }
    Pump(500);
    const int after = t->OffsetY();
    Typer.Button(2, false);
    Settle(200);
    EXPECT_TRUE(panning) << "the press did not start the tree's panning";
    EXPECT_LT(after, before) << "the tree did not scroll down (offset " << before << " before, " << after
                             << " after; 0 is its top)";
    EXPECT_NE(after, 0) << "the tree scrolled to its top";
    EXPECT_EQ(t->PanningWindow(), nullptr) << "the release after the move did not end the panning";
}

} // namespace
