// Where the pointer stands, as the program reckons it against its forms'
// places, seen through what a person does with the mouse through the
// compositor (the pointer and buttons of the X server it shows on):
// a middle-button press held still on a mapping editor's grid keeps the
// current row, and one on the Scan & Decode window's wireless tree, the
// pointer then moved lower, scrolls the tree down (under every compositor);
// a grid's cells dragged onto a row of another grid land on that row, and a
// tree's node dragged before another lands before it (under mutter).
#include "display/DropForms.h"
#include "display/PanningForms.h"
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/PopupForms.h"

#include "platform/controls/Forms.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

using namespace WaylandKit;
using namespace CompositorKit;
using namespace PanningForms;

namespace {

// Where the form's client area starts on the output: the band of its top
// rows, as the program painted it, found in the X server's frame buffer.
std::optional<QPoint> ClientOnOutput(TCustomForm* f)
{
    const QImage band = Painted(f).copy(0, 0, std::min(f->ClientWidth(), 400), 40);
    return FindIn(ScreenPicture(), band);
}

// Waits until the shown form's client area is found on the output.
std::optional<QPoint> ShownOnOutput(TCustomForm* f)
{
    std::optional<QPoint> client;
    PumpUntil([&] { return (client = ClientOnOutput(f)).has_value(); }, 8000);
    return client;
}

// A point of the control's client area on the output, its form's client
// area starting at `client`.
QPoint OnOutput(const QPoint& client, TControl* c, TPoint p)
{
    const TPoint o = c->WindowOriginInForm();
    return client + QPoint(o.X + p.X, o.Y + p.Y);
}

QStringList Move(QPoint p, const char* pause = "0.06")
{
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("sleep"),
            QString::fromLatin1(pause)};
}

// A drag with the first button from `from` to `to` (output points), as a
// hand makes it: pressed once the program heard the pointer at `from`, a
// few short moves past the drag threshold, twelve steps to `to`, small moves
// there, a rest and the release.
bool DragOnOutput(QPoint from, QPoint to)
{
    if (!PointAt(from, "the drag's press"))
        return false;
    QStringList a{QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                  QStringLiteral("sleep"), QStringLiteral("0.3")};
    for (const QPoint d : {QPoint(3, 1), QPoint(8, 2), QPoint(14, 3)})
        a << Move(from + d);
    const QPoint start = from + QPoint(14, 3);
    for (int i = 1; i <= 12; ++i)
        a << Move(start + (to - start) * i / 12);
    for (const QPoint d : {QPoint(2, 1), QPoint(-1, 2), QPoint(1, -1), QPoint(0, 0)})
        a << Move(to + d);
    a << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1")
      << QStringLiteral("sleep") << QStringLiteral("0.3");
    return RawXDo(a);
}

// -- the middle button -------------------------------------------------------------

// Held still for a second (the panning steps every 10 ms while the pointer
// is more than 5 px from the press), the current row stays; the release and
// a second press end the panning, the row still there.
TEST_F(UnderEveryCompositor, AMiddlePressOnAGridHeldStillKeepsTheCurrentRow)
{
    for (const TGridCase& c : kGridCases) {
        SCOPED_TRACE(c.Name);
        TProjectIn project(Folder.path(), c.Model);
        const std::unique_ptr<TFMapEditor> e(c.Make());
        e->Show();
        TExStringGrid* g = e->sga;
        ASSERT_TRUE(ShownOnOutput(e.get())) << "the editor does not show";
        ASSERT_GT(g->RowCount(), c.Row + 5);
        StandOnRow(g, c.Row);
        Pump(300);
        const std::optional<QPoint> client = ClientOnOutput(e.get());
        ASSERT_TRUE(client) << "the editor is not found on the output";
        const int col = std::max(g->FixedCols(), g->LeftCol()), top = g->TopRow();
        ASSERT_TRUE(PointAt(OnOutput(*client, g, CellMiddle(g, col, c.Row)), "the middle press"));
        ASSERT_TRUE(RawXDo({QStringLiteral("mousedown"), QStringLiteral("2")}));
        Pump(1000);
        const bool panning = g->wheelpan;
        const int held = g->Row(), heldTop = g->TopRow();
        RawXDo({QStringLiteral("mouseup"), QStringLiteral("2"), QStringLiteral("sleep"), QStringLiteral("0.2"),
                QStringLiteral("click"), QStringLiteral("2")});
        Pump(300);
        EXPECT_TRUE(panning) << "the press did not start the grid's panning";
        EXPECT_EQ(held, c.Row) << "held still, the press moved the current row (top row " << heldTop << ")";
        EXPECT_EQ(heldTop, top) << "held still, the press scrolled the grid";
        EXPECT_FALSE(g->wheelpan) << "the second press did not end the panning";
        EXPECT_EQ(g->Row(), c.Row);
        e->Hide();
        Pump(200);
    }
}

