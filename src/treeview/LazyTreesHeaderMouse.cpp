// The header's mouse and keyboard handling: hot and pressed columns (timer 3
// clears them once the mouse left), clicks with check boxes, automatic
// sorting and the column menu, width tracking at the column splitters,
// height tracking at the bottom edge, double-click auto-fit, and column
// drags with their picture and drop mark. The tree hands every window
// message to HandleHeaderMessage before its own handling.
#include "treeview/LazyTrees.h"

#include "platform/controls/DragControls.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Timers.h"
#include "treeview/LazyTreesDragImage.h"

#include <cmath>
#include <cstdlib>

namespace {
// Keeps only the three modifier keys, so the events below get no mouse button state from here.
TShiftState HeaderShift() { return KeyboardShiftState() & (ssShift | ssAlt | ssCtrl); }
// Reads the coordinates as signed values, because positions left of or above the origin are
// negative. The result is in screen coordinates for non-client messages and in client coordinates
// for client mouse messages, so the caller has to know which kind it holds.
TPoint MessagePoint(const TMessage& M) { return Point(GetXLParam(M.LParam), GetYLParam(M.LParam)); }
// The move, left, right and middle button messages of the non-client area have consecutive
// numbers, so one range test covers them.
bool IsNonClient(unsigned Msg) { return Msg >= WM_NCMOUSEMOVE && Msg <= WM_NCMBUTTONDBLCLK; }
constexpr unsigned HeaderHoverPeriod = 50;
// The column picture's looks: 140 of 255 opaque, darkened by 50 first.
constexpr int ColumnDragTransparency = 140;
constexpr int ColumnDragPreBlendBias = -50;

// The layered pop-up that carries a dragged column's picture over the screen.
class TLTColumnDragWindow : public TPopupForm {
public:
    // The picture travels under the cursor, so the mouse has to pass through it to what lies
    // below.
    explicit TLTColumnDragWindow(TComponent* AOwner) : TPopupForm(AOwner) { SetClickThrough(true); }
    void MoveTo(TPoint At) {
        SetBounds(At.X, At.Y, Width(), Height());
        if (FHost) FHost->SyncGeometry();
    }
};
}  // namespace

// ---------------------------------------------------------------------------
// Hit tests
// ---------------------------------------------------------------------------

bool TLazyTreeColumns::UpdateHoverIndex(TPoint P) {
    // Points arrive in client coordinates, where the header lies above the client area and has
    // negative Y values. Adding the header height gives header coordinates: with a height of 20, a
    // Y of -5 becomes 15.
    const TColumnIndex column = ColumnFromPosition(Point(P.X, P.Y + FHeader->Height()), true);
    if (column == FHoverIndex) return false;
    // Both the column that loses the hover and the one that gains it are repainted. Either may be
    // NoColumn, for which there is no item to ask for, hence the two checks.
    if (IsValidColumn(FHoverIndex)) FHeader->Invalidate(Items(FHoverIndex));
    FHoverIndex = column;
    if (IsValidColumn(column)) FHeader->Invalidate(Items(column));
    return true;
}

// Marks the column under the point as pressed if it is enabled and takes clicks. The return value
// is the column that was hit, even if it was not marked, so it can differ from FDownIndex;
// HeaderButtonDown uses it to decide about a drag.
TColumnIndex TLazyTreeColumns::UpdateDownIndex(TPoint P) {
    const TPoint headerPoint = Point(P.X, P.Y + FHeader->Height());
    const TColumnIndex column = ColumnFromPosition(headerPoint, true);
    if (IsValidColumn(column) && column != FDownIndex &&
        Items(column)->FOptions.ContainsAll({coAllowClick, coEnabled})) {
        if (IsValidColumn(FDownIndex)) FHeader->Invalidate(Items(FDownIndex));
        FDownIndex = column;
        TLazyTreeColumn* c = Items(column);
        // Needs both an image hit and a check box. FImageRect is tested with the header point, not
        // with the client point P.
        FCheckBoxHit = c->FHasImage && c->FImageRect.Contains(headerPoint) && c->FCheckBox;
        FHeader->Invalidate(c);
    }
    return column;
}

// The column's options give the first answer and the event has the last word, so a handler can
// refuse a resizable column or permit one that lacks the option.
bool TLazyTreeColumns::CanSplitterResize(TPoint P, TColumnIndex Column) {
    bool allowed = IsValidColumn(Column) && Items(Column)->FOptions.ContainsAll({coResizable, coVisible});
    TBaseLazyTree* tree = Tree();
    if (tree && tree->OnCanSplitterResizeColumn) tree->OnCanSplitterResizeColumn(FHeader, P, Column, allowed);
    return allowed;
}

