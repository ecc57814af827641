// The string grid's mouse buttons: the left press (check boxes, a click on
// a cell, the direct editor), its release (OnClick of header presses), the
// double click (with the header border's automatic width), the right
// button and the grid's MouseDown/MouseUp steps. The release hands a header
// click to the sort (ExGridHeaderMouse.cpp); sizing by drag, moving rows
// and columns and resizing the selection are not handled here.
#include "gridpack/stringgrid/ExGrid.h"
#include "gridpack/stringgrid/ExGridEditors.h"

#include "gridpack/basegrid/ExGridWindows.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"
#include "platform/controls/StdMessages.h"

#include <algorithm>
#include <cstdlib>

namespace {
// GetKeyState gives the key state as of the message being handled. The high bit means the key is
// down; the low bit, a toggle state, is masked off.
bool KeyHeld(int vk) { return GetKeyState(vk) & 0x8000; }

// Both edges count as inside. The corners are put in order first, so a selection running backwards
// still works: Left 5 and Right 2 become 2..5, and column 3 is inside.
bool Contains(const TGridRect& s, int c, int r)
{
    const int l = std::min(s.Left, s.Right), rt = std::max(s.Left, s.Right);
    const int t = std::min(s.Top, s.Bottom), b = std::max(s.Top, s.Bottom);
    return c >= l && c <= rt && r >= t && r <= b;
}
} // namespace

// ---------------------------------------------------------------------------
// Left button press
// ---------------------------------------------------------------------------

