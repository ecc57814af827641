/*
 * Exercises the tree's node storage: creating, inserting, counting, hiding, deleting and
 * reinitializing nodes, the user data kept with each node, and the sorted selection array. The
 * tests act through the tree's methods and then read node fields directly, comparing links, Index,
 * TotalCount and TotalHeight with exact numbers. The hidden root counts itself as one node and
 * adds its own height of 18, so its totals exceed those of the nodes made. Nodes are initialized
 * lazily, so a test that counts events depends on which calls initialize; the NoInit walkers do
 * not.
 */
#include "TreeKit.h"
#include "platform/core/Allocator.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

TEST_F(TreeTest, ANewTopLevelNodeHasTheDefaultsOfAFreshNode) {
    auto* t = NewTree();
    PLazyNode n = t->AddChild(nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Index, 0u);
    EXPECT_EQ(n->Parent, t->RootNode());
    EXPECT_EQ(n->NodeHeight, 18);
    EXPECT_EQ(n->Align, 50);
    // Adding a node does not initialize it, so vsInitialized is missing here.
    EXPECT_EQ(n->States, TLazyNodeStates{vsVisible});
    EXPECT_EQ(n->CheckType, ctNone);
    EXPECT_EQ(n->CheckState, csUncheckedNormal);
    EXPECT_EQ(n->TotalCount, 1u);
    PLazyNode child = t->AddChild(n);
    PLazyNode grandchild = t->AddChild(child);
    EXPECT_EQ(t->GetNodeLevel(n), 0u);
    EXPECT_EQ(t->GetNodeLevel(child), 1u);
    EXPECT_EQ(t->GetNodeLevel(grandchild), 2u);
    // No node, the hidden root and a top-level node all give level 0, so the level alone does not
    // tell them apart.
    EXPECT_EQ(t->GetNodeLevel(nullptr), 0u);
    EXPECT_EQ(t->GetNodeLevel(t->RootNode()), 0u);
    // The root counts every node below it, the node itself included.
    EXPECT_EQ(t->RootNode()->TotalCount, 4u);
    EXPECT_EQ(t->RootNode()->States, (TLazyNodeStates{vsInitialized, vsExpanded, vsHasChildren, vsVisible}));
    // Without a handler the user data area holds a whole pointer.
    EXPECT_EQ(t->NodeDataSize(), int(sizeof(void*)));
    // The owner is found from the node alone, even two levels down.
    EXPECT_EQ(TBaseLazyTree::OwnerTreeOf(grandchild), t);
}

TEST_F(TreeTest, DeletingTheMiddleSiblingRenumbersTheRest) {
    auto* t = NewTree();
    PLazyNode a = t->AddChild(nullptr), b = t->AddChild(nullptr), c = t->AddChild(nullptr);
    (void)b;
    t->DeleteNode(b);
    EXPECT_EQ(a->Index, 0u);
    // The sibling after the deleted node moves from index 2 to 1.
    EXPECT_EQ(c->Index, 1u);
    EXPECT_EQ(a->NextSibling, c);
    EXPECT_EQ(c->PrevSibling, a);
    EXPECT_EQ(t->RootNodeCount(), 2u);
    EXPECT_EQ(t->VisibleCount(), 2u);
    // The root's own 18 and two nodes of 18 each.
    EXPECT_EQ(t->RootNode()->TotalHeight, 18u + 36u);
}

TEST_F(TreeTest, DeletingTheLastChildClearsTheParentsChildStates) {
    auto* t = NewTree();
    PLazyNode p = t->AddChild(nullptr);
    PLazyNode c = t->AddChild(p);
    t->SetExpanded(p, true);
    t->SetVisible(c, false);
    // Expanding p and hiding its only child sets up all three states that the deletion has to
    // clear.
    ASSERT_TRUE(p->States.ContainsAll({vsHasChildren, vsExpanded, vsAllChildrenHidden}));
    t->DeleteNode(c);
    EXPECT_FALSE(p->States.ContainsAny({vsHasChildren, vsAllChildrenHidden, vsExpanded}));
    EXPECT_EQ(p->TotalHeight, 18u);
    t->DeleteNode(p);
    EXPECT_FALSE(t->RootNode()->States.Contains(vsHasChildren));
    // Unlike p, the root stays expanded when its last child goes; otherwise nodes added later
    // would not be shown.
    EXPECT_TRUE(t->RootNode()->States.Contains(vsExpanded));
    EXPECT_EQ(t->RootNode()->TotalHeight, 18u);
    EXPECT_EQ(t->RootNode()->TotalCount, 1u);
}