// Looks for a column border near the point and leaves its result in two fields: FTrackIndex is the
// column to size, FTrackPoint the border of that column that stays in place. TrackHeaderMouseMove
// later computes the new width from the distance to FTrackPoint.
bool TLTHeader::FindSplitterColumn(TPoint P) {
    if (FColumns->Count() == 0 || !FOwner) return false;
    FColumns->FTrackIndex = NoColumn;
    const int F = FColumns->GetVisibleFixedWidth();
    const int T = SplitterHitTolerance;
    // The catch zone is split unevenly around the border. A tolerance of 8 gives 4.8, rounded to 5
    // on one side, and leaves 3 for the other; right-to-left layout swaps the sides.
    const int right = int(std::nearbyint(T * 0.6));  // to nearest, half to even
    const int left = T - right;
    const int offset = FOwner->EffectiveOffsetX();
    const TIndexArray& order = FColumns->PositionToIndex();
    if (!FOwner->UseRightToLeftAlignment()) {
        // Starts at the right end of the last column and walks back to the first. Where borders
        // coincide, as with a column of zero width, the column later in position is found first
        // and can be pulled open again.
        int edge = int(FOwner->RangeX()) - offset;
        for (int p = int(order.size()) - 1; p >= 0; --p) {
            const TColumnIndex i = order[p];
            if (!FColumns->IsValidColumn(i)) continue;
            TLazyTreeColumn* c = FColumns->Items(i);
            if (!c->FOptions.Contains(coVisible)) continue;
            const bool fixed = c->FOptions.Contains(coFixed);
            // Fixed columns do not scroll, so the offset taken off at the start is added back.
            // With a range of 500 and an offset of 100 the walk starts at 400; a fixed first
            // column 80 wide is reached at -20, and its border is tested at 80.
            const int e = edge + (fixed ? offset : 0);
            // A scrolling column's border that has moved beneath the fixed columns must not react,
            // so such a column needs P.X beyond F. CanSplitterResize comes last, so its event
            // fires only for a border that was really hit.
            if (e - left < P.X && P.X < e + right && (fixed || P.X > F) && FColumns->CanSplitterResize(P, i)) {
                FColumns->FTrackIndex = i;
                // The left border of the column, which stays put while the right one is dragged.
                FTrackPoint = Point(edge - c->FWidth + (fixed ? offset : 0), P.Y);
                return true;
            }
            edge -= c->FWidth;
        }
    } else {
        int edge = -offset;
        const int range = int(FOwner->RangeX());
        // Columns narrower than the client area sit at its right end. A range of 500 in a client
        // width of 600 starts the walk at 100.
        if (range < FOwner->ClientWidth()) edge += FOwner->ClientWidth() - range;
        for (TColumnIndex i : order) {
            if (!FColumns->IsValidColumn(i)) continue;
            TLazyTreeColumn* c = FColumns->Items(i);
            if (!c->FOptions.Contains(coVisible)) continue;
            const bool fixed = c->FOptions.Contains(coFixed);
            // In this branch the border under test is the column's left one, and the right one is
            // stored as the fixed point.
            const int e = edge + (fixed ? offset : 0);
            if (e - right < P.X && P.X < e + left && (fixed || P.X > F) && FColumns->CanSplitterResize(P, i)) {
                FColumns->FTrackIndex = i;
                FTrackPoint = Point(edge + c->FWidth + (fixed ? offset : 0), P.Y);
                return true;
            }
            edge += c->FWidth;
        }
    }
    return false;
}

// Answers for header and client area alike. The search runs first and writes FTrackIndex, so that
// field may name a column even when the answer is false.
bool TLTHeader::IsInColumnSplitter(TPoint P) {
    if (!FOptions.Contains(hoColumnResize) || !FindSplitterColumn(P)) return false;
    if (InHeader(P)) return true;
    // In the client area only the border between the fixed and the
    // scrolling columns counts, down to the last node.
    const TColumnIndex track = FColumns->FTrackIndex;
    if (!FColumns->IsValidColumn(track) || !FColumns->Items(track)->FOptions.Contains(coFixed)) return false;
    const TColumnIndex next = FColumns->GetNextVisibleColumn(track);
    if (!FColumns->IsValidColumn(next) || FColumns->Items(next)->FOptions.Contains(coFixed)) return false;
    return P.Y <= int(FOwner->RangeY());
}

// The option is only the starting value; a handler of the event can turn it either way.
bool TLTHeader::CanResizeHeight(TPoint P) {
    bool allowed = FOptions.Contains(hoHeightResize);
    if (FOwner && FOwner->OnCanSplitterResizeHeader) FOwner->OnCanSplitterResizeHeader(this, P, allowed);
    return allowed;
}

// ---------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------

void TBaseLazyTree::ToggleColumnCheckState(TColumnIndex Column) {
    // A radio button can only be switched on here, and a button or a column without a check type
    // gets its present state written back. For the rest, either checked state becomes unchecked,
    // and anything else, a mixed state included, becomes checked.
    if (!IsValidColumn(Column)) return;
    TLazyTreeColumn* c = FHeader->Columns()->Items(Column);
    TCheckState next = c->CheckState();
    switch (c->CheckType()) {
    case ctRadioButton: next = csCheckedNormal; break;
    case ctButton:
    case ctNone: break;
    default:
        next = (c->CheckState() == csCheckedNormal || c->CheckState() == csCheckedPressed) ? csUncheckedNormal
                                                                                           : csCheckedNormal;
        break;
    }
    c->SetCheckState(next);
}

