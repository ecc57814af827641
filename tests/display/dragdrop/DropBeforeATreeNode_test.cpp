// A tree's node dropped within the program's window, the mouse moved through
// the X server: released on the upper part of a node's row, it lands before
// that node.
#include "DragOutFixture.h"
#include "display/LoopKit.h"
#include "display/TreeDrop.h"

namespace {

using namespace TreeDrop;
using DisplayKit::PumpUntil;

class ADropOnATree : public DragOutTest {
protected:
    void Show(TForm* f)
    {
        f->Show();
        ASSERT_TRUE(PumpUntil([f] { return ScreenReadBack::Shown(f) != nullptr; }, 5000)) << "the form does not show";
        Pump(200);
    }
};

TEST_F(ADropOnATree, LandsBeforeTheNodeReleasedBefore)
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
