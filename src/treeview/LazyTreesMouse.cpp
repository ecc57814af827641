// The lazy tree's mouse: the three buttons, clicks and double clicks, the
// rubber band, node height tracking and the node popup menu.
#include "treeview/LazyTrees.h"

#include "platform/controls/DragControls.h"

#include <algorithm>

namespace {

// The macros read the packed words as signed values. While the mouse is captured the pointer can
// lie left of or above the client area, and such a point must come through as -5, not as 65531.
TPoint MessagePoint(const TMessage& M) { return TPoint(GetXLParam(M.LParam), GetYLParam(M.LParam)); }

// Shift, Alt and Ctrl of a mouse message's key flags.
TShiftState KeyShift(const TMessage& M) { return KeysToShiftState(M.WParam) & (ssShift | ssAlt | ssCtrl); }

// The left button is held for this press (a double click's press too).
bool LeftButtonHeld(const TMessage& M) {
    return M.Msg == WM_LBUTTONDOWN || M.Msg == WM_LBUTTONDBLCLK || (M.WParam & MK_LBUTTON) != 0;
}

// A rubber band keeps its start in Left/Top and its moving corner in Right/Bottom, so dragging up
// or left inverts it. (60,220)-(20,100) comes back as (20,100)-(60,220), which size, overlap and
// invalidation code needs.
TRect Ordered(TRect r) {
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Event dispatchers
// ---------------------------------------------------------------------------

void TBaseLazyTree::FireNodeClick(const THitInfo& HitInfo) {
    if (OnNodeClick) OnNodeClick(this, HitInfo);
}

void TBaseLazyTree::FireNodeDblClick(const THitInfo& HitInfo) {
    if (OnNodeDblClick) OnNodeDblClick(this, HitInfo);
}

// The handler can refuse the new height through the allowed flag. It also gets TrackPoint by
// reference, so it can move the point from which the caller measures the height. With no handler,
// tracking is allowed.
bool TBaseLazyTree::FireNodeHeightTracking(PLazyNode Node, TColumnIndex Column, TShiftState Shift,
                                           TPoint& TrackPoint, TPoint P) {
    bool allowed = true;
    if (OnNodeHeightTracking) OnNodeHeightTracking(this, Node, Column, Shift, TrackPoint, P, allowed);
    return allowed;
}

bool TBaseLazyTree::FireNodeHeightDblClickResize(PLazyNode Node, TColumnIndex Column, TShiftState Shift, TPoint P) {
    bool allowed = true;
    if (OnNodeHeightDblClickResize) OnNodeHeightDblClickResize(this, Node, Column, Shift, P, allowed);
    return allowed;
}

void TBaseLazyTree::FireColumnClick(TColumnIndex Column, TShiftState Shift) {
    if (OnColumnClick) OnColumnClick(this, Column, Shift);
}

void TBaseLazyTree::FireColumnDblClick(TColumnIndex Column, TShiftState Shift) {
    if (OnColumnDblClick) OnColumnDblClick(this, Column, Shift);
}

bool TBaseLazyTree::FireDragAllowed(PLazyNode Node, TColumnIndex Column) {
    // Unlike the height events, dragging is refused until a handler grants it; with no
    // OnDragAllowed, a tree in manual drag mode starts no drag from a press.
    bool allowed = false;
    if (OnDragAllowed) OnDragAllowed(this, Node, Column, allowed);
    return allowed;
}

// ---------------------------------------------------------------------------
// The node popup menu
// ---------------------------------------------------------------------------

TPopupMenu* TBaseLazyTree::FireGetPopupMenu(PLazyNode Node, TColumnIndex Column, TPoint P) {
    if (!OnGetPopupMenu) return nullptr;
    TPopupMenu* menu = nullptr;
    bool askParent = true;
    // Outside the nodes there is no parent chain to walk, so the handler is asked once, with a
    // null node and NoColumn.
    if (!Node || Node == FRoot) {
        OnGetPopupMenu(this, nullptr, NoColumn, P, askParent, menu);
        return menu;
    }
    // The clicked node is asked first, then its parents up to but not including the root, always
    // with the clicked column. The walk ends at the first menu supplied or when the handler clears
    // askParent. For a grandchild that means up to three calls.
    for (PLazyNode run = Node; run && run != FRoot; run = run->Parent) {
        OnGetPopupMenu(this, run, Column, P, askParent, menu);
        if (menu || !askParent) break;
    }
    return menu;
}

void TBaseLazyTree::ShowNodePopup(PLazyNode Node, TColumnIndex Column, TPoint P) {
    TPopupMenu* menu = FireGetPopupMenu(Node, Column, P);
    if (!menu) return;
    // WMContextMenu tests this state and then leaves out the inherited handling, so no second menu
    // follows this one. The state stays set until the next right button release clears it.
    SwitchStates({tsPopupMenuShown}, {});
    // A delayed edit must not open its editor while the menu is up.
    KillTreeTimer(EditTimer);
    menu->PopupComponent = this;
    const TPoint s = ClientToScreen(P);
    menu->Popup(s.X, s.Y);
}

// Fires the popup event without showing anything. A right click can therefore call the handler
// twice, once at the press to decide about the selection and once at the release to show the menu.
bool TBaseLazyTree::NodeHasPopup(PLazyNode Node, TColumnIndex Column, TPoint P) {
    return PopupMenu() != nullptr || FireGetPopupMenu(Node, Column, P) != nullptr;
}

TPoint TBaseLazyTree::FocusedNodePopupPoint() {
    const TRect r = GetDisplayRect(FFocusedNode, FFocusedColumn, true);
    int limit = ClientWidth();
    // Text wider than its column is cut to the column width, so that the point stays over the
    // visible part. With r.Left 40, a node width of 300 and a column of 100, X becomes 100 / 2 +
    // 40 = 90. Without a valid column the client width is the limit.
    if (IsValidColumn(FFocusedColumn)) limit = FHeader->Columns()->Items(FFocusedColumn)->Width();
    const int w = std::min(NodeWidth(FFocusedNode, FFocusedColumn, nullptr), limit);
    return TPoint(w / 2 + r.Left, (r.Top + r.Bottom) / 2);
}

TPoint TBaseLazyTree::KeyboardMenuPoint() {
    if (!FFocusedNode) return TCustomControl::KeyboardMenuPoint();
    const TPoint p = FocusedNodePopupPoint();
    if (PtInRect(ClientRect(), p)) return p;
    // The text's middle out of view (the node scrolled away, or its text to
    // one side): the middle of what the client area shows of the node's
    // row, or the top left when it shows none of it.
    return ItemMenuPoint(GetDisplayRect(FFocusedNode, FFocusedColumn, false), ClientRect());
}

void TBaseLazyTree::WMContextMenu(TMessage& M) {
    // A menu request ends what the press had left pending, so that no deferred clear, edit or drag
    // takes effect after the menu closes.
    SwitchStates({}, {tsClearPending, tsEditPending, tsOLEDragPending, tsVCLDragPending});
    if (!FStates.Contains(tsPopupMenuShown)) TCustomControl::WMContextMenu(M);
}

// ---------------------------------------------------------------------------
// Button messages
// ---------------------------------------------------------------------------

void TBaseLazyTree::WMLButtonDown(TMessage& M) {
    // The state is set before anything else because MouseButtonPressed starts a drag only while
    // one of the button states is set.
    SwitchStates({tsLeftButtonDown}, {});
    TCustomControl::WMLButtonDown(M);
    THitInfo hit;
    const TPoint p = MessagePoint(M);
    // The hit test comes after the inherited handler, so it sees the tree as that handler left it.
    GetHitTestInfoAt(p.X, p.Y, true, hit);
    MouseButtonPressed(M, hit);
}

void TBaseLazyTree::WMLButtonUp(TMessage& M) {
    // Ends height tracking whether or not the mouse moved. The height was already applied during
    // the moves, so nothing is left to commit here.
    SwitchStates({}, {tsNodeHeightTracking, tsNodeHeightTrackPending, tsLeftButtonDown});
    THitInfo hit;
    const TPoint p = MessagePoint(M);
    GetHitTestInfoAt(p.X, p.Y, true, hit);
    MouseButtonReleased(M, hit);
    TCustomControl::WMLButtonUp(M);
}

void TBaseLazyTree::WMLButtonDblClk(TMessage& M) {
    SwitchStates({tsLeftDblClick}, {});
    TCustomControl::WMLButtonDblClk(M);
    THitInfo hit;
    const TPoint p = MessagePoint(M);
    GetHitTestInfoAt(p.X, p.Y, true, hit);
    try {
        MouseDoubleClicked(M, hit);
    } catch (...) {
        // The state must not outlive this message, so it is taken back before an exception from a
        // handler travels on.
        SwitchStates({}, {tsLeftDblClick});
        throw;
    }
    SwitchStates({}, {tsLeftDblClick});
}

void TBaseLazyTree::WMMButtonDown(TMessage& M) {
    SwitchStates({tsMiddleButtonDown}, {});
    TCustomControl::WMMButtonDown(M);
    // While the header is busy with an operation of its own, the tree ignores the middle and right
    // buttons beyond the inherited handling.
    if (!FHeader->States().Empty()) return;
    const TPoint p = MessagePoint(M);
    const bool panning = FStates.ContainsAny({tsWheelPanning, tsWheelScrolling});
    // Panning starts only when there is something to scroll, that is when the content exceeds the
    // client area in at least one direction. A press during panning does not restart it but falls
    // through to the code that ends it.
    if (FOptions->MiscOptions().Contains(toWheelPanning) && !panning &&
        (int64_t(RangeX()) > ClientWidth() || int64_t(RangeY()) > ClientHeight())) {
        // MouseMove measures from this point whether the mouse has moved since the press.
        FLastClickPos = p;
        BeginWheelPanning(p);
        return;
    }
    EndWheelPanning();
    if (FOptions->SelectionOptions().Contains(toMiddleClickSelect)) {
        THitInfo hit;
        GetHitTestInfoAt(p.X, p.Y, true, hit);
        MouseButtonPressed(M, hit);
    }
}

void TBaseLazyTree::WMMButtonUp(TMessage& M) {
    SwitchStates({}, {tsMiddleButtonDown});
    TCustomControl::WMMButtonUp(M);
    if (FStates.ContainsAny({tsWheelPanning, tsWheelScrolling})) {
        // Not moved yet: panning goes on until the next click.
        if (FStates.Contains(tsWheelScrolling)) SwitchStates({}, {tsWheelPanning});
        else EndWheelPanning();
        return;
    }
    if (!FHeader->States().Empty()) return;
    if (FOptions->SelectionOptions().Contains(toMiddleClickSelect)) {
        THitInfo hit;
        const TPoint p = MessagePoint(M);
        GetHitTestInfoAt(p.X, p.Y, true, hit);
        MouseButtonReleased(M, hit);
    }
}

void TBaseLazyTree::WMMButtonDblClk(TMessage& M) {
    SwitchStates({tsMiddleDblClick}, {});
    TCustomControl::WMMButtonDown(M);
    if (FOptions->SelectionOptions().Contains(toMiddleClickSelect)) {
        THitInfo hit;
        const TPoint p = MessagePoint(M);
        GetHitTestInfoAt(p.X, p.Y, true, hit);
        MouseDoubleClicked(M, hit);
    }
    SwitchStates({}, {tsMiddleDblClick});
}

void TBaseLazyTree::WMRButtonDown(TMessage& M) {
    SwitchStates({tsRightButtonDown}, {});
    TCustomControl::WMRButtonDown(M);
    if (!FHeader->States().Empty()) return;
    if (FOptions->SelectionOptions().Contains(toRightClickSelect)) {
        THitInfo hit;
        const TPoint p = MessagePoint(M);
        GetHitTestInfoAt(p.X, p.Y, true, hit);
        MouseButtonPressed(M, hit);
    }
}

void TBaseLazyTree::WMRButtonUp(TMessage& M) {
    SwitchStates({}, {tsRightButtonDown, tsPopupMenuShown});
    TCustomControl::WMRButtonUp(M);
    if (!FHeader->States().Empty()) return;
    Application()->CancelHint();
    // With a menu assigned to the control, a right button rubber band is given up here, whatever
    // the select option says, and the repaint removes its frame. MouseButtonReleased, which would
    // also end it, runs only with toRightClickSelect.
    if (FStates.ContainsAny({tsDrawSelPending, tsDrawSelecting}) && PopupMenu()) {
        SwitchStates({}, {tsDrawSelPending, tsDrawSelecting});
        Invalidate();
    }
    const TPoint p = MessagePoint(M);
    THitInfo hit;
    GetHitTestInfoAt(p.X, p.Y, true, hit);
    if (FOptions->SelectionOptions().Contains(toRightClickSelect)) MouseButtonReleased(M, hit);
    // A menu assigned to the control takes precedence; the per-node event is used for showing only
    // when there is none.
    if (!PopupMenu()) ShowNodePopup(hit.HitNode, hit.HitColumn, p);
}

void TBaseLazyTree::WMRButtonDblClk(TMessage& M) {
    SwitchStates({tsRightDblClick}, {});
    TCustomControl::WMRButtonDown(M);
    if (FOptions->SelectionOptions().Contains(toRightClickSelect)) {
        THitInfo hit;
        const TPoint p = MessagePoint(M);
        GetHitTestInfoAt(p.X, p.Y, true, hit);
        MouseDoubleClicked(M, hit);
    }
    SwitchStates({}, {tsRightDblClick});
}

// ---------------------------------------------------------------------------
// Mouse down
// ---------------------------------------------------------------------------

void TBaseLazyTree::MouseButtonPressed(TMessage& Message, THitInfo& HitInfo) {
    // A press during panning only ends the panning. It is used up by that and changes neither
    // focus nor selection.
    if (FStates.ContainsAny({tsWheelPanning, tsWheelScrolling})) {
        EndWheelPanning();
        return;
    }
    // The marker concerns only the release that directly follows a double click, so a new press
    // makes it void.
    FEditFromDblClick = false;
    if (FStates.Contains(tsEditPending)) {
        KillTreeTimer(EditTimer);
        SwitchStates({}, {tsEditPending});
    }
    // When the running edit refuses to end, the press is dropped, which keeps the focus on the
    // node being edited.
    if (FStates.Contains(tsEditing) && !EndEditNode()) return;

    const TPoint p = MessagePoint(Message);
    if (!Focused() && CanFocus()) {
        SetFocus();
        // Taking the focus can run handlers that change or scroll the tree, so the earlier hit may
        // no longer match what lies under the mouse.
        GetHitTestInfoAt(p.X, p.Y, true, HitInfo);
    }
    // Remembered for the release and the double click, which report a column click only when they
    // fall on the same column.
    FHeader->Columns()->FClickIndex = HitInfo.HitColumn;

    const TLTSelectionOptions sel = FOptions->SelectionOptions();
    const TLTMiscOptions misc = FOptions->MiscOptions();
    const THitPositions pos = HitInfo.HitPositions;

    // The column the focus moves to.
    bool columnChange = false;
    TColumnIndex newColumn = FFocusedColumn;
    // The column changes only where a click can focus a cell: on the text, or anywhere in the row
    // with full row selection or grid extensions.
    if (pos.Contains(hiOnItemLabel) || sel.Contains(toFullRowSelect) || misc.Contains(toGridExtensions)) {
        columnChange = HitInfo.HitColumn != FFocusedColumn;
        // Without toExtendedFocus the focus goes to the main column. columnChange still compares
        // the clicked column, so with the focus in column 0, a click in column 2 counts as a
        // change although newColumn is 0; that also keeps the click from arming an edit.
        newColumn = sel.Contains(toExtendedFocus) ? HitInfo.HitColumn : MainColumn();
        if (columnChange && !ColumnAllowsFocus(newColumn)) {
            newColumn = FFocusedColumn;
            columnChange = false;
        }
    }
    const bool nodeChange = HitInfo.HitNode != FFocusedNode;
    TShiftState shiftState = KeyShift(Message);
    const bool altPressed = (shiftState & ssAlt) != 0;
    // Alt is kept apart and removed here, so an Alt click counts as unmodified in shiftEmpty. Its
    // effect is to turn off label and cell hits below, which leaves the press free to start a
    // rubber band.
    shiftState &= ~ssAlt;

    const bool isLabelHit = !altPressed && !sel.Contains(toSimpleDrawSelection) &&
                            pos.ContainsAny({hiOnItemLabel, hiOnNormalIcon});
    // A cell hit is a press in the row that is not a label hit, and only where the options make
    // the whole row or cell clickable. Buttons and check boxes are left out because they have
    // their own handling.
    const bool isCellHit = !altPressed && !isLabelHit && HitInfo.HitNode &&
                           !pos.ContainsAny({hiNowhere, hiOnItemButton, hiOnItemCheckbox}) &&
                           (sel.Contains(toFullRowSelect) || (misc.Contains(toGridExtensions) && HitInfo.HitColumn > -1));
    const bool isAnyHit = isLabelHit || isCellHit;
    // Taken before anything changes. The later steps need to know whether the node was selected
    // when the button went down, not whether this click has selected it.
    const bool nodeSelected = isAnyHit && HitInfo.HitNode->States.Contains(vsSelected);
    const bool multiSelect = sel.Contains(toMultiSelect);
    const bool shiftEmpty = shiftState == 0;
    bool fullRowDrag;
    // When a rubber band is possible, row dragging and the band compete for the same press. The
    // row then drags only if its node is already selected or the press is on its text or icon;
    // elsewhere in the row the band wins.
    if (!multiSelect || sel.Contains(toDisableDrawSelection))
        fullRowDrag = misc.Contains(toFullRowDrag);
    else
        fullRowDrag = misc.Contains(toFullRowDrag) && isCellHit && !pos.Contains(hiNowhere) &&
                      (nodeSelected || pos.ContainsAny({hiOnItemLabel, hiOnNormalIcon}));
    const bool isHeightTracking = Message.Msg == WM_LBUTTONDOWN && pos.Contains(hiOnItem) &&
                                  pos.ContainsAny({hiUpperSplitter, hiLowerSplitter});
    // A press off a cell hit or a permitted row drag can drag in automatic mode. In manual mode
    // OnDragAllowed decides, and the press must also be on the label or qualify as a row drag.
    bool autoDrag = (DragMode() == dmAutomatic || Dragging()) && (!isCellHit || fullRowDrag);
    if (!autoDrag && HitInfo.HitNode && DragMode() == dmManual)
        autoDrag = FireDragAllowed(HitInfo.HitNode, newColumn) && (fullRowDrag || isLabelHit);

    // Node height tracking.
    if (isHeightTracking) {
        // The line between two rows belongs to the row above it, so a press on the upper edge of a
        // node resizes the previous visible one.
        PLazyNode track = pos.Contains(hiUpperSplitter) ? GetPreviousVisible(HitInfo.HitNode, true) : HitInfo.HitNode;
        if (SplitterMayResizeNode(HitInfo.HitPoint, track, HitInfo.HitColumn)) {
            FHeightTrackNode = track;
            FHeightTrackColumn = HitInfo.HitColumn;
            const TRect r = GetDisplayRect(track, FHeightTrackColumn, false);
            // The top of the tracked row is the fixed end; MouseMove takes the new height as the
            // distance from here to the mouse.
            FHeightTrackPoint = TPoint(r.Left, r.Top);
            // Only armed here. The first mouse move turns it into real tracking, so a press and
            // release on the splitter alone changes no height.
            SwitchStates({tsNodeHeightTrackPending}, {});
            return;
        }
    }
    // The expand button.
    if (pos.Contains(hiOnItemButton) && HitInfo.HitNode && HitInfo.HitNode->States.Contains(vsHasChildren)) {
        // The button acts at the press and returns before the focus and selection code, so
        // expanding a node through it leaves both as they were.
        ToggleNode(HitInfo.HitNode);
        return;
    }
    // The check box: pressed now, decided at the release.
    if (pos.Contains(hiOnItemCheckbox)) {
        // Only one check may be pending at a time, from the key or the mouse. Otherwise the
        // release could not tell which pressed box it has to settle.
        if (FStates.ContainsAny({tsKeyCheckPending, tsMouseCheckPending}) || !HitInfo.HitNode ||
            HitInfo.HitNode->States.Contains(vsDisabled))
            return;
        if (LeftButtonHeld(Message)) PressCheckBox(HitInfo.HitNode, false);
        return;
    }

    if ((shiftEmpty && FRoot->ChildCount > 0) || FSelectionCount == 0) {
        // A click on empty space takes the level of the last visible node. A click with Shift or
        // Ctrl keeps the level set before, unless nothing is selected.
        PLazyNode levelNode = HitInfo.HitNode ? HitInfo.HitNode : GetLastVisible(nullptr, true);
        if (levelNode) FLastSelectionLevel = int(GetNodeLevel(levelNode));
    }
    // A press on one of several selected nodes may be the start of dragging them all, so clearing
    // waits for the release. With A, B and C selected, pressing B keeps all three for a drag;
    // releasing without one leaves only B.
    if (multiSelect && shiftEmpty && isAnyHit && autoDrag && nodeSelected && !SelectionLocked)
        SwitchStates({tsClearPending}, {});

    bool mayChangeSelection = !autoDrag;
    // A right click on a node with a menu must not reduce a multiple selection, since the menu is
    // meant for all selected nodes.
    if (mayChangeSelection && FStates.Contains(tsRightButtonDown) &&
        NodeHasPopup(HitInfo.HitNode, HitInfo.HitColumn, p))
        mayChangeSelection = false;

    // The rubber band is armed; it starts once the mouse moved far enough.
    if (!sel.Contains(toDisableDrawSelection) && !(isLabelHit || fullRowDrag) && multiSelect) {
        // With the capture, moves and the release still arrive when the mouse leaves the client
        // area.
        SetMouseCapture(true);
        SwitchStates({tsDrawSelPending}, {});
        FDrawSelShiftState = shiftState;
        // The band is kept in tree coordinates, so its start stays on the same content when the
        // tree scrolls. With a horizontal offset of 50 and a vertical one of -200, a press at
        // (10,20) gives the empty rectangle (60,220)-(60,220).
        FNewSelRect = Rect(p.X + FEffectiveOffsetX, p.Y - FOffsetY, p.X + FEffectiveOffsetX, p.Y - FOffsetY);
        FLastSelRect = Rect(0, 0, 0, 0);
    }

    // Two cases drop the old selection: an unmodified press beside the nodes in a multi-select
    // tree, and a press on a node that replaces the selection. Shift and Ctrl clicks with
    // multi-selection are left to ApplyClickSelection.
    if (!SelectionLocked &&
        ((multiSelect && !isAnyHit && !fullRowDrag && shiftEmpty) ||
         (isAnyHit && (!nodeSelected || mayChangeSelection) && (shiftEmpty || !multiSelect)))) {
        if (nodeSelected ||
            (altPressed && HitInfo.HitNode && HitInfo.HitColumn == MainColumn() && !pos.Contains(hiNowhere))) {
            // If this node was the only one selected, the result is the same selection, so neither
            // a repaint nor a change notification is needed.
            const bool needChange = FSelectionCount > 1;
            DropSelection(false);
            IncludeOne(HitInfo.HitNode, true);
            if (needChange) {
                Invalidate();
                RequestChange(nullptr);
            }
        } else if (!(pos.Contains(hiNowhere) && sel.Contains(toAlwaysSelectNode))) {
            // With toAlwaysSelectNode a click on empty space does not get here and keeps the
            // selection.
            ClearSelection();
        }
    }

    // Editing is armed only by an unmodified click on a cell that was already selected and focused
    // by column, so the first click selects and a later one edits. The release decides whether the
    // edit timer starts.
    if (Focused() && (pos.Contains(hiOnItemLabel) || (misc.Contains(toGridExtensions) && pos.Contains(hiOnItem))) &&
        nodeSelected && !columnChange && shiftEmpty)
        SwitchStates({tsEditPending}, {});

    // A rubber band or a click on empty space changes no focus.
    if (!sel.Contains(toDisableDrawSelection) && !(isLabelHit || fullRowDrag) &&
        (multiSelect || pos.Contains(hiNowhere)) && !isCellHit)
        return;

    // Reference point for the drag threshold in MouseMove.
    FLastClickPos = p;
    // The handler can refuse the move; then the focus stays, and the clicked node is not added to
    // the selection either.
    if (isAnyHit && FireFocusChanging(FFocusedNode, HitInfo.HitNode, FFocusedColumn, newColumn)) {
        if (columnChange) {
            // Both columns are repainted, the old one to remove its focus and the new one to show
            // it, so this has to come before the field is overwritten.
            InvalidateColumn(FFocusedColumn);
            InvalidateColumn(newColumn);
            FFocusedColumn = newColumn;
        }
        const PLazyNode lastFocused = FFocusedNode;
        if (nodeChange) MoveFocus(HitInfo.HitNode, false);
        if (multiSelect && !shiftEmpty) {
            ApplyClickSelection(lastFocused, HitInfo.HitNode, autoDrag, shiftState);
        } else {
            // An unmodified click sets the start of the next Shift range.
            if (shiftEmpty) FRangeAnchor = HitInfo.HitNode;
            // The state is tested again because the clearing and the focus change above may have
            // altered it since nodeSelected was taken.
            if (!nodeSelected && !HitInfo.HitNode->States.Contains(vsSelected)) AddToSelection(HitInfo.HitNode);
        }
        if (nodeChange || columnChange) {
            ScrollIntoView(FFocusedNode, sel.Contains(toCenterScrollIntoView),
                           !FOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus) &&
                               !sel.Contains(toFullRowSelect));
            FireFocusChanged(FFocusedNode, FFocusedColumn);
        }
    }
    if (FSelectionCount == 0) RequestChange(nullptr);

    // The button states are checked last because the handlers called above may already have
    // processed the release; a drag begun then would have no button holding it. BeginDrag with
    // false waits for the mouse to move.
    if (autoDrag && isAnyHit && FStates.ContainsAny({tsLeftButtonDown, tsMiddleButtonDown, tsRightButtonDown}))
        BeginDrag(false, -1);
}

void TBaseLazyTree::ApplyClickSelection(PLazyNode LastFocused, PLazyNode NewNode, bool AutoDrag,
                                        TShiftState ShiftState) {
    (void)LastFocused;
    const bool ctrl = (ShiftState & ssCtrl) != 0, shift = (ShiftState & ssShift) != 0;
    if (ctrl) {
        if (shift) {
            SelectVisibleRange(FRangeAnchor, NewNode, true);
        } else {
            // With the sibling constraint the anchor stays, so a Ctrl click does not move the
            // place that later ranges start from.
            if (!FOptions->SelectionOptions().Contains(toSiblingSelectConstraint)) FRangeAnchor = NewNode;
            // When the press may become a drag, toggling now would take the pressed node out of
            // what is dragged. The state postpones it to MouseButtonReleased.
            if (AutoDrag) SwitchStates({tsToggleFocusedSelection}, {});
            else if (NewNode->States.Contains(vsSelected)) RemoveFromSelection(NewNode);
            else AddToSelection(NewNode);
        }
        Invalidate();
    } else if (shift) {
        // A Shift click before any plain click has no anchor yet, so the range begins at the first
        // node.
        if (!FRangeAnchor) FRangeAnchor = GetFirst(false);
        SelectVisibleRange(FRangeAnchor, NewNode, false);
        Invalidate();
    } else {
        if (!NewNode->States.Contains(vsSelected)) {
            AddToSelection(NewNode);
            InvalidateNode(NewNode);
        }
        FRangeAnchor = NewNode;
    }
}

// ---------------------------------------------------------------------------
// Mouse up
// ---------------------------------------------------------------------------

void TBaseLazyTree::MouseButtonReleased(TMessage& Message, THitInfo& HitInfo) {
    if (GetCaptureControl() == this) SetMouseCapture(false);
    // The pending drag still owns this press, so no deferred selection change and no click event
    // happens here.
    if (FStates.Contains(tsVCLDragPending)) return;
    if (FStates.ContainsAny({tsDrawSelPending, tsDrawSelecting})) {
        // The postponed toggle is dropped too, so that a release ending a band does not flip the
        // node under the mouse.
        SwitchStates({}, {tsDrawSelPending, tsDrawSelecting, tsToggleFocusedSelection});
        Invalidate();
    }
    if (FStates.Contains(tsClearPending)) {
        // Carries out the clear postponed at the press. The focused node is put back, so clicking
        // one of several selected nodes leaves that one selected.
        const bool wasSelected = FFocusedNode && FFocusedNode->States.Contains(vsSelected);
        ClearSelection();
        if (wasSelected) AddToSelection(FFocusedNode);
    }
    // The postponed Ctrl toggle counts only when the release is on the node that the press
    // focused; moving off the node first cancels it.
    if (FStates.Contains(tsToggleFocusedSelection) && HitInfo.HitNode && HitInfo.HitNode == FFocusedNode) {
        PLazyNode n = HitInfo.HitNode;
        if (n->States.Contains(vsSelected)) {
            // With toAlwaysSelectNode the last selected node cannot be toggled off, so the
            // selection never becomes empty this way.
            if (!(FOptions->SelectionOptions().Contains(toAlwaysSelectNode) && FSelectionCount == 1))
                RemoveFromSelection(n);
        } else {
            AddToSelection(n);
        }
        InvalidateNode(n);
    }
    SwitchStates({}, {tsToggleFocusedSelection, tsClearPending, tsDrawSelPending, tsOLEDragging, tsOLEDragPending,
                      tsScrolling, tsScrollPending});
    KillTreeTimer(ScrollTimer);

    if (FStates.Contains(tsMouseCheckPending)) {
        // Released anywhere on the pressed node's row commits; elsewhere the
        // old state comes back.
        ReleaseCheckBox(FCheckNode && HitInfo.HitNode == FCheckNode && HitInfo.HitPositions.Contains(hiOnItem));
        SwitchStates({}, {tsMouseCheckPending});
    }
    // A column click needs press and release in the same column. NoColumn is excluded because two
    // misses would otherwise compare equal.
    if (FHeader->Columns()->FClickIndex > NoColumn && FHeader->Columns()->FClickIndex == HitInfo.HitColumn)
        FireColumnClick(HitInfo.HitColumn, KeysToShiftState(Message.WParam));
    if (HitInfo.HitNode) FireNodeClick(HitInfo);

    if (FEditFromDblClick) {
        // The release that ends a double click leaves its edit starting at
        // once, neither delayed nor dropped.
        FEditFromDblClick = false;
    } else if (FStates.Contains(tsEditPending)) {
        if (HitInfo.HitNode && HitInfo.HitNode == FFocusedNode && HitInfo.HitPositions.Contains(hiOnItem) &&
            FOptions->MiscOptions().Contains(toEditOnClick) && HitInfo.HitColumn == FFocusedColumn &&
            CanEdit(FFocusedNode, HitInfo.HitColumn)) {
            FEditColumn = FFocusedColumn;
            // The delay leaves time for a second click: both a new press and a double click kill
            // this timer, so a double click does not open the editor on its way.
            SetTimer(this, EditTimer, EditDelay);
        } else {
            SwitchStates({}, {tsEditPending});
        }
    }
}

// ---------------------------------------------------------------------------
// Double click
// ---------------------------------------------------------------------------

void TBaseLazyTree::MouseDoubleClicked(TMessage& Message, THitInfo& HitInfo) {
    // Read before the running edit is ended, so a double click that closes one edit does not open
    // another.
    bool canStartEdit = !FStates.Contains(tsEditing) && FOptions->MiscOptions().Contains(toEditOnDblClick);
    if (FStates.Contains(tsEditPending)) {
        KillTreeTimer(EditTimer);
        SwitchStates({}, {tsEditPending});
    }
    const THitPositions pos = HitInfo.HitPositions;
    // If the edit refuses to end, the double click does nothing more: no events, no toggling and
    // no new edit.
    if (!(FStates.Contains(tsEditing) && !EndEditNode())) {
        const TShiftState shift = KeysToShiftState(Message.WParam);
        if (HitInfo.HitColumn == FHeader->Columns()->FClickIndex) FireColumnDblClick(HitInfo.HitColumn, shift);
        if (HitInfo.HitNode) FireNodeDblClick(HitInfo);

        // Only a column with coFixed offers the splitter. As with tracking, the upper edge stands
        // for the previous visible node.
        PLazyNode heightNode = nullptr;
        if (pos.Contains(hiOnItem) && IsValidColumn(HitInfo.HitColumn) &&
            FHeader->Columns()->Items(HitInfo.HitColumn)->Options().Contains(coFixed)) {
            if (pos.Contains(hiUpperSplitter)) heightNode = GetPreviousVisible(HitInfo.HitNode, true);
            else if (pos.Contains(hiLowerSplitter)) heightNode = HitInfo.HitNode;
        }
        if (heightNode && heightNode != FRoot && FOptions->MiscOptions().Contains(toNodeHeightDblClickResize) &&
            FireNodeHeightDblClickResize(heightNode, HitInfo.HitColumn, shift, MessagePoint(Message))) {
            // Double clicking the splitter resets the row to the default height rather than
            // fitting it to its content.
            SetNodeHeight(heightNode, FDefaultNodeHeight);
            UpdateWindow(this);
            canStartEdit = false;
        } else if (pos.Contains(hiOnItemCheckbox)) {
            // A double click on a box clicks it again.
            if (HitInfo.HitNode && !FStates.ContainsAny({tsKeyCheckPending, tsMouseCheckPending}) &&
                !HitInfo.HitNode->States.Contains(vsDisabled) && LeftButtonHeld(Message) &&
                PressCheckBox(HitInfo.HitNode, false))
                canStartEdit = false;
        } else if (HitInfo.HitNode &&
                   (pos.Contains(hiOnItemButton) ||
                    (FOptions->MiscOptions().Contains(toToggleOnDblClick) &&
                     (pos.ContainsAny({hiOnItemButton, hiOnItemLabel, hiOnNormalIcon, hiOnStateIcon}) ||
                      FOptions->SelectionOptions().Contains(toFullRowSelect))))) {
            ToggleNode(HitInfo.HitNode);
            canStartEdit = false;
        }
    } else {
        canStartEdit = false;
    }
    // The edit opens only on the cell that holds the focus, and only if no branch above used the
    // double click for something else.
    if (canStartEdit && HitInfo.HitNode && HitInfo.HitNode == FFocusedNode && HitInfo.HitColumn == FFocusedColumn &&
        CanEdit(FFocusedNode, HitInfo.HitColumn)) {
        SwitchStates({tsEditPending}, {});
        FEditColumn = FFocusedColumn;
        // The timer message arrives only after the current one has been handled, so the editor
        // does not open inside the double click.
        SetTimer(this, EditTimer, 0);
        // Tells the release that still follows not to drop or delay this edit.
        FEditFromDblClick = true;
    }
}

// ---------------------------------------------------------------------------
// Mouse move
// ---------------------------------------------------------------------------

void TBaseLazyTree::MouseMove(TShiftState Shift, int X, int Y) {
    // The first move after a splitter press starts tracking. Timers, the search and pending edits
    // or drags are stopped first, since they could scroll, edit or expand the tree while a row is
    // being resized.
    if (FStates.Contains(tsNodeHeightTrackPending)) {
        Application()->CancelHint();
        EndWheelPanning();
        for (unsigned id : {ExpandTimer, EditTimer, HeaderTimer, ScrollTimer, SearchTimer}) KillTreeTimer(id);
        FSearchBuffer.clear();
        FLastSearchNode = nullptr;
        SwitchStates({tsNodeHeightTracking},
                     {tsEditPending, tsNodeHeightTrackPending, tsIncrementalSearching, tsOLEDragPending, tsScrolling,
                      tsScrollPending, tsVCLDragPending});
    }
    if (FStates.Contains(tsDrawSelPending)) {
        if (TrackSelectionRect(X, Y)) {
            const TRect r = Ordered(FNewSelRect);
            TRect c = r;
            // Back from tree to client coordinates, the reverse of the step at the press: with
            // offsets 50 and -200, (60,220) becomes (10,20).
            OffsetRect(c, -FEffectiveOffsetX, FOffsetY);
            InvalidateRect(this, &c, false);
            UpdateWindow(this);
        }
        const TRect r = Ordered(FNewSelRect);
        // Until one side exceeds the threshold this still counts as a click, so a slight tremor of
        // the hand selects nothing.
        if (r.Width() > DefaultDragThreshold || r.Height() > DefaultDragThreshold) {
            // The band now replaces the old selection, so the clear that was to wait for the
            // release is done before the first nodes are added.
            if (FStates.Contains(tsClearPending)) {
                SwitchStates({}, {tsClearPending});
                ClearSelection();
            }
            SwitchStates({tsDrawSelecting}, {tsDrawSelPending});
            FFocusedColumn = MainColumn();
            if (UpdateRubberBandSelection()) Invalidate();
        }
        return;
    }
    if (FStates.Contains(tsNodeHeightTracking)) {
        // The tracked node is gone when it was freed meanwhile.
        if (!FHeightTrackNode) return;
        if (FireNodeHeightTracking(FHeightTrackNode, FHeightTrackColumn, KeyboardShiftState(), FHeightTrackPoint,
                                   TPoint(X, Y))) {
            // Keeps the height at 1 or more, also when the mouse is above the row, where the
            // unsigned cast would otherwise give a huge value. With the row's top at 100, Y 130
            // gives 30 and Y 90 gives 101 - 100 = 1.
            const int height = std::max(Y, FHeightTrackPoint.Y + 1) - FHeightTrackPoint.Y;
            SetNodeHeight(FHeightTrackNode, uint32_t(height));
            UpdateWindow(this);
        }
        return;
    }
    // Both states together mean that the button is still held and the mouse had not moved.
    // Removing tsWheelScrolling records the movement, and WMMButtonUp then ends the panning at the
    // release.
    if (FStates.ContainsAll({tsWheelPanning, tsWheelScrolling}) &&
        (std::abs(FLastClickPos.X - X) >= DefaultDragThreshold ||
         std::abs(FLastClickPos.Y - Y) >= DefaultDragThreshold))
        SwitchStates({}, {tsWheelScrolling});
    if (FStates.Contains(tsOLEDragPending) &&
        (std::abs(FLastClickPos.X - X) >= FDragThreshold || std::abs(FLastClickPos.Y - Y) >= FDragThreshold)) {
        // The drag starts from the pressed point, not from where the threshold was passed, so it
        // concerns what the user took hold of.
        RunOLEDragDrop(FLastClickPos);
        return;
    }
    if (AutoScrollAllowed()) ArmAutoScroll(X, Y);
    if (FStates.ContainsAny({tsWheelPanning, tsWheelScrolling})) ChoosePanningCursor(X, Y);
    if (!IsMouseSelecting()) {
        TrackHotNode(X, Y);
        TCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    // The rubber band runs.
    if (FStates.Contains(tsScrolling) || !TrackSelectionRect(X, Y)) return;
    // A changed selection can alter rows outside the band, so everything is repainted; otherwise
    // only the area of the old and new frames is.
    if (UpdateRubberBandSelection()) {
        Invalidate();
    } else {
        TRect u = Ordered(FNewSelRect);
        const TRect l = Ordered(FLastSelRect);
        // The union covers both the frame to erase and the one to draw. The added 1 is needed
        // because an invalidated rectangle excludes its right and bottom edges, where the frame
        // itself lies.
        u = Rect(std::min(u.Left, l.Left), std::min(u.Top, l.Top), std::max(u.Right, l.Right) + 1,
                 std::max(u.Bottom, l.Bottom) + 1);
        OffsetRect(u, -FEffectiveOffsetX, FOffsetY);
        InvalidateRect(this, &u, false);
    }
    UpdateWindow(this);
}

// ---------------------------------------------------------------------------
// The rubber band
// ---------------------------------------------------------------------------

bool TBaseLazyTree::TrackSelectionRect(int X, int Y) {
    // Only a running band keeps its previous rectangle. While it is still pending the last one
    // stays empty, so the first selection pass starts from nothing instead of from a band that was
    // never applied.
    if (FStates.Contains(tsDrawSelecting)) FLastSelRect = FNewSelRect;
    const int maxX = int(std::max<int64_t>(ClientWidth(), RangeX()));
    const int maxY = int(std::max<int64_t>(ClientHeight(), RangeY()));
    // The moving corner stays within the content or the client area, whichever is larger. With no
    // offset, X -20 gives 0.
    const int nx = std::clamp(X + FEffectiveOffsetX, 0, maxX);
    const int ny = std::clamp(Y - FOffsetY, 0, maxY);
    // Only Right and Bottom move; Left and Top keep the pressed point, which is why readers pass
    // the rectangle through Ordered.
    const bool changed = nx != FNewSelRect.Right || ny != FNewSelRect.Bottom;
    FNewSelRect.Right = nx;
    FNewSelRect.Bottom = ny;
    return changed;
}

bool TBaseLazyTree::UpdateRubberBandSelection() {
    if (FRoot->TotalCount <= 2 || !FStates.Contains(tsDrawSelecting)) return false;
    const TRect oldRect = Ordered(FLastSelRect);
    const TRect newRect = Ordered(FNewSelRect);
    // Nodes entering the band are gathered in this cache and added in one go at the end, so it has
    // to start empty.
    ResetTempCache();

    const TColumnIndex main = MainColumn();
    TBiDiMode bidi = FBiDiMode;
    TAlignment alignment = FAlignment;
    int colLeft = 0, colRight = ClientWidth();
    if (IsValidColumn(main)) {
        TLazyTreeColumn* c = FHeader->Columns()->Items(main);
        bidi = c->BiDiMode();
        alignment = c->Alignment();
        colLeft = c->Left() - FEffectiveOffsetX;
        colRight = colLeft + c->Width();
    }
    const bool rtl = bidi != bdLeftToRight;
    const TLTSelectionOptions sel = FOptions->SelectionOptions();
    // In simple mode the text width is not measured. Full row selection brings this mode only for
    // left-to-right columns.
    const bool simple = rtl ? sel.Contains(toSimpleDrawSelection)
                            : sel.ContainsAny({toSimpleDrawSelection, toFullRowSelect});
    const bool withColumns = HeaderUsesColumns();
    const int totalWidth = withColumns ? FHeader->Columns()->TotalWidth() : 0;
    const bool ctrl = (FDrawSelShiftState & ssCtrl) != 0;
    const bool checks = FOptions->MiscOptions().Contains(toCheckSupport) && CheckImages();
    const bool showRoot = FOptions->PaintOptions().Contains(toShowRoot);
    const bool autoSpan = FOptions->AutoOptions().Contains(toAutoSpanColumns);

    // Whether a node lies inside a rectangle (tree coordinates).
    auto inside = [&](PLazyNode node, int top, int height, const TRect& r) {
        // A row counts from its top line to just before its bottom. A row from 40 to 58 is hit by
        // a band ending at 40, but not by one starting at 58.
        if (top > r.Bottom || top + height <= r.Top) return false;
        const int level = int(GetNodeLevel(node)) + (showRoot ? 1 : 0);
        // Adds up what stands before the text. With a margin of 4, level 2, a shown root and an
        // indent of 18 this is 4 + 3 * 18 = 58; check box and images then add their width and a
        // gap of 2 each.
        int start = FMargin + level * int(FIndent);
        if (checks && node->CheckType != ctNone) start += CheckImages()->Width() + 2;
        if (FImages && NodeHasImage(node, ikNormal, main)) start += NodeImageSize(node).X + 2;
        if (FStateImages && NodeHasImage(node, ikState, main)) start += FStateImages->Width() + 2;
        if (simple) {
            if (rtl) return true;
            // A band lying wholly to the right of the last column touches no node.
            if (withColumns && r.Left >= totalWidth) return false;
            return colLeft + start < r.Right;
        }
        // The text box.
        int limitRight = colRight;
        // Text may run on over empty cells to its right, so their widths extend the box up to the
        // first cell that is not empty.
        if (autoSpan && !rtl && withColumns && main >= 0)
            for (TColumnIndex next = FHeader->Columns()->GetNextVisibleColumn(main);
                 next >= 0 && FireGetCellIsEmpty(node, next); next = FHeader->Columns()->GetNextVisibleColumn(next))
                limitRight += FHeader->Columns()->Items(next)->Width();
        const int width = NodeWidth(node, main, nullptr);
        int boxLeft, boxRight;
        if (!rtl) {
            const int textStart = colLeft + start;
            const int space = limitRight - textStart;
            // When both bands begin left of left-aligned text, only the start of the text decides,
            // so the box may reach to the cell's end. Text too wide for its cell fills the cell
            // whatever its alignment.
            if ((textStart > oldRect.Left && textStart > newRect.Left && alignment == taLeftJustify) ||
                width > space) {
                boxLeft = textStart;
                boxRight = limitRight;
            } else if (alignment == taCenter) {
                // Half of the free space goes in front: text 80 wide in a space of 200 starting at
                // 50 spans 110 to 190.
                boxLeft = textStart + (space - width) / 2;
                boxRight = boxLeft + width;
            } else if (alignment == taRightJustify) {
                boxLeft = limitRight - width;
                boxRight = limitRight;
            } else {
                boxLeft = textStart;
                boxRight = textStart + width;
            }
        } else {
            // Right to left, indent and images take their room from the right edge, so the text
            // area ends here and begins at the column's left.
            const int textEnd = colRight - start;
            const int space = textEnd - colLeft;
            if (width > space) {
                boxLeft = colLeft;
                boxRight = textEnd;
            } else if (alignment == taCenter) {
                boxLeft = colLeft + (space - width) / 2;
                boxRight = boxLeft + width;
            } else if (alignment == taLeftJustify) {
                boxLeft = colLeft;
                boxRight = colLeft + width;
            } else {
                boxLeft = textEnd - width;
                boxRight = textEnd;
            }
        }
        // Edges that merely touch are no overlap.
        return boxLeft < r.Right && boxRight > r.Left;
    };

    bool changed = false;
    // The walk spans the old and the new band together, since nodes the band has just left must be
    // visited to undo their change.
    const int minTop = std::min(oldRect.Top, newRect.Top);
    const int maxBottom = std::max(oldRect.Bottom, newRect.Bottom);
    int top = 0;
    PLazyNode run = GetNodeAt(0, minTop, false, top);
    while (run && top <= maxBottom) {
        const int h = int(GetNodeHeight(run));
        const bool wasIn = inside(run, top, h, oldRect);
        const bool isIn = inside(run, top, h, newRect);
        // Only nodes that enter or leave the band are touched; one that stays inside keeps its
        // state, so repeated moves do not toggle it again.
        if (wasIn != isIn) {
            // With Ctrl held at the press, the band flips each node on entering and flips it back
            // on leaving. A selected node is deselected while the band covers it and selected
            // again when the band shrinks.
            if (ctrl) {
                if (run->States.Contains(vsSelected)) DetachFromSelection(run);
                else StageForSelection(run);
            } else if (isIn) {
                if (!run->States.Contains(vsSelected)) StageForSelection(run);
            } else if (run->States.Contains(vsSelected)) {
                DetachFromSelection(run);
            }
            changed = true;
        }
        // Row tops are summed up from the heights, so a hidden or skipped row must not be part of
        // the walk; GetNextVisibleNoInit also avoids initializing nodes just for this test.
        top += h;
        run = GetNextVisibleNoInit(run, true);
    }
    if (changed) {
        // Entries of detached nodes are removed from the array before the staged ones are merged
        // in. Then the cache is emptied and one change is requested for the whole batch instead of
        // one per node.
        const int n = CompactSelection(FSelection.size(), FSelection);
        FSelection.resize(n < 0 ? 0 : n);
        IncludeNodesInSelection(FTempNodeCache, int(FTempNodeCount), false);
        ResetTempCache();
        RequestChange(nullptr);
    }
    return changed;
}
