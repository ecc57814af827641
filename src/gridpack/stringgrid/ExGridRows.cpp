// Hidden rows and the row operations that move whole rows. A hidden row
// leaves the grid for the hidden-row store (texts, objects and height of
// every real column); the rows below move up through the library's row
// shift, one pass for any number of rows.
#include "gridpack/stringgrid/ExGrid.h"
#include "gridpack/basegrid/CellPropertiesFree.h"

#include <algorithm>
#include <span>

// ---------------------------------------------------------------------------
// Index mapping
// ---------------------------------------------------------------------------

std::vector<int> TExStringGrid::HiddenIdx() const
{
    std::vector<int> idx;
    idx.reserve(std::size_t(FGridItems->Count()));
    for (int i = 0; i < FGridItems->Count(); ++i)
        idx.push_back(FGridItems->Item(i)->Idx);
    std::sort(idx.begin(), idx.end());
    return idx;
}

bool TExStringGrid::IsHiddenRow(int ARow) const { return HiddenRowItem(ARow) != nullptr; }

TGridItem* TExStringGrid::HiddenRowItem(int ARow) const
{
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (FGridItems->Item(i)->Idx == ARow)
            return FGridItems->Item(i);
    return nullptr;
}

bool TExStringGrid::IsHiddenRow(int ARow, TIntList*& List) const
{
    if (!List) {
        List = NewObject<TIntList>(0, 0);
        for (int i = 0; i < FGridItems->Count(); ++i)
            List->Insert(List->Count(), FGridItems->Item(i)->Idx);
    }
    return List->HasValue(ARow);
}

int TExStringGrid::RemapRowToReal(int DisplRow) const
{
    if (FGridItems->Count() == 0)
        return DisplRow;
    // The (DisplRow + 1)-th row that is not hidden.
    int r = DisplRow;
    int last = -1;
    for (int h : HiddenIdx()) {
        if (h == last)
            continue;
        last = h;
        if (h <= r)
            ++r;
        else
            break;
    }
    return r;
}

void TExStringGrid::PlaceHiddenRows(const std::function<int(int)>& ShownAbove)
{
    const int n = FGridItems->Count();
    if (n == 0)
        return;
    // The store usually keeps its items in index order: then they are
    // walked in place, else through a sorted copy.
    bool sorted = true;
    for (int i = 1; i < n && sorted; ++i)
        sorted = FGridItems->Item(i - 1)->Idx <= FGridItems->Item(i)->Idx;
    std::vector<TGridItem*> items;
    if (!sorted) {
        items.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            items.push_back(FGridItems->Item(i));
        std::stable_sort(items.begin(), items.end(), [](TGridItem* a, TGridItem* b) { return a->Idx < b->Idx; });
    }
    // The k-th hidden row (by index) has Idx - k shown rows above it.
    int last = -1;
    for (int k = 0; k < n; ++k) {
        TGridItem* item = sorted ? FGridItems->Item(k) : items[std::size_t(k)];
        const int above = std::max(ShownAbove(std::max(item->Idx - k, 0)), 0);
        last = std::max(above + k, last + 1);
        item->Idx = last;
    }
}

bool TExStringGrid::PropertiesOutsideGrid() const
{
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (FGridItems->Item(i)->HoldsObjects())
            return true;
    if (!EverHeldObjects())
        return false;
    // Rows kept past the row count, and cells past the real columns.
    const int cols = StoredColCount();
    const int total = AllColCount();
    for (int r = 0; r < StoredRowCount(); ++r)
        for (int c = r < RowCount() ? total : 0; c < cols; ++c)
            if (dynamic_cast<TCellProperties*>(Objects(c, r)))
                return true;
    return false;
}

int TExStringGrid::StoredColsOfRows(int R1, int R2) const
{
    int cols = AllColCount();
    for (int r = std::max(R1, 0); r <= R2; ++r)
        if (const TRowData* d = StoredRow(r))
            cols = std::max(cols, int(d->size()));
    return cols;
}

int TExStringGrid::StoredColsOfRow(int ARow, int Counted) const
{
    const TRowData* d = StoredRow(ARow);
    const int stored = d ? int(d->size()) : 0;
    return ARow < RowCount() ? std::max(Counted, stored) : stored;
}

