// Drag and drop of the string grid. As a source it drags the selection (as
// text, the pressed cell's rich text and, with AllowFmtClipboard, the cell
// stream) or, from a header row with OleColumnDragDrop, a column index. As a
// target it takes text (pasted like the clipboard's, optionally into
// inserted or appended rows), cell streams, rich text, links, one CSV file
// and columns, and shows arrow windows where the drop would land.
#include "gridpack/gridexchange/ExGridDragDrop.h"

#include "gridpack/basegrid/ExGridWindows.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Streams.h"

#include <algorithm>
#include <map>
#include <set>

namespace {
bool gOleInitialized = false;

bool IsColumnDrag(TDropFormats f) { return f & DropFormatBit(dfCol); }
} // namespace

bool InitializeOle()
{
    if (gOleInitialized)
        return false;
    gOleInitialized = true;
    return true;
}

bool OleInitialized() { return gOleInitialized; }

// Recorded at start-up, as the unit's initialisation does.
static const bool gOleStartup = InitializeOle();

// ---------------------------------------------------------------------------
// Settings writers
// ---------------------------------------------------------------------------

void TDragDropSettings::SetOleDropTarget(bool Value)
{
    OleDropTarget = Value;
    if (Grid)
        Grid->SetOleDropTarget(Value);
}

void TDragDropSettings::SetOleDropRTF(bool Value)
{
    OleDropRTF = Value;
    SetRTFDragDrop(Value);
}

void TExStringGrid::SetOleDropTarget(bool Value)
{
    if (ComponentState() & csDesigning)
        return;
    if (Value) {
        if (FOleDropTargetAssigned)
            return;
        RegisterGridClipFormats();
        FGridDropTarget = std::make_shared<TGridDropTarget>(this);
        FOleDropTargetAssigned = SUCCEEDED(RegisterDragDrop(this, FGridDropTarget));
    } else if (FOleDropTargetAssigned) {
        RevokeDragDrop(this);
        FOleDropTargetAssigned = false;
    }
}

void TExStringGrid::OleColumnDragStart(int ACol, int AIndex, TWinControl* AList)
{
    FOleDragCol = ACol;
    FOleDragIndex = AIndex;
    FOleDragList = AList;
}

// ---------------------------------------------------------------------------
// The drag image form
// ---------------------------------------------------------------------------

void TNoActiveForm::CreateParams(TCreateParams& Params)
{
    TPopupForm::CreateParams(Params);
    Params.Style = WS_POPUP | WS_DISABLED | WS_BORDER;
}

void TNoActiveForm::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_MOUSEACTIVATE) {
        Message.Result = kMouseNoActivate;
        return;
    }
    TPopupForm::WndProc(Message);
    if (Message.Msg == WM_ACTIVATE)
        Message.Result = 1;
}

// ---------------------------------------------------------------------------
// Drop source
// ---------------------------------------------------------------------------

void TGridDropSource::DragEnded()
{
    TSGDropSource::DragEnded();
    if (FGrid->DragDropSettings()->ShowCells && FGrid->MoveForm) {
        FGrid->MoveForm->Free();
        FGrid->MoveForm = nullptr;
    }
}

void TGridDropSource::CurrentEffect(std::uint32_t Effect)
{
    if (Effect == DROPEFFECT_MOVE || Effect == DROPEFFECT_COPY)
        LastEffect = int(Effect);
}

void TGridDropSource::QueryDrag()
{
    const TPoint p = GetCursorPos();
    if (FGrid->DragDropSettings()->ShowCells) {
        if (TCustomForm* f = FGrid->MoveForm)
            f->SetBounds(p.X + 4, p.Y + 4, f->Width(), f->Height());
    } else if (THeaderDragButton* b = FGrid->MoveButton) {
        const TPoint c = FGrid->ScreenToClient(p);
        b->SetBounds(c.X, c.Y - b->Height(), b->Width(), b->Height());
    }
}

