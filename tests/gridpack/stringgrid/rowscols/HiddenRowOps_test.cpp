// Hidden rows through the row and column operations: every hidden row keeps
// its cells under their columns, its place among the rows around it and its
// cell properties, and rows an operation opens or empties come back empty.
#include "gridpack/stringgrid/core/ExGridFixture.h"

#include <functional>

namespace {
// Stand-in cell objects: the grid keeps them by address and never calls them.
TObject* Obj(int i)
{
    static char store[64];
    return reinterpret_cast<TObject*>(store + i);
}

class HiddenRowOpsTest : public ExGridTest {
protected:
    // Four columns and ten rows (one fixed): "r<row>c<col>" in every cell.
    void Fill(int rows = 10)
    {
        NewGrid();
        Grid->SetColCount(4);
        Grid->SetRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c)
                Grid->SetCellEx(c, r, QString("r%1c%2").arg(r).arg(c));
    }
    // Twelve rows, the last the floating footer's (shown): "footer" in its
    // column 1, a text the footer keeps.
    void FooterGrid()
    {
        Fill(12);
        Grid->SetCellEx(1, 11, "footer");
        Grid->GetCellProperties(1, 11)->CalcType = acSPREAD;
        Grid->FloatingFooter()->SetVisible(true);
    }
    // Column c of every row, once every row is shown again ("-" for an
    // empty cell).
    std::string ShownColumn(int c)
    {
        Grid->UnHideRowsAll();
        QStringList v;
        for (int r = 0; r < Grid->RowCount(); ++r) {
            const QString s = Grid->GetCellEx(c, r);
            v << (s.isEmpty() ? QString("-") : s);
        }
        return v.join(' ').toStdString();
    }
    // Row r's texts joined by "|".
    std::string RowText(int r)
    {
        QStringList l;
        for (int c = 0; c < Grid->ColCount(); ++c)
            l << Grid->GetCellEx(c, r);
        return l.join('|').toStdString();
    }
    // The texts of column 0 of the rows named (-1 an empty row).
    static std::string Col0(std::initializer_list<int> rows)
    {
        QStringList v;
        for (int r : rows)
            v << (r < 0 ? QString("-") : QString("r%1c0").arg(r));
        return v.join(' ').toStdString();
    }
};
} // namespace

TEST_F(HiddenRowOpsTest, AColumnMoveMovesTheCellsOfHiddenRowsToo)
{
    Fill();
    Grid->SetObjectEx(1, 3, Obj(1));
    Grid->SetColors(1, 3, clRed);
    Grid->HideRow(3);
    Grid->MoveColumn(1, 3);
    Grid->UnHideRowsAll();
    EXPECT_EQ(RowText(2), "r2c0|r2c2|r2c3|r2c1");
    EXPECT_EQ(RowText(3), "r3c0|r3c2|r3c3|r3c1");
    EXPECT_EQ(Grid->GetObjectEx(3, 3), Obj(1));
    EXPECT_EQ(Grid->GetColors(3, 3), clRed);
    EXPECT_EQ(Grid->GetObjectEx(1, 3), nullptr);

    // Held as a record or read as a list: either way the cells move.
    Fill();
    Grid->HideRow(3);
    ASSERT_EQ(Grid->GridItems()->Item(0)->Items()->Strings(1).toStdString(), "r3c1");
    Grid->MoveColumn(2, 0);
    Grid->UnHideRowsAll();
    EXPECT_EQ(RowText(3), "r3c2|r3c0|r3c1|r3c3");
}

