/*
 * Implements a tree control: nodes that own their children, the collection that owns the roots,
 * and the control that draws, scrolls and takes input. Rows are not stored: VisibleNodes walks the
 * open nodes anew, and a row's place is its index there less that of FTopItem. Node edits go
 * through TTreeNodes::Changed, which waits for the end of an update, to a repaint. A selection
 * asked for by the user or a caller can be refused in SetSelected; MoveSelectionTo carries it out
 * without asking. Deleting and collapsing must move FSelected and FTopItem off nodes that vanish.
 */
#include "platform/controls/TreeView.h"
#include "platform/controls/ScrollBars.h"

#include "platform/core/Exceptions.h"

#include <algorithm>

namespace {
// The sunken frame round the rows, the room before a text and the expand
// button's box.
constexpr int kBorder = 2;
constexpr int kTextPad = 2;
constexpr int kButtonSize = 9;

[[noreturn]] void ListIndexError(int i) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
}
}  // namespace

// ---------------------------------------------------------------------------
// TTreeNode
// ---------------------------------------------------------------------------

TTreeNode::~TTreeNode() {
    // Frees the whole subtree but does not unlink this node from its parent's list;
    // TCustomTreeView::Delete does that first.
    for (TTreeNode* c : FChildren) delete c;
}

TCustomTreeView* TTreeNode::TreeView() const { return FOwner->Owner(); }

void TTreeNode::SetText(const QString& v) {
    FText = v;
    FOwner->Changed();
}

void TTreeNode::SetImageIndex(int v) {
    FImageIndex = v;
    FOwner->Changed();
}

void TTreeNode::SetSelectedIndex(int v) {
    FSelectedIndex = v;
    FOwner->Changed();
}

TTreeNode* TTreeNode::Item(int i) const {
    if (i < 0 || i >= FChildren.size()) ListIndexError(i);
    return FChildren[i];
}

// A linear search among the siblings; a node without a parent is looked up in the root list.
int TTreeNode::Index() const { return int(FOwner->Siblings(FParent).indexOf(const_cast<TTreeNode*>(this))); }

int TTreeNode::Level() const {
    int n = 0;
    // A root has level 0.
    for (TTreeNode* p = FParent; p; p = p->FParent) ++n;
    return n;
}

// Counts in tree order over all nodes, those in closed branches included, so it differs from the
// row number.
int TTreeNode::AbsoluteIndex() const {
    int n = 0;
    for (TTreeNode* p = FOwner->GetFirstNode(); p; p = p->GetNext(), ++n)
        if (p == this) return n;
    return -1;
}

TTreeNode* TTreeNode::getNextSibling() const {
    const QList<TTreeNode*>& s = FOwner->Siblings(FParent);
    const int i = int(s.indexOf(const_cast<TTreeNode*>(this)));
    return i + 1 < s.size() ? s[i + 1] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    const QList<TTreeNode*>& s = FOwner->Siblings(FParent);
    const int i = int(s.indexOf(const_cast<TTreeNode*>(this)));
    return i > 0 ? s[i - 1] : nullptr;
}

