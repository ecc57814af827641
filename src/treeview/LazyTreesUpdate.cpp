// Update batching, change notification, tree states, long operations, the
// position-cache states, and the option sets.
#include "treeview/LazyTrees.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Timers.h"

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------

void TBaseLazyTree::SwitchStates(TLazyTreeStates Enter, TLazyTreeStates Leave) {
    // The event fires when at least one state in Enter is not yet set or one in Leave is still
    // set; entering tsUpdating a second time is silent. The handler runs before FStates changes,
    // so it still sees the old states.
    if (OnStateChange && !((Enter - FStates).Empty() && (FStates * Leave).Empty())) OnStateChange(this, Enter, Leave);
    // Leave is subtracted last, so a state named in both sets ends up cleared.
    FStates = (FStates + Enter) - Leave;
}

// ---------------------------------------------------------------------------
// Updates
// ---------------------------------------------------------------------------

void TBaseLazyTree::BeginUpdate() {
    LTAssert(Application()->IsUIThread(), QStringLiteral("UI controls like ") + ClassName() +
                                              QStringLiteral(" should only be manipulated through the main thread."));
    if (!IsDestroying()) {
        // The count is tested before it goes up: the outermost call reports usBegin, a nested one
        // usUpdate. While the tree is being destroyed no event is sent, but the count still rises,
        // so each EndUpdate keeps its partner.
        if (FUpdateCount > 0) FireUpdating(usUpdate);
        else {
            FireUpdating(usBegin);
            // Must come before the increment below, because ToggleWindowRedraw does nothing unless
            // FUpdateCount is 0.
            ToggleWindowRedraw(true);
        }
    }
    ++FUpdateCount;
    SwitchStates({tsUpdating}, {});
}

// Sets a flag that Invalidate reads. It acts at count 0 alone, so nested updates can neither set
// nor lift the suppression; BeginUpdate calls it before counting up, EndUpdate after counting
// down.
void TBaseLazyTree::ToggleWindowRedraw(bool Updating) {
    if (Visible() && HandleAllocated() && FUpdateCount == 0) FRedrawSuppressed = Updating;
}

// A request made while redraw is suppressed is dropped, not queued. EndUpdate makes up for it by
// invalidating the tree once the flag is cleared.
void TBaseLazyTree::Invalidate() {
    if (!FRedrawSuppressed) TCustomControl::Invalidate();
}

void TBaseLazyTree::EndUpdate() {
    // A surplus call leaves the count at 0 instead of going negative; tsUpdating is then no longer
    // set, so the closing work below is skipped.
    if (FUpdateCount > 0) --FUpdateCount;
    if (IsDestroying()) return;
    if (FUpdateCount == 0 && FStates.Contains(tsUpdating)) {
        // Work on hidden children that was put off during the update is done once here, while
        // tsUpdating is still set.
        if (FStates.Contains(tsUpdateHiddenChildrenNeeded)) {
            RefreshAllChildrenHiddenAll();
            SwitchStates({}, {tsUpdateHiddenChildrenNeeded});
        }
        // tsUpdating has to go before UpdateScrollBars: with it set, the scroll bar methods just
        // mark their ranges dirty and return.
        SwitchStates({}, {tsUpdating});
        // Any result but -1 is the length the selection array is cut to; -1 leaves the array as it
        // is.
        const int n = CompactSelection(FSelection.size(), FSelection);
        if (n != -1) FSelection.resize(n);
        InvalidatePositionCache();
        StartCacheValidation();
        if (HandleAllocated()) UpdateScrollBars(false);
        // Shared by the normal and the throwing path, so a handler that throws cannot leave the
        // tree unsorted or its redraw suppressed.
        auto finish = [this] {
            // Sorting only makes sense when someone compares nodes; without a
            // handler a sort would only initialize every top-level node.
            if (AutoSortActive()) SortTree(SortColumn(), SortDirection(), true);
            ToggleWindowRedraw(false);
            if (HandleAllocated()) InvalidateTree();
        };
        try {
            // Requests made during the update were recorded by AdviseChange but not sent. They go
            // out here, structure first, each as a single event however many requests came in.
            if (FStates.Contains(tsStructureChangePending))
                FireStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
            if (FStates.Contains(tsChangePending)) FireChange(FLastChangedNode);
        } catch (...) {
            finish();
            // The count is read again, since a handler may have opened an update of its own.
            if (FUpdateCount > 0) FireUpdating(usUpdate);
            else FireUpdating(usEnd);
            throw;
        }
        finish();
    }
    if (FUpdateCount > 0) FireUpdating(usUpdate);
    else {
        FireUpdating(usEnd);
        EnsureNodeSelected();
    }
}

