// A grid's range selection held past its window's bottom edge while a
// question comes up by itself, with no window manager and under openbox:
// the person lets go while the question shows and answers No with a click.
// Afterwards the grid shows what it showed when the question came (its top
// row, its selection, its cells), whether the time passes or the pointer
// moves over its cells with no button held; the left button is counted up,
// and a click on a cell selects that cell alone. All through the server
// (XTest, by xdotool).
#include "display/DisplayKit.h"
#include "display/HeldGridSelection.h"
#include "display/ScreenReadBack.h"
#include "display/wm/Managers.h"

#include "platform/controls/Controls.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <memory>

using namespace Managers;
using namespace HeldGridSelection;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;

namespace {

class AGridSelectionHeld : public TUnderEachManager {};

QStringList MoveTo(QPoint p) { return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}; }

TEST_P(AGridSelectionHeld, PastTheWindowsEdgeWhileAQuestionShowsStaysAsTheQuestionFoundIt)
{
    TForm* made = nullptr;
    TStringGrid* g = MakeGridForm(QStringLiteral("Scan results"), made);
    const std::unique_ptr<TForm> form(made);
    form->Show();
    ASSERT_TRUE(ScreenReadBack::Shown(form.get())) << "the form did not show";
    PumpFor(300);

    const QPoint start = OnScreen(g, CellMiddle(g, 1, 1));
    const QPoint below = OnScreen(g, Point(CellMiddle(g, 1, 1).X, form->ClientHeight() + 30));
    QStringList drag = MoveTo(start);
    drag << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1")
         << QStringLiteral("sleep") << QStringLiteral("0.1") << MoveTo(OnScreen(g, CellMiddle(g, 1, 3)))
         << QStringLiteral("sleep") << QStringLiteral("0.1") << MoveTo(below);
    Xdotool(drag);
    const bool scrolling = PumpUntil([&] { return GetCaptureControl() == g && g->TopRow() > 2; }, 8000);
    if (!scrolling)
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    const TPoint cursor = g->ScreenToClient(GetCursorPos());
    ASSERT_TRUE(scrolling) << "the drag past the edge did not scroll the grid: " << Shown(g).toStdString()
                           << (GetCaptureControl() == g ? ", holding the mouse" : ", not holding the mouse")
                           << ", grid state " << int(g->GridState()) << ", the pointer at " << cursor.X << ","
                           << cursor.Y << " of the grid";

    QString atShow;
    const int answer = AskWhileHeld([&] { atShow = Shown(g); },
                                    [&](QMessageBox* box) {
                                        // Let go below the window, then No.
                                        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
                                        PumpFor(400);
                                        QAbstractButton* no = box->button(QMessageBox::No);
                                        if (!no) {
                                            box->reject();
                                            return;
                                        }
                                        const QPoint at = no->mapToGlobal(QPoint(no->width() / 2, no->height() / 2));
                                        ClickAt(at);
                                        // A click that missed leaves the box to the test.
                                        if (!PumpUntil([box] { return !box->isVisible(); }, 5000))
                                            box->reject();
                                    },
                                    20000);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_EQ(answer, int(mrNo)) << "the question was not answered by the click on No";

    PumpFor(1500);
    EXPECT_EQ(Shown(g), atShow) << "after the answer";
    QStringList over;
    for (const auto& [c, r] : {std::pair{2, 3}, std::pair{3, 6}, std::pair{1, 2}})
        over << MoveTo(OnScreen(g, CellMiddle(g, c, r))) << QStringLiteral("sleep") << QStringLiteral("0.2");
    Xdotool(over);
    PumpFor(800);
    EXPECT_EQ(Shown(g), atShow) << "after moves over the cells with no button held";
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the left button is still counted down";

    const int row = g->TopRow() + 2;
    ClickAt(OnScreen(g, CellMiddle(g, 3, row)));
    PumpUntil([&] { return g->Row() == row; }, 5000);
    PumpFor(800);
    const TGridRect s = g->Selection();
    EXPECT_TRUE(s.Left == 3 && s.Right == 3 && s.Top == row && s.Bottom == row && g->Row() == row)
        << "the click on a cell left " << Shown(g).toStdString() << ", the cell clicked (3, " << row << ")";
    form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Managers, AGridSelectionHeld, ::testing::Values(ManagerNamed("none"), ManagerNamed("openbox")),
                         ManagerCaseName);

}  // namespace