// Turns a button release or a double click into sorting, check box changes, the column menu and
// the click events. Without Force the click counts only if the column is the one pressed before,
// so a press on one column released over another is no click. The middle and right buttons pass
// Force, because their press does not set FDownIndex.
void TLazyTreeColumns::EvaluateHeaderClick(TPoint P, TMouseButton Button, bool Force, bool DblClick) {
    TBaseLazyTree* tree = Tree();
    if (!tree) return;
    TLTHeaderHitInfo hit;
    hit.X = P.X;
    hit.Y = P.Y + FHeader->Height();
    hit.Button = Button;
    hit.Shift = HeaderShift() | (DblClick ? TShiftState(ssDouble) : 0);
    const TPoint headerPoint = Point(hit.X, hit.Y);
    TColumnIndex column = ColumnFromPosition(headerPoint, true);
    if (IsValidColumn(column) && Items(column)->FOptions.Contains(coAllowClick) && (Force || column == FDownIndex)) {
        FClickIndex = column;
        TLazyTreeColumn* c = Items(column);
        hit.HitPosition = {hhiOnColumn};
        if (c->FHasImage && c->FImageRect.Contains(headerPoint)) {
            hit.HitPosition.Include(hhiOnIcon);
            if (c->FCheckBox) {
                hit.HitPosition.Include(hhiOnCheckbox);
                // The state changes before the click event fires, so a handler already sees the
                // new one.
                if (Button == mbLeft) tree->ToggleColumnCheckState(column);
            }
        }
    } else {
        FClickIndex = NoColumn;
        column = NoColumn;
        hit.HitPosition = {hhiNoWhere};
    }
    hit.Column = column;
    if (DblClick) {
        if (tree->OnHeaderDblClick) tree->OnHeaderDblClick(FHeader, hit);
    } else {
        // A click on the check box changes its state and must not sort as well.
        if (FHeader->Options().Contains(hoHeaderClickAutoSort) && Button == mbLeft &&
            !hit.HitPosition.Contains(hhiOnCheckbox) && column >= 0) {
            // A click on the present sort column flips its direction; another column starts with
            // its own default. With column 2 sorted ascending, a click on 2 gives descending, and
            // a click on 5 sorts by 5 in that column's default direction.
            if (column == FHeader->SortColumn()) {
                FHeader->SetSortDirection(FHeader->SortDirection() == sdAscending ? sdDescending : sdAscending);
            } else {
                FHeader->SetSortColumn(column);
                FHeader->SetSortDirection(Items(column)->DefaultSortDirection);
            }
        }
        if (Button == mbRight && FHeader->Options().Contains(hoAutoColumnPopupMenu))
            PopupColumnMenu(Point(P.X, P.Y + FHeader->Height()));
        if (tree->OnHeaderClick) tree->OnHeaderClick(FHeader, hit);
    }
    // With hhiNoWhere the column is NoColumn, and there is no item to repaint.
    if (!hit.HitPosition.Contains(hhiNoWhere)) FHeader->Invalidate(Items(column));
    // Both branches above made FClickIndex equal to column, so this applies only if the index was
    // changed while the events or the menu ran.
    if (IsValidColumn(FClickIndex) && FClickIndex != column) FHeader->Invalidate(Items(FClickIndex));
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

bool TLTHeader::HandleHeaderMessage(TMessage& M) {
    // A result of true means the message is dealt with, false lets the tree go on with its own
    // handling. Several cases do header work and still return false for that reason.
    if (!FOwner) return false;
    TBaseLazyTree* tree = FOwner;
    const bool busy = !FStates.Empty();
    TPoint P = MessagePoint(M);
    // Non-client messages carry screen coordinates. After this step P is in client coordinates for
    // every mouse case below, and a point in the header has a negative Y.
    if (IsNonClient(M.Msg)) P = tree->ScreenToClient(P);
    switch (M.Msg) {
    case WM_SETCURSOR: {
        // While a drag or a sizing is pending or running the cursor stays as it is. A result of 1
        // tells Windows that the cursor has been taken care of.
        if (busy) {
            M.Result = 1;
            return true;
        }
        // The parameters of WM_SETCURSOR hold no mouse position, so it is asked for here.
        const TPoint c = tree->ScreenToClient(GetCursorPos());
        const bool H = IsInColumnSplitter(c);
        const bool V = InHeaderSplitterArea(c) && CanResizeHeight(c);
        if (!H && !V) return false;
        TCursor cursor = tree->Cursor();
        // Where both splitters meet, the height cursor wins, just as HeaderButtonDown prefers
        // height tracking on a press.
        if (V && FOptions.Contains(hoHeightResize)) cursor = TCursor(62);
        else if (H) cursor = TCursor(63);
        if (tree->OnGetHeaderCursor) tree->OnGetHeaderCursor(this, cursor);
        if (cursor == crDefault) return false;
        SetCursor(cursor);
        M.Result = 1;
        return true;
    }
    case WM_NCMOUSEMOVE:
        if (tree->OnHeaderMouseMove) tree->OnHeaderMouseMove(this, HeaderShift(), P.X, P.Y + FHeight);
        if (InHeader(P)) {
            const bool changed = FColumns->UpdateHoverIndex(P);
            // The non-client area sends no more moves once the mouse has left it, so the timer
            // polls the position instead. It is started when the hot column changes, or when the
            // mouse is on a column other than the pressed one.
            if (changed || (FColumns->FDownIndex >= 0 && FColumns->FDownIndex != FColumns->FHoverIndex))
                SetTimer(tree, TBaseLazyTree::HeaderTimer, HeaderHoverPeriod);
        }
        return false;
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN: return HeaderButtonDown(M, P);
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP: return HeaderButtonUp(M, P);
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDBLCLK:
    case WM_LBUTTONDBLCLK: return HeaderDoubleClick(M, P);
    case WM_NCRBUTTONDOWN:
        if (InHeader(P) && tree->OnHeaderMouseDown)
            tree->OnHeaderMouseDown(this, mbRight, HeaderShift(), P.X, P.Y + FHeight);
        return false;
    case WM_NCRBUTTONUP: return HeaderRightButtonUp(M, P);
    case WM_NCMBUTTONDOWN:
        if (InHeader(P) && tree->OnHeaderMouseDown)
            tree->OnHeaderMouseDown(this, mbMiddle, HeaderShift(), P.X, P.Y + FHeight);
        return false;
    case WM_NCMBUTTONUP:
        if (InHeader(P)) {
            FColumns->EvaluateHeaderClick(P, mbMiddle, true, false);
            if (tree->OnHeaderMouseUp) tree->OnHeaderMouseUp(this, mbMiddle, HeaderShift(), P.X, P.Y + FHeight);
            FColumns->FDownIndex = NoColumn;
            FColumns->FCheckBoxHit = false;
        }
        return false;
    // Runs until the mouse is outside the header or away from the pressed column, then stops
    // itself and clears the hot, clicked and pressed columns together. Ticks of other timers go
    // back to the tree.
    case WM_TIMER: {
        if (M.WParam != TBaseLazyTree::HeaderTimer) return false;
        const TPoint c = tree->ScreenToClient(GetCursorPos());
        if (!InHeader(c) || (FColumns->FDownIndex >= 0 && FColumns->FDownIndex != FColumns->FHoverIndex)) {
            tree->KillTreeTimer(TBaseLazyTree::HeaderTimer);
            FColumns->FHoverIndex = FColumns->FClickIndex = FColumns->FDownIndex = NoColumn;
            FColumns->FCheckBoxHit = false;
            Invalidate(nullptr);
        }
        M.Result = 0;
        return true;
    }
    case WM_MOUSEMOVE: return TrackHeaderMouseMove(M);
    case WM_KEYDOWN:
        if (M.WParam == VK_ESCAPE) return HeaderCancel(M);
        return false;
    case WM_KILLFOCUS: HeaderCancel(M); return false;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
        // The mouse taken away (the mouse given to another control, not let
        // go by the tree itself): a drag or a sizing ends where it stands,
        // a pressed section comes up unclicked.
        if (M.Msg == WM_CAPTURECHANGED && !M.LParam) return false;
        // The order matters: HeaderCancel reads the states to know whether a picture must be
        // removed or an end event fired, and LeaveTrackingStates then wipes them. The latter also
        // clears hsDragPending, which HeaderCancel leaves alone.
        HeaderCancel(M);
        LeaveTrackingStates();
        if (FColumns->FDownIndex != NoColumn) Invalidate(nullptr);
        FColumns->FDownIndex = FColumns->FClickIndex = NoColumn;
        FColumns->FCheckBoxHit = false;
        return false;
    default: return false;
    }
}

// Decides what a left press begins: height sizing, width sizing, a possible column drag or a plain
// press. The first three only set a pending state and take the mouse; the work starts with the
// moves in TrackHeaderMouseMove.
bool TLTHeader::HeaderButtonDown(TMessage& M, TPoint P) {
    TBaseLazyTree* tree = FOwner;
    Application()->CancelHint();
    tree->KillTreeTimer(TBaseLazyTree::ScrollTimer);
    tree->KillTreeTimer(TBaseLazyTree::EditTimer);
    tree->SwitchStates({}, {tsScrolling, tsScrollPending, tsEditPending});
    // Kept in screen coordinates, because the drag threshold is later measured against a screen
    // point.
    if (M.Msg == WM_NCLBUTTONDOWN) FDragStart = MessagePoint(M);
    const bool inHeader = InHeader(P);
    const bool V = InHeaderSplitterArea(P) && CanResizeHeight(P);
    // Height tracking goes first. When it applies, the column search is skipped and FTrackIndex
    // keeps its value.
    const bool H = !V && IsInColumnSplitter(P);
    if (V || H) {
        FTrackStart = P;
        FColumns->FHoverIndex = NoColumn;
        if (V) {
            if (tree->OnBeforeHeaderHeightTracking) tree->OnBeforeHeaderHeightTracking(this, HeaderShift());
            FStates.Include(hsHeightTrackPending);
        } else {
            if (tree->OnBeforeColumnWidthTracking)
                tree->OnBeforeColumnWidthTracking(this, FColumns->FTrackIndex, HeaderShift());
            FStates.Include(hsColumnWidthTrackPending);
        }
        // With the mouse captured, later moves and the release arrive as client messages wherever
        // the cursor is, which is why WM_MOUSEMOVE and WM_LBUTTONUP have header handling too.
        tree->SetMouseCapture(true);
        M.Result = 0;
        return true;
    }
    if (inHeader) {
        // The column is marked as pressed even if a drag may follow, so a release without enough
        // movement still counts as a click.
        const TColumnIndex column = FColumns->UpdateDownIndex(P);
        if (FOptions.Contains(hoDrag) && FColumns->IsValidColumn(column) &&
            FColumns->Items(column)->Options().Contains(coDraggable)) {
            FStates.Include(hsDragPending);
            tree->SetMouseCapture(true);
            M.Result = 0;
            return true;
        }
        if (tree->OnHeaderMouseDown) tree->OnHeaderMouseDown(this, mbLeft, HeaderShift(), P.X, P.Y + FHeight);
    }
    return false;
}

// Drives the states set by HeaderButtonDown. The first move after a press on a splitter only turns
// pending into tracking and changes no size; the moves after it do the sizing. A column drag has
// to pass the threshold first.
bool TLTHeader::TrackHeaderMouseMove(TMessage& M) {
    TBaseLazyTree* tree = FOwner;
    const TPoint P = MessagePoint(M);
    if (FStates.Contains(hsColumnWidthTrackPending)) {
        tree->KillTreeTimer(TBaseLazyTree::HeaderTimer);
        FStates.Exclude(hsColumnWidthTrackPending);
        FStates.Include(hsColumnWidthTracking);
        return true;
    }
    if (FStates.Contains(hsHeightTrackPending)) {
        tree->KillTreeTimer(TBaseLazyTree::HeaderTimer);
        FStates.Exclude(hsHeightTrackPending);
        FStates.Include(hsHeightTracking);
        return true;
    }
    if (FStates.Contains(hsColumnWidthTracking)) {
        const TColumnIndex track = FColumns->FTrackIndex;
        bool allowed = true;
        if (tree->OnColumnWidthTracking) tree->OnColumnWidthTracking(this, track, HeaderShift(), FTrackPoint, P, allowed);
        if (allowed && FColumns->IsValidColumn(track)) {
            TLazyTreeColumn* c = FColumns->Items(track);
            const bool rtl = tree->UseRightToLeftAlignment();
            // The width is the distance from the fixed border to the mouse, so rounding or skipped
            // moves cannot add up. A fixed border at 100 and the mouse at 250 give a width of 150.
            const int newWidth = rtl ? FTrackPoint.X - P.X : P.X - FTrackPoint.X;
            const TColumnIndex next =
                rtl ? FColumns->GetPreviousVisibleColumn(track) : FColumns->GetNextVisibleColumn(track);
            // For the automatically sized column the neighbour takes the opposite change instead.
            // If the column is 200 wide and should become 150, a neighbour of 100 gets 100 + 200 -
            // 150 = 150. The new width must lie strictly between the column's limits, otherwise
            // the column itself is set.
            if (FOptions.Contains(hoAutoResize) && track == FAutoSizeIndex && FColumns->IsValidColumn(next) &&
                FColumns->Items(next)->Options().Contains(coResizable) && c->MinWidth() < newWidth &&
                newWidth < c->MaxWidth()) {
                TLazyTreeColumn* n = FColumns->Items(next);
                n->SetWidth(n->Width() + c->Width() - newWidth);
            } else {
                c->SetWidth(newWidth);
            }
        }
        return true;
    }
    if (FStates.Contains(hsHeightTracking)) {
        // A copy, so that the event can be given a point of its own to adjust.
        TPoint p = P;
        bool allowed = true;
        if (tree->OnHeaderHeightTracking) tree->OnHeaderHeightTracking(this, p, HeaderShift(), allowed);
        // Y is measured from the top of the client area, which is the header's lower edge, so it
        // is the change in height itself. At a height of 20, a Y of 5 gives 25 and a Y of -4 gives
        // 16.
        if (allowed) SetHeight(FHeight + p.Y);
        return true;
    }
    if (FStates.Contains(hsDragPending)) {
        const TPoint screen = tree->ClientToScreen(P);
        if (!FOptions.Contains(hoDrag)) return false;
        bool allowed = true;
        // Asked before the threshold is tested, so the event can fire for several moves before the
        // drag begins, or without one beginning at all.
        if (tree->OnHeaderDragging) tree->OnHeaderDragging(this, FColumns->FDownIndex, allowed);
        if (!allowed) return false;
        const int threshold = DefaultDragThreshold;
        // One axis beyond the threshold is enough; a distance of exactly the threshold does not
        // start the drag.
        if (std::abs(FDragStart.X - screen.X) <= threshold && std::abs(FDragStart.Y - screen.Y) <= threshold)
            return false;
        tree->KillTreeTimer(TBaseLazyTree::HeaderTimer);
        if (FColumns->IsValidColumn(FColumns->FDownIndex)) Invalidate(FColumns->Items(FColumns->FDownIndex));
        // Without this the release at the end of the drag would also be evaluated as a click on
        // the column.
        FColumns->FDownIndex = NoColumn;
        FColumns->FHoverIndex = NoColumn;
        // The press point is passed along with the present one, since by now the mouse may already
        // be over a neighbouring column.
        StartColumnDrag(screen, FDragStart);
        FStates.Exclude(hsDragPending);
        FStates.Include(hsDragging);
        return true;
    }
    if (FStates.Contains(hsDragging)) {
        MoveColumnDrag(tree->ClientToScreen(P));
        return true;
    }
    return false;
}

// P is where the mouse is now, Start where the button went down, both on the screen. Start selects
// the column, P fixes the grip on the picture. If no column is found, no picture is made, and the
// code that moves and ends the drag copes with that.
void TLTHeader::StartColumnDrag(TPoint P, TPoint Start) {
    TBaseLazyTree* tree = FOwner;
    FColumns->FDropTarget = NoColumn;
    const TPoint start = tree->ScreenToClient(Start);
    const TColumnIndex dragged = FColumns->ColumnFromPosition(Point(start.X, start.Y + FHeight), true);
    FColumns->FDragIndex = dragged;
    if (!FColumns->IsValidColumn(dragged)) return;
    TLazyTreeColumn* c = FColumns->Items(dragged);
    const int shift = tree->UseRightToLeftAlignment() ? tree->RightToLeftColumnShift(false) : 0;
    // At least one pixel each way, so that a column or header of zero size still yields a bitmap.
    FDragImage = std::make_unique<TBitmap>(std::max(1, c->Width()), std::max(1, FHeight), pf32bit);
    TCanvas* canvas = FDragImage->Canvas();
    canvas->Brush().SetColor(clBtnFace);
    canvas->FillRect(Rect(0, 0, c->Width(), FHeight));
    FColumns->PaintHeader(canvas, Rect(c->FLeft + shift, 0, c->FLeft + shift + c->Width(), FHeight), Point(0, 0),
                          shift);
    int left = c->Left();
    if (tree->UseRightToLeftAlignment()) left += tree->RightToLeftColumnShift(true);
    // The picture starts exactly over the column, whose top lies one header height above the
    // client area.
    FDragImagePosition = tree->ClientToScreen(Point(left, -FHeight));
    // The distance from the picture's corner to the mouse, kept for the whole drag. A picture at
    // (300, 100) with the mouse at (340, 110) gives (40, 10); with the mouse at (400, 130) an
    // unrestricted picture goes to (360, 120).
    FDragHotSpot = Point(P.X - FDragImagePosition.X, P.Y - FDragImagePosition.Y);
    FColumnDragImage = std::make_unique<TLTDragImage>(tree);
    FColumnDragImage->Transparency = ColumnDragTransparency;
    FColumnDragImage->PreBlendBias = ColumnDragPreBlendBias;
    FColumnDragImage->MoveRestriction = FOptions.Contains(hoRestrictDrag) ? dmrHorizontalOnly : dmrNone;
    // This has to come before ShowDragWindow, which takes its pixels from the prepared bitmap.
    FColumnDragImage->PrepareDrag(FDragImage.get(), FDragImagePosition, P, nullptr);
    FColumnDragImage->ShowDragImage();
    ShowDragWindow();
}

void TLTHeader::ShowDragWindow() {
    TBitmap* prepared = FColumnDragImage ? FColumnDragImage->DragImageBitmap() : nullptr;
    if (!prepared) return;
    // The prepared picture with its alpha channel, scaled by the image's
    // transparency and premultiplied, as the layered window takes it.
    const int w = prepared->Width(), h = prepared->Height();
    FDragWindowImage = std::make_unique<TBitmap>(w, h, pf32bit);
    const int t = FColumnDragImage->Transparency;
    for (int y = 0; y < h; ++y) {
        const TRGBQuad* s = prepared->ScanLine(y);
        TRGBQuad* d = FDragWindowImage->ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Adding 127 before dividing by 255 rounds to the nearest value. A full alpha of 255
            // at a transparency of 140 stays 140, and a red of 200 then becomes (200 * 140 + 127)
            // / 255 = 110.
            const int a = (s[x].rgbReserved * t + 127) / 255;
            d[x].rgbReserved = uint8_t(a);
            d[x].rgbRed = uint8_t((s[x].rgbRed * a + 127) / 255);
            d[x].rgbGreen = uint8_t((s[x].rgbGreen * a + 127) / 255);
            d[x].rgbBlue = uint8_t((s[x].rgbBlue * a + 127) / 255);
        }
    }
    // The window has no owner, so EndDragImage has to free it.
    if (!FDragWindow) FDragWindow = NewObject<TLTColumnDragWindow>(nullptr);
    auto* window = static_cast<TLTColumnDragWindow*>(FDragWindow);
    window->SetBounds(FDragImagePosition.X, FDragImagePosition.Y, w, h);
    UpdateLayeredWindow(window, FDragWindowImage.get());
    // Shown without activation. Taking the focus from the tree would send it WM_KILLFOCUS, and
    // that cancels the drag.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    window->MoveTo(FDragImagePosition);
}

