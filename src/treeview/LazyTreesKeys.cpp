// The lazy tree's keyboard: navigation, selection, expansion, check boxes by
// the space bar, popup, help and edit keys, and the incremental search.
#include "treeview/LazyTrees.h"

#include "platform/controls/Input.h"
#include "platform/controls/StdMessages.h"

#include <algorithm>

namespace {

// Only these three bits are kept, because the key code compares the whole set with zero to find
// out whether a modifier is held.
TShiftState KeyDataShift() { return KeyboardShiftState() & (ssShift | ssAlt | ssCtrl); }

// The character a key makes on the main keyboard with the Ctrl key left
// out: "*", "+", "-" and "/" act as the numeric pad's keys.
unsigned PadEquivalent(unsigned key, TShiftState shift) {
    // With Ctrl left in, Ctrl and "+" would not give the plain character, and the Ctrl branches of
    // the pad keys would be missed.
    const QChar ch = Input::CharForKey(key, shift & ~ssCtrl);
    switch (ch.unicode()) {
    case '*': return VK_MULTIPLY;
    case '+': return VK_ADD;
    case '-': return VK_SUBTRACT;
    case '/': return VK_DIVIDE;
    default: return key;
    }
}

}  // namespace

// Both arguments go by reference: the handler may replace the key or the modifiers, and WMKeyDown
// goes on with the changed values. False stops the tree's own handling; without a handler the
// result is true.
bool TBaseLazyTree::FireKeyAction(uint16_t& CharCode, TShiftState& Shift) {
    bool doDefault = true;
    if (OnKeyAction) OnKeyAction(this, CharCode, Shift, doDefault);
    return doDefault;
}

// Zero means that the node matches, as with a string comparison. Without a handler every node
// therefore matches.
int TBaseLazyTree::FireIncrementalSearch(PLazyNode Node, const QString& Text) {
    int result = 0;
    if (OnIncrementalSearch) OnIncrementalSearch(this, Node, Text, result);
    return result;
}

// Switching the search off also ends one in progress: its timer, its buffer and its state. A
// change between the other modes leaves the typed text alone.
void TBaseLazyTree::SetIncrementalSearch(TLTIncrementalSearch Value) {
    if (IncrementalSearch == Value) return;
    IncrementalSearch = Value;
    if (Value == isNone) {
        KillTreeTimer(SearchTimer);
        ResetIncrementalSearch();
        SwitchStates({}, {tsIncrementalSearching});
    }
}

// Clears the text and the last hit together, so that a search with ssLastHit starts over from the
// end of the tree it walks from. Timer and state flags are the caller's business.
void TBaseLazyTree::ResetIncrementalSearch() {
    FSearchBuffer.clear();
    FLastSearchNode = nullptr;
}

// Tells a dialog which keys the tree wants for itself. Tab is claimed only with WantTabs;
// otherwise the dialog uses it to move on to the next control.
void TBaseLazyTree::WMGetDlgCode(TMessage& M) {
    M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (WantTabs) M.Result |= DLGC_WANTTAB;
}

// ---------------------------------------------------------------------------
// Key down
// ---------------------------------------------------------------------------

