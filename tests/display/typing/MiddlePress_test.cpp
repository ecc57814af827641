// The middle button pressed through the X server (XTest) on the program's
// grids and on the Scan & Decode window's tree: a press held still on a
// mapping editor's grid starts its panning and leaves the current row where
// it was; a press on the tree of a wireless meter, then the pointer moved
// down with the button held, scrolls the tree down.
#include "display/PanningForms.h"
#include "display/typing/TypingKit.h"

#include "platform/controls/Controls.h"

#include <string>

using namespace PanningForms;

namespace {

class MiddlePress : public TypingTest {
protected:
    void TearDown() override
    {
        Typer.Button(2, false);
        TypingTest::TearDown();
        List_Slaves_wMBus.Free_All();
    }
    void PressAt(TControl* c, TPoint client)
    {
        const TPoint s = c->ClientToScreen(client);
        Typer.MoveTo(s.X, s.Y);
        Settle(150);
        Typer.Button(2, true);
    }
};

// Held still for a second (the panning steps every 10 ms while the pointer
// is more than 5 px from the press), the current row stays; the release and
// a second press end the panning, the row still there.
TEST_F(MiddlePress, OnAGridHeldStillKeepsTheCurrentRow)
{
    for (const TGridCase& c : kGridCases) {
        SCOPED_TRACE(c.Name);
        TProjectIn project(Tmp.path(), c.Model);
        TFMapEditor* e = c.Make();
        Made.prepend(e);
        ShowForm(e);
        TExStringGrid* g = e->sga;
        ASSERT_TRUE(g && g->Showing());
        ASSERT_GT(g->RowCount(), c.Row + 5);
        StandOnRow(g, c.Row);
        Settle(200);
        const int col = std::max(g->FixedCols(), g->LeftCol()), top = g->TopRow();
        PressAt(g, CellMiddle(g, col, c.Row));
        Settle(1000);
        const bool panning = g->wheelpan;
        const int held = g->Row(), heldTop = g->TopRow();
        Typer.Button(2, false);
        Settle(200);
        Typer.Button(2, true);
        Typer.Button(2, false);
        Settle(200);
        EXPECT_TRUE(panning) << "the press did not start the grid's panning";
        EXPECT_EQ(held, c.Row) << "held still, the press moved the current row (top row " << heldTop << ")";
        EXPECT_EQ(heldTop, top) << "held still, the press scrolled the grid";
        EXPECT_FALSE(g->wheelpan) << "the second press did not end the panning";
        EXPECT_EQ(g->Row(), c.Row);
        e->Hide();
        Settle(100);
    }
}

// Pressed in the middle of the tree scrolled half way, then the pointer 30
// px lower, held: the tree scrolls down (its offset falls), neither to its
// top nor up.
TEST_F(MiddlePress, OnTheWirelessTreeThenThePointerLowerScrollsItDown)
{
    TProjectIn project(Tmp.path(), 10);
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
    PressAt(t, at);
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
