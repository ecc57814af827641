/*
 * Draws a scrollable grid of equally sized items, each a picture or colour box with a mark-up
 * caption, and tracks which one is selected and which is hot. The outer scroll box owns the
 * settings, the items and the appearance; the inner panel reads them back through its owner and
 * does the measuring, painting and mouse handling. A change that affects the layout ends in
 * UpdateSelectorPanel, which places the items and resizes the panel before the scroll bars are
 * updated. Painting and hit testing then rely on the rectangles that layout stored in the items.
 * Selection events travel the other way, from the panel to the outer control's OnItemSelect.
 */
#include "gridpack/dropdown/ExItemSelector.h"

#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/basegrid/SgHTMLE.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageList.h"

namespace {
// The hot and selected colours of the selection colour styles.
struct TItemColorPreset {
    // The key SetColorStyle searches by.
    TSelectionColorStyle Style;
    TColor ColorHot, ColorHotTo, ColorMirrorHot, ColorMirrorHotTo, BorderColorTop, BorderColorBottom, BorderColor,
        EdgeColor, ColorSelected, ColorSelectedTo, ColorMirrorSelected, ColorMirrorSelectedTo;
};
// A style without a row here, such as scCustom, leaves the current colours as they are when it is
// set.
constexpr TItemColorPreset kItemColorPresets[] = {
    {scOffice2007, 0xD7FFFD, 0x58D4FC, 0x58D4FC, 0xB3F1FC, 0xF4FEFF, 0xCAF8FF, 0x8DD7D3, 0xC3D9DF, 0xA6FFFB, 0x04B9F4,
     0x15C1FB, 0x68E3F9},
    {scWindowsVista, 0xFDF8F1, 0xFCEFD5, clNone, clNone, 0xFDFBF6, 0xFDF5E7, 0xFDDE99, 0xFCEDCB, 0xFAEEDE, 0xFAE3B4,
     clNone, clNone},
    {scWindows7, 0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xFDF4EB, 0xFDEADB, 0xCEA27D, 0xE0C5AE, 0xF9D8B9, 0xFBCAA2,
     clNone, clNone},
};

// The twelve colours a preset sets, as member pointers in table order.
constexpr TColor TItemAppearance::*kPresetFields[] = {
    &TItemAppearance::ColorHot,       &TItemAppearance::ColorHotTo,      &TItemAppearance::ColorMirrorHot,
    &TItemAppearance::ColorMirrorHotTo, &TItemAppearance::BorderColorTop, &TItemAppearance::BorderColorBottom,
    &TItemAppearance::BorderColor,    &TItemAppearance::EdgeColor,       &TItemAppearance::ColorSelected,
    &TItemAppearance::ColorSelectedTo, &TItemAppearance::ColorMirrorSelected, &TItemAppearance::ColorMirrorSelectedTo,
};
// Entry i must name the same colour as entry i of kPresetFields. The assertion below compares only
// the lengths, so a swapped pair would still compile and load colours into the wrong fields.
constexpr TColor TItemColorPreset::*kPresetValues[] = {
    &TItemColorPreset::ColorHot,       &TItemColorPreset::ColorHotTo,      &TItemColorPreset::ColorMirrorHot,
    &TItemColorPreset::ColorMirrorHotTo, &TItemColorPreset::BorderColorTop, &TItemColorPreset::BorderColorBottom,
    &TItemColorPreset::BorderColor,    &TItemColorPreset::EdgeColor,       &TItemColorPreset::ColorSelected,
    &TItemColorPreset::ColorSelectedTo, &TItemColorPreset::ColorMirrorSelected,
    &TItemColorPreset::ColorMirrorSelectedTo,
};
static_assert(std::size(kPresetFields) == std::size(kPresetValues), "one value per preset colour");
}  // namespace

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

TSelectorItem::TSelectorItem(TCollection* Collection) : TCollectionItem(Collection) {}

// The cast gives null for an item outside a TSelectorItems, and the change then goes unannounced.
void TSelectorItem::Notify() {
    if (auto* c = dynamic_cast<TSelectorItems*>(Collection())) c->ItemChanged();
}

void TSelectorItem::SetCaption(const QString& v) {
    if (v == FCaption) return;
    FCaption = v;
    // Dropped before the announcement: while updates are held back no layout runs, and
    // GetItemLayout would otherwise place the new caption by the old one's extent.
    FCaptionExtent = TSize(-1, -1);
    Notify();
}