TEST_F(TreeTest, ReadingTotalCountCreatesEveryAnnouncedChild) {
    auto* t = NewTree();
    int inits = 0;
    t->OnInitNode = [&](TBaseLazyTree*, PLazyNode parent, PLazyNode, TLazyNodeInitStates& s) {
        ++inits;
        // Only top-level nodes, whose parent comes as null, announce children. Without this test
        // every child would announce ten more and the count would never end.
        if (!parent) s.Include(ivsHasChildren);
    };
    t->OnInitChildren = [](TBaseLazyTree*, PLazyNode, uint32_t& count) { count = 10; };
    t->SetRootNodeCount(3);
    EXPECT_EQ(inits, 0);
    // 3 top-level nodes and 3 x 10 children make 33; the tree's own count leaves the hidden root
    // out.
    EXPECT_EQ(t->TotalCount(), 33u);
    EXPECT_EQ(inits, 33);
    // The children were created collapsed: only the top level shows.
    EXPECT_EQ(t->VisibleCount(), 3u);
}

TEST_F(TreeTest, SettingNodeDataSizeRecreatesTheTopLevelEmpty) {
    auto* t = NewTree();
    int freed = 0;
    t->OnFreeNode = [&](TBaseLazyTree*, PLazyNode) { ++freed; };
    t->SetRootNodeCount(5);
    // Initializes the five top-level nodes. The child added next stays uninitialized, which is why
    // it gets no free event below.
    t->ValidateNode(nullptr, true);
    t->AddChild(t->GetFirst());
    t->SetNodeDataSize(16);
    EXPECT_EQ(t->RootNodeCount(), 5u);
    // Five new nodes and the root; the added child is gone.
    EXPECT_EQ(t->RootNode()->TotalCount, 6u);
    // The walk must not initialize what it visits, or the first expectation inside it would fail
    // because of the test itself.
    for (PLazyNode n = t->GetFirstNoInit(); n; n = t->GetNextNoInit(n)) {
        EXPECT_FALSE(n->States.Contains(vsInitialized));
        EXPECT_EQ(n->ChildCount, 0u);
    }
    // The child was never initialized nor handed out: it asks for no event.
    EXPECT_EQ(freed, 5);
}

TEST_F(TreeTest, MisuseRaisesAssertionsWithTheirTexts) {
    auto* t = NewTree();
    EXPECT_EQ(AssertionText([&] { t->GetNodeData(nullptr); }), "NodeDataSize not initialized.");
    PLazyNode a = t->AddChild(nullptr);
    EXPECT_EQ(AssertionText([&] { t->ReserveInternalData(4); }),
              "Internal data allocation must be done before any node is created.");
    QString text;
    t->IterateSubtree(nullptr, [&](TBaseLazyTree*, PLazyNode n, void*, bool&) {
        // The assertion is caught inside the callback, so the iteration runs to its end and the
        // text is checked afterwards.
        text = AssertionText([&] { t->DeleteNode(n); });
    }, nullptr);
    EXPECT_EQ(text, "Deleting nodes during tree iteration leads to invalid pointers.");
    EXPECT_EQ(t->RootNodeCount(), 1u);
    EXPECT_EQ(AssertionText([&] { t->ToggleNode(nullptr); }), "Node must not be nil.");
    EXPECT_EQ(AssertionText([&] { t->GetNext(t->RootNode()); }), "Node must not be the hidden root node.");
    // The texts are compared exactly: this one ends in a full stop, the next has none, and the one
    // after it is in the plural.
    EXPECT_EQ(AssertionText([&] { t->SetVisible(nullptr, false); }), "Invalid parameter.");
    EXPECT_EQ(AssertionText([&] { t->SetFullyVisible(t->RootNode(), true); }), "Invalid parameter");
    EXPECT_EQ(AssertionText([&] { t->GetVisiblePath(nullptr); }), "Invalid parameters.");
    EXPECT_EQ(t->GetNodeData(a), t->GetNodeData(a));
}

