/*
 * Runs a tabbed container whose sheets keep their order in FPages, while only sheets with
 * FTabShowing set own an entry in Tabs(), so page and tab indexes can differ. ShowSheetTab and
 * HideSheetTab change the tabs and then let SyncActivePage follow the selected one. SetActivePage
 * and ChangeActivePage keep FActivePage, visibility, focus and the selected tab in step. Flat tabs
 * are owner-drawn and get their room from a placeholder image list; 3D tabs use the real images. A
 * docked control gets a sheet of its own, and a closed sheet is either freed or listed in
 * FClosedTabList.
 */
#include "gridpack/pagecontrol/ExPageControl.h"

#include "platform/controls/Forms.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"

#include <algorithm>

namespace {

[[noreturn]] void ListIndexError(int i) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
}

bool IsSide(TTabPosition p) { return p == tpLeft || p == tpRight; }

// Null and empty bitmaps both count as no picture, so callers can pass the raw pointer of an unset
// field.
bool HasPicture(const TBitmap* b) { return b && !b->Empty(); }

}  // namespace

// ---------------------------------------------------------------------------
// TTabMargin
// ---------------------------------------------------------------------------

void TTabMargin::Set(TMarginSize& field, TMarginSize v, int index) {
    if (v == field) return;
    // The handler runs while the field still holds the old value. MarginChanged depends on being
    // given the new value as an argument, because reading the margin back at this point yields the
    // old one.
    if (FOnMarginChange) FOnMarginChange(v, field, index);
    field = v;
}

// A null source, or one of another class, leaves the margins as they are. The fields are copied
// directly, so FOnMarginChange is not called.
void TTabMargin::Assign(const TPersistent* source) {
    const auto* m = dynamic_cast<const TTabMargin*>(source);
    if (!m) return;
    FLeftMargin = m->FLeftMargin;
    FTopMargin = m->FTopMargin;
    FRightMargin = m->FRightMargin;
}

// ---------------------------------------------------------------------------
// TExTabSheet
// ---------------------------------------------------------------------------

TExTabSheet::TExTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle |= csAcceptsControls;
    // Hidden until its control activates it.
    SetVisible(false);
}

// A sheet still attached takes itself out of its control first, so neither FPages nor Tabs() keeps
// a pointer to it. RemovePage clears FPageControl, hence the local copy.
TExTabSheet::~TExTabSheet() {
    if (FPageControl) {
        TExPageControl* pc = FPageControl;
        pc->RemovePage(this);
        SetParent(nullptr);
    }
}

// Moves the sheet between controls, or detaches it when v is null. The old control lets go first,
// and the parent is set before InsertPage, which sizes the sheet and may activate it at once.
void TExTabSheet::SetExPageControl(TExPageControl* v) {
    if (v == FPageControl) return;
    if (FPageControl) FPageControl->RemovePage(this);
    SetParent(v);
    if (v) v->InsertPage(this);
}

int TExTabSheet::PageIndex() const {
    return FPageControl ? int(FPageControl->FPages.indexOf(const_cast<TExTabSheet*>(this))) : -1;
}

// Takes a position among all pages, hidden tabs included. With A, hidden B and C, moving C from
// page 2 to page 0 moves its tab from 1 to 0.
void TExTabSheet::SetPageIndex(int v) {
    if (!FPageControl) return;
    const int last = FPageControl->PageCount() - 1;
    if (v < 0 || v > last)
        throw EListError(
            QStringLiteral("%1 is an invalid PageIndex value.  PageIndex must be between 0 and %2").arg(v).arg(last));
    const int old = PageIndex();
    if (old == v) return;
    // Read before the move, since TabIndex counts along FPages and would give the new place
    // afterwards.
    const int oldTab = TabIndex();
    FPageControl->FPages.move(old, v);
    if (FTabShowing) FPageControl->MoveTab(oldTab, TabIndex());
}

// Counts the showing tabs ahead of this sheet. With A, hidden B and C, sheet C is page 2 but tab
// 1. A sheet without a control or without a tab gives -1.
int TExTabSheet::TabIndex() const {
    if (!FPageControl || !FTabShowing) return -1;
    int n = 0;
    for (TExTabSheet* p : FPageControl->FPages) {
        if (p == this) return n;
        if (p->FTabShowing) ++n;
    }
    return -1;
}

void TExTabSheet::SetTabVisible(bool v) {
    if (v == FTabVisible) return;
    FTabVisible = v;
    UpdateTabShowing();
}

// The active page must stay enabled, so disabling it throws. ChangeActivePage keeps the other half
// of the rule by refusing to activate a disabled page.
void TExTabSheet::SetTabEnable(bool v) {
    if (v == FTabEnable) return;
    if (!v && FPageControl && FPageControl->FActivePage == this)
        throw Exception(QStringLiteral("Can not disable active tab."));
    FTabEnable = v;
    Changed();
}

void TExTabSheet::SetShowClose(bool v) {
    if (v == FShowClose) return;
    FShowClose = v;
    UpdateTabCaption();
    Changed();
}

void TExTabSheet::SetHighlighted(bool v) {
    // The flag is stored in any case, but reaches the tab only once the control has loaded and the
    // tab is showing. Until then Loaded or ShowSheetTab applies it later.
    FHighlighted = v;
    if (FPageControl && FPageControl->FPropertiesLoaded && FTabShowing)
        FPageControl->SetTabHighlighted(TabIndex(), v);
}

