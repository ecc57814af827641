// The string grid's scrolling: the mouse wheel, handled in its window
// procedure (a turn moves the current row, or scrolls with waScroll, by the
// wheel step; Ctrl+wheel zooms; the class library's own wheel steps are
// reached only when the parent claims the message); the scroll-bar messages
// with the thumb's hint and the search footer; the proportional thumbs; what
// follows a change of the top-left cell; and middle-button panning.
#include "gridpack/stringgrid/ExGrid.h"
#include "gridpack/stringgrid/ExHTMLHint.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/Timers.h"
#include "platform/core/MathUtils.h"
#include "platform/graphics/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Returns false only when the parent claims the message. Every other path returns true, even when
// nothing moved. M.Result is cleared early and becomes 1 only near the end, once AfterWheelScroll
// has left handled true.
bool TExStringGrid::WheelMessage(TMessage& M)
{
    // 1. The parent is asked first; when it claims the wheel the class
    // library handles the message.
    if (Parent() && Parent()->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam) != 0)
        return false;
    // The turn is the signed high word of WParam. Without the 16-bit cast a turn towards the user,
    // such as 0xFF88, would read as 65416 instead of -120.
    const int wheelDelta = int(std::int16_t(HiWord(LPARAM(M.WParam))));
    M.Result = 0;
    // The turns add up: the grid acts once per whole notch, as many notches
    // as the turns have completed; a part of a notch waits for the rest.
    const int notches = FWheelTurns.Add(wheelDelta);
    // An incomplete notch is still consumed: the sum is kept in FWheelTurns and nothing moves yet.
    if (notches == 0)
        return true;
    const bool towardsUser = notches < 0;
    const int turned = std::abs(notches);

    // 2. Ctrl+wheel zooms.
    if ((GetKeyState(VK_CONTROL) & 0x8000) && IntelliZoom) {
        for (int i = 0; i < turned; ++i)
            Zoom(towardsUser ? wheelscrl : -wheelscrl);
        AutoSizeCells(true, 4, 4);
        return true;
    }
    // 3.
    if (!EnableWheel || (FixedRowAlways && RowCount() == 1))
        return true;

    // 4.
    int n = MouseActions()->WheelIncrement;
    // An increment below 1 falls back to wheelscrl. The property itself stays as it is, so an
    // increment of 0 still silences the wheel events further down unless DisjunctRowSelect is on.
    if (n < 1)
        n = wheelscrl;
    // The product is formed in 64 bits so that a large increment cannot overflow, then capped at
    // the row count. A step of 3 and 2 notches give 6 in a grid of 100 rows, but 4 in a grid of 4
    // rows.
    n = int(std::min<long long>((long long)n * turned, RowCount()));
    const TGridRect selBefore = Selection();
    const bool scrollOnly = MouseActions()->WheelAction() == waScroll;
    int t = Row();
    if (scrollOnly) {
        if (towardsUser) {
            // The last useful top row is RowCount less the visible rows. With 100 rows and 20
            // visible, a step of 5 from top row 78 stops at 80.
            if (TopRow() < RowCount() - VisibleRowCount() && TopRow() + n >= FixedRows())
                SetTopRow(std::min(TopRow() + n, RowCount() - VisibleRowCount()));
        } else {
            // The step is cut to the distance left to the first scrolling row. With one fixed row,
            // a step of 5 from top row 3 becomes 2 and ends at row 1.
            if (TopRow() - n < FixedRows())
                n = TopRow() - FixedRows();
            if (TopRow() > FixedRows())
                SetTopRow(TopRow() - n);
        }
    } else {
        // The target may lie outside the grid here; step 5 limits it. With 100 rows and one footer
        // row, row 97 plus 3 gives 100 and is cut to 98.
        t = towardsUser ? Row() + n : Row() - n;
    }

    // 5.
    t = std::max(FixedRows(), std::min(t, RowCount() - FixedFooters() - 1));
    // When both coordinates are past the end they are corrected in one move. A column that alone
    // is out of range is handled below.
    if (Col() >= ColCount() && Row() >= RowCount())
        MoveColRow(ColCount() - 1, RowCount() - 1, true, true);
    if (Col() < FixedCols() && FixedCols() < ColCount())
        SetCol(FixedCols());
    else if (Col() >= ColCount())
        SetCol(ColCount() - 1);

    // 6.
    int delta = 0;
    // The limited target can still miss the grid: with a single row that is fixed, t is 1 and
    // RowCount is 1. No row is then selected and delta stays 0.
    if (t >= 0 && t < RowCount()) {
        const int keepLeft = LeftCol();
        // Pairs with ResetUpdate at the end of this block. A new early exit in between would leave
        // the update open.
        StartUpdate();
        if (MouseActions()->DisjunctRowSelect() && !scrollOnly)
            ClearRowSelect();
        // Taken before the row is set, so AfterWheelScroll receives the distance asked for, even
        // if the cell selection refuses the move or only half of it is made.
        delta = t - Row();
        if (!scrollOnly && t != Row()) {
            SetRow(t);
            if (Row() != t) {
                // Refused by the cell selection: half-way, ties to even.
                const int half = int(std::nearbyint(double(t - Row()) / 2.0));
                // From row 10, a refused 13 gives 1.5, rounded to 2, so row 12 is tried. A refused
                // 11 gives 0.5, rounded to 0, and there is no second try.
                if (half != 0)
                    SetRow(Row() + half);
                if (M.WParam != 0 && TopRow() > FixedRows())
                    SetTopRow(TopRow() - 1);
            }
        }
        // Selecting a row may also have scrolled sideways; with whole-row selection and
        // KeepHorizScroll the left column noted before the move is put back.
        if ((Options() & goRowSelect) && Navigation()->KeepHorizScroll)
            SetLeftCol(keepLeft);
        // The row change invalidated the rows it touched and the scroll
        // moved the cells: nothing else needs painting.
        ResetUpdate();
    }

    // 7., 8.
    bool handled = true;
    AfterWheelScroll(delta, handled);
    if (handled && (MouseActions()->WheelIncrement != 0 || MouseActions()->DisjunctRowSelect())) {
        M.Result = 1;
        TShiftState shift = 0;
        TPoint pos = Point(0, 0);
        // Only with DisjunctRowSelect do the handlers get the real shift state and mouse position;
        // otherwise they get 0 and (0, 0). The position is signed, as it can be negative on a
        // monitor left of or above the main one.
        if (MouseActions()->DisjunctRowSelect()) {
            shift = KeyboardShiftState();
            pos = Point(int(std::int16_t(LoWord(M.LParam))), int(std::int16_t(HiWord(M.LParam))));
        }
        bool h = false;
        if (towardsUser && OnMouseWheelDown)
            OnMouseWheelDown(this, shift, pos, h);
        else if (!towardsUser && OnMouseWheelUp)
            OnMouseWheelUp(this, shift, pos, h);
    }

    // 9. The last row stays above a shown search footer.
    const TGridRect sel = Selection();
    // Compared with the selection noted before any move, so SelectionChanged is raised once for
    // the whole turn, and not at all when the selection ended where it began.
    if (sel.Left != selBefore.Left || sel.Top != selBefore.Top || sel.Right != selBefore.Right ||
        sel.Bottom != selBefore.Bottom)
        SelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
    if (SearchFooter()->Visible() && TopRow() == RowCount() - VisibleRowCount())
        ScrollAboveSearchPanel();
    return true;
}

