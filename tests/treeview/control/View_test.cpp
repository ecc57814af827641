// Display rectangles, the position cache and the worker, scrolling, the wheel
// and the toggle animation.
#include "ControlKit.h"

#include "platform/core/Threads.h"

#include <atomic>
#include <thread>

namespace {
// n top-level nodes.
void AddTop(TBaseLazyTree* t, int n) {
    // Sets the total count and adds nothing to it, so callers use it on a tree just made. The cast
    // to unsigned means n must not be negative.
    t->BeginUpdate();
    t->SetRootNodeCount(uint32_t(n));
    t->EndUpdate();
}
}  // namespace

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

TEST_F(ControlTest, DisplayRectanglesFollowTheVisibleRows) {
    TViewTree* t = NewTree(300, 300);
    PLazyNode a = t->AddChild(nullptr);
    PLazyNode b = t->AddChild(nullptr);
    PLazyNode b1 = t->AddChild(b);
    // A node is 18 pixels high by default and rows stack from the top, so a covers 0 to 18 and b
    // starts where a ends. Without a column the rectangle spans the whole client width.
    EXPECT_EQ(t->GetDisplayRect(a, NoColumn, false), Rect(0, 0, 300, 18));
    EXPECT_EQ(t->GetDisplayRect(b, NoColumn, false), Rect(0, 18, 300, 36));
    // Below a collapsed ancestor the rectangle is empty.
    EXPECT_TRUE(t->GetDisplayRect(b1, NoColumn, false).IsEmpty());
    // b1 has no row until its parent is open; only then does the text rectangle below have
    // something to measure.
    t->SetExpanded(b, true);
    const TRect text = t->GetDisplayRect(b1, NoColumn, true);
    // Margin, one indent for the level and one for the root lines.
    EXPECT_EQ(text.Left, 4 + 18 + 18);
    EXPECT_EQ(text.Width(), 40);
    // The hidden root is refused with an assertion, unlike a node under a collapsed parent, which
    // merely gets an empty rectangle.
    EXPECT_EQ(AssertText([&] { t->GetDisplayRect(t->RootNode(), NoColumn, false); }),
              QStringLiteral("Node must not be the hidden root node."));
}

TEST_F(ControlTest, InvalidateNodeInsideAnUpdateAnswersMinusOnes) {
    TViewTree* t = NewTree();
    PLazyNode a = t->AddChild(nullptr);
    EXPECT_EQ(t->InvalidateNode(a), Rect(0, 0, 300, 18));
    t->BeginUpdate();
    // Inside an update the answer is four times -1, which a caller can tell apart from the
    // rectangle of a real row and from an empty one.
    EXPECT_EQ(t->InvalidateNode(a), Rect(-1, -1, -1, -1));
    t->EndUpdate();
}

TEST_F(ControlTest, MeasuringWithoutVariableHeightsAsksNobody) {
    TViewTree* t = NewTree();
    PLazyNode a = t->AddChild(nullptr);
    int asked = 0;
    t->OnMeasureItem = [&](TBaseLazyTree*, TCanvas*, PLazyNode, int& h) {
        ++asked;
        h = 30;
    };
    // With toVariableNodeHeight off, the node is still marked as measured, but the handler's 30
    // must not reach it: the default 18 stays.
    t->MeasureItemHeight(a);
    EXPECT_TRUE(a->States.Contains(vsHeightMeasured));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(a->NodeHeight, 18);

    // With variable heights a new node is asked once.
    t->TreeOptions()->SetMiscOptions(t->TreeOptions()->MiscOptions() + TLTMiscOptions{toVariableNodeHeight});
    // Counting starts again here, so calls caused by switching the option on are not taken for
    // calls about b.
    asked = 0;
    PLazyNode b = t->AddChild(nullptr);
    t->MeasureItemHeight(b);
    // The second call must find the height already measured and leave the handler alone.
    t->MeasureItemHeight(b);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(b->NodeHeight, 30);
}

