/*
 * Runs a scrollable grid of cells: column widths and row heights become a pixel layout, and that
 * layout serves painting, hit testing, scrolling, selection and in-place editing. Cell contents
 * are left to steps such as DrawCell, GetEditText and SetEditText, whose versions here do nothing
 * or give neutral values. Most work starts from CalcDrawInfo, which places the fixed cells and
 * then the cells from FTopLeft on, and ends in an invalidation that Paint answers later. A change
 * of size, count or line width has to pass through ExtentsChanged, or the cached totals, the
 * layout and the scroll bars go stale. FCurrent and FAnchor are the two corners of the selection,
 * and FGridState carries a mouse drag from MouseDown through MouseMove and the scroll timer to
 * MouseUp.
 */
#include "platform/grids/Grids.h"

#include "platform/controls/FocusPart.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/Timers.h"
#include "platform/core/MathUtils.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
// The messages that InvalidOp raises as EInvalidGridOperation.
const QString kIndexOutOfRange = QStringLiteral("Grid index out of range");
const QString kFixedRowTooBig = QStringLiteral("Fixed row count must be less than row count");
const QString kFixedColTooBig = QStringLiteral("Fixed column count must be less than column count");
const QString kTooLarge = QStringLiteral("Grid too large for operation");

// Counts above this would make the size tables unreasonably large.
constexpr int kMaxCount = 1 << 24;
// The auto-scroll timer of a selection or move drag, and its interval.
constexpr unsigned kScrollTimer = 1;
// In milliseconds, so a held drag scrolls about 16 cells a second (1000 / 60).
constexpr unsigned kScrollInterval = 60;
// The pointer counts as on a line within this many pixels.
constexpr int kSizingRange = 7;

// Marked noreturn, so a setter can use it as a guard and go on below with a value known to be
// good.
[[noreturn]] void InvalidOp(const QString& msg) { throw EInvalidGridOperation(msg); }

// Stores a property's new value; true when it differs from the old one.
template <class T> bool Change(T& field, T v) {
    // The false answer lets a setter skip the repaint, or the costlier window recreation, when the
    // value is the one already held.
    if (field == v) return false;
    field = v;
    return true;
}

// A cell index that follows a column or row moved from `from` to `to`.
void MoveAdjust(int& pos, int from, int to) {
    // Moving 2 to 5 turns index 2 into 5 and 3, 4, 5 into 2, 3, 4; moving 5 to 2 turns 5 into 2
    // and 2, 3, 4 into 3, 4, 5. Indexes outside the moved span stay as they are.
    if (pos == from) pos = to;
    else if (pos > from && pos <= to) --pos;
    else if (pos < from && pos >= to) ++pos;
}

// `to` is the entry's index in the finished list, which is why the erase comes before the insert.
// With a b c d, moving 0 to 2 leaves b c d and then b c a d. An index outside the list changes
// nothing.
template <class T> void MoveEntry(std::vector<T>& v, int from, int to) {
    if (from < 0 || to < 0 || from >= int(v.size()) || to >= int(v.size())) return;
    T item = v[from];
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, item);
}
}  // namespace