// Any negative index becomes -1, meaning no image. FImageIndexDummy turns that into 0, so that a
// flat tab without an image still names an entry of the placeholder list that reserves its room;
// GetImageIndex picks between the two.
void TExTabSheet::SetImageIndex(int v) {
    if (v < 0) v = -1;
    FImageIndex = v;
    FImageIndexDummy = v < 0 ? 0 : v;
    UpdateTabCaption();
    if (FPageControl) FPageControl->TabsChanged();
}

void TExTabSheet::SetTextColor(TColor v) {
    if (v == FTextColor) return;
    FTextColor = v;
    Changed();
}

void TExTabSheet::SetTabColor(TColor v) {
    if (v == FTabColor) return;
    FTabColor = v;
    Changed();
}

void TExTabSheet::SetTabColorTo(TColor v) {
    if (v == FTabColorTo) return;
    FTabColorTo = v;
    Changed();
}

void TExTabSheet::SetTabGradientDirection(TGradientDirection v) {
    if (v == FTabGradientDirection) return;
    FTabGradientDirection = v;
    Changed();
}

void TExTabSheet::SetColorTo(TColor v) {
    if (v == FColorTo) return;
    FColorTo = v;
    Invalidate();
    Changed();
}

void TExTabSheet::Changed() {
    if (FPageControl) FPageControl->Invalidate();
}

void TExTabSheet::UpdateTabCaption() {
    const QString c = Caption();
    FTabCaption = FShowClose ? c + QLatin1Char(' ') : c.left(std::max(0, int(c.size()) - 2));
    if (FPageControl) FPageControl->UpdateTabText(this);
}

// A tab shows only when the sheet has a control and wants to be visible. FTabVisible is the wish,
// FTabShowing the state that matches Tabs().
void TExTabSheet::UpdateTabShowing() { SetTabShowing(FPageControl != nullptr && FTabVisible); }

void TExTabSheet::SetTabShowing(bool v) {
    if (v == FTabShowing) return;
    if (v) {
        // Set before the call because ShowSheetTab asks TabIndex for the insert position, and that
        // is -1 while the flag is off. In the other direction HideSheetTab clears the flag itself,
        // after reading the index.
        FTabShowing = true;
        FPageControl->ShowSheetTab(this);
    } else {
        FPageControl->HideSheetTab(this);
    }
}

void TExTabSheet::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    UpdateTabCaption();
}

void TExTabSheet::CMVisibleChanged(TMessage& M) {
    TCustomControl::CMVisibleChanged(M);
    // An error in the page's own handler goes to the error box.
    if (Visible()) {
        if (OnShow) Application()->Guard([this] { OnShow(this); });
    } else if (OnHide) {
        Application()->Guard([this] { OnHide(this); });
    }
}

void TExTabSheet::CMColorChanged(TMessage& M) {
    TCustomControl::CMColorChanged(M);
    // The frame round the page takes the page's colour.
    Changed();
}

void TExTabSheet::Paint() {
    TCanvas* c = Canvas();
    // The plain fill comes first, so the sheet is covered even when FColorTo is clNone and no
    // gradient follows.
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
    if (FColorTo != clNone) TExPageControl::DrawGradient(c, Color(), FColorTo, 64, ClientRect(), false);
}

// ---------------------------------------------------------------------------
// TExPageControl: construction and pages
// ---------------------------------------------------------------------------

TExPageControl::TExPageControl(TComponent* AOwner)
    : TCustomTabControl(AOwner), FClosedTabList(std::make_unique<TStringList>()),
      FDummyImages(std::make_unique<TImageList>(0, 0)) {
    ControlStyle |= csAcceptsControls | csOpaque | csDoubleClicks;
    // Flat tabs are the starting state: owner drawing on and the zero-sized placeholder list in
    // the base. SetTabBorder3D switches both together.
    SetOwnerDraw(true);
    TCustomTabControl::SetImages(FDummyImages.get());
    FTabMargin.FOnMarginChange = [this](TMarginSize n, TMarginSize o, int i) { MarginChanged(n, o, i); };
    // The active tab's text carries padding that depends on this font, so it has to be worked out
    // again before repainting.
    FActiveFont.OnChange = [this](TGraphicsObject*) {
        UpdateTabText(FActivePage);
        Invalidate();
    };
}

TExPageControl::~TExPageControl() {
    // The pages forget their control before it goes; the closed ones stop
    // telling it that they go.
    for (TExTabSheet* p : QList<TExTabSheet*>(FPages)) {
        // With the pointer cleared, a sheet destroyed later skips RemovePage in its destructor and
        // does not call into a control that is gone.
        p->FPageControl = nullptr;
        p->FTabShowing = false;
    }
    FPages.clear();
    FActivePage = nullptr;
    for (int i = 0; i < FClosedTabList->Count(); ++i)
        if (auto* s = dynamic_cast<TExTabSheet*>(FClosedTabList->Objects(i))) RemoveFreeNotification(s);
    FClosedTabList->Clear();
}

void TExPageControl::AfterConstruction() {
    TCustomTabControl::AfterConstruction();
    // Controls built in code count as loaded once built; a control loaded
    // from a description waits for Loaded.
    if (!InState(csLoading)) Loaded();
}