bool TExStringGrid::OleDragStart(int ACol, int ARow)
{
    TDragDropSettings* dd = FDragDropSettings;
    if (!dd->OleDropSource || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return false;
    const int rc = RemapColToReal(ACol);
    bool allow = true;
    if (dd->OleColumnsOnly && ARow >= FixedRows())
        allow = false;
    else if (OnOleDrag)
        OnOleDrag(this, ARow, rc, GetFormattedCell(rc, ARow), allow);
    if (!allow)
        return false;
    RegisterGridClipFormats();
    TGridDropSource source(this);
    if (OnOleDragStart)
        OnOleDragStart(this, ARow, rc);
    const bool columnDrag = ARow < FixedRows() && dd->OleColumnDragDrop;
    const TPoint cursor = GetCursorPos();
    if (dd->ShowCells) {
        TGridRect r = Selection();
        if (columnDrag)
            r = TGridRect{ACol, 0, ACol, RowCount() - 1};
        r.Top = std::max(r.Top, std::min(TopRow(), r.Bottom));
        r.Bottom = std::min(r.Bottom, std::max(r.Top, TopRow() + VisibleRowCount()));
        r.Left = std::max(r.Left, std::min(LeftCol(), r.Right));
        r.Right = std::min(r.Right, std::max(r.Left, LeftCol() + VisibleColCount()));
        if (MoveForm)
            MoveForm->Free();
        MoveForm = SelectionToForm(r);
        // The picture follows the mouse a step behind; where it lies under
        // the mouse the drop goes to what is below it.
        MoveForm->SetClickThrough(true);
        MoveForm->SetBounds(cursor.X + 4, cursor.Y + 4, MoveForm->Width(), MoveForm->Height());
        MoveForm->Show();
    }
    std::uint32_t effect = DROPEFFECT_NONE;
    if (columnDrag) {
        if (!dd->ShowCells && MoveButton) {
            const TRect cr = TBaseGrid::CellRect(ACol, ARow);
            MoveButton->Caption = GetFormattedCell(rc, ARow);
            MoveButton->SetBounds(cr.Left, cr.Top, cr.Width(), cr.Height());
            MoveButton->SetVisible(true);
        }
        const HRESULT hr = ::BeginColumnDrag(&source, ACol, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
        if (hr != DRAGDROP_S_CANCEL && OnOleDragStop)
            OnOleDragStop(this, int(effect));
        if (MoveButton)
            MoveButton->SetVisible(false);
        for (TArrowWindow* a : {ArwU, ArwD, ArwL})
            if (a)
                a->Hide();
    } else {
        DropSelection = Selection();
        // The rows the drag carries: those picked one by one, else the
        // block's; and where among them the pressed row is.
        DropRows.clear();
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (MouseActions()->DisjunctRowSelect() ? RowPicked(r) : r >= DropSelection.Top && r <= DropSelection.Bottom)
                DropRows.push_back(r);
        const auto pressed = std::find(DropRows.begin(), DropRows.end(), ARow);
        const std::ptrdiff_t pressedAt = pressed == DropRows.end() ? -1 : pressed - DropRows.begin();
        const QString text = SelectedText();
        const QString rtf = GetFormattedCell(rc, ARow);
        std::unique_ptr<TMemoryStream> cells;
        // The cell stream holds one block; rows picked one by one go as
        // their text alone.
        if (Navigation()->AllowFmtClipboard && !MouseActions()->DisjunctRowSelect()) {
            cells = std::make_unique<TMemoryStream>();
            SaveRectToBinStream(TRect{DropSelection.Left, DropSelection.Top, DropSelection.Right, DropSelection.Bottom},
                                cells.get());
        }
        TDropLanding landing;
        const HRESULT hr =
            ::BeginTextDrag(&source, text, rtf, cells.get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, effect, &landing);
        if (hr != DRAGDROP_S_CANCEL) {
            TMouseActions* ma = MouseActions();
            if (effect == DROPEFFECT_MOVE && !dd->OleCopyAlways) {
                BeginUpdate();
                struct TEnd {
                    TExStringGrid* G;
                    ~TEnd() { G->EndUpdate(); }
                } end{this};
                const TGridRect s = DropSelection;
                if (landing.Told) {
                    // A drop within the program told what landed: only that goes.
                    TakeLanded(landing, ACol, pressedAt >= 0 ? DropRows[size_t(pressedAt)] : ARow);
                } else if (dd->OleRemoveRows && (Options() & goRowSelect)) {
                    if (ma->DisjunctRowSelect()) {
                        for (auto r = DropRows.rbegin(); r != DropRows.rend(); ++r)
                            if (*r < RowCount())
                                RemoveRows(*r, 1);
                    } else if (s.Bottom >= s.Top && s.Top < RowCount()) {
                        RemoveRows(s.Top, std::min(s.Bottom, RowCount() - 1) - s.Top + 1);
                    }
                } else if (ma->DisjunctRowSelect()) {
                    for (int r : DropRows)
                        if (r < RowCount())
                            ClearRect(s.Left, r, s.Right, r);
                } else {
                    ClearRect(s.Left, s.Top, std::min(s.Right, ColCount() - 1), std::min(s.Bottom, RowCount() - 1));
                }
            }
            if (OnOleDragStop)
                OnOleDragStop(this, int(effect));
        }
    }
    if (MoveForm) {
        MoveForm->Free();
        MoveForm = nullptr;
    }
    return true;
}

// The cells of a move that a drop of this program placed leave the source:
// each value that landed clears the cell it came from, unless the drop wrote
// that cell itself (a move within the grid onto an overlapping block). With
// OleRemoveRows and whole-row selection a row goes when all its values
// landed elsewhere; a row that kept some loses only the values that landed.
// PressCol and PressRow are the pressed cell (the rich text's), DropRows the
// dragged rows and DropSelection the block's columns.
void TExStringGrid::TakeLanded(const TDropLanding& Landing, int PressCol, int PressRow)
{
    const TGridRect s = DropSelection;
    TDragDropSettings* dd = FDragDropSettings;
    // The block's lines and first column as the text and the stream hold them.
    const std::vector<int>& rows = DropRows;
    int left = s.Left, width = s.Right - s.Left + 1;
    if (Landing.From == TDropLanding::lfText && (Options() & goRowSelect) && dd->OleEntireRows) {
        left = 0;
        width = ColCount();
    }
    // Entire rows carry the headers of the fixed columns along; they are no
    // values of the move: a row goes whole once its other values landed, and
    // a header that landed somewhere stays.
    const int first = std::max(left, FixedCols());
    const int moved = left + width - first;
    if (moved <= 0)
        return;
    std::set<std::pair<int, int>> written;
    if (Landing.Target == this)
        for (const TDropLanding::TValue& v : Landing.Values)
            written.insert({v.Col, v.Row});
    // Row -> the columns whose values landed and are to be cleared; and how
    // many of the row's values landed at all.
    std::map<int, std::vector<int>> take;
    std::map<int, int> landed;
    for (const TDropLanding::TValue& v : Landing.Values) {
        int c = PressCol, r = PressRow;
        if (Landing.From != TDropLanding::lfRichText) {
            if (v.Line < 0 || v.Line >= int(rows.size()) || v.Index < 0 || v.Index >= width)
                continue;
            c = left + v.Index;
            r = rows[size_t(v.Line)];
        }
        if (c < first || r < 0 || c >= ColCount() || r >= RowCount())
            continue;
        ++landed[r];
        if (!written.count({c, r}))
            take[r].push_back(c);
    }
    const bool removeRows = dd->OleRemoveRows && (Options() & goRowSelect) && Landing.From != TDropLanding::lfRichText;
    // The whole block landed elsewhere: it goes at once.
    size_t taken = 0;
    for (const auto& [r, cols] : take)
        taken += cols.size();
    const bool contiguous = !rows.empty() && rows.back() - rows.front() + 1 == int(rows.size());
    if (Landing.From != TDropLanding::lfRichText && contiguous && !rows.empty() &&
        taken == rows.size() * size_t(moved)) {
        const int bottom = std::min(rows.back(), RowCount() - 1);
        if (removeRows)
            RemoveRows(rows.front(), bottom - rows.front() + 1);
        else
            ClearRect(first, rows.front(), std::min(left + width - 1, ColCount() - 1), bottom);
        return;
    }
    std::vector<int> gone;
    for (auto& [r, cols] : take) {
        if (removeRows && landed[r] == moved && int(cols.size()) == moved) {
            gone.push_back(r);
            continue;
        }
        std::sort(cols.begin(), cols.end());
        for (size_t i = 0; i < cols.size();) {
            size_t j = i;
            while (j + 1 < cols.size() && cols[j + 1] == cols[j] + 1)
                ++j;
            ClearRect(cols[i], r, cols[j], r);
            i = j + 1;
        }
    }
    // From the bottom, a run of rows at a time.
    for (size_t j = gone.size(); j > 0;) {
        size_t i = j - 1;
        while (i > 0 && gone[i - 1] == gone[i] - 1)
            --i;
        RemoveRows(gone[i], int(j - i));
        j = i;
    }
}

// ---------------------------------------------------------------------------
// Drop target
// ---------------------------------------------------------------------------

HRESULT TGridDropTarget::DragEnter(IDataObject* data, std::uint32_t keyState, TPoint pt, std::uint32_t& effect)
{
    TDragDropSettings* dd = FGrid->DragDropSettings();
    AcceptText = dd->OleAcceptText;
    AcceptFiles = dd->OleAcceptFiles;
    AcceptURLs = dd->OleAcceptURLs;
    AcceptCols = dd->OleColumnDragDrop || dd->OleColumnReorder || FGrid->FOleDragCol != -1;
    FRulesLooked = false;
    const HRESULT hr = TSGDropTarget::DragEnter(data, keyState, pt, effect);
    // The formats alone decide nothing: a drag let go at the step that
    // enters the grid is decided by the same rules as after steps over it.
    if (effect != DROPEFFECT_NONE) {
        bool allow = true;
        Step(pt, allow, DropFormats(), false);
        if (!allow)
            effect = DROPEFFECT_NONE;
    }
    return hr;
}

HRESULT TGridDropTarget::Drop(IDataObject* data, std::uint32_t keyState, TPoint pt, std::uint32_t& effect)
{
    if (DropFormats() != 0) {
        bool allow = FRulesAllowed;
        if (!FRulesLooked || pt.X != FRulesAt.X || pt.Y != FRulesAt.Y) {
            int c = -1, r = -1;
            bool append = false;
            Target(pt, IsColumnDrag(DropFormats()), c, r, append);
            allow = Rules(pt, DropFormats(), c, r);
        }
        FRulesLooked = false;
        if (!allow) {
            effect = DROPEFFECT_NONE;
            DragMouseLeave();
            return S_OK;
        }
    }
    return TSGDropTarget::Drop(data, keyState, pt, effect);
}

void TGridDropTarget::Target(TPoint pt, bool ColumnDrag, int& ACol, int& ARow, bool& Append) const
{
    TExStringGrid* g = FGrid;
    const TPoint cp = g->ScreenToClient(pt);
    g->MouseToCell(cp.X, cp.Y, ACol, ARow);
    Append = false;
    TDragDropSettings* dd = g->DragDropSettings();
    if (!ColumnDrag && ARow == -1 && dd->OleEntireRows && dd->OleAppendRows && g->RowCount() > 0 &&
        cp.Y >= g->GridHeight() && cp.X >= 0 && cp.X < g->ClientWidth()) {
        ACol = g->FixedCols();
        ARow = g->RowCount() - 1;
        Append = true;
    }
}

void TGridDropTarget::HideMarks()
{
    for (TArrowWindow* a : {FGrid->ArwL, FGrid->ArwD, FGrid->ArwU})
        if (a && a->Visible())
            a->Hide();
}

bool TGridDropTarget::Rules(TPoint pt, TDropFormats Formats, int& c, int& r)
{
    TExStringGrid* g = FGrid;
    const bool colDrag = IsColumnDrag(Formats);
    const TPoint cp = g->ScreenToClient(pt);
    bool allow = c >= 0 && r >= 0;
    if (!colDrag) {
        if (r >= 0 && r < g->FixedRows() && !(g->RowCount() == 1 && g->FixedRowAlways))
            allow = false;
    } else if (c < 0 && cp.X >= g->GridWidth() && cp.Y >= 0 && cp.Y < g->ClientHeight()) {
        c = g->ColCount();
        r = 0;
        allow = true;
    } else {
        allow = r >= 0 && r < g->FixedRows() && c >= g->FixedCols();
    }
    const bool fileDrag = Formats & DropFormatBit(dfFile);
    if (fileDrag || (Formats & DropFormatBit(dfGridCells)))
        allow = true;
    if (g->OnOleDragOver)
        g->OnOleDragOver(g, r, c, allow);
    if (!fileDrag && (c < 0 || r < 0))
        allow = false;
    FRulesAt = pt;
    FRulesAllowed = allow;
    FRulesLooked = true;
    return allow;
}

void TGridDropTarget::DragMouseMove(TPoint pt, bool& Allow, TDropFormats Formats) { Step(pt, Allow, Formats, true); }

void TGridDropTarget::Step(TPoint pt, bool& Allow, TDropFormats Formats, bool Scroll)
{
    TExStringGrid* g = FGrid;
    TDragDropSettings* dd = g->DragDropSettings();
    const bool colDrag = IsColumnDrag(Formats);
    int c = -1, r = -1;
    bool append = false;
    Target(pt, colDrag, c, r, append);
    const TPoint cp = g->ScreenToClient(pt);
    if (Scroll && c >= 0 && r >= 0 && !colDrag) {
        if ((r == 0 && g->TopRow() > g->FixedRows()) || (cp.Y < 8 && g->FixedRows() == 0 && g->TopRow() > 0))
            g->SetTopRow(g->TopRow() - 1);
        else if (!append && r == g->TopRow() + g->VisibleRowCount() && r < g->RowCount())
            g->SetTopRow(g->TopRow() + 1);
        if (g->FOleScrollTick++ % 2 == 0) {
            if (c == 0 && g->LeftCol() > g->FixedCols())
                g->SetLeftCol(g->LeftCol() - 1);
            else if (c == g->LeftCol() + g->VisibleColCount() && c < g->ColCount())
                g->SetLeftCol(g->LeftCol() + 1);
        }
    }
    Allow = Rules(pt, Formats, c, r);

    // The marks.
    if (Allow && colDrag && g->ArwD && g->ArwU) {
        const int col = std::min(c, g->ColCount() - 1);
        TRect cr = g->TBaseGrid::CellRect(col, r);
        const int x = c >= g->ColCount() ? cr.Right : cr.Left;
        const TPoint top = g->ClientToScreen(TPoint{x, cr.Top});
        const TPoint bottom = g->ClientToScreen(TPoint{x, cr.Bottom});
        TArrowWindow* d = g->ArwD;
        TArrowWindow* u = g->ArwU;
        d->SetBounds(top.X - d->Width() / 2, top.Y - 8 - d->Height() + 8, d->Width(), d->Height());
        u->SetBounds(bottom.X - u->Width() / 2, bottom.Y, u->Width(), u->Height());
        d->Show();
        u->Show();
        if (g->ArwL && g->ArwL->Visible())
            g->ArwL->Hide();
    } else if (Allow && !colDrag && c >= 0 && r >= 0 && g->ArwL) {
        int row = r;
        if (row == 0 && g->FixedRowAlways && !append)
            row = 1;
        const int col = dd->OleEntireRows ? g->FixedCols() : c;
        const TRect cr = g->TBaseGrid::CellRect(col, std::min(row, g->RowCount() - 1));
        const TPoint at = g->ClientToScreen(TPoint{cr.Left, append ? cr.Bottom : cr.Top});
        TArrowWindow* l = g->ArwL;
        l->SetBounds(at.X - 10 - l->Width() / 2, at.Y - l->Height() / 2, l->Width(), l->Height());
        l->Show();
        for (TArrowWindow* a : {g->ArwD, g->ArwU})
            if (a && a->Visible())
                a->Hide();
    } else {
        HideMarks();
    }
}

void TGridDropTarget::DragMouseLeave() { HideMarks(); }

void TGridDropTarget::Tell(TDropLanding::TFrom From, const std::vector<TPlacedValue>& Placed)
{
    TDropLanding* l = Landing();
    if (!l)
        return;
    l->Told = true;
    l->From = From;
    l->Target = FGrid;
    for (const TPlacedValue& v : Placed)
        l->Values.push_back(TDropLanding::TValue{v.Line, v.Index, v.Col, v.Row});
}

void TGridDropTarget::ShiftDragged(int ARow, int Delta)
{
    TExStringGrid* g = FGrid;
    if (g->DropSelection.Top >= ARow) {
        g->DropSelection.Top += Delta;
        g->DropSelection.Bottom += Delta;
    }
    for (int& r : g->DropRows)
        if (r >= ARow)
            r += Delta;
}

int TGridDropTarget::MakeRoom(int ARow, int Rows, bool Append, int& Made, bool Always)
{
    TExStringGrid* g = FGrid;
    Made = 0;
    if (!(g->DragDropSettings()->OleInsertRows || Always) || Rows <= 0)
        return ARow;
    const int top = g->TopRow();
    if (Append) {
        ARow = g->RowCount();
        g->SetRowCount(g->RowCount() + Rows);
    } else {
        // The header rows stay on top: the room goes below them.
        ARow = std::max(ARow, g->FixedRows());
        g->InsertRows(ARow, Rows, true);
        // A block dragged from this grid that lay at or below the inserted
        // rows moved down with them: its move takes (or removes) the rows
        // where it is now.
        ShiftDragged(ARow, Rows);
    }
    Made = Rows;
    g->SetTopRow(top > g->FixedRows() ? top + 1 : top);
    return ARow;
}

int TGridDropTarget::GiveBackRoom(int At, int Made, std::vector<TPlacedValue>& Placed)
{
    TExStringGrid* g = FGrid;
    int gone = 0;
    for (int r = At + Made - 1; r >= At; --r) {
        if (r >= g->RowCount() ||
            std::any_of(Placed.begin(), Placed.end(), [r](const TPlacedValue& v) { return v.Row == r; }))
            continue;
        g->RemoveRows(r, 1);
        ++gone;
        for (TPlacedValue& v : Placed)
            if (v.Row > r)
                --v.Row;
        ShiftDragged(r + 1, -1);
    }
    return gone;
}

void TGridDropTarget::DropText(TPoint pt, const QString& Text)
{
    TExStringGrid* g = FGrid;
    TDragDropSettings* dd = g->DragDropSettings();
    int col = -1, row = -1;
    bool append = false;
    Target(pt, false, col, row, append);
    bool allow = true;
    // The values of the longest line, and the rows the text fills.
    int C = 0, R = 0;
    TExStringGrid::MeasureTextBlock(Text, C, R);
    const bool rowSelect = g->Options() & goRowSelect;
    if (rowSelect)
        col = dd->OleEntireRows ? 0 : g->FixedCols();
    if (g->OnOleDrop)
        g->OnOleDrop(g, row, col, Text, allow);
    // Refused, no cell under the point, or a grid that takes no paste
    // (neither editing nor AllowClipboardAlways): nothing taken, and no room
    // made for it.
    if (!allow || row < 0 || col < 0 || !g->TakesPaste()) {
        TakeNothing();
    } else {
        if (row == 0 && g->RowCount() == 1 && g->FixedRowAlways)
            row = 1;
        // Let go over a header row (a drag-over handler allowed it): the
        // text lands below the headers.
        if (!append)
            row = std::max(row, g->FixedRows());
        int made = 0;
        // A paste that inserts its rows (paInsert) has the drop make them
        // instead, one per line: the paste of a drop inserts none (the block
        // dragged within the grid follows the rows made, and no line writes
        // over a target row).
        row = MakeRoom(row, R, append, made, g->Navigation()->ClipboardPasteAction == paInsert);
        int lines = 0, last = 0;
        std::vector<TPlacedValue> placed;
        // Only into cells a drop may write (no fixed cell; read-only cells
        // and values OnClipboardBeforePasteCell refuses take nothing).
        try {
            g->PasteTextBlock(col, row, Text, lines, last, false, &placed);
        } catch (...) {
            // A paste handler raised: the rows made for lines it never
            // reached go again, then the error goes on.
            GiveBackRoom(row, made, placed);
            throw;
        }
        R -= GiveBackRoom(row, made, placed);
        if (placed.empty())
            TakeNothing();
        Tell(TDropLanding::lfText, placed);
        const int left = std::max(col, g->FixedCols());
        const int right = rowSelect ? col + C - g->FixedCols() : col + C - 1;
        g->SetSelection(TGridRect{left, row, std::max(left, std::min(right, g->ColCount() - 1)),
                                  std::max(row, std::min(row + R - 1, g->RowCount() - 1))});
    }
    if (g->ArwL)
        g->ArwL->Hide();
    if (g->ArwD)
        g->ArwD->Hide();
    if (g->MoveButton)
        g->MoveButton->SetVisible(false);
    if (g->OnOleDropped)
        g->OnOleDropped(g, g->Selection());
}

void TGridDropTarget::DropStream(TPoint pt, std::unique_ptr<TMemoryStream> Stream)
{
    TExStringGrid* g = FGrid;
    int col = -1, row = -1;
    bool append = false;
    Target(pt, false, col, row, append);
    TCellsDrop drop;
    int at = row, made = 0;
    if (col >= 0 && row >= 0) {
        // A cell stream passes over the header rows (the drag-over rules let
        // it); let go there, it lands below them.
        if (!append)
            row = std::max(row, g->FixedRows());
        at = row;
        // OnOleDrop is asked with the stream's cells as text, as for dropped
        // text; what it raises goes on, unlike a damaged stream's error.
        std::exception_ptr raised;
        drop.Allow = [&](const QString& text) {
            bool allow = true;
            try {
                if (g->OnOleDrop)
                    g->OnOleDrop(g, row, col, text, allow);
            } catch (...) {
                raised = std::current_exception();
                return false;
            }
            return allow;
        };
        drop.Room = [&](int rows) { return at = MakeRoom(row, rows, append, made); };
        Stream->SetPosition(0);
        try {
            g->LoadAtPointFromBinStream(TPoint{col, row}, Stream.get(), &drop);
        } catch (const Exception&) {
            // A damaged stream from another program places nothing.
            drop.Placed.clear();
        }
        // No row made stays without a value.
        GiveBackRoom(at, made, drop.Placed);
        if (raised)
            std::rethrow_exception(raised);
    }
    // Refused, every target cell read-only or refused, no cell under the
    // point: nothing taken.
    if (drop.Placed.empty())
        TakeNothing();
    Tell(TDropLanding::lfCells, drop.Placed);
    HideMarks();
    if (g->MoveButton)
        g->MoveButton->SetVisible(false);
    if (g->OnOleDropped)
        g->OnOleDropped(g, g->Selection());
}

void TGridDropTarget::DropRTF(TPoint pt, const QString& Text)
{
    TExStringGrid* g = FGrid;
    int col = -1, row = -1;
    bool append = false;
    Target(pt, false, col, row, append);
    bool allow = true;
    if (g->OnOleDrop)
        g->OnOleDrop(g, row, col, Text, allow);
    // A cell a paste may not write keeps its text.
    if (allow && col >= 0 && row >= 0 && g->PasteMayWrite(col, row)) {
        g->SetCellEx(g->RemapColToReal(col), row, Text);
        Tell(TDropLanding::lfRichText, {TPlacedValue{0, 0, col, row}});
    } else {
        TakeNothing();
    }
    HideMarks();
}

void TGridDropTarget::DropURL(TPoint pt, const QString& Text)
{
    TExStringGrid* g = FGrid;
    int col = -1, row = -1;
    bool append = false;
    Target(pt, false, col, row, append);
    bool allow = true;
    if (g->OnOleDropURL)
        g->OnOleDropURL(g, row, col, Text, allow);
    if (allow && col >= 0 && row >= 0 && g->PasteMayWrite(col, row))
        g->SetCellEx(g->RemapColToReal(col), row, Text);
    else
        TakeNothing();
    HideMarks();
}

void TGridDropTarget::DropFiles(TPoint pt, const QStringList& Files)
{
    TExStringGrid* g = FGrid;
    HideMarks();
    if (Files.size() != 1) {
        TakeNothing();
        return;
    }
    int col = -1, row = -1;
    bool append = false;
    Target(pt, false, col, row, append);
    const QString name = Files.first();
    bool allow = true;
    if (g->OnOleDropFile)
        g->OnOleDropFile(g, row, col, name, allow);
    if (!allow) {
        TakeNothing();
        return;
    }
    if (name.toUpper().contains(QLatin1String(".CSV"))) {
        if (g->OnOleDrop)
            g->OnOleDrop(g, -1, -1, name, allow);
        if (allow)
            g->LoadFromCSV(name);
    } else if (name.toUpper().contains(QLatin1String(".XLS"))) {
        if (g->OnOleDrop)
            g->OnOleDrop(g, -1, -1, name, allow);
        if (allow)
            g->LoadFromXLS(name);
    } else {
        allow = false;
    }
    if (!allow)
        TakeNothing();
}

void TGridDropTarget::DropCol(TPoint pt, int Column)
{
    TExStringGrid* g = FGrid;
    const TPoint cp = g->ScreenToClient(pt);
    int col = -1, row = -1;
    g->MouseToCell(cp.X, cp.Y, col, row);
    if (col < 0 && cp.X >= g->GridWidth())
        col = g->ColCount();
    for (TArrowWindow* a : {g->ArwU, g->ArwD})
        if (a && a->Visible())
            a->Hide();
    if (g->MoveButton)
        g->MoveButton->SetVisible(false);
    if (g->FOleDragCol != -1) {
        if (auto* list = dynamic_cast<TCustomListBox*>(g->FOleDragList))
            if (g->FOleDragIndex >= 0 && g->FOleDragIndex < list->Items()->Count())
                list->Items()->Delete(g->FOleDragIndex);
        int shown = -1;
        if (TIntList* order = g->ColumnOrder())
            for (int i = 0; i < order->Count(); ++i)
                if (order->GetInteger(i) == g->FOleDragCol) {
                    shown = i;
                    break;
                }
        if (shown >= 0) {
            g->UnHideColumn(shown);
            if (col >= 0 && col <= g->ColCount()) {
                const int from = g->DisplColIndex(shown);
                const bool enh = g->EnhRowColMove;
                g->EnhRowColMove = true;
                if (from >= 0 && from < g->ColCount())
                    g->MoveColumn(from, std::min(col, g->ColCount() - 1));
                g->EnhRowColMove = enh;
            }
        }
        g->FOleDragCol = -1;
    } else if (g->DragDropSettings()->OleColumnReorder && col >= 0) {
        const int to = std::min(col, g->ColCount() - 1);
        if (Column != to && Column >= 0 && Column < g->ColCount())
            g->MoveColumn(Column, to);
    }
    if (g->OnOleDropCol)
        g->OnOleDropCol(g, row, Column, col);
}
