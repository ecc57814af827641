/*
 * Lays out, draws and drives a strip of tabs along one side of a control, and builds on it a page
 * control whose sheets supply the tabs. The tab list adjusts the control's selected index and
 * first visible tab itself when entries come or go. Tab rectangles come from one cached layout,
 * which GetLayout rebuilds after InvalidateLayout. A click or arrow key asks CanChange, sets the
 * index and calls Change, where the page control swaps the visible sheet. Page indexes count
 * hidden pages and tab indexes do not, so one must be converted to the other.
 */
#include "platform/controls/TabControls.h"

#include "platform/controls/Forms.h"
#include "platform/core/Exceptions.h"

#include <algorithm>

namespace {
// Room around the text inside a tab, the gap between image and text, and the
// margin between the control's edge and the first tab or row.
constexpr int kTabPadding = 6;
constexpr int kImageGap = 3;
constexpr int kEdge = 2;
// The two scroll arrows of a single row that does not fit.
constexpr int kArrowSize = 16;

[[noreturn]] void ListIndexError(int i) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
}
}  // namespace

// ---------------------------------------------------------------------------
// TTabStrings
// ---------------------------------------------------------------------------

void TTabStrings::Check(int i) const {
    if (i < 0 || i >= FItems.size()) ListIndexError(i);
}

QString TTabStrings::Strings(int i) const {
    Check(i);
    return FItems[i].Text;
}

TObject* TTabStrings::Objects(int i) const {
    Check(i);
    return FItems[i].Object;
}

// A new text can change the tab's length, so the layout is dropped as well as the picture.
void TTabStrings::Put(int i, const QString& s) {
    Check(i);
    FItems[i].Text = s;
    FControl->TabsChanged();
}

// The object is neither measured nor drawn, so nothing needs a new layout.
void TTabStrings::PutObject(int i, TObject* o) {
    Check(i);
    FItems[i].Object = o;
}

int TTabStrings::AddObject(const QString& s, TObject* o) {
    InsertObject(Count(), s, o);
    return Count() - 1;
}

void TTabStrings::InsertObject(int i, const QString& s, TObject* o) {
    // An index equal to the count is allowed and appends.
    if (i < 0 || i > FItems.size()) ListIndexError(i);
    FItems.insert(i, Item{s, o, false});
    // The selection stays on the same tab, as the platform keeps it.
    if (FControl->FTabIndex >= i && FControl->FTabIndex >= 0) ++FControl->FTabIndex;
    FControl->TabsChanged();
}

void TTabStrings::Delete(int i) {
    Check(i);
    FItems.removeAt(i);
    int& sel = FControl->FTabIndex;
    if (sel == i) sel = -1;  // the platform leaves no tab selected
    else if (sel > i) --sel;
    // Keeps the first visible tab on an existing one, or at 0 when the last tab has gone.
    FControl->FFirstVisible = std::clamp(FControl->FFirstVisible, 0, std::max(0, Count() - 1));
    FControl->TabsChanged();
}

void TTabStrings::Move(int cur, int dest) {
    if (cur == dest) return;
    Check(cur);
    Check(dest);
    // Read before the move, because afterwards FTabIndex may point at a different tab; the object
    // is what finds the selected one again.
    TObject* selected = FControl->FTabIndex >= 0 ? FItems[FControl->FTabIndex].Object : nullptr;
    const bool movedSelected = FControl->FTabIndex == cur;
    FItems.move(cur, dest);
    if (movedSelected) FControl->FTabIndex = dest;
    else if (selected) FControl->FTabIndex = IndexOfObject(selected);
    FControl->TabsChanged();
}

// Selection and scroll position are reset along with the items, since neither has a tab left to
// point at.
void TTabStrings::Clear() {
    FItems.clear();
    FControl->FTabIndex = -1;
    FControl->FFirstVisible = 0;
    FControl->TabsChanged();
}

