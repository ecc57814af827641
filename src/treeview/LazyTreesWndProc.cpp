// The lazy tree's answers to the window system: the input timers, focus,
// cancel mode, mouse enter and leave, the hint decision, theme changes,
// accessibility and the emulated tree-view messages.
#include "treeview/LazyTrees.h"

#include "platform/controls/StdMessages.h"
#include "treeview/LazyTreesHint.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// The window procedure's part for input
// ---------------------------------------------------------------------------

bool TBaseLazyTree::InputWndProc(TMessage& M) {
    // True means the message has been answered here and M.Result stands; false leaves it to the
    // caller for its usual handling. A case added here has to choose deliberately, because
    // returning true for a message that still needs the default handling would swallow it.
    switch (M.Msg) {
    case WM_LBUTTONDOWN:
        // The tree starts its drags itself: the press is not handed to the
        // class library's automatic drag start.
        WMLButtonDown(M);
        return true;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(M); return true;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(M); return true;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(M); return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        // A press on the non-client area, such as the border or a scroll bar, takes the focus and
        // nothing more. The case then returns false, because the press itself still needs its
        // normal handling.
        if (!Focused() && CanFocus()) SetFocus();
        return false;
    case WM_CANCELMODE: WMCancelMode(M); return true;
    // A result of 1 tells the window system that the background is already erased, so it is not
    // filled before the tree paints and does not flicker.
    case WM_ERASEBKGND: M.Result = 1; return true;
    case WM_THEMECHANGED: WMThemeChanged(M); return true;
    case WM_GETOBJECT: WMGetObject(M); return true;
    case CM_HINTSHOWPAUSE: CMHintShowPause(M); return true;
    case TVM_GETITEMW: TVMGetItem(M); return true;
    case TVM_GETITEMRECT: TVMGetItemRect(M); return true;
    case TVM_GETNEXTITEM: TVMGetNextItem(M); return true;
    case WM_CUT: CutToClipboard(); return true;
    case WM_COPY: CopyToClipboard(); return true;
    case WM_PASTE: PasteFromClipboard(); return true;
    default: return false;
    }
}

// Window timers repeat until they are killed. The edit, search and theme cases therefore stop
// their own timer, so each acts once per start. ExpandTimer is the exception among the named
// cases: nothing here stops it.
void TBaseLazyTree::InputTimer(unsigned ID) {
    switch (ID) {
    case ExpandTimer: ExpandDropTarget(); break;
    case EditTimer:
        // Stopped before the edit starts, so that no further tick can ask for a second edit.
        KillTreeTimer(EditTimer);
        BeginEditing();
        break;
    case HeaderTimer: KillTreeTimer(HeaderTimer); break;
    case SearchTimer:
        SwitchStates({}, {tsIncrementalSearching});
        KillTreeTimer(SearchTimer);
        ResetIncrementalSearch();
        break;
    case ThemeChangedTimer:
        // Stopped before the window is rebuilt, so that one theme change leads to one recreation
        // and not to one every period.
        KillTreeTimer(ThemeChangedTimer);
        RecreateWnd();
        break;
    default: break;
    }
}

void TBaseLazyTree::WMCancelMode(TMessage& M) {
    // What the mouse was doing ends in CancelMouseHold (through the base).
    for (unsigned id : {ExpandTimer, EditTimer, HeaderTimer, SearchTimer, ThemeChangedTimer}) KillTreeTimer(id);
    // ScrollTimer is missing from the list above because CancelMouseHold stops it.
    ResetIncrementalSearch();
    SwitchStates({}, {tsEditPending, tsIncrementalSearching});
    // The message was reported as answered, so the base class sees it only through this call. The
    // qualified name goes straight to the base and does not come back through this class's own
    // dispatch.
    TCustomControl::WndProc(M);
}

void TBaseLazyTree::CancelMouseHold() {
    KillTreeTimer(ScrollTimer);
    // The two tests here read states that the SwitchStates call below clears. Moved after it, they
    // would never be true: a half-drawn selection rectangle would stay on the screen and a pressed
    // check box would not be released.
    if (FStates.ContainsAny({tsDrawSelPending, tsDrawSelecting})) Invalidate();
    if (FStates.Contains(tsMouseCheckPending)) ReleaseCheckBox(false);
    SwitchStates({}, {tsLeftButtonDown, tsMiddleButtonDown, tsRightButtonDown, tsClearPending, tsDrawSelPending,
                      tsDrawSelecting, tsToggleFocusedSelection, tsMouseCheckPending, tsNodeHeightTracking,
                      tsNodeHeightTrackPending, tsOLEDragPending, tsVCLDragPending, tsScrolling, tsScrollPending});
    EndWheelPanning();
    TCustomControl::CancelMouseHold();
}

