// The string grid's mouse movement beyond hover and hints: the in-cell
// scroll bar that follows the pointer, the hovered cell button, the drag
// selection of whole rows or columns from the headers, the start of a drag
// of the selected cells, the live feedback of an enhanced row or column
// move (floating caption or snapshot, insertion arrows, cursor) and its end
// at the release, and the links under the pointer.
#include "gridpack/stringgrid/ExGrid.h"

#include "gridpack/basegrid/ExGridWindows.h"
#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/basegrid/SgHTMLE.h"
#include "gridpack/basegrid/sgdd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"
#include "platform/controls/StdCtrls.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {
// The DetectTextKind result that MoveLinks takes as mark-up; text of another kind is searched for
// a URL scheme instead.
constexpr int KindHTML = 1;
// Width of the in-cell scroll bar.
constexpr int CellScrollBarWidth = 17;
// The library's timer that scrolls while a move holds the pointer past an
// edge.
constexpr unsigned MoveScrollTimer = 1;
// Size of an insertion arrow window.
constexpr int ArrowSize = 11;

} // namespace

// ---------------------------------------------------------------------------
// In-cell scroll bar
// ---------------------------------------------------------------------------

void TExStringGrid::MoveCellScrollBar(int ACol, int ARow)
{
    // One scroll bar serves the whole grid and is moved from cell to cell, so nothing is done
    // until it exists and has a parent window.
    if (!FScrollBar || !FScrollBar->Parent())
        return;
    // ACol is the displayed column. The scroll properties and positions are stored under the real
    // column, while CellRect needs the displayed one, so both are kept apart here.
    const int realCol = RemapColToReal(ACol);
    if (!HasScrollBar(realCol, ARow)) {
        FScrollBar->SetVisible(false);
        return;
    }
    // CellScrollBarScroll and ScrollCell read this cell later, so it must be set before the bar
    // can report a change. It holds displayed indexes, not real ones.
    FScrollCol = ACol;
    FScrollRow = ARow;
    const TScrollProp prop = GetScrollProp(realCol, ARow);
    // A page as large as the range leaves nothing to scroll, so the bar is not placed.
    if (prop.PageSize >= prop.Range)
        return;
    const TRect R = CellRect(ACol, ARow);
    const int lw = GridLineWidth();
    // Placed only when it is not on this cell already.
    if (FScrollBar->Visible() && FScrollBar->Top() == R.Top + lw &&
        FScrollBar->Left() == R.Right - FScrollBar->Width() - lw)
        return;
    FScrollBar->SetParams(0, 0, prop.Range);
    FScrollBar->SetPageSize(prop.PageSize);
    // The bar sits inside the grid lines at the right edge. With R from 100 to 200 and a line
    // width of 1 it starts at 200 - 17 - 1 = 182, and its height is the cell's less one line above
    // and one below.
    FScrollBar->SetBounds(R.Right - CellScrollBarWidth - lw, R.Top + lw, CellScrollBarWidth,
                          R.Bottom - R.Top - 2 * lw);
    // A negative stored position is shown as 0, the minimum given to SetParams.
    FScrollBar->SetPosition(std::max(0, GetScrollPosition(realCol, ARow)));
    FScrollBar->OnChange = [this](TObject* Sender) { CellScrollBarScroll(Sender); };
    FScrollBar->SetVisible(true);
}

// Copies the bar's position into the cell it stands on and then reports it through ScrollCell.
void TExStringGrid::CellScrollBarScroll(TObject*)
{
    // The remembered cell can lie outside the grid if rows or columns went away after the bar was
    // placed, so it is tested against the present counts.
    if (!FScrollBar || FScrollCol < 0 || FScrollRow < 0 || FScrollCol >= ColCount() || FScrollRow >= RowCount())
        return;
    const int realCol = RemapColToReal(FScrollCol);
    // An unchanged position is dropped here, so OnScrollCell is not raised when the bar is merely
    // given the position the cell already has.
    if (GetScrollPosition(realCol, FScrollRow) == FScrollBar->Position())
        return;
    SetScrollPosition(realCol, FScrollRow, FScrollBar->Position());
    ScrollCell();
}

