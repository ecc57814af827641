// Current cell, selection, keys, wheel and scrolling.
#include "GridTestKit.h"
#include "platform/controls/ScrollBars.h"
#include "platform/core/MathUtils.h"

// Drives the grid through property writes, keys, wheel turns and scroll messages, then reads back
// the current cell, the selection, the scroll position and the cell geometry. Tests start from
// NewGrid, which gives five columns and five rows with one fixed of each and the current cell at
// (1, 1), and change counts or options from there. The grid's Log keeps the order of SelectCell
// and Click, so a test clears it where it needs an exact match. The last tests check the grid's
// total size against sums made afresh, and wheel turns of many sizes against the row they must
// reach.
TEST_F(GridTest, WritingRowGoesThroughTheFocusStep) {
    NewGrid();
    Grid->SetRow(3);
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_EQ(Grid->Log, QStringList({"SelectCell(1,3)", "Click"}));
    Grid->Log.clear();
    Grid->SetRow(3);
    // Writing the row it already has does nothing: neither SelectCell nor Click is logged.
    EXPECT_TRUE(Grid->Log.isEmpty());
    // A refused cell keeps the current one; Click still comes.
    Grid->SetRow(1);
    Grid->Log.clear();
    Grid->Veto = [](int, int r) { return r == 3; };
    Grid->SetRow(3);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->Log, QStringList({"SelectCell(1,3)", "Click"}));
    // Rows run 0..4 here, so 5 is the first one past the end; it raises and is not clamped.
    EXPECT_THROW(Grid->SetRow(5), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetCol(-1), EInvalidGridOperation);
}

TEST_F(GridTest, OnSelectCellCanRefuse) {
    NewGrid();
    // Refuses column 2 only. Column 3 is still reached from 1, because a write jumps straight to
    // its target and does not step through the columns between.
    Grid->OnSelectCell = [](TObject*, int c, int, bool& can) { can = c != 2; };
    Grid->SetCol(2);
    EXPECT_EQ(Grid->Col(), 1);
    Grid->SetCol(3);
    EXPECT_EQ(Grid->Col(), 3);
}

namespace {
// One key press: the cell it starts from, the options added to the grid's own, and the cell it
// must end on. With goTabs, start (9, 1) and VK_TAB, the end is (1, 2).
struct KeyCase {
    const char* name;
    TGridOptions extra;
    int startCol, startRow;
    unsigned vk;
    TShiftState shift;
    int col, row;
};
}  // namespace

