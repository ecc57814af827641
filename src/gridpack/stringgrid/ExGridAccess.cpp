// Cell accessors of the string grid beyond texts at display positions:
// typed dates and times, CONTROL tag values, texts by real, sorted and
// load-time position, the current cell, header rows and columns, row-wide
// properties, embedded cell controls, the column order, zoom and the ranges
// the data operations export.
#include "gridpack/stringgrid/ExGrid.h"

#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/basegrid/SgHTMLE.h"
#include "gridpack/stringgrid/PlainNumber.h"
#include "platform/core/Format.h"
#include "platform/core/IntConv.h"
#include "platform/core/StrUtils.h"

#include <algorithm>

#include <charconv>

namespace {
const char* const kNoInteger = "Cell does not contain integer value";
const char* const kNoFloat = "Cell does not contain a float value";

// Blanks around the number are dropped, and an empty cell or a lone minus counts as 0; any other
// text that is not an integer raises the exception. So " 42 " gives 42, "" gives 0 and "abc"
// throws. A caller cannot tell an empty cell from a stored 0.
int ReadInteger(const QString& text)
{
    const QString s = Trim(text);
    if (s.isEmpty() || s == QLatin1String("-"))
        return 0;
    int v = 0;
    if (!TryStrToInt(s, v))
        throw DOriVireZuvez(QString::fromLatin1(kNoInteger));
    return v;
}

double ReadFloat(const QString& text)
{
    double plain = 0;
    if (TPlainNumberReader().Read(text, plain))
        return plain;
    const QString s = NormalizeFloatText(text);
    if (s.isEmpty() || s == QLatin1String("-"))
        return 0.0;
    // Anything the stack read does not take (a leading "+", an incomplete
    // exponent, a value out of range) takes toDouble's path.
    double quick = 0;
    if (ReadAsciiNumber(s, quick))
        return quick;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        throw DOriVireZuvez(QString::fromLatin1(kNoFloat));
    return v;
}
} // namespace

// ---------------------------------------------------------------------------
// Typed values
// ---------------------------------------------------------------------------

QString TExStringGrid::GetStrippedCell(int ACol, int ARow) { return StripMarkup(GetCellEx(ACol, ARow)); }

// Counts line feeds and adds one, so an empty cell has one line, and a text of two lines that ends
// in a line feed counts as three.
int TExStringGrid::GetLinesInCell(int ACol, int ARow)
{
    const QString s = GetCellEx(ACol, ARow);
    return int(s.count(QLatin1Char('\n'))) + 1;
}

// Markup is removed before the number is read, as in GetFloats, so tags around a number do not
// make the cell unreadable.
int TExStringGrid::GetInts(int ACol, int ARow) { return ReadInteger(GetStrippedCell(ACol, ARow)); }

void TExStringGrid::SetInts(int ACol, int ARow, int Value)
{
    SetCellEx(ACol, ARow, IntToStr(Value));
    if (FNumHidden > 0)
        RepaintRealCell(ACol, ARow);
}

int TExStringGrid::GetAllInts(int ACol, int ARow) { return ReadInteger(GetCellsEx(ACol, ARow)); }

void TExStringGrid::SetAllInts(int ACol, int ARow, int Value) { SetCellsEx(ACol, ARow, IntToStr(Value)); }

double TExStringGrid::GetFloats(int ACol, int ARow) { return ReadFloat(GetStrippedCell(ACol, ARow)); }

void TExStringGrid::GetFloatFormat(int, int, QString& Fmt) { Fmt = FloatFormat; }

// The cell keeps only the formatted text, not the double. With a format of two decimals, 1.239 is
// stored as 1.24 and GetFloats later returns 1.24.
void TExStringGrid::SetFloats(int ACol, int ARow, double Value)
{
    QString fmt;
    GetFloatFormat(ACol, ARow, fmt);
    SetCellEx(ACol, ARow, Format(fmt, {Value}));
}

// A display text handler or URLShowInText makes the answer false for every column, while a shown
// group count rules out column 1 only.
bool TExStringGrid::ShowsStoredText(int ACol) const
{
    return !OnGetDisplText && !OnGetDisplWideText && !URLShowInText && !(FGrouping->ShowGroupCount && ACol == 1);
}