// ---------------------------------------------------------------------------
// Scroll-bar messages
// ---------------------------------------------------------------------------

namespace {
// The class library's scroll range of the grid: 0..127.
constexpr int ScrollScale = 127;
// Pan cursors by vertical and horizontal step.
TCursor PanCursor(int v, int h)
{
    // Only the signs count: negative v is up and negative h is left, as PanTick computes them. (0,
    // 0) gives 8000, the cursor PanMessage starts with; (1, 1) gives 8007 and (-1, -1) gives 8006.
    if (v == 0)
        return h == 0 ? 8000 : h > 0 ? 8003 : 8002;
    if (v > 0)
        return h == 0 ? 8001 : h > 0 ? 8007 : 8008;
    return h == 0 ? 8004 : h > 0 ? 8005 : 8006;
}
} // namespace

// Maps a thumb position of 0 to the first scrolling row and ScrollScale to the top row of the last
// page. With 100 rows, 20 visible and 1 fixed, 0 gives row 1 and 127 gives row 80.
int TExStringGrid::ThumbRow(int Pos) const
{
    return MulDiv(Pos, RowCount() - VisibleRowCount() - FixedRows(), ScrollScale) + FixedRows();
}

// The column counterpart of ThumbRow: with 10 columns, 4 visible and 1 fixed, 0 gives column 1 and
// 127 gives column 6.
int TExStringGrid::ThumbCol(int Pos) const
{
    return MulDiv(Pos, ColCount() - VisibleColCount() - FixedCols(), ScrollScale) + FixedCols();
}