void TBaseLazyTree::WMThemeChanged(TMessage&) {
    // No visual styles: the themed state stays off.
    SwitchStates({}, {tsUseThemes});
    // The window is not recreated at once but 500 ms later, when InputTimer gets
    // ThemeChangedTimer. FChangingTheme suppresses this for a single message: it is reset below,
    // so the next theme change counts again.
    if (!FChangingTheme) SetTimer(this, ThemeChangedTimer, 500);
    FChangingTheme = false;
}

void TBaseLazyTree::WMNCHitTest(TMessage& M) {
    // The base answer comes first and stands unless the point lies on the visible header.
    TCustomControl::WMNCHitTest(M);
    if (FHeader->Options().Contains(hoVisible)) {
        // The message carries screen coordinates, while the comparison is made in client
        // coordinates.
        const TPoint p = ScreenToClient(TPoint(GetXLParam(M.LParam), GetYLParam(M.LParam)));
        TRect header = FHeaderRect;
        const TRect insets = NCInsets();
        // Shifts the header rectangle from window to client coordinates. With insets of 2 on the
        // left and top, a header that starts at (2, 2) in the window starts at (0, 0) here.
        OffsetRect(header, -insets.Left, -insets.Top);
        // HTBORDER makes the header part of the non-client area, so presses on it arrive as
        // WM_NCLBUTTONDOWN and the like, which InputWndProc uses to take the focus.
        if (header.Contains(p)) M.Result = HTBORDER;
    }
}

void TBaseLazyTree::CMFontChanged(TMessage& M) {
    TCustomControl::CMFontChanged(M);
    // While the tree is being loaded the font may change before the other properties are set, so
    // the row height is left alone.
    if (IsLoading()) return;
    // A larger font needs taller rows (with toAutoChangeScale).
    AutoScaleNodeHeight();
    if (HandleAllocated()) Invalidate();
}

// ---------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------

bool TBaseLazyTree::CanFocus() const {
    if (!TCustomControl::CanFocus()) return false;
    // Inside a form the tree also needs that form to be enabled and visible. Without a parent form
    // the base answer alone decides.
    if (TCustomForm* form = GetParentForm(this)) return form->Enabled() && form->Visible();
    return true;
}

void TBaseLazyTree::WMSetFocus(TMessage& M) {
    TCustomControl::WMSetFocus(M);
    // The repaint is left out only when both hold: nothing is selected and toGhostedIfUnfocused is
    // set. With one selected node, or without the option, the whole tree is repainted.
    if (!(FSelectionCount == 0 && FOptions->PaintOptions().Contains(toGhostedIfUnfocused))) Invalidate();
}

void TBaseLazyTree::WMKillFocus(TMessage& M) {
    TCustomControl::WMKillFocus(M);
    // The hint is cancelled while tsHint still tells that one is showing; the flag goes
    // afterwards.
    if (FStates.Contains(tsHint)) {
        CancelNodeHint();
        SwitchStates({}, {tsHint});
    }
    EndWheelPanning();
    // A pending or running edit cannot outlive the focus.
    CancelEditPending();
    // Unlike WMCancelMode, this list has ScrollTimer, since CancelMouseHold is not called here,
    // and leaves out ThemeChangedTimer: a pending recreation of the window does not depend on the
    // focus.
    for (unsigned id : {ExpandTimer, EditTimer, HeaderTimer, ScrollTimer, SearchTimer}) KillTreeTimer(id);
    ResetIncrementalSearch();
    SwitchStates({}, {tsEditPending, tsNodeHeightTracking, tsNodeHeightTrackPending, tsIncrementalSearching,
                      tsLeftButtonDown, tsMiddleButtonDown, tsOLEDragPending, tsRightButtonDown, tsScrolling,
                      tsScrollPending, tsVCLDragPending});
    // With no selection and the ghosted option, redrawing the focused node is enough; otherwise
    // the whole tree is repainted. WMSetFocus tests the same two conditions.
    if (FSelectionCount == 0 && FOptions->PaintOptions().Contains(toGhostedIfUnfocused)) {
        if (FFocusedNode) InvalidateNode(FFocusedNode);
    } else {
        Invalidate();
    }
}