// Page moves go by the ten visible rows and stop at the first scrollable one: down from row 1
// gives 11, up from row 5 would give -5 and gives 1.
TEST_F(GridTest, KeysMoveTheCurrentCell) {
    // A 10 x 40 grid: 400 x 300 pixels less the border and the horizontal bar
    // (17) leave 279 pixels, the fixed row and rows 1..10 whole.
    const KeyCase cases[] = {
        {"down", 0, 1, 1, VK_DOWN, 0, 1, 2},
        {"down on the last row stays", 0, 1, 39, VK_DOWN, 0, 1, 39},
        {"up at the first scrollable row stays", 0, 1, 1, VK_UP, 0, 1, 1},
        {"left stops at the fixed column", 0, 1, 1, VK_LEFT, 0, 1, 1},
        {"right", 0, 1, 1, VK_RIGHT, 0, 2, 1},
        {"page down by the visible rows", 0, 1, 1, VK_NEXT, 0, 1, 11},
        {"page up stops at the top", 0, 1, 5, VK_PRIOR, 0, 1, 1},
        {"home", 0, 4, 5, VK_HOME, 0, 1, 5},
        {"end", 0, 4, 5, VK_END, 0, 9, 5},
        {"ctrl+home", 0, 4, 5, VK_HOME, ssCtrl, 1, 1},
        {"ctrl+end", 0, 4, 5, VK_END, ssCtrl, 9, 39},
        {"row select: home goes to the first row", goRowSelect, 1, 5, VK_HOME, 0, 1, 1},
        {"row select: end goes to the last row", goRowSelect, 1, 5, VK_END, 0, 1, 39},
        {"tab without goTabs does nothing here", 0, 1, 1, VK_TAB, 0, 1, 1},
        {"tab", goTabs, 1, 1, VK_TAB, 0, 2, 1},
        {"tab wraps to the next row", goTabs, 9, 1, VK_TAB, 0, 1, 2},
        {"tab on the last cell wraps to the first", goTabs, 9, 39, VK_TAB, 0, 1, 1},
        {"shift+tab wraps to the row above", goTabs, 1, 3, VK_TAB, ssShift, 9, 2},
    };
    for (const KeyCase& k : cases) {
        NewGrid();
        // The counts come before the start cell: column 9 or row 39 would raise in the five by
        // five grid.
        Grid->SetColCount(10);
        Grid->SetRowCount(40);
        Grid->SetOptions(Grid->Options() | k.extra);
        Grid->SetCol(k.startCol);
        Grid->SetRow(k.startRow);
        // The paging cases have the ten built into their numbers, so with another count their
        // results would mean nothing.
        ASSERT_EQ(Grid->VisibleRowCount(), 10) << k.name;
        Key(k.vk, k.shift);
        EXPECT_EQ(Grid->Col(), k.col) << k.name;
        EXPECT_EQ(Grid->Row(), k.row) << k.name;
        delete Form;
        Form = nullptr;
    }
}

TEST_F(GridTest, PageDownScrollsTheGridWithTheCurrentRow) {
    NewGrid();
    Grid->SetRowCount(100);
    // Read while the view is unscrolled; with rows of one height it stays right after scrolling.
    // Ten rows fit, so Page Down goes from 1 to 11 and Ctrl+End shows 90..99.
    const int visible = Grid->VisibleRowCount();
    Key(VK_NEXT);
    EXPECT_EQ(Grid->Row(), 1 + visible);
    EXPECT_EQ(Grid->TopRow(), 1 + visible);
    Key(VK_END, ssCtrl);
    EXPECT_EQ(Grid->Row(), 99);
    // The last row stands at the bottom, shown whole.
    EXPECT_EQ(Grid->TopRow(), 99 - visible + 1);
    const TRect last = Grid->CellRect(1, 99);
    EXPECT_FALSE(last.IsEmpty());
    EXPECT_LE(last.Bottom, Grid->ClientHeight());
}

// The anchor stays where the first Shift key found the cell, and the current cell is the end that
// moves: down, down and right from (1, 1) end on (2, 3).
TEST_F(GridTest, ShiftExtendsTheSelectionFromTheAnchor) {
    NewGrid();
    Grid->SetRowCount(10);
    Key(VK_DOWN, ssShift);
    Key(VK_DOWN, ssShift);
    Key(VK_RIGHT, ssShift);
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 3}));
    EXPECT_EQ(Grid->Anchor(), (TGridCoord{1, 1}));
    EXPECT_EQ(Grid->Row(), 3);
    // A plain key collapses it again.
    Key(VK_DOWN);
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 4, 2, 4}));
    // Without goRangeSelect Shift only moves.
    Grid->SetOptions(Grid->Options() & ~goRangeSelect);
    Key(VK_DOWN, ssShift);
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 5, 2, 5}));
}

