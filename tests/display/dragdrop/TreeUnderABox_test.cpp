// A tree's drag under way when a message box comes up by itself: the box
// takes the keys at once and is answered by Return, the drag ends as Escape
// ends it (nothing dropped, its picture and drop mark gone), and the next
// click selects the node it lands on. A drop on the tree itself lets go of
// the mouse as the drag ends. No window manager.
#include "UnderABoxFixture.h"

#include "treeview/LazyTrees.h"

namespace {

using namespace UnderABox;

class TreeUnderABoxTest : public DragUnderABoxTest {
protected:
    // A tree of eight nodes that drags them and takes its own drops.
    TLazyStringTree* Tree(int* drops)
    {
        auto* t = NewObject<TLazyStringTree>(Form);
        t->SetParent(Form);
        t->SetBorderStyle(bsNone);
        t->SetBounds(0, 0, 300, 300);
        t->SetClipboardFormats({"Unicode text"});
        t->TreeOptions()->SetMiscOptions(t->TreeOptions()->MiscOptions().Include(toAcceptOLEDrop));
        t->SetDragMode(dmAutomatic);
        t->OnGetText = [](TBaseLazyTree*, PLazyNode n, TColumnIndex, TVSTTextType, QString& text) {
            text = QStringLiteral("node %1").arg(n->Index);
        };
        t->OnDragOver = [](TBaseLazyTree*, TObject*, TShiftState, TDragState, TPoint, TDropMode, uint32_t&,
                           bool& accept) { accept = true; };
        t->OnDragDrop = [drops](TBaseLazyTree*, TObject*, IDataObject*, const QList<TClipFormat>&, TShiftState, TPoint,
                                uint32_t&, TDropMode) { ++*drops; };
        for (int i = 0; i < 8; ++i)
            t->AddChild(nullptr);
        Application()->ProcessMessages();
        return t;
    }
    QPoint NodePoint(TLazyStringTree* t, int row)
    {
        const int h = int(t->DefaultNodeHeight());
        return ScreenPoint(t, Point(30, row * h + h / 2));
    }
    static PLazyNode NodeAt(TLazyStringTree* t, int row)
    {
        PLazyNode n = t->GetFirst();
        for (int i = 0; n && i < row; ++i)
            n = t->GetNext(n);
        return n;
    }
    static bool OnlySelected(TLazyStringTree* t, PLazyNode n)
    {
        return t->FocusedNode() == n && t->SelectedCount() == 1 && t->GetSelected(n);
    }
};

TEST_F(TreeUnderABoxTest, ATreesDragEndsUnderABoxAnsweredByReturn)
{
    ShowWithKeys();
    int drops = 0;
    TLazyStringTree* t = Tree(&drops);
    const TBoxRun run =
        DragAndAsk(NodePoint(t, 0), [t] { return t->Dragging(); }, [t] { return t->DropTargetNode() != nullptr; });
    ExpectAnsweredAndLetGo(run);
    EXPECT_TRUE(run.PictureWhenAsked && run.MarkWhenAsked) << "no drag picture or drop mark to take away";
    EXPECT_FALSE(t->Dragging());
    EXPECT_EQ(drops, 0) << "the cancelled drag dropped";
    EXPECT_EQ(t->DropTargetNode(), nullptr);

    Click(NodePoint(t, 2));
    EXPECT_TRUE(PumpUntil([&] { return OnlySelected(t, NodeAt(t, 2)); }, 3000))
        << "the click on node 2 did not select it alone";
}

// A drop on the tree itself: the drag's loop took the release, and the tree
// lets go of the mouse as the drag ends, not at the next move.
TEST_F(TreeUnderABoxTest, ADropOnTheTreeItselfLetsGoOfTheMouse)
{
    ShowWithKeys();
    int drops = 0;
    TLazyStringTree* t = Tree(&drops);
    const QPoint from = NodePoint(t, 0);
    QStringList steps = MoveTo(from, "0.3");
    steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
    for (int i = 1; i <= 10; ++i)
        steps << MoveTo(from + QPoint(i % 2, 75 * i / 10));
    steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    auto* person = new QProcess;
    person->start(QStringLiteral("xdotool"), steps);
    ASSERT_TRUE(PumpUntil([&] { return person->state() == QProcess::NotRunning; }, 20000));
    delete person;
    ASSERT_TRUE(PumpUntil([&] { return drops == 1 && !t->Dragging(); }, 5000)) << "no drop came";
    Pump(300);
    EXPECT_EQ(GetCaptureControl(), nullptr) << "the tree still holds the mouse";
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the left button is still counted down";

    Click(NodePoint(t, 3));
    EXPECT_TRUE(PumpUntil([&] { return OnlySelected(t, NodeAt(t, 3)); }, 3000))
        << "the click on node 3 did not select it alone";
}

}  // namespace
