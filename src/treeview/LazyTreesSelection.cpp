// The selection (an array of node handles sorted by address beside the node
// flag vsSelected) and the focused node and column.
#include "treeview/LazyTrees.h"

#include "platform/controls/Forms.h"

#include <algorithm>
#include <cstdint>

namespace {
// The lowest address bit is the removal mark of a handle in FSelection, which relies on nodes
// lying at even addresses. Key strips it, so a marked entry still compares by its node's address
// and the array stays sorted while marks are pending. A marked handle must not be dereferenced.
uintptr_t Key(PLazyNode n) { return reinterpret_cast<uintptr_t>(n) & ~uintptr_t(1); }
bool Marked(PLazyNode n) { return (reinterpret_cast<uintptr_t>(n) & 1) != 0; }
PLazyNode Mark(PLazyNode n) { return reinterpret_cast<PLazyNode>(reinterpret_cast<uintptr_t>(n) | 1); }
const QString NilNode() { return QStringLiteral("Node must not be nil!"); }
}  // namespace

// ---------------------------------------------------------------------------
// Array helpers
// ---------------------------------------------------------------------------

void TBaseLazyTree::SortNodePointers(TNodeArray& Nodes, int Low, int High) {
    // Hoare partition on the addresses; recursion on the lower part only.
    while (Low < High) {
        int i = Low, j = High;
        // The pivot is kept as a value because the swaps below may move the element it was read
        // from.
        const uintptr_t pivot = reinterpret_cast<uintptr_t>(Nodes[(Low + High) / 2]);
        do {
            while (reinterpret_cast<uintptr_t>(Nodes[i]) < pivot) ++i;
            while (reinterpret_cast<uintptr_t>(Nodes[j]) > pivot) --j;
            if (i <= j) {
                std::swap(Nodes[i], Nodes[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (Low < j) SortNodePointers(Nodes, Low, j);
        // The upper part is handled by the next turn of the loop instead of a second call.
        Low = i;
    }
}

// Packs the unmarked handles to the front, keeping their order, and returns how many there are, or
// -1 for a Count of 0. The array keeps its size, so the caller cuts it: with B marked, [A, B, C]
// becomes [A, C, C] and 2 is returned.
int TBaseLazyTree::CompactSelection(int Count, TNodeArray& Nodes) {
    if (Count == 0) return -1;
    int n = 0;
    for (int i = 0; i < Count && i < Nodes.size(); ++i)
        if (!Marked(Nodes[i])) Nodes[n++] = Nodes[i];
    return n;
}

// Binary search by address over the given bounds, a negative bound standing for that end of the
// array. On a miss, Index is the place where Node would be inserted, 0 for an empty array. A
// marked entry sets Index to its slot but counts as not found. Node itself must be unmarked, since
// its key is not stripped.
bool TBaseLazyTree::LocateInSelection(PLazyNode Node, int& Index, int LowBound, int HighBound) const {
    int low = LowBound < 0 ? 0 : LowBound;
    int high = HighBound < 0 ? int(FSelection.size()) - 1 : HighBound;
    const uintptr_t key = reinterpret_cast<uintptr_t>(Node);
    while (low <= high) {
        const int mid = (low + high) / 2;
        const uintptr_t k = Key(FSelection[mid]);
        if (k < key) low = mid + 1;
        else if (k > key) high = mid - 1;
        else {
            Index = mid;
            return !Marked(FSelection[mid]);
        }
    }
    Index = low;
    return false;
}

// ---------------------------------------------------------------------------
// Adding
// ---------------------------------------------------------------------------

void TBaseLazyTree::FireAddToSelection(PLazyNode Node) {
    if (OnAddToSelection) OnAddToSelection(this, Node);
}

// Flags, counts and announces the accepted nodes one by one, then merges them into the sorted
// array in one go. ForceInsert skips every check but the null one, duplicates included, so its
// caller must pass only nodes that are not selected yet. Repainting and the change notice are left
// to the caller.
bool TBaseLazyTree::MergeIntoSelection(TNodeArray& NewItems, int NewLength, bool ForceInsert) {
    const int oldCount = FSelectionCount;
    const TLTSelectionOptions opts = FOptions->SelectionOptions();
    TNodeArray added;
    added.reserve(NewLength);
    // With no level or anchor recorded yet, the first candidate supplies it, and the others are
    // then measured against it in the loop.
    if (!ForceInsert && NewLength > 0) {
        if (opts.Contains(toLevelSelectConstraint) && FLastSelectionLevel == -1)
            FLastSelectionLevel = int(GetNodeLevel(NewItems[0]));
        if (opts.Contains(toSiblingSelectConstraint) && !FRangeAnchor) FRangeAnchor = NewItems[0];
    }
    for (int i = 0; i < NewLength; ++i) {
        PLazyNode node = NewItems[i];
        if (!node) continue;
        if (!ForceInsert) {
            // Testing vsSelected also catches a node listed twice in one batch, because its first
            // occurrence has already set the flag.
            const bool reject =
                node->States.ContainsAny({vsDisabled, vsSelected}) ||
                (opts.Contains(toLevelSelectConstraint) && int(GetNodeLevel(node)) != FLastSelectionLevel) ||
                (opts.Contains(toSiblingSelectConstraint) && FRangeAnchor && node->Parent != FRangeAnchor->Parent);
            if (reject) continue;
        }
        // Flag and count change before the event, but the array takes the node only after the
        // loop; a handler looking into FSelection does not find it there yet.
        node->States.Include(vsSelected);
        ++FSelectionCount;
        added.append(node);
        FireAddToSelection(node);
    }
    // False tells the callers that nothing changed, so they neither repaint nor request a change.
    if (added.isEmpty()) return false;
    if (added.size() > 1) SortNodePointers(added, 0, int(added.size()) - 1);
    // Merge from the back: both sequences are in ascending address order.
    // Each new handle finds its place by halving, and the handles above it
    // move up as one block (nodes read in batches often land below or
    // above the whole selection, where a step per handle would walk it).
    std::ptrdiff_t end = FSelection.size();
    FSelection.resize(FSelection.size() + added.size());
    // Taken after the resize, which may move the storage.
    const auto first = FSelection.begin();
    for (std::ptrdiff_t j = std::ptrdiff_t(added.size()) - 1; j >= 0; --j) {
        const uintptr_t key = reinterpret_cast<uintptr_t>(added[j]);
        // Old [10, 30, 50] with new [20, 40]: 40 belongs at 2, so 50 moves to slot 4 and 40 goes
        // to slot 3; then 20 belongs at 1, 30 moves to slot 2 and 20 goes to slot 1. The result is
        // [10, 20, 30, 40, 50].
        const auto above = std::upper_bound(first, first + end, key,
                                            [](uintptr_t k, PLazyNode n) { return k < Key(n); });
        const std::ptrdiff_t pos = above - first;
        // The block moves up by j + 1, the number of new handles still to be placed. Source and
        // target can overlap, hence the copy from the back.
        std::move_backward(above, first + end, first + end + j + 1);
        FSelection[pos + j] = added[j];
        // Handles from pos upward are in their final place, so the next, smaller key is searched
        // only below it.
        end = pos;
    }
    // This also trips when an OnAddToSelection handler has changed FSelectionCount during the
    // loop.
    LTAssert(FSelectionCount == oldCount + int(added.size()), QStringLiteral("Fatal problem while merging the selection."));
    return true;
}

// Selects a single node without checking SelectionLocked, repainting or requesting a change.
void TBaseLazyTree::IncludeOne(PLazyNode Node, bool ForceInsert) {
    LTAssert(Node != nullptr, NilNode());
    FSingletonNodeArray[0] = Node;
    MergeIntoSelection(FSingletonNodeArray, 1, ForceInsert);
}

void TBaseLazyTree::AddToSelection(PLazyNode Node) {
    if (SelectionLocked) return;
    LTAssert(Node != nullptr, NilNode());
    FSingletonNodeArray[0] = Node;
    if (!MergeIntoSelection(FSingletonNodeArray, 1, false)) return;
    // The first selected node also takes the focus. The count is already 1 here, so MoveFocus does
    // not reset the anchor.
    if (FSelectionCount == 1) SetFocusedNode(Node);
    InvalidateNode(Node);
    RequestChange(Node);
}

void TBaseLazyTree::IncludeNodesInSelection(TNodeArray& Nodes, int Count, bool ForceInsert) {
    if (!MergeIntoSelection(Nodes, Count, ForceInsert)) return;
    // Count is the number of candidates, not of accepted nodes, but with one candidate a
    // successful merge means that Nodes[0] was taken. Larger batches repaint the whole tree and
    // report the change without a node.
    if (Count == 1) {
        InvalidateNode(Nodes[0]);
        RequestChange(Nodes[0]);
    } else {
        InvalidateTree();
        RequestChange(nullptr);
    }
}

// Collects nodes for a later merge; only the first FTempNodeCount entries of the cache are valid.
// The cache starts at 100 entries and then grows by a tenth: 100, 110, 121.
void TBaseLazyTree::StageForSelection(PLazyNode Node) {
    if (int(FTempNodeCount) >= FTempNodeCache.size()) {
        const int len = int(FTempNodeCache.size());
        FTempNodeCache.resize(len < 100 ? 100 : len + len / 10);
    }
    FTempNodeCache[FTempNodeCount++] = Node;
}

void TBaseLazyTree::ResetTempCache() {
    FTempNodeCache.clear();
    // Clearing alone may keep the allocation; squeezing releases what a large range has used.
    FTempNodeCache.squeeze();
    FTempNodeCount = 0;
}

// ---------------------------------------------------------------------------
// Removing
// ---------------------------------------------------------------------------

void TBaseLazyTree::FireRemoveFromSelection(PLazyNode Node) {
    if (OnRemoveFromSelection) OnRemoveFromSelection(this, Node);
}

// Deselects a node by marking its slot instead of closing the gap, so a loop can detach many nodes
// while LocateInSelection keeps working. Until the caller packs the array with CompactSelection,
// it is longer than FSelectionCount. Returns false and changes nothing when the node is not in the
// selection.
bool TBaseLazyTree::DetachFromSelection(PLazyNode Node) {
    int index = 0;
    if (!LocateInSelection(Node, index)) return false;
    Node->States.Exclude(vsSelected);
    FSelection[index] = Mark(Node);
    if (FSelectionCount > 0) --FSelectionCount;
    FireRemoveFromSelection(Node);
    AdviseChange(false, Node, crIgnore);
    return true;
}

void TBaseLazyTree::RemoveFromSelection(PLazyNode Node) {
    if (SelectionLocked) return;
    LTAssert(Node != nullptr, NilNode());
    LTAssert(Application()->IsUIThread(),
             ClassName() + QStringLiteral(".RemoveFromSelection() must only be called from UI thread."));
    if (!Node->States.Contains(vsSelected)) return;
    Node->States.Exclude(vsSelected);
    // Pack first: marked entries must not hide valid ones when the array
    // is cut to the count below.
    if (FSelection.size() != FSelectionCount) {
        const int n = CompactSelection(FSelection.size(), FSelection);
        FSelection.resize(n < 0 ? 0 : n);
    }
    int index = 0;
    if (LocateInSelection(Node, index)) FSelection.removeAt(index);
    if (FSelectionCount > 0) --FSelectionCount;
    FSelection.resize(FSelectionCount);
    if (FSelectionCount == 0) ResetAnchor();
    // The count is the one after the removal, so a successor is noted both when the selection
    // becomes empty and when one node remains.
    if (FSelectionCount <= 1) RememberNextToSelect(Node);
    FireRemoveFromSelection(Node);
    RequestChange(Node);
}

// Under toAlwaysSelectNode, picks the node EnsureNodeSelected falls back on: next sibling,
// previous sibling, parent unless that is the root, then first child, which may be null.
void TBaseLazyTree::RememberNextToSelect(PLazyNode Node) {
    if (!FOptions->SelectionOptions().Contains(toAlwaysSelectNode) || !Node) return;
    if (Node->NextSibling) FNextNodeToSelect = Node->NextSibling;
    else if (Node->PrevSibling) FNextNodeToSelect = Node->PrevSibling;
    else if (Node->Parent != FRoot) FNextNodeToSelect = Node->Parent;
    else FNextNodeToSelect = Node->FirstChild;
}

void TBaseLazyTree::ResetAnchor() {
    FRangeAnchor = FFocusedNode;
    // -1 means that no level is recorded; the next unforced merge under toLevelSelectConstraint
    // takes it from its first candidate.
    FLastSelectionLevel = -1;
}

void TBaseLazyTree::DropAllSelected() {
    // Marked handles have to go first, as the loop below dereferences each entry.
    const int n = CompactSelection(FSelection.size(), FSelection);
    FSelection.resize(n < 0 ? 0 : n);
    FSelectionCount = int(FSelection.size());
    for (int i = int(FSelection.size()) - 1; i >= 0; --i) {
        // The count drops before each event, so with three nodes selected the handlers see 2, 1
        // and 0. The array keeps its entries until the loop is over.
        --FSelectionCount;
        FSelection[i]->States.Exclude(vsSelected);
        FireRemoveFromSelection(FSelection[i]);
    }
    FSelectionCount = 0;
    ResetAnchor();
    FSelection.clear();
    SwitchStates({}, {tsClearPending});
}

void TBaseLazyTree::DropSelection(bool NotifyChange) {
    if (SelectionLocked || FSelectionCount <= 0 || IsDestroying()) {
        // Marked entries of an empty selection still go.
        if (FSelectionCount <= 0 && !SelectionLocked) FSelection.clear();
        return;
    }
    // The rows are invalidated before the drop, because afterwards the array no longer tells which
    // ones were selected.
    if (FUpdateCount == 0)
        for (PLazyNode n : FSelection)
            if (!Marked(n)) InvalidateNode(n);
    DropAllSelected();
    if (NotifyChange) RequestChange(nullptr);
}

// ---------------------------------------------------------------------------
// The Selected[Node] property, ranges, invert, select all
// ---------------------------------------------------------------------------

void TBaseLazyTree::SetSelected(PLazyNode Node, bool Value) {
    if (SelectionLocked || !Node || Node == FRoot || Node->States.Contains(vsSelected) == Value) return;
    const bool multi = FOptions->SelectionOptions().Contains(toMultiSelect);
    if (Value) {
        if (FSelectionCount == 0) FRangeAnchor = Node;
        else if (!multi) ClearSelection();
        AddToSelection(Node);
        // The focus is taken from the selection rather than from Node, since AddToSelection
        // refuses a disabled node or one that breaks a constraint.
        if (!multi) SetFocusedNode(GetFirstSelected(false));
        if (HeaderUsesColumns() && (FFocusedColumn < 0 || !IsValidColumn(FFocusedColumn)) &&
            MainColumn() > NoColumn)
            FFocusedColumn = MainColumn();
        // ResetAnchor leaves the anchor null when no node has the focus, so the node just selected
        // steps in.
        if (!FRangeAnchor) FRangeAnchor = Node;
    } else {
        RemoveFromSelection(Node);
        if (FSelectionCount == 0) ResetAnchor();
    }
    if (GetFullyVisible(Node) && !GetEffectivelyFiltered(Node)) InvalidateNode(Node);
}

// Negative when Node1 comes before Node2 in tree order, positive when after, 0 for the same node.
// A parent precedes its descendants, unless ConsiderChildrenAbove is set and the tree paints
// children above.
int TBaseLazyTree::CompareNodeOrder(PLazyNode Node1, PLazyNode Node2, bool ConsiderChildrenAbove) const {
    LTAssert(Node1 && Node2, QStringLiteral("Nodes must never be nil."));
    if (Node1 == Node2) return 0;
    const bool above = ConsiderChildrenAbove && FOptions->PaintOptions().Contains(toChildrenAbove);
    // The ancestor cases must be settled first: the climb below would otherwise arrive at the
    // other node itself and report them as equal.
    if (HasAsParent(Node1, Node2)) return above ? -1 : 1;
    if (HasAsParent(Node2, Node1)) return above ? 1 : -1;
    uint32_t l1 = GetNodeLevel(Node1), l2 = GetNodeLevel(Node2);
    // The deeper node climbs to the level of the other, then both climb until they share a parent,
    // and the indexes of those siblings decide. For a child of sibling 0 against sibling 1, the
    // child climbs to sibling 0 and the result is -1.
    while (l1 > l2) {
        Node1 = Node1->Parent;
        --l1;
    }
    while (l2 > l1) {
        Node2 = Node2->Parent;
        --l2;
    }
    while (Node1->Parent != Node2->Parent) {
        Node1 = Node1->Parent;
        Node2 = Node2->Parent;
    }
    // Widened to signed 64 bits before subtracting, so that a smaller index minus a larger one
    // comes out negative.
    return int(int64_t(Node1->Index) - int64_t(Node2->Index));
}

void TBaseLazyTree::SelectVisibleRange(PLazyNode StartNode, PLazyNode EndNode, bool AddOnly) {
    LTAssert(EndNode != nullptr, QStringLiteral("EndNode must not be nil!"));
    if (SelectionLocked) return;
    ResetTempCache();
    // A missing start, or a hidden one with no shown node before it, becomes the first shown node;
    // any other hidden start moves back to the shown node before it.
    if (!StartNode || (!GetFullyVisible(StartNode) && !GetPreviousVisible(StartNode, true)))
        StartNode = GetFirstVisible(nullptr, true, false);
    else if (!GetFullyVisible(StartNode))
        StartNode = GetPreviousVisible(StartNode, true);
    if (!StartNode) return;
    if (CompareNodeOrder(StartNode, EndNode, true) > 0) std::swap(StartNode, EndNode);
    // Saved because DropAllSelected moves the anchor to the focused node; it is put back at the
    // end if it is selected again.
    PLazyNode anchor = FRangeAnchor;
    if (!AddOnly) DropAllSelected();
    // The walk ends on meeting EndNode or after the last shown node, so EndNode is expected to be
    // a shown one.
    for (PLazyNode run = StartNode; run; run = GetNextVisible(run, true)) {
        StageForSelection(run);
        if (run == EndNode) break;
    }
    IncludeNodesInSelection(FTempNodeCache, int(FTempNodeCount), false);
    ResetTempCache();
    if (anchor && anchor->States.Contains(vsSelected)) FRangeAnchor = anchor;
}

void TBaseLazyTree::ToggleRange(PLazyNode StartNode, PLazyNode EndNode) {
    LTAssert(EndNode != nullptr, QStringLiteral("EndNode must not be nil!"));
    if (SelectionLocked) return;
    if (!StartNode) StartNode = FRoot->FirstChild;
    else if (!GetFullyVisible(StartNode)) StartNode = GetPreviousVisible(StartNode, true);
    if (!StartNode || CompareNodeOrder(StartNode, EndNode, true) == 0) return;
    if (CompareNodeOrder(StartNode, EndNode, true) > 0) std::swap(StartNode, EndNode);
    ResetTempCache();
    // Deselecting takes effect at once and leaves a mark, while selecting is only staged, so the
    // array does not grow during the walk.
    auto toggle = [this](PLazyNode n) {
        if (n->States.Contains(vsSelected)) DetachFromSelection(n);
        else StageForSelection(n);
    };
    PLazyNode anchor = FRangeAnchor;
    // The end nodes are toggled only when they lie outside the anchor. With the anchor on row 1
    // and the range 1 to 3, rows 2 and 3 toggle; with it on row 5 and the range 3 to 5, rows 3 and
    // 4 do.
    if (!anchor || CompareNodeOrder(StartNode, anchor, true) < 0) toggle(StartNode);
    for (PLazyNode run = GetNextVisible(StartNode, true); run && run != EndNode; run = GetNextVisible(run, true))
        toggle(run);
    if (!anchor || CompareNodeOrder(EndNode, anchor, true) > 0) toggle(EndNode);
    const int n = CompactSelection(FSelection.size(), FSelection);
    FSelection.resize(n < 0 ? 0 : n);
    // The anchor ends up selected even if the walk toggled it off. If the walk has already staged
    // it, the second entry is rejected by the merge, which finds vsSelected set.
    if (anchor && !anchor->States.Contains(vsSelected)) StageForSelection(anchor);
    IncludeNodesInSelection(FTempNodeCache, int(FTempNodeCount), false);
    ResetTempCache();
}

void TBaseLazyTree::DeselectRange(PLazyNode StartNode, PLazyNode EndNode) {
    LTAssert(EndNode != nullptr, QStringLiteral("EndNode must not be nil!"));
    if (SelectionLocked || !StartNode) return;
    if (CompareNodeOrder(StartNode, EndNode, true) > 0) std::swap(StartNode, EndNode);
    for (PLazyNode run = StartNode; run; run = GetNextVisible(run, true)) {
        // Nodes that are not selected pass through unchanged. The gaps are closed once after the
        // loop instead of once per node.
        DetachFromSelection(run);
        if (run == EndNode) break;
    }
    const int n = CompactSelection(FSelection.size(), FSelection);
    FSelection.resize(n < 0 ? 0 : n);
}

void TBaseLazyTree::InvertSelection(bool VisibleOnly) {
    if (!FOptions->SelectionOptions().Contains(toMultiSelect) || SelectionLocked) return;
    ResetTempCache();
    bool removed = false;
    PLazyNode run = VisibleOnly ? GetFirstVisibleNoInit(nullptr, true, false) : GetFirstNoInit(false);
    while (run) {
        // The call stands on the left of the || so that it runs for every selected node; the other
        // way round, it would be skipped after the first removal.
        if (run->States.Contains(vsSelected)) removed = DetachFromSelection(run) || removed;
        else StageForSelection(run);
        run = VisibleOnly ? GetNextVisibleNoInit(run, true) : GetNextNoInit(run, false);
    }
    const int n = CompactSelection(FSelection.size(), FSelection);
    FSelection.resize(n < 0 ? 0 : n);
    // Read now, because ResetTempCache sets the counter back to 0.
    const bool added = FTempNodeCount > 0;
    IncludeNodesInSelection(FTempNodeCache, int(FTempNodeCount), false);
    ResetTempCache();
    InvalidateTree();
    // Added nodes have their change requested by IncludeNodesInSelection, so only a pure removal
    // is reported here.
    if (removed && !added) RequestChange(nullptr);
    if (FSelectionCount == 0) FNextNodeToSelect = nullptr;
}

void TBaseLazyTree::SelectAll(bool VisibleOnly) {
    if (!FOptions->SelectionOptions().Contains(toMultiSelect) || SelectionLocked) return;
    ResetTempCache();
    PLazyNode run = VisibleOnly ? GetFirstVisible(nullptr, true, false) : GetFirst(false);
    while (run) {
        if (!run->States.Contains(vsSelected)) StageForSelection(run);
        run = VisibleOnly ? GetNextVisible(run, true) : GetNext(run, false);
    }
    // The merge still applies its checks: disabled nodes stay out, and a level or sibling
    // constraint narrows the result.
    IncludeNodesInSelection(FTempNodeCache, int(FTempNodeCount), false);
    ResetTempCache();
    InvalidateTree();
}

void TBaseLazyTree::EnsureNodeSelected() {
    if (!FOptions->SelectionOptions().Contains(toAlwaysSelectNode) || FRoot->ChildCount == 0 || IsDestroying())
        return;
    // The node noted at the last removal has precedence; without one, the first shown node is
    // selected, but only while the tree has the focus.
    if (FSelectionCount == 0 && !SelectionLocked) {
        if (FNextNodeToSelect) SetSelected(FNextNodeToSelect, true);
        else if (Focused()) {
            if (PLazyNode first = GetFirstVisible(nullptr, true, false)) SetSelected(first, true);
        }
    }
    if (!FFocusedNode && FSelectionCount > 0) AssureFocusedNode();
    if (PLazyNode first = GetFirstSelected(false)) ScrollIntoView(first, false, false);
}

// ---------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------

void TBaseLazyTree::SetFocusedNode(PLazyNode Value) {
    if (Value == FRoot) Value = nullptr;
    const PLazyNode old = FFocusedNode;
    MoveFocus(Value, true);
    // MoveFocus may be refused by the handler or by an edit that does not end, so the event fires
    // only if the focus really arrived at a new node.
    if (FFocusedNode == Value && old != Value) FireFocusChanged(FFocusedNode, FFocusedColumn);
}

bool TBaseLazyTree::FireFocusChanging(PLazyNode OldNode, PLazyNode NewNode, TColumnIndex OldColumn,
                                      TColumnIndex NewColumn) {
    // Staying in the same column is allowed by default, moving to another only if that column
    // accepts the focus. A handler starts from this value.
    bool allowed = NewColumn == OldColumn || ColumnAllowsFocus(NewColumn);
    if (OnFocusChanging) OnFocusChanging(this, OldNode, NewNode, OldColumn, NewColumn, allowed);
    return allowed;
}

void TBaseLazyTree::FireFocusChanged(PLazyNode Node, TColumnIndex Column) {
    if (OnFocusChanged) OnFocusChanged(this, Node, Column);
    // Accessibility notifications come with the accessibility provider.
}

// Moves the focus without firing OnFocusChanged, which is left to the callers. An edit that cannot
// be ended blocks the move, and Ask decides whether the changing event may veto it.
void TBaseLazyTree::MoveFocus(PLazyNode Node, bool Ask) {
    if (FStates.Contains(tsEditing) && !EndEditNode()) return;
    if (Node == FRoot) Node = nullptr;
    bool change = Node != FFocusedNode;
    if (change && Ask) change = FireFocusChanging(FFocusedNode, Node, FFocusedColumn, FFocusedColumn);
    const TLTAutoOptions autoOpts = FOptions->AutoOptions();
    if (change) {
        PLazyNode old = FFocusedNode;
        // With toAutoExpand, moving between siblings collapses the one left behind, and the new
        // node is expanded further down.
        if (old && autoOpts.Contains(toAutoExpand) && Node && old->Parent == Node->Parent &&
            old->States.Contains(vsExpanded))
            ToggleNode(old);
        else if (old)
            InvalidateNode(old);
        FFocusedNode = Node;
    }
    // This part also runs when the focus stays where it was, so focusing the same node again still
    // scrolls it into view.
    if (FFocusedNode) {
        if (HeaderUsesColumns() && !IsValidColumn(FFocusedColumn)) FFocusedColumn = MainColumn();
        if (autoOpts.Contains(toAutoExpand) && !FFocusedNode->States.Contains(vsExpanded)) ToggleNode(FFocusedNode);
        InvalidateNode(FFocusedNode);
        if (FUpdateCount == 0 && !autoOpts.Contains(toDisableAutoscrollOnFocus)) {
            // No centring while a mouse button is down, which would move the clicked row away from
            // under the pointer.
            const bool center = FOptions->SelectionOptions().Contains(toCenterScrollIntoView) &&
                                !FStates.ContainsAny({tsLeftButtonDown, tsMiddleButtonDown, tsRightButtonDown});
            ScrollIntoView(FFocusedNode, center, !FOptions->SelectionOptions().Contains(toFullRowSelect));
        }
    }
    // With nothing selected, the anchor follows the focus, so a range started next begins at the
    // focused node.
    if (FSelectionCount == 0) ResetAnchor();
}

void TBaseLazyTree::SetFocusedColumn(TColumnIndex Value) {
    // The node is passed as both old and new, which shows the handler that only the column
    // changes.
    if (Value == FFocusedColumn || !FireFocusChanging(FFocusedNode, FFocusedNode, FFocusedColumn, Value)) return;
    CancelEditNode();
    InvalidateTree();
    FFocusedColumn = Value;
    if (FFocusedNode && !FOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus))
        if (ScrollIntoView(FFocusedNode, FOptions->SelectionOptions().Contains(toCenterScrollIntoView), true))
            InvalidateNode(FFocusedNode);
    if (FDropTargetNode) InvalidateNode(FDropTargetNode);
    FireFocusChanged(FFocusedNode, FFocusedColumn);
}

void TBaseLazyTree::FocusNodeAndColumn(PLazyNode Node, TColumnIndex Column) {
    // A column that does not accept the focus leaves the current one in place, while the node is
    // still moved.
    if (!ColumnAllowsFocus(Column)) Column = FFocusedColumn;
    const bool changed = Node != FFocusedNode || Column != FFocusedColumn;
    const TColumnIndex oldColumn = FFocusedColumn;
    // The column is set first because MoveFocus works with FFocusedColumn; if the node does not
    // get the focus, the old column is put back below.
    FFocusedColumn = Column;
    MoveFocus(Node, true);
    // MoveFocus turns the root into null, so the comparison has to do the same.
    if (FFocusedNode == (Node == FRoot ? nullptr : Node)) {
        CancelEditNode();
        if (changed) FireFocusChanged(FFocusedNode, FFocusedColumn);
    } else {
        FFocusedColumn = oldColumn;
    }
}

void TBaseLazyTree::AssureFocusedNode() {
    if (FFocusedNode) return;
    // A selected node is preferred to the first shown one; with neither, the focus stays empty.
    if (PLazyNode n = GetFirstSelected(false)) SetFocusedNode(n);
    else if (PLazyNode v = GetFirstVisible(nullptr, true, false)) SetFocusedNode(v);
}
