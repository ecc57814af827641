// The network tree as it is painted while the user selects: one node with
// variables, one without, the first opened with Right and its first
// variable reached with Down. After each step exactly the selected row shows
// the selection, across the whole row and with its text readable on it.
#include "MeterBusKit.h"
#include "TreeRowLook.h"

#include "platform/controls/Input.h"

#include <QImage>
#include <functional>

TEST_F(MeterBusTest, OnlyTheSelectedRowOfTheTreeShowsTheSelection) {
    WriteNetwork(TreeRowLook::Network());
    D->Show();
    TTreeView* tw = D->TW;
    TTreeNode* tst = D->NODE_ORIG->Item(0);
    TTreeNode* solo = D->NODE_ORIG->Item(1);
    auto click = [tw](TTreeNode* n) {
        const TRect r = n->DisplayRect(true);
        Input::Click(tw, r.Left + 3, (r.Top + r.Bottom) / 2);
    };
    const struct {
        const char* Step;
        std::function<void()> Act;
        const char* Selected;
    } steps[] = {
        {"a click on a node with variables", [&] { click(tst); }, "ID 1 - TST"},
        {"a click on a node without", [&] { click(solo); }, "ID 2 - SOLO"},
        {"Up back to the node with variables", [] { Input::KeyStroke(VK_UP); }, "ID 1 - TST"},
        {"Right opening it", [] { Input::KeyStroke(VK_RIGHT); }, "ID 1 - TST"},
        {"Down onto its first variable", [] { Input::KeyStroke(VK_DOWN); }, "VAR - V1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        s.Act();
        ASSERT_TRUE(tw->Selected());
        ASSERT_EQ(tw->Selected()->Text(), s.Selected);
        ASSERT_TRUE(tw->Focused());
        D->PaintPending();
        const TPoint at = D->ScreenToClient(tw->ClientToScreen(Point(0, 0)));
        const QImage client = D->Surface()->copy(at.X, at.Y, tw->ClientWidth(), tw->ClientHeight());
        const QStringList faults = TreeRowLook::Faults(client, tw, clHighlight, clHighlightText);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
    EXPECT_TRUE(tst->Expanded());
    D->Hide();
}