// The handler gets the displayed column and row, as MoveCellScrollBar stored them.
void TExStringGrid::ScrollCell()
{
    if (OnScrollCell && FScrollBar)
        OnScrollCell(this, FScrollCol, FScrollRow, FScrollBar->Position(), FScrollBar->Min(), FScrollBar->Max());
}

// ---------------------------------------------------------------------------
// Hovered cell button
// ---------------------------------------------------------------------------

void TExStringGrid::MoveHoverButton(int ACol, int ARow, int X, int Y)
{
    const int realCol = RemapColToReal(ACol);
    const TPoint at = Point(X, Y);
    // The button and expand tests are keyed by the real column and the rectangles by the displayed
    // one. Being in the cell is not enough: the point must lie within the button or the glyph.
    const bool over = (HasButton(realCol, ARow) && GetCellButtonRect(ACol, ARow).Contains(at)) ||
                      (HasExpand(realCol, ARow) && GetExpandGlyphRect(ACol, ARow).Contains(at));
    const TPoint old = FHoverButtonCell;
    if (over) {
        // Still on the same button: returning here avoids a repaint at each mouse move.
        if (old.X == ACol && old.Y == ARow)
            return;
        // Going straight from one button to another repaints both cells: the one left here, the
        // one entered below.
        if (old.X >= 0 && old.Y >= 0)
            RepaintCell(old.X, old.Y);
        FHoverButtonCell = Point(ACol, ARow);
        RepaintCell(ACol, ARow);
        return;
    }
    if (old.X >= 0 && old.Y >= 0) {
        // (-1, -1) stands for no hovered button. It is stored before the repaint, so the cell is
        // drawn without its hover look.
        FHoverButtonCell = Point(-1, -1);
        RepaintCell(old.X, old.Y);
    }
}

// ---------------------------------------------------------------------------
// Header drag selection
// ---------------------------------------------------------------------------

void TExStringGrid::MoveHeaderSelection(int ACol, int ARow, int Y, bool& ScrolledUp)
{
    // -1 means that no header selection is under way. Otherwise it is the row or column where the
    // selection began, and FMouseSelectMode tells which of the two it is.
    if (FMouseSelectStart == -1)
        return;
    TMouseActions* ma = MouseActions();
    if (ma->RowSelect && FMouseSelectMode == msRow) {
        // Footer rows are never drag-selected.
        if (ARow >= FixedRows() && ARow < RowCount() - FixedFooters()) {
            const int to = std::max(FixedRows(), ARow);
            // The start stays fixed and the pointer gives the other end, so the two are put in
            // order. Starting at row 5 with the pointer on row 2 selects rows 2 to 5, over all
            // columns that are not fixed.
            const TGridRect sel{FixedCols(), std::min(FMouseSelectStart, to), ColCount() - 1,
                                std::max(FMouseSelectStart, to)};
            SetSelection(sel);
            // FSizeSelection remembers the last selection repainted for the rectangle, so moves
            // within the same row cause no further invalidation. The range is cut to the columns
            // in view.
            if (SelectionRectangle() && !(sel == FSizeSelection)) {
                InvalidateCellRange(
                    TGridRect{LeftCol(), sel.Top, std::min(ColCount() - 1, LeftCol() + VisibleColCount()), sel.Bottom});
                FSizeSelection = sel;
            }
        }
        // Near the bottom edge one row down; above the header's bottom one
        // row up, and the row scrolled into view may be selected.
        if (Y > Height() - 4 && TopRow() + VisibleRowCount() < RowCount())
            SetTopRow(TopRow() + 1);
        // The scroll goes one row per call and stops at the first row that is not fixed.
        // ScrolledUp tells the caller that the top row has changed.
        if (FixedRows() > 0 && RowCount() > 0 && Y < RowHeights(0) && TopRow() > FixedRows()) {
            SetTopRow(TopRow() - 1);
            ScrolledUp = true;
        }
        return;
    }
    if (ma->ColSelect && FMouseSelectMode == msColumn && ACol >= 0) {
        // With the pointer over a fixed column the selection ends at the first normal column. With
        // FixedCols() of 1 and a start at 4, pointing at column 0 selects columns 1 to 4.
        const int to = std::max(FixedCols(), ACol);
        const TGridRect sel{std::min(FMouseSelectStart, to), FixedRows(), std::max(FMouseSelectStart, to),
                            RowCount() - 1};
        SetSelection(sel);
        // The same repaint rule as for rows, with the range cut to the rows in view.
        if (SelectionRectangle() && !(sel == FSizeSelection)) {
            InvalidateCellRange(
                TGridRect{sel.Left, TopRow(), sel.Right, std::min(RowCount() - 1, TopRow() + VisibleRowCount())});
            FSizeSelection = sel;
        }
    }
}