void TBaseLazyTree::CMEnter(TMessage& M) {
    TCustomControl::CMEnter(M);
    EnsureNodeSelected();
}

// ---------------------------------------------------------------------------
// Mouse enter and leave
// ---------------------------------------------------------------------------

void TBaseLazyTree::FireMouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TBaseLazyTree::FireMouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TBaseLazyTree::CMMouseEnter(TMessage&) { FireMouseEnter(); }

void TBaseLazyTree::CMMouseLeave(TMessage&) {
    // CMHintShow refuses a hint while the cursor is inside this rectangle. Emptying it lets the
    // same cell show its hint again when the mouse returns.
    FLastHintRect = TRect();
    SwitchStates({}, {tsHint});
    // Wheel panning and wheel scrolling go on while the mouse is outside the tree, so their timer
    // and states must survive the leave.
    if (!FStates.ContainsAny({tsWheelPanning, tsWheelScrolling})) {
        KillTreeTimer(ScrollTimer);
        SwitchStates({}, {tsScrolling, tsScrollPending});
    }
    if (FCurrentHotNode) {
        // The handler is told of the change while FCurrentHotNode still names the old node, and
        // the redraw below needs that pointer too. It is cleared only after both.
        FireHotChange(FCurrentHotNode, nullptr);
        if (FOptions->PaintOptions().Contains(toHotTrack) || FOptions->MiscOptions().Contains(toCheckSupport))
            InvalidateNode(FCurrentHotNode);
        FCurrentHotNode = nullptr;
    }
    // No header column may stay hovered or pressed once the mouse has gone.
    FHeader->Columns()->FHoverIndex = NoColumn;
    FHeader->Columns()->FDownIndex = NoColumn;
    FHeader->Columns()->FCheckBoxHit = false;
    FireMouseLeave();
}

// ---------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------

void TBaseLazyTree::CancelNodeHint() {
    // The application has one hint for all controls, so it is cancelled only when it belongs to
    // this tree.
    if (Application()->HintControl() == this) Application()->CancelHint();
    // The application was given a pointer to FHintData, so the node is dropped from it and cannot
    // be used after the hint has ended.
    FHintData.Node = nullptr;
}

QString TBaseLazyTree::NodeHint(PLazyNode, TColumnIndex, TLTTooltipLineBreakStyle& LineBreakStyle) {
    LineBreakStyle = hlbDefault;
    return Hint();
}

QString TBaseLazyTree::NodeTooltip(PLazyNode, TColumnIndex, TLTTooltipLineBreakStyle& LineBreakStyle) {
    LineBreakStyle = hlbDefault;
    return Hint();
}

void TBaseLazyTree::HintKindOf(PLazyNode Node, TColumnIndex Column, TLTHintKind& Kind) {
    if (OnGetHintKind) {
        // The handler starts from vhkText, so one that leaves Kind alone gets a text hint.
        // DefaultHintKind counts only when there is no handler.
        Kind = vhkText;
        OnGetHintKind(this, Node, Column, Kind);
    } else {
        Kind = DefaultHintKind();
    }
}

void TBaseLazyTree::FireGetHintSize(PLazyNode Node, TColumnIndex Column, TRect& R) {
    if (OnGetHintSize) OnGetHintSize(this, Node, Column, R);
}

void TBaseLazyTree::FireDrawHint(TCanvas* HintCanvas, PLazyNode Node, TRect R, TColumnIndex Column) {
    // The handler gets a copy: what it does to the rectangle stays with it.
    if (OnDrawHint) OnDrawHint(this, HintCanvas, Node, R, Column);
}

THintWindowClass TBaseLazyTree::HintWindowClass() {
    return [](TComponent* Owner) -> THintWindow* { return new TLazyTreeHintWindow(Owner); };
}

THintAnimationType TBaseLazyTree::EffectiveHintAnimation() const {
    // The system's tooltip animation is off; every processor here has MMX.
    return HintAnimation == hatSystemDefault ? hatNone : HintAnimation;
}