// Finds the column under the mouse, moves the drop mark and then the picture. P is a screen point.
// FDropTarget and FDropBefore, set here, are what HeaderButtonUp uses to place the column.
void TLTHeader::MoveColumnDrag(TPoint P) {
    TBaseLazyTree* tree = FOwner;
    const TPoint client = tree->ScreenToClient(P);
    const TColumnIndex column = FColumns->ColumnFromPosition(Point(client.X, client.Y + FHeight), true);
    // When the hit test gives InvalidColumn nothing is repainted and the last target stays, so the
    // release has to check for itself whether the mouse is still over the tree.
    bool repaint = column != InvalidColumn && column != FColumns->FDropTarget;
    if (column >= 0) {
        int l = 0, r = 0;
        FColumns->GetColumnBounds(column, l, r);
        // The column's middle decides the side. For bounds of 100 and 180 an X of 139 means
        // before, and 140 means after.
        const bool before = client.X < (l + r) / 2;
        if (before != FColumns->FDropBefore) {
            FColumns->FDropBefore = before;
            repaint = true;
        }
    }
    if (repaint) {
        if (FColumns->IsValidColumn(FColumns->FDropTarget)) {
            const TColumnIndex old = FColumns->FDropTarget;
            // Cleared before the old column is invalidated, so that its repaint finds no drop mark
            // to draw.
            FColumns->FDropTarget = NoColumn;
            Invalidate(FColumns->Items(old));
        }
        if (column >= 0) {
            FColumns->FDropTarget = column;
            Invalidate(FColumns->Items(column));
        }
    }
    // The picture moves with the mouse; a restricted drag only sideways.
    const TPoint moved = Point(P.X - FDragHotSpot.X, FOptions.Contains(hoRestrictDrag) ? FDragImagePosition.Y
                                                                                       : P.Y - FDragHotSpot.Y);
    FDragImagePosition = moved;
    if (FColumnDragImage) FColumnDragImage->DragTo(P, repaint);
    if (FDragWindow) static_cast<TLTColumnDragWindow*>(FDragWindow)->MoveTo(FDragImagePosition);
}

