// The tree's node editor typed into through the X server (XTest): F2 opens
// it on the focused node, every key arrives in order, Enter stores the text
// and Escape leaves it as it was.
#include "display/typing/TypingKit.h"

#include "treeview/LazyStringTree.h"

#include <map>

namespace {
// A string tree whose texts live in a map: the node editor writes there.
class TTextTree : public TLazyStringTree {
public:
    using TLazyStringTree::TLazyStringTree;
    std::map<PLazyNode, QString> Texts;
};

class TreeTyping : public TypingTest {};
} // namespace

TEST_F(TreeTyping, TheTreesNodeEditorTakesEveryKey)
{
    TForm* form = NewForm(400, 300);
    auto* tree = Put<TTextTree>(form, 0, 0, 380, 260);
    tree->TreeOptions()->SetMiscOptions(tree->TreeOptions()->MiscOptions() + TLTMiscOptions{toEditable});
    QList<PLazyNode> nodes;
    for (const char* name : {"alpha", "beta", "gamma"}) {
        PLazyNode n = tree->AddChild(nullptr);
        tree->Texts[n] = QString::fromLatin1(name);
        nodes << n;
    }
    tree->OnGetText = [tree](TBaseLazyTree*, PLazyNode n, TColumnIndex, TVSTTextType, QString& text) {
        text = tree->Texts[n];
    };
    tree->OnNewText = [tree](TBaseLazyTree*, PLazyNode n, TColumnIndex, const QString& text) {
        tree->Texts[n] = text;
    };
    ShowForm(form);
    int i = 0;
    for (const TTyped& t : Free_Texts) {
        SCOPED_TRACE(Trace(t));
        PLazyNode n = nodes[i++];
        const TRect r = tree->GetDisplayRect(n, NoColumn, true);
        ClickOn(tree, r.Left + 5, (r.Top + r.Bottom) / 2);
        ASSERT_EQ(tree->FocusedNode(), n);
        // F2 opens the editor with the text selected: typing replaces it.
        Tap(XK_F2);
        ASSERT_TRUE(tree->IsEditing());
        Type(QString::fromUtf16(t.Text), t.DelayMs);
        Tap(XK_Return);
        EXPECT_FALSE(tree->IsEditing());
        EXPECT_EQ(tree->Texts[n], QString::fromUtf16(t.Text));
    }
    // Escape leaves the text as it was.
    Tap(XK_F2);
    Type(QStringLiteral("xy"), 1);
    Tap(XK_Escape);
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(tree->Texts[nodes[1]], QString::fromUtf16(Free_Texts[1].Text));
}

