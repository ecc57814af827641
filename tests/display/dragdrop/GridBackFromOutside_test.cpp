// A grid's cells moved to a second grid by a drag out of the program's
// window and back, the drop asking first (see BackFromOutsideFixture.h).
#include "BackFromOutsideFixture.h"

#include "gridpack/basegrid/ExGridWindows.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "support/TimerScope.h"

namespace {

using namespace UnderABox;
using namespace BackFromOutside;

// A grid of the test's form at `top`, four rows of five columns, not
// editing, taking no rich text from a drop.
TExStringGrid* DropGrid(TWinControl* form, int top)
{
    auto* g = NewObject<TExStringGrid>(form);
    g->SetParent(form);
    g->SetBounds(0, top, 600, 180);
    g->SetColCount(5);
    g->SetRowCount(4);
    g->SetOptions(g->Options() & ~goEditing);
    g->DragDropSettings()->SetOleDropRTF(false);
    return g;
}

// The grid a drag goes to: on a borderless form of its own (`other`, shown
// and seen on the server, the keyboard back on the test's form), or below
// the source on the test's form; null where the other form did not show.
TExStringGrid* TargetGrid(TForm* form, bool onAnotherForm, TForm*& other)
{
    other = nullptr;
    if (!onAnotherForm) return DropGrid(form, 200);
    other = NewObject<TForm>(nullptr);
    other->SetBorderStyle(bsNone);
    other->SetBounds(650, 500, 600, 190);
    TExStringGrid* h = DropGrid(other, 0);
    other->Show();
    if (!PumpUntil([o = other] { return ScreenReadBack::Shown(o) != nullptr; }, 5000)) return nullptr;
    form->SetFocus();
    return h;
}

// Where a person presses on the cell (`c`, `r`) of `on`, on the screen.
QPoint CellOnScreen(TExStringGrid* on, int c, int r)
{
    const TRect cr = on->TBaseGrid::CellRect(c, r);
    const TPoint p = on->ClientToScreen(TPoint{cr.Left + 12, (cr.Top + cr.Bottom) / 2});
    return QPoint(p.X, p.Y);
}

// The texts of the first three cells of row `r`.
QStringList CellsOfRow(TExStringGrid* on, int r) { return {on->Cells(1, r), on->Cells(2, r), on->Cells(3, r)}; }

// Row 1 of `g` moved to row 2 of `h`, or both as they were.
void ExpectMoved(TExStringGrid* g, TExStringGrid* h, bool moved)
{
    const QStringList none{"", "", ""};
    EXPECT_EQ(CellsOfRow(h, 2), moved ? kRow : none) << (moved ? "the cells did not land" : "cells landed");
    EXPECT_EQ(CellsOfRow(g, 1), moved ? none : kRow)
        << (moved ? "the move left the source cells" : "the source cells were cleared");
}

// Answered Yes (Return or a click), the cells land and the source clears them and tells the
// move; answered Cancel (Escape), the drop is refused and nothing changes on
// either side, and the source hears that nothing was done, as when the drag
// never left the window.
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
        auto grid = [this](int top) { return DropGrid(Form, top); };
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
        OutAndBack(CellOnScreen(g, 2, 1), CellOnScreen(h, 1, 2), ask.Yes);
        ExpectMoved(g, h, ask.Yes);
        EXPECT_EQ(stops, QList<int>{ask.Yes ? DROPEFFECT_MOVE : DROPEFFECT_NONE});
        delete Form;
        Form = nullptr;
    }
}