// Each part is checked or reset on its own, so this also works when the drag never got a picture.
// The source bitmap goes last, after the drag image that was prepared from it has ended.
void TLTHeader::EndDragImage() {
    if (FDragWindow) {
        FDragWindow->Hide();
        FDragWindow->Free();
        FDragWindow = nullptr;
    }
    FDragWindowImage.reset();
    if (FColumnDragImage) FColumnDragImage->EndDrag();
    FColumnDragImage.reset();
    FDragImage.reset();
}

// Clears pending and running states alike, without firing events or releasing the mouse. Callers
// that need the end events must fire them first.
void TLTHeader::LeaveTrackingStates() {
    FStates.Exclude(hsDragging);
    FStates.Exclude(hsDragPending);
    FStates.Exclude(hsColumnWidthTracking);
    FStates.Exclude(hsColumnWidthTrackPending);
    FStates.Exclude(hsHeightTracking);
    FStates.Exclude(hsHeightTrackPending);
}

bool TLTHeader::HeaderButtonUp(TMessage& M, TPoint P) {
    TBaseLazyTree* tree = FOwner;
    Application()->CancelHint();
    // Remembered now, because the states are cleared before the return value is formed.
    const bool busy = !FStates.Empty();
    bool handled = false;
    if (busy) {
        // The resulting WM_CAPTURECHANGED names no new window, so HandleHeaderMessage ignores it
        // and the states are still there for the steps below.
        tree->SetMouseCapture(false);
        if (FStates.Contains(hsDragging)) {
            EndDragImage();
            const TPoint screen = IsNonClient(M.Msg) ? MessagePoint(M) : tree->ClientToScreen(P);
            const TColumnIndex target = FColumns->FDropTarget;
            const TColumnIndex dragged = FColumns->FDragIndex;
            TRect window = tree->BoundsRect();
            // The bounds are relative to the parent, while the release point is on the screen, so
            // the corner is converted through the parent if there is one.
            const TPoint origin = tree->Parent() ? tree->Parent()->ClientToScreen(Point(window.Left, window.Top))
                                                 : Point(window.Left, window.Top);
            window = Bounds(origin.X, origin.Y, window.Width(), window.Height());
            // The column moves only if it was dropped on another column inside the tree's window.
            // Every other ending reports OnHeaderDraggedOut, also a release over the dragged
            // column itself.
            if (target >= 0 && target != dragged && FColumns->IsValidColumn(dragged) && window.Contains(screen)) {
                TLazyTreeColumn* d = FColumns->Items(dragged);
                const int oldPosition = int(d->Position());
                const int targetPosition = int(FColumns->Items(target)->Position());
                const bool fromLeft = oldPosition < targetPosition;
                int position = 0;
                // Taking out a column shifts those to its right down by one. From position 1, a
                // drop before the column at 4 gives 3 and a drop after it gives 4. From position
                // 5, a drop before the column at 2 gives 2 and a drop after it gives 3.
                if (FColumns->FDropBefore) position = fromLeft ? std::max(0, targetPosition - 1) : targetPosition;
                else position = fromLeft ? targetPosition : targetPosition + 1;
                d->SetPosition(TColumnPosition(position));
                if (tree->OnHeaderDragged) tree->OnHeaderDragged(this, dragged, oldPosition);
            } else if (tree->OnHeaderDraggedOut) {
                tree->OnHeaderDraggedOut(this, dragged, screen);
            }
            FColumns->FDropTarget = NoColumn;
            Invalidate(nullptr);
            M.Result = 0;
            handled = true;
        }
    }
    if (M.Msg == WM_NCLBUTTONUP) {
        FColumns->EvaluateHeaderClick(P, mbLeft, false, false);
        if (tree->OnHeaderMouseUp) tree->OnHeaderMouseUp(this, mbLeft, HeaderShift(), P.X, P.Y + FHeight);
    } else {
        // Client releases also come from ordinary clicks on nodes; only a pressed header column
        // makes one a header click.
        if (FColumns->FDownIndex >= 0) FColumns->EvaluateHeaderClick(P, mbLeft, false, false);
        if (busy && tree->OnHeaderMouseUp) tree->OnHeaderMouseUp(this, mbLeft, HeaderShift(), P.X, P.Y);
    }
    if (FColumns->FTrackIndex >= 0) {
        // The end events fire only if tracking really ran, not for a press that stayed pending.
        // They therefore come before LeaveTrackingStates.
        if (FStates.Contains(hsColumnWidthTracking) && tree->OnAfterColumnWidthTracking)
            tree->OnAfterColumnWidthTracking(this, FColumns->FTrackIndex);
        if (FColumns->IsValidColumn(FColumns->FTrackIndex)) Invalidate(FColumns->Items(FColumns->FTrackIndex));
        FColumns->FTrackIndex = NoColumn;
    }
    if (FColumns->FDownIndex >= 0) {
        if (FColumns->IsValidColumn(FColumns->FDownIndex)) Invalidate(FColumns->Items(FColumns->FDownIndex));
        FColumns->FDownIndex = NoColumn;
    }
    if (FStates.Contains(hsHeightTracking) && tree->OnAfterHeaderHeightTracking) tree->OnAfterHeaderHeightTracking(this);
    LeaveTrackingStates();
    return handled || busy;
}

