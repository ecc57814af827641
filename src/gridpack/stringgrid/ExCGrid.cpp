/*
 * Keeps one settings item per column of a string grid and answers the grid's questions about a
 * cell from that item. Items are ordered by real column index, hidden columns included, so the
 * collection is kept at ColCount plus NumHiddenColumns; displayed indexes go through RealColIndex
 * first. Changes run both ways: an item's setter reaches the grid through the collection's Update,
 * and a change of the grid's columns adds, removes or moves items. NoRecursiveUpdate stops the
 * second path from setting off the first. Most cell answers start with the column, then the cell's
 * own properties, and end with the string grid's version of the method.
 */
#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGridSpin.h"
#include "platform/core/IniFiles.h"
#include "gridpack/stringgrid/ExGridOwned.h"

#include "platform/controls/Controls.h"
#include "platform/core/MathUtils.h"

#include <type_traits>
#include <typeinfo>

namespace {
constexpr unsigned kColumnGridVersionNr = 0x03010301;

// The class check makes the cast valid: an item may sit in no collection, or in one of another
// class, and both give null. Code in the items must therefore expect a null grid.
TExColumnGrid* GridOfCollection(const TCollection* c)
{
    if (c && c->InheritsFrom(TGridColumnCollection::StaticClassName()))
        return static_cast<const TGridColumnCollection*>(c)->Grid();
    return nullptr;
}

// Sets a flag for the length of a scope and always clears it again.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    // The flag is set to false, not back to its earlier value, so two scopes on the same flag must
    // not nest: the end of the inner one would clear it for the rest of the outer one.
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    // A reference, so the flag must outlive the scope.
    bool& FFlag;
};
} // namespace

// ---------------------------------------------------------------------------
// TGridColumnItem
// ---------------------------------------------------------------------------

TGridColumnItem::TGridColumnItem(TCollection* Collection)
    : TCollectionItem(Collection)
{
    TExColumnGrid* grid = GridOfCollection(Collection);
    FComboItems = new TStringList();
    FFilter = new TStringList();
    FBorderPen.SetColor(TColor(0xC0C0C0));
    FBorderPen.SetWidth(1);
    FPrintBorderPen.SetColor(clBlack);
    FPrintBorderPen.SetWidth(1);
    // An item made without a grid, such as FSaveCol, keeps the default fonts and gets no change
    // handlers, so it can be filled without touching any grid.
    if (grid) {
        FColor = grid->Color();
        FFont.Assign(*grid->Font());
        FHeaderFont.Assign(*grid->Font());
        FPrintFont.Assign(*grid->Font());
        // Only an item of a grid reports changes.
        FBorderPen.OnChange = [this](TGraphicsObject*) { CollectionUpdate(); };
        FFont.OnChange = [this](TGraphicsObject*) { CollectionUpdate(); };
        FHeaderFont.OnChange = [this](TGraphicsObject*) { CollectionUpdate(); };
        FFilter->OnChange = [this](TObject*) { Repaint(); };
    }
}

void TGridColumnItem::AfterConstruction()
{
    TCollectionItem::AfterConstruction();
    // A scratch item past the grid's columns (a column move) leaves the
    // widths alone.
    TExColumnGrid* g = Grid();
    if (g && Index() < g->AllColCount())
        SetWidth(FWidth);
}

TGridColumnItem::~TGridColumnItem()
{
    // The handler captures this item, so it is dropped before the lists go; otherwise a change
    // notice during the teardown could call Repaint on an item that is half destroyed.
    FFilter->OnChange = nullptr;
    FComboItems->Free();
    FFilter->Free();
}

TExColumnGrid* TGridColumnItem::Grid() const
{
    return Collection() ? GridOfCollection(Collection()) : nullptr;
}

// Only redraws. Setters that call CollectionUpdate instead go through the collection's Update,
// which may also change ColCount and refresh the headers.
void TGridColumnItem::Repaint()
{
    if (TExColumnGrid* g = Grid())
        g->Invalidate();
}

QString TGridColumnItem::GetDisplayName() const
{
    if (!Name.isEmpty())
        return QStringLiteral("Col %1: %2").arg(Index()).arg(Name);
    return QStringLiteral("Column %1").arg(Index());
}

// What a new item takes over from the one before it; Assign adds the
// colour, fonts, header, combo list, name and tag.
void TGridColumnItem::AssignLook(const TGridColumnItem* s)
{
    FAlignment = s->FAlignment;
    FHeaderAlignment = s->FHeaderAlignment;
    FBorderPen.Assign(s->FBorderPen);
    FBorders = s->FBorders;
    CheckFalse = s->CheckFalse;
    CheckTrue = s->CheckTrue;
    EditLength = s->EditLength;
    FEditLink = s->FEditLink;
    EditMask = s->EditMask;
    FEditor = s->FEditor;
    FFixed = s->FFixed;
    FPassword = s->FPassword;
    FPrintBorderPen.Assign(s->FPrintBorderPen);
    PrintBorders = s->PrintBorders;
    PrintColor = s->PrintColor;
    FPrintFont.Assign(s->FPrintFont);
    ReadOnly = s->ReadOnly;
    SortPrefix = s->SortPrefix;
    SortStyle = s->SortStyle;
    SortSuffix = s->SortSuffix;
    SpinMax = s->SpinMax;
    SpinMin = s->SpinMin;
    SpinStep = s->SpinStep;
    FColumnPopup = s->FColumnPopup;
    // Takes the source's live width, which is the grid's own figure while the source lies within
    // its columns. Only the field is written, so copying a look does not resize a column.
    FWidth = s->Width();
    FShowBands = s->FShowBands;
    MinSize = s->MinSize;
    MaxSize = s->MaxSize;
    AutoMinSize = s->AutoMinSize;
    AutoMaxSize = s->AutoMaxSize;
    FFilter->Assign(s->FFilter);
    FilterCaseSensitive = s->FilterCaseSensitive;
    // The home position travels with the settings. ColumnMoved replaces the moved item with a
    // copy, and ResetOrganization can find the way back only because the copy still carries this
    // number.
    DefIdx = s->DefIdx;
    FFloatFormat = s->FFloatFormat;
}

