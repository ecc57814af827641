// A grid's cells dropped within the program's window, the mouse moved
// through the X server: they land on the row they are released on, a row far
// down and the first data row.
#include "DragOutFixture.h"
#include "display/GridDrop.h"
#include "display/LoopKit.h"

namespace {

using namespace GridDrop;
using DisplayKit::PumpUntil;

class ADropOnAGrid : public DragOutTest {
protected:
    void Show(TForm* f)
    {
        f->Show();
        ASSERT_TRUE(PumpUntil([f] { return ScreenReadBack::Shown(f) != nullptr; }, 5000)) << "the form does not show";
        Pump(200);
    }
};

TEST_F(ADropOnAGrid, LandsOnTheRowReleasedOn)
{
    for (const int row : kGridDropRows) {
        SCOPED_TRACE("released on row " + std::to_string(row));
        const auto d = MakeGridDrop();
        ASSERT_NO_FATAL_FAILURE(Show(d->Form.get()));
        DragWithMouse(ScreenPoint(d->Source, CellPress(d->Source, 2, 1)),
                      ScreenPoint(d->Target, CellPress(d->Target, 1, row)));
        PumpUntil([] { return !DragRunning(); }, 5000);
        EXPECT_FALSE(DragRunning());
        EXPECT_EQ(CellsOfRow(d->Target, row), kDragged)
            << "the cells landed on rows " << d->TargetRowsFilled() << "of the target (its drop handler was asked for rows "
            << ::testing::PrintToString(d->DropRows) << ")";
        EXPECT_EQ(CellsOfRow(d->Source, 1), QStringList({"", "", ""})) << "the move left the source cells";
        d->Form->Hide();
        Pump(200);
    }
}

} // namespace