void TBaseLazyTree::CMHintShowPause(TMessage& M) {
    // LParam is the address of the pause before the hint, which is changed in place. Zero shows
    // the hint at once; leaving it alone keeps the application's own delay.
    auto* pause = reinterpret_cast<int*>(M.LParam);
    if (!pause) return;
    const TPoint p = ScreenToClient(GetCursorPos());
    bool overHeader = false;
    if (FHeader->Options().ContainsAll({hoVisible, hoShowHint})) {
        TRect header = FHeaderRect;
        const TRect insets = NCInsets();
        OffsetRect(header, -insets.Left, -insets.Top);
        overHeader = header.Contains(p);
    }
    // Tooltips come at once in the whole tree. Over the header the delay is dropped only while no
    // hint window is active.
    if (HintMode == hmTooltip ||
        (overHeader && !(Application()->HintWindow() && Application()->HintWindow()->Active())))
        *pause = 0;
}

void TBaseLazyTree::CMHintShow(TMessage& M) {
    // The result is 1 for no hint and 0 for a hint. It is set first so that the early returns
    // below refuse the hint.
    M.Result = 1;
    auto* info = reinterpret_cast<THintInfo*>(M.LParam);
    if (!info) return;
    const TPoint cp = info->CursorPos;
    // While the cursor stays inside the area of the last hint, that hint is not asked for again.
    if (FLastHintRect.Contains(cp)) return;

    THitInfo hit;
    GetHitTestInfoAt(cp.X, cp.Y, true, hit);
    bool showAllowed;
    // During an edit the focused node is the one being edited, so it gets no hint over its editor;
    // other nodes still do.
    if (FStates.Contains(tsEditing)) showAllowed = hit.HitNode != FFocusedNode;
    else showAllowed = GetParentForm(this) != nullptr || Focused();

    bool show = false;
    TLTHintData data;
    data.Tree = this;
    if (!GetCaptureControl() && ShowHint() && !Dragging() && !IsMouseSelecting() && !FStates.Contains(tsScrolling) &&
        FHeader->States().Empty() && showAllowed) {
        show = true;
        // A blank stands in for the text. What the hint is about travels in FHintData, which is
        // handed over at the end.
        info->HintStr = QStringLiteral(" ");
        TRect header = FHeaderRect;
        const TRect insets = NCInsets();
        OffsetRect(header, -insets.Left, -insets.Top);
        if (FHeader->Options().ContainsAll({hoVisible, hoShowHint}) && header.Contains(cp)) {
            info->CursorRect = header;
            // Only the horizontal position picks a header column, so the vertical one is passed as
            // 0.
            const TColumnIndex column = FHeader->Columns()->ColumnFromPosition(TPoint(cp.X, 0));
            // GetKeyState is negative while the key is down. With the left button held on the
            // header, or no column under the cursor, there is no hint.
            if (column < 0 || GetKeyState(VK_LBUTTON) < 0) {
                show = false;
            } else {
                data.Column = column;
                data.DefaultHint = FHeader->Columns()->Items(column)->Hint;
                show = !data.DefaultHint.isEmpty();
            }
        } else if (HintMode != hmDefault && hit.HitNode) {
            data.Node = hit.HitNode;
            data.Column = hit.HitColumn;
            TLTHintKind kind = vhkText;
            HintKindOf(hit.HitNode, hit.HitColumn, kind);
            if (kind == vhkOwnerDraw) {
                TRect r;
                FireGetHintSize(hit.HitNode, hit.HitColumn, r);
                data.HintRect = r;
                // An owner-drawn hint without a size cannot be shown. Clearing show here also
                // skips both placement branches below.
                if (r.IsEmpty()) show = false;
            }
            // The span of the cell, over following empty cells.
            int spanLeft = 0, spanRight = ClientWidth();
            if (IsValidColumn(hit.HitColumn)) {
                FHeader->Columns()->GetColumnBounds(hit.HitColumn, spanLeft, spanRight);
                // Column bounds do not include the horizontal scrolling. Bounds of 100 to 200 with
                // an offset of 30 become 70 to 170 in the client area.
                spanLeft -= FEffectiveOffsetX;
                spanRight -= FEffectiveOffsetX;
                // The text may run over empty cells to its right, so their widths are added until
                // the first cell with content. A right edge of 170 followed by one empty column of
                // width 50 becomes 220.
                if (FOptions->AutoOptions().Contains(toAutoSpanColumns))
                    for (TColumnIndex next = FHeader->Columns()->GetNextVisibleColumn(hit.HitColumn);
                         next >= 0 && FireGetCellIsEmpty(hit.HitNode, next);
                         next = FHeader->Columns()->GetNextVisibleColumn(next))
                        spanRight += FHeader->Columns()->Items(next)->Width();
            }
            data.DefaultHint.clear();
            if (show && HintMode == hmTooltip) {
                if (!hit.HitNode->States.Contains(vsMultiline)) {
                    const TRect text = GetDisplayRect(hit.HitNode, hit.HitColumn, true, true, true);
                    const TPoint margin = CellContentMargin(hit.HitNode, hit.HitColumn, ccmtBottomRightOnly);
                    // The text counts as cut when it passes any edge of its span or of the client
                    // area. With spanRight 170 and a client width of 300 the limit is 169, so text
                    // ending at 165 with a margin of 5 gives 170 and is cut.
                    const bool cut = text.Right + margin.X > std::min(spanRight - 1, ClientWidth()) ||
                                     text.Left < std::max(spanLeft, 0) ||
                                     text.Bottom + margin.Y > ClientHeight() || text.Top < 0;
                    // Text that can be read in full gets no tooltip, nor does a cursor beside the
                    // text.
                    show = text.Contains(cp) && cp.X >= spanLeft && cp.X < spanRight && cut;
                    if (show) {
                        info->HintPos = ClientToScreen(TPoint(text.Left, text.Top));
                        info->CursorRect = text;
                    }
                } else {
                    // Multiline nodes are not tested for being cut; the cursor only has to be on
                    // the label.
                    show = hit.HitPositions.Contains(hiOnItemLabel);
                    if (show) {
                        const TRect text = GetDisplayRect(hit.HitNode, hit.HitColumn, true);
                        info->HintPos = ClientToScreen(TPoint(text.Left, text.Top));
                        info->CursorRect = text;
                    }
                }
            } else if (show) {
                TRect cell = GetDisplayRect(hit.HitNode, hit.HitColumn, false);
                cell.Left = std::max(cell.Left, spanLeft);
                cell.Right = std::min(cell.Right, spanRight);
                info->CursorRect = cell;
                // The hint goes below the cell, or stays lower if it was proposed lower, plus 2
                // pixels. A proposed 300 with the cell ending at 310 on the screen gives 312.
                info->HintPos.Y = std::max(info->HintPos.Y, ClientToScreen(TPoint(0, cell.Bottom)).Y) + 2;
            }
        } else if (HintMode == hmHintAndDefault || HintMode == hmDefault) {
            // Reached with hmDefault anywhere outside a hinting header, and with hmHintAndDefault
            // when no node is under the cursor.
            data.DefaultHint = GetShortHint(Hint());
            show = !data.DefaultHint.isEmpty();
        } else {
            show = false;
        }
    }
    if (show) {
        M.Result = 0;
        // The application receives a pointer, so the local data is copied into the member, which
        // outlives this call.
        FHintData = data;
        info->HintWindowClass = HintWindowClass();
        info->HintData = &FHintData;
        FLastHintRect = info->CursorRect;
        SwitchStates({tsHint}, {});
    } else {
        // A refusal also forgets the last hint rectangle, so the next request is judged afresh.
        M.Result = 1;
        FLastHintRect = TRect();
        SwitchStates({}, {tsHint});
    }
}

