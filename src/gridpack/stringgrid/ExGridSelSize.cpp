// The selection as a set of cells, its text, numbering a column or row,
// sizing columns and rows to their content and to the control's width,
// exchanging rows and columns, and the sizing permission of fixed cells.
#include "gridpack/stringgrid/ExGrid.h"
#include "gridpack/basegrid/RorIdad.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "gridpack/gridexchange/ExGridDragDrop.h"

#include <algorithm>
#include <cmath>

namespace {
// A limit of 0 or less is not applied; equal limits leave the value.
int ClampSize(int v, int lo, int hi)
{
    if (lo > 0 && hi > 0 && lo == hi)
        return v;
    if (lo > 0 && v < lo)
        v = lo;
    // The upper limit is applied last and wins when the two contradict each other: with lo 30 and
    // hi 20 a value of 5 becomes 30 and then 20. With lo 0 and hi 100 a value of 150 becomes 100.
    if (hi > 0 && v > hi)
        v = hi;
    return v;
}
} // namespace

// ---------------------------------------------------------------------------
// Selection sets
// ---------------------------------------------------------------------------

TGridCoord TSelectedCellList::Cell(int Index) const
{
    // The range is checked while the index is still signed; cast first, -1 would turn into a huge
    // position.
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FCells[std::size_t(Index)];
}

void TExStringGrid::SelectCells(int FromCol, int FromRow, int ToCol, int ToRow)
{
    SetSelection(TGridRect{FromCol, FromRow, ToCol, ToRow});
}

void TExStringGrid::InvalidateCellRange(const TGridRect& R)
{
    // The rectangle around the two corner cells covers everything between them, whichever corner
    // is given first. Only its part inside the client area is invalidated, and nothing if there is
    // none.
    TRect area, shown;
    UnionRect(area, CalcCellRect(R.Left, R.Top), CalcCellRect(R.Right, R.Bottom));
    if (IntersectRect(shown, area, ClientRect()))
        InvalidateRect(shown);
}

// Fixed cells are never selected here. After that the first active mode decides, in the order
// single cells, rows, columns, and the plain rectangle counts only when none of them is on.
bool TExStringGrid::IsSelected(int ACol, int ARow)
{
    if (ARow < FixedRows() || ACol < FixedCols())
        return false;
    if (FMouseActions->DisjunctCellSelect())
        return FSelectedCells.Has(ACol, ARow);
    if (FMouseActions->DisjunctRowSelect())
        return RowPicked(ARow);
    if (FMouseActions->DisjunctColSelect())
        return GetColSelect(ACol);
    const TGridRect s = Selection();
    return ACol >= s.Left && ACol <= s.Right && ARow >= s.Top && ARow <= s.Bottom;
}

bool TExStringGrid::GetSelectedCells(int ACol, int ARow)
{
    if (FMouseActions->DisjunctCellSelect())
        return FSelectedCells.Has(ACol, ARow);
    // The corners are put in order here, so a selection drawn up or to the left is understood too.
    // Unlike IsSelected this makes no exception for fixed cells.
    const TGridRect s = Selection();
    return ACol >= std::min(s.Left, s.Right) && ACol <= std::max(s.Left, s.Right) &&
           ARow >= std::min(s.Top, s.Bottom) && ARow <= std::max(s.Top, s.Bottom);
}

void TExStringGrid::SetSelectedCells(int ACol, int ARow, bool Value)
{
    // The cell is repainted only if Add or Remove answers true, so setting a state the cell
    // already has costs no painting.
    if (Value ? FSelectedCells.Add(ACol, ARow) : FSelectedCells.Remove(ACol, ARow))
        RepaintCell(ACol, ARow);
}

int TExStringGrid::SelectedCellsCount()
{
    // With single cell selection the set is kept up to date by SetSelectedCells and must not be
    // rebuilt. In the other modes it is only a snapshot, refilled from the rectangle at each call.
    if (FMouseActions->DisjunctCellSelect())
        return FSelectedCells.Count();
    FSelectedCells.Clear();
    const TGridRect s = Selection();
    if (s.Left == s.Right && s.Top == s.Bottom) {
        FSelectedCells.Add(Col(), Row());
    } else {
        // Cells go in column by column: for columns 1 to 2 and rows 3 to 5, index 0 is (1, 3),
        // index 3 is (2, 3) and the count is 6.
        for (int c = s.Left; c <= s.Right; ++c)
            for (int r = s.Top; r <= s.Bottom; ++r)
                FSelectedCells.Add(c, r);
    }
    return FSelectedCells.Count();
}