TEST_F(TreeTest, AReadOnlyTreeRefusesChangesButFreesEveryNodeWhenDestroyed) {
    auto* t = NewTree();
    std::set<PLazyNode> freed;
    t->OnFreeNode = [&](TBaseLazyTree*, PLazyNode n) { freed.insert(n); };
    PLazyNode a = t->AddChild(nullptr);
    PLazyNode b = t->AddChild(a);
    // Neither node has been initialized. Handing out its data is what makes a node due for
    // OnFreeNode, so both must appear in the set at the end.
    t->GetNodeData(a);
    t->GetNodeData(b);
    t->TreeOptions()->SetMiscOptions(t->TreeOptions()->MiscOptions() + TLTMiscOptions{toReadOnly});
    // A read-only tree answers an addition with null, so callers have to check the result.
    EXPECT_EQ(t->AddChild(nullptr), nullptr);
    t->Clear();
    t->DeleteNode(a);
    t->SetChildCount(nullptr, 7);
    // The root, a and b: clearing, deleting and changing the child count all did nothing.
    EXPECT_EQ(t->RootNode()->TotalCount, 3u);
    EXPECT_TRUE(freed.empty());
    // The tree is freed here, while the set its handler writes to still exists. Read-only does not
    // hold back the final cleanup.
    FreeTree(t);
    EXPECT_EQ(freed, (std::set<PLazyNode>{a, b}));
}

TEST_F(TreeTest, InsertNodePlacesNodesRelativeToAnother) {
    auto* t = NewTree();
    PLazyNode a = t->AddChild(nullptr), b = t->AddChild(nullptr);
    // With no reference node, amInsertBefore puts the new node in front of the whole top level.
    PLazyNode first = t->InsertNode(nullptr, amInsertBefore);
    EXPECT_EQ(t->GetFirst(), first);
    EXPECT_EQ(first->Index, 0u);
    EXPECT_EQ(a->Index, 1u);
    EXPECT_EQ(b->Index, 2u);
    PLazyNode mid = t->InsertNode(a, amInsertAfter);
    EXPECT_EQ(a->NextSibling, mid);
    EXPECT_EQ(mid->Index, 2u);
    EXPECT_EQ(b->Index, 3u);
    PLazyNode child = t->InsertNode(b, amAddChildFirst);
    EXPECT_EQ(child->Parent, b);
    EXPECT_TRUE(b->States.Contains(vsHasChildren));
    // amNoWhere creates nothing and returns null.
    EXPECT_EQ(t->InsertNode(a, amNoWhere), nullptr);
    // The root, the four top-level nodes and the child. The child lies under the collapsed b, so
    // the visible count below is 4.
    EXPECT_EQ(t->RootNode()->TotalCount, 6u);
    EXPECT_EQ(t->VisibleCount(), 4u);
}

TEST_F(TreeTest, AbsoluteIndexCountsInPreOrder) {
    auto* t = NewTree();
    BuildABC(t);
    // B1 and B2 take their places in the order although B is collapsed. No node gives 0, the same
    // answer as the first node.
    const std::pair<PLazyNode, uint32_t> cases[] = {{A, 0}, {B, 1}, {B1, 2}, {B2, 3}, {C, 4}, {nullptr, 0}};
    for (auto [node, index] : cases) EXPECT_EQ(t->AbsoluteIndex(node), index) << Name(node).toStdString();
    EXPECT_EQ(t->AbsoluteIndex(t->RootNode()), 0u);
}