double TExStringGrid::GetAllFloats(int ACol, int ARow) { return ReadFloat(GetCellsEx(ACol, ARow)); }

void TExStringGrid::SetAllFloats(int ACol, int ARow, double Value)
{
    SetCellsEx(ACol, ARow, Format(FloatFormat, {Value}));
}

TDateTime TExStringGrid::GetDates(int ACol, int ARow) { return StrToDate(GetCellEx(ACol, ARow)); }

// A zero or negative date empties the cell unless ShowNullDates is set.
void TExStringGrid::SetDates(int ACol, int ARow, TDateTime Value)
{
    SetCellEx(ACol, ARow, Value > 0 || ShowNullDates ? DateToStr(Value) : QString());
}

TDateTime TExStringGrid::GetTimes(int ACol, int ARow) { return StrToTime(GetCellEx(ACol, ARow)); }

void TExStringGrid::SetTimes(int ACol, int ARow, TDateTime Value) { SetCellEx(ACol, ARow, TimeToStr(Value)); }

// A control that is not found and a control with an empty value both give an empty string.
QString TExStringGrid::GetCtrlVal(int ACol, int ARow, const QString& ID)
{
    QString v;
    if (!GetControlValue(GetCellEx(ACol, ARow), ID, v))
        return QString();
    return v;
}

// The value is changed in a copy of the whole cell text, which is written back only when
// SetControlValue reports success; otherwise the cell is not touched.
void TExStringGrid::SetCtrlVal(int ACol, int ARow, const QString& ID, const QString& Value)
{
    QString s = GetCellEx(ACol, ARow);
    if (SetControlValue(s, ID, Value))
        SetCellEx(ACol, ARow, s);
}

// ---------------------------------------------------------------------------
// Merged columns
// ---------------------------------------------------------------------------

void TExStringGrid::MergeColumnCells(int ColIndex, bool MainMerge)
{
    const int last = RowCount() - FFixedFooters - 1;
    int start = FixedRows();
    // The loop runs one row past the last data row so that a run reaching the bottom is closed by
    // the same code as the others. With data rows 1 to 5 holding A, A, B, B, B, row 3 ends the run
    // from 1 and merges two rows, and the extra step at row 6 merges three rows from 3.
    for (int r = FixedRows() + 1; r <= last + 1; ++r) {
        // The bound is tested first, so the extra step does not read a footer row or a row past
        // the end. Equal empty texts join like other equal texts. Without MainMerge, the two rows
        // must also satisfy RowSpanIdentical.
        const bool joins = r <= last && GetCellEx(ColIndex, r) == GetCellEx(ColIndex, r - 1) &&
                           (MainMerge || RowSpanIdentical(r - 1, r));
        if (joins)
            continue;
        // A run of a single row is left unmerged.
        if (r - start >= 2)
            MergeCells(ColIndex, start, 1, r - start);
        start = r;
    }
}

void TExStringGrid::SplitColumnCells(int ColIndex)
{
    int r = 0;
    while (r < RowCount() - FFixedFooters - 1) {
        if (IsYMergedCell(ColIndex, r)) {
            // The span has to be read before SplitCells, which dissolves the merge it describes.
            // It counts the rows below the first one, so a merge of three rows starting at row 4
            // has a span of 2 and the scan goes on at row 7.
            const int span = CellSpan(ColIndex, r).Y;
            SplitCells(ColIndex, r);
            r += span + 1;
        } else {
            ++r;
        }
    }
}

// Every column is split first, including those no longer listed, so merges from an earlier list do
// not survive. The order of the list matters: its first column merges on equal text alone, while
// the later ones also depend on RowSpanIdentical, which is why the first must be done before them.
void TExStringGrid::MergedColumnsChanged()
{
    for (int c = 0; c < ColCount(); ++c)
        SplitColumnCells(c);
    for (int i = 0; i < FMergedColumns->Count(); ++i)
        MergeColumnCells(FMergedColumns->GetInteger(i), i == 0);
}

