/*
 * Carries the string grid through its life, from construction, window creation and loading to
 * copying and teardown, and handles its dimensions, hidden columns, current cell and per-cell
 * properties. Two column numberings run through the code: real columns count the hidden ones too,
 * while the base grid knows only the columns shown. FVisibleCol, FNumHidden and FAllColWidths link
 * the two and must change together. Width and count changes call back into this class, so flags
 * such as ColchgFlg, ColSized and FShiftingHidden mark changes the grid makes itself. Construction
 * comes first, then CreateWnd for each window and Loaded after streaming; BeforeDestruction must
 * run while the child windows still exist, and the destructor then frees the helper objects.
 */
#include "gridpack/stringgrid/ExGrid.h"
#include "gridpack/basegrid/CellPropertiesFree.h"
#include "platform/core/Streams.h"

#include "gridpack/basegrid/ExGridWindows.h"
#include "gridpack/basegrid/PictureContainer.h"
#include "gridpack/basegrid/RorIdad.h"
#include "gridpack/basegrid/SgHTMLE.h"
#include "gridpack/stringgrid/ExInplaceEdit.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/core/MathUtils.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Messages.h"
#include "platform/controls/Timers.h"
#include "platform/core/Format.h"
#include "platform/core/IntConv.h"
#include "platform/core/StrUtils.h"

#include <algorithm>

namespace {
// The grid's version: 6.2.1.3, most significant byte first.
constexpr unsigned kVersionNr = (6u << 24) | (2u << 16) | (1u << 8) | 3u;
} // namespace

// The name is registered on the first call and the number kept in a local static, so later calls
// cost nothing and return the same value. The number is only known at run time, so it can't serve
// as a case label.
unsigned GridEditDoneMsg()
{
    static const unsigned msg = RegisterWindowMessage(QStringLiteral("GridEditDone"));
    return msg;
}

unsigned GridDTPShiftFocusMsg()
{
    static const unsigned msg = RegisterWindowMessage(QStringLiteral("DTPShiftFocus"));
    return msg;
}

unsigned GridCellsClipboardFormat()
{
    static const unsigned fmt = RegisterClipboardFormat(QStringLiteral("TExStringGrid Cells"));
    return fmt;
}

int GetModuleFileVersion(const QString& ModuleName)
{
    // The grid only asks about the common controls; their flat scroll bars
    // and look are the ones of version 6.10.
    if (ModuleName.compare(QStringLiteral("COMCTL32.DLL"), Qt::CaseInsensitive) == 0)
        return (6 << 16) | 10;
    return -1;
}

// The limit 0x00040045 is 4.69 in the same packing, since 0x45 is 69. The version 6.10 reads
// 0x0006000A, which is larger, so the answer is true.
bool ComCtl32Above469()
{
    // Compared as signed numbers: an unreadable version (-1) is not above.
    return GetModuleFileVersion(QStringLiteral("comctl32.dll")) > 0x00040045;
}

// One pointer shared by all grids of the program. BeforeDestruction clears it when it names the
// dying grid, so it doesn't outlive what it points to.
TExStringGrid* FocusTrackingGrid = nullptr;
QString HintFontName;

// ---------------------------------------------------------------------------
// Settings records of the data operations
// ---------------------------------------------------------------------------

void TSortSettings::Assign(const TPersistent* Source)
{
    // A null source or one of another class leaves the settings unchanged. FGrid is deliberately
    // outside the copy: it names the grid these settings belong to, and taking the source's would
    // tie them to the wrong one.
    const auto* s = dynamic_cast<const TSortSettings*>(Source);
    if (!s)
        return;
    Column = s->Column;
    Show = s->Show;
    IgnoreBlanks = s->IgnoreBlanks;
    BlankPos = s->BlankPos;
    AutoSortForGrouping = s->AutoSortForGrouping;
    Full = s->Full;
    AutoFormat = s->AutoFormat;
    NormalCellsOnly = s->NormalCellsOnly;
    FixedCols = s->FixedCols;
    Row = s->Row;
    UndoSort = s->UndoSort;
    InitSortDirection = s->InitSortDirection;
    IndexSortKey = s->IndexSortKey;
    Direction = s->Direction;
    SingleColumn = s->SingleColumn;
    IndexShow = s->IndexShow;
    IndexColor = s->IndexColor;
    AutoColumnMerge = s->AutoColumnMerge;
    HeaderColor = s->HeaderColor;
    HeaderColorTo = s->HeaderColorTo;
    HeaderMirrorColor = s->HeaderMirrorColor;
    HeaderMirrorColorTo = s->HeaderMirrorColorTo;
    // The glyphs are copied by content because each settings object owns its bitmaps through smart
    // pointers.
    FUpGlyph->Assign(s->FUpGlyph.get());
    FDownGlyph->Assign(s->FDownGlyph.get());
    FIndexUpGlyph->Assign(s->FIndexUpGlyph.get());
    FIndexDownGlyph->Assign(s->FIndexDownGlyph.get());
}

void TColumnSize::Assign(const TPersistent* Source)
{
    const auto* s = dynamic_cast<const TColumnSize*>(Source);
    if (!s)
        return;
    // The values are only stored and no column changes its width here. A caller who wants the new
    // stretch settings to show must have StretchColumnToFit run afterwards, as SetColumnStretch
    // does.
    Save = s->Save;
    Key = s->Key;
    Section = s->Section;
    Stretch = s->Stretch;
    StretchColumn = s->StretchColumn;
    SynchWithGrid = s->SynchWithGrid;
    SynchNormalCellsOnly = s->SynchNormalCellsOnly;
    StretchAll = s->StretchAll;
    Rows = s->Rows;
    Location = s->Location;
}


namespace {
// Copies a glyph; nullptr leaves an empty bitmap.
void CopyGlyph(TBitmap* Into, const TBitmap* From) { Into->Assign(From); }
} // namespace

void TSortSettings::SetUpGlyph(const TBitmap* v) { CopyGlyph(FUpGlyph.get(), v); }
void TSortSettings::SetDownGlyph(const TBitmap* v) { CopyGlyph(FDownGlyph.get(), v); }
void TSortSettings::SetIndexUpGlyph(const TBitmap* v) { CopyGlyph(FIndexUpGlyph.get(), v); }
void TSortSettings::SetIndexDownGlyph(const TBitmap* v) { CopyGlyph(FIndexDownGlyph.get(), v); }

TFilterDropDown::TFilterDropDown()
{
    // Both bitmaps share one function that turns a change of the picture into a change of this
    // object, so the listener gets the settings and not the bitmap. OnChange is read at the time
    // of the call, so it may be assigned after construction, as the grid does.
    const TGraphicsChange changed = [this](TGraphicsObject*) {
        if (OnChange)
            OnChange(this);
    };
    FGlyph->OnChange = changed;
    FGlyphActive->OnChange = changed;
}

void TFilterDropDown::SetGlyph(const TBitmap* v) { CopyGlyph(FGlyph.get(), v); }
void TFilterDropDown::SetGlyphActive(const TBitmap* v) { CopyGlyph(FGlyphActive.get(), v); }

