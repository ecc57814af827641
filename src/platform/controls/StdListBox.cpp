// The list box: items and selection (single or multiple), scrolling,
// keyboard, mouse and owner drawing.
#include "platform/controls/StdCtrls.h"
#include "platform/controls/FocusPart.h"
#include "platform/controls/ScrollBars.h"

#include <algorithm>

namespace {
// Thickness of the sunken border in pixels; WMNCCalcSize takes it off each side, so a list 121
// wide keeps 117 before the base class takes its own share.
constexpr int kEdge = 2;
}  // namespace

// The callbacks set here keep FSel (one flag per item) and FItemIndex in step with FItems, so the
// rest of the class can index FSel by item number.
TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(std::make_unique<TControlStrings>()) {
    // OnClick comes with a change of the selection.
    ControlStyle = csCaptureMouse | csSetCaption | csDoubleClicks | csOpaque;
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    FItems->SetDuplicates(dupAccept);
    FItems->OnInserted = [this](int i) {
        // A new item starts unselected, and the clamp keeps the insert position inside the flag
        // list.
        FSel.insert(std::clamp(i, 0, int(FSel.size())), false);
        // Inserting at or above the current item pushes it down: with FItemIndex 2, an insert at 2
        // makes it 3 and the same item stays current.
        if (FItemIndex >= 0 && i <= FItemIndex) ++FItemIndex;
        ItemsChanged();
    };
    FItems->OnDeleted = [this](int i) {
        if (i >= 0 && i < FSel.size()) FSel.removeAt(i);
        // Deleting the current item leaves none current, while deleting an earlier one moves the
        // index up: 4 becomes 3 when item 1 goes.
        if (i == FItemIndex) FItemIndex = -1;
        else if (i < FItemIndex) --FItemIndex;
        ItemsChanged();
    };
    FItems->OnCleared = [this] {
        FSel.clear();
        FItemIndex = -1;
        FTopIndex = 0;
        ItemsChanged();
    };
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

// The callbacks capture this, so they are unhooked before the members are destroyed; otherwise the
// item list could still call into a half-destroyed list box.
TCustomListBox::~TCustomListBox() {
    FItems->OnInserted = nullptr;
    FItems->OnDeleted = nullptr;
    FItems->OnCleared = nullptr;
    FItems->OnChange = nullptr;
}

void TCustomListBox::ItemsChanged() {
    // Sorting and moves do not report where items went: the flags follow the
    // count, and the selection is kept only while it still points at an item.
    while (FSel.size() < FItems->Count()) FSel << false;
    while (FSel.size() > FItems->Count()) FSel.removeLast();
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    // Keeps the top on an existing item, or 0 for an empty list: top 8 with 5 items left becomes
    // 4.
    FTopIndex = std::clamp(FTopIndex, 0, std::max(0, int(FItems->Count()) - 1));
    SyncScrollBar();
    Invalidate();
}

// LParam points to the rectangle to shrink. The border comes off first, so the base class takes
// its share from inside it.
void TCustomListBox::WMNCCalcSize(TMessage& M) {
    if (M.LParam && FBorderStyle == bsSingle) InflateRect(*reinterpret_cast<TRect*>(M.LParam), -kEdge, -kEdge);
    TCustomControl::WMNCCalcSize(M);
}

// WParam points to the paint target, and without one no border is drawn. The edge uses the
// coordinates of the whole control, not of the client area.
void TCustomListBox::WMNCPaint(TMessage& M) {
    if (M.WParam && FBorderStyle == bsSingle) {
        TCanvas c;
        reinterpret_cast<const TPaintTarget*>(M.WParam)->AttachCanvas(c);
        TRect e = Rect(0, 0, Width(), Height());
        c.DrawEdge(e, EDGE_SUNKEN, BF_RECT);
    }
    TCustomControl::WMNCPaint(M);
}

void TCustomListBox::SyncScrollBar() {
    // The bar's room changes the visible count: settle it once more when
    // the bar came or went.
    for (int pass = 0; pass < 2; ++pass) {
        TScrollInfo si;
        si.fMask = SIF_ALL;
        si.nMin = 0;
        si.nMax = std::max(0, int(FItems->Count()) - 1);
        // Range and page count items, not pixels: 10 items with 4 visible give range 0 to 9 and
        // page 4, so the last full page starts at 9 - 4 + 1 = 6.
        si.nPage = unsigned(FItems->Count() > 0 ? VisibleCount() : 1);
        si.nPos = FTopIndex;
        const bool wasShown = ScrollBarsState()->Bar(SB_VERT).Shown;
        SetScrollInfo(this, SB_VERT, si, true);
        if (ScrollBarsState()->Bar(SB_VERT).Shown == wasShown) break;
    }
}

// Sets the current item from code: an index out of range becomes -1, and neither LBN_SELCHANGE nor
// Click follows, unlike in UserSelect.
void TCustomListBox::SetItemIndex(int v) {
    if (v < -1 || v >= FItems->Count()) v = -1;
    if (FMultiSelect) {
        // In a multi-selection list the index is the focused item; it is
        // selected as well, the others stay as they are.
        if (v >= 0) FSel[v] = true;
    } else {
        // With v at -1 no index matches, so every flag is cleared.
        for (int i = 0; i < FSel.size(); ++i) FSel[i] = i == v;
    }
    FItemIndex = v;
    // A later Shift selection in UserSelect stretches from this item.
    FAnchor = v;
    MakeVisible(v);
    Invalidate();
}

// Switching in either direction reduces the selection to the current item, so no flags of an
// earlier multiple selection linger in single mode.
void TCustomListBox::SetMultiSelect(bool v) {
    if (v == FMultiSelect) return;
    FMultiSelect = v;
    for (int i = 0; i < FSel.size(); ++i) FSel[i] = i == FItemIndex;
    RecreateWnd();
    Invalidate();
}

// In single mode the answer comes from FItemIndex, not from the flags. An index out of range
// throws.
bool TCustomListBox::Selected(int index) const {
    if (index < 0 || index >= FItems->Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FMultiSelect ? FSel[index] : index == FItemIndex;
}

// In single mode this goes through SetItemIndex, and deselecting an item that is not current does
// nothing. In multiple mode just the flag changes; FItemIndex and FAnchor stay.
void TCustomListBox::SetSelected(int index, bool v) {
    if (index < 0 || index >= FItems->Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    if (!FMultiSelect) {
        if (v) SetItemIndex(index);
        else if (index == FItemIndex) SetItemIndex(-1);
        return;
    }
    FSel[index] = v;
    Invalidate();
}

// A list in single mode answers -1, not 0 or 1, and LB_GETSELCOUNT passes that on.
int TCustomListBox::SelCount() const {
    if (!FMultiSelect) return -1;
    return int(std::count(FSel.begin(), FSel.end(), true));
}

void TCustomListBox::ClearSelection() {
    for (auto& s : FSel) s = false;
    // A multi-selection list keeps its focused item, so the arrow keys go on from there.
    if (!FMultiSelect) FItemIndex = -1;
    Invalidate();
}

void TCustomListBox::SelectAll() {
    if (!FMultiSelect) return;
    for (auto& s : FSel) s = true;
    Invalidate();
}

void TCustomListBox::SetSorted(bool v) {
    if (v == FSorted) return;
    FSorted = v;
    // The text has to be read before sorting, because afterwards FItemIndex may point at another
    // item.
    const QString cur = FItemIndex >= 0 ? FItems->Strings(FItemIndex) : QString();
    FItems->SetSorted(v);
    if (FItemIndex >= 0) {
        const int i = FItems->IndexOf(cur);
        FItemIndex = i;
        // Flags belong to positions, which the sort has changed: a single selection follows its
        // item, a multiple one is cleared.
        for (int k = 0; k < FSel.size(); ++k) FSel[k] = !FMultiSelect && k == i;
    }
    Invalidate();
}

// A height set explicitly wins; otherwise the row is as high as a line of text in the list's own
// font, and at least 1.
int TCustomListBox::ItemHeight() {
    if (FItemHeight > 0) return FItemHeight;
    TCanvas* c = Canvas();
    c->Font().Assign(*Font());
    return std::max(1, c->TextHeight(QStringLiteral("Wg")));
}

// The handler receives the common height as its starting value and may change it. Raising the
// result to at least 1 makes the loops that add up heights advance with every item.
int TCustomListBox::ItemHeightOf(int index) {
    int h = ItemHeight();
    if (FStyle == lbOwnerDrawVariable && OnMeasureItem) OnMeasureItem(this, index, h);
    return std::max(1, h);
}

// Allows any item on top, even the last one alone; the scroll bar handling narrows this to the
// last full page before calling.
void TCustomListBox::SetTopIndex(int v) {
    FTopIndex = std::clamp(v, 0, std::max(0, int(FItems->Count()) - 1));
    SyncScrollBar();
    Invalidate();
}

// Counts the items that fit whole from the top item on: with rows of 20 in a height of 50 the sums
// are 20, 40 and 60, so the answer is 2. It is at least 1, even for an empty list or a first row
// taller than the client area.
int TCustomListBox::VisibleCount() {
    const int h = ClientRect().Height();
    int used = 0, n = 0;
    for (int i = FTopIndex; i < FItems->Count(); ++i) {
        used += ItemHeightOf(i);
        if (used > h) break;
        ++n;
    }
    return std::max(1, n);
}

// Scrolls down one item at a time because row heights may differ, which changes VisibleCount with
// each new top. With 4 equal rows visible and top 0, index 6 moves the top to 3. It stops at the
// latest when the item itself is on top.
void TCustomListBox::MakeVisible(int index) {
    if (index < 0) return;
    if (index < FTopIndex) FTopIndex = index;
    else
        while (index >= FTopIndex + VisibleCount() && FTopIndex < index) ++FTopIndex;
    SyncScrollBar();
}

// Heights are added from the top item, so items scrolled off above get rectangles over the client
// area: with rows of 16 and top 2, item 4 starts 32 below the client top and item 1 starts 16
// above it.
TRect TCustomListBox::ItemRect(int index) {
    const TRect cr = ClientRect();
    int y = cr.Top;
    if (index >= FTopIndex)
        for (int i = FTopIndex; i < index; ++i) y += ItemHeightOf(i);
    else
        for (int i = index; i < FTopIndex; ++i) y -= ItemHeightOf(i);
    return Rect(cr.Left, y, cr.Right, y + ItemHeightOf(index));
}

// Points below the client area are not cut off: rows go on there, so a drag past the lower edge
// reaches further items and UserSelect scrolls to them.
int TCustomListBox::ItemAtPos(TPoint p, bool existing) {
    const TRect cr = ClientRect();
    if (p.X < cr.Left || p.X >= cr.Right || p.Y < cr.Top) return existing ? -1 : FTopIndex;
    int y = cr.Top;
    for (int i = FTopIndex; i < FItems->Count(); ++i) {
        const int h = ItemHeightOf(i);
        if (p.Y < y + h) return i;
        y += h;
    }
    // Without existing, a point past the last item gives Count, one beyond the last index, which
    // LB_ITEMFROMPOINT uses to tell that case apart.
    return existing ? -1 : int(FItems->Count());
}

// The path shared by keys, typing and mouse. It works out the new flags for the selection mode in
// force and notes whether any of them changed, which decides if the owner is notified.
void TCustomListBox::UserSelect(int index, TShiftState shift) {
    if (index < 0 || index >= FItems->Count()) return;
    bool changed = false;
    if (!FMultiSelect) {
        changed = index != FItemIndex;
        FItemIndex = index;
        for (int i = 0; i < FSel.size(); ++i) FSel[i] = i == index;
    } else if (FExtendedSelect && (shift & ssShift) && FAnchor >= 0) {
        // The range may run either way: anchor 5 and index 2 select 2 to 5. FAnchor is left alone
        // here, so the next Shift selection stretches from the same item.
        const int a = std::min(FAnchor, index), b = std::max(FAnchor, index);
        for (int i = 0; i < FSel.size(); ++i) {
            // With Ctrl held as well, items outside the range keep their state; without it they
            // are deselected.
            const bool on = (i >= a && i <= b) || ((shift & ssCtrl) && FSel[i]);
            changed = changed || on != FSel[i];
            FSel[i] = on;
        }
        FItemIndex = index;
    } else if (!FExtendedSelect || (shift & ssCtrl)) {
        // Without extended selection each pick toggles its item; with it, Ctrl is needed.
        FSel[index] = !FSel[index];
        FItemIndex = index;
        FAnchor = index;
        changed = true;
    } else {
        // A plain pick leaves just this item selected. Picking the sole selected item again
        // changes no flag and so sends no notification.
        for (int i = 0; i < FSel.size(); ++i) {
            const bool on = i == index;
            changed = changed || on != FSel[i];
            FSel[i] = on;
        }
        FItemIndex = index;
        FAnchor = index;
    }
    MakeVisible(index);
    Invalidate();
    // Scrolling and repainting happen even when the selection is the same; the notification and
    // Click need a real change.
    if (!changed) return;
    SendNotification(this, LBN_SELCHANGE);
    Click();
}

void TCustomListBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    case LB_GETCOUNT: M.Result = FItems->Count(); return;
    case LB_GETCURSEL: M.Result = FItemIndex; return;
    // The signed cast keeps a -1 sent in WParam, which SetItemIndex takes as no selection.
    case LB_SETCURSEL: SetItemIndex(int(static_cast<std::intptr_t>(M.WParam))); return;
    case LB_GETTOPINDEX: M.Result = FTopIndex; return;
    case LB_SETTOPINDEX: SetTopIndex(int(M.WParam)); return;
    case WM_VSCROLL: {
        const int page = VisibleCount();
        int top = FTopIndex;
        switch (M.WParam & 0xFFFF) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        // The thumb position travels in the high word, so it can carry values up to 65535.
        case SB_THUMBTRACK: case SB_THUMBPOSITION: top = int((M.WParam >> 16) & 0xFFFF); break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = int(FItems->Count()) - 1; break;
        // Codes that move nothing, such as SB_ENDSCROLL, end here without touching the top index.
        default: return;
        }
        // The last page ends with the last item.
        TScrollInfo si;
        si.fMask = SIF_RANGE | SIF_PAGE;
        GetScrollInfo(this, SB_VERT, si);
        // With nMax 9 and a page of 4 the top can go no further than 6; a list shorter than a page
        // stays at 0.
        SetTopIndex(std::clamp(top, 0, std::max(0, si.nMax - int(si.nPage) + 1)));
        return;
    }
    case CM_FOCUSPART:
        // The current item where the list shows it.
        if (FItemIndex < 0 || FItemIndex >= FItems->Count()) break;
        *reinterpret_cast<TRect*>(M.LParam) = ItemRect(FItemIndex);
        // With no current item the case is left before this, so the rectangle and Result stay as
        // they came.
        M.Result = 1;
        return;
    case LB_GETITEMHEIGHT: M.Result = ItemHeight(); return;
    case LB_SETITEMHEIGHT: SetItemHeight(int(M.LParam)); return;
    case LB_GETSELCOUNT: M.Result = SelCount(); return;
    case LB_GETSEL: {
        const int i = int(M.WParam);
        // The range is tested first because Selected throws on a bad index, while the message
        // answers -1.
        M.Result = i >= 0 && i < FItems->Count() ? (Selected(i) ? 1 : 0) : -1;
        return;
    }
    case LB_SETSEL: {
        const int i = int(static_cast<std::intptr_t>(M.LParam));
        // An index of -1 addresses every item at once.
        if (i == -1) {
            for (auto& s : FSel) s = M.WParam != 0;
            Invalidate();
        } else if (i >= 0 && i < FItems->Count()) {
            SetSelected(i, M.WParam != 0);
        }
        return;
    }
    case LB_ITEMFROMPOINT: {
        const int i = ItemAtPos(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)), false);
        // The low word holds the nearest existing item, the high word 1 when the point lay past
        // the last one: below 5 items that is 4 and 1, in an empty list 0 and 1.
        M.Result = MakeLParam(std::max(0, std::min(i, int(FItems->Count()) - 1)), i >= FItems->Count() ? 1 : 0);
        return;
    }
    default: TCustomControl::WndProc(M);
    }
}