void TExStringGrid::WMLButtonDown(TMessage& M)
{
    const int X = GetXLParam(M.LParam), Y = GetYLParam(M.LParam);
    TMouseActions* ma = MouseActions();
    // 1.
    FDoOnClick = true;
    FMouseDownMove = true;
    FMouseKeepDown = true;
    FSpinUpClick = FSpinDnClick = false;
    bool removeEditing = false;
    int ACol = -1, ARow = -1;
    // ACol and ARow are display positions. They stay negative when the point lies outside the
    // cells, so each later step that indexes a cell depends on the check in step 13.
    MouseToCell(X, Y, ACol, ARow);
    // The selection is kept as it was before this press. The header selection below needs it to
    // extend with Shift and to repaint the headers that were active.
    const TGridRect oldSel = Selection();
    // 3. A range selection starts without the editor.
    if ((Options() & goEditing) && ma->RangeSelectAndEdit && !Contains(oldSel, ACol, ARow))
        SetOptions(Options() & ~goEditing);
    // 4.
    bool allow = true;
    // The handler is asked before the selection, the anchor or the editor is touched, and it gets
    // the row before the column. A refusal also skips the base class's press.
    if (OnCanClickCell)
        OnCanClickCell(this, ARow, ACol, allow);
    if (!allow)
        return;
    // 7. One modifier at most: Alt before Shift before Ctrl.
    TShiftState shift = 0;
    // Each later test overwrites the earlier one. With Ctrl and Shift both held the result is
    // ssShift, so the next step does clear the disjunct cells; only Ctrl alone keeps them.
    if (KeyHeld(VK_CONTROL))
        shift = ssCtrl;
    if (KeyHeld(VK_SHIFT))
        shift = ssShift;
    if (KeyHeld(VK_MENU))
        shift = ssAlt;
    // 8.
    if (ma->DisjunctCellSelect() && !(shift & ssCtrl) && ACol >= 0 && ARow >= 0 && !IsFixed(ACol, ARow)) {
        SelectedCells()->Clear();
        Invalidate();
    }
    // 9., 11.
    FAnchor.clear();
    // State left from an earlier press is reset before any branch can return. WMLButtonUp acts on
    // FSelectionClick and FPushedCellButton, so a stale value there would make the release act on
    // an old press.
    FMoveColInd = -1;
    FMoveRowInd = -1;
    FSelectionClick = false;
    FOldKeepLeftCol = LeftCol();
    FPushedCellButton = TPoint(-1, -1);
    Movecell = -1;
    Clickposx = X;
    Clickposy = Y;
    // 15. A press on a fixed column's (row's) border sizes it.
    if (FFixedColSizeHover || FFixedRowSizeHover) {
        const bool cols = FFixedColSizeHover;
        // S is the near edge of column or row i, and S + e its far border; the extra 1 is the grid
        // line. With widths 20 and 30 the borders lie at 20 and 51, so X = 50 finds column 1. A
        // border is hit within 2 pixels, and the last match wins.
        int S = 0;
        const int n = cols ? FixedCols() : FixedRows();
        int found = -1;
        for (int i = 0; i < n; ++i) {
            const int e = cols ? ColWidths(i) : RowHeights(i);
            if (std::abs(S + e - (cols ? X : Y)) < 3 && !(ComponentState() & csDesigning))
                found = i;
            S += e + 1;
        }
        if (cols) {
            // The sizing flag and the start position stay set until WMLButtonUp passes the release
            // point to EndFixedSizing. The base press is skipped, so no cell is selected
            // meanwhile.
            FSizingFixed = true;
            FSizeFixedX = X;
            FSizingFixedCol = found;
        } else {
            FSizingFixedR = true;
            FSizeFixedY = Y;
            FSizingFixedRow = found;
        }
        UpdateSizeLine();
        return;
    }
    // 12.
    const bool fixedPress = (ARow < FixedRows() || ACol < FixedCols()) && ACol >= 0 && ARow >= 0;
    // 13. Outside every cell.
    if (ACol < 0 || ARow < 0) {
        HideInplaceEdit();
        if (!FixedRowAlways)
            TBaseGrid::WMLButtonDown(M);
        return;
    }
    // The pressed cell is kept because the next step moves ACol and ARow to the base cell of a
    // merged block. PressControlTag gets both pairs.
    const int origCol = ACol, origRow = ARow;
    // 14. The base cell of a merged block.
    {
        // BaseCell works with real columns while the mouse code works with displayed ones, so the
        // column is converted on the way in and back again. From here on ACol and ARow name the
        // base cell, and cellRect is its rectangle.
        const TPoint b = BaseCell(RealColIndex(ACol), ARow);
        ACol = DisplColIndex(b.X);
        ARow = b.Y;
    }
    const TRect cellRect = CellRect(ACol, ARow);
    if (ma->CaretPositioning)
        LButFlg = true;
    // 16.
    if (fixedPress || IsFixed(ACol, ARow))
        HideInplaceEdit();
    // fixedPress was worked out from the pressed cell before the merge step, IsFixed from the base
    // cell. The difference marks a cell outside the headers that still counts as fixed; it is
    // finished in step 44.
    const bool fixedInside = IsFixed(ACol, ARow) && !fixedPress;
    // 18.
    const int realCol = RealColIndex(ACol);
    // 19. A press on a cell's spin button: the opened spin editor steps once.
    if (ControlLook()->SpinButtonsAlwaysVisible() && HasSpinEdit(ACol, ARow) && X > cellRect.Right - 18) {
        // The button fills the right 18 pixels of the cell and is split at half height. In a cell
        // from 0 to 20, Y = 11 steps down and Y = 10 steps up. The press is not consumed here and
        // goes on to the later steps.
        if (Y > cellRect.Top + (cellRect.Bottom - cellRect.Top) / 2)
            FSpinDnClick = true;
        else
            FSpinUpClick = true;
    }
    // 22. A radio group takes the press on its item.
    if (IsRadio(realCol, ARow) && (IsEditable(realCol, ARow) || ControlLook()->RadioAlwaysActive)) {
        // The item is found from coordinates relative to the cell, hence the subtraction. The
        // press ends here even when no item was hit.
        HideInplaceEdit();
        ClickRadioGroupItem(realCol, ARow, X - cellRect.Left, Y - cellRect.Top);
        if (CanFocus())
            SetFocus();
        return;
    }
    // 24. A press on the selection may start a drag of it when the mouse
    // moves away (ExGridMouseMove.cpp).
    {
        const bool onSelection = IsSelected(ACol, ARow) || (ARow < FixedRows() && !EnhRowColMove);
        const bool headerSelect = ARow < FixedRows() && (ma->ColSelect || ma->AllSelect);
        // With column sizing on, 4 pixels at either side are left to sizing. For a cell from 100
        // to 160, X must lie in 104..156. Without column sizing the whole width counts.
        const bool awayFromBorders = (X - cellRect.Left >= 4 && cellRect.Right - X >= 4) || !(Options() & goColSizing);
        if (onSelection && !(Options() & goEditing) && !HasButton(realCol, ARow) && !HasCheckBox(realCol, ARow) &&
            DragDropSettings()->OleDropSource && !headerSelect && ACol >= FixedCols() && awayFromBorders) {
            if (CanFocus())
                SetFocus();
            // This path returns before the base press, so the mouse handler is called from here.
            // The selection is left as it is so that it can be dragged.
            if (OnMouseDown)
                OnMouseDown(this, mbLeft, KeyboardShiftState(), X, Y);
            // WMLButtonUp reads this flag: if it is still set at the release, the click is treated
            // as a plain one and the selection shrinks to the released cell or row.
            FSelectionClick = true;
            if (OnClickCell)
                OnClickCell(this, ARow, ACol);
            return;
        }
    }
    // 26. A cell button is pushed until the release.
    if (HasButton(realCol, ARow)) {
        HideInplaceEdit();
        if (!IsFixed(realCol, ARow)) {
            TRestoreBool force(FForceSel, true);
            MoveColRow(ACol, ARow, true, true);
        }
        // Only a press on the button itself is consumed. A press elsewhere in the cell goes on
        // below, with the cell already made current. The capture makes the release arrive here
        // even when the mouse has left the grid, so that the button can come up again.
        if (GetCellButtonRect(ACol, ARow).Contains(Point(X, Y))) {
            PushButton(ACol, ARow, true);
            FPushedCellButton = TPoint(ACol, ARow);
            SetMouseCapture(true);
            if (OnClickCell)
                OnClickCell(this, ARow, ACol);
            return;
        }
    }
    // 29.
    if (ACol >= ColCount() || ARow >= RowCount()) {
        TBaseGrid::WMLButtonDown(M);
        return;
    }
    // 33.
    if (PressControlTag(ACol, ARow, realCol, origCol, origRow, X, Y))
        return;
    // 36. A press on a row header starts selecting whole rows.
    if (ACol < FixedCols() && ARow >= FixedRows() && ma->RowSelect && FMouseSelectMode == msRow) {
        if (EditorMode() && CanFocus())
            SetFocus();
        HideSelection();
        if (ma->DisjunctCellSelect())
            SelectedCells()->Clear();
        // With Shift the range runs between the top of the old selection and the pressed row,
        // whichever comes first. With an old top of 3, a press on row 7 selects 3..7 and a press
        // on row 1 selects 1..3.
        const bool shiftDown = KeyHeld(VK_SHIFT);
        const int other = shiftDown ? oldSel.Top : ARow;
        SetSelection(TGridRect{FixedCols(), std::min(ARow, other), ColCount() - 1, std::max(ARow, other)});
        FSelHidden = false;
        DoExit();
        // This is the anchor for selecting further rows while the button is held; EndPressFlags
        // sets it back to -1. There is no return here, so the press continues to the base class.
        FMouseSelectStart = ARow;
        if (ActiveCellShow())
            RepaintActiveHeaders(oldSel.Left, oldSel.Top, Col(), Row());
        if (RowIndicator() && !RowIndicator()->Empty())
            for (int r = 0; r < RowCount(); ++r)
                RepaintCell(0, r);
    }
    // 37. A press on a column header starts selecting whole columns.
    if (ACol >= FixedCols() && ARow < FixedRows() && ma->ColSelect && (Options() & goRangeSelect) &&
        FMouseSelectMode == msColumn) {
        if (CanFocus())
            SetFocus();
        HideSelection();
        if (ma->DisjunctCellSelect())
            SelectedCells()->Clear();
        // With Shift the far edge of the old selection is kept when the press lies to its left,
        // otherwise its left edge is. From columns 3..5, a press on 1 gives 1..5, on 7 gives 3..7
        // and on 4 gives 3..4.
        int l = ACol, r = ACol;
        if (KeyHeld(VK_SHIFT)) {
            if (ACol < oldSel.Left)
                r = oldSel.Right;
            else
                l = oldSel.Left;
        }
        SetSelection(TGridRect{l, FixedRows(), r, RowCount() - 1});
        FSelHidden = false;
        DoExit();
        FMouseSelectStart = ACol;
        if (ActiveCellShow())
            RepaintActiveHeaders(oldSel.Left, oldSel.Top, Col(), Row());
    }
    // 38. The header cell offered for moving, and where it was taken.
    if (ACol >= FixedCols() && ARow < FixedRows())
        Movecell = ACol;
    else if (ACol < FixedCols() && ARow >= FixedRows())
        Movecell = ARow;
    MoveOfsX = X - cellRect.Left;
    MoveOfsY = Y - cellRect.Top;
    // 39.
    bool canEdit = (Options() & goEditing) || ma->RangeSelectAndEdit;
    // canEdit goes in as the grid's general answer and comes back as the answer for this cell. The
    // check box, the merged cell editor and the direct editor below rely on it.
    QueryCellEdit(realCol, ARow, canEdit);
    // 40.
    if (PressCheckBox(ACol, ARow, realCol, X, Y, canEdit))
        return;
    // 41.
    const bool normal = ACol >= FixedCols() && ARow >= FixedRows();
    const bool hasCombo = ControlLook()->DropDownAlwaysVisible() && normal && HasComboBox(realCol, ARow);
    // 42.
    const bool mayEdit = canEdit || (ma->EditOnDblClickOnly() && hasCombo);
    // An open editor is closed and the focus comes back to the grid before the current cell
    // changes. A cell with a visible drop-down counts as editable here even when editing otherwise
    // starts on a double click only.
    if (normal && mayEdit && (ma->DirectEdit || hasCombo)) {
        if (ma->EditOnDblClickOnly() && hasCombo)
            FEditActive = false;
        HideInplaceEdit();
        if (CanFocus())
            SetFocus();
    }
    // 43.
    const TGridRect sel = Selection();
    // This is measured before the base press moves the selection. It is true when the pressed cell
    // was already the only selected one, and that second press is what lets step 49 open the
    // editor of a merged cell.
    const bool soleCell = cellRect.Contains(Point(X, Y)) && sel.Left == ACol && sel.Right == ACol &&
                          sel.Top == ARow && sel.Bottom == ARow;
    // With RangeSelectAndEdit on, canEdit started as true, so this point is reached only when
    // QueryCellEdit refused the cell. goEditing goes off before the base press runs.
    if (!soleCell && ma->RangeSelectAndEdit && !IsFixed(ACol, ARow) && !canEdit) {
        removeEditing = true;
        SetOptions(Options() & ~goEditing);
    }
    // 44. A data cell that reports itself fixed.
    if (fixedInside) {
        // A visible floating footer takes the last row, and a press there raises no cell click.
        // The base press is skipped for fixed cells of this kind, so the current cell stays where
        // it was.
        const bool footerRow = FloatingFooter()->Visible && ARow == RowCount() - 1;
        if (OnClickCell && !footerRow)
            OnClickCell(this, ARow, ACol);
        return;
    }
    // 46. The library's press: the current cell, range selection, sizing.
    {
        // AlwaysEdit is off only while the base press runs and is restored at the closing brace.
        // The steps after it see the user's setting again.
        TRestoreBool always(Navigation()->AlwaysEdit, false);
        TBaseGrid::WMLButtonDown(M);
    }
    // 47. Not in the header's column sizing zone.
    const bool sizingZone = (Options() & goColSizing) && ARow < FixedRows() &&
                            (X - cellRect.Left < 4 || cellRect.Right - X < 4);
    if (!sizingZone && OnClickCell)
        OnClickCell(this, ARow, ACol);
    // 48.
    if (OnCellValidate) {
        // The base press may have moved the current cell, so the content kept for validation is
        // taken after it, from Col() and Row() and not from the pressed position.
        FEntered = false;
        StoreOldCell(Col(), Row());
    }
    // 49.
    if (IsMergedCell(realCol, ARow) && !IsFixed(ACol, ARow) && canEdit && (soleCell || ma->DirectEdit))
        ShowInplaceEdit();
    // 50. The direct editor.
    if (X - cellRect.Left >= 4 && cellRect.Right - X >= 4 && normal && mayEdit && (ma->DirectEdit || hasCombo) &&
        !HasCellControl(realCol, ARow)) {
        // In double click mode goEditing may still be off when a visible drop-down is pressed. It
        // is switched on first, since the editor is opened further down.
        if (ma->EditOnDblClickOnly() && hasCombo && !(Options() & goEditing)) {
            SetOptions(Options() | goEditing);
            if (CanFocus())
                SetFocus();
        }
        // One flag passes through the three handlers, so the last one called has the final say. A
        // handler is asked only if the base press has not already moved the current cell to the
        // pressed row or column.
        allow = true;
        if (Row() != ARow && OnRowChanging)
            OnRowChanging(this, Row(), ARow, allow);
        if (Col() != ACol && OnColChanging)
            OnColChanging(this, Col(), ACol, allow);
        if ((Row() != ARow || Col() != ACol) && OnCellChanging)
            OnCellChanging(this, Row(), Col(), ARow, ACol, allow);
        if (allow) {
            SetSelection(TGridRect{ACol, ARow, ACol, ARow});
            StoreOldCell(ACol, ARow);
            ShowEditor();
        }
    }
    (void)removeEditing;
}