void TGridColumnItem::Assign(const TPersistent* Source)
{
    // A null source or one of another class is ignored without an error, and the item stays as it
    // was.
    if (!Source || !Source->InheritsFrom(TGridColumnItem::StaticClassName()))
        return;
    const auto* s = static_cast<const TGridColumnItem*>(Source);
    if (s == this)
        return;
    AssignLook(s);
    DropDownCount = s->DropDownCount;
    FColor = s->FColor;
    FComboItems->Assign(s->FComboItems);
    FFont.Assign(s->FFont);
    FHeader = s->FHeader;
    FHeaderFont.Assign(s->FHeaderFont);
    Name = s->Name;
    Tag = s->Tag;
}

void TGridColumnItem::AssignVisuals(const TGridColumnItem* Source)
{
    if (!Source || Source == this)
        return;
    const TGridColumnItem* s = Source;
    AssignLook(s);
    // Colour and cell font come from the grid, not from the source: a column added after a yellow
    // one starts in the grid's colour but with the yellow one's alignment, borders and editor.
    if (TExColumnGrid* g = Grid()) {
        FColor = g->Color();
        FFont.Assign(*g->Font());
    }
}

void TGridColumnItem::SetAlignment(TAlignment v)
{
    FAlignment = v;
    Repaint();
}

void TGridColumnItem::SetHeaderAlignment(TAlignment v)
{
    FHeaderAlignment = v;
    Repaint();
}

void TGridColumnItem::SetBorders(TCellBorders v)
{
    FBorders = v;
    CollectionUpdate();
}

void TGridColumnItem::SetBorderPen(const TPen& v)
{
    FBorderPen.Assign(v);
    CollectionUpdate();
}

void TGridColumnItem::SetColor(TColor v)
{
    FColor = v;
    CollectionUpdate();
}

void TGridColumnItem::SetColumnPopup(TPopupMenu* v)
{
    // The pointer is not owned. Asking the grid for a free notification lets
    // TExColumnGrid::Notification null it when the menu is destroyed; SetEditLink works the same
    // way.
    FColumnPopup = v;
    if (v)
        if (TExColumnGrid* g = Grid())
            g->FreeNotification(v);
}

void TGridColumnItem::SetComboItems(const TStrings* v)
{
    // Copies the strings. The shared combo box gets them when LoadColumnEditors next runs for this
    // column.
    FComboItems->Assign(v);
}

void TGridColumnItem::SetEditLink(TComponent* v)
{
    FEditLink = v;
    if (v)
        if (TExColumnGrid* g = Grid())
            g->FreeNotification(v);
}

void TGridColumnItem::SetEditor(TEditorType v)
{
    if (v == FEditor)
        return;
    // Only check boxes are drawn in cells that are not being edited, so a change from edComboEdit
    // to edSpinEdit needs no redraw, while one to or from edDataCheckBox does. The old value has
    // to be tested before it is overwritten.
    const bool checks = v == edDataCheckBox || FEditor == edDataCheckBox;
    FEditor = v;
    if (checks)
        Repaint();
}

void TGridColumnItem::SetFilter(const TStrings* v)
{
    // On an item of a grid the list's OnChange does the repaint.
    FFilter->Assign(v);
}

void TGridColumnItem::SetFixed(bool v)
{
    FFixed = v;
    CollectionUpdate();
}

void TGridColumnItem::SetFloatFormat(const QString& v)
{
    FFloatFormat = v;
    Repaint();
}

void TGridColumnItem::SetFont(const TFont& v)
{
    FFont.Assign(v);
    CollectionUpdate();
}

void TGridColumnItem::SetHeader(const QString& v)
{
    FHeader = v;
    TExColumnGrid* g = Grid();
    if (!g)
        return;
    // During a column move the items are briefly out of step with the cells, so Index() could name
    // another column's header cell; the cell is then left alone.
    if (g->FixedRows() > 0 && !g->FColMoving) {
        // The cell is written before the update because UpdateColumnHeaders fills an empty header
        // from row 0. The other way round, clearing a header would bring the old text straight
        // back.
        g->SetCellEx(Index(), 0, v);
        CollectionUpdate();
    }
    // Needed even after CollectionUpdate, since Update returns early inside a batch or a quiet
    // section, and a grid without fixed rows skips the branch above.
    g->RebuildColumnHeaders();
}

void TGridColumnItem::SetHeaderFont(const TFont& v)
{
    FHeaderFont.Assign(v);
    Repaint();
}

void TGridColumnItem::SetPassword(bool v)
{
    FPassword = v;
    CollectionUpdate();
}

void TGridColumnItem::SetPrintBorderPen(const TPen& v)
{
    FPrintBorderPen.Assign(v);
}

void TGridColumnItem::SetPrintFont(const TFont& v)
{
    FPrintFont.Assign(v);
}

void TGridColumnItem::SetShowBands(bool v)
{
    FShowBands = v;
    CollectionUpdate();
}

int TGridColumnItem::Width() const
{
    TExColumnGrid* g = Grid();
    if (!g)
        return 0;
    const int i = Index();
    // Within the grid's columns the grid holds the true width. FWidth answers only for an item
    // past them.
    return i < g->AllColCount() ? g->AllColWidths(i) : FWidth;
}

void TGridColumnItem::SetWidth(int v)
{
    // Stored first, so that an item with no column yet keeps the width for later.
    FWidth = v;
    TExColumnGrid* g = Grid();
    const int i = Index();
    if (g && i < g->AllColCount())
        g->SetAllColWidths(i, v);
}

