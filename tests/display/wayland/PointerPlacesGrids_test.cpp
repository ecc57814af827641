// Where the pointer stands, as the program reckons it against its forms'
// places, seen through what a person does with the mouse on a grid through
// the compositor (the pointer and buttons of the X server it shows on): a
// middle-button press held still on a mapping editor's grid keeps the
// current row (under every compositor), and a grid's cells dragged onto a
// row of another grid land on that row (under mutter).
#include "display/GridDrop.h"
#include "display/LoopKit.h"
#include "display/PanningForms.h"
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/PointerOnOutput.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

using namespace PanningForms;
using DisplayKit::PumpFor;

// -- the middle button -------------------------------------------------------------

// Held still for a second (the panning steps every 10 ms while the pointer
// is more than 5 px from the press), the current row stays; the pointer then
// 40 px lower, the row steps down; the release and a second press end the
// panning, the row staying where it came. The program's own messages (its
// timers) run while the button is held.
TEST_F(UnderEveryCompositor, AMiddlePressOnAGridHeldStillKeepsTheCurrentRow)
{
    for (const TGridCase& c : kGridCases) {
        SCOPED_TRACE(c.Name);
        TProjectIn project(Folder.path(), c.Model);
        const std::unique_ptr<TFMapEditor> e(c.Make());
        e->Show();
        TExStringGrid* g = e->sga;
        ASSERT_TRUE(ShownOnOutput(e.get())) << "the editor does not show";
        ASSERT_GT(g->RowCount(), c.Row + 20);
        StandOnRow(g, c.Row);
        PumpFor(300);
        const std::optional<QPoint> client = ClientOnOutput(e.get());
        ASSERT_TRUE(client) << "the editor is not found on the output";
        const int col = std::max(g->FixedCols(), g->LeftCol()), top = g->TopRow();
        const TPoint at = CellMiddle(g, col, c.Row);
        const QPoint onOutput = OnOutput(*client, g, at);
        ASSERT_TRUE(PointAt(onOutput, "the middle press"));
        ASSERT_TRUE(RawXDo({QStringLiteral("mousedown"), QStringLiteral("2")}));
        PumpFor(1000);
        const bool panning = g->wheelpan;
        const int held = g->Row(), heldTop = g->TopRow();
        const TPoint pointer = g->ScreenToClient(GetCursorPos());
        RawXDo(MoveStep(onOutput + QPoint(0, 40), "0.05"));
        PumpFor(300);
        const int moved = g->Row();
        RawXDo({QStringLiteral("mouseup"), QStringLiteral("2"), QStringLiteral("click"), QStringLiteral("2")});
        PumpFor(200);
        const int ended = g->Row();
        PumpFor(300);
        EXPECT_TRUE(panning) << "the press did not start the grid's panning";
        EXPECT_EQ(held, c.Row) << "held still, the press moved the current row (top row " << heldTop
                               << "); pressed at " << at.X << "," << at.Y << " of the grid, the program had the pointer at "
                               << pointer.X << "," << pointer.Y;
        EXPECT_EQ(heldTop, top) << "held still, the press scrolled the grid";
        EXPECT_GT(moved, held) << "the pointer 40 px lower did not step the current row down";
        EXPECT_FALSE(g->wheelpan) << "the second press did not end the panning";
        EXPECT_EQ(g->Row(), ended) << "the row moved on after the panning ended";
        e->Hide();
        PumpFor(200);
    }
}

using namespace GridDrop;

// Row 1 of a grid dragged onto a cell of column 1 of another grid of the
// form, below it: the cells land on the row released on, the first data
// row included, also after the drag went out over another program's window
// and came back; the move clears them at the source.
TEST_F(UnderMutter, AGridsDropLandsOnTheRowReleasedOn)
{
    const struct {
        int Row;
        bool OutAndBack;
    } cases[] = {{kGridDropRows[0], false}, {kGridDropRows[1], false}, {kGridDropRows[1], true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("released on row " + std::to_string(c.Row) +
                     (c.OutAndBack ? " after the drag went out over another program's window" : ""));
        std::optional<TOtherClient> other;
        if (c.OutAndBack) {
            other.emplace();
            ASSERT_TRUE(other->Place) << "Fault of the test's set-up, not of the program: another program's window "
                                         "(weston-flower) did not show";
        }
        const auto d = MakeGridDrop();
        d->Form->Show();
        const std::optional<QPoint> client = ShownOnOutput(d->Form.get());
        ASSERT_TRUE(client) << "the form does not show";
        QList<QPoint> via;
        if (other) {
            const QRect form(*client, QSize(d->Form->ClientWidth(), d->Form->ClientHeight()));
            ASSERT_FALSE(form.intersects(*other->Place))
                << "Fault of the test's set-up, not of the program: the other program's window lies over the form";
            via << other->Place->center();
        }
        // Whether the drag left the program's window (the toolkit's drag
        // carried it there).
        bool wentOut = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { wentOut = wentOut || ToolkitDragData(); });
        watch.start(20);
        ASSERT_TRUE(DragOnOutput(OnOutput(*client, d->Source, CellPress(d->Source, 2, 1)),
                                 OnOutput(*client, d->Target, CellPress(d->Target, 1, c.Row)), via));
        PumpUntil([] { return !DragRunning(); }, 5000);
        Pump(300);
        watch.stop();
        EXPECT_EQ(wentOut, c.OutAndBack) << (wentOut ? "the drag left the window" : "the drag did not go out");
        EXPECT_FALSE(DragRunning());
        EXPECT_EQ(CellsOfRow(d->Target, c.Row), kDragged)
            << "the cells landed on rows " << d->TargetRowsFilled() << "of the target (its drop handler was asked for rows "
            << ::testing::PrintToString(d->DropRows) << ")";
        EXPECT_EQ(CellsOfRow(d->Source, 1), QStringList({"", "", ""})) << "the move left the source cells";
        d->Form->Hide();
        Pump(200);
    }
}

} // namespace