// Ignores case and returns the first match, or -1.
int TTabStrings::IndexOf(const QString& s) const {
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Text.compare(s, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TTabStrings::IndexOfObject(const TObject* o) const {
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Object == o) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// TCustomTabControl
// ---------------------------------------------------------------------------

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TCustomControl(AOwner), FTabs(this) {
    // While this constructor runs, TabsChanged is this class's own version, so the page control's
    // placing of sheets does not take part yet.
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
    ControlStyle |= csDoubleClicks | csOpaque;
}

TCustomTabControl::~TCustomTabControl() = default;

// Selects from code: an index out of range becomes -1, and neither OnChanging nor OnChange is
// called. SelectTabByUser wraps this with both.
void TCustomTabControl::SetTabIndex(int v) {
    if (v < -1 || v >= FTabs.Count()) v = -1;
    if (v == FTabIndex) return;
    FTabIndex = v;
    // The selected tab decides which row lies next to the page, so the layout has to be rebuilt
    // even though no tab changed its size.
    InvalidateLayout();
    if (v >= 0 && !FMultiLine) {
        // Scroll the single row so that the selected tab shows.
        if (v < FFirstVisible) FFirstVisible = v;
        // TabRect is empty for a tab that starts behind the arrows. Each step drops one tab at the
        // front and needs a fresh layout to measure again. The limit at v ends the loop even when
        // the strip is too short to show any tab.
        while (FFirstVisible < v && TabRect(v).IsEmpty()) {
            ++FFirstVisible;
            InvalidateLayout();
        }
    }
    Invalidate();
}

void TCustomTabControl::SetTabPosition(TTabPosition v) {
    if (v == FTabPosition) return;
    FTabPosition = v;
    TabsChanged();
}

// 0, which negative values become, means that RowThickness measures the font and images.
void TCustomTabControl::SetTabHeight(int v) {
    if (v < 0) v = 0;
    if (v == FTabHeight) return;
    FTabHeight = v;
    TabsChanged();
}

// 0, which negative values become, means that each tab is as long as its own content.
void TCustomTabControl::SetTabWidth(int v) {
    if (v < 0) v = 0;
    if (v == FTabWidth) return;
    FTabWidth = v;
    TabsChanged();
}

void TCustomTabControl::SetMultiLine(bool v) {
    if (v == FMultiLine) return;
    FMultiLine = v;
    // The scroll position belongs to the single row, so both modes start again from the first tab.
    FFirstVisible = 0;
    TabsChanged();
}

void TCustomTabControl::SetRaggedRight(bool v) {
    if (v == FRaggedRight) return;
    FRaggedRight = v;
    TabsChanged();
}

void TCustomTabControl::SetScrollOpposite(bool v) {
    if (v == FScrollOpposite) return;
    FScrollOpposite = v;
    TabsChanged();
}

// Changes who paints but not where, so the layout stays valid.
void TCustomTabControl::SetOwnerDraw(bool v) {
    if (v == FOwnerDraw) return;
    FOwnerDraw = v;
    Invalidate();
}

void TCustomTabControl::SetImages(TImageList* v) {
    FImages = v;
    TabsChanged();
}

void TCustomTabControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Compared before the base class stores the new size. A mere move keeps the layout.
    const bool resized = AWidth != Width() || AHeight != Height();
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized) TabsChanged();
}

void TCustomTabControl::Resize() {
    // Dropped before the base class runs, so code called from there that asks for a rectangle gets
    // one for the new size.
    InvalidateLayout();
    TCustomControl::Resize();
}

void TCustomTabControl::CMFontChanged(TMessage& M) {
    TCustomControl::CMFontChanged(M);
    TabsChanged();
}

// The common exit of changes that affect the size or place of tabs. The page control adds the
// placing of its sheets.
void TCustomTabControl::TabsChanged() {
    InvalidateLayout();
    Invalidate();
}

// Just marks the cache; several changes in a row cost one rebuild when a rectangle is next asked
// for.
void TCustomTabControl::InvalidateLayout() { FLayout.Valid = false; }

// Without a handler the change is allowed; a handler refuses by clearing allow.
bool TCustomTabControl::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change() {
    if (OnChange) OnChange(this);
}

// Every tab may be shown here; the page control overrides this to refuse disabled pages.
bool TCustomTabControl::CanShowTab(int) { return true; }

// By default tab 3 uses image 3. The handler may replace that, and a negative index means no image
// and no room for one.
int TCustomTabControl::GetImageIndex(int TabIndex) {
    int index = TabIndex;
    if (OnGetImageIndex) OnGetImageIndex(this, TabIndex, index);
    return index;
}

void TCustomTabControl::SetTabHighlighted(int i, bool on) {
    FTabs.Check(i);
    FTabs.FItems[i].Highlighted = on;
    // Highlighting changes colours alone, so a repaint is enough.
    Invalidate();
}

bool TCustomTabControl::TabHighlighted(int i) const {
    FTabs.Check(i);
    return FTabs.FItems[i].Highlighted;
}

// -- layout ------------------------------------------------------------------

int TCustomTabControl::RowThickness() {
    if (FTabHeight > 0) return FTabHeight;
    Canvas()->Font().Assign(*Font());
    int content = Canvas()->TextHeight(QStringLiteral("Wg"));
    // Vertical strips turn the text but not the image, so there it is the image's width that lies
    // across the strip.
    if (FImages) content = std::max(content, IsVertical() ? FImages->Width() : FImages->Height());
    // A text height of 15 gives rows of 21; with images 16 high the row becomes 22.
    return content + kTabPadding;
}

// Length along the strip: a text 40 wide gives 40 + 12 = 52, and an image 16 wide adds 16 + 3 for
// 71. PaintTabFace must leave the same room, or text and tab no longer fit each other.
int TCustomTabControl::TabLength(int i) {
    if (FTabWidth > 0) return FTabWidth;
    Canvas()->Font().Assign(*Font());
    int len = Canvas()->TextWidth(StripHotkey(FTabs.Strings(i))) + 2 * kTabPadding;
    if (FImages && GetImageIndex(i) >= 0) {
        const int room = IsVertical() ? FImages->Height() : FImages->Width();
        if (room > 0) len += room + kImageGap;
    }
    return len;
}