// The cell accessors from here on use the item's index as the real column. Without a grid, reads
// give an empty or zero value and writes are dropped.
QString TGridColumnItem::Rows(int ARow) const
{
    TExColumnGrid* g = Grid();
    return g ? g->GetCellEx(Index(), ARow) : QString();
}

void TGridColumnItem::SetRows(int ARow, const QString& v)
{
    if (TExColumnGrid* g = Grid())
        g->SetCellEx(Index(), ARow, v);
}

int TGridColumnItem::Ints(int ARow) const
{
    TExColumnGrid* g = Grid();
    return g ? g->GetInts(Index(), ARow) : 0;
}

void TGridColumnItem::SetInts(int ARow, int v)
{
    if (TExColumnGrid* g = Grid())
        g->SetInts(Index(), ARow, v);
}

double TGridColumnItem::Floats(int ARow) const
{
    TExColumnGrid* g = Grid();
    return g ? g->GetFloats(Index(), ARow) : 0.0;
}

void TGridColumnItem::SetFloats(int ARow, double v)
{
    if (TExColumnGrid* g = Grid())
        g->SetFloats(Index(), ARow, v);
}

TDateTime TGridColumnItem::Dates(int ARow) const
{
    TExColumnGrid* g = Grid();
    return g ? g->GetDates(Index(), ARow) : TDateTime();
}

void TGridColumnItem::SetDates(int ARow, TDateTime v)
{
    if (TExColumnGrid* g = Grid())
        g->SetDates(Index(), ARow, v);
}

TDateTime TGridColumnItem::Times(int ARow) const
{
    TExColumnGrid* g = Grid();
    return g ? g->GetTimes(Index(), ARow) : TDateTime();
}

void TGridColumnItem::SetTimes(int ARow, TDateTime v)
{
    if (TExColumnGrid* g = Grid())
        g->SetTimes(Index(), ARow, v);
}

// ---------------------------------------------------------------------------
// TGridColumnCollection
// ---------------------------------------------------------------------------

TGridColumnCollection::TGridColumnCollection(TExColumnGrid* AOwner)
    : TCollection(TCollection::ItemClass<TGridColumnItem>()), FOwner(AOwner)
{
}

TPersistent* TGridColumnCollection::GetOwner() const { return FOwner; }

TGridColumnItem* TGridColumnCollection::Add()
{
    auto* item = static_cast<TGridColumnItem*>(TCollection::Add());
    // The new item is already counted, so its predecessor is at Count() - 2: with three items
    // after the add, item 2 takes its look from item 1. The very first item has nothing to copy.
    if (Count() > 1)
        item->AssignVisuals(Items(Count() - 2));
    return item;
}

TGridColumnItem* TGridColumnCollection::Insert(int Index)
{
    return static_cast<TGridColumnItem*>(TCollection::Insert(Index));
}

void TGridColumnCollection::Update(TCollectionItem* Item)
{
    TCollection::Update(Item);
    // Nothing is passed on inside a batch, while the grid itself is changing the items, or while
    // the grid is loading or being destroyed.
    if (UpdateCount() > 0 || NoRecursiveUpdate || !FOwner || FOwner->Loading() ||
        FOwner->InState(csDestroying))
        return;
    // Hidden columns have items but are not part of ColCount: six items with one hidden make five
    // displayed columns.
    const int n = Count() - FOwner->NumHiddenColumns();
    // A count that would leave no column beyond the fixed ones is not applied. SetColCount calls
    // back into UpdateColumnCountQuiet, which then finds the counts already equal, so this does
    // not loop.
    if (n != FOwner->ColCount() && n > FOwner->FixedCols())
        FOwner->SetColCount(n);
    FOwner->UpdateColumnHeaders();
    FOwner->Invalidate();
}

// Makes the present order the home order. The item count is matched first so that each column has
// an item to number.
void TGridColumnCollection::SetOrganization()
{
    if (FOwner)
        FOwner->UpdateColumnCountQuiet();
    for (int i = 0; i < Count(); ++i)
        Items(i)->DefIdx = i;
}