// Takes a press on a check box or radio button. False is returned before anything has changed, so
// the caller can go on with the press. True means it was fully handled and the base press must not
// follow; the mouse and click events are therefore raised here.
bool TExStringGrid::PressCheckBox(int ACol, int ARow, int RealCol, int X, int Y, bool CanEdit)
{
    TMouseActions* ma = MouseActions();
    if (ACol >= ColCount() || ARow >= RowCount())
        return false;
    // With hotmail row selection the boxes in column 0 work even when the cell cannot be edited.
    const bool hotmail = ACol == 0 && ma->HotmailRowSelect();
    if (!(CanEdit || ControlLook()->CheckAlwaysActive || hotmail))
        return false;
    const bool radioButton = HasRadioButton(RealCol, ARow);
    if (!(HasCheckBox(RealCol, ARow) || radioButton) || !IsInCheckBox(RealCol, ARow, X, Y))
        return false;
    // 1.
    HideInplaceEdit();
    // Closing the editor and taking the focus come before the toggle, so that an open editor is
    // finished with before the cell's state changes.
    if (CanFocus())
        SetFocus();
    const int realRow = RealRowIndex(ARow);
    // 2.
    if (radioButton) {
        ClickRadioButton(RealCol, ARow, true);
        if (OnRadioButtonClick)
            OnRadioButtonClick(this, RealCol, ARow);
    } else {
        DoToggleCheckBox(RealCol, ARow, true);
    }
    // 3.
    if (ShowModified()->Enabled) {
        SetRowModified(ARow, true);
        RepaintCell(0, ARow);
    }
    // 5.
    bool state = false;
    GetCheckBoxState(RealCol, realRow, state);
    // 6. The cell becomes current without an editor.
    if (!Navigation()->AlwaysEdit && ARow >= FixedRows() && ACol >= FixedCols())
        MoveColRow(ACol, ARow, true, true);
    // 7.
    CheckBoxClick(ACol, ARow, state);
    // 10.
    if (OnMouseDown)
        OnMouseDown(this, mbLeft, KeyboardShiftState(), X, Y);
    Click();
    return true;
}

