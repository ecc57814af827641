// The header's model: columns with their width rules, the column collection
// with its position array, and the header object with its height and
// fixed-area rules.
#include "treeview/LazyTrees.h"

#include "platform/core/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// ---------------------------------------------------------------------------
// TLazyTreeColumn
// ---------------------------------------------------------------------------

TLazyTreeColumn::TLazyTreeColumn(TCollection* Collection) : TCollectionItem(Collection) {
    // A column may be created with no collection or with one of another class; the checked cast
    // then leaves the width fields at their own defaults.
    if (auto* cols = dynamic_cast<TLazyTreeColumns*>(Collection)) {
        FWidth = cols->DefaultWidth;
        FLastWidth = cols->DefaultWidth;
    }
}

// Finishes the set-up that needs the column to be a member of its collection already: Count() - 1
// is its own place only because it is counted. The third column thus gets position 2, at the right
// end.
void TLazyTreeColumn::AfterConstruction() {
    TCollectionItem::AfterConstruction();
    if (TLazyTreeColumns* cols = Owner()) {
        FWidth = cols->DefaultWidth;
        FLastWidth = cols->DefaultWidth;
        FPosition = TColumnPosition(cols->Count() - 1);
        // The new column is last: its left edge follows from the others.
        cols->RecalcColumnLefts(false);
    }
    // Last, because a new column whose options follow the tree now takes over the tree's reading
    // direction and colour.
    ParentBiDiModeChanged();
    ParentColorChanged();
}

// Takes the column out of the position array and corrects the indices that the collection and the
// header remember. All of this is skipped when the whole collection is being cleared, since
// ClearColumns or the destructors deal with the shared state at once.
void TLazyTreeColumn::BeforeDestruction() {
    TLazyTreeColumns* cols = Owner();
    if (cols && !cols->FClearing) {
        TBaseLazyTree* tree = cols->Tree();
        const TColumnIndex index = Index();
        // Editing ends while the column still exists and the indices are still right.
        if (tree) tree->CancelEditNode();
        cols->RemoveIndexFromPositions(index);
        // With column 2 going, a stored 2 becomes NoColumn, a 5 becomes 4 and a 1 stays. NoColumn
        // itself is below any index and is left alone.
        auto adjust = [index](TColumnIndex& v) {
            if (v == index) v = NoColumn;
            else if (v > index) --v;
        };
        adjust(cols->FHoverIndex);
        adjust(cols->FDownIndex);
        adjust(cols->FTrackIndex);
        adjust(cols->FClickIndex);
        TLTHeader* h = cols->FHeader;
        adjust(h->FAutoSizeIndex);
        adjust(h->FSortColumn);
        // A tree with columns needs a main column, so this index falls back to 0 and not to
        // NoColumn. The dying column is still counted, so a count above 1 means that another one
        // remains.
        if (h->FMainColumn > index) --h->FMainColumn;
        else if (h->FMainColumn == index) h->FMainColumn = cols->Count() > 1 ? 0 : NoColumn;
    }
    TCollectionItem::BeforeDestruction();
}

// The cast is not checked, so the methods going through it rely on the column living in a
// TLazyTreeColumns. With no collection the result is null, which the callers test.
TLazyTreeColumns* TLazyTreeColumn::Owner() const { return static_cast<TLazyTreeColumns*>(Collection()); }

TLTHeader* TLazyTreeColumn::Header() const { return Owner() ? Owner()->Header() : nullptr; }

TBaseLazyTree* TLazyTreeColumn::Tree() const { return Owner() ? Owner()->Tree() : nullptr; }

namespace {
void RepaintTree(TBaseLazyTree* tree) {
    if (tree) tree->InvalidateTree();
}
}  // namespace

void TLazyTreeColumn::SetAlignment(TAlignment V) {
    if (V == FAlignment) return;
    FAlignment = V;
    NotifyChanged();
    RepaintTree(Tree());
}

// A direction set by hand ends the link to the tree: without coParentBidiMode a later change of
// the tree's direction is no longer copied. Setting the value the column already has leaves the
// link as it is.
void TLazyTreeColumn::SetBiDiMode(TBiDiMode V) {
    if (V == FBiDiMode) return;
    FBiDiMode = V;
    FOptions.Exclude(coParentBidiMode);
    NotifyChanged();
    RepaintTree(Tree());
}

void TLazyTreeColumn::SetCaptionAlignment(TAlignment V) {
    // The value alone is not enough for the early return: the first call must turn on
    // coUseCaptionAlignment even if the stored alignment happens to be the same.
    if (FOptions.Contains(coUseCaptionAlignment) && FCaptionAlignment == V) return;
    FCaptionAlignment = V;
    FOptions.Include(coUseCaptionAlignment);
    if (TLTHeader* h = Header()) h->Invalidate(this);
}

void TLazyTreeColumn::SetColor(TColor V) {
    if (V == FColor) return;
    FColor = V;
    // As with the direction, a colour of its own cuts the column off from the tree's colour, so
    // ParentColorChanged leaves it alone from now on.
    FOptions.Exclude(coParentColor);
    NotifyChanged();
    RepaintTree(Tree());
}

void TLazyTreeColumn::SetCheckBox(bool V) {
    if (V == FCheckBox) return;
    FCheckBox = V;
    // No design mode here: the header's image option stays as it is.
    NotifyChanged();
}

void TLazyTreeColumn::SetCheckState(TCheckState V) {
    if (V == FCheckState) return;
    FCheckState = V;
    NotifyChanged();
}

void TLazyTreeColumn::SetCheckType(TCheckType V) {
    if (V == FCheckType) return;
    FCheckType = V;
    NotifyChanged();
}

void TLazyTreeColumn::SetImageIndex(int V) {
    if (V == FImageIndex) return;
    FImageIndex = V;
    NotifyChanged();
}

void TLazyTreeColumn::SetLayout(TLTHeaderColumnLayout V) {
    if (V == FLayout) return;
    FLayout = V;
    NotifyChanged();
}

void TLazyTreeColumn::SetSpacing(int V) {
    if (V == FSpacing) return;
    FSpacing = V;
    NotifyChanged();
}

void TLazyTreeColumn::SetStyle(TLazyTreeColumnStyle V) {
    if (V == FStyle) return;
    FStyle = V;
    NotifyChanged();
}

void TLazyTreeColumn::SetMargin(int V) {
    // A negative margin asks for the default of 4.
    if (V < 0) V = 4;
    if (V == FMargin) return;
    FMargin = V;
    NotifyChanged();
}

// The maximum never falls below the minimum: with a minimum of 50, a value of 30 is stored as 50.
// Setting the current width again then brings it inside the new limits.
void TLazyTreeColumn::SetMaxWidth(int V) {
    FMaxWidth = std::max(V, FMinWidth);
    SetWidth(FWidth);
}

void TLazyTreeColumn::SetMinWidth(int V) {
    // Zero is the lowest minimum, and a value above the maximum is cut down to it, so the two
    // limits stay in order whichever is set.
    if (V < 0) V = 0;
    FMinWidth = std::min(V, FMaxWidth);
    SetWidth(FWidth);
}

void TLazyTreeColumn::SetText(const QString& V) {
    if (V == FText) return;
    FText = V;
    // FCaptionText belongs to the old text and is dropped with it.
    FCaptionText.clear();
    NotifyChanged();
}