// Tree order regardless of expansion: the first child, else the next sibling, else the next
// sibling of the nearest ancestor that has one. With A holding B and C, followed by root D, the
// order is A, B, C, D; after D comes null.
TTreeNode* TTreeNode::GetNext() const {
    if (!FChildren.isEmpty()) return FChildren.first();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

// The exact reverse of GetNext: the last, deepest descendant of the previous sibling, or the
// parent when this is the first child.
TTreeNode* TTreeNode::GetPrev() const {
    TTreeNode* s = getPrevSibling();
    if (!s) return FParent;
    while (!s->FChildren.isEmpty()) s = s->FChildren.last();
    return s;
}

// Like GetNext, but does not step into a closed node. It does not test this node's own ancestors,
// so start from a node whose ancestors are all open.
TTreeNode* TTreeNode::GetNextVisible() const {
    if (FExpanded && !FChildren.isEmpty()) return FChildren.first();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
    TTreeNode* s = getPrevSibling();
    if (!s) return FParent;
    while (s->FExpanded && !s->FChildren.isEmpty()) s = s->FChildren.last();
    return s;
}

// Strict: a node does not count as its own parent.
bool TTreeNode::HasAsParent(const TTreeNode* p) const {
    for (TTreeNode* n = FParent; n; n = n->FParent)
        if (n == p) return true;
    return false;
}

// Says that all ancestors are open, not that the row is scrolled into view.
bool TTreeNode::IsVisible() const {
    for (TTreeNode* n = FParent; n; n = n->FParent)
        if (!n->FExpanded) return false;
    return true;
}

void TTreeNode::SetExpanded(bool v) {
    if (v) Expand(false);
    else Collapse(false);
}

void TTreeNode::Expand(bool Recurse) { TreeView()->NodeExpandedChange(this, true, Recurse); }
void TTreeNode::Collapse(bool Recurse) { TreeView()->NodeExpandedChange(this, false, Recurse); }

// OnExpanding may refuse to open an ancestor. The node then has no row, and EnsureVisible leaves
// the view alone.
void TTreeNode::MakeVisible() {
    for (TTreeNode* p = FParent; p; p = p->FParent)
        if (!p->FExpanded) p->Expand(false);
    TreeView()->EnsureVisible(this);
}

bool TTreeNode::Selected() const { return TreeView()->Selected() == this; }

void TTreeNode::SetSelected(bool v) {
    // Clearing the flag on a node that is not selected leaves the present selection alone.
    if (v) TreeView()->SetSelected(this);
    else if (Selected()) TreeView()->SetSelected(nullptr);
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
    TCustomTreeView* tv = TreeView();
    const QList<TTreeNode*> rows = tv->VisibleNodes();
    const int at = int(rows.indexOf(const_cast<TTreeNode*>(this)));
    // Empty when a closed ancestor hides the node.
    if (at < 0) return TRect();
    // Rows above the top item get negative numbers: index 3 with the top at 5 is row -2. A missing
    // top item counts as index 0.
    const int row = at - std::max(0, int(rows.indexOf(tv->TopItem())));
    const int h = tv->ItemHeight();
    const TRect r = Rect(kBorder, kBorder + row * h, tv->Width() - kBorder, kBorder + (row + 1) * h);
    return TextOnly ? tv->TextRect(const_cast<TTreeNode*>(this)) : r;
}

void TTreeNode::Delete() { FOwner->Delete(this); }

// Goes through the tree's Delete so that OnDeletion, the selection and the top item are dealt with
// for each child. That call also shrinks FChildren, which ends the loop.
void TTreeNode::DeleteChildren() {
    while (!FChildren.isEmpty()) FOwner->Delete(FChildren.last());
}

// ---------------------------------------------------------------------------
// TTreeNodes
// ---------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() {
    // Frees the nodes directly, without events or selection changes.
    for (TTreeNode* n : FRoots) delete n;
}

int TTreeNodes::Count() const {
    int n = 0;
    for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
    return n;
}

// Walks from the first node, so a loop over all indexes takes quadratic time; GetNext is cheaper
// there. An index outside the tree ends in an EListError.
TTreeNode* TTreeNodes::Item(int i) const {
    int k = 0;
    for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext(), ++k)
        if (k == i) return p;
    ListIndexError(i);
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* Parent, int index, const QString& S, void* Ptr) {
    auto* n = new TTreeNode(this);
    n->FParent = Parent;
    n->FText = S;
    n->FData = Ptr;
    QList<TTreeNode*>& s = Siblings(Parent);
    // An index out of range goes to the nearer end: 9 among three siblings becomes 3, -1 becomes
    // 0.
    s.insert(std::clamp(index, 0, int(s.size())), n);
    Changed();
    return n;
}