// Moves columns left to their DefIdx until a whole pass finds nothing to move. With DefIdx 2, 0, 1
// by position, item 1 goes to 0 (giving 0, 2, 1), then item 2 goes to 1 (giving 0, 1, 2), and the
// second pass ends it. The positions must be distinct, or two items would push each other out for
// ever; negative ones are skipped.
void TGridColumnCollection::ResetOrganization()
{
    if (!FOwner)
        return;
    bool moved = true;
    while (moved) {
        moved = false;
        for (int i = 0; i < Count(); ++i) {
            const int def = Items(i)->DefIdx;
            if (def < i && def >= 0) {
                // DefIdx and i are real indexes while MoveColumn takes displayed ones. The loop
                // also relies on the move reordering the items, as ColumnMoved does.
                FOwner->MoveColumn(FOwner->RemapColToDispl(i), FOwner->RemapColToDispl(def));
                moved = true;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// TExColumnGrid
// ---------------------------------------------------------------------------

TExColumnGrid::TExColumnGrid(TComponent* AOwner) : TExStringGrid(AOwner)
{
    FColumnCollection = CreateColumns();
    // The string grid already has its starting columns, so each gets an item here.
    UpdateColumnCountQuiet();
    FColMoving = false;
    // Belongs to no collection, so its Grid() is null. It holds the settings of the grouped column
    // between Group and UnGroup.
    FSaveCol = NewObject<TGridColumnItem>(nullptr);
    FCellGraphic = NewObject<TCellGraphic>();
}

TExColumnGrid::~TExColumnGrid()
{
    // The items reach back into the grid through Grid(), so they are freed here, while this
    // class's part of the grid still stands.
    FreeAndNil(FColumnCollection);
    FreeAndNil(FSaveCol);
    FreeAndNil(FCellGraphic);
}

TGridColumnCollection* TExColumnGrid::CreateColumns() { return NewObject<TGridColumnCollection>(this); }

// The address of a member that is only inherited has the base class's pointer type, so an override
// added here changes the type and stops the build. The typeid test is for the exact class: a
// descendant gets false.
bool TExColumnGrid::IsOwnClass() const
{
    // The string grid's writers and sums read cells past SaveCell and leave
    // out ExportNotification for the grid's own classes only.
    static_assert(std::is_same_v<decltype(&TExColumnGrid::SaveCell), decltype(&TExStringGrid::SaveCell)>,
                  "a column grid that overrides SaveCell is not one of the grid's own classes");
    static_assert(std::is_same_v<decltype(&TExColumnGrid::ExportNotification),
                                 decltype(&TExStringGrid::ExportNotification)>,
                  "a column grid that overrides ExportNotification is not one of the grid's own classes");
    static_assert(std::is_same_v<decltype(&TExColumnGrid::LoadCell), decltype(&TExStringGrid::LoadCell)>,
                  "a column grid that overrides LoadCell is not one of the grid's own classes");
    return typeid(*this) == typeid(TExColumnGrid);
}

void TExColumnGrid::SetColumns(const TGridColumnCollection* Value) { FColumnCollection->Assign(Value); }

void TExColumnGrid::SetColCount(int v)
{
    // The base goes first, because the items are matched against the new ColCount.
    TExStringGrid::SetColCount(v);
    UpdateColumnCountQuiet();
}

// Brings the items to ColCount plus hidden columns, adding and removing at the end. With four
// displayed columns, one hidden and seven items, items 6 and 5 are freed.
void TExColumnGrid::UpdateColumnCount()
{
    if (!FColumnCollection)
        return;
    while (FColumnCollection->Count() < ColCount() + NumHiddenColumns())
        FColumnCollection->Add();
    while (FColumnCollection->Count() > ColCount() + NumHiddenColumns())
        FColumnCollection->Items(FColumnCollection->Count() - 1)->Free();
}

// Matches the count with the collection's Update held off. If ColCount has gone from 3 to 5, the
// first added item makes four, and an Update at that point would set ColCount back to 4.
void TExColumnGrid::UpdateColumnCountQuiet()
{
    if (!FColumnCollection)
        return;
    // The earlier value is kept and put back, on an exception too, so this can run inside a quiet
    // section such as ColumnMoved without ending it.
    const bool was = FColumnCollection->NoRecursiveUpdate;
    FColumnCollection->NoRecursiveUpdate = true;
    try {
        UpdateColumnCount();
    } catch (...) {
        FColumnCollection->NoRecursiveUpdate = was;
        throw;
    }
    FColumnCollection->NoRecursiveUpdate = was;
}

void TExColumnGrid::UpdateColumnHeaders()
{
    if (FixedRows() <= 0 || !FColumnCollection)
        return;
    for (int i = 0; i < FColumnCollection->Count(); ++i) {
        TGridColumnItem* item = FColumnCollection->Items(i);
        // Header text that is already set wins; row 0 only fills the gaps. The field is written
        // directly, as SetHeader would write the cell again and start another update.
        if (item->FHeader.isEmpty()) {
            const QString cell = GetCellEx(i, 0);
            if (!cell.isEmpty())
                item->FHeader = cell;
        }
    }
    RebuildColumnHeaders();
}

void TExColumnGrid::RebuildColumnHeaders()
{
    if (!FColumnCollection)
        return;
    TStringList* list = ColumnHeaders();
    // One change notice for the whole list.
    list->BeginUpdate();
    try {
        list->Clear();
        for (int i = 0; i < FColumnCollection->Count(); ++i)
            list->Add(FColumnCollection->Items(i)->FHeader);
    } catch (...) {
        // BeginUpdate and EndUpdate must balance even when filling fails, or the list would stay
        // silent from then on.
        list->EndUpdate();
        throw;
    }
    list->EndUpdate();
}

// The reverse of RebuildColumnHeaders: carries the list's texts into the items, up to the shorter
// of the two. It writes the fields directly, so the list is not rebuilt while it is being read.
void TExColumnGrid::SyncColumnHeaders()
{
    if (!FColumnCollection)
        return;
    const TStringList* list = ColumnHeaders();
    for (int i = 0; i < FColumnCollection->Count() && i < list->Count(); ++i)
        FColumnCollection->Items(i)->FHeader = list->Strings(i);
}

// Case matters, and the first match wins when names repeat. An empty name finds the first unnamed
// column.
TGridColumnItem* TExColumnGrid::GetColumnByName(const QString& AValue) const
{
    for (int i = 0; i < FColumnCollection->Count(); ++i)
        if (FColumnCollection->Items(i)->Name == AValue)
            return FColumnCollection->Items(i);
    return nullptr;
}

unsigned TExColumnGrid::GetVersionNr() { return kColumnGridVersionNr; }

QString TExColumnGrid::GetVersionString() { return Version() + QStringLiteral(" Aug, 2012"); }

void TExColumnGrid::Loaded()
{
    TExStringGrid::Loaded();
    UpdateColumnCount();
    // Comes last, so that the home order is taken from the loaded columns once each has its item.
    FColumnCollection->SetOrganization();
}

// Clears the items' pointers to an edit link or popup menu that is being destroyed. One component
// may serve several columns, so the loop does not stop at the first match.
void TExColumnGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    TExStringGrid::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent || !FColumnCollection)
        return;
    for (int i = 0; i < FColumnCollection->Count(); ++i) {
        TGridColumnItem* item = FColumnCollection->Items(i);
        if (item->FEditLink == AComponent)
            item->FEditLink = nullptr;
        if (item->FColumnPopup == AComponent)
            item->FColumnPopup = nullptr;
    }
}

void TExColumnGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    TGridColumnCollection* cols = FColumnCollection;
    const int top = TopRow();
    // Both real indexes are worked out before the base moves anything.
    const int from = RealColIndex(FromIndex);
    const int to = RealColIndex(ToIndex);
    {
        TFlagScope quiet(cols->NoRecursiveUpdate);
        TExStringGrid::ColumnMoved(FromIndex, ToIndex);
        BeginUpdate();
        try {
            TFlagScope moving(FColMoving);
            if (from >= 0 && from < cols->Count() && to >= 0 && to < cols->Count() && from != to) {
                // With items A B C D and a move from 0 to 2, a copy of A is appended, A is freed
                // (B C D A'), a new item goes in at 2 and takes the copy's settings, and the copy
                // is freed: B C A D. Because the old item goes before the insert, "to" is the
                // final position without any correction.
                TGridColumnItem* scratch = cols->Add();
                scratch->Assign(cols->Items(from));
                cols->Items(from)->Free();
                cols->Insert(to)->Assign(scratch);
                scratch->Free();
            }
            // Puts back the top row noted at the start, so the move leaves the vertical scroll
            // position as it was.
            SetTopRow(top);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }
    // Raised after the quiet section and the grid's update have ended, so a handler sees the
    // finished order and its own changes are passed on. It gets real indexes, not the displayed
    // ones.
    if (OnAfterColumnMoved)
        OnAfterColumnMoved(this, from, to);
}

void TExColumnGrid::InsertCols(int ColIndex, int CCount)
{
    if (CCount <= 0 || ColIndex < 0)
        return;
    // Worked out before the base adds its columns. A position at or past the last displayed column
    // means behind all columns, hidden ones included.
    const int at = ColIndex >= ColCount() ? AllColCount() : RealColIndex(ColIndex);
    TExStringGrid::InsertCols(ColIndex, CCount);
    // The grid already has all its new columns while the items arrive one by one; an Update in
    // between would cut ColCount down to the items present.
    TFlagScope quiet(FColumnCollection->NoRecursiveUpdate);
    for (int i = 0; i < CCount; ++i)
        FColumnCollection->Insert(std::min(at, FColumnCollection->Count()));
}

void TExColumnGrid::Group(int Colindex)
{
    const int real = Colindex >= 0 && Colindex < ColCount() ? RealColIndex(Colindex) : -1;
    // Only an existing column outside the fixed ones is saved. The base call below is made in any
    // case.
    if (real >= 0 && real < FColumnCollection->Count() && Colindex >= FixedCols()) {
        // A grouped grid gives its old column back first.
        if (GroupColumn() != -1)
            UnGroup();
        // The index is worked out again, as UnGroup may have put a column back and shifted the
        // others. UnGroup must also run before this line because FSaveCol holds a single column.
        FSaveCol->Assign(FColumnCollection->Items(RealColIndex(Colindex)));
    }
    TExStringGrid::Group(Colindex);
}

void TExColumnGrid::UnGroup()
{
    // Read before the base call, which ends the grouping.
    const int col = GroupColumn();
    TExStringGrid::UnGroup();
    if (col != -1 && col < ColCount()) {
        const int real = RealColIndex(col);
        // The column that returns takes back the settings Group saved.
        if (real < FColumnCollection->Count())
            FColumnCollection->Items(real)->Assign(FSaveCol);
    }
}

void TExColumnGrid::RemoveCols(int ColIndex, int CCount)
{
    if (ColIndex < 0 || ColIndex >= ColCount() || CCount <= 0)
        return;
    const int at = RealColIndex(ColIndex);
    // Limits the count to what exists: with six columns in all, at = 4 and CCount = 5, only two
    // items go.
    const int n = std::min(CCount, AllColCount() - at);
    TExStringGrid::RemoveCols(ColIndex, CCount);
    // One collection update for all the deleted items.
    FColumnCollection->BeginUpdate();
    try {
        // The index stays at the same place because each Free lets the next item slide into it.
        for (int i = 0; i < n && at < FColumnCollection->Count(); ++i)
            FColumnCollection->Items(at)->Free();
    } catch (...) {
        FColumnCollection->EndUpdate();
        throw;
    }
    FColumnCollection->EndUpdate();
}

void TExColumnGrid::SaveColPositions()
{
    // For an ini file, Key is the file name. Other locations are left to the string grid.
    if (ColumnSize()->Location == clIniFile)
        SaveColumnPositions(ColumnSize()->Key, ColumnSize()->Section);
    else
        TExStringGrid::SaveColPositions();
}

void TExColumnGrid::LoadColPositions()
{
    if (ColumnSize()->Location == clIniFile)
        LoadColumnPositions(ColumnSize()->Key, ColumnSize()->Section);
    else
        TExStringGrid::LoadColPositions();
}

// Writes, for each present position, the home position of the column standing there: columns A B C
// shown as B C A give CP0=1, CP1=2, CP2=0.
void TExColumnGrid::SaveColumnPositions(const QString& Key, const QString& Section)
{
    TMemIniFile ini(Key);
    for (int i = 0; i < FColumnCollection->Count(); ++i)
        ini.WriteInteger(Section, QStringLiteral("CP%1").arg(i), FColumnCollection->Items(i)->DefIdx);
    // TMemIniFile works in memory, so nothing reaches the disk without this call.
    ini.UpdateFile();
}

void TExColumnGrid::LoadColumnPositions(const QString& Key, const QString& Section)
{
    TMemIniFile ini(Key);
    const int n = FColumnCollection->Count();
    // Every key present, each a position of an item, no position twice;
    // otherwise the order stays as it is.
    std::vector<int> kept;
    std::vector<bool> named(std::size_t(std::max(n, 0)), false);
    for (int j = 0; j < n; ++j) {
        // A missing key reads as -1 and so fails the test below. Nothing is moved until the whole
        // set has passed, and the check for repeats gives ResetOrganization the distinct positions
        // it needs.
        const int v = ini.ReadInteger(Section, QStringLiteral("CP%1").arg(j), -1);
        if (v < 0 || v >= n || named[std::size_t(v)])
            return;
        named[std::size_t(v)] = true;
        kept.push_back(v);
    }
    // The stored numbers index the home order, so the columns must be back in it before they are
    // used.
    ResetColumnOrder();
    // DefIdx serves for a moment as the target position. For stored 1, 2, 0 and columns A B C, B
    // gets 0, C gets 1 and A gets 2, and ResetOrganization then makes B C A.
    for (int j = 0; j < n; ++j)
        FColumnCollection->Items(kept[std::size_t(j)])->DefIdx = j;
    FColumnCollection->ResetOrganization();
    // Gives the items their home positions again, here 1, 2, 0, so that a later reset still leads
    // back to A B C.
    for (int i = 0; i < n; ++i)
        FColumnCollection->Items(i)->DefIdx = kept[std::size_t(i)];
}

void TExColumnGrid::ColWidthsChanged()
{
    TExStringGrid::ColWidthsChanged();
    if (!FColumnCollection || (ComponentState() & (csLoading | csDestroying)))
        return;
    for (int c = 0; c < ColCount(); ++c) {
        const int r = RealColIndex(c);
        // Writes the field, not SetWidth, which would send the width back to the grid that has
        // just reported it. Hidden columns are not visited and keep their stored width.
        if (r < FColumnCollection->Count())
            FColumnCollection->Items(r)->FWidth = ColWidths(c);
    }
}

void TExColumnGrid::ChangeScale(int M, int D)
{
    TExStringGrid::ChangeScale(M, D);
    if (M == D || !FColumnCollection)
        return;
    for (int i = 0; i < ColCount() && i < FColumnCollection->Count(); ++i) {
        TGridColumnItem* item = FColumnCollection->Items(i);
        // Scales by M / D: size 8 with M = 120 and D = 96 becomes 10.
        item->FFont.SetSize(MulDiv(item->FFont.Size(), M, D));
        item->FHeaderFont.SetSize(MulDiv(item->FHeaderFont.Size(), M, D));
    }
}

int TExColumnGrid::GetEditLimit()
{
    int limit = TExStringGrid::GetEditLimit();
    const int r = RealColIndex(Col());
    // Col() is a displayed index and is compared with FixedCols as such; only the item lookup uses
    // the real one.
    if (FColumnCollection && r < FColumnCollection->Count() && Col() >= FixedCols())
        limit = FColumnCollection->Items(r)->EditLength;
    return limit;
}

QString TExColumnGrid::GetEditMask(int ACol, int ARow)
{
    QString mask;
    const int r = RealColIndex(ACol);
    if (FColumnCollection && r < FColumnCollection->Count() && ACol >= FixedCols())
        mask = FColumnCollection->Items(r)->EditMask;
    const QString inherited = TExStringGrid::GetEditMask(ACol, ARow);
    // A mask from the string grid wins over the column's, which serves as the default.
    if (!inherited.isEmpty())
        mask = inherited;
    return mask;
}

// ---------------------------------------------------------------------------
// Per-column answers
// ---------------------------------------------------------------------------

TGridColumnItem* TExColumnGrid::ColumnOf(int ACol) const
{
    // ACol is a real index here. Null also covers the moments when the grid has more columns than
    // items, so callers test the result.
    if (!FColumnCollection || ACol < 0 || ACol >= FColumnCollection->Count())
        return nullptr;
    return FColumnCollection->Items(ACol);
}

bool TExColumnGrid::IsDataCell(int ACol, int ARow)
{
    return ColumnOf(ACol) && ACol >= FixedCols() && ARow >= FixedRows();
}

// A data cell that is also outside the fixed right columns and the footers. ACol is real, so the
// limit counts hidden columns: five displayed, one hidden and one fixed on the right allow 0 to 4.
bool TExColumnGrid::IsBodyCell(int ACol, int ARow)
{
    return IsDataCell(ACol, ARow) && ACol < ColCount() + NumHiddenColumns() - FixedRightCols() &&
           ARow < RowCount() - FixedFooters();
}

void TExColumnGrid::GetFloatFormat(int ACol, int, QString& Fmt)
{
    Fmt = FloatFormat;
    if (const TGridColumnItem* c = ColumnOf(ACol); c && !c->FloatFormat().isEmpty())
        Fmt = c->FloatFormat();
}

void TExColumnGrid::GetCellDefaults(int ACol, int ARow, TFont* AFont, TBrush* ABrush, TColor& AColorTo,
                                    TColor& AMirrorColor, TColor& AMirrorColorTo, TAlignment& HA, TVAlignment& VA,
                                    bool& WW, TCellGradientDirection& GD)
{
    TGridColumnItem* c = ColumnOf(ACol);
    if (!c) {
        TExStringGrid::GetCellDefaults(ACol, ARow, AFont, ABrush, AColorTo, AMirrorColor, AMirrorColorTo, HA, VA,
                                       WW, GD);
        return;
    }
    AFont->Assign(*c->Font());
    ABrush->SetColor(c->Color());
    AColorTo = clNone;
    HA = ARow < FixedRows() ? c->HeaderAlignment() : c->Alignment();
    VA = VAlignment();
    WW = WordWrap;
    GD = GradientVertical;
    // Fixed cells and banded columns give no colour of their own here.
    if (IsFixed(ACol, ARow) || (Bands()->Active() && c->ShowBands())) {
        ABrush->SetColor(clNone);
        AColorTo = clNone;
    }
}

namespace {
// Raises w to lo and lowers it to hi, each only when above 0.
void KeepWithin(int& w, int lo, int hi)
{
    if (lo > 0 && w < lo)
        w = lo;
    // The upper limit is applied last and so wins when the two conflict: w = 30 with lo = 50 and
    // hi = 40 ends at 40.
    if (hi > 0 && w > hi)
        w = hi;
}
} // namespace

void TExColumnGrid::UpdateColumnSize(int ACol, int& AWidth)
{
    // The limits come first, so the base receives a width already within them.
    if (const TGridColumnItem* c = ColumnOf(ACol))
        KeepWithin(AWidth, c->MinSize, c->MaxSize);
    TExStringGrid::UpdateColumnSize(ACol, AWidth);
}

void TExColumnGrid::UpdateAutoColumnSize(int ACol, int& AWidth)
{
    if (const TGridColumnItem* c = ColumnOf(ACol))
        KeepWithin(AWidth, c->AutoMinSize, c->AutoMaxSize);
    TExStringGrid::UpdateAutoColumnSize(ACol, AWidth);
}

bool TExColumnGrid::IsDataCheckBoxCell(int ACol, int ARow)
{
    if (!FColumnCollection || InState(csDestroying))
        return false;
    // IsBodyCell is true only when the column has an item, so the lookup after it cannot give
    // null.
    return IsBodyCell(ACol, ARow) && ColumnOf(ACol)->Editor() == edDataCheckBox;
}

TCellType TExColumnGrid::GetCellType(int ACol, int ARow)
{
    TCellType t = TExStringGrid::GetCellType(ACol, ARow);
    // Only an empty cell becomes a check box; a cell with a graphic of its own keeps its type.
    if (t == ctEmpty && IsDataCheckBoxCell(ACol, ARow))
        t = ctDataCheckBox;
    return t;
}

TCellGraphic* TExColumnGrid::GetCellGraphic(int ACol, int ARow)
{
    TCellGraphic* g = TExStringGrid::GetCellGraphic(ACol, ARow);
    if (!g && FCellGraphic && IsDataCheckBoxCell(ACol, ARow)) {
        // One object, owned by the grid, serves every check box column. It describes the latest
        // request, so callers must neither free it nor keep it.
        FCellGraphic->CellType = ctVirtCheckBox;
        FCellGraphic->CellTransparent = ControlLook()->ControlStyle() == csFlat;
        g = FCellGraphic;
    }
    return g;
}

void TExColumnGrid::GetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont)
{
    TGridColumnItem* c = ColumnOf(ACol);
    // No lower limit on the row: header cells take part too and get the header font below.
    if (c && ACol >= FixedCols() && ACol < ColCount() + NumHiddenColumns() - FixedRightCols() &&
        ARow < RowCount() - FixedFooters()) {
        // A fixed column's colour wins over bands. On a banded column that is not fixed, the brush
        // stays as the caller passed it, unless the cell has a colour.
        if (c->Fixed())
            ABrush->SetColor(FixedColor());
        else if (ARow >= FixedRows() && !(Bands()->Active() && c->ShowBands()))
            ABrush->SetColor(c->Color());
        AFont->Assign(ARow < FixedRows() ? *c->HeaderFont() : *c->Font());
        if (TCellProperties* p = PropsOf(ACol, ARow)) {
            // The cell's own colours come after the column's and replace them; clNone means the
            // cell has none.
            if (p->BrushColor() != clNone)
                ABrush->SetColor(p->BrushColor());
            if (p->FontColor != clNone)
                AFont->SetColor(p->FontColor);
        }
    }
    TExStringGrid::GetCellColor(ACol, ARow, AState, ABrush, AFont);
}

void TExColumnGrid::GetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont)
{
    TGridColumnItem* c = ColumnOf(ACol);
    if (c) {
        const bool inner = ARow >= FixedRows() && ACol >= FixedCols() &&
                           ACol < ColCount() + NumHiddenColumns() - FixedRightCols() &&
                           ARow < RowCount() - FixedFooters();
        if (inner) {
            TCellProperties* p = PropsOf(ACol, ARow);
            if (c->Fixed())
                ABrush->SetColor(FixedColor());
            else if (!(Bands()->Active() && Bands()->Print && c->ShowBands())) {
                ABrush->SetColor(c->PrintColor);
                if (p && p->BrushColor() != clNone)
                    ABrush->SetColor(p->BrushColor());
            }
            // With a custom print font the cell's font settings are laid over it one by one, where
            // 0, clNone or an empty name leaves the column's value. Without one, the print
            // settings' font is used as it is.
            if (c->PrintFontCustom) {
                AFont->Assign(*c->PrintFont());
                if (p) {
                    if (p->FontColor != clNone)
                        AFont->SetColor(p->FontColor);
                    if (p->FontStyle != 0)
                        AFont->SetStyle(p->FontStyle);
                    if (p->FontSize != 0)
                        AFont->SetSize(p->FontSize);
                    if (!p->FontName.isEmpty())
                        AFont->SetName(p->FontName);
                }
            } else {
                AFont->Assign(PrintSettings()->Font);
            }
        } else {
            AFont->Assign(PrintSettings()->FixedFont);
        }
    }
    TExStringGrid::GetCellPrintColor(ACol, ARow, AState, ABrush, AFont);
}