// Works in three stages: the natural length of each tab, its row and start along the strip, and
// then the rectangle for the side in use. The first two ignore the side, so one calculation serves
// all four positions.
const TCustomTabControl::TTabLayout& TCustomTabControl::GetLayout() {
    if (FLayout.Valid) return FLayout;
    TTabLayout L;
    const int n = FTabs.Count();
    const int thick = RowThickness();
    const int length = (IsVertical() ? Height() : Width()) - 2 * kEdge;
    QList<int> lens;
    for (int i = 0; i < n; ++i) lens << TabLength(i);

    // Each tab's row (counted from the first row filled) and its start along
    // the strip.
    QList<int> row(n, 0), start(n, 0), len = lens;
    int rows = n > 0 ? 1 : 0;
    if (FMultiLine) {
        int pos = 0;
        for (int i = 0; i < n; ++i) {
            // With a length of 200 and three tabs of 80, the third starts a new row. The test for
            // pos > 0 lets a tab longer than the strip have its row without leaving an empty one
            // before it.
            if (pos > 0 && pos + lens[i] > length) {
                ++rows;
                pos = 0;
            }
            row[i] = rows - 1;
            start[i] = pos;
            pos += lens[i];
        }
        // Rows fill the whole length unless ragged; a single row stays as
        // it is.
        if (rows > 1 && !FRaggedRight) {
            for (int r = 0; r < rows; ++r) {
                QList<int> members;
                int used = 0;
                for (int i = 0; i < n; ++i)
                    if (row[i] == r) { members << i; used += lens[i]; }
                // A row holding one overlong tab has no room to spare; the limit at 0 keeps its
                // tab from being shrunk.
                const int extra = std::max(0, length - used);
                int pos2 = 0;
                for (int k = 0; k < members.size(); ++k) {
                    const int i = members[k];
                    // The remainder goes out pixel by pixel to the first tabs: 10 spare pixels
                    // among three tabs give 4, 3 and 3.
                    const int share = extra / int(members.size()) + (k < extra % int(members.size()) ? 1 : 0);
                    start[i] = pos2;
                    len[i] = lens[i] + share;
                    pos2 += len[i];
                }
            }
        }
    } else {
        int pos = 0;
        for (int i = 0; i < n; ++i) {
            // A start of -1 marks a tab scrolled off at the front, which gets an empty rectangle
            // below.
            if (i < FFirstVisible) { start[i] = -1; continue; }
            start[i] = pos;
            pos += lens[i];
        }
        // The arrows stay while tabs are scrolled away, even if the rest would fit; without them
        // the user could not scroll back.
        L.Overflow = FFirstVisible > 0 || pos > length;
    }

    // The row of the selected tab lies next to the page; the others keep
    // their order round it.
    const int selRow = (FTabIndex >= 0 && FTabIndex < n) ? row[FTabIndex] : 0;
    L.Rows = rows;
    // Depth of the whole strip from the control's edge: two rows of 21 give 2 + 42 = 44. The page
    // frame starts here.
    L.StripDepth = kEdge + rows * thick;
    const int available = length - (L.Overflow ? 2 * kArrowSize : 0);
    for (int i = 0; i < n; ++i) {
        // Turns the rows round so that the selected one is 0: with three rows and the middle one
        // selected, rows 0, 1 and 2 become 2, 0 and 1.
        const int fromPage = rows > 0 ? (row[i] - selRow + rows) % rows : 0;
        L.RowOf << fromPage;
        // A tab that starts before the arrows is kept although it may run under them. A hidden tab
        // still adds an empty rectangle, so that Rects stays indexed by tab.
        if (start[i] < 0 || (!FMultiLine && start[i] >= available)) {
            L.Rects << TRect();
            continue;
        }
        const int a = kEdge + start[i];
        const int b = a + len[i];
        // The row next to the page lies furthest in: with three rows of 20 it starts at 40, the
        // outermost at 0.
        const int depth = (rows - 1 - fromPage) * thick;  // from the outer edge
        TRect r;
        switch (FTabPosition) {
        case tpTop: r = Rect(a, kEdge + depth, b, kEdge + depth + thick); break;
        case tpBottom: r = Rect(a, Height() - kEdge - depth - thick, b, Height() - kEdge - depth); break;
        case tpLeft: r = Rect(kEdge + depth, a, kEdge + depth + thick, b); break;
        case tpRight: r = Rect(Width() - kEdge - depth - thick, a, Width() - kEdge - depth, b); break;
        }
        L.Rects << r;
    }
    L.Valid = true;
    FLayout = L;
    return FLayout;
}

// Empty for a bad index as well as for a tab scrolled out of view, so callers test IsEmpty rather
// than the index.
TRect TCustomTabControl::TabRect(int i) {
    const TTabLayout& L = GetLayout();
    if (i < 0 || i >= L.Rects.size()) return TRect();
    return L.Rects[i];
}

int TCustomTabControl::IndexOfTabAt(int X, int Y) {
    // The arrows lie over a tab that runs beneath them, so a point there must not count as that
    // tab.
    if (ScrollButtonsRect().Contains(Point(X, Y))) return -1;
    const TTabLayout& L = GetLayout();
    for (int i = 0; i < L.Rects.size(); ++i)
        if (L.Rects[i].Contains(Point(X, Y))) return i;
    return -1;
}

int TCustomTabControl::RowCount() { return GetLayout().Rows; }