TEST_F(TreeTest, HeightsAndVisibleCountFollowExpandingHidingAndFiltering) {
    auto* t = NewTree();
    BuildABC(t);
    // B is collapsed: its children add neither height nor count.
    EXPECT_EQ(t->VisibleCount(), 3u);
    EXPECT_EQ(t->RootNode()->TotalHeight, 18u + 3 * 18u);
    t->SetExpanded(B, true);
    EXPECT_EQ(t->VisibleCount(), 5u);
    // B's own 18 and its two children's 36.
    EXPECT_EQ(B->TotalHeight, 54u);
    EXPECT_EQ(t->RootNode()->TotalHeight, 18u + 5 * 18u);
    t->SetVisible(B1, false);
    EXPECT_EQ(t->VisibleCount(), 4u);
    EXPECT_EQ(t->RootNode()->TotalHeight, 18u + 4 * 18u);
    t->SetFiltered(B2, true);
    EXPECT_EQ(t->VisibleCount(), 3u);
    EXPECT_EQ(B2->TotalHeight, 0u);
    // One child is hidden and the other filtered out; together they count as all children hidden.
    EXPECT_TRUE(B->States.Contains(vsAllChildrenHidden));
    t->SetNodeHeight(B2, 40);
    EXPECT_EQ(B2->NodeHeight, 40);
    // A filtered node remembers its new height but adds nothing to the totals until the filter is
    // lifted, when the 40 appears.
    EXPECT_EQ(B2->TotalHeight, 0u);
    t->SetFiltered(B2, false);
    EXPECT_EQ(B2->TotalHeight, 40u);
    EXPECT_EQ(t->VisibleCount(), 4u);
    // Hiding B takes its shown children with it.
    t->SetVisible(B, false);
    // A and C are left.
    EXPECT_EQ(t->VisibleCount(), 2u);
    EXPECT_EQ(t->RootNode()->TotalHeight, 18u + 36u);
    t->SetVerticalAlignment(A, 250);
    // The alignment is a percentage, so 250 is cut to 100.
    EXPECT_EQ(A->Align, 100);
    t->SetDefaultNodeHeight(0);
    // A default height of 0 is refused and the old one stays.
    EXPECT_EQ(t->DefaultNodeHeight(), 18u);
}

// What the M-Bus scan window does with its trees.
struct TScanRecord {
    QString Name;
    int Code = 0;
    QString Unit;
};

TEST_F(TreeTest, ScanWindowRecordsLiveInTheUserDataArea) {
    auto* t = NewTree();
    // The size is set before any node is made, because changing it recreates the top level.
    t->SetNodeDataSize(sizeof(TScanRecord));
    std::map<PLazyNode, int> freed;
    QStringList namesAtFree;
    t->OnInitNode = [](TBaseLazyTree*, PLazyNode, PLazyNode n, TLazyNodeInitStates&) {
        n->CheckType = ctCheckBox;
    };
    t->OnFreeNode = [&](TBaseLazyTree* s, PLazyNode n) {
        ++freed[n];
        // The handler still reads the record's name, so the record must be destroyed after
        // OnFreeNode and not before.
        namesAtFree << s->GetNodeRecord<TScanRecord>(n)->Name;
    };
    PLazyNode meter = t->AddChild(nullptr);
    PLazyNode record = t->AddChild(meter);
    PLazyNode value = t->AddChild(record);
    auto* r = t->GetNodeRecord<TScanRecord>(meter);
    ASSERT_NE(r, nullptr);
    // The record is constructed, not just zeroed memory: its QString members can be read and
    // assigned right away.
    EXPECT_TRUE(r->Name.isEmpty());
    r->Name = QStringLiteral("Meter 12345678, a name long enough to live on the heap");
    r->Code = 7;
    t->GetNodeRecord<TScanRecord>(record)->Unit = QStringLiteral("kWh");
    // Asking again returns the same record with its contents; it does not construct a second one
    // over the first.
    EXPECT_EQ(t->GetNodeRecord<TScanRecord>(meter), r);
    EXPECT_EQ(static_cast<void*>(r), t->GetNodeData(meter));
    EXPECT_EQ(t->GetNodeRecord<TScanRecord>(meter)->Code, 7);
    EXPECT_EQ(t->GetNodeLevel(value), 2u);
    EXPECT_EQ(value->Parent, record);
    EXPECT_EQ(record->Index, 0u);
    // The record was filled before the node was initialized, and initializing now must not disturb
    // it.
    t->ValidateNode(nullptr, true);
    EXPECT_EQ(value->CheckType, ctCheckBox);
    value->CheckState = csCheckedNormal;
    EXPECT_EQ(t->GetCheckState(value), csCheckedNormal);
    t->Clear();
    EXPECT_EQ(freed.size(), 3u);
    // No node may be freed twice, since its record would then be destroyed twice.
    for (auto& [node, count] : freed) EXPECT_EQ(count, 1);
    EXPECT_TRUE(namesAtFree.contains(QStringLiteral("Meter 12345678, a name long enough to live on the heap")));
    EXPECT_EQ(t->RootNodeCount(), 0u);
}