// ---------------------------------------------------------------------------
// Accessibility and the tree-view messages
// ---------------------------------------------------------------------------

void TBaseLazyTree::WMGetObject(TMessage& M) {
    // No accessibility provider is registered in this program.
    M.Result = 0;
}

void TBaseLazyTree::TVMGetItem(TMessage& M) {
    auto* item = reinterpret_cast<TVITEMW*>(M.LParam);
    M.Result = 0;
    // A node is identified by its handle alone, which is the node pointer itself. Without
    // TVIF_HANDLE or with a null handle the result stays 0 and the item is untouched.
    if (!item || !(item->mask & TVIF_HANDLE) || !item->hItem) return;
    auto* node = static_cast<PLazyNode>(item->hItem);
    M.Result = 1;
    // The real number of children is returned, not just 0 or 1.
    if (item->mask & TVIF_CHILDREN) item->cChildren = int(node->ChildCount);
    bool ghosted = false;
    if (item->mask & TVIF_IMAGE) {
        // Starts at -1, the value for no image, in case no index is supplied.
        int index = -1;
        FireGetImageIndex(node, ikNormal, NoColumn, ghosted, index);
        item->iImage = index;
    }
    if (item->mask & TVIF_SELECTEDIMAGE) {
        int index = -1;
        FireGetImageIndex(node, ikSelected, NoColumn, ghosted, index);
        item->iSelectedImage = index;
    }
    if (item->mask & TVIF_STATE) {
        item->stateMask = 0xFF2F;
        unsigned state = 0;
        if (node == FFocusedNode) state |= TVIS_FOCUSED;
        if (node->States.Contains(vsSelected)) state |= TVIS_SELECTED;
        if (node->States.Contains(vsCutOrCopy)) state |= TVIS_CUT;
        if (node == FDropTargetNode) state |= TVIS_DROPHILITED;
        if (node->States.Contains(vsExpanded)) state |= TVIS_EXPANDED;
        int stateIndex = -1, overlayIndex = -1;
        FireGetImageIndex(node, ikState, NoColumn, ghosted, stateIndex);
        FireGetImageIndex(node, ikOverlay, NoColumn, ghosted, overlayIndex);
        // The macros move each index into its own bits of the state: state image 2 gives 0x2000
        // and overlay 1 gives 0x100. A negative index means none and must not be shifted in.
        if (stateIndex >= 0) state |= INDEXTOSTATEIMAGEMASK(unsigned(stateIndex));
        if (overlayIndex >= 0) state |= INDEXTOOVERLAYMASK(unsigned(overlayIndex));
        item->state = state;
    }
    // A buffer of no characters receives nothing, not even the end mark.
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        TRect r;
        QString text;
        GetTextInfo(node, NoColumn, Font(), r, text);
        // One place is kept for the end mark. With cchTextMax 10, a text of 25 characters is cut
        // to 9 and the mark goes to index 9.
        const int n = std::min<int>(int(text.size()), item->cchTextMax - 1);
        std::memcpy(item->pszText, text.utf16(), size_t(n) * sizeof(char16_t));
        item->pszText[n] = u'\0';
    }
}

