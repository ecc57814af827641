// The base grid's cell store: properties, merges, text hooks, geometry, keys.
#include "gridpack/basegrid/BaseGrid.h"
#include "gridpack/basegrid/CellPropertiesFree.h"

#include "gridpack/basegrid/RorIdad.h"
#include "platform/controls/Messages.h"

#include <algorithm>
#include <memory>

namespace {
const QString kIndexOutOfRange = QStringLiteral("Grid index out of range");
}

// ---------------------------------------------------------------------------
// TCellProperties
// ---------------------------------------------------------------------------

TCellProperties::TCellProperties(TBaseGrid* AOwner, int ACol, int ARow)
    : OwnerCol(ACol), OwnerRow(ARow), FOwnerGrid(AOwner)
{
    // Properties may be made without a grid; they then keep their own word wrap default and
    // Repaint does nothing.
    if (FOwnerGrid) {
        FWordWrap = FOwnerGrid->WordWrap;
        // PropsOf returns null for the whole grid until this flag is set, so merges and cell
        // styles depend on it.
        FOwnerGrid->FHasCellProps = true;
    }
}

void TCellProperties::Repaint()
{
    if (FOwnerGrid)
        FOwnerGrid->RepaintCell(OwnerCol, OwnerRow);
}

void TCellProperties::SetBrushColor(TColor v)
{
    // The setters store the value and repaint without comparing it with the old one. They can be
    // called during setup, because RepaintCell does nothing for a grid with neither handle nor
    // parent.
    FBrushColor = v;
    Repaint();
}

void TCellProperties::SetBrushColorTo(TColor v)
{
    FBrushColorTo = v;
    Repaint();
}

void TCellProperties::SetVAlignment(TVAlignment v)
{
    FVAlignment = v;
    Repaint();
}

void TCellProperties::SetWordWrap(bool v)
{
    FWordWrap = v;
    Repaint();
}

// A covered cell keeps its distance from the base in CellSpanX and CellSpanY, whereas a base cell
// keeps the block's extent there. For a covered cell (3, 5) holding 1 and 2 the result is (2, 3).
// A base cell, or one with -1 in either field, is its own base.
TPoint TCellProperties::GetBaseCell(int c, int r) const
{
    if (!IsBaseCell && CellSpanX != -1 && CellSpanY != -1)
        return TPoint(c - CellSpanX, r - CellSpanY);
    return TPoint(c, r);
}

void TCellProperties::Assign(const TPersistent* Source)
{
    // A source of another type, or null, is left to the base class.
    auto* s = dynamic_cast<const TCellProperties*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are written directly, so no repaint happens here, and FOwnerGrid stays that of
    // the target. CellObject and Control are copied as they are, so both properties then refer to
    // the same objects.
    IsBaseCell = s->IsBaseCell;
    CellSpanX = s->CellSpanX;
    CellSpanY = s->CellSpanY;
    OwnerRow = s->OwnerRow;
    OwnerCol = s->OwnerCol;
    CellObject = s->CellObject;
    Alignment = s->Alignment;
    BorderColor = s->BorderColor;
    BorderWidth = s->BorderWidth;
    FBrushColor = s->FBrushColor;
    BrushStyle = s->BrushStyle;
    FontColor = s->FontColor;
    FontStyle = s->FontStyle;
    FontName = s->FontName;
    FontSize = s->FontSize;
    ReadOnly = s->ReadOnly;
    Editor = s->Editor;
    FVAlignment = s->FVAlignment;
    FWordWrap = s->FWordWrap;
    NodeLevel = s->NodeLevel;
    Control = s->Control;
}

// ---------------------------------------------------------------------------
// TBaseGrid: creation and state writers
// ---------------------------------------------------------------------------

TBaseGrid::TBaseGrid(TComponent* AOwner) : TObjStringGrid(AOwner)
{
    // The grid draws every line and background itself.
    TCustomGrid::SetGridLineWidth(0);
    // Calls the library's version by name, since this class's own SetDefaultDrawing also stores
    // the value a user asked for.
    TCustomGrid::SetDefaultDrawing(false);
}

TBaseGrid::~TBaseGrid() { FreeAllCellProperties(); }

void TBaseGrid::SetUndoRedo(TExGridUndoRedo* v)
{
    FUndoRedo = v;
    // The link is kept on both sides: the undo component needs Grid to write the cells back. Each
    // side drops its pointer in Notification when the other is removed.
    if (v)
        v->Grid = this;
}

void TBaseGrid::SetDefaultDrawing(bool v)
{
    // The requested value is only remembered; the library's own drawing stays off whatever is
    // asked, as the grid paints its cells itself.
    FDefaultDrawingValue = v;
    TCustomGrid::SetDefaultDrawing(false);
}

void TBaseGrid::SetGridLineWidth(int v)
{
    FGridLineWidthValue = v;
    // The library keeps a line width of 0 so that its cell positions are plain sums of widths and
    // heights, which CalcCellRect relies on. The requested width is kept in FGridLineWidthValue.
    TCustomGrid::SetGridLineWidth(0);
    Invalidate();
}

void TBaseGrid::SetGridLineColor(TColor v)
{
    FGridLineColor = v;
    Invalidate();
}

void TBaseGrid::SetGridFixedLineColor(TColor v)
{
    FGridFixedLineColor = v;
    Invalidate();
}

