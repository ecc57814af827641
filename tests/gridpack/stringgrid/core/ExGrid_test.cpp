/*
 * Checks the string grid through its calls and fields: sizes, column hiding, text-to-number
 * reading, cell properties, repaint locking, the timer and stretching. Every test but the one on
 * registered names and module versions first calls NewGrid, since the fixture's Grid is null until
 * then. The tests then change the grid and read the result back, often by both displayed and real
 * column index. The fixture's Clicks and the probe's Drawn count events, so a test zeroes them
 * just before the step it measures. Invalidate only asks for a repaint; Update or RenderClient
 * makes it happen before the count is read.
 */
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Timers.h"

#include <gtest/gtest.h>

#include "ExGridFixture.h"

// NewGrid sets only the parent and the click handler on the grid, so the values read here are the
// grid's own and owe nothing to the 500 by 400 form.
TEST_F(ExGridTest, NewGridDefaults)
{
    NewGrid();
    EXPECT_EQ(Grid->RowCount(), 10);
    EXPECT_EQ(Grid->ColCount(), 5);
    EXPECT_EQ(Grid->FixedCols(), 1);
    EXPECT_EQ(Grid->FixedRows(), 1);
    EXPECT_EQ(Grid->DefaultRowHeight(), 22);
    EXPECT_EQ(Grid->Width(), 400);
    EXPECT_EQ(Grid->Height(), 250);
    EXPECT_EQ(Grid->Look, glXP);
    EXPECT_EQ(Grid->FloatFormat, "%.2f");
    EXPECT_EQ(Grid->CheckTrue, "Y");
    EXPECT_EQ(Grid->CheckFalse, "N");
    EXPECT_EQ(Grid->PasswordChar, QChar('*'));
    EXPECT_EQ(Grid->SelectionColor(), TColor(0xEACAB6));
    EXPECT_EQ(Grid->URLColor, TColor(0xFF0000));
    EXPECT_EQ(Grid->BorderColor(), TColor(0xB99D7F));
    EXPECT_EQ(GridLinkCursor, -21);
    EXPECT_EQ(Grid->NumHiddenColumns(), 0);
    EXPECT_EQ(Grid->Version(), "6.2.1.3");
    EXPECT_EQ(Grid->GetVersionString(), "6.2.1.3 Sep, 2012");
    EXPECT_EQ(Grid->ColumnSize()->StretchColumn, -1);
    EXPECT_TRUE(Grid->ControlStyle & csAcceptsControls);
}

TEST_F(ExGridTest, RegisteredNamesAndModuleVersion)
{
    EXPECT_EQ(GridEditDoneMsg(), GridEditDoneMsg());
    EXPECT_NE(GridEditDoneMsg(), GridDTPShiftFocusMsg());
    EXPECT_EQ(RegisterWindowMessage("GridEditDone"), GridEditDoneMsg());
    EXPECT_NE(GridCellsClipboardFormat(), 0u);
    // The version is packed with the major number in the high word and the minor in the low one: 6
    // * 65536 + 10 = 393226. An unknown module gives -1, which no packed version can equal.
    EXPECT_EQ(GetModuleFileVersion("COMCTL32.DLL"), 6 * 65536 + 10);
    EXPECT_EQ(GetModuleFileVersion("other.dll"), -1);
    EXPECT_TRUE(ComCtl32Above469());
}

TEST_F(ExGridTest, FixedRowAlwaysKeepsTheRequestedFixedRows)
{
    NewGrid();
    Grid->FixedRowAlways = true;
    Grid->SetFixedRows(1);
    Grid->SetRowCount(1);
    // One row leaves the base grid no room for a fixed row, so its own count drops to 0, while the
    // grid goes on reporting the 1 asked for. The qualified call is what tells the two apart.
    EXPECT_EQ(Grid->TBaseGrid::FixedRows(), 0);
    EXPECT_EQ(Grid->FixedRows(), 1);
    Grid->SetRowCount(5);
    EXPECT_EQ(Grid->TBaseGrid::FixedRows(), 1);

    Grid->SetRowCount(3);
    Grid->SetFixedRows(5);
    // Of 3 rows at most 2 can be fixed, as one normal row must remain. The 5 asked for is still
    // kept in FFixedRowsMin, and FMaxRowCount still holds the 10 rows the grid began with.
    EXPECT_EQ(Grid->FixedRows(), 2);
    EXPECT_EQ(Grid->FFixedRowsMin, 5);
    EXPECT_EQ(Grid->FMaxRowCount, 10);
}