TEST_F(HiddenRowOpsTest, AnInsertAboveAHiddenRowKeepsItBetweenTheRowsAroundIt)
{
    Fill();
    Grid->HideRow(3);
    Grid->InsertRows(1, 2, true);
    EXPECT_EQ(ShownColumn(0), Col0({0, -1, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // An insert just below a hidden row opens its rows after it; one just
    // above the next shown row too.
    Fill();
    Grid->HideRows(4, 5);
    Grid->InsertRows(4, 1, true); // display 4 is r6
    EXPECT_EQ(ShownColumn(0), Col0({0, 1, 2, 3, 4, 5, -1, 6, 7, 8, 9}));
}

TEST_F(HiddenRowOpsTest, AnAddedRowIsEmptyAfterTheCountWasLowered)
{
    Fill();
    Grid->SetObjectEx(2, 6, Obj(2));
    Grid->SetRowCount(6);
    Grid->AddRow();
    ASSERT_EQ(Grid->RowCount(), 7);
    EXPECT_EQ(RowText(6), "|||");
    EXPECT_EQ(Grid->GetObjectEx(2, 6), nullptr);
    // The count's own rule stays: lowered and raised again, the old rows
    // come back (after the one added).
    Grid->SetRowCount(8);
    EXPECT_EQ(RowText(7), "r6c0|r6c1|r6c2|r6c3");
    EXPECT_EQ(Grid->GetObjectEx(2, 7), Obj(2));
}

TEST_F(HiddenRowOpsTest, ClearingTheShownGridKeepsAHiddenRowsCellProperties)
{
    Fill();
    Grid->SetReadOnly(1, 3, true);
    Grid->SetColors(2, 3, TColor(0x0000FF));
    Grid->HideRow(3);
    Grid->Clear();
    Grid->UnHideRowsAll();
    EXPECT_TRUE(Grid->GetReadOnly(1, 3));
    EXPECT_EQ(Grid->GetColors(2, 3), TColor(0x0000FF));
    EXPECT_EQ(Grid->GetCellEx(1, 3).toStdString(), "r3c1");
    EXPECT_EQ(Grid->GetCellEx(1, 2).toStdString(), "");

    // A second clear with the row still hidden keeps them as well.
    Fill();
    Grid->SetReadOnly(1, 3, true);
    Grid->HideRow(3);
    Grid->Clear();
    Grid->Clear();
    Grid->UnHideRowsAll();
    EXPECT_TRUE(Grid->GetReadOnly(1, 3));
}

TEST_F(HiddenRowOpsTest, HiddenRowsPastALoweredCountComeBackInOrderBeforeRowsAddedLater)
{
    // Hidden one by one with the fast hide (the store keeps them as hidden,
    // r7 first) and with the ordered one.
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "HideRowsEx" : "HideRow");
        // Rows 5 and 7 hidden, then the count lowered to 4.
        const auto hideAndLower = [&] {
            Fill();
            if (fast) {
                Grid->HideRowsEx(7, 7);
                Grid->HideRowsEx(5, 5);
            } else {
                Grid->HideRow(7);
                Grid->HideRow(5);
            }
            Grid->SetRowCount(4);
        };
        hideAndLower();
        EXPECT_EQ(ShownColumn(0), Col0({0, 1, 2, 3, 5, 7}));

        hideAndLower();
        Grid->AddRow();
        Grid->AddRow();
        EXPECT_EQ(ShownColumn(0), Col0({0, 1, 2, 3, 5, 7, -1, -1}));
    }
}

TEST_F(HiddenRowOpsTest, RemovingRowsKeepsEveryHiddenRowInItsPlace)
{
    using TRemove = std::function<void(TExStringGrid*, int, int)>;
    const struct {
        const char* Name;
        TRemove Remove;
    } removers[] = {
        {"RemoveRows", [](TExStringGrid* g, int r, int n) { g->RemoveRows(r, n); }},
        {"RemoveRowRange", [](TExStringGrid* g, int r, int n) { g->RemoveRowRange(r, n); }},
        {"RemoveRowsEx", [](TExStringGrid* g, int r, int n) { g->RemoveRowsEx(r, n); }},
    };
    const struct {
        const char* Name;
        int Hidden;
        int From, Count; // display rows removed
        std::string Expected;
    } cases[] = {
        // Display 2..4 are r2, r3, r5: r4 lies inside the removed range.
        {"inside", 4, 2, 3, Col0({0, 1, 4, 6, 7, 8, 9})},
        {"just above", 2, 2, 2, Col0({0, 1, 2, 5, 6, 7, 8, 9})},
        {"above", 1, 3, 2, Col0({0, 1, 2, 3, 6, 7, 8, 9})},
        {"below", 8, 2, 2, Col0({0, 1, 4, 5, 6, 7, 8, 9})},
        {"just below", 4, 2, 2, Col0({0, 1, 4, 5, 6, 7, 8, 9})},
    };
    for (const auto& rm : removers) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(rm.Name) + ", hidden row " + k.Name);
            Fill();
            Grid->HideRow(k.Hidden);
            rm.Remove(Grid, k.From, k.Count);
            EXPECT_EQ(ShownColumn(0), k.Expected);
            EXPECT_EQ(Grid->NumHiddenRows(), 0);
        }
    }
}