int TExStringGrid::RemapRowToDispl(int RealRow) const
{
    int n = 0;
    for (int i = 0; i < FGridItems->Count(); ++i)
        n += FGridItems->Item(i)->Idx < RealRow;
    return RealRow - n;
}

// ---------------------------------------------------------------------------
// Moving rows into and out of the store
// ---------------------------------------------------------------------------

void TExStringGrid::RowToItem(int DisplRow, TGridItem* Item)
{
    // The row's record moves into the item whole; the row it leaves behind
    // is empty and goes next.
    Item->Height = RowHeights(DisplRow);
    // The item keeps the grid's real columns; the properties of cells kept
    // past the column count go with those cells.
    std::unique_ptr<TRowData> row = TakeRowData(DisplRow);
    const int cols = AllColCount();
    if (row)
        for (std::size_t c = std::size_t(cols); c < row->size(); ++c)
            if (auto* p = dynamic_cast<TCellProperties*>(row->Object(c))) {
                row->SetObject(c, nullptr);
                FreeCellPropertiesWithGraphic(p);
            }
    Item->HoldRow(std::move(row), cols);
}

void TExStringGrid::ItemToRow(TGridItem* Item, int DisplRow, bool Repaint)
{
    // The row was just opened: its cells are empty, and empty texts and
    // missing objects need no write.
    if (Item->HoldsRow()) {
        std::unique_ptr<TRowData> row = Item->TakeRow();
        // The record left this grid's store: without an object ever stored
        // it has none, and its cells are not read at all.
        if (row && EverHeldObjects()) {
            for (std::size_t c = 0; c < row->size(); ++c) {
                // The slot holds only properties: a user object comes back
                // wrapped into new properties.
                TObject* o = row->Object(c);
                if (!o)
                    continue;
                if (!dynamic_cast<TCellProperties*>(o)) {
                    auto* props = NewObject<TCellProperties>(this, int(c), DisplRow);
                    props->CellObject = reinterpret_cast<std::uintptr_t>(o);
                    row->SetObject(c, props);
                }
                // The row's properties are read again.
                FHasCellProps = true;
            }
        }
        PutRowData(DisplRow, std::move(row));
        if (Repaint)
            InvalidateRow(DisplRow);
    } else {
        TStringList* items = Item->Items();
        for (int c = 0; c < items->Count(); ++c) {
            const QString s = items->Strings(c);
            if (!s.isEmpty())
                SetGridCell(c, DisplRow, s);
            TObject* o = items->Objects(c);
            if (!o)
                continue;
            auto* props = dynamic_cast<TCellProperties*>(o);
            if (!props) {
                props = NewObject<TCellProperties>(this, c, DisplRow);
                props->CellObject = reinterpret_cast<std::uintptr_t>(o);
            }
            SetGridObject(c, DisplRow, props);
            FHasCellProps = true;
        }
        // The objects now belong to the row again.
        items->Clear();
    }
    if (RowHeights(DisplRow) != Item->Height)
        SetRowHeights(DisplRow, Item->Height);
}

void TExStringGrid::HideRows(int FromRow, int ToRow)
{
    if (ToRow < FromRow || FromRow < 0)
        return;
    const int D = RemapRowToDispl(FromRow);
    int P = 0;
    int k = 0;
    for (int i = 0; i < FGridItems->Count(); ++i) {
        const int idx = FGridItems->Item(i)->Idx;
        P += idx < FromRow;
        k += idx >= FromRow && idx <= ToRow;
    }
    const int len = ToRow - FromRow + 1;
    if (k >= len)
        return;
    const int shown = len - k;
    if (D + shown > RowCount())
        return;
    // The rows of the range hidden already, looked up once.
    std::vector<bool> already(std::size_t(len), false);
    for (int i = 0; i < FGridItems->Count(); ++i) {
        const int idx = FGridItems->Item(i)->Idx;
        if (idx >= FromRow && idx <= ToRow)
            already[std::size_t(idx - FromRow)] = true;
    }
    int d = D;
    for (int i = FromRow; i <= ToRow; ++i) {
        if (already[std::size_t(i - FromRow)])
            continue;
        auto* item = static_cast<TGridItem*>(FGridItems->Insert(P++));
        item->Idx = i;
        RowToItem(d++, item);
    }
    if (TControl* c = GetCellControls(1, D))
        c->SetVisible(false);
    DeleteRowRange(D, shown, false);
    CellControlsUpdate();
}