void TExPageControl::Loaded() {
    TCustomTabControl::Loaded();
    // Highlights set before loading were only stored; they are passed on now. Margin changes made
    // earlier are caught up by UpdateMarginRoom, since MarginChanged leaves the room alone until
    // FPropertiesLoaded is set.
    for (TExTabSheet* p : FPages)
        if (p->FTabShowing) SetTabHighlighted(p->TabIndex(), p->FHighlighted);
    FPropertiesLoaded = true;
    UpdateMarginRoom();
}

TExTabSheet* TExPageControl::GetPage(int Index) const {
    if (Index < 0 || Index >= FPages.size()) ListIndexError(Index);
    return FPages[Index];
}

int TExPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

// An index out of range clears the active page instead of raising an error, unlike GetPage.
void TExPageControl::SetActivePageIndex(int v) {
    SetActivePage(v >= 0 && v < FPages.size() ? FPages[v] : nullptr);
}

// Inverse of TabIndex: walks the pages and counts the showing ones until the wanted tab is
// reached. With A, hidden B and C, tab 1 gives page 2. A negative or too large index gives -1.
int TExPageControl::TabToPageIndex(int TabIndex) const {
    if (TabIndex < 0) return -1;
    int n = -1;
    for (int i = 0; i < FPages.size(); ++i)
        if (FPages[i]->FTabShowing && ++n == TabIndex) return i;
    return -1;
}

int TExPageControl::PageToTabIndex(int PageIndex) const {
    if (PageIndex < 0 || PageIndex >= FPages.size()) return -1;
    return FPages[PageIndex]->TabIndex();
}

int TExPageControl::PageIndexAt(int X, int Y) { return TabToPageIndex(IndexOfTabAt(X, Y)); }

// Appends the sheet at the end. A text colour of clBlack counts as unset, as clNone does for the
// tab colours, so a sheet set to black on purpose also takes the default.
void TExPageControl::InsertPage(TExTabSheet* Page) {
    FPages << Page;
    Page->FPageControl = this;
    // Colours the sheet lacks come from the control's defaults.
    if (Page->FTextColor == clBlack) Page->FTextColor = FDefaultTextColor;
    if (Page->FTabColor == clNone) Page->FTabColor = FDefaultTabColor;
    if (Page->FTabColorTo == clNone) Page->FTabColorTo = FDefaultTabColorTo;
    Page->SetBoundsRect(DisplayRect());
    // Comes last, because showing the tab needs the sheet's place in FPages, its control pointer
    // and its bounds, and may activate the sheet straight away.
    Page->UpdateTabShowing();
    Invalidate();
}

void TExPageControl::RemovePage(TExTabSheet* Page) {
    // Looked up while the page is still in FPages, as the search starts from its position. If no
    // other page has a visible tab, the search comes back to this page, and null is used instead.
    TExTabSheet* next = FindNextPage(Page, true, true);
    if (next == Page) next = nullptr;
    // The tab goes while the page is still listed and attached, because HideSheetTab needs both to
    // find its index.
    Page->SetTabShowing(false);
    Page->FPageControl = nullptr;
    FPages.removeAll(Page);
    if (FActivePage == Page) {
        FActivePage = nullptr;
        Page->SetVisible(false);
    }
    // FHoverTab holds a page index, and taking a page out shifts the ones behind it, so the hover
    // state is dropped.
    FHoverTab = -1;
    FHoverClosedButton = false;
    SetActivePage(next);
    Invalidate();
}

void TExPageControl::ShowSheetTab(TExTabSheet* Page) {
    const int t = Page->TabIndex();
    const bool first = Tabs()->Count() == 0;
    Tabs()->InsertObject(t, TabTextOf(Page), Page);
    // The platform's tab control selects its first tab by itself.
    if (first && TabIndex() < 0) SetTabIndex(0);
    if (FPropertiesLoaded && Page->FHighlighted) SetTabHighlighted(t, true);
    // Inserting may have selected a tab, so the page of whichever tab is now selected becomes the
    // active one.
    SyncActivePage();
}

void TExPageControl::HideSheetTab(TExTabSheet* Page) {
    // Has to be read before FTabShowing is cleared, since TabIndex answers -1 afterwards.
    const int t = Page->TabIndex();
    Page->FTabShowing = false;
    if (t < 0) return;
    Tabs()->Delete(t);
    // Selects the tab that moved into the gap, or the last one if the gap was at the end. Hiding
    // tab 2 of three gives min(2, 1) = 1; hiding the only tab gives min(0, -1) = -1, which leaves
    // no active page.
    if (Page == FActivePage) SetTabIndex(std::min(t, Tabs()->Count() - 1));
    SyncActivePage();
}

void TExPageControl::MoveTab(int CurIndex, int NewIndex) {
    if (CurIndex < 0 || NewIndex < 0) return;
    Tabs()->Move(CurIndex, NewIndex);
}

void TExPageControl::SetChildOrder(TExTabSheet* Child, int Order) {
    if (Child && Child->FPageControl == this) Child->SetPageIndex(Order);
}

// Searches in a circle and tries CurPage itself last, so the result can be CurPage when no other
// page fits; callers compare for that. Null comes back only if nothing fits at all.
TExTabSheet* TExPageControl::FindNextPage(TExTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
    const int n = int(FPages.size());
    if (n == 0) return nullptr;
    int i = FPages.indexOf(CurPage);
    // For a page not in the list the start is chosen so that the first step lands on an end: with
    // three pages, forward goes from 2 to 0 and backward from 0 to 2.
    if (i < 0) i = GoForward ? n - 1 : 0;
    for (int k = 0; k < n; ++k) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        if (!CheckTabVisible || FPages[i]->FTabVisible) return FPages[i];
    }
    return nullptr;
}