// ---------------------------------------------------------------------------
// Drag of the selected cells
// ---------------------------------------------------------------------------

bool TExStringGrid::MoveDragStart(int ACol, int ARow, int X, int Y, bool OverResizer)
{
    // FSelectionClick marks a press that may still become a drag. Without it, or with the pointer
    // outside the cells, the move is left to the other handlers.
    if (!FSelectionClick || ACol < 0 || ARow < 0)
        return false;
    // The high bit of GetAsyncKeyState says that the button is down at this moment. The shift
    // state is accepted as well, so either source is enough.
    const bool leftDown = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0 || (KeyboardShiftState() & ssLeft);
    // The pointer must go more than 3 pixels from the press in one direction, so a slightly shaky
    // click starts no drag: from 100, a move to 103 is ignored and one to 104 counts.
    const bool away = std::abs(X - Clickposx) > 3 || std::abs(Y - Clickposy) > 3;
    if (!leftDown || !away || !DragDropSettings()->OleDropSource || GridState() == gsColSizing || OverResizer)
        return false;
    // Cleared before the drag starts, so one press leads to one attempt, even if OleDragStart
    // refuses.
    FSelectionClick = false;
    if (OleDragStart(ACol, ARow))
        return true;
    // Refused: the move goes on as a range selection.
    if (GridState() == gsNormal)
        SetGridState(gsSelecting);
    return false;
}

// ---------------------------------------------------------------------------
// Enhanced row and column moves
// ---------------------------------------------------------------------------