// A drag out and back that does not end in a drop on a grid that takes it
// leaves the source's cells and tells no stop, as one that never left: Escape
// pressed over the target grid (its drop mark goes), a drop between the grids
// (no target there), a drop whose handler fails (its error reaches the user).
// One on a grid of another form of the program moves there, once.
TEST_F(BackFromOutsideTest, AGridsDragBackEndsAsOneThatNeverLeftWhereverItEnds)
{
    enum class TEnd { Escape, NoTarget, Fails, OtherForm };
    const struct {
        const char* Name;
        TEnd End;
    } cases[] = {
        {"Escape over the target grid", TEnd::Escape},
        {"dropped between the grids", TEnd::NoTarget},
        {"dropped on a grid whose drop fails", TEnd::Fails},
        {"dropped on a grid of another form", TEnd::OtherForm},
    };
    QStringList errors;
    Application()->OnException = [&errors](TObject*, const Exception& e) { errors << e.Message(); };
    struct Reset {
        ~Reset() { Application()->OnException = nullptr; }
    } reset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        errors.clear();
        ShowWithKeys();
        TExStringGrid* g = DropGrid(Form, 0);
        g->DragDropSettings()->OleDropSource = true;
        for (int col = 1; col <= 3; ++col)
            g->SetCells(col, 1, kRow.value(col - 1));
        g->SetSelection(TGridRect{1, 1, 3, 1});
        TForm* other = nullptr;
        TExStringGrid* h = TargetGrid(Form, c.End == TEnd::OtherForm, other);
        ASSERT_NE(h, nullptr) << "the other form did not show";
        h->Navigation()->AllowClipboardAlways = true;
        h->DragDropSettings()->SetOleDropTarget(true);
        int drops = 0;
        h->OnOleDrop = [&](TObject*, int, int, const QString&, bool& allow) {
            ++drops;
            allow = true;
            if (c.End == TEnd::Fails)
                throw Exception(QStringLiteral("The cells cannot be stored."));
        };
        QList<int> stops;
        g->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
        Application()->ProcessMessages();
        const QPoint to = c.End == TEnd::NoTarget ? ScreenPoint(Form, TPoint{300, 190}) : CellOnScreen(h, 1, 2);
        StartReceiver(QStringLiteral("accept"));
        DragWithMouse(CellOnScreen(g, 2, 1), to, false, {DropPoint}, c.End == TEnd::Escape);
        PumpUntil([] { return !DragRunning(); }, 5000);
        Pump(300);
        EXPECT_TRUE(Received(500).isEmpty()) << "the other program got the drop";
        EXPECT_FALSE(DragRunning());
        EXPECT_EQ(GetCaptureControl(), nullptr);
        ExpectMoved(g, h, c.End == TEnd::OtherForm);
        if (c.End == TEnd::OtherForm)
            EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
        else
            EXPECT_TRUE(stops.isEmpty()) << "told as a drop of " << stops.value(0);
        EXPECT_EQ(drops, c.End == TEnd::OtherForm || c.End == TEnd::Fails ? 1 : 0);
        EXPECT_EQ(errors, c.End == TEnd::Fails ? QStringList{QStringLiteral("The cells cannot be stored.")}
                                               : QStringList());
        EXPECT_TRUE(!h->ArwL || !h->ArwL->Visible()) << "the drop mark stayed";
        StopReceiver();
        delete other;
        delete Form;
        Form = nullptr;
    }
}