void TExStringGrid::HideRowsEx(int FromRow, int ToRow)
{
    if (ToRow < FromRow || FromRow < 0 || IsHiddenRow(FromRow))
        return;
    const int D = RemapRowToDispl(FromRow);
    const int n = std::min(ToRow - FromRow + 1, RowCount() - D);
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        auto* item = static_cast<TGridItem*>(FGridItems->Add());
        item->Idx = FromRow + i;
        RowToItem(D + i, item);
    }
    RemoveRowsCore(D, n, false, false);
    CellControlsUpdate();
}

void TExStringGrid::HideRowList(TIntList* RowList)
{
    if (!RowList || RowList->Count() == 0)
        return;
    // The items keep real indexes, as every other item of the store: the
    // k-th hidden row (by index, once each) has H[k] - k shown rows above
    // it, so display row r is r + k, k the count of those with fewer than
    // r + 1 shown rows above (looked up before any item of this level is
    // added).
    std::vector<int> hidden = HiddenIdx();
    hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());
    for (std::size_t k = 0; k < hidden.size(); ++k)
        hidden[k] -= int(k);
    const auto realOf = [&hidden](int r) {
        return r + int(std::upper_bound(hidden.begin(), hidden.end(), r) - hidden.begin());
    };
    std::vector<int> reals;
    reals.reserve(std::size_t(RowList->Count()));
    for (int i = 0; i < RowList->Count(); ++i)
        reals.push_back(realOf(RowList->GetInteger(i)));
    std::vector<int> rows;
    for (int i = 0; i < RowList->Count(); ++i) {
        const int r = RowList->GetInteger(i);
        auto* item = static_cast<TGridItem*>(FGridItems->Add());
        item->Idx = reals[std::size_t(i)];
        item->Level = FFilterLevel;
        RowToItem(r, item);
        rows.push_back(r);
    }
    ++FFilterLevel;
    // Compact in one pass over the store.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= RowCount(); }),
               rows.end());
    BeginUpdate();
    const int oldCount = RowCount();
    RemoveRowSet(rows);
    // The footer's row, when it stays, moved up to the last row with the
    // rest; hidden itself, it took its texts along: no row's texts are
    // copied over the new last row's.
    RowCountWritten(oldCount, RowCount(), true);
    EndUpdate();
    CellControlsUpdate();
}

void TExStringGrid::RestoreHiddenRun(std::span<TGridItem* const> Run, int DisplRow)
{
    if (Run.empty())
        return;
    const int pos = std::min(DisplRow, RowCount());
    const int oldCount = RowCount();
    ShiftRows(pos, int(Run.size()));
    // The rows shown again bring their own texts (at the end, the footer's
    // row among them): the last row's are not copied over theirs.
    RowCountWritten(oldCount, RowCount(), true);
    // From the last, each item freed as soon as its row is back: a run at
    // the store's end leaves without a search, and each item is visited
    // once.
    for (std::size_t i = Run.size(); i-- > 0;) {
        ItemToRow(Run[i], pos + int(i), false);
        Run[i]->Free();
    }
    InvalidateGridRect(TGridRect{0, pos, ColCount() - 1, pos + int(Run.size()) - 1});
}

