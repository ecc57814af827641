// Selection sets, numbering, sizing to content and to the width, exchanges.
#include "gridpack/stringgrid/core/ExGridFixture.h"
#include "platform/controls/ExtCtrls.h"

namespace {
// Drives a grid through its public calls and checks what it reports back: which cells, rows and
// columns count as selected, what numbering and size fitting write, and what moves when rows or
// columns trade places. Each test begins with NewGrid and then works on the shared Grid member, so
// settings made early in a test stay in force for its later checks. Expected sizes are built from
// the grid's own measurements, such as cell rectangles and text sizes, rather than from fixed
// pixel positions. The last test compares the picture of a selection pixel by pixel with the
// grid's own painting.
class SelSizeTest : public ExGridTest {};
} // namespace

TEST_F(SelSizeTest, SelectionSetsAndCounts)
{
    NewGrid();
    // Moving the focus is enough to select: with no range set, the focused cell alone makes a
    // selection of one.
    Grid->MoveColRow(2, 3, true, false);
    EXPECT_EQ(Grid->SelectedCellsCount(), 1);
    ASSERT_EQ(Grid->SelectedCells()->Count(), 1);
    EXPECT_EQ(Grid->SelectedCell(0).X, 2);
    EXPECT_EQ(Grid->SelectedCell(0).Y, 3);

    Grid->SetColCount(8);
    // Columns 2 to 5 by rows 1 to 2 give 4 x 2 = 8 cells. Eight columns leave room for the merge
    // up to column 6 below.
    Grid->SelectCells(2, 1, 5, 2);
    EXPECT_EQ(Grid->SelectedCellsCount(), 8);
    EXPECT_TRUE(Grid->IsSelected(3, 2));
    EXPECT_FALSE(Grid->IsSelected(0, 2));
    EXPECT_FALSE(Grid->IsSelected(6, 2));
    EXPECT_EQ(Grid->SelectedColCount(), 4);
    Grid->MergeCells(2, 1, 2, 1); // span 1 beyond the base: 2 columns
    EXPECT_EQ(Grid->SelectedColCount(), 4);
    // Split again so the next merge starts from single cells. That one covers columns 2 to 6, and
    // the count grows from 4 to 5 because a merged cell counts with its full span.
    Grid->SplitCells(2, 1);
    Grid->MergeCells(2, 1, 5, 1); // reaches column 6, past the selection
    EXPECT_EQ(Grid->SelectedColCount(), 5);
    Grid->SplitCells(2, 1);

    EXPECT_EQ(Grid->SelectedRowCount(), 2);
    EXPECT_EQ(Grid->SelectedRow(0), 1);
    EXPECT_EQ(Grid->SelectedRow(1), 2);
    // An index outside the selection answers -1 on either side, unlike SelectedCell, which throws.
    EXPECT_EQ(Grid->SelectedRow(2), -1);
    EXPECT_EQ(Grid->SelectedRow(-1), -1);

    // Footer rows never count.
    Grid->SetFixedFooters(2);
    // Four rows are selected but only two count, as the other two are footers.
    Grid->SelectCells(1, 6, 1, 9);
    EXPECT_EQ(Grid->SelectedRowCount(), 2);
}

TEST_F(SelSizeTest, InvalidatingACellRangeMarksTheAreaBetweenItsCorners)
{
    NewGrid();
    Grid->ClearInvalidatedRects();
    Grid->InvalidateCellRange(TGridRect{1, 1, 2, 3});
    ASSERT_EQ(Grid->InvalidatedRects().size(), 1u);
    const TRect a = Grid->CalcCellRect(1, 1), b = Grid->CalcCellRect(2, 3);
    EXPECT_EQ(Grid->InvalidatedRects()[0], (TRect{a.Left, a.Top, b.Right, b.Bottom}));
    // Far below the view: nothing to repaint.
    Grid->SetRowCount(200);
    // Cleared again so that only the call below can add a rectangle, not the change of the row
    // count.
    Grid->ClearInvalidatedRects();
    Grid->InvalidateCellRange(TGridRect{1, 150, 2, 160});
    EXPECT_TRUE(Grid->InvalidatedRects().empty());
}

