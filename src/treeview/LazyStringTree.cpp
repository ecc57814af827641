// The string tree's text model: the text request and its events, the default
// text, setting a text, the node path, the width cache and when it is
// cleared, restoring the selection by text, the text search and hint texts,
// the caption chunk of the tree stream and the component stream properties.
#include "treeview/LazyStringTree.h"

#include "treeview/LazyStringEdit.h"

#include "platform/controls/Forms.h"

#include <algorithm>

namespace {
// Supplies texts on demand: the tree itself keeps only a cached width for each node and asks the
// application's events for the text at every read. Setting a text likewise only reports it through
// OnNewText, then drops the cached width and repaints, so the application has to store the value.
// Texts of selected nodes are kept in a sorted list, by which AddChild selects matching nodes
// again when a tree is refilled. Saved captions take the same routes, written from GetText and
// read back through SetText.
constexpr int32_t CaptionChunk = 3;

// The low byte goes first whatever the machine's own order: 3 is written as 03 00 00 00. The
// unsigned cast makes the shifts well defined for negative values too.
void WriteLE32(TStream* Stream, int32_t Value) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(uint32_t(Value) >> (8 * i));
    Stream->WriteBuffer(b, 4);
}

// Where Text lies in the sorted list (compared without letter case), or
// where it would go.
int FindSorted(const QStringList& List, const QString& Text, bool& Found) {
    // The place lies within lo..hi throughout. For "D" in a, c, e: mid 1 gives "c", which is
    // smaller, so lo = 2; mid 2 gives "e", so hi = 2. The result is 2 with Found false, and
    // inserting there keeps the order.
    int lo = 0, hi = int(List.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (QString::compare(List[mid], Text, Qt::CaseInsensitive) < 0) lo = mid + 1;
        else hi = mid;
    }
    // lo equals the size when every entry is smaller, so the bound is tested before the entry is
    // read. "node" finds "Node".
    Found = lo < List.size() && QString::compare(List[lo], Text, Qt::CaseInsensitive) == 0;
    return lo;
}
}  // namespace

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