TEST_F(GridTest, MoveColRowMovesQuietlyAndFocusCellClicks) {
    NewGrid();
    Grid->SetRowCount(100);
    // Four columns make 4 the first column out of range for the throw further down.
    Grid->SetColCount(4);
    // Moving with the anchor: a one-cell selection there, nothing clicked.
    Grid->MoveColRow(2, 3, true, false);
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 3, 2, 3}));
    EXPECT_EQ(Grid->Log, QStringList({"SelectCell(2,3)"}));
    // Without it, the selection runs from the anchor (goRangeSelect).
    Grid->MoveColRow(3, 5, false, false);
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 3, 3, 5}));
    EXPECT_EQ(Grid->Anchor(), (TGridCoord{2, 3}));
    // Show brings the cell into view; without it the view stays.
    Grid->MoveColRow(1, 80, true, false);
    EXPECT_EQ(Grid->TopRow(), 1);
    Grid->MoveColRow(1, 80, true, true);
    EXPECT_LE(Grid->TopRow(), 80);
    EXPECT_GE(Grid->TopRow() + Grid->VisibleRowCount() - 1, 80);
    EXPECT_THROW(Grid->MoveColRow(4, 1, true, true), EInvalidGridOperation);
    EXPECT_TRUE(Grid->Log.filter("Click").isEmpty());

    // FocusCell clicks after the move, also when the cell refuses.
    Grid->Log.clear();
    Grid->FocusCell(2, 2, true);
    EXPECT_EQ(Grid->Log, QStringList({"SelectCell(2,2)", "Click"}));
    EXPECT_EQ(Grid->TopRow(), 2) << "shown";
    Grid->Veto = [](int, int r) { return r == 4; };
    Grid->Log.clear();
    Grid->FocusCell(2, 4, true);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(Grid->Log, QStringList({"SelectCell(2,4)", "Click"}));
}

TEST_F(GridTest, RowSelectSpansTheRow) {
    NewGrid();
    Grid->SetOptions(Grid->Options() | goRowSelect);
    Grid->SetRow(2);
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 4, 2}));
    EXPECT_EQ(Grid->Col(), 1);
}

TEST_F(GridTest, DialogCodesFollowTheOptions) {
    NewGrid();
    const struct {
        TGridOptions extra;
        LRESULT code;
    } cases[] = {
        {0, DLGC_WANTARROWS},
        {goTabs, DLGC_WANTARROWS | DLGC_WANTTAB},
        {goEditing, DLGC_WANTARROWS | DLGC_WANTCHARS},
        {goTabs | goEditing, DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS},
        {goTabs | goEditing | goRowSelect, DLGC_WANTARROWS},
    };
    // Kept so that each case adds to the same options rather than to those of the case before.
    const TGridOptions base = Grid->Options();
    for (const auto& c : cases) {
        Grid->SetOptions(base | c.extra);
        EXPECT_EQ(Grid->Perform(WM_GETDLGCODE), c.code) << c.extra;
    }
}

TEST_F(GridTest, WheelMovesTheCurrentRowUnlessAHandlerTakesIt) {
    NewGrid();
    // Rows 0..3 with row 0 fixed: the third turn down finds no row left and stays on 3.
    Grid->SetRowCount(4);
    Input::Wheel(Grid, -WHEEL_DELTA);
    EXPECT_EQ(Grid->Row(), 2);
    Input::Wheel(Grid, -WHEEL_DELTA);
    Input::Wheel(Grid, -WHEEL_DELTA);
    EXPECT_EQ(Grid->Row(), 3);
    Input::Wheel(Grid, WHEEL_DELTA);
    EXPECT_EQ(Grid->Row(), 2);
    Grid->OnMouseWheelUp = [](TObject*, TShiftState, TPoint, bool& handled) { handled = true; };
    Input::Wheel(Grid, WHEEL_DELTA);
    EXPECT_EQ(Grid->Row(), 2);
}