// FLeft counts from the start of the first column without scrolling. Visible fixed columns do not
// scroll, so theirs is returned unchanged; for the others the scroll offset is taken off, so 200
// with an offset of 50 gives 150.
int TLazyTreeColumn::Left() const {
    TBaseLazyTree* tree = Tree();
    if (!tree || FOptions.ContainsAll({coVisible, coFixed})) return FLeft;
    return FLeft - tree->EffectiveOffsetX();
}

// The rectangle ignores scrolling and right-to-left shifts; a caller such as TLTHeader::Invalidate
// has to add them.
void TLazyTreeColumn::GetRect(TRect& R) const {
    TBaseLazyTree* tree = Tree();
    R = tree ? tree->HeaderRect() : TRect();
    R.Left += FLeft;
    R.Right = AddPixels(R.Left, FWidth);
}

// Brings the width inside the limits, stores it, moves the columns to the right and lets the
// auto-size column take up the difference. While the header is scaling the limits are left out, so
// that ScaleHeader and ReapplyHeaderLimits can set widths that the rules would refuse halfway.
void TLazyTreeColumn::SetWidth(int V) {
    TLTHeader* h = Header();
    TLazyTreeColumns* cols = Owner();
    TBaseLazyTree* tree = Tree();
    if (!h || !h->FStates.Contains(hsScaling)) {
        // A visible fixed column is bound by its own limits and also by the share of the client
        // width that the fixed columns may take together. The limits of the whole area are turned
        // into limits for this column by taking off the width of the other fixed ones.
        if (h && tree && FOptions.ContainsAll({coVisible, coFixed})) {
            const int C = tree->ClientWidth();
            TLTFixedAreaConstraints* F = h->FixedAreaConstraints();
            int sumMin = 0, sumMax = 0;
            for (int i = 0; i < cols->Count(); ++i) {
                TLazyTreeColumn* c = cols->Items(i);
                if (!c->FOptions.ContainsAll({coVisible, coFixed})) continue;
                sumMin = AddPixels(sumMin, c->FMinWidth);
                sumMax = AddPixels(sumMax, c->FMaxWidth);
            }
            const int others = cols->GetVisibleFixedWidth() - FWidth;
            int lowTotal = sumMin;
            // A percentage of 0 means no limit. A maximum share may push the lower bound of the
            // area below the sum of the minimum widths, and a minimum share may lift the upper
            // bound above the sum of the maximum widths.
            if (F->MaxWidthPercent() != 0) lowTotal = std::min(lowTotal, C * F->MaxWidthPercent() / 100);
            int highTotal = sumMax;
            if (F->MinWidthPercent() != 0) highTotal = std::max(highTotal, C * F->MinWidthPercent() / 100);
            const int upper = std::min(highTotal - others, FMaxWidth);
            const int lower = std::max(lowTotal - others, FMinWidth);
            V = std::min(std::max(V, lower), upper);
            // The shares have the last word, the maximum after the minimum. With a client width of
            // 1000, a maximum of 30 percent and 200 pixels in other fixed columns, a wish for 150
            // ends at 100.
            if (F->MinWidthPercent() != 0) V = std::max(V, C * F->MinWidthPercent() / 100 - others);
            if (F->MaxWidthPercent() != 0) V = std::min(V, C * F->MaxWidthPercent() / 100 - others);
        } else {
            V = std::min(std::max(V, FMinWidth), FMaxWidth);
        }
    }
    if (V == FWidth) return;
    // Remembers the width before the change, which RestoreLastWidth goes back to.
    FLastWidth = FWidth;
    if (!h || !h->FStates.Contains(hsResizing)) BonusPixel = false;
    const bool autoSized = h && h->FOptions.Contains(hoAutoResize) && Index() == h->FAutoSizeIndex;
    // With automatic resizing on, the width of the auto-size column is what the others leave over.
    // It is not set from here; the FitAutoSizeColumn call below works it out.
    if (!autoSized) {
        FWidth = V;
        if (cols) cols->RecalcColumnLefts(false);
    }
    // While loading or inside an update lock the new width is stored, but neither the auto-size
    // column nor the resize event follows.
    if (!cols || (tree && tree->IsLoading()) || cols->UpdateCount() > 0) return;
    if (h->FOptions.Contains(hoAutoResize)) cols->FitAutoSizeColumn(Index(), false);
    if (tree) tree->FireColumnResize(Index());
}

void TLazyTreeColumn::SetOptions(TLTColumnOptions V) {
    if (V == FOptions) return;
    // The steps below act on what really changed. The new set is stored first, because the parent
    // methods look at FOptions to see whether they may copy the tree's values.
    const TLTColumnOptions added = V - FOptions, removed = FOptions - V;
    FOptions = V;
    if (added.Contains(coParentBidiMode)) ParentBiDiModeChanged();
    if (added.Contains(coParentColor)) ParentColorChanged();
    // A column joining the spring distribution starts without a leftover fraction from an earlier
    // time.
    if (added.Contains(coAutoSpring)) SpringRest = 0;
    // Fixing or releasing a visible column changes the width of the fixed area, so the header's
    // percentage limits are applied again.
    if ((added + removed).Contains(coFixed) && V.Contains(coVisible))
        if (TLTHeader* h = Header()) h->ReapplyHeaderLimits();
    NotifyChanged();
    TBaseLazyTree* tree = Tree();
    if (tree && !tree->IsLoading()) {
        const bool visibleChanged = (added + removed).Contains(coVisible);
        // A repaint is needed here for a changed visibility or a newly adopted colour; visibility
        // also changes the total width and with it the scroll bar.
        if ((visibleChanged || added.Contains(coParentColor)) && tree->UpdateCount() == 0 &&
            tree->HandleAllocated()) {
            tree->InvalidateTree();
            if (visibleChanged) tree->UpdateHorizontalScrollBar(false);
        }
    }
}

void TLazyTreeColumn::SetPosition(TColumnPosition V) {
    TLazyTreeColumns* cols = Owner();
    TBaseLazyTree* tree = Tree();
    // While loading the other columns may not be there yet, so the position is just noted.
    // RebuildPositionArray later checks the noted positions together.
    if (!cols || (tree && tree->IsLoading())) {
        FPosition = V;
        return;
    }
    // A position past the end means the last place: with 4 columns, 9 becomes 3.
    if (V >= TColumnPosition(cols->Count())) V = TColumnPosition(cols->Count() - 1);
    if (V == FPosition) return;
    // MovePosition ignores places outside the array, so the array has to cover the new columns
    // first. MovePosition changes just the array; FPosition is written by RecalcColumnLefts.
    cols->SyncPositionArrayLength();
    if (tree) tree->CancelEditNode();
    cols->MovePosition(this, V);
    NotifyChanged();
    if (cols->UpdateCount() == 0 && tree && tree->HandleAllocated()) {
        if (TLTHeader* h = Header()) h->Invalidate(this);
        tree->InvalidateTree();
    }
    // The moved column takes over the fixed state of its new neighbour.
    TColumnIndex neighbour;
    // A fixed column looks at its left neighbour, a free one at its right. So a fixed column moved
    // behind a free one is released, and a free one moved in front of a fixed one becomes fixed,
    // which keeps the fixed columns together at the left. At the right end a free column has no
    // such neighbour and keeps its options.
    if (FOptions.Contains(coFixed) && FPosition > 0) neighbour = cols->ColumnFromPosition(FPosition - 1);
    else neighbour = cols->ColumnFromPosition(FPosition + 1);
    if (cols->IsValidColumn(neighbour)) {
        TLTColumnOptions o = FOptions;
        if (cols->Items(neighbour)->FOptions.Contains(coFixed)) o.Include(coFixed);
        else o.Exclude(coFixed);
        SetOptions(o);
    }
}