TEST_F(HiddenRowOpsTest, ARowMoveKeepsAHiddenRowBetweenTheRowsAroundIt)
{
    Fill();
    Grid->HideRow(3);
    Grid->MoveRow(1, 5); // display 5 is r6
    EXPECT_EQ(ShownColumn(0), Col0({0, 2, 3, 4, 5, 6, 1, 7, 8, 9}));

    Fill();
    Grid->HideRow(3);
    Grid->MoveRow(6, 2); // r7 up to display 2, above r2
    EXPECT_EQ(ShownColumn(0), Col0({0, 1, 7, 2, 3, 4, 5, 6, 8, 9}));
}

TEST_F(HiddenRowOpsTest, ASortKeepsTheRowsPastALoweredCount)
{
    Fill();
    Grid->SetObjectEx(1, 7, Obj(3));
    Grid->SetRowCount(6);
    Grid->SortByColumn(1);
    Grid->SetRowCount(10);
    EXPECT_EQ(RowText(6), "r6c0|r6c1|r6c2|r6c3");
    EXPECT_EQ(RowText(7), "r7c0|r7c1|r7c2|r7c3");
    EXPECT_EQ(RowText(8), "r8c0|r8c1|r8c2|r8c3");
    EXPECT_EQ(Grid->GetObjectEx(1, 7), Obj(3));
}

TEST_F(HiddenRowOpsTest, AnAddedRowStandsAboveTheFloatingFooterRow)
{
    FooterGrid();
    Grid->AddRow();
    ASSERT_EQ(Grid->RowCount(), 13);
    EXPECT_EQ(Grid->GetGridCell(1, 12).toStdString(), "footer");
    EXPECT_EQ(RowText(11), "|||");
    EXPECT_EQ(RowText(10), "r10c0|r10c1|r10c2|r10c3");
}

TEST_F(HiddenRowOpsTest, RowOperationsLeaveTheFloatingFooterRowLast)
{
    using TOp = std::function<void(TExStringGrid*)>;
    const struct {
        const char* Name;
        TOp Op;
        int Rows; // the row count after it
    } ops[] = {
        {"RemoveRows", [](TExStringGrid* g) { g->RemoveRows(3, 2); }, 10},
        {"RemoveRowRange", [](TExStringGrid* g) { g->RemoveRowRange(3, 2); }, 10},
        {"RemoveRowsEx", [](TExStringGrid* g) { g->RemoveRowsEx(3, 2); }, 10},
        {"InsertRows", [](TExStringGrid* g) { g->InsertRows(3, 2, true); }, 14},
        {"HideRow", [](TExStringGrid* g) { g->HideRow(4); }, 11},
        {"HideRow, UnHideRow",
         [](TExStringGrid* g) {
             g->HideRow(4);
             g->UnHideRow(4);
         },
         12},
        {"AddRow", [](TExStringGrid* g) { g->AddRow(); }, 13},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.Name);
        FooterGrid();
        op.Op(Grid);
        ASSERT_EQ(Grid->RowCount(), op.Rows);
        EXPECT_EQ(Grid->GetGridCell(1, op.Rows - 1).toStdString(), "footer");
        EXPECT_EQ(Grid->GetGridCell(0, op.Rows - 1).toStdString(), "r11c0");
    }
}

TEST_F(HiddenRowOpsTest, AColumnSwapSwapsTheCellsOfHiddenRowsToo)
{
    Fill();
    Grid->SetObjectEx(1, 3, Obj(1));
    Grid->HideRow(3);
    Grid->SwapColumns(1, 3);
    Grid->UnHideRowsAll();
    EXPECT_EQ(RowText(2), "r2c0|r2c3|r2c2|r2c1");
    EXPECT_EQ(RowText(3), "r3c0|r3c3|r3c2|r3c1");
    EXPECT_EQ(Grid->GetObjectEx(3, 3), Obj(1));
    EXPECT_EQ(Grid->GetObjectEx(1, 3), nullptr);
}

TEST_F(HiddenRowOpsTest, ColumnInsertsAndRemovalsShiftTheCellsOfHiddenRowsToo)
{
    Fill();
    Grid->HideRow(3);
    Grid->InsertCols(1, 1);
    Grid->UnHideRowsAll();
    EXPECT_EQ(RowText(2), "r2c0||r2c1|r2c2|r2c3");
    EXPECT_EQ(RowText(3), "r3c0||r3c1|r3c2|r3c3");

    Fill();
    Grid->HideRow(3);
    Grid->RemoveCols(1, 2);
    Grid->UnHideRowsAll();
    EXPECT_EQ(RowText(2), "r2c0|r2c3");
    EXPECT_EQ(RowText(3), "r3c0|r3c3");
}