// -- activation ---------------------------------------------------------------

void TExPageControl::SetActivePage(TExTabSheet* Page) {
    // Sheets of another control are ignored. A sheet whose tab is hidden may become active; its
    // TabIndex is -1, so no tab is then selected.
    if (Page && Page->FPageControl != this) return;
    ChangeActivePage(Page);
    if (!Page) SetTabIndex(-1);
    else if (Page == FActivePage) SetTabIndex(Page->TabIndex());
    // A page that refused (its tab disabled) leaves the selection on the
    // page still shown.
    else SetTabIndex(FActivePage ? FActivePage->TabIndex() : -1);
}

void TExPageControl::ChangeActivePage(TExTabSheet* Page) {
    if (Page == FActivePage) return;
    if (!Page) {
        // No page at all: the one shown until now goes too, so no page is
        // left showing without its tab selected.
        TExTabSheet* old = FActivePage;
        // Cleared before the old page is hidden, so its OnHide handler already sees no active
        // page, and UpdateTabText then writes the text without the active padding.
        FActivePage = nullptr;
        if (old) {
            old->SetVisible(false);
            UpdateTabText(old);
        }
        Invalidate();
        return;
    }
    // Disabled pages are refused here without an error; SetActivePage notices that FActivePage did
    // not change and puts the tab selection back.
    if (!Page->FTabEnable) return;
    TCustomForm* form = GetParentForm(this);
    TWinControl* focused = FocusedControl();
    // Remembers whether the focus is on the old page or inside it. If it is elsewhere, changing
    // pages leaves it alone.
    const bool focusOnOld =
        FActivePage && focused && (focused == FActivePage || FActivePage->ContainsControl(focused));
    if (form && focusOnOld) {
        // The focus leaves the old page first; a form that keeps it there
        // keeps the page too.
        form->FocusControl(FActivePage);
        if (FocusedControl() != FActivePage) {
            SetTabIndex(FActivePage->TabIndex());
            return;
        }
    }
    // The new page is sized and shown before the old one is hidden, so the focus can move onto a
    // control that is already visible. The control itself is the fallback when the page cannot
    // take it.
    Page->SetBoundsRect(DisplayRect());
    Page->SetVisible(true);
    Page->AlignControls();
    if (form && focusOnOld) {
        if (Page->CanFocus()) form->FocusControl(Page);
        else if (CanFocus()) form->FocusControl(this);
    }
    TExTabSheet* old = FActivePage;
    if (old) old->SetVisible(false);
    // Must change before the two text updates: TabTextOf pads only the tab of FActivePage, so the
    // old tab loses its blanks and the new one gains them.
    FActivePage = Page;
    UpdateTabText(old);
    UpdateTabText(Page);
    // If the page itself received the focus, it is passed on to the first control in tab order
    // that can take it and is a tab stop. Without one, the page keeps it.
    if (form && FocusedControl() == Page) {
        QList<TWinControl*> order;
        Page->GetTabOrderList(order);
        for (TWinControl* c : order)
            if (c->CanFocus() && c->IsTabStop()) {
                form->FocusControl(c);
                break;
            }
    }
    Invalidate();
}

void TExPageControl::ShowControl(TControl* AControl) {
    auto* sheet = dynamic_cast<TExTabSheet*>(AControl);
    if (sheet && sheet->FPageControl == this) SetActivePage(sheet);
}

// Goes from the selected tab to the page, the opposite of SetActivePage. The cast relies on
// ShowSheetTab storing the sheet as the object of its tab.
void TExPageControl::SyncActivePage() {
    const int t = TabIndex();
    SetActivePage(t >= 0 ? static_cast<TExTabSheet*>(Tabs()->Objects(t)) : nullptr);
}

// Asks OnCanChange first, with page indexes rather than tab indexes, and the base only if the
// handler agrees.
bool TExPageControl::CanChangeTo(int ToPage) {
    bool allow = true;
    if (OnCanChange) OnCanChange(this, ActivePageIndex(), ToPage, allow);
    if (!allow) return false;
    return TCustomTabControl::CanChange();
}

// The base passes no target, so it is taken from the last mouse position. MouseDown, MouseUp and
// MouseMove therefore store FMousePoint before they call the base.
bool TExPageControl::CanChange() { return CanChangeTo(PageIndexAt(FMousePoint.X, FMousePoint.Y)); }

void TExPageControl::Change() {
    SyncActivePage();
    TCustomTabControl::Change();
    Invalidate();
}

// Skips pages whose FTabVisible is off and wraps round at the ends. The check is given the page
// found, as the mouse position says nothing about a change made by key.
void TExPageControl::SelectNextPage(bool GoForward) {
    TExTabSheet* page = FindNextPage(FActivePage, GoForward, true);
    if (!page || page == FActivePage || !CanChangeTo(page->PageIndex())) return;
    SetTabIndex(page->TabIndex());
    Change();
}

bool TExPageControl::CanShowTab(int TabIndex) {
    const int page = TabToPageIndex(TabIndex);
    return page >= 0 && FPages[page]->Enabled();
}

// Flat tabs report the index for the placeholder list, 3D tabs the real one. OnGetImageIndex has
// the last word, and gets the tab index, not the page index.
int TExPageControl::GetImageIndex(int TabIndex) {
    const int page = TabToPageIndex(TabIndex);
    int index = -1;
    if (page >= 0) index = FTabBorder3D ? FPages[page]->FImageIndex : FPages[page]->FImageIndexDummy;
    if (OnGetImageIndex) OnGetImageIndex(this, TabIndex, index);
    return index;
}

