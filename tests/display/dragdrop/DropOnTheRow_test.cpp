// Drops within the program's window, the mouse moved through the X server:
// a grid's cells land on the row they are released on (a row far down, and
// the first data row), and a tree's node released on the upper part of a
// node's row lands before that node.
#include "DragOutFixture.h"
#include "display/DropForms.h"
#include "display/LoopKit.h"

namespace {

using namespace DropForms;
using DisplayKit::PumpUntil;

class DropOnTheRow : public DragOutTest {
protected:
    void Show(TForm* f)
    {
        f->Show();
        ASSERT_TRUE(PumpUntil([f] { return ScreenReadBack::Shown(f) != nullptr; }, 5000)) << "the form does not show";
        Pump(200);
    }
};

TEST_F(DropOnTheRow, AGridsCellsLandOnTheRowReleasedOn)
{
    for (const int row : kGridDropRows) {
        SCOPED_TRACE("released on row " + std::to_string(row));
        const auto d = MakeGridDrop();
        ASSERT_NO_FATAL_FAILURE(Show(d->Form.get()));
        DragWithMouse(ScreenPoint(d->Source, CellPress(d->Source, 2, 1)),
                      ScreenPoint(d->Target, CellPress(d->Target, 1, row)));
        PumpUntil([] { return !DragRunning(); }, 5000);
        EXPECT_FALSE(DragRunning());
        EXPECT_EQ(CellsOfRow(d->Target, row), kRow)
            << "the cells landed on rows " << d->TargetRowsFilled() << "of the target (its drop handler was asked for rows "
            << ::testing::PrintToString(d->DropRows) << ")";
        EXPECT_EQ(CellsOfRow(d->Source, 1), QStringList({"", "", ""})) << "the move left the source cells";
        d->Form->Hide();
        Pump(200);
    }
}

TEST_F(DropOnTheRow, ATreesNodeLandsBeforeTheNodeReleasedBefore)
{
    const auto d = MakeTreeDrop();
    ASSERT_NO_FATAL_FAILURE(Show(d->Form.get()));
    DragWithMouse(ScreenPoint(d->Tree, d->RowPoint(kTreeFrom, 40, 2)), ScreenPoint(d->Tree, d->RowPoint(kTreeTo, 220, 1)));
    PumpUntil([] { return !DragRunning(); }, 5000);
    EXPECT_FALSE(DragRunning());
    EXPECT_EQ(d->Order(), kTreeLanded) << "dropped " << d->DroppedOn.toStdString();
    d->Form->Hide();
    Pump(200);
}

} // namespace