bool TExStringGrid::MoveEnhancedFeedback(int ACol, int ARow, int X, int Y)
{
    // Runs at each move of a header drag. It returns true when it has handled an enhanced move,
    // and false when the state, the row count, the position or EnhRowColMove rules that out.
    TGridState st = GridState();
    if (st == gsColSizing)
        ColSized = true;
    if (st == gsRowSizing)
        Rowsized = true;
    if (st == gsColMoving && OnColumnMove) {
        // The handler may refuse the move altogether. The grid then goes back to gsNormal, which
        // is why the state is read again below instead of reusing st.
        bool allow = true;
        OnColumnMove(this, Movecell, allow);
        if (!allow)
            SetGridState(gsNormal);
    } else if (st == gsRowMoving && OnRowMove) {
        bool allow = true;
        OnRowMove(this, Movecell, allow);
        if (!allow)
            SetGridState(gsNormal);
    }
    st = GridState();
    const bool cols = st == gsColMoving;
    // One pixel away from the press is enough here, unlike the 3 pixels of MoveDragStart.
    const bool away = X != Clickposx || Y != Clickposy;
    if (!((st == gsRowMoving || cols) && RowCount() > 1 && away && EnhRowColMove))
        return false;

    // The moving events below may clear this. It ends up as the cursor shape, and EndEnhancedMove
    // reads the verdict from there.
    bool MoveOK = true;
    StartBlockFocus();
    TDragDropSettings* dd = DragDropSettings();
    const bool showCells = dd->ShowCells;
    // The floating item: a snapshot of the moved cells, or the caption.
    if (cols && Movecell >= FixedCols() && ARow >= 0 && MoveButton) {
        // The snapshot is built once per move: MoveForm stays set until DropEnhancedMoveCaption
        // frees it, and later events just shift it.
        if (showCells && !MoveForm) {
            MoveForm = SelectionToForm(TGridRect{
                Movecell, 0, Movecell, std::min(RowCount() - 1, TopRow() + VisibleRowCount() - FixedRows())});
            MoveForm->Show();
        }
        // The caption shows the header text and takes the width of the moved column, with the
        // height of the row under the pointer.
        MoveButton->Caption = Cells(RemapColToReal(Movecell), 0);
        MoveButton->SetBounds(MoveButton->Left(), MoveButton->Top(), ColWidths(Movecell), RowHeights(ARow));
        MoveButton->Invalidate();
    } else if (!cols && Movecell >= FixedRows() && ACol >= 0 && MoveButton) {
        if (showCells && !MoveForm) {
            MoveForm = SelectionToForm(TGridRect{
                0, Movecell, std::min(ColCount() - 1, LeftCol() + VisibleColCount() - FixedCols()), Movecell});
            MoveForm->Show();
        }
        // A moved row is named by the text of its first displayed column.
        MoveButton->Caption = Cells(RemapColToReal(0), Movecell);
        MoveButton->SetBounds(MoveButton->Left(), MoveButton->Top(), ColWidths(ACol), RowHeights(Movecell));
        MoveButton->Invalidate();
    }
    if (showCells && MoveForm) {
        // The snapshot is a window of its own and needs screen coordinates. MoveOfsX and MoveOfsY
        // keep the grabbed point under the pointer: with an offset of 12 and X at 200 the left
        // edge goes to 188.
        const TPoint p = ClientToScreen(Point(X - MoveOfsX, Y - MoveOfsY));
        MoveForm->SetBounds(p.X, p.Y, MoveForm->Width(), MoveForm->Height());
    } else if (MoveButton) {
        // The caption is a child of the grid: placed in client coordinates.
        MoveButton->SetBounds(X - MoveOfsX, Y - MoveOfsY, MoveButton->Width(), MoveButton->Height());
    }

    // The insertion arrows at the target of the previous event.
    auto place = [](TArrowWindow* a, int x, int y) {
        if (a)
            a->SetBounds(x, y, ArrowSize, ArrowSize);
    };
    auto show = [](TArrowWindow* a, bool v) {
        if (a && a->Visible() != v)
            a->SetVisible(v);
    };
    if (cols) {
        // FMoveColInd still holds the column of the previous event, and it is replaced just after
        // this block. A column outside the movable range gets no arrows placed or shown.
        if (FMoveColInd >= FixedCols() && FMoveColInd < ColCount() && ACol >= 0) {
            const TRect cr = CellRect(FMoveColInd, 0);
            const TPoint tl = ClientToScreen(Point(cr.Left, cr.Top));
            const TRect R(tl.X, tl.Y, tl.X + cr.Right - cr.Left, tl.Y + cr.Bottom - cr.Top);
            // A target left of the moved column is marked at its left border, one to the right at
            // its right border. Taking off 5 centres an arrow of 11 pixels on the border: for a
            // left edge at 200 it covers 195 to 205. On the moved column itself the arrows are not
            // placed anew.
            if (FMoveColInd < Movecell) {
                place(ArwU, R.Left - 5, R.Bottom);
                place(ArwD, R.Left - 5, R.Top - 8);
            } else if (FMoveColInd > Movecell) {
                place(ArwU, R.Left + (R.Right - R.Left) - 5, R.Bottom);
                place(ArwD, R.Left + (R.Right - R.Left) - 5, R.Top - 8);
            }
            // Arrows for a column scrolled out of view are hidden, since its rectangle would not
            // mark a place inside the grid.
            const bool vis = FMoveColInd >= LeftCol() && FMoveColInd <= LeftCol() + VisibleColCount();
            show(ArwU, vis);
            show(ArwD, vis);
        }
        // Remembered for the next event. The other index is set to 0, as a move has either a
        // column or a row as its target.
        FMoveColInd = ACol;
        FMoveRowInd = 0;
        if (OnColumnMoving)
            OnColumnMoving(this, ACol, MoveOK);
    } else {
        // With a floating footer that shows the fixed last row, that row is no place to insert at,
        // so no arrows are placed for it.
        const bool footerTarget = FloatingFooter()->Visible && FloatingFooter()->FooterStyle == fsFixedLastRow &&
                                  FMoveRowInd == RowCount() - 1;
        if (!footerTarget && FMoveRowInd >= FixedRows() && FMoveRowInd < RowCount() && ARow >= 0) {
            const TRect cr = CellRect(0, FMoveRowInd);
            const TPoint tl = ClientToScreen(Point(cr.Left, cr.Top));
            const TRect R(tl.X, tl.Y, tl.X + cr.Right - cr.Left, tl.Y + cr.Bottom - cr.Top);
            // As for columns: a target above the moved row is marked at its top border, one below
            // at its bottom border, with the arrows left and right of the row.
            if (FMoveRowInd < Movecell) {
                place(ArwL, R.Left - 10, R.Top - 5);
                place(ArwR, R.Right, R.Top - 5);
            } else if (FMoveRowInd > Movecell) {
                place(ArwL, R.Left - 10, R.Top + (R.Bottom - R.Top) - 5);
                place(ArwR, R.Right, R.Top + (R.Bottom - R.Top) - 5);
            }
            const bool vis = FMoveRowInd >= TopRow() && FMoveRowInd <= TopRow() + VisibleRowCount();
            show(ArwL, vis);
            show(ArwR, vis);
        }
        FMoveColInd = 0;
        FMoveRowInd = ARow;
        // Like OnColumnMoving, the handler can clear MoveOK for this one target without ending the
        // move; the next event asks again.
        if (OnRowMoving)
            OnRowMoving(this, ARow, MoveOK);
    }

    // Scrolling while the pointer holds past an edge.
    if (cols && VisibleColCount() < ColCount() - FixedCols()) {
        int fixedEnd = 0;
        // Adds up the pixel width of the fixed columns with their grid lines. A pointer left of
        // that edge scrolls back by one column, one beyond the grid's width scrolls forward by
        // one.
        for (int c = 0; c < FixedCols(); ++c)
            fixedEnd += ColWidths(c) + GridLineWidth();
        if (X < fixedEnd && LeftCol() > FixedCols()) {
            SetLeftCol(LeftCol() - 1);
            Invalidate();
        } else if (X > Width() && LeftCol() + VisibleColCount() < ColCount()) {
            SetLeftCol(LeftCol() + 1);
            Invalidate();
        }
    } else if (!cols && VisibleRowCount() < RowCount() - FixedRows()) {
        int fixedEnd = 0;
        for (int r = 0; r < FixedRows(); ++r)
            fixedEnd += RowHeights(r) + GridLineWidth();
        if (Y < fixedEnd && TopRow() > FixedRows()) {
            SetTopRow(TopRow() - 1);
            Invalidate();
        } else if (Y > Height() && TopRow() + VisibleRowCount() < RowCount()) {
            SetTopRow(TopRow() + 1);
            Invalidate();
        }
    }

    if (MoveButton) {
        // The caption is made visible only when no snapshot is wanted, so the two do not appear
        // together.
        if (!MoveButton->Visible() && !showCells) {
            MoveButton->SetVisible(true);
        }
        if (!MoveButton->Enabled())
            MoveButton->SetEnabled(true);
    }
    // More than feedback: EndEnhancedMove recognises a running move by these two cursors and
    // treats crNoDrop as a refused target.
    TBaseGrid::SetCursor(MoveOK ? crDrag : crNoDrop);
    return true;
}