// Sorts the two corners, so the anchor may lie on any side of the current cell: (5,2) and (3,7)
// give left 3, top 2, right 5, bottom 7.
TGridRect GridRect(TGridCoord a, TGridCoord b) {
    return TGridRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// Right and Bottom belong to the block, unlike the edges of a pixel rectangle; a single cell has
// Left equal to Right and Top equal to Bottom.
bool PointInGridRect(int Col, int Row, const TGridRect& r) {
    return Col >= r.Left && Col <= r.Right && Row >= r.Top && Row <= r.Bottom;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    // Click comes from the grid's own mouse handling, not from the release.
    ControlStyle = csCaptureMouse | csOpaque | csDoubleClicks;
    SetTabStop(true);
    SetColor(clWindow);
    // The grid's wheel steps take every notch, so a part of a notch is the
    // grid's too from the first turn on.
    FWheelTaken = true;
    // The three tables get the length of the counts before SetBounds, so that a layout started by
    // the new size finds an entry for each column and row.
    FColWidths.assign(FColCount, FDefaultColWidth);
    FRowHeights.assign(FRowCount, FDefaultRowHeight);
    FTabStops.assign(FColCount, true);
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() {
    // A grid destroyed in the middle of a drag may still have its scroll timer running; without a
    // window handle there is no timer to stop.
    if (HandleAllocated()) KillTimer(this, kScrollTimer);
    // The editor is freed later, with the grid's other components.
    if (FInplaceEdit) FInplaceEdit->SetGrid(nullptr);
    FInplaceEdit = nullptr;
}

// The bar and edge styles are read from the grid's state only while the window is being made. That
// is why SetScrollBars and SetBorderStyle recreate the window instead of just repainting it.
void TCustomGrid::CreateParams(TCreateParams& P) {
    TCustomControl::CreateParams(P);
    P.Style |= WS_TABSTOP;
    if (VertScrollBarVisible()) P.Style |= WS_VSCROLL;
    if (HorzScrollBarVisible()) P.Style |= WS_HSCROLL;
    if (FBorderStyle == bsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
}

// ---------------------------------------------------------------------------
// Counts and sizes
// ---------------------------------------------------------------------------

void TCustomGrid::CheckIndex(int i, int count) const {
    // Valid indexes are 0 to count - 1; anything else raises, so the table accesses after this
    // call stay in range.
    if (i < 0 || i >= count) InvalidOp(kIndexOutOfRange);
}

// A count below 1 becomes 1, since the grid keeps at least one column; one above kMaxCount raises
// before anything has changed.
void TCustomGrid::SetColCount(int v) {
    if (v < 1) v = 1;
    if (v > kMaxCount) InvalidOp(kTooLarge);
    if (v == FColCount) return;
    // Fixed columns must stay fewer than the columns, so they are cut while the old count still
    // stands and passes the check in SetFixedCols. Going from 5 columns with 3 fixed to 2 columns
    // first leaves 1 fixed. This also puts the current cell back at the first scrollable one.
    if (v <= FFixedCols) SetFixedCols(v - 1);
    ChangeSize(v, FRowCount);
}

void TCustomGrid::SetRowCount(int v) {
    if (v < 1) v = 1;
    if (v > kMaxCount) InvalidOp(kTooLarge);
    if (v == FRowCount) return;
    // As for columns: 4 rows with 2 fixed, set to 1 row, first become 0 fixed rows.
    if (v <= FFixedRows) SetFixedRows(v - 1);
    ChangeSize(FColCount, v);
}

// Zero is allowed, and at least one column must remain scrollable. A real change also resets the
// scroll position and the selection.
void TCustomGrid::SetFixedCols(int v) {
    if (v < 0) InvalidOp(kIndexOutOfRange);
    if (v >= FColCount) InvalidOp(kFixedColTooBig);
    if (v == FFixedCols) return;
    FFixedCols = v;
    RestartAtFirstScrollableCell();
}

void TCustomGrid::SetFixedRows(int v) {
    if (v < 0) InvalidOp(kIndexOutOfRange);
    if (v >= FRowCount) InvalidOp(kFixedRowTooBig);
    if (v == FFixedRows) return;
    FFixedRows = v;
    RestartAtFirstScrollableCell();
}

// Once a fixed count has changed, the old positions could lie among the fixed cells, so the view,
// the current cell and the anchor all start over at the first cell that scrolls. The cached layout
// needs no reset here, because its key holds the fixed counts and the top-left cell.
void TCustomGrid::RestartAtFirstScrollableCell() {
    FTopLeft = TGridCoord{FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FCurrent;
    // In row selection the anchor stands in the last column, so that Selection spans the row.
    if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
    InvalidateGrid();
    UpdateEdit();
}

namespace {
// The sum of the shown sizes (hidden ones are negative), each with its line;
// from entry From on when Sum already holds the sum of the ones before.
int AddExtents(const std::vector<int>& sizes, int lineWidth, std::size_t From = 0, int Sum = 0) {
    // Sizes 64, -1 and 20 with a line of 1 give 65 + 21 = 86: the hidden entry adds neither itself
    // nor a line, while a size of 0 would still add its line.
    for (std::size_t i = From; i < sizes.size(); ++i)
        if (sizes[i] >= 0) Sum = AddPixels(Sum, AddPixels(sizes[i], lineWidth));
    return Sum;
}
}  // namespace

// Takes both counts as already checked by the caller. The size tables are resized first, then the
// counts, and only then are the stored cell positions pulled back inside, since the layout steps
// that follow index by them.
void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
    const int oldCols = FColCount, oldRows = FRowCount;
    const std::size_t oldWidths = FColWidths.size(), oldHeights = FRowHeights.size();
    // Compared with the table lengths and not with the old counts: ShiftRows and RowSetDone arrive
    // with the heights already in place, and for them nothing is to be resized or summed here.
    const bool colsChange = std::size_t(NewColCount) != oldWidths;
    const bool rowsChange = std::size_t(NewRowCount) != oldHeights;
    FColWidths.resize(NewColCount, FDefaultColWidth);
    FRowHeights.resize(NewRowCount, FDefaultRowHeight);
    FTabStops.resize(NewColCount, true);
    // Lines added at the end extend a known total instead of making it be
    // summed again over every line: a grid filled by a reader that grows it
    // a step at a time would otherwise pay for all its rows at each step.
    const bool widthKept = colsChange && FWidthValid && FColWidths.size() > oldWidths;
    const bool heightKept = rowsChange && FHeightValid && FRowHeights.size() > oldHeights;
    // Three columns of 64 with a line of 1 have a known total of 195; a fourth adds 65 and gives
    // 260 without touching the first three. The total stays marked valid.
    if (widthKept) FGridWidthCache = AddExtents(FColWidths, FGridLineWidth, oldWidths, FGridWidthCache);
    if (heightKept) FGridHeightCache = AddExtents(FRowHeights, FGridLineWidth, oldHeights, FGridHeightCache);
    // Needed even when both flags are false: the layout cache has to go and the scroll bars have
    // to be judged against the new totals.
    ExtentsChanged(colsChange && !widthKept, rowsChange && !heightKept);
    FColCount = NewColCount;
    FRowCount = NewRowCount;
    // Keep the current cell, the anchor and the scroll position inside.
    auto clampCoord = [&](TGridCoord& c, int minX, int minY) {
        // The inner minimum keeps the lower bound from passing the upper one, which std::clamp
        // does not allow.
        c.X = std::clamp(c.X, std::min(minX, FColCount - 1), FColCount - 1);
        c.Y = std::clamp(c.Y, std::min(minY, FRowCount - 1), FRowCount - 1);
    };
    const TGridCoord oldCurrent = FCurrent;
    // The current cell and the anchor are only kept inside the counts: row 9 in a grid cut to 5
    // rows becomes row 4. Positions outside the grid, which SetSelection accepts, come back in
    // here too.
    clampCoord(FCurrent, 0, 0);
    clampCoord(FAnchor, 0, 0);
    if (FOptions & goRowSelect) {
        // Restores the shape of a row selection, current cell at the first scrollable column and
        // anchor at the last, for the new column count.
        FCurrent.X = std::min(FFixedCols, FColCount - 1);
        FAnchor.X = FColCount - 1;
    }
    clampCoord(FTopLeft, FFixedCols, FFixedRows);
    // Only possible now that tables and counts agree again; the call inside UpdateScrollRange
    // skipped this step while they differed.
    KeepTopLeftInReach();
    if (FInplaceEdit && !(FCurrent == oldCurrent)) {
        // As any move of the current cell: the typed text goes back to the
        // cell it was typed for, and the editor closes unless it always shows.
        if (FOptions & goAlwaysShowEditor) {
            // FInplaceCol and FInplaceRow still name the old cell, so the text is stored there.
            // InvalidateEditor then forgets that cell, which makes UpdateEdit load the new one
            // without storing the text a second time.
            UpdateText();
            InvalidateEditor();
        } else {
            HideEditor();
        }
    }
    // The hook gets the old counts and can read the new ones from the grid, which is complete
    // again by now.
    SizeChanged(oldCols, oldRows);
    InvalidateGrid();
}

// An index outside the table gives the default width instead of raising, so layout code may ask
// freely; the setter is strict.
int TCustomGrid::ColWidths(int i) const {
    return i >= 0 && i < int(FColWidths.size()) ? FColWidths[i] : FDefaultColWidth;
}

int TCustomGrid::RowHeights(int i) const {
    return i >= 0 && i < int(FRowHeights.size()) ? FRowHeights[i] : FDefaultRowHeight;
}

// A negative width hides the column together with its line; a width of 0 leaves just the line.
void TCustomGrid::SetColWidths(int i, int v) {
    CheckIndex(i, FColCount);
    if (FColWidths[i] == v) return;
    FColWidths[i] = v;
    // Must come before ColWidthsChanged: that step asks for the current cell's rectangle, and the
    // layout cache would still answer with the old widths.
    ExtentsChanged(true, false);
    ColWidthsChanged();
}

// Works as SetColWidths does, with a negative height hiding the row.
void TCustomGrid::SetRowHeights(int i, int v) {
    CheckIndex(i, FRowCount);
    if (FRowHeights[i] == v) return;
    FRowHeights[i] = v;
    ExtentsChanged(false, true);
    RowHeightsChanged();
}

// Overwrites the width of each column, including those set one by one and those hidden by a
// negative width. This happens even if the default itself stays the same, so it also serves to
// reset the widths.
void TCustomGrid::SetDefaultColWidth(int v) {
    FDefaultColWidth = v;
    std::fill(FColWidths.begin(), FColWidths.end(), v);
    ExtentsChanged(true, false);
    ColWidthsChanged();
    InvalidateGrid();
}

// Resets each row's height in the same way, hidden rows included.
void TCustomGrid::SetDefaultRowHeight(int v) {
    FDefaultRowHeight = v;
    std::fill(FRowHeights.begin(), FRowHeights.end(), v);
    ExtentsChanged(false, true);
    RowHeightsChanged();
    InvalidateGrid();
}

// Each shown column and row carries one line, so both totals move: ten columns of 64 grow from 650
// to 660 when the line goes from 1 to 2. Negative values count as 0.
void TCustomGrid::SetGridLineWidth(int v) {
    if (v < 0) v = 0;
    if (v == FGridLineWidth) return;
    FGridLineWidth = v;
    ExtentsChanged();
    InvalidateGrid();
    UpdateEdit();
}

// The flags say which totals must be summed again, and the sums themselves wait until GridWidth or
// GridHeight is asked. The layout has to be dropped by hand because its key holds counts, line
// width and scroll position but no single column or row size.
void TCustomGrid::ExtentsChanged(bool Cols, bool Rows) {
    if (Cols) FWidthValid = false;
    if (Rows) FHeightValid = false;
    FDrawInfoValid = false;
    UpdateScrollRange();
}


// Summed on first use after a change and kept from then on. The total includes the line after the
// last column, which ScrollBarNeed takes off again.
int TCustomGrid::GridWidth() const {
    if (!FWidthValid) {
        FGridWidthCache = AddExtents(FColWidths, FGridLineWidth);
        FWidthValid = true;
    }
    return FGridWidthCache;
}

int TCustomGrid::GridHeight() const {
    if (!FHeightValid) {
        FGridHeightCache = AddExtents(FRowHeights, FGridLineWidth);
        FHeightValid = true;
    }
    return FGridHeightCache;
}

// A column the table does not know counts as a tab stop.
bool TCustomGrid::TabStops(int i) const { return i >= 0 && i < int(FTabStops.size()) ? FTabStops[i] : true; }

void TCustomGrid::SetTabStops(int i, bool v) {
    CheckIndex(i, FColCount);
    FTabStops[i] = v;
}

// Runs after the layout has been dropped, so the editor moves to where its cell now lies.
void TCustomGrid::ColWidthsChanged() {
    ClampTopLeft();
    UpdateEdit();
    InvalidateGrid();
}

void TCustomGrid::RowHeightsChanged() {
    ClampTopLeft();
    UpdateEdit();
    InvalidateGrid();
}

void TCustomGrid::SizeChanged(int, int) {}

// Scales by M / D, so a width of 64 at 3 / 2 becomes 96. The defaults are scaled as well, so that
// columns and rows added later match the present ones. Hidden entries and those of size 0 keep
// their value. A D of 0 is ignored, as there is no ratio to apply.
void TCustomGrid::ChangeScale(int M, int D) {
    if (M == D || D == 0) return;
    FDefaultColWidth = MulDiv(FDefaultColWidth, M, D);
    FDefaultRowHeight = MulDiv(FDefaultRowHeight, M, D);
    for (int& w : FColWidths)
        if (w > 0) w = MulDiv(w, M, D);
    for (int& h : FRowHeights)
        if (h > 0) h = MulDiv(h, M, D);
    ExtentsChanged();
    ColWidthsChanged();
    RowHeightsChanged();
}

// ---------------------------------------------------------------------------
// Looks
// ---------------------------------------------------------------------------

void TCustomGrid::SetOptions(TGridOptions v) {
    if (v == FOptions) return;
    // Row selection shows no editor.
    if (v & goRowSelect) v &= ~goAlwaysShowEditor;
    FOptions = v;
    // Only the class library's step: no editor update after it, which would
    // ask a descendant's CanEditShow from inside a cell selection.
    if (!FEditorMode) {
        if (v & goAlwaysShowEditor) ShowEditor();
        else HideEditor();
    }
    // Gives the selection its row shape by moving to the cell that is already current. Show is
    // false, so the view does not scroll, and SelectCell may still turn the move down.
    if (v & goRowSelect) MoveCurrent(Col(), Row(), true, false);
    InvalidateGrid();
}

// The bars belong to the window's styles, so a repaint alone would not bring them up or take them
// away.
void TCustomGrid::SetScrollBars(TScrollStyle v) {
    if (Change(FScrollBars, v)) {
        RecreateWnd();
        InvalidateGrid();
    }
}

void TCustomGrid::SetBorderStyle(TBorderStyle v) {
    // Two borders exist here: any value other than bsNone is taken as bsSingle.
    if (v != bsNone) v = bsSingle;
    if (Change(FBorderStyle, v)) {
        RecreateWnd();
        InvalidateGrid();
    }
}

void TCustomGrid::SetFixedColor(TColor v) {
    if (Change(FFixedColor, v)) InvalidateGrid();
}

void TCustomGrid::SetDefaultDrawing(bool v) {
    if (Change(FDefaultDrawing, v)) InvalidateGrid();
}

void TCustomGrid::SetDrawingStyle(TGridDrawingStyle v) {
    if (Change(FDrawingStyle, v)) InvalidateGrid();
}

void TCustomGrid::SetGradientStartColor(TColor v) {
    if (Change(FGradientStartColor, v)) InvalidateGrid();
}

void TCustomGrid::SetGradientEndColor(TColor v) {
    if (Change(FGradientEndColor, v)) InvalidateGrid();
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

void TCustomGrid::ScrollBarNeed(bool& vert, bool& horz) const {
    // Tells which bars the contents call for. A direction that FScrollBars does not permit stays
    // false however large the grid is.
    const bool canV = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const bool canH = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    // Measured from the control's outer size less its border. The client rectangle would not do,
    // since it already depends on the bars being decided here.
    int w = Width() - 2 * BorderSize(), h = Height() - 2 * BorderSize();
    // The last grid line may be cut off without hiding a cell.
    const int gw = GridWidth() - FGridLineWidth, gh = GridHeight() - FGridLineWidth;
    vert = horz = false;
    // A bar that appears takes room from the other direction: ask twice.
    for (int pass = 0; pass < 2; ++pass) {
        // With room 200 by 100, contents 190 by 120 and bars of 17: the first pass finds 190 fits
        // and 120 does not, so the vertical bar comes; the second finds 190 over 183 and adds the
        // horizontal bar. A bar that is always shown takes its room even when it is not needed.
        horz = canH && gw > w - (vert || FAlwaysVert ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        vert = canV && gh > h - (horz || FAlwaysHorz ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    }
}

// Reports need alone; a bar kept up by SetAlwaysShownBars over contents that fit gives false here.
bool TCustomGrid::VertScrollBarVisible() const {
    bool v, h;
    ScrollBarNeed(v, h);
    return v;
}

bool TCustomGrid::HorzScrollBarVisible() const {
    bool v, h;
    ScrollBarNeed(v, h);
    return h;
}

void TCustomGrid::WMNCCalcSize(TMessage& M) {
    if (M.LParam) {
        auto& r = *reinterpret_cast<TRect*>(M.LParam);
        const int b = BorderSize();
        // The border comes off before the base class takes its own share. The maximum keeps a
        // control narrower than two borders from getting a negative size: with a border of 2 and a
        // width of 2, left and right both become 2.
        r = Rect(r.Left + b, r.Top + b, std::max(r.Left + b, r.Right - b), std::max(r.Top + b, r.Bottom - b));
    }
    TCustomControl::WMNCCalcSize(M);
}

// WParam carries the paint target. The sunken edge goes around the whole control in the band that
// WMNCCalcSize set aside, and without a target or a border only the base class paints.
void TCustomGrid::WMNCPaint(TMessage& M) {
    if (M.WParam && BorderSize() > 0) {
        TCanvas c;
        reinterpret_cast<const TPaintTarget*>(M.WParam)->AttachCanvas(c);
        TRect edge = Rect(0, 0, Width(), Height());
        c.DrawEdge(edge, EDGE_SUNKEN, BF_RECT);
    }
    TCustomControl::WMNCPaint(M);
}

namespace {
// The class library's scroll-bar scale for the grid: positions 0..127.
constexpr int kScrollScale = 127;
}  // namespace

// Decides again which bars are shown, then brings the scroll position and the thumbs in line with
// the result.
void TCustomGrid::UpdateScrollRange() {
    bool v, h;
    ScrollBarNeed(v, h);
    TWinScrollBars* s = ScrollBarsState();
    bool changed = false;
    for (auto [which, need] : {std::pair{int(SB_VERT), v}, std::pair{int(SB_HORZ), h}}) {
        TWinScrollBars::TBar& b = s->Bar(which);
        const bool always = which == SB_VERT ? FAlwaysVert : FAlwaysHorz;
        // Only a bar that appears or disappears changes the client area, so only that is
        // remembered for the recalculation below.
        changed |= b.Shown != (need || always);
        b.Shown = need || always;
        // An always-shown bar stays in place when everything fits and is disabled instead of
        // hidden.
        if (always) b.Disabled = need ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        b.Min = 0;
        // The range is the same for any number of cells; UpdateScrollPos and ScrollBy convert
        // between it and cell indexes.
        b.Max = kScrollScale;
        b.Page = 0;
        b.NoScrollDisabled = false;
    }
    // Done before the top-left cell is checked, because how far the grid can scroll depends on the
    // client size that the bars have just changed.
    if (changed) RecalcNCArea();
    // While the counts change (ChangeSize) the sizes run ahead of them: the
    // change keeps the top-left cell in reach itself when it is done.
    if (std::size_t(FColCount) == FColWidths.size() && std::size_t(FRowCount) == FRowHeights.size())
        KeepTopLeftInReach();
    // Needed even when the top-left cell stayed where it was: its place on the scale shifts when
    // the farthest position does.
    UpdateScrollPos();
}

// Pulls the view back when it stands farther than needed to show the last cell. With 50 equal rows
// and room for 10 the farthest top row is 40, so 45 becomes 40 while 30 stays. MoveTopLeft does
// nothing if the position is already right.
void TCustomGrid::KeepTopLeftInReach() {
    if (FColCount <= 0 || FRowCount <= 0) return;
    TGridDrawInfo D;
    CalcDrawInfo(D);
    const TGridCoord maxTl = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, D);
    const int left = std::min(FTopLeft.X, std::max(maxTl.X, std::min(FFixedCols, FColCount - 1)));
    const int top = std::min(FTopLeft.Y, std::max(maxTl.Y, std::min(FFixedRows, FRowCount - 1)));
    MoveTopLeft(left, top);
}

// A forced bar takes room from the cells, so the need for the other bar has to be worked out again
// as well.
void TCustomGrid::SetAlwaysShownBars(bool Vert, bool Horz) {
    if (Vert == FAlwaysVert && Horz == FAlwaysHorz) return;
    FAlwaysVert = Vert;
    FAlwaysHorz = Horz;
    ExtentsChanged();
    InvalidateGrid();
}

// Puts the thumbs where FTopLeft stands between the first scrollable cell and the farthest
// top-left cell.
void TCustomGrid::UpdateScrollPos() {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    const TGridCoord maxTl = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, D);
    // With 1 fixed row and a farthest top row of 255, top row 3 gives 2 * 127 / 254 = 1. In a long
    // grid several rows therefore share one position. When there is nowhere to scroll the result
    // is 0.
    auto scaled = [](int at, int fixed, int max) {
        return max > fixed ? std::clamp(MulDiv(at - fixed, kScrollScale, max - fixed), 0, kScrollScale) : 0;
    };
    TWinScrollBars* s = ScrollBarsState();
    const int vp = scaled(FTopLeft.Y, FFixedRows, maxTl.Y), hp = scaled(FTopLeft.X, FFixedCols, maxTl.X);
    if (s->Bar(SB_VERT).Pos != vp) SetScrollPos(this, SB_VERT, vp, true);
    if (s->Bar(SB_HORZ).Pos != hp) SetScrollPos(this, SB_HORZ, hp, true);
}

// A negative result means the column or row is hidden; callers must leave out its grid line too.
int TCustomGrid::Extent(bool horz, int i) const { return horz ? ColWidths(i) : RowHeights(i); }

// Lays out one direction: the fixed cells from pixel 0, then the cells from firstCell until the
// extent is used up. The results hold for these sizes and this scroll position only.
void TCustomGrid::CalcAxis(TGridAxisDrawInfo& A, int fixedCount, int firstCell, int cellCount, bool horz,
                           int extent) const {
    A.EffectiveLineWidth = FGridLineWidth;
    A.GridExtent = extent;
    A.FixedCellCount = fixedCount;
    A.FirstGridCell = firstCell;
    A.GridCellCount = cellCount;
    int pos = 0;
    for (int i = 0; i < fixedCount && i < cellCount; ++i) {
        const int e = Extent(horz, i);
        if (e >= 0) pos = AddPixels(pos, AddPixels(e, FGridLineWidth));
    }
    // When the fixed cells alone fill the extent, the three boundaries end there and the loop
    // below does not run, so no scrollable cell counts as visible.
    A.FixedBoundary = std::min(pos, extent);
    A.FullVisBoundary = A.FixedBoundary;
    A.GridBoundary = A.FixedBoundary;
    // Starting one before the first cell makes "last - first + 1" come out as 0 when nothing fits.
    A.LastFullVisibleCell = firstCell - 1;
    A.LastVisibleCell = firstCell - 1;
    // Take one fixed cell of 20, others of 50, a line of 1 and an extent of 150. The fixed
    // boundary is 21, cell 1 ends at 72 and cell 2 at 123, both whole. Cell 3 would need 173, so
    // it is the last visible but not a whole one: FullVisBoundary is 123 and GridBoundary is cut
    // to 150.
    for (int i = firstCell; i < cellCount && pos < extent; ++i) {
        const int e = Extent(horz, i);
        A.LastVisibleCell = i;
        if (e < 0) {
            // A hidden cell takes no room and no line.
            if (A.LastFullVisibleCell == i - 1) A.LastFullVisibleCell = i;
            continue;
        }
        // A cell is whole when its own pixels fit, even if the line after it is cut off. The
        // second test keeps the whole cells an unbroken run from the first.
        if (AddPixels(pos, e) <= extent && A.LastFullVisibleCell == i - 1) {
            A.LastFullVisibleCell = i;
            A.FullVisBoundary = std::min(AddPixels(pos, AddPixels(e, FGridLineWidth)), extent);
        }
        pos = AddPixels(pos, AddPixels(e, FGridLineWidth));
        A.GridBoundary = std::min(pos, extent);
    }
}

// Gives the layout for the present client size and scroll position, computing it only when
// something in the key has changed or ExtentsChanged has dropped it.
void TCustomGrid::CalcDrawInfo(TGridDrawInfo& D) const {
    // Keyed by the client's size, not the control's: a scroll bar that
    // comes or goes takes room from the client at the same control size.
    const TRect cr = ClientRect();
    const TLayoutKey key{cr.Width(), cr.Height(), FTopLeft.X, FTopLeft.Y, FColCount, FRowCount, FFixedCols,
                         FFixedRows, FGridLineWidth, int(FScrollBars), int(FBorderStyle)};
    if (!FDrawInfoValid || !(key == FDrawInfoKey)) {
        CalcDrawInfoNow(FDrawInfoCache);
        FDrawInfoKey = key;
        FDrawInfoValid = true;
    }
    // The caller gets a copy, so its layout stays that of the moment it asked, even if it scrolls
    // the grid afterwards.
    D = FDrawInfoCache;
}

void TCustomGrid::CalcDrawInfoNow(TGridDrawInfo& D) const {
    const TRect cr = ClientRect();
    CalcAxis(D.Horz, FFixedCols, FTopLeft.X, FColCount, true, cr.Width());
    CalcAxis(D.Vert, FFixedRows, FTopLeft.Y, FRowCount, false, cr.Height());
}

// The layout as if the grid stood at its first scrollable cell. It neither reads nor fills the
// cache, which belongs to the real scroll position.
void TCustomGrid::CalcFixedInfo(TGridDrawInfo& D) const {
    const TRect cr = ClientRect();
    CalcAxis(D.Horz, FFixedCols, FFixedCols, FColCount, true, cr.Width());
    CalcAxis(D.Vert, FFixedRows, FFixedRows, FRowCount, false, cr.Height());
}

// Counts whole columns only, together with hidden ones lying among them; 0 when not even the first
// one fits.
int TCustomGrid::VisibleColCount() const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    return std::max(0, D.Horz.LastFullVisibleCell - FTopLeft.X + 1);
}

int TCustomGrid::VisibleRowCount() const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    return std::max(0, D.Vert.LastFullVisibleCell - FTopLeft.Y + 1);
}

// The left (top) pixel of a cell that is in view, or -1.
int TCustomGrid::LinePos(const TGridAxisDrawInfo& A, bool horz, int line) const {
    // A hidden cell inside the view still gets a position, namely where the next shown cell
    // begins; callers learn from its size that it has no width.
    if (line < 0 || line >= A.GridCellCount) return -1;
    int pos = 0;
    // Fixed cells are measured from pixel 0 and do not depend on the scroll position, while the
    // others start at FixedBoundary with FirstGridCell.
    if (line < A.FixedCellCount) {
        for (int i = 0; i < line; ++i) {
            const int e = Extent(horz, i);
            if (e >= 0) pos = AddPixels(pos, AddPixels(e, A.EffectiveLineWidth));
        }
        return pos < A.GridExtent ? pos : -1;
    }
    if (line < A.FirstGridCell || line > A.LastVisibleCell) return -1;
    pos = A.FixedBoundary;
    for (int i = A.FirstGridCell; i < line; ++i) {
        const int e = Extent(horz, i);
        if (e >= 0) pos = AddPixels(pos, AddPixels(e, A.EffectiveLineWidth));
    }
    return pos < A.GridExtent ? pos : -1;
}

// Leaves out the grid line, and is not cut at the client's edge, so a partly visible cell reaches
// past it. A cell scrolled out of view gives an empty rectangle, which callers use as the sign for
// that.
TRect TCustomGrid::CellRect(int ACol, int ARow) const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    const int x = LinePos(D.Horz, true, ACol);
    const int y = LinePos(D.Vert, false, ARow);
    if (x < 0 || y < 0) return TRect();
    return Rect(x, y, AddPixels(x, std::max(0, ColWidths(ACol))), AddPixels(y, std::max(0, RowHeights(ARow))));
}

// The line after a cell belongs to that cell: one that starts at 21 and is 50 wide with a line of
// 1 takes pixels 21 to 71. Hidden cells are passed over, and a point beyond the last cell or
// outside the extent gives -1.
int TCustomGrid::CoordFromPoint(const TGridAxisDrawInfo& A, bool horz, int pos) const {
    if (pos < 0 || pos >= A.GridExtent) return -1;
    int start = 0;
    if (pos < A.FixedBoundary) {
        for (int i = 0; i < A.FixedCellCount; ++i) {
            const int e = Extent(horz, i);
            if (e < 0) continue;
            const int next = AddPixels(start, AddPixels(e, A.EffectiveLineWidth));
            if (pos < next) return i;
            start = next;
        }
        return -1;
    }
    start = A.FixedBoundary;
    for (int i = A.FirstGridCell; i < A.GridCellCount; ++i) {
        const int e = Extent(horz, i);
        if (e < 0) continue;
        const int next = AddPixels(start, AddPixels(e, A.EffectiveLineWidth));
        if (pos < next) return i;
        start = next;
        if (start >= A.GridExtent) break;
    }
    return -1;
}

// The two directions are looked up separately, so one may be -1 while the other is valid. Drag
// code relies on this when the pointer leaves the cells on one side.
TGridCoord TCustomGrid::CalcCoordFromPoint(int X, int Y, const TGridDrawInfo& D) const {
    return TGridCoord{CoordFromPoint(D.Horz, true, X), CoordFromPoint(D.Vert, false, Y)};
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    TGridCoord c = CalcCoordFromPoint(X, Y, D);
    // Here a miss in one direction makes both -1, so a caller gets either a whole cell or none.
    if (c.X < 0) c.Y = -1;
    else if (c.Y < 0) c.X = -1;
    return c;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    const TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

// The smallest top-left cell from which `coord` is shown whole at the
// bottom-right (or the cell itself when it is wider than the room).
TGridCoord TCustomGrid::CalcMaxTopLeft(TGridCoord coord, const TGridDrawInfo& D) const {
    // Walks back from the target and spends the room. With 129 pixels, cells of 50 and a line of
    // 1, cell 9 takes 50 and cell 8 takes 51; cell 7 needs 51 but only 28 are left, so the answer
    // is 8. The target's own line is not counted, as it may be cut off.
    auto axis = [this](const TGridAxisDrawInfo& A, bool horz, int cell) {
        int room = A.GridExtent - A.FixedBoundary;
        int result = cell;
        int i = cell;
        while (i >= A.FixedCellCount) {
            const int e = Extent(horz, i);
            const int need = e < 0 ? 0 : e + (i == cell ? 0 : A.EffectiveLineWidth);
            if (need > room) break;
            room -= need;
            result = i;
            --i;
        }
        // A target among the fixed cells skips the loop and ends up at the first scrollable cell.
        return std::max(result, A.FixedCellCount);
    };
    return TGridCoord{axis(D.Horz, true, coord.X), axis(D.Vert, false, coord.Y)};
}

// ---------------------------------------------------------------------------
// Current cell, selection and scrolling
// ---------------------------------------------------------------------------

TGridRect TCustomGrid::Selection() const { return GridRect(FCurrent, FAnchor); }

void TCustomGrid::SetSelection(const TGridRect& v) {
    // Any rectangle is taken, also one outside the grid: selecting the cell
    // (ColCount, RowCount) is how a descendant shows no selection at all.
    const TGridRect oldSel = Selection();
    // The anchor takes the top-left corner and the current cell the bottom-right one. SelectCell
    // is not asked, the view does not scroll and the editor is not moved.
    FAnchor = TGridCoord{v.Left, v.Top};
    FCurrent = TGridCoord{v.Right, v.Bottom};
    SelectionMoved(oldSel);
}

// Call it after the change with the selection from before: cells that have left the selection need
// a repaint as much as those that have joined it.
void TCustomGrid::SelectionMoved(const TGridRect& OldSel) {
    InvalidateGridRect(OldSel);
    InvalidateGridRect(Selection());
}

// The row is passed on as it stands, so it must lie inside the grid; after a SetSelection outside
// it, MoveCurrent raises.
void TCustomGrid::SetCol(int v) {
    if (v != FCurrent.X) FocusCell(v, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int v) {
    if (v != FCurrent.Y) FocusCell(FCurrent.X, v, true);
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
    MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

// The editor is brought to the new cell before Click runs, so a click handler finds both in place.
// Click also runs when SelectCell has refused the move, since MoveCurrent does not report that.
void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
    MoveCurrent(ACol, ARow, MoveAnchor, true);
    UpdateEdit();
    Click();
}

// The common step behind each ordinary move of the current cell. It raises for a cell outside the
// grid and leaves all state alone when SelectCell says no.
void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) InvalidOp(kIndexOutOfRange);
    if (!SelectCell(ACol, ARow)) return;
    const TGridRect oldSel = Selection();
    const TGridCoord oldCurrent = FCurrent;
    FCurrent = TGridCoord{ACol, ARow};
    // The editor still remembers the cell it was opened for, so its text is stored there although
    // FCurrent has already moved on.
    if (!(FOptions & goAlwaysShowEditor)) HideEditor();
    // Without goRangeSelect the anchor follows each move, which keeps the selection at one cell,
    // or at one row in row selection.
    if (MoveAnchor || !(FOptions & goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
    }
    // Whatever column was asked for, a row selection has its current cell in the first scrollable
    // column, opposite the anchor in the last.
    if (FOptions & goRowSelect) FCurrent.X = std::min(FFixedCols, FColCount - 1);
    // Scrolls before the repaint requests below, since those turn cells into pixels with the
    // scroll position of the moment.
    if (Show) ClampInView(FCurrent);
    SelectionMoved(oldSel);
    InvalidateCell(oldCurrent.X, oldCurrent.Y);
    InvalidateCell(ACol, ARow);
}

// Stretches the selection to a new corner while the current cell stays, and without asking
// SelectCell. If ranges are not allowed it becomes an ordinary move.
void TCustomGrid::MoveAnchor(TGridCoord NewAnchor) {
    if (!(FOptions & goRangeSelect)) {
        MoveCurrent(NewAnchor.X, NewAnchor.Y, true, true);
        return;
    }
    const TGridRect oldSel = Selection();
    FAnchor = NewAnchor;
    if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
    // Uses the column that was passed in and not the last one set for a row selection; otherwise
    // the view would jump to the right end on each step.
    ClampInView(NewAnchor);
    SelectionMoved(oldSel);
}

// Scrolls as little as possible to show a cell whole.
void TCustomGrid::ClampInView(TGridCoord Coord) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    TGridCoord tl = FTopLeft;
    const TGridCoord maxTl = CalcMaxTopLeft(Coord, D);
    // Fixed cells do not scroll, so a coordinate among them leaves that direction as it is.
    if (Coord.X >= FFixedCols) {
        // A cell before the view becomes its first one. A cell past the last whole one moves the
        // view on just until it fits at the far edge, and the maximum keeps that from ever
        // scrolling backwards.
        if (Coord.X < tl.X) tl.X = Coord.X;
        else if (Coord.X > D.Horz.LastFullVisibleCell) tl.X = std::max(tl.X, maxTl.X);
    }
    if (Coord.Y >= FFixedRows) {
        if (Coord.Y < tl.Y) tl.Y = Coord.Y;
        else if (Coord.Y > D.Vert.LastFullVisibleCell) tl.Y = std::max(tl.Y, maxTl.Y);
    }
    MoveTopLeft(tl.X, tl.Y);
}

// Takes the position as it comes, so callers must have clamped it. FTopLeft changes first because
// the thumbs, the pixel shift and the editor's place are all worked out from the new layout; the
// old position is needed only to tell how far the pixels travel.
void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
    const TGridCoord old = FTopLeft;
    FTopLeft = TGridCoord{ALeft, ATop};
    UpdateScrollPos();
    ScrollData(old);
    UpdateEdit();
    TopLeftChanged();
}