void TExStringGrid::UnHideRows(int FromRow, int ToRow)
{
    if (!IsHiddenRow(FromRow))
        return;
    const bool marking = FShowModified->Enabled;
    FShowModified->Enabled = false;
    // The range's items by index (the store keeps the order they were
    // hidden in, usually already the index order). Rows hidden below the
    // range stay hidden: each run lands that many rows above its index
    // (the runs before it are back by then).
    std::vector<TGridItem*> items;
    items.reserve(std::size_t(FGridItems->Count()));
    int below = 0;
    bool sorted = true;
    for (int i = 0; i < FGridItems->Count(); ++i) {
        TGridItem* it = FGridItems->Item(i);
        if (it->Idx >= FromRow && it->Idx <= ToRow) {
            sorted = sorted && (items.empty() || items.back()->Idx <= it->Idx);
            items.push_back(it);
        } else {
            below += it->Idx < FromRow;
        }
    }
    if (!sorted)
        std::sort(items.begin(), items.end(), [](TGridItem* a, TGridItem* b) { return a->Idx < b->Idx; });
    // Each run of adjacent hidden rows comes back with one insertion.
    std::size_t first = 0;
    for (std::size_t i = 1; i <= items.size(); ++i) {
        if (i < items.size() && items[i]->Idx == items[i - 1]->Idx + 1)
            continue;
        const int front = items[first]->Idx;
        RestoreHiddenRun(std::span<TGridItem* const>(items).subspan(first, i - first), front - below);
        first = i;
    }
    const int d = RemapRowToDispl(FromRow);
    if (TControl* c = GetCellControls(1, d)) {
        TRect r = CellRect(1, d);
        r.Bottom -= 1;
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        c->SetVisible(true);
    }
    FShowModified->Enabled = marking;
    CellControlsUpdate();
}

void TExStringGrid::UnHideRow(int ARow)
{
    TGridItem* it = HiddenRowItem(ARow);
    if (!it)
        return;
    const bool marking = FShowModified->Enabled;
    FShowModified->Enabled = false;
    TGridItem* const run[] = {it};
    RestoreHiddenRun(run, RemapRowToDispl(ARow));
    FShowModified->Enabled = marking;
    for (int i = 0; i < FControlList->Count(); ++i)
        if (TControlItem* ci = FControlList->GetControl(i); ci->Y == ARow && ci->Control)
            ci->Control->SetVisible(true);
    CellControlsUpdate();
}

void TExStringGrid::UnHideRowsAll()
{
    while (FGridItems->Count() > 0) {
        const int from = FGridItems->Item(0)->Idx;
        int to = from;
        for (int i = 1; i < FGridItems->Count() && FGridItems->Item(i)->Idx == to + 1; ++i)
            ++to;
        const int before = FGridItems->Count();
        UnHideRows(from, to);
        if (FGridItems->Count() == before)
            break; // nothing came back: no endless loop
    }
}

void TExStringGrid::UnHideRowList()
{
    const int level = FFilterLevel - 1;
    // The level's rows, and the real indexes of the rows that stay hidden
    // (other levels', and rows hidden by no filter).
    std::vector<TGridItem*> items;
    std::vector<int> staying;
    for (int i = 0; i < FGridItems->Count(); ++i) {
        TGridItem* it = FGridItems->Item(i);
        if (level >= 0 && it->Level == level)
            items.push_back(it);
        else
            staying.push_back(it->Idx);
    }
    std::sort(staying.begin(), staying.end());
    if (Row() >= RowCount())
        FocusCell(FixedCols(), FixedRows());
    // Put back in ascending order: each lands at its real index less the
    // rows above it that stay hidden.
    std::stable_sort(items.begin(), items.end(), [](TGridItem* a, TGridItem* b) { return a->Idx < b->Idx; });
    BeginUpdate();
    const int oldCount = RowCount();
    // Open every row in one pass over the store, then fill them.
    std::vector<int> places;
    places.reserve(items.size());
    for (TGridItem* it : items) {
        const int above = int(std::lower_bound(staying.begin(), staying.end(), it->Idx) - staying.begin());
        const int at = std::clamp(it->Idx - above, 0, oldCount + int(places.size()));
        places.push_back(places.empty() ? at : std::max(at, places.back() + 1));
    }
    InsertRowSet(places);
    for (std::size_t j = 0; j < items.size(); ++j)
        ItemToRow(items[j], places[j]);
    // The rows shown again bring their own texts, as above.
    RowCountWritten(oldCount, RowCount(), true);
    EndUpdate();
    for (TGridItem* it : items)
        it->Free();
    if (FFilterLevel < 2) {
        // With the last level gone, the items left of any filter level
        // belong to no row any more; rows hidden by no filter stay hidden.
        for (int i = FGridItems->Count() - 1; i >= 0; --i) {
            TGridItem* it = FGridItems->Item(i);
            if (it->Level < 0)
                continue;
            TStringList* l = it->Items();
            for (int c = 0; c < l->Count(); ++c)
                FreeCellPropertiesWithGraphic(dynamic_cast<TCellProperties*>(l->Objects(c)));
            it->Free();
        }
    }
    CellControlsUpdate();
}