bool TLTHeader::HeaderDoubleClick(TMessage& M, TPoint P) {
    TBaseLazyTree* tree = FOwner;
    // Without a default height there is nothing to return to, so the double click then falls
    // through to the tests below.
    if (FOptions.Contains(hoHeightDblClickResize) && InHeaderSplitterArea(P) && FDefaultHeight > 0) {
        TPoint p = P;
        bool allowed = true;
        if (tree->OnHeaderHeightDblClickResize) tree->OnHeaderHeightDblClickResize(this, p, HeaderShift(), allowed);
        if (allowed) SetHeight(FDefaultHeight);
        return true;
    }
    const bool left = M.Msg == WM_NCLBUTTONDBLCLK || M.Msg == WM_LBUTTONDBLCLK;
    if (left && FOptions.Contains(hoDblClickResize) && IsInColumnSplitter(P) &&
        FColumns->IsValidColumn(FColumns->FTrackIndex)) {
        const TColumnIndex track = FColumns->FTrackIndex;
        bool allowed = true;
        if (tree->OnColumnWidthDblClickResize) tree->OnColumnWidthDblClickResize(this, track, HeaderShift(), P, allowed);
        if (allowed) {
            const int position = int(FColumns->Items(track)->Position());
            // Start and end are the same position, which limits the fitting to this one column.
            // The range is given in positions, not in column indexes.
            AutoFitColumns(true, smaUseColumnOption, position, position);
        }
        M.Result = 0;
        return true;
    }
    if (IsNonClient(M.Msg) && InHeader(P)) {
        const TMouseButton button = M.Msg == WM_NCRBUTTONDBLCLK ? mbRight
                                    : M.Msg == WM_NCMBUTTONDBLCLK ? mbMiddle
                                                                  : mbLeft;
        // Marks the column as pressed again, since the release that follows the double click is
        // compared with it.
        if (button == mbLeft) FColumns->UpdateDownIndex(P);
        FColumns->EvaluateHeaderClick(P, button, true, true);
    }
    return false;
}