TEST_F(TreeTest, SharedUserDataIsReleasedWithTheNode) {
    auto* t = NewTree();
    auto data = std::make_shared<int>(42);
    PLazyNode n = t->AddChild(nullptr, std::static_pointer_cast<void>(data));
    EXPECT_TRUE(n->States.ContainsAll({vsReleaseCallOnUserDataRequired, vsOnFreeNodeCallRequired}));
    // One owner is the local variable, the other is the node.
    EXPECT_EQ(data.use_count(), 2);
    EXPECT_EQ(std::static_pointer_cast<int>(t->GetNodeShared(n)).get(), data.get());
    t->DeleteNode(n);
    // Deleting the node gives up its share, leaving the local variable as the only owner.
    EXPECT_EQ(data.use_count(), 1);
}

TEST_F(TreeTest, InitialUserDataNeedsRoomForAWholePointerAndLeavesTheInternalAreaAlone) {
    auto* t = NewTree();
    // Four bytes hold no whole pointer on a 64-bit platform, so storing one would run over into
    // whatever lies behind the area.
    t->SetNodeDataSize(4);
    PLazyNode plain = t->AddChild(nullptr);
    *t->NodeWidthCache(plain) = 0x5A5A5A5A;
    int payload = 1;
    // The assertion is raised after the child was created, so the failed call still leaves a new
    // child under plain, without data.
    const QString text = AssertionText([&] { t->AddChild(plain, &payload); });
    EXPECT_EQ(text, "TLazyStringTree: Cannot set initial user data because there is not enough user data space "
                    "allocated.");
    // The refused pointer went nowhere: the new child's internal area is
    // untouched (adding a child measures the parent's text again, so its
    // cached width is cleared).
    ASSERT_NE(plain->LastChild, nullptr);
    EXPECT_EQ(*t->NodeWidthCache(plain->LastChild), 0);
    *t->NodeWidthCache(plain) = 0x5A5A5A5A;
    EXPECT_EQ(AssertionText([&] { t->SetNodeData(plain, &payload); }), text);
    // SetNodeData is refused with the same text, and the pattern written to the cached width shows
    // that nothing ran over into it.
    EXPECT_EQ(*t->NodeWidthCache(plain), 0x5A5A5A5A);
    // With room for it the whole pointer is stored.
    t->SetNodeDataSize(8);
    // Setting the data size recreated the top level, so plain must not be used from here on.
    PLazyNode n = t->AddChild(nullptr, &payload);
    void* stored = nullptr;
    // Copies the bytes out, so the check needs no assumption about the area's type or alignment.
    std::memcpy(&stored, t->GetNodeData(n), sizeof(stored));
    EXPECT_EQ(stored, &payload);
    EXPECT_EQ(*t->NodeWidthCache(n), 0);
}

