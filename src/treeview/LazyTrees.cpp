// The node store: node blocks, the hidden root, linking and unlinking, the
// counters, deleting, lazy initialization, visibility and heights.
#include "treeview/LazyTrees.h"

#include "platform/controls/Forms.h"
#include "platform/core/Allocator.h"
#include "platform/core/MathUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Unlike the assert macro this check does not depend on the build and raises a catchable
// exception. The text is built by the caller even when the condition holds.
void LTAssert(bool condition, const QString& text) {
    if (!condition) throw EAssertionFailed(text);
}

namespace {
// Raises and lowers a counter around a step, also when the step fails.
struct TCountGuard {
    // Refers to the caller's counter, which must outlive the guard. On FUpdateCount it suppresses
    // the steps that test for 0, without going through BeginUpdate and EndUpdate.
    uint32_t& Count;
    explicit TCountGuard(uint32_t& c) : Count(c) { ++Count; }
    ~TCountGuard() { --Count; }
};

// Rounds up to a multiple of 8: 0 stays 0, 13 becomes 16 and 16 stays 16, so the areas behind a
// node record begin on 8-byte steps.
uint32_t RoundUp8(uint32_t v) { return (v + 7u) & ~7u; }
}  // namespace

// ---------------------------------------------------------------------------
// TLazyNode
// ---------------------------------------------------------------------------

void* TLazyNode::GetData() {
    // The caller can write through the returned pointer, so merely asking for it marks the node:
    // FireFreeNode then raises OnFreeNode even for a node that was never initialized.
    States.Include(vsOnFreeNodeCallRequired);
    return reinterpret_cast<char*>(this) + LazyNodeRecordSize;
}

void TLazyNode::SetData(void* value) {
    // The pointer is copied as raw bytes into the area behind the record. Nothing here checks that
    // the area has room for it; the tree's own SetNodeData does that first.
    std::memcpy(reinterpret_cast<char*>(this) + LazyNodeRecordSize, &value, sizeof(void*));
    States.Include(vsOnFreeNodeCallRequired);
}

void TLazyNode::SetData(const std::shared_ptr<void>& value) {
    // The area holds a reference of its own, released when the node goes.
    auto* ref = new std::shared_ptr<void>(value);
    std::memcpy(reinterpret_cast<char*>(this) + LazyNodeRecordSize, &ref, sizeof(void*));
    States.Include(vsOnFreeNodeCallRequired);
    // This flag is the only sign that the area holds a pointer to a shared_ptr. GetNodeShared and
    // FireFreeNode read the area as one only when it is set.
    States.Include(vsReleaseCallOnUserDataRequired);
}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

TBaseLazyTree::TBaseLazyTree(TComponent* AOwner) : TCustomControl(AOwner) {
    // Virtual calls do not reach derived classes from a constructor, so the base options are made
    // here by name; TLazyDrawTree puts its own in their place in its constructor.
    FOptions = TBaseLazyTree::MakeOptions();
    // One slot, reused to hand a single node to the selection code, which takes an array (see
    // InitializeNodeNow).
    FSingletonNodeArray.resize(1);
    // The UI thread is the one that made the application object; make sure
    // it exists before anyone asks from another thread.
    Application();
    ConstructControl();
    // The root exists from here on, so other methods can use FRoot without a test. It is enlarged
    // later when internal data is reserved.
    CreateRootNode(0);
}

TBaseLazyTree::~TBaseLazyTree() {
    ReleaseControl();
    // BeforeDestruction normally has freed the nodes and set FDestroying; this covers a tree
    // destroyed without that step.
    if (!FDestroying) FreeAllNodes();
    FRecordNodes.clear();
    // The columns go while the tree still stands (their removal asks it).
    FHeader.reset();
    // The root came from calloc or realloc and is not touched by Clear, so it is released here and
    // with free, not delete.
    std::free(FRoot);
    FRoot = nullptr;
}

void TBaseLazyTree::BeforeDestruction() {
    ReleaseControl();
    // The panning marker is one of the tree's components: it goes first.
    EndWheelPanning();
    // Free every node while the overrides of tree classes still stand.
    if (!FDestroying) FreeAllNodes();
    TCustomControl::BeforeDestruction();
}

void TBaseLazyTree::FreeAllNodes() {
    // Set before Clear, which then runs even for an empty tree, and which keeps InitializeNode
    // from queueing a new cache build for a tree going away.
    FDestroying = true;
    TLTMiscOptions misc = FOptions->MiscOptions();
    // DeleteChildren and DetachAndFreeNode do nothing in a read-only tree, so the option has to go
    // or the nodes would stay allocated.
    misc.Exclude(toReadOnly);
    FOptions->FMiscOptions = misc;
    // The node blocks are the user's data: a large store's room goes back to
    // the system with the tree (see ReturnFreeMemory). Every node's block
    // has the same size, and the root counts the nodes.
    const std::size_t nodes = FRoot ? std::size_t(FRoot->TotalCount) - 1 : 0;
    // The same sum as in AllocateNode; the two must change together, or the amount handed to
    // ReturnFreeMemory no longer matches the blocks.
    const std::size_t block = size_t(LazyNodeRecordSize) + RoundUp8(uint32_t(std::max(FNodeDataSize, 0))) +
                              FTotalInternalDataSize;
    // Node count and block size are taken before this call, since clearing sets the root's
    // TotalCount back to 1.
    Clear();
    ReturnFreeMemory(nodes * HeapBlockBytes(block));
}

void TBaseLazyTree::AfterConstruction() {
    TCustomControl::AfterConstruction();
    if (!FRoot) CreateRootNode(0);
}

void TBaseLazyTree::Loaded() {
    TCustomControl::Loaded();
    // While loading, ChildCount held only the wanted number; passing it back now makes
    // SetRootNodeCount create the nodes.
    if (FStates.Contains(tsNeedRootCountUpdate)) SetRootNodeCount(FRoot->ChildCount);
    // The header and its columns finish loading: positions read meanwhile
    // are put in order.
    TLazyTreeColumns* columns = FHeader->Columns();
    columns->RebuildPositionArray();
    if (FOptions->AutoOptions().Contains(toAutoBidiColumnOrdering))
        columns->ResetPositions(UseRightToLeftAlignment());
    FHeader->ClampMainColumn();
    FHeader->ReapplyHeaderLimits();
}

std::unique_ptr<TCustomLazyTreeOptions> TBaseLazyTree::MakeOptions() {
    return std::make_unique<TCustomLazyTreeOptions>(this);
}

char* TBaseLazyTree::InternalDataOf(PLazyNode Node, uint32_t Offset) const {
    // Internal areas follow the user data, which ends on an 8-byte boundary.
    const uint32_t user = Node == FRoot ? 0u : RoundUp8(uint32_t(std::max(FNodeDataSize, 0)));
    // Offset comes from ReserveInternalData and already includes the record size, so only the user
    // data is added. The root carries none: for an offset O the area lies at O in the root, and at
    // O + 16 in a node with 13 bytes of user data.
    return reinterpret_cast<char*>(Node) + Offset + user;
}

// ---------------------------------------------------------------------------
// Node blocks
// ---------------------------------------------------------------------------

PLazyNode TBaseLazyTree::AllocateNode() {
    // A size of -1 means not asked yet. The answer is written into FNodeDataSize itself, so the
    // event comes with the first node and not with later ones, unless the handler leaves -1 there.
    if (FNodeDataSize == -1) FireGetNodeDataSize(FNodeDataSize);
    const size_t length =
        size_t(LazyNodeRecordSize) + RoundUp8(uint32_t(std::max(FNodeDataSize, 0))) + FTotalInternalDataSize;
    // calloc hands out zeroed memory, so the user data and internal areas behind the record start
    // as zero bytes.
    void* block = std::calloc(1, length);
    if (!block) throw std::bad_alloc();
    auto* node = new (block) TLazyNode();
    node->TotalCount = 1;
    node->TotalHeight = FDefaultNodeHeight;
    node->NodeHeight = uint16_t(FDefaultNodeHeight);
    // A new node is visible but not initialized: the init event waits until something needs the
    // node. Its counters cover just itself, and LinkNode or SetChildCount adds them to the
    // ancestors.
    node->States = {vsVisible};
    node->Align = 50;
    return node;
}