void TSelectorItem::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    Notify();
}

void TSelectorItem::SetImageIndex(int v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    Notify();
}

// Writes the fields directly instead of through the setters, so copying an item raises no
// announcement from here. FRect is left alone because it belongs to the layout of the target's own
// collection.
void TSelectorItem::Assign(const TPersistent* Source) {
    auto* s = dynamic_cast<const TSelectorItem*>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    FCaption = s->FCaption;
    FColor = s->FColor;
    FImageIndex = s->FImageIndex;
    FImage.Assign(&s->FImage);
    FEnabled = s->FEnabled;
    Hint = s->Hint;
}

TSelectorItems::TSelectorItems(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TCollection::ItemClass<TSelectorItem>()) {}

// Changes made between BeginUpdate and EndUpdate only raise a flag, which Update turns into a
// single OnChange.
void TSelectorItems::ItemChanged() {
    if (UpdateCount() > 0) {
        FPendingChange = true;
        return;
    }
    if (OnChange) OnChange(this);
}

// A non-null Item means that one item changed, and null means the collection as a whole.
void TSelectorItems::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    // Adding and deleting items lay nothing out; a held-back item change
    // does, once.
    if (Item || !FPendingChange || UpdateCount() > 0) return;
    // Cleared before the handler runs, so an Update caused by the handler does not announce the
    // same change again.
    FPendingChange = false;
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// TItemAppearance
// ---------------------------------------------------------------------------

TItemAppearance::TItemAppearance() { SetColorStyle(scOffice2007); }

// Setting the style already in force returns early and so keeps colours that were edited by hand
// since it was loaded. The constructor can load its preset through here only because FColorStyle
// starts as scCustom, which differs from the style it asks for.
void TItemAppearance::SetColorStyle(TSelectionColorStyle S) {
    if (S == FColorStyle) return;
    FColorStyle = S;
    for (const TItemColorPreset& p : kItemColorPresets) {
        if (p.Style != S) continue;
        // Copies colour by colour through the two parallel member-pointer tables.
        for (std::size_t i = 0; i < std::size(kPresetFields); ++i) this->*kPresetFields[i] = p.*kPresetValues[i];
    }
}

void TItemAppearance::Assign(const TPersistent* Source) {
    auto* s = dynamic_cast<const TItemAppearance*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    for (auto f : kPresetFields) this->*f = s->*f;
    FFont.Assign(s->FFont);
    // A named style of the source replaces the colours just copied when
    // the style changes.
    SetColorStyle(s->FColorStyle);
    // These four are in no preset, so SetColorStyle above has not touched them.
    ColorHotText = s->ColorHotText;
    ColorSelectedText = s->ColorSelectedText;
    BorderColorHot = s->BorderColorHot;
    BorderColorSelected = s->BorderColorSelected;
}

// ---------------------------------------------------------------------------
// TCustomItemSelector (the inner panel)
// ---------------------------------------------------------------------------

TCustomItemSelector::TCustomItemSelector(TComponent* AOwner) : TCustomControl(AOwner) {
    // The outer control creates the panel in its own constructor body, where its dynamic type is
    // already TExCustomItemSelector, so the cast succeeds. The getters below use FOwner without a
    // test, which is why any other owner has to be refused here.
    FOwner = dynamic_cast<TExCustomItemSelector*>(AOwner);
    if (!FOwner) throw Exception(QStringLiteral("Invalid parent"));
    SetParentColor(true);
}

// The settings are read from the owner at each call and never cached, so the next layout or paint
// sees a changed value without being told.
TSelectorItems* TCustomItemSelector::Items() const { return FOwner->Items(); }
int TCustomItemSelector::Columns() const { return FOwner->Columns(); }
TSelectorType TCustomItemSelector::SelectorType() const { return FOwner->SelectorType(); }
TItemLayout TCustomItemSelector::ItemLayout() const { return FOwner->ItemLayout(); }
TImageList* TCustomItemSelector::Images() const { return FOwner->Images(); }
TSelectionColorStyle TCustomItemSelector::ItemColorStyle() const { return FOwner->ItemAppearance()->ColorStyle(); }
int TCustomItemSelector::ColorBoxWidth() const { return FOwner->ColorBoxWidth(); }
int TCustomItemSelector::ColorBoxHeight() const { return FOwner->ColorBoxHeight(); }