// ---------------------------------------------------------------------------
// Left button release
// ---------------------------------------------------------------------------

void TExStringGrid::ClickRadioGroupItem(int RealCol, int ARow, int X, int Y)
{
    // 1.
    TCanvas* c = Canvas();
    // The cell's own font is put on the canvas first. The hit test below measures the item texts
    // with it, so a different font would shift the item borders.
    GetCellColor(RealCol, ARow, 0, &c->Brush(), &c->Font());
    // 2.
    const TPoint b = BaseCell(RealCol, ARow);
    // In a merged block the graphic belongs to the base cell, so everything from here on uses b
    // and not the pressed cell.
    TCellGraphic* g = GetCellGraphic(b.X, b.Y);
    if (!g || g->CellType != ctRadio)
        return;
    const int dcol = RemapColToDispl(b.X);
    // The cell becomes current before the hit test, so a press between two items still moves
    // there. A fixed cell cannot be the current one and is skipped.
    if (!IsFixed(dcol, b.Y)) {
        SetCol(dcol);
        SetRow(b.Y);
    }
    // 3.
    const int glyph = ControlLook()->ControlStyle() >= csWinXP ? 16 : ControlLook()->RadioSize();
    TStrings* items = g->Strings();
    if (!items)
        return;
    // 4. Both bounds exclusive.
    int hit = -1;
    if (g->CellBoolean) {
        // Items lie side by side, each as wide as its text plus the glyph. With texts of 30 and 40
        // and a glyph of 16, item 0 covers 1..45 and item 1 covers 47..101; X = 46 hits neither
        // and nothing changes.
        int right = 0;
        for (int i = 0; i < items->Count() && hit < 0; ++i) {
            const int prev = right;
            right += c->TextWidth(items->Strings(i)) + glyph;
            if (prev < X && X < right)
                hit = i;
        }
    } else {
        // Items lie below each other in rows of equal height, tall enough for the glyph and a line
        // of text. At a height of 16, Y = 15 is item 0, Y = 17 is item 1 and Y = 16 hits none.
        const int h = std::max(glyph, c->TextHeight(QStringLiteral("gh")));
        for (int i = 0; i < items->Count() && hit < 0; ++i)
            if (i * h < Y && Y < (i + 1) * h)
                hit = i;
    }
    if (hit < 0)
        return;
    // 5.
    if (g->CellIndex == -1)
        SetCellEx(b.X, b.Y, items->Strings(hit));
    else
        g->CellIndex = hit;
    // A CellIndex of -1 means the choice is held as the cell's text; otherwise the index holds it
    // and the text stays the same. Writing the text back sends both cases through SetCellEx before
    // the handler is told.
    SetCellEx(b.X, b.Y, GetCellEx(b.X, b.Y));
    SetRadioIdx(b.X, b.Y, hit);
    if (OnRadioClick)
        OnRadioClick(this, dcol, b.Y, hit);
}

