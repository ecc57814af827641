/*
 * Keeps the cells of hidden rows and copies settings records. A TGridItem holds its row in one of
 * two forms, told apart by FRowCols: the grid's own record while it is 0 or more, a string list at
 * -1. HoldRow stores the record and TakeRow hands it back whole, but a call to Items in between
 * turns it into the list, after which there is no record to take. The Assign methods copy only
 * from a source of their own type and ignore others, null included.
 */
#include "gridpack/stringgrid/ExGridOwned.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// Hidden-row store
// ---------------------------------------------------------------------------

TGridItem::TGridItem(TCollection* Collection) : TCollectionItem(Collection) {}

TGridItem::~TGridItem() = default;

// Does not look at a held record, so callers must settle which form is current first; Items and
// SetItems set FRowCols to -1 before using it.
TStringList& TGridItem::List() const
{
    if (!FItems)
        FItems = std::make_unique<TStringList>();
    return *FItems;
}

TStringList* TGridItem::Items() const
{
    if (FRowCols >= 0) {
        // First use of the list: the held record becomes one text and
        // object per real column.
        const std::unique_ptr<TStringGrid::TRowData> row = std::move(FRow);
        const int cols = FRowCols;
        FRowCols = -1;
        TStringList& list = List();
        list.Clear();
        // The record may be shorter than the row. With 5 columns and 3 stored cells, three entries
        // are copied and two empty ones added, so list index and real column agree; a null record
        // gives 5 empty entries.
        const int n = row ? std::min(cols, int(row->size())) : 0;
        for (int c = 0; c < n; ++c)
            list.AddObject(row->Text(std::size_t(c)), row->Object(std::size_t(c)));
        for (int c = n; c < cols; ++c)
            list.AddObject(QString(), nullptr);
    }
    return &List();
}

void TGridItem::SetItems(const TStrings* Value)
{
    // The held record must go first: with FRowCols still 0 or more, the next Items call would
    // replace the assigned texts with the record's.
    FRow.reset();
    FRowCols = -1;
    List().Assign(Value);
}

void TGridItem::HoldRow(std::unique_ptr<TStringGrid::TRowData> Row, int Cols)
{
    // Old texts are cleared so that the item is empty once TakeRow has taken the record.
    if (FItems)
        FItems->Clear();
    // A record of 8 cells for 5 columns is cut to 5; a shorter one stays short, and Items fills it
    // up later.
    if (Row && int(Row->size()) > Cols)
        Row->resize(std::size_t(std::max(Cols, 0)));
    FRow = std::move(Row);
    // Set even for a null Row, so a row without cells still counts as held. A negative Cols
    // becomes 0, because -1 would mean the list form.
    FRowCols = std::max(Cols, 0);
}

// Also returns null when the list holds the row, and leaves that list as it is; HoldsRow tells the
// two cases apart beforehand.
std::unique_ptr<TStringGrid::TRowData> TGridItem::TakeRow()
{
    FRowCols = -1;
    return std::move(FRow);
}

void TGridItem::MoveCell(int From, int To)
{
    if (From == To || From < 0 || To < 0)
        return;
    const int hi = std::max(From, To);
    if (FRowCols >= 0) {
        // When both places lie past the stored cells, both are empty and the record need not grow.
        // With 3 cells, a move from 1 to 5 first grows it to 6, while a move from 4 to 5 leaves it
        // alone.
        if (FRow && int(FRow->size()) > std::min(From, To)) {
            if (int(FRow->size()) <= hi)
                FRow->resize(std::size_t(hi) + 1);
            FRow->MoveCell(std::size_t(From), std::size_t(To));
        }
        // The list made from the record later reaches the moved cell.
        FRowCols = std::max(FRowCols, hi + 1);
        return;
    }
    TStringList& list = List();
    // The same rule for the list form: entries are added only when at least one of the two places
    // exists.
    if (list.Count() <= std::min(From, To))
        return;
    while (list.Count() <= hi)
        list.AddObject(QString(), nullptr);
    list.Move(From, To);
}

// Looks into whichever form is current without calling Items, so asking neither converts a held
// record nor creates a list.
bool TGridItem::HoldsObjects() const
{
    if (FRowCols >= 0) {
        if (FRow)
            for (std::size_t c = 0; c < FRow->size(); ++c)
                if (FRow->Object(c))
                    return true;
        return false;
    }
    if (FItems)
        for (int c = 0; c < FItems->Count(); ++c)
            if (FItems->Objects(c))
                return true;
    return false;
}

// ---------------------------------------------------------------------------
// Settings records
// ---------------------------------------------------------------------------

THTMLSettings::THTMLSettings() : FColWidths(new TIntList(0, 0)) {}

// Assign never copies this pointer, so it cannot leave two records freeing the same list.
THTMLSettings::~THTMLSettings() { delete FColWidths; }