// A disabled item is refused and the old selection stays. A negative value clears the selection
// without raising OnItemSelect.
void TCustomItemSelector::SetItemIndex(int Value) {
    TSelectorItems* items = Items();
    if (Value >= 0 && Value < items->Count() && !items->Item(Value)->FEnabled) return;
    const int old = FItemIndex;
    // Stored before the repaint requests and the event, so a handler that reads ItemIndex gets the
    // new value.
    FItemIndex = Value;
    if (old >= 0 && old != Value) InvalidateItem(old);
    if (Value >= 0) {
        InvalidateItem(Value);
        // Selecting the selected item announces it again.
        if (OnItemSelect) OnItemSelect(this);
    }
}

// Works like SetItemIndex but raises no event, and setting the item that is already hot asks for
// no repaint.
void TCustomItemSelector::SetItemHot(int Index) {
    TSelectorItems* items = Items();
    if (Index == FItemHot) return;
    if (Index >= 0 && Index < items->Count() && !items->Item(Index)->FEnabled) return;
    const int old = FItemHot;
    FItemHot = Index;
    if (old >= 0) InvalidateItem(old);
    if (Index >= 0) InvalidateItem(Index);
}

void TCustomItemSelector::SelectFirst() {
    if (Items()->Count() > 0) SetItemIndex(0);
}

void TCustomItemSelector::SelectLast() {
    if (Items()->Count() > 0) SetItemIndex(Items()->Count() - 1);
}

// Stops at the last item instead of wrapping round, and raises no event there. With 5 items, index
// 3 goes to 4 and then stays; with nothing selected it goes to item 0.
void TCustomItemSelector::SelectNext() {
    const int n = Items()->Count();
    if (n == 0) return;
    if (FItemIndex < 0) SetItemIndex(0);
    else if (FItemIndex + 1 < n) SetItemIndex(FItemIndex + 1);
}

// With nothing selected this also starts at item 0, not at the last item.
void TCustomItemSelector::SelectPrevious() {
    if (Items()->Count() == 0) return;
    if (FItemIndex < 0) SetItemIndex(0);
    else if (FItemIndex > 0) SetItemIndex(FItemIndex - 1);
}

// Moves the hot item by the same rules as SelectNext. A layout resets the hot item to -1, so the
// next step after one starts again at item 0.
void TCustomItemSelector::HotNext() {
    const int n = Items()->Count();
    if (n == 0) return;
    if (FItemHot < 0) SetItemHot(0);
    else if (FItemHot + 1 < n) SetItemHot(FItemHot + 1);
}

void TCustomItemSelector::HotPrevious() {
    if (Items()->Count() == 0) return;
    if (FItemHot < 0) SetItemHot(0);
    else if (FItemHot > 0) SetItemHot(FItemHot - 1);
}

// Selects the first item whose plain caption begins with S. A caption "Red" is compared as "RED",
// so "RE" finds it and "re" does not.
bool TCustomItemSelector::LookupItem(const QString& S) {
    TSelectorItems* items = Items();
    // Any caption starts with the empty string, so without this test an empty S would select item
    // 0.
    if (items->Count() == 0 || S.isEmpty()) return false;
    for (int i = 0; i < items->Count(); ++i) {
        // The text is compared as given: callers pass it upper-cased.
        if (StripMarkup(items->Item(i)->Caption()).trimmed().toUpper().startsWith(S)) {
            SetItemIndex(i);
            return true;
        }
    }
    return false;
}

// Searches the rectangles of the last layout, in the panel's own coordinates; -1 means no item is
// there.
int TCustomItemSelector::ItemAtPos(int X, int Y) const {
    TSelectorItems* items = Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Item(i)->FRect.Contains(Point(X, Y))) return i;
    return -1;
}

// An index out of range gives the same rectangle as an item that has not been laid out.
void TCustomItemSelector::GetItemRect(int Index, TRect& R) const {
    if (Index < 0 || Index >= Items()->Count()) R = Rect(-1, -1, -1, -1);
    else R = Items()->Item(Index)->FRect;
}

// UpdateItemsPosition uses only the left and top of this area, so the panel's present size does
// not feed back into its new one.
void TCustomItemSelector::GetItemsRect(TRect& R) const {
    R = ClientRect();
    InflateRect(R, -FOffSetX, -FOffSetY);
}