// Appends at the level of Sibling, not right after it; a null Sibling means the root level.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const QString& S, void* Ptr) {
    TTreeNode* parent = Sibling ? Sibling->FParent : nullptr;
    return InsertAt(parent, int(Siblings(parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const QString& S) {
    return InsertAt(Sibling ? Sibling->FParent : nullptr, 0, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const QString& S, void* Ptr) {
    return InsertAt(Parent, int(Siblings(Parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const QString& S) { return InsertAt(Parent, 0, S, nullptr); }

// The new node takes Sibling's place and pushes it down by one. Without a Sibling it goes to the
// end of the roots.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const QString& S, void* Ptr) {
    if (!Sibling) return InsertAt(nullptr, int(FRoots.size()), S, Ptr);
    return InsertAt(Sibling->FParent, Sibling->Index(), S, Ptr);
}

void TTreeNodes::Delete(TTreeNode* Node) {
    // Null and nodes of another tree are ignored.
    if (!Node || Node->FOwner != this) return;
    FOwner->Delete(Node);
}

void TTreeNodes::Clear() {
    // While this is set, Delete does not look for a successor. Otherwise the selection would pass
    // from root to root, with an OnChange for each; now it ends at null with one.
    FOwner->FClearing = true;
    // Resets the flag on the way out even when an event handler throws.
    struct Done {
        TCustomTreeView* tv;
        ~Done() { tv->FClearing = false; }
    } done{FOwner};
    while (!FRoots.isEmpty()) FOwner->Delete(FRoots.last());
}

void TTreeNodes::EndUpdate() {
    // Only the outermost EndUpdate reports the changes, as one; a call without an open update does
    // nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TTreeNodes::Changed() {
    if (FUpdateCount == 0) FOwner->NodesChanged();
}

// ---------------------------------------------------------------------------
// TCustomTreeView
// ---------------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TCustomControl(AOwner), FItems(this) {
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    ControlStyle |= csDoubleClicks;
}

TCustomTreeView::~TCustomTreeView() {
    // The items go without telling anyone: the tree is going too.
    FSelected = nullptr;
    // FItems is destroyed after this body and frees its nodes, so no pointer to one may be left
    // behind.
    FTopItem = nullptr;
}

void TCustomTreeView::NodesChanged() { Invalidate(); }

void TCustomTreeView::SetRowSelect(bool v) { FRowSelect = v; Invalidate(); }
void TCustomTreeView::SetShowRoot(bool v) { FShowRoot = v; Invalidate(); }
void TCustomTreeView::SetShowLines(bool v) { FShowLines = v; Invalidate(); }
void TCustomTreeView::SetShowButtons(bool v) { FShowButtons = v; Invalidate(); }
void TCustomTreeView::SetHideSelection(bool v) { FHideSelection = v; Invalidate(); }
// At least 1, so each level keeps a column of its own.
void TCustomTreeView::SetIndent(int v) { FIndent = std::max(v, 1); Invalidate(); }
void TCustomTreeView::SetImages(TImageList* v) { FImages = v; Invalidate(); }

// -- selection ---------------------------------------------------------------

bool TCustomTreeView::CanChange(TTreeNode* Node) {
    bool allow = true;
    if (OnChanging) OnChanging(this, Node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
    if (OnChange) OnChange(this, Node);
}

// Null clears the selection and is put to OnChanging like any node. Choosing the selected node
// again raises no event.
void TCustomTreeView::SetSelected(TTreeNode* Node) {
    if (Node == FSelected) return;
    if (Node && Node->FOwner != &FItems) return;
    if (!CanChange(Node)) return;
    MoveSelectionTo(Node);
}

// Also used where the old selection cannot stay, after a deletion or a collapse, which is why
// OnChanging is not asked here.
void TCustomTreeView::MoveSelectionTo(TTreeNode* n) {
    FSelected = n;
    if (n) {
        // The ancestors are opened first, as EnsureVisible can only scroll to a node that has a
        // row.
        for (TTreeNode* p = n->FParent; p; p = p->FParent)
            if (!p->FExpanded) NodeExpandedChange(p, true, false);
        EnsureVisible(n);
        if (FAutoExpand && n->HasChildren() && !n->FExpanded) NodeExpandedChange(n, true, false);
    }
    Invalidate();
    // Last, so an OnChange handler finds the tree opened and scrolled.
    Change(n);
}

// -- deletion ----------------------------------------------------------------

void TCustomTreeView::Delete(TTreeNode* Node) {
    // Where the selection goes when it is inside what leaves: the next
    // sibling, else the previous one, else the parent.
    const bool selectionGoes = FSelected && (FSelected == Node || FSelected->HasAsParent(Node));
    TTreeNode* next = nullptr;
    // Looked up while Node is still linked. Of A, B and C, deleting B leads to C; deleting C after
    // that leads to A; deleting A after that leads to their parent, or to null at the root level.
    if (selectionGoes && !FClearing) {
        next = Node->getNextSibling();
        if (!next) next = Node->getPrevSibling();
        if (!next) next = Node->FParent;
    }
    // Must come before the unlinking, as it uses Node's place among its siblings to find the row
    // above.
    NodeRemoving(Node);
    // Each item is told about, children before their parent.
    std::function<void(TTreeNode*)> tell = [&](TTreeNode* n) {
        for (TTreeNode* c : QList<TTreeNode*>(n->FChildren)) tell(c);
        // The node and its children are still linked and readable in the handler.
        if (OnDeletion) OnDeletion(this, n);
    };
    if (!InState(csDestroying)) tell(Node);
    FItems.Siblings(Node->FParent).removeAll(Node);
    // Cleared before the node is freed, so FSelected does not point into the deleted subtree when
    // MoveSelectionTo runs.
    if (selectionGoes) FSelected = nullptr;
    delete Node;
    // The new selection is announced once the item has left, so a handler
    // sees the tree as it now is.
    if (selectionGoes && !InState(csDestroying)) MoveSelectionTo(next);
    FItems.Changed();
}

void TCustomTreeView::NodeRemoving(TTreeNode* Node) {
    if (FTopItem && (FTopItem == Node || FTopItem->HasAsParent(Node))) {
        // The view then starts at the row above the removed one. For the first row this is null,
        // which the row code reads as the top.
        TTreeNode* above = Node->GetPrevVisible();
        FTopItem = above;
    }
}

// -- expansion ---------------------------------------------------------------

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
    bool allow = true;
    if (OnExpanding) OnExpanding(this, Node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) {
    if (OnExpanded) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
    bool allow = true;
    if (OnCollapsing) OnCollapsing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
    if (OnCollapsed) OnCollapsed(this, Node);
}

// The one path for mouse, keys and code to open or close a node: the question first, then the
// flag, then the event that tells of it. A refusal leaves the flag as it was.
void TCustomTreeView::NodeExpandedChange(TTreeNode* Node, bool expand, bool recurse) {
    // An item without children has nothing to open or close.
    if (Node->HasChildren() && Node->FExpanded != expand) {
        if (expand) {
            if (CanExpand(Node)) {
                Node->FExpanded = true;
                Expand(Node);
            }
        } else if (CanCollapse(Node)) {
            // Set before the selection moves, so the rows EnsureVisible counts no longer include
            // the closed branch.
            Node->FExpanded = false;
            // A selection that disappears moves up to the closed item.
            if (FSelected && FSelected->HasAsParent(Node)) MoveSelectionTo(Node);
            // A hidden top item has no row index and would throw the view back to the first row.
            if (FTopItem && FTopItem->HasAsParent(Node)) FTopItem = Node;
            Collapse(Node);
        }
    }
    // Goes on to the children even when this node was refused or already in the wanted state, so
    // the whole branch is covered.
    if (recurse)
        for (TTreeNode* c : QList<TTreeNode*>(Node->FChildren)) NodeExpandedChange(c, expand, true);
    Invalidate();
}

void TCustomTreeView::FullExpand() {
    // Works on a copy of the root list, since handlers run inside the loop.
    for (TTreeNode* n : QList<TTreeNode*>(FItems.FRoots)) NodeExpandedChange(n, true, true);
}

void TCustomTreeView::FullCollapse() {
    for (TTreeNode* n : QList<TTreeNode*>(FItems.FRoots)) NodeExpandedChange(n, false, true);
}

// -- rows --------------------------------------------------------------------

int TCustomTreeView::ItemHeight() {
    Canvas()->Font().Assign(*Font());
    // A text 13 pixels high gives rows of 16; a 16 pixel image raises that to 17.
    int h = Canvas()->TextHeight(QStringLiteral("Wg")) + 3;
    if (FImages) h = std::max(h, FImages->Height() + 1);
    return h;
}

// A fresh list for each call; an index taken from it holds only until a node is added, removed,
// opened or closed.
QList<TTreeNode*> TCustomTreeView::VisibleNodes() const {
    QList<TTreeNode*> rows;
    for (TTreeNode* n = FItems.GetFirstNode(); n; n = n->GetNextVisible()) rows << n;
    return rows;
}

// Counts whole rows: 93 pixels with rows of 16 make 5. At least 1, so page steps still move in a
// very low control.
int TCustomTreeView::VisibleRowCount() { return std::max(1, ClientHeight() / ItemHeight()); }

void TCustomTreeView::SetTopItem(TTreeNode* Node) {
    // A node in a closed branch cannot be the top; null stands for the first row.
    if (Node && !Node->IsVisible()) return;
    FTopItem = Node;
    SyncScrollBar(true);
    Invalidate();
}

void TCustomTreeView::WMNCCalcSize(TMessage& M) {
    // Takes the frame off the rectangle before the base class works on it, so client coordinates
    // start inside the frame.
    if (M.LParam) InflateRect(*reinterpret_cast<TRect*>(M.LParam), -kBorder, -kBorder);
    TCustomControl::WMNCCalcSize(M);
}

void TCustomTreeView::WMNCPaint(TMessage& M) {
    // The bar shows the rows as they are now.
    SyncScrollBar(false);
    // WParam carries a pointer to the paint target; without one there is nothing to draw the frame
    // on.
    if (M.WParam) {
        TCanvas c;
        reinterpret_cast<const TPaintTarget*>(M.WParam)->AttachCanvas(c);
        TRect frame = Rect(0, 0, Width(), Height());
        c.DrawEdge(frame, EDGE_SUNKEN, BF_RECT);
    }
    TCustomControl::WMNCPaint(M);
}

void TCustomTreeView::SyncScrollBar(bool redraw) {
    const QList<TTreeNode*> rows = VisibleNodes();
    // The bar's room changes the rows shown: settle once more when it came
    // or went.
    for (int pass = 0; pass < 2; ++pass) {
        TScrollInfo si;
        si.fMask = SIF_ALL;
        si.nMin = 0;
        // By the platform's rule the last position is nMax - nPage + 1: 20 rows with 5 shown give
        // 19 - 5 + 1 = 15, the same as last in WMVScroll.
        si.nMax = std::max(0, int(rows.size()) - 1);
        si.nPage = unsigned(VisibleRowCount());
        si.nPos = std::max(0, int(rows.indexOf(FTopItem)));
        const bool wasShown = ScrollBarsState()->Bar(SB_VERT).Shown;
        SetScrollInfo(this, SB_VERT, si, redraw);
        // Unless the bar appeared or vanished, the visible row count still holds and a second pass
        // is not needed.
        if (ScrollBarsState()->Bar(SB_VERT).Shown == wasShown) break;
    }
}

void TCustomTreeView::WMVScroll(TMessage& M) {
    const QList<TTreeNode*> rows = VisibleNodes();
    const int shown = VisibleRowCount();
    const int last = std::max(0, int(rows.size()) - shown);
    int top = std::max(0, int(rows.indexOf(FTopItem)));
    switch (M.WParam & 0xFFFF) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= shown; break;
    case SB_PAGEDOWN: top += shown; break;
    // The high word holds the thumb's position, so a drag can reach row 65535 at most.
    case SB_THUMBTRACK: case SB_THUMBPOSITION: top = int((M.WParam >> 16) & 0xFFFF); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = last; break;
    default: return;
    }
    // Clamped so the last page stays full. In an empty tree value() gives null, which SetTopItem
    // accepts.
    SetTopItem(rows.value(std::clamp(top, 0, last)));
}

void TCustomTreeView::EnsureVisible(TTreeNode* Node) {
    const QList<TTreeNode*> rows = VisibleNodes();
    const int row = int(rows.indexOf(Node));
    if (row < 0) return;
    int top = FTopItem ? int(rows.indexOf(FTopItem)) : 0;
    if (top < 0) top = 0;
    const int shown = VisibleRowCount();
    // Scrolls no further than needed. With 5 rows shown from row 4, row 6 changes nothing, row 2
    // becomes the top, and row 10 makes 6 the top so that it stands last.
    if (row < top) top = row;
    else if (row >= top + shown) top = row - shown + 1;
    FTopItem = rows.value(top);
}

int TCustomTreeView::ItemLeft(const TTreeNode* Node) const {
    // Each level takes one column, plus one for the roots' lines and buttons when FShowRoot is
    // set. With an indent of 19, level 2 starts at 57, or at 38 without the root column.
    const int columns = Node->Level() + (FShowRoot ? 1 : 0);
    return columns * FIndent;
}

// In client coordinates, with padding on both sides of the text. Painting and hit testing both use
// it, so the highlighted box is also the one that can be clicked.
TRect TCustomTreeView::TextRect(TTreeNode* Node) {
    const QList<TTreeNode*> rows = VisibleNodes();
    const int top = std::max(0, int(rows.indexOf(FTopItem)));
    const int at = int(rows.indexOf(Node));
    if (at < 0) return TRect();
    const int row = at - top;
    const int h = ItemHeight();
    int x = ItemLeft(Node);
    // The image's room is kept even for a node without an image, so texts of one level line up.
    if (FImages && FImages->Width() > 0) x += FImages->Width() + kTextPad;
    Canvas()->Font().Assign(*Font());
    const int w = Canvas()->TextWidth(Node->FText) + 2 * kTextPad;
    // Negative for rows scrolled out above the top.
    const int y = row * h;
    return Rect(x, y, x + w, y + h);
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
    const unsigned hit = GetHitTestInfoAt(X, Y);
    // Any spot across a row counts, also the indent and the space right of the text; only places
    // without a row give null.
    if (!(hit & (htOnItem | htOnButton | htOnIndent | htOnRight))) return nullptr;
    const QList<TTreeNode*> rows = VisibleNodes();
    const int top = std::max(0, int(rows.indexOf(FTopItem)));
    return rows.value(top + Y / ItemHeight());
}

THitTests TCustomTreeView::GetHitTestInfoAt(int X, int Y) {
    // Client coordinates: the border is the tree's non-client area.
    if (Y < 0) return htAbove;
    if (Y >= ClientHeight()) return htBelow;
    if (X < 0) return htToLeft;
    if (X >= ClientWidth()) return htToRight;
    const QList<TTreeNode*> rows = VisibleNodes();
    const int top = std::max(0, int(rows.indexOf(FTopItem)));
    // value() gives null below the last row instead of failing.
    TTreeNode* n = rows.value(top + Y / ItemHeight());
    if (!n) return htNowhere;
    const int left = ItemLeft(n);
    const TRect text = TextRect(n);
    if (X < left) {
        // The button stands in the column just before the item.
        const bool hasButton = FShowButtons && n->HasChildren() && (n->FParent || FShowRoot);
        // Only the last column before the item counts. With an indent of 19 and left at 57, x from
        // 38 to 56 is the button and anything less is indent.
        if (hasButton && X >= left - FIndent) return htOnButton;
        return htOnIndent;
    }
    // Without images the text starts at left, so this zone is empty.
    if (X < text.Left) return htOnIcon | htOnItem;
    if (X < text.Right) return htOnLabel | htOnItem;
    return htOnRight;
}

// -- input -------------------------------------------------------------------

void TCustomTreeView::WMLButtonDown(TMessage& M) {
    const int x = GetXLParam(M.LParam), y = GetYLParam(M.LParam);
    if (CanFocus() && !Focused()) SetFocus();
    const THitTests hit = GetHitTestInfoAt(x, y);
    TTreeNode* n = GetNodeAt(x, y);
    // A click on the button opens or closes the node without selecting it. With FRowSelect, the
    // indent and the space to the right select as well.
    if (n && (hit & htOnButton)) NodeExpandedChange(n, !n->FExpanded, false);
    else if (n && ((hit & htOnItem) || FRowSelect)) SetSelected(n);
    TCustomControl::WMLButtonDown(M);
}

void TCustomTreeView::WMLButtonDblClk(TMessage& M) {
    const int x = GetXLParam(M.LParam), y = GetYLParam(M.LParam);
    TTreeNode* n = GetNodeAt(x, y);
    // Only on the image or text: the button has already answered the single press.
    if (n && (GetHitTestInfoAt(x, y) & htOnItem)) NodeExpandedChange(n, !n->FExpanded, false);
    TCustomControl::WMLButtonDblClk(M);
}

void TCustomTreeView::WMRButtonDown(TMessage& M) {
    // Otherwise a right click leaves the selection where it is.
    if (FRightClickSelect)
        if (TTreeNode* n = GetNodeAt(GetXLParam(M.LParam), GetYLParam(M.LParam))) SetSelected(n);
    TCustomControl::WMRButtonDown(M);
}

// Without these flags a dialog's keyboard handling would take the arrow keys for moving between
// controls.
void TCustomTreeView::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomTreeView::WMSetFocus(TMessage& M) {
    TCustomControl::WMSetFocus(M);
    // Selection colours and the focus rectangle depend on the focus, so both focus messages
    // repaint.
    Invalidate();
}

void TCustomTreeView::WMKillFocus(TMessage& M) {
    TCustomControl::WMKillFocus(M);
    Invalidate();
}

void TCustomTreeView::KeyDown(unsigned& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // A handler that dealt with the key has set it to 0.
    if (Key == 0) return;
    const QList<TTreeNode*> rows = VisibleNodes();
    if (rows.isEmpty()) return;
    TTreeNode* cur = FSelected;
    TTreeNode* to = nullptr;
    // One row less than a page, so a row of the old page stays in view.
    const int page = std::max(1, VisibleRowCount() - 1);
    const int at = cur ? int(rows.indexOf(cur)) : -1;
    switch (Key) {
    case VK_UP: to = cur ? cur->GetPrevVisible() : rows.first(); break;
    case VK_DOWN: to = cur ? cur->GetNextVisible() : rows.first(); break;
    case VK_HOME: to = rows.first(); break;
    case VK_END: to = rows.last(); break;
    case VK_PRIOR: to = rows.value(std::max(0, at - page)); break;
    // With a page of 4, row 2 leads to row 6, or to the last row if that comes first. Without a
    // selection at is -1, which leads to row 3.
    case VK_NEXT: to = rows.value(std::min(int(rows.size()) - 1, std::max(0, at + page))); break;
    case VK_LEFT:
        // The first press closes an open node, the next goes to its parent; on a closed root
        // nothing happens.
        if (cur && cur->FExpanded && cur->HasChildren()) NodeExpandedChange(cur, false, false);
        else if (cur) to = cur->FParent;
        break;
    case VK_RIGHT:
        if (cur && cur->HasChildren()) {
            // The mirror of VK_LEFT: the first press opens the node, the next goes to its first
            // child.
            if (!cur->FExpanded) NodeExpandedChange(cur, true, false);
            else to = cur->getFirstChild();
        }
        break;
    case VK_ADD:
        if (cur) NodeExpandedChange(cur, true, false);
        break;
    case VK_SUBTRACT:
        if (cur) NodeExpandedChange(cur, false, false);
        break;
    case VK_MULTIPLY:
        // Opens the whole branch below the selected node.
        if (cur) NodeExpandedChange(cur, true, true);
        break;
    // Keys not used here keep their value for whoever handles them next.
    default: return;
    }
    if (to) SetSelected(to);
    Key = 0;
}

void TCustomTreeView::KeyPress(QChar& Key) {
    TCustomControl::KeyPress(Key);
    if (Key.isNull() || !Key.isLetterOrNumber()) return;
    // Typing a character selects the next item on a row that starts with it.
    const QList<TTreeNode*> rows = VisibleNodes();
    if (rows.isEmpty()) return;
    const int from = FSelected ? int(rows.indexOf(FSelected)) : -1;
    // Starts after the selected row, wraps round and tries that row last: with 5 rows and row 3
    // selected, the order is 4, 0, 1, 2, 3. Without a selection it starts at row 0.
    for (int k = 1; k <= rows.size(); ++k) {
        TTreeNode* n = rows[(from + k) % rows.size()];
        if (n->FText.startsWith(Key, Qt::CaseInsensitive)) {
            SetSelected(n);
            break;
        }
    }
    // Letters and digits count as used even when no row matches.
    Key = QChar();
}

TPoint TCustomTreeView::KeyboardMenuPoint() {
    if (!FSelected) return TCustomControl::KeyboardMenuPoint();
    return ItemMenuPoint(TextRect(FSelected), ClientRect());
}

bool TCustomTreeView::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    // When the base class has handled the wheel, the rows stay put.
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    const QList<TTreeNode*> rows = VisibleNodes();
    if (rows.isEmpty()) return false;
    const int top = std::max(0, int(rows.indexOf(FTopItem)));
    const int maxTop = std::max(0, int(rows.size()) - VisibleRowCount());
    // The system's lines a notch (a page when it says so), a part of a
    // notch scrolling its part of them once it makes a whole line.
    const int perNotch = WheelScrollLines() < 0 ? std::max(1, VisibleRowCount()) : WheelScrollLines();
    const int lines = FWheelScroll.Add(WheelDelta, perNotch);
    const TTreeNode* before = FTopItem;
    // Positive lines mean the wheel turned away from the user, which moves towards the first row,
    // hence the minus.
    FTopItem = rows.value(std::clamp(WheelMoved(top, -std::int64_t(lines)), 0, maxTop));
    if (FTopItem != before) Invalidate();
    // True also when the view is already at its end, so the wheel counts as handled.
    return true;
}

// -- painting ----------------------------------------------------------------

void TCustomTreeView::Paint() {
    TCanvas* c = Canvas();
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
    c->Font().Assign(*Font());

    const QList<TTreeNode*> rows = VisibleNodes();
    const int top = std::max(0, int(rows.indexOf(FTopItem)));
    const int h = ItemHeight();
    // Without the focus the selection is drawn only if FHideSelection is off.
    const bool showSel = Focused() || !FHideSelection;
    for (int k = top; k < rows.size(); ++k) {
        TTreeNode* n = rows[k];
        const int y = (k - top) * h;
        // A row that begins inside the client area is still drawn when its lower part is cut off.
        if (y >= ClientHeight()) break;
        const int mid = y + h / 2;
        const int left = ItemLeft(n);
        const bool selected = n == FSelected && showSel;
        // A whole selected row is filled first: its lines and its expand
        // button stay visible on it.
        if (selected && FRowSelect) {
            c->Brush().SetColor(Focused() ? clHighlight : clBtnFace);
            c->FillRect(Rect(0, y, ClientWidth(), y + h));
        }
        // Lines: this item's own column, then every ancestor's column that
        // still has siblings below.
        if (FShowLines) {
            c->Pen().SetColor(clGrayText);
            c->Pen().SetStyle(psDot);
            const bool hasColumn = n->FParent || FShowRoot;
            if (hasColumn) {
                // The middle of the item's own column: with left 57 and an indent of 19 this is 57
                // - 9 - 1 = 47.
                const int cx = left - FIndent / 2 - 1;
                c->MoveTo(cx, mid);
                c->LineTo(left - 1, mid);
                // Only the very first root has nothing above it to join, so its line starts at the
                // middle of the row.
                const bool first = !n->getPrevSibling() && !n->FParent;
                c->MoveTo(cx, first ? mid : y);
                // Runs on to the row's end when a sibling follows. Otherwise it stops at the
                // middle, with one pixel more because LineTo leaves out its end point.
                c->LineTo(cx, n->getNextSibling() ? y + h : mid + 1);
            }
            for (TTreeNode* p = n->FParent; p; p = p->FParent) {
                // An ancestor that is the last of its siblings has no line to carry on down, and a
                // root has a column only with FShowRoot.
                if (!p->getNextSibling() || (!p->FParent && !FShowRoot)) continue;
                const int cx = ItemLeft(p) - FIndent / 2 - 1;
                c->MoveTo(cx, y);
                c->LineTo(cx, y + h);
            }
            c->Pen().SetStyle(psSolid);
        }
        if (FShowButtons && n->HasChildren() && (n->FParent || FShowRoot)) {
            const int cx = left - FIndent / 2 - 1;
            // An odd size has a true middle pixel: around cx 47 the box covers 43 to 51, and both
            // strokes cross in its centre.
            const TRect box = Bounds(cx - kButtonSize / 2, mid - kButtonSize / 2, kButtonSize, kButtonSize);
            c->Brush().SetColor(clWindow);
            c->Pen().SetColor(clGrayText);
            c->Rectangle(box);
            c->Pen().SetColor(clWindowText);
            c->MoveTo(box.Left + 2, mid);
            c->LineTo(box.Right - 2, mid);
            // The upright stroke turns the minus into a plus for a closed node.
            if (!n->FExpanded) {
                c->MoveTo(cx, box.Top + 2);
                c->LineTo(cx, box.Bottom - 2);
            }
        }
        int x = left;
        if (FImages && FImages->Width() > 0) {
            // A negative FSelectedIndex means the selected node keeps its ordinary image. This
            // does not depend on whether the selection is drawn.
            const int idx = n == FSelected && n->FSelectedIndex >= 0 ? n->FSelectedIndex : n->FImageIndex;
            // An index outside the list draws nothing; the text keeps its place, as TextRect
            // reserves the room anyway.
            if (idx >= 0 && idx < FImages->Count())
                FImages->Draw(c, x, y + (h - FImages->Height()) / 2, idx, Enabled());
            x += FImages->Width() + kTextPad;
        }
        TRect tr = TextRect(n);
        TColor textColor = Enabled() ? Font()->Color() : clGrayText;
        if (selected) {
            if (!FRowSelect) {
                c->Brush().SetColor(Focused() ? clHighlight : clBtnFace);
                c->FillRect(tr);
            }
            // The unfocused highlight is clBtnFace, on which the normal text colour stays.
            if (Focused()) textColor = clHighlightText;
        }
        c->Font().SetColor(textColor);
        // Each brush set above (the selected row, the button's box) makes the
        // background opaque again in its own colour: the text of every row
        // goes on what is already there.
        c->SetBkMode(TRANSPARENT);
        TRect inner = tr;
        c->DrawText(n->FText, inner, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        // Without a selection the arrows start from the first row: the
        // focus shows there.
        const bool caret = n == FSelected || (!FSelected && k == 0);
        if (caret && Focused()) c->DrawFocusRect(FRowSelect ? Rect(0, y, ClientWidth(), y + h) : tr);
    }
    // An empty tree shows the focus where its first row would stand.
    if (rows.isEmpty() && Focused()) c->DrawFocusRect(Rect(0, 0, ClientWidth(), h));
}