void TFilterDropDown::Assign(const TPersistent* Source)
{
    const auto* s = dynamic_cast<const TFilterDropDown*>(Source);
    if (!s)
        return;
    AutoSize = s->AutoSize;
    Color = s->Color;
    Height = s->Height;
    Width = s->Width;
    AllSelectedAll = s->AllSelectedAll;
    TextChecked = s->TextChecked;
    TextUnChecked = s->TextUnChecked;
    Columns = s->Columns;
    Sorted = s->Sorted;
    AllText = s->AllText;
    EmptyText = s->EmptyText;
    ColumnWidth = s->ColumnWidth;
    FGlyph->Assign(s->FGlyph.get());
    FGlyphActive->Assign(s->FGlyphActive.get());
    // The plain fields written above raise no notice of their own, so one is sent at the end, when
    // the whole copy is in place. The glyph copies may have raised theirs already.
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

namespace {
// Makes a child window that the grid both owns and parents. Ownership means it goes with the
// grid's components, so the destructor has no line for it. It starts hidden, and also disabled
// unless the caller asks otherwise.
template <class T>
T* NewChild(TExStringGrid* grid, bool enabled)
{
    T* c = NewObject<T>(grid);
    c->SetParent(grid);
    c->SetVisible(false);
    if (!enabled)
        c->SetEnabled(false);
    return c;
}
} // namespace

// The helper objects are made before the dimensions are set, because the setters called further
// down reach into them. SetDefaultRowHeight, for one, writes to FFloatingFooter without a null
// test. A new helper that a dimension setter uses must be created above those calls.
TExStringGrid::TExStringGrid(TComponent* AOwner) : TBaseGrid(AOwner)
{
    const bool designing = (ComponentState() & csDesigning) != 0;
    // True only for a grid newly placed in the designer. When the owner is still reading or
    // loading, the settings come from the stored form and initial design values must not be
    // applied. A grid without an owner counts as newly placed.
    const bool initDesign =
        designing && !(AOwner && (AOwner->ComponentState() & (csReading | csLoading)));
    ControlStyle |= csAcceptsControls;
    // In this table 1 means shown and 0 hidden. The number of zeros must equal FNumHidden at all
    // times, since the index mapping relies on both.
    FVisibleCol.fill(1);
    FAllColWidths.fill(0);

    FFooterPanel = NewObject<TFooterPanel>(this);
    FSearchPanel = NewObject<TSearchPanel>(this);
    // The casts give the two panels one common type for the list. They start with no size and
    // hidden, and get their parent only in CreateWnd.
    for (TWinControl* p : {static_cast<TWinControl*>(FFooterPanel), static_cast<TWinControl*>(FSearchPanel)}) {
        p->SetAlign(alBottom);
        p->SetBounds(0, 0, 0, 0);
        p->SetVisible(false);
    }

    FFocusHelper = NewObject<TFocusHelper>(this);
    FSearchFooter = NewObject<TSearchFooter>(this, initDesign);
    FFloatingFooter = NewObject<TFloatingFooter>();
    FFloatingFooter->FGrid = this;
    FSearchFooter->OnChange = [this](TObject*) { BuildSearchPanel(); };
    FPrintSettings = NewObject<TPrintSettings>();
    FHTMLSettings = NewObject<THTMLSettings>();
    FSortSettings = NewObject<TSortSettings>();
    FSortSettings->FGrid = this;
    FDragDropSettings = NewObject<TDragDropSettings>();
    FDragDropSettings->Grid = this;
    FDragScrollOptions = NewObject<TDragScrollOptions>();
    FControlLook = NewObject<TControlLook>(this);
    FNavigation = NewObject<TNavigation>();
    FColumnSize = NewObject<TColumnSize>();
    FBands = NewObject<TBands>();
    FBands->OnChange = [this](TObject*) { Invalidate(); };
    FSizeWhileTyping = NewObject<TSizeWhileTyping>();
    FMouseActions = NewObject<TMouseActions>(this);
    FGrouping = NewObject<TGrouping>();
    CreateCellObjects();
    FColumnHeaders = NewObject<TStringList>();
    FImageCache = NewObject<THTMLPictureCache>();
    FColumnHeaders->OnChange = [this](TObject*) {
        SyncColumnHeaders();
        ShowColumnHeaders();
    };
    FOrigColSizes = NewObject<TIntList>(0, 0);

    FFixedFont.SetName(QStringLiteral("Tahoma"));
    FFixedFont.SetStyle(fsBold);
    // The font name is set for the active cell only in the designer, while the bold style applies
    // in both cases.
    if (designing)
        FActiveCellFont.SetName(QStringLiteral("Tahoma"));
    FActiveCellFont.SetStyle(fsBold);
    // The font listeners are attached after the names and styles are set, so this set-up doesn't
    // invalidate a grid that is only half built.
    FFixedFont.OnChange = [this](TGraphicsObject*) { FontChanged(nullptr); };
    FActiveCellFont.OnChange = [this](TGraphicsObject*) { FontChanged(nullptr); };

    FRowHeaders = NewObject<TStringList>();
    FRowHeaders->OnChange = [this](TObject*) { ShowRowHeaders(); };
    FSortlist = NewObject<TStringList>();
    FLookupItems = NewObject<TStringList>();
    FSortIndexes = NewObject<TSortIndexList>();
    FSortRowXRef = NewObject<TIntList>(0, 0);
    FUnSortRowXRef = NewObject<TIntList>(0, 0);
    FMergedColumns = NewObject<TIntList>(0, 0);
    FMergedColumns->OnChange = [this](TObject*, int, int) { MergedColumnsChanged(); };
    FSelectedRows = NewObject<TIntList>(0, 0);
    FModifiedRows = NewObject<TIntList>(0, 0);
    FEnabledRows = NewObject<TIntList>(0, 0);
    FRowIndicator = std::make_unique<TBitmap>();
    FBackGround = NewObject<TBackGround>();
    FScrollHintWnd = NewObject<THTMLHintWindow>(this);
    FScrollHintWnd->SetVisible(false);

    WordWrap = true;
    FControlList = NewObject<TControlList>();
    FProgressAppearance = NewObject<TGridProgressAppearance>();
    FProgressAppearance->OnChange = [this](TObject*) { Invalidate(); };
    FSyncGrid = NewObject<TSyncGrid>(this);

    SetRowCount(10);
    SetBounds(Left(), Top(), 400, 250);

    FGridItems = NewObject<TGridItems>();
    FFilter = NewObject<TFilterCollection>(this);
    FShowSelection = true;
    FShowSel = true;

    FBalloonSettings = NewObject<TBalloonSettings>();
    FShowModified = NewObject<TShowModified>();
    FShowModified->OnChange = [this](TObject*) { RepaintCol(0); };

    SetDefaultRowHeight(22);
    FFixedRowHeight = DefaultRowHeight();
    SetGradientStartColor(clWhite);
    SetGradientEndColor(ColorToRGB(clBtnFace));

    // The system is Windows 7-like with version 6 common controls.
    // An unreadable version (-1) reads 255 here and so counts as version 6.
    const unsigned comctl = unsigned(GetModuleFileVersion(QStringLiteral("COMCTL32.DLL")));
    // For 0x0006000A the shift leaves 6, which is above 5, so the flag is set.
    FIsComCtl6 = ((comctl >> 16) & 0xFF) > 5;
    FBorderColor = FIsWinXP ? TColor(0xB99D7F) : TColor(0x808080);
    FScrollWidth = GetSystemMetrics(SM_CXVSCROLL);

    FColumnOrder = NewObject<TIntList>(0, 0);
    FIgnoreColumns = NewObject<TIntList>(0, 0);
    FFilterDropDown = NewObject<TFilterDropDown>();
    FFilterDropDown->OnChange = [this](TObject*) { Invalidate(); };
    FDropList = NewChild<TDropList>(this, true);
    FDropCheckList = NewChild<TDropCheckList>(this, true);
    FDropList->SetBounds(0, 0, 0, 0);
    FDropCheckList->SetBounds(0, 0, 0, 0);
    FDropList->OnSelect = [this](TObject*, int ItemIndex) { FilterSelect(ItemIndex); };
    FDropCheckList->OnSelect = [this](TObject*, int) { FilterCheck(); };
    FFilterList = NewObject<TStringList>();
    // Duplicates are only looked for in a sorted list, so both settings are needed for a filter
    // value to appear once.
    FFilterList->SetDuplicates(dupIgnore);
    FFilterList->SetSorted(true);

    // The editors, arrows and scroll bars exist at run time only. In the designer their pointers
    // stay null, which is why code such as CreateWnd, ArrowColor and SetArrowColor tests them
    // first.
    if (!designing) {
        FFocusWindow = NewObject<TGridFocusWindow>(this);
        TArrowWindow** arrows[] = {&ArwU, &ArwD, &ArwL, &ArwR};
        // The position in the array is turned into the arrow's direction, so the order of the four
        // pointers must match the order of the TArrowDirection values.
        for (int i = 0; i < 4; ++i) {
            *arrows[i] = NewObject<TArrowWindow>(this);
            (*arrows[i])->Init(this, TArrowDirection(i));
        }
        EditCombo = NewChild<TGridCombo>(this, false);
        EditCombo->IsWinXP = FIsWinXP;
        EditCombo->IsVista = FIsWinVista && FIsComCtl6;
        EditTrans = NewChild<TGridTransEdit>(this, true);
        ComboTrans = NewChild<TGridTransCombo>(this, true);
        EditCheck = NewChild<TGridCheckBox>(this, false);
        EditBtn = NewChild<TGridEditBtn>(this, false);
        EditBtn->SetButtonCaption(QStringLiteral("..."));
        EditBtn->SetBorderStyle(bsNone);
        EditBtn->SetIsWinXP(FIsWinXP);
        UnitEditBtn = NewChild<TGridUnitEditBtn>(this, false);
        UnitEditBtn->SetButtonCaption(QStringLiteral("..."));
        UnitEditBtn->SetBorderStyle(bsNone);
        UnitEditBtn->SetIsWinXP(FIsWinXP);
        UnitEditBtn->OnUnitChanged = [this](TObject* s, const QString& u) { UnitEditorChanged(s, u); };
        GridButton = NewChild<TGridButton>(this, false);
        GridButton->OnClick = [this](TObject* s) { GridButtonClick(s); };
        MoveButton = NewChild<THeaderDragButton>(this, false);
        MoveButton->Grid = this;
        FEditControl = NewChild<TControlEdit>(this, true);
        FComboControl = NewChild<TControlCombo>(this, true);
        FScrollBar = NewObject<TScrollBar>(this);
        FPaintScrollBar = NewObject<TScrollBar>(this);
    }

    // The grid hears its owner form's resizes; the balloon window follows
    // Balloon.Enable.
    if (!designing)
        InstallOwnerFormResize(AOwner);
    FBalloonSettings->OnEnableChange = [this](TObject*) { BalloonEnableChanged(); };

    // Fixed counts as the library keeps them, then the grid's own.
    SetColCount(5);
    // The fixed counts follow the full counts because their setters compare the value with
    // ColCount and RowCount. Outside loading they also record the wanted number in FFixedColsMin
    // and FFixedRowsMin.
    SetFixedCols(1);
    SetFixedRows(1);
}

// Does the part of the teardown that needs a complete grid: virtual calls still reach this class
// and the child windows still exist. The destructor then deals with the plain helper objects.
void TExStringGrid::BeforeDestruction()
{
    // Hidden columns come back first so every cell is cleared with its row,
    // while the panels and editors still stand.
    if (FNumHidden > 0)
        UnHideColumnsAll();
    // The grid's own resize listener leaves the form; the balloons end.
    RemoveOwnerFormResize();
    if (!(ComponentState() & csDesigning))
        BalloonDone();
    // Another grid may have taken over the tracking meanwhile, so the shared pointer is cleared
    // only when it still names this one.
    if (FocusTrackingGrid == this)
        FocusTrackingGrid = nullptr;
    TBaseGrid::BeforeDestruction();
    // The owned child windows and pop-ups are gone now.
    FFooterPanel = nullptr;
    // Code that can still run after this point decides by these pointers whether a child exists.
    // Invalidate and RowCountWritten, for example, test FFooterPanel, and a stale address would
    // pass that test.
    FSearchPanel = nullptr;
    FScrollHintWnd = nullptr;
    FDropList = nullptr;
    FDropCheckList = nullptr;
    FFocusWindow = nullptr;
    ArwU = ArwD = ArwL = ArwR = nullptr;
    EditCombo = nullptr;
    EditTrans = nullptr;
    ComboTrans = nullptr;
    EditCheck = nullptr;
    EditBtn = nullptr;
    UnitEditBtn = nullptr;
    GridButton = nullptr;
    MoveButton = nullptr;
    FEditControl = nullptr;
    FComboControl = nullptr;
    FScrollBar = nullptr;
    FPaintScrollBar = nullptr;
}

TExStringGrid::~TExStringGrid()
{
    // BeforeDestruction has normally brought all columns back, so this does nothing unless some
    // were hidden again since.
    if (FNumHidden > 0)
        UnHideColumnsAll();
    // Hidden rows hold the properties of their cells, and their records go
    // here, before the store's own: they count as what the grid held.
    std::size_t heldRows = 0;
    for (int i = 0; i < FGridItems->Count(); ++i) {
        // The size is read while the hidden row's record still exists. The sum over all hidden
        // rows is passed on once the list has been freed.
        heldRows += FGridItems->Item(i)->HeldRowBytes();
        TStringList* items = FGridItems->Item(i)->Items();
        // The list holds plain object pointers and doesn't free the cell properties itself, so
        // each one is released here together with its graphic before the list goes.
        for (int c = 0; c < items->Count(); ++c)
            FreeCellPropertiesWithGraphic(dynamic_cast<TCellProperties*>(items->Objects(c)));
    }
    FGridItems->Free();
    CountRowsFreedWithGrid(heldRows);
    FFilter->Free();
    FFilterList->Free();
    FFilterDropDown->Free();
    FIgnoreColumns->Free();
    FColumnOrder->Free();
    FShowModified->Free();
    FBalloonSettings->Free();
    FSyncGrid->Free();
    FProgressAppearance->Free();
    FControlList->Free();
    FBackGround->Free();
    for (TIntList* l : {FEnabledRows, FModifiedRows, FSelectedRows, FMergedColumns, FUnSortRowXRef,
                        FSortRowXRef})
        l->Free();
    FSortIndexes->Free();
    FLookupItems->Free();
    FSortlist->Free();
    FRowHeaders->Free();
    FOrigColSizes->Free();
    FImageCache->Free();
    FColumnHeaders->Free();
    FreeCellObjects();
    FGrouping->Free();
    FMouseActions->Free();
    FSizeWhileTyping->Free();
    FBands->Free();
    FColumnSize->Free();
    FNavigation->Free();
    FControlLook->Free();
    FDragScrollOptions->Free();
    // The drop target is withdrawn while FDragDropSettings still exists, so this line must stay
    // above the one that frees it.
    SetOleDropTarget(false);
    FDragDropSettings->Free();
    FSortSettings->Free();
    FHTMLSettings->Free();
    FPrintSettings->Free();
    FFloatingFooter->Free();
    FSearchFooter->Free();
    FFocusHelper->Free();
    // Child windows and pop-ups are owned components and go with the grid.
}

// Runs every time the grid gets a window, not just once, so what it sets up must bear being set
// again. The timer started here is the counterpart of the one DestroyWnd stops.
void TExStringGrid::CreateWnd()
{
    if (ComponentState() & csDestroying)
        return;
    TBaseGrid::CreateWnd();
    if (!Parent())
        return;
    // Both scroll bars are made together in the constructor, so testing the first one covers the
    // second. In the designer neither exists.
    if (FScrollBar) {
        for (TScrollBar* b : {FScrollBar, FPaintScrollBar}) {
            b->SetParent(this);
            b->SetTabStop(false);
            b->SetKind(sbVertical);
            b->SetVisible(false);
        }
    }
    // The panels could not be parented in the constructor, so they get their parent here and at
    // once take the visibility stored in their settings, which may have been loaded before the
    // window existed.
    FFooterPanel->SetParent(this);
    FFooterPanel->SetVisible(FFloatingFooter->Visible);
    FSearchPanel->SetParent(this);
    FSearchPanel->SetVisible(FSearchFooter->Visible());
    FSearchPanel->SetHeight(FSearchFooter->Visible() ? 32 : 0);
    // The grid's timer ticks every 500 milliseconds. The returned number is kept so that
    // DestroyWnd knows whether there is a timer to stop.
    FGridTimerID = SetTimer(this, GridTimerIdent, 500);
    // The system's lines per wheel notch; page scrolling takes the rows shown.
    wheelmsg = WM_MOUSEWHEEL;
    wheelpan = false;
    wheelscrl = WheelScrollLines();
    if (wheelscrl == -1)
        wheelscrl = VisibleRowCount();
    if (FBalloonSettings->Enable())
        BalloonInit();
    BuildSearchPanel();
}

void TExStringGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    // Until there is a parent, and while properties are being read, counts may still be
    // provisional, so neither the stretching nor the base notice runs.
    if (!Parent() || (ComponentState() & (csLoading | csReading)))
        return;
    if (FColumnSize->Stretch)
        StretchColumnToFit(FColumnSize->StretchColumn);
    TBaseGrid::SizeChanged(OldColCount, OldRowCount);
}