void TBaseLazyTree::WMKeyDown(TMessage& M) {
    // The class library's handling first (OnKeyDown may swallow the key).
    TCustomControl::WMKeyDown(M);
    // A zero key code means that the inherited handling has consumed the key.
    if (M.WParam == 0) return;
    uint16_t charCode = uint16_t(M.WParam);
    TShiftState shift = KeyDataShift();
    if (!FireKeyAction(charCode, shift)) return;

    // Any other key while the space bar holds a check box down calls the press off. With
    // tsKeyCheckPending gone, the later release of the space bar in WMKeyUp does nothing.
    if (FStates.Contains(tsKeyCheckPending) && charCode != VK_SPACE) {
        SwitchStates({}, {tsKeyCheckPending});
        if (PLazyNode n = FCheckNode) {
            n->CheckState = ReleasedCheckState(n->CheckState);
            InvalidateNode(n);
        }
        FCheckNode = nullptr;
    }

    // The range VK_PRIOR to VK_DOWN covers page up and down, End, Home and the four arrows.
    // NavigationKey is entered only when the root has children.
    const bool navigation = charCode == VK_BACK || charCode == VK_TAB || (charCode >= VK_PRIOR && charCode <= VK_DOWN);
    if (navigation && FRoot->ChildCount > 0) {
        NavigationKey(charCode, shift);
        return;
    }

    const unsigned key = PadEquivalent(charCode, shift);
    const bool ctrl = (shift & ssCtrl) != 0, alt = (shift & ssAlt) != 0;
    const bool searching = FStates.Contains(tsIncrementalSearching);
    // Only marks that a character is expected. The key code is not yet the typed character; that
    // comes with WMChar, which sees the mark and passes it to SearchKeyTyped.
    auto searched = [&] { SwitchStates({tsIncrementalSearchPending}, {}); };
    switch (key) {
    case VK_ESCAPE:
        // One press undoes one thing: a selection rectangle goes first, and an edit is cancelled
        // only when there is none.
        if (FStates.ContainsAny({tsDrawSelPending, tsDrawSelecting})) {
            SwitchStates({}, {tsDrawSelPending, tsDrawSelecting});
            Invalidate();
        } else if (FStates.Contains(tsEditing)) {
            CancelEditNode();
        }
        break;
    case VK_SPACE:
        // A focused node with a check box claims the space bar, even when it is disabled, so the
        // space then never reaches the search. The pending test ignores the key's auto-repeat
        // while the box is already held down.
        if (FOptions->MiscOptions().Contains(toCheckSupport) && FFocusedNode && FFocusedNode->CheckType != ctNone) {
            if (!FStates.ContainsAny({tsKeyCheckPending, tsMouseCheckPending}) &&
                !FFocusedNode->States.Contains(vsDisabled))
                PressCheckBox(FFocusedNode, true);
        } else {
            searched();
        }
        break;
    case 'A':
        if (ctrl) SelectAll(true);
        else searched();
        break;
    case VK_APPS:
        if (FFocusedNode) {
            ShowNodePopup(FFocusedNode, FFocusedColumn, FocusedNodePopupPoint());
        } else {
            ShowNodePopup(nullptr, FFocusedColumn, TPoint(-1, -1));
        }
        break;
    case VK_MULTIPLY:
        // While a search is running, the four operator keys are text to look for and not commands.
        if (searching) searched();
        else FullExpand(FFocusedNode);
        break;
    case VK_ADD:
        if (searching) {
            searched();
        } else if (ctrl) {
            // Fitting the columns belongs to the header's auto-fit step.
            if (FOptions->MiscOptions().Contains(toReverseFullExpandHotKey) != ((shift & ssShift) != 0))
                FullExpand(nullptr);
        } else if (FFocusedNode && !FFocusedNode->States.Contains(vsExpanded)) {
            ToggleNode(FFocusedNode);
        }
        break;
    case VK_SUBTRACT:
        if (searching) {
            searched();
        } else if (ctrl) {
            // The comparison works as an exclusive or: without toReverseFullExpandHotKey the whole
            // tree collapses on Ctrl+Shift and minus, with the option on Ctrl and minus alone. The
            // plus key follows the same rule.
            if (FOptions->MiscOptions().Contains(toReverseFullExpandHotKey) != ((shift & ssShift) != 0))
                FullCollapse(nullptr);
        } else if (FFocusedNode && FFocusedNode->States.Contains(vsExpanded)) {
            ToggleNode(FFocusedNode);
        }
        break;
    case VK_DIVIDE:
        if (searching) searched();
        else FullCollapse(FFocusedNode);
        break;
    case VK_F1: ShowHelpForFocused(); break;
    case VK_F2:
        // Only the bare key starts an edit. FEditColumn is set before BeginEditing so that the
        // edit opens in the focused column.
        if (shift == 0 && FFocusedNode && CanEdit(FFocusedNode, FFocusedColumn)) {
            FEditColumn = FFocusedColumn;
            BeginEditing();
        }
        break;
    default:
        // Ctrl or Alt alone makes a command, not text. Both together pass, because AltGr arrives
        // as Ctrl+Alt and types characters on many keyboards.
        if (alt != ctrl || charCode < 32) break;
        searched();
        break;
    }
}

