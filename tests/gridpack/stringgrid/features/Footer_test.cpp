// The floating footer: column calculations of the footer row, showing and
// hiding, the preview template, clicks and hints on the footer panel.
#include "gridpack/stringgrid/inplace/EditTestKit.h"

namespace {

// Fills a small grid with known numbers, shows its floating footer and checks what the footer
// calculates, paints and reports. The last grid row holds the footer's values, and the footer
// panel stands in for that row on screen. Calculation types are set on the footer cells or through
// SetColumnCalc, and CalcFooter then writes the results as cell text. The panel tests send clicks
// and hint messages to the panel and expect the grid's events to name the footer row.
class FooterTest : public EditingTest {
protected:
    // 3 columns (1 fixed), FixedRows 1, RowCount 12 with the footer: ten
    // data rows holding 1 .. 10 in column 1.
    void SetUp() override
    {
        EditingTest::SetUp();
        NewGrid(false);
        Grid->SetColCount(5);
        Grid->SetRowCount(12);
        for (int r = 1; r <= 10; ++r)
            Grid->SetCells(1, r, QString::number(r));
        Footer()->SetVisible(true);
    }
    TFloatingFooter* Footer() { return Grid->FloatingFooter(); }
    // Computed anew at each call, because hiding rows or changing RowCount moves the footer row;
    // after SetUp it is row 11.
    int F() { return Grid->RowCount() - 1; }
};

} // namespace

TEST_F(FooterTest, CountSumAndMaskedTypesWriteTheFooterCell)
{
    struct Case {
        int type;
        QString expected;
    };
    // The values 1 to 10 give the sum 55, the average 5.5 and ten distinct values. The count comes
    // without decimals, the other results with two. The type 129 has to give the same result as
    // acSUM.
    const Case cases[] = {{acCOUNT, "10"}, {acSUM, "55.00"}, {129, "55.00"}, {acAVG, "5.50"},
                          {acMIN, "1.00"}, {acMAX, "10.00"}, {acDISTINCT, "10.00"}};
    for (const Case& c : cases) {
        // Each case must overwrite this text. Without it, the 129 case could pass on the "55.00"
        // that acSUM had just left.
        Grid->SetCells(1, F(), "old");
        Grid->GetCellProperties(1, F())->CalcType = TColumnCalcType(c.type);
        // -1 calculates the whole footer row; a column number limits the call to that column.
        Grid->CalcFooter(-1);
        EXPECT_EQ(Grid->Cells(1, F()), c.expected) << "type " << c.type;
    }
}

TEST_F(FooterTest, CountTakesTheHiddenRowsOnlyWhenAsked)
{
    Grid->SetRowCount(15);
    // With 15 rows there are 13 data rows and a footer. Hiding rows 2 to 4 takes three of them out
    // of RowCount, which leaves ten data rows and the footer at row 11.
    Grid->HideRows(2, 4);
    ASSERT_EQ(Grid->NumHiddenRows(), 3);
    ASSERT_EQ(Grid->RowCount(), 12);
    // SetColumnCalc calculates at once, so the cell can be checked without CalcFooter. It counts
    // the ten shown rows and the three hidden ones.
    Footer()->SetColumnCalc(1, acCOUNT);
    EXPECT_EQ(Grid->Cells(1, F()), "13");
    Footer()->CalculateHiddenRows = false;
    // Changing CalculateHiddenRows does not update the cell by itself in this test; the column is
    // calculated again by hand.
    Grid->CalcFooter(1);
    EXPECT_EQ(Grid->Cells(1, F()), "10");
}

TEST_F(FooterTest, CellsTheCalculationMustNotTouch)
{
    Grid->SetCells(1, F(), "keep");
    Grid->GetCellProperties(1, F())->CalcType = acSPREAD;
    Grid->CalcFooter(-1);
    EXPECT_EQ(Grid->Cells(1, F()), "keep") << "acSPREAD leaves the cell";

    // From here on a calculation would write "55.00". The text also has to outlast the return to
    // fsFixedLastRow and the second SetVisible(true), so neither of them may calculate by itself.
    Grid->GetCellProperties(1, F())->CalcType = acSUM;
    Footer()->SetFooterStyle(fsColumnPreview);
    Grid->CalcFooter(-1);
    EXPECT_EQ(Grid->Cells(1, F()), "keep") << "a preview style calculates nothing";
    Footer()->SetFooterStyle(fsFixedLastRow);
    Footer()->SetVisible(false);
    Grid->CalcFooter(-1);
    EXPECT_EQ(Grid->Cells(1, F()), "keep") << "a hidden footer calculates nothing";
    Footer()->SetVisible(true);
    Footer()->EnableCalculation = false;
    Grid->CalcFooter(-1);
    EXPECT_EQ(Grid->Cells(1, F()), "keep");
}