// Fires the click and release events first, then looks for a menu: the header's own, or else one
// supplied by OnGetPopupMenu. A release inside the header counts as handled whether or not a menu
// opens.
bool TLTHeader::HeaderRightButtonUp(TMessage& M, TPoint P) {
    TBaseLazyTree* tree = FOwner;
    Application()->CancelHint();
    if (InHeader(P)) {
        FColumns->EvaluateHeaderClick(P, mbRight, true, false);
        if (tree->OnHeaderMouseUp) tree->OnHeaderMouseUp(this, mbRight, HeaderShift(), P.X, P.Y + FHeight);
        FColumns->FDownIndex = FColumns->FTrackIndex = NoColumn;
        FColumns->FCheckBoxHit = false;
        TPopupMenu* menu = PopupMenu;
        if (!menu && tree->OnGetPopupMenu) {
            bool askParent = true;
            const TPoint headerPoint = Point(P.X, P.Y + FHeight);
            tree->OnGetPopupMenu(tree, nullptr, FColumns->ColumnFromPosition(headerPoint, true), headerPoint,
                                 askParent, menu);
        }
        if (menu) {
            tree->KillTreeTimer(TBaseLazyTree::ScrollTimer);
            tree->KillTreeTimer(TBaseLazyTree::HeaderTimer);
            // The header timer that would clear the hot column has just been stopped, so it is
            // reset by hand before the menu opens.
            FColumns->FHoverIndex = NoColumn;
            tree->SwitchStates({}, {tsScrolling, tsScrollPending});
            menu->PopupComponent = tree;
            // Taken from the message itself, which still holds the screen position that the menu
            // needs.
            const TPoint screen = MessagePoint(M);
            menu->Popup(screen.X, screen.Y);
        }
        return true;
    }
    return false;
}