void TExColumnGrid::GetCellBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders)
{
    if (IsDataCell(ACol, ARow)) {
        TGridColumnItem* c = ColumnOf(ACol);
        Borders = c->Borders();
        APen->Assign(*c->BorderPen());
    }
    TExStringGrid::GetCellBorder(ACol, ARow, APen, Borders);
}

void TExColumnGrid::GetCellPrintBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders)
{
    // Without custom print borders the caller's pen and borders reach the base unchanged.
    if (IsDataCell(ACol, ARow) && ColumnOf(ACol)->PrintBorderCustom) {
        TGridColumnItem* c = ColumnOf(ACol);
        Borders = c->PrintBorders;
        APen->Assign(*c->PrintBorderPen());
    }
    TExStringGrid::GetCellPrintBorder(ACol, ARow, APen, Borders);
}

void TExColumnGrid::GetCellAlign(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign)
{
    if (const TGridColumnItem* c = ColumnOf(ACol)) {
        HAlign = ARow < FixedRows() ? c->HeaderAlignment() : c->Alignment();
        // A cell with properties overrides the column even if only its colour was set, because
        // alignment has no value that means "not set".
        if (const TCellProperties* p = PropsOf(ACol, ARow))
            HAlign = p->Alignment;
    }
    TExStringGrid::GetCellAlign(ACol, ARow, HAlign, VAlign);
}