TEST_F(ExGridTest, UpdateLockNestsAndRepaintsOnceAtTheEnd)
{
    NewGrid();
    Form->RenderClient();
    Grid->BeginUpdate();
    Grid->BeginUpdate();
    // Two begins and one end leave the lock held, so the Invalidate below must paint nothing.
    Grid->EndUpdate();
    Grid->Drawn = 0;
    Grid->Invalidate();
    Form->RenderClient();
    EXPECT_EQ(Grid->Drawn, 0);
    EXPECT_TRUE(Grid->LockUpdate());
    // Flushes whatever is pending while the lock still holds, so that paints counted after the
    // reset come from the outermost EndUpdate alone.
    Grid->Update();
    Grid->Drawn = 0;
    Grid->EndUpdate(); // the outermost end asks for one repaint
    EXPECT_FALSE(Grid->LockUpdate());
    Grid->Update();
    EXPECT_GT(Grid->Drawn, 0);
}

TEST_F(ExGridTest, HiddenColumnMapping)
{
    NewGrid();
    for (int c = 0; c < 5; ++c)
        Grid->SetCellEx(c, 1, QString("c%1").arg(c));
    Grid->SetColWidths(2, 300);
    Grid->SetColWidths(3, 40);
    Grid->HideColumn(2);
    EXPECT_EQ(Grid->ColCount(), 4);
    EXPECT_EQ(Grid->NumHiddenColumns(), 1);
    EXPECT_EQ(Grid->TotalColCount(), 5);
    EXPECT_TRUE(Grid->IsHiddenColumn(2));
    // With real column 2 hidden, the displayed columns 0, 1, 2, 3 are the real 0, 1, 3, 4.
    // ColWidths takes a displayed index and finds the 40 of real column 3, while AllColWidths and
    // GetCellEx take a real one and still reach the hidden column.
    EXPECT_EQ(Grid->RemapColToReal(2), 3);
    EXPECT_EQ(Grid->RemapColToDispl(3), 2);
    EXPECT_EQ(Grid->ColWidths(2), 40);
    EXPECT_EQ(Grid->AllColWidths(2), 300);
    EXPECT_EQ(Grid->GetCellEx(2, 1), "c2");
    // An index far past the columns counts as not hidden and maps to itself in both directions,
    // rather than failing.
    EXPECT_FALSE(Grid->IsHiddenColumn(600));
    EXPECT_EQ(Grid->RemapColToReal(600), 600);
    EXPECT_EQ(Grid->RemapColToDispl(600), 600);

    Grid->UnHideColumn(2);
    EXPECT_EQ(Grid->ColCount(), 5);
    EXPECT_EQ(Grid->NumHiddenColumns(), 0);
    EXPECT_EQ(Grid->ColWidths(2), 300);
    EXPECT_EQ(Grid->ColWidths(3), 40);
}

TEST_F(ExGridTest, TheLastShownColumnStays)
{
    NewGrid();
    Grid->SetFixedCols(0);
    Grid->SetColCount(2);
    // The range covers both columns, but hiding stops while one is still shown: column 0 goes and
    // column 1 stays.
    Grid->HideColumns(0, 1);
    EXPECT_EQ(Grid->ColCount(), 1);
    EXPECT_EQ(Grid->NumHiddenColumns(), 1);
    EXPECT_FALSE(Grid->IsHiddenColumn(1));
    Grid->HideColumn(1);
    EXPECT_EQ(Grid->ColCount(), 1);
    Grid->UnHideColumn(1); // not hidden: nothing changes
    EXPECT_EQ(Grid->ColCount(), 1);
}

TEST_F(ExGridTest, SelectRowsClipsToTheLastRow)
{
    NewGrid();
    Grid->SelectRows(3, 1);
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 3, 4, 3}));
    // Five rows from row 8 would end at row 12; the selection is cut at row 9, the last of ten. It
    // starts at column 1, leaving out the fixed column.
    Grid->SelectRows(8, 5);
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 8, 4, 9}));
    EXPECT_EQ(Grid->RowSelectCount(), 2);
}