void TExPageControl::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
    // The tabs are painted by the pass after the base's painting; only an
    // owner's own drawing runs here.
    if (OnDrawTab) OnDrawTab(this, TabIndex, Rect, Active);
}

// -- tab texts ----------------------------------------------------------------

QString TExPageControl::TabTextOf(TExTabSheet* Page) {
    if (FTabBorder3D) return Page->Caption();
    QString s = Page->FTabCaption;
    if (Page == FActivePage && (FActiveFont.Style() & (fsBold | fsItalic))) {
        // Blanks in the normal font that make up for the wider active font.
        TCanvas* c = Canvas();
        c->Font().Assign(FActiveFont);
        const int active = c->TextWidth(s);
        c->Font().Assign(*Font());
        // The canvas is back in the normal font here, so the blanks are measured in the font they
        // are meant for. If the text is 50 wide normally and 57 in the active font, 7 are needed,
        // and blanks of 3 give three of them, 9 wide. A narrower active font adds none.
        const int need = active - c->TextWidth(s);
        QString blanks;
        while (c->TextWidth(blanks) < need) blanks += QLatin1Char(' ');
        s += blanks;
    }
    return s;
}

void TExPageControl::UpdateTabText(TExTabSheet* Page) {
    // Callers may pass null, as ChangeActivePage does when there was no old page; a sheet that is
    // detached or has no tab is skipped too.
    if (!Page || Page->FPageControl != this || !Page->FTabShowing) return;
    const int t = Page->TabIndex();
    const QString text = TabTextOf(Page);
    // Equal texts are not written again, which spares the tab control needless changes.
    if (Tabs()->Strings(t) != text) Tabs()->Put(t, text);
}

void TExPageControl::UpdateAllTabTexts() {
    for (TExTabSheet* p : FPages) UpdateTabText(p);
}

// -- closing ------------------------------------------------------------------

TRect TExPageControl::CloseButtonRect(int PageIndex) {
    // Works in page indexes and gives an empty rectangle for a page without a tab, so a hit test
    // on it fails.
    const int tab = PageToTabIndex(PageIndex);
    if (tab < 0) return TRect();
    const TRect r = TabRect(tab);
    if (r.IsEmpty()) return TRect();
    const bool bga = HasPicture(FTabBackGroundActive.get());
    // With tabs on the left the button is placed from the bottom end of the tab. For a tab bottom
    // of 80, a top margin of 2 and no active picture, bottom is 78 and the button spans 65 to 76.
    // An active picture shifts it 2 right and down by the overlap.
    if (TabPosition() == tpLeft) {
        const int x = r.Left + FTabMargin.LeftMargin() + 2 + (bga ? 2 : 0);
        const int bottom = r.Bottom - FTabMargin.TopMargin() + (bga ? FTabOverlap : 0);
        return Rect(x, bottom - 13, x + 12, bottom - 2);
    }
    // A tab at 100, 0 with a left margin of 4 and a top margin of 2 has its button from 106, 4 to
    // 118, 15: 12 wide and 11 high, as in the other branch.
    const int x = r.Left + FTabMargin.LeftMargin() + 2;
    const int y = r.Top + FTabMargin.TopMargin() + 2;
    return Rect(x, y, x + 12, y + 11);
}

void TExPageControl::CloseActivePage() {
    TExTabSheet* sheet = FActivePage;
    if (!sheet) return;
    // Found before the handlers run and before the sheet leaves FPages, where its position is
    // still known.
    TExTabSheet* next = FindNextPage(sheet, true, true);
    bool canClose = true;
    if (sheet->OnCanClose) sheet->OnCanClose(sheet, canClose);
    // A veto from OnCanClose leaves everything unchanged; OnClose is called only after agreement,
    // while the sheet is still the active page.
    if (!canClose) return;
    if (sheet->OnClose) sheet->OnClose(sheet);
    if (next && next != sheet) SetActivePage(next);
    FCloseButtonState = cbsNormal;
    FHoverClosedButton = false;
    if (FFreeOnClose) {
        // The sheet's destructor detaches it through RemovePage. In the other branch the sheet
        // stays alive, listed under its Name, which is the key OpenClosedTab looks up.
        sheet->Free();
    } else {
        FClosedTabList->AddObject(sheet->Name(), sheet);
        // A closed sheet that goes later leaves the list.
        sheet->FreeNotification(this);
        sheet->SetExPageControl(nullptr);
    }
    Invalidate();
}

bool TExPageControl::OpenClosedTab(const QString& TabName) {
    const int i = FClosedTabList->IndexOf(TabName);
    if (i < 0) return false;
    auto* sheet = dynamic_cast<TExTabSheet*>(FClosedTabList->Objects(i));
    if (!sheet) return false;
    sheet->SetExPageControl(this);
    return true;
}

void TExPageControl::OpenAllClosedTabs() {
    for (int i = 0; i < FClosedTabList->Count(); ++i)
        if (auto* sheet = dynamic_cast<TExTabSheet*>(FClosedTabList->Objects(i))) sheet->SetExPageControl(this);
}

