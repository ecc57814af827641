// Typed characters, the key press and the Tab step of the string grid.
// WMChar opens the cell editor with the typed character; KeyPress handles
// Escape and Enter (as the grid and its editor hand them on) and runs the
// incremental search of a sorted grid; MoveFromEditor moves the current cell
// on by one Tab stop and is called by every in-cell editor that Tab leaves.
#include "gridpack/stringgrid/ExGrid.h"
#include "gridpack/stringgrid/ExInplaceEdit.h"

#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/basegrid/SgHTMLE.h"
#include "platform/controls/Messages.h"

namespace {
// Sets a flag for the life of a scope and puts back the value it had before, not simply false.
// Nested scopes on the same flag therefore unwind correctly, also on an early return or an
// exception.
struct TFlagScope {
    bool& Flag;
    bool Saved;
    TFlagScope(bool& f, bool v) : Flag(f), Saved(f) { Flag = v; }
    ~TFlagScope() { Flag = Saved; }
};
} // namespace

// ---------------------------------------------------------------------------
// WM_CHAR
// ---------------------------------------------------------------------------

void TExStringGrid::WMChar(TMessage& M)
{
    // The character of a key that closed an in-cell editor belongs to that
    // editor, which is gone: the grid does not act on it a second time.
    if (!FCharOfClosedEditor.isNull()) {
        const bool same = FCharOfClosedEditor.unicode() == M.WParam;
        // The mark is cleared before the outcome is used, so it can swallow one message at most. A
        // different character passes on and is handled as ordinary typing.
        FCharOfClosedEditor = QChar();
        if (same) {
            M.Result = 1;
            return;
        }
    }
    TNavigation* nav = Navigation();
    TMouseActions* ma = MouseActions();
    QChar ch(static_cast<char16_t>(M.WParam));
    // The sign bit of GetKeyState is set while the key is down, hence the test for a negative
    // value.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int realCol = RealCol();

    // 1. The key belongs to the cell's embedded controls.
    const QString text = Cells(realCol, Row());
    // Upper-casing the text lets the tag be found in any letter case. Such a cell takes the
    // message as handled, so neither the editor nor the inherited handler sees the character.
    if (DetectTextKind(text, EnableHTML) == 1 && text.toUpper().contains(QLatin1String("<CONTROL"))) {
        M.Result = 1;
        return;
    }
    // 2.
    if (ma->EditOnDblClickOnly()) {
        // Editing is switched on here only if QueryCellEdit leaves canEdit true. This method never
        // takes goEditing away again, so the tests further down already see the new option.
        bool canEdit = true;
        QueryCellEdit(realCol, Row(), canEdit);
        if (canEdit)
            SetOptions(Options() | goEditing);
    }
    // 3. The clipboard shortcuts type nothing.
    const char16_t u = ch.unicode();
    // A letter typed with Ctrl arrives as its position in the alphabet: C is 3, V is 22 and X is
    // 24. WParam is zeroed as well, so whatever reads the message afterwards finds no character in
    // it.
    if (nav->AllowClipboardShortCuts && ctrl && (u == 3 || u == 22 || u == 24)) {
        M.WParam = 0;
        M.Result = 1;
        return;
    }
    // 4.
    if (ma->RangeSelectAndEdit && !HasClickableControl(Col(), Row()) && IsEditable(realCol, Row()) && u != 9 &&
        u != 27 && !ctrl) {
        if (OnKeyPress) {
            // The handler works on a copy in this branch, so what it does to the character changes
            // neither FStartEditChar nor the message passed on below. The ordinary editing branch
            // hands over ch itself.
            QChar copy = ch;
            OnKeyPress(this, copy);
        }
        FStartEditChar = ch;
        SetOptions(Options() | goEditing);
        if (Col() >= LeftCol() + VisibleColCount() || Col() < LeftCol() || Row() >= TopRow() + VisibleRowCount() ||
            Row() < TopRow())
            ClampInView(TGridCoord{Col(), Row()});
        // The rectangle is taken after a cell outside the visible range has been clamped into
        // view, because the click below is aimed by its coordinates, two pixels in from the top
        // left corner.
        const TRect r = TBaseGrid::CellRect(Col(), Row());
        MouseDown(mbLeft, 0, r.Left + 2, r.Top + 2);
        TBaseGrid::WMChar(M);
        return;
    }
    // 5.
    if (u == '.' && ExcelStyleDecimalSeparator && (M.LParam & LPARAM(0x400000))) {
        // WM_CHAR keeps the scan code in bits 16 to 23 of LParam, so the mask 0x400000 tests bit 6
        // of that code. The keypad's decimal key (0x53) has the bit set, the period key of the
        // main block (0x34) does not, and so keeps its period.
        ch = LocaleDecimalSeparator();
        // The message is changed along with ch, since with editing off the character travels on in
        // M to the inherited handler.
        M.WParam = ch.unicode();
    }
    if (u == 13 && HasCellControl(realCol, Row()) && nav->AdvanceOnEnter) {
        TBaseGrid::WMChar(M);
        return;
    }
    // Any printable character opens the editor with it, whatever its script
    // (a letter beyond Latin-1 would otherwise reach only the text editor).
    if ((Options() & goEditing) && u != 9 && (u == 8 || u >= 32)) {
        if (OnKeyPress)
            OnKeyPress(this, ch);
        // Stored after the handler has run, so the editor starts with the character the handler
        // left. A handler that sets it to 0 keeps the editor closed.
        FStartEditChar = ch;
        if (ch.unicode() != 0 && !HasClickableControl(Col(), Row())) {
            ShowEditor();
            // A special editor (combo, check box) was handed the character as
            // it opened; only the text editor is given it here.
            if (!FSpecialEditor && InplaceEditor())
                PostMessage(InplaceEditor()->Handle(), WM_CHAR, WPARAM(ch.unicode()), 0);
        }
        // The message counts as handled even when no editor was opened, because the handler
        // cleared the character or the cell holds a clickable control. The inherited handler is
        // not called for it.
        M.Result = 1;
        return;
    }
    // What arrives here is every character not taken above while editing is off and, while it is
    // on, control characters other than Backspace, such as Tab, Enter and Escape.
    TBaseGrid::WMChar(M);
}