TEST_F(TreeTest, AMillionTopLevelNodesCostNoEventWithTheDefaultOptions) {
    auto* t = NewTree();
    int inits = 0;
    t->OnInitNode = [&](TBaseLazyTree*, PLazyNode, PLazyNode, TLazyNodeInitStates&) { ++inits; };
    // Automatic sorting is on but no sort column is chosen. This is the case at risk, because
    // sorting would compare nodes and so initialize them.
    ASSERT_TRUE(t->TreeOptions()->AutoOptions().Contains(toAutoSort));
    ASSERT_EQ(t->SortColumn(), NoColumn);
    t->SetRootNodeCount(1000000);
    EXPECT_EQ(inits, 0);
    EXPECT_EQ(t->VisibleCount(), 1000000u);
    // Nor does adding nodes one at a time initialize their siblings.
    t->AddChild(nullptr);
    t->BeginUpdate();
    t->AddChild(nullptr);
    t->EndUpdate();
    // Neither the single addition nor the end of the update, where postponed work runs,
    // initialized a node.
    EXPECT_EQ(inits, 0);
}

TEST_F(TreeTest, FreeingANodeClearsEveryReferenceToIt) {
    auto* t = NewTree();
    BuildABC(t);
    t->TreeOptions()->SetSelectionOptions({toAlwaysSelectNode});
    t->SetExpanded(B, true);
    t->SetFocusedNode(B1);
    ASSERT_EQ(t->FocusedNode(), B1);
    t->SetSelected(B1, true);
    // Selecting B1 made it the range anchor too, so the deletion has several references to clear:
    // focus, anchor, selection and the node to select next.
    ASSERT_EQ(t->RangeAnchor(), B1);
    t->DeleteNode(B1);
    EXPECT_NE(t->FocusedNode(), B1);
    EXPECT_NE(t->RangeAnchor(), B1);
    // The node to select next moved on, and the tree selected it.
    EXPECT_NE(t->NextNodeToSelect(), B1);
    EXPECT_TRUE(B2->States.Contains(vsSelected));
    // Removes the node the tree had just selected, then its parent, so the replacement is itself
    // deleted.
    t->DeleteNode(B2);
    t->DeleteNode(B);
    EXPECT_NE(t->NextNodeToSelect(), B);
    // The count and the array must agree after the deletions.
    EXPECT_EQ(t->SelectedCount(), t->SelectionArray().size());
}

// The selection stays one array sorted by address whichever addresses a
// batch brings: all below the selection, all above, between, or in turns.
TEST_F(TreeTest, MergingIntoTheSelectionKeepsItSortedWhereverTheNewNodesLie) {
    struct Case {
        const char* Name;
        // Addresses are up to the allocator, so the cases name nodes by rank: 0 is the lowest
        // address of the thirty nodes, 29 the highest.
        std::vector<int> Before, Batch; // ranks of the nodes' addresses
    };
    const Case cases[] = {
        {"into an empty selection", {}, {3, 1, 2}},
        {"all below", {20, 21, 22, 23}, {0, 5, 1, 9}},
        {"all above", {0, 1, 2}, {29, 25, 27}},
        {"between", {0, 1, 28, 29}, {10, 12, 11}},
        {"in turns", {0, 2, 4, 6, 8, 10}, {1, 3, 5, 7, 9, 11}},
        {"one below and one above", {10, 11}, {29, 0}},
    };
    for (const Case& k : cases) {
        auto* t = NewTree();
        t->TreeOptions()->SetSelectionOptions({toMultiSelect});
        std::vector<PLazyNode> byAddress;
        for (int i = 0; i < 30; ++i) byAddress.push_back(t->AddChild(nullptr));
        // Sorting the pointers turns a rank into an index.
        std::sort(byAddress.begin(), byAddress.end());
        for (int r : k.Before) t->SetSelected(byAddress[size_t(r)], true);
        TNodeArray batch;
        // The batch keeps the order of the case, which is unsorted in several of them, so the
        // merge cannot rely on sorted input.
        for (int r : k.Batch) batch.append(byAddress[size_t(r)]);
        t->IncludeNodesInSelection(batch, int(batch.size()), false);

        std::vector<PLazyNode> expected;
        for (int r : k.Before) expected.push_back(byAddress[size_t(r)]);
        for (int r : k.Batch) expected.push_back(byAddress[size_t(r)]);
        std::sort(expected.begin(), expected.end());
        const TNodeArray& got = t->SelectionArray();
        // Compared in order, so a node that is present but misplaced fails as well.
        EXPECT_EQ(std::vector<PLazyNode>(got.begin(), got.end()), expected) << k.Name;
        EXPECT_EQ(t->SelectedCount(), int(expected.size())) << k.Name;
        for (PLazyNode n : expected) EXPECT_TRUE(t->GetSelected(n)) << k.Name;
    }
}