// ---------------------------------------------------------------------------
// Position cache and worker
// ---------------------------------------------------------------------------

TEST_F(ControlTest, TheCacheHoldsEvery2000thNode) {
    struct Case {
        int nodes;
        int entries;
    };
    // Entries stand at indexes 0, 2000, 4000 and so on, but a tree of 2000 nodes or fewer gets
    // none. 2001 nodes give indexes 0 and 2000; 4000 nodes give the same two, because index 4000
    // would be the 4001st node.
    for (const Case c : {Case{2000, 0}, Case{2001, 2}, Case{4000, 2}}) {
        TViewTree* t = NewTree();
        AddTop(t, c.nodes);
        t->WaitForCache();
        // Without entries the state must be off as well, and the checks further down, which read
        // entries 0 and 1, have to be skipped.
        if (c.entries == 0) {
            EXPECT_FALSE(t->TreeStates().Contains(tsUseCache)) << c.nodes;
            EXPECT_TRUE(t->PositionCache().isEmpty()) << c.nodes;
            continue;
        }
        ASSERT_TRUE(t->TreeStates().Contains(tsUseCache)) << c.nodes;
        // An assertion that ends the test, since a shorter list would make the reads of entry 1
        // run past its end.
        ASSERT_EQ(t->PositionCache().size(), c.entries) << c.nodes;
        EXPECT_EQ(t->PositionCache()[0].Node, t->GetFirst());
        EXPECT_EQ(t->PositionCache()[0].AbsoluteTop, 0u);
        EXPECT_EQ(t->AbsoluteIndex(t->PositionCache()[1].Node), 2000u);  // the 2001st node
        // The 2000 rows above the second entry take 2000 * 18 = 36000 pixels.
        EXPECT_EQ(t->PositionCache()[1].AbsoluteTop, 36000u);
        EXPECT_GE(t->PlaceEditorCalls, 1);
    }
}

TEST_F(ControlTest, GetNodeAtClampsAboveAndEndsBelow) {
    // 10 nodes are searched without a cache and 5000 with one; both ways must give the same
    // answers.
    for (int n : {10, 5000}) {
        TViewTree* t = NewTree();
        AddTop(t, n);
        t->WaitForCache();
        EXPECT_EQ(t->GetNodeAt(0, -40), t->GetFirst()) << n;
        int top = -1;
        // y = 129 lies in the row from 126 to 144, the eighth one, hence seven steps from the
        // first node. The top handed back is that of the row, 126, and not the y asked for.
        EXPECT_EQ(t->GetNodeAt(0, 18 * 7 + 3, false, top), t->GetFirst()->NextSibling->NextSibling->NextSibling
                                                                ->NextSibling->NextSibling->NextSibling->NextSibling);
        EXPECT_EQ(top, 18 * 7);
        // The bottom edge of a row no longer belongs to it: ten rows cover 0 to 179, so y = 180
        // finds nothing, while y = 162 is the top of the last row.
        EXPECT_EQ(t->GetNodeAt(0, 18 * n, false, top), nullptr) << n;
        EXPECT_EQ(t->GetNodeAt(0, 18 * (n - 1), false, top), t->GetLast()) << n;
    }
}

TEST_F(ControlTest, ACacheBuiltBeforeAChangeIsNeverTaken) {
    TViewTree* t = NewTree();
    AddTop(t, 6000);
    t->WaitForCache();
    ASSERT_TRUE(t->TreeStates().Contains(tsUseCache));
    // Queue a build, then change the tree before its result is delivered.
    t->InvalidatePositionCache();
    // This build sees all rows at 18 pixels. Its result is finished but still queued when the
    // height changes, so delivery has to recognise it as outdated.
    t->StartCacheValidation();
    while (t->CacheBuildPending()) Sleep(1);  // built, not yet delivered
    PLazyNode first = t->GetFirst();
    t->SetNodeHeight(first, 40);  // invalidates the cache and queues a new build
    t->WaitForCache();
    ASSERT_TRUE(t->TreeStates().Contains(tsUseCache));
    // One row of 40 and 1999 rows of 18 make 36022. The outdated result would show 36000 here.
    EXPECT_EQ(t->PositionCache()[1].AbsoluteTop, 40u + 1999u * 18u);
}