// The span counts the node row itself. For node row 5 with a span of 4, disjunct selection marks
// rows 6..8 and leaves the node out, while the plain selection covers 5..8. Both stop at the last
// row.
void TExStringGrid::SelectGroupRows(int NodeRow)
{
    const int span = GetNodeSpan(NodeRow);
    if (MouseActions()->DisjunctRowSelect()) {
        for (int r = NodeRow + 1; r < NodeRow + span && r < RowCount(); ++r)
            SetRowSelect(RealRowIndex(r), true);
        Invalidate();
    } else {
        SetSelection(TGridRect{FixedCols(), NodeRow, ColCount() - 1, std::min(NodeRow + span - 1, RowCount() - 1)});
    }
}

// Puts the press state back to idle. It runs before the other release steps, so when WMLButtonUp
// later tests ColMoveFlg and ColSizeFlg it sees only what was set during the release itself.
void TExStringGrid::EndPressFlags()
{
    ColMoveFlg = false;
    ColSizeFlg = false;
    FMouseDown = false;
    FMouseKeepDown = false;
    FMouseSelectMode = msNormal;
    FMouseDownMove = false;
    FMouseSelectStart = -1;
}

// Ends whatever the press began. A pushed button and a flipped disjunct row return early, without
// the base release; the other paths run it and may then go on to the header sort.
void TExStringGrid::WMLButtonUp(TMessage& M)
{
    const int X = GetXLParam(M.LParam), Y = GetYLParam(M.LParam);
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // 1. and 3.
    EndPressFlags();
    // 4. A fixed column or row sizing ends.
    if (FSizingFixed || FSizingFixedR)
        EndFixedSizing(X, Y);
    // 3. The insertion arrows go at every release.
    if (!(ComponentState() & csDesigning))
        for (TArrowWindow* a : {ArwU, ArwD, ArwL, ArwR})
            if (a && a->Visible())
                a->SetVisible(false);
    // 7.
    if ((ComponentState() & csDesigning) || HintShowSizing)
        HideSizingHint();
    // 9. A header press fires OnClick from the release.
    const bool valid = ACol >= 0 && ARow >= 0;
    const bool sizingCursor = ARow < FixedRows() && ACol >= 0 && (Options() & goColSizing) && ShownCursor() == crHSplit;
    // The press arms FDoOnClick and this release uses it up, so a release without a press in the
    // grid raises nothing. The sizing cursor over a header means the press was meant for the
    // border.
    if (OnClick && FDoOnClick && !sizingCursor && valid && (ARow < FixedRows() || ACol < FixedCols()))
        OnClick(this);
    FDoOnClick = false;
    // 6. A pushed cell button comes up and clicks when released on it.
    if (FPushedCellButton.X >= 0) {
        // The position is copied and the field cleared before any handler runs, so code called
        // from the click does not find a button still marked as pushed.
        const TPoint pushed = FPushedCellButton;
        FPushedCellButton = TPoint(-1, -1);
        SetMouseCapture(false);
        bool enabled = (Options() & goEditing) != 0;
        // With the disabled look in use, the cell itself decides: it must be editable and not
        // fixed. Otherwise the grid's goEditing setting is the starting answer.
        if (valid && !ControlLook()->NoDisabledButtonLook()) {
            const TPoint b = BaseCell(RealColIndex(ACol), ARow);
            bool canEdit = true;
            QueryCellEdit(b.X, b.Y, canEdit);
            bool fixed = false;
            IsFixedCell(b.X, b.Y, fixed);
            enabled = canEdit && !fixed;
        }
        const bool fixedPushed = pushed.X < FixedCols() || pushed.Y < FixedRows();
        if (enabled || ControlLook()->NoDisabledButtonLook() || fixedPushed) {
            PushButton(pushed.X, pushed.Y, false);
            // The click counts only when the button is released on the cell where it was pushed.
            // In a header cell anywhere in the cell will do; elsewhere the mouse must still be on
            // the button.
            if (valid && pushed.X == ACol && pushed.Y == ARow &&
                (GetCellButtonRect(ACol, ARow).Contains(Point(X, Y)) || fixedPushed))
                ButtonClick(RealColIndex(pushed.X), pushed.Y);
        } else {
            PushButton(pushed.X, pushed.Y, false);
        }
        // 8. The release on the button ends here.
        return;
    }
    // 11. A press on the selection that started no drag selects the
    // released cell (or row), or flips a disjunct row.
    if (FSelectionClick) {
        FSelectionClick = false;
        if (valid && ARow >= FixedRows() && ACol >= FixedCols()) {
            TMouseActions* ma = MouseActions();
            const bool ctrl = KeyHeld(VK_CONTROL);
            if (ma->DisjunctRowSelect() && DragDropSettings()->OleDropSource && !ctrl)
                ClearRowSelect();
            // Without Ctrl the rows have just been cleared, so flipping this one leaves it as the
            // only selected row. With Ctrl the others stay and this one changes sides. The return
            // skips the base release, hence the direct call of the mouse handler.
            if (ma->DisjunctRowSelect() && DragDropSettings()->OleDropSource && (ctrl || ma->DisjunctRowSelectNoCtrl)) {
                SetRowSelect(ARow, !GetRowSelect(ARow));
                if (OnMouseUp)
                    OnMouseUp(this, mbLeft, ssCtrl, X, Y);
                return;
            }
            if (Options() & goRowSelect)
                SetSelection(TGridRect{FixedCols(), ARow, ColCount() - 1, ARow});
            else
                SetSelection(TGridRect{ACol, ARow, ACol, ARow});
        }
    }
    // 13. A release on an expanded node row selects the group's rows.
    if (valid && ACol > 0 && FGrouping->AutoSelectGroup && ARow < RowCount() && IsNode(ARow) && !GetNodeState(ARow))
        SelectGroupRows(ARow);
    // 15. The end of an enhanced move.
    const bool moved = EndEnhancedMove(ACol, ARow);
    // 16. The library's release (it runs MouseUp).
    TBaseGrid::WMLButtonUp(M);
    // 19.
    if (ColMoveFlg || ColSizeFlg || !valid)
        return;
    // 20.
    if (ACol >= FixedCols() || SortSettings()->FixedCols) {
        // Fixed columns get this far only when the sort settings include them. The base release
        // has already run, so the state reported below is the one after the press was handled.
        const int realCol = RealColIndex(ACol);
        if (HasCheckBox(realCol, ARow) && OnCheckBoxMouseUp) {
            bool state = false;
            GetCheckBoxState(realCol, ARow, state);
            OnCheckBoxMouseUp(this, realCol, ARow, state);
        }
        // The release after a border double click does not sort.
        if (FDblClk) {
            FDblClk = false;
            return;
        }
        // HeaderClickSort is also told whether this release ended a column or row move, so that a
        // drag can be told apart from a click.
        HeaderClickSort(ACol, ARow, X, Y, moved);
    }
    FDblClk = false;
}

