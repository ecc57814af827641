// A grid's and a list's drag under way when a message box comes up by
// itself: the box takes the keys at once and is answered by Return, the drag
// ends as Escape ends it (nothing dropped, the grid's cell picture gone),
// and the next click acts where it lands. No window manager.
#include "UnderABoxFixture.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/StdCtrls.h"
#include "support/QtPrinters.h"

namespace {

using namespace UnderABox;

TEST_F(DragUnderABoxTest, AGridsDragEndsUnderABoxAnsweredByReturn)
{
    ShowWithKeys();
    auto* g = NewObject<TExStringGrid>(Form);
    g->SetParent(Form);
    g->SetBounds(0, 0, 600, 400);
    g->SetColCount(5);
    g->SetRowCount(8);
    g->SetOptions(g->Options() & ~goEditing);
    g->DragDropSettings()->OleDropSource = true;
    g->SetOleDropTarget(true);
    g->DragDropSettings()->SetOleDropRTF(false);
    for (int r = 1; r < 8; ++r)
        for (int c = 1; c < 5; ++c)
            g->SetCells(c, r, QStringLiteral("%1%2").arg(QChar('a' + c)).arg(r));
    g->SetSelection(TGridRect{1, 1, 3, 1});
    int stops = 0;
    g->OnOleDragStop = [&](TObject*, int) { ++stops; };
    Application()->ProcessMessages();
    auto cells = [g] {
        QStringList all;
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c)
                all << g->Cells(c, r);
        return all;
    };
    const QStringList before = cells();
    auto cellPoint = [&](int c, int r) {
        const TRect cr = g->TBaseGrid::CellRect(c, r);
        return ScreenPoint(g, TPoint{cr.Left + 12, (cr.Top + cr.Bottom) / 2});
    };
    const TBoxRun run = DragAndAsk(cellPoint(2, 1), [] { return DragRunning(); }, [] { return false; });
    ExpectAnsweredAndLetGo(run);
    EXPECT_TRUE(run.PictureWhenAsked) << "no picture of the cells to take away";
    EXPECT_EQ(stops, 0) << "the cancelled drag was told as a drop";
    EXPECT_EQ(cells(), before);

    Click(cellPoint(4, 3));
    EXPECT_TRUE(PumpUntil([&] {
        const TGridRect s = g->Selection();
        return s.Left == 4 && s.Right == 4 && s.Top == 3 && s.Bottom == 3;
    }, 3000)) << "the click on cell (4, 3) did not select it";
}

// The class library's drag of a list, started by the press (drag mode
// automatic) or by a move past the threshold (BeginDrag in OnMouseDown).
TEST_F(DragUnderABoxTest, AListsDragEndsUnderABoxAnsweredByReturn)
{
    const struct {
        const char* Name;
        bool Automatic;
    } cases[] = {{"drag mode automatic", true}, {"begun past the threshold", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ShowWithKeys();
        auto* l = NewObject<TListBox>(Form);
        l->SetParent(Form);
        l->SetBounds(0, 0, 300, 300);
        for (int i = 0; i < 10; ++i)
            l->Items()->Add(QStringLiteral("item %1").arg(i));
        int drops = 0, cancels = 0;
        int droppedAt = -1;
        l->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; };
        l->OnDragDrop = [&](TObject*, TObject*, int x, int y) {
            ++drops;
            droppedAt = l->ItemAtPos(Point(x, y));
        };
        l->OnEndDrag = [&](TObject*, TObject* target, int, int) { cancels += target ? 0 : 1; };
        if (c.Automatic)
            l->SetDragMode(dmAutomatic);
        else
            l->OnMouseDown = [l](TObject*, TMouseButton b, TShiftState, int, int) {
                if (b == mbLeft)
                    l->BeginDrag(false);
            };
        Application()->ProcessMessages();
        auto itemPoint = [&](int i) {
            const TRect r = l->ItemRect(i);
            return ScreenPoint(l, Point(30, (r.Top + r.Bottom) / 2));
        };
        const TBoxRun run = DragAndAsk(itemPoint(0), [l] { return l->Dragging(); }, [] { return false; });
        ExpectAnsweredAndLetGo(run);
        EXPECT_FALSE(l->Dragging());
        EXPECT_EQ(drops, 0) << "the cancelled drag dropped";
        EXPECT_EQ(cancels, 1) << "the source was not told of the end";

        // The next click is the list's: a press on an automatic drag's list
        // starts a drag that drops where it lets go, on the other it selects.
        Click(itemPoint(3));
        if (c.Automatic)
            EXPECT_TRUE(PumpUntil([&] { return drops == 1 && droppedAt == 3; }, 3000))
                << "the click on item 3 did not drop there: " << drops << " drops, at " << droppedAt;
        else
            EXPECT_TRUE(PumpUntil([&] { return l->ItemIndex() == 3; }, 3000))
                << "the click on item 3 did not select it: item " << l->ItemIndex();
        delete Form;
        Form = nullptr;
    }
}

}  // namespace