void TExPageControl::ForgetClosedSheet(TExTabSheet* Sheet) {
    for (int i = FClosedTabList->Count() - 1; i >= 0; --i)
        if (FClosedTabList->Objects(i) == static_cast<TObject*>(Sheet)) FClosedTabList->Delete(i);
}

// Reached for closed sheets and docked controls because both were registered with
// FreeNotification. The closed list is walked from the end, so a deletion does not shift entries
// still to be checked.
void TExPageControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomTabControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Only the pointer is compared: the component is half gone.
    for (int i = FClosedTabList->Count() - 1; i >= 0; --i)
        if (FClosedTabList->Objects(i) == static_cast<TObject*>(AComponent)) FClosedTabList->Delete(i);
    for (TExTabSheet* p : FPages)
        if (p->FDockedClient && static_cast<TComponent*>(p->FDockedClient) == AComponent) {
            // The docked control is being destroyed: its sheet lets go of it
            // without touching it again.
            p->FDockedClient = nullptr;
            p->FDockedClientProc = nullptr;
        }
}

// -- mouse and keys -----------------------------------------------------------

bool TExPageControl::HoverActive() const { return FTabHoverColor != clNone && !FTabBorder3D; }

// An index of -1 does nothing, so callers can pass FHoverTab unchecked. The rectangle is widened
// by 2 on each side to repaint what is drawn just outside the tab.
void TExPageControl::InvalidatePageTab(int PageIndex) {
    const int tab = PageToTabIndex(PageIndex);
    if (tab < 0) return;
    TRect r = TabRect(tab);
    InflateRect(r, 2, 2);
    InvalidateRect(this, &r, false);
}

void TExPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FMousePoint = Point(X, Y);
    TCustomTabControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (!FTabBorder3D && FActivePage && FActivePage->FShowClose &&
        CloseButtonRect(ActivePageIndex()).Contains(Point(X, Y))) {
        // Only marks the button as pressed; closing is left to MouseUp. Returning here keeps a
        // press on the button from also starting a drag of a docked control.
        FCloseButtonState = cbsPressed;
        Invalidate();
        return;
    }
    // A press on the tab of a docked control starts dragging that control.
    if (DockSite()) {
        const int page = PageIndexAt(X, Y);
        if (page >= 0 && FPages[page]->FDockedClient) FPages[page]->FDockedClient->BeginDrag(false);
    }
}

void TExPageControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FMousePoint = Point(X, Y);
    TCustomTabControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const bool wasPressed = FCloseButtonState == cbsPressed;
    if (wasPressed) {
        // A released button goes back to the hot look if the pointer is over it, otherwise to the
        // normal one.
        FCloseButtonState = FHoverClosedButton ? cbsHot : cbsNormal;
        Invalidate();
    }
    if (!FTabBorder3D && FActivePage && FActivePage->FShowClose &&
        CloseButtonRect(ActivePageIndex()).Contains(Point(X, Y)))
        CloseActivePage();
}

void TExPageControl::MouseMove(TShiftState Shift, int X, int Y) {
    FMousePoint = Point(X, Y);
    TCustomTabControl::MouseMove(Shift, X, Y);
    if (!HoverActive()) return;
    // Tabs with a background picture have no hover colour to repaint, so their hovered page is not
    // tracked. The close button below is tracked either way.
    if (!HasPicture(FTabBackGround.get())) {
        const int page = PageIndexAt(X, Y);
        if (page != FHoverTab) {
            const int old = FHoverTab;
            FHoverTab = page;
            InvalidatePageTab(old);
            InvalidatePageTab(page);
        }
    }
    if (FActivePage && FActivePage->FShowClose) {
        const bool in = CloseButtonRect(ActivePageIndex()).Contains(Point(X, Y));
        if (in != FHoverClosedButton) {
            FHoverClosedButton = in;
            // A pressed button keeps its pressed state while the pointer moves off and on; only
            // FHoverClosedButton follows, and MouseUp picks the next state from it.
            if (FCloseButtonState != cbsPressed) FCloseButtonState = in ? cbsHot : cbsNormal;
            Invalidate();
        }
    }
}

void TExPageControl::CMMouseLeave(TMessage& M) {
    TCustomTabControl::CMMouseLeave(M);
    if (!HoverActive()) return;
    // The tab is repainted before FHoverTab is reset, since the index is needed to find its
    // rectangle.
    if (!HasPicture(FTabBackGround.get())) InvalidatePageTab(FHoverTab);
    FHoverTab = -1;
    if (FHoverClosedButton) {
        FHoverClosedButton = false;
        if (FCloseButtonState == cbsHot) FCloseButtonState = cbsNormal;
        Invalidate();
    }
}

void TExPageControl::WMLButtonDblClk(TMessage& M) {
    TCustomTabControl::WMLButtonDblClk(M);
    // A double click on the tab of a docked control floats it.
    const int page = PageIndexAt(GetXLParam(M.LParam), GetYLParam(M.LParam));
    if (page < 0 || !FPages[page]->FDockedClient) return;
    // Kept in a local, because undocking clears the sheet's pointer and deletes the sheet in
    // DoRemoveDockClient.
    TControl* client = FPages[page]->FDockedClient;
    UndockClient(client);
    if (auto* form = dynamic_cast<TCustomForm*>(client)) form->Show();
}