// Synchronous mode has its own counter, apart from FUpdateCount. The outermost call stops delayed
// work and delivers what is pending; while tsSynchMode is set, RequestChange and
// RequestStructureChange no longer use their timers.
void TBaseLazyTree::BeginSynch() {
    if (!IsDestroying()) {
        if (FSynchUpdateCount > 0) FireUpdating(usSynch);
        else {
            FireUpdating(usBeginSynch);
            for (unsigned id : {ChangeTimer, StructureChangeTimer, ExpandTimer, EditTimer, HeaderTimer, ScrollTimer,
                                SearchTimer})
                KillTimer(this, id);
            ResetIncrementalSearch();
            FLastSearchNode = nullptr;
            SwitchStates({}, {tsEditPending, tsIncrementalSearching, tsScrolling, tsScrollPending});
            // The timers that would have delivered these were killed above, so pending
            // notifications are sent now, before the tree enters synchronous mode.
            if (FStates.Contains(tsStructureChangePending))
                FireStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
            if (FStates.Contains(tsChangePending)) FireChange(FLastChangedNode);
        }
    }
    ++FSynchUpdateCount;
    SwitchStates({tsSynchMode}, {});
}

void TBaseLazyTree::EndSynch() {
    if (FSynchUpdateCount > 0) --FSynchUpdateCount;
    if (IsDestroying()) return;
    if (FSynchUpdateCount > 0) FireUpdating(usSynch);
    else {
        // Left before the event, so changes made by a usEndSynch handler can be delayed again.
        SwitchStates({}, {tsSynchMode});
        FireUpdating(usEndSynch);
    }
}

void TBaseLazyTree::FireUpdating(TLTUpdateState State) {
    if (OnUpdating) OnUpdating(this, State);
}

// ---------------------------------------------------------------------------
// Change notification
// ---------------------------------------------------------------------------

void TBaseLazyTree::AdviseChange(bool StructureChange, PLazyNode Node, TChangeReason Reason) {
    // This method just records the request; whether it is sent now, by timer or at the end of an
    // update is up to the two callers.
    if (StructureChange) {
        // Killing the running timer lets the caller start the full delay again, so a burst of
        // requests ends in one event after the last of them.
        if (FStates.Contains(tsStructureChangePending)) KillTimer(this, StructureChangeTimer);
        else SwitchStates({tsStructureChangePending}, {});
        FLastStructureChangeNode = Node;
        // crIgnore stands for "no reason yet". The first real reason is kept as given, a second
        // one, even if equal, turns it into crAccumulated, and a later crIgnore changes nothing.
        if (FLastStructureChangeReason == crIgnore) FLastStructureChangeReason = Reason;
        else if (Reason != crIgnore) FLastStructureChangeReason = crAccumulated;
    } else {
        if (FStates.Contains(tsChangePending)) KillTimer(this, ChangeTimer);
        else SwitchStates({tsChangePending}, {});
        FLastChangedNode = Node;
    }
}

void TBaseLazyTree::RequestChange(PLazyNode Node) {
    AdviseChange(false, Node, crIgnore);
    // Inside an update the recorded state is enough: EndUpdate sends it.
    if (FUpdateCount > 0) return;
    // Without a delay, without a window to own the timer, or in synchronous mode, the event is
    // sent at once.
    if (ChangeDelay > 0 && HandleAllocated() && !FStates.Contains(tsSynchMode)) SetTimer(this, ChangeTimer, ChangeDelay);
    else FireChange(Node);
}

