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

} // namespace
