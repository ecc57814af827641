// Check boxes with their propagation, expanding and collapsing nodes, and the
// areas an expand or collapse animation moves.
#include "treeview/LazyTrees.h"

#include "platform/controls/Forms.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// State tables
// ---------------------------------------------------------------------------

namespace {
// One row holds the four answers for one current state: its pressed look, its look on release, its
// form once enabled, and its value after a click. For csUncheckedNormal these are
// csUncheckedPressed, csUncheckedNormal, csUncheckedNormal and csCheckedNormal. Disabled rows give
// themselves back in every column except Enabled, so a press or toggle leaves them unchanged.
struct TCheckStateRow {
    TCheckState Pressed, Released, Enabled, Toggled;
};
// Indexed by the current state, in the enumeration's order.
const TCheckStateRow CheckStateTable[] = {
    {csUncheckedPressed, csUncheckedNormal, csUncheckedNormal, csCheckedNormal},
    {csUncheckedPressed, csUncheckedNormal, csUncheckedPressed, csCheckedPressed},
    {csCheckedPressed, csCheckedNormal, csCheckedNormal, csUncheckedNormal},
    {csCheckedPressed, csCheckedNormal, csCheckedPressed, csUncheckedPressed},
    {csMixedPressed, csMixedNormal, csMixedNormal, csCheckedNormal},
    {csMixedPressed, csMixedNormal, csMixedPressed, csCheckedPressed},
    {csUncheckedDisabled, csUncheckedDisabled, csUncheckedNormal, csUncheckedDisabled},
    {csCheckedDisabled, csCheckedDisabled, csCheckedNormal, csCheckedDisabled},
    {csMixedDisabled, csMixedDisabled, csMixedNormal, csMixedDisabled},
};
// A state added at the end of the enumeration without a row stops the build here. The check covers
// the row count only, so reordering the enumeration needs the same reordering of the table.
static_assert(std::size(CheckStateTable) == csMixedDisabled + 1);

// These are the types that take part in tri-state tracking. Radio buttons and plain buttons among
// the children are neither changed by a parent nor counted for it.
bool IsBoxType(TCheckType t) { return t == ctTriStateCheckBox || t == ctCheckBox; }
}  // namespace

// The state is the direct index into the table and is not range checked, so it must be a valid
// enumerator. The same holds for the three lookups below.
TCheckState TBaseLazyTree::PressedCheckState(TCheckState s) { return CheckStateTable[s].Pressed; }
TCheckState TBaseLazyTree::ReleasedCheckState(TCheckState s) { return CheckStateTable[s].Released; }
TCheckState TBaseLazyTree::EnabledCheckState(TCheckState s) { return CheckStateTable[s].Enabled; }
TCheckState TBaseLazyTree::ToggledCheckState(TCheckState s) { return CheckStateTable[s].Toggled; }

bool TBaseLazyTree::IsCheckStateDisabled(TCheckState s) {
    return s == csUncheckedDisabled || s == csCheckedDisabled || s == csMixedDisabled;
}

// Mixed forms do not count as checked, which is why DeriveParentCheckState tracks them with a flag
// of its own.
bool TBaseLazyTree::IsCheckStateChecked(TCheckState s) {
    return s == csCheckedNormal || s == csCheckedPressed || s == csCheckedDisabled;
}

// Boxes go through the Toggled column, so a mixed box becomes checked. A radio button ends checked
// whatever it was, since only a sibling can clear it, and a button returns to unchecked because it
// keeps no state.
TCheckState TBaseLazyTree::CheckStateAfterClick(TCheckType Type, TCheckState State) const {
    switch (Type) {
    case ctTriStateCheckBox:
    case ctCheckBox: return ToggledCheckState(State);
    case ctRadioButton: return csCheckedNormal;
    case ctButton: return csUncheckedNormal;
    default: return csMixedNormal;
    }
}

// ---------------------------------------------------------------------------
// Changing check states
// ---------------------------------------------------------------------------

void TBaseLazyTree::SetCheckState(PLazyNode Node, TCheckState Value) {
    if (!Node || Node == FRoot) return;
    // An equal value leaves before OnChecking runs, so handlers are not asked about a change that
    // is none. It also ends the recursion for children that already match their parent.
    if (Node->CheckState == Value || Node->States.Contains(vsDisabled)) return;
    // Value goes to FireChecking by reference, so the state committed is the one the handler left
    // there, not necessarily the one requested.
    if (FireChecking(Node, Value)) CommitCheckState(Node, Value);
}