void TExStringGrid::ShowThumbHint(const QString& Prefix, int Number)
{
    QString text = Prefix + QString::number(Number);
    // The event comes before the measuring below, so a text changed by the handler would also be
    // the one measured and shown.
    if (OnScrollHint)
        OnScrollHint(this, Number, text);
    // Created on first use and kept, since HideThumbHint releases only its window handle.
    if (!FThumbHintWnd)
        FThumbHintWnd = NewObject<THTMLHintWindow>(this);
    TRect r = FThumbHintWnd->CalcHintRect(100, text, nullptr);
    const TPoint at = GetCursorPos();
    r = TRect(r.Left + at.X + 10, r.Top + at.Y, r.Right + at.X + 10, r.Bottom + at.Y);
    FThumbHintWnd->SetColor(HintColor);
    FThumbHintWnd->ActivateHint(r, text);
    FThumbHintShow = true;
}

// May be called when no hint is up: SB_ENDSCROLL also ends scrolling by arrow or page, and
// FThumbHintShow then makes this do nothing.
void TExStringGrid::HideThumbHint()
{
    if (FThumbHintWnd && FThumbHintShow)
        FThumbHintWnd->ReleaseHandle();
    FThumbHintShow = false;
}

void TExStringGrid::RepaintFooterPanel()
{
    if (FloatingFooter()->Visible && FooterPanel())
        FooterPanel()->Invalidate();
}

void TExStringGrid::WMHScroll(TMessage& M)
{
    const unsigned code = unsigned(LoWord(LPARAM(M.WParam)));
    int pos = HiWord(LPARAM(M.WParam));
    // 1. The thumb's hint.
    if (ScrollHints == shHorizontal || ScrollHints == shBoth) {
        if (code == SB_ENDSCROLL)
            HideThumbHint();
        else if (code == SB_THUMBTRACK)
            ShowThumbHint(QStringLiteral("Col : "), ThumbCol(pos));
    }
    // 2. The flat bars report the thumb on their own scale.
    if (code == SB_THUMBPOSITION && ScrollType() != ssNormal && ColCount() > 0) {
        // f is the thumb's share of a scale of 128, so the thumb travels only 128 - f. With 5 of
        // 20 columns visible f is 32, and position 96 becomes 127. An f of 128 leaves no travel
        // and would divide by zero.
        const int f = int(std::nearbyint(double(VisibleColCount()) * 128.0 / ColCount()));
        if (f != 128) {
            pos = int(std::nearbyint(double(pos) * 127.0 / (128 - f)));
            // The new position has to go back into the message, because the inherited handler is
            // given only M.
            M.WParam = WPARAM(code) | (WPARAM(std::uint16_t(pos)) << 16);
        }
    }
    // 3.
    if (code == SB_THUMBTRACK && ScrollSynch)
        SetLeftCol(ThumbCol(pos));
    // 5.
    if (FixedCols() == 0 && ThumbCol(pos) >= Col())
        HideInplaceEdit();
    // 6.
    TBaseGrid::WMHScroll(M);
    // 8.
    if (code == SB_ENDSCROLL && ColCount() == 1)
        Repaint();
    // 9.
    SyncFlatHorzScroll();
    SyncFlatVertScroll();
    if (HasCheckBox(RealCol(), Row()))
        HideEditor();
    RepaintFooterPanel();
}