// The nearest context wins: the focused node is asked first, then its ancestors below the root,
// then the HelpContext of the tree and of its parent controls. The first value other than zero
// ends the search. Without a handler nothing happens at all.
void TBaseLazyTree::ShowHelpForFocused() {
    if (!OnGetHelpContext) return;
    int context = 0;
    for (PLazyNode run = FFocusedNode; run && run != FRoot && context == 0; run = run->Parent)
        OnGetHelpContext(this, run, std::max(FFocusedColumn, 0), context);
    for (TControl* c = this; c && context == 0; c = c->Parent()) context = c->HelpContext;
    if (context != 0) Application()->HelpContext(context);
}

// Works in two stages: the switch moves the focus or scrolls, then the common end brings selection
// and range anchor into line with the new focus. Cases that return instead of breaking leave the
// selection as it is. Offsets fall as the view moves on, so paging back adds to them and paging
// forward subtracts.
void TBaseLazyTree::NavigationKey(uint16_t CharCode, TShiftState Shift) {
    const TLTSelectionOptions sel = FOptions->SelectionOptions();
    const TLTMiscOptions misc = FOptions->MiscOptions();
    const bool ctrl = (Shift & ssCtrl) != 0, alt = (Shift & ssAlt) != 0, shiftKey = (Shift & ssShift) != 0;
    const bool extendSelection = shiftKey && sel.Contains(toMultiSelect) && !FStates.Contains(tsEditing);
    // These keys can jump over many nodes, so the whole stretch is toggled at the end. The arrow
    // keys mostly move to a neighbour and adjust that one node themselves.
    bool rangeToggle = extendSelection && (CharCode == VK_PRIOR || CharCode == VK_NEXT || CharCode == VK_END ||
                                           CharCode == VK_HOME);
    // Read before anything is cleared, since ClearSelection changes the count.
    const bool repaint = rangeToggle || FSelectionCount > 1;
    // The old selection survives only when a modifier is held under toMultiSelect, and with
    // toGridExtensions that modifier must include Shift. Back and Tab never keep it by this rule.
    const bool clearNeeded = !(Shift != 0 && (!misc.Contains(toGridExtensions) || shiftKey) &&
                               sel.Contains(toMultiSelect) && CharCode != VK_BACK && CharCode != VK_TAB);
    PLazyNode lastFocused = FFocusedNode;
    // With a modifier held but no focus yet, a range starts at the first visible node.
    if (Shift != 0 && !lastFocused) lastFocused = GetFirstVisible(nullptr, true);
    // The order comparisons below need an anchor, so the first selected node, or else the first
    // node, stands in for a missing one.
    if (!FRangeAnchor) FRangeAnchor = GetFirstSelected(false) ? GetFirstSelected(false) : GetFirst(false);
    const int dir = UseRightToLeftAlignment() ? -1 : 1;
    const int cw = ClientWidth(), ch = ClientHeight();
    TLazyTreeColumns* columns = FHeader->Columns();
    bool selectionCleared = false;
    const PLazyNode before = FFocusedNode;

    switch (CharCode) {
    case VK_BACK:
        // During a search Back belongs to the typed text: it is marked for WMChar, and the focus
        // stays.
        if (FStates.Contains(tsIncrementalSearching)) {
            SwitchStates({tsIncrementalSearchPending}, {});
            return;
        }
        if (FFocusedNode && FFocusedNode->Parent != FRoot) SetFocusedNode(FFocusedNode->Parent);
        break;
    case VK_TAB: {
        if (!sel.Contains(toExtendedFocus) || !HeaderUsesColumns()) return;
        PLazyNode node = FFocusedNode ? FFocusedNode : GetFirstVisible(nullptr, true);
        TColumnIndex column = FFocusedColumn;
        // Walks cell by cell: past the last column it goes on with the first column of the next
        // visible node, and with Shift the other way round. A cell refused by FireFocusChanging is
        // skipped and the walk goes on from there. When the nodes run out, the focus stays where
        // it was.
        while (node) {
            column = shiftKey ? columns->GetPreviousVisibleColumn(column, true)
                              : columns->GetNextVisibleColumn(column, true);
            if (column <= NoColumn) {
                node = shiftKey ? GetPreviousVisible(node, true) : GetNextVisible(node, true);
                if (!node) break;
                column = shiftKey ? columns->GetLastVisibleColumn(true) : columns->GetFirstVisibleColumn(true);
                if (column <= NoColumn) break;
            }
            if (FireFocusChanging(FFocusedNode, node, FFocusedColumn, column)) {
                FocusNodeAndColumn(node, column);
                break;
            }
        }
        return;
    }
    case VK_PRIOR:
        if (ctrl && shiftKey) {
            SetOffsetX(FOffsetX + cw);
        } else if (alt && shiftKey) {
            TColumnIndex c = FFocusedColumn >= 0 ? FFocusedColumn : columns->GetFirstVisibleColumn();
            // The fixed columns take up client width all the time, so their width is counted from
            // the start. With a client width of 500, fixed columns of 100 and others of 150, the
            // sum goes 250, 400, and the next 550 is too wide: the focus moves two columns.
            int sum = columns->GetVisibleFixedWidth();
            while (c >= 0) {
                const TColumnIndex prev = columns->GetPreviousVisibleColumn(c);
                if (prev < 0 || columns->Items(prev)->Options().Contains(coFixed)) break;
                if (sum + columns->Items(c)->Width() >= cw) break;
                sum += columns->Items(c)->Width();
                c = prev;
            }
            if (c >= 0) SetFocusedColumn(c);
        } else if (ctrl) {
            SetOffsetY(FOffsetY + ch);
        } else {
            PLazyNode node = FFocusedNode;
            if (!node) {
                node = GetFirstVisible(nullptr, true);
            } else {
                int passed = 0;
                // Adds up the heights of the nodes passed, not that of the focused one. With a
                // client height of 100 and nodes of 20, the fourth node up makes 80 and the fifth
                // would reach 100, so the focus moves four nodes.
                for (PLazyNode prev = GetPreviousVisible(node, true); prev; prev = GetPreviousVisible(node, true)) {
                    passed += int(GetNodeHeight(prev));
                    if (passed >= ch) break;
                    node = prev;
                }
            }
            if (node) SetFocusedNode(node);
        }
        break;
    case VK_NEXT:
        if (ctrl && shiftKey) {
            SetOffsetX(FOffsetX - cw);
        } else if (alt && shiftKey) {
            TColumnIndex c = FFocusedColumn >= 0 ? FFocusedColumn : columns->GetFirstVisibleColumn();
            int sum = columns->GetVisibleFixedWidth();
            while (c >= 0) {
                const TColumnIndex next = columns->GetNextVisibleColumn(c);
                if (next < 0 || sum + columns->Items(c)->Width() >= cw) break;
                sum += columns->Items(c)->Width();
                c = next;
            }
            if (c >= 0) SetFocusedColumn(c);
        } else if (ctrl) {
            SetOffsetY(FOffsetY - ch);
        } else {
            PLazyNode node = FFocusedNode;
            if (!node) {
                node = GetLastVisible(nullptr, true);
            } else {
                // Here the focused node's own height counts too: with the same 100 and 20 the sum
                // starts at 20 and the focus moves three nodes down.
                int passed = int(GetNodeHeight(node));
                for (PLazyNode next = GetNextVisible(node, true); next; next = GetNextVisible(node, true)) {
                    passed += int(GetNodeHeight(next));
                    if (passed >= ch) break;
                    node = next;
                }
            }
            if (node) SetFocusedNode(node);
        }
        break;
    case VK_HOME:
    case VK_END: {
        const bool home = (CharCode == VK_HOME) != UseRightToLeftAlignment();
        PLazyNode target = home ? GetFirstVisible(nullptr, true) : GetLastVisible(nullptr, true);
        TColumnIndex column = NoColumn;
        if (HeaderUsesColumns()) {
            column = home ? columns->GetFirstVisibleColumn(true) : columns->GetLastVisibleColumn(true);
            if (column <= NoColumn) return;
        }
        // Ctrl alone only scrolls to the end of the tree; the focused node does not change.
        if (ctrl && !shiftKey && !alt && !misc.Contains(toGridExtensions)) {
            if (target)
                ScrollIntoView(target, sel.Contains(toCenterScrollIntoView),
                               !FOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus));
            // The large negative offset stands for "as far as possible" and leaves the limit to
            // SetOffsetX.
            SetOffsetX((CharCode == VK_HOME && !UseRightToLeftAlignment()) ? 0 : -2147483647);
        } else {
            // With grid extensions the plain key stays in its row and changes only the column;
            // Ctrl is needed to change the node as well.
            if (!(misc.Contains(toGridExtensions) && !ctrl) && target) SetFocusedNode(target);
            if (misc.Contains(toGridExtensions) && !sel.Contains(toFullRowSelect) && column != NoColumn)
                SetFocusedColumn(column);
        }
        break;
    }
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = CharCode == VK_LEFT;
        if (ctrl) {
            const int step = dir * columns->GetScrollWidth();
            SetOffsetX(left ? FOffsetX + step : FOffsetX - step);
        } else if (sel.Contains(toExtendedFocus) && misc.Contains(toGridExtensions)) {
            const TColumnIndex c = left ? columns->GetPreviousVisibleColumn(FFocusedColumn, true)
                                        : columns->GetNextVisibleColumn(FFocusedColumn, true);
            if (c > NoColumn) SetFocusedColumn(c);
        } else if (!FFocusedNode) {
            if (PLazyNode first = GetFirstVisible(nullptr, true)) SetFocusedNode(first);
        } else if (left) {
            // The first press closes an open node, the next one goes to its parent. With any
            // modifier held the node is not closed.
            if (Shift == 0 && FFocusedNode->States.Contains(vsExpanded) && FFocusedNode->ChildCount > 0 &&
                GetFirstVisibleChild(FFocusedNode)) {
                ToggleNode(FFocusedNode);
            } else if (FFocusedNode->Parent != FRoot) {
                PLazyNode node = FFocusedNode, parent = node->Parent;
                if (extendSelection) {
                    // A first child lies directly below its parent, so one node can be handled
                    // alone: it leaves the selection if the parent still lies after the anchor, as
                    // the range is then shrinking. From a later child the move skips siblings, and
                    // the range toggle has to cover them.
                    if (GetFirstChild(parent) != node) rangeToggle = true;
                    else if (CompareNodeOrder(parent, FRangeAnchor, true) > 0) RemoveFromSelection(node);
                }
                SetFocusedNode(parent);
            }
        } else {
            // The counterpart of the left key: the first press opens the node, the next one enters
            // its first visible child.
            if (Shift == 0 && !FFocusedNode->States.Contains(vsExpanded) &&
                FFocusedNode->States.Contains(vsHasChildren)) {
                ToggleNode(FFocusedNode);
            } else if (PLazyNode child = GetFirstVisibleChild(FFocusedNode)) {
                // A child still before the anchor means that the focus is coming back towards it,
                // so the node being left drops out of the range.
                if (extendSelection && CompareNodeOrder(child, FRangeAnchor, true) < 0)
                    RemoveFromSelection(FFocusedNode);
                SetFocusedNode(child);
            }
        }
        break;
    }
    case VK_UP:
    case VK_DOWN: {
        const bool up = CharCode == VK_UP;
        if (ctrl) {
            SetOffsetY(up ? FOffsetY + int(FDefaultNodeHeight) : FOffsetY - int(FDefaultNodeHeight));
            break;
        }
        // Without a focused node, Up enters the tree at its last visible node and Down at its
        // first.
        PLazyNode target = FFocusedNode ? (up ? GetPreviousVisible(FFocusedNode, true)
                                              : GetNextVisible(FFocusedNode, true))
                                        : (up ? GetLastVisible(nullptr, true) : GetFirstVisible(nullptr, true));
        if (!target) {
            if (FFocusedNode) InvalidateNode(FFocusedNode);
            break;
        }
        // An edit that refuses to end keeps the focus on its node, and the selection is left alone
        // too.
        if (FStates.Contains(tsEditing) && !EndEditNode()) return;
        if (FFocusedNode && FFocusedNode->States.Contains(vsSelected)) {
            // Tells whether the range grows or shrinks. With the anchor on node 3 and the focus on
            // node 5, Shift+Up moves towards the anchor, so node 5 is deselected and the focus
            // goes to 4. Moving away from the anchor keeps the node selected.
            const int order = lastFocused ? CompareNodeOrder(lastFocused, FRangeAnchor, true) : 0;
            if (!extendSelection || (up ? order > 0 : order < 0)) RemoveFromSelection(FFocusedNode);
        }
        if (FFocusedColumn < 0) FFocusedColumn = MainColumn();
        SetFocusedNode(target);
        break;
    }
    default: break;
    }

    const bool moved = FFocusedNode != before;
    // A key that moves nothing leaves a single selected node alone, but reduces a larger selection
    // to the focused node, which is added again below.
    if (clearNeeded && (moved || FSelectionCount != 1)) {
        ClearSelection();
        selectionCleared = true;
    }
    // Only a press without modifiers moves the anchor. Under Shift it has to stay, or a range
    // could not grow and shrink around it.
    if (Shift == 0 && FFocusedNode) {
        FRangeAnchor = FFocusedNode;
        FLastSelectionLevel = int(GetNodeLevel(FFocusedNode));
    }
    if (FFocusedNode) {
        // The toggle comes first, since it may deselect the node now focused; the next line then
        // puts that node back.
        if (rangeToggle && lastFocused) ToggleRange(lastFocused, FFocusedNode);
        if ((moved || selectionCleared) && !FFocusedNode->States.Contains(vsSelected)) AddToSelection(FFocusedNode);
    }
    if (repaint) Invalidate();
}

