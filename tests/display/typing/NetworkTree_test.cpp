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

#include <functional>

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
    TTreeNode* tst = dialog->NODE_ORIG->Item(0);
    TTreeNode* solo = dialog->NODE_ORIG->Item(1);
    auto click = [&](TTreeNode* n) {
        const TRect r = n->DisplayRect(true);
        ClickOn(tw, r.Left + 3, (r.Top + r.Bottom) / 2);
    };
    const struct {
        const char* Step;
        std::function<void()> Act;
        const char* Selected;
    } steps[] = {
        {"node_with_variables_clicked", [&] { click(tst); }, "ID 1 - TST"},
        {"node_without_clicked", [&] { click(solo); }, "ID 2 - SOLO"},
        {"up_to_node_with_variables", [&] { Tap(XK_Up); }, "ID 1 - TST"},
        {"right_opens_it", [&] { Tap(XK_Right); }, "ID 1 - TST"},
        {"down_onto_first_variable", [&] { Tap(XK_Down); }, "VAR - V1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        s.Act();
        ASSERT_TRUE(tw->Selected());
        ASSERT_EQ(tw->Selected()->Text(), s.Selected);
        ASSERT_TRUE(tw->Focused());
        const QImage shown = Grab(w);
        Keep(shown, QStringLiteral("typing"), QStringLiteral("network_tree_") + QLatin1String(s.Step));
        const TPoint at = dialog->ScreenToClient(tw->ClientToScreen(Point(0, 0)));
        const QImage client = shown.copy(at.X, at.Y, tw->ClientWidth(), tw->ClientHeight());
        const QStringList faults = TreeRowLook::Faults(client, tw, clHighlight, clHighlightText);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
    EXPECT_TRUE(tst->Expanded());
}