void TBaseGrid::SetSelectionStyle(TGridSelectionStyle v)
{
    if (v == FSelectionStyle)
        return;
    FSelectionStyle = v;
    Invalidate();
}

namespace {
// Stores the value and tells whether it differed, so the active row setters repaint the grid only
// on a real change.
template <class T>
bool StoreChanged(T& field, T v)
{
    if (field == v)
        return false;
    field = v;
    return true;
}
} // namespace

void TBaseGrid::SetActiveRowShow(bool v)
{
    if (StoreChanged(FActiveRowShow, v))
        Invalidate();
}
void TBaseGrid::SetActiveRowColor(TColor v)
{
    if (StoreChanged(FActiveRowColor, v))
        Invalidate();
}
void TBaseGrid::SetActiveRowColorTo(TColor v)
{
    if (StoreChanged(FActiveRowColorTo, v))
        Invalidate();
}
void TBaseGrid::SetActiveRowMirrorColor(TColor v)
{
    if (StoreChanged(FActiveRowMirrorColor, v))
        Invalidate();
}
void TBaseGrid::SetActiveRowMirrorColorTo(TColor v)
{
    if (StoreChanged(FActiveRowMirrorColorTo, v))
        Invalidate();
}

// ---------------------------------------------------------------------------
// Virtual operations: what a plain base grid does
// ---------------------------------------------------------------------------

bool TBaseGrid::IsFixed(int, int) { return false; }
// A plain grid has no tree nodes; derived grids override this and its neighbours to add such
// features.
int TBaseGrid::GetRowNodeIndent(int) { return 0; }
bool TBaseGrid::HasNodeRows() { return false; }