TEST_F(GridTest, ScrollMessagesMoveByCellsAndTheThumbOnTheClassLibraryScale) {
    NewGrid();
    Grid->SetRowCount(100);
    Grid->SetColCount(20);
    ASSERT_TRUE(Grid->VertScrollBarVisible());
    ASSERT_TRUE(Grid->HorzScrollBarVisible());
    Grid->Perform(WM_VSCROLL, SB_BOTTOM);
    // The highest row that can stand on top, 90 with ten rows visible. The thumb formulas below
    // scale by maxTop - 1, the number of steps from the first top row to the last.
    const int maxTop = Grid->TopRow();
    EXPECT_EQ(GetScrollPos(Grid, SB_VERT), 127);
    Grid->Perform(WM_VSCROLL, SB_TOP);
    int tops = 0;
    // Hooked only after the return to the top, so the two moves before it are not counted.
    Grid->OnTopLeftChanged = [&](TObject*) { ++tops; };
    Grid->Perform(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(Grid->TopRow(), 2);
    EXPECT_EQ(Grid->VertScrollPos(), 1);
    EXPECT_EQ(GetScrollPos(Grid, SB_VERT), MulDiv(1, 127, maxTop - 1));
    // The thumb's positions run 0..127 over the whole range of top rows.
    Grid->Perform(WM_VSCROLL, SB_THUMBPOSITION | (10 << 16));
    // The message carries the position in its high word. With maxTop 90, position 10 gives 10 * 89
    // / 127, rounded to 7, so row 8 comes on top.
    EXPECT_EQ(Grid->TopRow(), 1 + MulDiv(10, maxTop - 1, 127));
    const int afterThumb = Grid->TopRow();
    // Tracking the thumb scrolls only with goThumbTracking.
    Grid->Perform(WM_VSCROLL, SB_THUMBTRACK | (64 << 16));
    EXPECT_EQ(Grid->TopRow(), afterThumb);
    Grid->SetOptions(Grid->Options() | goThumbTracking);
    Grid->Perform(WM_VSCROLL, SB_THUMBTRACK | (64 << 16));
    EXPECT_EQ(Grid->TopRow(), 1 + MulDiv(64, maxTop - 1, 127));
    Grid->Perform(WM_HSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(Grid->LeftCol(), 1 + Grid->VisibleColCount());
    Grid->Perform(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(Grid->TopRow(), 1);
    Grid->Perform(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(Grid->TopRow(), 1);
    // Line down, the thumb position, the second track, the page right and the last SB_TOP each
    // change the top left cell. The first track and the line up at the top leave it alone and fire
    // nothing.
    EXPECT_EQ(tops, 5);
    // Scrolling does not move the current cell.
    EXPECT_EQ(Grid->Row(), 1);
}

TEST_F(GridTest, ScrollBarsComeOnlyWhenTheCellsDoNotFit) {
    NewGrid();
    EXPECT_FALSE(Grid->VertScrollBarVisible());
    EXPECT_FALSE(Grid->HorzScrollBarVisible());
    // A 400 x 300 grid loses two pixels of border on each side. Five columns of 64 plus a line
    // take 325 and five rows of 24 plus a line take 125, so both fit.
    EXPECT_EQ(Grid->ClientRect(), Rect(0, 0, 396, 296));
    Grid->SetRowCount(50);
    EXPECT_TRUE(Grid->VertScrollBarVisible());
    EXPECT_EQ(Grid->ClientWidth(), 396 - GetSystemMetrics(SM_CXVSCROLL));
    Grid->SetScrollBars(ssHorizontal);
    EXPECT_FALSE(Grid->VertScrollBarVisible());
    EXPECT_EQ(Grid->ClientWidth(), 396);
}

TEST_F(GridTest, CellRectAndMouseToCell) {
    NewGrid();
    Grid->SetRowCount(100);
    EXPECT_EQ(Grid->CellRect(0, 0), Rect(0, 0, 64, 24));
    // Each column takes 64 + 1 pixels and each row 24 + 1: column 2 starts at 130, row 3 at 75.
    // The right and bottom edges leave the line out.
    EXPECT_EQ(Grid->CellRect(2, 3), Rect(130, 75, 194, 99));
    EXPECT_TRUE(Grid->CellRect(1, 80).IsEmpty());
    EXPECT_TRUE(Grid->CellRect(7, 1).IsEmpty());
    int c, r;
    Grid->MouseToCell(131, 76, c, r);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 3);
    // The line below and right of a cell belongs to it.
    Grid->MouseToCell(194, 99, c, r);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 3);
    // Past the last column there is no cell.
    EXPECT_EQ(Grid->MouseCoord(380, 50), (TGridCoord{-1, -1}));
    // Scrolled: the fixed row stays, the rows below start with TopRow.
    Grid->SetTopRow(10);
    EXPECT_EQ(Grid->CellRect(1, 10), Rect(65, 25, 129, 49));
    EXPECT_EQ(Grid->CellRect(1, 0), Rect(65, 0, 129, 24));
    EXPECT_TRUE(Grid->CellRect(1, 5).IsEmpty());
    Grid->MouseToCell(70, 30, c, r);
    EXPECT_EQ(r, 10);
}

// SetSelection takes a rectangle past the last cell without raising, unlike SetRow. The current
// cell then lies at (5, 5), outside, so no drawn cell may look selected or focused.
TEST_F(GridTest, ASelectionOutsideTheGridShowsNothingSelected) {
    NewGrid();
    Grid->SetSelection(TGridRect{1, 1, 3, 2});
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 3, 2}));
    // The current cell is the rectangle's bottom-right corner.
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Grid->Row(), 2);
    Grid->SetSelection(TGridRect{5, 5, 5, 5});
    Render();
    // With no drawn cells the loop would pass without checking anything.
    ASSERT_FALSE(Grid->Drawn.empty());
    for (const DrawnCell& d : Grid->Drawn) {
        EXPECT_FALSE(d.State & (gdSelected | gdFocused)) << d.Col << "," << d.Row;
    }
    // A key brings the current cell back inside.
    Key(VK_UP);
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 4);
}