TEST_F(FooterTest, CustomCalculationAsksTheGridFirstAndEmptiesWithoutHandler)
{
    Grid->SetCells(2, F(), "x");
    Footer()->SetColumnCalc(2, acCUSTOM);
    EXPECT_EQ(Grid->Cells(2, F()), "") << "no handler empties the cell";

    std::vector<std::pair<int, int>> asked;
    // The handler gets the footer cell's column and row and returns the text through v.
    Footer()->OnCalcFooter = [&](TObject*, int c, int r, QString& v) {
        asked.emplace_back(c, r);
        v = "footer";
    };
    Grid->CalcFooter(2);
    EXPECT_EQ(Grid->Cells(2, F()), "footer");
    Grid->OnFooterCalc = [&](TObject*, int, int, QString& v) { v = "grid"; };
    Grid->CalcFooter(2);
    EXPECT_EQ(Grid->Cells(2, F()), "grid");
    // The footer's handler ran just for the first calculation: once the grid has its own
    // OnFooterCalc, the footer's is no longer asked.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(2, F()));
}

// A custom calculation's handler may change cells: the sums and averages
// of the columns after it read what it left, those before it what they
// held.
TEST_F(FooterTest, SumsAfterACustomCalculationReadWhatItsHandlerWrote)
{
    for (int r = 1; r <= 10; ++r) {
        Grid->SetCells(3, r, QString::number(r));
        Grid->SetCells(4, r, QString::number(r));
    }
    Footer()->OnCalcFooter = [&](TObject*, int, int, QString& v) {
        for (int c : {1, 3, 4})
            Grid->SetCells(c, 1, "101");
        v = "done";
    };
    const std::pair<int, TColumnCalcType> types[] = {{1, acSUM}, {2, acCUSTOM}, {3, acSUM}, {4, acAVG}};
    // Assigning CalcType does not calculate, unlike SetColumnCalc. The four columns are therefore
    // worked out in one pass from left to right, and the handler in column 2 runs between them.
    for (const auto& [c, type] : types)
        Grid->GetCellProperties(c, F())->CalcType = type;
    Grid->CalcFooter(-1);
    EXPECT_EQ(Grid->Cells(1, F()), "55.00");
    EXPECT_EQ(Grid->Cells(2, F()), "done");
    // Row 1 now holds 101 in place of 1: 55 - 1 + 101 = 155, and the average of column 4 is 155 /
    // 10 = 15.5. Column 1 was changed too, but its sum had already been taken.
    EXPECT_EQ(Grid->Cells(3, F()), "155.00");
    EXPECT_EQ(Grid->Cells(4, F()), "15.50");
}

TEST_F(FooterTest, ShowingSetsFixedFootersHidesTheLastRowAndSizesThePanel)
{
    EXPECT_EQ(Grid->FixedFooters(), 1);
    EXPECT_TRUE(Grid->FHideLastRow);
    EXPECT_TRUE(Grid->FooterPanel()->Visible());
    EXPECT_EQ(Grid->FooterPanel()->Height(), 21);
    // In a preview style the last row is an ordinary row again: it is no longer hidden and no
    // longer counts as a fixed footer.
    Footer()->SetFooterStyle(fsColumnPreview);
    EXPECT_FALSE(Grid->FHideLastRow);
    EXPECT_EQ(Grid->FixedFooters(), 0);
    Footer()->SetFooterStyle(fsFixedLastRow);
    Footer()->SetVisible(false);
    EXPECT_EQ(Grid->FixedFooters(), 0);
    EXPECT_FALSE(Grid->FHideLastRow);
    EXPECT_EQ(Grid->FooterPanel()->Height(), 0);
    EXPECT_FALSE(Grid->FooterPanel()->Visible());
    // The new row height reaches the footer's Height even while the footer is hidden; the panel
    // takes it when it is shown again.
    Grid->SetDefaultRowHeight(30);
    EXPECT_EQ(Footer()->Height, 30);
    Footer()->SetVisible(true);
    // The panel is one pixel lower than the footer's Height: 30 gives 29.
    EXPECT_EQ(Grid->FooterPanel()->Height(), 29);
}