void TLazyTreeColumn::ParentBiDiModeChanged() {
    TBaseLazyTree* tree = Tree();
    if (!Owner() || !tree || !FOptions.Contains(coParentBidiMode)) return;
    if (tree->BiDiMode() != FBiDiMode) {
        // Written to the field directly, because SetBiDiMode would remove coParentBidiMode and end
        // the link that this method serves. ParentColorChanged does the same for the colour.
        FBiDiMode = tree->BiDiMode();
        NotifyChanged();
    }
}

void TLazyTreeColumn::ParentColorChanged() {
    TBaseLazyTree* tree = Tree();
    if (!Owner() || !tree || !FOptions.Contains(coParentColor)) return;
    if (tree->Color() != FColor) {
        FColor = tree->Color();
        NotifyChanged();
    }
}

// The resize stores the current width as the last one, so a second call swaps back: after a change
// from 100 to 150 the calls give 100, then 150.
void TLazyTreeColumn::RestoreLastWidth() {
    if (TLazyTreeColumns* cols = Owner()) cols->AnimatedResize(Index(), FLastWidth);
}

QString TLazyTreeColumn::GetDisplayName() const {
    // A caption with a character above U+00FF is replaced by the column's number, for example
    // "Column 2"; otherwise the caption itself is returned.
    for (QChar ch : FText)
        if (ch.unicode() > 0xFF) return QStringLiteral("Column %1").arg(Index());
    return FText;
}

void TLazyTreeColumn::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TLazyTreeColumn*>(Source);
    if (!src) {
        TCollectionItem::Assign(Source);
        return;
    }
    const TLTColumnOptions own = FOptions;
    // The setters below add and remove options of their own, and a fixed column would have its
    // width limited by the fixed area. Working on an empty set avoids the limits and lets these
    // side effects be thrown away.
    FOptions = {};
    SetBiDiMode(src->BiDiMode());
    SetImageIndex(src->ImageIndex());
    SetLayout(src->Layout());
    SetMargin(src->Margin());
    SetMaxWidth(src->MaxWidth());
    SetMinWidth(src->MinWidth());
    SetPosition(src->Position());
    SetSpacing(src->Spacing());
    SetStyle(src->Style());
    SetText(src->Text());
    Hint = src->Hint;
    SetWidth(src->Width());
    SetAlignment(src->Alignment());
    SetCaptionAlignment(src->CaptionAlignment());
    SetColor(src->Color());
    Tag = src->Tag;
    // The old set is put back so that SetOptions can see the true difference to the source's
    // options and carry out what follows from it.
    FOptions = own;
    SetOptions(src->Options());
    NotifyChanged();
}

// Compares the same properties that Assign copies, so a property added to one belongs in the other
// too. FLastWidth takes part in neither.
bool TLazyTreeColumn::Equals(const TLazyTreeColumn* O) const {
    return O && FBiDiMode == O->FBiDiMode && FImageIndex == O->FImageIndex && FLayout == O->FLayout &&
           FMargin == O->FMargin && FMaxWidth == O->FMaxWidth && FMinWidth == O->FMinWidth &&
           FPosition == O->FPosition && FSpacing == O->FSpacing && FStyle == O->FStyle && Text() == O->Text() &&
           Hint == O->Hint && FWidth == O->FWidth && FAlignment == O->FAlignment &&
           CaptionAlignment() == O->CaptionAlignment() && FColor == O->FColor && Tag == O->Tag &&
           FOptions == O->FOptions;
}

// ---------------------------------------------------------------------------
// TLazyTreeColumns
// ---------------------------------------------------------------------------

TLazyTreeColumns::TLazyTreeColumns(TLTHeader* AOwner)
    : TCollection(AOwner && AOwner->Treeview() ? AOwner->Treeview()->ColumnClass()
                                               : TCollection::ItemClass<TLazyTreeColumn>()),
      FHeader(AOwner) {}

TLazyTreeColumns::~TLazyTreeColumns() {
    // Tells columns destroyed from here on to leave the indices and the position array alone.
    FClearing = true;
    // The automatic column menu goes with the collection.
    if (TPopupMenu* menu = FColumnPopupMenu) {
        // The field is emptied before the menu is freed, so nothing running during the destruction
        // can reach the dying menu through it.
        FColumnPopupMenu = nullptr;
        menu->Free();
    }
}

TPersistent* TLazyTreeColumns::GetOwner() const { return FHeader; }

TBaseLazyTree* TLazyTreeColumns::Tree() const { return FHeader ? FHeader->Treeview() : nullptr; }

TLazyTreeColumn* TLazyTreeColumns::Add() { return static_cast<TLazyTreeColumn*>(TCollection::Add()); }

// Removes the columns in one go. FClearing switches off the index repair in each column's
// destruction, so the shared indices are reset here first, and the flag is taken back even when
// something throws.
void TLazyTreeColumns::ClearColumns() {
    FClearing = true;
    try {
        if (TBaseLazyTree* tree = Tree()) tree->CancelEditNode();
        FHoverIndex = FDownIndex = FTrackIndex = FClickIndex = NoColumn;
        FCheckBoxHit = false;
        // While the header is loading, these three indices may already hold values that were read
        // for the columns to come, so they are kept.
        if (!FHeader->FStates.Contains(hsLoading)) {
            FHeader->FAutoSizeIndex = NoColumn;
            FHeader->FMainColumn = NoColumn;
            FHeader->FSortColumn = NoColumn;
        }
        if (TBaseLazyTree* tree = Tree(); tree && !tree->IsLoading()) tree->FFocusedColumn = NoColumn;
        Clear();
    } catch (...) {
        FClearing = false;
        throw;
    }
    FClearing = false;
}

// Reacts to a change of one column, or of the whole collection when Item is null. The position
// array is brought to the right length before the left edges are worked out, because that
// calculation walks the array.
void TLazyTreeColumns::Update(TCollectionItem* Item) {
    if (FFreeing) return;
    TBaseLazyTree* tree = Tree();
    SyncPositionArrayLength();
    // During loading the noted positions are not yet reliable. The flag blocks RecalcColumnLefts
    // until RebuildPositionArray has run.
    if (tree && tree->IsLoading()) FNeedPositionsFix = true;
    else RecalcColumnLefts(false);
    // As soon as there are columns, one of them is the main column.
    if (Count() > 0 && FHeader->FMainColumn < 0) FHeader->FMainColumn = 0;
    if ((tree && tree->IsLoading()) || FHeader->FStates.Contains(hsLoading)) return;
    if (FHeader->FOptions.Contains(hoAutoResize)) FitAutoSizeColumn(InvalidColumn, false);
    if (Item) {
        FHeader->Invalidate(static_cast<TLazyTreeColumn*>(Item));
    } else if (tree && tree->HandleAllocated()) {
        tree->UpdateHorizontalScrollBar(false);
        FHeader->Invalidate(nullptr);
        tree->InvalidateTree();
    }
}

void TLazyTreeColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    if (FFreeing) return;
    if (Action == cnAdded) return;
    TBaseLazyTree* tree = Tree();
    // For anything but an added column the tree gives up its focused column if it is the one
    // concerned; Item still knows its index at this point.
    if (tree && !tree->IsLoading() && tree->FFocusedColumn == Item->Index()) tree->FFocusedColumn = NoColumn;
}