TEST_F(GridTest, TabSkipsColumnsWithoutATabStop) {
    NewGrid();
    Grid->SetOptions(Grid->Options() | goTabs);
    Grid->SetTabStops(2, false);
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 3);
    // No column takes the Tab and the current cell lies outside the grid:
    // the Tab finds nothing, and the key only brings the cell back inside.
    for (int c = 0; c < 5; ++c) Grid->SetTabStops(c, false);
    // A search for the next stop that ended only on coming back to its starting cell would run
    // forever here, as (5, 5) is not among the cells.
    Grid->SetSelection(TGridRect{5, 5, 5, 5});
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 4);
}

// With a single column and row nothing is fixed, so (0, 0) is the one cell there is. Nine keys
// with three shift states make 27 presses, and none may leave it.
TEST_F(GridTest, EveryKeyOnAOneCellGridStaysInside) {
    NewGrid();
    Grid->SetColCount(1);
    Grid->SetRowCount(1);
    Grid->SetOptions(Grid->Options() | goTabs | goEditing);
    ASSERT_EQ(Grid->FixedCols(), 0);
    ASSERT_EQ(Grid->FixedRows(), 0);
    for (unsigned vk : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_TAB})
        for (TShiftState s : {0u, unsigned(ssShift), unsigned(ssCtrl)}) {
            Key(vk, s);
            EXPECT_EQ(Grid->Col(), 0);
            EXPECT_EQ(Grid->Row(), 0);
        }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}

