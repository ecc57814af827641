// Seeded random use of the string tree on a shown form, one seed at a time:
// sizes from a pixel to a screen, fonts, captions from empty to hundreds of
// characters in several scripts, images, check boxes, header columns; nodes
// added, inserted, deleted and moved, expanded and collapsed, captions set
// while shown; scrolling by lines, pages, the wheel, keys and the thumb; the
// control resized a pixel at a time; focus and selection.
//
// After every step the tree is checked against what the sweep measures
// itself: the content's height is the sum of the shown rows' heights (and the
// bottom space); its width is the columns' widths, or, without columns, the
// widest row from the row at the top of the client area down to the one
// whose bottom passes the control's height, each row being its indent, its
// images and check box with 2 pixels each, its caption's width as the canvas
// measures it in the tree's font with the text margin on both sides, and
// the margin once. Each scroll bar must show exactly when its content is
// larger than the client, the offsets must stay within the content, the
// ranges must cover the content (every row reachable by scrolling), and the
// focused node must be a node of the tree. A client with no height shows no
// row: its ranges and offsets are checked once it has room again.
//
// Every way a user scrolls is checked for its ends: a scroll message, the
// thumb, the wheel, Ctrl with the arrow and page keys that asked for as far
// as an end or past it leave the tree at that end; SB_BOTTOM rests where the
// last row ends (or the range's end, when that comes first); End, Down or
// Page Down onto the last row, Home onto the first, Ctrl+End and Ctrl+Home,
// and ScrollIntoView leave the row wholly in view. The bottom is the
// client's height less the range, with whatever bars show once the tree
// has settled.
#include "TreeSweep.h"

#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Input.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdMessages.h"
#include "platform/core/Exceptions.h"
#include "support/SweepChildren.h"
#include "support/SweepDraws.h"
#include "support/SweepSteps.h"
#include "treeview/LazyTrees.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace TreeSweep {
namespace {

using KalTest::SweepFailed;
using KalTest::SweepStep;
using KalTest::TSweepRandom;

constexpr int kScreenW = 1920, kScreenH = 1080;
constexpr int kMostNodes = 500;

std::string S(const QString& s) { return s.toStdString(); }

// A caption for a step's text: its length and its first letters.
std::string Brief(const QString& s)
{
    return std::to_string(s.size()) + " chars \"" + S(s.left(12)) + (s.size() > 12 ? "...\"" : "\"");
}

class TSweep {
public:
    explicit TSweep(std::uint64_t seed) : R(seed) {}
    ~TSweep() { Teardown(); }

    void Run(std::uint64_t seed, int steps);

private:
    // ----- set-up and the model the checks compare with
    void Setup(std::ostringstream& what);
    void Teardown();
    void Track(PLazyNode n, const QString& caption) {
        Live.push_back(n);
        Captions[n] = caption;
    }
    PLazyNode AnyNode() { return Live.empty() ? nullptr : Live[size_t(R.Below(int(Live.size())))]; }
    // Every node of the tree, walked without initializing: the nodes the
    // steps may use (a node freed before it was ever initialized gets no
    // OnFreeNode).
    void TakeNodes();
    template <class F>
    void Walk(bool ShownOnly, F&& Visit);
    // A node in view (or any node when none is).
    PLazyNode NodeInView();
    std::vector<std::pair<PLazyNode, int>> ShownRows();  // (node, top in tree coordinates)
    int TextWidth(const QString& s);
    int64_t RowWidth(PLazyNode n);
    int NodeLevel(PLazyNode n) const {
        int level = -1;
        for (PLazyNode p = n; p && p != T->RootNode(); p = p->Parent) ++level;
        return level;
    }

    // ----- the steps
    // Each step says what it does before it does it (Say).
    void Say(const std::string& what) { SweepStep(Step, what); }
    const KalTest::TSay Said = [this](const std::string& what) { Say(what); };
    void DoStep();
    void AddNodes();
    void Refill();
    void InsertNode();
    void DeleteNode();
    void MoveNode();
    void Expand();
    void SetCaption();
    void Key();
    void ResizePixel();
    void ChangeFont();
    void ChangeOption();
    void ChangeColumns();
    void FocusAndSelect();
    void ScrollToEnds();
    void WideNearTheBottom();
    void WideThenToTheBottom();

    // ----- the checks: an empty answer when all hold
    std::string Check();
    std::string CheckEnds();
    std::string CheckInView();
    // What the last step asked of the offsets: a target, or an end.
    struct TAsk {
        bool Set = false;
        bool Exact = false;  // the offset must be the target (clamped to the range)
        int64_t Target = 0;
        std::string What;
    };
    void AskY(int64_t target, bool exact, const std::string& what) { AskedY = {true, exact, target, what}; }
    void AskX(int64_t target, bool exact, const std::string& what) { AskedX = {true, exact, target, what}; }
    static constexpr int64_t kPastEnd = -(int64_t(1) << 40), kPastStart = int64_t(1) << 40;
    void AskFromMessage(const KalTest::TScrollMessage& m, int offX, int offY, int cw, int ch);