// With one row of 21 on top the strip is 23 deep, so the page starts at 25 and keeps 4 pixels on
// its other sides.
TRect TCustomTabControl::DisplayRect() {
    const int d = GetLayout().StripDepth;
    // Four pixels of frame round the page, two on the side of the tabs.
    switch (FTabPosition) {
    case tpTop: return Rect(4, d + 2, Width() - 4, Height() - 4);
    case tpBottom: return Rect(4, 4, Width() - 4, Height() - d - 2);
    case tpLeft: return Rect(d + 2, 4, Width() - 4, Height() - 4);
    case tpRight: return Rect(4, 4, Width() - d - 2, Height() - 4);
    }
    return ClientRect();
}

// Empty unless a single row overflows, so the painting and mouse code needs no test of its own for
// the mode. The arrows sit against the page side of the strip.
TRect TCustomTabControl::ScrollButtonsRect() {
    const TTabLayout& L = GetLayout();
    if (FMultiLine || !L.Overflow) return TRect();
    const int d = L.StripDepth;
    switch (FTabPosition) {
    case tpTop: return Rect(Width() - kEdge - 2 * kArrowSize, d - kArrowSize, Width() - kEdge, d);
    case tpBottom: return Rect(Width() - kEdge - 2 * kArrowSize, Height() - d, Width() - kEdge, Height() - d + kArrowSize);
    case tpLeft: return Rect(d - kArrowSize, Height() - kEdge - 2 * kArrowSize, d, Height() - kEdge);
    case tpRight: return Rect(Width() - d, Height() - kEdge - 2 * kArrowSize, Width() - d + kArrowSize, Height() - kEdge);
    }
    return TRect();
}

// Moves the view alone; the selected tab stays selected even when it scrolls out.
void TCustomTabControl::ScrollTabs(int delta) {
    const int v = std::clamp(FFirstVisible + delta, 0, std::max(0, FTabs.Count() - 1));
    if (v == FFirstVisible) return;
    FFirstVisible = v;
    TabsChanged();
}

// -- user input --------------------------------------------------------------

bool TCustomTabControl::SelectTabByUser(int i) {
    // Picking the selected tab again is no change, so no event is fired.
    if (i < 0 || i >= FTabs.Count() || i == FTabIndex) return false;
    if (!CanChange()) return false;
    // The index must be set before Change, because the page control's Change reads it to find the
    // page to show.
    SetTabIndex(i);
    Change();
    Invalidate();
    return true;
}

void TCustomTabControl::WMLButtonDown(TMessage& M) {
    TCustomControl::WMLButtonDown(M);
    const int x = GetXLParam(M.LParam), y = GetYLParam(M.LParam);
    const TRect arrows = ScrollButtonsRect();
    if (arrows.Contains(Point(x, y))) {
        // The rectangle covers both arrows, and its first half scrolls back.
        const bool back = IsVertical() ? y < arrows.Top + kArrowSize : x < arrows.Left + kArrowSize;
        ScrollTabs(back ? -1 : 1);
        return;
    }
    const int i = IndexOfTabAt(x, y);
    if (i < 0) return;
    // A click on the tab already selected still takes the focus.
    if (CanFocus() && !Focused()) SetFocus();
    if (i != FTabIndex && CanShowTab(i)) SelectTabByUser(i);
}

// Claims the arrow keys, which KeyDown uses to move between tabs, from the form's own navigation.
void TCustomTabControl::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

void TCustomTabControl::WMSetFocus(TMessage& M) {
    TCustomControl::WMSetFocus(M);
    InvalidateSelectedTab();
}

void TCustomTabControl::WMKillFocus(TMessage& M) {
    TCustomControl::WMKillFocus(M);
    InvalidateSelectedTab();
}

// Repaints just the area of the focus mark. A selected tab scrolled out of view has an empty
// rectangle and nothing to repaint.
void TCustomTabControl::InvalidateSelectedTab() {
    if (FTabIndex < 0 || FTabIndex >= FTabs.Count()) return;
    TRect r = TabRect(FTabIndex);
    if (r.IsEmpty()) return;
    // The mark lies inside the selected tab, which is painted two pixels
    // beyond its rectangle: the margin takes that in.
    InflateRect(r, 4, 4);
    InvalidateClientRect(&r);
}

void TCustomTabControl::KeyDown(unsigned& Key, TShiftState Shift) {
    // The base class goes first and takes Key by reference, so the value tested below is the one
    // it leaves.
    TCustomControl::KeyDown(Key, Shift);
    int step = 0;
    if (Key == VK_LEFT || Key == VK_UP) step = -1;
    else if (Key == VK_RIGHT || Key == VK_DOWN) step = 1;
    if (step == 0 || FTabs.Count() == 0) return;
    // The next tab that may be shown, without wrapping round.
    for (int i = FTabIndex + step; i >= 0 && i < FTabs.Count(); i += step)
        if (CanShowTab(i)) {
            // The search ends at the first tab that may be shown, even if OnChanging then refuses
            // the change.
            SelectTabByUser(i);
            break;
        }
    // Cleared even when no tab was found, so an arrow key at either end of the strip is used up
    // here.
    Key = 0;
}

// -- docking -----------------------------------------------------------------