TEST_F(ExGridTest, RowWriteClicksOnceAndReportsRowUpdates)
{
    NewGrid();
    std::vector<std::pair<int, int>> updates;
    Grid->OnRowUpdate = [&](TObject*, int o, int n) { updates.emplace_back(o, n); };
    Clicks = 0;
    Grid->SetRow(3);
    EXPECT_EQ(Clicks, 1);
    Grid->SetRow(3);
    EXPECT_EQ(Clicks, 1);
    ASSERT_EQ(updates.size(), 1u);
    // The first report gives -1 as the old row because none was recorded before. Writing the same
    // row again neither clicks nor reports.
    EXPECT_EQ(updates[0], std::make_pair(-1, 3));
    EXPECT_EQ(Grid->FOldRowSel, 3);

    Grid->SetTopRow(0); // a fixed row: ignored
    EXPECT_EQ(Grid->TopRow(), 1);
}

TEST_F(ExGridTest, IntegerReads)
{
    NewGrid();
    struct Case {
        const char* text;
        // Spaces around the number and markup are dropped, an empty text or a lone minus reads as
        // 0, and a leading $ means hexadecimal: $1F is 16 + 15 = 31.
        int value;
    } cases[] = {{" 42 ", 42}, {"", 0}, {"-", 0}, {"$1F", 31}, {"<b>7</b>", 7}, {"-12", -12}};
    for (const Case& c : cases) {
        Grid->SetCellEx(1, 1, c.text);
        EXPECT_EQ(Grid->GetInts(1, 1), c.value) << c.text;
    }
    for (const char* bad : {"1.5", "12ab", "x"}) {
        Grid->SetCellEx(1, 1, bad);
        try {
            Grid->GetInts(1, 1);
            // Reached only if GetInts did not throw. The try block stands in for EXPECT_THROW
            // because the message is checked as well.
            ADD_FAILURE() << bad;
        } catch (const DOriVireZuvez& e) {
            EXPECT_EQ(e.Message(), "Cell does not contain integer value");
        }
    }
    Grid->SetInts(2, 2, -7);
    EXPECT_EQ(Grid->GetCellEx(2, 2), "-7");
}

TEST_F(ExGridTest, FloatsUseTheFloatFormatAndReadBack)
{
    NewGrid();
    // The cell keeps only the formatted text, so the digits beyond the format are lost: 3.14159 is
    // stored as "3.14" and reads back as 3.14.
    Grid->SetFloats(1, 1, 3.14159);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "3.14");
    EXPECT_DOUBLE_EQ(Grid->GetFloats(1, 1), 3.14);
    Grid->SetCellEx(1, 2, "");
    EXPECT_DOUBLE_EQ(Grid->GetFloats(1, 2), 0.0);
    Grid->SetCellEx(1, 2, "(12)");
    // Parentheses mark a negative number, as in bookkeeping.
    EXPECT_DOUBLE_EQ(Grid->GetFloats(1, 2), -12.0);
    Grid->SetCellEx(1, 2, "1.2.3");
    EXPECT_THROW(Grid->GetFloats(1, 2), DOriVireZuvez);
}

// Cell texts read as numbers the same whichever way they are parsed: the
// exact double, markup and separators dropped, a sign or exponent kept.
TEST_F(ExGridTest, FloatsReadEveryFormOfNumberText)
{
    NewGrid();
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"0.1", 0.1},           {"12.50", 12.5},        {"-3", -3.0},
        {"+5", 5.0},            {"1.5e3", 1500.0},      {"2E-2", 0.02},
        {"1,234.5", 1234.5},    {"<b>7.25</b>", 7.25},  {"$ 42", 42.0},
        {"9007199254740993", 9007199254740993.0},       {"0.30000000000000004", 0.30000000000000004},
        {"-", 0.0},             {"12 kg", 12.0},
        // words the number reader alone would take are not numbers here
        {"inf", 0.0},           {"nan", 0.0},           {"-inf", 0.0},
        {".5", 0.5},            {"-.5", -0.5},          {"-1e-3", -0.001},
    };
    for (const Case& k : cases) {
        Grid->SetCellEx(1, 2, QString::fromLatin1(k.text));
        // Compared exactly, since EXPECT_DOUBLE_EQ would let through a result a few units off in
        // the last place. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the reader
        // must round it just as the compiler rounds the literal.
        EXPECT_EQ(Grid->GetFloats(1, 2), k.value) << k.text;
    }
    // An exponent without digits or a second decimal point throws, unlike the trailing unit in "12
    // kg", which is dropped.
    for (const char* bad : {"1e", "1.2.3", "1e+"}) {
        Grid->SetCellEx(1, 2, QString::fromLatin1(bad));
        EXPECT_THROW(Grid->GetFloats(1, 2), DOriVireZuvez) << bad;
    }
}