// ---------------------------------------------------------------------------
// Key press: Escape, Enter and the incremental search
// ---------------------------------------------------------------------------

void TExStringGrid::KeyPress(QChar& Key)
{
    TNavigation* nav = Navigation();
    // 1.
    if (Key == QChar(27)) {
        // The edit is cancelled before the handler is told, so the handler finds the grid with the
        // edit already ended. The return keeps Escape out of the search text below.
        if ((Options() & goEditing) && FEditing)
            CancelCellEdit();
        if (OnKeyPress)
            OnKeyPress(this, Key);
        return;
    }
    if (Key == QChar(13)) {
        // 2.
        const bool control = HasClickableControl(Col(), Row());
        // With no advance on Enter and a cell that cannot be edited there is nothing to do but
        // tell the handler. Key is zeroed afterwards so that the caller sees the key as used up.
        if (!nav->AdvanceOnEnter && !IsEditable(RealCol(), Row())) {
            if (OnKeyPress)
                OnKeyPress(this, Key);
            Key = QChar(0);
            return;
        }
        // 3. The editor forwards its Enter here while it has the focus.
        const bool gridFocused = Focused() && !EditorOwnsFocus();
        if (!gridFocused || control) {
            // AdvanceEditCell may change the current cell, so Col() and Row() can differ from here
            // on. The value in control was taken before and still describes the cell that Enter
            // was pressed in.
            AdvanceEditCell(Col(), Row(), EditMode, false, true, false, false);
            if (!nav->AdvanceAutoEdit) {
                if (OnKeyPress)
                    OnKeyPress(this, Key);
                Key = QChar(0);
                return;
            }
            if (control) {
                if (OnKeyPress)
                    OnKeyPress(this, Key);
                // The editor opens on the cell reached by the advance, not on the one that was
                // left.
                if (nav->AdvanceOnEnter)
                    ShowInplaceEdit();
                return;
            }
        }
    }
    // 4. Typing goes to the sort column's first match.
    if (!(Options() & goEditing) && nav->AutoGotoWhenSorted && Key.unicode() != 0) {
        if (nav->AutoGotoIncremental) {
            // The search text grows with each key: "b" and then "e" look for "BE", and Backspace
            // goes back to "B". Chopping the last character leaves an empty text, for which the
            // search reports no match and the row stays.
            if (Key == QChar(8))
                IncrSearchText.chop(1);
            else
                IncrSearchText += Key;
            FSearchTicks = 0;
        } else {
            // Without incremental search each key stands alone: "b" and then "e" go to the first
            // "B" row and then to the first "E" row.
            IncrSearchText = QString(Key);
        }
        // The text is stored as typed and upper-cased only for the comparison. A miss clears it,
        // so if "BEX" matches nothing, the next key starts a new search instead of extending a
        // text that cannot match.
        const int found = SearchSortColumn(IncrSearchText.toUpper());
        if (found < 0)
            IncrSearchText.clear();
        else
            SetRow(found);
    }
    // 5.
    TBaseGrid::KeyPress(Key);
}