void TExStringGrid::ColWidthsChanged()
{
    // ColchgFlg is false while StretchColumnToFit sets widths itself. Without that test each width
    // it writes would start another stretch.
    if (ColchgFlg && FColumnSize)
        StretchColumnToFit(FColumnSize->StretchColumn);
    TBaseGrid::ColWidthsChanged();
    ColSizeFlg = true;
    // True only when the user has just finished dragging a valid column. Colclicked is that column
    // and Colclickedsize its width before the drag.
    const bool sized = ColSized && Colclicked >= 0 && Colclicked < ColCount();
    if (sized && FMouseActions->AllColumnSize && Colclickedsize > 0) {
        // Every other column grows or shrinks in the same proportion.
        ColSized = false;
        // A column dragged from 100 to 150 gives a ratio of 1.5, so a neighbour of 80 becomes 120.
        // ColSized is down during the loop because each SetColWidths can come back to this method,
        // which would otherwise take it for another finished drag. Fixed columns keep their
        // widths.
        const double ratio = double(ColWidths(Colclicked)) / Colclickedsize;
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (c != Colclicked)
                SetColWidths(c, int(Round(ColWidths(c) * ratio)));
        ColSized = true;
    }
    if (sized && ColSized) {
        // The end-of-sizing event comes first. The width handler then gets w by reference and may
        // change it, and only a changed width is written back, again with ColSized down so that
        // the write isn't taken for a drag.
        if (OnEndColumnSize)
            OnEndColumnSize(this, Colclicked);
        int w = ColWidths(Colclicked);
        const int before = w;
        UpdateColumnSize(Colclicked, w);
        if (w != before) {
            ColSized = false;
            SetColWidths(Colclicked, w);
        }
    }
    if (ColSized) {
        Colclicked = -1;
        Rowclicked = -1;
    }
    ColSized = false;
    if (FFooterPanel)
        FFooterPanel->Invalidate();
    if (FControlList)
        CellControlsUpdate();
}