// The grid's step inside the base press, also called directly by the double click and the right
// button to imitate a left press. It settles goEditing first, lets the base class select, then
// opens header editors and moves the synchronised grid.
void TExStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    TMouseActions* ma = MouseActions();
    // 2.
    if (ma->RangeSelectAndEdit && Button == mbLeft && !ma->EditOnDblClickOnly()) {
        // A press on the cell that is already current opens its editor, while the first press on
        // another cell only selects it. That is how range selection and editing share the left
        // button.
        if (ACol == Col() && ARow == Row() && !(Options() & goEditing) && IsEditable(RealColIndex(ACol), ARow)) {
            SetOptions(Options() | goEditing);
            TBaseGrid::MouseDown(Button, Shift, X, Y);
            ShowInplaceEdit();
            return;
        }
        // Shift with a press on another cell extends a range. Editing goes off before the base
        // class sees the press, so the range can grow without an editor.
        if ((ACol != Col() || ARow != Row()) && (Options() & goEditing) && (Shift & ssShift)) {
            SetOptions(Options() & ~goEditing);
            TBaseGrid::MouseDown(Button, Shift, X, Y);
            return;
        }
    }
    // 3.
    if (HeaderDropDownPress(ACol, ARow, X))
        return;
    // 5.
    FEditStart = true;
    {
        // The flag is cleared by a destructor, so it also goes down when the base press or a
        // handler inside it throws.
        struct TEnd {
            TExStringGrid* g;
            ~TEnd() { g->FEditStart = false; }
        } end{this};
        TBaseGrid::MouseDown(Button, Shift, X, Y);
    }
    // 7. A press on a header opens its editor when the header asks for it.
    if (ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount()) {
        const bool inRow = ARow < FixedRows(), inCol = ACol < FixedCols();
        const bool left = Button == mbLeft && ((inRow && ma->FixedRowsEdit == fceLeftClick) ||
                                               (inCol && ma->FixedColsEdit == fceLeftClick));
        const bool right = Button == mbRight && ((inRow && ma->FixedRowsEdit == fceRightClick) ||
                                                 (inCol && ma->FixedColsEdit == fceRightClick));
        if (left) {
            // With the header's sizing on, only a press away from its borders.
            const bool sizing = inRow ? (Options() & goColSizing) != 0 : (Options() & goRowSizing) != 0;
            TRect inner = CellRect(ACol, ARow);
            // With sizing on, 4 pixels along each edge belong to the borders, and a press there
            // must not open the editor. Either way the press on this header ends here and the
            // synchronised grid is not moved.
            InflateRect(inner, -4, -4);
            if (!sizing || inner.Contains(Point(X, Y)))
                EditFixedCell(ACol, ARow);
            return;
        }
        if (right) {
            EditFixedCell(ACol, ARow);
            return;
        }
    }
    // 8.
    if (TStringGrid* sync = SyncGrid()->Grid()) {
        // Col() and Row() are read after the base press, so the other grid gets the new position.
        // Column and row follow independently of each other.
        if (SyncGrid()->SelectionColumn)
            sync->SetCol(Col());
        if (SyncGrid()->SelectionRow)
            sync->SetRow(Row());
    }
}

// Compares the selection before and after the base release and reports a difference made in
// between. The right button counts only when it is allowed to select.
void TExStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // 2.
    const TGridRect before = Selection();
    const bool report = Button == mbLeft || (Button == mbRight && MouseActions()->SelectOnRightClick);
    // 4. 5.
    FilterButtonRelease(X, Y);
    FDropDownDown = false;
    // 6. A sizing released outside the grid is dropped.
    // 7.
    TBaseGrid::MouseUp(Button, Shift, X, Y);
    UpdateSizeLine();
    const TGridRect now = Selection();
    if (report && !(now == before))
        SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
}