// ---------------------------------------------------------------------------
// Headers
// ---------------------------------------------------------------------------

void TExStringGrid::SetColumnHeaders(const TStrings* v)
{
    // The list's change notice shows the texts.
    if (FixedRows() > 0)
        ClearColumnHeaders();
    FColumnHeaders->Assign(v);
    ShowColumnHeaders();
}

void TExStringGrid::ShowColumnHeaders()
{
    if (FixedRows() <= 0)
        return;
    // Headers beyond the last column are ignored, and a list shorter than the columns leaves the
    // remaining header cells as they are.
    const int n = std::min(FColumnHeaders->Count(), TotalColCount());
    for (int i = 0; i < n; ++i)
        SetCellEx(i, 0, UnescapeNewlines(FColumnHeaders->Strings(i)));
}

void TExStringGrid::ClearColumnHeaders()
{
    for (int i = 0; i < ColCount(); ++i)
        SetCellEx(i, 0, QString());
}

void TExStringGrid::SetRowHeaders(const TStrings* v)
{
    if ((ComponentState() & csDesigning) && FixedCols() > 0)
        ClearRowHeaders();
    FRowHeaders->Assign(v);
    ShowRowHeaders();
}

void TExStringGrid::ShowRowHeaders()
{
    if (FixedCols() <= 0)
        return;
    const int n = std::min(FRowHeaders->Count(), RowCount());
    for (int i = 0; i < n; ++i)
        SetCellEx(0, i, UnescapeNewlines(FRowHeaders->Strings(i)));
}

void TExStringGrid::ClearRowHeaders()
{
    for (int i = 0; i < RowCount(); ++i)
        SetCellEx(0, i, QString());
}

// A null list leaves the current items unchanged.
void TExStringGrid::SetLookupItems(const TStrings* v)
{
    if (v)
        FLookupItems->Assign(v);
}

// ---------------------------------------------------------------------------
// Texts by real, sorted and load-time position
// ---------------------------------------------------------------------------

QString TExStringGrid::GetCellsEx(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return QString();
    // The texts of a hidden row are held by its item and not by the grid, so the row has no
    // display position to map to. The display text is therefore produced here, starting from the
    // item's text; a column the item does not reach starts as empty.
    if (TGridItem* it = HiddenRowItem(ARow)) {
        QString v = ACol < it->Items()->Count() ? it->Items()->Strings(ACol) : QString();
        GetDisplayText(ACol, ARow, v);
        return v;
    }
    return GetCellEx(ACol, RemapRowToDispl(ARow));
}

void TExStringGrid::SetCellsEx(int ACol, int ARow, const QString& Value)
{
    if (ACol < 0 || ARow < 0)
        return;
    if (TGridItem* it = HiddenRowItem(ARow)) {
        // The item may hold fewer texts than the grid has columns, so it is filled up with empty
        // ones until index ACol exists. Writing column 4 to an item with two texts first adds
        // three.
        while (it->Items()->Count() <= ACol)
            it->Items()->Add(QString());
        it->Items()->Put(ACol, Value);
        return;
    }
    const int r = RemapRowToDispl(ARow);
    SetCellEx(ACol, r, Value);
    // When the column is shown at another position than its real index, the cell at that position
    // is repainted as well.
    if (DisplColIndex(ACol) != ACol)
        RepaintCell(DisplColIndex(ACol), r);
}

// Returns the stored text, without the GetDisplayText step that GetCellsEx applies to hidden rows.
QString TExStringGrid::GetGridCellsEx(int ACol, int ARow) const
{
    if (ACol < 0 || ARow < 0)
        return QString();
    if (TGridItem* it = HiddenRowItem(ARow))
        return ACol < it->Items()->Count() ? it->Items()->Strings(ACol) : QString();
    return GetGridCell(ACol, RemapRowToDispl(ARow));
}

void TExStringGrid::SetGridCellsEx(int ACol, int ARow, const QString& Value)
{
    if (ACol < 0 || ARow < 0)
        return;
    if (TGridItem* it = HiddenRowItem(ARow)) {
        // Unlike SetCellsEx, this does not extend the item: a value for a column the hidden row
        // does not hold is dropped.
        if (ACol < it->Items()->Count())
            it->Items()->Put(ACol, Value);
        return;
    }
    SetGridCell(ACol, RemapRowToDispl(ARow), Value);
}