void TCustomTabControl::DockDrop(TControl* Client, int X, int Y) {
    // A client already docked is ignored, which keeps it from entering the list twice.
    if (!FDockSite || !Client || FDockClients.contains(Client)) return;
    Perform(CM_DOCKCLIENT, 0, 0);
    FDockClients << Client;
    try {
        DoAddDockClient(Client, Bounds(X, Y, Client->Width(), Client->Height()));
    } catch (...) {
        // The client was listed before it was taken in, so a failure takes it off again and passes
        // the error on.
        FDockClients.removeAll(Client);
        throw;
    }
}

bool TCustomTabControl::UndockClient(TControl* Client) {
    if (!FDockClients.contains(Client)) return false;
    Perform(CM_UNDOCKCLIENT, 0, 0);
    FDockClients.removeAll(Client);
    DoRemoveDockClient(Client);
    return true;
}

void TCustomTabControl::DoAddDockClient(TControl* Client, const TRect& ARect) {
    // The parent comes first, because the bounds are coordinates within it.
    Client->SetParent(this);
    Client->SetBoundsRect(ARect);
}

void TCustomTabControl::DoRemoveDockClient(TControl*) {}

// -- painting ----------------------------------------------------------------

void TCustomTabControl::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
    // A handler draws the complete tab, text and focus mark included; the default face is not
    // drawn beneath it.
    if (OnDrawTab) OnDrawTab(this, TabIndex, Rect, Active);
    else PaintTabFace(TabIndex, Rect, Active);
}