// ---------------------------------------------------------------------------
// Double click and the right button
// ---------------------------------------------------------------------------

void TExStringGrid::WMLButtonDblClk(TMessage& M)
{
    const int X = GetXLParam(M.LParam), Y = GetYLParam(M.LParam);
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    TMouseActions* ma = MouseActions();
    // 1.
    if (ma->RangeSelectAndEdit && !HasCellControl(ACol, ARow))
        FForceSel = true;
    // 2.
    if (ACol == -1) {
        if (FixedRowAlways) {
            TBaseGrid::WMLButtonDblClk(M);
            return;
        }
        // A double click outside the cells is treated as one on the last column's header. If the
        // last border lies at 300, X = 302 is outside, yet it is within 4 pixels and still sizes
        // that column.
        ACol = ColCount() - 1;
        ARow = 0;
    }
    // 3. A double click on a header border sizes the column to its
    // contents; the release that follows does not sort.
    if (ARow >= 0 && ARow < FixedRows() && (Options() & goColSizing) && ma->AutoSizeColOnDblClick) {
        const TRect R = CellRect(ACol, ARow);
        // Both borders use the same sequence: the handler may refuse, then the column is fitted,
        // and only then is the end of the sizing reported.
        auto sizeColumn = [&](int c) {
            bool allow = true;
            if (OnColumnSize)
                OnColumnSize(this, c, allow);
            if (!allow)
                return;
            AutoSizeCol(c, 0);
            if (OnEndColumnSize)
                OnEndColumnSize(this, c);
        };
        // The left border of a cell belongs to the column before it. In column 3 starting at 100,
        // X = 102 sizes column 2. The left side is tested first, so in a very narrow column it
        // wins.
        const bool atLeft = std::abs(X - R.Left) < 4;
        const bool atRight = !atLeft && std::abs(X - R.Right) < 4 && ACol >= FixedCols();
        if (atLeft || atRight) {
            // WMLButtonUp reads this flag and skips the sort. It is set even when the column on
            // the left is fixed and nothing is sized, because the click was still on a border.
            FDblClk = true;
            if (atRight)
                sizeColumn(ACol);
            else if (ACol - 1 >= FixedCols())
                sizeColumn(ACol - 1);
            FForceSel = false;
            TBaseGrid::WMLButtonDblClk(M);
            return;
        }
    }
    // 4.
    const int realCol = ACol >= 0 ? RealColIndex(ACol) : -1;
    // Cells with a control keep the double click to the base class: no OnDblClickCell and no
    // editor. FForceSel must still be cleared on this way out.
    if (realCol >= 0 && ARow >= 0 && HasCellControl(realCol, ARow)) {
        TBaseGrid::WMLButtonDblClk(M);
        FForceSel = false;
        return;
    }
    // 5.
    TBaseGrid::WMLButtonDblClk(M);
    if (OnDblClickCell) {
        // The position is looked up again because ACol and ARow may have been replaced by the last
        // header above, and the base handling may have scrolled. Outside the cells the handler can
        // therefore receive -1.
        int c = -1, r = -1;
        MouseToCell(X, Y, c, r);
        OnDblClickCell(this, r, c);
    }
    // 6.
    if (ma->EditOnDblClickOnly() && ARow >= 0) {
        // RangeSelectAndEdit is on just for this block, so IsEditable judges the cell with it, and
        // the old value returns at the closing brace. goEditing stays on afterwards.
        TRestoreBool range(ma->RangeSelectAndEdit, true);
        if (IsEditable(realCol, ARow)) {
            SetOptions(Options() | goEditing);
            FOldCol = ACol;
            FOldRow = ARow;
            ShowInplaceEdit();
        }
    }
    // 7.
    if (ARow >= 0 && ma->RangeSelectAndEdit && !ma->EditOnDblClickOnly() && IsEditable(realCol, ARow)) {
        SetOptions(Options() | goEditing);
        // The imitated press goes 4 pixels inside the base cell, so the hit test in MouseDown
        // finds the base of a merged block and not the part that was clicked. goEditing is already
        // on, so MouseDown passes by its own first branch to the base class.
        const TPoint b = BaseCell(realCol, ARow);
        const TRect r = CellRect(DisplColIndex(b.X), b.Y);
        MouseDown(mbLeft, 0, r.Left + 4, r.Top + 4);
    }
    // 8. A double click on a header opens its editor.
    FForceSel = false;
    if (ACol >= 0 && ARow >= 0 &&
        ((ARow < FixedRows() && ma->FixedRowsEdit == fceDblClick) ||
         (ACol < FixedCols() && ma->FixedColsEdit == fceDblClick)))
        EditFixedCell(ACol, ARow);
}