// Returns the first data row whose cell in the sort column starts with the text, or -1. Only the
// cell is upper-cased here, so the caller must pass upper-case text. It is a plain scan from the
// top that leaves out fixed rows and footers and makes no use of the sort order.
int TExStringGrid::SearchSortColumn(const QString& UpperText)
{
    if (UpperText.isEmpty())
        return -1;
    const int col = SortSettings()->Column;
    if (col < 0 || col >= AllColCount())
        return -1;
    for (int r = FixedRows(); r < RowCount() - FixedFooters(); ++r)
        if (GetStrippedCell(col, r).toUpper().startsWith(UpperText))
            return r;
    return -1;
}

// ---------------------------------------------------------------------------
// Tab stops
// ---------------------------------------------------------------------------

bool TExStringGrid::CanTabToCell(int ACol, int ARow)
{
    // The fixed columns and rows hold no Tab stops.
    if (ACol < FixedCols() || ARow < FixedRows())
        return false;
    // ACol is a display column, which IsEditable needs translated into a real one. With editing
    // off, each cell that is not fixed is a stop.
    bool result = (Options() & goEditing) ? IsEditable(RealColIndex(ACol), ARow) : !IsFixed(ACol, ARow);
    // The selection handler has the last word and can reverse the result either way. It is called
    // for each candidate that is tested, so a single Tab may raise it for several cells that are
    // never entered.
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, result);
    return result;
}

// Display column of the leftmost Tab stop in the row, or -1 if it has none. Callers must check for
// -1 before they use it as a column.
int TExStringGrid::FirstTabCol(int ARow)
{
    for (int c = 0; c < ColCount(); ++c)
        if (CanTabToCell(c, ARow))
            return c;
    return -1;
}

// Counterpart of FirstTabCol for backward steps, with the same -1 for a row without stops.
int TExStringGrid::LastTabCol(int ARow)
{
    for (int c = ColCount() - 1; c >= 0; --c)
        if (CanTabToCell(c, ARow))
            return c;
    return -1;
}

// The column is left to TabStep, which picks it after the wrap.
void TExStringGrid::WrapToFirstRow() { SetRow(FixedRows()); }

// Runs the grid's own click handling on a cell without raising OnMouseDown or OnMouseUp, so the
// application does not hear of a click that nobody made.
void TExStringGrid::SimulateCellClick(int ACol, int ARow)
{
    TFlagScope force(FForceSel, true);
    TMouseEvent down = OnMouseDown;
    TMouseEvent up = OnMouseUp;
    OnMouseDown = nullptr;
    OnMouseUp = nullptr;
    // Puts the two handlers back however the click ends. It refers to the local copies, which are
    // declared before it and so outlive it.
    struct TRestore {
        TExStringGrid* g;
        TMouseEvent& d;
        TMouseEvent& u;
        ~TRestore()
        {
            g->OnMouseDown = d;
            g->OnMouseUp = u;
        }
    } restore{this, down, up};
    const TRect r = TBaseGrid::CellRect(ACol, ARow);
    MouseDown(mbLeft, 0, r.Left + 2, r.Top + 2);
    MouseUp(mbLeft, 0, r.Left + 2, r.Top + 2);
}

// ---------------------------------------------------------------------------
// The Tab step
// ---------------------------------------------------------------------------

bool TExStringGrid::MoveFromEditor(bool Backward)
{
    // 1. A handler that changes the key stops the step.
    if (OnKeyDown) {
        unsigned key = VK_TAB;
        OnKeyDown(this, key, Backward ? TShiftState(ssShift) : TShiftState(0));
        if (key != VK_TAB)
            return true;
    }
    // The repetitions of step 8 stop after one round over the cells, also
    // where every wrap lands on a cell that cannot be edited.
    int rounds = ColCount() * RowCount() + 1;
    // Becomes false only when TabStep has handed the focus on. As for the limit above, a grid of 5
    // columns and 10 rows starts with 51, so the loop ends at the latest after 51 steps onto cells
    // that cannot be edited.
    bool result = true;
    while (true) {
        bool moved = false;
        // TabStep does one step. It is repeated only while it moves, keeps the focus in the grid
        // and, with editing on, lands on a cell that cannot be edited.
        result = TabStep(Backward, moved);
        if (!moved || !result)
            break;
        // 8.
        if (!(Options() & goEditing) || IsEditable(RealCol(), Row()) || --rounds <= 0)
            break;
    }
    // 9.
    if (Navigation()->AdvanceAutoEdit && !HasClickableControl(Col(), Row()))
        SimulateCellClick(Col(), Row());
    // 10.
    FLastTabCell = TGridCoord{-1, -1};
    if (Navigation()->AlwaysEdit && CanFocus())
        SetFocus();
    // False tells the calling editor that Tab is leaving the grid for the parent's next control.
    return result;
}