// Makes the root, or enlarges it when OldSize gives its former length. Both ways end in the same
// reset of links, states and totals, so it must not run on a root that has children.
void TBaseLazyTree::CreateRootNode(uint32_t OldSize) {
    const size_t length = size_t(LazyNodeRecordSize) + FTotalInternalDataSize;
    if (!FRoot) {
        void* block = std::calloc(1, length);
        if (!block) throw std::bad_alloc();
        FRoot = new (block) TLazyNode();
    } else {
        // realloc may move the block. That is harmless only without children, whose Parent would
        // still point to the old place; ReserveInternalData checks this first.
        void* block = std::realloc(FRoot, length);
        if (!block) throw std::bad_alloc();
        FRoot = static_cast<PLazyNode>(block);
        // realloc leaves the added bytes undefined, so just the part beyond OldSize is zeroed; the
        // areas reserved earlier keep their content.
        if (length > OldSize) std::memset(reinterpret_cast<char*>(FRoot) + OldSize, 0, length - OldSize);
    }
    // Being its own sibling marks the root: OwnerTreeOf climbs until it meets such a node and then
    // reads the tree from Parent. Parent is therefore no node here, and walks upwards must stop at
    // FRoot instead of waiting for null.
    FRoot->PrevSibling = FRoot;
    FRoot->NextSibling = FRoot;
    FRoot->Parent = reinterpret_cast<PLazyNode>(this);
    FRoot->States = {vsInitialized, vsExpanded, vsHasChildren, vsVisible};
    FRoot->NodeHeight = uint16_t(FDefaultNodeHeight);
    FRoot->TotalHeight = FDefaultNodeHeight;
    // The root counts itself, so the number of real nodes is TotalCount - 1.
    FRoot->TotalCount = 1;
    FRoot->Align = 50;
}

uint32_t TBaseLazyTree::ReserveInternalData(uint32_t Size) {
    LTAssert(!FRoot || FRoot->ChildCount == 0,
             QStringLiteral("Internal data allocation must be done before any node is created."));
    // The offset is taken before the total grows. Two requests of 5 bytes get the record size and
    // the record size plus 8, as each request is rounded up.
    const uint32_t O = uint32_t(LazyNodeRecordSize) + FTotalInternalDataSize;
    FTotalInternalDataSize += RoundUp8(Size);
    CreateRootNode(O);
    return O;
}

TBaseLazyTree* TBaseLazyTree::OwnerTreeOf(PLazyNode Node) {
    // The climb needs a node linked into a tree; one fresh from AllocateNode has no Parent to
    // follow.
    LTAssert(Node != nullptr, QStringLiteral("Node must not be nil."));
    while (Node->NextSibling != Node) Node = Node->Parent;
    return reinterpret_cast<TBaseLazyTree*>(Node->Parent);
}

void TBaseLazyTree::FireGetNodeDataSize(int& NodeDataSize) {
    // A whole pointer fits: SetData and AddChild store 8 bytes.
    NodeDataSize = int(sizeof(void*));
    if (OnGetNodeDataSize) OnGetNodeDataSize(this, NodeDataSize);
}

void TBaseLazyTree::SetNodeDataSize(int Value) {
    // Anything below -1 counts as -1, which makes AllocateNode ask for the size again.
    if (Value < -1) Value = -1;
    if (Value == FNodeDataSize) return;
    FNodeDataSize = Value;
    if (IsLoading()) return;
    // Existing blocks have the old size and cannot be kept. The count is saved because Clear
    // zeroes it; afterwards the same number of top-level nodes exists, but new, uninitialized and
    // without their former data and children.
    const uint32_t count = FRoot->ChildCount;
    Clear();
    SetRootNodeCount(count);
}