TGridCoord TExStringGrid::SelectedCell(int Index)
{
    // Reads the set as SelectedCellsCount left it, so outside single cell selection that method
    // has to be called first. A wrong index raises EListError.
    return FSelectedCells.Cell(Index);
}

void TExStringGrid::ClearSelectedCells()
{
    // A grid selection can't be empty, so it shrinks to the first cell that is not fixed.
    SetSelection(TGridRect{FixedCols(), FixedRows(), FixedCols(), FixedRows()});
    FSelectedCells.Clear();
    Invalidate();
}

int TExStringGrid::SelectedColCount()
{
    if (FMouseActions->DisjunctColSelect())
        return ColSelectCount();
    const TGridRect s = Selection();
    const int L = s.Left, R = s.Right, T = s.Top;
    // CellSpan counts the cells beyond the base cell. A base at column 2 with span 2, selected
    // alone, gives 2 + 2 > 2 and so 3 columns; with the selection reaching to column 6 the span
    // lies inside it and the plain 5 is returned.
    if (IsMergedCell(L, T) && IsBaseCell(L, T)) {
        const int span = CellSpan(L, T).X;
        return L + span > R ? span + 1 : std::abs(L - R) + 1;
    }
    // A merged cell that begins at the right end sticks out by its span: columns 2 to 4 with span
    // 1 at column 4 make 2 + 1 + 1 = 4.
    if (IsMergedCell(R, T) && IsBaseCell(R, T))
        return std::abs(L - R) + CellSpan(R, T).X + 1;
    return std::abs(L - R) + 1;
}

int TExStringGrid::SelectedRowCount()
{
    if (FMouseActions->DisjunctRowSelect())
        return RowSelectCount();
    const TGridRect s = Selection();
    const int L = s.Left, T = s.Top;
    // Footer rows are not counted: with 20 rows and one footer the bottom is held at row 18. The
    // merged cell tests below work with this limited bottom.
    const int B = std::min(s.Bottom, RowCount() - FFixedFooters - 1);
    if (IsMergedCell(L, T) && IsBaseCell(L, T)) {
        const int span = CellSpan(L, T).Y;
        return T + span > B ? span + 1 : std::abs(T - B) + 1;
    }
    if (IsMergedCell(L, B) && IsBaseCell(L, B))
        return std::abs(T - B) + CellSpan(L, B).Y + 1;
    return std::abs(T - B) + 1;
}

int TExStringGrid::SelectedRow(int i)
{
    // A negative index selects nothing (not a row above the selection).
    if (i < 0)
        return -1;
    // The i-th picked row is found by counting from the top. The counter moves only on picked
    // rows, because n++ stands behind the test of the row.
    if (FMouseActions->DisjunctRowSelect()) {
        int n = 0;
        for (int r = 0; r < int(FRowSelect.size()); ++r)
            if (FRowSelect[std::size_t(r)] && n++ == i)
                return r;
        return -1;
    }
    // For rows 4 to 6 index 2 gives row 6, and index 3 gives -1.
    const TGridRect s = Selection();
    const int lo = std::min(s.Top, s.Bottom), hi = std::max(s.Top, s.Bottom);
    return lo + i <= hi ? lo + i : -1;
}

QString TExStringGrid::SelectedText()
{
    const TGridRect s = Selection();
    int c1 = s.Left, c2 = s.Right;
    // When whole rows are carried the text starts at column 0, so fixed columns are part of it as
    // well.
    if ((Options() & goRowSelect) && FDragDropSettings->OleEntireRows) {
        c1 = 0;
        c2 = ColCount() - 1;
    }
    std::vector<int> rows;
    if (FMouseActions->DisjunctRowSelect()) {
        // Picked rows are collected from top to bottom, so the text follows the grid's order and
        // not the order in which they were picked.
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (RowPicked(r))
                rows.push_back(r);
    } else {
        for (int r = s.Top; r <= s.Bottom; ++r)
            rows.push_back(r);
    }
    QString out;
    // One line per row carried, each ended by a line break when more than
    // one row goes (a final empty line of one empty cell stays a line of
    // its own): rows picked one by one never run into each other, whichever
    // of them is current. A single row of several cells whose last is empty
    // ends with a line break too: that empty value is one of the row's, not
    // the empty rest after the text.
    const bool breaks =
        rows.size() > 1 || (rows.size() == 1 && c2 > c1 && GetCellEx(RealColIndex(c2), rows.front()).isEmpty());
    for (int r : rows) {
        for (int c = c1; c <= c2; ++c) {
            QString t = GetCellEx(RealColIndex(c), r);
            // A cell of several lines would break the row apart when pasted, so its line breaks
            // become vertical tabs and the text is put in quotes. The CR LF pairs must be replaced
            // first; replacing the single LF first would leave the CR behind.
            if (ExcelClipboardFormat && CountTextLines(t, Multilinecells) > 1) {
                t.replace(QStringLiteral("\r\n"), QStringLiteral("\x0B"));
                t.replace(QLatin1Char('\n'), QLatin1Char('\x0B'));
                t = QLatin1Char('"') + t + QLatin1Char('"');
            }
            out += t;
            // Tabs stand between the values, with none after the last, so the number of tabs is
            // the number of columns less one.
            if (c != c2)
                out += QLatin1Char('\t');
        }
        if (breaks)
            out += QStringLiteral("\r\n");
    }
    return out;
}