TEST_F(SelSizeTest, DisjunctCellsFarDownKeepTheirOwnRowAndColumn)
{
    NewGrid();
    Grid->MouseActions()->SetDisjunctCellSelect(true);
    Grid->SetRowCount(70000);
    // Rows from 65536 on stay apart from every other cell (a code of
    // row x 65536 + column would run over and meet others).
    Grid->SetSelectedCells(1, 65537, true);
    // In 32 bits the code of (1, 65537) would be 65537 x 65536 + 1 - 2^32 = 65537, the same as 1 x
    // 65536 + 1 for this cell. Row 131073, asked for below, would give that code too.
    Grid->SetSelectedCells(1, 1, true);
    Grid->SetSelectedCells(1, 1, true); // listed once
    EXPECT_EQ(Grid->SelectedCellsCount(), 2);
    EXPECT_TRUE(Grid->IsSelected(1, 65537));
    EXPECT_FALSE(Grid->IsSelected(2, 65536));
    EXPECT_FALSE(Grid->IsSelected(1, 65536 + 65537));
    // The list keeps the order of selecting, not of rows: the far row was chosen first and comes
    // first.
    EXPECT_EQ(Grid->SelectedCell(0), (TGridCoord{1, 65537}));
    EXPECT_EQ(Grid->SelectedCell(1), (TGridCoord{1, 1}));
    EXPECT_THROW(Grid->SelectedCell(2), EListError);
    Grid->SetSelectedCells(1, 65537, false);
    EXPECT_EQ(Grid->SelectedCellsCount(), 1);
    EXPECT_TRUE(Grid->GetSelectedCells(1, 1));
}

TEST_F(SelSizeTest, SelectedTextJoinsCellsByTabAndRowsByLineBreaks)
{
    NewGrid();
    Grid->SetCellEx(1, 1, "a");
    Grid->SetCellEx(2, 1, "b");
    Grid->SetCellEx(1, 2, "c");
    Grid->SetCellEx(2, 2, "two\r\nlines");
    Grid->SelectCells(1, 1, 2, 2);
    // Every row ends with a line break, the last one too. Without the two settings below, a break
    // inside a cell looks just like the end of a row.
    EXPECT_EQ(Grid->SelectedText(), "a\tb\r\nc\ttwo\r\nlines\r\n");
    Grid->Multilinecells = true;
    Grid->ExcelClipboardFormat = true;
    // The cell with a break is now quoted and its break becomes one vertical tab, so the remaining
    // CR LF pairs only end rows.
    EXPECT_EQ(Grid->SelectedText(), "a\tb\r\nc\t\"two\x0Blines\"\r\n");
}

TEST_F(SelSizeTest, AutoNumbering)
{
    NewGrid();
    Grid->SetRowCount(5);
    Grid->AutoNumberStart = 1;
    // The number is the row's own index, and the start of 1 leaves the first row below the fixed
    // one empty: row 2 gets 2.
    Grid->AutoNumberCol(1);
    const char* asc[] = {"", "", "2", "3", "4"};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(Grid->GetCellEx(1, r), asc[r]) << r;
    Grid->AutoNumberDirection = sdDescending;
    // Downwards the numbers run from the far end, so row 1 gets 4 and row 3 gets 2. The start now
    // leaves out the last row, which would have held 1.
    Grid->AutoNumberCol(2);
    const char* desc[] = {"", "4", "3", "2", ""};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(Grid->GetCellEx(2, r), desc[r]) << r;
    Grid->AutoNumberDirection = sdAscending;
    Grid->AutoNumberStart = 0;
    Grid->AutoNumberOffset = 10;
    // The offset is added to the column index: 1 + 10 = 11 up to 4 + 10 = 14.
    Grid->AutoNumberRow(1);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "11");
    EXPECT_EQ(Grid->GetCellEx(4, 1), "14");
}

TEST_F(SelSizeTest, RowFitting)
{
    NewGrid();
    Grid->SetCellEx(1, 2, "text");
    Grid->AddCheckBox(2, 2, true, false);
    Grid->FitRowHeight(2, false, 0);
    EXPECT_EQ(Grid->RowHeights(2), 22 + 4 + 2 * 1);

    // The canvas must carry the cell's font before measuring, or h would belong to whatever font
    // was set last.
    Grid->Canvas()->Font().Assign(*Grid->GetCellFont(1, 3));
    const int h = Grid->Canvas()->TextHeight("gh");
    for (int extra : {0, 5}) {
        Grid->SizeRowToLines(3, 3, extra);
        // Each line takes its height plus an eighth, rounded down, while the extra is added once:
        // with h = 16, three lines need 3 x 18 = 54, or 59 with 5 extra.
        EXPECT_EQ(Grid->RowHeights(3), extra + 3 * (h + h / 8));
    }
    Grid->MaxRowHeight = 30;
    Grid->SizeRowToLines(3, 3, 0);
    EXPECT_EQ(Grid->RowHeights(3), 30);
    // Grow-only keeps a row that is high enough.
    Grid->SetRowHeights(2, 60);
    // 60 also exceeds the MaxRowHeight of 30 still in force, yet neither setting the height
    // directly nor this sizing brings it down.
    Grid->SizeGrowOnly = true;
    Grid->AutoSizeRow(2);
    EXPECT_EQ(Grid->RowHeights(2), 60);
}