    TSweepRandom R;
    TForm* Form = nullptr;
    TLazyStringTree* T = nullptr;
    TCustomImageList* ImageLists[3] = {};
    std::vector<PLazyNode> Live;
    std::unordered_map<PLazyNode, QString> Captions;
    std::vector<int> ColumnWidths;  // the header's columns as the sweep set them
    std::map<QString, int> Widths;  // measured captions in the current font
    QString WidthsFont;
    TBitmap Meter{4, 4};
    KalTest::TSweepResizeRun Resize;
    TAsk AskedY, AskedX;
    int BeforeX = 0, BeforeY = 0;  // the offsets before the step
    PLazyNode MustShow = nullptr;  // a row that must stand wholly in view
    std::string MustShowWhy;
    bool FocusedMayShow = false;  // or the focused node, which the step scrolled into view after it
    long Step = 0;
};

void TSweep::Setup(std::ostringstream& what)
{
    Form = NewObject<TForm>(nullptr);
    Form->SetBounds(0, 0, kScreenW + 40, kScreenH + 40);
    Form->Show();
    T = NewObject<TLazyStringTree>(Form);
    T->SetParent(Form);
    const bool border = R.Chance(0.3);
    T->SetBorderStyle(border ? bsSingle : bsNone);
    T->Font()->SetName(R.FontName());
    T->Font()->SetSize(R.FontSize());
    T->SetDefaultNodeHeight(uint32_t(R.Chance(0.5) ? 18 : R.Between(8, 40)));
    T->HandleNeeded();
    const int w = R.Extent(kScreenW), h = R.Extent(kScreenH);
    T->SetBounds(0, 0, w, h);
    T->OnGetText = [this](TBaseLazyTree*, PLazyNode n, TColumnIndex c, TVSTTextType type, QString& text) {
        if (type != ttNormal)
            return;
        auto it = Captions.find(n);
        const QString caption = it == Captions.end() ? QString() : it->second;
        text = c <= 0 ? caption : caption.left(c * 7);
    };
    T->OnNewText = [this](TBaseLazyTree*, PLazyNode n, TColumnIndex c, const QString& text) {
        if (c <= 0)
            Captions[n] = text;
    };
    for (int i = 0; i < 3; ++i) {
        const int side = R.Pick({8, 16, 24, 32});
        ImageLists[i] = NewObject<TCustomImageList>(Form, side, side);
    }
    what << "tree " << w << "x" << h << (border ? " bordered" : "") << ", font " << S(T->Font()->Name()) << " "
         << T->Font()->Size() << "pt, rows " << T->DefaultNodeHeight() << " px";
}

void TSweep::Teardown()
{
    if (T) {
        Say("free the tree");
        T->OnGetText = nullptr;
        T->OnNewText = nullptr;
        T->Free();
        T = nullptr;
    }
    if (Form) {
        Form->Free();
        Form = nullptr;
    }
    Application()->RunQueuedCalls();
}

// Depth first over the nodes, or over the shown ones only (visible, below
// expanded parents); with each node its top in tree coordinates among the
// shown ones.
template <class F>
void TSweep::Walk(bool ShownOnly, F&& Visit)
{
    int y = 0;
    std::vector<PLazyNode> stack;
    for (PLazyNode c = T->RootNode()->LastChild; c; c = c->PrevSibling)
        stack.push_back(c);
    while (!stack.empty()) {
        PLazyNode n = stack.back();
        stack.pop_back();
        if (ShownOnly && !n->States.Contains(vsVisible))
            continue;
        Visit(n, y);
        y += n->NodeHeight;
        if (!ShownOnly || n->States.Contains(vsExpanded))
            for (PLazyNode c = n->LastChild; c; c = c->PrevSibling)
                stack.push_back(c);
    }
}

void TSweep::TakeNodes()
{
    Live.clear();
    Walk(false, [this](PLazyNode n, int) { Live.push_back(n); });
    for (auto it = Captions.begin(); it != Captions.end();)
        it = std::find(Live.begin(), Live.end(), it->first) == Live.end() ? Captions.erase(it) : std::next(it);
}

std::vector<std::pair<PLazyNode, int>> TSweep::ShownRows()
{
    std::vector<std::pair<PLazyNode, int>> rows;
    Walk(true, [&rows](PLazyNode n, int y) { rows.emplace_back(n, y); });
    return rows;
}

PLazyNode TSweep::NodeInView()
{
    std::vector<PLazyNode> seen;
    for (const auto& [n, top] : ShownRows()) {
        const int y = top + T->OffsetY();
        if (y + n->NodeHeight > 0 && y < T->ClientHeight())
            seen.push_back(n);
    }
    if (seen.empty())
        return AnyNode();
    return seen[size_t(R.Below(int(seen.size())))];
}

int TSweep::TextWidth(const QString& s)
{
    if (s.isEmpty())
        return 0;
    const QString font = T->Font()->Name() + QString::number(T->Font()->Height()) +
                         QString::number(unsigned(T->Font()->Style()));
    if (font != WidthsFont) {
        Widths.clear();
        WidthsFont = font;
    }
    auto it = Widths.find(s);
    if (it != Widths.end())
        return it->second;
    Meter.Canvas()->SetFont(*T->Font());
    const int w = Meter.Canvas()->TextExtent(s).cx;
    Widths[s] = w;
    return w;
}

// ---------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------

void TSweep::AddNodes()
{
    const int n = R.Chance(0.7) ? R.Between(1, 4) : R.Between(5, 40);
    PLazyNode parent = R.Chance(0.4) ? nullptr : AnyNode();
    const bool checks = T->TreeOptions()->MiscOptions().Contains(toCheckSupport);
    std::ostringstream out;
    out << "add " << n << " nodes under " << (parent ? "a node of level " + std::to_string(NodeLevel(parent)) : "the root");
    Say(out.str());
    for (int i = 0; i < n && int(Live.size()) < kMostNodes; ++i) {
        // As the scan window does: the node first, its caption right after.
        PLazyNode node = T->AddChild(parent);
        const QString caption = R.Text();
        Track(node, caption);
        if (checks && R.Chance(0.5))
            T->SetCheckType(node, R.Chance(0.5) ? ctCheckBox : ctRadioButton);
        if (R.Chance(0.1))
            T->SetNodeHeight(node, uint32_t(R.Between(1, 60)));
    }
}

void TSweep::Refill()
{
    // The scan window's refill: everything anew inside one update.
    const int n = R.Between(1, 60);
    Say("refill with " + std::to_string(n) + " nodes in an update");
    T->BeginUpdate();
    T->Clear();
    PLazyNode parent = nullptr;
    for (int i = 0; i < n; ++i) {
        PLazyNode node = T->AddChild(R.Chance(0.6) ? parent : nullptr);
        Track(node, R.Text());
        if (R.Chance(0.3))
            parent = node;
        if (R.Chance(0.2) && node->Parent != T->RootNode())
            T->SetExpanded(node->Parent, true);
    }
    T->EndUpdate();
}

void TSweep::InsertNode()
{
    PLazyNode at = AnyNode();
    if (!at || int(Live.size()) >= kMostNodes)
        return AddNodes();
    const TLTNodeAttachMode mode = R.Pick({amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast});
    const QString caption = R.Text();
    Say("insert a node (mode " + std::to_string(int(mode)) + "), " + Brief(caption));
    PLazyNode node = T->InsertNode(at, mode);
    Track(node, caption);
}

void TSweep::DeleteNode()
{
    PLazyNode n = R.Chance(0.5) ? NodeInView() : AnyNode();
    if (!n)
        return Say("delete: no node");
    Say("delete a node of level " + std::to_string(NodeLevel(n)) + " with " + std::to_string(n->ChildCount) +
        " children");
    T->DeleteNode(n);
}

void TSweep::MoveNode()
{
    PLazyNode source = AnyNode(), target = AnyNode();
    if (!source || !target)
        return Say("move: no node");
    for (PLazyNode p = target; p && p != T->RootNode(); p = p->Parent)
        if (p == source)
            return Say("move: the target lies in the source");
    const TLTNodeAttachMode mode = R.Pick({amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast});
    Say("move a node of level " + std::to_string(NodeLevel(source)) + " (mode " + std::to_string(int(mode)) +
        ") to one of level " + std::to_string(NodeLevel(target)));
    T->MoveTo(source, target, mode, false);
}

void TSweep::Expand()
{
    const int r = R.Below(100);
    if (r < 4) {
        Say("expand all");
        return T->FullExpand();
    }
    if (r < 8) {
        Say("collapse all");
        return T->FullCollapse();
    }
    PLazyNode n = R.Chance(0.7) ? NodeInView() : AnyNode();
    if (!n)
        return Say("expand: no node");
    const bool to = !n->States.Contains(vsExpanded);
    const bool toggle = R.Chance(0.5);
    Say(std::string(to ? "expand" : "collapse") + (toggle ? " (toggle)" : "") + " a node with " +
        std::to_string(n->ChildCount) + " children");
    if (toggle)
        T->ToggleNode(n);
    else
        T->SetExpanded(n, to);
}

void TSweep::SetCaption()
{
    PLazyNode n = R.Chance(0.7) ? NodeInView() : AnyNode();
    if (!n)
        return Say("set text: no node");
    const QString text = R.Chance(0.3) ? QString(R.Between(20, 120), QLatin1Char('W')) : R.Text();
    Say("set a caption: " + Brief(text));
    T->SetText(n, T->Header()->MainColumn(), text);
}

void TSweep::Key()
{
    const int offY = T->OffsetY(), ch = T->ClientHeight();
    PLazyNode before = T->FocusedNode();
    const KalTest::TKeysStruck k = KalTest::SweepKeys(
        T, R, Said,
        {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_ADD, VK_SUBTRACT, VK_MULTIPLY,
         VK_SPACE, VK_BACK});
    const std::string what = "key " + std::to_string(k.Key) + " x" + std::to_string(k.Times);
    if (!T->Focused())
        return;  // the keys went elsewhere
    if (k.Shift == TShiftState(ssCtrl)) {
        // Ctrl scrolls: a row or a page up or down, or to the first or the
        // last row, which it brings into view. The key then selects the
        // focused node again where the selection was not that node alone,
        // which scrolls the focused node into view: the rows scrolled to
        // are checked where no node is focused, the first or last row
        // unless the focused node stands in view.
        const int64_t row = int64_t(T->DefaultNodeHeight()) * k.Times, page = int64_t(ch) * k.Times;
        if (T->FocusedNode() && k.Key != VK_HOME && k.Key != VK_END)
            return;
        switch (k.Key) {
        case VK_UP: return AskY(offY + row, false, "Ctrl+Up " + what);
        case VK_DOWN: return AskY(offY - row, false, "Ctrl+Down " + what);
        // A page is the client's height at each stroke, which a bar coming
        // or going changes: one stroke is judged.
        case VK_PRIOR:
            if (k.Times == 1)
                AskY(offY + page, false, "Ctrl+Page Up " + what);
            return;
        case VK_NEXT:
            if (k.Times == 1)
                AskY(offY - page, false, "Ctrl+Page Down " + what);
            return;
        case VK_HOME:
            MustShow = T->GetFirstVisibleNoInit();
            MustShowWhy = "Ctrl+Home: the first row";
            FocusedMayShow = true;
            if (!T->FocusedNode() && T->RootNode()->ChildCount > 0)
                AskX(0, true, "Ctrl+Home");
            return;
        case VK_END:
            MustShow = T->GetLastVisibleNoInit();
            MustShowWhy = "Ctrl+End: the last row";
            FocusedMayShow = true;
            // The far right of the rows in view, unless the focused node
            // scrolled back into view changed them.
            if (!T->FocusedNode() && T->RootNode()->ChildCount > 0)
                AskX(kPastEnd, false, "Ctrl+End");
            return;
        default: return;
        }
    }
    if (k.Shift != TShiftState(0) && k.Shift != TShiftState(ssShift))
        return;
    // The focus moved onto the first or the last row: it is in view.
    PLazyNode now = T->FocusedNode();
    if (!now || now == before)
        return;
    if ((k.Key == VK_END || k.Key == VK_DOWN || k.Key == VK_NEXT) && now == T->GetLastVisibleNoInit()) {
        MustShow = now;
        MustShowWhy = what + " focused the last row";
    }
    if ((k.Key == VK_HOME || k.Key == VK_UP || k.Key == VK_PRIOR) && now == T->GetFirstVisibleNoInit()) {
        MustShow = now;
        MustShowWhy = what + " focused the first row";
    }
}

// What a scroll message asks, by its code (the horizontal codes share the
// vertical ones' numbers: SB_LEFT is SB_TOP, SB_RIGHT is SB_BOTTOM).
void TSweep::AskFromMessage(const KalTest::TScrollMessage& m, int offX, int offY, int cw, int ch)
{
    const std::string what = std::string(m.Vertical ? "WM_VSCROLL " : "WM_HSCROLL ") + std::to_string(m.Code);
    if (m.Vertical) {
        const int inc = T->ScrollBarOptions()->VerticalIncrement();
        switch (m.Code) {
        case SB_LINEUP: return AskY(offY + inc, false, what);
        case SB_LINEDOWN: return AskY(offY - inc, false, what);
        case SB_PAGEUP: return AskY(int64_t(offY) + ch, false, what);
        case SB_PAGEDOWN: return AskY(int64_t(offY) - ch, false, what);
        case SB_TOP: return AskY(0, true, what);
        case SB_BOTTOM: return AskY(-int64_t(T->RootNode()->TotalHeight), true, what);
        default: return;
        }
    }
    const int inc = T->ScrollBarOptions()->HorizontalIncrement();
    const int page = cw - T->Header()->Columns()->GetVisibleFixedWidth();
    switch (m.Code) {
    case SB_LINELEFT: return AskX(offX + inc, false, what);
    case SB_LINERIGHT: return AskX(offX - inc, false, what);
    case SB_PAGELEFT: return AskX(int64_t(offX) + page, false, what);
    case SB_PAGERIGHT: return AskX(int64_t(offX) - page, false, what);
    case SB_LEFT: return AskX(0, true, what);
    case SB_RIGHT: return AskX(kPastEnd, false, what);
    default: return;
    }
}

void TSweep::ResizePixel()
{
    Resize.Step(T, Said, kScreenW, kScreenH);
}

void TSweep::ChangeFont()
{
    const QString name = R.FontName();
    const int size = R.FontSize();
    const bool bold = R.Chance(0.3);
    Say("font " + S(name) + " " + std::to_string(size) + "pt" + (bold ? " bold" : ""));
    T->Font()->SetName(name);
    T->Font()->SetSize(size);
    T->Font()->SetStyle(bold ? TFontStyles(fsBold) : TFontStyles(0));
}

void TSweep::ChangeOption()
{
    TStringTreeOptions* o = T->TreeOptions();
    switch (R.Below(11)) {
    case 0: {
        const bool on = !o->PaintOptions().Contains(toShowRoot);
        Say(std::string("root lines ") + (on ? "on" : "off"));
        o->SetPaintOptions(on ? o->PaintOptions() + TLTPaintOptions{toShowRoot}
                              : o->PaintOptions() - TLTPaintOptions{toShowRoot});
        return;
    }
    case 1:
    case 2: {
        const bool state = R.Chance(0.5);
        TCustomImageList* l = (state ? T->StateImages() : T->Images()) ? nullptr : ImageLists[R.Below(3)];
        const std::string kind = state ? "state images" : "images";
        Say(l ? kind + " " + std::to_string(l->Width()) + " px" : "no " + kind);
        return state ? T->SetStateImages(l) : T->SetImages(l);
    }
    case 3: {
        const bool on = !o->MiscOptions().Contains(toCheckSupport);
        Say(std::string("check boxes ") + (on ? "on" : "off"));
        o->SetMiscOptions(on ? o->MiscOptions() + TLTMiscOptions{toCheckSupport}
                             : o->MiscOptions() - TLTMiscOptions{toCheckSupport});
        return;
    }
    case 4: {
        const int v = R.Between(0, 60);
        Say("indent " + std::to_string(v));
        return T->SetIndent(uint32_t(v));
    }
    case 5: {
        const int v = R.Between(0, 20);
        Say("margin " + std::to_string(v));
        return T->SetMargin(v);
    }
    case 6: {
        const int v = R.Between(0, 20);
        Say("text margin " + std::to_string(v));
        return T->SetTextMargin(v);
    }
    case 7: {
        const int v = R.Chance(0.5) ? 0 : R.Between(1, 400);
        Say("bottom space " + std::to_string(v));
        return T->SetBottomSpace(uint32_t(v));
    }
    case 8: {
        const TScrollStyle s = R.Chance(0.7) ? ssBoth : R.Pick({ssNone, ssHorizontal, ssVertical});
        Say("scroll bars " + std::to_string(int(s)));
        return T->ScrollBarOptions()->SetScrollBars(s);
    }
    case 9: {
        const bool on = !T->ScrollBarOptions()->AlwaysVisible();
        Say(std::string("bars always visible ") + (on ? "on" : "off"));
        return T->ScrollBarOptions()->SetAlwaysVisible(on);
    }
    default: {
        PLazyNode n = NodeInView();
        if (!n)
            return Say("node height: no node");
        const int v = R.Between(1, 60);
        Say("node height " + std::to_string(v));
        return T->SetNodeHeight(n, uint32_t(v));
    }
    }
}

void TSweep::ChangeColumns()
{
    TLazyTreeColumns* cols = T->Header()->Columns();
    const int r = R.Below(100);
    if (r < 35 || ColumnWidths.empty()) {
        if (ColumnWidths.size() >= 6)
            return Say("columns: six already");
        const int w = R.Between(10, 700);
        const bool show = R.Chance(0.7);
        Say("add a column " + std::to_string(w) + " px wide" + (show ? ", header shown" : ""));
        TLazyTreeColumn* c = cols->Add();
        c->SetWidth(w);
        ColumnWidths.push_back(w);
        if (show)
            T->Header()->SetOptions(T->Header()->Options() + TLTHeaderOptions{hoVisible});
        return;
    }
    if (r < 55) {
        Say("no columns");
        cols->ClearColumns();
        ColumnWidths.clear();
        return;
    }
    if (r < 85) {
        const int i = R.Below(int(ColumnWidths.size()));
        const int w = R.Between(10, 700);
        Say("column " + std::to_string(i) + " " + std::to_string(w) + " px wide");
        cols->Items(i)->SetWidth(w);
        ColumnWidths[size_t(i)] = w;
        return;
    }
    const bool on = !T->Header()->Options().Contains(hoVisible);
    Say(std::string("header ") + (on ? "shown" : "hidden"));
    T->Header()->SetOptions(on ? T->Header()->Options() + TLTHeaderOptions{hoVisible}
                               : T->Header()->Options() - TLTHeaderOptions{hoVisible});
}

void TSweep::FocusAndSelect()
{
    const int r = R.Below(100);
    if (r < 30) {
        PLazyNode n = R.Chance(0.1) ? nullptr : AnyNode();
        Say(n ? "focus a node" : "focus no node");
        return T->SetFocusedNode(n);
    }
    if (r < 50) {
        PLazyNode n = AnyNode();
        if (!n)
            return Say("select: no node");
        Say("select or deselect a node");
        return T->SetSelected(n, !n->States.Contains(vsSelected));
    }
    if (r < 60) {
        Say("clear the selection");
        return T->ClearSelection();
    }
    if (r < 70) {
        // The last row most often: scrolling it into view is scrolling to
        // the bottom.
        PLazyNode n = R.Chance(0.4) ? T->GetLastVisibleNoInit() : AnyNode();
        const bool center = R.Chance(0.3), horz = R.Chance(0.5);
        Say(std::string("scroll a node into view") + (center ? " centred" : "") + (horz ? " horizontally" : ""));
        if (n) {
            T->ScrollIntoView(n, center, horz);
            if (!center) {
                MustShow = n;
                MustShowWhy = "ScrollIntoView";
            }
        }
        return;
    }
    const int x = R.Between(0, std::max(0, T->ClientWidth() - 1)), y = R.Between(0, std::max(0, T->ClientHeight() - 1));
    const TShiftState shift = R.Pick({TShiftState(0), TShiftState(0), TShiftState(ssShift), TShiftState(ssCtrl)});
    const bool twice = R.Chance(0.15);
    Say(std::string(twice ? "double click" : "click") + " at " + std::to_string(x) + "," + std::to_string(y) +
        " shift " + std::to_string(int(shift)));
    if (T->CanFocus())
        T->SetFocus();
    if (twice)
        Input::DoubleClick(T, x, y, shift);
    else
        Input::Click(T, x, y, mbLeft, shift);
}

// One of the last rows gets a caption wider than the client: a scroll to
// the bottom brings it into view, and with it the horizontal bar, which
// takes rows from the client at the bottom.
void TSweep::WideNearTheBottom()
{
    const std::vector<std::pair<PLazyNode, int>> rows = ShownRows();
    if (rows.empty())
        return Say("a wide caption among the last rows: no rows");
    const int back = std::min<int>(int(rows.size()), 8);
    PLazyNode n = rows[rows.size() - size_t(R.Between(1, back))].first;
    const QString wide(R.Between(40, 160), QLatin1Char('W'));
    Say("a caption of " + std::to_string(wide.size()) + " W among the last rows");
    T->SetText(n, T->Header()->MainColumn(), wide);
}

// A wide caption among the last rows, then the tree taken to its bottom
// one way or another, as a user does.
void TSweep::WideThenToTheBottom()
{
    WideNearTheBottom();
    // How far the bottom lies now: the strokes or notches are counted
    // beforehand, as a key held down or a wheel turned in one go.
    const int64_t ch = T->ClientHeight();
    const int64_t distance = int64_t(T->OffsetY()) - (ch - int64_t(T->RangeY()));
    switch (R.Below(6)) {
    case 0:
    case 1: {
        const bool page = R.Chance(0.5);
        // A page is the client's height, less a horizontal bar's once the
        // bar comes.
        const int64_t step =
            page ? std::max<int64_t>(1, ch - GetSystemMetrics(SM_CYHSCROLL)) : T->ScrollBarOptions()->VerticalIncrement();
        if (distance <= 0 || step <= 0)
            return Say("to the bottom: there already");
        const int64_t n = std::min<int64_t>(2000, distance / step + 1 + R.Between(0, 2));
        Say(std::string(page ? "page" : "line") + " down " + std::to_string(n) + " times to the bottom");
        for (int64_t i = 0; i < n; ++i)
            T->Perform(WM_VSCROLL, page ? SB_PAGEDOWN : SB_LINEDOWN, 0);
        T->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
        return AskY(kPastEnd, false, std::string(page ? "pages" : "lines") + " down to the bottom");
    }
    case 2: {
        const int64_t notch = int64_t(std::max(1, WheelScrollLines())) * T->DefaultNodeHeight();
        if (distance <= 0 || int64_t(T->RangeY()) <= ch)
            return Say("the wheel to the bottom: there already");
        const int64_t n = std::min<int64_t>(200, distance / notch + 1);
        Say("the wheel " + std::to_string(n) + " notches to the bottom");
        const int x = R.Between(0, std::max(0, T->ClientWidth() - 1)), y = R.Between(0, std::max(0, T->ClientHeight() - 1));
        Input::MouseMove(T, x, y);
        Input::Wheel(T, int(-120 * n));
        return AskY(kPastEnd, false, "the wheel to the bottom");
    }
    case 3: {
        TWinScrollBars* bars = T->ScrollBarsState();
        const TRect thumb = bars->PartRect(SB_VERT, sbpThumb), after = bars->PartRect(SB_VERT, sbpPageDown);
        if (thumb.IsEmpty() || after.IsEmpty())
            return Say("the thumb to the bottom: no thumb or at the end");
        Say("the thumb to the bottom");
        TPoint p = Point((thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2);
        if (!bars->MouseDown(SB_VERT, p))
            return;
        p.Y += after.Height() + R.Between(0, 300);
        bars->MouseMove(p);
        bars->MouseUp(p);
        return AskY(kPastEnd, false, "the thumb to the bottom");
    }
    case 4: {
        Say("End");
        if (T->CanFocus())
            T->SetFocus();
        if (!T->Focused())
            return;
        Input::KeyStroke(VK_END);
        if (PLazyNode last = T->GetLastVisibleNoInit(); last && T->FocusedNode() == last) {
            MustShow = last;
            MustShowWhy = "End";
        }
        return;
    }
    default: {
        PLazyNode last = T->GetLastVisibleNoInit();
        Say("scroll the last row into view");
        if (!last)
            return;
        T->ScrollIntoView(last, false, false);
        MustShow = last;
        MustShowWhy = "ScrollIntoView of the last row";
        return;
    }
    }
}

void TSweep::ScrollToEnds()
{
    if (R.Chance(0.4))
        WideNearTheBottom();
    Say("scroll to the bottom and the right");
    T->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    T->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
    T->Perform(WM_HSCROLL, SB_RIGHT, 0);
    T->Perform(WM_HSCROLL, SB_ENDSCROLL, 0);
    AskY(-int64_t(T->RootNode()->TotalHeight), true, "SB_BOTTOM");
    AskX(kPastEnd, false, "SB_RIGHT");
}

void TSweep::DoStep()
{
    BeforeX = T->OffsetX();
    BeforeY = T->OffsetY();
    TakeNodes();
    if (Resize.Left > 0)
        return ResizePixel();
    const int r = R.Below(100);
    if (r < 14)
        return AddNodes();
    if (r < 16)
        return Refill();
    if (r < 20)
        return InsertNode();
    if (r < 26)
        return DeleteNode();
    if (r < 29)
        return MoveNode();
    if (r < 38)
        return Expand();
    if (r < 45)
        return SetCaption();
    const int offX = T->OffsetX(), offY = T->OffsetY(), cw = T->ClientWidth(), ch = T->ClientHeight();
    if (r < 54)
        return AskFromMessage(KalTest::SweepScrollMessage(T, R, Said, false), offX, offY, cw, ch);
    if (r < 57) {
        const KalTest::TThumbDrag d = KalTest::SweepDragThumb(T, R, Said);
        const bool vert = d.Bar == SB_VERT;
        const std::string moved = " (moved " + std::to_string(d.Moved) + " px, " + std::to_string(d.ToStart) +
                                  " px from the start, " + std::to_string(d.ToEnd) + " px from the end)";
        if (d.Stuck())
            vert ? AskY(offY, true, "a thumb that fills its track" + moved)
                 : AskX(offX, true, "a thumb that fills its track" + moved);
        else if (d.ToTheEnd())
            vert ? AskY(kPastEnd, false, "the thumb to the end" + moved) : AskX(kPastEnd, false, "the thumb to the end" + moved);
        else if (d.ToTheStart())
            vert ? AskY(kPastStart, false, "the thumb to the start" + moved)
                 : AskX(kPastStart, false, "the thumb to the start" + moved);
        return;
    }
    if (r < 62) {
        const KalTest::TWheelTurn w = KalTest::SweepWheel(T, R, Said, true);
        const double notches = double(w.Delta) / 120;
        const int lines = WheelScrollLines();
        const bool pageScroll = lines < 0;
        const bool ctrl = w.Shift & ssCtrl;
        // Vertical while the content is higher than the client and Shift
        // is up; otherwise sideways, which only a page a notch (Ctrl) lets
        // the sweep tell apart from the columns' scroll width.
        if (int64_t(T->RangeY()) > ch && !(w.Shift & ssShift)) {
            const int64_t amount = ctrl || pageScroll ? ch : int64_t(lines) * T->DefaultNodeHeight();
            AskY(offY + int64_t(amount * notches), false, "wheel " + std::to_string(w.Delta));
        } else if (ctrl || pageScroll) {
            const int64_t page = cw - T->Header()->Columns()->GetVisibleFixedWidth();
            AskX(offX + int64_t(page * notches), false, "wheel sideways " + std::to_string(w.Delta));
        }
        return;
    }
    if (r < 69)
        return Key();
    if (r < 75) {
        Resize.Start(R);
        return ResizePixel();
    }
    if (r < 78)
        return KalTest::SweepResizeJump(T, R, Said, kScreenW, kScreenH);
    if (r < 80)
        return ChangeFont();
    if (r < 85)
        return ChangeOption();
    if (r < 88)
        return ChangeColumns();
    if (r < 96)
        return FocusAndSelect();
    if (r < 98)
        return ScrollToEnds();
    if (r < 99)
        return WideThenToTheBottom();
    Say("paint");
    T->Repaint();
}

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

// A row's width without columns: its indent (a level's indent for each
// level, one more with the root lines), its state image, image and check
// box with 2 pixels each, and its caption as the canvas measures it in the
// tree's font with the text margin on both sides.
int64_t TSweep::RowWidth(PLazyNode n)
{
    const TLTPaintOptions paint = T->TreeOptions()->PaintOptions();
    const bool checks = T->TreeOptions()->MiscOptions().Contains(toCheckSupport) && T->CheckImages();
    int64_t w = int64_t(NodeLevel(n)) * T->Indent() + (paint.Contains(toShowRoot) ? T->Indent() : 0);
    if (T->StateImages())
        w += T->StateImages()->Width() + 2;
    if (T->Images())
        w += T->Images()->Width() + 2;
    if (checks && n->CheckType != ctNone)
        w += T->CheckImages()->Width() + 2;
    auto it = Captions.find(n);
    w += 2 * T->TextMargin() + TextWidth(it == Captions.end() ? QString() : it->second);
    return w;
}

std::string TSweep::Check()
{
    std::ostringstream f;
    TakeNodes();
    PLazyNode focused = T->FocusedNode();
    if (focused && std::find(Live.begin(), Live.end(), focused) == Live.end())
        return "focus: the focused node is no node of the tree";

    const int cw = T->ClientWidth(), ch = T->ClientHeight();
    const std::vector<std::pair<PLazyNode, int>> rows = ShownRows();
    int64_t contentH = T->BottomSpace();
    for (const auto& r : rows)
        contentH += r.first->NodeHeight;

    // The content's width: the columns', or the widest row in view. A row
    // whose top lies exactly on the control's bottom edge may count or not.
    // While a horizontal bar that follows the rows shows, the rows within
    // its height above the top may count too, as far up as the top the
    // tree would show at its bottom without the bar: there the bar's own
    // height moves the top row, and the bar must stay when the tree stands
    // at its bottom below a wide row.
    int64_t lo = 0, hi = 0;
    const bool columns = !ColumnWidths.empty();
    if (columns) {
        for (int w : ColumnWidths)
            lo += w;
        hi = lo;
    } else {
        const int height = T->Height();
        const TScrollStyle sbars = T->ScrollBarOptions()->ScrollBars();
        int64_t bandTop = -int64_t(T->OffsetY());  // tree coordinates
        if ((sbars == ssHorizontal || sbars == ssBoth) && !T->ScrollBarOptions()->AlwaysVisible() &&
            T->ScrollBarsState()->Bar(SB_HORZ).Shown)
            bandTop = std::min(bandTop, std::max<int64_t>(0, contentH - (int64_t(ch) + GetSystemMetrics(SM_CYHSCROLL))));
        bool any = false;
        int64_t widest = 0, widestLoose = 0;
        for (const auto& [n, top] : rows) {
            const int y = top + T->OffsetY();
            const bool inBand = top + int64_t(n->NodeHeight) > bandTop || (n->NodeHeight == 0 && top == bandTop);
            if (y + n->NodeHeight <= 0 && !(n->NodeHeight == 0 && y == 0)) {
                if (!inBand || y > height)
                    continue;  // above the client area
                int64_t w = RowWidth(n);
                widestLoose = std::max(widestLoose, w);
                continue;
            }
            if (y > height)
                break;
            const int64_t w = RowWidth(n);
            widestLoose = std::max(widestLoose, w);
            if (y < height)
                widest = std::max(widest, w);
            any = true;
        }
        lo = any ? widest + T->Margin() : 0;
        hi = widestLoose + T->Margin();
    }

    const TScrollStyle bars = T->ScrollBarOptions()->ScrollBars();
    const bool always = T->ScrollBarOptions()->AlwaysVisible();
    const bool vAllowed = bars == ssVertical || bars == ssBoth, hAllowed = bars == ssHorizontal || bars == ssBoth;
    TWinScrollBars* sb = T->ScrollBarsState();
    const bool vShown = sb->Bar(SB_VERT).Shown, hShown = sb->Bar(SB_HORZ).Shown;
    const bool vWant = vAllowed && (always || ch < contentH);
    // A client with no height shows no row: the tree leaves its bars as
    // they were until a size gives it room again.
    const bool room = ch > 0;
    if (room && vShown != vWant) {
        f << "vertical bar: " << (vShown ? "shown" : "hidden") << " with content " << contentH << " px high in a client "
          << cw << "x" << ch << " (range " << T->RangeY() << ")";
        return f.str();
    }
    const bool hMust = hAllowed && (always || cw < lo), hMay = hAllowed && (always || cw < hi);
    if (room && (hShown ? !hMay : hMust)) {
        f << "horizontal bar: " << (hShown ? "shown" : "hidden") << " with content " << lo
          << (hi != lo ? " to " + std::to_string(hi) : std::string()) << " px wide in a client " << cw << "x" << ch
          << (columns ? " (columns)" : "") << " (range " << T->RangeX() << ", offset " << T->OffsetX() << ","
          << T->OffsetY() << ", " << rows.size() << " rows shown)";
        return f.str();
    }
    if (int64_t(T->RangeY()) != contentH) {
        f << "vertical range: " << T->RangeY() << " for content " << contentH << " px high";
        return f.str();
    }
    // With no height the client shows no row: the tree leaves its bars,
    // width and offsets as they were until it has room again.
    if (!room)
        return {};
    const int64_t rx = T->RangeX();
    if (rx < lo || rx > hi) {
        f << "horizontal range: " << rx << " for content " << lo
          << (hi != lo ? " to " + std::to_string(hi) : std::string()) << " px wide" << (columns ? " (columns)" : "")
          << " in a client " << cw << "x" << ch;
        return f.str();
    }
    if (T->OffsetY() > 0 || T->OffsetY() < std::min<int64_t>(0, ch - contentH)) {
        f << "vertical offset " << T->OffsetY() << " outside the content " << contentH << " px high in a client "
          << ch << " px high";
        return f.str();
    }
    if (T->OffsetX() > 0 || T->OffsetX() < std::min<int64_t>(0, cw - hi)) {
        f << "horizontal offset " << T->OffsetX() << " outside the content " << hi << " px wide in a client " << cw
          << " px wide";
        return f.str();
    }
    if (vShown && !sb->Bar(SB_VERT).Tracking && GetScrollPos(T, SB_VERT) != -T->OffsetY()) {
        f << "vertical bar at " << GetScrollPos(T, SB_VERT) << " for the offset " << T->OffsetY();
        return f.str();
    }
    if (hShown && !sb->Bar(SB_HORZ).Tracking && GetScrollPos(T, SB_HORZ) != -T->OffsetX()) {
        f << "horizontal bar at " << GetScrollPos(T, SB_HORZ) << " for the offset " << T->OffsetX();
        return f.str();
    }
    return {};
}

// The ends the last step asked for. The bottom is the client's height less
// the range (the content's height and the bottom space), with the bars the
// tree shows once settled; a rest short of it, whatever bar came or went,
// is a finding. SB_BOTTOM asks for the offset that puts the last row's
// bottom at the client's top, which the range's end clamps.
std::string TSweep::CheckEnds()
{
    const TAsk y = AskedY, x = AskedX;
    AskedY = AskedX = TAsk{};
    const int cw = T->ClientWidth(), ch = T->ClientHeight();
    std::ostringstream f;
    auto want = [](const TAsk& a, int64_t end, bool& check) -> int64_t {
        check = true;
        if (a.Exact)
            return std::clamp<int64_t>(a.Target, end, 0);
        if (a.Target <= end)
            return end;
        if (a.Target >= 0)
            return 0;
        check = false;
        return 0;
    };
    // A client with no height shows nothing to reach.
    if (y.Set && ch > 0) {
        const int64_t bottom = std::min<int64_t>(0, int64_t(ch) - int64_t(T->RangeY()));
        bool check = false;
        const int64_t w = want(y, bottom, check);
        if (check && T->OffsetY() != w) {
            f << "scroll end: after " << y.What << " the vertical offset is " << T->OffsetY() << " (from " << BeforeY
              << "), not " << w
              << (w == bottom && w != 0 ? " (the bottom)" : w == 0 ? " (the top)" : "") << " (client " << cw << "x"
              << ch << ", range " << T->RangeX() << "x" << T->RangeY() << ", horizontal bar "
              << (T->ScrollBarsState()->Bar(SB_HORZ).Shown ? "shown" : "hidden") << ")";
            return f.str();
        }
    }
    if (x.Set && cw > 0 && ch > 0) {
        const int64_t right = std::min<int64_t>(0, int64_t(cw) - int64_t(T->RangeX()));
        bool check = false;
        const int64_t w = want(x, right, check);
        if (check && T->OffsetX() != w) {
            f << "scroll end: after " << x.What << " the horizontal offset is " << T->OffsetX() << " (from " << BeforeX
              << "), not " << w
              << " (client " << cw << "x" << ch << ", range " << T->RangeX() << "x" << T->RangeY() << ")";
            return f.str();
        }
    }
    return {};
}

// A row the last step brought into view (ScrollIntoView, or a key that
// focused the first or the last row) stands wholly in the client, unless it
// is higher than the client.
std::string TSweep::CheckInView()
{
    PLazyNode n = MustShow;
    MustShow = nullptr;
    const bool orFocused = FocusedMayShow;
    FocusedMayShow = false;
    const int ch = T->ClientHeight();
    if (!n || ch <= 0)
        return {};
    auto whollyIn = [&](PLazyNode which, int64_t& y, int& top) {
        for (const auto& [row, rowTop] : ShownRows()) {
            if (row != which)
                continue;
            top = rowTop;
            y = int64_t(rowTop) + T->OffsetY();
            return int64_t(row->NodeHeight) > ch || (y >= 0 && y + row->NodeHeight <= ch);
        }
        y = 0;
        top = -1;
        return true;  // no longer shown (a key collapsed its parent)
    };
    int64_t fy = 0;
    int ftop = 0;
    if (orFocused && T->FocusedNode() && T->FocusedNode() != n && whollyIn(T->FocusedNode(), fy, ftop) && ftop >= 0)
        return {};
    for (const auto& [row, top] : ShownRows()) {
        if (row != n)
            continue;
        if (int64_t(row->NodeHeight) > ch)
            return {};
        const int64_t y = int64_t(top) + T->OffsetY();
        if (y < 0 || y + row->NodeHeight > ch) {
            std::ostringstream f;
            f << "in view: after " << MustShowWhy << " the row " << top << " to " << top + row->NodeHeight
              << " stands at " << y << " in a client " << T->ClientWidth() << "x" << ch << " (offset " << T->OffsetY()
              << ", range " << T->RangeY() << ", horizontal bar "
              << (T->ScrollBarsState()->Bar(SB_HORZ).Shown ? "shown" : "hidden") << ")";
            return f.str();
        }
        return {};
    }
    return {};  // no longer shown (a key collapsed its parent)
}

void TSweep::Run(std::uint64_t seed, int steps)
{
    std::ostringstream what;
    Setup(what);
    KalTest::SweepSeedBegins(seed, what.str());
    KalTest::RunSweepSteps(Step, steps, [this] { DoStep(); },
                           [this] {
                               std::string failure = CheckEnds();
                               if (failure.empty())
                                   failure = CheckInView();
                               MustShow = nullptr;
                               return failure.empty() ? Check() : failure;
                           });
}

}  // namespace

void RunSeed(std::uint64_t Seed)
{
    const int steps = int(KalTest::EnvNumber("KAL_TREE_SWEEP_STEPS", 150));
    TSweep sweep(Seed);
    sweep.Run(Seed, steps);
}

}  // namespace TreeSweep