void TCustomTabControl::PaintTabFace(int i, const TRect& r0, bool active) {
    TCanvas* c = Canvas();
    TRect r = r0;
    // The selected tab stands out by two pixels and covers the frame line
    // between it and the page.
    if (active) {
        InflateRect(r, IsVertical() ? 0 : 2, IsVertical() ? 2 : 0);
        switch (FTabPosition) {
        // A top tab at (2, 2, 62, 23) grows to (0, 0, 64, 24); the extra pixel at the bottom lies
        // on the frame line at 23.
        case tpTop: r.Top -= 2; r.Bottom += 1; break;
        case tpBottom: r.Bottom += 2; r.Top -= 1; break;
        case tpLeft: r.Left -= 2; r.Right += 1; break;
        case tpRight: r.Right += 2; r.Left -= 1; break;
        }
    }
    c->Brush().SetColor(FTabs.FItems[i].Highlighted ? clHighlight : Color());
    c->FillRect(r);
    // Light on the outer and leading sides, shadow on the trailing one; the
    // side towards the page stays open.
    const TColor light = clBtnHighlight, dark = cl3DDkShadow;
    auto line = [c](TColor col, int x1, int y1, int x2, int y2) {
        c->Pen().SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    switch (FTabPosition) {
    case tpTop:
        line(light, r.Left, r.Bottom, r.Left, r.Top);
        line(light, r.Left, r.Top, r.Right - 1, r.Top);
        line(dark, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
        break;
    case tpBottom:
        line(light, r.Left, r.Top, r.Left, r.Bottom - 1);
        line(dark, r.Left, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
        line(dark, r.Right - 1, r.Bottom - 1, r.Right - 1, r.Top - 1);
        break;
    case tpLeft:
        line(light, r.Right, r.Top, r.Left, r.Top);
        line(light, r.Left, r.Top, r.Left, r.Bottom - 1);
        line(dark, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
        break;
    case tpRight:
        line(light, r.Left - 1, r.Top, r.Right - 1, r.Top);
        line(dark, r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
        line(dark, r.Right - 1, r.Bottom - 1, r.Left - 1, r.Bottom - 1);
        break;
    }

    // Image first, then the text, along the tab.
    const QString text = FTabs.FItems[i].Text;
    c->Font().Assign(*Font());
    if (FTabs.FItems[i].Highlighted) c->Font().SetColor(clHighlightText);
    // Set after the highlight colour, so a tab that may not be shown is grey even when
    // highlighted.
    if (!CanShowTab(i)) c->Font().SetColor(clGrayText);
    c->SetBkMode(TRANSPARENT);
    int lead = kTabPadding;
    const int image = FImages ? GetImageIndex(i) : -1;
    if (!IsVertical()) {
        int x = r.Left + lead;
        if (image >= 0 && FImages->Width() > 0) {
            // An index beyond the image list draws nothing but still moves the text, which matches
            // the room TabLength reserves for any index from 0 up.
            if (image < FImages->Count())
                FImages->Draw(c, x, r.Top + (r.Height() - FImages->Height()) / 2, image, Enabled());
            x += FImages->Width() + kImageGap;
        }
        TRect tr = Rect(x, r.Top, r.Right - kTabPadding + 2, r.Bottom);
        c->DrawText(text, tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOCLIP);
    } else {
        // Left tabs read upwards, right tabs downwards.
        const int th = c->TextHeight(QStringLiteral("Wg"));
        if (FTabPosition == tpLeft) {
            // The text runs upwards, so everything is placed from the bottom edge and y decreases
            // past the image.
            int y = r.Bottom - lead;
            if (image >= 0 && FImages->Height() > 0) {
                if (image < FImages->Count())
                    FImages->Draw(c, r.Left + (r.Width() - FImages->Width()) / 2, y - FImages->Height(), image, Enabled());
                y -= FImages->Height() + kImageGap;
            }
            // Orientation counts tenths of a degree: 900 is a quarter turn anticlockwise. TextOut
            // prints its string as it stands, so the hotkey mark is taken out first.
            c->Font().SetOrientation(900);
            c->TextOut(r.Left + (r.Width() - th) / 2, y, StripHotkey(text));
        } else {
            int y = r.Top + lead;
            if (image >= 0 && FImages->Height() > 0) {
                if (image < FImages->Count())
                    FImages->Draw(c, r.Left + (r.Width() - FImages->Width()) / 2, y, image, Enabled());
                y += FImages->Height() + kImageGap;
            }
            c->Font().SetOrientation(2700);
            // At 270 degrees the height of the letters extends to the left of the starting point,
            // so x is measured from the right edge.
            c->TextOut(r.Right - (r.Width() - th) / 2, y, StripHotkey(text));
        }
        // Text drawn later with this font must be level again.
        c->Font().SetOrientation(0);
    }
    if (active && Focused()) {
        TRect fr = r;
        InflateRect(fr, -3, -3);
        c->DrawFocusRect(fr);
    }
}

void TCustomTabControl::Paint() {
    TCanvas* c = Canvas();
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
    const TTabLayout& L = GetLayout();
    // The page frame.
    TRect frame = ClientRect();
    switch (FTabPosition) {
    case tpTop: frame.Top = L.StripDepth; break;
    case tpBottom: frame.Bottom -= L.StripDepth; break;
    case tpLeft: frame.Left = L.StripDepth; break;
    case tpRight: frame.Right -= L.StripDepth; break;
    }
    c->DrawEdge(frame, EDGE_RAISED, BF_RECT);
    // Rows from the outer edge in, the selected tab last so that it lies on
    // top of its neighbours.
    for (int row = L.Rows - 1; row >= 0; --row)
        for (int i = 0; i < L.Rects.size(); ++i) {
            // Tabs scrolled out of view have empty rectangles and are passed over here.
            if (L.RowOf[i] != row || i == FTabIndex || L.Rects[i].IsEmpty()) continue;
            if (FOwnerDraw) DrawTab(i, L.Rects[i], false);
            else PaintTabFace(i, L.Rects[i], false);
        }
    if (FTabIndex >= 0 && FTabIndex < L.Rects.size() && !L.Rects[FTabIndex].IsEmpty()) {
        if (FOwnerDraw) DrawTab(FTabIndex, L.Rects[FTabIndex], true);
        else PaintTabFace(FTabIndex, L.Rects[FTabIndex], true);
    }
    // Drawn after the tabs, to cover the end of a tab that runs beneath the arrows.
    const TRect arrows = ScrollButtonsRect();
    if (!arrows.IsEmpty()) {
        TRect a = arrows, b = arrows;
        if (IsVertical()) { a.Bottom = a.Top + kArrowSize; b.Top = a.Bottom; }
        else { a.Right = a.Left + kArrowSize; b.Left = a.Right; }
        c->DrawFrameControl(a, DFC_SCROLL, IsVertical() ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
        c->DrawFrameControl(b, DFC_SCROLL, IsVertical() ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    }
}

// ---------------------------------------------------------------------------
// TTabSheet
// ---------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle |= csAcceptsControls;
    // Hidden until its page control shows it.
    SetVisible(false);
}

// Takes the sheet out of its page control, which would otherwise keep a pointer to a destroyed
// page.
TTabSheet::~TTabSheet() {
    if (FPageControl) FPageControl->RemovePage(this);
}

// The order matters: the sheet leaves its old control while that still knows it, then gets its
// parent, and is inserted last because InsertPage may show it at once. Null just detaches it.
void TTabSheet::SetPageControl(TPageControl* v) {
    if (v == FPageControl) return;
    if (FPageControl) FPageControl->RemovePage(this);
    SetParent(v);
    if (v) v->InsertPage(this);
}

// The position among all pages, hidden tabs included, or -1 without a page control.
int TTabSheet::PageIndex() const { return FPageControl ? int(FPageControl->FPages.indexOf(const_cast<TTabSheet*>(this))) : -1; }

void TTabSheet::SetPageIndex(int v) {
    if (!FPageControl) return;
    const int count = FPageControl->PageCount();
    if (v < 0 || v > count - 1)
        throw EListError(QStringLiteral("%1 is an invalid PageIndex value.  PageIndex must be between 0 and %2")
                             .arg(v)
                             .arg(count - 1));
    const int old = PageIndex();
    if (old == v) return;
    // Taken before the move, because TabIndex counts the pages in front of this one.
    const int oldTab = TabIndex();
    FPageControl->FPages.move(old, v);
    // A page without a tab changes its place in the page order alone. With A, hidden B and C,
    // moving C to page 0 takes its tab from 1 to 0.
    if (oldTab >= 0) FPageControl->Tabs()->Move(oldTab, TabIndex());
}

// Counts the visible tabs in front of this page: with A, hidden B and C, page 2 is tab 1. A page
// whose own tab is hidden has -1. PageIndexOfTab is the way back.
int TTabSheet::TabIndex() const {
    if (!FPageControl || !FTabVisible) return -1;
    int n = 0;
    for (TTabSheet* p : FPageControl->FPages) {
        if (p == this) return n;
        if (p->FTabVisible) ++n;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool v) {
    if (v == FTabVisible) return;
    // The tab must be removed while the flag is still set, since TabIndex gives -1 once it is
    // cleared. Showing works the other way round and needs the flag set first.
    if (FPageControl && !v) FPageControl->HideSheetTab(this);
    FTabVisible = v;
    if (FPageControl && v) FPageControl->ShowSheetTab(this);
}

// The sheet keeps the flag itself, so a hidden tab gets its highlight back from ShowSheetTab.
void TTabSheet::SetHighlighted(bool v) {
    FHighlighted = v;
    if (const int t = TabIndex(); t >= 0) FPageControl->SetTabHighlighted(t, v);
}

void TTabSheet::SetImageIndex(int v) {
    FImageIndex = v;
    // An image that comes or goes changes the tab's length, so a repaint alone would not do.
    if (FPageControl) FPageControl->TabsChanged();
}

void TTabSheet::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    if (FPageControl) FPageControl->UpdateTab(this);
}

void TTabSheet::CMVisibleChanged(TMessage& M) {
    TCustomControl::CMVisibleChanged(M);
    // An error in the page's own handler goes to the error box.
    if (Visible()) {
        if (OnShow) Application()->Guard([this] { OnShow(this); });
    } else if (OnHide) {
        Application()->Guard([this] { OnHide(this); });
    }
}

void TTabSheet::Paint() {
    Canvas()->Brush().SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// ---------------------------------------------------------------------------
// TPageControl
// ---------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
    ControlStyle |= csAcceptsControls;
}

// A sheet destroyed later finds no page control and does not call RemovePage on one that has gone.
TPageControl::~TPageControl() {
    // The pages forget their control before it goes.
    for (TTabSheet* p : QList<TTabSheet*>(FPages)) p->FPageControl = nullptr;
    FPages.clear();
}

TTabSheet* TPageControl::Pages(int i) const {
    if (i < 0 || i >= FPages.size()) ListIndexError(i);
    return FPages[i];
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v) {
    // An index out of range means no active page.
    SetActivePage(v >= 0 && v < FPages.size() ? FPages[v] : nullptr);
}

// Moves the focus out of the old page, shows the new one, hides the old, sets the focus and then
// selects the tab. Pages of another control are ignored. It calls neither OnChanging nor OnChange.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->FPageControl != this) return;
    if (page == FActivePage) {
        // The page may be the same while its tab index has shifted, because a tab before it came
        // or went.
        if (page) SetTabIndex(page->TabIndex());
        return;
    }
    TCustomForm* form = GetParentForm(this);
    TWinControl* focused = FocusedControl();
    const bool focusOnOld = FActivePage && focused && (focused == FActivePage || FActivePage->ContainsControl(focused));
    if (form && focusOnOld) {
        // The focus leaves the old page first; a form that keeps it there
        // keeps the page too.
        form->FocusControl(FActivePage);
        if (FocusedControl() != FActivePage) {
            // The strip may already show the new tab, as SelectTabByUser sets the index first;
            // this puts it back on the page that stays.
            SetTabIndex(FActivePage->TabIndex());
            return;
        }
    }
    TTabSheet* old = FActivePage;
    if (page) {
        // Gives the sheets their current size before the new one becomes visible.
        PlaceSheets();
        page->SetVisible(true);
        page->AlignControls();
    }
    FActivePage = page;
    // Hidden after the new page is up, and with FActivePage already changed, so a handler called
    // here finds the new page as the active one.
    if (old) old->SetVisible(false);
    if (form && focusOnOld) {
        if (page && page->CanFocus()) {
            // The focus goes to the first control in tab order that can take it, else to the page
            // itself; with no page to take it, the tab strip gets it.
            QList<TWinControl*> order;
            page->GetTabOrderList(order);
            TWinControl* first = nullptr;
            for (TWinControl* c : order)
                if (c->CanFocus() && c->IsTabStop()) { first = c; break; }
            form->FocusControl(first ? first : page);
        } else if (CanFocus()) {
            form->FocusControl(this);
        }
    }
    // A page whose tab is hidden can be active too; the strip then shows no selected tab.
    SetTabIndex(page ? page->TabIndex() : -1);
    Invalidate();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
    const int n = int(FPages.size());
    if (n == 0) return nullptr;
    int start = FPages.indexOf(CurPage);
    // An unknown page starts from the far end, so the first one tried is page 0 going forward and
    // the last page going back.
    if (start < 0) start = GoForward ? n - 1 : 0;
    int i = start;
    // After n steps the walk is back at its start, so CurPage itself is returned when no other
    // page qualifies. Callers must compare.
    for (int k = 0; k < n; ++k) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        if (!CheckTabVisible || FPages[i]->FTabVisible) return FPages[i];
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    TTabSheet* page = FindNextPage(FActivePage, GoForward, CheckTabVisible);
    // The veto is asked only when there is another page to go to.
    if (!page || page == FActivePage || !CanChange()) return;
    SetActivePage(page);
    Change();
}

int TPageControl::IndexOfPageAt(int X, int Y) {
    const int tab = IndexOfTabAt(X, Y);
    return tab < 0 ? -1 : PageIndexOfTab(tab);
}

// The inverse of TTabSheet::TabIndex. The counter rises for visible tabs alone, as the && skips it
// otherwise: with A, hidden B and C, tab 1 is page 2.
int TPageControl::PageIndexOfTab(int tab) const {
    int n = -1;
    for (int i = 0; i < FPages.size(); ++i)
        if (FPages[i]->FTabVisible && ++n == tab) return i;
    return -1;
}

void TPageControl::Change() {
    // The sheets are swapped before OnChange runs, so a handler already sees the new page as
    // active.
    UpdateActivePage();
    TCustomTabControl::Change();
}

void TPageControl::UpdateActivePage() {
    const int page = TabIndex() >= 0 ? PageIndexOfTab(TabIndex()) : -1;
    SetActivePage(page >= 0 ? FPages[page] : nullptr);
}

// Clicks and arrow keys ask this, so neither can open a disabled page.
bool TPageControl::CanShowTab(int TabIndex) {
    const int page = PageIndexOfTab(TabIndex);
    return page >= 0 && FPages[page]->Enabled();
}

int TPageControl::GetImageIndex(int TabIndex) {
    const int page = PageIndexOfTab(TabIndex);
    // The image comes from the page, so it stays with it when hidden tabs shift the tab index.
    int index = page >= 0 ? FPages[page]->FImageIndex : TabIndex;
    if (OnGetImageIndex) OnGetImageIndex(this, TabIndex, index);
    return index;
}

void TPageControl::TabsChanged() {
    // The layout must be dropped first, since PlaceSheets measures the page area from it.
    TCustomTabControl::TabsChanged();
    PlaceSheets();
}

// Every page gets the size, shown or not, so a page that is opened later already fits.
void TPageControl::PlaceSheets() {
    const TRect r = DisplayRect();
    for (TTabSheet* p : FPages) p->SetBoundsRect(r);
}

void TPageControl::CMDialogKey(TMessage& M) {
    TWinControl* focused = FocusedControl();
    const bool focusInside = focused && (focused == this || ContainsControl(focused));
    // GetKeyState is negative while a key is held. Ctrl+Tab goes forward, with Shift back, as long
    // as the focus is on this control or inside it.
    if (focusInside && M.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        M.Result = 1;
        return;
    }
    TCustomTabControl::CMDialogKey(M);
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomTabControl::Notification(AComponent, Operation);
    // Keeps FActivePage from pointing at a component that is being removed.
    if (Operation == opRemove && FActivePage == AComponent) FActivePage = nullptr;
}

// List entry and back pointer must both be set before ShowSheetTab, because TabIndex works from
// them.
void TPageControl::InsertPage(TTabSheet* page) {
    FPages << page;
    page->FPageControl = this;
    page->SetBoundsRect(DisplayRect());
    ShowSheetTab(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
    // Found while the page still has its place in the list, which is where the search starts.
    TTabSheet* next = FindNextPage(page, true, true);
    if (next == page) next = nullptr;
    const bool wasActive = page == FActivePage;
    if (wasActive) {
        // The next page forwards takes over, not the neighbour of the tab.
        FActivePage = nullptr;
        page->SetVisible(false);
    }
    // FActivePage is already null if this page was active, so HideSheetTab does not choose a
    // neighbour. The page must still be listed here, or its tab could not be found.
    HideSheetTab(page);
    page->FPageControl = nullptr;
    FPages.removeAll(page);
    if (wasActive) SetActivePage(next);
    else if (FActivePage) SetTabIndex(FActivePage->TabIndex());
}

void TPageControl::ShowSheetTab(TTabSheet* page) {
    if (!page->FTabVisible) return;
    const int t = page->TabIndex();
    // The page's tab index is the number of visible tabs before it, which is just where the new
    // tab belongs.
    Tabs()->InsertObject(t, page->TabCaption(), page);
    if (page->FHighlighted) SetTabHighlighted(t, true);
    // The first page that joins becomes the shown one.
    if (!FActivePage) SetActivePage(page);
    else SetTabIndex(FActivePage->TabIndex());
}

void TPageControl::HideSheetTab(TTabSheet* page) {
    const int t = page->TabIndex();
    if (t < 0) return;
    // While its tab goes the page counts as hidden, so the indexes of the
    // others are right; the page keeps its own TabVisible setting.
    const bool keep = page->FTabVisible;
    page->FTabVisible = false;
    // Puts the setting back when the method ends, by an exception too.
    struct Restore {
        TTabSheet* p;
        bool v;
        ~Restore() { p->FTabVisible = v; }
    } restore{page, keep};
    Tabs()->Delete(t);
    if (page == FActivePage) {
        // The selection moves to the same place, or to the last tab.
        const int sel = std::min(t, Tabs()->Count() - 1);
        // Delete has left no tab selected. Of three tabs, removing the last selects index 1;
        // removing the only one gives -1, and UpdateActivePage then leaves no active page.
        SetTabIndex(sel);
        UpdateActivePage();
    } else if (FActivePage) {
        SetTabIndex(FActivePage->TabIndex());
    }
}

void TPageControl::UpdateTab(TTabSheet* page) {
    const int t = page->TabIndex();
    // A page without a tab needs nothing now, since ShowSheetTab reads the caption when the tab
    // returns.
    if (t >= 0) Tabs()->Put(t, page->TabCaption());
}