void TExPageControl::CMDialogKey(TMessage& M) {
    TWinControl* focused = FocusedControl();
    const bool focusInside = focused && (focused == this || ContainsControl(focused));
    // A negative GetKeyState means the key is down. Ctrl+Tab goes forward and Ctrl+Shift+Tab back,
    // but only with the focus in this control, so other page controls on the form get their turn.
    if (focusInside && M.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        M.Result = 1;
        return;
    }
    TCustomTabControl::CMDialogKey(M);
}

// -- docking ------------------------------------------------------------------

void TExPageControl::DoAddDockClient(TControl* Client, const TRect&) {
    auto* sheet = NewObject<TExTabSheet>(this);
    FNewDockSheet = sheet;
    try {
        if (dynamic_cast<TCustomForm*>(Client)) sheet->SetCaption(Client->Caption());
        sheet->SetExPageControl(this);
        Client->SetParent(sheet);
        Client->SetAlign(alClient);
        Client->SetBoundsRect(sheet->ClientRect());
        sheet->FDockedClient = Client;
        sheet->FDockedClientProc = Client->WindowProc;
        Client->FreeNotification(this);
        // While docked, the control's caption and visibility follow to the
        // sheet and its tab.
        Client->WindowProc = [sheet, Client](TMessage& m) {
            // A copy is called, because handling the message may undock the control and reset the
            // field during the call. The test after it stops the hook if the sheet no longer holds
            // this control.
            TWndMethod own = sheet->FDockedClientProc;
            if (own) own(m);
            if (sheet->FDockedClient != Client) return;
            if (m.Msg == CM_TEXTCHANGED) {
                QString text = Client->Caption();
                // A tab has room for one line, so the caption is cut at the first line break:
                // "Report\r\nMay" becomes "Report".
                for (int i = 0; i < text.size(); ++i)
                    if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
                        text.truncate(i);
                        break;
                    }
                sheet->SetCaption(text);
            } else if (m.Msg == CM_VISIBLECHANGED) {
                sheet->SetTabVisible(Client->Visible());
            }
        };
        // The tab's visibility is settled first, so that a visible control's sheet has its tab
        // when it is activated. A hidden control's sheet stays without one until the control
        // shows.
        sheet->SetTabVisible(Client->Visible());
        if (Client->Visible()) SetActivePage(sheet);
    } catch (...) {
        if (sheet->FDockedClient) {
            // The hook comes off before the sheet it points to is deleted. Deleting the sheet also
            // takes its page and tab out of the control, and the error then goes on to the caller.
            Client->WindowProc = sheet->FDockedClientProc;
            sheet->FDockedClient = nullptr;
        }
        FNewDockSheet = nullptr;
        delete sheet;
        throw;
    }
    FNewDockSheet = nullptr;
}

void TExPageControl::DoRemoveDockClient(TControl* Client) {
    TExTabSheet* sheet = nullptr;
    for (TExTabSheet* p : FPages)
        if (p->FDockedClient == Client) sheet = p;
    if (!sheet) return;
    FUndockingPage = sheet;
    // Unhooked first, so the messages caused by the realigning and reparenting below no longer
    // reach the sheet.
    Client->WindowProc = sheet->FDockedClientProc;
    sheet->FDockedClient = nullptr;
    sheet->FDockedClientProc = nullptr;
    RemoveFreeNotification(Client);
    Client->SetAlign(alNone);
    // The control stops being a child of the sheet before the sheet is deleted at the end.
    Client->SetParent(nullptr);
    if (TExTabSheet* next = FindNextPage(sheet, true, true); next && next != sheet) SetActivePage(next);
    FUndockingPage = nullptr;
    delete sheet;
}

// -- properties ---------------------------------------------------------------

void TExPageControl::SetColorProp(TColor& field, TColor v) {
    if (field == v) return;
    field = v;
    Invalidate();
}

// Pages still showing the old default follow the new one, others keep their colour: when the
// default goes from grey to blue, grey pages turn blue and red ones stay red. The comparison is by
// value, so a page given the same grey by hand follows too.
void TExPageControl::DefaultChanged(TColor TExTabSheet::*field, TColor& own, TColor v) {
    if (own == v) return;
    for (TExTabSheet* p : FPages)
        if (p->*field == own) p->*field = v;
    // Stored after the loop, which compares the pages with the old default.
    own = v;
    Invalidate();
}

void TExPageControl::SetDefaultTextColor(TColor v) { DefaultChanged(&TExTabSheet::FTextColor, FDefaultTextColor, v); }
void TExPageControl::SetDefaultTabColor(TColor v) { DefaultChanged(&TExTabSheet::FTabColor, FDefaultTabColor, v); }
void TExPageControl::SetDefaultTabColorTo(TColor v) {
    DefaultChanged(&TExTabSheet::FTabColorTo, FDefaultTabColorTo, v);
}

void TExPageControl::SetTabStyle(TTabStyle v) {
    if (v == FTabStyle) return;
    FTabStyle = v;
    Invalidate();
}

void TExPageControl::SetTabSplitLine(bool v) {
    if (v && FTabStyle == tsDotNet) throw Exception(QStringLiteral("TabSplitLine must be false when TabStyle is tsDotNet"));
    if (v == FTabSplitLine) return;
    FTabSplitLine = v;
    Invalidate();
}

void TExPageControl::SetTabBorder3D(bool v) {
    if (v == FTabBorder3D) return;
    FTabBorder3D = v;
    // The two looks differ in who draws, which image list the base holds and how texts are padded,
    // so all three are renewed together. The hover is dropped because 3D tabs have none.
    SetOwnerDraw(!v);
    FHoverTab = -1;
    UpdateMarginRoom();
    UpdateAllTabTexts();
    Invalidate();
}