// ---------------------------------------------------------------------------
// Key up, characters
// ---------------------------------------------------------------------------

void TBaseLazyTree::WMKeyUp(TMessage& M) {
    TCustomControl::WMKeyUp(M);
    // When Tab brings the focus into the tree, the key went down in another control, and only its
    // release arrives here.
    if (M.WParam == VK_TAB) {
        AssureFocusedNode();
    } else if (M.WParam == VK_SPACE && FStates.Contains(tsKeyCheckPending)) {
        // Released after the focus moved elsewhere: the old state stays.
        ReleaseCheckBox(FCheckNode && FCheckNode == FFocusedNode);
    }
}

void TBaseLazyTree::WMChar(TMessage& M) {
    // Only characters marked by the key down handling reach the search. The mark is removed after
    // each one, so every character needs its own.
    if (FStates.Contains(tsIncrementalSearchPending)) {
        SearchKeyTyped(uint16_t(M.WParam));
        SwitchStates({}, {tsIncrementalSearchPending});
    }
    TCustomControl::WMChar(M);
}

// ---------------------------------------------------------------------------
// Incremental search
// ---------------------------------------------------------------------------

void TBaseLazyTree::SearchKeyTyped(uint16_t CharCode) {
    // The timer is stopped here and started again at the end, so the timeout counts from the
    // latest key. A CharCode of zero does only this restart.
    KillTreeTimer(SearchTimer);
    if (IncrementalSearch == isNone) return;
    if (CharCode != 0) {
        SwitchStates({tsIncrementalSearching}, {});
        const bool doBackspace = CharCode == VK_BACK;
        // Back on an empty buffer has nothing to remove and does not search.
        if (!(doBackspace && FSearchBuffer.isEmpty())) {
            PLazyNode start = nullptr;
            switch (IncrementalSearchStart) {
            case ssAlwaysStartOver: break;
            case ssLastHit: start = FLastSearchNode; break;
            case ssFocusedNode: start = FFocusedNode; break;
            }
            // A start node outside the set being searched is dropped, here and in the next test,
            // and the search then begins at the end of the tree.
            if (start && IncrementalSearch == isInitializedOnly && !start->States.Contains(vsInitialized))
                start = nullptr;
            if (start && IncrementalSearch == isVisibleOnly && (!GetFullyVisible(start) || GetEffectivelyFiltered(start)))
                start = nullptr;
            bool forward = IncrementalSearchDirection == sdForward;
            // Back also reverses the direction, to return towards earlier hits.
            if (doBackspace) forward = !forward;
            const QChar ch(CharCode);
            bool repeatedChar = !doBackspace && FSearchBuffer.size() == 1 && FSearchBuffer.at(0) == ch;
            // Typing "a" twice can mean the text "aa" or the next node with "a". If the current
            // node matches "aa", the text is extended; otherwise the search moves on with "a".
            if (repeatedChar && start && FireIncrementalSearch(start, FSearchBuffer + ch) == 0) repeatedChar = false;

            auto step = [&](PLazyNode n) -> PLazyNode {
                switch (IncrementalSearch) {
                case isInitializedOnly: return forward ? GetNextNoInit(n) : GetPreviousNoInit(n);
                case isVisibleOnly: return forward ? GetNextVisible(n, true) : GetPreviousVisible(n, true);
                default: return forward ? GetNext(n) : GetPrevious(n);
                }
            };
            auto first = [&]() -> PLazyNode {
                switch (IncrementalSearch) {
                case isInitializedOnly: return forward ? GetFirstNoInit() : GetLastNoInit();
                case isVisibleOnly: return forward ? GetFirstVisible(nullptr, true) : GetLastVisible(nullptr, true);
                default: return forward ? GetFirst() : GetLast();
                }
            };
            PLazyNode run = start;
            // A longer text is tried on the current node first, as that may still match: on
            // "apple", "p" after "a" stays there. In the other cases the search begins at the
            // neighbour, or at the far end if there is none.
            if (FSearchBuffer.isEmpty() || !start || repeatedChar || doBackspace) {
                run = start ? step(start) : nullptr;
                if (!run) run = first();
            }
            if (run) {
                QString text;
                if (repeatedChar) {
                    text = FSearchBuffer;
                } else if (doBackspace) {
                    // The character is removed at once, so it stays removed even if no node
                    // matches the shorter text.
                    FSearchBuffer.chop(1);
                    text = FSearchBuffer;
                } else {
                    text = FSearchBuffer + ch;
                }
                PLazyNode match = nullptr;
                PLazyNode node = run;
                while (node) {
                    if (FireIncrementalSearch(node, text) == 0) {
                        match = node;
                        break;
                    }
                    node = step(node);
                    // With a start node the walk wraps round and ends on reaching the start or its
                    // first node again, so it cannot run for ever. Without one it began at the end
                    // of the tree and a single pass is enough.
                    if (!node) node = start ? first() : nullptr;
                    if (node == start || node == run) break;
                }
                if (match) {
                    ClearSelection();
                    // A new character enters the buffer only with a match, so a mistyped one is
                    // dropped and the earlier text can be continued.
                    FSearchBuffer = text;
                    FLastSearchNode = match;
                    SetFocusedNode(match);
                    SetSelected(match, true);
                } else if (start && FireIncrementalSearch(start, text) != 0) {
                    // No beep when the start node itself matches: the search has then merely come
                    // round without finding another hit.
                    MessageBeep(0);
                }
            }
        }
    }
    SetTimer(this, SearchTimer, IncrementalSearchTimeout);
}