void TExStringGrid::RowHeightsChanged()
{
    TBaseGrid::RowHeightsChanged();
    const bool sized = Rowsized && Rowclicked >= 0 && Rowclicked < RowCount();
    // Works as for columns: a row dragged from 20 to 30 gives 1.5, so a row of 22 becomes 33.
    // Rowsized is lowered during the loop so that the nested calls don't count as user drags, and
    // raised again for the event below.
    if (sized && FMouseActions->AllRowSize && Rowclickedsize > 0) {
        Rowsized = false;
        const double ratio = double(RowHeights(Rowclicked)) / Rowclickedsize;
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (r != Rowclicked)
                SetRowHeights(r, int(Round(RowHeights(r) * ratio)));
        Rowsized = true;
    }
    if (sized && Rowsized && OnEndRowSize)
        OnEndRowSize(this, Rowclicked);
    if (Rowsized) {
        Colclicked = -1;
        Rowclicked = -1;
    }
    Rowsized = false;
    if (FControlList)
        CellControlsUpdate();
}

bool TExStringGrid::IsOverSizingEdge(int X, int Y)
{
    int c = -1;
    int r = -1;
    MouseToCell(X, Y, c, r);
    // Outside the cells there is no edge to grab, and the cell rectangle below would have no
    // meaning.
    if (c < 0 || r < 0)
        return false;
    const TRect rc = TCustomGrid::CellRect(c, r);
    bool result = false;
    // An edge reaches less than 4 pixels. With a right edge at 100, an X of 97 counts and an X of
    // 96 doesn't.
    if (r <= FixedRows() && (Options() & goColSizing))
        result = std::abs(X - rc.Left) < 4 || std::abs(X - rc.Right) < 4;
    if (c <= FixedCols() && (Options() & goRowSizing))
        result = std::abs(Y - rc.Top) < 4 || std::abs(Y - rc.Bottom) < 4;
    return result;
}

void TExStringGrid::SetColumnStretch(bool v)
{
    FColumnSize->Stretch = v;
    // Without a parent the switch is only stored. Switching it off changes no width, since
    // StretchColumnToFit does nothing then.
    if (Parent())
        StretchColumnToFit(FColumnSize->StretchColumn);
}

void TExStringGrid::DestroyWnd()
{
    // The timer is tied to the window, so it is stopped before the base class destroys that
    // window. Clearing the number keeps a second call from stopping it again.
    if (FGridTimerID != 0) {
        KillTimer(this, GridTimerIdent);
        FGridTimerID = 0;
    }
    TBaseGrid::DestroyWnd();
}

bool TExStringGrid::Loading() const { return (ComponentState() & csLoading) != 0; }

void TExStringGrid::Loaded()
{
    TBaseGrid::Loaded();
    FOldCursor = Cursor();
    ShowColumnHeaders();
    ShowRowHeaders();
    // SetFixedRows and SetFixedCols don't record the wanted counts while loading, so the loaded
    // values are taken over here. RowCountWritten and SetColCount later use them to restore the
    // fixed counts.
    FFixedRowsMin = FixedRows();
    FFixedColsMin = FixedCols();
    FMinRowHeight = DefaultRowHeight();
    FMinColWidth = 10;
    FMaxRowCount = RowCount();
    FLoaded = true;
    // The option is turned into the grid's own AlwaysEdit setting and removed from the base
    // options, so that this class and not the base grid decides when the editor is shown.
    if (Options() & goAlwaysShowEditor) {
        FNavigation->AlwaysEdit = true;
        SetOptions(Options() & ~goAlwaysShowEditor);
    }
    // The themed control style needs the XP look, so without it the controls fall back to the
    // classic style.
    if (!FIsWinXP && FControlLook->ControlStyle() == csTheme)
        FControlLook->SetControlStyle(csClassic);
    FSearchFooter->SetAutoThemeAdapt(FAutoThemeAdapt);
    // A grid that follows the colour theme takes it now and hears of its
    // changes through the theme notifier.
    if (FAutoThemeAdapt && !(ComponentState() & csDesigning)) {
        ApplyOfficeTheme();
        if (HandleAllocated())
            AcquireThemeNotifier(this)->RegisterWindow(Handle());
    }
    ApplyScrollBarAlways(false);
    InitOrigColSizes();
    SetColumnOrder();
    if (FBalloonSettings->Enable())
        BalloonInit();
}

void TExStringGrid::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TExStringGrid*>(Source);
    if (!src)
        return;
    auto* s = const_cast<TExStringGrid*>(src);
    Font()->Assign(*s->Font());
    FActiveCellColor = s->FActiveCellColor;
    FActiveCellColorTo = s->FActiveCellColorTo;
    FActiveCellFont.Assign(s->FActiveCellFont);
    FActiveCellShow = s->FActiveCellShow;
    SetActiveRowShow(s->ActiveRowShow());
    SetAlign(s->Align());
    FFilterDropDown->Assign(s->FFilterDropDown);
    AnchorHint = s->AnchorHint;
    AutoNumAlign = s->AutoNumAlign;
    FAutoSize = s->FAutoSize;
    SetAutoThemeAdapt(s->FAutoThemeAdapt);
    AutoFilterUpdate = s->AutoFilterUpdate;
    FMouseActions->Assign(s->FMouseActions);
    FNavigation->Assign(s->FNavigation);
    FGrouping->Assign(s->FGrouping);
    FSearchFooter->Assign(s->FSearchFooter);
    FPrintSettings->Assign(s->FPrintSettings);
    FFilter->Assign(s->FFilter);
    FHTMLSettings->Assign(s->FHTMLSettings);
    FBands->Assign(s->FBands);
    FSortSettings->Assign(s->FSortSettings);
    FDragScrollOptions->Assign(s->FDragScrollOptions);
    FDragDropSettings->Assign(s->FDragDropSettings);
    FColumnSize->Assign(s->FColumnSize);
    FSyncGrid->Assign(s->FSyncGrid);
    FFocusHelper->Assign(s->FFocusHelper);
    FixedRowAlways = s->FixedRowAlways;
    // The order matters from here on. Counts come before fixed counts, because the fixed-count
    // setters cap against them, and the default sizes come before the single widths and heights,
    // which a later default would overwrite. The cell contents come last, when there is room for
    // them.
    SetColCount(s->ColCount());
    SetRowCount(s->RowCount());
    SetFixedRows(s->FixedRows());
    SetFixedCols(s->FixedCols());
    SetDefaultColWidth(s->DefaultColWidth());
    SetDefaultRowHeight(s->DefaultRowHeight());
    SetFixedRowHeight(s->FixedRowHeight());
    SetFixedColWidth(s->FixedColWidth());
    InvalidEntryTitle = s->InvalidEntryTitle;
    InvalidEntryIcon = s->InvalidEntryIcon;
    InvalidEntryText = s->InvalidEntryText;
    SetOptions(s->Options());
    // ColCount and ColWidths speak of the columns shown, so these are the widths of the source's
    // visible columns.
    for (int i = 0; i < s->ColCount(); ++i)
        SetColWidths(i, s->ColWidths(i));
    FColumnHeaders->Assign(s->FColumnHeaders);
    for (int i = 0; i < s->RowCount(); ++i)
        SetRowHeights(i, s->RowHeights(i));
    FScrollProportional = s->FScrollProportional;
    ScrollSynch = s->ScrollSynch;
    FScrollWidth = s->FScrollWidth;
    ScrollHints = s->ScrollHints;
    FScrollBarAlways = s->FScrollBarAlways;
    SetScrollBars(s->ScrollBars());
    SetScrollColor(s->ScrollColor());
    SetScrollType(s->ScrollType());
    SetScrollWidth(s->ScrollWidth());
    AssignCells(Source);
}

void TExStringGrid::AssignCells(const TPersistent* Source)
{
    // Through the grid text stream: the source's save range, as its export
    // hook gives the texts.
    auto* s = const_cast<TExStringGrid*>(dynamic_cast<const TExStringGrid*>(Source));
    if (!s)
        return;
    TMemoryStream ms;
    s->SaveToStream(&ms);
    // Saving leaves the position at the end of the stream, so without this step loading would find
    // nothing to read.
    ms.SetPosition(0);
    LoadFromStream(&ms);
}

void TExStringGrid::Resize()
{
    // The library's notice fires OnResize.
    TBaseGrid::Resize();
    // A gradient is spread over the whole area, so a new size changes it everywhere and repainting
    // just the uncovered strip would leave a visible break.
    if ((FBackGround->Display == bdGradientHorz || FBackGround->Display == bdGradientVert) &&
        FBackGround->ColorTo != clNone)
        Invalidate();
    ApplyScrollBarAlways(false);
    CellControlsUpdate();
}