void TExColumnGrid::GetCellFormat(int ACol, TSortStyle& AStyle, QString& aPrefix, QString& aSuffix)
{
    if (const TGridColumnItem* c = ColumnOf(ACol)) {
        AStyle = c->SortStyle;
        aPrefix = c->SortPrefix;
        aSuffix = c->SortSuffix;
    }
    TExStringGrid::GetCellFormat(ACol, AStyle, aPrefix, aSuffix);
}

void TExColumnGrid::GetCellEditor(int ACol, int ARow, TEditorType& AEditor)
{
    if (TGridColumnItem* c = ColumnOf(ACol)) {
        if (IsDataCell(ACol, ARow)) {
            AEditor = c->Editor();
            // The drop-down count and the editors are shared by all columns, so they are loaded
            // for this one before the base is asked.
            ControlLook()->DropDownCount = c->DropDownCount;
            LoadColumnEditors(c);
        }
        if (!c->FloatFormat().isEmpty())
            FloatFormat = c->FloatFormat();
    }
    TExStringGrid::GetCellEditor(ACol, ARow, AEditor);
}

void TExColumnGrid::IsFixedCell(int ACol, int ARow, bool& IsFixed)
{
    // ACol is a displayed index in this method, unlike in the colour and border methods, so it is
    // mapped before the lookup.
    const int r = RealColIndex(ACol);
    if (const TGridColumnItem* c = ColumnOf(r); c && ACol >= FixedCols() && ARow >= FixedRows())
        IsFixed = c->Fixed();
    TExStringGrid::IsFixedCell(ACol, ARow, IsFixed);
}