// Returns the raw object slot, which may hold the cell's TCellProperties; GetObjectsEx looks
// inside that and returns the caller's object.
TObject* TExStringGrid::GetGridObjectEx(int ACol, int ARow) const
{
    if (TGridItem* it = HiddenRowItem(ARow))
        return ACol >= 0 && ACol < it->Items()->Count() ? it->Items()->Objects(ACol) : nullptr;
    return GetGridObject(ACol, RemapRowToDispl(ARow));
}

TObject* TExStringGrid::GetObjectsEx(int ACol, int ARow)
{
    if (TGridItem* it = HiddenRowItem(ARow)) {
        TObject* o = ACol >= 0 && ACol < it->Items()->Count() ? it->Items()->Objects(ACol) : nullptr;
        // A cell with properties keeps them in its object slot, and the caller's object moves into
        // their CellObject field as an integer, so it is cast back here.
        if (auto* p = dynamic_cast<TCellProperties*>(o))
            return reinterpret_cast<TObject*>(p->CellObject);
        return o;
    }
    return GetObjectEx(ACol, RemapRowToDispl(ARow));
}

void TExStringGrid::SetObjectsEx(int ACol, int ARow, TObject* Value)
{
    if (TGridItem* it = HiddenRowItem(ARow)) {
        if (ACol < 0)
            return;
        while (it->Items()->Count() <= ACol)
            it->Items()->Add(QString());
        // Existing properties must stay in the slot, because replacing them would lose the cell's
        // colours, font and control. The object goes into CellObject instead, and only a slot
        // without properties takes it directly.
        if (auto* p = dynamic_cast<TCellProperties*>(it->Items()->Objects(ACol)))
            p->CellObject = reinterpret_cast<std::uintptr_t>(Value);
        else
            it->Items()->PutObject(ACol, Value);
        return;
    }
    SetObjectEx(ACol, RemapRowToDispl(ARow), Value);
}

// Maps through the sort list first and then to the real row. An index outside the list, as when
// nothing has been sorted, skips the first step.
int TExStringGrid::SortedRowIndex(int ARow) const
{
    const int r = ARow >= 0 && ARow < FSortRowXRef->Count() ? FSortRowXRef->GetInteger(ARow) : ARow;
    return RealRowIndex(r);
}

// The inverse lookup in the sort list, by linear search. With the list 2, 0, 1, row 2 gives 0. A
// row that is not in the list gives the list's count, which is one past its last index, so callers
// must allow for that value.
int TExStringGrid::UnSortedRowIndex(int ARow) const
{
    if (FSortRowXRef->Count() == 0)
        return ARow;
    for (int i = 0; i < FSortRowXRef->Count(); ++i)
        if (FSortRowXRef->GetInteger(i) == ARow)
            return i;
    return FSortRowXRef->Count();
}

namespace {
// Differs from UnSortedRowIndex in that a row beyond the list's count is returned unchanged. With
// the list 2, 0, 1, row 1 gives 2 and row 5 stays 5. With an empty list, row 0 finds nothing and
// returns the count, which is also 0.
int UnsortedPosition(const TIntList* xref, int ARow)
{
    if (xref->Count() < ARow)
        return ARow;
    for (int i = 0; i < xref->Count(); ++i)
        if (xref->GetInteger(i) == ARow)
            return i;
    return xref->Count();
}
} // namespace

QString TExStringGrid::GetUnSortedCell(int ACol, int ARow)
{
    return GetCellEx(ACol, UnsortedPosition(FSortRowXRef, ARow));
}

void TExStringGrid::SetUnSortedCell(int ACol, int ARow, const QString& Value)
{
    SetCellEx(ACol, UnsortedPosition(FSortRowXRef, ARow), Value);
}

QString TExStringGrid::GetOriginalCells(int ACol, int ARow) { return GetCellEx(ColumnPosition(ACol), ARow); }