// A move of two rows of three cells whose drop places only part of them,
// by a drag within the window, by one out over the other program and back
// and by one to a grid of another form: the source keeps every cell whose
// value did not land and clears the rest; read-only target cells keep their
// texts on the text path and on the cell stream's; the cell stream dropped
// past the last row grows the grid as the text does. The stop tells a move.
TEST_F(BackFromOutsideTest, AGridsPartialMoveKeepsTheSourceCellsThatDidNotLand)
{
    enum class TKind { ReadOnlyCell, RefusedColumn, CellsPastTheEnd, CellsOnReadOnly };
    const struct {
        const char* Name;
        TKind Kind;
        int DropRow;
        QStringList Source;  // rows 1 and 2 of the source, columns 1 .. 3
        QStringList Landed;  // the two rows from DropRow on of the target
    } kinds[] = {
        {"a read-only target cell", TKind::ReadOnlyCell, 2, {"|b1|", "||"}, {"a1|ro|c1", "a2|b2|c2"}},
        {"the paste handler refusing a column", TKind::RefusedColumn, 2, {"||c1", "||c2"}, {"a1|b1|", "a2|b2|"}},
        {"the cell stream past the last row", TKind::CellsPastTheEnd, 3, {"||", "||"}, {"a1|b1|c1", "a2|b2|c2"}},
        {"the cell stream onto read-only cells", TKind::CellsOnReadOnly, 2, {"a1|b1|c1", "||"},
         {"ro|ro|ro", "a2|b2|c2"}},
    };
    auto rowsOf = [](TExStringGrid* on, int r1) {
        QStringList rows;
        for (int r = r1; r <= r1 + 1; ++r)
            rows << (r < on->RowCount() ? QStringList{on->Cells(1, r), on->Cells(2, r), on->Cells(3, r)}.join('|')
                                        : QStringLiteral("(no row)"));
        return rows.join(QStringLiteral(" / ")).toStdString();
    };
    enum class TRoute { Window, OutAndBack, OtherForm };
    const struct {
        const char* Name;
        TRoute Route;
    } routes[] = {{"within the window", TRoute::Window},
                  {"out and back", TRoute::OutAndBack},
                  {"to a grid of another form", TRoute::OtherForm}};
    for (const auto& route : routes) {
        const bool outAndBack = route.Route == TRoute::OutAndBack;
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(k.Name) + ", " + route.Name);
            ShowWithKeys();
            TExStringGrid* g = DropGrid(Form, 0);
            g->DragDropSettings()->OleDropSource = true;
            const bool cells = k.Kind == TKind::CellsPastTheEnd || k.Kind == TKind::CellsOnReadOnly;
            g->Navigation()->AllowFmtClipboard = cells;
            const QStringList block[] = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}};
            for (int r = 1; r <= 2; ++r)
                for (int c = 1; c <= 3; ++c)
                    g->SetCells(c, r, block[r - 1].value(c - 1));
            g->SetSelection(TGridRect{1, 1, 3, 2});
            TForm* other = nullptr;
            TExStringGrid* h = TargetGrid(Form, route.Route == TRoute::OtherForm, other);
            ASSERT_NE(h, nullptr) << "the other form did not show";
            h->SetOptions(h->Options() | goEditing);
            h->DragDropSettings()->SetOleDropTarget(true);
            if (k.Kind == TKind::ReadOnlyCell) {
                h->SetCells(2, 2, QStringLiteral("ro"));
                h->SetReadOnly(2, 2, true);
            } else if (k.Kind == TKind::CellsOnReadOnly) {
                for (int c = 1; c <= 3; ++c) {
                    h->SetCells(c, 2, QStringLiteral("ro"));
                    h->SetReadOnly(c, 2, true);
                }
            } else if (k.Kind == TKind::RefusedColumn) {
                h->OnClipboardBeforePasteCell = [](TObject*, int col, int, QString&, bool& allow) {
                    allow = col != 3;
                };
            }
            QList<int> stops;
            g->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
            Application()->ProcessMessages();
            QList<QPoint> via;
            if (outAndBack) {
                StartReceiver(QStringLiteral("accept"));
                via << DropPoint;
            }
            DragWithMouse(CellOnScreen(g, 2, 1), CellOnScreen(h, 1, k.DropRow), false, via);
            PumpUntil([] { return !DragRunning(); }, 5000);
            Pump(300);
            if (outAndBack) {
                EXPECT_TRUE(Received(500).isEmpty()) << "the other program got the drop";
            }
            EXPECT_FALSE(DragRunning());
            EXPECT_EQ(rowsOf(h, k.DropRow), k.Landed.join(QStringLiteral(" / ")).toStdString()) << "the target";
            EXPECT_EQ(rowsOf(g, 1), k.Source.join(QStringLiteral(" / ")).toStdString()) << "the source";
            EXPECT_EQ(h->RowCount(), k.Kind == TKind::CellsPastTheEnd ? 5 : 4);
            EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
            StopReceiver();
            delete other;
            delete Form;
            Form = nullptr;
        }
    }
}