// Asks whether a node may take a state. A read-only tree refuses without calling the handler, and
// without a handler the answer is yes.
bool TBaseLazyTree::FireChecking(PLazyNode Node, TCheckState& NewState) {
    if (IsReadOnly()) return false;
    bool allowed = true;
    if (OnChecking) OnChecking(this, Node, NewState, allowed);
    return allowed;
}

void TBaseLazyTree::FireChecked(PLazyNode Node) {
    if (OnChecked) OnChecked(this, Node);
    NotifyAccessibleStateChange();
}

// OnChecked follows only when ApplyCheckState reports success, so a re-entrant or unchanged commit
// raises no event. OnChecking is not asked here; callers have done that already.
void TBaseLazyTree::CommitCheckState(PLazyNode Node, TCheckState Value) {
    if (ApplyCheckState(Node, Value)) FireChecked(Node);
}

// Stores a state and carries it both ways: first down to the children, then across radio siblings,
// then up to the parent. Value may change on the way, because children that cannot follow turn a
// requested state into a mixed one. The node carries vsChecking throughout, and every exit has to
// remove it.
bool TBaseLazyTree::ApplyCheckState(PLazyNode Node, TCheckState Value) {
    // Propagation down calls SetCheckState on the children, and each of them would derive this
    // node's state again. The flag breaks that circle, here and in the test on the parent further
    // below.
    if (Node->States.Contains(vsChecking)) return false;
    Node->States.Include(vsChecking);
    bool result = true;
    bool counted = false;
    try {
        // The comparison with the current state is made only for nodes already initialized. A node
        // initialized just now goes on even if it ends up with the same state.
        if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
        else if (Node->CheckState == Value) {
            Node->States.Exclude(vsChecking);
            return false;
        }
        // The counter lets nested calls for children and parents share one tsCheckPropagation
        // phase: the outermost call sets the state and the last one to leave clears it.
        if (FCheckPropagationCount == 0) SwitchStates({tsCheckPropagation}, {});
        ++FCheckPropagationCount;
        // InitializeNode may throw before the counter was raised. This flag keeps the cleanup from
        // lowering a count that this call never added to.
        counted = true;
        const bool tracking = FOptions->AutoOptions().Contains(toAutoTristateTracking);

        // Children follow a tri-state parent.
        if (Node->CheckType == ctTriStateCheckBox && tracking &&
            (Value == csUncheckedNormal || Value == csCheckedNormal) && Node->ChildCount > 0) {
            int unchecked = 0, checked = 0, mixed = 0;
            for (PLazyNode child = Node->FirstChild; child; child = child->NextSibling) {
                if (!IsBoxType(child->CheckType)) continue;
                // A disabled check box keeps its state but can still be counted below. The state
                // is read again after the call because a handler may have refused or altered the
                // change.
                if (!IsCheckStateDisabled(child->CheckState)) SetCheckState(child, Value);
                const TCheckState s = child->CheckState;
                if (Value == csUncheckedNormal) {
                    if (s == csUncheckedNormal || s == csUncheckedDisabled) ++unchecked;
                    else if (s == csCheckedNormal || s == csCheckedDisabled) ++checked;
                    else if (s == csMixedNormal) ++mixed;
                } else {
                    if (s == csUncheckedNormal) ++unchecked;
                    else if (s == csCheckedNormal) ++checked;
                    else if (s == csMixedNormal) ++mixed;
                }
            }
            // The parent shows what the children really became. Unchecking a parent with three
            // boxes, one of them csCheckedDisabled, gives unchecked 2 and checked 1, so the parent
            // becomes mixed. With no box children all counts stay 0 and Value remains as
            // requested.
            if (mixed > 0 || (checked > 0 && unchecked > 0)) Value = csMixedNormal;
            else if (checked > 0 && unchecked == 0) Value = csCheckedNormal;
        }

        // Radio buttons exclude their siblings.
        if (Node->CheckType == ctRadioButton && Value == csCheckedNormal) {
            // The loop clears the whole group, this node included, and writes the field directly,
            // so siblings raise no events. The node gets its checked state after the loop;
            // assigning it earlier would be undone here.
            for (PLazyNode run = Node->Parent->FirstChild; run; run = run->NextSibling)
                if (run->CheckType == ctRadioButton) run->CheckState = csUncheckedNormal;
            // Siblings may stand anywhere in the view, so repainting this node alone would leave
            // their old marks on screen.
            InvalidateTree();
        }

        Node->CheckState = Value;
        PLazyNode parent = Node->Parent;
        // The parent's check type and flags are read next, so it must be initialized before they
        // count.
        if (parent != FRoot && !parent->States.Contains(vsInitialized)) InitializeNode(parent);

        // A tri-state parent follows its children.
        if (tracking && parent != FRoot && !parent->States.ContainsAny({vsChecking, vsDisabled}) &&
            IsBoxType(Node->CheckType) && parent->CheckType == ctTriStateCheckBox)
            result = DeriveParentCheckState(Node, Value);
        InvalidateNode(Node);
    } catch (...) {
        Node->States.Exclude(vsChecking);
        if (counted && --FCheckPropagationCount == 0) SwitchStates({}, {tsCheckPropagation});
        throw;
    }
    Node->States.Exclude(vsChecking);
    if (counted && --FCheckPropagationCount == 0) SwitchStates({}, {tsCheckPropagation});
    return result;
}