void TExStringGrid::ApplyScrollBarAlways(bool Force)
{
    // The library lays its bars out by need; the bars asked for always stay.
    SetAlwaysShownBars(FScrollBarAlways == saVert || FScrollBarAlways == saBoth,
                       FScrollBarAlways == saHorz || FScrollBarAlways == saBoth);
    // The calls below act on a window. Without one only the wish has been stored above, and Loaded
    // applies it later.
    if (!HandleAllocated())
        return;
    // With 10 rows, 1 fixed and 9 visible, the sum reaches the count and the rows fit. A bar that
    // is always shown is then disabled, because there is nothing to scroll.
    const bool rowsFit = VisibleRowCount() + FixedRows() >= RowCount();
    const bool colsFit = VisibleColCount() + FixedCols() >= ColCount();
    if (FScrollBarAlways != saNone) {
        if (rowsFit)
            ShowScrollBar(this, SB_VERT, FScrollBarAlways == saVert || FScrollBarAlways == saBoth);
        if (colsFit)
            ShowScrollBar(this, SB_HORZ, FScrollBarAlways == saHorz || FScrollBarAlways == saBoth);
        EnableScrollBar(this, SB_VERT, rowsFit ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
        EnableScrollBar(this, SB_HORZ, colsFit ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
    } else if (Force) {
        // Bars are taken away here only when Force is set, which SetScrollBarAlways does after a
        // change of the property. An ordinary resize leaves them to the base grid.
        if (rowsFit)
            ShowScrollBar(this, SB_VERT, false);
        if (colsFit)
            ShowScrollBar(this, SB_HORZ, false);
    }
}

void TExStringGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove) {
        // The components compared here belong to others and may be freed before the grid.
        // Forgetting the pointer keeps the grid from using one that is gone.
        if (AComponent == FPictureContainer)
            FPictureContainer = nullptr;
        if (AComponent == FCellChecker)
            FCellChecker = nullptr;
        if (AComponent == FEditLink)
            FEditLink = nullptr;
        if (AComponent == FFixedDropDownMenu)
            FFixedDropDownMenu = nullptr;
        if (!(ComponentState() & csDestroying) && FSyncGrid && AComponent == FSyncGrid->Grid())
            FSyncGrid->SetGrid(nullptr);
        // A notifier freed while registered leaves the list.
        // (Compared as components: the notice may come from the component
        // base's destructor, when the notifier is no notifier any more.)
        FNotifierList.erase(std::remove_if(FNotifierList.begin(), FNotifierList.end(),
                                           [AComponent](TGridChangeNotifier* n) {
                                               return static_cast<TComponent*>(n) == AComponent;
                                           }),
                            FNotifierList.end());
    }
    TBaseGrid::Notification(AComponent, Operation);
}

void TExStringGrid::SetPictureContainer(TPictureContainer* v)
{
    FPictureContainer = v;
    if (v)
        FreeNotification(reinterpret_cast<TComponent*>(v));
}

void TExStringGrid::SetCellChecker(ROroRoravaZuzoZovor* v)
{
    FCellChecker = v;
    // Asks the component to announce its end even when it has a different owner. Notification then
    // clears FCellChecker; the grid never frees it.
    if (v)
        FreeNotification(v);
}

void TExStringGrid::SetFixedDropDownMenu(TPopupMenu* v)
{
    FFixedDropDownMenu = v;
    if (v)
        FreeNotification(v);
}

unsigned TExStringGrid::GetVersionNr() { return kVersionNr; }