// Hides the caption control, which is kept for the next move, and frees the snapshot, which is
// built anew each time.
void TExStringGrid::DropEnhancedMoveCaption()
{
    if (MoveButton) {
        MoveButton->SetEnabled(false);
        MoveButton->SetVisible(false);
    }
    if (MoveForm) {
        TCustomForm* f = MoveForm;
        // Cleared before the form is freed, so code that runs during Free finds no pointer to a
        // dying form, and the next move builds a new snapshot.
        MoveForm = nullptr;
        f->Free();
    }
}

// Ends an enhanced move at the release and returns true if there was one. The target comes from
// the cell passed in, not from the index remembered for the arrows.
bool TExStringGrid::EndEnhancedMove(int ACol, int ARow)
{
    // Cursor and state are read first, because the lines below restore the old cursor and the
    // cursor holds the verdict of the last event. A press released without a move has neither drag
    // cursor and returns false.
    const TCursor cur = Cursor();
    const TGridState st = GridState();
    if (!((cur == crDrag || cur == crNoDrop) && (st == gsRowMoving || st == gsColMoving) && EnhRowColMove))
        return false;
    DropEnhancedMoveCaption();
    EndBlockFocus();
    TBaseGrid::SetCursor(FOldCursor);
    const bool cols = st == gsColMoving;
    if (cur == crNoDrop) {
        // A refused target moves nothing. Just the headers are repainted: row 0 for a column move,
        // column 0 for a row move.
        if (Movecell >= 0) {
            if (cols)
                RepaintRow(0);
            else
                for (int r = 0; r < RowCount(); ++r)
                    RepaintCell(0, r);
        }
    } else if (cols) {
        // Dropping on the moved column itself, on a fixed one or outside the grid leaves the order
        // as it was.
        if (Movecell >= 0 && ACol >= FixedCols() && ACol < ColCount() && ACol != Movecell)
            MoveColumn(Movecell, ACol);
    } else if (Movecell >= 0 && ARow >= FixedRows() && ARow < RowCount() && ARow != Movecell) {
        MoveRow(Movecell, ARow);
    }
    KillTimer(this, MoveScrollTimer);
    SetGridState(gsNormal);
    return true;
}