void TCustomListBox::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomListBox::WMKeyDown(TMessage& M) {
    if (DoKeyDown(M)) {
        M.Result = 1;
        return;
    }
    const int n = FItems->Count();
    if (n == 0) return;
    const int cur = FItemIndex;
    // Paging keeps one item of the old page in view: with 5 visible it moves by 4.
    const int page = std::max(1, VisibleCount() - 1);
    int to = cur;
    switch (M.WParam) {
    case VK_UP: case VK_LEFT: to = cur - 1; break;
    case VK_DOWN: case VK_RIGHT: to = cur + 1; break;
    case VK_PRIOR: to = cur - page; break;
    case VK_NEXT: to = cur + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE:
        // Passing ssCtrl makes UserSelect toggle the focused item, with or without extended
        // selection.
        if (FMultiSelect && cur >= 0) UserSelect(cur, ssCtrl);
        return;
    default: return;
    }
    // With no current item (-1) both Up and Down end at item 0.
    to = std::clamp(to, 0, n - 1);
    UserSelect(to, KeyboardShiftState());
}

void TCustomListBox::WMChar(TMessage& M) {
    if (DoKeyPress(M)) {
        M.Result = 1;
        return;
    }
    const QChar ch(char16_t(M.WParam));
    const int n = FItems->Count();
    // Space and control characters start no search; the space bar is handled in WMKeyDown.
    if (ch.unicode() <= 32 || n == 0) return;
    const int found = FTypeAhead.Type(*FItems, ch, TickCount(), FItemIndex);
    // Shift state 0 makes this a plain pick, so holding Shift to type a capital does not stretch a
    // range.
    if (found >= 0) UserSelect(found, 0);
}