// The order of choice is colour box, the item's own picture, the image list, nothing. DrawItem
// must choose in the same order, or the content would be drawn at a size that was not reserved for
// it.
TSize TCustomItemSelector::ContentSize(TSelectorItem* Item) const {
    if (SelectorType() == stColor) return TSize(ColorBoxWidth(), ColorBoxHeight());
    if (Item->Image()->Width() > 0) return TSize(Item->Image()->Width(), Item->Image()->Height());
    if (Images() && Item->ImageIndex() >= 0) return TSize(Images()->Width(), Images()->Height());
    return TSize(0, 0);
}

// Makes the same call as DrawItem but with false as the last argument, and takes the extent from
// e.
TSize TCustomItemSelector::MeasureCaption(TCanvas* C, const QString& S, const TRect& R) const {
    TSize e(0, 0);
    DrawMarkupText(C, S, R, e, Images(), false);
    return e;
}

// Finds the one size shared by all items. With the caption on the right, 16 x 16 images and a
// largest caption of 60 x 13, the text width becomes 64, so the item is 8 + 16 + 4 + 64 = 92 wide
// and max(13, 16) + 8 = 24 high. With the caption above or below it is 64 + 8 = 72 wide and 8 + 16
// + 4 + 13 = 41 high. An OnItemSize handler replaces all of this, including the measuring of
// captions.
void TCustomItemSelector::GetItemSize(TSize& S) {
    if (FOwner->OnItemSize) {
        FOwner->OnItemSize(this, S);
        return;
    }
    // 1-2. The largest content and caption.
    int cw = 0, ch = 0;
    if (SelectorType() == stColor) {
        cw = ColorBoxWidth();
        ch = ColorBoxHeight();
    }
    TCanvas* c = Canvas();
    // Must be the font DrawItem paints with, or the measured extents would not fit the text.
    c->Font().Assign(*FOwner->ItemAppearance()->Font());
    int tw = 0, th = 0;
    TSelectorItems* items = Items();
    for (int i = 0; i < items->Count(); ++i) {
        TSelectorItem* it = items->Item(i);
        if (SelectorType() == stImage) {
            const TSize cs = ContentSize(it);
            cw = std::max<int>(cw, cs.cx);
            ch = std::max<int>(ch, cs.cy);
        }
        const TSize e = MeasureCaption(c, it->Caption(), Rect(0, 0, 1000, 500));
        // Kept so that GetItemLayout need not measure the caption again at each paint.
        it->FCaptionExtent = e;
        tw = std::max<int>(tw, e.cx);
        th = std::max<int>(th, e.cy);
    }
    // 3.
    if (tw > 0) tw += 4;
    // 4-5.
    if (ItemLayout() == ilCaptionLeft || ItemLayout() == ilCaptionRight) {
        int w = 2 * FItemOffSetX;
        if (cw > 0) w += cw;
        // The gap is added only between two things that both exist.
        if (cw > 0 && tw > 0) w += FCaptionGap;
        w += tw;
        S = TSize(w, std::max(th, ch) + 2 * FItemOffSetY);
    } else {
        int h = 2 * FItemOffSetY;
        if (ch > 0) h += ch;
        if (th >= 1) {
            if (ch > 0) h += FCaptionGap;
            h += th;
        }
        S = TSize(std::max(tw, cw) + 2 * FItemOffSetX, h);
    }
}

// Places the items row by row and sizes the panel to fit them. Five items of 92 x 24 in 2 columns,
// with an offset of 2, start at (2,2), (94,2), (2,26), (94,26) and (2,50). The rightmost start is
// 94 and the last row starts at 50, so the panel becomes 94 + 92 + 2 = 188 wide and 50 + 24 + 2 =
// 76 high.
void TCustomItemSelector::UpdateItemsPosition() {
    TSelectorItems* items = Items();
    // 1.
    if (items->Count() == 0) {
        // An empty panel gets a fixed size, the same one GetSelectorPanelSize reports when there
        // is no panel.
        SetBounds(Left(), Top(), 100, 50);
        return;
    }
    // 2.
    FItemHot = -1;
    TSize sz;
    GetItemSize(sz);
    const int w = sz.cx, h = sz.cy;
    TRect area;
    GetItemsRect(area);
    // 3. Columns to a row, no gaps.
    int x = area.Left, y = area.Top, widest = area.Left, col = 0;
    for (int i = 0; i < items->Count(); ++i) {
        items->Item(i)->FRect = Rect(x, y, x + w, y + h);
        widest = std::max(widest, x);
        // Leaves before advancing so that y stays on the last row in use. Otherwise 4 items in 2
        // columns would make the panel one empty row too high.
        if (i == items->Count() - 1) break;
        if (++col < Columns()) {
            x += w;
        } else {
            col = 0;
            x = area.Left;
            y += h;
        }
    }
    // 4.
    SetBounds(Left(), Top(), widest + w + area.Left, y + h + area.Top);
    // The new bounds may equal the old ones although captions or colours changed, so the repaint
    // is requested explicitly.
    Invalidate();
}