void THTMLSettings::Assign(const TPersistent* Source)
{
    if (const auto* s = dynamic_cast<const THTMLSettings*>(Source)) {
        AutoPreview = s->AutoPreview;
        BorderSize = s->BorderSize;
        CellSpacing = s->CellSpacing;
        CellPadding = s->CellPadding;
        ConvertSpecialChars = s->ConvertSpecialChars;
        ExportImages = s->ExportImages;
        FooterFile = s->FooterFile;
        HeaderFile = s->HeaderFile;
        NonBreakingText = s->NonBreakingText;
        PrefixTag = s->PrefixTag;
        SaveColor = s->SaveColor;
        SaveFonts = s->SaveFonts;
        SuffixTag = s->SuffixTag;
        Summary = s->Summary;
        TableStyle = s->TableStyle;
        Width = s->Width;
        XHTML = s->XHTML;
    }
}

// Grid is not copied, so the record keeps the grid it already points to.
void TDragDropSettings::Assign(const TPersistent* Source)
{
    if (const auto* s = dynamic_cast<const TDragDropSettings*>(Source)) {
        OleAcceptFiles = s->OleAcceptFiles;
        OleAcceptText = s->OleAcceptText;
        OleAcceptURLs = s->OleAcceptURLs;
        OleCopyAlways = s->OleCopyAlways;
        OleDropTarget = s->OleDropTarget;
        OleDropSource = s->OleDropSource;
        OleDropRTF = s->OleDropRTF;
        OleEntireRows = s->OleEntireRows;
        OleInsertRows = s->OleInsertRows;
        OleAppendRows = s->OleAppendRows;
        OleRemoveRows = s->OleRemoveRows;
        OleColumnDragDrop = s->OleColumnDragDrop;
        OleColumnsOnly = s->OleColumnsOnly;
        OleColumnReorder = s->OleColumnReorder;
        ShowCells = s->ShowCells;
    }
}

void TDragScrollDelays::Assign(const TPersistent* Source)
{
    if (const auto* s = dynamic_cast<const TDragScrollDelays*>(Source)) {
        InitialDelay = s->InitialDelay;
        RepeatDelay = s->RepeatDelay;
    }
}

void TDragScrollMargins::Assign(const TPersistent* Source)
{
    if (const auto* s = dynamic_cast<const TDragScrollMargins*>(Source)) {
        TopMargin = s->TopMargin;
        BottomMargin = s->BottomMargin;
        LeftMargin = s->LeftMargin;
        RightMargin = s->RightMargin;
    }
}

void TDragScrollOptions::Assign(const TPersistent* Source)
{
    if (const auto* s = dynamic_cast<const TDragScrollOptions*>(Source)) {
        // Copied into the embedded objects, so pointers obtained from Margins and Delays stay
        // valid.
        FMargins.Assign(&s->FMargins);
        FDelays.Assign(&s->FDelays);
        Active = s->Active;
    }
}

// Fires on every write, an equal colour included; the field is set first, so the handler reads the
// new value.
void TShowModified::SetColor(TColor v)
{
    FColor = v;
    if (OnChange)
        OnChange(this);
}

void TShowModified::Assign(const TPersistent* Source)
{
    if (const auto* s = dynamic_cast<const TShowModified*>(Source)) {
        FColor = s->FColor;
        Enabled = s->Enabled;
    }
}

void TBalloonSettings::SetEnable(bool v)
{
    FEnable = v;
    if (OnEnableChange)
        OnEnableChange(this);
}

void TBalloonSettings::Assign(const TPersistent* Source)
{
    if (const auto* s = dynamic_cast<const TBalloonSettings*>(Source)) {
        TextColor = s->TextColor;
        BackgroundColor = s->BackgroundColor;
        InitialDelay = s->InitialDelay;
        AutoHideDelay = s->AutoHideDelay;
        ReshowDelay = s->ReshowDelay;
        // Comes last, so an OnEnableChange handler finds the colours and delays already copied. It
        // fires even when the flag stays the same.
        SetEnable(s->Enable());
    }
}

void TSizeWhileTyping::Assign(const TPersistent* Source)
{
    if (const auto* s = dynamic_cast<const TSizeWhileTyping*>(Source)) {
        Height = s->Height;
        Width = s->Width;
    }
}

// Plain field writes without an event: nothing is regrouped or repainted from here.
void TGrouping::Assign(const TPersistent* Source)
{
    if (const auto* s = dynamic_cast<const TGrouping*>(Source)) {
        Color = s->Color;
        HeaderColor = s->HeaderColor;
        HeaderColorTo = s->HeaderColorTo;
        HeaderTextColor = s->HeaderTextColor;
        HeaderUnderline = s->HeaderUnderline;
        SummaryColor = s->SummaryColor;
        SummaryColorTo = s->SummaryColorTo;
        SummaryTextColor = s->SummaryTextColor;
        SummaryLine = s->SummaryLine;
        MergeHeader = s->MergeHeader;
        MergeSummary = s->MergeSummary;
        ShowGroupCount = s->ShowGroupCount;
        GroupCountFormat = s->GroupCountFormat;
        AutoSelectGroup = s->AutoSelectGroup;
        AutoCheckGroup = s->AutoCheckGroup;
    }
}