void TBaseLazyTree::SetRootNodeCount(uint32_t Value) {
    if (IsLoading()) {
        // No nodes are made while loading: the number is only parked in ChildCount, with
        // FirstChild still null, and the state tells later calls that it is a wish and not a fact.
        FRoot->ChildCount = Value;
        SwitchStates({tsNeedRootCountUpdate}, {});
        return;
    }
    if (FStates.Contains(tsNeedRootCountUpdate)) {
        // Loading ended: create the nodes the description asked for.
        SwitchStates({}, {tsNeedRootCountUpdate});
        const uint32_t count = FRoot->ChildCount;
        if (count == 0) return;
        const TLTMiscOptions misc = FOptions->MiscOptions();
        // SetChildCount ignores a read-only tree, so the option is lifted for this one step and
        // put back on both ways out.
        FOptions->FMiscOptions = misc - TLTMiscOptions{toReadOnly};
        // Back to the true number: with the parked count still there, SetChildCount would see no
        // difference and create nothing.
        FRoot->ChildCount = 0;
        BeginUpdate();
        try {
            SetChildCount(FRoot, count);
        } catch (...) {
            EndUpdate();
            FOptions->FMiscOptions = misc;
            throw;
        }
        EndUpdate();
        FOptions->FMiscOptions = misc;
        return;
    }
    if (FRoot->ChildCount == Value) return;
    StopCacheValidation();
    BeginUpdate();
    try {
        SetChildCount(FRoot, Value);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TBaseLazyTree::SetDefaultNodeHeight(uint32_t Value) {
    if (Value == 0) Value = 18;
    if (Value == FDefaultNodeHeight) return;
    // Signed, because the new height may be smaller: from 18 to 16 the root's unsigned fields
    // change by -2. Existing nodes keep their heights; the new value applies to nodes allocated
    // from now on.
    const int64_t diff = int64_t(Value) - int64_t(FDefaultNodeHeight);
    FRoot->TotalHeight = uint32_t(int64_t(FRoot->TotalHeight) + diff);
    FRoot->NodeHeight = uint16_t(int64_t(FRoot->NodeHeight) + diff);
    FDefaultNodeHeight = Value;
    InvalidatePositionCache();
    if (FUpdateCount == 0 && HandleAllocated() && !IsLoading()) {
        StartCacheValidation();
        UpdateScrollBars(true);
        ScrollIntoView(FFocusedNode, FOptions->SelectionOptions().Contains(toCenterScrollIntoView), false);
        InvalidateTree();
    }
}

// ---------------------------------------------------------------------------
// User data
// ---------------------------------------------------------------------------

void* TBaseLazyTree::GetNodeData(PLazyNode Node) {
    // The size is checked before the node, so even a null node raises the error while no user data
    // size above 0 is set.
    LTAssert(FNodeDataSize > 0, QStringLiteral("NodeDataSize not initialized."));
    if (!Node || Node == FRoot) return nullptr;
    return Node->GetData();
}

std::shared_ptr<void> TBaseLazyTree::GetNodeShared(PLazyNode Node) {
    // Without the flag the area holds plain user bytes, and reading them as a pointer to a
    // shared_ptr would follow garbage.
    if (!Node || Node == FRoot || !Node->States.Contains(vsReleaseCallOnUserDataRequired)) return {};
    std::shared_ptr<void>* ref = nullptr;
    std::memcpy(&ref, UserDataOf(Node), sizeof(ref));
    return ref ? *ref : std::shared_ptr<void>();
}

namespace {
QString NoUserDataSpace(const TObject* tree) {
    return tree->ClassName() +
           QStringLiteral(": Cannot set initial user data because there is not enough user data space allocated.");
}
}  // namespace

void TBaseLazyTree::SetNodeData(PLazyNode Node, void* UserData) {
    LTAssert(FNodeDataSize >= int(sizeof(void*)), NoUserDataSpace(this));
    if (!Node || Node == FRoot) return;
    Node->SetData(UserData);
}

void TBaseLazyTree::SetNodeData(PLazyNode Node, const std::shared_ptr<void>& UserData) {
    LTAssert(FNodeDataSize >= int(sizeof(void*)), NoUserDataSpace(this));
    if (!Node || Node == FRoot) return;
    Node->SetData(UserData);
}

void TBaseLazyTree::RecordTypeMismatch() const {
    throw EAssertionFailed(ClassName() +
                           QStringLiteral(": the node record does not fit the user data area of this tree."));
}

// The entry is erased before the record is destroyed, so a second call for the same node finds
// nothing and cannot destroy it twice.
void TBaseLazyTree::DestroyNodeRecord(PLazyNode Node) {
    if (FRecordNodes.empty()) return;
    auto it = FRecordNodes.find(Node);
    if (it == FRecordNodes.end()) return;
    FRecordNodes.erase(it);
    if (FRecordDestroy) FRecordDestroy(UserDataOf(Node));
}

// ---------------------------------------------------------------------------
// Adding nodes
// ---------------------------------------------------------------------------

bool TBaseLazyTree::AutoSortActive() const {
    // Without a compare handler no automatic sort is started, whatever the option and the sort
    // column say.
    return FOptions->AutoOptions().Contains(toAutoSort) && SortColumn() >= NoColumn && bool(OnCompareNodes);
}

PLazyNode TBaseLazyTree::AddChild(PLazyNode Parent, void* UserData) {
    if (IsReadOnly()) return nullptr;
    CancelEditNode();
    if (!Parent) Parent = FRoot;
    // Initialization may create children of its own and sets their number outright through
    // InitializeChildren, so it has to come before the new child is counted in.
    if (!Parent->States.Contains(vsInitialized)) InitializeNode(Parent);
    {
        // With the counter raised, SetChildCount leaves out its own sort, scroll bar update and
        // repaint. They follow once below, when the user data is in place and a compare handler
        // can read it.
        TCountGuard update(FUpdateCount);
        SetChildCount(Parent, Parent->ChildCount + 1);
        Parent->States.Exclude(vsAllChildrenHidden);
    }
    // SetChildCount appends at the end, so the last child is the new one; this must be read before
    // Sort reorders the siblings.
    PLazyNode result = Parent->LastChild;
    if (UserData) {
        LTAssert(FNodeDataSize >= int(sizeof(void*)), NoUserDataSpace(this));
        result->SetData(UserData);
    }
    InvalidatePositionCache();
    if (FUpdateCount == 0) {
        StartCacheValidation();
        if (FStates.Contains(tsStructureChangePending))
            RequestStructureChange(Parent == FRoot ? nullptr : Parent, crChildAdded);
        if (AutoSortActive()) Sort(Parent, SortColumn(), SortDirection(), true);
        InvalidateToBottom(Parent);
        UpdateScrollBars(true);
        QueueViewRemeasure();
    }
    return result;
}

PLazyNode TBaseLazyTree::AddChild(PLazyNode Parent, const std::shared_ptr<void>& UserData) {
    PLazyNode result = AddChild(Parent, static_cast<void*>(nullptr));
    if (result) {
        LTAssert(FNodeDataSize >= int(sizeof(void*)), NoUserDataSpace(this));
        result->SetData(UserData);
    }
    return result;
}

// Grows by appending uninitialized nodes and shrinks by deleting from the end, so the children
// that remain keep their order and indexes. Zero goes to DeleteChildren, which leaves
// vsHasChildren set.
void TBaseLazyTree::SetChildCount(PLazyNode Node, uint32_t NewChildCount) {
    if (IsReadOnly()) return;
    if (!Node) Node = FRoot;
    if (NewChildCount == 0) {
        DeleteChildren(Node, false);
        return;
    }
    if (NewChildCount == Node->ChildCount) return;
    StopCacheValidation();
    if (NewChildCount > Node->ChildCount) {
        const uint32_t D = NewChildCount - Node->ChildCount;
        uint32_t index = 0;
        // New children continue the numbering of the existing ones; a first child starts at 0 and
        // the parent is marked as having children.
        if (Node->LastChild) index = Node->LastChild->Index + 1;
        else Node->States.Include(vsHasChildren);
        Node->States.Exclude(vsAllChildrenHidden);
        Node->States.Exclude(vsHeightMeasured);
        // Fresh nodes are visible, unfiltered and childless, so the count grows by exactly D when
        // the parent is expanded and fully visible.
        if (Node->States.Contains(vsExpanded) && GetFullyVisible(Node)) FVisibleCount += D;
        uint64_t addedHeight = 0;
        const bool variable = FOptions->MiscOptions().Contains(toVariableNodeHeight);
        for (uint32_t i = 0; i < D; ++i) {
            PLazyNode child = AllocateNode();
            child->Index = index++;
            child->PrevSibling = Node->LastChild;
            child->Parent = Node;
            if (Node->LastChild) Node->LastChild->NextSibling = child;
            else Node->FirstChild = child;
            Node->LastChild = child;
            // Measured only after linking: this may initialize the child and raise the init event,
            // which needs its Parent.
            if (variable) GetNodeHeight(child);
            // Heights are summed and passed up once after the loop instead of climbing to the root
            // for each child: three nodes of 18 make one step of 54.
            addedHeight += child->TotalHeight;
        }
        if (Node->States.Contains(vsExpanded))
            ShiftTotalHeight(Node, int64_t(Node->TotalHeight) + int64_t(addedHeight), false);
        ShiftTotalCount(Node, D, true);
        Node->ChildCount = NewChildCount;
        if (FUpdateCount == 0 && AutoSortActive()) Sort(Node, SortColumn(), SortDirection(), true);
        InvalidatePositionCache();
    } else {
        while (Node->ChildCount > NewChildCount) DeleteNode(Node->LastChild);
    }
    if (FUpdateCount == 0) {
        StartCacheValidation();
        UpdateScrollBars(true);
        InvalidateTree();
    }
    RequestStructureChange(Node == FRoot ? nullptr : Node, crChildAdded);
}

uint32_t TBaseLazyTree::GetChildCount(PLazyNode Node) const {
    if (!Node) Node = FRoot;
    return Node->ChildCount;
}

PLazyNode TBaseLazyTree::InsertNode(PLazyNode Node, TLTNodeAttachMode Mode, void* UserData) {
    if (Mode == amNoWhere) return nullptr;
    CancelEditNode();
    if (!Node) Node = FRoot;
    PLazyNode result = AllocateNode();
    // The root has no place among siblings, so before and after it come to mean its first and last
    // child.
    if (Node == FRoot) {
        if (Mode == amInsertBefore) Mode = amAddChildFirst;
        else if (Mode == amInsertAfter) Mode = amAddChildLast;
    }
    // Done before linking, because the parent's init event may set its number of children, which
    // would otherwise count the new node too.
    if ((Mode == amAddChildFirst || Mode == amAddChildLast) && !Node->States.Contains(vsInitialized))
        InitializeNode(Node);
    LinkNode(result, Node, Mode, this);
    if (UserData) {
        LTAssert(FNodeDataSize >= int(sizeof(void*)), NoUserDataSpace(this));
        result->SetData(UserData);
    }
    if (FUpdateCount == 0) {
        if (AutoSortActive()) {
            if (Mode == amInsertBefore || Mode == amInsertAfter) Sort(Node->Parent, SortColumn(), SortDirection(), true);
            else Sort(Node, SortColumn(), SortDirection(), true);
        }
        UpdateScrollBars(true);
        // The repaint starts at the topmost row that changed: the new node itself when it went in
        // front, otherwise the destination.
        InvalidateToBottom(Mode == amInsertBefore ? result : Node);
        QueueViewRemeasure();
    }
    RequestStructureChange(result, crNodeAdded);
    return result;
}

// ---------------------------------------------------------------------------
// Linking and unlinking
// ---------------------------------------------------------------------------

void TBaseLazyTree::LinkNode(PLazyNode Node, PLazyNode Destination, TLTNodeAttachMode Mode, TBaseLazyTree* Target) {
    // Links a detached node, alone or with its subtree, at the place Mode gives and then brings
    // counts, heights and the hidden-children flag of the new ancestors up to date. Node's own
    // totals must be right beforehand, as they are added as they stand.
    Node->States.Exclude(TLazyNodeStates{vsChecking, vsCutOrCopy, vsDeleting});
    if (Mode == amNoWhere) return;
    PLazyNode parent = nullptr;
    switch (Mode) {
    case amInsertBefore: {
        parent = Destination->Parent;
        Node->PrevSibling = Destination->PrevSibling;
        Node->NextSibling = Destination;
        Node->Parent = parent;
        Node->Index = Destination->Index;
        if (Node->PrevSibling) Node->PrevSibling->NextSibling = Node;
        else parent->FirstChild = Node;
        Destination->PrevSibling = Node;
        // The new node has taken Destination's index, so Destination and all behind it move up by
        // one: A0 B1 C2 with N put before B becomes A0 N1 B2 C3.
        for (PLazyNode run = Destination; run; run = run->NextSibling) ++run->Index;
        break;
    }
    case amInsertAfter: {
        parent = Destination->Parent;
        Node->PrevSibling = Destination;
        Node->NextSibling = Destination->NextSibling;
        Node->Parent = parent;
        if (Node->NextSibling) Node->NextSibling->PrevSibling = Node;
        else parent->LastChild = Node;
        Destination->NextSibling = Node;
        Node->Index = Destination->Index;
        // The run begins with the new node, which holds Destination's index until here: put after
        // B1 it becomes 2, and the former 2 becomes 3.
        for (PLazyNode run = Node; run; run = run->NextSibling) ++run->Index;
        break;
    }
    case amAddChildFirst: {
        parent = Destination;
        Node->Parent = parent;
        Node->PrevSibling = nullptr;
        Node->NextSibling = parent->FirstChild;
        if (parent->FirstChild) parent->FirstChild->PrevSibling = Node;
        else parent->LastChild = Node;
        parent->FirstChild = Node;
        uint32_t i = 0;
        for (PLazyNode run = Node; run; run = run->NextSibling) run->Index = i++;
        break;
    }
    case amAddChildLast: {
        parent = Destination;
        Node->Parent = parent;
        Node->NextSibling = nullptr;
        Node->PrevSibling = parent->LastChild;
        Node->Index = parent->LastChild ? parent->LastChild->Index + 1 : 0;
        if (parent->LastChild) parent->LastChild->NextSibling = Node;
        else parent->FirstChild = Node;
        parent->LastChild = Node;
        break;
    }
    default:
        return;
    }
    ++parent->ChildCount;
    parent->States.Include(vsHasChildren);
    Target->ShiftTotalCount(parent, Node->TotalCount, true);
    // The height goes into the parent only if the node would be shown there; a collapsed parent
    // keeps its own height and takes the children's when it is expanded.
    if (parent->States.Contains(vsExpanded) && Node->States.Contains(vsVisible)) {
        Target->ShiftTotalHeight(parent, Node->TotalHeight, true);
        // The visible count covers nodes shown anywhere in the tree, so the whole path above has
        // to be open before the branch adds to it.
        if (Target->GetFullyVisible(parent))
            Target->FVisibleCount +=
                Target->VisibleDescendantCount(Node) + (Target->GetEffectivelyVisible(Node) ? 1 : 0);
    }
    if (parent != Target->FRoot) {
        if (Target->GetEffectivelyVisible(Node)) parent->States.Exclude(vsAllChildrenHidden);
        else if (parent->ChildCount == 1) parent->States.Include(vsAllChildrenHidden);
    }
}

// Takes a node out of its parent's list and its totals out of the ancestors, without freeing it.
// The node's own Parent and sibling pointers stay as they were; FireFreeNode still uses Parent
// afterwards.
void TBaseLazyTree::UnlinkNode(PLazyNode Node, bool KeepFocus, bool ParentClearing, bool Reindex) {
    LTAssert(Node && Node != FRoot, QStringLiteral("Node must neither be nil nor the root node."));
    // The focus leaves while the node is still linked and complete, so the focus change works on
    // an intact tree.
    if (Node == FFocusedNode && !KeepFocus) {
        const PLazyNode old = FFocusedNode;
        const TColumnIndex oldColumn = FFocusedColumn;
        (void)old;
        MoveFocus(nullptr, false);
        FireFocusChanged(FFocusedNode, oldColumn);
    }
    if (Node == FRangeAnchor) ResetAnchor();
    PLazyNode parent = Node->Parent;
    if (parent != FRoot && !ParentClearing) {
        // Within an update only the need is noted. DetachAndFreeNode refreshes the flag once more
        // after unlinking, as the node still counts as a child here.
        if (FUpdateCount > 0) SwitchStates({tsUpdateHiddenChildrenNeeded}, {});
        else RefreshAllChildrenHidden(parent);
    }
    // Set by DeleteChildren, which has cut the sibling links and resets the parent's counts itself
    // after its loop; subtracting here as well would take everything off twice.
    if (Node->States.Contains(vsDeleting)) return;
    // These three are read before anything changes: losing its last child clears the parent's
    // vsExpanded below, and the height would then not be taken off.
    const bool parentExpanded = parent->States.Contains(vsExpanded);
    const bool nodeVisible = Node->States.Contains(vsVisible);
    const bool wasFullyVisible = GetFullyVisible(Node);
    Node->States.Exclude(vsChecking);
    --parent->ChildCount;
    if (parent->ChildCount == 0) {
        parent->States.Exclude(TLazyNodeStates{vsAllChildrenHidden, vsHasChildren});
        if (parent != FRoot) parent->States.Exclude(vsExpanded);
    }
    ShiftTotalCount(parent, -int64_t(Node->TotalCount), true);
    if (parentExpanded && nodeVisible) ShiftTotalHeight(parent, -int64_t(Node->TotalHeight), true);
    if (wasFullyVisible) {
        const int64_t drop = int64_t(VisibleDescendantCount(Node)) + (GetEffectivelyVisible(Node) ? 1 : 0);
        // The count is unsigned; stopping at 0 keeps a drop larger than the count from wrapping to
        // a huge number.
        FVisibleCount = uint32_t(std::max<int64_t>(0, int64_t(FVisibleCount) - drop));
    }
    if (Node->PrevSibling) Node->PrevSibling->NextSibling = Node->NextSibling;
    else parent->FirstChild = Node->NextSibling;
    if (Node->NextSibling) {
        Node->NextSibling->PrevSibling = Node->PrevSibling;
        if (Reindex) {
            // The next sibling takes over the node's index: with 2 gone from 0 to 4, the old 3 and
            // 4 become 2 and 3. Without Reindex a gap stays, which the caller has to have closed
            // later.
            uint32_t i = Node->Index;
            for (PLazyNode run = Node->NextSibling; run; run = run->NextSibling) run->Index = i++;
        }
    } else {
        parent->LastChild = Node->PrevSibling;
    }
}

// ---------------------------------------------------------------------------
// Counters and visibility bookkeeping
// ---------------------------------------------------------------------------

void TBaseLazyTree::ShiftTotalCount(PLazyNode Node, int64_t Value, bool Relative) {
    if (!Node) return;
    // An absolute value is turned into a difference first: setting 1 on a node whose total is 5
    // takes 4 off it and off each ancestor.
    if (!Relative) Value -= int64_t(Node->TotalCount);
    if (Value == 0) return;
    // Counts climb to the root regardless of visibility, unlike heights. The node must therefore
    // be linked, or the walk would not meet FRoot.
    for (PLazyNode run = Node;; run = run->Parent) {
        run->TotalCount = uint32_t(int64_t(run->TotalCount) + Value);
        if (run == FRoot) break;
    }
}

void TBaseLazyTree::ShiftTotalHeight(PLazyNode Node, int64_t Value, bool Relative) {
    if (!Node) return;
    if (!Relative) Value -= int64_t(Node->TotalHeight);
    if (Value != 0) {
        PLazyNode run = Node;
        for (;;) {
            run->TotalHeight = uint32_t(int64_t(run->TotalHeight) + Value);
            // The climb ends where the height no longer shows in the parent: at a hidden node, at
            // the root or below a collapsed parent. The node's own total is changed even then, so
            // it is right when the branch opens again.
            if (!run->States.Contains(vsVisible) || run == FRoot || !run->Parent ||
                !run->Parent->States.Contains(vsExpanded))
                break;
            run = run->Parent;
        }
    }
    UpdateScrollBars(false);
}

// Adds to what the nodes already hold, so each TotalCount in the branch has to be 1 beforehand; a
// second run on the same branch would count twice.
void TBaseLazyTree::RecountTotals(PLazyNode Node) {
    for (PLazyNode child = Node->FirstChild; child; child = child->NextSibling) {
        RecountTotals(child);
        Node->TotalCount += child->TotalCount;
    }
}

// Like RecountTotals this adds on top: each TotalHeight must start as the node's own height.
// Children are computed even under a collapsed parent, but not added to it.
void TBaseLazyTree::RecomputeTotalHeights(PLazyNode Node) {
    for (PLazyNode child = Node->FirstChild; child; child = child->NextSibling) {
        RecomputeTotalHeights(child);
        if (Node->States.Contains(vsExpanded) && child->States.Contains(vsVisible))
            Node->TotalHeight += child->TotalHeight;
    }
}

uint32_t TBaseLazyTree::VisibleDescendantCount(PLazyNode Node) const {
    if (!Node->States.Contains(vsExpanded)) return 0;
    uint32_t count = 0;
    for (PLazyNode child = Node->FirstChild; child; child = child->NextSibling) {
        // A hidden child takes its whole branch with it. A filtered child, by contrast, is not
        // counted itself while its visible descendants still are.
        if (!child->States.Contains(vsVisible)) continue;
        count += VisibleDescendantCount(child);
        if (GetEffectivelyVisible(child)) ++count;
    }
    return count;
}

void TBaseLazyTree::RefreshAllChildrenHidden(PLazyNode Node) {
    if (!Node) return;
    if (Node->ChildCount > 0) {
        bool anyShown = false;
        for (PLazyNode child = Node->FirstChild; child && !anyShown; child = child->NextSibling)
            anyShown = GetEffectivelyVisible(child);
        if (anyShown) Node->States.Exclude(vsAllChildrenHidden);
        else Node->States.Include(vsAllChildrenHidden);
    } else {
        // The flag speaks of children: a node without any has none hidden.
        Node->States.Exclude(vsAllChildrenHidden);
    }
}

void TBaseLazyTree::RefreshAllChildrenHiddenAll() {
    for (PLazyNode run = GetFirstNoInit(false); run; run = GetNextNoInit(run, false)) RefreshAllChildrenHidden(run);
}

bool TBaseLazyTree::IsLeadingVisibleChild(PLazyNode Parent, PLazyNode Node) const {
    return GetFirstVisibleChildNoInit(Parent) == Node;
}

bool TBaseLazyTree::IsTrailingVisibleChild(PLazyNode Parent, PLazyNode Node) const {
    return GetLastVisibleChildNoInit(Parent) == Node;
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

void TBaseLazyTree::DeleteNode(PLazyNode Node) { DetachAndFreeNode(Node, true, false); }

// Frees a node with its subtree in a fixed order: events and selection while it is still linked,
// then its children, then unlinking, then the block. ParentClearing is set by DeleteChildren,
// which does the parent's share of the work itself.
void TBaseLazyTree::DetachAndFreeNode(PLazyNode Node, bool Reindex, bool ParentClearing) {
    if (!Node || Node == FRoot || IsReadOnly()) return;
    LTAssert(!FStates.Contains(tsIterating),
             QStringLiteral("Deleting nodes during tree iteration leads to invalid pointers."));
    // Kept aside because Node is freed before the parent is needed again.
    PLazyNode parent = Node->Parent;
    // An edit in the subtree going away is cancelled, not stored into it.
    if (FStates.Contains(tsEditing) && FFocusedNode && (FFocusedNode == Node || HasAsParent(FFocusedNode, Node)))
        DropEdit();
    if (!ParentClearing) RequestStructureChange(parent == FRoot ? nullptr : parent, crChildDeleted);
    // Compared at the end: the scroll bar update may shift the view, and then repainting from the
    // parent down is not enough.
    const int oldX = FOffsetX, oldY = FOffsetY;
    if (!Node->States.Contains(vsSelected)) {
        InvalidateToBottom(parent);
    } else if (FUpdateCount > 0) {
        DetachFromSelection(Node);
    } else {
        // The state is borrowed for this one removal and given back only if it was not set before,
        // on the error path too.
        const bool wasSynch = FStates.Contains(tsSynchMode);
        SwitchStates({tsSynchMode}, {});
        try {
            RemoveFromSelection(Node);
        } catch (...) {
            if (!wasSynch) SwitchStates({}, {tsSynchMode});
            throw;
        }
        if (!wasSynch) SwitchStates({}, {tsSynchMode});
        InvalidateToBottom(parent);
    }
    if (FStates.Contains(tsHint)) {
        CancelNodeHint();
        SwitchStates({}, {tsHint});
    }
    if (!ParentClearing) StopCacheValidation();
    // Children go before their parent is unlinked, so the parent chain above each of them is still
    // whole while it is removed.
    DeleteChildren(Node, false);
    UnlinkNode(Node, false, false, Reindex);
    FireFreeNode(Node);
    if (!ParentClearing) {
        RefreshAllChildrenHidden(parent);
        InvalidatePositionCache();
        if (FUpdateCount == 0) {
            StartCacheValidation();
            UpdateScrollBars(true);
            if (oldX != FOffsetX || oldY != FOffsetY) InvalidateTree();
        }
    }
}

// Deletes all children from last to first. They are marked so that the per-node steps leave this
// parent's totals alone, and the totals are then set in one go. ResetHasChildren decides whether
// the node may still claim to have children.
void TBaseLazyTree::DeleteChildren(PLazyNode Node, bool ResetHasChildren) {
    if (!Node || Node->ChildCount == 0 || IsReadOnly()) {
        if (Node && ResetHasChildren) Node->States.Exclude(vsHasChildren);
        return;
    }
    LTAssert(!FStates.Contains(tsIterating),
             QStringLiteral("Deleting nodes during tree iteration leads to invalid pointers."));
    {
        TCountGuard update(FUpdateCount);
        StopCacheValidation();
        // Decided before the loop, as the expanded flag is cleared afterwards and the visible
        // count depends on it.
        const bool wasShown = Node == FRoot || (GetFullyVisible(Node) && Node->States.Contains(vsExpanded));
        PLazyNode run = Node->LastChild;
        while (run) {
            // The previous sibling is fetched first, since run is freed by the call below.
            PLazyNode prev = run->PrevSibling;
            // Each level takes off its direct children only; deeper ones are taken off by the
            // nested call that DetachAndFreeNode makes for each child.
            if (wasShown && GetEffectivelyVisible(run) && FVisibleCount > 0) --FVisibleCount;
            run->States.Include(vsDeleting);
            // Cuts the link to the node about to go, so nobody walking the remaining siblings
            // steps into freed memory.
            if (prev) prev->NextSibling = nullptr;
            DetachAndFreeNode(run, false, true);
            run = prev;
        }
        if (ResetHasChildren) Node->States.Exclude(vsHasChildren);
        // Cleared only after the loop: the nested calls test whether the path above them is
        // expanded to keep the visible count right.
        if (Node != FRoot) Node->States.Exclude(vsExpanded);
        Node->ChildCount = 0;
        if (Node == FRoot || Node->States.Contains(vsDeleting)) {
            // The root falls back to FDefaultNodeHeight and a node being deleted to its own
            // height, both without telling ancestors: the root has none, and the parent of a
            // deleted node resets its own totals.
            const uint32_t own = Node == FRoot ? 0u : Node->NodeHeight;
            Node->TotalHeight = own + FDefaultNodeHeight;
            if (Node != FRoot) Node->TotalHeight = own;
            Node->TotalCount = 1;
        } else {
            // Given as absolute values, so the difference travels up: a node of 18 with a total of
            // 90 takes 72 off the expanded, visible ancestors. A filtered node keeps 0.
            ShiftTotalHeight(Node, GetEffectivelyFiltered(Node) ? 0 : Node->NodeHeight, false);
            ShiftTotalCount(Node, 1, false);
        }
        Node->FirstChild = nullptr;
        Node->LastChild = nullptr;
    }
    InvalidatePositionCache();
    // The guard's block has ended, so this is the caller's own update state. Only the outermost
    // call outside an update compacts the selection and repaints.
    if (FUpdateCount == 0) {
        const int n = CompactSelection(FSelection.size(), FSelection);
        if (n != -1) FSelection.resize(n);
        StartCacheValidation();
        UpdateScrollBars(true);
        InvalidateToBottom(Node);
        if (FStates.Contains(tsChangePending)) {
            FireChange(FLastChangedNode);
            EnsureNodeSelected();
        }
    }
    RequestStructureChange(Node, crChildDeleted);
}

void TBaseLazyTree::DeleteSelectedNodes() {
    if (FSelectionCount == 0 || IsReadOnly()) return;
    BeginUpdate();
    try {
        const TNodeArray nodes = GetSortedSelection(true);
        // From last to first, reindexing only when the next deletion lies in another parent. With
        // children 1 and 3 of five selected, 3 goes and leaves a gap, then removing 1 renumbers
        // all behind it: the old 2 and 4 become 1 and 2.
        for (int i = int(nodes.size()) - 1; i >= 1; --i)
            DetachAndFreeNode(nodes[i], nodes[i]->Parent != nodes[i - 1]->Parent, false);
        if (!nodes.isEmpty()) DetachAndFreeNode(nodes[0], true, false);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TBaseLazyTree::Clear() {
    // A read-only or empty tree is left alone, except on destruction, when the clean-up below has
    // to run in any case.
    if (!((FRoot->ChildCount > 0 && !IsReadOnly()) || FDestroying)) return;
    BeginUpdate();
    try {
        StopCacheValidation();
        CancelEditNode();
        if (FStates.ContainsAny({tsCopyPending, tsCutPending})) {
            EmptyClipboard();
            SwitchStates({}, {tsCopyPending, tsCutPending});
        }
        // The selection and the remembered nodes go first, so that the mass deletion neither takes
        // nodes out of the selection one by one nor moves the focus with its events.
        ClearSelection();
        FFocusedNode = nullptr;
        FLastSelected = nullptr;
        FCurrentHotNode = nullptr;
        FDropTargetNode = nullptr;
        FLastChangedNode = nullptr;
        FRangeAnchor = nullptr;
        FCheckNode = nullptr;
        FLastVCLDragTarget = nullptr;
        FLastSearchNode = nullptr;
        DeleteChildren(FRoot, true);
        FOffsetX = 0;
        FOffsetY = 0;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Drops every pointer this method knows to a node about to be freed, along with the states that
// depend on it. A new member that remembers a node needs its line here and in Clear.
void TBaseLazyTree::ForgetNode(PLazyNode Node) {
    if (FTopMemoNode == Node) FTopMemoNode = nullptr;
    // The edited, hinted and height-tracked node end their state with it.
    if (FStates.Contains(tsEditing) && FFocusedNode == Node) DropEdit();
    if (FHintData.Node == Node) {
        CancelNodeHint();
        FLastHintRect = TRect();
        SwitchStates({}, {tsHint});
    }
    if (FHeightTrackNode == Node) SwitchStates({}, {tsNodeHeightTracking, tsNodeHeightTrackPending});
    // Must stay behind the edit check above, which recognizes the edited node by the focus.
    if (FFocusedNode == Node) FFocusedNode = nullptr;
    if (FLastSelected == Node) FLastSelected = nullptr;
    if (FCurrentHotNode == Node) FCurrentHotNode = nullptr;
    if (FDropTargetNode == Node) FDropTargetNode = nullptr;
    if (FRangeAnchor == Node) FRangeAnchor = nullptr;
    if (FCheckNode == Node) {
        FCheckNode = nullptr;
        SwitchStates({}, {tsMouseCheckPending, tsKeyCheckPending});
    }
    if (FLastVCLDragTarget == Node) FLastVCLDragTarget = nullptr;
    if (FLastSearchNode == Node) {
        FLastSearchNode = nullptr;
        ResetIncrementalSearch();
    }
    // Cleared after the states that belong to it, since their check compares this same pointer.
    if (FHeightTrackNode == Node) FHeightTrackNode = nullptr;
    if (FLastChangedNode == Node) FLastChangedNode = nullptr;
    if (FLastStructureChangeNode == Node) FLastStructureChangeNode = nullptr;
    // The selection to come passes to the parent, or to nothing for a top-level node. Parent is
    // still readable here because unlinking leaves it in place.
    if (FNextNodeToSelect == Node) FNextNodeToSelect = Node->Parent == FRoot ? nullptr : Node->Parent;
}

void TBaseLazyTree::FireFreeNode(PLazyNode Node) {
    // Comes before the event, so a handler asking the tree for its focused or hot node no longer
    // gets the one being freed.
    ForgetNode(Node);
    try {
        // Nodes that were neither initialized nor had their data touched are freed silently: the
        // user never saw them and has nothing to release.
        if (OnFreeNode && Node->States.ContainsAny({vsInitialized, vsOnFreeNodeCallRequired})) OnFreeNode(this, Node);
    } catch (...) {
        // A throwing handler must not leak the node: record, shared reference and block are
        // released as on the normal way, then the exception goes on.
        DestroyNodeRecord(Node);
        if (Node->States.Contains(vsReleaseCallOnUserDataRequired)) {
            std::shared_ptr<void>* ref = nullptr;
            std::memcpy(&ref, UserDataOf(Node), sizeof(ref));
            delete ref;
        }
        std::free(Node);
        throw;
    }
    // The record and the shared reference live in the user area of the block, so both are ended
    // before the block itself is freed.
    DestroyNodeRecord(Node);
    if (Node->States.Contains(vsReleaseCallOnUserDataRequired)) {
        std::shared_ptr<void>* ref = nullptr;
        std::memcpy(&ref, UserDataOf(Node), sizeof(ref));
        delete ref;
    }
    std::free(Node);
    if (FUpdateCount == 0) EnsureNodeSelected();
}

// ---------------------------------------------------------------------------
// Levels and positions
// ---------------------------------------------------------------------------

uint32_t TBaseLazyTree::GetNodeLevel(PLazyNode Node) const {
    uint32_t level = 0;
    if (!Node || Node == FRoot) return 0;
    for (PLazyNode run = Node->Parent; run != FRoot; run = run->Parent) ++level;
    return level;
}

// Walks back over previous siblings, adding whole branches, and up through parents, adding one
// each. For the first child of B, behind a sibling A with two children: up to B adds 1, A adds 3,
// which gives 4.
uint32_t TBaseLazyTree::AbsoluteIndex(PLazyNode Node) {
    uint32_t result = 0;
    if (!Node || Node == FRoot) return 0;
    while (Node && Node != FRoot) {
        // Initialized on the way because initialization can create children and so change the
        // counts being added.
        if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
        if (Node->PrevSibling) {
            Node = Node->PrevSibling;
            result += Node->TotalCount;
        } else {
            Node = Node->Parent;
            if (Node != FRoot) ++result;
        }
    }
    return result;
}

uint32_t TBaseLazyTree::TotalCount() {
    BeginUpdate();
    try {
        // Asks for every node in the tree, so the count is exact but can raise the init events of
        // the whole tree; a large lazy tree loses its laziness here.
        ValidateNode(FRoot, true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return FRoot->TotalCount - 1;
}

// ---------------------------------------------------------------------------
// Lazy initialization
// ---------------------------------------------------------------------------

void TBaseLazyTree::FireInitNode(PLazyNode ParentNode, PLazyNode Node, TLazyNodeInitStates& InitialStates) {
    if (OnInitNode) OnInitNode(this, ParentNode, Node, InitialStates);
}

bool TBaseLazyTree::FireInitChildren(PLazyNode Node, uint32_t& ChildCount) {
    if (!OnInitChildren) return false;
    OnInitChildren(this, Node, ChildCount);
    return true;
}

void TBaseLazyTree::InitializeNode(PLazyNode Node) {
    // The worker reads node states: a build it has of this tree is stopped
    // for the initialization and queued again after it.
    const bool held = CacheBuildPending() && !FSliceBuild.Running;
    if (held) StopCacheValidation();
    // Requeues from a destructor so that it also happens when the init event throws. Inside an
    // update or during destruction nothing is queued.
    struct TRequeue {
        TBaseLazyTree* Tree;
        bool Held;
        ~TRequeue() {
            if (Held && Tree->FUpdateCount == 0 && !Tree->IsDestroying()) {
                Tree->InvalidatePositionCache();
                Tree->StartCacheValidation();
            }
        }
    } requeue{this, held};
    InitializeNodeNow(Node);
}

void TBaseLazyTree::InitializeNodeNow(PLazyNode Node) {
    TLazyNodeInitStates initStates;
    Node->States.Include(vsInitializing);
    const bool reInit = Node->States.Contains(vsInitialized);
    const bool wasFiltered = Node->States.Contains(vsFiltered);
    if (reInit) initStates.Include(ivsReInit);
    // Set before the event, so that a handler reading properties such as GetVisible on this node
    // does not start its initialization again.
    Node->States.Include(vsInitialized);
    try {
        // Top-level nodes report a null parent, as the hidden root is not shown to users.
        FireInitNode(Node->Parent == FRoot ? nullptr : Node->Parent, Node, initStates);
    } catch (...) {
        // Only the in-progress mark is taken back: after a failing handler the node still counts
        // as initialized and is not asked again by itself.
        Node->States.Exclude(vsInitializing);
        throw;
    }
    try {
        if (initStates.Contains(ivsDisabled)) Node->States.Include(vsDisabled);
        if (initStates.Contains(ivsHasChildren)) Node->States.Include(vsHasChildren);
        if (initStates.Contains(ivsSelected)) {
            FSingletonNodeArray[0] = Node;
            MergeIntoSelection(FSingletonNodeArray, 1, false);
        }
        if (initStates.Contains(ivsMultiline)) Node->States.Include(vsMultiline);
        if (initStates.Contains(ivsFiltered)) {
            Node->States.Include(vsFiltered);
            // A node that was filtered before a repeated initialization has already given up its
            // height and its place in the visible count; doing it again would take both off twice.
            if (!FOptions->PaintOptions().Contains(toShowFilteredNodes) && !(reInit && wasFiltered)) {
                ShiftTotalHeight(Node, -int64_t(Node->NodeHeight), true);
                if (GetFullyVisible(Node) && FVisibleCount > 0) --FVisibleCount;
                if (FUpdateCount == 0) UpdateScrollBars(true);
            }
        }
        // Acts only on a difference. Asked to be expanded, a collapsed node is toggled; an
        // expanded node whose handler did not ask for it is not collapsed, it just gets its
        // children asked for.
        if (Node->States.Contains(vsExpanded) != initStates.Contains(ivsExpanded)) {
            if (initStates.Contains(ivsExpanded)) ToggleNode(Node);
            else if (Node->States.Contains(vsHasChildren)) InitializeChildren(Node);
        }
    } catch (...) {
        Node->States.Exclude(vsInitializing);
        throw;
    }
    Node->States.Exclude(vsInitializing);
}

void TBaseLazyTree::InitializeChildren(PLazyNode Node) {
    if (!Node || Node == FRoot || !Node->States.Contains(vsHasChildren)) return;
    // The handler starts from the present number, so one that leaves it alone changes nothing.
    uint32_t count = Node->ChildCount;
    if (FireInitChildren(Node, count)) {
        SetChildCount(Node, count);
        // SetChildCount keeps the flag for 0 children; without clearing it here the node would be
        // asked for children again and again.
        if (count == 0) Node->States.Exclude(vsHasChildren);
    }
}

void TBaseLazyTree::ValidateNode(PLazyNode Node, bool Recursive) {
    if (!Node) Node = FRoot;
    else if (Node != FRoot && !Node->States.Contains(vsInitialized)) InitializeNode(Node);
    if (Recursive) {
        // Children are requested only where some are promised and none exist, so branches already
        // filled are not asked a second time.
        if (Node->States.Contains(vsHasChildren) && Node->ChildCount == 0) InitializeChildren(Node);
        for (PLazyNode child = Node->FirstChild; child; child = child->NextSibling) ValidateNode(child, true);
    }
}

// Unlike ValidateNode this does not initialize Node itself, only its children, and with Recursive
// those at all levels below.
void TBaseLazyTree::ValidateChildren(PLazyNode Node, bool Recursive) {
    if (!Node) Node = FRoot;
    if (Node->States.Contains(vsHasChildren) && Node->ChildCount == 0) InitializeChildren(Node);
    for (PLazyNode child = Node->FirstChild; child; child = child->NextSibling) {
        if (!child->States.Contains(vsInitialized)) InitializeNode(child);
        if (Recursive) ValidateChildren(child, true);
    }
}

void TBaseLazyTree::InitRecursive(PLazyNode Node, uint32_t Levels, bool VisibleOnly) {
    if (!Node) Node = FRoot;
    if (Node != FRoot && !Node->States.Contains(vsInitialized)) InitializeNode(Node);
    // Levels 0 means the node alone, 1 its direct children too. Children are not requested here:
    // the walk only reaches those that exist, for instance because initialization expanded the
    // node.
    if (Levels == 0 || (VisibleOnly && !Node->States.Contains(vsExpanded))) return;
    for (PLazyNode child = Node->FirstChild; child; child = child->NextSibling)
        InitRecursive(child, Levels - 1, VisibleOnly);
}

void TBaseLazyTree::ReinitNode(PLazyNode Node, bool Recursive) {
    if (Node && Node != FRoot) {
        // With the measured flag gone, a tree with variable heights measures the node anew when
        // its height is next needed.
        Node->States.Exclude(TLazyNodeStates{vsChecking, vsCutOrCopy, vsDeleting, vsHeightMeasured});
        // A node never initialized is skipped; its first initialization comes when it is needed
        // and would be no repetition.
        if (Node->States.Contains(vsInitialized)) InitializeNode(Node);
    }
    if (Recursive) ReinitChildren(Node, true);
}

void TBaseLazyTree::ReinitChildren(PLazyNode Node, bool Recursive) {
    if (!Node) Node = FRoot;
    InitializeChildren(Node);
    for (PLazyNode child = Node->FirstChild; child;) {
        // Taken before the call, as the event handlers it raises may change the child's place in
        // the list.
        PLazyNode next = child->NextSibling;
        ReinitNode(child, Recursive);
        child = next;
    }
}

void TBaseLazyTree::ResetNode(PLazyNode Node) {
    CancelEditNode();
    if (!Node || Node == FRoot) {
        Clear();
        return;
    }
    // Raised while children and states are still there, so the handler can look at what is about
    // to be lost.
    if (OnResetNode) OnResetNode(this, Node);
    DeleteChildren(Node, false);
    // With these flags gone the node is like new: the next access initializes it and asks for its
    // children again. Its user data and its selection are kept.
    Node->States.Exclude(TLazyNodeStates{vsInitialized, vsChecking, vsCutOrCopy, vsDeleting, vsExpanded,
                                         vsHasChildren, vsHeightMeasured});
    InvalidateNode(Node);
}

// ---------------------------------------------------------------------------
// Node properties
// ---------------------------------------------------------------------------

bool TBaseLazyTree::GetChildrenInitialized(PLazyNode Node) const {
    if (!Node) Node = FRoot;
    // False only while children are promised but not created; a node without children counts as
    // done.
    return !(Node->States.Contains(vsHasChildren) && Node->ChildCount == 0);
}

bool TBaseLazyTree::GetDisabled(PLazyNode Node) const { return Node && Node->States.Contains(vsDisabled); }

void TBaseLazyTree::SetDisabled(PLazyNode Node, bool Value) {
    if (!Node || Node->States.Contains(vsDisabled) == Value) return;
    if (Value) Node->States.Include(vsDisabled);
    else Node->States.Exclude(vsDisabled);
    if (FUpdateCount == 0) InvalidateNode(Node);
}

bool TBaseLazyTree::GetMultiline(PLazyNode Node) const {
    return Node && Node != FRoot && Node->States.Contains(vsMultiline);
}

void TBaseLazyTree::SetMultiline(PLazyNode Node, bool Value) {
    if (!Node || Node == FRoot || Node->States.Contains(vsMultiline) == Value) return;
    if (Value) Node->States.Include(vsMultiline);
    else Node->States.Exclude(vsMultiline);
    if (FUpdateCount == 0) InvalidateNode(Node);
}

bool TBaseLazyTree::GetExpanded(PLazyNode Node) const { return Node && Node->States.Contains(vsExpanded); }

void TBaseLazyTree::SetExpanded(PLazyNode Node, bool Value) {
    if (!Node || Node == FRoot) return;
    if (Node->States.Contains(vsExpanded) != Value) ToggleNode(Node);
}

bool TBaseLazyTree::GetHasChildren(PLazyNode Node) const {
    if (!Node) Node = FRoot;
    return Node->States.Contains(vsHasChildren);
}

void TBaseLazyTree::SetHasChildren(PLazyNode Node, bool Value) {
    if (!Node || IsReadOnly()) return;
    if (Value) {
        Node->States.Include(vsHasChildren);
    } else {
        Node->States.Exclude(vsHasChildren);
        // Taking the flag away also deletes the children there are, so the flag and the list do
        // not contradict each other.
        DeleteChildren(Node, false);
    }
}

PLazyNode TBaseLazyTree::GetNodeParent(PLazyNode Node) const {
    if (!Node || Node == FRoot || Node->Parent == FRoot) return nullptr;
    return Node->Parent;
}

void TBaseLazyTree::SetNodeParent(PLazyNode Node, PLazyNode Value) {
    // A null parent is ignored here and does not stand for the root; otherwise the node becomes
    // the last child of the new parent.
    if (Node && Value && Value != Node->Parent) MoveTo(Node, Value, amAddChildLast, false);
}

bool TBaseLazyTree::GetSelected(PLazyNode Node) const { return Node && Node->States.Contains(vsSelected); }

uint8_t TBaseLazyTree::GetVerticalAlignment(PLazyNode Node) const { return Node ? Node->Align : 50; }

void TBaseLazyTree::SetVerticalAlignment(PLazyNode Node, uint8_t Value) {
    if (!Node) return;
    // The alignment runs from 0 to 100 and larger values are cut, so 130 is stored as 100.
    if (Value > 100) Value = 100;
    if (Node->Align == Value) return;
    Node->Align = Value;
    if (GetFullyVisible(Node) && !GetEffectivelyFiltered(Node)) InvalidateNode(Node);
}

bool TBaseLazyTree::GetEffectivelyFiltered(PLazyNode Node) const {
    // Filtering has an effect only while filtered nodes are not shown; with toShowFilteredNodes
    // set, such nodes count and take room as usual.
    return Node && Node->States.Contains(vsFiltered) && !FOptions->PaintOptions().Contains(toShowFilteredNodes);
}

bool TBaseLazyTree::GetEffectivelyVisible(PLazyNode Node) const {
    return Node->States.Contains(vsVisible) && !GetEffectivelyFiltered(Node);
}

bool TBaseLazyTree::GetVisible(PLazyNode Node) {
    if (!Node) Node = FRoot;
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    return Node->States.Contains(vsVisible);
}

// Looks at the ancestors only: each must be both expanded and visible. Whether the node itself is
// visible is left to GetFullyVisible.
bool TBaseLazyTree::GetVisiblePath(PLazyNode Node) const {
    LTAssert(Node && Node != FRoot, QStringLiteral("Invalid parameters."));
    for (PLazyNode run = Node->Parent; run != FRoot; run = run->Parent)
        if (!run->States.ContainsAll({vsExpanded, vsVisible})) return false;
    return true;
}

bool TBaseLazyTree::GetFullyVisible(PLazyNode Node) const {
    LTAssert(Node != nullptr, QStringLiteral("Invalid parameter."));
    // The root has no path above it and would trip the assertion in GetVisiblePath, so it is
    // answered here.
    if (Node == FRoot) return Node->States.Contains(vsVisible);
    return Node->States.Contains(vsVisible) && GetVisiblePath(Node);
}

void TBaseLazyTree::SetVisible(PLazyNode Node, bool Value) {
    LTAssert(Node && Node != FRoot, QStringLiteral("Invalid parameter."));
    if (Node->States.Contains(vsVisible) == Value) return;
    StopCacheValidation();
    const uint32_t oldCount = FVisibleCount;
    PLazyNode parent = Node->Parent;
    if (Value) {
        Node->States.Include(vsVisible);
        // The whole branch height goes to the parent at once. It is up to date, because a hidden
        // node's own total still follows changes below it.
        if (parent->States.Contains(vsExpanded)) ShiftTotalHeight(parent, Node->TotalHeight, true);
        if (GetVisiblePath(Node))
            FVisibleCount += VisibleDescendantCount(Node) + (GetEffectivelyVisible(Node) ? 1 : 0);
        if (!GetEffectivelyFiltered(Node)) parent->States.Exclude(vsAllChildrenHidden);
    } else {
        if (parent->States.Contains(vsExpanded)) ShiftTotalHeight(parent, -int64_t(Node->TotalHeight), true);
        if (GetVisiblePath(Node)) {
            // Counted before the flag is cleared, since the test for the node itself reads it. An
            // expanded node with two visible leaves takes 3 off.
            const int64_t drop = int64_t(VisibleDescendantCount(Node)) + (GetEffectivelyVisible(Node) ? 1 : 0);
            FVisibleCount = uint32_t(std::max<int64_t>(0, int64_t(FVisibleCount) - drop));
        }
        Node->States.Exclude(vsVisible);
        if (FUpdateCount > 0) SwitchStates({tsUpdateHiddenChildrenNeeded}, {});
        else RefreshAllChildrenHidden(parent);
    }
    InvalidatePositionCache();
    // An unchanged count means nothing on screen moved, as in a collapsed branch, so the repaint
    // is spared.
    if (FVisibleCount != oldCount && FUpdateCount == 0) {
        StartCacheValidation();
        UpdateScrollBars(true);
        InvalidateTree();
    }
}

void TBaseLazyTree::SetFullyVisible(PLazyNode Node, bool Value) {
    LTAssert(Node && Node != FRoot, QStringLiteral("Invalid parameter"));
    SetVisible(Node, Value);
    if (!Value) return;
    // Opens the way upwards: each ancestor is expanded and made visible as well, so this can
    // change much more than the node itself. Passing false hides just the node.
    for (PLazyNode run = Node->Parent; run != FRoot; run = run->Parent) {
        if (!run->States.Contains(vsExpanded)) ToggleNode(run);
        if (!run->States.Contains(vsVisible)) SetVisible(run, true);
    }
}

void TBaseLazyTree::SetVisiblePath(PLazyNode Node, bool Value) {
    LTAssert(Node && Node != FRoot, QStringLiteral("Invalid parameter."));
    // False does nothing: the path is not collapsed again. Unlike SetFullyVisible, hidden
    // ancestors stay hidden.
    if (!Value) return;
    for (PLazyNode run = Node->Parent; run != FRoot; run = run->Parent)
        if (!run->States.Contains(vsExpanded)) ToggleNode(run);
}

bool TBaseLazyTree::GetFiltered(PLazyNode Node) const { return Node && Node->States.Contains(vsFiltered); }

void TBaseLazyTree::SetFiltered(PLazyNode Node, bool Value) {
    LTAssert(Node && Node != FRoot, QStringLiteral("Invalid parameter."));
    // Comes before the comparison, because the init event may itself set or leave out the filter.
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    if (Node->States.Contains(vsFiltered) == Value) return;
    StopCacheValidation();
    const uint32_t oldCount = FVisibleCount;
    const bool showFiltered = FOptions->PaintOptions().Contains(toShowFilteredNodes);
    if (Value) {
        Node->States.Include(vsFiltered);
        if (!showFiltered) {
            // During its own initialization a node without children has no height but its own, so
            // the total is set to 0 outright instead of being reduced.
            if (Node->States.Contains(vsInitializing) && !Node->States.Contains(vsHasChildren))
                ShiftTotalHeight(Node, 0, false);
            else
                ShiftTotalHeight(Node, -int64_t(GetNodeHeight(Node)), true);
            // Only the node's own row goes; its visible children stay on screen and keep counting,
            // which is why just 1 is taken off here.
            if (GetFullyVisible(Node) && FVisibleCount > 0) --FVisibleCount;
            if (FUpdateCount > 0) SwitchStates({tsUpdateHiddenChildrenNeeded}, {});
            else RefreshAllChildrenHidden(Node->Parent);
        }
    } else {
        Node->States.Exclude(vsFiltered);
        if (!showFiltered) {
            ShiftTotalHeight(Node, GetNodeHeight(Node), true);
            if (GetFullyVisible(Node)) ++FVisibleCount;
        }
        // Giving the node back its row means the parent has at least one child to show again.
        if (Node->States.Contains(vsVisible)) Node->Parent->States.Exclude(vsAllChildrenHidden);
    }
    InvalidatePositionCache();
    if (FVisibleCount != oldCount && FUpdateCount == 0) {
        StartCacheValidation();
        UpdateScrollBars(true);
        InvalidateTree();
    }
}

uint32_t TBaseLazyTree::GetNodeHeight(PLazyNode Node) {
    if (!Node || Node == FRoot) return 0;
    // With variable heights the first request initializes and measures the node, raising events; a
    // node being deleted answers with its stored height, so no events are raised for it.
    if (FOptions->MiscOptions().Contains(toVariableNodeHeight) && !Node->States.Contains(vsDeleting)) {
        if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
        if (!Node->States.Contains(vsHeightMeasured)) MeasureItemHeight(Node);
    }
    return Node->NodeHeight;
}

void TBaseLazyTree::SetNodeHeight(PLazyNode Node, uint32_t Value) {
    if (!Node || Node == FRoot || IsReadOnly()) return;
    // Heights are stored in 16 bits; the mask keeps the comparison below in line with what would
    // be stored.
    Value &= 0xFFFF;
    if (Node->NodeHeight == Value) return;
    // The worker reads heights: it lets go of this tree first.
    StopCacheValidation();
    const int64_t diff = int64_t(Value) - int64_t(Node->NodeHeight);
    Node->NodeHeight = uint16_t(Value);
    // A filtered node holds no height in the totals. The new value is only stored, and SetFiltered
    // adds it when the filter is lifted.
    if (GetEffectivelyFiltered(Node)) return;
    ShiftTotalHeight(Node, diff, true);
    PlaceEditor();
    InvalidatePositionCache();
    // During validation, painting or sizing the totals are updated but no repaint is asked for, so
    // that those steps do not set themselves off again.
    if (!FStates.ContainsAny({tsValidating, tsPainting, tsSizing}) && GetFullyVisible(Node) && FUpdateCount == 0) {
        StartCacheValidation();
        InvalidateToBottom(Node);
        UpdateScrollBars(true);
    }
}

// Computes the centre line of a node's images and the top of its button. The image decides first,
// then the state image, then the button, so what is drawn lines up on one line.
TBaseLazyTree::TNodeVerticalPosition TBaseLazyTree::VerticalPosition(PLazyNode Node, int NodeHeight,
                                                                     int NormalImageHeight, int StateImageHeight,
                                                                     int ButtonHeight) const {
    const int align = Node ? Node->Align : 50;
    const int B = ButtonHeight;
    int vAlign;
    switch (FNodeAlignment) {
    case naFromBottom:
        // Here and in the case below Align is a plain distance in pixels from the node's edge, not
        // a percentage.
        vAlign = NodeHeight - align;
        break;
    case naFromTop:
        vAlign = align;
        break;
    default:
        // Align as a percentage shares out the free room, and half the image is added to reach its
        // middle: height 30, image 16 and align 50 give 7 + 8 = 15.
        if (NormalImageHeight > 0)
            vAlign = MulDiv(NodeHeight - NormalImageHeight, align, 100) + NormalImageHeight / 2;
        else if (StateImageHeight > 0)
            vAlign = MulDiv(NodeHeight - StateImageHeight, align, 100) + StateImageHeight / 2;
        else if (FOptions->PaintOptions().Contains(toShowButtons))
            vAlign = MulDiv(NodeHeight - B, align, 100) + B / 2;
        else
            vAlign = MulDiv(NodeHeight, align, 100);
        break;
    }
    return {vAlign, vAlign - B / 2 - (B % 2)};
}

// ---------------------------------------------------------------------------
// Tree classes
// ---------------------------------------------------------------------------

TLazyDrawTree::TLazyDrawTree(TComponent* AOwner) : TCustomLazyDrawTree(AOwner) { FOptions = TLazyDrawTree::MakeOptions(); }

// The constructor calls this by class name and replaces the options the base constructor made, so
// a further tree class with its own options has to do the same in its constructor.
std::unique_ptr<TCustomLazyTreeOptions> TLazyDrawTree::MakeOptions() {
    return std::make_unique<TLazyTreeOptions>(this);
}