// The widths and the heights are added up apart: whatever changes one axis
// (or both), each sum is the one of the sizes as they stand.
TEST_F(GridTest, TheGridsExtentsFollowEveryChangeOfEitherAxis) {
    NewGrid();
    // The expected extent, counted afresh from the sizes. A negative size marks a hidden row or
    // column, which adds not even its line: 64, -1 and 100 with a line of 1 give 65 + 101 = 166.
    const auto sum = [this](int count, const std::function<int(int)>& size) {
        int s = 0;
        for (int i = 0; i < count; ++i)
            if (size(i) >= 0) s += size(i) + Grid->GridLineWidth();
        return s;
    };
    const auto check = [&](const char* step) {
        EXPECT_EQ(Grid->GridWidth(), sum(Grid->ColCount(), [this](int i) { return Grid->ColWidths(i); })) << step;
        EXPECT_EQ(Grid->GridHeight(), sum(Grid->RowCount(), [this](int i) { return Grid->RowHeights(i); })) << step;
    };
    // The steps build on one another and their order matters: row 20 can be hidden only after the
    // grid has 30 rows, column 7 only after it has 9 columns.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a width", [this] { Grid->SetColWidths(1, 100); }},
        {"a height", [this] { Grid->SetRowHeights(2, 50); }},
        {"more columns", [this] { Grid->SetColCount(9); }},
        {"fewer rows", [this] { Grid->SetRowCount(3); }},
        {"more rows", [this] { Grid->SetRowCount(30); }},
        {"a hidden row", [this] { Grid->SetRowHeights(20, -1); }},
        {"a hidden column", [this] { Grid->SetColWidths(7, -1); }},
        {"the default width", [this] { Grid->SetDefaultColWidth(30); }},
        {"the default height", [this] { Grid->SetDefaultRowHeight(40); }},
        {"a moved column", [this] { Grid->MoveColumn(1, 6); }},
        {"a moved row", [this] { Grid->MoveRow(2, 25); }},
        {"a deleted row", [this] { Grid->DeleteRow(4); }},
        {"rows taken out", [this] { Grid->RemoveRowSet({1, 3, 5}); }},
        {"rows put in", [this] { Grid->InsertRowSet({2, 6}); }},
        {"rows behind a hidden one", [this] { Grid->SetRowCount(Grid->RowCount() + 7); }},
        {"columns behind a hidden one", [this] { Grid->SetColCount(Grid->ColCount() + 3); }},
        {"the line width", [this] { Grid->SetGridLineWidth(3); }},
        {"rows and columns at that width", [this] { Grid->SetRowCount(Grid->RowCount() + 2); Grid->SetColCount(Grid->ColCount() + 2); }},
        {"a scale", [this] { Grid->ChangeScale(3, 2); }},
        {"both counts", [this] { Grid->SetColCount(2); Grid->SetRowCount(2); }},
    };
    check("at first");
    for (const auto& [name, step] : steps) {
        step();
        check(name);
        // A change of the other axis right after must not leave this one behind.
        Grid->SetColWidths(0, Grid->ColWidths(0) + 1);
        check(name);
        Grid->SetRowHeights(0, Grid->RowHeights(0) + 1);
        check(name);
    }
}

// A touchpad or a fine wheel turns a notch as several smaller turns: the
// grid moves its row once a whole notch; a turn back takes away a turn
// forward; a huge turn stops at the last row.
TEST_F(GridTest, WheelMovesTheRowOnceAWholeNotchWhateverTheSizeOfTheTurns) {
    struct Case {
        const char* Name;
        // In wheel units, 120 to a notch; a negative turn goes down the grid, to higher row
        // numbers.
        std::vector<int> Turns;
        int Row;  // from 50
    };
    // A turn is added to what earlier ones left: three of 40 reach 120 and move one row, -60 and
    // 60 cancel. The turn of -32760 is 273 notches, which from row 50 would give 323 and stops at
    // 99.
    const Case cases[] = {
        {"one notch as one turn", {-120}, 51},
        {"one notch as three turns of 40", {-40, -40, -40}, 51},
        {"one notch as eight turns of 15", std::vector<int>(8, -15), 51},
        {"a notch back up as eight turns of 15", std::vector<int>(8, 15), 49},
        {"half a notch and back", {-60, 60}, 50},
        {"two notches in one turn", {-240}, 52},
        {"a huge turn", {-32760}, 99},
    };
    std::int64_t clock = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The clock is set once for each case, 5000 further on than for the case before, and not
        // between the turns of one case.
        SetTickCountForTest(clock += 5000);
        NewGrid();
        Grid->SetRowCount(100);
        Grid->SetRow(50);
        for (int d : c.Turns) Input::Wheel(Grid, d);
        EXPECT_EQ(Grid->Row(), c.Row);
    }
    SetTickCountForTest(-1);
}