TEST_F(TreeTest, DeleteSelectedNodesRemovesTopmostSelectionsWithTheirSubtrees) {
    auto* t = NewTree();
    BuildABC(t);
    t->TreeOptions()->SetSelectionOptions({toMultiSelect});
    int removed = 0;
    t->OnRemoveFromSelection = [&](TBaseLazyTree*, PLazyNode) { ++removed; };
    // B1 lies inside B, so deleting B takes it along. The deletion must not then try to delete B1
    // again.
    for (PLazyNode n : {B, B1, C}) t->SetSelected(n, true);
    t->DeleteSelectedNodes();
    EXPECT_EQ(t->RootNodeCount(), 1u);
    EXPECT_EQ(t->GetFirst(), A);
    EXPECT_EQ(A->Index, 0u);
    EXPECT_EQ(t->SelectedCount(), 0);
    EXPECT_TRUE(t->SelectionArray().isEmpty());
    // B1 leaves the selection with its own event, although it went as part of B's subtree.
    EXPECT_EQ(removed, 3);
    // The root and A.
    EXPECT_EQ(t->RootNode()->TotalCount, 2u);
    EXPECT_EQ(t->VisibleCount(), 1u);
}

TEST_F(TreeTest, ShrinkingTheChildCountDeletesFromTheEnd) {
    auto* t = NewTree();
    std::vector<TChangeReason> reasons;
    t->SetRootNodeCount(5);
    PLazyNode first = t->GetFirstNoInit();
    t->OnStructureChange = [&](TBaseLazyTree*, PLazyNode, TChangeReason r) { reasons.push_back(r); };
    t->SetChildCount(nullptr, 2);
    EXPECT_EQ(t->RootNodeCount(), 2u);
    // The node at the front is the same one as before, so shrinking removed nodes from the end and
    // did not rebuild the level.
    EXPECT_EQ(t->GetFirstNoInit(), first);
    EXPECT_EQ(first->NextSibling->Index, 1u);
    EXPECT_EQ(first->NextSibling->NextSibling, nullptr);
    EXPECT_EQ(t->VisibleCount(), 2u);
    // Three deletions, then the count change itself, still said as an addition.
    ASSERT_FALSE(reasons.empty());
    // Only the last reason is checked; how many reports come before it is left open.
    EXPECT_EQ(reasons.back(), crChildAdded);
}

