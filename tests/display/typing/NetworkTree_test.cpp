// The M-Bus network dialog's tree on a real X server, selected as a person
// does it, with the mouse and the arrow keys through XTest, and read back
// from the server after each step: exactly the selected row shows the
// selection, across the whole row and with its text readable on it. Its
// context menu opened from the keyboard (Shift+F10, the Menu key), its items
// chosen by the arrows and Enter, and closed by Escape.
#include "display/typing/TypingKit.h"
#include "mbus/dialog/TreeRowLook.h"

#include "mbus/UMeter_Bus.h"
#include "app/LbButton.h"
#include "mbus/UNewIDNode.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TreeView.h"
#include "platform/core/Files.h"
#include "project/OpenProject.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>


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

    // What the program's loop showed while `keys` were typed on the typist's
    // thread: whether a pop-up menu was open, where (screen), the items made
    // active in it in turn.
    struct TMenuSeen {
        bool Opened = false;
        QPoint At;
        QStringList Active;
    };
    TMenuSeen Watch_Menu(const std::function<void()>& keys)
    {
        TMenuSeen seen;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            if (!seen.Opened)
                seen.At = menu->geometry().topLeft();
            seen.Opened = true;
            if (QAction* a = menu->activeAction(); a && (seen.Active.isEmpty() || seen.Active.last() != a->text()))
                seen.Active << a->text();
        });
        sample.start(5);
        Typist(keys);
        sample.stop();
        return seen;
    }
    // The key that asks for the context menu: Shift+F10 or the Menu key.
    void Menu_Key(bool menuKey)
    {
        if (menuKey)
            Typer.TapKeysym(XK_Menu, 15);
        else
            Typer.Chord({XK_Shift_L}, XK_F10, 15);
        QThread::msleep(400);
    }
    void Key(unsigned long keysym, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            Typer.TapKeysym(keysym, 15);
            QThread::msleep(80);
        }
    }
};

class NetworkMenuKeys : public NetworkTree, public ::testing::WithParamInterface<bool> {};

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

// A node copied and pasted with the keyboard alone: selected by the arrows,
// the menu opened by Shift+F10 (or the Menu key) at the selected node, "Copy
// Node" and then "Paste Node" chosen by the arrows and Enter, the new address
// typed in the New Node ID dialog and OK pressed by keys.
TEST_P(NetworkMenuKeys, CopyAndPasteANodeByKeys)
{
    const bool menuKey = GetParam();
    ASSERT_TRUE(Typer.HasKey(XK_Menu)) << "the server's keyboard has no Menu key";
    WriteFileWhole(File_M_Bus, ("<M-Bus_Network>" + TreeRowLook::Network() + "</M-Bus_Network>").toUtf8());
    Make<TFNewIDNode>();
    auto* dialog = Make<TFMeter_Bus>();
    ShowForm(dialog);
    TTreeView* tw = dialog->TW;
    ASSERT_TRUE(dialog->NODE_ORIG && dialog->NODE_ORIG->Count() == 3);
    tw->SetFocus();
    Pump(100);
    ASSERT_TRUE(tw->Focused());

    // Down onto the root, Down onto the first node ("ID 1 - TST"), the menu.
    const TMenuSeen copy = Watch_Menu([&] {
        Key(XK_Home);
        Key(XK_Down);
        Menu_Key(menuKey);
        Key(XK_Down, 2);
        Key(XK_Return);
    });
    ASSERT_TRUE(copy.Opened) << "no menu opened from the keyboard";
    ASSERT_TRUE(tw->Selected());
    EXPECT_EQ(tw->Selected()->Text(), QStringLiteral("ID 1 - TST"));
    const TRect row = tw->Selected()->DisplayRect(true);
    const TPoint rowAt = tw->ClientToScreen(Point(row.Left, row.Top));
    EXPECT_GE(copy.At.y(), rowAt.Y) << "the menu shows at the selected node";
    EXPECT_LT(copy.At.y(), rowAt.Y + row.Height()) << "the menu shows at the selected node";
    EXPECT_EQ(copy.Active, QStringList({"Copy Variable", "Copy Node"}));
    EXPECT_TRUE(dialog->PasteNode1->Enabled) << "Copy Node was chosen";

    // Paste Node, now enabled, opens the New Node ID dialog; its primary
    // address is typed over and OK pressed by Tab and Enter.
    TFNewIDNode* ask = FNewIDNode;
    ASSERT_TRUE(ask);
    // The script of the test's dialogs hands the modal dialog to the keys:
    // it stays until they end it (a few seconds at most).
    bool askShown = false;
    QString askFocus;
    Script.AnswerModal([&](TCustomForm* f) {
        QElapsedTimer waited;
        waited.start();
        while (f->ModalResult() == 0 && waited.elapsed() < 8000) {
            Application()->ProcessMessages();
            askShown = askShown || f->IsShownOnScreen();
            if (TWinControl* c = FocusedControl()) {
                const QString name = c == ask->E_New_Node_ID_Pri   ? QStringLiteral("primary address")
                                     : c == ask->RB_ID_Primary     ? QStringLiteral("primary radio")
                                     : c == ask->RB_ID_Secondary   ? QStringLiteral("secondary radio")
                                     : c == ask->E_New_Node_ID_Sec ? QStringLiteral("secondary address")
                                     : c == ask->Btn_OK            ? QStringLiteral("OK")
                                     : c == ask->Btn_Cancel        ? QStringLiteral("Cancel")
                                                                   : QStringLiteral("other");
                if (!askFocus.endsWith(name))
                    askFocus += " " + name;
            }
            QThread::msleep(2);
        }
    });
    const TMenuSeen paste = Watch_Menu([&] {
        Menu_Key(menuKey);
        Key(XK_Down, 3);
        Key(XK_Return);
        QThread::msleep(500);
        Key(XK_Tab);  // onto the primary address, its text selected
        Typer.Type(QStringLiteral("77"), 30);
        QThread::msleep(100);
        Key(XK_Tab, 2);  // the secondary address, OK
        Key(XK_Return);
    });
    EXPECT_TRUE(paste.Opened);
    EXPECT_EQ(paste.Active, QStringList({"Copy Variable", "Copy Node", "Paste Node"}));
    EXPECT_TRUE(askShown) << "the New Node ID dialog did not open";
    EXPECT_EQ(ask->ModalResult(), mrOk) << "focus went: " << askFocus.toStdString();
    EXPECT_TRUE(MessageBoxTexts(Script).isEmpty()) << MessageBoxTexts(Script).join('|').toStdString();
    ASSERT_EQ(dialog->NODE_ORIG->Count(), 4);
    EXPECT_EQ(dialog->NODE_ORIG->Item(3)->Text(), QStringLiteral("ID 77 - TST"));
    EXPECT_EQ(dialog->NODE_ORIG->Item(3)->Count(), 18) << "the node's variables are pasted with it";
    EXPECT_TRUE(dialog->IsShownOnScreen());
}