void TCustomStringTreeOptions::SetStringOptions(TLTStringOptions Value) {
    if (Value == FStringOptions) return;
    // Compared before the assignment overwrites the old set. Only the static text option leads to
    // a repaint here.
    const bool staticChanged = Value.Contains(toShowStaticText) != FStringOptions.Contains(toShowStaticText);
    FStringOptions = Value;
    if (staticChanged && FOwner && !FOwner->IsLoading() && FOwner->HandleAllocated()) FOwner->Invalidate();
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TCustomLazyStringTree::TCustomLazyStringTree(TComponent* AOwner) : TBaseLazyTree(AOwner) {
    // A virtual call in a constructor does not reach a derived class, so the class is named
    // outright and TLazyStringTree replaces the options in its own constructor.
    FOptions = TCustomLazyStringTree::MakeOptions();
    FDefaultText = QStringLiteral("Node");
    // The string tree caches each node's text width in an area of its own.
    FInternalDataOffset = ReserveInternalData(sizeof(int32_t));
    // The font is measured when it changes or is first needed (a tree made
    // without a screen never needs it).
}

TCustomLazyStringTree::~TCustomLazyStringTree() {
    std::unique_ptr<QStringList> list = std::move(FPreviouslySelected);
    list.reset();
}

std::unique_ptr<TCustomLazyTreeOptions> TCustomLazyStringTree::MakeOptions() {
    return std::make_unique<TCustomStringTreeOptions>(this);
}

TLazyStringTree::TLazyStringTree(TComponent* AOwner) : TCustomLazyStringTree(AOwner) {
    FOptions = TLazyStringTree::MakeOptions();
}

std::unique_ptr<TCustomLazyTreeOptions> TLazyStringTree::MakeOptions() {
    return std::make_unique<TStringTreeOptions>(this);
}

void TCustomLazyStringTree::SetStringOptions(TLTStringOptions Value) { TreeOptions()->SetStringOptions(Value); }

void TCustomLazyStringTree::SetDefaultText(const QString& Value) {
    if (Value == FDefaultText) return;
    FDefaultText = Value;
    if (!IsLoading()) Invalidate();
}

// ---------------------------------------------------------------------------
// The font
// ---------------------------------------------------------------------------

void TCustomLazyStringTree::MeasureFont() {
    TCanvas* c = Canvas();
    c->Font().Assign(*Font());
    // "T" and "g" together cover the height above and below the baseline.
    FTextHeight = c->TextHeight(QStringLiteral("Tg"));
    FEllipsisWidth = c->TextWidth(QStringLiteral("..."));
}

void TCustomLazyStringTree::CMFontChanged(TMessage& M) {
    TBaseLazyTree::CMFontChanged(M);
    // The order matters: widths cached under the old font must be gone before the content width is
    // followed again.
    MeasureFont();
    ClearAllWidthCaches();
    FollowContentWidth();
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

void TCustomLazyStringTree::FireGetCellText(TVSTGetCellTextEventArgs& E) {
    // A node is initialized before its text is asked for, so handlers can rely on its data being
    // set up. The root is left out.
    if (E.Node && E.Node != FRoot && !E.Node->States.Contains(vsInitialized)) InitializeNode(E.Node);
    // OnGetCellText takes precedence: when it is set, OnGetText is not called from here.
    if (OnGetCellText) {
        OnGetCellText(this, E);
        return;
    }
    if (OnGetText) {
        // One handler is asked twice, once for each text type. A handler that ignores the type
        // gives the same text as normal and as static text.
        OnGetText(this, E.Node, E.Column, ttNormal, E.CellText);
        OnGetText(this, E.Node, E.Column, ttStatic, E.StaticText);
    }
}

QString TCustomLazyStringTree::GetText(PLazyNode Node, TColumnIndex Column) {
    LTAssert(Node != nullptr, QStringLiteral("Node must not be nil."));
    TVSTGetCellTextEventArgs E(Node, Column, etNone);
    // Stands when no handler is set or the handler leaves the text alone.
    E.CellText = FDefaultText;
    FireGetCellText(E);
    return E.CellText;
}

QString TCustomLazyStringTree::GetStaticText(PLazyNode Node, TColumnIndex Column) {
    LTAssert(Node != nullptr, QStringLiteral("Node must not be nil."));
    // No default is filled in here, so a cell without static text gives an empty string.
    TVSTGetCellTextEventArgs E(Node, Column, etNone);
    FireGetCellText(E);
    return E.StaticText;
}

QString TCustomLazyStringTree::GetImageText(PLazyNode Node, TLTImageKind Kind, TColumnIndex Column) {
    LTAssert(Node != nullptr, QStringLiteral("Node must not be nil."));
    if (Node != FRoot && !Node->States.Contains(vsInitialized)) InitializeNode(Node);
    QString text;
    FireGetImageText(Node, Kind, Column, text);
    return text;
}

void TCustomLazyStringTree::FireNewText(PLazyNode Node, TColumnIndex Column, const QString& Text) {
    if (OnNewText) OnNewText(this, Node, Column, Text);
    // The width cached for the old text would hold the content width to it.
    ClearWidthCache(Node, false);
    // Inside an update the scroll bar is left alone, so many changed texts do not each recompute
    // it.
    if (FUpdateCount == 0) UpdateHorizontalScrollBar(true);
}

void TCustomLazyStringTree::SetText(PLazyNode Node, TColumnIndex Column, const QString& Value) {
    FireNewText(Node, Column, Value);
    // Also clears the measured-height mark, so the new text can change the node's height.
    InvalidateNode(Node);
}

// Walks up from the node and puts each parent's text in front: for B under A with "/" the result
// grows from "B/" to "A/B/". The delimiter therefore always ends the path, and a null node or the
// root gives the delimiter alone.
QString TCustomLazyStringTree::Path(PLazyNode Node, TColumnIndex Column, QChar Delimiter) {
    if (!Node || Node == FRoot) return QString(Delimiter);
    QString result;
    for (PLazyNode run = Node; run && run != FRoot; run = run->Parent)
        result = GetText(run, Column) + Delimiter + result;
    return result;
}

// ---------------------------------------------------------------------------
// The width cache
// ---------------------------------------------------------------------------

void TCustomLazyStringTree::ClearWidthCache(PLazyNode Node, bool Recursive) {
    // Null and the root have no width to clear here; with Recursive set, either of them stands for
    // the whole tree.
    if (Node && Node != FRoot)
        if (int32_t* cache = NodeWidthCache(Node)) *cache = 0;
    if (!Recursive) return;
    PLazyNode start = Node ? Node : FRoot;
    for (PLazyNode run = start->FirstChild; run; run = run->NextSibling) ClearWidthCache(run, true);
}

void TCustomLazyStringTree::ClearAllWidthCaches() {
    // Walked without initializing: iteratively, so deep trees need no stack.
    for (PLazyNode run = GetFirstNoInit(false); run; run = GetNextNoInit(run, false))
        if (int32_t* cache = NodeWidthCache(run)) *cache = 0;
}

// Does more than repaint: the node's cached width and its measured-height mark are dropped as
// well, so both are worked out anew.
TRect TCustomLazyStringTree::InvalidateNode(PLazyNode Node) {
    const TRect r = TBaseLazyTree::InvalidateNode(Node);
    if (Node && Node != FRoot) {
        if (int32_t* cache = NodeWidthCache(Node)) *cache = 0;
        Node->States.Exclude(vsHeightMeasured);
    }
    return r;
}

void TCustomLazyStringTree::ReinitNode(PLazyNode Node, bool Recursive) {
    TBaseLazyTree::ReinitNode(Node, Recursive);
    ClearWidthCache(Node, false);
}

void TCustomLazyStringTree::SetChildCount(PLazyNode Node, uint32_t NewChildCount) {
    TBaseLazyTree::SetChildCount(Node, NewChildCount);
    ClearWidthCache(Node, false);
}

void TCustomLazyStringTree::AfterMainColumnChange() {
    TBaseLazyTree::AfterMainColumnChange();
    // The cached widths were taken for the former main column.
    ClearAllWidthCaches();
}

// ---------------------------------------------------------------------------
// Restoring the selection by text
// ---------------------------------------------------------------------------

namespace {
// The column-0 text as OnGetText gives it (the default text not applied).
QString RememberedText(TCustomLazyStringTree* tree, const TVSTGetTextEvent& onGetText, PLazyNode node) {
    // Starts empty, so nodes whose handler gives no text are remembered under the empty string.
    QString text;
    onGetText(tree, node, 0, ttNormal, text);
    return text;
}
}  // namespace

// Remembers the text of each newly selected node, once per text, for AddChild to look up. The base
// call comes first because the code tests the selected state and the count it leaves behind. While
// AddChild restores a selection, tsPreviouslySelectedLocked keeps the list unchanged.
void TCustomLazyStringTree::AddToSelection(PLazyNode Node) {
    TBaseLazyTree::AddToSelection(Node);
    if (FOptions->SelectionOptions().Contains(toRestoreSelection) && OnGetText && Node &&
        Node->States.Contains(vsSelected) && !FStates.Contains(tsPreviouslySelectedLocked)) {
        if (!FPreviouslySelected) FPreviouslySelected = std::make_unique<QStringList>();
        // A count of one means a new selection has begun, so the texts of the former one are
        // forgotten.
        if (SelectedCount() == 1) FPreviouslySelected->clear();
        // RememberedText calls OnGetText directly and so bypasses the initialization done in
        // FireGetCellText.
        if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
        const QString text = RememberedText(this, OnGetText, Node);
        bool found = false;
        const int at = FindSorted(*FPreviouslySelected, text, found);
        if (!found) FPreviouslySelected->insert(at, text);
    }
    RememberNextToSelect(Node);
}

void TCustomLazyStringTree::RemoveFromSelection(PLazyNode Node) {
    // Runs first, so that the tests below see the new state: a node still selected keeps its text
    // in the list.
    TBaseLazyTree::RemoveFromSelection(Node);
    if (!FOptions->SelectionOptions().Contains(toRestoreSelection) || !FPreviouslySelected || !Node ||
        Node->States.Contains(vsSelected))
        return;
    if (SelectedCount() > 0) {
        if (!OnGetText) return;
        bool found = false;
        const int at = FindSorted(*FPreviouslySelected, RememberedText(this, OnGetText, Node), found);
        if (found) FPreviouslySelected->removeAt(at);
    } else {
        // With nothing selected, the whole list goes without asking for the text.
        FPreviouslySelected->clear();
    }
}

PLazyNode TCustomLazyStringTree::AddChild(PLazyNode Parent, void* UserData) {
    PLazyNode result = TBaseLazyTree::AddChild(Parent, UserData);
    if (!result || !FOptions->SelectionOptions().Contains(toRestoreSelection) || !FPreviouslySelected || !OnGetText)
        return result;
    bool found = false;
    // The handler is asked before AddChild returns, and this call does not initialize the node. It
    // must be able to answer from UserData or the node's place; data the caller fills in
    // afterwards is not there yet.
    FindSorted(*FPreviouslySelected, RememberedText(this, OnGetText, result), found);
    if (found) {
        // Without the lock, restoring the first of three remembered nodes would make the count
        // one, and AddToSelection would clear the other two texts before their nodes arrive.
        SwitchStates({tsPreviouslySelectedLocked}, {});
        try {
            SetSelected(result, true);
        } catch (...) {
            // The lock must not outlive a failed selection, or later selections would no longer be
            // remembered.
            SwitchStates({}, {tsPreviouslySelectedLocked});
            throw;
        }
        SwitchStates({}, {tsPreviouslySelectedLocked});
        if (SelectedCount() > 0 && FUpdateCount == 0) ScrollIntoView(GetFirstSelected(false), true, false);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Search, hints, empty cells
// ---------------------------------------------------------------------------

int TCustomLazyStringTree::FireIncrementalSearch(PLazyNode Node, const QString& SearchText) {
    if (OnIncrementalSearch) return TBaseLazyTree::FireIncrementalSearch(Node, SearchText);
    // 0 means a match. Letter case counts here, unlike in the remembered selection: "no" does not
    // match "Node". An empty search text matches each node.
    return GetText(Node, FocusedColumn()).startsWith(SearchText, Qt::CaseSensitive) ? 0 : 1;
}

QString TCustomLazyStringTree::NodeHint(PLazyNode Node, TColumnIndex Column,
                                        TLTTooltipLineBreakStyle& LineBreakStyle) {
    QString text = TBaseLazyTree::NodeHint(Node, Column, LineBreakStyle);
    // The handler receives the base class's text and may keep or replace it.
    if (OnGetHint) OnGetHint(this, Node, Column, LineBreakStyle, text);
    return text;
}

QString TCustomLazyStringTree::NodeTooltip(PLazyNode Node, TColumnIndex Column,
                                           TLTTooltipLineBreakStyle& LineBreakStyle) {
    QString text = TBaseLazyTree::NodeTooltip(Node, Column, LineBreakStyle);
    if (OnGetHint) OnGetHint(this, Node, Column, LineBreakStyle, text);
    else text = GetText(Node, Column);
    return text;
}

bool TCustomLazyStringTree::FireGetCellIsEmpty(PLazyNode Node, TColumnIndex Column) {
    // The default text counts as content: a cell showing "Node" is not empty. The base class is
    // asked only when the text is empty.
    if (!GetText(Node, Column).isEmpty()) return false;
    return TBaseLazyTree::FireGetCellIsEmpty(Node, Column);
}

// ---------------------------------------------------------------------------
// The caption chunk of the tree stream
// ---------------------------------------------------------------------------

void TCustomLazyStringTree::WriteStreamChunks(TStream* Stream, PLazyNode Node) {
    TBaseLazyTree::WriteStreamChunks(Stream, Node);
    // Asking an uninitialized node for its text would initialize it, so saving skips such nodes.
    if (!StringOptions().Contains(toSaveCaptions) || Node == FRoot || !Node->States.Contains(vsInitialized)) return;
    const QString S = GetText(Node, MainColumn());
    // An empty caption writes no chunk, so on loading SetText is not called for it.
    if (S.isEmpty()) return;
    WriteLE32(Stream, CaptionChunk);
    // The size counts the bytes of text only, two per UTF-16 unit. "Ab" is written as type 3, size
    // 4, then 41 00 62 00.
    WriteLE32(Stream, int32_t(2 * S.size()));
    QByteArray bytes;
    bytes.reserve(int(2 * S.size()));
    for (QChar ch : S) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    Stream->WriteBuffer(bytes.constData(), bytes.size());
}

bool TCustomLazyStringTree::ReadStreamChunk(TStream* Stream, int Version, int32_t ChunkSize, int32_t ChunkType,
                                            PLazyNode Node) {
    if (ChunkType != CaptionChunk) return TBaseLazyTree::ReadStreamChunk(Stream, Version, ChunkSize, ChunkType, Node);
    // Taken before anything is read, since reading moves the position.
    const int64_t end = Stream->Position() + ChunkSize;
    // Rounds down: a size of 5 gives 2 units, 4 bytes read and one byte passed over.
    const int units = ChunkSize / 2;
    QByteArray bytes(2 * units, Qt::Uninitialized);
    if (units > 0) Stream->ReadBuffer(bytes.data(), bytes.size());
    QString text(units, Qt::Uninitialized);
    // Each byte is made unsigned before the two are joined; a signed char of E9 would otherwise
    // spread its sign into the upper byte.
    for (int i = 0; i < units; ++i)
        text[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8));
    // An odd size leaves a byte behind the text: the next chunk starts at
    // the chunk's end all the same.
    Stream->SetPosition(end);
    // The caption reaches the application through OnNewText, and is lost unless a handler stores
    // it.
    SetText(Node, MainColumn(), text);
    return true;
}

// ---------------------------------------------------------------------------
// Component stream properties
// ---------------------------------------------------------------------------

QList<QPair<QString, QVariant>> TCustomLazyStringTree::DefinedProperties() const {
    QList<QPair<QString, QVariant>> result;
    // Only a text that differs from the constructor's "Node" is written, so a stream without the
    // property leaves the default in force.
    if (FDefaultText != QStringLiteral("Node"))
        result.append({QStringLiteral("WideDefaultText"), QVariant(FDefaultText)});
    return result;
}

bool TCustomLazyStringTree::ReadDefinedProperty(const QString& Name, const QVariant& Value) {
    if (Name == QStringLiteral("WideDefaultText")) {
        SetDefaultText(Value.toString());
        return true;
    }
    if (Name == QStringLiteral("StringOptions")) {
        // Only a set is read; each old identifier maps to its new option.
        if (Value.metaType().id() != QMetaType::QStringList) return true;
        // Starts empty, so options the stream does not name are switched off; unknown identifiers
        // are passed over.
        TLTStringOptions options;
        for (const QString& id : Value.toStringList()) {
            if (id == QStringLiteral("soSaveCaptions")) options.Include(toSaveCaptions);
            else if (id == QStringLiteral("soShowStaticText")) options.Include(toShowStaticText);
        }
        SetStringOptions(options);
        return true;
    }
    // Tells the caller that the name is not one of this class's properties.
    return false;
}

void TCustomLazyStringTree::FireCreateEditor(PLazyNode Node, TColumnIndex Column, ILTEditLinkRef& EditLink) {
    // The base class goes first, so an editor it supplies is kept and the built-in one only fills
    // the gap. It is made with make_shared because PrepareEdit calls shared_from_this.
    TBaseLazyTree::FireCreateEditor(Node, Column, EditLink);
    if (!EditLink) EditLink = std::make_shared<TStringEditLink>();
}