// Works out the parent's state from its box children and commits it, which climbs on to the
// grandparent through ApplyCheckState. The result is the answer from FireChecking for the parent,
// and ApplyCheckState hands it on as its own.
bool TBaseLazyTree::DeriveParentCheckState(PLazyNode Node, TCheckState NewState) {
    PLazyNode parent = Node->Parent;
    uint32_t total = 0, checked = 0;
    bool mixed = false;
    for (PLazyNode run = parent->FirstChild; run; run = run->NextSibling) {
        if (!IsBoxType(run->CheckType)) continue;
        const TCheckState s = run == Node ? NewState : run->CheckState;
        ++total;
        if (IsCheckStateChecked(s)) ++checked;
        if (s == csMixedNormal) mixed = true;
    }
    TCheckState state;
    // With three boxes, none checked gives unchecked, one or two give mixed, and three give
    // checked. A single mixed child rules out unchecked, and as it is not counted as checked it
    // also keeps checked below total.
    if (checked == 0 && !mixed) state = csUncheckedNormal;
    else if (checked < total) state = csMixedNormal;
    else state = csCheckedNormal;
    const bool allowed = FireChecking(parent, state);
    if (allowed) CommitCheckState(parent, state);
    return allowed;
}

void TBaseLazyTree::SetCheckType(PLazyNode Node, TCheckType Value) {
    if (!Node || Node == FRoot || Node->CheckType == Value || IsReadOnly()) return;
    Node->CheckType = Value;
    // Only a tri-state box can show a mixed state, so a node changed to another type falls back to
    // unchecked.
    if (Value != ctTriStateCheckBox && (Node->CheckState == csMixedNormal || Node->CheckState == csMixedPressed))
        Node->CheckState = csUncheckedNormal;
    PLazyNode parent = Node->Parent;
    if (FOptions->AutoOptions().Contains(toAutoTristateTracking) && IsBoxType(Value) && parent != FRoot) {
        if (!parent->States.Contains(vsInitialized)) InitializeNode(parent);
        if (parent->CheckType == ctTriStateCheckBox) {
            // A box joining a tri-state parent takes over the parent's clear state, so the parent
            // stays true. A mixed parent imposes nothing, since either state fits under it.
            if (parent->CheckState == csUncheckedNormal || parent->CheckState == csUncheckedDisabled)
                SetCheckState(Node, csUncheckedNormal);
            else if (parent->CheckState == csCheckedNormal || parent->CheckState == csCheckedDisabled)
                SetCheckState(Node, csCheckedNormal);
        }
    }
    InvalidateNode(Node);
}

void TBaseLazyTree::SetCheckStateForAll(TCheckState aCheckState, bool pSelectedOnly, bool pExcludeDisabled) {
    Screen()->SetCursor(crHourGlass);
    BeginUpdate();
    try {
        // The same choice between selected nodes and all nodes is made again for each step, so
        // start and advance must stay in agreement.
        PLazyNode run = pSelectedOnly ? GetFirstSelected(false) : GetFirst(false);
        while (run) {
            if (!(pExcludeDisabled && IsCheckStateDisabled(run->CheckState))) SetCheckState(run, aCheckState);
            run = pSelectedOnly ? GetNextSelected(run, false) : GetNext(run, false);
        }
    } catch (...) {
        // The update lock and the hourglass cursor must be undone on both paths; an exception from
        // a handler would otherwise leave the tree locked.
        EndUpdate();
        Screen()->SetCursor(crDefault);
        throw;
    }
    EndUpdate();
    Screen()->SetCursor(crDefault);
}