// Takes the same routes as RequestChange. A delayed or batched request reaches the handler with
// the last node and the merged reason kept by AdviseChange.
void TBaseLazyTree::RequestStructureChange(PLazyNode Node, TChangeReason Reason) {
    AdviseChange(true, Node, Reason);
    if (FUpdateCount > 0) return;
    if (ChangeDelay > 0 && HandleAllocated() && !FStates.Contains(tsSynchMode))
        SetTimer(this, StructureChangeTimer, ChangeDelay);
    else FireStructureChange(Node, Reason);
}

void TBaseLazyTree::FireChange(PLazyNode Node) {
    KillTimer(this, ChangeTimer);
    try {
        if (OnChange) OnChange(this, Node);
    } catch (...) {
        // The pending state is dropped on a throw as well, so the same change is not sent a second
        // time.
        SwitchStates({}, {tsChangePending});
        FLastChangedNode = nullptr;
        throw;
    }
    SwitchStates({}, {tsChangePending});
    FLastChangedNode = nullptr;
}

void TBaseLazyTree::FireStructureChange(PLazyNode Node, TChangeReason Reason) {
    KillTimer(this, StructureChangeTimer);
    // Setting the reason back to crIgnore lets the next AdviseChange take its reason unmerged.
    auto reset = [this] {
        SwitchStates({}, {tsStructureChangePending});
        FLastStructureChangeNode = nullptr;
        FLastStructureChangeReason = crIgnore;
    };
    try {
        if (OnStructureChange) OnStructureChange(this, Node, Reason);
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

void TBaseLazyTree::WMTimer(TMessage& M) {
    switch (unsigned(M.WParam)) {
    case ChangeTimer:
        // A window timer repeats; a delayed notification comes once.
        KillTimer(this, ChangeTimer);
        // A tick that arrives after the change was already delivered finds the state cleared and
        // does nothing.
        if (FStates.Contains(tsChangePending)) FireChange(FLastChangedNode);
        break;
    case StructureChangeTimer:
        KillTimer(this, StructureChangeTimer);
        FireStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
        break;
    case ScrollTimer:
        // The first tick ends the waiting time set by ArmAutoScroll: the timer is restarted with
        // the shorter-term FAutoScrollInterval, and tsScrolling replaces tsScrollPending. The same
        // tick already scrolls once.
        if (FStates.Contains(tsScrollPending)) {
            Application()->CancelHint();
            KillTimer(this, ScrollTimer);
            SetTimer(this, ScrollTimer, FAutoScrollInterval);
            SwitchStates({tsScrolling}, {tsScrollPending});
        }
        ScrollTimerTick();
        break;
    case ExpandTimer:
    case EditTimer:
    case HeaderTimer:
    case SearchTimer:
    case ThemeChangedTimer: InputTimer(unsigned(M.WParam)); break;
    default:
        TCustomControl::WMTimer(M);
        break;
    }
}

// ---------------------------------------------------------------------------
// Long operations
// ---------------------------------------------------------------------------

void TBaseLazyTree::OpenOperation(TLTOperationKind Kind) {
    ++FOperationCount;
    FireStartOperation(Kind);
    // Just the outermost operation clears the flag, so a nested one cannot undo a cancel meant for
    // the whole.
    if (FOperationCount == 1) FOperationCanceled = false;
}

void TBaseLazyTree::CloseOperation(TLTOperationKind Kind) {
    LTAssert(FOperationCount > 0, QStringLiteral("EndOperation must not be called when no operation in progress."));
    --FOperationCount;
    FireEndOperation(Kind);
}

// Sets a flag and stops nothing itself; with no operation open the call has no effect.
void TBaseLazyTree::CancelOperation() {
    if (FOperationCount > 0) FOperationCanceled = true;
}

void TBaseLazyTree::FireStartOperation(TLTOperationKind Kind) {
    if (OnStartOperation) OnStartOperation(this, Kind);
}

void TBaseLazyTree::FireEndOperation(TLTOperationKind Kind) {
    if (OnEndOperation) OnEndOperation(this, Kind);
}

// ---------------------------------------------------------------------------
// Position cache states
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

TCustomLazyTreeOptions::TCustomLazyTreeOptions(TBaseLazyTree* AOwner) : FOwner(AOwner) {}

TPersistent* TCustomLazyTreeOptions::GetOwner() const { return FOwner; }

void TCustomLazyTreeOptions::SetPaintOptions(TLTPaintOptions Value) {
    if (Value == FPaintOptions) return;
    const TLTPaintOptions old = FPaintOptions;
    TLTPaintOptions added = Value - old;
    // Newly adding toFixedIndent brings toShowRoot with it: from an empty set, {toFixedIndent} is
    // stored as both. The difference is therefore taken again below, so that the reactions see
    // toShowRoot too.
    if (added.Contains(toFixedIndent)) Value.Include(toShowRoot);
    // Stored before the tree is told, because the tree's methods read the options while they
    // react.
    FPaintOptions = Value;
    added = Value - old;
    const TLTPaintOptions removed = old - Value;
    TBaseLazyTree* tree = FOwner;
    if (!tree) return;
    if (!tree->IsLoading() && (added + removed).Contains(toShowFilteredNodes))
        tree->ApplyShowFilteredNodes(added.Contains(toShowFilteredNodes));
    if (tree->HandleAllocated()) {
        // Themes are not in use on this platform: nothing to switch.
        if ((added + removed).Contains(toChildrenAbove)) {
            // The option changes where children stand relative to their parent, so cached
            // positions no longer hold. During an update revalidation is left to EndUpdate.
            tree->InvalidatePositionCache();
            if (tree->FUpdateCount == 0) {
                tree->StartCacheValidation();
                tree->InvalidateTree();
            }
        }
        tree->InvalidateTree();
    }
    // The root's indent is part of every row's width.
    if ((added + removed).ContainsAny({toShowRoot, toFixedIndent})) tree->FollowContentWidth();
}

// With a window the recount runs as one update, closed on a throw too so that the count stays
// balanced; without one it runs bare.
void TBaseLazyTree::ApplyShowFilteredNodes(bool Added) {
    const bool window = HandleAllocated();
    if (window) BeginUpdate();
    try {
        FilteredNodesChanged(Added);
    } catch (...) {
        if (window) EndUpdate();
        throw;
    }
    if (window) EndUpdate();
}

void TBaseLazyTree::FilteredNodesChanged(bool Added) {
    StopCacheValidation();
    // The walk initializes no nodes, so changing the option does not load the whole tree.
    for (PLazyNode run = GetFirstNoInit(false); run; run = GetNextNoInit(run, false)) {
        if (!run->States.Contains(vsFiltered)) continue;
        // The visible count follows fully visible nodes alone, while the height below is shifted
        // for each filtered node. One of height 18 adds 18 when filtered nodes are shown and takes
        // 18 away when they are hidden.
        if (GetFullyVisible(run)) {
            if (Added) ++FVisibleCount;
            else if (FVisibleCount > 0) --FVisibleCount;
        }
        // The cast comes before the minus sign, so the negative shift is formed in signed 64 bits
        // and cannot wrap.
        ShiftTotalHeight(run, Added ? int64_t(run->NodeHeight) : -int64_t(run->NodeHeight), true);
    }
}

void TCustomLazyTreeOptions::SetAnimationOptions(TLTAnimationOptions Value) { FAnimationOptions = Value; }

void TCustomLazyTreeOptions::SetAutoOptions(TLTAutoOptions Value) {
    if (Value == FAutoOptions) return;
    // The options that differ in either direction, switched on or off.
    const TLTAutoOptions changed = (Value - FAutoOptions) + (FAutoOptions - Value);
    FAutoOptions = Value;
    if (FOwner && changed.Contains(toAutoSpanColumns) && !FOwner->IsLoading() && FOwner->HandleAllocated())
        FOwner->InvalidateTree();
}

void TCustomLazyTreeOptions::SetSelectionOptions(TLTSelectionOptions Value) {
    if (Value == FSelectionOptions) return;
    const TLTSelectionOptions added = Value - FSelectionOptions;
    const TLTSelectionOptions removed = FSelectionOptions - Value;
    FSelectionOptions = Value;
    if (!FOwner) return;
    // A selection made under other rules may break the new ones, so it is cleared. Removing a
    // level or sibling constraint keeps it, since a looser rule still allows it.
    if ((added + removed).Contains(toMultiSelect) || added.Contains(toLevelSelectConstraint) ||
        added.Contains(toSiblingSelectConstraint))
        FOwner->ClearSelection();
    if (removed.Contains(toExtendedFocus) && FOwner->FFocusedColumn > 0 && FOwner->HandleAllocated()) {
        FOwner->FFocusedColumn = FOwner->MainColumn();
        FOwner->InvalidateTree();
    }
    // Without toExtendedFocus the focused column is the main column. This also covers a tree
    // without a window, which the branch above skips.
    if (!FSelectionOptions.Contains(toExtendedFocus)) FOwner->FFocusedColumn = FOwner->MainColumn();
}

void TCustomLazyTreeOptions::SetMiscOptions(TLTMiscOptions Value) {
    if (Value == FMiscOptions) return;
    const TLTMiscOptions added = Value - FMiscOptions;
    const TLTMiscOptions removed = FMiscOptions - Value;
    FMiscOptions = Value;
    // The options are already stored; what follows needs a loaded tree with a window.
    if (!FOwner || FOwner->IsLoading() || !FOwner->HandleAllocated()) return;
    if ((added + removed).Contains(toCheckSupport)) {
        FOwner->InvalidateTree();
        // The check box is part of a row's width.
        FOwner->FollowContentWidth();
    }
    // Drop-target registration and the window class come with the
    // drag-and-drop and window steps.
    if (added.Contains(toVariableNodeHeight)) {
        // Reinitializing inside an update leaves scroll bars and repainting to its end; the catch
        // keeps the count balanced.
        FOwner->BeginUpdate();
        try {
            FOwner->ReinitNode(nullptr, true);
        } catch (...) {
            FOwner->EndUpdate();
            throw;
        }
        FOwner->EndUpdate();
    }
}

void TCustomLazyTreeOptions::AssignTo(TPersistent* Dest) const {
    auto* other = dynamic_cast<TCustomLazyTreeOptions*>(Dest);
    if (!other) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // Copying goes through the setters, so the target's tree reacts to each set that differs;
    // equal sets return at once.
    other->SetPaintOptions(FPaintOptions);
    other->SetAnimationOptions(FAnimationOptions);
    other->SetAutoOptions(FAutoOptions);
    other->SetSelectionOptions(FSelectionOptions);
    other->SetMiscOptions(FMiscOptions);
}

TCustomStringTreeOptions::TCustomStringTreeOptions(TBaseLazyTree* AOwner) : TCustomLazyTreeOptions(AOwner) {}

void TCustomStringTreeOptions::AssignTo(TPersistent* Dest) const {
    TCustomLazyTreeOptions::AssignTo(Dest);
    // The string options are copied when the target has them; a plain option object still gets the
    // common sets from the call above.
    if (auto* other = dynamic_cast<TCustomStringTreeOptions*>(Dest)) other->SetStringOptions(FStringOptions);
}

namespace {
// Where each option of the old single set went.
struct TOldOptionMap {
    const char* Name;
    int Set;  // 0 paint, 1 animation, 2 auto, 3 selection, 4 misc
    // Holds a value of the enumeration that Set selects, so it means nothing without Set.
    int Option;
};
const TOldOptionMap OldOptionMap[] = {
    {"voAcceptOLEDrop", 4, toAcceptOLEDrop},
    {"voAnimatedToggle", 1, toAnimatedToggle},
    {"voAutoDropExpand", 2, toAutoDropExpand},
    {"voAutoExpand", 2, toAutoExpand},
    {"voAutoScroll", 2, toAutoScroll},
    {"voAutoSort", 2, toAutoSort},
    {"voAutoSpanColumns", 2, toAutoSpanColumns},
    {"voAutoTristateTracking", 2, toAutoTristateTracking},
    {"voCheckSupport", 4, toCheckSupport},
    {"voDisableDrawSelection", 3, toDisableDrawSelection},
    {"voEditable", 4, toEditable},
    {"voExtendedFocus", 3, toExtendedFocus},
    {"voFullRowSelect", 3, toFullRowSelect},
    {"voGridExtensions", 4, toGridExtensions},
    {"voHideFocusRect", 0, toHideFocusRect},
    {"voHideSelection", 0, toHideSelection},
    {"voHotTrack", 0, toHotTrack},
    {"voInitOnSave", 4, toInitOnSave},
    {"voLevelSelectConstraint", 3, toLevelSelectConstraint},
    {"voMiddleClickSelect", 3, toMiddleClickSelect},
    {"voMultiSelect", 3, toMultiSelect},
    {"voRightClickSelect", 3, toRightClickSelect},
    {"voPopupMode", 0, toPopupMode},
    {"voShowBackground", 0, toShowBackground},
    {"voShowButtons", 0, toShowButtons},
    {"voShowDropmark", 0, toShowDropmark},
    {"voShowHorzGridLines", 0, toShowHorzGridLines},
    {"voShowRoot", 0, toShowRoot},
    {"voShowTreeLines", 0, toShowTreeLines},
    {"voShowVertGridLines", 0, toShowVertGridLines},
    {"voSiblingSelectConstraint", 3, toSiblingSelectConstraint},
    {"voToggleOnDblClick", 4, toToggleOnDblClick},
};
// Breaks the build when an old option is added without a row here. It compares the number of rows,
// not their names or order.
static_assert(std::size(OldOptionMap) == voToggleOnDblClick + 1);
}  // namespace

// Clears all five sets, then adds the named options one by one through the setters, so the tree
// reacts as it would to single changes. Names not in the table are skipped.
void TBaseLazyTree::ReadOldOptions(const QStringList& Names) {
    TCustomLazyTreeOptions* o = FOptions.get();
    o->SetPaintOptions({});
    o->SetAnimationOptions({});
    o->SetAutoOptions({});
    o->SetSelectionOptions({});
    o->SetMiscOptions({});
    for (const QString& name : Names) {
        // An empty name ends the list; names after it are not read.
        if (name.isEmpty()) break;
        for (const TOldOptionMap& m : OldOptionMap) {
            // Case does not matter: "voautosort" finds voAutoSort, whose Set 2 leads to toAutoSort
            // being added to the auto options.
            if (name.compare(QLatin1String(m.Name), Qt::CaseInsensitive) != 0) continue;
            switch (m.Set) {
            // A setter replaces its whole set, so the new option is joined to those already read.
            case 0: o->SetPaintOptions(o->PaintOptions() + TLTPaintOptions{TLTPaintOption(m.Option)}); break;
            case 1:
                o->SetAnimationOptions(o->AnimationOptions() + TLTAnimationOptions{TLTAnimationOption(m.Option)});
                break;
            case 2: o->SetAutoOptions(o->AutoOptions() + TLTAutoOptions{TLTAutoOption(m.Option)}); break;
            case 3:
                o->SetSelectionOptions(o->SelectionOptions() + TLTSelectionOptions{TLTSelectionOption(m.Option)});
                break;
            default: o->SetMiscOptions(o->MiscOptions() + TLTMiscOptions{TLTMiscOption(m.Option)}); break;
            }
            // Leaves the table search, not the list of names.
            break;
        }
    }
}