// Adds up the cells between two scroll positions. Going from row 5 to 8 with rows of 20 and a line
// of 1 gives -63, as the contents move up.
bool TCustomGrid::ScrollDistance(bool horz, int From, int To, int Limit, int& Pixels) const {
    const int lo = std::min(From, To), hi = std::max(From, To);
    int sum = 0;
    for (int i = lo; i < hi; ++i) {
        const int e = Extent(horz, i);
        if (e < 0) continue;  // a hidden cell takes no room, nor its line
        sum = AddPixels(sum, AddPixels(e, FGridLineWidth));
        // Once the shift reaches the size of the scrolling area none of the old pixels would stay
        // in view, so the count stops early and the caller repaints. This also bounds the work of
        // a jump across thousands of rows.
        if (sum >= Limit) return false;
    }
    Pixels = To > From ? -sum : sum;
    return true;
}

// Shifts the pixels already drawn where it can and repaints the grid where it cannot.
void TCustomGrid::ScrollData(TGridCoord OldTopLeft) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    int dx = 0, dy = 0;
    const bool near =
        ScrollDistance(true, OldTopLeft.X, FTopLeft.X, D.Horz.GridExtent - D.Horz.FixedBoundary, dx) &&
        ScrollDistance(false, OldTopLeft.Y, FTopLeft.Y, D.Vert.GridExtent - D.Vert.FixedBoundary, dy);
    // A far jump in either direction is enough for a full repaint; dx and dy are not to be used
    // then, as the second may not have been worked out.
    if (!near || !ScrollMovesPixels()) {
        InvalidateGrid();
        return;
    }
    // The columns right of the fixed ones move sideways with the column
    // headers; the rows below the fixed ones move up or down with the row
    // headers. The fixed corner never moves.
    if (dx != 0) {
        const TRect area = Rect(D.Horz.FixedBoundary, 0, D.Horz.GridExtent, D.Vert.GridExtent);
        ::ScrollWindow(this, dx, 0, &area, &area);
    }
    if (dy != 0) {
        const TRect area = Rect(0, D.Vert.FixedBoundary, D.Horz.GridExtent, D.Vert.GridExtent);
        ::ScrollWindow(this, 0, dy, &area, &area);
    }
    // The focus frame of a row selection spans the part of the row in view:
    // its ends do not move with the cells.
    if (dx != 0 && FDefaultDrawing && (FOptions & goRowSelect) && IsActiveControl()) InvalidateRow(FCurrent.Y);
}