QString TExStringGrid::Version()
{
    // Each byte is shifted down and masked in turn, so 0x06020103 reads 6.2.1.3.
    const unsigned v = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4")
        .arg((v >> 24) & 0xFF)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

QString TExStringGrid::GetVersionString() { return Version() + QStringLiteral(" Sep, 2012"); }

// ---------------------------------------------------------------------------
// Simple setters
// ---------------------------------------------------------------------------

void TExStringGrid::FontChanged(TObject*) { Invalidate(); }

void TExStringGrid::SetShowDesignHelper(bool v)
{
    if (v == FShowDesignHelper)
        return;
    FShowDesignHelper = v;
    Invalidate();
}

void TExStringGrid::SetActiveCellShow(bool v)
{
    FActiveCellShow = v;
    Invalidate();
}

void TExStringGrid::SetActiveCellColor(TColor v)
{
    FActiveCellColor = v;
    Invalidate();
}

void TExStringGrid::SetActiveCellColorTo(TColor v)
{
    FActiveCellColorTo = v;
    Invalidate();
}

void TExStringGrid::SetActiveCellFont(const TFont& v)
{
    FActiveCellFont.Assign(v);
    Invalidate();
}

void TExStringGrid::SetFixedFont(const TFont& v)
{
    FFixedFont.Assign(v);
    Invalidate();
}

void TExStringGrid::SetHighlightColor(TColor v)
{
    if (v == FHighlightColor)
        return;
    FHighlightColor = v;
    // The base grid takes the two highlight colours as a pair, so the text colour is passed along
    // unchanged.
    SetHighlightColors(FHighlightColor, FHighlightTextColor);
    Invalidate();
}

void TExStringGrid::SetHighlightTextColor(TColor v)
{
    if (v == FHighlightTextColor)
        return;
    FHighlightTextColor = v;
    SetHighlightColors(FHighlightColor, FHighlightTextColor);
    Invalidate();
}

namespace {
// Stores a changed value and repaints; an unchanged one does nothing.
template <class T, class G>
void StoreAndRepaint(G* grid, T& field, const T& v)
{
    if (field == v)
        return;
    field = v;
    grid->Invalidate();
}
} // namespace

void TExStringGrid::SetSelectionColor(TColor v) { StoreAndRepaint(this, FSelectionColor, v); }
void TExStringGrid::SetSelectionColorTo(TColor v) { StoreAndRepaint(this, FSelectionColorTo, v); }
void TExStringGrid::SetSelectionMirrorColor(TColor v) { StoreAndRepaint(this, FSelectionMirrorColor, v); }
void TExStringGrid::SetSelectionMirrorColorTo(TColor v) { StoreAndRepaint(this, FSelectionMirrorColorTo, v); }
void TExStringGrid::SetSelectionTextColor(TColor v) { StoreAndRepaint(this, FSelectionTextColor, v); }
void TExStringGrid::SetSelectionColorMixer(bool v) { StoreAndRepaint(this, FSelectionColorMixer, v); }
void TExStringGrid::SetSelectionRectangle(bool v) { StoreAndRepaint(this, FSelectionRectangle, v); }
void TExStringGrid::SetSelectionResizer(bool v) { StoreAndRepaint(this, FSelectionResizer, v); }
void TExStringGrid::SetDefaultAlignment(TAlignment v) { StoreAndRepaint(this, FDefaultAlignment, v); }

void TExStringGrid::SetSelectionColorMixerFactor(int v)
{
    // The factor is limited to 0..100 before it is compared, so 150 is stored as 100, and writing
    // 150 again changes nothing and doesn't repaint.
    StoreAndRepaint(this, FSelectionColorMixerFactor, std::clamp(v, 0, 100));
}

void TExStringGrid::SetShowSelection(bool v)
{
    if (v == FShowSelection)
        return;
    FShowSelection = v;
    // FShowSel is written along with the property, as in the constructor, so that the two flags
    // agree after each change.
    FShowSel = v;
    Invalidate();
}

void TExStringGrid::SetMaxEditLength(int v)
{
    FMaxEditLength = v;
    // An editor that already exists takes the limit at once. If there is none, or it isn't a
    // TCustomEdit, the cast gives null and only the stored value changes.
    if (auto* ed = dynamic_cast<TCustomEdit*>(InplaceEditor()))
        ed->SetMaxLength(v);
}

void TExStringGrid::SetFlat(bool v)
{
    FFlat = v;
    if (!Loading())
        Invalidate();
}

void TExStringGrid::SetVAlignment(TVAlignment v)
{
    FVAlignment = v;
    // FVAlign keeps the same choice as a number: 4 for centre, 8 for bottom and 0 otherwise. The
    // two must change together. Under an update lock the repaint is left to EndUpdate.
    FVAlign = v == vtaCenter ? 4u : v == vtaBottom ? 8u : 0u;
    if (FUpdateCount == 0)
        Invalidate();
}

void TExStringGrid::SetXYOffset(TPoint v)
{
    FXYOffset = v;
    Invalidate();
}

void TExStringGrid::SetBorderColor(TColor v)
{
    if (v == FBorderColor)
        return;
    FBorderColor = v;
    if (Parent() && Parent()->HandleAllocated())
        Invalidate();
}

void TExStringGrid::SetScrollBarAlways(TScrollBarAlways v)
{
    FScrollBarAlways = v;
    ApplyScrollBarAlways(true);
}

// The four arrows are given the same colour by SetArrowColor, so one stands for all. In the
// designer there are none and the answer is clNone.
TColor TExStringGrid::ArrowColor() const { return ArwU ? ArwU->Color() : clNone; }

void TExStringGrid::SetArrowColor(TColor v)
{
    for (TArrowWindow* a : {ArwU, ArwD, ArwL, ArwR})
        if (a)
            a->SetColor(v);
}

// ---------------------------------------------------------------------------
// Dimensions
// ---------------------------------------------------------------------------

void TExStringGrid::SetRowCount(int v)
{
    const int old = RowCount();
    // Concerns a grid that has only its fixed rows left while its selection is hidden. The
    // selection is restored before the count changes.
    if (old == FixedRows() && FixedRowAlways && FSelHidden)
        UnHideSelection();
    TBaseGrid::SetRowCount(v);
    // Hidden rows that stood among the rows cut off stay hidden, in their
    // order, right after the last row left.
    if (RowCount() < old) {
        const int left = RowCount();
        // The function gets the number of rows above a hidden row and returns its new place. After
        // a cut from 10 to 6 rows, one that stood below 8 rows now stands below 6, while one below
        // 3 stays where it was.
        PlaceHiddenRows([left](int above) { return std::min(above, left); });
    }
    RowCountWritten(old, v);
}

void TExStringGrid::RowCountWritten(int OldCount, int NewCount, bool FooterRowMoved)
{
    // Restores the wanted fixed count once there are more rows than that. The base versions are
    // called by name because FixedRows of this class reports 1 where the base has 0, which would
    // hide the difference tested here.
    if (FixedRowAlways && TBaseGrid::RowCount() > FFixedRowsMin && TBaseGrid::FixedRows() != FFixedRowsMin)
        TBaseGrid::SetFixedRows(std::min(FFixedRowsMin, TBaseGrid::RowCount() - 1));
    // A high-water mark: it grows with the count and doesn't fall when rows are removed.
    FMaxRowCount = std::max(FMaxRowCount, NewCount);
    FNormalRowCount = NewCount;
    if (FFooterPanel)
        FFooterPanel->Invalidate();
    ApplyScrollBarAlways(false);
    // The footer row stays the last row: its texts move there, the row it
    // left is emptied with its objects let go (they moved with the texts).
    if (FFloatingFooter && FFloatingFooter->Visible && NewCount != OldCount && OldCount > 0 && NewCount > 0 &&
        !FooterRowMoved) {
        // All real columns are walked, so the footer texts of hidden columns move as well. When 10
        // rows become 12, row 9 is copied to row 11 and then emptied. A caller that has moved the
        // row itself says so through FooterRowMoved.
        const int cols = AllColCount();
        for (int c = 0; c < cols; ++c) {
            SetGridCell(c, NewCount - 1, GetGridCell(c, OldCount - 1));
            SetGridObject(c, NewCount - 1, dynamic_cast<TCellProperties*>(GetGridObject(c, OldCount - 1)));
        }
        if (OldCount - 1 != NewCount - 1) {
            for (int c = 0; c < cols; ++c) {
                SetGridObject(c, OldCount - 1, nullptr);
                SetGridCell(c, OldCount - 1, QString());
            }
        }
        CalcFooter(-1);
    }
}

void TExStringGrid::SetColCount(int v)
{
    // Hidden columns past the last column that stays shown go with the
    // columns a lower count removes: showing one again later would have no
    // place for it among the shown columns.
    const int lastReal = FNumHidden > 0 && !FShiftingHidden && v < ColCount() ? (v > 0 ? RemapColToReal(v - 1) : -1)
                                                                            : MaxRealCols;
    TBaseGrid::SetColCount(v);
    // With real columns 0 to 9 and 7 and 9 hidden, eight are shown. Cutting to seven makes real
    // column 6 the last one, so 7 and 9 lose their hidden mark and FNumHidden falls from 2 to 0.
    // The last real column is worked out before the count changes, as the mapping depends on it.
    // While HideColumns lowers the count, the loop has nothing to do.
    for (int c = lastReal + 1; c < MaxRealCols; ++c)
        if (FVisibleCol[c] == 0) {
            FVisibleCol[c] = 1;
            --FNumHidden;
        }
    if (FixedColAlways && TBaseGrid::ColCount() > FFixedColsMin && TBaseGrid::FixedCols() != FFixedColsMin)
        TBaseGrid::SetFixedCols(std::min(FFixedColsMin, TBaseGrid::ColCount() - 1));
    FMaxColCount = std::max(FMaxColCount, v);
    if (FFooterPanel)
        FFooterPanel->Invalidate();
    // SetBounds rounds the height with regard to a horizontal scroll bar, and whether one is
    // needed can change with the number of columns.
    SetBounds(Left(), Top(), Width(), Height());
    ApplyScrollBarAlways(false);
}

void TExStringGrid::SetFixedFooters(int v)
{
    FFixedFooters = v;
    Invalidate();
}

void TExStringGrid::SetFixedRightCols(int v)
{
    FFixedRightCols = v;
    Invalidate();
}

void TExStringGrid::UpdateColumnSize(int ACol, int& AWidth)
{
    if (OnUpdateColumnSize)
        OnUpdateColumnSize(this, ACol, AWidth);
}

void TExStringGrid::UpdateAutoColumnSize(int ACol, int& AWidth)
{
    if (OnUpdateColumnSize)
        OnUpdateColumnSize(this, ACol, AWidth);
}

int TExStringGrid::FixedRows() const
{
    // With FixedRowAlways set, a base count of 0 is reported as 1, though the base grid itself
    // keeps 0. Code that needs the stored number must call the base version.
    const int n = TBaseGrid::FixedRows();
    return n == 0 && FixedRowAlways ? 1 : n;
}

void TExStringGrid::SetFixedRows(int v)
{
    // At least one row stays scrollable. Asking for 3 fixed rows of 3 applies 2, but FFixedRowsMin
    // remembers 3, so RowCountWritten sets 3 when the count grows to 5.
    const int applied = v >= RowCount() && FixedRowAlways ? RowCount() - 1 : v;
    TBaseGrid::SetFixedRows(applied);
    if (!Loading())
        FFixedRowsMin = v;
}

int TExStringGrid::FixedCols() const
{
    const int n = TBaseGrid::FixedCols();
    return n == 0 && FixedColAlways ? 1 : n;
}

void TExStringGrid::SetFixedCols(int v)
{
    // Follows the same rule as the rows: the applied count is capped, the wanted one is
    // remembered, and SetColCount restores it when there are enough columns.
    const int applied = v >= ColCount() && FixedColAlways ? ColCount() - 1 : v;
    TBaseGrid::SetFixedCols(applied);
    if (!Loading())
        FFixedColsMin = v;
}

void TExStringGrid::SetDefaultRowHeight(int v)
{
    TBaseGrid::SetDefaultRowHeight(v);
    if (ComponentState() & csDesigning)
        FFixedRowHeight = v;
    // The footer takes the height of a normal row. Its stored height is always updated, the panel
    // only while the footer is shown.
    FFloatingFooter->Height = v;
    if (FFloatingFooter->Visible && FFooterPanel)
        FFooterPanel->SetHeight(v);
}

void TExStringGrid::SetFixedColWidth(int v)
{
    if (Loading() || v == DefaultColWidth())
        return;
    // The base count is used so that a fixed column merely reported through FixedColAlways isn't
    // resized.
    for (int i = 0; i < TBaseGrid::FixedCols(); ++i)
        SetColWidths(i, v);
}

void TExStringGrid::SetFixedRowHeight(int v)
{
    FFixedRowHeight = v;
    if (Loading())
        return;
    if (v == DefaultRowHeight()) {
        // The library skips an unchanged default, so every row is set here.
        TBaseGrid::SetDefaultRowHeight(v);
        for (int i = 0; i < RowCount(); ++i)
            SetRowHeights(i, v);
    } else {
        for (int i = 0; i < TBaseGrid::FixedRows(); ++i)
            SetRowHeights(i, v);
    }
}

void TExStringGrid::SetWordWrapEx(bool v)
{
    FWordWrapEx = v;
    WordWrap = v;
    if (TExInplaceEdit* ed = NormalEdit())
        ed->SetWordWrap(v);
    if (FUpdateCount == 0)
        Invalidate();
}

void TExStringGrid::SetScrollBars(TScrollStyle v)
{
    FScrollBars = v;
    // The grid keeps its own copy of the setting beside that of the base class, so both are
    // written together.
    TBaseGrid::SetScrollBars(v);
}

void TExStringGrid::StretchColumnToFit(int n)
{
    if (ComponentState() & (csLoading | csDestroying))
        return;
    // A value of -1 means the last column. In an empty grid it stays -1 and the method ends
    // further down.
    if (n == -1)
        n = ColCount() - 1;
    // The index is checked before the Stretch switch, so an index past the last column throws even
    // while stretching is off.
    if (n >= ColCount())
        throw EInvalidGridOperation(QStringLiteral("Stretch column index out of range"));
    if (ColCount() == 0 || !FColumnSize->Stretch || FIsColChanging || n < 0)
        return;
    // Two flags are needed: FIsColChanging stops this method from being entered again, and
    // ColchgFlg stops ColWidthsChanged from asking for it. Both are put back at the end.
    FIsColChanging = true;
    ColchgFlg = false;
    const TRect client = ClientRect();
    if (ColCount() == 1) {
        SetColWidths(0, client.Right);
    } else {
        int sum = 0;
        for (int i = 0; i < ColCount(); ++i)
            if (i != n)
                sum += ColWidths(i);
        // In a client width of 400 with the other columns taking 250, the column gets 400 - 250 -
        // 1 = 149. When the others already fill the width, it falls back to the default width, but
        // only while the grid isn't scrolled sideways.
        if (sum < client.Width())
            SetColWidths(n, client.Right - client.Left - sum - 1);
        else if (LeftCol() == TBaseGrid::FixedCols())
            SetColWidths(n, DefaultColWidth());
    }
    ColchgFlg = true;
    FIsColChanging = false;
}

// ---------------------------------------------------------------------------
// Update lock
// ---------------------------------------------------------------------------

void TExStringGrid::BeginUpdate()
{
    // A hidden grid isn't counted, here or in EndUpdate. The grid must therefore stay shown, or
    // stay hidden, from one call to its partner, so that each step up has its step down.
    if (!Visible())
        return;
    ++FUpdateCount;
}

void TExStringGrid::EndUpdate()
{
    if (!Visible())
        return;
    // A surplus call can't take the count below zero. With nested pairs only the outermost call
    // reaches the repaint, so a whole group of changes is drawn once.
    if (FUpdateCount > 0)
        --FUpdateCount;
    if ((ComponentState() & csDestroying) || FUpdateCount > 0)
        return;
    FSelChange = false;
    Invalidate();
}

void TExStringGrid::Paint()
{
    // The library's redraw switch does nothing, so the lock is kept here.
    if (FUpdateCount > 0)
        return;
    // Earlier drawing may have left another pen or brush style on the canvas, so both are made
    // solid before the cells are painted. What PaintOverCells draws must come after the base
    // painting, or the cells would cover it.
    Canvas()->Pen().SetStyle(psSolid);
    Canvas()->Brush().SetStyle(bsSolid);
    TBaseGrid::Paint();
    PaintOverCells();
}

void TExStringGrid::Invalidate()
{
    // The flag swallows exactly one repaint request and is cleared by it, so it must be set again
    // for each request that is to be dropped.
    if (FEditChange) {
        FEditChange = false;
        return;
    }
    TBaseGrid::Invalidate();
    // The footer panel is a window of its own and isn't repainted with the grid. The pointers are
    // tested because a repaint can be asked for before the constructor has made them.
    if (!Loading() && FFloatingFooter && FFloatingFooter->Visible && FFooterPanel)
        FFooterPanel->Invalidate();
}

void TExStringGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    const int R = DefaultRowHeight();
    if (FIntegralHeight && FUpdateCount == 0 && R > 0) {
        const int h = VisibleColCount() + FixedCols() < ColCount() ? GetSystemMetrics(SM_CYHSCROLL) : 0;
        const int b = BorderStyle() == bsSingle ? 2 : 0;
        // Cuts the height to whole rows. With rows of 22, a single border and no scroll bar, 250
        // gives 248 / 22 = 11 rows, so 242 plus 4 makes 246. Needing a scroll bar of 17 leaves 231
        // / 22 = 10 rows, so the result is 220 + 17 + 4 = 241.
        AHeight = h + 2 * b + ((AHeight - h - b) / R) * R;
    }
    TBaseGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TExStringGrid::SetIntegralHeight(bool v)
{
    FIntegralHeight = v;
    // Sending the current bounds through SetBounds rounds the height at once. Switching the
    // rounding off keeps the present height.
    SetBounds(Left(), Top(), Width(), Height());
}

// ---------------------------------------------------------------------------
// Hidden columns
// ---------------------------------------------------------------------------

bool TExStringGrid::IsHiddenColumn(int ColIndex) const
{
    // The last entry of the table can't mark a column as hidden, since it stands for every column
    // from there on. Indexes outside the table count as shown.
    if (ColIndex < 0 || ColIndex >= MaxRealCols - 1)
        return false;
    return FVisibleCol[ColIndex] == 0;
}

int TExStringGrid::RemapColToDispl(int RealCol) const
{
    // A column outside the grid is left as it is.
    if (FNumHidden == 0 || RealCol < 0 || RealCol >= AllColCount())
        return RealCol;
    // Only the columns of the visibility table can be hidden: past it every
    // real column is shown, after all the hidden ones.
    if (RealCol >= MaxRealCols - 1)
        return RealCol - FNumHidden;
    // Subtracts the hidden columns to the left. With real columns 2 and 4 hidden, real 5 becomes
    // 3. A hidden column gets the position of the next one shown, so real 2 gives 2, which is
    // where real 3 stands; callers test IsHiddenColumn first when that matters.
    int hidden = 0;
    for (int i = 0; i < RealCol; ++i)
        hidden += FVisibleCol[i] == 0;
    return RealCol - hidden;
}

int TExStringGrid::RemapColToReal(int DisplCol) const
{
    // A column outside the grid is left as it is.
    if (FNumHidden == 0 || DisplCol < 0 || DisplCol >= ColCount())
        return DisplCol;
    // The reverse walk counts shown columns until it reaches the one asked for. With real columns
    // 2 and 4 hidden, the shown ones are 0, 1, 3, 5, so display column 3 is real column 5.
    int shown = 0;
    for (int j = 0; j < MaxRealCols - 1; ++j) {
        if (FVisibleCol[j] == 0)
            continue;
        if (shown == DisplCol)
            return j;
        ++shown;
    }
    // Past the visibility table every real column is shown.
    return MaxRealCols - 1 + (DisplCol - shown);
}

void TExStringGrid::HideColumns(int FromCol, int ToCol)
{
    // The editor is closed first because the column under it may move or vanish.
    SetEditorMode(false);
    // The last entry of the visibility table stands for every column from
    // it on, which stay shown.
    for (int c = std::max(FromCol, 0); c <= ToCol && c < MaxRealCols - 1; ++c) {
        // Skips columns that are already hidden or lie beyond the last real one, and keeps at
        // least one column shown.
        if (FVisibleCol[c] != 1 || c >= ColCount() + FNumHidden || ColCount() <= 1)
            continue;
        // The position is looked up while the column still counts as shown. Its width is saved and
        // the widths to its right move one place left: hiding column 1 of 10, 20, 30, 40 saves 20
        // and leaves 10, 30, 40.
        const int d = RemapColToDispl(c);
        FAllColWidths[c] = int16_t(ColWidths(d));
        for (int i = d + 1; i < ColCount(); ++i)
            SetColWidths(i - 1, ColWidths(i));
        ++FNumHidden;
        FVisibleCol[c] = 0;
        // If the current cell stands in the last shown column, it steps left before that position
        // disappears. The base version is used so that a linked grid doesn't follow.
        if (Col() == ColCount() - 1 && Col() > 0)
            TBaseGrid::SetCol(Col() - 1);
        // Tells SetColCount that this lower count comes from hiding and not from cutting columns
        // off, otherwise it would discard hidden marks. The flag is cleared on an exception too,
        // because if it stayed set, later real cuts would be misread.
        FShiftingHidden = true;
        try {
            SetColCount(ColCount() - 1);
        } catch (...) {
            FShiftingHidden = false;
            throw;
        }
        FShiftingHidden = false;
    }
    Invalidate();
}

void TExStringGrid::UnHideColumns(int FromCol, int ToCol)
{
    SetEditorMode(false);
    for (int c = std::max(FromCol, 0); c <= ToCol && c < MaxRealCols; ++c) {
        if (FVisibleCol[c] != 0)
            continue;
        // The column is marked as shown before its position is looked up, so that the mapping
        // counts it at its new place. No FShiftingHidden is needed, because SetColCount drops
        // hidden marks only when the count falls.
        --FNumHidden;
        FVisibleCol[c] = 1;
        SetColCount(ColCount() + 1);
        const int d = RemapColToDispl(c);
        // Widths move right starting from the end, so each is read before it is overwritten.
        // Bringing column 1 back into 10, 30, 40 moves 40 and 30 one place and then writes the
        // saved 20, giving 10, 20, 30, 40.
        for (int i = ColCount() - 1; i > d; --i)
            SetColWidths(i, ColWidths(i - 1));
        SetColWidths(d, FAllColWidths[c]);
    }
    Invalidate();
}

int TExStringGrid::AllColWidths(int ACol) const
{
    // Takes a real column index. A hidden column has no width in the base grid, so the one saved
    // by HideColumns or SetAllColWidths is returned.
    if (IsHiddenColumn(ACol))
        return FAllColWidths[ACol];
    return ColWidths(RemapColToDispl(ACol));
}

void TExStringGrid::SetAllColWidths(int ACol, int v)
{
    // For a hidden column only the saved width changes, and it takes effect when UnHideColumns
    // shows the column again. Saved widths are kept in 16 bits, so they must stay within that
    // range.
    if (ACol >= 0 && ACol < MaxRealCols)
        FAllColWidths[ACol] = int16_t(v);
    if (!IsHiddenColumn(ACol))
        SetColWidths(RemapColToDispl(ACol), v);
}

// ---------------------------------------------------------------------------
// Current cell
// ---------------------------------------------------------------------------

void TExStringGrid::SetRow(int v)
{
    // If the current column lies outside the grid, the cell is first moved to the first column
    // that isn't fixed, so that the row is set from a valid position.
    if (Col() < 0 || Col() >= ColCount())
        MoveToCell(FixedCols(), v);
    TBaseGrid::SetRow(v);
    // The handler gets the old row and the new one. Row is read back rather than taken from v, and
    // once more after the handler, so that a move made inside it is recorded.
    if (Row() != FOldRowSel && OnRowUpdate) {
        OnRowUpdate(this, FOldRowSel, Row());
        FOldRowSel = Row();
    }
    if (FMouseActions->DisjunctRowSelect())
        UpdateRowSelect(false);
    // The linked grid follows only if row linking is on, and a grid linked to itself is left out.
    // The cast makes sure that a grid of this class goes through this SetRow, with its events and
    // its own link, and not only through the base one.
    if (FSyncGrid->Grid() && FSyncGrid->SelectionRow && FSyncGrid->Grid() != this) {
        if (auto* g = dynamic_cast<TExStringGrid*>(FSyncGrid->Grid()))
            g->SetRow(Row());
        else
            FSyncGrid->Grid()->SetRow(Row());
    }
    // The search panel lies along the bottom edge, where it would cover the last row, so the grid
    // scrolls that row clear of it.
    if (v == RowCount() - 1 && FSearchFooter->Visible())
        ScrollAboveSearchPanel();
}

void TExStringGrid::SetCol(int v)
{
    TBaseGrid::SetCol(v);
    // Links columns as SetRow links rows, but under its own switch, so a grid may follow in one
    // direction only.
    if (FSyncGrid->Grid() && FSyncGrid->SelectionColumn && FSyncGrid->Grid() != this) {
        if (auto* g = dynamic_cast<TExStringGrid*>(FSyncGrid->Grid()))
            g->SetCol(Col());
        else
            FSyncGrid->Grid()->SetCol(Col());
    }
}

void TExStringGrid::SetTopRow(int v)
{
    // A row that is fixed or out of range is ignored, not moved to the nearest valid one.
    if (v >= FixedRows() && v <= RowCount() - 1)
        TBaseGrid::SetTopRow(v);
}


// ---------------------------------------------------------------------------
// Per-cell properties
// ---------------------------------------------------------------------------

void TExStringGrid::RepaintRealCell(int ACol, int ARow) { RepaintCell(DisplColIndex(ACol), ARow); }

TColor TExStringGrid::GetColors(int ACol, int ARow)
{
    // The getters of this group look a record up with PropsOf and fall back to a default when the
    // cell has none, so reading a plain cell works without one. The setters use GetCellProperties
    // and rely on always getting a record.
    const TCellProperties* p = PropsOf(ACol, ARow);
    return p ? p->BrushColor() : clNone;
}

void TExStringGrid::SetColors(int ACol, int ARow, TColor v)
{
    GetCellProperties(ACol, ARow)->SetBrushColor(v);
    // Columns are real indexes throughout this group, and RepaintRealCell turns them into display
    // positions. Here the repaint is skipped during an update lock, since EndUpdate repaints the
    // whole grid.
    if (FUpdateCount == 0)
        RepaintRealCell(ACol, ARow);
}

TColor TExStringGrid::GetColorsTo(int ACol, int ARow)
{
    const TCellProperties* p = PropsOf(ACol, ARow);
    return p ? p->BrushColorTo() : clNone;
}

void TExStringGrid::SetColorsTo(int ACol, int ARow, TColor v)
{
    // There is no test of the update lock here. A repaint asked for meanwhile draws nothing,
    // because Paint returns while the lock is held.
    GetCellProperties(ACol, ARow)->SetBrushColorTo(v);
    RepaintRealCell(ACol, ARow);
}

TCellGradientDirection TExStringGrid::GetGradientDir(int ACol, int ARow)
{
    const TCellProperties* p = PropsOf(ACol, ARow);
    return p ? p->GradientDirection : GradientVertical;
}

void TExStringGrid::SetGradientDir(int ACol, int ARow, TCellGradientDirection v)
{
    GetCellProperties(ACol, ARow)->GradientDirection = v;
    RepaintRealCell(ACol, ARow);
}

bool TExStringGrid::GetReadOnly(int ACol, int ARow)
{
    const TCellProperties* p = PropsOf(ACol, ARow);
    return p ? p->ReadOnly : false;
}

void TExStringGrid::SetReadOnly(int ACol, int ARow, bool v)
{
    GetCellProperties(ACol, ARow)->ReadOnly = v;
    RepaintRealCell(ACol, ARow);
}

// Reads through GetCellProperties and not PropsOf, so there is no fallback value in this method:
// the answer comes from the cell's record itself.
bool TExStringGrid::GetWordWraps(int ACol, int ARow) { return GetCellProperties(ACol, ARow)->WordWrap(); }

void TExStringGrid::SetWordWraps(int ACol, int ARow, bool v)
{
    GetCellProperties(ACol, ARow)->SetWordWrap(v);
    RepaintRealCell(ACol, ARow);
}

TColor TExStringGrid::GetFontColors(int ACol, int ARow)
{
    const TCellProperties* p = PropsOf(ACol, ARow);
    return p ? p->FontColor : clNone;
}

void TExStringGrid::SetFontColors(int ACol, int ARow, TColor v)
{
    GetCellProperties(ACol, ARow)->FontColor = v;
    RepaintRealCell(ACol, ARow);
}

TFontStyles TExStringGrid::GetFontStyles(int ACol, int ARow)
{
    const TCellProperties* p = PropsOf(ACol, ARow);
    // A cell without a record reports no styles at all, which looks the same to the caller as a
    // record whose style set is empty.
    return p ? p->FontStyle : TFontStyles(0);
}

void TExStringGrid::SetFontStyles(int ACol, int ARow, TFontStyles v)
{
    GetCellProperties(ACol, ARow)->FontStyle = v;
    RepaintRealCell(ACol, ARow);
}

QString TExStringGrid::GetFontNames(int ACol, int ARow)
{
    const TCellProperties* p = PropsOf(ACol, ARow);
    return p ? p->FontName : QString();
}

void TExStringGrid::SetFontNames(int ACol, int ARow, const QString& v)
{
    GetCellProperties(ACol, ARow)->FontName = v;
    RepaintRealCell(ACol, ARow);
}

int TExStringGrid::GetFontSizes(int ACol, int ARow)
{
    const TCellProperties* p = PropsOf(ACol, ARow);
    // A result of 0 is what a cell without a record reports, so callers must not take it for a
    // usable font size.
    return p ? p->FontSize : 0;
}

void TExStringGrid::SetFontSizes(int ACol, int ARow, int v)
{
    GetCellProperties(ACol, ARow)->FontSize = v;
    RepaintRealCell(ACol, ARow);
}

TAlignment TExStringGrid::GetAlignments(int ACol, int ARow)
{
    const TCellProperties* p = PropsOf(ACol, ARow);
    // The fallback is left alignment, whatever SetDefaultAlignment has set for the grid. Code that
    // needs the grid's default for plain cells must look at that setting itself.
    return p ? p->Alignment : taLeftJustify;
}

void TExStringGrid::SetAlignments(int ACol, int ARow, TAlignment v)
{
    // Only this one cell is repainted, and writing the same value again repaints it too, because
    // the setters of this group don't compare with the old value.
    GetCellProperties(ACol, ARow)->Alignment = v;
    RepaintRealCell(ACol, ARow);
}