void TCustomItemSelector::InvalidateItem(int Index) {
    // Callers may pass an old index that no longer has an item.
    if (Index < 0 || Index >= Items()->Count()) return;
    const TRect r = Items()->Item(Index)->FRect;
    ::InvalidateRect(this, &r, false);
}

// Starts from the shared frame colours and lets the state, if there is one, fill in the rest. For
// an item that is neither hot nor selected Filled stays false, and DrawItem then uses none of
// these colours.
TItemColors TCustomItemSelector::GetItemColors(int Index) const {
    const TItemAppearance* a = FOwner->ItemAppearance();
    TItemColors c;
    c.Border = a->BorderColor;
    c.Top = a->BorderColorTop;
    c.Bottom = a->BorderColorBottom;
    c.Edge = a->EdgeColor;
    auto state = [&](TColor f, TColor fTo, TColor m, TColor mTo, TColor border, TColor text) {
        c.Filled = true;
        c.Color = f;
        c.ColorTo = fTo;
        c.Mirror = m;
        c.MirrorTo = mTo;
        c.Text = text;
        // A border colour set for the state replaces the four frame colours. Clearing Top is also
        // the signal that makes DrawItem paint a plain gradient box instead of the frame.
        if (border != clNone) {
            c.Border = border;
            c.Top = c.Bottom = c.Edge = clNone;
        }
    };
    // A hot item that is also selected is painted as selected.
    if (Index == FItemIndex)
        state(a->ColorSelected, a->ColorSelectedTo, a->ColorMirrorSelected, a->ColorMirrorSelectedTo,
              a->BorderColorSelected, a->ColorSelectedText);
    else if (Index == FItemHot)
        state(a->ColorHot, a->ColorHotTo, a->ColorMirrorHot, a->ColorMirrorHotTo, a->BorderColorHot,
              a->ColorHotText);
    return c;
}

// Splits the item's rectangle, less its inner offsets, into content and caption. For an item at
// (2,2)-(94,26) with a 16 x 16 image and a 60 x 13 caption on the right, C is (6,6)-(90,22), the
// content is (6,6)-(22,22) and the caption is (26,7)-(90,22).
bool TCustomItemSelector::GetItemLayout(int Index, TRect& Content, TRect& Caption) {
    if (Index < 0 || Index >= Items()->Count()) return false;
    TSelectorItem* it = Items()->Item(Index);
    if (it->FRect.Left < 0 && it->FRect.Right < 0) return false;
    const TSize cs = ContentSize(it);
    const int w = cs.cx, h = cs.cy;
    TRect C = it->FRect;
    InflateRect(C, -FItemOffSetX, -FItemOffSetY);
    TCanvas* c = Canvas();
    c->Font().Assign(*FOwner->ItemAppearance()->Font());
    const QString caption = it->Caption();
    const bool box = SelectorType() == stColor;
    int x = C.Left, y = C.Top;
    TRect cap = C;
    // Centred vertically in C: colour boxes stay at the top on the sides.
    auto middleY = [&] { return C.Top + (C.Height() - h) / 2; };
    // The layout measured every caption in a wider area than any item's, so
    // its extent stands while the font is the one it measured with.
    const bool measured = it->FCaptionExtent.cx >= 0 && !FOwner->OnItemSize;
    // With an OnItemSize handler the layout skips its measuring loop, so the caption is measured
    // here on each call instead.
    auto measure = [&](const TRect& area) { return measured ? it->FCaptionExtent : MeasureCaption(c, caption, area); };
    switch (ItemLayout()) {
    // The content follows the end of this item's own text, so it does not line up between captions
    // of different widths. In the 92 x 24 example a text 60 wide puts the image at 6 + 60 + 4 =
    // 70. Without a caption the content starts at C.Left.
    case ilCaptionLeft: {
        cap.Right -= w;
        int tw = 0;
        if (!caption.isEmpty()) {
            const TSize e = measure(cap);
            tw = e.cx;
            if (e.cy < cap.Height()) cap.Top += (cap.Height() - e.cy) / 2;
            x = C.Left + tw + FCaptionGap;
        }
        y = box ? C.Top : middleY();
        break;
    }
    case ilCaptionRight: {
        y = box ? C.Top : middleY();
        cap.Left = C.Left + w + FCaptionGap;
        const TSize e = measure(cap);
        if (e.cy < cap.Height()) cap.Top += (cap.Height() - e.cy) / 2;
        break;
    }
    // The content sits right below the measured text. In an item of 72 x 41 at (2,2), a 13 high
    // caption puts a 16 x 16 image at y = 6 + 13 + 4 = 23, ending at 39, which is the bottom of C.
    case ilCaptionTop:
        x = C.Left + (C.Width() - w) / 2;
        if (!caption.isEmpty()) {
            cap.Bottom -= h;
            const TSize e = measure(cap);
            y = cap.Top + e.cy + FCaptionGap;
        } else {
            y = middleY();
        }
        break;
    // The reverse of the case above: the content stays at the top, and the caption gets what is
    // left under it and the gap.
    case ilCaptionBottom:
        x = C.Left + (C.Width() - w) / 2;
        y = caption.isEmpty() ? middleY() : C.Top;
        cap.Top = y + h + FCaptionGap;
        break;
    }
    Content = Rect(x, y, x + w, y + h);
    Caption = cap;
    return true;
}