// Keeps the indexes inside the counts and nothing more. It sets FTopLeft directly, with no pixel
// shift and no TopLeftChanged, so its callers repaint the grid themselves.
void TCustomGrid::ClampTopLeft() {
    FTopLeft.X = std::clamp(FTopLeft.X, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    FTopLeft.Y = std::clamp(FTopLeft.Y, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
}

// Any scrollable row down to the last may be put at the top, farther than ScrollBy goes, which
// stops once the last row is whole in view.
void TCustomGrid::SetTopRow(int v) {
    v = std::clamp(v, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    if (v != FTopLeft.Y) MoveTopLeft(FTopLeft.X, v);
}

void TCustomGrid::SetLeftCol(int v) {
    v = std::clamp(v, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    if (v != FTopLeft.X) MoveTopLeft(v, FTopLeft.Y);
}

void TCustomGrid::TopLeftChanged() {}

// A false answer here stops MoveCurrent before it has changed anything; this version accepts each
// cell.
bool TCustomGrid::SelectCell(int, int) { return true; }

// Turns a scroll-bar action into a new first row or column. The other direction keeps its
// position.
void TCustomGrid::ScrollBy(bool vertical, unsigned code, int pos) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    const TGridCoord maxTl = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, D);
    const int fixed = vertical ? FFixedRows : FFixedCols;
    const int maxPos = vertical ? maxTl.Y : maxTl.X;
    // At least 1, so paging still moves when a single cell is larger than the view.
    const int page = std::max(1, vertical ? VisibleRowCount() : VisibleColCount());
    int v = vertical ? FTopLeft.Y : FTopLeft.X;
    switch (code) {
    case SB_LINEUP: --v; break;
    case SB_LINEDOWN: ++v; break;
    case SB_PAGEUP: v -= page; break;
    case SB_PAGEDOWN: v += page; break;
    // The thumb's position is on the 0..127 scale of the whole range.
    case SB_THUMBPOSITION: v = fixed + MulDiv(pos, std::max(0, maxPos - fixed), kScrollScale); break;
    case SB_THUMBTRACK:
        // Without goThumbTracking the grid stands still during the drag and jumps when the thumb
        // is let go.
        if (!(FOptions & goThumbTracking)) return;
        // The reverse of the scaling in UpdateScrollPos: with 1 fixed row and a farthest top row
        // of 255, position 127 gives 1 + 254 = 255 and position 1 gives row 3.
        v = fixed + MulDiv(pos, std::max(0, maxPos - fixed), kScrollScale);
        break;
    case SB_TOP: v = fixed; break;
    case SB_BOTTOM: v = maxPos; break;
    default: return;
    }
    // The inner maximum covers a grid that fits its window, where the farthest position may not
    // lie beyond the fixed count.
    v = std::clamp(v, fixed, std::max(fixed, maxPos));
    if (vertical) MoveTopLeft(FTopLeft.X, v);
    else MoveTopLeft(v, FTopLeft.Y);
}

// The low word of WParam is the action and the high word the thumb position, which 16 bits hold
// easily on a scale of 0 to 127.
void TCustomGrid::WMVScroll(TMessage& M) { ScrollBy(true, unsigned(M.WParam & 0xFFFF), int((M.WParam >> 16) & 0xFFFF)); }

void TCustomGrid::WMHScroll(TMessage& M) { ScrollBy(false, unsigned(M.WParam & 0xFFFF), int((M.WParam >> 16) & 0xFFFF)); }

// ---------------------------------------------------------------------------
// Rows and columns
// ---------------------------------------------------------------------------

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
    // Both indexes are checked before anything moves, so a bad one leaves the grid as it was.
    CheckIndex(FromIndex, FColCount);
    CheckIndex(ToIndex, FColCount);
    if (FromIndex == ToIndex) return;
    MoveEntry(FColWidths, FromIndex, ToIndex);
    // The total width stays the same, but the order of the widths is not part of the layout key,
    // so the cached layout must be dropped.
    ExtentsChanged(true, false);
    {
        // std::vector<bool> has no plain element references.
        const bool stop = FTabStops[FromIndex];
        FTabStops.erase(FTabStops.begin() + FromIndex);
        FTabStops.insert(FTabStops.begin() + ToIndex, stop);
    }
    // The current cell and the anchor stay with their contents and not with their position on the
    // screen.
    MoveAdjust(FCurrent.X, FromIndex, ToIndex);
    MoveAdjust(FAnchor.X, FromIndex, ToIndex);
    // Text still in the editor is stored by this index, so it has to follow the column it was
    // typed for.
    if (FInplaceCol >= 0) MoveAdjust(FInplaceCol, FromIndex, ToIndex);
    // Called once the grid's own tables and indexes are in their new order and before the editor
    // is refreshed, so a descendant moves its cells here and the editor then reads the moved
    // contents.
    ColumnMoved(FromIndex, ToIndex);
    ColWidthsChanged();
    InvalidateGrid();
    UpdateEdit();
}

// The row counterpart of MoveColumn, with the same order of steps and no tab stops to carry along.
void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
    CheckIndex(FromIndex, FRowCount);
    CheckIndex(ToIndex, FRowCount);
    if (FromIndex == ToIndex) return;
    MoveEntry(FRowHeights, FromIndex, ToIndex);
    ExtentsChanged(false, true);
    MoveAdjust(FCurrent.Y, FromIndex, ToIndex);
    MoveAdjust(FAnchor.Y, FromIndex, ToIndex);
    if (FInplaceRow >= 0) MoveAdjust(FInplaceRow, FromIndex, ToIndex);
    RowMoved(FromIndex, ToIndex);
    RowHeightsChanged();
    InvalidateGrid();
    UpdateEdit();
}

void TCustomGrid::DeleteColumn(int ACol) {
    CheckIndex(ACol, FColCount);
    // Moving the column to the end lets MoveColumn close the gap in widths, tab stops and cell
    // data. Deleting column 1 of 4 gives the order 0 2 3 1, and then the count drops to 3.
    MoveColumn(ACol, FColCount - 1);
    // The deleted column's cells now lie just past the count; empty them so
    // they do not come back when the count grows again.
    ClearColumnData(FColCount - 1);
    // With a single column the count stays 1, so that column remains and has merely been emptied.
    SetColCount(FColCount - 1);
}

void TCustomGrid::DeleteRow(int ARow) {
    CheckIndex(ARow, FRowCount);
    MoveRow(ARow, FRowCount - 1);
    ClearRowData(FRowCount - 1);
    SetRowCount(FRowCount - 1);
}

// A positive Delta inserts that many rows in front of From; a negative one removes the rows just
// before From. Later rows shift by Delta in one step, without the per-row work of DeleteRow.
void TCustomGrid::ShiftRows(int From, int Delta) {
    if (Delta == 0) return;
    if (From < 0 || From > FRowCount || From + Delta < 0) InvalidOp(kIndexOutOfRange);
    if (FRowCount + Delta > kMaxCount) InvalidOp(kTooLarge);
    if (Delta > 0) {
        FRowHeights.insert(FRowHeights.begin() + From, std::size_t(Delta), FDefaultRowHeight);
    } else {
        // From 5 with Delta -2 removes rows 3 and 4, and the old row 5 becomes row 3.
        FRowHeights.erase(FRowHeights.begin() + (From + Delta), FRowHeights.begin() + From);
    }
    // The stored cells move while FRowCount still has its old value.
    ShiftRowData(From, Delta);
    int newCount = FRowCount + Delta;
    if (newCount < 1) {
        // The grid keeps one row; what is stored there now is emptied.
        newCount = 1;
        FRowHeights.assign(1, FDefaultRowHeight);
        ClearRowData(0);
    }
    // ChangeSize sees the heights already in place.
    ExtentsChanged();
    // SetFixedRows checks against the old row count, so it has to run before ChangeSize lowers it.
    if (newCount <= FFixedRows) SetFixedRows(newCount - 1);
    ChangeSize(FColCount, newCount);
    RowHeightsChanged();
}