TEST_F(FooterTest, PreviewTemplateReplacesColumnTagsOfTheRow)
{
    Grid->SetCells(2, 4, "mid");
    EXPECT_EQ(FooterPreviewText(Grid, "A<#2>B", 4), "AmidB");
    // "x" is no number and 99 is beyond the last column. Both tags vanish, while the letters
    // around them stay.
    EXPECT_EQ(FooterPreviewText(Grid, "A<#x>B<#99>C", 4), "ABC") << "tags that do not parse add nothing";
    EXPECT_EQ(FooterPreviewText(Grid, "<#1><#2>", 4), "4mid");
}

TEST_F(FooterTest, PreviewStylesPaintTheirFrameAndTheRowsText)
{
    Footer()->SetFooterStyle(fsCustomPreview);
    Footer()->SetCustomTemplate("A<#2>B");
    Grid->SetRow(4);
    TFooterPanel* p = Grid->FooterPanel();
    const QImage img = Form->RenderClient();
    // The image covers the whole form, so the panel's origin is converted to form coordinates and
    // added to each pixel position.
    const TPoint o = Form->ScreenToClient(p->ClientToScreen(TPoint{0, 0}));
    auto at = [&](int x, int y) {
        const QRgb px = img.pixel(o.X + x, o.Y + y);
        return RGB(qRed(px), qGreen(px), qBlue(px));
    };
    // The frame: white top-left edge, grey bottom-right edge.
    EXPECT_EQ(at(0, 5), TColor(0xFFFFFF));
    EXPECT_EQ(at(p->PaintedWidth() - 1, 5), TColor(0x808080));
    // The text "AmidB" is drawn inside the frame: some pixel differs from
    // the footer colour.
    bool ink = false;
    for (int x = 2; x < 60 && !ink; ++x)
        for (int y = 3; y < p->Height() - 2 && !ink; ++y)
            ink = at(x, y) != ColorToRGB(Footer()->Color);
    EXPECT_TRUE(ink);
}

TEST_F(FooterTest, AClickOnThePanelIsAClickOnTheFooterRowOfThatColumn)
{
    // Enough columns to scroll, so that the second click can be made with LeftCol at 3.
    Grid->SetColCount(12);
    std::vector<std::pair<int, int>> clicks;
    Grid->OnClickCell = [&](TObject*, int r, int c) { clicks.emplace_back(r, c); };
    TFooterPanel* p = Grid->FooterPanel();
    // Adds up the fixed columns and then the columns from LeftCol on, so the result follows the
    // scroll position. The extra 5 pixels land inside the column and not on its edge.
    auto xOf = [&](int col) {
        int x = 0;
        for (int c = 0; c < Grid->FixedCols(); ++c)
            x += Grid->ColWidths(c);
        for (int c = Grid->LeftCol(); c < col; ++c)
            x += Grid->ColWidths(c);
        return x + 5;
    };
    Input::Click(p, xOf(3), 5);
    Grid->SetLeftCol(3);
    ASSERT_EQ(Grid->LeftCol(), 3);
    Input::Click(p, xOf(5), 5);
    ASSERT_EQ(clicks.size(), 2u);
    // OnClickCell reports the row first and then the column.
    EXPECT_EQ(clicks[0], std::make_pair(Grid->RowCount() - 1, 3));
    EXPECT_EQ(clicks[1], std::make_pair(Grid->RowCount() - 1, 5));
    EXPECT_EQ(p->ColumnAt(p->PaintedWidth() + 3), -1) << "beyond the last column there is none";
}

TEST_F(FooterTest, HintsComeFromOnGridHintForTheFooterRowAndColumn)
{
    int hintRow = -1, hintCol = -1;
    Grid->OnGridHint = [&](TObject*, int r, int c, QString& h) {
        hintRow = r;
        hintCol = c;
        h = "footer hint";
    };
    TFooterPanel* p = Grid->FooterPanel();
    THintInfo info;
    // Five pixels past the fixed column, which is inside column 1.
    info.CursorPos = TPoint{Grid->ColWidths(0) + 5, 5};
    const auto lp = reinterpret_cast<LPARAM>(&info);
    // CM_HINTSHOW answers 1 to suppress the hint and 0 to let it appear.
    EXPECT_EQ(p->Perform(CM_HINTSHOW, 0, lp), 1) << "no hint while ShowHint is off";
    EXPECT_EQ(p->LastHintCol(), -1);
    Footer()->SetShowHint(true);
    EXPECT_EQ(p->Perform(CM_HINTSHOW, 0, lp), 0);
    EXPECT_EQ(info.HintStr, "footer hint");
    EXPECT_EQ(hintRow, Grid->RowCount() - 1);
    EXPECT_EQ(hintCol, 1);
    EXPECT_EQ(p->LastHintCol(), 1);
    // Leaving the panel clears the remembered column.
    p->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(p->LastHintCol(), -1);
}