// ---------------------------------------------------------------------------
// Row operations
// ---------------------------------------------------------------------------

void TExStringGrid::DeleteRowRange(int Row, int Count, bool ShiftHidden)
{
    if (Row >= RowCount() || Row < 0 || Count <= 0)
        return;
    Count = std::min(Count, RowCount() - Row);
    if (ShiftHidden) {
        for (int i = FControlList->Count() - 1; i >= 0; --i) {
            TControlItem* ci = FControlList->GetControl(i);
            const int d = RemapRowToDispl(ci->Y);
            if (d >= Row && d < Row + Count) {
                if (ci->Control)
                    ci->Control->SetVisible(false);
                FControlList->RemoveControl(i);
                --FNumCellControls;
            }
        }
    }
    const int footers = FFixedFooters;
    FFixedFooters = 0;
    const bool disjunct = FMouseActions->DisjunctRowSelect();
    FMouseActions->SetDisjunctRowSelectDirect(false);
    BeginUpdate();
    const int top = TopRow();
    const int cur = this->Row();
    if (ShiftHidden)
        PlaceHiddenRows([Row, Count](int above) { return above - std::clamp(above - Row, 0, Count); });
    const int oldCount = RowCount();
    ShiftRows(Row + Count, -Count);
    // The rows below, the footer's row among them, moved up; rows hidden
    // (ShiftHidden off) take their texts along, as in RemoveRowsCore.
    RowCountWritten(oldCount, RowCount(), !ShiftHidden || Row + Count < oldCount);
    if (disjunct && !FMouseActions->RowSelectPersistent) {
        for (int i = 0; i < Count && Row < int(FRowSelect.size()); ++i)
            FRowSelect.erase(FRowSelect.begin() + Row);
    }
    const int lastData = RowCount() - footers - 1;
    if (cur <= lastData && cur >= FixedRows()) {
        // The row shift kept the current row's index; the top row comes
        // back as far as it stays in reach.
        TBaseGrid::SetTopRow(std::clamp(top, TBaseGrid::FixedRows(), RowCount() - 1));
        KeepTopLeftInReach();
    } else if (lastData >= FixedRows()) {
        MoveColRow(std::clamp(Col(), 0, ColCount() - 1), lastData, true, true);
    } else {
        HideSelection();
    }
    FSelHidden = false;
    EndUpdate();
    CellsChanged(TRect{0, Row, ColCount() - 1, Row + Count});
    if (TopRow() >= RowCount() - 1 && RowCount() - 1 >= TBaseGrid::FixedRows())
        TBaseGrid::SetTopRow(RowCount() - 1);
    FMouseActions->SetDisjunctRowSelectDirect(disjunct);
    if (FNumCellControls > 0)
        CellControlsUpdate();
    FFixedFooters = footers;
}

void TExStringGrid::RemoveRowsCore(int RowIndex, int RCount, bool ShiftHidden, bool FreeProps)
{
    if (RowIndex < 0 || RCount <= 0 || RowIndex >= RowCount())
        return;
    RCount = std::min(RCount, RowCount() - RowIndex);
    if (FreeProps)
        FreeCellPropertiesRange(0, RowIndex, StoredColsOfRows(RowIndex, RowIndex + RCount - 1) - 1,
                                RowIndex + RCount - 1);
    const int cur = Row();
    const int top = TopRow();
    BeginUpdate();
    if (FMouseActions->DisjunctRowSelect()) {
        for (int i = 0; i < RCount && RowIndex < int(FRowSelect.size()); ++i)
            FRowSelect.erase(FRowSelect.begin() + RowIndex);
    }
    const int oldCount = RowCount();
    ShiftRows(RowIndex + RCount, -RCount);
    // The rows below, the footer's row among them, moved up; hidden rows
    // (ShiftHidden off) take their texts along, the footer's row's too, and
    // no row's texts are copied over the new last row's.
    RowCountWritten(oldCount, RowCount(), !ShiftHidden || RowIndex + RCount < oldCount);
    FMaxRowCount -= RCount;
    if (cur < RowCount()) {
        // The top row comes back as far as it stays in reach: once the rows
        // left fit, none stays above it out of view with no bar to show it.
        TBaseGrid::SetTopRow(std::clamp(top, TBaseGrid::FixedRows(), RowCount() - 1));
        KeepTopLeftInReach();
    } else if (RowCount() > FixedRows()) {
        MoveColRow(std::clamp(Col(), 0, ColCount() - 1), FixedRows(), true, false);
        TBaseGrid::SetTopRow(FixedRows());
    }
    EndUpdate();
    if (ShiftHidden)
        PlaceHiddenRows(
            [RowIndex, RCount](int above) { return above - std::clamp(above - RowIndex, 0, RCount); });
    CellsChanged(TRect{0, RowIndex, ColCount() - 1, RowIndex + RCount});
}