// The in-cell scroll bar is told from the grid's own bar by LParam, which carries the handle of a
// scroll bar control and is 0 for a window's standard bar. Its messages return early and never
// reach the grid's scrolling.
void TExStringGrid::WMVScroll(TMessage& M)
{
    if (ComponentState() & csDesigning) {
        TBaseGrid::WMVScroll(M);
        return;
    }
    const unsigned code = unsigned(LoWord(LPARAM(M.WParam)));
    const int pos = HiWord(LPARAM(M.WParam));
    // 1. The in-cell scroll bar's own scrolling moves only its cell's text.
    if (FScrollBar && M.LParam != 0 && FScrollBar->HandleAllocated() && HWND(M.LParam) == FScrollBar->Handle()) {
        const int old = FScrollBar->Position();
        // The last position is the one where the bar's page still fits.
        const int lo = FScrollBar->Min();
        // With Max 100 and a page of 20 the last position is 81. The outer max keeps hi from
        // falling below lo when the page exceeds the range, which std::clamp below requires.
        const int hi = std::max(lo, FScrollBar->PageSize() > 0 ? FScrollBar->Max() - FScrollBar->PageSize() + 1
                                                               : FScrollBar->Max());
        int p = old;
        switch (code) {
        case SB_LINEUP: p = std::max(lo, p - 10); break;
        case SB_LINEDOWN: p = std::min(hi, p + 10); break;
        case SB_PAGEUP: p = std::max(lo, p - 100); break;
        case SB_PAGEDOWN: p = std::min(hi, p + 100); break;
        case SB_THUMBTRACK: p = std::clamp(pos, lo, hi); break;
        default: break;
        }
        // At either end the position does not change, so no cell scrolling is reported.
        if (p != old) {
            M.Result = 1;
            // The bar's change reaches the cell and OnScrollCell.
            FScrollBar->SetPosition(p);
            CellScrollBarScroll(FScrollBar);
        }
        return;
    }
    // 2. The thumb's hint.
    if (ScrollHints == shVertical || ScrollHints == shBoth) {
        if (code == SB_ENDSCROLL)
            HideThumbHint();
        else if (code == SB_THUMBTRACK)
            ShowThumbHint(QStringLiteral("Row : "), ThumbRow(pos));
    }
    // 3.
    if (code == SB_THUMBTRACK && ScrollSynch)
        SetTopRow(ThumbRow(pos));
    // 5. Nothing scrolls down once the last row stands above the search
    // panel.
    const bool searchShown = SearchFooter()->Visible();
    // The message is swallowed before the inherited handler sees it. This stands after the hint
    // step, so an SB_ENDSCROLL that stops here has already hidden the hint.
    if (searchShown && (code == SB_ENDSCROLL || code == SB_LINEDOWN) && IsLastRowAboveSearchPanel()) {
        M.Result = 1;
        return;
    }
    // 6.
    TBaseGrid::WMVScroll(M);
    if (searchShown) {
        const int bottomTop = RowCount() - VisibleRowCount();
        // Tested after the inherited scrolling. If a line up still leaves the last page's top row
        // in place, one more row is scrolled: with 100 rows and 20 visible, 80 becomes 79.
        if (code == SB_LINEUP && TopRow() == bottomTop && TopRow() > FixedRows())
            SetTopRow(TopRow() - 1);
        else if ((code == SB_ENDSCROLL || code == SB_LINEDOWN) && TopRow() >= bottomTop)
            ScrollAboveSearchPanel();
    }
    SyncFlatVertScroll();
    SyncFlatHorzScroll();
    if (HasCheckBox(RealCol(), Row()))
        HideEditor();
}

// ---------------------------------------------------------------------------
// Proportional thumbs
// ---------------------------------------------------------------------------