// The position array is the master for the order, and FPosition and FLeft of each column are
// derived from it here. Force gets past an update lock, but not past a tree being destroyed or
// positions that still await their repair.
void TLazyTreeColumns::RecalcColumnLefts(bool Force) {
    TBaseLazyTree* tree = Tree();
    if ((tree && tree->IsDestroying()) || FNeedPositionsFix || (!Force && UpdateCount() > 0)) return;
    int sum = 0;
    for (int p = 0; p < FPositionToIndex.size(); ++p) {
        const TColumnIndex i = FPositionToIndex[p];
        // The array may for a moment name a column that no longer exists; such an entry takes no
        // room.
        if (!IsValidColumn(i)) continue;
        TLazyTreeColumn* c = Items(i);
        c->FPosition = TColumnPosition(p);
        c->FLeft = sum;
        // A hidden column has a left edge but adds no width: with widths of 50, 30 (hidden) and 70
        // the edges are 0, 50 and 50.
        if (c->FOptions.Contains(coVisible)) sum = AddPixels(sum, c->FWidth);
    }
    if (tree) tree->UpdateHorizontalScrollBar(false);
}

// Turns the positions held by the columns into the array that lists column indices by position.
// Positions 2, 0, 1 give the array 1, 2, 0; positions 0, 0, 1 contain a duplicate and give 0, 1,
// 2.
void TLazyTreeColumns::RebuildPositionArray() {
    // Positions read from a description are used only when they form a
    // permutation of 0 .. count - 1; damaged data falls back to index order.
    const int n = Count();
    TIndexArray a(n, -1);
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        const TColumnPosition p = Items(i)->FPosition;
        if (p >= TColumnPosition(n) || a[int(p)] != -1) ok = false;
        else a[int(p)] = i;
    }
    if (!ok)
        for (int i = 0; i < n; ++i) a[i] = i;
    FPositionToIndex = a;
    // Must be cleared before the recalculation, which returns at once while the flag is set.
    FNeedPositionsFix = false;
    RecalcColumnLefts(true);
}

void TLazyTreeColumns::ResetPositions(bool Reversed) {
    const int n = Count();
    FPositionToIndex.resize(n);
    // Reversed puts the last column first: three columns give 2, 1, 0.
    for (int i = 0; i < n; ++i) FPositionToIndex[i] = Reversed ? n - 1 - i : i;
    RecalcColumnLefts(true);
}

void TLazyTreeColumns::SyncPositionArrayLength() {
    const int n = Count();
    const int old = FPositionToIndex.size();
    if (old == n) return;
    FPositionToIndex.resize(n);
    if (n > old) {
        // New columns are appended at the right in index order, and the order of the known ones is
        // kept: 1, 0 grows to 1, 0, 2, 3 for four columns.
        for (int p = old; p < n; ++p) FPositionToIndex[p] = p;
        return;
    }
    bool changed = true;
    while (changed) {
        changed = false;
        for (TColumnIndex& v : FPositionToIndex)
            if (v >= n) {
                --v;
                changed = true;
            }
    }
}

// Takes the column out of its old place and shifts those in between by one. In 0, 1, 2, 3 a move
// from position 0 to 2 gives 1, 2, 0, 3. The columns' own FPosition and FLeft are stale until
// RecalcColumnLefts runs.
void TLazyTreeColumns::MovePosition(TLazyTreeColumn* Column, TColumnPosition NewPosition) {
    const int Old = int(Column->FPosition), New = int(NewPosition);
    if (Old == New || Old >= FPositionToIndex.size() || New >= FPositionToIndex.size()) return;
    if (Old < New)
        for (int p = Old; p < New; ++p) FPositionToIndex[p] = FPositionToIndex[p + 1];
    else
        for (int p = Old; p > New; --p) FPositionToIndex[p] = FPositionToIndex[p - 1];
    FPositionToIndex[New] = Column->Index();
}

// Closes the gap in the order and renumbers the indices behind the removed column: taking 0 out of
// 2, 0, 1 leaves 2, 1, which becomes 1, 0.
void TLazyTreeColumns::RemoveIndexFromPositions(TColumnIndex Index) {
    const int at = FPositionToIndex.indexOf(Index);
    if (at >= 0) FPositionToIndex.remove(at);
    for (TColumnIndex& v : FPositionToIndex)
        if (v > Index) --v;
}

TColumnIndex TLazyTreeColumns::ColumnFromPosition(TColumnPosition PositionIndex) const {
    if (PositionIndex >= TColumnPosition(FPositionToIndex.size())) return NoColumn;
    return FPositionToIndex[int(PositionIndex)];
}

// Finds the visible column under a point by adding up widths in position order. A point outside
// the tree or right of the last column gives InvalidColumn.
TColumnIndex TLazyTreeColumns::ColumnFromPosition(TPoint P, bool Relative) const {
    TBaseLazyTree* tree = Tree();
    if (P.X < 0 || P.Y < 0 || (tree && P.Y > tree->Height())) return InvalidColumn;
    int start = 0;
    // Only points right of the fixed area are affected by scrolling. With a fixed column of 100,
    // further columns of 200 and an offset of 150, x = 80 hits the fixed column, while x = 120
    // counts from -150 and hits the second one, which ends at 150.
    if (Relative && tree && P.X >= GetVisibleFixedWidth()) start = -tree->EffectiveOffsetX();
    if (tree && tree->UseRightToLeftAlignment()) start += tree->RightToLeftColumnShift(true);
    for (TColumnIndex i : FPositionToIndex) {
        if (!IsValidColumn(i)) continue;
        TLazyTreeColumn* c = Items(i);
        if (!c->FOptions.Contains(coVisible)) continue;
        start = AddPixels(start, c->FWidth);
        if (P.X < start) return i;
    }
    return InvalidColumn;
}

// The same walk as in ColumnFromPosition, but it also gives the edges of the column found. When no
// column is hit, both edges are at the right end of the last visible one.
TColumnIndex TLazyTreeColumns::ColumnBoundsAt(TPoint P, int& ALeft, bool Relative, int& ARight) const {
    TBaseLazyTree* tree = Tree();
    ALeft = (Relative && tree && P.X >= GetVisibleFixedWidth()) ? -tree->EffectiveOffsetX() : 0;
    if (tree && tree->UseRightToLeftAlignment()) ALeft += tree->RightToLeftColumnShift(true);
    ARight = ALeft;
    for (TColumnIndex i : FPositionToIndex) {
        if (!IsValidColumn(i)) continue;
        TLazyTreeColumn* c = Items(i);
        if (!c->FOptions.Contains(coVisible)) continue;
        ARight = AddPixels(ALeft, c->FWidth);
        if (P.X < ARight) return i;
        ALeft = ARight;
    }
    return InvalidColumn;
}

void TLazyTreeColumns::GetColumnBounds(TColumnIndex Column, int& ALeft, int& ARight) const {
    TBaseLazyTree* tree = Tree();
    // Without a valid column the bounds are those of the whole client area, as suits a tree
    // without columns.
    if (Column < 0 || !IsValidColumn(Column)) {
        ALeft = 0;
        ARight = tree ? tree->ClientWidth() : 0;
        return;
    }
    // Left() already takes scrolling into account, so just the right-to-left shift has to be
    // added.
    ALeft = Items(Column)->Left();
    ARight = AddPixels(ALeft, Items(Column)->FWidth);
    if (tree && tree->UseRightToLeftAlignment()) {
        const int s = tree->RightToLeftColumnShift(true);
        ALeft += s;
        ARight += s;
    }
}