TEST_F(ControlTest, DeletingWhileTheWorkerBuildsWaitsAndQueuesAgain) {
    TViewTree* t = NewTree();
    // The large count makes it likely that the worker is still walking the nodes when the delete
    // below arrives.
    AddTop(t, 200000);
    t->WaitForCache();
    t->InvalidatePositionCache();
    t->StartCacheValidation();
    t->DeleteNode(t->GetFirst());
    // The worker let go before the node was freed; the cache is invalid and
    // a new build waits.
    EXPECT_FALSE(t->TreeStates().Contains(tsUseCache));
    EXPECT_TRUE(t->TreeStates().Contains(tsValidationNeeded));
    EXPECT_TRUE(t->CacheBuildPending() || t->TreeStates().Contains(tsValidationNeeded));
    t->WaitForCache();
    ASSERT_TRUE(t->TreeStates().Contains(tsUseCache));
    // The old first node has been freed, so an entry still naming it would be a dangling pointer.
    EXPECT_EQ(t->PositionCache()[0].Node, t->GetFirst());
}

TEST_F(ControlTest, TheWorkerBuildsWhileTheUiThreadTogglesAndResizes) {
    TViewTree* t = NewTree();
    t->BeginUpdate();
    // 3000 top-level nodes are above the 2000 mark by themselves, so a cache is due whether
    // branches are open or closed.
    t->SetRootNodeCount(3000);
    for (PLazyNode n = t->GetFirst(); n; n = n->NextSibling) t->SetChildCount(n, 3);
    t->EndUpdate();
    PLazyNode n = t->GetFirst();
    for (int i = 0; i < 300; ++i) {
        t->ToggleNode(n);
        // Heights run from 18 to 22. When i is a multiple of 5 the height stays 18, and that round
        // changes the tree by its toggle alone.
        t->SetNodeHeight(n, uint32_t(18 + i % 5));
        // Runs what the worker has queued so far without waiting for it. A build may or may not
        // have arrived, which is why the check below depends on tsUseCache.
        Application()->RunQueuedCalls();
        if (t->TreeStates().Contains(tsUseCache)) {
            // A cache in use describes the tree as it is now.
            uint32_t top = 0;
            PLazyNode run = t->GetFirstVisible();
            int k = 0;
            // One walk over the visible nodes serves all entries: run, top and k carry on from one
            // entry to the next. The address difference gives the entry's index, so entry 1 is
            // compared after 2000 steps, with top as the sum of the heights passed.
            for (const TCacheEntry& e : t->PositionCache()) {
                while (k < int(&e - t->PositionCache().data()) * 2000) {
                    top += t->GetNodeHeight(run);
                    run = t->GetNextVisible(run);
                    ++k;
                }
                if (run) {
                    ASSERT_EQ(e.Node, run);
                    ASSERT_EQ(e.AbsoluteTop, top);
                }
            }
        }
        n = n->NextSibling;
    }
    t->WaitForCache();
    EXPECT_TRUE(t->TreeStates().Contains(tsUseCache));
}