// Paints the background first, then either hands over to OnDrawItem or draws the content and the
// caption itself. An item that was never laid out is skipped.
void TCustomItemSelector::DrawItem(int Index, TCanvas* ACanvas) {
    if (!ACanvas || Index < 0 || Index >= Items()->Count()) return;
    TSelectorItem* it = Items()->Item(Index);
    const TRect R = it->FRect;
    if (R.Left < 0 && R.Right < 0) return;
    // 1-2. The state's background.
    const TItemColors col = GetItemColors(Index);
    if (!col.Filled) {
        // Filling with the panel's own colour removes the hot or selected background left from an
        // earlier paint.
        ACanvas->Brush().SetColor(Color());
        ACanvas->FillRect(R);
    } else if (col.Top == clNone) {
        // Reached when GetItemColors gave the state a single border colour in place of the frame
        // colours.
        DrawGradientBox(ACanvas, R, col.Color, col.ColorTo, gdVertical, 1, col.Border);
    } else {
        PaintSelectionFrame(ACanvas, col.Color, col.ColorTo, col.Mirror, col.MirrorTo, col.Top, col.Bottom,
                            col.Border, col.Edge, Color(), R, 0);
    }
    // 3.
    if (FOwner->OnDrawItem) {
        // The handler draws on top of the state's background and replaces both the content and the
        // caption.
        FOwner->OnDrawItem(this, ACanvas, Index, R);
        return;
    }
    // 4-6.
    TRect content, caption;
    if (!GetItemLayout(Index, content, caption)) return;
    // GetItemLayout set the font on the panel's own canvas, and ACanvas may be a different one.
    ACanvas->Font().Assign(*FOwner->ItemAppearance()->Font());
    // Has to follow the Assign, which brings the appearance font's own colour with it.
    if (col.Filled) ACanvas->Font().SetColor(col.Text);
    if (SelectorType() == stColor) {
        ACanvas->Brush().SetColor(it->Color());
        ACanvas->Pen().SetColor(clBlack);
        ACanvas->Pen().SetWidth(1);
        ACanvas->Rectangle(content);
    } else if (it->Image()->Width() > 0) {
        ACanvas->Draw(content.Left, content.Top, it->Image()->Graphic());
    } else if (Images() && it->ImageIndex() >= 0) {
        Images()->Draw(ACanvas, content.Left, content.Top, it->ImageIndex(), it->FEnabled);
    }
    if (!it->Caption().isEmpty()) {
        TSize e;
        // A clear brush keeps the text from painting over the state's background; it is set back
        // to solid for the fills that follow.
        ACanvas->Brush().SetStyle(bsClear);
        DrawMarkupText(ACanvas, it->Caption(), caption, e, Images(), true);
        ACanvas->Brush().SetStyle(bsSolid);
    }
}

// The fill also covers the margin and the unused cells of a short last row, which no item paints.
void TCustomItemSelector::Paint() {
    TCanvas* c = Canvas();
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
    for (int i = 0; i < Items()->Count(); ++i) DrawItem(i, c);
}

