// The network tree as it is painted while the user selects: one node with
// variables, one without, the first opened with Right and its first
// variable reached with Down. After each step exactly the selected row shows
// the selection, across the whole row and with its text readable on it.
#include "MeterBusKit.h"
#include "TreeRowLook.h"

#include "platform/controls/Input.h"

#include <QImage>

TEST_F(MeterBusTest, OnlyTheSelectedRowOfTheTreeShowsTheSelection) {
    WriteNetwork(TreeRowLook::Network());
    D->Show();
    TTreeView* tw = D->TW;
    auto click = [tw](TTreeNode* n) {
        const TRect r = n->DisplayRect(true);
        Input::Click(tw, r.Left + 3, (r.Top + r.Bottom) / 2);
    };
    for (const TreeRowLook::TStep& s : TreeRowLook::Steps) {
        SCOPED_TRACE(s.Name);
        if (s.Click >= 0)
            click(D->NODE_ORIG->Item(s.Click));
        else
            Input::KeyStroke(s.Key);
        ASSERT_TRUE(tw->Selected());
        ASSERT_EQ(tw->Selected()->Text(), s.Selected);
        ASSERT_TRUE(tw->Focused());
        D->PaintPending();
        const TPoint at = D->ScreenToClient(tw->ClientToScreen(Point(0, 0)));
        const QImage client = D->Surface()->copy(at.X, at.Y, tw->ClientWidth(), tw->ClientHeight());
        const QStringList faults = TreeRowLook::Faults(client, tw, clHighlight, clHighlightText);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
    EXPECT_TRUE(D->NODE_ORIG->Item(0)->Expanded());
    D->Hide();
}