TEST_F(HiddenRowOpsTest, TheLastRowHiddenStaysLastThroughInsertsAndCounts)
{
    // An insert at the row count opens its rows after every row, the
    // hidden last one included.
    Fill();
    Grid->HideRow(9);
    Grid->InsertRows(Grid->RowCount(), 2, true);
    EXPECT_EQ(ShownColumn(0), "r0c0 r1c0 r2c0 r3c0 r4c0 r5c0 r6c0 r7c0 r8c0 r9c0 - -");

    // Lowered and raised again: the hidden row stays right after the rows
    // left, the cut rows come back after it.
    Fill();
    Grid->HideRow(9);
    Grid->SetRowCount(5);
    Grid->SetRowCount(7);
    EXPECT_EQ(ShownColumn(0), "r0c0 r1c0 r2c0 r3c0 r4c0 r9c0 r5c0 r6c0");
}

TEST_F(HiddenRowOpsTest, EveryNormalRowHiddenComesBackAroundNewRows)
{
    Fill(5);
    Grid->SetFixedRows(1);
    Grid->HideRows(1, 4);
    ASSERT_EQ(Grid->RowCount(), 1);
    Grid->InsertRows(1, 1, true);
    Grid->SetCellEx(0, 1, "new");
    Grid->AddRow();
    EXPECT_EQ(ShownColumn(0), "r0c0 r1c0 r2c0 r3c0 r4c0 new -");
    EXPECT_EQ(Grid->NumHiddenRows(), 0);
}

TEST_F(HiddenRowOpsTest, ABlockMoveKeepsAHiddenRowBetweenTheRowsAroundIt)
{
    // MoveRows takes the rows out and opens them again at the target.
    Fill();
    Grid->HideRow(5);
    Grid->MoveRows(1, 7, 2); // display 1..2 are r1, r2; display 7 is r8
    EXPECT_EQ(ShownColumn(0), "r0c0 r3c0 r4c0 r5c0 r6c0 r7c0 r1c0 r2c0 r8c0 r9c0");

    Fill();
    Grid->HideRow(2);
    Grid->MoveRows(5, 1, 2); // display 5..6 are r6, r7
    EXPECT_EQ(ShownColumn(0), "r0c0 r6c0 r7c0 r1c0 r2c0 r3c0 r4c0 r5c0 r8c0 r9c0");
}

TEST_F(HiddenRowOpsTest, TheFloatingFooterRowStaysLastWithAHiddenRowJustAboveIt)
{
    FooterGrid();
    Grid->HideRow(10);
    Grid->RemoveRows(3, 2);
    Grid->AddRow();
    Grid->UnHideRowsAll();
    const int n = Grid->RowCount();
    ASSERT_EQ(n, 11);
    EXPECT_EQ(Grid->GetGridCell(1, n - 1).toStdString(), "footer");
    EXPECT_EQ(Grid->GetGridCell(0, n - 1).toStdString(), "r11c0");
    EXPECT_EQ(RowText(8), "r10c0|r10c1|r10c2|r10c3");
}

TEST_F(HiddenRowOpsTest, ACollapsedNodeKeepsItsRowsThroughRowOperationsAroundIt)
{
    Fill();
    Grid->AddNode(2, 3); // r2 the node, r3 and r4 its rows
    Grid->ContractNode(2);
    ASSERT_EQ(Grid->NumHiddenRows(), 2);
    Grid->InsertRows(1, 1, true);
    Grid->RemoveRows(6, 1);  // display 6 is r7
    Grid->MoveRow(5, 1);     // display 5 is r6
    Grid->ExpandNode(4);     // the node, now real row 4
    EXPECT_EQ(ShownColumn(0), "r0c0 r6c0 - r1c0 r2c0 r3c0 r4c0 r5c0 r8c0 r9c0");
}