// Pressed in the middle of the tree scrolled half way, then the pointer 30
// px lower, held: the tree scrolls down (its offset falls), neither to its
// top nor up.
TEST_F(UnderEveryCompositor, AMiddlePressOnTheWirelessTreeThenThePointerLowerScrollsItDown)
{
    TProjectIn project(Folder.path(), 10);
    const std::unique_ptr<TFScanDecode> w(MakeScanWindow());
    w->Show();
    TLazyStringTree* t = ShowAMeterOfManyRecords(w.get(), 80);
    ASSERT_TRUE(t);
    ASSERT_TRUE(ShownOnOutput(w.get())) << "the Scan & Decode window does not show";
    ASSERT_GT(int(t->RangeY()), 3 * t->ClientHeight()) << "the tree has too little to scroll";
    ScrollToTheMiddle(t);
    Pump(300);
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
        lower << Move(at + QPoint(0, dy), "0.02");
    RawXDo(lower);
    Pump(500);
    const int after = t->OffsetY();
    RawXDo({QStringLiteral("mouseup"), QStringLiteral("2")});
    Pump(300);
    EXPECT_TRUE(panning) << "the press did not start the tree's panning";
    EXPECT_LT(after, before) << "the tree did not scroll down (offset " << before << " before, " << after
                             << " after; 0 is its top)";
    EXPECT_NE(after, 0) << "the tree scrolled to its top";
    EXPECT_EQ(t->PanningWindow(), nullptr) << "the release after the move did not end the panning";
    w->Hide();
    List_Slaves_wMBus.Free_All();
}

// -- drops ---------------------------------------------------------------------------

using namespace DropForms;

// Row 1 of a grid dragged onto a cell of column 1 of another grid of the
// form, below it: the cells land on the row released on, the first data
// row included, and the move clears them at the source.
TEST_F(UnderMutter, AGridsDropLandsOnTheRowReleasedOn)
{
    for (const int row : kGridDropRows) {
        SCOPED_TRACE("released on row " + std::to_string(row));
        const auto d = MakeGridDrop();
        d->Form->Show();
        const std::optional<QPoint> client = ShownOnOutput(d->Form.get());
        ASSERT_TRUE(client) << "the form does not show";
        ASSERT_TRUE(DragOnOutput(OnOutput(*client, d->Source, CellPress(d->Source, 2, 1)),
                                 OnOutput(*client, d->Target, CellPress(d->Target, 1, row))));
        PumpUntil([] { return !DragRunning(); }, 5000);
        Pump(300);
        EXPECT_FALSE(DragRunning());
        EXPECT_EQ(CellsOfRow(d->Target, row), kRow)
            << "the cells landed on rows " << d->TargetRowsFilled() << "of the target (its drop handler was asked for rows "
            << ::testing::PrintToString(d->DropRows) << ")";
        EXPECT_EQ(CellsOfRow(d->Source, 1), QStringList({"", "", ""})) << "the move left the source cells";
        d->Form->Hide();
        Pump(200);
    }
}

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
