// The scan window's trees: nodes with their text in the node record, check
// boxes with tristate tracking (a meter's tick and its records' ticks follow
// each other), and the wireless tree's ticks carried back to the window.
#include "mbus/UScanDecodeTrees.h"

#include "platform/controls/ImgList.h"
#include "platform/graphics/Graphics.h"
#include "treeview/LazyTrees.h"

#include <vector>

namespace {

// One node's place handed to the window and the writers: whether it is
// ticked is read from the tree itself.
class TLazyNodePlace : public TMBusTreeNode {
public:
    TLazyNodePlace(TLazyStringTree* tree, PLazyNode node) : Tree(tree), Node(node) {}
    bool Checked() const override
    {
        const TCheckState s = Tree->GetCheckState(Node);
        // A device with some of its records ticked is kept.
        return TBaseLazyTree::IsCheckStateChecked(s) || s == csMixedNormal || s == csMixedPressed;
    }
    TLazyStringTree* Tree;
    PLazyNode Node;
};

// The images of the tree levels: a meter (0), a record (1), a detail (2).
void Add_Level_Images(TCustomImageList* list)
{
    const TColor colors[] = {TColor(0x00A05000), TColor(0x00308030), TColor(0x00808080)};
    for (int level = 0; level < 3; ++level) {
        TBitmap b;
        b.SetSize(16, 16);
        TCanvas* c = b.Canvas();
        c->Brush().SetColor(clFuchsia);
        c->FillRect(Rect(0, 0, 16, 16));
        c->Brush().SetColor(colors[level]);
        c->Pen().SetColor(colors[level]);
        if (level == 0)
            c->Rectangle(2, 3, 14, 13);
        else if (level == 1)
            c->Ellipse(3, 3, 13, 13);
        else
            c->Ellipse(5, 5, 11, 11);
        list->AddMasked(&b, clFuchsia);
    }
}

class TScanTrees : public IScanTrees {
public:
    explicit TScanTrees(TFScanDecode* w) : FWindow(w)
    {
        IL_Tree1 = new TCustomImageList(w, 16, 16);
        IL_Tree1->SetName(QStringLiteral("IL_Tree1"));
        Add_Level_Images(IL_Tree1);
        VST = Make_Tree(w->Tree_Parent(TScanTree::Wired), QStringLiteral("VST"));
        VST->SetBounds(16, 30, 880, 340);
        static_cast<TControl*>(VST)->SetVisible(false);
        VST_Wireless = Make_Tree(w->Tree_Parent(TScanTree::Wireless), QStringLiteral("VST_Wireless"));
        VST_Wireless->SetAlign(alClient);
        VST_Wireless->OnChecked = [this](TBaseLazyTree*, PLazyNode Node) { Wireless_Checked(Node); };
        // Every tick and untick of a meter or record is the user's to make.
        VST_Wireless->OnChecking = [](TBaseLazyTree*, PLazyNode, TCheckState&, bool& Allowed) { Allowed = true; };
    }

    ~TScanTrees() override
    {
        VST_Wireless->OnChecked = nullptr;
    }

    void Show_Tree(TScanTree tree, bool visible) override { static_cast<TControl*>(Tree(tree))->SetVisible(visible); }

    void Clear_Tree(TScanTree tree) override
    {
        FPlaces[Slot(tree)].clear();
        Tree(tree)->Clear();
    }

    TMBusTreeNode* Add_Node(TScanTree tree, TMBusTreeNode* parent, const QString& text, bool checkBox,
                            bool checked) override
    {
        TLazyStringTree* t = Tree(tree);
        PLazyNode under = parent ? static_cast<TLazyNodePlace*>(parent)->Node : nullptr;
        PLazyNode n = t->AddChild(under);
        if (checkBox) {
            // A meter's box is three-state: it follows its records (mixed
            // when only some are ticked) and its tick carries to them. A
            // record's box follows the meter's when it is made and then
            // takes its own state, which the meter follows again.
            FFilling = true;
            t->SetCheckType(n, parent ? ctCheckBox : ctTriStateCheckBox);
            t->SetCheckState(n, checked ? csCheckedNormal : csUncheckedNormal);
            FFilling = false;
        }
        // A node in view was measured as it was made, without its text and
        // its box: the text is handed to the tree once the row is complete,
        // and the tree measures the row anew.
        t->SetText(n, NoColumn, text);
        FPlaces[Slot(tree)].push_back(std::make_unique<TLazyNodePlace>(t, n));
        return FPlaces[Slot(tree)].back().get();
    }

    bool Expanded(TMBusTreeNode* node) override
    {
        auto* p = static_cast<TLazyNodePlace*>(node);
        return p->Tree->GetExpanded(p->Node);
    }

    void Set_Expanded(TMBusTreeNode* node, bool expanded) override
    {
        auto* p = static_cast<TLazyNodePlace*>(node);
        p->Tree->SetExpanded(p->Node, expanded);
    }