void TExStringGrid::ClearModifiedRows()
{
    FModifiedRows->Clear();
    Invalidate();
}

// ---------------------------------------------------------------------------
// Numbering
// ---------------------------------------------------------------------------

void TExStringGrid::AutoNumberCol(int ACol)
{
    if (RowCount() <= 0)
        return;
    // The last row to be numbered, leaving out the footers.
    const int L = RowCount() - 1 - FFixedFooters;
    for (int r = FixedRows() + AutoNumberStart; r <= L; ++r) {
        // The value depends on the distance from the first normal row, not on the starting row:
        // with one fixed row, AutoNumberStart 2 and offset 0 numbering begins in row 3 with the
        // value 3. Counting down mirrors the row: with 6 rows, no footer and start 0, row 5 gets 1
        // and row 1 gets 5.
        const int v = r - FixedRows() + 1 + AutoNumberOffset;
        if (AutoNumberDirection == sdAscending)
            SetInts(ACol, r, v);
        else
            SetInts(ACol, FixedRows() + L - r, v);
    }
}

void TExStringGrid::AutoNumberRow(int ARow)
{
    if (ColCount() <= 0)
        return;
    // The same scheme turned on its side, with the right fixed columns left out. For 5 columns,
    // one of them fixed on the left, and offset 10, columns 1 to 4 get 11 to 14.
    const int L = ColCount() - 1 - FFixedRightCols;
    for (int c = FixedCols() + AutoNumberStart; c <= L; ++c) {
        const int v = c - FixedCols() + 1 + AutoNumberOffset;
        if (AutoNumberDirection == sdAscending)
            SetInts(c, ARow, v);
        else
            SetInts(FixedCols() + L - c, ARow, v);
    }
}

// ---------------------------------------------------------------------------
// Sizing columns and rows to their content
// ---------------------------------------------------------------------------

bool TExStringGrid::IsSortIndicatorRow(int ACol, int ARow)
{
    // For a merged cell the last row it covers is compared with the sort row, since the span is
    // added to the base row.
    int r = ARow;
    if (IsMergedCell(ACol, ARow))
        r += CellSpan(ACol, ARow).Y;
    // At least two rows must follow the fixed ones: with one fixed row, 2 rows answer false and 3
    // rows can answer true.
    return r == FSortSettings->Row && FSortSettings->Show && FixedRows() + 1 < RowCount();
}

void TExStringGrid::FitColumnWidth(int ACol, bool GrowOnly)
{
    // Starts with all rows, fixed rows and footers included, and narrows them by the Rows setting.
    // A range left empty, such as arFixed without fixed rows, gives a width of just the offsets
    // and lines.
    int r1 = 0, r2 = RowCount() - 1;
    if (FColumnSize->Rows == arNormal) {
        r1 = FixedRows();
        r2 = RowCount() - FFixedFooters - 1;
    } else if (FColumnSize->Rows == arFixed) {
        r2 = FixedRows() - 1;
    }
    const int rc = RealColIndex(ACol);
    const int lines = 2 * (GridLineWidth() + 1);
    int widest = 0;
    for (int r = r1; r <= r2; ++r) {
        // A cell merged across columns shares its width with its neighbours and must not widen
        // this one column alone.
        if (FHasCellProps && IsXMergedCell(ACol, r))
            continue;
        int need;
        const TCellGraphic* g = FHasCellProps ? GetCellGraphic(rc, r) : nullptr;
        // A graphic that fills the cell is measured alone, without text. Lines and offset are
        // taken off here because they are added for the whole column after the loop.
        if (g && g->CellHAlign == haFull) {
            need = GetCellGraphicSize(rc, r).X - (lines + XYOffset().X);
        } else {
            need = (g ? GetCellGraphicSize(rc, r).X : 0) + GetCellTextSize(rc, r, false, false).cx;
            // Room for what is drawn beside the text: 16 pixels for a combo button, 12 for the
            // filter drop-down and 10 for the sort sign. They add up when a cell has several of
            // them.
            if (FControlLook->DropDownAlwaysVisible() && HasComboBox(rc, r))
                need += 16;
            if (FilterDropDownAuto && r == FilterDropDownRow && GetColumnFilter(rc))
                need += 12;
            if (ACol == FSortSettings->Column && IsSortIndicatorRow(ACol, r))
                need += 10;
        }
        widest = std::max(widest, need);
    }
    int width = widest + GetXYOffsetWidth() + lines;
    // In grow-only mode a column that is wide enough already is left alone, and
    // UpdateAutoColumnSize is not called for it either.
    if (GrowOnly && ColWidths(ACol) >= width)
        return;
    // This call gets the real column index and the width before the limits; the column itself is
    // set by its shown index and within the limits.
    UpdateAutoColumnSize(rc, width);
    SetColWidths(ACol, ClampSize(width, MinColWidth, MaxColWidth));
}

