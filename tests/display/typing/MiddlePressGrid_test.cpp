// The middle button pressed through the X server (XTest) on the program's
// mapping editors' grids: a press held still starts the grid's panning and
// leaves the current row where it was.
#include "display/PanningForms.h"
#include "display/typing/TypingKit.h"

#include <algorithm>

using namespace PanningForms;

namespace {

class AMiddlePress : public TypingTest {
protected:
    void TearDown() override
    {
        Typer.Button(2, false);
        TypingTest::TearDown();
    }
};

// Held still for a second (the panning steps every 10 ms while the pointer
// is more than 5 px from the press), the current row stays; the pointer then
// 40 px lower, the row steps down; the release and a second press end the
// panning, the row staying where it came.
TEST_F(AMiddlePress, OnAGridHeldStillKeepsTheCurrentRow)
{
    for (const TGridCase& c : kGridCases) {
        SCOPED_TRACE(c.Name);
        TProjectIn project(Tmp.path(), c.Model);
        TFMapEditor* e = c.Make();
        Made.prepend(e);
        ShowForm(e);
        TExStringGrid* g = e->sga;
        ASSERT_TRUE(g && g->Showing());
        ASSERT_GT(g->RowCount(), c.Row + 20);
        StandOnRow(g, c.Row);
        Settle(200);
        const int col = std::max(g->FixedCols(), g->LeftCol()), top = g->TopRow();
        const TPoint at = CellMiddle(g, col, c.Row);
        HoldButtonOn(g, at.X, at.Y, 2);
        Settle(1000);
        const bool panning = g->wheelpan;
        const int held = g->Row(), heldTop = g->TopRow();
        const TPoint lower = g->ClientToScreen(Point(at.X, at.Y + 40));
        Typer.MoveTo(lower.X, lower.Y);
        Pump(300);
        const int moved = g->Row();
        Typer.Button(2, false);
        Typer.Button(2, true);
        Typer.Button(2, false);
        Settle(200);
        const int ended = g->Row();
        Settle(300);
        EXPECT_TRUE(panning) << "the press did not start the grid's panning";
        EXPECT_EQ(held, c.Row) << "held still, the press moved the current row (top row " << heldTop << ")";
        EXPECT_EQ(heldTop, top) << "held still, the press scrolled the grid";
        EXPECT_GT(moved, held) << "the pointer 40 px lower did not step the current row down";
        EXPECT_FALSE(g->wheelpan) << "the second press did not end the panning";
        EXPECT_EQ(g->Row(), ended) << "the row moved on after the panning ended";
        e->Hide();
        Settle(100);
    }
}

} // namespace