void TBaseLazyTree::TVMGetItemRect(TMessage& M) {
    M.Result = 0;
    if (!M.LParam) return;
    PLazyNode node = nullptr;
    // The caller's buffer serves both ways: it holds the node handle on entry and receives the
    // rectangle on success. The handle must therefore be read before the buffer is overwritten.
    std::memcpy(&node, reinterpret_cast<void*>(M.LParam), sizeof(node));
    // For the root, a null handle or a node that is not fully visible, the result stays 0 and the
    // buffer keeps the handle.
    if (!node || node == FRoot || !GetFullyVisible(node)) return;
    // A nonzero WParam asks for the rectangle of the text alone, zero for the whole row.
    const TRect r = GetDisplayRect(node, NoColumn, M.WParam != 0);
    std::memcpy(reinterpret_cast<void*>(M.LParam), &r, sizeof(r));
    M.Result = 1;
}

void TBaseLazyTree::TVMGetNextItem(TMessage& M) {
    auto* node = reinterpret_cast<PLazyNode>(M.LParam);
    // The internal root is treated as no node, so the relative requests below answer null for it.
    if (node == FRoot) node = nullptr;
    PLazyNode result = nullptr;
    switch (unsigned(M.WParam)) {
    case TVGN_ROOT: result = GetFirst(); break;
    case TVGN_NEXT: result = node ? GetNextSibling(node) : nullptr; break;
    case TVGN_PREVIOUS: result = node ? GetPreviousSibling(node) : nullptr; break;
    // The parent of a top-level node is the internal root, which is not given out; such a node
    // reports no parent.
    case TVGN_PARENT: result = node && node->Parent != FRoot ? node->Parent : nullptr; break;
    case TVGN_CHILD: result = node ? GetFirstChild(node) : nullptr; break;
    case TVGN_FIRSTVISIBLE: result = GetFirstVisible(nullptr, true); break;
    case TVGN_NEXTVISIBLE: result = node ? GetNextVisible(node, true) : nullptr; break;
    case TVGN_PREVIOUSVISIBLE: result = node ? GetPreviousVisible(node, true) : nullptr; break;
    case TVGN_DROPHILITE: result = FDropTargetNode; break;
    case TVGN_CARET: result = FFocusedNode; break;
    case TVGN_LASTVISIBLE: result = GetLastVisible(nullptr, true); break;
    default: break;
    }
    // The node pointer is the item handle, the same form TVMGetItem takes. Null becomes 0, which
    // means no such item.
    M.Result = LRESULT(reinterpret_cast<intptr_t>(result));
}