void TExStringGrid::SetOriginalCells(int ACol, int ARow, const QString& Value)
{
    SetCellEx(ColumnPosition(ACol), ARow, Value);
}

// ---------------------------------------------------------------------------
// The current cell
// ---------------------------------------------------------------------------

QString TExStringGrid::GetCurrentCell()
{
    // Inside a merged area the text belongs to the base cell, so the current position is mapped to
    // it first. This reads the stored text, whereas GetCurrentCellText goes through GetCellEx.
    const TPoint b = BaseCell(RealCol(), Row());
    return GetGridCell(b.X, b.Y);
}

void TExStringGrid::SetCurrentCell(const QString& Value)
{
    const TPoint b = BaseCell(RealCol(), Row());
    SetCellEx(b.X, b.Y, Value);
}

QString TExStringGrid::GetCurrentCellText()
{
    const TPoint b = BaseCell(RealCol(), Row());
    return GetCellEx(b.X, b.Y);
}

void TExStringGrid::SetCurrentEditText(const QString& Value)
{
    if (IsBaseCell(Col(), Row())) {
        SetEditText(Col(), Row(), Value);
        return;
    }
    const TPoint b = BaseCell(Col(), Row());
    SetEditText(b.X, b.Y, Value);
}

// ---------------------------------------------------------------------------
// Row-wide properties, fonts and embedded controls
// ---------------------------------------------------------------------------

void TExStringGrid::SetCellFont(int ACol, int ARow, const TFont& Font)
{
    TCellProperties* p = GetCellProperties(ACol, ARow);
    p->FontName = Font.Name();
    p->FontSize = Font.Size();
    p->FontStyle = Font.Style();
    p->FontColor = Font.Color();
    // During an update block the repaint is left out.
    if (FUpdateCount == 0)
        RepaintRealCell(ACol, ARow);
}

// Colours the row from the first non-fixed column on, hidden columns included. With clNone, a cell
// without properties is skipped so that none are created for it; one with a graphic keeps its
// properties and loses only the brush colour, since freeing them would drop the graphic too.
void TExStringGrid::SetRowColor(int ARow, TColor c)
{
    for (int col = FixedCols(); col < AllColCount(); ++col) {
        if (c == clNone) {
            if (!HasCellProperties(col, ARow))
                continue;
            if (GetGraphicObjectEx(col, ARow) == nullptr)
                FreeCellProperties(col, ARow);
            else
                GetCellProperties(col, ARow)->SetBrushColor(clNone);
        } else {
            GetCellProperties(col, ARow)->SetBrushColor(c);
        }
    }
    RepaintRow(ARow);
}

void TExStringGrid::SetRowColorTo(int ARow, TColor c)
{
    for (int col = FixedCols(); col < AllColCount(); ++col) {
        if (c == clNone)
            FreeCellProperties(col, ARow);
        else
            GetCellProperties(col, ARow)->SetBrushColorTo(c);
    }
    RepaintRow(ARow);
}

void TExStringGrid::SetRowFontColor(int ARow, TColor c)
{
    for (int col = FixedCols(); col < AllColCount(); ++col) {
        if (c == clNone) {
            if (HasCellProperties(col, ARow) && GetColors(col, ARow) == clNone)
                FreeCellProperties(col, ARow);
        } else {
            GetCellProperties(col, ARow)->FontColor = c;
        }
    }
    RepaintRow(ARow);
}

// Reads through PropsOf, which may return null, so asking for a control does not create properties
// for the cell.
TControl* TExStringGrid::GetCellControls(int ACol, int ARow)
{
    const TCellProperties* p = PropsOf(ACol, ARow);
    return p ? p->Control : nullptr;
}

