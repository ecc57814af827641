// A grid's cells moved to a second grid by a drag out of the program's
// window and back, the drop asking first (see BackFromOutsideFixture.h).
#include "BackFromOutsideFixture.h"

#include "gridpack/stringgrid/ExGrid.h"

namespace {

using namespace UnderABox;
using namespace BackFromOutside;

// Answered Yes (Return or a click), the cells land and the source clears them and tells the
// move; answered Cancel (Escape), the drop is refused and nothing changes on
// either side. A refused drop of a drag that went out ends as a refusal by
// another program does: no OnOleDragStop.
TEST_F(BackFromOutsideTest, AGridsMoveClearsTheSourceAndStopsAsAMoveWhenItsDropAsks)
{
    const struct {
        const char* Name;
        TAsk How;
        const char* Key;
        bool Yes;
    } cases[] = {
        {"a message box answered Yes", TAsk::Box, "Return", true},
        {"a modal form answered Yes", TAsk::ModalForm, "Return", true},
        {"a message box answered Yes by a click", TAsk::Box, "click", true},
        {"a modal form answered Yes by a click", TAsk::ModalForm, "click", true},
        {"a message box answered Cancel", TAsk::Box, "Escape", false},
    };
    for (const auto& ask : cases) {
        SCOPED_TRACE(ask.Name);
        Answers.clear();
        Key = QString::fromLatin1(ask.Key);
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
        OutAndBack(cell(g, 2, 1), cell(h, 1, 2), ask.Yes);
        if (ask.Yes) {
            EXPECT_EQ(row(h, 2), kRow) << "the cells did not land";
            EXPECT_EQ(row(g, 1), QStringList({"", "", ""})) << "the move left the source cells";
            EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
        } else {
            EXPECT_EQ(row(h, 2), QStringList({"", "", ""})) << "the refused cells landed";
            EXPECT_EQ(row(g, 1), kRow) << "the refused move cleared the source cells";
            EXPECT_EQ(stops, QList<int>{});
        }
        delete Form;
        Form = nullptr;
    }
}

}  // namespace