void TExStringGrid::RemoveRowsEx(int RowIndex, int RCount) { RemoveRowsCore(RowIndex, RCount, true, true); }

void TExStringGrid::InsertRowRange(int Row, int Count, bool UpdateCellControls)
{
    if (Count <= 0 || Row < 0)
        return;
    Row = std::min(Row, RowCount());
    if (FSelHidden || this->Col() >= ColCount() || this->Row() >= RowCount())
        UnHideSelection();
    const int realRow = RealRowIndex(Row);
    const int oldCount = RowCount();
    ShiftRows(Row, Count);
    // Rows opened above the last row moved the footer's row down with it.
    RowCountWritten(oldCount, RowCount(), Row < oldCount);
    // The new rows open just above display row Row: hidden rows below them
    // move down with the rows around them, those directly above stay.
    PlaceHiddenRows([Row, Count](int above) { return above > Row ? above + Count : above; });
    if (FShowModified->Enabled && FModifiedRows->Count() > Row)
        for (int i = 0; i < Count; ++i)
            FModifiedRows->Insert(Row, 0);
    if (FUseEnabledRows && FEnabledRows->Count() > Row)
        for (int i = 0; i < Count; ++i)
            FEnabledRows->Insert(Row, 0);
    if (UpdateCellControls && FControlList->Count() > 0) {
        for (int i = 0; i < FControlList->Count(); ++i)
            if (TControlItem* ci = FControlList->GetControl(i); ci->Y >= realRow)
                ci->Y += Count;
        CellControlsUpdate();
    }
    if (!(ComponentState() & csDestroying))
        CellsChanged(TRect{0, Row, ColCount() - 1, Row + Count});
}

// ---------------------------------------------------------------------------
// Change reports and cell controls
// ---------------------------------------------------------------------------

void TExStringGrid::CellsChanged(const TRect& R)
{
    if (OnCellsChanged)
        OnCellsChanged(this, R);
    for (TGridChangeNotifier* n : FNotifierList)
        n->CellsChanged(R);
    CalcFooter(-1);
}

void TExStringGrid::RegisterNotifier(TGridChangeNotifier* Item)
{
    if (Item && std::find(FNotifierList.begin(), FNotifierList.end(), Item) == FNotifierList.end()) {
        FNotifierList.push_back(Item);
        // Told when it is freed, so the list never keeps a dangling entry.
        Item->FreeNotification(this);
    }
}

void TExStringGrid::UnRegisterNotifier(TGridChangeNotifier* Item)
{
    auto it = std::find(FNotifierList.begin(), FNotifierList.end(), Item);
    if (it != FNotifierList.end())
        FNotifierList.erase(it);
}

void TExStringGrid::CellControlsUpdate()
{
    // Nothing is placed before the window exists.
    if (!HandleAllocated())
        return;
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* ci = FControlList->GetControl(i);
        if (!ci->Control)
            continue;
        if (IsHiddenRow(ci->Y)) {
            ci->Control->SetVisible(false);
            continue;
        }
        const int c = RemapColToDispl(ci->X);
        const int r = RemapRowToDispl(ci->Y);
        const TRect rc = TCustomGrid::CellRect(c, r);
        if (rc.IsEmpty() || IsHiddenColumn(ci->X)) {
            ci->Control->SetVisible(false);
            continue;
        }
        ci->Control->SetBounds(rc.Left - 1, rc.Top - 1, rc.Width() + 1, rc.Height() + 1);
        ci->Control->SetVisible(true);
    }
}