TEST_F(TreeTest, ReinitAndResetAskTheApplicationAgain) {
    auto* t = NewTree();
    std::vector<bool> reinit;
    int resets = 0;
    t->OnInitNode = [&](TBaseLazyTree*, PLazyNode parent, PLazyNode, TLazyNodeInitStates& s) {
        // Notes for each call whether it was a first initialization or a repeated one.
        reinit.push_back(s.Contains(ivsReInit));
        if (!parent) s.Include(ivsHasChildren);
    };
    t->OnInitChildren = [](TBaseLazyTree*, PLazyNode, uint32_t& count) { count = 2; };
    t->OnResetNode = [&](TBaseLazyTree*, PLazyNode) { ++resets; };
    PLazyNode n = t->AddChild(nullptr);
    // Never initialized: a reinit only clears the transient states.
    n->States.Include(vsCutOrCopy);
    t->ReinitNode(n, false);
    // A node that was never initialized has nothing to repeat, so the application is not asked.
    EXPECT_TRUE(reinit.empty());
    EXPECT_FALSE(n->States.Contains(vsCutOrCopy));
    t->ValidateNode(n, true);
    EXPECT_EQ(n->ChildCount, 2u);
    // The node and its two children, all for the first time.
    EXPECT_EQ(reinit, (std::vector<bool>{false, false, false}));
    reinit.clear();
    t->ReinitNode(n, true);
    // The same three nodes again, now marked as repeated.
    EXPECT_EQ(reinit, (std::vector<bool>{true, true, true}));
    t->ResetNode(n);
    // The two children are deleted, not reset, so the event comes once, for the node itself.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(n->ChildCount, 0u);
    EXPECT_FALSE(n->States.ContainsAny({vsInitialized, vsHasChildren, vsExpanded}));
    // The root and n.
    EXPECT_EQ(t->RootNode()->TotalCount, 2u);
    QString text = QStringLiteral("left over");
    TRect r(1, 2, 3, 4);
    // The qualified name calls the base class's version directly. It must overwrite both outputs,
    // which is why they start with other values.
    t->TBaseLazyTree::GetTextInfo(n, NoColumn, nullptr, r, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(r.Right, 0);
}

TEST_F(TreeTest, ANodeRecordMustFitTheUserDataArea) {
    auto* t = NewTree();
    t->SetNodeDataSize(4);
    PLazyNode n = t->AddChild(nullptr);
    // The record is larger than four bytes, so the request is refused. The refusal does not fix
    // the tree's record type either, as the int32_t request after it succeeds.
    EXPECT_FALSE(AssertionText([&] { t->GetNodeRecord<TScanRecord>(n); }).isEmpty());
    EXPECT_EQ(t->GetNodeRecord<int32_t>(n), t->GetNodeData(n));
    // One record type per tree.
    EXPECT_FALSE(AssertionText([&] { t->GetNodeRecord<float>(n); }).isEmpty());
}

TEST_F(TreeTest, ATopLevelCountReadFromAFormDescriptionCreatesNodesWhenLoadingEnds) {
    auto* t = NewTree();
    t->BeginLoading();
    t->SetRootNodeCount(4);
    EXPECT_TRUE(t->TreeStates().Contains(tsNeedRootCountUpdate));
    // While loading, the count is only noted: the root is still alone.
    EXPECT_EQ(t->RootNode()->TotalCount, 1u);
    EXPECT_EQ(t->RootNode()->FirstChild, nullptr);
    // Options read meanwhile apply silently; read-only does not stop the nodes.
    t->TreeOptions()->SetMiscOptions(t->TreeOptions()->MiscOptions() + TLTMiscOptions{toReadOnly});
    t->EndLoading();
    EXPECT_FALSE(t->TreeStates().Contains(tsNeedRootCountUpdate));
    // The noted count is carried out when loading ends, giving four nodes and a total of five with
    // the root.
    EXPECT_EQ(t->RootNodeCount(), 4u);
    EXPECT_EQ(t->RootNode()->TotalCount, 5u);
    EXPECT_EQ(t->VisibleCount(), 4u);
    EXPECT_TRUE(t->TreeOptions()->MiscOptions().Contains(toReadOnly));
}

// A tree going with a million nodes gives their room back to the system
// (once the event loop runs); one of a few nodes, deleted after it, does not.
TEST_F(TreeTest, ALargeTreeGivesItsRoomBackWhenItGoesASmallOneDoesNot) {
    // The counter runs for the whole process, so the test compares differences and not absolute
    // values.
    const std::size_t start = MemoryReturnCount();
    auto* big = NewObject<TTestTree>(nullptr);
    big->SetRootNodeCount(1000000);
    // A million nodes and the root.
    ASSERT_EQ(big->RootNode()->TotalCount, 1000001u);
    big->Free();
    // The room goes back from the event loop, so the loop must run before the counter is read.
    QCoreApplication::processEvents();
    const std::size_t afterBig = MemoryReturnCount();
    EXPECT_EQ(afterBig, start + 1) << "a tree of a million nodes";
    for (int i = 0; i < 20; ++i) {
        auto* small = NewObject<TTestTree>(nullptr);
        small->SetRootNodeCount(10);
        small->Free();
        // Lets the loop run after each small tree, so a return caused by any of them would show in
        // the count.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(MemoryReturnCount(), afterBig) << "trees of 10 nodes";
}