// Rows must be strictly ascending, without duplicates and inside the grid. The whole list is
// checked first, so a bad one raises with nothing removed.
void TCustomGrid::RemoveRowSet(const std::vector<int>& Rows) {
    if (Rows.empty()) return;
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i] < 0 || Rows[i] >= FRowCount || (i > 0 && Rows[i] <= Rows[i - 1])) InvalidOp(kIndexOutOfRange);
    std::vector<int> heights;
    heights.reserve(FRowHeights.size());
    // One pass copies the heights that stay; k points to the next row to drop, which works because
    // the list is sorted.
    for (std::size_t r = 0, k = 0; r < FRowHeights.size(); ++r) {
        if (k < Rows.size() && Rows[k] == int(r)) {
            ++k;
            continue;
        }
        heights.push_back(FRowHeights[r]);
    }
    FRowHeights.swap(heights);
    // Maps an old row to its new index, or to -1 when it goes. With rows 2 and 5 removed, row 1
    // stays 1, row 4 becomes 3 and row 7 becomes 5: each loses as many as were removed before it.
    RemapRowData([&Rows](int r) {
        const auto at = std::lower_bound(Rows.begin(), Rows.end(), r);
        if (at != Rows.end() && *at == r) return -1;
        return r - int(at - Rows.begin());
    });
    RowSetDone(FRowCount - int(Rows.size()));
}

// The indexes are those the new rows will have in the finished grid, which is why they are checked
// against the new count. Inserting 1 and 3 into a grid of 3 rows gives new, old and new rows in
// the order old 0, new, old 1, new, old 2.
void TCustomGrid::InsertRowSet(const std::vector<int>& Rows) {
    if (Rows.empty()) return;
    const int newCount = FRowCount + int(Rows.size());
    if (newCount > kMaxCount) InvalidOp(kTooLarge);
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i] < 0 || Rows[i] >= newCount || (i > 0 && Rows[i] <= Rows[i - 1])) InvalidOp(kIndexOutOfRange);
    std::vector<int> heights;
    heights.reserve(std::size_t(newCount));
    for (std::size_t r = 0, k = 0, old = 0; int(r) < newCount; ++r) {
        if (k < Rows.size() && Rows[k] == int(r)) {
            heights.push_back(FDefaultRowHeight);
            ++k;
        } else {
            // `old` cannot run past the table: the list holds distinct indexes below newCount,
            // which leaves exactly FRowCount places for the old rows.
            heights.push_back(FRowHeights[old++]);
        }
    }
    FRowHeights.swap(heights);
    // Old row o lands at o + j, j the number of new rows in front of it:
    // the entries Rows[i] - i are ascending, so j counts those <= o.
    std::vector<int> shifted(Rows.size());
    for (std::size_t i = 0; i < Rows.size(); ++i)
        shifted[i] = Rows[i] - int(i);
    // For new rows 1 and 3 the shifted list is 1, 2. Old row 0 has no entry up to it and stays 0,
    // row 1 has one and becomes 2, row 2 has two and becomes 4.
    RemapRowData([&shifted](int r) {
        return r + int(std::upper_bound(shifted.begin(), shifted.end(), r) - shifted.begin());
    });
    RowSetDone(newCount);
}

// The common end of RemoveRowSet and InsertRowSet, reached with heights and cell data already
// rearranged. If no row is left, one emptied row of default height takes their place.
void TCustomGrid::RowSetDone(int newCount) {
    if (newCount < 1) {
        newCount = 1;
        FRowHeights.assign(1, FDefaultRowHeight);
        ClearRowData(0);
    }
    ExtentsChanged();
    // Has to come before ChangeSize, because the fixed rows are checked against the count still in
    // force.
    if (newCount <= FFixedRows) SetFixedRows(newCount - 1);
    ChangeSize(FColCount, newCount);
    RowHeightsChanged();
}

// Steps for a descendant that keeps data per row; the grid itself stores only sizes.
void TCustomGrid::ShiftRowData(int, int) {}
// The function passed in takes an old row and gives its new index, or -1 for a row that is being
// removed.
void TCustomGrid::RemapRowData(const std::function<int(int)>&) {}

void TCustomGrid::ColumnMoved(int, int) {}
void TCustomGrid::RowMoved(int, int) {}
void TCustomGrid::ClearColumnData(int) {}
void TCustomGrid::ClearRowData(int) {}
void TCustomGrid::FixedCellClick(int, int) {}

// ---------------------------------------------------------------------------
// Repainting
// ---------------------------------------------------------------------------

void TCustomGrid::InvalidateRect(const TRect& r) {
    // Cells of no width or height give empty rectangles, and those must not fill up the list.
    if (r.IsEmpty()) return;
    // A long list helps no one: past this many rectangles the whole grid is
    // due anyway.
    if (FInvalidated.size() >= 4096) {
        FInvalidated.clear();
        FInvalidated.push_back(ClientRect());
    } else {
        FInvalidated.push_back(r);
    }
    // Only the cells' rectangle joins the form's update region.
    InvalidateClientRect(&r);
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) {
    InvalidateGridRect(TGridRect{ACol, ARow, ACol, ARow});
}

// Names the whole row although little of it may be in view; InvalidateGridRect cuts the block down
// to the visible cells.
void TCustomGrid::InvalidateRow(int ARow) { InvalidateGridRect(TGridRect{0, ARow, FColCount - 1, ARow}); }

void TCustomGrid::InvalidateCol(int ACol) { InvalidateGridRect(TGridRect{ACol, 0, ACol, FRowCount - 1}); }

// One rectangle for the client area covers the ones gathered so far, so the list starts over with
// it.
void TCustomGrid::InvalidateGrid() {
    FInvalidated.clear();
    FInvalidated.push_back(ClientRect());
    // Through the virtual step, so a descendant sees every whole repaint.
    Invalidate();
}

void TCustomGrid::InvalidateGridRect(const TGridRect& g) {
    // A block wholly outside the grid is normal here, since the selection may be placed there to
    // show none.
    if (g.Right < 0 || g.Bottom < 0 || g.Left >= FColCount || g.Top >= FRowCount) return;
    if (CellInvalidationDeferred()) return;
    TGridDrawInfo D;
    CalcDrawInfo(D);
    // The part of the block that is in view, fixed cells included.
    auto visibleSpan = [](const TGridAxisDrawInfo& A, int lo, int hi, int& first, int& last) {
        // Finds the first and last cell of the block that show, fixed ones included. With 1 fixed
        // row and rows 10 to 15 in view, a block of 0 to 12 gives 0 and 12, and a block of 3 to 8
        // gives nothing.
        first = -1;
        last = -1;
        for (int i = std::max(lo, 0); i <= hi && i < A.FixedCellCount; ++i) {
            if (first < 0) first = i;
            last = i;
        }
        const int a = std::max(lo, A.FirstGridCell), b = std::min(hi, A.LastVisibleCell);
        if (a <= b) {
            if (first < 0) first = a;
            last = b;
        }
        return first >= 0;
    };
    int c1, c2, r1, r2;
    if (!visibleSpan(D.Horz, g.Left, g.Right, c1, c2) || !visibleSpan(D.Vert, g.Top, g.Bottom, r1, r2)) return;
    const int x1 = LinePos(D.Horz, true, c1), y1 = LinePos(D.Vert, false, r1);
    const int x2 = LinePos(D.Horz, true, c2), y2 = LinePos(D.Vert, false, r2);
    if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0) return;
    // Takes in the grid lines after the block's last column and row, cut at the edge of the client
    // area.
    InvalidateRect(Rect(x1, y1, std::min(D.Horz.GridExtent, x2 + std::max(0, ColWidths(c2)) + FGridLineWidth),
                        std::min(D.Vert.GridExtent, y2 + std::max(0, RowHeights(r2)) + FGridLineWidth)));
}

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

bool TCustomGrid::IsActiveControl() const {
    // The in-place editor counts as the grid itself, so the selection keeps its focused look while
    // a cell is being edited. The form's active control is asked first and the real focus after
    // it.
    if (TCustomForm* form = GetParentForm(this)) {
        TWinControl* active = form->ActiveControl();
        if (active == this || (FInplaceEdit && active == FInplaceEdit)) return true;
    }
    TWinControl* f = FocusedControl();
    return f == this || (FInplaceEdit && f == FInplaceEdit);
}

bool TCustomGrid::CanEditShow() {
    // Editing must be on and row selection off, which the one comparison tests together. Beyond
    // that the grid must be in editor mode, have a window, and either hold the focus or show its
    // editor permanently.
    return (FOptions & (goRowSelect | goEditing)) == goEditing && FEditorMode && HandleAllocated() &&
           ((FOptions & goAlwaysShowEditor) || IsActiveControl());
}

void TCustomGrid::ShowEditorChar(QChar Ch) {
    // CanEditShow may refuse, and a grid that has not edited before then still has no editor,
    // hence the test below.
    ShowEditor();
    // The character is typed into the editor once it is up.
    if (FInplaceEdit) PostMessage(FInplaceEdit->Handle(), WM_CHAR, Ch.unicode(), 0);
}

bool TCustomGrid::CanEditModify() { return FCanEditModify; }

bool TCustomGrid::CanEditAcceptKey(QChar) { return true; }

QString TCustomGrid::GetEditText(int, int) { return QString(); }

void TCustomGrid::SetEditText(int, int, const QString&) {}

QString TCustomGrid::GetEditMask(int, int) { return QString(); }

int TCustomGrid::GetEditLimit() { return 0; }

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

// Loading a cell selects all of its text; the selection is taken off again here, so that the next
// typed character does not replace the whole text.
void TCustomGrid::SetEditorMode(bool v) {
    if (!v) {
        HideEditor();
        return;
    }
    ShowEditor();
    if (FInplaceEdit) FInplaceEdit->Deselect();
}