void TBaseLazyTree::ClearChecked() {
    for (PLazyNode run = GetFirstNoInit(false); run; run = GetNextNoInit(run, false))
        if (run->CheckState != csUncheckedNormal) SetCheckState(run, csUncheckedNormal);
}

// First half of a click: OnChecking is asked now, the agreed state is parked in
// FPendingCheckState, and the node only shows its pressed form. ReleaseCheckBox commits later
// without asking again. Unchecked thus runs through csUncheckedPressed and back to
// csUncheckedNormal before it becomes csCheckedNormal.
bool TBaseLazyTree::PressCheckBox(PLazyNode Node, bool ByKey) {
    if (!Node || Node == FRoot || Node->States.Contains(vsDisabled)) return false;
    // The target comes from the state before the press, so this has to precede the assignment of
    // the pressed form below.
    TCheckState newState = CheckStateAfterClick(Node->CheckType, Node->CheckState);
    if (!FireChecking(Node, newState)) return false;
    SwitchStates({ByKey ? tsKeyCheckPending : tsMouseCheckPending}, {});
    FCheckNode = Node;
    FPendingCheckState = newState;
    Node->CheckState = PressedCheckState(Node->CheckState);
    InvalidateNode(Node);
    return true;
}

bool TBaseLazyTree::ContinueCheckPress(PLazyNode Node) {
    // Takes effect only while a check is pending with no node held yet. Once FCheckNode is set,
    // further calls leave the running press alone.
    if (FCheckNode || !FStates.ContainsAny({tsKeyCheckPending, tsMouseCheckPending})) return false;
    if (!Node || Node->CheckType == ctNone) return false;
    return PressCheckBox(Node, FStates.Contains(tsKeyCheckPending));
}

// Second half of a click. Released on the same node, the parked state is committed; released
// elsewhere, the node just returns from its pressed form and keeps its old value.
void TBaseLazyTree::ReleaseCheckBox(bool OnSameNode) {
    PLazyNode node = FCheckNode;
    SwitchStates({}, {tsKeyCheckPending, tsMouseCheckPending});
    if (!node) return;
    // Cleared before the commit, so handlers called from it no longer find a press in progress.
    FCheckNode = nullptr;
    if (OnSameNode) {
        // The pressed form goes first, so that the commit sees a change.
        node->CheckState = ReleasedCheckState(node->CheckState);
        CommitCheckState(node, FPendingCheckState);
    } else {
        node->CheckState = ReleasedCheckState(node->CheckState);
    }
    InvalidateNode(node);
}

// ---------------------------------------------------------------------------
// Expanding and collapsing
// ---------------------------------------------------------------------------

bool TBaseLazyTree::FireExpanding(PLazyNode Node) {
    bool allowed = true;
    if (OnExpanding) OnExpanding(this, Node, allowed);
    return allowed;
}

bool TBaseLazyTree::FireCollapsing(PLazyNode Node) {
    bool allowed = true;
    if (OnCollapsing) OnCollapsing(this, Node, allowed);
    return allowed;
}

void TBaseLazyTree::FireExpanded(PLazyNode Node) {
    if (OnExpanded) OnExpanded(this, Node);
    NotifyAccessibleStateChange();
}

void TBaseLazyTree::FireCollapsed(PLazyNode Node) {
    if (OnCollapsed) OnCollapsed(this, Node);
    NotifyAccessibleStateChange();
    // A collapse can hide the selected node. The selection then moves to the nearest visible
    // parent, but not to the root, and if nothing is selected after that, EnsureNodeSelected steps
    // in.
    if (FOptions->SelectionOptions().Contains(toAlwaysSelectNode)) {
        PLazyNode first = GetFirstSelected(false);
        if (first && !GetFullyVisible(first)) {
            SetSelected(first, false);
            PLazyNode parent = GetVisibleParent(first, false);
            if (parent != FRoot) SetSelected(parent, true);
        }
        if (FSelectionCount == 0) EnsureNodeSelected();
    }
}

// Guards the switch done by ExpandOrCollapse. vsToggling stops a handler from toggling the same
// node again, while other nodes may be toggled from within; wasToggling then leaves tsToggling for
// the outermost call to clear.
void TBaseLazyTree::ToggleNode(PLazyNode Node) {
    LTAssert(Node != nullptr, QStringLiteral("Node must not be nil."));
    if (Node == FRoot || Node->States.ContainsAny({vsDeleting, vsToggling})) return;
    const bool wasToggling = FStates.Contains(tsToggling);
    // The node's own states change until the end: the worker waits for it.
    StopCacheValidation();
    // Counted, since toggles can nest. Validation marked as held in the meantime starts only when
    // the last hold is gone.
    ++FHoldValidation;
    auto done = [&] {
        Node->States.Exclude(vsToggling);
        if (!wasToggling) SwitchStates({}, {tsToggling});
        if (--FHoldValidation == 0 && FValidationHeld) {
            FValidationHeld = false;
            StartCacheValidation();
        }
    };
    SwitchStates({tsToggling}, {});
    Node->States.Include(vsToggling);
    try {
        ExpandOrCollapse(Node);
    } catch (...) {
        done();
        throw;
    }
    done();
}

