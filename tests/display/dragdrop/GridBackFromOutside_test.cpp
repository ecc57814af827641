// A grid's cells moved to a second grid by a drag out of the program's
// window and back, the drop asking first (see BackFromOutsideFixture.h).
#include "BackFromOutsideFixture.h"

#include "gridpack/stringgrid/ExGrid.h"

namespace {

using namespace UnderABox;
using namespace BackFromOutside;

TEST_F(BackFromOutsideTest, AGridsMoveClearsTheSourceAndStopsAsAMoveWhenItsDropAsks)
{
    for (const auto& ask : kAsks) {
        SCOPED_TRACE(ask.Name);
        Answers.clear();
        ShowWithKeys();
        auto grid = [this](int top) {
            auto* g = NewObject<TExStringGrid>(Form);
            g->SetParent(Form);
            g->SetBounds(0, top, 600, 180);
            g->SetColCount(5);
            g->SetRowCount(4);
            g->SetOptions(g->Options() & ~goEditing);
            g->DragDropSettings()->SetOleDropRTF(false);
            return g;
        };
        TExStringGrid* g = grid(0);
        g->DragDropSettings()->OleDropSource = true;
        for (int c = 1; c <= 3; ++c)
            g->SetCells(c, 1, kRow.value(c - 1));
        g->SetSelection(TGridRect{1, 1, 3, 1});
        TExStringGrid* h = grid(200);
        h->Navigation()->AllowClipboardAlways = true;
        h->DragDropSettings()->SetOleDropTarget(true);
        h->OnOleDrop = [&](TObject*, int, int, const QString&, bool& allow) { allow = Ask(ask.How); };
        QList<int> stops;
        g->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
        Application()->ProcessMessages();
        auto cell = [this](TExStringGrid* on, int c, int r) {
            const TRect cr = on->TBaseGrid::CellRect(c, r);
            return ScreenPoint(on, TPoint{cr.Left + 12, (cr.Top + cr.Bottom) / 2});
        };
        auto row = [](TExStringGrid* on, int r) { return QStringList({on->Cells(1, r), on->Cells(2, r), on->Cells(3, r)}); };
        OutAndBack(cell(g, 2, 1), cell(h, 1, 2));
        EXPECT_EQ(row(h, 2), kRow) << "the cells did not land";
        EXPECT_EQ(row(g, 1), QStringList({"", "", ""})) << "the move left the source cells";
        EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
        delete Form;
        Form = nullptr;
    }
}

}  // namespace