// The base class runs first, then the right click may select, and OnRightClickCell comes last so
// that the handler finds the selection already moved. Outside the cells the handler is still
// called, with negative positions.
void TExStringGrid::WMRButtonDown(TMessage& M)
{
    const int X = GetXLParam(M.LParam), Y = GetYLParam(M.LParam);
    // 1.
    TBaseGrid::WMRButtonDown(M);
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    TMouseActions* ma = MouseActions();
    // 2.
    const bool valid = ACol >= 0 && ARow >= 0;
    if (ma->SelectOnRightClick && valid && !IsFixed(ACol, ARow)) {
        const bool selected = Contains(Selection(), ACol, ARow);
        // In disjunct mode a right click inside the selection leaves it alone, so a menu can act
        // on all of it.
        if (!(ma->DisjunctCellSelect() && selected)) {
            if (!HasCellControl(RealColIndex(ACol), ARow)) {
                // With a right click handler the cell only gets the focus. Otherwise a left press
                // and release are imitated through MouseDown and MouseUp, not through the window
                // messages, so the OnClickCell calls in WMLButtonDown do not run.
                if (OnRightClickCell) {
                    FocusCell(ACol, ARow);
                } else {
                    MouseDown(mbLeft, 0, X, Y);
                    MouseUp(mbLeft, 0, X, Y);
                }
            }
            if (selected) {
                bool canSelect = true;
                if (OnSelectCell)
                    OnSelectCell(this, ACol, ARow, canSelect);
            } else {
                const TPoint b = BaseCell(RealColIndex(ACol), ARow);
                // MoveColRow may scroll sideways to show the cell. With KeepHorizScroll the old
                // left column is put back inside the update bracket, so the jump is not painted in
                // between.
                const int keepLeft = LeftCol();
                const bool keep = Navigation()->KeepHorizScroll;
                if (keep)
                    BeginUpdate();
                MoveColRow(DisplColIndex(b.X), b.Y, true, true);
                if (keep) {
                    SetLeftCol(keepLeft);
                    EndUpdate();
                }
            }
        }
    }
    // 3.
    if (OnRightClickCell)
        OnRightClickCell(this, ARow, ACol);
}

void TExStringGrid::WMRButtonUp(TMessage& M)
{
    // The right button does not end an enhanced move.
    const TCursor cur = Cursor();
    // A running move is recognised by the drag cursor together with the grid state. The message is
    // marked as handled and the base class never sees it, so the move goes on until the left
    // release calls EndEnhancedMove.
    if ((cur == crDrag || cur == crNoDrop) && (GridState() == gsRowMoving || GridState() == gsColMoving) &&
        EnhRowColMove) {
        M.Result = 0;
        return;
    }
    TBaseGrid::WMRButtonUp(M);
}

// ---------------------------------------------------------------------------
// Header-cell editors
// ---------------------------------------------------------------------------

void TExStringGrid::EditFixedCell(int ACol, int ARow)
{
    // An open header editor whose text does not validate stays open.
    if (EditTrans && EditTrans->Visible() && !EditTrans->StopEdit())
        return;
    if (ComboTrans && ComboTrans->Visible() && !ComboTrans->StopEdit())
        return;
    // Both editors must exist even though only one will be used, and the cell must be inside the
    // grid. MouseDown checks this already; the double click path passes positions without the
    // upper bounds.
    if (!EditTrans || !ComboTrans || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    bool canEdit = true;
    if (OnCanEditCell)
        OnCanEditCell(this, ARow, ACol, canEdit);
    if (!canEdit)
        return;
    // The displayed position is kept in fields because the change handler below runs later, while
    // the user types, when the parameters of this call are gone.
    FFixedColEdit = ACol;
    FFixedRowEdit = ARow;
    TMouseActions* ma = MouseActions();
    // The kind is chosen before the handler sees its copy; the handler may
    // still change the value list.
    const TGridFixedCellEditor kind = ACol == 0 ? ma->FixedColsEditor : ma->FixedRowsEditor;
    // The list is a local copy, so what the handler adds or removes applies to this one edit and
    // leaves the values in the mouse settings unchanged.
    TStringList values;
    values.Assign(ma->FixedComboValues());
    FixedEdit(ACol, ARow, kind, &values);

    TRect R = CellRect(ACol, ARow);
    InflateRect(R, -1, -1);
    const int realCol = RealColIndex(ACol);
    const QString text = Cells(realCol, ARow);
    // Every change of the header text is reported as it is typed.
    auto changed = [this](TObject* Sender) {
        if (!OnEditChange)
            return;
        QString t;
        if (auto* e = dynamic_cast<TGridTransEdit*>(Sender))
            t = e->Text();
        else if (auto* c = dynamic_cast<TGridTransCombo*>(Sender))
            t = c->Text();
        OnEditChange(this, FFixedColEdit, FFixedRowEdit, t);
    };
    if (kind == fceEdit) {
        EditTrans->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
        EditTrans->OnChange = changed;
        EditTrans->SetText(text);
        // The editor holds the real column, while FFixedColEdit holds the displayed one that
        // OnEditChange reports. With moved or hidden columns the two differ.
        EditTrans->Col = realCol;
        EditTrans->Row = ARow;
        // The editor is shown before it is asked about the focus, since a hidden control cannot
        // take it.
        EditTrans->SetVisible(true);
        if (EditTrans->CanFocus())
            EditTrans->SetFocus();
        return;
    }
    // Of the remaining kinds only fceComboEdit allows free typing; any other gets a pure selection
    // list.
    ComboTrans->SetStyle(kind == fceComboEdit ? csDropDown : csDropDownList);
    ComboTrans->SetItems(&values);
    // The combo starts one pixel further left and higher than the edit would. For a cell from 100
    // to 160, R is 101..159, so the combo starts at 100 with width 59 and ends at 159.
    ComboTrans->SetBounds(R.Left - 1, R.Top - 1, R.Right - R.Left + 1, R.Bottom - R.Top);
    ComboTrans->OnChange = changed;
    ComboTrans->SetText(text);
    ComboTrans->Col = realCol;
    ComboTrans->Row = ARow;
    ComboTrans->SetVisible(true);
    if (ComboTrans->CanFocus())
        ComboTrans->SetFocus();
}