void TExStringGrid::SetCellControls(int ACol, int ARow, TControl* Value)
{
    const int realRow = RealRowIndex(ARow);
    const int idx = FControlList->ControlIndex(ACol, realRow);
    // Must be read before the cell changes, because it decides whether FNumCellControls moves.
    // Replacing one control by another leaves the count as it was; only going from none to one, or
    // from one to none, alters it.
    const bool had = GetCellControls(ACol, ARow) != nullptr;
    if (idx >= 0)
        FControlList->RemoveControl(idx);
    if (!Value) {
        if (had) {
            --FNumCellControls;
            GetCellProperties(ACol, ARow)->Control = nullptr;
        }
        return;
    }
    if (!had)
        ++FNumCellControls;
    // The list is keyed by the real row, while the properties and the cell rectangle use the
    // displayed row.
    FControlList->AddControl(ACol, realRow, Value);
    GetCellProperties(ACol, ARow)->Control = Value;
    Value->SetParent(this);
    const TRect r = TCustomGrid::CellRect(DisplColIndex(ACol), ARow);
    // The control starts one pixel left of and above the cell and is one pixel larger each way: a
    // cell at 100, 40 sized 64 by 22 gives 99, 39 and 65 by 23.
    Value->SetBounds(r.Left - 1, r.Top - 1, r.Width() + 1, r.Height() + 1);
}

// ---------------------------------------------------------------------------
// Column order, zoom, column widths at the end of loading
// ---------------------------------------------------------------------------

void TExStringGrid::SetColumnOrder()
{
    FColumnOrder->Clear();
    for (int i = 0; i < ColCount(); ++i)
        FColumnOrder->Insert(FColumnOrder->Count(), i);
}

// Finds where a load-time column now stands; a column missing from the list keeps its own number.
// The list still counts the group column, so columns from it on are shifted left by one: with the
// order 0, 1, 2, 3 and group column 1, column 2 is at position 1.
int TExStringGrid::ColumnPosition(int ACol) const
{
    if (FColumnOrder->Count() == 0)
        return ACol;
    int p = ACol;
    for (int i = 0; i < FColumnOrder->Count(); ++i) {
        if (FColumnOrder->GetInteger(i) == ACol) {
            p = i;
            break;
        }
    }
    if (FGroupColumn != -1 && FGroupColumn <= ACol)
        --p;
    return p;
}

// The reverse of ColumnPosition, which fills an empty order list before using it. With the order
// 0, 1, 2, 3 and group column 1, position 1 holds 1, which is raised to 2. Positions outside the
// list are returned unchanged.
int TExStringGrid::ColumnAtPosition(int APos)
{
    if (FColumnOrder->Count() == 0) {
        SetColumnOrder();
        if (FColumnOrder->Count() == 0)
            return APos;
    }
    if (APos < 0 || APos >= FColumnOrder->Count())
        return APos;
    int v = FColumnOrder->GetInteger(APos);
    if (FGroupColumn != -1 && FGroupColumn <= v)
        ++v;
    return v;
}

void TExStringGrid::ResetColumnOrder()
{
    // Hidden columns are brought back first, so that list positions and grid columns agree while
    // columns are moved.
    UnHideColumnsAll();
    if (FColumnOrder->Count() == 0) {
        SetColumnOrder();
        return;
    }
    const int n = std::min(ColCount(), FColumnOrder->Count());
    // Only moves to the left are made; that is enough, because a permutation out of order has at
    // least one entry right of its home. The order 2, 0, 1 becomes 0, 2, 1 and then 0, 1, 2.
    // Passes repeat until one moves nothing.
    for (bool moved = true; moved;) {
        moved = false;
        for (int p = 0; p < n; ++p) {
            const int e = FColumnOrder->GetInteger(p);
            if (e < p && e >= 0) {
                MoveColumn(p, e);
                // The order list follows the moved column.
                FColumnOrder->Delete(p);
                FColumnOrder->Insert(e, e);
                moved = true;
            }
        }
    }
}

// The match is exact and case-sensitive, against the text in row 0; the first of several equal
// headers wins, and -1 means none.
int TExStringGrid::ColumnByHeader(const QString& AValue)
{
    for (int i = 0; i < TotalColCount(); ++i)
        if (GetCellsEx(i, 0) == AValue)
            return i;
    return -1;
}