TEST_F(SelSizeTest, ColumnFittingMeasuresTextAndOffsets)
{
    NewGrid();
    Grid->SetCellEx(1, 1, "a rather long text");
    Grid->SetCellEx(1, 2, "x");
    Grid->AutoSizeCol(1);
    const int w = Grid->GetCellTextSize(1, 1, false, false).cx;
    // The widest text decides, so the short one in row 2 has no effect. The second argument of
    // AutoSizeCol comes on top once.
    EXPECT_EQ(Grid->ColWidths(1), w + 4 + 2 * 2);
    Grid->AutoSizeCol(1, 10);
    EXPECT_EQ(Grid->ColWidths(1), w + 8 + 10);
    int hooked = -1;
    Grid->OnUpdateColumnSize = [&](TObject*, int c, int& width) {
        hooked = c;
        width = 33;
    };
    // The minimum applies after the handler: its 33 is raised to 40.
    Grid->MinColWidth = 40;
    Grid->FitColumnWidth(1, false);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(Grid->ColWidths(1), 40);
}

TEST_F(SelSizeTest, AutoFitColumnsFillsTheWidth)
{
    NewGrid();
    Grid->SetBounds(0, 0, 400, 250);
    // Columns already filling the width minus the 3D border: untouched.
    const int widths[] = {80, 80, 80, 76, 80};
    for (int c = 0; c < 5; ++c)
        Grid->SetColWidths(c, widths[c]);
    // 4 x 80 + 76 = 396, which is 400 less the border of 4, so nothing is left to share out.
    Grid->AutoFitColumns(true);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(Grid->ColWidths(c), widths[c]) << c;
    for (int c = 0; c < 5; ++c)
        Grid->SetColWidths(c, 50);
    Grid->AutoFitColumns(true);
    int sum = 0;
    for (int c = 0; c < 5; ++c)
        sum += Grid->ColWidths(c);
    // The columns grow from 250 to 396 in all; how the gain is divided among them is left open.
    EXPECT_EQ(sum, 400 - 4);
}

TEST_F(SelSizeTest, SwappingKeepsCellObjectsWithTheirTexts)
{
    NewGrid();
    Grid->SetCellEx(1, 1, "one");
    Grid->AddCheckBox(2, 1, true, false);
    Grid->SetRowHeights(1, 40);
    Grid->SetCellEx(1, 3, "three");
    Grid->SetColors(1, 3, clRed);
    auto* ctl = NewObject<TGridChildControl>(Grid);
    Grid->SetCellControls(3, 3, ctl);
    // Texts, check boxes, colors, controls and the row heights all change places. The control must
    // be the same object, not a copy.
    Grid->SwapRows(1, 3);
    EXPECT_EQ(Grid->GetCellEx(1, 3), "one");
    EXPECT_TRUE(Grid->HasCheckBox(2, 3));
    EXPECT_FALSE(Grid->HasCheckBox(2, 1));
    EXPECT_EQ(Grid->GetColors(1, 1), clRed);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "three");
    EXPECT_EQ(Grid->RowHeights(3), 40);
    EXPECT_EQ(Grid->GetCellControls(3, 1), ctl);

    Grid->SortSettings()->Column = 1;
    // The rows are already exchanged, so "one" moves from (1, 3) to (2, 3) and the check box goes
    // the other way. The sort column follows its data from 1 to 2.
    Grid->SwapColumns(1, 2);
    EXPECT_EQ(Grid->GetCellEx(2, 3), "one");
    EXPECT_TRUE(Grid->HasCheckBox(1, 3));
    EXPECT_EQ(Grid->SortSettings()->Column, 2);
}