TEST_F(ControlTest, VariableHeightsBuildOnTheUiThreadEvenWhenMeasuringAddsNodes) {
    TViewTree* t = NewTree();
    AddTop(t, 5000);
    t->WaitForCache();
    int measured = 0;
    bool added = false;
    // Measured by the cache build (outside any update): the first time
    // through, the handler adds a node.
    t->OnMeasureItem = [&](TBaseLazyTree* s, TCanvas*, PLazyNode, int& h) {
        h = 20;
        if (s->TreeStates().Contains(tsUpdating)) return;
        // The 3000th measurement falls between the entries at 2000 and 4000, so the tree grows
        // while the build is halfway through it.
        if (++measured == 3000 && !added) {
            added = true;
            s->AddChild(nullptr);
        }
    };
    t->TreeOptions()->SetMiscOptions(t->TreeOptions()->MiscOptions() + TLTMiscOptions{toVariableNodeHeight});
    t->WaitForCache();
    EXPECT_TRUE(added);
    EXPECT_EQ(t->RootNodeCount(), 5001u);
    ASSERT_TRUE(t->TreeStates().Contains(tsUseCache));
    // 5001 nodes have entries at indexes 0, 2000 and 4000.
    ASSERT_EQ(t->PositionCache().size(), 3);
    EXPECT_EQ(t->PositionCache()[1].AbsoluteTop, 2000u * 20u);
}

TEST_F(ControlTest, AQueuedCallForAFreedTreeDoesNothing) {
    TViewTree* t = NewTree();
    AddTop(t, 5000);
    t->InvalidatePositionCache();
    t->StartCacheValidation();
    while (t->CacheBuildPending()) Sleep(1);
    // The worker's calls (state change, cache, editor placement) are queued.
    FreeTree(t);
    // The calls outlive the tree in the application's queue. The count proves that some were still
    // there to run, and running them must not touch the freed tree.
    EXPECT_GE(Application()->RunQueuedCalls(), 1);
}