TColumnIndex TLazyTreeColumns::GetFirstColumn() const {
    return FPositionToIndex.isEmpty() ? InvalidColumn : FPositionToIndex.first();
}

// Goes by position, not by index, and does not skip hidden columns; GetNextVisibleColumn builds on
// it. The end of the order gives InvalidColumn.
TColumnIndex TLazyTreeColumns::GetNextColumn(TColumnIndex Column) const {
    if (!IsValidColumn(Column)) return InvalidColumn;
    const TColumnPosition p = Items(Column)->FPosition + 1;
    return p < TColumnPosition(FPositionToIndex.size()) ? FPositionToIndex[int(p)] : InvalidColumn;
}

TColumnIndex TLazyTreeColumns::GetPreviousColumn(TColumnIndex Column) const {
    if (!IsValidColumn(Column)) return InvalidColumn;
    const TColumnPosition p = Items(Column)->FPosition;
    // The upper test guards against an FPosition that lies beyond an array not yet brought to the
    // new length.
    return p > 0 && p <= TColumnPosition(FPositionToIndex.size()) ? FPositionToIndex[int(p) - 1] : InvalidColumn;
}

namespace {
bool Usable(const TLazyTreeColumn* c, bool ConsiderAllowFocus) {
    return c->Options().Contains(coVisible) && (!ConsiderAllowFocus || c->Options().Contains(coAllowFocus));
}
}  // namespace

TColumnIndex TLazyTreeColumns::GetFirstVisibleColumn(bool ConsiderAllowFocus) const {
    for (TColumnIndex i : FPositionToIndex)
        if (IsValidColumn(i) && Usable(Items(i), ConsiderAllowFocus)) return i;
    return InvalidColumn;
}

TColumnIndex TLazyTreeColumns::GetLastVisibleColumn(bool ConsiderAllowFocus) const {
    for (int p = FPositionToIndex.size() - 1; p >= 0; --p) {
        const TColumnIndex i = FPositionToIndex[p];
        if (IsValidColumn(i) && Usable(Items(i), ConsiderAllowFocus)) return i;
    }
    return InvalidColumn;
}

TColumnIndex TLazyTreeColumns::GetNextVisibleColumn(TColumnIndex Column, bool ConsiderAllowFocus) const {
    if (Column < 0) return InvalidColumn;
    // The walk ends when GetNextColumn returns InvalidColumn, which is negative.
    for (TColumnIndex c = GetNextColumn(Column); c >= 0; c = GetNextColumn(c))
        if (Usable(Items(c), ConsiderAllowFocus)) return c;
    return InvalidColumn;
}

TColumnIndex TLazyTreeColumns::GetPreviousVisibleColumn(TColumnIndex Column, bool ConsiderAllowFocus) const {
    if (Column < 0) return InvalidColumn;
    for (TColumnIndex c = GetPreviousColumn(Column); c >= 0; c = GetPreviousColumn(c))
        if (Usable(Items(c), ConsiderAllowFocus)) return c;
    return InvalidColumn;
}

// The columns come in the order they are seen, which is why the exports use this list. The
// pointers still belong to the collection.
TColumnsArray TLazyTreeColumns::GetVisibleColumns() const {
    TColumnsArray out;
    for (TColumnIndex i : FPositionToIndex)
        if (IsValidColumn(i) && Items(i)->FOptions.Contains(coVisible)) out.append(Items(i));
    return out;
}

int TLazyTreeColumns::GetVisibleFixedWidth() const {
    int sum = 0;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->FOptions.ContainsAll({coVisible, coFixed})) sum = AddPixels(sum, Items(i)->FWidth);
    return sum;
}

// Gives the average width of the visible columns that scroll: 100 and 200 give 150. With none of
// them the tree's indentation is used. The sum is kept in 64 bits because single widths may be
// very large.
int TLazyTreeColumns::GetScrollWidth() const {
    int n = 0;
    int64_t sum = 0;
    for (int i = 0; i < Count(); ++i) {
        const TLazyTreeColumn* c = Items(i);
        if (c->FOptions.Contains(coVisible) && !c->FOptions.Contains(coFixed)) {
            ++n;
            sum += c->FWidth;
        }
    }
    if (n == 0) {
        TBaseLazyTree* tree = Tree();
        return tree ? int(tree->Indent()) : 0;
    }
    return int(Round(double(sum) / n));
}

// The right edge of the last visible column in position order. It relies on the left edges being
// up to date, so it must not be read between a change of order and RecalcColumnLefts.
int TLazyTreeColumns::TotalWidth() const {
    for (int p = FPositionToIndex.size() - 1; p >= 0; --p) {
        const TColumnIndex i = FPositionToIndex[p];
        if (!IsValidColumn(i)) continue;
        const TLazyTreeColumn* c = Items(i);
        if (c->FOptions.Contains(coVisible)) return AddPixels(c->FLeft, c->FWidth);
    }
    return 0;
}

// Gives the auto-size column the width that the other visible columns leave over. The column
// passed in is not used; the header's FAutoSizeIndex decides, and an invalid one means the column
// with the highest index.
void TLazyTreeColumns::FitAutoSizeColumn(TColumnIndex, bool Force) {
    if (Count() == 0) return;
    TColumnIndex index = FHeader->FAutoSizeIndex;
    if (!IsValidColumn(index)) index = Count() - 1;
    if (index < 0) return;
    TBaseLazyTree* tree = Tree();
    // Before the window exists there is no client area to measure, so the tree's full width stands
    // in.
    int available = tree ? (tree->HandleAllocated() ? tree->ClientWidth() : tree->Width()) : 0;
    for (int i = 0; i < Count(); ++i)
        if (i != index && Items(i)->FOptions.Contains(coVisible)) available -= Items(i)->FWidth;
    TLazyTreeColumn* c = Items(index);
    int w = std::min(available, c->FMaxWidth);
    // The minimum is applied last and wins: when the others already fill the tree, the column
    // keeps its minimum and the total is wider than the client area.
    w = std::max(w, c->FMinWidth);
    if (!Force && w == c->FWidth) return;
    // Stored directly, since SetWidth would not set the auto-size column and would itself call
    // this method again.
    c->FWidth = w;
    RecalcColumnLefts(false);
    if (tree && !tree->IsLoading() && tree->UpdateCount() == 0) tree->FireColumnResize(index);
}

// The new width is set in one step, after limiting it to the column's own range; an index without
// a column is ignored.
void TLazyTreeColumns::AnimatedResize(TColumnIndex Column, int NewWidth) {
    if (!IsValidColumn(Column)) return;
    TLazyTreeColumn* c = Items(Column);
    NewWidth = std::min(std::max(NewWidth, c->FMinWidth), c->FMaxWidth);
    if (NewWidth == c->FWidth) return;
    c->SetWidth(NewWidth);
}

void TLazyTreeColumns::Assign(const TPersistent* Source) {
    TCollection::Assign(Source);
    if (const auto* src = dynamic_cast<const TLazyTreeColumns*>(Source)) {
        // The order is copied as a whole, so it does not depend on the sequence in which the
        // single columns were assigned their positions.
        FPositionToIndex = src->FPositionToIndex;
        FNeedPositionsFix = false;
        RecalcColumnLefts(true);
    }
}

