// A grid's cells dropped within the program's window, the mouse moved
// through the X server: they land on the row they are released on, a row far
// down and the first data row, whether let go after steps over the target or
// at the step that enters it; let go over the target's header row they are
// refused either way.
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
    for (const TLetGo letGo : {kAfterSteps, kOnEntering})
    for (const int row : kGridDropRows) {
        SCOPED_TRACE("released on row " + std::to_string(row) +
                     (letGo == kOnEntering ? " at the entering step" : " after steps over it"));
        const auto d = MakeGridDrop();
        ASSERT_NO_FATAL_FAILURE(Show(d->Form.get()));
        DragWithMouse(ScreenPoint(d->Source, CellPress(d->Source, 2, 1)),
                      ScreenPoint(d->Target, CellPress(d->Target, 1, row)), false, {}, false, letGo);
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

TEST_F(ADropOnAGrid, IsRefusedOnTheHeaderRow)
{
    for (const TLetGo letGo : {kAfterSteps, kOnEntering}) {
        SCOPED_TRACE(letGo == kOnEntering ? "let go at the entering step" : "let go after steps over it");
        const auto d = MakeGridDrop();
        const QStringList headers = {"h1", "h2", "h3"};
        for (int c = 1; c <= 3; ++c)
            d->Target->SetCells(c, 0, headers.value(c - 1));
        ASSERT_NO_FATAL_FAILURE(Show(d->Form.get()));
        DragWithMouse(ScreenPoint(d->Source, CellPress(d->Source, 2, 1)),
                      ScreenPoint(d->Target, CellPress(d->Target, 1, 0)), false, {}, false, letGo);
        PumpUntil([] { return !DragRunning(); }, 5000);
        EXPECT_FALSE(DragRunning());
        EXPECT_EQ(CellsOfRow(d->Target, 0).join('|').toStdString(), "h1|h2|h3") << "the header row took the drop";
        EXPECT_EQ(d->TargetRowsFilled(), "0 ") << "the cells landed";
        EXPECT_EQ(CellsOfRow(d->Source, 1).join('|').toStdString(), "alpha|beta|gamma")
            << "the refused move took the source cells";
        d->Form->Hide();
        Pump(200);
    }
}

} // namespace