TEST_F(SelSizeTest, AFixedCellSizingMayBeForbidden)
{
    NewGrid();
    Grid->SetOptions(Grid->Options() | goColSizing);
    TGridDrawInfo info;
    Grid->CalcFixedInfo(info);
    const TRect r = Grid->CellRect(1, 0);
    TGridState state = gsNormal;
    int index = 0, pos = 0, ofs = 0;
    // Without a handler the point on the column's right edge must start sizing. This proves the
    // spot is right, so the later refusal can only come from the handler.
    Grid->CalcSizingState(r.Right, r.Top + 3, state, index, pos, ofs, info);
    ASSERT_EQ(state, gsColSizing);
    int asked = -1;
    Grid->OnColumnSize = [&](TObject*, int c, bool& allow) {
        asked = c;
        allow = false;
    };
    // Reset, since the first call left gsColSizing here.
    state = gsNormal;
    Grid->CalcSizingState(r.Right, r.Top + 3, state, index, pos, ofs, info);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(state, gsNormal);
}

TEST_F(SelSizeTest, SelectionToFormPicturesTheCellsOnAFadedPopup)
{
    NewGrid();
    Grid->SetBounds(0, 0, 400, 300);
    Grid->SetCellEx(1, 1, "pic");
    Grid->Repaint();
    TCustomForm* f = Grid->SelectionToForm(TGridRect{1, 1, 2, 2});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Owner(), Grid);
    EXPECT_NE(dynamic_cast<TPopupForm*>(f), nullptr); // never takes the focus, on top
    // From one pixel inside cell (1, 1) to two beyond cell (2, 2).
    const TRect a = Grid->CalcCellRect(1, 1), b = Grid->CalcCellRect(2, 2);
    // Both end pixels are included, hence the + 1. With a.Left = 65 and b.Right = 195 the picture
    // runs from 66 to 197, 132 pixels wide.
    const int w = b.Right + 2 - (a.Left + 1) + 1, h = b.Bottom + 2 - (a.Top + 1) + 1;
    EXPECT_EQ(f->ClientWidth(), w);
    EXPECT_EQ(f->ClientHeight(), h);
    ASSERT_EQ(f->ControlCount(), 1);
    auto* image = dynamic_cast<TImage*>(f->Controls(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Align(), alClient);
    TBitmap* pic = image->Picture()->Bitmap();
    ASSERT_EQ(pic->Width(), w);
    ASSERT_EQ(pic->Height(), h);
    // The picture is the grid's: its pixels match the grid's own painting.
    QImage whole(Grid->Width(), Grid->Height(), QImage::Format_ARGB32_Premultiplied);
    Grid->PaintTo(whole, TPoint{0, 0});
    const TRect in = Grid->NCInsets();
    auto gridPixel = [&](int x, int y) {
        // Cell rectangles count from the client area, but PaintTo draws the border too, so the
        // insets are added.
        const QRgb p = whole.pixel(a.Left + 1 + in.Left + x, a.Top + 1 + in.Top + y);
        // TColor keeps red in the lowest byte and QRgb keeps blue there, so the channels are
        // rebuilt before comparing.
        return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    };
    // Differences are counted so that a mismatch gives one failure instead of one for each pixel.
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differ += pic->Canvas()->Pixels(x, y) != gridPixel(x, y);
    EXPECT_EQ(differ, 0);
    // On the screen it lets 64/255 of what lies below show: a white cell
    // pixel over black comes out at 192.
    int wx = -1, wy = -1;
    for (int y = 0; y < h && wx < 0; ++y)
        for (int x = 0; x < w && wx < 0; ++x)
            if (pic->Canvas()->Pixels(x, y) == clWhite) {
                wx = x;
                wy = y;
            }
    ASSERT_GE(wx, 0);
    static_cast<TPopupForm*>(f)->Popup(50, 60);
    QImage screen(w, h, QImage::Format_RGB32);
    screen.fill(0xFF000000u);
    // Passing the client origin puts the form's top left pixel at (0, 0) of the image, so wx and
    // wy serve for both.
    f->ComposeOnScreen(screen, f->ClientOrigin());
    EXPECT_NEAR(qRed(screen.pixel(wx, wy)), 192, 1);
    EXPECT_NEAR(qGreen(screen.pixel(wx, wy)), 192, 1);
    // The grid owns the form, but it is deleted here before the next one is made.
    delete f;

    // From column 0 with fixed columns: the fixed line runs down the left edge.
    Grid->SetGridFixedLineColor(clRed);
    TCustomForm* g = Grid->SelectionToForm(TGridRect{0, 1, 1, 1});
    TBitmap* p2 = dynamic_cast<TImage*>(g->Controls(0))->Picture()->Bitmap();
    for (int y = 0; y < p2->Height(); y += 4)
        EXPECT_EQ(p2->Canvas()->Pixels(0, y), clRed) << y;
    // One pixel further in, the red has ended, so the line is an edge and not a fill.
    EXPECT_NE(p2->Canvas()->Pixels(1, 1), clRed);
    delete g;
}