bool TLazyTreeColumns::Equals(const TLazyTreeColumns* O) const {
    if (!O || O->Count() != Count() || O->FPositionToIndex != FPositionToIndex) return false;
    for (int i = 0; i < Count(); ++i)
        if (!Items(i)->Equals(O->Items(i))) return false;
    return true;
}

// ---------------------------------------------------------------------------
// TLTFixedAreaConstraints
// ---------------------------------------------------------------------------

void TLTFixedAreaConstraints::Change() {
    if (OnChange) OnChange(this);
}

namespace {
// Limited before the cast, because 300 would otherwise wrap to 44 in eight bits.
uint8_t Percent(int v) { return uint8_t(std::clamp(v, 0, 100)); }
}  // namespace

// A share of 0 means no limit. Of two limits that contradict each other the one set last wins:
// with a minimum of 40, setting the maximum to 30 lowers the minimum to 30 as well. The other
// three setters follow the same rule.
void TLTFixedAreaConstraints::SetMaxHeightPercent(int V) {
    if (Percent(V) == FMaxHeightPercent) return;
    FMaxHeightPercent = Percent(V);
    if (FMaxHeightPercent > 0 && FMinHeightPercent > FMaxHeightPercent) FMinHeightPercent = FMaxHeightPercent;
    Change();
}

void TLTFixedAreaConstraints::SetMaxWidthPercent(int V) {
    if (Percent(V) == FMaxWidthPercent) return;
    FMaxWidthPercent = Percent(V);
    if (FMaxWidthPercent > 0 && FMinWidthPercent > FMaxWidthPercent) FMinWidthPercent = FMaxWidthPercent;
    Change();
}

void TLTFixedAreaConstraints::SetMinHeightPercent(int V) {
    if (Percent(V) == FMinHeightPercent) return;
    FMinHeightPercent = Percent(V);
    // The opposite direction: a minimum above an active maximum lifts the maximum, and a maximum
    // of 0 stays 0.
    if (FMaxHeightPercent > 0 && FMaxHeightPercent < FMinHeightPercent) FMaxHeightPercent = FMinHeightPercent;
    Change();
}

void TLTFixedAreaConstraints::SetMinWidthPercent(int V) {
    if (Percent(V) == FMinWidthPercent) return;
    FMinWidthPercent = Percent(V);
    if (FMaxWidthPercent > 0 && FMaxWidthPercent < FMinWidthPercent) FMaxWidthPercent = FMinWidthPercent;
    Change();
}

void TLTFixedAreaConstraints::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TLTFixedAreaConstraints*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are copied directly and not through the setters, so the pairs cannot adjust each
    // other halfway and the owner is told just once.
    FMaxHeightPercent = src->FMaxHeightPercent;
    FMaxWidthPercent = src->FMaxWidthPercent;
    FMinHeightPercent = src->FMinHeightPercent;
    FMinWidthPercent = src->FMinWidthPercent;
    Change();
}

// ---------------------------------------------------------------------------
// TLTHeader
// ---------------------------------------------------------------------------

TLTHeader::TLTHeader(TBaseLazyTree* AOwner) : FOwner(AOwner) {
    // The columns are created before the handlers are connected, since HeaderFontChanged and
    // ConstraintsChanged both end up reading FColumns.
    FColumns = ColumnsClass();
    FFont.OnChange = [this](TGraphicsObject*) { HeaderFontChanged(); };
    FFixedAreaConstraints = std::make_unique<TLTFixedAreaConstraints>(this);
    FFixedAreaConstraints->OnChange = [this](TObject*) { ConstraintsChanged(); };
}

TLTHeader::~TLTHeader() {
    // Disconnected first, so that no font change can call into a header that is being taken apart.
    FFont.OnChange = nullptr;
    EndDragImage();
    if (FColumns) {
        // Nobody is told: the tree is going or has let go of its header.
        FColumns->FClearing = true;
        // FFreeing makes the collection's Update and Notify return at once, while FClearing keeps
        // each column from repairing indices in the header.
        FColumns->FFreeing = true;
        FColumns->Clear();
    }
}

TPersistent* TLTHeader::GetOwner() const { return FOwner; }

std::unique_ptr<TLazyTreeColumns> TLTHeader::ColumnsClass() { return std::make_unique<TLazyTreeColumns>(this); }

bool TLTHeader::AllowFocus(TColumnIndex ColumnIndex) const {
    return FColumns->IsValidColumn(ColumnIndex) && FColumns->Items(ColumnIndex)->Options().Contains(coAllowFocus);
}

void TLTHeader::SetAutoSizeIndex(TColumnIndex V) {
    if (V == FAutoSizeIndex) return;
    // Not checked against the columns, because FitAutoSizeColumn copes with an index that names
    // none.
    FAutoSizeIndex = V;
    if (FOptions.Contains(hoAutoResize)) FColumns->FitAutoSizeColumn(InvalidColumn, false);
}

void TLTHeader::SetBackground(TColor V) {
    if (V == FBackgroundColor) return;
    FBackgroundColor = V;
    Invalidate(nullptr);
}

void TLTHeader::SetDefaultHeight(int V) {
    V = std::max(V, FMinHeight);
    V = std::min(V, FMaxHeight);
    // A height that still equals the old default follows the new one, so this must be tested
    // before FDefaultHeight is overwritten. With a default of 19 and a new one of 24, a height of
    // 19 becomes 24 and a height of 30 stays.
    if (FHeight == FDefaultHeight) SetHeight(V);
    FDefaultHeight = V;
}

void TLTHeader::SetFont(const TFont& V) {
    // The Assign raises the font's change event, which leads to HeaderFontChanged and possibly to
    // a greater height.
    FFont.Assign(V);
    FParentFont = false;
}

// Brings the height inside the limits and shows the result; the return value tells whether the
// height was stored anew. Without a window the percentages have nothing to refer to, so the value
// is taken as it is and hsNeedScaling notes that the limits are still to be applied.
bool TLTHeader::ApplyHeight(int V) {
    TBaseLazyTree* tree = FOwner;
    if (!tree || !tree->HandleAllocated()) {
        FHeight = V;
        FStates.Include(hsNeedScaling);
        return true;
    }
    // The client area does not include the header, so the two heights are added to get the base of
    // the percentages. With a client height of 380 and a header of 20 the base is 400, and a
    // maximum of 10 percent allows 40.
    const int T = tree->ClientHeight() + FHeight;
    const TLTFixedAreaConstraints* F = FFixedAreaConstraints.get();
    const int hMax = T * F->MaxHeightPercent() / 100;
    const int hMin = T * F->MinHeightPercent() / 100;
    int lower = FMinHeight;
    if (F->MaxHeightPercent() > 0) lower = std::min(lower, hMax);
    int upper = FMaxHeight;
    if (F->MinHeightPercent() > 0) upper = std::max(upper, hMin);
    V = std::min(std::max(V, lower), upper);
    // As with the fixed columns, the shares go before FMinHeight and FMaxHeight, and the maximum
    // share is applied last.
    if (F->MinHeightPercent() > 0) V = std::max(V, hMin);
    if (F->MaxHeightPercent() > 0) V = std::min(V, hMax);
    if (V == FHeight) return false;
    FHeight = V;
    // During scaling the frame is left alone here; ReapplyHeaderLimits refreshes it itself right
    // after this call.
    if (!tree->IsLoading() && !FStates.Contains(hsScaling)) RefreshHeaderFrame();
    tree->InvalidateTree();
    UpdateWindow(tree);
    return true;
}