void TCustomListBox::WMLButtonDown(TMessage& M) {
    if (CanFocus() && !Focused()) SetFocus();
    TCustomControl::WMLButtonDown(M);
    const int i = ItemAtPos(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
    // Modifiers come from the keyboard and from the message's own flags, so a message that carries
    // just the flags works too.
    if (i >= 0) UserSelect(i, KeyboardShiftState() | ((M.WParam & MK_SHIFT) ? ssShift : 0u) |
                                  ((M.WParam & MK_CONTROL) ? ssCtrl : 0u));
}

void TCustomListBox::WMMouseMove(TMessage& M) {
    TCustomControl::WMMouseMove(M);
    // Dragging with the button down moves a single selection along.
    if (!FMultiSelect && MouseCapture() && (M.WParam & MK_LBUTTON)) {
        const int i = ItemAtPos(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
        // UserSelect notifies only when the index changes, so moving within one row stays silent.
        if (i >= 0) UserSelect(i, 0);
    }
}

void TCustomListBox::WMLButtonDblClk(TMessage& M) {
    TCustomControl::WMLButtonDblClk(M);
    SendNotification(this, LBN_DBLCLK);
}

void TCustomListBox::WMMouseWheel(TMessage& M) {
    // The high word is signed: 0xFF88 means -120, a turn towards the end of the list.
    const int delta = static_cast<std::int16_t>((M.WParam >> 16) & 0xFFFF);
    // The wheel events first, then the list scrolls itself. Only a turn it
    // cannot use (its last page shown, or its first item on top, that way)
    // goes on to the parent, as a scroll area of the toolkit hands on what
    // it does not take: a scrolled form or a scroll box around the list
    // never takes a turn the list could use.
    if (DoMouseWheel(KeysToShiftState(M.WParam & 0xFFFF), delta, Point(GetXLParam(M.LParam), GetYLParam(M.LParam)))) {
        M.Result = 1;
        return;
    }
    // The last page ends with the last item, as the bar's does.
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(this, SB_VERT, si);
    const int last = FItems->Count() > 0 ? std::clamp(si.nMax - int(si.nPage) + 1, 0, int(FItems->Count()) - 1) : 0;
    // A negative delta scrolls down. A delta of 0 is not passed to the parent.
    if (delta != 0 && (delta < 0 ? FTopIndex >= last : FTopIndex <= 0)) {
        // Drops the collected part of a notch, so it does not count towards a later turn.
        FWheelScroll.Reset();
        if (Parent()) M.Result = Parent()->Perform(M.Msg, M.WParam, M.LParam);
        return;
    }
    // The system's lines a notch (a page when it says so), a part of a
    // notch its part of them.
    const int lines = FWheelScroll.Add(delta, WheelScrollLines() < 0 ? std::max(1, VisibleCount()) : WheelScrollLines());
    // If the top already lies beyond the last full page, the upper limit is that top: with last at
    // 6 and top at 8, one line up gives 7 rather than jumping to 6.
    if (lines != 0) SetTopIndex(std::clamp(WheelMoved(FTopIndex, -std::int64_t(lines)), 0, std::max(last, FTopIndex)));
    M.Result = 1;
}

void TCustomListBox::DrawItem(int Index, TRect R, TOwnerDrawState State) {
    TCanvas* c = Canvas();
    // An owner-draw handler replaces the whole row; Paint has already set brush and font colours
    // for it.
    if (FStyle != lbStandard && OnDrawItem) {
        OnDrawItem(this, Index, R, State);
        return;
    }
    c->FillRect(R);
    // The row is already filled, so the text is drawn without a background of its own.
    c->Brush().SetStyle(bsClear);
    c->TextOut(R.Left + 2, R.Top, FItems->Strings(Index));
}

void TCustomListBox::WMSetFocus(TMessage& M) {
    TCustomControl::WMSetFocus(M);
    // The focus rectangle is drawn in Paint, so gaining or losing the focus needs a repaint.
    Invalidate();
}

void TCustomListBox::WMKillFocus(TMessage& M) {
    TCustomControl::WMKillFocus(M);
    Invalidate();
}

void TCustomListBox::Paint() {
    TCanvas* c = Canvas();
    const TRect cr = ClientRect();
    c->Brush().SetColor(Enabled() ? Color() : clBtnFace);
    c->FillRect(cr);
    c->SaveState();
    c->IntersectClipRect(cr.Left, cr.Top, cr.Right, cr.Bottom);
    for (int i = FTopIndex; i < FItems->Count(); ++i) {
        const TRect r = ItemRect(i);
        // Stops at the first row wholly below the client area; a row partly visible is still drawn
        // and clipped.
        if (r.Top >= cr.Bottom) break;
        const bool sel = FMultiSelect ? FSel[i] : i == FItemIndex;
        TOwnerDrawState st = sel ? odSelected : 0u;
        if (Focused() && i == FItemIndex) st |= odFocused;
        if (!Enabled()) st |= odDisabled;
        // The font is set afresh for each row, since the row before may have changed its colour.
        c->Font().Assign(*Font());
        if (sel) {
            c->Brush().SetColor(clHighlight);
            c->Font().SetColor(clHighlightText);
        } else {
            c->Brush().SetColor(Color());
            if (!Enabled()) c->Font().SetColor(clGrayText);
        }
        DrawItem(i, r, st);
        // Drawn after DrawItem so that the row's fill does not cover it; owner-drawn rows get it
        // too.
        if (st & odFocused) c->DrawFocusRect(r);
    }
    // With no current item (an empty list, or none chosen yet) the focus
    // shows on the first item's place, where the keys start.
    if (Focused() && (FItemIndex < 0 || FItemIndex >= FItems->Count()) && FTopIndex == 0) {
        const TRect r = Rect(cr.Left, cr.Top, cr.Right, cr.Top + ItemHeight());
        c->DrawFocusRect(r);
    }
    c->RestoreState();
}