void TExStringGrid::UpdateHorzScrollProportional()
{
    if ((ComponentState() & (csLoading | csDesigning)) || !ScrollProportional() || FUpdateCount > 0 ||
        !HandleAllocated() || FInProportional)
        return;
    // Setting the scroll info can lead back into this method; the flag, shared with the vertical
    // version, makes such a nested call return at once.
    TRestoreBool guard(FInProportional, true);
    TScrollInfo si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(this, SB_HORZ, si);
    const int lw = GridLineWidth();
    // In pixels, grid lines included: b is the fixed columns, c the scrolling columns, and d those
    // scrolling columns already left of the view. s sums the bare column widths for the visibility
    // test at the end.
    int b = lw, c = lw, d = lw, s = 0;
    for (int i = 0; i < ColCount(); ++i) {
        const int w = ColWidths(i);
        s += w;
        if (i < FixedCols())
            b += lw + w;
        else {
            c += lw + w;
            if (i < LeftCol())
                d += lw + w;
        }
    }
    const int W = Width();
    // The scrolling columns need an extent to be set against the width.
    if (c <= 0)
        return;
    // e is the part of the scrolling columns that fits beside the fixed ones. Values near or above
    // 1 leave here, before 1 - e becomes a divisor.
    const float e = float(W - b) / float(c);
    if (e >= 0.9999f || b + c - W < 5)
        return;
    si.fMask = SIF_ALL;
    // An e of 0.5 gives nMax 255 and nPage 129, so the thumb fills about half the bar. As nPage is
    // nMax - 126, the last reachable position stays 127, the scale that ThumbCol expects.
    si.nMax = int(std::trunc((e + 127.0f) / (1.0f - e)));
    si.nPage = unsigned(std::max(0, si.nMax - 126));
    // The scrolled share of the overflow: c of 1000, a width of 600 and d of 200 give 64.
    // Otherwise nPos keeps the value read above.
    if (W < c)
        si.nPos = int(std::trunc(float(d) / float(c - W) * 128.0f));
    ::SetScrollInfo(this, SB_HORZ, si, true);
    SyncFlatHorzScroll();
    // Setting a range can make the bar appear, so it is hidden again when the columns fit or
    // ScrollBars leaves it out, unless ScrollBarAlways asks for it.
    if (ScrollBarAlways() != saHorz && ScrollBarAlways() != saBoth &&
        (s < W || (ScrollBars() != ssHorizontal && ScrollBars() != ssBoth)))
        ::ShowScrollBar(this, SB_HORZ, false);
}

void TExStringGrid::UpdateVertScrollProportional()
{
    if ((ComponentState() & (csLoading | csDesigning)) || !ScrollProportional() || FUpdateCount > 0 ||
        !HandleAllocated() || FInProportional)
        return;
    TRestoreBool guard(FInProportional, true);
    if (VisibleRowCount() + FixedRows() >= RowCount())
        return;
    const int lw = GridLineWidth();
    // The same sums as for the columns: b for fixed rows, c for scrolling rows, d for those above
    // the view.
    int b = lw, c = lw, d = lw;
    for (int i = 0; i < RowCount(); ++i) {
        const int h = RowHeights(i);
        if (i < FixedRows())
            b += lw + h;
        else {
            c += lw + h;
            if (i < TopRow())
                d += lw + h;
        }
    }
    if (c <= 0)
        return;
    TScrollInfo si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(this, SB_VERT, si);
    const int H = Height();
    const float e = float(H - b) / float(c);
    if (e >= 0.9999f)
        return;
    si.fMask = SIF_ALL;
    si.nMax = int(std::trunc((e + 127.0f) / (1.0f - e)));
    si.nPage = unsigned(std::max(0, si.nMax - 126));
    // The scrolling rows alone can be lower than the window and still not fit below the fixed
    // ones. The divisor c - H would then be zero or negative, so the thumb goes to the end.
    si.nPos = H < c ? int(std::trunc(float(d) / float(c - H) * 128.0f)) : 127;
    ::SetScrollInfo(this, SB_VERT, si, true);
    SyncFlatVertScroll();
}

// ---------------------------------------------------------------------------
// The top-left cell changed
// ---------------------------------------------------------------------------

bool TExStringGrid::ScrollMovesPixels()
{
    return FBackGround->Bitmap()->Empty() && FBackGround->ColorTo == clNone;
}