void TLTHeader::SetHeight(int V) { ApplyHeight(V); }

void TLTHeader::SetImages(TCustomImageList* V) {
    if (V == FImages) return;
    FImages = V;
    if (FOwner && !FOwner->IsLoading()) Invalidate(nullptr);
}

void TLTHeader::SetMainColumn(TColumnIndex V) {
    // While loading, the columns may still be missing, so the value is stored without being
    // limited to their number.
    if (FOwner && FOwner->IsLoading()) {
        FMainColumn = V;
        return;
    }
    if (V < 0) V = 0;
    // With no columns this gives -1, after the line above has raised negative values to 0.
    if (V > FColumns->Count() - 1) V = FColumns->Count() - 1;
    if (V == FMainColumn) return;
    FMainColumn = V;
    if (FOwner) {
        FOwner->AfterMainColumnChange();
        // Without extended focus the focus stays on the main column, so it has to move along.
        if (!FOwner->TreeOptions()->SelectionOptions().Contains(toExtendedFocus))
            FOwner->SetFocusedColumn(MainColumn());
        FOwner->InvalidateTree();
    }
}

void TLTHeader::SetMaxHeight(int V) {
    // The two height limits are kept in order as a column's width limits are, and the current
    // height is then checked again.
    FMaxHeight = std::max(V, FMinHeight);
    SetHeight(FHeight);
}

void TLTHeader::SetMinHeight(int V) {
    if (V < 0) V = 0;
    FMinHeight = std::min(V, FMaxHeight);
    SetHeight(FHeight);
}

void TLTHeader::SetOptions(TLTHeaderOptions V) {
    const TLTHeaderOptions added = V - FOptions, removed = FOptions - V;
    FOptions = V;
    TBaseLazyTree* tree = FOwner;
    // Run when automatic resizing is switched on and also when it is switched off.
    if ((added + removed).Contains(hoAutoResize) && FColumns->Count() > 0) {
        FColumns->FitAutoSizeColumn(InvalidColumn, false);
        if (tree && tree->HandleAllocated()) {
            tree->UpdateHorizontalScrollBar(false);
            if (added.Contains(hoAutoResize)) tree->InvalidateTree();
        }
    }
    if (tree && !tree->IsLoading() && tree->HandleAllocated()) {
        // The header lies outside the client area, so showing or hiding it changes the window's
        // frame and not just its picture.
        if ((added + removed).Contains(hoVisible)) RefreshHeaderFrame();
        Invalidate(nullptr);
        tree->InvalidateTree();
    }
}

void TLTHeader::SetParentFont(bool V) {
    if (V == FParentFont) return;
    FParentFont = V;
    if (V && FOwner) FFont.Assign(*FOwner->Font());
}

void TLTHeader::SetSortColumn(TColumnIndex V) {
    // While loading the index is stored unchecked and without sorting, since neither columns nor
    // nodes need be complete.
    if (FOwner && FOwner->IsLoading()) FSortColumn = V;
    else ApplySortColumn(V);
}

// The old and the new sort column are both repainted, the old one before the index changes. The
// old index is checked first because its column may be gone.
void TLTHeader::ApplySortColumn(TColumnIndex Value) {
    if (Value < NoColumn) Value = NoColumn;
    if (Value > FColumns->Count() - 1) Value = FColumns->Count() - 1;
    if (Value == FSortColumn) return;
    if (FSortColumn >= 0 && FColumns->IsValidColumn(FSortColumn)) Invalidate(FColumns->Items(FSortColumn));
    FSortColumn = Value;
    if (FSortColumn >= 0) Invalidate(FColumns->Items(FSortColumn));
    // Sorting at once needs one of the two automatic options, no update lock and the tree's own
    // consent.
    if (FOwner && (FOwner->TreeOptions()->AutoOptions().Contains(toAutoSort) ||
                   FOptions.Contains(hoHeaderClickAutoSort)) &&
        FOwner->UpdateCount() == 0 && FOwner->AutoSortActive())
        FOwner->SortTree(SortColumn(), SortDirection(), true);
}

void TLTHeader::SetSortDirection(TSortDirection V) {
    if (V == FSortDirection) return;
    FSortDirection = V;
    // The whole header is repainted here; after that the same conditions as for a new sort column
    // decide about sorting.
    Invalidate(nullptr);
    if (FOwner && (FOwner->TreeOptions()->AutoOptions().Contains(toAutoSort) ||
                   FOptions.Contains(hoHeaderClickAutoSort)) &&
        FOwner->UpdateCount() == 0 && FOwner->AutoSortActive())
        FOwner->SortTree(SortColumn(), SortDirection(), true);
}

void TLTHeader::SetStyle(TLTHeaderStyle V) {
    if (V == FStyle) return;
    FStyle = V;
    if (FOwner && !FOwner->IsLoading()) Invalidate(nullptr);
}

// The order matters: the columns come before the main and the sort column, because those indices
// are limited to the existing columns. The font comes before FParentFont, because SetFont clears
// that flag.
void TLTHeader::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TLTHeader*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    SetAutoSizeIndex(src->FAutoSizeIndex);
    SetBackground(src->FBackgroundColor);
    SetColumns(src->Columns());
    SetFont(src->FFont);
    FFixedAreaConstraints->Assign(src->FFixedAreaConstraints.get());
    SetHeight(src->FHeight);
    SetImages(src->FImages);
    SetMainColumn(src->MainColumn());
    SetOptions(src->FOptions);
    SetParentFont(src->FParentFont);
    PopupMenu = src->PopupMenu;
    SetSortColumn(src->FSortColumn);
    SetSortDirection(src->FSortDirection);
    SetStyle(src->FStyle);
    // Width, height and percentages have arrived one by one, so the limits are applied once more
    // to the complete result.
    ReapplyHeaderLimits();
}

bool TLTHeader::InHeader(TPoint P) const {
    if (!FOwner) return false;
    // The header rectangle is kept in window coordinates: move it to the
    // client's, where the header lies above y = 0.
    TRect r = FOwner->HeaderRect();
    const TRect in = FOwner->NCInsets();
    OffsetRect(r, -in.Left, -in.Top);
    return r.Contains(P);
}

bool TLTHeader::InHeaderSplitterArea(TPoint P) const {
    // The bottom edge of the header is y = 0 in client coordinates, so the strip for dragging its
    // height reaches two pixels to either side of it.
    if (!FOwner || P.Y < -2 || P.Y > 2 || !FOptions.Contains(hoVisible)) return false;
    TRect r = FOwner->HeaderRect();
    r.Bottom += 2;
    const TRect in = FOwner->NCInsets();
    OffsetRect(r, -in.Left, -in.Top);
    return r.Contains(P);
}

// Repaints one column's part of the header, or the whole header when Column is null. Nothing
// happens while the header is hidden or the tree has no window.
void TLTHeader::Invalidate(TLazyTreeColumn* Column, bool ExpandToBorder) {
    TBaseLazyTree* tree = FOwner;
    if (!FOptions.Contains(hoVisible) || !tree || !tree->HandleAllocated()) return;
    TRect R;
    const TRect header = tree->HeaderRect();
    if (Column) {
        Column->GetRect(R);
        // GetRect leaves scrolling out, so a column that scrolls is shifted here while a fixed one
        // stays in place.
        if (!Column->Options().Contains(coFixed)) OffsetRect(R, -tree->EffectiveOffsetX(), 0);
        if (tree->UseRightToLeftAlignment()) OffsetRect(R, tree->RightToLeftColumnShift(false), 0);
        // When a column's width changes, those behind it move too, so the area is extended to the
        // border they lie towards: the right one, or the left one in a right-to-left tree.
        if (ExpandToBorder) {
            if (FOptions.Contains(hoFullRepaintOnResize)) {
                R.Left = header.Left;
                R.Right = header.Right;
            } else if (tree->UseRightToLeftAlignment()) {
                R.Left = header.Left;
            } else {
                R.Right = header.Right;
            }
        }
    } else {
        R = header;
    }
    const TRect in = tree->NCInsets();
    OffsetRect(R, -in.Left, -in.Top);
    tree->InvalidateHeaderArea(R);
}