// Escape in the open menu closes the menu alone: nothing is chosen, the
// dialog stays open and the tree keeps the keys. The same on a form whose
// Escape clicks its cancel button: the menu's Escape does not reach it.
TEST_P(NetworkMenuKeys, EscapeClosesTheMenuAlone)
{
    const bool menuKey = GetParam();
    WriteFileWhole(File_M_Bus, ("<M-Bus_Network>" + TreeRowLook::Network() + "</M-Bus_Network>").toUtf8());
    auto* dialog = Make<TFMeter_Bus>();
    ShowForm(dialog);
    TTreeView* tw = dialog->TW;
    tw->SetFocus();
    tw->SetSelected(dialog->NODE_ORIG->Item(1));
    Pump(100);
    const TMenuSeen seen = Watch_Menu([&] {
        Menu_Key(menuKey);
        Key(XK_Down);
        Key(XK_Escape);
        QThread::msleep(200);
        Key(XK_Down);
    });
    ASSERT_TRUE(seen.Opened) << "no menu opened from the keyboard";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(dialog->IsShownOnScreen());
    EXPECT_FALSE(dialog->PasteNode1->Enabled) << "nothing was chosen";
    ASSERT_TRUE(tw->Selected());
    EXPECT_EQ(tw->Selected(), dialog->NODE_ORIG->Item(2)) << "the Down after Escape moves the tree's selection";

    TForm* form = NewForm(300, 200);
    auto* tree = Put<TTreeView>(form, 8, 8, 200, 120);
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->Caption = QStringLiteral("Item");
    int chosen = 0;
    item->OnClick = [&](TObject*) { ++chosen; };
    menu->Items()->Add(item);
    tree->SetPopupMenu(menu);
    tree->Items()->Add(nullptr, QStringLiteral("Node"));
    auto* cancel = Put<TButton>(form, 8, 150, 90, 25);
    cancel->SetCaption(QStringLiteral("Cancel"));
    cancel->SetCancel(true);
    int cancelled = 0;
    cancel->OnClick = [&](TObject*) { ++cancelled; };
    ShowForm(form);
    tree->SetFocus();
    Pump(100);
    const TMenuSeen plain = Watch_Menu([&] {
        Menu_Key(menuKey);
        Key(XK_Escape);
    });
    EXPECT_TRUE(plain.Opened);
    EXPECT_EQ(cancelled, 0) << "the menu's Escape reached the form";
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(form->IsShownOnScreen());
    Typist([&] { Key(XK_Escape); });
    EXPECT_EQ(cancelled, 1) << "Escape with the menu closed clicks the cancel button";
}

INSTANTIATE_TEST_SUITE_P(Keys, NetworkMenuKeys, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "MenuKey" : "ShiftF10"; });