void TBaseGrid::RenderCell(TCanvas* Canvas, int ACol, int ARow, const TRect& ARect, TGridDrawState)
{
    TRect r = ARect;
    // A clear brush keeps the text from painting its own background over the cell. It is set back
    // to solid afterwards for whatever is drawn next with this canvas.
    Canvas->Brush().SetStyle(bsClear);
    Canvas->DrawText(GetCellEx(ACol, ARow), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    Canvas->Brush().SetStyle(bsSolid);
}

void TBaseGrid::LastRowChanged() {}

void TBaseGrid::GetDisplayText(int ACol, int ARow, QString& Value)
{
    if (OnGetDisplText)
        OnGetDisplText(this, ACol, ARow, Value);
}

void TBaseGrid::GetDisplayWideText(int ACol, int ARow, QString& Value)
{
    if (OnGetDisplWideText)
        OnGetDisplWideText(this, ACol, ARow, Value);
}

// Gives the starting look of a cell from the grid's font and colour. GetCellProperties copies most
// of these values into new properties, so an override shapes cells made after it, not those that
// already exist.
void TBaseGrid::GetCellDefaults(int, int, TFont* AFont, TBrush* ABrush, TColor& AColorTo, TColor& AMirrorColor,
                                TColor& AMirrorColorTo, TAlignment& HA, TVAlignment& VA, bool& WW,
                                TCellGradientDirection& GD)
{
    AFont->Assign(*Font());
    ABrush->SetColor(Color());
    // clNone stands for no second colour, so there is no gradient and no mirror part by default.
    AColorTo = clNone;
    AMirrorColor = clNone;
    AMirrorColorTo = clNone;
    HA = taLeftJustify;
    VA = vtaTop;
    WW = WordWrap;
    GD = GradientVertical;
}

// Called by SetCellEx with the base cell's position, and only when the written cell has
// properties.
void TBaseGrid::CellTextChanged(int, int) {}
bool TBaseGrid::HasCellBorders() { return false; }
bool TBaseGrid::StyleActive() { return false; }

void TBaseGrid::GetVisualProperties(int, int, TGridDrawState&, bool, bool, bool, TBrush*, TColor&, TColor&, TColor&,
                                    TFont*, TAlignment&, TVAlignment&, bool&, TCellGradientDirection&)
{
}

int TBaseGrid::DisplColIndex(int ACol) { return ACol; }
// The column bound used by PropsOf. A derived grid that hides columns can return more than
// ColCount() here to keep the properties of hidden cells reachable.
int TBaseGrid::TotalColCount() { return ColCount(); }

// ---------------------------------------------------------------------------
// Cell text and objects
// ---------------------------------------------------------------------------

TCellProperties* TBaseGrid::PropsOf(int c, int r)
{
    // A grid that never made properties keeps empty slots: no lookup.
    if (!FHasCellProps || c < 0 || r < 0 || c >= TotalColCount() || r >= RowCount())
        return nullptr;
    // A slot can hold an object of another class; the cast turns that, like an empty slot, into
    // null.
    return dynamic_cast<TCellProperties*>(Objects(c, r));
}

bool TBaseGrid::HasCellProperties(int c, int r) { return PropsOf(c, r) != nullptr; }

// Returns the text as shown: a covered cell yields its base cell's text, and the display hooks may
// then change it. Use GetGridCell for the stored text of exactly this cell.
QString TBaseGrid::GetCellEx(int c, int r)
{
    if (c < 0 || r < 0)
        return QString();
    int bc = c, br = r;
    if (TCellProperties* p = PropsOf(c, r)) {
        TPoint b = p->GetBaseCell(c, r);
        bc = b.X;
        br = b.Y;
    }
    QString value = Cells(bc, br);
    // Rows from FNormalRowCount on bypass the hooks and return their stored text.
    if (br < FNormalRowCount) {
        GetDisplayText(bc, br, value);
        // The text is decoded and encoded again only when a wide text handler is assigned, which
        // spares that work on each read otherwise.
        if (OnGetDisplWideText) {
            QString wide = DecodeWideText(value);
            GetDisplayWideText(bc, br, wide);
            value = EncodeWideText(wide);
        }
    }
    return value;
}

// Writes to the base cell of a merge, so setting any cell of a block changes the one text the
// block shows. Negative indexes are ignored.
void TBaseGrid::SetCellEx(int c, int r, const QString& Value)
{
    if (c < 0 || r < 0)
        return;
    if (TCellProperties* p = PropsOf(c, r)) {
        TPoint b = p->GetBaseCell(c, r);
        // Stored offsets can lead outside the grid, for example when the cell's distance is larger
        // than its own column number.
        if (b.X < 0 || b.Y < 0)
            return;
        SetCells(b.X, b.Y, Value);
        CellTextChanged(b.X, b.Y);
        // Repainting the written cell is enough for a merge, because CellRect returns the whole
        // block for each of its cells.
        if (Parent())
            RepaintCell(c, r);
    } else {
        SetCells(c, r, Value);
    }
    // The row passed in is compared, not the base cell's row.
    if (FHideLastRow && r == RowCount() - 1)
        LastRowChanged();
}

QString TBaseGrid::GetGridCell(int c, int r) const { return Cells(c, r); }

// Writes exactly this cell, without following a merge, calling the hooks or repainting it here.
void TBaseGrid::SetGridCell(int c, int r, const QString& Value)
{
    if (c < 0 || r < 0)
        return;
    SetCells(c, r, Value);
}

void TBaseGrid::SetGridCell(int c, int r, QString&& Value)
{
    if (c < 0 || r < 0)
        return;
    SetCells(c, r, std::move(Value));
}

TObject* TBaseGrid::GetGridObject(int c, int r) const { return Objects(c, r); }

void TBaseGrid::SetGridObject(int c, int r, TCellProperties* Value)
{
    if (c < 0 || r < 0)
        return;
    SetObjects(c, r, Value);
}

// Returns the pointer kept in the cell's properties, not the object in the grid slot, which is the
// properties object itself. Reading makes no properties.
TObject* TBaseGrid::GetObjectEx(int c, int r)
{
    TCellProperties* p = PropsOf(c, r);
    return p ? reinterpret_cast<TObject*>(p->CellObject) : nullptr;
}

void TBaseGrid::SetObjectEx(int c, int r, TObject* Value)
{
    if (c < 0 || r < 0)
        return;
    // An empty cell holds a space while its properties are made and gets its empty text back at
    // the end, so the shown text is unchanged.
    const bool blank = GetCellEx(c, r).isEmpty();
    if (blank)
        SetCellEx(c, r, QStringLiteral(" "));
    GetCellProperties(c, r)->CellObject = reinterpret_cast<std::uintptr_t>(Value);
    if (blank)
        SetCellEx(c, r, QString());
}

TObject* TBaseGrid::GetGraphicObjectEx(int c, int r)
{
    TCellProperties* p = PropsOf(c, r);
    return p ? p->GraphicObject : nullptr;
}

void TBaseGrid::SetGraphicObjectEx(int c, int r, TObject* Value)
{
    // While the grid is being destroyed no new properties may be made.
    if (InState(csDestroying) || c < 0 || r < 0)
        return;
    const bool blank = !Objects(c, r) && GetCellEx(c, r).isEmpty();
    if (blank)
        SetCellEx(c, r, QStringLiteral(" "));
    GetCellProperties(c, r)->GraphicObject = Value;
    if (blank)
        SetCellEx(c, r, QString());
}

// Returns the cell's properties and makes them on first use, so even a reading call can add an
// object to the grid. Code that only wants to look should go through HasCellProperties or PropsOf,
// which create nothing.
TCellProperties* TBaseGrid::GetCellProperties(int c, int r)
{
    if (c < 0 || r < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    if (auto* existing = dynamic_cast<TCellProperties*>(Objects(c, r)))
        return existing;
    auto* p = new TCellProperties(this, c, r);
    // The object enters its slot before the setters below run, since they repaint and CellRect
    // looks the properties up there.
    SetObjects(c, r, p);
    TFont font;
    TBrush brush;
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = WordWrap;
    TCellGradientDirection gd = GradientVertical;
    GetCellDefaults(c, r, &font, &brush, colorTo, mirror, mirrorTo, ha, va, ww, gd);
    p->CalcType = acNONE;
    p->Alignment = ha;
    p->SetVAlignment(va);
    p->SetWordWrap(ww);
    p->FontName = font.Name();
    p->FontSize = font.Size();
    p->FontStyle = font.Style();
    p->FontColor = font.Color();
    p->SetBrushColor(brush.Color());
    p->SetBrushColorTo(colorTo);
    p->GradientDirection = gd;
    return p;
}

void TBaseGrid::SetCellProperties(int c, int r, TCellProperties* Value)
{
    if (c < 0 || r < 0)
        return;
    TObject* old = Objects(c, r);
    // Setting the same object again must stop here, or the object just stored would be deleted
    // below.
    if (old == Value)
        return;
    // The new object replaces the old one before the delete, so the slot never points at freed
    // memory.
    SetObjects(c, r, Value);
    delete old;
}

// ---------------------------------------------------------------------------
// Merges
// ---------------------------------------------------------------------------

TPoint TBaseGrid::BaseCell(int ACol, int ARow)
{
    TCellProperties* p = PropsOf(ACol, ARow);
    return p ? p->GetBaseCell(ACol, ARow) : TPoint(ACol, ARow);
}

bool TBaseGrid::IsBaseCell(int ACol, int ARow)
{
    TCellProperties* p = PropsOf(ACol, ARow);
    // A cell without properties belongs to no merge and counts as its own base.
    return !p || p->IsBaseCell;
}

// Hands back the base cell's position and returns true when (c, r) is already that cell.
bool TBaseGrid::ResolveBaseCell(int c, int r, int& col, int& row)
{
    TPoint b = BaseCell(c, r);
    col = b.X;
    row = b.Y;
    return b.X == c && b.Y == r;
}

TRect TBaseGrid::FullCell(int c, int r)
{
    TPoint b = BaseCell(c, r);
    TPoint s = CellSpan(c, r);
    // Right and Bottom are the last column and row of the block, inclusive. A block two wide and
    // three high at (2, 3) gives (2, 3, 3, 5); an unmerged cell gives its own position twice.
    return TRect(b.X, b.Y, b.X + s.X, b.Y + s.Y);
}

// Returns how many columns and rows the block has beyond its base cell, the same for each cell of
// the block: (1, 2) for two columns by three rows. Unmerged cells give (0, 0).
TPoint TBaseGrid::CellSpan(int ACol, int ARow)
{
    TCellProperties* p = PropsOf(ACol, ARow);
    if (!p || p->CellSpanX == -1 || p->CellSpanY == -1)
        return TPoint(0, 0);
    if (p->IsBaseCell)
        return TPoint(p->CellSpanX, p->CellSpanY);
    // A covered cell's own fields hold its offset, so the extent must be read from the base cell.
    TPoint b = p->GetBaseCell(ACol, ARow);
    TCellProperties* bp = PropsOf(b.X, b.Y);
    return bp ? TPoint(bp->CellSpanX, bp->CellSpanY) : TPoint(0, 0);
}

// Counts the columns and rows of the block that lie right of and below this cell. In a block from
// (2, 3) to (3, 5), cell (2, 4) gives (1, 1).
TPoint TBaseGrid::CellExt(int ACol, int ARow)
{
    if (!IsMergedCell(ACol, ARow))
        return TPoint(0, 0);
    TPoint b = BaseCell(ACol, ARow);
    TPoint s = CellSpan(ACol, ARow);
    return TPoint(b.X + s.X - ACol, b.Y + s.Y - ARow);
}

bool TBaseGrid::IsMergedCell(int ACol, int ARow)
{
    TCellProperties* p = PropsOf(ACol, ARow);
    // Works for base and covered cells alike: the base has an extent and a covered cell an offset
    // above 0 in at least one direction. A merge of a single cell stores 0 and 0 and doesn't count
    // as merged.
    return p && (p->CellSpanX > 0 || p->CellSpanY > 0);
}

bool TBaseGrid::IsMergedNonBaseCell(int ACol, int ARow) { return IsMergedCell(ACol, ARow) && !IsBaseCell(ACol, ARow); }

bool TBaseGrid::IsXMergedCell(int ACol, int ARow) { return HasCellProperties(ACol, ARow) && CellSpan(ACol, ARow).X > 0; }

bool TBaseGrid::IsYMergedCell(int ACol, int ARow) { return HasCellProperties(ACol, ARow) && CellSpan(ACol, ARow).Y > 0; }

int TBaseGrid::MinRowSpan(int ARow)
{
    // RowCount() is the answer when no cell of the row is merged downwards. Spans count the extra
    // rows, so a block three rows high contributes 2.
    int result = RowCount();
    for (int c = 0; c < ColCount(); ++c) {
        int y = CellSpan(c, ARow).Y;
        if (y > 0 && y < result)
            result = y;
    }
    return result;
}

int TBaseGrid::MaxRowSpan(int ARow)
{
    int result = 0;
    for (int c = 0; c < ColCount(); ++c)
        result = std::max(result, CellSpan(c, ARow).Y);
    return result;
}

// Tells whether the two rows are joined by the same vertical merges: wherever both have one, it
// must start in the same row. Without any column where both are merged the result is false.
bool TBaseGrid::RowSpanIdentical(int ARow1, int ARow2)
{
    bool shared = false;
    for (int c = 0; c < ColCount(); ++c) {
        if (CellSpan(c, ARow1).Y > 0 && CellSpan(c, ARow2).Y > 0) {
            shared = true;
            if (BaseCell(c, ARow1).Y != BaseCell(c, ARow2).Y)
                return false;
        }
    }
    return shared;
}

bool TBaseGrid::ColSpanIdentical(int ACol1, int ACol2)
{
    bool shared = false;
    for (int r = 0; r < RowCount(); ++r) {
        const int x1 = CellSpan(ACol1, r).X;
        const int x2 = CellSpan(ACol2, r).X;
        if (x1 > 0 && x2 > 0) {
            shared = true;
            if (BaseCell(ACol1, r).X != BaseCell(ACol2, r).X)
                return false;
        } else if (x1 != x2) {
            // Stricter than RowSpanIdentical: a row where one column is merged sideways and the
            // other is not also gives false, while a row with neither merged is passed over.
            return false;
        }
    }
    return shared;
}

// spanx and spany count cells with the base included. MergeCells(2, 3, 2, 3) covers columns 2 to 3
// and rows 3 to 5: the base (2, 3) stores 1 and 2, and cell (3, 4) stores its offset 1 and 1. The
// texts of the covered cells stay stored but are no longer shown.
void TBaseGrid::MergeCells(int c, int r, int spanx, int spany)
{
    if (c < 0 || r < 0)
        return;
    ++FMergeCount;
    for (int i = c; i < c + spanx; ++i) {
        for (int j = r; j < r + spany; ++j) {
            TCellProperties* p = GetCellProperties(i, j);
            p->IsBaseCell = i == c && j == r;
            if (p->IsBaseCell) {
                p->CellSpanX = spanx - 1;
                p->CellSpanY = spany - 1;
            } else {
                p->CellSpanX = i - c;
                p->CellSpanY = j - r;
            }
        }
    }
    // Repainting waits until the whole block is marked, because CellRect reads the base and the
    // extent of the finished merge.
    for (int i = c; i < c + spanx; ++i)
        for (int j = r; j < r + spany; ++j)
            RepaintCell(i, j);
}

// Any cell of the block may be given; the base is found first and the whole block is released.
void TBaseGrid::SplitCells(int c, int r)
{
    if (c < 0 || r < 0)
        return;
    TCellProperties* p = GetCellProperties(c, r);
    const TPoint b = p->GetBaseCell(c, r);
    int sx = -1, sy = -1;
    if (b.X >= 0 && b.Y >= 0) {
        TCellProperties* bp = GetCellProperties(b.X, b.Y);
        // The extent is copied before the loop, which resets the base cell itself. An unmerged
        // cell gives -1 here and skips the loops.
        sx = bp->CellSpanX;
        sy = bp->CellSpanY;
    }
    if (sx != -1 && sy != -1) {
        // The bounds are inclusive because the extent leaves out the base cell: 2 to 2 + 1 covers
        // both columns.
        for (int i = b.X; i <= b.X + sx; ++i) {
            for (int j = b.Y; j <= b.Y + sy; ++j) {
                TCellProperties* q = GetCellProperties(i, j);
                q->IsBaseCell = true;
                q->CellSpanX = -1;
                q->CellSpanY = -1;
            }
        }
        for (int i = b.X; i <= b.X + sx; ++i)
            for (int j = b.Y; j <= b.Y + sy; ++j)
                RepaintCell(i, j);
    }
    --FMergeCount;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

int TBaseGrid::FixedColsWidth() const
{
    int w = 0;
    for (int i = 0; i < FixedCols(); ++i)
        w += ColWidths(i);
    return w;
}

int TBaseGrid::FixedRowsHeight() const
{
    int h = 0;
    for (int i = 0; i < FixedRows(); ++i)
        h += RowHeights(i);
    return h;
}

// Computes a cell's place from widths and heights alone, whether it is in view or not. With a
// fixed column of 20, others of 50 and LeftCol() 3, column 4 starts at 170 - 120 + 20 = 70, one
// column after the fixed part.
TRect TBaseGrid::CalcCellRect(int c, int r)
{
    if (c < 0 || r < 0)
        return TRect();
    int x = 0, y = 0;
    for (int i = 0; i < c; ++i)
        x += ColWidths(i);
    for (int j = 0; j < r; ++j)
        y += RowHeights(j);
    // Scrollable cells move with the scroll position and start after the
    // fixed cells (the library's line width being 0, the first scrollable
    // cell in view starts exactly at the fixed cells' width).
    if (c >= FixedCols()) {
        for (int i = 0; i < LeftCol(); ++i)
            x -= ColWidths(i);
        x += FixedColsWidth();
    }
    if (r >= FixedRows()) {
        for (int j = 0; j < TopRow(); ++j)
            y -= RowHeights(j);
        y += FixedRowsHeight();
    }
    return TRect(x, y, x + ColWidths(c), y + RowHeights(r));
}

TRect TBaseGrid::CellRect(int c, int r)
{
    if (c < 0 || r < 0)
        return TRect();
    TCellProperties* p = PropsOf(c, r);
    // For a merge the result spans from the base cell to the block's last cell, whichever of its
    // cells was asked for.
    if (p && (p->CellSpanX != -1 || p->CellSpanY != -1)) {
        const TPoint b = p->GetBaseCell(c, r);
        const TPoint s = CellSpan(c, r);
        TRect r1 = CalcCellRect(b.X, b.Y);
        // A hidden first or last column has no width; one pixel is added so that its rectangle is
        // not empty when the two are joined.
        if (r1.Width() == 0)
            r1.Right += 1;
        TRect r2 = CalcCellRect(b.X + s.X, b.Y + s.Y);
        if (r2.Width() == 0)
            r2.Left -= 1;
        // The minimum and maximum are needed because the corners need not lie in order: with a
        // fixed base and a scrolled last cell, the latter can be computed left of or above the
        // former.
        return TRect(std::min(r1.Left, r2.Left), std::min(r1.Top, r2.Top), std::max(r1.Right, r2.Right),
                     std::max(r1.Bottom, r2.Bottom));
    }
    if (p && p->Control)
        return CalcCellRect(c, r);
    const TRect lib = TCustomGrid::CellRect(c, r);
    // Only the library's top left corner is used; the size comes from the column width and row
    // height.
    return TRect(lib.Left, lib.Top, lib.Left + ColWidths(c), lib.Top + RowHeights(r));
}

// The size of the whole block for a merged cell. It doesn't widen hidden columns by a pixel as
// CellRect does.
TPoint TBaseGrid::CellSize(int c, int r)
{
    if (IsMergedCell(c, r)) {
        const TPoint b = BaseCell(c, r);
        const TPoint s = CellSpan(c, r);
        const TRect r1 = CalcCellRect(b.X, b.Y);
        const TRect r2 = CalcCellRect(b.X + s.X, b.Y + s.Y);
        return TPoint(std::max(r1.Right, r2.Right) - std::min(r1.Left, r2.Left),
                      std::max(r1.Bottom, r2.Bottom) - std::min(r1.Top, r2.Top));
    }
    const TRect rc = CalcCellRect(c, r);
    return TPoint(rc.Width(), rc.Height());
}

void TBaseGrid::RepaintCell(int c, int r)
{
    // The platform makes a control's handle only when something asks for
    // it, so a grid placed on a form counts as having its window.
    if (HandleAllocated() || Parent())
        InvalidateRect(CellRect(c, r));
}

// ---------------------------------------------------------------------------
// Maintenance
// ---------------------------------------------------------------------------

void TBaseGrid::ClearColumnCells(int ACol)
{
    if (ACol < 0)
        return;
    for (int r = 0; r < RowCount(); ++r) {
        // With the slot emptied first, SetCellEx finds no properties and clears this cell's own
        // text rather than that of a merge's base cell.
        SetObjects(ACol, r, nullptr);
        SetCellEx(ACol, r, QString());
    }
}

void TBaseGrid::ClearRowCells(int ARow)
{
    if (ARow < 0)
        return;
    for (int c = 0; c < ColCount(); ++c) {
        SetObjects(c, ARow, nullptr);
        SetCellEx(c, ARow, QString());
    }
}

void TBaseGrid::ResetCell(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return;
    // Here the text goes first, while the properties are still in place, so for a covered cell it
    // is the base cell's text that is cleared.
    SetCellEx(ACol, ARow, QString());
    SetObjects(ACol, ARow, nullptr);
}

void TBaseGrid::FreeCellProperties(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return;
    TObject* old = Objects(ACol, ARow);
    if (!old)
        return;
    // Emptied before the delete, so nothing the destructor sets off can look up the dying object.
    SetObjects(ACol, ARow, nullptr);
    delete old;
}

void FreeCellPropertiesWithGraphic(TCellProperties* p)
{
    if (!p)
        return;
    // Only a graphic whose class name is exactly TCellGraphic is deleted with the cell. Other
    // objects set through SetGraphicObjectEx are left alone here.
    if (p->GraphicObject && p->GraphicObject->ClassName() == QLatin1String("TCellGraphic")) {
        delete p->GraphicObject;
        p->GraphicObject = nullptr;
    }
    p->Free();
}

namespace {
// Frees the properties objects of the cells in the range.
void FreeCellObjectsIn(TBaseGrid& g, int c1, int r1, int c2, int r2)
{
    // The range is inclusive, and negative starts are raised to 0. The end is used as given, since
    // the caller may want cells past the current counts.
    for (int c = std::max(c1, 0); c <= c2; ++c) {
        for (int r = std::max(r1, 0); r <= r2; ++r) {
            TObject* o = g.Objects(c, r);
            if (!o)
                continue;
            g.SetObjects(c, r, nullptr);
            // Properties go through the function that also handles their graphic; an object of
            // another class is simply deleted.
            if (auto* p = dynamic_cast<TCellProperties*>(o))
                FreeCellPropertiesWithGraphic(p);
            else
                delete o;
        }
    }
}
} // namespace

void TBaseGrid::FreeCellPropertiesRange(int c1, int r1, int c2, int r2)
{
    // Without the flag nothing is freed, not even objects of another class in the range.
    if (!FHasCellProps)
        return;
    FreeCellObjectsIn(*this, c1, r1, c2, r2);
}

// Every cell the store keeps, past the counts too (a merge reaching past the
// last row, hidden columns, rows a smaller row count cut off), whatever the
// flag says: nothing the grid made outlives it.
void TBaseGrid::FreeAllCellProperties()
{
    // A store that never held an object has none to free (a grid of texts
    // alone goes without a look at each of its cells).
    if (EverHeldObjects())
        FreeCellObjectsIn(*this, 0, 0, std::max(ColCount(), StoredColCount()) - 1,
                          std::max(RowCount(), StoredRowCount()) - 1);
    // Lookups are cheap again from here on, until the next TCellProperties made for this grid sets
    // the flag.
    FHasCellProps = false;
}

// ---------------------------------------------------------------------------
// Keys, wheel, selection, scrolling
// ---------------------------------------------------------------------------

void TBaseGrid::MoveToBaseCell()
{
    if (!HasCellProperties(Col(), Row()))
        return;
    // The target is taken before either move, because SetCol changes the cell that a second lookup
    // would start from.
    const TPoint b = BaseCell(Col(), Row());
    if (b.X != Col())
        SetCol(b.X);
    if (b.Y != Row())
        SetRow(b.Y);
}

// Prepares the current cell so that the library's one-cell step leaves a merged block. With a
// block over columns 2 to 4, Right first goes to 4 and the library then steps to 5. MoveToBaseCell
// finally corrects a landing inside another block.
void TBaseGrid::KeyDown(unsigned& Key, TShiftState Shift)
{
    switch (Key) {
    case VK_NEXT:
        // With the last row hidden, Page Down near the end first goes to RowCount() - 2, the last
        // row that is shown.
        if (VisibleRowCount() + TopRow() - FixedRows() == RowCount() - 1 && FHideLastRow && RowCount() > 1)
            SetRow(RowCount() - 2);
        break;
    case VK_RIGHT:
        if (TCellProperties* p = PropsOf(Col(), Row())) {
            const TPoint b = p->GetBaseCell(Col(), Row());
            // The block's last column. It is checked against ColCount() because a merge may reach
            // past the grid's edge.
            const int e = b.X + CellSpan(Col(), Row()).X;
            if (e >= Col() && Col() < ColCount() - 1 && b.X < ColCount() - 1 && e < ColCount())
                SetCol(e);
        }
        break;
    case VK_DOWN:
        if (TCellProperties* p = PropsOf(Col(), Row())) {
            const TPoint b = p->GetBaseCell(Col(), Row());
            const int e = b.Y + CellSpan(Col(), Row()).Y;
            // The block's end is checked against the row count as the Right
            // arrow checks it against the column count.
            if (e >= Row() && Row() < RowCount() - 1 && b.Y < RowCount() - 1 && e < RowCount())
                SetRow(e);
        }
        break;
    case VK_LEFT:
        // A covered current cell (which only a program can make current)
        // steps from its block's base column, so the library's one-cell
        // step lands left of the block.
        if (TCellProperties* p = PropsOf(Col(), Row()); p && !p->IsBaseCell) {
            const TPoint b = p->GetBaseCell(Col(), Row());
            if (b.X < Col() && Col() > FixedCols() && b.X > 0)
                SetCol(b.X);
        }
        break;
    case VK_UP:
        // Likewise from the block's top row to the row above the block.
        if (TCellProperties* p = PropsOf(Col(), Row()); p && !p->IsBaseCell) {
            const TPoint b = p->GetBaseCell(Col(), Row());
            if (b.Y < Row() && Row() > FixedRows() && b.Y > 0)
                SetRow(b.Y);
        }
        break;
    default:
        break;
    }
    TObjStringGrid::KeyDown(Key, Shift);
    MoveToBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    const bool result = TObjStringGrid::DoMouseWheelDown(Shift, MousePos);
    // With the last row hidden, the view is moved one more row when the current row lies further
    // below TopRow() than the number of visible rows.
    if (VisibleRowCount() < Row() - TopRow() && Row() < RowCount() - 1 && FHideLastRow)
        SetTopRow(TopRow() + 1);
    MoveToBaseCell();
    return result;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    const bool result = TObjStringGrid::DoMouseWheelUp(Shift, MousePos);
    MoveToBaseCell();
    return result;
}

bool TBaseGrid::SelectCell(int ACol, int ARow)
{
    // Both cells are repainted because the highlight leaves one and enters the other; the old one
    // must be read before the selection moves.
    RepaintCell(Col(), Row());
    const bool result = TObjStringGrid::SelectCell(ACol, ARow);
    RepaintCell(ACol, ARow);
    return result;
}

void TBaseGrid::TopLeftChanged()
{
    TObjStringGrid::TopLeftChanged();
    // A merged fixed cell may extend over scrolled rows or columns, so its place changes with the
    // scroll position and it is drawn again as a whole.
    RepaintMergedFixedColCells();
    RepaintMergedFixedRowCells();
}

void TBaseGrid::RepaintMergedFixedColCells()
{
    if (FixedCols() <= 0)
        return;
    // The upper bound includes one row beyond the visible count, for a row that is only partly in
    // view. Running past the last row is harmless, because PropsOf checks the range and such a
    // cell counts as unmerged.
    for (int r = TopRow(); r <= TopRow() + VisibleRowCount(); ++r)
        for (int c = 0; c < FixedCols(); ++c)
            if (IsMergedCell(c, r))
                RepaintCell(c, r);
}

void TBaseGrid::RepaintMergedFixedRowCells()
{
    if (FixedRows() <= 0)
        return;
    for (int c = LeftCol(); c <= LeftCol() + VisibleColCount(); ++c)
        for (int r = 0; r < FixedRows(); ++r)
            if (IsMergedCell(c, r))
                RepaintCell(c, r);
}

void TBaseGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    // The undo component is going away, so the pointer is dropped before anything can use it.
    if (Operation == opRemove && AComponent == FUndoRedo)
        FUndoRedo = nullptr;
    TObjStringGrid::Notification(AComponent, Operation);
}

QString TBaseGrid::GetEditText(int ACol, int ARow) { return TObjStringGrid::GetEditText(ACol, ARow); }

void TBaseGrid::SetEditText(int ACol, int ARow, const QString& Value)
{
    TObjStringGrid::SetEditText(ACol, ARow, Value);
}

void TBaseGrid::ChangeScale(int M, int D) { TObjStringGrid::ChangeScale(M, D); }

// ---------------------------------------------------------------------------
// TExGridUndoRedo
// ---------------------------------------------------------------------------

TExGridUndoRedo::TExGridUndoRedo(TComponent* AOwner) : TComponent(AOwner), FItems(new TUndoRedoCollection()) {}

TExGridUndoRedo::~TExGridUndoRedo() { FItems->Free(); }

// Appends one change and puts FLevel at the end. FLevel counts the items in force: Undo takes the
// item at FLevel - 1, Redo the one at FLevel.
void TExGridUndoRedo::RegisterChange(int ACol, int ARow, const QString& OldValue, const QString& NewValue)
{
    // When the list is full the oldest item makes room: with MaxLevel 3 and three items, item 0
    // goes and the new one becomes index 2. A MaxLevel of 0 or less means no limit.
    if (MaxLevel > 0 && FItems->Count() >= MaxLevel)
        FItems->Delete(0);
    auto* item = static_cast<TUndoRedoItem*>(FItems->Add());
    item->Col = ACol;
    item->Row = ARow;
    item->Value = NewValue;
    item->OrigValue = OldValue;
    FLevel = FItems->Count();
}

// Markers are ordinary items of the list without a cell, so they count towards its length, but
// adding one drops no older item.
void TExGridUndoRedo::AddMarker(bool start)
{
    auto* item = static_cast<TUndoRedoItem*>(FItems->Add());
    item->SequenceStart = start;
    item->SequenceStop = !start;
    FLevel = FItems->Count();
}

void TExGridUndoRedo::StartSequence() { AddMarker(true); }
void TExGridUndoRedo::StopSequence() { AddMarker(false); }

// Writes one item's old or new text to the grid and makes that cell current. The callers have
// checked that Grid is set. The item must stay in the list until this returns, as target refers to
// its text.
void TExGridUndoRedo::ApplyItem(const TUndoRedoItem* X, bool undo)
{
    const QString& target = undo ? X->OrigValue : X->Value;
    const TExGridUndoRedoEvent& event = undo ? OnUndo : OnRedo;
    // The handler runs before the write, so it gets the text the cell still shows together with
    // the one about to replace it.
    if (event)
        event(this, Grid, X->Col, X->Row, Grid->GetCellEx(X->Col, X->Row), target);
    Grid->SetCellEx(X->Col, X->Row, target);
    // Items keep the stored column number, while the current column is a displayed one, so it is
    // converted first.
    const int col = Grid->DisplColIndex(X->Col);
    if (col != Grid->Col())
        Grid->SetCol(col);
    if (X->Row != Grid->Row())
        Grid->SetRow(X->Row);
}

void TExGridUndoRedo::Undo()
{
    // Does nothing without a grid, at the start of the list, or when FLevel lies beyond the items
    // present.
    if (!Grid || FLevel <= 0 || FItems->Count() < FLevel)
        return;
    const TUndoRedoItem* X = FItems->Item(FLevel - 1);
    --FLevel;
    // Met from behind, a sequence begins with its stop marker. For start, A, B, stop with FLevel
    // 4, B is undone first, then A, and FLevel ends at 0, so one call takes back the whole group.
    if (X->SequenceStop) {
        // Back to the sequence's start marker, or to the first item when
        // the start marker was dropped by MaxLevel; a stray stop marker
        // inside is stepped over.
        while (FLevel > 0) {
            const TUndoRedoItem* Y = FItems->Item(FLevel - 1);
            --FLevel;
            if (Y->SequenceStart)
                break;
            if (!Y->SequenceStop)
                ApplyItem(Y, true);
        }
        Grid->Invalidate();
    } else if (!X->SequenceStart) {
        ApplyItem(X, true);
        // ApplyItem has already moved the grid to the item's cell, so Col() is its displayed
        // column.
        Grid->RepaintCell(Grid->Col(), X->Row);
    }
    // A start marker met alone is stepped over.
}

void TExGridUndoRedo::Redo()
{
    if (!Grid || FItems->Count() <= FLevel || FLevel < 0)
        return;
    const TUndoRedoItem* X = FItems->Item(FLevel);
    ++FLevel;
    // The mirror of Undo: for start, A, B, stop with FLevel 0, A is applied first, then B, and
    // FLevel ends at 4.
    if (X->SequenceStart) {
        // Forward to the stop marker, or to the end of an open sequence
        // (its last change included).
        while (FLevel < FItems->Count()) {
            const TUndoRedoItem* Y = FItems->Item(FLevel);
            ++FLevel;
            if (Y->SequenceStop)
                break;
            if (!Y->SequenceStart)
                ApplyItem(Y, false);
        }
        Grid->Invalidate();
    } else if (!X->SequenceStop) {
        ApplyItem(X, false);
    }
    // A stop marker met alone is stepped over.
}

// Forgets all changes without touching the cells; afterwards neither Undo nor Redo has anything to
// do.
void TExGridUndoRedo::Reset()
{
    while (FItems->Count() > 0)
        FItems->Delete(0);
    FLevel = 0;
}

void TExGridUndoRedo::Notification(TComponent* AComponent, TOperation Operation)
{
    // After the grid is gone Undo and Redo return at once, as both test Grid first.
    if (Operation == opRemove && AComponent == Grid)
        Grid = nullptr;
    TComponent::Notification(AComponent, Operation);
}
