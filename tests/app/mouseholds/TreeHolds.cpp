// The tree library's rows of the table (MouseHolds_test.cpp).
#include "MouseHoldsKit.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/KeyboardRouting.h"
#include "platform/controls/Timers.h"
#include "support/FixedClock.h"
#include "support/ToolkitTest.h"
#include "treeview/LazyStringTree.h"

#include <QMessageBox>
#include <QTimer>

namespace {

// Supplies three rows for the table, a band selection, a column resize and a column drag in a
// string tree, and a separate test of a question box shown from the tree's own mouse handler.
// NewTree builds the tree and NewHeaderTree adds three columns to it; TreeState, TreeBusy,
// TreeOver and TreeClick serve the three rows alike. Coordinates are the tree's own, with the
// header above them at negative y.
TLazyStringTree* NewTree(TForm* f) {
    auto* t = NewObject<TLazyStringTree>(f);
    t->SetParent(f);
    t->SetBorderStyle(bsNone);
    t->HandleNeeded();
    t->SetBounds(10, 10, 300, 200);
    t->TreeOptions()->SetSelectionOptions(t->TreeOptions()->SelectionOptions() +
                                          TLTSelectionOptions{toMultiSelect, toFullRowSelect});
    t->SetRootNodeCount(80);
    return t;
}

TLazyStringTree* NewHeaderTree(TForm* f) {
    TLazyStringTree* t = NewTree(f);
    for (int i = 0; i < 3; ++i) {
        TLazyTreeColumn* c = t->Header()->Columns()->Add();
        // Three columns of 80 put the boundaries at x 80, 160 and 240, which the header holds
        // below rely on.
        c->SetWidth(80);
        c->SetText(QStringLiteral("C%1").arg(i));
    }
    t->Header()->SetOptions(t->Header()->Options() + TLTHeaderOptions{hoVisible, hoColumnResize, hoDrag});
    return t;
}

QString TreeState(TControl* c) {
    auto* t = static_cast<TLazyStringTree*>(c);
    QStringList widths, order;
    // A tree without columns gives empty widths and order, so the same text serves the band row
    // too.
    for (int i = 0; i < t->Header()->Columns()->Count(); ++i)
        widths << QString::number(t->Header()->Columns()->Items(i)->Width());
    // Lists column indexes by position: with column 0 moved behind column 1 it reads "1,0,2".
    for (TColumnIndex i : t->Header()->Columns()->PositionToIndex()) order << QString::number(i);
    return QStringLiteral("offset %1 selected %2 focused %3 widths %4 order %5 header height %6")
        .arg(t->OffsetY())
        .arg(t->SelectedCount())
        .arg(t->FocusedNode() ? int(t->FocusedNode()->Index) : -1)
        .arg(widths.join(','))
        .arg(order.join(','))
        .arg(t->Header()->Height());
}

QString TreeBusy(TControl* c) {
    auto* t = static_cast<TLazyStringTree*>(c);
    QStringList busy;
    // The pairs take the names as plain character pointers, so names of different lengths fit in
    // one list. A state missing from the list goes unnoticed.
    for (auto [s, name] : {std::pair{tsDrawSelecting, "band selection"}, std::pair{tsDrawSelPending, "band pending"},
                           std::pair{tsLeftButtonDown, "left button down"}, std::pair{tsScrolling, "scrolling"},
                           std::pair{tsNodeHeightTracking, "node height tracking"},
                           std::pair{tsVCLDragPending, "drag pending"}})
        if (t->TreeStates().Contains(s)) busy << name;
    if (!t->Header()->States().Empty()) busy << "header busy";
    return busy.join(", ");
}

std::vector<TPoint> TreeOver(TControl* c) {
    // One point lies below the tree and one at y -8, over the header if it is shown; the rest are
    // over the rows.
    return {Point(40, 30), Point(200, 120), Point(40, c->Height() + 40), Point(150, -8), Point(60, 60)};
}

// A click on a row selects that node alone and focuses it.
QString TreeClick(TControl* c) {
    auto* t = static_cast<TLazyStringTree*>(c);
    const int row = 3;
    // Five pixels into the fourth visible row: with a node height of 18 the click is at y 59.
    Input::Click(t, 20, row * int(t->DefaultNodeHeight()) + 5);
    PLazyNode focused = t->FocusedNode();
    // The node is judged by its place in the view and not by its index, since a hold may have
    // scrolled the tree; -1 means nothing is focused.
    const int at = focused ? int(t->GetDisplayRect(focused, NoColumn, false).Top) : -1;
    // The focused node is tested first, so GetSelected is not asked about a null node.
    const bool ok = focused && t->SelectedCount() == 1 && t->GetSelected(focused) &&
                    at == row * int(t->DefaultNodeHeight());
    return ok ? QString()
              : QStringLiteral("focused at %1, %2 selected, want the row at %3 alone")
                    .arg(at)
                    .arg(t->SelectedCount())
                    .arg(row * int(t->DefaultNodeHeight()));
}

}  // namespace