// The measures of a toggle, taken before the node changes.
TLTToggleMeasures TBaseLazyTree::ToggleMeasures(PLazyNode Node, int ShownOrDelta) {
    // Gathers plain numbers so that the band functions can work without the tree. ShownOrDelta is
    // the height that vanishes on collapse or appears on expand, always passed as a positive
    // amount by the callers below.
    TLTToggleMeasures m;
    const TRect r = GetDisplayRect(Node, NoColumn, false);
    m.R = {r.Left, r.Top, r.Right, r.Bottom};
    m.CH = ClientHeight();
    m.NH = Node->NodeHeight;
    m.OffsetY = FOffsetY;
    m.RangeY = int(RangeY());
    m.ShownOrDelta = ShownOrDelta;
    m.ChildrenAbove = FOptions->PaintOptions().Contains(toChildrenAbove);
    m.AdvancedAnimatedToggle = FOptions->AnimationOptions().Contains(toAdvancedAnimatedToggle);
    m.AutoScrollOnExpand = FOptions->AutoOptions().Contains(toAutoScrollOnExpand);
    return m;
}

// Turns the node to its other state in a fixed order: ask the handler, measure, animate, then
// change flags, heights and counts, fire the event, and last adjust scrolling and painting. The
// measures must come first, as the scroll step at the end compares the view with how it was
// before.
void TBaseLazyTree::ExpandOrCollapse(PLazyNode Node) {
    bool allowed = false;
    // The view's measures matter only outside updates, on a window.
    const bool viewed = FUpdateCount == 0 && HandleAllocated();
    TLTToggleMeasures m;
    bool haveMeasures = false;
    bool repaintAll = false;
    if (Node->States.Contains(vsExpanded)) {
        if (!FireCollapsing(Node)) return;
        allowed = true;
        // An expanded node's total covers its own row and the rows shown below it: 100 in total
        // with a 20 high row leaves 80 that disappear.
        const int shown = int(Node->TotalHeight) - int(Node->NodeHeight);
        if (viewed) {
            m = ToggleMeasures(Node, shown);
            haveMeasures = true;
        }
        // The worker reads what follows: it lets go of this tree first.
        StopCacheValidation();
        if (FUpdateCount == 0 && FOptions->AnimationOptions().Contains(toAnimatedToggle) &&
            !FStates.Contains(tsCollapsing)) {
            CancelNodeHint();
            if (haveMeasures) {
                // Pending painting is done first, because the animation moves what is already on
                // screen.
                UpdateWindow(this);
                const TLTToggleBand band = CollapseBand(m);
                repaintAll = band.RepaintAll;
                if (band.Animate && m.CH > band.FirstArea.Top) RunToggleBand(band);
            }
        }
        // Counted while the node is still marked expanded. Under a collapsed ancestor none of
        // these rows were in FVisibleCount, so nothing is taken off.
        const uint32_t shownDescendants = GetFullyVisible(Node) ? VisibleDescendantCount(Node) : 0;
        ShiftTotalHeight(Node, GetEffectivelyFiltered(Node) ? 0 : Node->NodeHeight, false);
        // The subtraction runs in signed 64 bits and stops at 0; in unsigned arithmetic a result
        // below zero would wrap to a huge count.
        FVisibleCount = uint32_t(std::max<int64_t>(0, int64_t(FVisibleCount) - shownDescendants));
        Node->States.Exclude(vsExpanded);
        FireCollapsed(Node);
        if (FOptions->AutoOptions().Contains(toAutoFreeOnCollapse) && Node->ChildCount > 0) {
            DeleteChildren(Node, false);
            // The flag is set again after the children are gone, so the next expand finds
            // ChildCount 0 with vsHasChildren and creates them anew through InitializeChildren.
            Node->States.Include(vsHasChildren);
        }
    } else {
        if (!FireExpanding(Node)) return;
        allowed = true;
        StopCacheValidation();
        if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
        if (Node->States.Contains(vsHasChildren) && Node->ChildCount == 0) InitializeChildren(Node);
        // A node that turns out to have no children is not marked expanded and raises no
        // OnExpanded; only its row is repainted at the end.
        if (Node->ChildCount > 0) {
            int64_t delta = 0;
            for (PLazyNode child = Node->FirstChild; child; child = child->NextSibling) {
                if (!child->States.Contains(vsVisible)) continue;
                // The height must be measured before TotalHeight is added, or delta would be built
                // from an outdated value. Invisible children add nothing.
                MeasureItemHeight(child);
                delta += child->TotalHeight;
            }
            if (FUpdateCount == 0) {
                if (viewed) {
                    m = ToggleMeasures(Node, int(delta));
                    haveMeasures = true;
                }
                if (haveMeasures && m.R.Top < m.CH && !FStates.ContainsAny({tsExpanding, tsPainting}) &&
                    FOptions->AnimationOptions().Contains(toAnimatedToggle)) {
                    CancelNodeHint();
                    UpdateWindow(this);
                    const TLTToggleBand band = ExpandBand(m);
                    if (band.Animate && band.FirstArea.Top <= m.CH) RunToggleBand(band);
                }
                if (FOptions->AutoOptions().Contains(toAutoSort) && bool(OnCompareNodes))
                    Sort(Node, SortColumn(), SortDirection(), false);
            }
            // The flag comes before the visible count, the mirror of the collapse branch, where
            // counting comes before the flag is dropped.
            Node->States.Include(vsExpanded);
            ShiftTotalHeight(Node, delta, true);
            if (GetFullyVisible(Node)) FVisibleCount += VisibleDescendantCount(Node);
            FireExpanded(Node);
        }
    }
    if (!allowed) return;
    InvalidatePositionCache();
    // Within an update only the ranges are kept current; scroll bars, offset and painting are not
    // touched here.
    if (FUpdateCount > 0) {
        UpdateRanges();
        return;
    }
    StartCacheValidation();
    if (Node->ChildCount == 0) {
        InvalidateNode(Node);
        return;
    }
    UpdateRanges();
    UpdateScrollBars(true);
    if (haveMeasures && !FStates.ContainsAny({tsExpanding, tsPainting})) {
        const TLTExpandFits f = ExpandFits(m);
        const bool childrenAbove = FOptions->PaintOptions().Contains(toChildrenAbove);
        const bool autoScroll = FOptions->AutoOptions().Contains(toAutoScrollOnExpand);
        if (Node->States.Contains(vsExpanded) && childrenAbove) {
            // Children appear above the row, so the content moves up by their height and the row
            // stays where it was: 60 new units take an offset of -40 to -100. If the row cannot
            // stay, either the first child goes to the top or the node to the bottom.
            if ((f.Tall && f.Room && f.RowIn) || !autoScroll) {
                SetOffsetY(FOffsetY - m.ShownOrDelta);
            } else if (f.Fits && f.RowIn) {
                if (PLazyNode child = GetFirstVisible(Node, true, false))
                    SetOffsetY(FOffsetY - GetDisplayRect(child, NoColumn, false).Top);
            } else {
                SetBottomNode(Node);
            }
            repaintAll = true;
        } else if (Node->States.Contains(vsExpanded) && autoScroll) {
            // If row and children fit the client height, scrolling just far enough to show the
            // last one will do. Otherwise the node goes to the top to show as many children as
            // possible.
            if (f.Fits) {
                if (ScrollIntoView(GetLastVisible(Node, true, false), false, false)) repaintAll = true;
            } else {
                SetTopNode(Node);
                repaintAll = true;
            }
        } else {
            // Expanding with children above was handled earlier, so here this can only be a
            // collapse. The height taken off on expand is given back to the offset.
            if (childrenAbove) SetOffsetY(FOffsetY + m.ShownOrDelta);
            repaintAll = true;
        }
    }
    if (repaintAll) InvalidateTree();
    else InvalidateToBottom(Node);
}