void TExPageControl::SetTabSheet3D(bool v) {
    if (v == FTabSheet3D) return;
    FTabSheet3D = v;
    Invalidate();
}

void TExPageControl::SetRoundEdges(bool v) {
    if (v == FRoundEdges) return;
    FRoundEdges = v;
    Invalidate();
}

void TExPageControl::SetLowerActive(int v) {
    if (v == FLowerActive) return;
    FLowerActive = v;
    Invalidate();
}

void TExPageControl::SetShowFocus(bool v) {
    if (v == FShowFocus) return;
    FShowFocus = v;
    Invalidate();
}

void TExPageControl::SetTabOverlap(TTabOverlapSize v) {
    // Out-of-range values are pulled in rather than refused: 20 becomes 15. Clamping before the
    // comparison means setting 20 twice repaints once.
    v = std::clamp(v, 0, 15);
    if (v == FTabOverlap) return;
    FTabOverlap = v;
    Invalidate();
}

namespace {
// Keeps a bitmap of its own, so the caller still owns v. Null or an empty bitmap clears the field,
// which drawing takes as no picture.
void CopyPicture(std::unique_ptr<TBitmap>& field, const TBitmap* v) {
    if (!v || v->Empty()) {
        field.reset();
        return;
    }
    field = std::make_unique<TBitmap>();
    field->Assign(v);
}
}  // namespace

void TExPageControl::SetTabBackGround(const TBitmap* v) {
    CopyPicture(FTabBackGround, v);
    Invalidate();
}

void TExPageControl::SetTabBackGroundActive(const TBitmap* v) {
    CopyPicture(FTabBackGroundActive, v);
    Invalidate();
}

void TExPageControl::SetCloseGlyph(const TBitmap* v) {
    CopyPicture(FCloseGlyph, v);
    Invalidate();
}

void TExPageControl::SetImages(TImageList* v) {
    FImages = v;
    UpdateMarginRoom();
    Invalidate();
}

void TExPageControl::SetTabPosition(TTabPosition v) {
    if (v == TabPosition()) return;
    TCustomTabControl::SetTabPosition(v);
    // Moving between top and side swaps the direction in which room is reserved, and the display
    // area moves as well, so the sheets are placed again afterwards.
    UpdateMarginRoom();
    PlaceSheets();
}

QString TExPageControl::Version() const {
    return QStringLiteral("%1.%2.%3.%4")
        .arg((VersionNr >> 24) & 0xFF)
        .arg((VersionNr >> 16) & 0xFF)
        .arg((VersionNr >> 8) & 0xFF)
        .arg(VersionNr & 0xFF);
}

void TExPageControl::MarginChanged(TMarginSize NewValue, TMarginSize, int Index) {
    // Before loading ends, and with 3D tabs, the placeholder list is not touched; Loaded and
    // SetTabBorder3D work the room out later. Index 0 is the left margin, 1 the top, and anything
    // else the right.
    if (FPropertiesLoaded && !FTabBorder3D) {
        // The value is stored after this step: the room is worked out with
        // the new one in its place.
        TMarginSize l = FTabMargin.FLeftMargin, t = FTabMargin.FTopMargin, r = FTabMargin.FRightMargin;
        (Index == 0 ? l : Index == 1 ? t : r) = NewValue;
        SetMarginRoom(l, t, r);
    }
    Invalidate();
}

void TExPageControl::UpdateMarginRoom() {
    if (FTabBorder3D) {
        TCustomTabControl::SetImages(FImages);
        return;
    }
    SetMarginRoom(FTabMargin.FLeftMargin, FTabMargin.FTopMargin, FTabMargin.FRightMargin);
}

// Sizes the placeholder list so the base leaves space for image and margins. Images 16 wide with
// margins of 4 left and 2 right give 22 by 0. Side tabs use the image height and the top margin
// instead, and set the height.
void TExPageControl::SetMarginRoom(TMarginSize Left, TMarginSize Top, TMarginSize Right) {
    // Worked out whole from the images and the margins, so the order in
    // which margins and images are set does not matter.
    const bool side = IsSide(TabPosition());
    const int img = FImages ? (side ? FImages->Height() : FImages->Width()) : 0;
    const int room = std::max(0, img + (side ? Top : Left) + Right);
    if (side) FDummyImages->SetSize(0, room);
    else FDummyImages->SetSize(room, 0);
    // Handed to the base again after resizing, which also replaces the real images after a switch
    // from 3D.
    TCustomTabControl::SetImages(FDummyImages.get());
}

void TExPageControl::PlaceSheets() {
    const TRect r = DisplayRect();
    // Hidden sheets are placed too, so each has the current bounds whenever it is shown.
    for (TExTabSheet* p : FPages) p->SetBoundsRect(r);
}

// A change in the tabs can alter the area left for the pages, so the sheets are fitted once the
// base has done its part.
void TExPageControl::TabsChanged() {
    TCustomTabControl::TabsChanged();
    PlaceSheets();
}

void TExPageControl::CMFontChanged(TMessage& M) {
    TCustomTabControl::CMFontChanged(M);
    // The blanks behind the active tab's text are counted in the control's font and no longer fit
    // when it changes.
    UpdateAllTabTexts();
}

void TExPageControl::CMColorChanged(TMessage& M) {
    TCustomTabControl::CMColorChanged(M);
    Invalidate();
}