// The step is added in pixels to each width and height, and the total is kept within -10 and 10. A
// step that would leave this range is refused whole, not shortened: at 8, a step of 3 does
// nothing.
void TExStringGrid::Zoom(int x)
{
    const int z = FZoomFactor + x;
    if (z > 10 || z < -10)
        return;
    BeginUpdate();
    FZoomFactor = z;
    for (int c = 0; c < ColCount(); ++c) {
        const int w = ColWidths(c);
        // A size of 0 is skipped so that a hidden column stays hidden, and a column the step would
        // bring to 0 or below keeps its width.
        if (w > 0 && w + x > 0)
            SetColWidths(c, w + x);
    }
    for (int r = 0; r < RowCount(); ++r) {
        const int h = RowHeights(r);
        if (h > 0 && h + x > 0)
            SetRowHeights(r, h + x);
    }
    EndUpdate();
}

void TExStringGrid::InitOrigColSizes()
{
    FOrigColSizes->Clear();
    for (int c = 0; c < ColCount(); ++c)
        FOrigColSizes->Insert(FOrigColSizes->Count(), ColWidths(c));
    FOrigWidth = Width();
}

// ---------------------------------------------------------------------------
// What the data operations ask
// ---------------------------------------------------------------------------

int TExStringGrid::MaxRowLineCount(int ARow)
{
    // Without multi-line cells each row counts as one line, and no text is read.
    if (!Multilinecells)
        return 1;
    int n = 1;
    for (int c = 0; c < AllColCount(); ++c)
        n = std::max(n, CountTextLines(GetCellEx(c, ARow), true));
    return n;
}

// The offset counts once when it applies to the top left only, otherwise for both sides: 3 gives 3
// or 6.
int TExStringGrid::GetXYOffsetWidth() const { return XYOffsetTopLeftOnly ? FXYOffset.X : 2 * FXYOffset.X; }

int TExStringGrid::GetXYOffsetHeight() const { return XYOffsetTopLeftOnly ? FXYOffset.Y : 2 * FXYOffset.Y; }

// The start, end and count methods must agree, so that the end minus the start plus one equals the
// count. With 10 columns, 1 fixed left and 2 fixed right, the range is 1 to 7 and the count 7;
// with the fixed cells included it is 0 to 9 and 10.
int TExStringGrid::SaveStartCol() const { return SaveFixedCells || SaveFixedCols ? 0 : FixedCols(); }
int TExStringGrid::SaveStartRow() const { return SaveFixedCells || SaveFixedRows ? 0 : FixedRows(); }

int TExStringGrid::SaveEndCol() const
{
    return SaveFixedCells || SaveFixedCols ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
}

int TExStringGrid::SaveEndRow() const
{
    return SaveFixedCells || SaveFixedRows ? RowCount() - 1 : RowCount() - FFixedFooters - 1;
}

int TExStringGrid::SaveColCount() const
{
    return SaveFixedCells || SaveFixedCols ? ColCount() : ColCount() - FixedCols() - FFixedRightCols;
}

int TExStringGrid::SaveRowCount() const
{
    return SaveFixedCells || SaveFixedRows ? RowCount() : RowCount() - FixedRows() - FFixedFooters;
}

// Finds the smallest rectangle around the non-empty cells, in display positions; the column is
// mapped to its real index only to read the text.
TGridRect TExStringGrid::UsedCells()
{
    TGridRect r{-1, -1, -1, -1};
    for (int row = 0; row < RowCount(); ++row) {
        for (int c = 0; c < ColCount(); ++c) {
            if (GetCellEx(RemapColToReal(c), row).isEmpty())
                continue;
            if (r.Left < 0) {
                r = TGridRect{c, row, c, row};
            } else {
                r.Left = std::min(r.Left, c);
                r.Right = std::max(r.Right, c);
                // Rows are visited in ascending order, so the current row is always the lowest so
                // far and Top keeps the row of the first hit.
                r.Bottom = row;
            }
        }
    }
    // An empty grid gives the single cell 0, 0, the same result as a grid where only that cell is
    // filled.
    return r.Left < 0 ? TGridRect{0, 0, 0, 0} : r;
}

void TExStringGrid::ScreenToCell(TPoint P, int& ACol, int& ARow)
{
    const TPoint c = ScreenToClient(P);
    MouseToCell(c.X, c.Y, ACol, ARow);
}