// Expands a subtree, or the whole tree for a null node, in one update. tsExpanding keeps the
// single toggles from animating and scrolling, and the previous value of the state is restored for
// nested use.
void TBaseLazyTree::FullExpand(PLazyNode Node) {
    if (FRoot->TotalCount < 2) return;
    const bool was = FStates.Contains(tsExpanding);
    SwitchStates({tsExpanding}, {});
    OpenOperation(okExpand);
    BeginUpdate();
    auto done = [&] {
        EndUpdate();
        CloseOperation(okExpand);
        if (!was) SwitchStates({}, {tsExpanding});
    };
    try {
        // The first node past the subtree marks the end; GetNext alone would run on into the rest
        // of the tree. It stays null for the whole tree.
        PLazyNode stop = Node ? NextOutsideSubtree(Node) : nullptr;
        PLazyNode run = Node;
        if (run) {
            if (!run->States.Contains(vsInitialized)) InitializeNode(run);
        } else {
            run = GetFirst(false);
        }
        while (run && run != stop && !OperationCanceled()) {
            if (!run->States.Contains(vsExpanded)) ToggleNode(run);
            run = GetNext(run, false);
        }
    } catch (...) {
        done();
        throw;
    }
    done();
}

// Collapses from the last visible node backwards, and the given node itself after the loop. The
// root is treated like null, which means the whole tree.
void TBaseLazyTree::FullCollapse(PLazyNode Node) {
    if (FRoot->TotalCount < 2) return;
    if (Node == FRoot) Node = nullptr;
    const bool was = FStates.Contains(tsCollapsing);
    SwitchStates({tsCollapsing}, {});
    BeginUpdate();
    auto done = [&] {
        EndUpdate();
        if (!was) SwitchStates({}, {tsCollapsing});
    };
    try {
        PLazyNode run = GetLastVisibleNoInit(Node, true, true);
        while (run && run != Node) {
            PLazyNode prev = GetPreviousNoInit(run, true);
            // ToggleNode switches either way, so without this test a node already collapsed would
            // be opened.
            if (run->States.ContainsAll({vsExpanded, vsHasChildren})) ToggleNode(run);
            run = prev;
        }
        if (Node && Node->States.ContainsAll({vsExpanded, vsHasChildren})) ToggleNode(Node);
    } catch (...) {
        done();
        throw;
    }
    done();
}