TEST_F(ControlTest, FullExpandMeasuresTheRowsInViewOnce) {
    TViewTree* t = NewTree(300, 180);
    t->BeginUpdate();
    t->SetRootNodeCount(1000);
    for (PLazyNode n = t->GetFirst(); n; n = n->NextSibling) t->SetChildCount(n, 1000);
    t->EndUpdate();
    // Building the tree may have measured widths already; only the calls made by FullExpand are to
    // count.
    t->NodeWidthCalls = 0;
    t->FullExpand();
    // 1000 parents and 1000 * 1000 children.
    EXPECT_EQ(t->VisibleCount(), 1001000u);
    // Ten rows fit the client area: each measured once for the range.
    EXPECT_LE(t->NodeWidthCalls, 11 * 2);
    EXPECT_EQ(t->RangeY(), 1001000u * 18u);
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------

TEST_F(ControlTest, OffsetsAreClampedAndAnUnchangedValueFiresNothing) {
    TViewTree* t = NewTree(300, 300);
    AddTop(t, 100);
    int scrolls = 0;
    t->OnScroll = [&](TBaseLazyTree*, int, int) { ++scrolls; };
    // Offsets are zero or negative, so 50 is clamped to 0. That is the value already set, and the
    // event stays silent.
    t->SetOffsetY(50);
    EXPECT_EQ(t->OffsetY(), 0);
    EXPECT_EQ(scrolls, 0);
    // The lowest offset puts the last row at the client's bottom: 100 rows take 1800 pixels, so a
    // client 300 high gives -1500. The range is unsigned and must be cast before the subtraction,
    // or the result could not go negative.
    const int low = t->ClientHeight() - int(t->RangeY());
    t->SetOffsetY(-100000);
    EXPECT_EQ(t->OffsetY(), low);
    EXPECT_EQ(scrolls, 1);
    t->SetOffsetY(low);
    EXPECT_EQ(scrolls, 1);
}

TEST_F(ControlTest, AlwaysVisibleBarsShowDisabledOnAFittingTree) {
    TViewTree* t = NewTree(300, 300);
    AddTop(t, 2);
    EXPECT_FALSE(t->ScrollBarsState()->Bar(SB_VERT).Shown);
    t->ScrollBarOptions()->SetAlwaysVisible(true);
    EXPECT_TRUE(t->ScrollBarsState()->Bar(SB_VERT).Shown);
    // Being shown and being scrollable are separate: two rows take 36 of 300 pixels, so the bar
    // appears with nothing to scroll.
    EXPECT_FALSE(t->ScrollBarsState()->Scrollable(SB_VERT));
}

TEST_F(ControlTest, ScrollIntoViewOpensTheBranch) {
    TViewTree* t = NewTree(300, 90);
    AddTop(t, 20);
    PLazyNode parent = t->GetFirst()->NextSibling->NextSibling;
    PLazyNode child = t->AddChild(parent);
    // Adding a child does not open its parent, so the expansion checked below is the work of
    // ScrollIntoView.
    EXPECT_FALSE(parent->States.Contains(vsExpanded));
    t->ScrollIntoView(child, false);
    EXPECT_TRUE(parent->States.Contains(vsExpanded));
    PLazyNode last = t->GetLast();
    EXPECT_TRUE(t->ScrollIntoView(last, false));
    // The rectangle is in client coordinates after the scroll, so the whole row must lie between 0
    // and the client height.
    const TRect r = t->GetDisplayRect(last, NoColumn, false);
    EXPECT_LE(r.Bottom, t->ClientHeight());
    EXPECT_GE(r.Top, 0);
}

TEST_F(ControlTest, ScrollCodesMoveByTheirAmounts) {
    TViewTree* t = NewTree(300, 300);
    AddTop(t, 200);
    t->Perform(WM_VSCROLL, SB_LINEDOWN);
    // A line is 20 pixels here, not the 18 of a node.
    EXPECT_EQ(t->OffsetY(), -20);
    t->Perform(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(t->OffsetY(), -20 - t->ClientHeight());
    t->Perform(WM_VSCROLL, SB_LINEUP);
    // The line up takes back the first 20 pixels, leaving exactly one page.
    EXPECT_EQ(t->OffsetY(), -t->ClientHeight());
    t->Perform(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(t->OffsetY(), t->ClientHeight() - int(t->RangeY()));
    t->Perform(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(t->OffsetY(), 0);
    EXPECT_EQ(GetScrollPos(t, SB_VERT), 0);
}

TEST_F(ControlTest, TheWheelScrollsLinesOfNodesOrSideways) {
    SetWheelScrollLines(3);
    TViewTree* t = NewTree(300, 300);
    AddTop(t, 200);
    t->SetOffsetY(-200);
    // The turn sits in the high word. A notch is 120 and scrolls three rows of 18, 54 pixels, so a
    // turn of 60 moves the content down by 27.
    t->Perform(WM_MOUSEWHEEL, WPARAM(60) << 16, 0);
    EXPECT_EQ(t->OffsetY(), -200 + 27);
    // Going through uint16_t keeps a negative turn within its 16 bits; otherwise its sign bits
    // would spill beyond the high word.
    t->Perform(WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, 0);
    EXPECT_EQ(t->OffsetY(), -200 + 27 - 54);

    // Content that fits vertically scrolls sideways.
    TViewTree* u = NewTree(100, 300);
    u->Header()->Columns()->Add()->SetWidth(400);
    u->Header()->Columns()->Add()->SetWidth(400);
    AddTop(u, 2);
    u->Perform(WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, 0);
    EXPECT_EQ(u->OffsetY(), 0);
    // Three steps of 400 would be 1200 pixels, more than the 800 of content allow, so the move
    // ends at the right edge: 700 for a client 100 wide.
    EXPECT_EQ(u->OffsetX(), -std::min(3 * 400, 800 - u->ClientWidth()));
    // So does Shift on a tall tree.
    t->SetOffsetY(0);
    SetKeyDown(VK_SHIFT, true);
    t->Perform(WM_MOUSEWHEEL, (WPARAM(uint16_t(-120)) << 16) | MK_SHIFT, 0);
    SetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(t->OffsetY(), 0);
}

TEST_F(ControlTest, DragScrollingWaitsInTheEdgeZone) {
    SetTickCountForTest(10000);
    TViewTree* t = NewTree(300, 300);
    AddTop(t, 200);
    t->TreeOptions()->SetAutoOptions(t->TreeOptions()->AutoOptions() + TLTAutoOptions{toAutoScroll});
    t->SwitchStates({tsVCLDragging}, {});
    // The first call inside the zone starts the wait at tick 10000. At 10999 it still holds, and
    // at 11000, a full second later, scrolling begins.
    EXPECT_TRUE(t->ComputeAutoScrollDirections(150, t->ClientHeight() - 5).Empty());
    SetTickCountForTest(10999);
    EXPECT_TRUE(t->ComputeAutoScrollDirections(150, t->ClientHeight() - 5).Empty());
    SetTickCountForTest(11000);
    EXPECT_EQ(t->ComputeAutoScrollDirections(150, t->ClientHeight() - 5), TScrollDirections{sdDown});
    // Outside the zone (one default node height) nothing scrolls.
    EXPECT_TRUE(t->ComputeAutoScrollDirections(150, t->ClientHeight() - 19).Empty());
    t->SwitchStates({}, {tsVCLDragging});
}

// ---------------------------------------------------------------------------
// Toggle animation
// ---------------------------------------------------------------------------

namespace {
// The moves of one animation, joined: the area and the total distance.
struct TBand {
    TRect Area;
    int Total = 0;
    int Steps = 0;
};
// Area is taken from the last move, while Total adds the signed distances: negative when rows
// slide up, positive when they slide down. An empty list leaves Total and Steps at 0.
TBand Joined(const QList<TBaseLazyTree::TAnimationMove>& moves) {
    TBand b;
    for (const auto& m : moves) {
        b.Area = m.Area;
        b.Total += m.DY;
        ++b.Steps;
    }
    return b;
}
}  // namespace

TEST_F(ControlTest, CollapseAndExpandSlideTheRowsBelow) {
    UseTestClock(5000);
    TViewTree* t = NewTree(300, 300);
    t->SetAnimationDuration(200);
    AddTop(t, 30);
    PLazyNode first = t->GetFirst();
    t->BeginUpdate();
    t->SetChildCount(first, 5);
    t->EndUpdate();
    t->SetExpanded(first, true);
    // The total height includes the node's own row: one row and five children, 108 pixels.
    ASSERT_EQ(first->TotalHeight, 18u * 6);

    t->SetExpanded(first, false);
    TBand b = Joined(t->AnimationMoves);
    const int w = t->ClientWidth();  // the vertical bar shows
    // The moving band starts under the node's own row, at 18, and reaches the client's bottom.
    // Five children of 18 make the 90 pixels that the rows below move up, one pixel per step.
    EXPECT_EQ(b.Area, Rect(0, 18, w, 300));
    EXPECT_EQ(b.Total, -90);
    EXPECT_EQ(b.Steps, 90);

    // A node whose row starts at 100 (scrolled so): its children slide in
    // below it.
    t->SetOffsetY(-8);  // the sixth row starts at 90 - 8 + 18 = 100
    // Six siblings lie above this node, so its row starts at 6 * 18 - 8 = 100, and the band
    // checked below starts at 100 + 18 = 118.
    PLazyNode sixth = first->NextSibling->NextSibling->NextSibling->NextSibling->NextSibling->NextSibling;
    ASSERT_EQ(t->GetDisplayRect(sixth, NoColumn, false).Top, 100);
    t->BeginUpdate();
    t->SetChildCount(sixth, 5);
    t->EndUpdate();
    t->SetExpanded(sixth, true);
    b = Joined(t->AnimationMoves);
    EXPECT_EQ(b.Area, Rect(0, 118, w, 300));
    EXPECT_EQ(b.Total, 90);
}

TEST_F(ControlTest, ARowBelowTheClientAnimatesNothingButStillCounts) {
    TViewTree* t = NewTree(300, 300);
    AddTop(t, 30);
    PLazyNode last = t->GetLast();
    t->BeginUpdate();
    t->SetChildCount(last, 4);
    t->EndUpdate();
    ASSERT_GE(t->GetDisplayRect(last, NoColumn, false).Top, t->ClientHeight());
    // Drops moves recorded during the set-up, so that an empty list speaks for the expansion
    // alone.
    t->AnimationMoves.clear();
    const uint32_t range = t->RangeY();
    t->SetExpanded(last, true);
    EXPECT_TRUE(t->AnimationMoves.isEmpty());
    EXPECT_EQ(t->VisibleCount(), 34u);
    // Four children add 72 pixels to the range even though the node's row, at 29 * 18 = 522, lies
    // below the client.
    EXPECT_EQ(t->RangeY(), range + 4 * 18);
}

TEST_F(ControlTest, RunAnimationPacesItsSteps) {
    UseTestClock(1000);
    TViewTree* t = LooseTree();
    QList<QPair<int, int>> calls;
    auto record = [&](int step, int size, void*) {
        calls.append({step, size});
        return true;
    };
    t->RunAnimation(50, 200, record, nullptr);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), qMakePair(0, 0));
    // The closing call with (0, 0) is not a step, so it is left out of the count.
    EXPECT_LE(calls.size() - 1, 50);
    EXPECT_EQ(calls.first().second, 1);

    // A callback that stops at once still hears the final call.
    calls.clear();
    t->RunAnimation(50, 200, [&](int s, int z, void*) {
        calls.append({s, z});
        return false;
    }, nullptr);
    EXPECT_EQ(calls, (QList<QPair<int, int>>{{0, 1}, {0, 0}}));

    // Inside a running animation another one does not start.
    calls.clear();
    // The state is set by hand to stand for a running animation. Not even the closing call may
    // come then.
    t->SwitchStates({tsInAnimation}, {});
    t->RunAnimation(50, 200, record, nullptr);
    EXPECT_TRUE(calls.isEmpty());
    t->SwitchStates({}, {tsInAnimation});
}

// A touchpad or a fine wheel turns a notch as several smaller turns: the
// turns add up in pixels, so they scroll as far as the whole notch would
// (three lines of 18 pixels), a part of a notch its part; a turn back takes
// away a turn forward; a huge turn stops at the end.
TEST_F(ControlTest, TheWheelScrollsInProportionToTheTurnsAddedUp) {
    SetWheelScrollLines(3);
    struct Case {
        const char* Name;
        std::vector<int> Turns;
        int Scrolled;  // pixels the content moved up
    };
    // A turn of 15 is an eighth of a notch, 54 / 8 = 6.75 pixels. Alone it scrolls 6, but eight of
    // them must reach 54, so the fraction has to be carried over. The 100000 is no computed
    // distance, just a value past the end of any of these trees.
    const Case cases[] = {
        {"one notch as one turn", {-120}, 54},
        {"one notch as three turns of 40", {-40, -40, -40}, 54},
        {"one notch as eight turns of 15", std::vector<int>(8, -15), 54},
        {"a notch back up as eight turns of 15", std::vector<int>(8, 15), -54},
        {"an eighth of a notch", {-15}, 6},
        {"half a notch and back", {-60, 60}, 0},
        {"sixteen eighths", std::vector<int>(16, -15), 108},
        {"a huge turn", {-32760}, 100000},
    };
    std::int64_t clock = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts five seconds after the previous one, and the clock stands still within
        // a case, so its turns all arrive at the same tick.
        SetTickCountForTest(clock += 5000);
        TViewTree* t = NewTree(300, 300);
        AddTop(t, 200);
        // Starting at -200 leaves room in both directions, so turning a notch back up can reach
        // -146 without being clamped at 0.
        t->SetOffsetY(-200);
        for (int d : c.Turns) t->Perform(WM_MOUSEWHEEL, WPARAM(uint16_t(d)) << 16, 0);
        // Moving the content up makes the offset smaller, and the larger of the two values applies
        // the end stop: with 200 rows and a client 300 high that is 300 - 3600 = -3300.
        EXPECT_EQ(t->OffsetY(), std::max(-200 - c.Scrolled, t->ClientHeight() - int(t->RangeY())));
    }
    SetTickCountForTest(-1);
}