void TCustomItemSelector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const int i = ItemAtPos(X, Y);
    // A click beside the items is dropped here, because passing -1 on would clear the selection.
    if (i >= 0 && Items()->Item(i)->FEnabled) SetItemIndex(i);
}

void TCustomItemSelector::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    const int i = ItemAtPos(X, Y);
    if (i < 0) {
        SetItemHot(-1);
        return;
    }
    // While the mouse stays on the hot item nothing happens, so moving within it does not take its
    // hint down.
    if (i == FItemHot) return;
    TSelectorItem* it = Items()->Item(i);
    // SetItemHot ignores a disabled item and would leave the previous one hot, so the hot state is
    // cleared explicitly.
    if (!it->FEnabled) {
        SetItemHot(-1);
        return;
    }
    SetItemHot(i);
    // The new text is set before the showing hint is cancelled, so the next hint to appear belongs
    // to this item.
    SetHint(it->Hint);
    Application()->CancelHint();
}

void TCustomItemSelector::CMMouseLeave(TMessage& M) {
    TCustomControl::CMMouseLeave(M);
    SetItemHot(-1);
}

// ---------------------------------------------------------------------------
// TExCustomItemSelector
// ---------------------------------------------------------------------------

void TExCustomItemSelector::WMMouseWheel(TMessage& M) { TCustomControl::WMMouseWheel(M); }

// The items and the appearance are created before the panel because its layout reads both through
// this control.
TExCustomItemSelector::TExCustomItemSelector(TComponent* AOwner) : TScrollBox(AOwner) {
    // A scrolling control without a frame of its own: the popup draws it.
    SetBorderStyle(bsNone);
    FItems = new TSelectorItems(this);
    FItemAppearance = new TItemAppearance();
    // The appearance has no effect on the layout by itself: a new font changes the item size only
    // at the next UpdateSelectorPanel.
    FItemAppearance->OnChange = [](TObject*) {};
    FItems->OnChange = [this](TObject*) { UpdateSelectorPanel(); };
    // Created with this control as its owner, which frees it; the destructor therefore does not
    // delete it.
    FItemSelectorPanel = new TCustomItemSelector(this);
    FItemSelectorPanel->SetParent(this);
    // Raises the event again with the outer control as the sender. The handler is looked up at
    // each call, so it can be assigned or changed later.
    FItemSelectorPanel->OnItemSelect = [this](TObject*) {
        if (OnItemSelect) OnItemSelect(this);
    };
    UpdateSelectorPanel();
}

TExCustomItemSelector::~TExCustomItemSelector() {
    // Detached first, so that emptying the collection cannot start a layout in a control that is
    // being destroyed.
    FItems->OnChange = nullptr;
    delete FItems;
    delete FItemAppearance;
}

// Clears the pointers to components that are going away. The null tests on FItemSelectorPanel in
// the methods below depend on this.
void TExCustomItemSelector::Notification(TComponent* AComponent, TOperation Operation) {
    TScrollBox::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FItemSelectorPanel) FItemSelectorPanel = nullptr;
    if (FImages && AComponent == dynamic_cast<TComponent*>(FImages)) FImages = nullptr;
}

void TExCustomItemSelector::SetSelectorType(TSelectorType v) {
    if (v == FSelectorType) return;
    FSelectorType = v;
    UpdateSelectorPanel();
}

void TExCustomItemSelector::SetColumns(int v) {
    // Keeps FColumns at 1 or more; zero and negative values are ignored.
    if (v <= 0 || v == FColumns) return;
    FColumns = v;
    UpdateSelectorPanel();
}

void TExCustomItemSelector::SetColorBoxWidth(int v) {
    if (v == FColorBoxWidth) return;
    FColorBoxWidth = v;
    UpdateSelectorPanel();
}

void TExCustomItemSelector::SetColorBoxHeight(int v) {
    if (v == FColorBoxHeight) return;
    FColorBoxHeight = v;
    UpdateSelectorPanel();
}

void TExCustomItemSelector::SetImages(TImageList* v) {
    if (v == FImages) return;
    // The old list is released before the pointer changes, and the new one is asked to report its
    // destruction, so that Notification can clear FImages in time.
    if (auto* c = dynamic_cast<TComponent*>(FImages)) c->RemoveFreeNotification(this);
    FImages = v;
    if (auto* c = dynamic_cast<TComponent*>(FImages)) c->FreeNotification(this);
    UpdateSelectorPanel();
}