// Ends whatever the held button had begun without carrying it out: no column or row is moved and
// no new size is applied.
void TExStringGrid::CancelMouseHold()
{
    if ((GridState() == gsRowMoving || GridState() == gsColMoving) && EnhRowColMove) {
        // The cursor on the screen and the grid's own cursor are separate, so both are tested and
        // both are reset.
        if (::ShownCursor() == crDrag || Cursor() == crDrag || Cursor() == crNoDrop) {
            ::SetCursor(crDefault);
            TBaseGrid::SetCursor(FOldCursor);
        }
        DropEnhancedMoveCaption();
    }
    for (TArrowWindow* a : {ArwU, ArwD, ArwL, ArwR})
        if (a && a->Visible())
            a->SetVisible(false);
    KillTimer(this, MoveScrollTimer);
    // What the press started, as the release would end it, but nothing done.
    EndPressFlags();
    FDoOnClick = false;
    // The same values that EndFixedSizing leaves behind, but without setting a width or height.
    FSizingFixed = false;
    FSizingFixedR = false;
    FSizingFixedCol = -1;
    FSizingFixedRow = -1;
    HideSizingHint();
    if (FPushedCellButton.X >= 0) {
        const TPoint pushed = FPushedCellButton;
        // Cleared before PushButton, which gets the saved cell, so the grid no longer counts a
        // button as pushed while that one is released.
        FPushedCellButton = TPoint(-1, -1);
        PushButton(pushed.X, pushed.Y, false);
    }
    if (wheelpan)
        EndPanning();
    TBaseGrid::CancelMouseHold();
    UpdateSizeLine();
}

// ---------------------------------------------------------------------------
// Links under the pointer
// ---------------------------------------------------------------------------