// ---------------------------------------------------------------------------
// Animation bands
// ---------------------------------------------------------------------------

TLTToggleBand CollapseBand(const TLTToggleMeasures& m) {
    TLTToggleBand b;
    const TLTToggleRect& R = m.R;
    const int Shown = m.ShownOrDelta;
    b.FirstArea = R;
    b.SecondMode = tmStill;
    b.D1 = 0;
    // With children above, the rows over the node slide down while enough content is scrolled off
    // to fill in: Shown 60 with OffsetY -100 moves them by 60. With OffsetY -20 only 20 can fill
    // in, so the node's row moves up by the other 40.
    if (m.ChildrenAbove) {
        if (!(m.CH > R.Top)) {
            b.Animate = false;
            return b;
        }
        if (Shown + m.OffsetY <= 0 || !m.AdvancedAnimatedToggle) {
            b.FirstMode = tmDown;
            b.FirstArea = {R.Left, 0, R.Right, R.Top};
            b.D1 = std::min(Shown, R.Top + 1);
        } else {
            b.FirstMode = tmUp;
            b.FirstArea = {R.Left, std::max(0, R.Top - Shown), R.Right, m.CH};
            b.D1 = m.OffsetY + Shown;
        }
    } else if (m.CH > m.RangeY + m.OffsetY - Shown && m.CH < m.RangeY && m.OffsetY != 0 && m.AdvancedAnimatedToggle) {
        // The content would end above the client bottom: everything above
        // the node's row slides down instead. The band reaches down to the
        // node's row bottom.
        b.FirstMode = tmDown;
        b.FirstArea = {R.Left, 0, R.Right, std::min(R.Bottom, m.CH)};
        // Closes the gap that would open at the bottom. With CH 300, RangeY 500, OffsetY -180 and
        // Shown 100 the content would end at 220, so the upper part moves 80 down, never more than
        // the 180 scrolled off.
        b.D1 = std::min(m.CH - m.RangeY - m.OffsetY + Shown, -m.OffsetY);
        b.RepaintAll = true;
    } else {
        b.FirstMode = tmUp;
        b.FirstArea = {R.Left, R.Top + m.NH, R.Right, m.CH};
        // The rows below move up by the vanished height, limited to what lies under the row: with
        // Top 50, NH 20 and CH 300 that is at most 231.
        b.D1 = std::min(Shown, m.CH - (R.Top + m.NH) + 1);
    }
    b.Animate = m.CH > b.FirstArea.Top;
    return b;
}