void TExCustomItemSelector::SetItemIndex(int v) {
    if (!FItemSelectorPanel) return;
    FItemSelectorPanel->SetItemIndex(v);
    // Reads the index back instead of using v, because the panel refuses a disabled item and keeps
    // the old selection.
    ScrollItemInView(FItemSelectorPanel->ItemIndex());
}

// Runs one of the panel's stepping methods and then scrolls to the item it ended on. The index is
// read after the call; hot chooses which of the two indexes to follow.
template <class F>
void TExCustomItemSelector::Forward(F f, bool hot) {
    if (!FItemSelectorPanel) return;
    (FItemSelectorPanel->*f)();
    ScrollItemInView(hot ? FItemSelectorPanel->ItemHot() : FItemSelectorPanel->ItemIndex());
}

void TExCustomItemSelector::SelectFirst() { Forward(&TCustomItemSelector::SelectFirst, false); }
void TExCustomItemSelector::SelectLast() { Forward(&TCustomItemSelector::SelectLast, false); }
void TExCustomItemSelector::SelectNext() { Forward(&TCustomItemSelector::SelectNext, false); }
void TExCustomItemSelector::SelectPrevious() { Forward(&TCustomItemSelector::SelectPrevious, false); }
void TExCustomItemSelector::HotNext() { Forward(&TCustomItemSelector::HotNext, true); }
void TExCustomItemSelector::HotPrevious() { Forward(&TCustomItemSelector::HotPrevious, true); }

bool TExCustomItemSelector::LookupItem(const QString& S) {
    return FItemSelectorPanel && FItemSelectorPanel->LookupItem(S);
}

// Scrolls by the smallest amount that shows the item. With position 30 the panel's Top is -30, so
// an item at 50 to 74 lies at 20 to 44 in the view; with a client height of 40 the position moves
// by 4 to 34.
void TExCustomItemSelector::ScrollItemInView(int Index) {
    if (!FItemSelectorPanel || Index < 0 || Index >= FItems->Count()) return;
    // Without a visible vertical bar there is nothing to scroll.
    if (!HasScrollBarsState() || !ScrollBarsState()->Bar(SB_VERT).Shown) return;
    TRect r;
    FItemSelectorPanel->GetItemRect(Index, r);
    // To the outer client's coordinates (the bar's margin is 0).
    r.Top += FItemSelectorPanel->Top();
    r.Bottom += FItemSelectorPanel->Top();
    const int client = ClientHeight();
    if (r.Top < 0) {
        // r.Top is negative here, so adding it scrolls back: -6 lowers the position by 6.
        SetVertPosition(VertPosition() + r.Top);
    } else if (r.Bottom > client) {
        // An item taller than the view is aligned by its top.
        const int by = r.Height() > client ? r.Top : r.Bottom - client;
        SetVertPosition(VertPosition() + by);
    }
}

int TExCustomItemSelector::GetVisibleItemCount() {
    if (!FItemSelectorPanel || FItems->Count() == 0) return 0;
    TRect first;
    // The layout gives all items one size, so the first stands for the rest.
    FItemSelectorPanel->GetItemRect(0, first);
    // An item without height fits no whole count.
    if (first.Height() <= 0) return 0;
    int h = Height();
    // Allows a fixed 20 pixels for the horizontal bar.
    if (HasScrollBarsState() && ScrollBarsState()->Bar(SB_HORZ).Shown) h -= 20;
    // The division comes first so that only whole rows count: a height of 110 with items 24 high
    // in 2 columns gives 4 rows and 8 items, where multiplying first would give 9.
    return h / first.Height() * FColumns;
}

// The order matters: the layout sets the panel's bounds, and the scroll bars are then worked out
// for that new size.
void TExCustomItemSelector::UpdateSelectorPanel() {
    if (!FItemSelectorPanel) return;
    FItemSelectorPanel->UpdateItemsPosition();
    UpdateScrollBars();
}

void TExCustomItemSelector::GetSelectorPanelSize(TSize& S) const {
    if (!FItemSelectorPanel) S = TSize(100, 50);
    else S = TSize(FItemSelectorPanel->Width(), FItemSelectorPanel->Height());
}

// Claims the arrow keys and all other keys for this control, so that dialog navigation does not
// take them first.
void TExCustomItemSelector::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS; }