// Scales height, font and column widths by M / D; with 144 / 96 a column of 100 becomes 150.
// hsScaling makes SetWidth accept the results without applying the limits.
void TLTHeader::ScaleHeader(int M, int D) {
    const bool was = FStates.Contains(hsScaling);
    FStates.Include(hsScaling);
    SetHeight(MulDiv(FHeight, M, D));
    // A font taken over from the tree is not scaled here, as it follows the tree's font.
    if (!FParentFont) FFont.SetSize(MulDiv(FFont.Size(), M, D));
    for (int i = 0; i < FColumns->Count(); ++i) {
        TLazyTreeColumn* c = FColumns->Items(i);
        c->SetWidth(MulDiv(c->Width(), M, D));
    }
    // The flag is cleared just when this call set it, so a scaling already under way is not ended
    // too early.
    if (!was) FStates.Exclude(hsScaling);
}

void TLTHeader::RefreshHeaderFrame() {
    if (!FOwner || !FOwner->HandleAllocated()) return;
    FOwner->RecalcHeaderRect();
    // The non-client area is asked again (the window's frame changed).
    FOwner->RecalcNCArea();
}

// Applies the height limits and then the share of the fixed columns. It does nothing while
// loading, during destruction or without a window. Both state flags are cleared on the normal way
// out and on an exception, or SetWidth would go on ignoring its limits.
void TLTHeader::ReapplyHeaderLimits() {
    TBaseLazyTree* tree = FOwner;
    if (!tree || tree->IsLoading() || tree->IsDestroying() || FStates.Contains(hsLoading) ||
        !tree->HandleAllocated())
        return;
    FStates.Include(hsScaling);
    try {
        ApplyHeight(FHeight);
        RefreshHeaderFrame();
        const TLTFixedAreaConstraints* F = FFixedAreaConstraints.get();
        if (F->MinWidthPercent() != 0 || F->MaxWidthPercent() != 0) {
            for (int i = 0; i < FColumns->Count(); ++i) {
                TLazyTreeColumn* c = FColumns->Items(i);
                // The single minimum widths are restored first, so that the sum of the fixed
                // columns measured next is a valid starting point.
                if (c->Options().ContainsAll({coVisible, coFixed}) && c->FWidth < c->FMinWidth) c->FWidth = c->FMinWidth;
            }
            const int fixed = FColumns->GetVisibleFixedWidth();
            const int lMin = tree->ClientWidth() * F->MinWidthPercent() / 100;
            const int lMax = tree->ClientWidth() * F->MaxWidthPercent() / 100;
            // The missing or surplus pixels are handed to ResizeColumns for the visible fixed
            // columns. With a client width of 1000, a maximum of 30 percent and fixed columns of
            // 360 together, the difference is -60.
            if (F->MaxWidthPercent() > 0 && fixed > lMax)
                ResizeColumns(lMax - fixed, 0, FColumns->Count() - 1, {coVisible, coFixed});
            else if (F->MinWidthPercent() > 0 && fixed < lMin)
                ResizeColumns(lMin - fixed, 0, FColumns->Count() - 1, {coVisible, coFixed});
            FColumns->RecalcColumnLefts(false);
        }
    } catch (...) {
        FStates.Exclude(hsScaling);
        FStates.Exclude(hsNeedScaling);
        throw;
    }
    FStates.Exclude(hsScaling);
    FStates.Exclude(hsNeedScaling);
}

// Shares a change of the header's width among the visible columns with coAutoSpring, in equal
// parts. Pixels are whole but parts may not be, so each column keeps its fraction in SpringRest
// for the next change.
void TLTHeader::DistributeSpringWidth() {
    if (!FOptions.Contains(hoAutoSpring) || FLastWidth == 0 || !FOwner) {
        // The width is noted even when nothing is shared out, so that the first real distribution
        // starts from the current width and not from an old one.
        if (FOwner) FLastWidth = FOwner->HeaderRect().Width();
        return;
    }
    const int width = FOwner->HeaderRect().Width();
    const float D = float(width - FLastWidth);
    if (D != 0) {
        const int sign = D >= 0 ? 1 : -1;
        int N = 0;
        for (int i = 0; i < FColumns->Count(); ++i)
            if (FColumns->Items(i)->Options().ContainsAll({coAutoSpring, coVisible})) ++N;
        if (N > 0) {
            const float part = std::fabs(D) / float(N);
            float rest = std::fabs(D);
            for (int i = 0; i < FColumns->Count(); ++i) {
                TLazyTreeColumn* c = FColumns->Items(i);
                if (!c->Options().ContainsAll({coAutoSpring, coVisible})) continue;
                // A growth of 10 over four columns is 2.5 each: every column gains 2 and keeps
                // 0.5. After another growth of 10 the value is 3.0, so each gains 3 and nothing is
                // left over.
                const float r = c->SpringRest + part;
                if (r >= 1) c->SetWidth(c->FWidth + sign * int(std::trunc(r)));
                c->SpringRest = r - std::trunc(r);
                rest -= part;
                if (rest < 0) break;
            }
        }
    }
    FLastWidth = width;
}

// The two steps in this order give -1 when there are no columns: a negative index first becomes 0
// and is then cut to the count less one.
void TLTHeader::ClampMainColumn() {
    if (FMainColumn < 0) FMainColumn = 0;
    if (FMainColumn > FColumns->Count() - 1) FMainColumn = FColumns->Count() - 1;
}

void TLTHeader::HeaderFontChanged() {
    if (FOwner && FOwner->TreeOptions()->AutoOptions().Contains(toAutoChangeScale)) {
        int S = 0;
        // The widest spacing of any column is used, so that the height suits all of them.
        for (int i = 0; i < FColumns->Count(); ++i) S = std::max(S, FColumns->Items(i)->Spacing());
        // The text is measured on a bitmap of its own, which works before the tree has a window.
        TBitmap b;
        b.Canvas()->Font().Assign(FFont);
        // A column's spacing may be any int (a stream can carry the largest):
        // the sum stops at the largest int, and the height limits do the rest.
        const int64_t sum = int64_t(b.Canvas()->TextHeight(QStringLiteral("Q"))) + S + S / 2;
        const int H = int(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
        // The height is only ever raised here; a smaller font leaves it as it is.
        if (H > FHeight) SetHeight(H);
    }
    Invalidate(nullptr);
}

void TLTHeader::ImagesChanged() {
    if (FOwner && !FOwner->IsDestroying()) Invalidate(nullptr);
}

void TLTHeader::ConstraintsChanged() {
    // The percentages refer to the window's size. Until there is a window, hsNeedScaling keeps the
    // work on record.
    if (FOwner && FOwner->HandleAllocated()) ReapplyHeaderLimits();
    else FStates.Include(hsNeedScaling);
}