void TExStringGrid::TopLeftChanged()
{
    // 2.
    TBaseGrid::TopLeftChanged();
    // 3.
    const TGridRect sel = Selection();
    // A selection of several rows is framed as one rectangle, so repainting only the newly exposed
    // cells would not be enough.
    if (SelectionRectangle() && sel.Bottom > sel.Top)
        Invalidate();
    // 4. A gradient background moves with the cells.
    if ((BackGround()->Display == bdGradientHorz || BackGround()->Display == bdGradientVert) &&
        BackGround()->ColorTo != clNone)
        Invalidate();
    // 5.
    if (EditMode && EditControl != edNormal)
        HideInplaceEdit();
    // 6.
    SyncFlatVertScroll();
    SyncFlatHorzScroll();
    RepaintFooterPanel();
    if (FNumCellControls > 0)
        CellControlsUpdate();
    FOldLeftCol = LeftCol();
    FOldTopRow = TopRow();
    if (ComponentState() & csDesigning)
        Invalidate();
    // 7. The synchronised grid follows.
    if (TStringGrid* sync = SyncGrid()->Grid()) {
        // The comparison also ends the exchange when two grids follow each other: once both show
        // the same top row, neither sets it again.
        if (SyncGrid()->ScrollVertical && sync->TopRow() != TopRow())
            sync->SetTopRow(TopRow());
        if (SyncGrid()->ScrollHorizontal && sync->LeftCol() != LeftCol())
            sync->SetLeftCol(LeftCol());
    }
    // 8.
    if (VertScrollControl())
        VertScrollControl()->Invalidate();
    if (HorzScrollControl())
        HorzScrollControl()->Invalidate();
}

// ---------------------------------------------------------------------------
// Middle-button panning
// ---------------------------------------------------------------------------

void TExStringGrid::InvalidatePanOrigin()
{
    // The square has to cover the mark that DrawPanOrigin puts at the same corner; a glyph larger
    // than 32 by 32 would leave remains.
    const TRect r(wheelpanpos.X, wheelpanpos.Y, wheelpanpos.X + 32, wheelpanpos.Y + 32);
    ::InvalidateRect(this, &r, false);
}

// Paints straight to the window outside normal painting, so any repaint or scroll can wipe or
// shift the mark. PanTick therefore draws it again on each tick.
void TExStringGrid::DrawPanOrigin()
{
    if (!HandleAllocated())
        return;
    const QString name = IntelliPan == ipVertical     ? QStringLiteral("INTLI3")
                         : IntelliPan == ipHorizontal ? QStringLiteral("INTLI2")
                                                      : QStringLiteral("INTLI1");
    TBitmap glyph;
    if (!LoadResourceBitmap(&glyph, name))
        return;
    // The glyph's top-left pixel names its transparent colour; those areas show the white of the
    // back bitmap.
    glyph.SetTransparentColor(glyph.Canvas()->Pixels(0, 0));
    glyph.SetTransparent(true);
    TBitmap back;
    back.SetWidth(glyph.Width());
    back.SetHeight(glyph.Height());
    back.Canvas()->Brush().SetColor(clWhite);
    back.Canvas()->FillRect(TRect(0, 0, glyph.Width(), glyph.Height()));
    back.Canvas()->Draw(0, 0, &glyph);
    auto dc = GetDC(this);
    dc->Canvas()->Draw(wheelpanpos.X, wheelpanpos.Y, &back);
}

// Undoes what PanMessage set up at the start: capture, timer, cursor and hints. The origin square
// is invalidated last so that the cells beneath are painted again.
void TExStringGrid::EndPanning()
{
    wheelpan = false;
    SetMouseCapture(false);
    KillTimer(this, PanTimerIdent);
    wheeltimer = 0;
    SetGridCursor(prevcurs);
    ::SetCursor(prevcurs);
    SetShowHint(true);
    InvalidatePanOrigin();
}