// Rows kept past a lowered row count (and cells past a lowered column
// count) come back under their columns after a column insert, removal or
// swap.
TEST_F(HiddenRowOpsTest, RowsKeptPastALoweredCountComeBackUnderTheirColumns)
{
    Fill();
    Grid->SetRowCount(5);
    Grid->InsertCols(1, 1);
    Grid->SetRowCount(7);
    EXPECT_EQ(RowText(6), "r6c0||r6c1|r6c2|r6c3");

    Fill();
    Grid->SetRowCount(5);
    Grid->RemoveCols(1, 1);
    Grid->SetRowCount(7);
    EXPECT_EQ(RowText(6), "r6c0|r6c2|r6c3");

    Fill();
    Grid->SetRowCount(5);
    Grid->SwapColumns(1, 3);
    Grid->SetRowCount(7);
    EXPECT_EQ(RowText(6), "r6c0|r6c3|r6c2|r6c1");

    Fill();
    Grid->SetColCount(2);
    Grid->InsertCols(1, 2);
    Grid->SetColCount(6);
    EXPECT_EQ(RowText(3), "r3c0|||r3c1|r3c2|r3c3");

    // A cell kept at the store's last column has nowhere to go: the insert
    // is refused whole, and no cell moves.
    Fill();
    Grid->SetCells(65535, 6, "far");
    Grid->SetRowCount(5);
    EXPECT_THROW(Grid->InsertCols(1, 1), DOriVireZuvez);
    Grid->SetRowCount(7);
    EXPECT_EQ(RowText(6), "r6c0|r6c1|r6c2|r6c3");
    EXPECT_EQ(Grid->Cells(65535, 6).toStdString(), "far");
    EXPECT_EQ(RowText(2), "r2c0|r2c1|r2c2|r2c3");
}

// A row hidden before a filter, and the rows the filter hides, come back in
// their order when the filter goes, also after row operations meanwhile.
TEST_F(HiddenRowOpsTest, RowsFilteredOutAndHiddenKeepTheirPlacesThroughRowOperations)
{
    const auto start = [this] {
        Fill();
        for (int r = 1; r < 10; ++r)
            Grid->SetCellEx(3, r, r % 2 ? "a" : "b");
        Grid->HideRow(3);
        TFilterData* f = Grid->Filter()->Add();
        f->Column = 3;
        f->Condition = "a";
        Grid->SetFilterActive(true);
        ASSERT_EQ(Grid->RowCount(), 5); // r0, r1, r5, r7, r9
    };
    start();
    Grid->SetFilterActive(false);
    EXPECT_EQ(ShownColumn(0), "r0c0 r1c0 r2c0 r3c0 r4c0 r5c0 r6c0 r7c0 r8c0 r9c0");

    start();
    Grid->InsertRows(1, 1, true);
    Grid->RemoveRows(3, 1); // r5
    Grid->MoveRow(4, 2);    // r9 above r1
    Grid->SetFilterActive(false);
    EXPECT_EQ(ShownColumn(0), "r0c0 - r9c0 r1c0 r2c0 r3c0 r4c0 r6c0 r7c0 r8c0");

    // A row hidden by its real index while the filter is on stays hidden
    // when the filter goes, with the row hidden before it.
    start();
    Grid->HideRow(7);
    Grid->SetFilterActive(false);
    EXPECT_EQ(Grid->RowCount(), 8);
    EXPECT_EQ(Grid->GetCellEx(0, 6).toStdString(), "r8c0");
    EXPECT_EQ(ShownColumn(0), "r0c0 r1c0 r2c0 r3c0 r4c0 r5c0 r6c0 r7c0 r8c0 r9c0");
}

// Hiding and showing rows at the grid's end with the floating footer shown:
// no row's texts are copied over another's (the rows hidden or shown bring
// their own texts, the footer's row among them).
TEST_F(HiddenRowOpsTest, HidingAndShowingTheLastRowsUnderAFloatingFooterLosesNoRow)
{
    // The footer's row itself hidden, then shown.
    FooterGrid();
    Grid->HideRow(11);
    EXPECT_EQ(RowText(10), "r10c0|r10c1|r10c2|r10c3");
    Grid->UnHideRowsAll();
    ASSERT_EQ(Grid->RowCount(), 12);
    EXPECT_EQ(RowText(10), "r10c0|r10c1|r10c2|r10c3");
    EXPECT_EQ(RowText(11), "r11c0|footer|r11c2|r11c3");

    // The same through the range hide and the one-row show.
    FooterGrid();
    Grid->HideRows(11, 11);
    Grid->UnHideRow(11);
    EXPECT_EQ(RowText(10), "r10c0|r10c1|r10c2|r10c3");
    EXPECT_EQ(RowText(11), "r11c0|footer|r11c2|r11c3");
}
