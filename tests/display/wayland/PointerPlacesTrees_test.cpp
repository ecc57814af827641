// Where the pointer stands, as the program reckons it against its forms'
// places, seen through what a person does with the mouse on a tree through
// the compositor (the pointer and buttons of the X server it shows on): a
// middle-button press on the Scan & Decode window's wireless tree, the
// pointer then moved lower, scrolls the tree down (under every compositor),
// and a tree's node dragged before another lands before it (under mutter).
#include "display/PanningTree.h"
#include "display/TreeDrop.h"
#include "display/LoopKit.h"
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/PointerOnOutput.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

using namespace PanningTree;
using DisplayKit::PumpFor;

// Pressed in the middle of the tree scrolled half way, then the pointer 30
// px lower, held: the tree scrolls down (its offset falls), neither to its
// top nor up.
TEST_F(UnderEveryCompositor, AMiddlePressOnTheWirelessTreeThenThePointerLowerScrollsItDown)
{
    const std::unique_ptr<TFScanDecode> w(MakeScanWindow());
    w->Show();
    TLazyStringTree* t = ShowAMeterOfManyRecords(w.get(), 80);
    ASSERT_TRUE(t);
    ASSERT_TRUE(ShownOnOutput(w.get())) << "the Scan & Decode window does not show";
    ASSERT_GT(int(t->RangeY()), 3 * t->ClientHeight()) << "the tree has too little to scroll";
    ScrollToTheMiddle(t);
    PumpFor(300);
    const std::optional<QPoint> client = ClientOnOutput(w.get());
    ASSERT_TRUE(client) << "the window is not found on the output";
    const int before = t->OffsetY();
    ASSERT_LT(before, 0);
    const QPoint at = OnOutput(*client, t, Point(t->ClientWidth() / 2, t->ClientHeight() / 2));
    ASSERT_TRUE(PointAt(at, "the middle press"));
    ASSERT_TRUE(RawXDo({QStringLiteral("mousedown"), QStringLiteral("2"), QStringLiteral("sleep"), QStringLiteral("0.2")}));
    const bool panning = t->PanningWindow() != nullptr;
    QStringList lower;
    for (int dy = 5; dy <= 30; dy += 5)
        lower << MoveStep(at + QPoint(0, dy), "0.02");
    RawXDo(lower);
    PumpFor(500);
    const int after = t->OffsetY();
    const TPoint pointer = t->ScreenToClient(GetCursorPos());
    RawXDo({QStringLiteral("mouseup"), QStringLiteral("2")});
    PumpFor(300);
    EXPECT_TRUE(panning) << "the press did not start the tree's panning";
    EXPECT_LT(after, before) << "the tree did not scroll down (offset " << before << " before, " << after
                             << " after; 0 is its top); pressed at " << t->ClientWidth() / 2 << ","
                             << t->ClientHeight() / 2 << " of the tree and moved 30 px lower, the program had the "
                             << "pointer at " << pointer.X << "," << pointer.Y;
    EXPECT_NE(after, 0) << "the tree scrolled to its top";
    EXPECT_EQ(t->PanningWindow(), nullptr) << "the release after the move did not end the panning";
    w->Hide();
    List_Slaves_wMBus.Free_All();
}

using namespace TreeDrop;

// A tree's node dragged onto the upper quarter of another's row lands
// before that node.
TEST_F(UnderMutter, ATreesDropLandsBeforeTheNodeReleasedBefore)
{
    const auto d = MakeTreeDrop();
    d->Form->Show();
    const std::optional<QPoint> client = ShownOnOutput(d->Form.get());
    ASSERT_TRUE(client) << "the form does not show";
    ASSERT_TRUE(DragOnOutput(OnOutput(*client, d->Tree, d->RowPoint(kTreeFrom, 40, 2)),
                             OnOutput(*client, d->Tree, d->RowPoint(kTreeTo, 220, 1))));
    PumpUntil([] { return !DragRunning(); }, 5000);
    Pump(300);
    EXPECT_FALSE(DragRunning());
    EXPECT_EQ(d->Order(), kTreeLanded) << "dropped " << d->DroppedOn.toStdString();
    d->Form->Hide();
    Pump(200);
}

} // namespace