TEST_F(ExGridTest, PropertyGettersDoNotMakePropertiesButWordWrapsDoes)
{
    NewGrid();
    EXPECT_EQ(Grid->GetColors(2, 2), clNone);
    EXPECT_EQ(Grid->GetFontColors(2, 2), clNone);
    EXPECT_EQ(Grid->GetFontSizes(2, 2), 0);
    EXPECT_EQ(Grid->GetAlignments(2, 2), taLeftJustify);
    EXPECT_FALSE(Grid->GetReadOnly(2, 2));
    EXPECT_FALSE(Grid->HasCellProperties(2, 2));
    // This read creates the cell's properties, so the check that there are none has to come before
    // it.
    EXPECT_TRUE(Grid->GetWordWraps(2, 2));
    EXPECT_TRUE(Grid->HasCellProperties(2, 2));

    Grid->SetColors(3, 3, clRed);
    Grid->SetReadOnly(3, 3, true);
    Grid->SetFontStyles(3, 3, 1);
    EXPECT_EQ(Grid->GetColors(3, 3), clRed);
    EXPECT_TRUE(Grid->GetReadOnly(3, 3));
    EXPECT_EQ(Grid->GetFontStyles(3, 3), TFontStyles(1));
    EXPECT_EQ(Grid->GetCellEx(3, 3), ""); // properties keep an empty cell empty
}

TEST_F(ExGridTest, IntegralHeightCutsToWholeRows)
{
    NewGrid();
    Grid->SetBorderStyle(bsSingle);
    Grid->SetIntegralHeight(true);
    Grid->SetBounds(0, 0, 400, 100);
    EXPECT_EQ(Grid->Height(), 92); // 2 * 2 + ((100 - 2) / 22) * 22
    Grid->SetBorderStyle(bsNone);
    Grid->SetBounds(0, 0, 400, 100);
    // Without a border the height is whole rows only: 100 / 22 gives 4, and 4 * 22 = 88.
    EXPECT_EQ(Grid->Height(), 88);
}

TEST_F(ExGridTest, AnEditChangeSwallowsOneRepaintRequest)
{
    NewGrid();
    // Paints what showing the form left pending, so that the flag meets only the Invalidate below.
    // That request clears the flag, and the next one paints as usual.
    Grid->Update();
    Grid->FEditChange = true;
    Grid->Drawn = 0;
    Grid->Invalidate();
    Grid->Update();
    EXPECT_EQ(Grid->Drawn, 0);
    EXPECT_FALSE(Grid->FEditChange);
    Grid->Invalidate();
    Grid->Update();
    EXPECT_GT(Grid->Drawn, 0);
}

TEST_F(ExGridTest, TheGridTimerLivesWithTheWindow)
{
    NewGrid();
    EXPECT_EQ(Grid->GridTimerID(), TExStringGrid::GridTimerIdent);
    EXPECT_TRUE(IsTimerSet(Grid, TExStringGrid::GridTimerIdent));
    // A window's timers go with it, so the grid has to set its timer again for the new window.
    Grid->RecreateWnd();
    EXPECT_EQ(Grid->GridTimerID(), TExStringGrid::GridTimerIdent);
    EXPECT_TRUE(IsTimerSet(Grid, TExStringGrid::GridTimerIdent));
    auto* lone = NewObject<TExStringGrid>(nullptr); // no parent: no timer
    lone->HandleNeeded();
    EXPECT_EQ(lone->GridTimerID(), 0u);
    lone->Free();
}