void TExColumnGrid::QueryCellEdit(int ACol, int ARow, bool& CanEdit)
{
    // Starts from false whatever the caller passed, so headers, fixed columns and a loading grid
    // refuse editing. The column decides next, then the cell's own read-only state.
    CanEdit = false;
    if (!Loading() && IsDataCell(ACol, ARow)) {
        const TGridColumnItem* c = ColumnOf(ACol);
        CanEdit = !(c->ReadOnly || c->Fixed());
    }
    // The cell's properties are read from its base cell, and the event is given that cell too.
    const TPoint b = BaseCell(ACol, ARow);
    if (CanEdit && PropsOf(b.X, b.Y))
        CanEdit = !GetReadOnly(b.X, b.Y);
    // The handler has the last word and can allow what the column forbids. It takes the row before
    // the column, the opposite of OnHasComboBox.
    if (OnCanEditCell)
        OnCanEditCell(this, b.Y, b.X, CanEdit);
}

void TExColumnGrid::IsPasswordCell(int ACol, int ARow, bool& IsPassword)
{
    if (const TGridColumnItem* c = ColumnOf(ACol))
        IsPassword = c->Password();
    TExStringGrid::IsPasswordCell(ACol, ARow, IsPassword);
}

bool TExColumnGrid::HasComboBox(int ACol, int ARow)
{
    bool has = false;
    if (IsDataCell(ACol, ARow)) {
        const TEditorType e = ColumnOf(ACol)->Editor();
        has = e == edComboEdit || e == edComboList;
    }
    if (OnHasComboBox)
        OnHasComboBox(this, ACol, ARow, has);
    return has;
}