// True means the message was used up here. A press that ends panning returns false, so it keeps
// its usual effect, and a second middle click stops panning without starting it anew.
bool TExStringGrid::PanMessage(TMessage& M)
{
    if (wheelmsg == 0 || IntelliPan == ipNone)
        return false;
    const bool press = M.Msg == WM_MBUTTONDOWN || M.Msg == WM_LBUTTONDOWN || M.Msg == WM_RBUTTONDOWN ||
                       M.Msg == WM_KEYDOWN;
    if (wheelpan && press) {
        // Any button or key ends panning; the message then goes on.
        EndPanning();
        return false;
    }
    if (!wheelpan && M.Msg == WM_MBUTTONDOWN && RowCount() > FixedRows()) {
        prevcurs = Cursor();
        SetGridCursor(8000);
        ::SetCursor(8000);
        wheelpan = true;
        wheeltimer = SetTimer(this, PanTimerIdent, 10);
        wheelpanpos = Point(int(std::int16_t(LoWord(M.LParam))), int(std::int16_t(HiWord(M.LParam))));
        // With the mouse captured, a click outside the grid still arrives here and can end
        // panning.
        SetMouseCapture(true);
        SetShowHint(false);
        DrawPanOrigin();
        return true;
    }
    if (wheelpan && M.Msg == WM_TIMER && M.WParam == PanTimerIdent) {
        PanTick();
        return true;
    }
    return false;
}

void TExStringGrid::PanTick()
{
    const TGridRect selBefore = Selection();
    const TPoint p = ScreenToClient(GetCursorPos());
    const TPoint o = wheelpanpos;
    // Within 5 pixels of the origin nothing moves: for an origin at 100, 95 to 105 give 0, 94
    // gives -1 and 106 gives 1. The distance does not change the speed, which is at most one row
    // and one column per tick.
    int v = p.Y < o.Y - 5 ? -1 : p.Y > o.Y + 5 ? 1 : 0;
    if (IntelliPan == ipHorizontal)
        v = 0;
    int h = 0;
    if (IntelliPan != ipVertical)
        h = p.X > o.X + 5 ? 1 : p.X < o.X - 5 ? -1 : 0;
    const TCursor curs = PanCursor(v, h);

    // The current cell stays within the data area.
    if (Row() > RowCount() - FixedFooters() - 1)
        SetRow(RowCount() - FixedFooters() - 1);
    // Checked after the upper limit so that the fixed rows win when there is no data row: with 2
    // rows, 1 fixed and 1 footer, the first test asks for row 0 and this one for row 1.
    if (Row() < FixedRows())
        SetRow(FixedRows());
    if (Col() > ColCount() - FixedRightCols() - 1)
        SetCol(ColCount() - FixedRightCols() - 1);
    if (Col() < FixedCols())
        SetCol(FixedCols());

    if (MouseActions()->WheelAction() == waScroll) {
        const int maxLeft = ColCount() - VisibleColCount();
        if ((h < 0 && LeftCol() > FixedCols() && LeftCol() + h >= FixedCols()) ||
            (h > 0 && LeftCol() < maxLeft && LeftCol() + h <= maxLeft)) {
            // The mark is invalidated before the view moves, or its pixels could be carried along
            // with the cells.
            InvalidatePanOrigin();
            SetLeftCol(LeftCol() + h);
        }
        const int maxTop = RowCount() - VisibleRowCount();
        if (v != 0 && TopRow() + v >= FixedRows() && TopRow() + v <= maxTop) {
            InvalidatePanOrigin();
            SetTopRow(TopRow() + v);
        }
    } else {
        int c = Col();
        if ((h < 0 && c > FixedCols()) || (h > 0 && c < ColCount() - FixedRightCols() - 1))
            c += h;
        int r = Row();
        if ((v < 0 && r > FixedRows() && r + v >= 0) || (v > 0 && r < RowCount() - FixedFooters() - 1 && r + v <= RowCount() - 1))
            r += v;
        // The view scrolls only if the new cell lies outside the visible range, so only then does
        // the old mark need clearing.
        if (c < LeftCol() || c >= LeftCol() + VisibleColCount() || r < TopRow() || r >= TopRow() + VisibleRowCount())
            InvalidatePanOrigin();
        if (c != Col())
            SetCol(c);
        if (r != Row())
            SetRow(r);
    }
    SetGridCursor(curs);
    ::SetCursor(curs);
    DrawPanOrigin();
    const TGridRect sel = Selection();
    // Covers both the corrections to the data area and the step itself, with one notification per
    // tick.
    if (!(sel == selBefore))
        SelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
}