std::vector<THoldCase> TreeHolds() {
    return {
        {"the tree's band selection dragged past its bottom edge",
         [](TForm* f) { return NewTree(f); },
         [](TControl* c) {
             Input::MouseDown(c, mbLeft, 250, 30);
             // Drags left and down until the pointer is 30 pixels below the tree; the 400 ms then
             // give it time to scroll.
             Drag(c, {Point(200, 60), Point(40, 120), Point(40, c->Height() + 30)});
             AdvanceTime(400);
         },
         TreeState, TreeBusy, TreeOver, TreeClick},
        {"the tree's header column sized",
         [](TForm* f) { return NewHeaderTree(f); },
         [](TControl* c) {
             auto* t = static_cast<TLazyStringTree*>(c);
             // Negative because the header lies above the rows: a height of 24 gives -12, its
             // middle.
             const int y = -t->Header()->Height() / 2;
             // x 80 is the right boundary of the first column, and the drag ends 30 pixels further
             // on.
             Input::MouseDown(t, mbLeft, 80, y);
             Drag(t, {Point(90, y), Point(110, y)});
         },
         TreeState, TreeBusy, TreeOver, TreeClick},
        {"the tree's header column dragged",
         [](TForm* f) { return NewHeaderTree(f); },
         [](TControl* c) {
             auto* t = static_cast<TLazyStringTree*>(c);
             const int y = -t->Header()->Height() / 2;
             Input::MouseDown(t, mbLeft, 40, y);
             // From the middle of column 0 to x 130, which is over column 1, between 80 and 160.
             Drag(t, {Point(60, y), Point(130, y)});
         },
         TreeState, TreeBusy, TreeOver, TreeClick},
    };
}

namespace {

// Keeps this test apart from the table, because its box comes from the tree's own handler and not
// from a row's hold.
class TreePressHandlers : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        InstallDialogScript(nullptr);
    }
};

// A question box shown by the press's own handler takes the hold before the
// tree has armed what the press starts: the press ends there, the tree
// holds no mouse, and moves with no button held draw no band.
TEST_F(TreePressHandlers, ABoxShownByThePressesOwnHandlerEndsThePress) {
    const TFixedClock clock;
    TForm* form = ShownForm(500, 400);
    TLazyStringTree* t = NewTree(form);
    // Three rows leave empty space below them; with a node height of 18 they end at y 54, well
    // above the press at 150.
    t->SetRootNodeCount(3);
    t->TreeOptions()->SetSelectionOptions(t->TreeOptions()->SelectionOptions() - TLTSelectionOptions{toFullRowSelect});
    Application()->ProcessMessages();
    int boxes = 0;
    // Runs inside the press, and the box is answered before it returns, so the tree resumes a
    // press whose hold is already gone.
    t->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        ++boxes;
        QMessageBox box(QMessageBox::Question, QStringLiteral("Scan"), QStringLiteral("The scan ended. Save?"),
                        QMessageBox::Yes | QMessageBox::No);
        // Queued before the modal loop starts, which would otherwise wait for an answer.
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::No); });
        RunModalBox(&box);
    };
    // Below the last row: a press there arms a band.
    Input::MouseDown(t, mbLeft, 150, 150);
    // Without exactly one box the remaining checks would prove nothing, so the test stops here.
    ASSERT_EQ(boxes, 1);
    ResetKeyboardState();
    EXPECT_EQ(GetCaptureControl(), nullptr) << "the tree holds the mouse after the box";
    EXPECT_EQ(TreeBusy(t), QString());
    // Goes from the empty space up over the first row, so a band still alive would sweep across
    // nodes and select them.
    for (const TPoint& p : {Point(100, 100), Point(20, 10), Point(10, 5)}) Input::MouseMove(t, p.X, p.Y);
    AdvanceTime(1000);
    EXPECT_EQ(TreeBusy(t), QString()) << "a band drawn with no button held";
    // Catches a band that selected nodes and ended before its state was read.
    EXPECT_EQ(t->SelectedCount(), 0u);
    // Leaves no capture behind on the tree when the fixture ends.
    SetCaptureControl(nullptr);
}

}  // namespace