TLTExpandFits ExpandFits(const TLTToggleMeasures& m) {
    TLTExpandFits f;
    const int Delta = m.ShownOrDelta;
    // Fits compares heights only, while Room also counts the position. With NH 20, Delta 100 and
    // CH 200 the node fits, yet a row ending at 150 lacks room, as 250 passes the bottom.
    f.Fits = m.NH + Delta <= m.CH;
    if (m.ChildrenAbove) {
        f.Tall = f.Fits && m.RangeY >= m.CH;
        f.Room = m.R.Top >= Delta;
        f.RowIn = m.R.Bottom <= m.CH;
    } else {
        f.Tall = f.Fits;
        f.Room = m.R.Bottom + Delta <= m.CH;
    }
    return f;
}

// Picks the areas to move so that the animation ends where the scrolling in ExpandOrCollapse will
// put the rows. Where one direction is not enough, Delta is split between an area moving up and
// one moving down.
TLTToggleBand ExpandBand(const TLTToggleMeasures& m) {
    TLTToggleBand b;
    const TLTToggleRect& R = m.R;
    const int Delta = m.ShownOrDelta;
    const int CH = m.CH;
    const TLTExpandFits f = ExpandFits(m);
    b.FirstArea = {R.Left, R.Top, R.Right, CH};
    b.SecondMode = tmStill;
    if (m.ChildrenAbove) {
        if (!m.AdvancedAnimatedToggle || (f.Tall && ((f.RowIn && f.Room) || !m.AutoScrollOnExpand))) {
            b.FirstMode = tmUp;
            b.FirstArea = {R.Left, 0, R.Right, R.Top};
            b.D1 = std::min(R.Top, Delta);
        } else {
            b.FirstMode = tmDown;
            b.SecondMode = tmUp;
            b.SecondArea = {R.Left, 0, R.Right, R.Top};
            if (!m.AutoScrollOnExpand) {
                // E is the part of the grown content that exceeds the client height. With CH 300,
                // RangeY 250, Delta 80 and no offset, E is 30: the row moves 50 down and the rows
                // above up to 30 up.
                const int E = m.RangeY + Delta - CH;
                b.D1 = -m.OffsetY - std::max(0, E) + Delta;
                if (E <= 0) b.SecondMode = tmStill;
                else b.D2 = std::min(E, R.Top);
            } else {
                if (f.Fits && f.RowIn && CH < m.RangeY + Delta)
                    b.D1 = R.Top <= Delta ? Delta - R.Top : CH - m.RangeY;
                else if (CH >= m.RangeY + Delta) {
                    b.SecondMode = tmStill;
                    b.D1 = Delta;
                } else {
                    // The node's row ends at the client bottom, matching SetBottomNode: CH 300,
                    // Top 100 and NH 20 give 180.
                    b.D1 = CH - R.Top - m.NH;
                }
                if (b.SecondMode != tmStill) {
                    // What the downward move leaves of Delta goes to the rows above, but no
                    // further than their own height. If the row does not move down at all, only
                    // the upper area runs.
                    if (b.D1 > 0) b.D2 = std::min(Delta - b.D1, R.Top);
                    else {
                        b.FirstMode = tmStill;
                        b.D2 = std::min(CH, Delta);
                    }
                }
            }
        }
    } else if ((f.Tall && f.Room) || !m.AutoScrollOnExpand || !m.AdvancedAnimatedToggle || R.Top <= 0) {
        b.FirstMode = tmDown;
        b.FirstArea = {R.Left, R.Top + m.NH, R.Right, CH};
        b.D1 = std::min(CH - R.Top - m.NH, Delta);
    } else {
        const int S = R.Top + m.NH + 1;
        b.FirstMode = tmUp;
        b.FirstArea = {R.Left, 0, R.Right, S};
        b.SecondMode = tmDown;
        b.SecondArea = {R.Left, S, R.Right, CH};
        // The lower area moves by the space under the row, the upper one by what is still missing.
        // CH 200, Top 130, NH 20 and Delta 100 give S 151, so 49 go down and 51 up.
        b.D1 = std::min(Delta - (CH - S), R.Top + 1);
        b.D2 = CH - S;
    }
    b.Animate = b.FirstArea.Top <= CH;
    // Two moving areas run in step: the longer distance leads.
    if (b.FirstMode != tmStill && b.SecondMode != tmStill && b.D1 < b.D2) {
        // Area, mode and distance must be exchanged together. With Delta 80 in the example above,
        // D1 is 31 and D2 is 49, so the lower area becomes the first.
        std::swap(b.FirstArea, b.SecondArea);
        std::swap(b.FirstMode, b.SecondMode);
        std::swap(b.D1, b.D2);
    }
    return b;
}