// Ends a running drag or sizing and tells whether there was one. A cancelled drag leaves the
// column where it was, because only HeaderButtonUp sets a new position. A cancelled sizing keeps
// the size reached so far, as each move has already applied it.
bool TLTHeader::HeaderCancel(TMessage& M) {
    TBaseLazyTree* tree = FOwner;
    bool handled = false;
    if (FStates.Contains(hsDragging)) {
        tree->SetMouseCapture(false);
        EndDragImage();
        FStates.Exclude(hsDragging);
        FColumns->FDropTarget = NoColumn;
        Invalidate(nullptr);
        M.Result = 0;
        handled = true;
    } else if (FStates.ContainsAny({hsColumnWidthTracking, hsHeightTracking})) {
        // The end event fires here as it does on a normal release, so a handler that saw the
        // tracking also learns that it is over.
        tree->SetMouseCapture(false);
        if (FStates.Contains(hsColumnWidthTracking)) {
            if (tree->OnAfterColumnWidthTracking) tree->OnAfterColumnWidthTracking(this, FColumns->FTrackIndex);
        } else if (tree->OnAfterHeaderHeightTracking) {
            tree->OnAfterHeaderHeightTracking(this);
        }
        M.Result = 0;
        handled = true;
    }
    // Runs even when nothing was active, so that a press on a splitter still pending cannot turn
    // into tracking with the next move.
    FStates.Exclude(hsColumnWidthTracking);
    FStates.Exclude(hsColumnWidthTrackPending);
    FStates.Exclude(hsHeightTracking);
    FStates.Exclude(hsHeightTrackPending);
    return handled;
}