// The mode is set even if the editor cannot be shown right now; a later UpdateEdit, for instance
// when the focus arrives, then brings it up.
void TCustomGrid::ShowEditor() {
    FEditorMode = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor() {
    // Cleared before the text is stored, so that an UpdateEdit set off by SetEditText finds editor
    // mode ended and does not bring the editor back.
    FEditorMode = false;
    HideEdit();
}

// Makes the editor read its cell again: with no remembered cell, UpdateEdit sees a mismatch and
// loads afresh. Text typed so far is not stored, so call UpdateText first if it is to be kept.
void TCustomGrid::InvalidateEditor() {
    FInplaceCol = -1;
    FInplaceRow = -1;
    UpdateEdit();
}

// An index of -1 means that the editor holds no cell's text, and then there is nothing to store.
void TCustomGrid::UpdateText() {
    if (FInplaceEdit && FInplaceCol >= 0 && FInplaceRow >= 0)
        SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

void TCustomGrid::HideEdit() {
    if (!FInplaceEdit) return;
    // The cleanup sits in a destructor so that it also runs when SetEditText throws, for example
    // on text a descendant rejects. The editor is then hidden and its cell forgotten all the same.
    struct Done {
        TCustomGrid* g;
        ~Done() {
            g->FInplaceCol = -1;
            g->FInplaceRow = -1;
            g->FInplaceEdit->Hide();
        }
    } done{this};
    UpdateText();
}

// Brings the editor in line with the current cell: made on first use, reloaded when the cell has
// changed, and otherwise just moved to the cell's present rectangle.
void TCustomGrid::UpdateEdit() {
    if (!CanEditShow()) return;
    auto loadEditor = [this] {
        FInplaceCol = Col();
        FInplaceRow = Row();
        FInplaceEdit->UpdateContents();
        // An edit limit of -1 marks the cell as read-only; CanEditModify hands this on.
        FCanEditModify = FInplaceEdit->EditLimit() != -1;
        FInplaceEdit->SelectAll();
    };
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        FInplaceEdit->SetGrid(this);
        FInplaceEdit->SetParent(this);
        loadEditor();
    } else if (Col() != FInplaceCol || Row() != FInplaceRow) {
        // Stores the text in the cell the editor is leaving before the new cell's text replaces
        // it.
        HideEdit();
        loadEditor();
    }
    // Asked a second time because storing and loading text run overridable steps, which may have
    // ended the editing meanwhile.
    if (CanEditShow()) FInplaceEdit->Move(CellRect(Col(), Row()));
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

void TCustomGrid::KeyDown(unsigned& Key, TShiftState Shift) {
    // The base class goes first, and a handler that sets Key to 0 keeps the grid from acting on
    // it.
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0) return;
    TGridDrawInfo D;
    CalcDrawInfo(D);
    // A page is the number of whole cells in view, but at least 1 so that paging gets past a cell
    // larger than the view.
    const int pageWidth = std::max(1, D.Horz.LastFullVisibleCell - FTopLeft.X + 1);
    const int pageHeight = std::max(1, D.Vert.LastFullVisibleCell - FTopLeft.Y + 1);
    const bool rowSelect = (FOptions & goRowSelect) != 0;
    // The keys change only these copies, which may run out of range; both are clamped and applied
    // once at the end.
    TGridCoord cur = FCurrent, tl = FTopLeft;
    if (Shift & ssCtrl) {
        switch (Key) {
        // Ctrl with an up or down arrow scrolls the view and leaves the current cell where it is.
        case VK_UP: --tl.Y; break;
        case VK_DOWN: ++tl.Y; break;
        case VK_LEFT:
            if (!rowSelect) {
                cur.X -= pageWidth;
                tl.X -= pageWidth;
            }
            break;
        case VK_RIGHT:
            if (!rowSelect) {
                cur.X += pageWidth;
                tl.X += pageWidth;
            }
            break;
        // Ctrl with a page key stays in the view and goes to its first or last whole row.
        case VK_PRIOR: cur.Y = FTopLeft.Y; break;
        case VK_NEXT: cur.Y = D.Vert.LastFullVisibleCell; break;
        case VK_HOME:
            cur.X = FFixedCols;
            cur.Y = FFixedRows;
            break;
        case VK_END:
            cur.X = FColCount - 1;
            cur.Y = FRowCount - 1;
            break;
        default: break;
        }
    } else {
        switch (Key) {
        case VK_UP: --cur.Y; break;
        case VK_DOWN: ++cur.Y; break;
        case VK_LEFT:
            // A row selection has no column to move to, so the arrow scrolls sideways instead.
            if (rowSelect) --tl.X;
            else --cur.X;
            break;
        case VK_RIGHT:
            if (rowSelect) ++tl.X;
            else ++cur.X;
            break;
        case VK_NEXT:
            // The cell and the view move by the same amount, so the current cell keeps its place
            // on the screen unless an end of the grid is reached.
            cur.Y += pageHeight;
            tl.Y += pageHeight;
            break;
        case VK_PRIOR:
            cur.Y -= pageHeight;
            tl.Y -= pageHeight;
            break;
        case VK_HOME:
            if (rowSelect) cur.Y = FFixedRows;
            else cur.X = FFixedCols;
            break;
        case VK_END:
            if (rowSelect) cur.Y = FRowCount - 1;
            else cur.X = FColCount - 1;
            break;
        case VK_TAB:
            if ((FOptions & goTabs) && !(Shift & ssAlt)) {
                const bool back = (Shift & ssShift) != 0;
                // Tab never extends the selection.
                Shift &= ~ssShift;
                // One round over the columns at most: when none takes the
                // Tab (and the current one lies outside them) nothing moves.
                const int span = FColCount - FFixedCols;
                int steps = 0;
                do {
                    // Past the last column the step goes on in the first scrollable column of the
                    // next row, and from the last row back to the first; going backwards mirrors
                    // this.
                    if (back) {
                        if (--cur.X < FFixedCols) {
                            cur.X = FColCount - 1;
                            if (--cur.Y < FFixedRows) cur.Y = FRowCount - 1;
                        }
                    } else if (++cur.X >= FColCount) {
                        cur.X = FFixedCols;
                        if (++cur.Y >= FRowCount) cur.Y = FFixedRows;
                    }
                } while (!TabStops(cur.X) && cur.X != FCurrent.X && ++steps <= span);
                if (!TabStops(cur.X) && cur.X != FCurrent.X) cur = FCurrent;
            }
            break;
        case VK_F2: SetEditorMode(true); break;
        default: break;
        }
    }
    const TGridCoord maxTl = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, D);
    // The view is limited to positions that still show the last cell, the same range that ScrollBy
    // uses.
    tl.X = std::clamp(tl.X, FFixedCols, std::max(FFixedCols, maxTl.X));
    tl.Y = std::clamp(tl.Y, FFixedRows, std::max(FFixedRows, maxTl.Y));
    // The view goes first. FocusCell then scrolls further only if the new current cell is not yet
    // whole in view.
    if (tl.X != FTopLeft.X || tl.Y != FTopLeft.Y) MoveTopLeft(tl.X, tl.Y);
    cur.X = std::clamp(cur.X, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    cur.Y = std::clamp(cur.Y, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    // With Shift held the anchor stays, which extends the selection if ranges are allowed. A key
    // that leads nowhere, such as Up in the first row, causes no Click.
    if (cur.X != FCurrent.X || cur.Y != FCurrent.Y) FocusCell(cur.X, cur.Y, !(Shift & ssShift));
}

void TCustomGrid::KeyPress(QChar& Key) {
    TCustomControl::KeyPress(Key);
    // Enter opens or closes the editor, and the key is cleared so that it does nothing more. With
    // a permanently shown editor it is left alone.
    if (!(FOptions & goAlwaysShowEditor) && Key == QChar(13)) {
        if (FEditorMode) HideEditor();
        else ShowEditor();
        Key = QChar(0);
    }
}

void TCustomGrid::WMChar(TMessage& M) {
    const QChar ch(static_cast<char16_t>(M.WParam));
    // Backspace (8) and the characters from 32 on start editing and are passed to the editor as
    // its first input; other control characters take the ordinary way.
    if ((FOptions & goEditing) && (ch.unicode() == 8 || ch.unicode() >= 32)) {
        ShowEditorChar(ch);
        M.Result = 1;
        return;
    }
    TCustomControl::WMChar(M);
}

// Tells the dialog handling which keys the grid wants for itself. In row selection that is the
// arrows alone, even with goTabs set, so Tab goes on to the next control.
void TCustomGrid::WMGetDlgCode(TMessage& M) {
    M.Result = DLGC_WANTARROWS;
    if (FOptions & goRowSelect) return;
    if (FOptions & goTabs) M.Result |= DLGC_WANTTAB;
    if (FOptions & goEditing) M.Result |= DLGC_WANTCHARS;
}

void TCustomGrid::WMSetFocus(TMessage& M) {
    TCustomControl::WMSetFocus(M);
    // WParam is the window that loses the focus. Coming from the grid's own editor nothing changes
    // in its look, as the grid counted as active all along.
    if (!FInplaceEdit || HWND(M.WParam) != FInplaceEdit->Handle()) {
        InvalidateGridRect(Selection());
        UpdateEdit();
    }
}

// The selection is repainted because its focused look ends, unless the focus merely passes to the
// editor.
void TCustomGrid::WMKillFocus(TMessage& M) {
    TCustomControl::WMKillFocus(M);
    InvalidateGridRect(Selection());
    // The editor stays in editor mode; it comes back with the focus.
    if (FInplaceEdit && HWND(M.WParam) != FInplaceEdit->Handle()) FInplaceEdit->Hide();
}

void TCustomGrid::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    // The bars are settled first, since they decide how much client area the repaint and the
    // editor's place have to work with.
    UpdateScrollRange();
    InvalidateGrid();
    if (FInplaceEdit && FInplaceEdit->Visible()) UpdateEdit();
}

void TCustomGrid::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_VSCROLL: WMVScroll(M); return;
    case WM_HSCROLL: WMHScroll(M); return;
    case CM_FOCUSPART: {
        // The current cell, where the grid shows it.
        const TRect r = CellRect(Col(), Row());
        // A current cell scrolled out of view has no rectangle to give, so the base class answers
        // instead.
        if (r.IsEmpty()) break;
        *reinterpret_cast<TRect*>(M.LParam) = r;
        M.Result = 1;
        return;
    }
    default: break;
    }
    TCustomControl::WndProc(M);
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                  const TGridDrawInfo& FixedInfo) {
    // Only State and Index are reset; SizingPos and SizingOfs are filled in on a hit alone, so
    // read them only when State is not gsNormal.
    State = gsNormal;
    Index = -1;
    if (!(FOptions & (goColSizing | goRowSizing))) return;
    // The zone around a line in which the pointer sizes its cell.
    auto axisState = [&](const TGridAxisDrawInfo& A, bool horz, int pos, TGridState newState) {
        // The zone is centred on the line: with a line of 1 the range is 7 and back is 3, so a
        // line at 100 answers from 97 to 104. A line thicker than 7 answers over its full width.
        const int range = std::max(kSizingRange, A.EffectiveLineWidth);
        const int back = (range - A.EffectiveLineWidth) / 2;
        int line = A.FixedBoundary;
        for (int i = A.FirstGridCell; i < A.GridCellCount; ++i) {
            const int e = Extent(horz, i);
            if (e < 0) continue;
            // The line after a cell sizes that cell. Where the zones of narrow cells overlap, the
            // earlier cell wins, because the scan stops at the first hit.
            line = AddPixels(line, e);
            if (line > A.GridBoundary) break;
            if (pos >= line - back && pos <= line - back + range) {
                State = newState;
                SizingPos = line;
                SizingOfs = line - pos;
                Index = i;
                return;
            }
            line = AddPixels(line, A.EffectiveLineWidth);
        }
    };
    // Starting beyond the fixed cells leaves the fixed columns themselves out of the sizing.
    if (X > FixedInfo.Horz.FixedBoundary && (FOptions & goColSizing)) {
        // Columns are sized from the fixed rows only.
        if (Y >= FixedInfo.Vert.FixedBoundary) return;
        axisState(FixedInfo.Horz, true, X, gsColSizing);
    } else if (Y > FixedInfo.Vert.FixedBoundary && (FOptions & goRowSizing)) {
        // Rows are sized from the fixed columns only.
        if (X >= FixedInfo.Horz.FixedBoundary) return;
        axisState(FixedInfo.Vert, false, Y, gsRowSizing);
    }
}