void TExStringGrid::AutoSizeCol(int ACol, int Padding)
{
    FitColumnWidth(ACol, SizeGrowOnly);
    // Padding is added to the fitted width and limited again: a fit of 80 with padding 10 and a
    // maximum of 85 ends at 85.
    if (Padding != 0)
        SetColWidths(ACol, ClampSize(ColWidths(ACol) + Padding, MinColWidth, MaxColWidth));
}

void TExStringGrid::AutoSizeColumns(bool DoFixedCols, int Padding)
{
    const int from = DoFixedCols ? 0 : FixedCols();
    // Without the fixed columns the range also ends before the right fixed ones.
    const int to = DoFixedCols ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
    BeginUpdate();
    try {
        for (int c = from; c <= to; ++c)
            AutoSizeCol(c, Padding);
    } catch (...) {
        // EndUpdate must match BeginUpdate even when sizing throws, or the grid would stay in its
        // update state. The exception is passed on afterwards.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TExStringGrid::FitRowHeight(int ARow, bool GrowOnly, int Extra)
{
    int tallest = 0;
    for (int c = 0; c < ColCount(); ++c) {
        const int rc = RealColIndex(c);
        if (IsIgnoredColumn(rc))
            continue;
        if (FHasCellProps && IsMergedNonBaseCell(c, ARow))
            continue; // a covered cell needs nothing
        // A cell merged over several rows has more height than this row, so it may not stretch it.
        if (FHasCellProps && IsYMergedCell(c, ARow))
            continue;
        const TCellGraphic* g = FHasCellProps ? GetCellGraphic(rc, ARow) : nullptr;
        const TCellType kind = g ? g->CellType : ctNone;
        int need;
        // Check boxes and radio buttons ask for the default row height, and any text in the cell
        // is not measured.
        if (kind == ctCheckBox || kind == ctDataCheckBox || kind == ctVirtCheckBox || kind == ctRadioButton) {
            need = DefaultRowHeight();
        } else {
            const int text = GetCellTextSize(rc, ARow, WordWrap, false).cy;
            int graphic = g ? CalcCellGraphicSize(rc, ARow, Extra).Y : 0;
            // A graphic stretched to the full height has no height of its own to ask for. It
            // counts as the default height in a cell without text, and otherwise the text alone
            // decides.
            if (g && g->CellVAlign == vaFull)
                graphic = text == 0 ? DefaultRowHeight() : 0;
            // Text and graphic heights are added, while the row takes the tallest cell.
            need = text + graphic;
        }
        tallest = std::max(tallest, need);
    }
    const int height = tallest + GetXYOffsetHeight() + 2 * GridLineWidth() + (XYOffsetTopLeftOnly ? 2 : 0);
    if (GrowOnly && RowHeights(ARow) >= height)
        return;
    SetRowHeights(ARow, ClampSize(height, MinRowHeight, MaxRowHeight));
}

void TExStringGrid::AutoSizeRow(int ARow, int Padding)
{
    FitRowHeight(ARow, SizeGrowOnly, Padding);
    if (Padding != 0)
        SetRowHeights(ARow, ClampSize(RowHeights(ARow) + Padding, MinRowHeight, MaxRowHeight));
}

void TExStringGrid::AutoSizeRows(bool DoFixedRows, int Padding)
{
    // A grid without rows returns before the first notification, so the calls at the start and the
    // end come as a pair or not at all.
    if (RowCount() == 0)
        return;
    const int from = DoFixedRows ? 0 : FixedRows();
    ExportNotification(0, from);
    for (int r = from; r < RowCount(); ++r) {
        ExportNotification(5, r);
        // With word wrap the height depends on the column widths and each cell is measured.
        // Without it the number of lines is enough and one font measurement serves the row.
        if (WordWrap)
            AutoSizeRow(r, Padding);
        else
            SizeRowToLines(r, MaxRowLineCount(r), Padding);
    }
    ExportNotification(2, -1);
}

void TExStringGrid::SizeRowToLines(int ARow, int Lines, int Extra)
{
    TCanvas* c = Canvas();
    TBrush brush;
    TFont font;
    // The first column that is not fixed stands for the whole row. GetCellColor is handed local
    // copies of font and brush, so what it changes does not reach the cell's own font.
    font.Assign(*GetCellFont(RealColIndex(FixedCols()), ARow));
    GetCellColor(RealColIndex(FixedCols()), ARow, 0, &brush, &font);
    c->Font().Assign(font);
    // The sample has a letter that goes down and one that goes up, so it shows the full height of
    // a line.
    const int h = c->TextHeight(QStringLiteral("gh"));
    // An eighth of the height is added between lines, in whole numbers: height 16 gives 18 a line,
    // and 3 lines with an extra of 4 make 58.
    SetRowHeights(ARow, ClampSize(Extra + Lines * (h + h / 8), MinRowHeight, MaxRowHeight));
}

void TExStringGrid::AutoSizeCells(bool DoFixedCells, int PaddingX, int PaddingY)
{
    BeginUpdate();
    try {
        const int c0 = DoFixedCells ? 0 : FixedCols();
        const int r0 = DoFixedCells ? 0 : FixedRows();
        for (int c = c0; c < ColCount(); ++c) {
            const int rc = RealColIndex(c);
            // Starting from the present width makes the column grow only; starting from 0 lets it
            // shrink to its widest cell.
            int width = SizeGrowOnly ? ColWidths(c) : 0;
            for (int r = r0; r < RowCount(); ++r) {
                const TSize t = GetCellTextSize(rc, r, false, false);
                const TPoint g = GetCellGraphicSize(rc, r);
                const int nx = t.cx + g.X + PaddingX + XYOffset().X;
                const int ny = t.cy + g.Y + PaddingY + XYOffset().Y;
                if (!(FHasCellProps && IsXMergedCell(c, r)))
                    width = std::max(width, ClampSize(nx, MinColWidth, MaxColWidth));
                // Rows are only made taller here, whatever SizeGrowOnly says, because the height
                // is compared with the one the row has already, including what earlier columns
                // asked for.
                if (!(FHasCellProps && IsYMergedCell(c, r)) && ny > RowHeights(r))
                    SetRowHeights(r, ClampSize(ny, MinRowHeight, MaxRowHeight));
            }
            // The width is known only after the last row, so it is set once for each column,
            // whereas heights are set on the way.
            SetColWidths(c, width);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TExStringGrid::AutoFitColumns(bool DoFixedCells)
{
    const bool rowsHidden = VisibleRowCount() < RowCount() - FixedRows();
    // The vertical scroll bar takes its width away when it is always shown, or when it is allowed
    // and some rows don't fit.
    const int s = FScrollBarAlways == saVert ||
                          ((FScrollBars == ssVertical || FScrollBars == ssBoth) && rowsHidden)
                      ? GetSystemMetrics(SM_CXVSCROLL)
                      : 0;
    const int b = BorderStyle() == bsSingle ? (FFlat ? 2 : 4) : 0;
    int c1 = 0, c2 = ColCount() - 1;
    int W = Width();
    // Fixed columns keep their widths: they are taken off the space, and only the columns between
    // them are stretched or shrunk.
    if (!DoFixedCells) {
        c1 = FixedCols();
        c2 = ColCount() - FFixedRightCols - 1;
        for (int c = 0; c < c1; ++c)
            W -= ColWidths(c);
        for (int c = c2 + 1; c < ColCount(); ++c)
            W -= ColWidths(c);
    }
    int lines = 0;
    if (Options() & goVertLine)
        lines = GridLineWidth() * (ColCount() - FixedCols() - FFixedRightCols);
    if ((Options() & goFixedVertLine) && DoFixedCells)
        lines += FixedCols() + FFixedRightCols;
    int rest = 0;
    if (ColCount() < 2) {
        // A single column gets the whole width less the scroll bar and 5 pixels. The remainder
        // stays 0, so the end of the method adds nothing.
        SetColWidths(0, Width() - s - 5);
    } else {
        const int avail = W - s - b;
        int sum = 0;
        for (int c = c1; c <= c2; ++c)
            sum += ColWidths(c);
        // Nothing is to be done when the columns fill the space exactly, and a sum of 0 could not
        // be divided by.
        if (sum == avail || sum <= 0)
            return;
        // The factor leaves out the grid lines. Widths 50, 100 and 150 in a space of 603 with 3
        // pixels of lines give a factor of 2, and the rounded widths add up to t = 600.
        const double f = double(avail - lines) / sum;
        double t = 0;
        for (int c = c1; c <= c2; ++c)
            t += std::nearbyint(ColWidths(c) * f);
        int newSum = 0;
        for (int c = c1; c <= c2; ++c) {
            // Scales by t / sum, so the example becomes 100, 200 and 300. Rounding can still miss
            // the target by a few pixels, which the remainder below makes up for.
            const int w = int(std::nearbyint(ColWidths(c) * t / sum));
            SetColWidths(c, w);
            newSum += w;
        }
        rest = avail - newSum;
        const int n = c2 - c1 + 1;
        // A remainder larger than the number of columns is shared out: 10 pixels over 3 columns
        // give 3 each and leave 1. A smaller or a negative one skips this step.
        if (n > 1 && rest > n) {
            for (int c = c1; c <= c2; ++c)
                SetColWidths(c, ColWidths(c) + rest / n);
            rest %= n;
        }
    }
    int widest = c1;
    // The strict comparison keeps the first of several equally wide columns. The widest takes what
    // is left, where a few pixels show least; in the example 300 becomes 303.
    for (int c = c1; c <= c2; ++c)
        if (ColWidths(c) > ColWidths(widest))
            widest = c;
    if (rest != 0 && widest >= 0 && widest < ColCount())
        SetColWidths(widest, ColWidths(widest) + rest);
}

void TExStringGrid::SizeToCols()
{
    int w = 0;
    for (int c = 0; c < ColCount(); ++c)
        w += ColWidths(c) + GridLineWidth();
    // Width less client width is the part taken by the frame, and it is kept: 204 outside and 200
    // inside with columns of 350 give a new width of 354.
    SetBounds(Left(), Top(), Width() - ClientWidth() + w, Height());
}

void TExStringGrid::SizeToRows()
{
    int h = 0;
    for (int r = 0; r < RowCount(); ++r)
        h += RowHeights(r) + GridLineWidth();
    SetBounds(Left(), Top(), Width(), Height() - ClientHeight() + h);
}

void TExStringGrid::SizeToCells()
{
    const TScrollStyle bars = FScrollBars;
    // The scroll bars go first, because a visible bar makes the client area smaller and would be
    // counted as part of the frame. The former setting is put back after both sizes are set.
    SetScrollBars(ssNone);
    SizeToCols();
    SizeToRows();
    SetScrollBars(bars);
}

// ---------------------------------------------------------------------------
// Exchanging rows and columns
// ---------------------------------------------------------------------------

void TExStringGrid::SwapRowData(int ARow1, int ARow2)
{
    // Takes all columns and not just the shown ones, so cells of hidden columns travel with their
    // row.
    const int cols = AllColCount();
    for (int c = 0; c < cols; ++c) {
        const QString t = GetGridCell(c, ARow1);
        // Only the pointers to the cell properties change places; no object is copied or freed.
        // For a moment both cells refer to the same one, so nothing may release it between these
        // steps.
        auto* o = static_cast<TCellProperties*>(GetGridObject(c, ARow1));
        SetGridCell(c, ARow1, GetGridCell(c, ARow2));
        SetGridObject(c, ARow1, static_cast<TCellProperties*>(GetGridObject(c, ARow2)));
        SetGridCell(c, ARow2, t);
        SetGridObject(c, ARow2, o);
    }
    const int h = RowHeights(ARow1);
    if (h != RowHeights(ARow2)) {
        SetRowHeights(ARow1, RowHeights(ARow2));
        SetRowHeights(ARow2, h);
    }
}

void TExStringGrid::SwapRows(int ARow1, int ARow2)
{
    SwapRowData(ARow1, ARow2);
    const int r1 = RealRowIndex(ARow1), r2 = RealRowIndex(ARow2);
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* ci = FControlList->GetControl(i);
        // The else matters: with two separate tests an entry just moved from r1 to r2 would be
        // moved straight back.
        if (ci->Y == r1)
            ci->Y = r2;
        else if (ci->Y == r2)
            ci->Y = r1;
    }
    // The controls are brought to their new cells once the list is right, and then the two rows
    // are repainted.
    CellControlsUpdate();
    RepaintRow(ARow1);
    RepaintRow(ARow2);
}

void TExStringGrid::SwapColumns(int ACol1, int ACol2)
{
    // Cells, hidden rows and controls are addressed by real column, while widths and the sort
    // column use the shown index; the two kinds must not be mixed in this method.
    const int c1 = RealColIndex(ACol1), c2 = RealColIndex(ACol2);
    // Rows kept past the row count swap the two cells as well.
    const int rows = std::max(RowCount(), StoredRowCount());
    for (int r = 0; r < rows; ++r) {
        // A stored row past the row count that is too short to reach even the nearer of the two
        // columns has nothing to swap.
        if (r >= RowCount() && StoredColsOfRow(r, 0) <= std::min(c1, c2))
            continue;
        const QString t = GetGridCell(c1, r);
        auto* o = static_cast<TCellProperties*>(GetGridObject(c1, r));
        SetGridCell(c1, r, GetGridCell(c2, r));
        SetGridObject(c1, r, static_cast<TCellProperties*>(GetGridObject(c2, r)));
        SetGridCell(c2, r, t);
        SetGridObject(c2, r, o);
    }
    // Hidden rows hold their cells by real column as well: the two swap
    // there too (the first to the second's place, the second, one place
    // nearer by then, back to the first's).
    if (c1 != c2 && c1 >= 0 && c2 >= 0) {
        // With columns 2 and 5 the first move takes 2 to 5, which brings the old 5 to place 4, and
        // the second takes 4 to 2. The cells between shift down by one and back up, so they end
        // where they were.
        const int lo = std::min(c1, c2), hi = std::max(c1, c2);
        for (int i = 0; i < FGridItems->Count(); ++i) {
            FGridItems->Item(i)->MoveCell(lo, hi);
            FGridItems->Item(i)->MoveCell(hi - 1, lo);
        }
    }
    const int w = ColWidths(ACol1);
    SetColWidths(ACol1, ColWidths(ACol2));
    SetColWidths(ACol2, w);
    // The sort column follows its data, so the sort sign stays with the column it belongs to.
    if (FSortSettings->Column == ACol1)
        FSortSettings->Column = ACol2;
    else if (FSortSettings->Column == ACol2)
        FSortSettings->Column = ACol1;
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* ci = FControlList->GetControl(i);
        if (ci->X == c1)
            ci->X = c2;
        else if (ci->X == c2)
            ci->X = c1;
    }
    CellControlsUpdate();
    RepaintCol(ACol1);
    RepaintCol(ACol2);
}

void TExStringGrid::SortSwapRows(int ARow1, int ARow2)
{
    ++FSortSwaps;
    // The cross reference swaps along with the rows, so it still tells which row came from where
    // after the sort. Rows beyond its end are not tracked.
    if (ARow1 < FSortRowXRef->Count() && ARow2 < FSortRowXRef->Count()) {
        const int x = FSortRowXRef->GetInteger(ARow1);
        FSortRowXRef->SetInteger(ARow1, FSortRowXRef->GetInteger(ARow2));
        FSortRowXRef->SetInteger(ARow2, x);
    }
    // When a single column is sorted only its two cells change places. The return leaves row
    // heights, picked rows and modified marks where they are, as the rows themselves do not move.
    if (FSortSettings->SingleColumn) {
        const int c = RealColIndex(FSortSettings->Column);
        const QString t = GetCellEx(c, ARow1);
        auto* o = static_cast<TCellProperties*>(GetGridObject(c, ARow1));
        SetCellEx(c, ARow1, GetCellEx(c, ARow2));
        SetGridObject(c, ARow1, static_cast<TCellProperties*>(GetGridObject(c, ARow2)));
        SetCellEx(c, ARow2, t);
        SetGridObject(c, ARow2, o);
        return;
    }
    SwapRowData(ARow1, ARow2);
    if (FMouseActions->DisjunctRowSelect() && FNavigation->MoveRowOnSort) {
        // Picked rows are addressed by real index, which differs from the shown one only while
        // rows are hidden.
        const int a = NumHiddenRows() > 0 ? RealRowIndex(ARow1) : ARow1;
        const int b = NumHiddenRows() > 0 ? RealRowIndex(ARow2) : ARow2;
        // The first state has to be saved before it is overwritten; the modified marks below are
        // swapped in the same way.
        const bool sa = GetRowSelect(a);
        SetRowSelect(a, GetRowSelect(b));
        SetRowSelect(b, sa);
    }
    if (FShowModified->Enabled) {
        const bool ma = GetRowModified(ARow1);
        SetRowModified(ARow1, GetRowModified(ARow2));
        SetRowModified(ARow2, ma);
    }
    // If the sort row itself takes part in the swap, the setting follows it to its new place.
    if (FSortSettings->Row == ARow1)
        FSortSettings->Row = ARow2;
    else if (FSortSettings->Row == ARow2)
        FSortSettings->Row = ARow1;
}

// ---------------------------------------------------------------------------
// Sizing permission of the fixed cells
// ---------------------------------------------------------------------------

void TExStringGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                    const TGridDrawInfo& FixedInfo)
{
    // The base class decides first whether the mouse is on a border; the code below can only take
    // that permission back.
    TBaseGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
    if (State == gsColSizing) {
        int c = 0, r = 0;
        // Just past a border the mouse is already over the next column. Looking 6 pixels to the
        // left finds the one being sized: with a border at 100 and the mouse at 102, the cell at
        // 96 is taken.
        MouseToCell(X - 6, Y, c, r);
        if (r >= 0 && r < FixedRows() && c >= 0 && OnColumnSize) {
            bool allow = true;
            OnColumnSize(this, c, allow);
            // A refusal puts the state back to normal, so no sizing starts from this position.
            // Without a handler, or outside the fixed rows, the answer of the base class stands.
            if (!allow) {
                State = gsNormal;
                ColSized = false;
            }
        }
    } else if (State == gsRowSizing) {
        int c = 0, r = 0;
        MouseToCell(X, Y - 6, c, r);
        // Rows work the same way, looking 6 pixels up and asking only over the fixed columns.
        if (c >= 0 && c < FixedCols() && r >= 0 && OnRowSize) {
            bool allow = true;
            OnRowSize(this, r, allow);
            if (!allow) {
                State = gsNormal;
                Rowsized = false;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The drag picture of a selection
// ---------------------------------------------------------------------------

TCustomForm* TExStringGrid::SelectionToForm(const TGridRect& ARect)
{
    // The whole control as it shows now.
    QImage whole(std::max(Width(), 1), std::max(Height(), 1), QImage::Format_ARGB32_Premultiplied);
    // The alpha bits are set to full, so the ground is opaque in an image format that would
    // otherwise treat it as transparent.
    whole.fill(ColorToRGB(Color()) | 0xFF000000u);
    PaintTo(whole, TPoint{0, 0});
    TBitmap shot;
    shot.Assign(whole);

    // The two corner cells, in client coordinates even when out of view,
    // taken into control coordinates.
    const TRect inset = NCInsets();
    const TRect a = CalcCellRect(ARect.Left, ARect.Top);
    const TRect b = CalcCellRect(ARect.Right, ARect.Bottom);
    // The left edge is one pixel inside the corner cell, and the inset takes it from client into
    // control coordinates, because the shot includes the border. Minimum and maximum make the
    // order of the two corners unimportant.
    const int left = std::min(a.Left, b.Left) + 1 + inset.Left;
    const int top = std::min(a.Top, b.Top) + 1 + inset.Top;
    const int right = std::max(a.Right, b.Right) + 2 + inset.Left;
    const int bottom = std::max(a.Bottom, b.Bottom) + 2 + inset.Top;
    // From a left cell edge at 50 to a right one at 150 with no inset, left is 51 and right 152,
    // so the width is 102. The lower limit of 1 keeps the bitmap from being empty.
    const int w = std::max(right - left + 1, 1);
    const int h = std::max(bottom - top + 1, 1);

    // The form belongs to the grid and the image to the form, so both are freed with the grid at
    // the latest if the caller does not free the form earlier.
    auto* form = NewObject<TNoActiveForm>(this);
    auto* image = NewObject<TImage>(form);
    image->SetParent(form);
    image->SetAlign(alClient);
    TBitmap* pic = image->Picture()->Bitmap();
    pic->SetSize(w, h);
    TCanvas* canvas = pic->Canvas();
    // The ground is filled first because a selection may reach out of view, where the shot has
    // nothing to copy.
    canvas->Brush().SetColor(Color());
    canvas->FillRect(TRect{0, 0, w, h});
    canvas->CopyRect(TRect{0, 0, w, h}, shot.Canvas(), TRect{left, top, left + w, top + h});
    canvas->Pen().SetColor(GridFixedLineColor());
    if (ARect.Left == 0 && FixedCols() > 0 && (Options() & goFixedHorzLine)) {
        canvas->MoveTo(0, 0);
        canvas->LineTo(0, h);
    }
    if (ARect.Top == 0 && FixedRows() > 0 && (Options() & goFixedVertLine)) {
        canvas->MoveTo(0, 0);
        canvas->LineTo(w, 0);
    }
    // The drawing went straight into the picture's bitmap, so the image has to be told that its
    // content is new.
    image->PictureChanged();
    form->SetClientSize(w, h);
    form->SetLayered(false, clNone, true, 192);
    return form;
}