void TExStringGrid::MoveLinks(int ACol, int ARow, int X, int Y, bool& CursorSet)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    const int realCol = RemapColToReal(ACol);
    const QString text = Cells(realCol, ARow);
    const int kind = DetectTextKind(text, EnableHTML);
    const TPoint cell = Point(ACol, ARow);
    // Text that is not mark-up counts as a link as a whole when it has a URL scheme. CursorSet
    // tells the caller that the cursor has been chosen.
    if (URLShow && kind != KindHTML && HasURLScheme(text)) {
        CursorSet = true;
        Invokedchange = true;
        TBaseGrid::SetCursor(GridLinkCursor);
    }
    if (kind != KindHTML) {
        // -1 stands for no hovered link. The cell last hovered is repainted so that its underline
        // goes away, then forgotten.
        if (URLUnderlineOnHover && (FHoverlink != -1 || !(FHoverCell == cell))) {
            FHoverlink = -1;
            if (FHoverCell.X >= 0 && FHoverCell.Y >= 0)
                RepaintCell(FHoverCell.X, FHoverCell.Y);
            FHoverCell = Point(-1, -1);
        }
        // FAnchor is the link last entered. Clearing it after the exit event makes that event come
        // once, not at each further move.
        if (!FAnchor.isEmpty()) {
            if (OnAnchorExit)
                OnAnchorExit(this, ARow, ACol, QString());
            FAnchor.clear();
        }
        return;
    }
    // The cell's mark-up laid out as a press finds it.
    TRect R = CellRect(ACol, ARow);
    // The rectangle has to match the one the text is laid out in, or links would be found beside
    // their place: the offsets, the scroll bar and the check box all narrow it.
    R.Left += XYOffset().X + 1;
    R.Top += XYOffset().Y + 1;
    R.Right -= XYOffset().X;
    int scrollPos = 0;
    if (HasScrollBar(realCol, ARow)) {
        R.Right -= CellScrollBarWidth;
        scrollPos = std::max(0, GetScrollPosition(realCol, ARow));
        // The scrolled text is laid out at full length and the pointer is shifted by the same
        // amount. With a scroll position of 40, a pointer at Y 30 is looked up at 70.
        R.Bottom += scrollPos;
    }
    if (HasCheckBox(realCol, ARow))
        R.Left += ControlLook()->CheckSize();
    TCanvas* c = Canvas();
    c->Font().Assign(IsFixed(ACol, ARow) ? *FixedFont() : *Font());
    THTMLRenderParams p = MarkupHitParams(c, text, R, realCol, ARow, X, Y + scrollPos);
    QString anchor;
    int link = -1;
    // Over a control within the mark-up ControlID is filled, and the place then does not count as
    // a link.
    if (RenderHTML(p) && p.ControlID.isEmpty()) {
        anchor = p.Anchor;
        link = p.AnchorNumber;
    }

    if (URLUnderlineOnHover) {
        // The cell hovered before is repainted to remove its underline, if the pointer has left it
        // or a link in it was marked.
        if ((!(FHoverCell == cell) && FHoverCell.X >= 0 && FHoverCell.Y >= 0) || FHoverlink != -1) {
            if (FHoverCell.X >= 0 && FHoverCell.Y >= 0)
                RepaintCell(FHoverCell.X, FHoverCell.Y);
            FHoverCell = cell;
        }
        // The new link number is stored before the repaint, so the cell is drawn with the link now
        // under the pointer underlined.
        if (!(FHoverCell == cell) || FHoverlink != link) {
            FHoverCell = cell;
            FHoverlink = link;
            RepaintCell(ACol, ARow);
        }
    }

    if (!anchor.isEmpty()) {
        // A title in the mark-up comes first; OnAnchorHint is asked when there is none.
        QString hint = p.Title;
        if (hint.isEmpty() && OnAnchorHint)
            OnAnchorHint(this, ARow, ACol, hint);
        // An earlier link's hint is cancelled when the pointer reaches another link with a
        // different hint text.
        if (hint != FLastAnchorHint && !FLastAnchorHint.isEmpty() && anchor != FAnchor) {
            FLastAnchorHint = hint;
            Application()->CancelHint();
        }
        CursorSet = true;
        Invokedchange = true;
        TBaseGrid::SetCursor(GridLinkCursor);
        // OnAnchorEnter comes once per link. Going directly from one link to another raises just
        // this event; OnAnchorExit follows when the pointer reaches a place without a link.
        if (anchor != FAnchor) {
            if (OnAnchorEnter)
                OnAnchorEnter(this, ARow, ACol, anchor);
            FAnchor = anchor;
        }
    } else if (!FAnchor.isEmpty()) {
        if (OnAnchorExit)
            OnAnchorExit(this, ARow, ACol, QString());
        FAnchor.clear();
    }
}