// A drop that came back and asked (past cancelling while it asks) leaves
// nothing behind: the next drag out and back, its button still held over
// the target grid when a box comes by itself (a timer), ends cancelled
// under the box: nothing lands, the source keeps its cells, no stop is told,
// and the box, answered by Return, has the keys.
TEST_F(BackFromOutsideTest, ABoxThatComesWhileTheNextDragIsBackOverTheGridCancelsIt)
{
    ShowWithKeys();
    auto grid = [this](int top) { return DropGrid(Form, top); };
    TExStringGrid* g = grid(0);
    g->DragDropSettings()->OleDropSource = true;
    TExStringGrid* h = grid(200);
    h->Navigation()->AllowClipboardAlways = true;
    h->DragDropSettings()->SetOleDropTarget(true);
    int drops = 0;
    h->OnOleDrop = [&](TObject*, int, int, const QString&, bool& allow) {
        ++drops;
        allow = Ask(TAsk::Box);
    };
    QList<int> stops;
    g->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
    auto fill = [g] {
        for (int c = 1; c <= 3; ++c)
            g->SetCells(c, 1, kRow.value(c - 1));
        g->SetSelection(TGridRect{1, 1, 3, 1});
    };
    fill();
    Application()->ProcessMessages();

    // The first drag: dropped, asked, answered Yes.
    OutAndBack(CellOnScreen(g, 2, 1), CellOnScreen(h, 1, 2));
    ASSERT_EQ(CellsOfRow(h, 2), kRow) << "the first move did not land";
    ASSERT_EQ(stops, QList<int>{DROPEFFECT_MOVE});

    // The next one: out, back over the grid, held; a timer's box comes.
    fill();
    h->ClearRect(1, 2, 3, 2);
    stops.clear();
    drops = 0;
    Application()->ProcessMessages();
    StartReceiver(QStringLiteral("accept"));
    const QPoint from = CellOnScreen(g, 2, 1), back = CellOnScreen(h, 1, 2);
    QStringList steps = MoveTo(from, "0.3");
    steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.3");
    QPoint at = from;
    for (const QPoint stop : {from + QPoint(14, 3), DropPoint, back}) {
        for (int i = 1; i <= 12; ++i)
            steps << MoveTo(at + (stop - at) * i / 12, "0.06");
        at = stop;
    }
    steps << MoveTo(back + QPoint(2, 1), "0.3");
    auto* person = new QProcess;
    bool asked = false, wentOut = false, closed = false;
    int answer = -1;
    KalTest::TTimerScope timers;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ToolkitDragData())
            wentOut = true;
        if (asked || person->state() != QProcess::NotRunning || !DragRunning())
            return;
        asked = true;
        watch.stop();
        timers.After(0, [&] { closed = AnswerTheBoxByReturnOutside(); });
        answer = MessageDlg(QStringLiteral("The scan has ended. Save what it found?"), mtConfirmation,
                            MsgDlgButtons({mbYes, mbNo}));
    });
    watch.start();
    person->start(QStringLiteral("xdotool"), steps);
    PumpUntil([&] { return answer != -1 || (person->state() == QProcess::NotRunning && !DragRunning()); }, 40000);
    watch.stop();
    if (!asked) {
        person->waitForFinished(int(KalTest::UnderLoad(20000)));
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }
    delete person;
    PumpUntil([] { return !DragRunning(); }, 5000);
    Pump(300);
    EXPECT_TRUE(wentOut) << "the drag did not go out to the other program";
    ASSERT_TRUE(asked) << "the drag had ended before the box came";
    EXPECT_TRUE(closed) << "Return did not reach the box";
    EXPECT_EQ(answer, int(mrYes));
    EXPECT_FALSE(DragRunning()) << "the drag went on";
    EXPECT_EQ(drops, 0) << "the cancelled drag dropped";
    EXPECT_EQ(CellsOfRow(h, 2), QStringList({"", "", ""})) << "the cancelled cells landed";
    EXPECT_EQ(CellsOfRow(g, 1), kRow) << "the cancelled move cleared the source cells";
    EXPECT_TRUE(stops.isEmpty()) << "the cancelled drag was told as a drop (" << stops.size() << " stops)";
    EXPECT_TRUE(Received(500).isEmpty()) << "the other program got the drop";
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the left button is still counted down";
    StopReceiver();
}

}  // namespace
