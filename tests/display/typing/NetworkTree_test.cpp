// The M-Bus network dialog's tree on a real X server, selected as a person
// does it, with the mouse and the arrow keys through XTest, and read back
// from the server after each step: exactly the selected row shows the
// selection, across the whole row and with its text readable on it.
#include "display/typing/TypingKit.h"
#include "mbus/dialog/TreeRowLook.h"

#include "mbus/UMeter_Bus.h"
#include "platform/controls/TreeView.h"
#include "platform/core/Files.h"
#include "project/OpenProject.h"


using namespace ScreenReadBack;

namespace {

class NetworkTree : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        Saved_Dir = Dir_Project;
        Saved_File = File_M_Bus;
        Saved_Code = SW_Code;
        Dir_Project = Tmp.path();
        File_M_Bus = Tmp.path() + QStringLiteral("/M_Bus.xml");
        SW_Code = QStringLiteral("CF31A10");
    }
    void TearDown() override
    {
        TypingTest::TearDown();
        FMeter_Bus = nullptr;
        Dir_Project = Saved_Dir;
        File_M_Bus = Saved_File;
        SW_Code = Saved_Code;
    }
    QString Saved_Dir, Saved_File, Saved_Code;
};

} // namespace

TEST_F(NetworkTree, OnlyTheSelectedRowShowsTheSelection)
{
    WriteFileWhole(File_M_Bus, ("<M-Bus_Network>" + TreeRowLook::Network() + "</M-Bus_Network>").toUtf8());
    auto* dialog = Make<TFMeter_Bus>();
    ShowForm(dialog);
    QWidget* w = Shown(dialog);
    ASSERT_TRUE(w);
    TTreeView* tw = dialog->TW;
    ASSERT_TRUE(dialog->NODE_ORIG && dialog->NODE_ORIG->Count() == 3);
    auto click = [&](TTreeNode* n) {
        const TRect r = n->DisplayRect(true);
        ClickOn(tw, r.Left + 3, (r.Top + r.Bottom) / 2);
    };
    for (const TreeRowLook::TStep& s : TreeRowLook::Steps) {
        SCOPED_TRACE(s.Name);
        if (s.Click >= 0)
            click(dialog->NODE_ORIG->Item(s.Click));
        else
            Tap(s.Key == VK_UP ? XK_Up : s.Key == VK_RIGHT ? XK_Right : XK_Down);
        ASSERT_TRUE(tw->Selected());
        ASSERT_EQ(tw->Selected()->Text(), s.Selected);
        ASSERT_TRUE(tw->Focused());
        const QImage shown = Grab(w);
        Keep(shown, QStringLiteral("typing"), QStringLiteral("network_tree_") + QLatin1String(s.Name));
        const TPoint at = dialog->ScreenToClient(tw->ClientToScreen(Point(0, 0)));
        const QImage client = shown.copy(at.X, at.Y, tw->ClientWidth(), tw->ClientHeight());
        const QStringList faults = TreeRowLook::Faults(client, tw, clHighlight, clHighlightText);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
    EXPECT_TRUE(dialog->NODE_ORIG->Item(0)->Expanded());
}