void TExColumnGrid::GetCheckTrue(int ACol, int ARow, QString& Value)
{
    // The base is asked first here, so in body cells the column's text replaces its answer;
    // GetCheckFalse does the same.
    TExStringGrid::GetCheckTrue(ACol, ARow, Value);
    if (IsBodyCell(ACol, ARow))
        Value = ColumnOf(ACol)->CheckTrue;
}

void TExColumnGrid::GetCheckFalse(int ACol, int ARow, QString& Value)
{
    TExStringGrid::GetCheckFalse(ACol, ARow, Value);
    if (IsBodyCell(ACol, ARow))
        Value = ColumnOf(ACol)->CheckFalse;
}

void TExColumnGrid::CellsLoaded()
{
    TExStringGrid::CellsLoaded();
    // Loading cells may have changed the number of columns.
    UpdateColumnCountQuiet();
}

void TExColumnGrid::LoadColumnEditors(TGridColumnItem* c)
{
    // The combo box may not exist, in which case its list is skipped.
    if (EditCombo) {
        EditCombo->Items()->Assign(c->ComboItems());
        EditCombo->SetDropDownCount(c->DropDownCount);
    }
    // The spin editor takes the column's limits and step; the grid's custom
    // editor is the column's.
    if (c->Editor() == edSpinEdit || c->Editor() == edFloatSpinEdit || c->Editor() == edTimeSpinEdit ||
        c->Editor() == edDateSpinEdit) {
        TGridSpin* sp = SpinEdit();
        sp->MinValue = c->SpinMin;
        sp->MaxValue = c->SpinMax;
        sp->Increment = c->SpinStep;
    }
    // A column without a link, or with a component that is not a TEditLink, gives null here, which
    // takes away the link left by the column edited before.
    SetEditLink(dynamic_cast<TEditLink*>(c->EditLink()));
}
