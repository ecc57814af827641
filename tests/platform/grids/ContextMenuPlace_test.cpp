// Where a context menu asked for from the keyboard (Shift+F10, the Menu key)
// shows: at the focused item of a control that has one (a tree's selected
// node, a grid's current cell), kept inside the control; at the control's
// top left when it has none or when its item is out of view.
#include "GridTestKit.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TreeView.h"

namespace {

// Presses Shift+F10 and the Menu key on a tree, a grid and an edit that share one popup menu, and
// checks the screen point where it opens. The fixture hooks the static menu chooser, which records
// each point for that menu in Shown and answers null, so nothing is picked. A table gives every
// case a step that sets the scene and one that tells the item's rectangle; the loop focuses the
// control, empties Shown, sends the key and compares. The fixture lives through all the rounds, so
// a case starts from the state the last one left.
class ContextMenuPlace : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        NewGrid(300, 200);
        Grid->SetPopupMenu(&Menu);
        Tree = NewObject<TTreeView>(Form);
        Tree->SetParent(Form);
        Tree->SetBounds(310, 0, 150, 120);
        Tree->SetPopupMenu(&Menu);
        TTreeNode* net = Tree->Items()->Add(nullptr, "Network");
        for (int i = 0; i < 12; ++i) Nodes << Tree->Items()->AddChild(net, QString("Node %1").arg(i));
        net->Expand(false);
        Edit = NewObject<TEdit>(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(310, 150, 150, 21);
        Edit->SetPopupMenu(&Menu);
        TPopupMenu::SetChooser([this](TPopupMenu* m, TPoint at) -> TMenuItem* {
            if (m == &Menu) Shown << at;
            return nullptr;
        });
    }
    void TearDown() override {
        // The chooser is static and its lambda holds this, so it has to go before the fixture
        // does.
        TPopupMenu::SetChooser(nullptr);
        GridTest::TearDown();
    }
    TPopupMenu Menu{nullptr};
    TTreeView* Tree = nullptr;
    TEdit* Edit = nullptr;
    QList<TTreeNode*> Nodes;
    QList<TPoint> Shown;
};

TRect OnScreen(TControl* c, const TRect& r) {
    const TPoint tl = c->ClientToScreen(Point(r.Left, r.Top));
    return Rect(tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height());
}

// Right and Bottom are outside: in a rectangle from 0 to 64, x = 63 counts and x = 64 does not.
bool Inside(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

}  // namespace

TEST_F(ContextMenuPlace, AtTheFocusedItemOrTheTopLeft) {
    struct Case {
        const char* Name;
        std::function<TWinControl*()> Prepare;  // answers the control to focus
        std::function<TRect()> Item;            // the item's screen rectangle; empty: the top left
    };
    const Case cases[] = {
        {"tree: the selected node",
         [&] {
             Tree->SetSelected(Nodes[3]);
             return Tree;
         },
         [&] { return OnScreen(Tree, Nodes[3]->DisplayRect(true)); }},
        {"tree: nothing selected", [&] { Tree->SetSelected(nullptr); return Tree; }, [] { return TRect(); }},
        {"tree: the selected node scrolled out of view",
         [&] {
             Tree->SetSelected(Nodes[11]);
             // Comes after the selection, so that the view starts at Nodes[0] whatever selecting
             // Nodes[11] did to the scroll position.
             Tree->SetTopItem(Nodes[0]);
             return Tree;
         },
         [] { return TRect(); }},
        {"grid: the current cell",
         [&] {
             Grid->SetCol(3);
             Grid->SetRow(2);
             return Grid;
         },
         [&] { return OnScreen(Grid, Grid->CellRect(3, 2)); }},
        {"grid: the current cell scrolled out of view",
         [&] {
             Grid->SetRowCount(40);
             Grid->SetCol(1);
             Grid->SetRow(1);
             Grid->SetTopRow(20);
             return Grid;
         },
         [] { return TRect(); }},
        {"edit: no item", [&] { return Edit; }, [] { return TRect(); }},
    };
    for (const auto& [vk, shift] : {std::pair<unsigned, TShiftState>{VK_F10, ssShift}, {VK_APPS, 0}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (vk == VK_APPS ? " (Menu key)" : " (Shift+F10)"));
            TWinControl* target = c.Prepare();
            target->SetFocus();
            ASSERT_TRUE(target->Focused());
            Shown.clear();
            Key(vk, shift);
            // One key must open the menu once; the fatal check also guards the reads of Shown[0]
            // below.
            ASSERT_EQ(Shown.size(), 1);
            // Asked for after the key, so that the rectangle takes in any scrolling the key
            // caused.
            const TRect item = c.Item();
            if (item.IsEmpty()) {
                EXPECT_EQ(Shown[0], target->ClientToScreen(Point(0, 0)));
            } else {
                EXPECT_TRUE(Inside(item, Shown[0])) << Shown[0].X << "," << Shown[0].Y;
                // An item can reach past the control's edge, so a point within the item is not
                // enough.
                EXPECT_TRUE(Inside(OnScreen(target, target->ClientRect()), Shown[0]));
            }
        }
    }
}