// The drag steps get the indexes by reference, so a descendant may change them as well as allow or
// forbid the drag. These versions allow each one unchanged.
bool TCustomGrid::BeginColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::BeginRowDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::CheckColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::CheckRowDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::EndColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::EndRowDrag(int&, int&, const TPoint&) { return true; }

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !IsActiveControl()) {
        SetFocus();
        // If the focus did not arrive, the press is dropped altogether: no selection, no drag, and
        // the mouse is released again.
        if (!IsActiveControl()) {
            SetMouseCapture(false);
            return;
        }
    }
    // The second press of a double click only reports the double click; the first one has already
    // moved the current cell.
    if (Button == mbLeft && (Shift & ssDouble)) {
        DblClick();
    } else if (Button == mbLeft) {
        TGridDrawInfo D;
        CalcDrawInfo(D);
        // Sizing is tested before the cells, since the zone around a line overlaps the header
        // cells on both sides of it.
        CalcSizingState(X, Y, FGridState, FSizingIndex, FSizingPos, FSizingOfs, D);
        if (FGridState == gsNormal) {
            const TGridCoord hit = CalcCoordFromPoint(X, Y, D);
            if (hit.X >= FFixedCols && hit.Y >= FFixedRows) {
                if (FOptions & goEditing) {
                    // A press on the current cell opens its editor.
                    if (hit.X == FCurrent.X && hit.Y == FCurrent.Y) {
                        ShowEditor();
                    } else {
                        MoveCurrent(hit.X, hit.Y, true, true);
                        UpdateEdit();
                    }
                    // In an editing grid the click belongs to the press, and no selection drag
                    // starts; otherwise MouseUp sends it at the end of the drag.
                    Click();
                } else {
                    FGridState = gsSelecting;
                    // The timer keeps scrolling while the pointer rests past an edge, where no
                    // mouse moves arrive.
                    SetTimer(this, kScrollTimer, kScrollInterval);
                    if (Shift & ssShift) MoveAnchor(hit);
                    else MoveCurrent(hit.X, hit.Y, true, true);
                }
            } else if ((FOptions & goRowMoving) && hit.X >= 0 && hit.X < FFixedCols && hit.Y >= FFixedRows) {
                FMoveIndex = hit.Y;
                FMovePos = FMoveIndex;
                // May replace both indexes or turn the drag down; the state and the timer are set
                // only after it agrees.
                if (BeginRowDrag(FMoveIndex, FMovePos, Point(X, Y))) {
                    FGridState = gsRowMoving;
                    SetTimer(this, kScrollTimer, kScrollInterval);
                }
            } else if ((FOptions & goColMoving) && hit.Y >= 0 && hit.Y < FFixedRows && hit.X >= FFixedCols) {
                FMoveIndex = hit.X;
                FMovePos = FMoveIndex;
                if (BeginColumnDrag(FMoveIndex, FMovePos, Point(X, Y))) {
                    FGridState = gsColMoving;
                    SetTimer(this, kScrollTimer, kScrollInterval);
                }
            } else if (hit.X >= 0 && hit.Y >= 0) {
                // A fixed cell: it looks pressed until the release.
                FPressedCell = hit;
                InvalidateCell(hit.X, hit.Y);
            }
        }
    }
    // The base class comes last, so its mouse handlers find the selection and the drag state
    // already set.
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    switch (FGridState) {
    case gsSelecting:
    case gsColMoving:
    case gsRowMoving: {
        const TGridCoord hit = CalcCoordFromPoint(X, Y, D);
        // One cell past the last whole one is accepted, so that a partly visible cell at the edge
        // can be reached as well.
        const bool colOk = hit.X >= FFixedCols && hit.X <= D.Horz.LastFullVisibleCell + 1;
        const bool rowOk = hit.Y >= FFixedRows && hit.Y <= D.Vert.LastFullVisibleCell + 1;
        if (FGridState == gsSelecting) {
            // The drag moves the anchor and leaves the current cell at the place of the press.
            if (colOk && rowOk && (hit.X != FAnchor.X || hit.Y != FAnchor.Y)) MoveAnchor(hit);
        } else if (FGridState == gsColMoving) {
            // A column is dragged along the header row: only the column counts.
            int pos = hit.X;
            // CheckColumnDrag works on a copy and may change it; FMovePos takes the result only
            // when the step agrees.
            if (colOk && pos != FMovePos && CheckColumnDrag(FMoveIndex, pos, Point(X, Y))) FMovePos = pos;
        } else {
            int pos = hit.Y;
            if (rowOk && pos != FMovePos && CheckRowDrag(FMoveIndex, pos, Point(X, Y))) FMovePos = pos;
        }
        break;
    }
    // The offset from the press keeps the line from jumping to the pointer: pressed at 98 for a
    // line at 100 the offset is 2, so a pointer at 120 puts the line at 122.
    case gsColSizing: FSizingPos = X + FSizingOfs; break;
    case gsRowSizing: FSizingPos = Y + FSizingOfs; break;
    default:
        UpdateHotTrack(X, Y);
        UpdateShownCursor(X, Y);
        break;
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

// Only fixed cells light up under the pointer. Both the cell left and the cell entered are
// repainted, and a move within one cell costs nothing.
void TCustomGrid::UpdateHotTrack(int X, int Y) {
    TGridCoord hit = MouseCoord(X, Y);
    const bool fixed = hit.X >= 0 && hit.Y >= 0 && (hit.X < FFixedCols || hit.Y < FFixedRows);
    if (!fixed) hit = TGridCoord{-1, -1};
    if (hit == FHotTrackCell) return;
    if (FHotTrackCell.X >= 0) InvalidateCell(FHotTrackCell.X, FHotTrackCell.Y);
    FHotTrackCell = hit;
    if (hit.X >= 0) InvalidateCell(hit.X, hit.Y);
}

void TCustomGrid::UpdateShownCursor(int X, int Y) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    TGridState state;
    // Local results, so that hovering does not disturb the fields that a sizing drag uses.
    int index = 0, pos = 0, ofs = 0;
    CalcSizingState(X, Y, state, index, pos, ofs, D);
    FShownCursor = state == gsColSizing ? crHSplit : state == gsRowSizing ? crVSplit : Cursor();
}

void TCustomGrid::WMSetCursor(TMessage& M) {
    // Over a line that can be dragged: the sizing cursor.
    if (LoWord(M.LParam) == HTCLIENT && FGridState == gsNormal) {
        const TPoint p = ScreenToClient(GetCursorPos());
        TGridDrawInfo D;
        CalcDrawInfo(D);
        TGridState state;
        int index = 0, pos = 0, ofs = 0;
        CalcSizingState(p.X, p.Y, state, index, pos, ofs, D);
        if (state == gsColSizing || state == gsRowSizing) {
            ::SetCursor(state == gsColSizing ? crHSplit : crVSplit);
            M.Result = 1;
            return;
        }
    }
    TCustomControl::WMSetCursor(M);
}