    bool Selected(TMBusTreeNode* node) override
    {
        auto* p = static_cast<TLazyNodePlace*>(node);
        return p->Tree->GetSelected(p->Node);
    }

    void Set_Selected(TMBusTreeNode* node, bool selected) override
    {
        auto* p = static_cast<TLazyNodePlace*>(node);
        p->Tree->SetSelected(p->Node, selected);
    }

    TMBusTreeNode* Focused_Node(TScanTree tree) override { return Place(tree, Tree(tree)->FocusedNode()); }

    void Set_Focused_Node(TScanTree tree, TMBusTreeNode* node) override
    {
        Tree(tree)->SetFocusedNode(node ? static_cast<TLazyNodePlace*>(node)->Node : nullptr);
    }

    TPoint Tree_Offset(TScanTree tree) override { return Tree(tree)->OffsetXY(); }
    void Set_Tree_Offset(TScanTree tree, TPoint offset) override { Tree(tree)->SetOffsetXY(offset); }

    TMBusTreeNode* Pressed_Node(TScanTree tree) override { return Place(tree, Tree(tree)->CheckNode()); }

    void Continue_Press(TScanTree tree, TMBusTreeNode* node) override
    {
        if (node)
            Tree(tree)->ContinueCheckPress(static_cast<TLazyNodePlace*>(node)->Node);
    }

    QString Node_Text(TMBusTreeNode* node) override
    {
        auto* p = static_cast<TLazyNodePlace*>(node);
        return p->Tree->GetNodeRecord<TMyRec>(p->Node)->Caption;
    }

    TLazyStringTree* VST = nullptr;
    TLazyStringTree* VST_Wireless = nullptr;
    TCustomImageList* IL_Tree1 = nullptr;

private:
    static int Slot(TScanTree tree) { return tree == TScanTree::Wired ? 0 : 1; }
    TLazyStringTree* Tree(TScanTree tree) const { return tree == TScanTree::Wired ? VST : VST_Wireless; }
    // The place handed out for a node of the tree (null: none).
    TMBusTreeNode* Place(TScanTree tree, PLazyNode n) const
    {
        if (n)
            for (const auto& p : FPlaces[Slot(tree)])
                if (p->Node == n)
                    return p.get();
        return nullptr;
    }

    TLazyStringTree* Make_Tree(TWinControl* parent, const QString& name)
    {
        auto* t = new TLazyStringTree(FWindow);
        t->SetName(name);
        t->SetParent(parent);
        t->SetNodeDataSize(int(sizeof(TMyRec)));
        t->SetImages(IL_Tree1);
        // The text a node shows is its record's caption.
        t->OnGetText = [](TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex, TVSTTextType, QString& CellText) {
            if (const TMyRec* r = Node ? Sender->GetNodeRecord<TMyRec>(Node) : nullptr)
                CellText = r->Caption;
        };
        t->OnNewText = [](TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex, const QString& Text) {
            if (TMyRec* r = Node ? Sender->GetNodeRecord<TMyRec>(Node) : nullptr)
                r->Caption = Text;
        };
        // A node's image is its level, normal and selected.
        t->OnGetImageIndexEx = [](TBaseLazyTree* Sender, PLazyNode Node, TLTImageKind Kind, TColumnIndex, bool&,
                                  int& ImageIndex, TCustomImageList*&) {
            if (Node && (Kind == ikNormal || Kind == ikSelected))
                ImageIndex = int(Sender->GetNodeLevel(Node));
        };
        TCustomLazyTreeOptions* o = t->TreeOptions();
        o->SetMiscOptions(o->MiscOptions() + TLTMiscOptions{toCheckSupport, toToggleOnDblClick, toWheelPanning});
        o->SetAutoOptions(o->AutoOptions() + TLTAutoOptions{toAutoTristateTracking});
        o->SetPaintOptions(o->PaintOptions() + TLTPaintOptions{toShowButtons, toShowRoot, toShowTreeLines});
        o->SetSelectionOptions(o->SelectionOptions() + TLTSelectionOptions{toMultiSelect});
        return t;
    }

    // Tristate tracking carries one click through its branch (a meter's
    // tick to its records, a record's to its meter), each node told on its
    // way; the node the user changed is told last, when the branch is
    // settled: that one alone is the user's choice, handed to the window.
    void Wireless_Checked(PLazyNode Node)
    {
        if (FFilling || VST_Wireless->TreeStates().Contains(tsCheckPropagation))
            return;
        for (const auto& p : FPlaces[1])
            if (p->Node == Node && VST_Wireless->GetCheckType(Node) != ctNone)
                FWindow->VST_WirelessChecked(p.get(), p->Checked());
    }

    TFScanDecode* FWindow;
    std::vector<std::unique_ptr<TLazyNodePlace>> FPlaces[2];
    bool FFilling = false;
};

} // namespace

std::unique_ptr<IScanTrees> Make_Scan_Trees(TFScanDecode* window)
{
    return std::make_unique<TScanTrees>(window);
}
