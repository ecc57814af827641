// A grid's range selection held while a question comes up by itself,
// the program a client of the compositor: the
// person lets go while the question shows and answers No with a click.
// Afterwards the grid shows what it showed when the question came (its top
// row, its selection, its cells), whether the time passes or the pointer
// moves over its cells with no button held; the left button is counted up,
// and a click on a cell selects that cell alone.
#include "display/HeldGridSelection.h"
#include "display/wayland/WaylandKit.h"

#include "platform/controls/Controls.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <memory>

using namespace WaylandKit;
using namespace HeldGridSelection;

namespace {

class AGridSelectionHeld : public TWaylandClientTest {};

TEST_F(AGridSelectionHeld, WhileAQuestionShowsStaysAsTheQuestionFoundIt)
{
    TForm* made = nullptr;
    TStringGrid* g = MakeGridForm(QStringLiteral("Scan results"), made);
    const std::unique_ptr<TForm> form(made);
    form->Show();
    const auto view = TopLevel(form->Caption());
    ASSERT_TRUE(view) << "the form did not show";
    Pump(400);
    const QPoint origin = ContentOrigin(*view, form->HostWidget());
    const auto onOutput = [&](TPoint p) { return origin + QPoint(g->Left() + p.X, g->Top() + p.Y); };
    // Pressed on a cell and dragged down its column over the cells, held.
    ASSERT_TRUE(MoveMouseTo(onOutput(CellMiddle(g, 1, 1))));
    QStringList drag{QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int row = 2; row <= 4; ++row) {
        const QPoint p = onOutput(CellMiddle(g, 1, row));
        drag << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove") << QString::number(p.x())
             << QString::number(p.y());
    }
    ASSERT_TRUE(XDo(drag));
    const auto holding = [&] { return GetCaptureControl() == g && g->Selection().Bottom == 4; };
    bool held = PumpUntil(holding, 8000);
    if (held) {
        Pump(1000);
        held = holding();
    }
    if (!held)
        XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    const TPoint cursor = g->ScreenToClient(GetCursorPos());
    ASSERT_TRUE(held) << "the drag over the cells holds no selection: " << Shown(g).toStdString()
                      << (GetCaptureControl() == g ? ", holding the mouse" : ", not holding the mouse")
                      << ", grid state " << int(g->GridState()) << ", the pointer at " << cursor.X << "," << cursor.Y
                      << " of the grid";

    QString atShow;
    const int answer = AskWhileHeld(
        [&] { atShow = Shown(g); },
        [&](QMessageBox* box) {
            // Let go below the window, then No.
            XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
            Pump(400);
            QAbstractButton* no = box->button(QMessageBox::No);
            const auto boxView = TopLevel(box->windowTitle());
            if (!no || !boxView) {
                box->reject();
                return;
            }
            ClickAt(ContentOrigin(*boxView, box) + no->mapTo(box, QPoint(no->width() / 2, no->height() / 2)));
            // A click that missed leaves the box to the test.
            if (!PumpUntil([box] { return !box->isVisible(); }, 5000))
                box->reject();
        },
        20000);
    if (ButtonHeld())
        XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_EQ(answer, int(mrNo)) << "the question was not answered by the click on No";

    Pump(1500);
    EXPECT_EQ(Shown(g), atShow) << "after the answer";
    for (const auto& [c, r] : {std::pair{2, 3}, std::pair{3, 6}, std::pair{1, 2}}) {
        ASSERT_TRUE(MoveMouseTo(onOutput(CellMiddle(g, c, r))));
        Pump(200);
    }
    Pump(600);
    EXPECT_EQ(Shown(g), atShow) << "after moves over the cells with no button held";
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the left button is still counted down";

    const int row = g->TopRow() + 2;
    ASSERT_TRUE(ClickAt(onOutput(CellMiddle(g, 3, row))));
    PumpUntil([&] { return g->Row() == row; }, 5000);
    Pump(800);
    const TGridRect s = g->Selection();
    EXPECT_TRUE(s.Left == 3 && s.Right == 3 && s.Top == row && s.Bottom == row && g->Row() == row)
        << "the click on a cell left " << Shown(g).toStdString() << ", the cell clicked (3, " << row << ")";
    form->Hide();
}

}  // namespace