void TCustomGrid::CMMouseLeave(TMessage& M) {
    if (FHotTrackCell.X >= 0) InvalidateCell(FHotTrackCell.X, FHotTrackCell.Y);
    FHotTrackCell = TGridCoord{-1, -1};
    TCustomControl::CMMouseLeave(M);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Resets the state on each way out, exceptions included. As it runs at the very end,
    // UpdateEdit, Click and the base class's handlers still see the state of the drag.
    struct Reset {
        TCustomGrid* g;
        ~Reset() { g->FGridState = gsNormal; }
    } reset{this};
    TGridDrawInfo D;
    switch (FGridState) {
    case gsSelecting:
        // The release may come at a point for which no move was reported, so the selection is
        // first brought there.
        MouseMove(Shift, X, Y);
        KillTimer(this, kScrollTimer);
        UpdateEdit();
        Click();
        break;
    case gsColSizing:
    case gsRowSizing: {
        CalcDrawInfo(D);
        const bool cols = FGridState == gsColSizing;
        FSizingPos = (cols ? X : Y) + FSizingOfs;
        // The new size is from the cell's start to where the line was let go.
        const TGridAxisDrawInfo& A = cols ? D.Horz : D.Vert;
        // Found by adding up the cells before the sized one: if it starts at 21 and the line is
        // let go at 101, the new size is 80.
        int start = A.FixedBoundary;
        for (int i = A.FirstGridCell; i < FSizingIndex; ++i) {
            const int e = Extent(cols, i);
            if (e >= 0) start = AddPixels(start, AddPixels(e, A.EffectiveLineWidth));
        }
        const int newSize = FSizingPos - start;
        // A line dragged to or past the cell's start would give 1, 0 or a negative size. Such a
        // drag is ignored, so sizing by mouse cannot hide a cell.
        if (newSize > 1) {
            if (cols) SetColWidths(FSizingIndex, newSize);
            else SetRowHeights(FSizingIndex, newSize);
        }
        break;
    }
    case gsColMoving: {
        KillTimer(this, kScrollTimer);
        int from = FMoveIndex, to = FMovePos;
        // The last word lies with EndColumnDrag, which may still change the indexes or cancel;
        // equal indexes mean that nothing was moved.
        if (EndColumnDrag(from, to, Point(X, Y)) && from != to) MoveColumn(from, to);
        break;
    }
    case gsRowMoving: {
        KillTimer(this, kScrollTimer);
        int from = FMoveIndex, to = FMovePos;
        if (EndRowDrag(from, to, Point(X, Y)) && from != to) MoveRow(from, to);
        break;
    }
    default:
        if (Button == mbLeft && FPressedCell.X >= 0) {
            const TGridCoord pressed = FPressedCell;
            // Cleared before FixedCellClick, so the cell already looks released while its handler
            // runs.
            FPressedCell = TGridCoord{-1, -1};
            InvalidateCell(pressed.X, pressed.Y);
            // Letting go over another cell cancels the click.
            if (MouseCoord(X, Y) == pressed) FixedCellClick(pressed.X, pressed.Y);
        }
        break;
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// Ends a drag without its result: sizes, columns and rows change only in MouseUp, so there is
// nothing to undo. A selection already stretched stays as it is.
void TCustomGrid::CancelMouseHold() {
    KillTimer(this, kScrollTimer);
    if (FPressedCell.X >= 0) {
        const TGridCoord pressed = FPressedCell;
        FPressedCell = TGridCoord{-1, -1};
        InvalidateCell(pressed.X, pressed.Y);
    }
    FGridState = gsNormal;
    TCustomControl::CancelMouseHold();
}

void TCustomGrid::WMTimer(TMessage& M) {
    // A tick that arrives outside these three drags goes to the base class and scrolls nothing.
    if (M.WParam == kScrollTimer &&
        (FGridState == gsSelecting || FGridState == gsColMoving || FGridState == gsRowMoving)) {
        TimedScroll();
        return;
    }
    TCustomControl::WMTimer(M);
}

// While a drag holds the pointer past an edge of the cells, the grid scrolls
// one cell a tick that way and the drag follows.
void TCustomGrid::TimedScroll() {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    const TPoint p = ScreenToClient(GetCursorPos());
    const TGridCoord maxTl = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, D);
    TGridCoord tl = FTopLeft;
    // A selection goes on from its moving corner. A moved column or row has a single index, put in
    // both fields because only one of them is used below.
    TGridCoord hit = FGridState == gsSelecting ? FAnchor : TGridCoord{FMovePos, FMovePos};
    bool horzMove = false, vertMove = false;
    if (FGridState != gsRowMoving) {
        if (p.X < D.Horz.FixedBoundary && tl.X > FFixedCols) {
            --tl.X;
            hit.X = tl.X;
            horzMove = true;
        } else if (p.X >= D.Horz.FullVisBoundary && tl.X < maxTl.X) {
            ++tl.X;
            // D dates from before the scroll, so the cell after its last whole one is the one
            // coming into view at the far edge.
            hit.X = std::min(FColCount - 1, D.Horz.LastFullVisibleCell + 1);
            horzMove = true;
        }
    }
    if (FGridState != gsColMoving) {
        if (p.Y < D.Vert.FixedBoundary && tl.Y > FFixedRows) {
            --tl.Y;
            hit.Y = tl.Y;
            vertMove = true;
        } else if (p.Y >= D.Vert.FullVisBoundary && tl.Y < maxTl.Y) {
            ++tl.Y;
            hit.Y = std::min(FRowCount - 1, D.Vert.LastFullVisibleCell + 1);
            vertMove = true;
        }
    }
    if (!horzMove && !vertMove) return;
    // The view moves first, so the anchor below is placed in the new layout.
    MoveTopLeft(tl.X, tl.Y);
    switch (FGridState) {
    case gsSelecting: MoveAnchor(hit); break;
    case gsColMoving:
        // Set directly, without asking CheckColumnDrag as a mouse move does.
        if (horzMove) FMovePos = hit.X;
        break;
    case gsRowMoving:
        if (vertMove) FMovePos = hit.Y;
        break;
    default: break;
    }
}

TPoint TCustomGrid::KeyboardMenuPoint() { return ItemMenuPoint(CellRect(Col(), Row()), ClientRect()); }

bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool handled = TCustomControl::DoMouseWheelDown(Shift, MousePos);
    if (!handled) {
        // A wheel notch moves the current row by one and scrolls only as far as that needs. It
        // counts as handled at the last row too, where nothing moves.
        if (Row() < FRowCount - 1) SetRow(Row() + 1);
        handled = true;
    }
    return handled;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = TCustomControl::DoMouseWheelUp(Shift, MousePos);
    if (!handled) {
        // Stops at the first scrollable row, so the wheel does not take the current cell into the
        // fixed ones.
        if (Row() > FFixedRows) SetRow(Row() - 1);
        handled = true;
    }
    return handled;
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

void TCustomGrid::Paint() {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    // Top-left corner, fixed rows, fixed columns, then the scrollable cells.
    DrawCells(0, 0, 0, 0, D.Horz.FixedBoundary, D.Vert.FixedBoundary, FFixedColor, gdFixed, D);
    DrawCells(FTopLeft.X, 0, D.Horz.FixedBoundary, 0, D.Horz.GridBoundary, D.Vert.FixedBoundary, FFixedColor,
              gdFixed, D);
    DrawCells(0, FTopLeft.Y, 0, D.Vert.FixedBoundary, D.Horz.FixedBoundary, D.Vert.GridBoundary, FFixedColor,
              gdFixed, D);
    DrawCells(FTopLeft.X, FTopLeft.Y, D.Horz.FixedBoundary, D.Vert.FixedBoundary, D.Horz.GridBoundary,
              D.Vert.GridBoundary, Color(), 0, D);
    TCanvas* c = Canvas();
    // A row selection shows its focus around the visible part of the row.
    if (FDefaultDrawing && (FOptions & goRowSelect) && IsActiveControl()) {
        const TGridRect sel = Selection();
        const int y = LinePos(D.Vert, false, FCurrent.Y);
        // The selection must reach into the columns in view; one that ends left of them gets no
        // frame.
        if (y >= 0 && FCurrent.Y >= FFixedRows && sel.Right >= FTopLeft.X) {
            const TRect fr = Rect(D.Horz.FixedBoundary, y, D.Horz.GridBoundary, y + RowHeights(FCurrent.Y));
            c->DrawFocusRect(fr);
        }
    }
    // What lies past the last cell shows the grid's colour.
    c->Brush().SetColor(Color());
    c->Brush().SetStyle(bsSolid);
    // The strip at the right ends at the last row and the one below takes the full width, so
    // together they cover the rest with no overlap.
    if (D.Horz.GridBoundary < D.Horz.GridExtent)
        c->FillRect(Rect(D.Horz.GridBoundary, 0, D.Horz.GridExtent, D.Vert.GridBoundary));
    if (D.Vert.GridBoundary < D.Vert.GridExtent)
        c->FillRect(Rect(0, D.Vert.GridBoundary, D.Horz.GridExtent, D.Vert.GridExtent));
}

// The answer is false while the editor is up because DrawCells leaves out the cell beneath it.
bool TCustomGrid::PaintsWholeClient() const {
    const bool editorUp = FInplaceEdit && FInplaceEdit->Visible() && FEditorMode && (FOptions & goEditing);
    return RedrawEnabled() && !editorUp && DrawsPlainCells();
}

namespace {
// The part of the canvas a paint may touch, in the canvas's coordinates,
// when the painter knows it and only shifts; empty otherwise.
QRegion DamageInPieces(TCanvas* c) {
    QPainter* p = c->Painter();
    // Under scaling or rotation the region would no longer match the cells' pixel rectangles. An
    // empty result means "not known", and DrawCells then goes by the bounding box alone.
    if (!p || !p->hasClipping() || p->transform().type() > QTransform::TxTranslate) return QRegion();
    return p->clipRegion();
}

// The grid lines of cells that paint only inside themselves, gathered into
// long strips: the lines below a row's cells into one rectangle, the lines
// right of a column's cells into one. Where a row's strip crosses the corner
// below a vertical line, that line, painted after, keeps the corner as the
// cells' own lines left it (and the other way round when the vertical lines
// are off, as then the line below a cell covers its corner).
class TLineStrips {
public:
    TLineStrips(bool vertLines, int lineWidth) : FVert(vertLines), FLw(lineWidth) {}
    // The lines of a cell at `r` (the cell's column counted from the first).
    void Add(const TRect& r, size_t column) {
        // With vertical lines and a line of 1, a cell 0 to 50 and the next one 51 to 101 join into
        // one strip 0 to 101. It crosses the corner at 50, which the vertical strip painted later
        // takes back.
        const TRect across(r.Left, r.Bottom, r.Right + (FVert ? 0 : FLw), r.Bottom + FLw);
        if (FRowOpen && FRow.Top == across.Top && across.Left == FRow.Right + (FVert ? FLw : 0)) {
            FRow.Right = across.Right;
        } else {
            // A cell that does not adjoin the last one, for instance after cells skipped as
            // undamaged, starts a strip of its own.
            EndRow();
            FRow = across;
            FRowOpen = true;
        }
        // Reaches down through the corner below the cell, so the strips of two rows in one column
        // meet end to end.
        const TRect down(r.Right, r.Top, r.Right + FLw, r.Bottom + FLw);
        if (column >= FColumns.size()) FColumns.resize(column + 1, TRect(0, 0, 0, 0));
        TRect& open = FColumns[column];
        if (!open.IsEmpty() && open.Left == down.Left && open.Bottom == down.Top) {
            open.Bottom = down.Bottom;
        } else {
            // After a gap in the column the finished strip is put aside and a new one begins.
            if (!open.IsEmpty()) FDown.push_back(open);
            open = down;
        }
    }
    // Called after each row, so that the last strip of a row is kept before the next one starts.
    void EndRow() {
        if (FRowOpen) FAcross.push_back(FRow);
        FRowOpen = false;
    }
    void Paint(TCanvas* c, TColor vertColour, TColor horzColour) {
        EndRow();
        for (const TRect& r : FColumns)
            if (!r.IsEmpty()) FDown.push_back(r);
        // Nothing gathered means the brush is left untouched.
        if (FAcross.empty() && FDown.empty()) return;
        c->Brush().SetStyle(bsSolid);
        const auto paint = [c](const std::vector<TRect>& strips, TColor colour) {
            c->Brush().SetColor(colour);
            for (const TRect& r : strips) c->FillRect(r);
        };
        // The strips painted last own the corners: the vertical ones when vertical lines are on,
        // otherwise the horizontal ones.
        if (FVert) {
            paint(FAcross, horzColour);
            paint(FDown, vertColour);
        } else {
            paint(FDown, vertColour);
            paint(FAcross, horzColour);
        }
        // The brush as the last cell's own lines leave it.
        c->Brush().SetColor(horzColour);
    }

private:
    const bool FVert;
    const int FLw;
    bool FRowOpen = false;
    // Holds a strip only while FRowOpen is set.
    TRect FRow;
    // One growing strip for each column, counted from the first column drawn; an empty rectangle
    // means none has begun.
    std::vector<TRect> FColumns;
    std::vector<TRect> FAcross, FDown;
};
}  // namespace

// Draws one of the four areas that Paint divides the grid into, from cell (ACol, ARow) at pixel
// (StartX, StartY) up to the stop edges. AColor fills the cells, and IncludeDrawState is the state
// they all start from.
void TCustomGrid::DrawCells(int ACol, int ARow, int StartX, int StartY, int StopX, int StopY, TColor AColor,
                            TGridDrawState IncludeDrawState, const TGridDrawInfo&) {
    TCanvas* c = Canvas();
    const bool fixedArea = (IncludeDrawState & gdFixed) != 0;
    const bool vertLines = (FOptions & (fixedArea ? goFixedVertLine : goVertLine)) != 0;
    const bool horzLines = (FOptions & (fixedArea ? goFixedHorzLine : goHorzLine)) != 0;
    TColor lineColor = fixedArea ? clBlack : clSilver;
    // Silver lines would vanish on a silver grid, so they turn grey there.
    if (!fixedArea && ColorToRGB(Color()) == clSilver) lineColor = clGray;
    const TGridRect sel = Selection();
    const bool focused = IsActiveControl();
    const bool editorUp = FInplaceEdit && FInplaceEdit->Visible() && FEditorMode && (FOptions & goEditing);
    const int lw = FGridLineWidth;
    // Only the cells that meet the damaged part are drawn: its bounding box,
    // and when it is in pieces, the pieces themselves.
    const TRect clip = c->ClipRect();
    const QRegion damage = DamageInPieces(c);
    const bool pieces = damage.rectCount() > 1;
    // How far a cell's drawing may pass its rectangle: its grid lines, and
    // the frames of the looks drawn a little outside.
    const int reach = lw + 2;
    // The cell's own drawing fills it first with the same pixels as the fill
    // here would (the colour as its opaque text background): one fill does.
    // Such cells paint nothing outside themselves, so their lines are drawn
    // as long strips once the cells are done.
    const bool plainCells = DrawsPlainCells();
    TLineStrips strips(vertLines, lw);
    TRect where;
    where.Top = StartY;
    for (int row = ARow; where.Top < StopY && row < FRowCount; ++row) {
        const int h = RowHeights(row);
        if (h < 0) continue;
        where.Bottom = where.Top + h;
        // Rows come from top to bottom, so the first one below the damage ends the work.
        if (where.Top >= clip.Bottom) break;
        // A row above the damage is not drawn, but the position still has to advance by its height
        // and line, or the rows after it would land too high.
        if (where.Bottom + lw <= clip.Top) {
            where.Top = where.Bottom + lw;
            continue;
        }
        where.Left = StartX;
        for (int col = ACol; where.Left < StopX && col < FColCount; ++col) {
            const int w = ColWidths(col);
            if (w < 0) continue;
            where.Right = where.Left + w;
            if (where.Left >= clip.Right) break;
            if (where.Right + lw <= clip.Left ||
                (pieces && !damage.intersects(QRect(where.Left - reach, where.Top - reach,
                                                    where.Right - where.Left + 2 * reach,
                                                    where.Bottom - where.Top + 2 * reach)))) {
                // Outside the damage, though perhaps inside its bounding box
                // (a header cell and a strip far apart).
                where.Left = where.Right + lw;
                continue;
            }
            TGridDrawState state = IncludeDrawState;
            const bool fixedCell = col < FFixedCols || row < FFixedRows;
            if (focused && row == FCurrent.Y && col == FCurrent.X) state |= gdFocused;
            if (PointInGridRect(col, row, sel)) state |= gdSelected;
            // Goes by the row alone, so it also marks cells in columns that the selection
            // rectangle does not cover.
            if (!fixedCell && (FOptions & goRowSelect) && row >= sel.Top && row <= sel.Bottom)
                state |= gdRowSelected;
            if (fixedCell && col == FHotTrackCell.X && row == FHotTrackCell.Y) state |= gdHotTrack;
            if (fixedCell && col == FPressedCell.X && row == FPressedCell.Y) state |= gdPressed;
            // Cells without area and the cell under the open editor are not drawn, but their grid
            // lines below still are.
            if (where.Right > where.Left && where.Bottom > where.Top && !((state & gdFocused) && editorUp)) {
                if (FDefaultDrawing) {
                    c->Font().Assign(*Font());
                    // The focused cell keeps its plain colours, so it stands out from the rest of
                    // a selected range, unless goDrawFocusSelected or row selection asks for the
                    // highlight there too.
                    if ((state & gdSelected) &&
                        (!(state & gdFocused) || (FOptions & (goDrawFocusSelected | goRowSelect)))) {
                        c->Brush().SetColor(clHighlight);
                        c->Font().SetColor(clHighlightText);
                    } else {
                        c->Brush().SetColor(AColor);
                    }
                    if ((state & gdFixed) && FDrawingStyle == gdsGradient)
                        c->GradientFillRect(where, FGradientStartColor, FGradientEndColor, gdVertical);
                    else if (!plainCells || !c->TextRectFillsAsFillRect())
                        c->FillRect(where);
                }
                // Called after the background and before the raised edges and the focus frame,
                // which therefore lie over whatever it draws. Font and brush are set anew for each
                // cell, so its changes to them do not reach the next one.
                DrawCell(col, row, where, state);
                if (FDefaultDrawing && (state & gdFixed) && FDrawingStyle == gdsClassic &&
                    (FOptions & (goFixedVertLine | goFixedHorzLine))) {
                    // The raised look of header cells.
                    unsigned f1 = 0, f2 = 0;
                    // The light and dark edges are drawn only on the sides whose fixed grid lines
                    // are switched on.
                    if (FOptions & goFixedVertLine) {
                        f1 |= BF_RIGHT;
                        f2 |= BF_LEFT;
                    }
                    if (FOptions & goFixedHorzLine) {
                        f1 |= BF_BOTTOM;
                        f2 |= BF_TOP;
                    }
                    TRect e1 = where, e2 = where;
                    c->DrawEdge(e1, BDR_RAISEDINNER, f1);
                    c->DrawEdge(e2, BDR_RAISEDINNER, f2);
                }
                // A row selection gets its frame from Paint, around the whole row, and with a
                // permanently shown editor no cell frame is drawn.
                if (FDefaultDrawing && (state & gdFocused) &&
                    (FOptions & (goEditing | goAlwaysShowEditor)) != (goEditing | goAlwaysShowEditor) &&
                    !(FOptions & goRowSelect))
                    c->DrawFocusRect(where);
            }
            // The line right of and below the cell.
            if (lw > 0 && plainCells) {
                strips.Add(where, size_t(col - ACol));
            } else if (lw > 0) {
                c->Brush().SetStyle(bsSolid);
                // With the lines switched off their pixels still exist between the cells and are
                // filled in the cell colour, so no old contents show through.
                c->Brush().SetColor(vertLines ? lineColor : AColor);
                c->FillRect(Rect(where.Right, where.Top, where.Right + lw, where.Bottom + lw));
                c->Brush().SetColor(horzLines ? lineColor : AColor);
                // The corner belongs to the vertical line when there is one; otherwise this line
                // runs on over it, so that the horizontal lines have no gaps.
                c->FillRect(Rect(where.Left, where.Bottom, where.Right + (vertLines ? 0 : lw), where.Bottom + lw));
            }
            where.Left = where.Right + lw;
        }
        strips.EndRow();
        where.Top = where.Bottom + lw;
    }
    // Painted once the cells are finished. For cells that are not plain, or a line width of 0,
    // nothing was gathered and this does nothing.
    strips.Paint(c, vertLines ? lineColor : AColor, horzLines ? lineColor : AColor);
}