// ---------------------------------------------------------------------------
// Sizing fixed columns and rows
// ---------------------------------------------------------------------------

void TExStringGrid::MoveFixedSizing(int ACol, int ARow, int X, int Y)
{
    TMouseActions* ma = MouseActions();
    // No sizing hover outside the cells or while the form is being designed.
    const bool valid = ACol >= 0 && ARow >= 0 && !(ComponentState() & csDesigning);
    // Within 3 pixels of a fixed column's right border (a row's bottom).
    FFixedColSizeHover = false;
    if (valid && FixedCols() > 0) {
        int S = 0;
        // S is the left edge of column c, with one pixel for the line after each column. Widths of
        // 40 and 60 put the borders at 40 and 101, so X from 38 to 42 or from 99 to 103 counts,
        // provided SizeFixedCol allows it.
        for (int c = 0; c < FixedCols(); ++c) {
            if (std::abs(S + ColWidths(c) - X) < 3)
                FFixedColSizeHover = ma->SizeFixedCol;
            S += ColWidths(c) + 1;
        }
    }
    FFixedRowSizeHover = false;
    if (valid && FixedRows() > 0) {
        int S = 0;
        for (int r = 0; r < FixedRows(); ++r) {
            if (std::abs(S + RowHeights(r) - Y) < 3)
                FFixedRowSizeHover = ma->SizeFixedRow;
            S += RowHeights(r) + 1;
        }
    }
    // The size line follows the pointer while a sizing is on, and is redrawn only when the
    // coordinate that matters has changed.
    if (FSizingFixed && X != FSizeFixedX) {
        FSizeFixedX = X;
        UpdateSizeLine();
    }
    if (FSizingFixedR && Y != FSizeFixedY) {
        FSizeFixedY = Y;
        UpdateSizeLine();
    }
}

// Applies the size reached at the release. A fixed column and a fixed row are handled one after
// the other, so both can be sized in one drag.
void TExStringGrid::EndFixedSizing(int X, int Y)
{
    if (FSizingFixed) {
        FFixedColSizeHover = false;
        FSizingFixed = false;
        // The column is kept in a local, since the fields are reset before UpdateSizeLine so that
        // it finds no sizing under way.
        const int col = FSizingFixedCol;
        FSizingFixedCol = -1;
        UpdateSizeLine();
        if (col >= 0 && col < ColCount()) {
            // The new width is the distance from the column's start to the pointer. For column 1
            // after a column of 40, a release at X 150 gives 110.
            int left = 0;
            for (int c = 0; c < col; ++c)
                left += ColWidths(c);
            int W = X - left;
            // A release left of the column's start drops the sizing.
            if (W > 0) {
                SetColWidths(col, W);
                if (OnEndColumnSize)
                    OnEndColumnSize(this, col);
                // The handler gets the width by reference and may change it. The result is applied
                // a second time only if it differs and is above 0.
                if (OnUpdateColumnSize) {
                    const int before = W;
                    OnUpdateColumnSize(this, col, W);
                    if (W != before && W > 0)
                        SetColWidths(col, W);
                }
            }
        }
    }
    if (FSizingFixedR) {
        FFixedRowSizeHover = false;
        FSizingFixedR = false;
        const int row = FSizingFixedRow;
        FSizingFixedRow = -1;
        UpdateSizeLine();
        if (row >= 0 && row < RowCount()) {
            int top = 0;
            for (int r = 0; r < row; ++r)
                top += RowHeights(r);
            const int H = Y - top;
            // As for columns, a release at or above the row's top leaves the height alone.
            if (H > 0) {
                SetRowHeights(row, H);
                if (OnEndRowSize)
                    OnEndRowSize(this, row);
            }
        }
    }
}