bool TExStringGrid::TabStep(bool Backward, bool& Moved)
{
    TNavigation* nav = Navigation();
    // 2.
    const TGridCoord start{Col(), Row()};
    // A step that begins where the previous step of the same Tab began does nothing. This ends
    // nested calls that made no progress; MoveFromEditor resets the mark once the whole Tab is
    // done.
    if (start == FLastTabCell) {
        Moved = false;
        return true;
    }
    FLastTabCell = start;
    // S counts the columns and rows a merged cell covers beyond its first. A cell in column 2 with
    // S.X of 2 also covers 3 and 4, so the next candidate is column 5.
    const TPoint S = CellSpan(RealCol(), Row());
    // Exclusive bound: with 10 columns of which 2 are fixed at the right it is 8, and column 7 is
    // the last one a step can stop in.
    const int end = ColCount() - VisibleFixedRightCols();
    const int lastDataRow = RowCount() - FixedFooters() - 1;
    bool handOff = false;
    // Moves the current cell, row before column. Coordinates outside the grid are ignored, and a
    // coordinate that already fits is not set again. With force, FForceSel is on during the move;
    // otherwise it keeps its value.
    auto go = [&](int c, int r, bool force) {
        if (c < 0 || c >= ColCount() || r < 0 || r >= RowCount())
            return;
        TFlagScope f(FForceSel, force ? true : FForceSel);
        if (r != Row())
            SetRow(r);
        if (c != Col())
            SetCol(c);
    };
    auto coveredRepeat = [&] {
        // A stop inside a merged block: the step goes on from there.
        if (IsMergedNonBaseCell(RealCol(), Row()) && !(TGridCoord{Col(), Row()} == FLastTabCell)) {
            // The nested result is dropped because the outer step works out Moved from its own
            // starting cell.
            bool again = false;
            TabStep(Backward, again);
        }
    };

    const bool leftRight = nav->TabAdvanceDirection == adLeftRight;
    if (!Backward && leftRight) {
        // 3.
        if (Col() + S.X + 1 < end) {
            int found = -1;
            for (int c = 1; Col() + S.X + c < end; ++c)
                if (CanTabToCell(Col() + S.X + c, Row())) {
                    found = Col() + S.X + c;
                    break;
                }
            if (found >= 0) {
                go(found, Row(), false);
                coveredRepeat();
            } else if (FForceSel) {
                if (Row() < lastDataRow) {
                    // This may be -1, which the handlers receive as it is; the move then falls
                    // back to the first column after the fixed ones.
                    int newCol = FirstTabCol(Row() + 1);
                    // One flag passes through all three handlers, so each sees what the one before
                    // it decided, and the move depends on its final value.
                    bool allow = true;
                    if (OnRowChanging)
                        OnRowChanging(this, Row(), Row() + 1, allow);
                    if (OnCellChanging)
                        OnCellChanging(this, Row(), Col(), Row() + 1, newCol, allow);
                    if (OnColChanging)
                        OnColChanging(this, Col(), newCol, allow);
                    if (allow)
                        go(newCol >= 0 ? newCol : FixedCols(), Row() + 1, true);
                } else {
                    const int v = FirstTabCol(FixedRows());
                    if (v >= 0)
                        SetSelection(TGridRect{v, FixedRows(), v, FixedRows()});
                }
                handOff = true;
            }
        } else if (Row() < lastDataRow) {
            // At the end of a row the next row is searched for a stop that is also the base of its
            // merged block, so the step does not enter a block through a covered cell.
            int target = -1;
            for (int c = FirstDataCol(); c < ColCount(); ++c)
                if (IsBaseCell(RealColIndex(c), Row() + 1) && CanTabToCell(c, Row() + 1)) {
                    target = c;
                    break;
                }
            if (target >= 0) {
                go(target, Row() + 1, true);
            } else {
                // The next row has just been ruled out, so the search goes on with the one after
                // it and skips rows without any stop.
                int r = Row() + 2;
                for (; r < RowCount(); ++r)
                    if (FirstTabCol(r) >= 0)
                        break;
                if (r < RowCount()) {
                    go(FirstTabCol(r), r, true);
                } else {
                    // No later row has a stop. The current cell is put on the grid's very last
                    // cell, from where a nested step takes the end-of-grid branch below and wraps
                    // or adds a row.
                    go(ColCount() - 1, RowCount() - 1, true);
                    bool again = false;
                    TabStep(Backward, again);
                }
            }
        } else {
            if (nav->TabToNextAtEnd || !nav->AdvanceInsert()) {
                WrapToFirstRow();
            } else {
                bool canAdd = true;
                CanAddRow(canAdd);
                if (canAdd) {
                    if (FloatingFooter()->Visible) {
                        // The floating footer is the last row, so the new row goes in before it.
                        // With 10 rows it is inserted at index 9; the count becomes 11 and
                        // RowCount() - 2 selects row 9 again.
                        InsertRowRange(RowCount() - 1, 1, true);
                        SetRow(RowCount() - 2);
                    } else {
                        AddRow();
                        SetRow(RowCount() - 1);
                    }
                    if (OnAutoAddRow)
                        OnAutoAddRow(this, RowCount() - FixedFooters() - 1);
                } else {
                    WrapToFirstRow();
                }
            }
            // Serves both the wrap and the new row, since Row() is by now the row to enter.
            // Without a stop in it the column stays as it was.
            const int first = FirstTabCol(Row());
            if (first >= 0)
                go(first, Row(), false);
            handOff = true;
        }
    } else if (!Backward) {
        // 4.
        if (Row() + S.Y + 1 < RowCount() - FixedFooters()) {
            // Going down, the step skips the rows covered by the current cell and does not ask
            // CanTabToCell. With editing on, cells that cannot be edited are passed over by the
            // repetition in MoveFromEditor.
            go(Col(), Row() + S.Y + 1, false);
        } else {
            WrapToFirstRow();
            // From the bottom of a column the step goes to the top of the next one; from the last
            // column it returns to the first data column and offers the focus to the next control.
            if (Col() < end - 1)
                go(Col() + 1, Row(), false);
            else {
                go(FirstDataCol(), Row(), false);
                handOff = true;
            }
        }
    } else if (leftRight) {
        // 5.
        if (Col() > FirstDataCol()) {
            int found = -1;
            for (int b = 1; Col() - b >= FirstDataCol(); ++b)
                if (CanTabToCell(Col() - b, Row()) && IsBaseCell(RealColIndex(Col() - b), Row())) {
                    found = Col() - b;
                    break;
                }
            if (found >= 0) {
                go(found, Row(), false);
            } else if (Row() > FixedRows()) {
                // No stop is left in this row, so the step goes to the last stop of the row above
                // or, from the first data row, to that of the last data row.
                const int v = LastTabCol(Row() - 1);
                if (v >= 0)
                    SetSelection(TGridRect{v, Row() - 1, v, Row() - 1});
            } else {
                const int v = LastTabCol(lastDataRow);
                if (v >= 0) {
                    SetSelection(TGridRect{v, lastDataRow, v, lastDataRow});
                    ClampInView(TGridCoord{v, lastDataRow});
                }
            }
            if (IsMergedNonBaseCell(RealCol(), Row())) {
                // If the step landed inside a merged block it is moved to the block's base cell.
                // BaseCell gives a real column, which is turned back into a display column for the
                // move.
                const TPoint b = BaseCell(RealCol(), Row());
                go(DisplColIndex(b.X), b.Y, true);
            }
        } else {
            int found = -1;
            for (int b = 1; end - b >= FixedCols(); ++b)
                if (CanTabToCell(end - b, Row())) {
                    found = end - b;
                    break;
                }
            if (found >= 0) {
                const int r = Row() > FixedRows() ? Row() - 1 : lastDataRow;
                go(found, r, false);
            }
        }
    } else {
        // 6.
        if (Row() > FixedRows())
            go(Col(), Row() - 1, false);
        else
            go(Col() > FirstDataCol() ? Col() - 1 : end - 1, lastDataRow, false);
    }

    // Compares with the cell this step began on, so a wrap that comes back to the same cell counts
    // as no move and ends the loop in MoveFromEditor.
    Moved = !(TGridCoord{Col(), Row()} == start);
    // 7. The focus goes on to the next control of the parent.
    if (handOff && Parent() && nav->TabToNextAtEnd) {
        // The key is posted, not sent, so the parent handles it only after this step has finished.
        // Only forward steps set handOff; Shift+Tab never gets here with it set.
        PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_TAB, 0);
        return false;
    }
    return true;
}