TEST_F(ExGridTest, StretchFillsTheClientWidth)
{
    NewGrid();
    Grid->SetBorderStyle(bsNone);
    for (int c = 0; c < 5; ++c)
        Grid->SetColWidths(c, 50);
    Grid->StretchColumnToFit(-1); // stretching off: nothing changes
    EXPECT_EQ(Grid->ColWidths(4), 50);
    Grid->ColumnSize()->Stretch = true;
    Grid->StretchColumnToFit(-1);
    // With no stretch column chosen, -1 means the last column. It gets the client width less the
    // four other columns of 50 and one spare pixel; a client 400 wide would give 199.
    EXPECT_EQ(Grid->ColWidths(4), Grid->ClientWidth() - 200 - 1);
    Grid->StretchColumnToFit(1);
    EXPECT_EQ(Grid->ColWidths(1), Grid->ClientWidth() - (150 + Grid->ColWidths(4)) - 1);

    Grid->ColumnSize()->Stretch = false;
    // An explicit column is checked even with stretching off, so 9 of 5 columns throws where -1
    // returned quietly.
    EXPECT_THROW(Grid->StretchColumnToFit(9), EInvalidGridOperation);
}

TEST_F(ExGridTest, FixedColumnWidthAndFixedRowHeight)
{
    NewGrid();
    Grid->SetColWidths(0, 30);
    Grid->SetFixedColWidth(Grid->DefaultColWidth()); // ignored
    EXPECT_EQ(Grid->FixedColWidth(), 30);
    Grid->SetFixedColWidth(40);
    EXPECT_EQ(Grid->ColWidths(0), 40);
    EXPECT_EQ(Grid->ColWidths(1), Grid->DefaultColWidth());

    Grid->SetRowHeights(3, 50);
    Grid->SetFixedRowHeight(30);
    EXPECT_EQ(Grid->RowHeights(0), 30);
    EXPECT_EQ(Grid->RowHeights(3), 50);
    Grid->SetFixedRowHeight(22); // the default height: every row gets it
    EXPECT_EQ(Grid->FixedRowHeight(), 22);
    EXPECT_EQ(Grid->RowHeights(0), 22);
    EXPECT_EQ(Grid->RowHeights(3), 22);
}

TEST_F(ExGridTest, ShowingHiddenColumnsAfterTheCountWasLoweredKeepsToTheGrid)
{
    // A lower count takes the hidden columns past its last shown column with
    // it; the others come back.
    struct Case {
        std::vector<int> Hide; // real columns of five, hidden in this order
        int Count;             // the column count set then
        int Shown;             // the columns shown after all are shown again
    };
    // Hiding 1 leaves 0, 2, 3, 4 shown; a count of 3 keeps 0, 2, 3, and column 1 lies before the
    // last of these, so 4 come back. Hiding 3 with a count of 2 keeps 0 and 1, and column 3 is
    // lost with the rest.
    const Case cases[] = {{{2}, 2, 2}, {{3}, 2, 2}, {{4}, 2, 2},    {{3, 4}, 2, 2},
                          {{1, 3}, 1, 1}, {{4}, 4, 5}, {{2, 3}, 3, 5}, {{1}, 3, 4}};
    for (const Case& c : cases) {
        NewGrid();
        Grid->SetFixedCols(0);
        for (int h : c.Hide)
            Grid->HideColumn(h);
        Grid->SetColCount(c.Count);
        std::string hidden;
        for (int h : c.Hide)
            hidden += std::to_string(h) + " ";
        SCOPED_TRACE("hidden " + hidden + "then " + std::to_string(c.Count) + " columns");
        // Catching here ties the failure to the traced case and lets the remaining cases run.
        try {
            Grid->UnHideColumnsAll();
        } catch (const Exception& e) {
            ADD_FAILURE() << "showing the columns raised " << e.Message().toStdString();
        }
        EXPECT_EQ(Grid->NumHiddenColumns(), 0);
        EXPECT_EQ(Grid->ColCount(), c.Shown);
        // The grid shows its hidden columns again when it is freed.
        try {
            // Hides and cuts once more so the grid may still hold a hidden column when freed. In
            // cases such as {3} with 2 columns, the index is already past the grid.
            Grid->HideColumn(c.Hide.front());
            Grid->SetColCount(c.Count);
            Form->Free();
            Form = nullptr;
        } catch (const Exception& e) {
            ADD_FAILURE() << "freeing the grid raised " << e.Message().toStdString();
        }
    }
}
