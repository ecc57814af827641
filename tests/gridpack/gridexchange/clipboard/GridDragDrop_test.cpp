// Drags into, out of and within the string grid, run through the platform's
// drag loop with scripted mouse steps.
#include "GridData3Fixture.h"

#include "gridpack/gridexchange/ExGridDragDrop.h"
#include "gridpack/basegrid/ExGridWindows.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/InboundDrag.h"
#include "platform/controls/DropFiles.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "support/QtPrinters.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class GridDragDropTest : public GridData3Test {
protected:
    void TearDown() override
    {
        SetDragInputSource(nullptr);
        GridData3Test::TearDown();
    }
    TExStringGrid* DropGrid(int cols, int rows)
    {
        auto* g = NewGrid(cols, rows);
        g->DragDropSettings()->SetOleDropTarget(true);
        return g;
    }
    // A drop grid standing below the form's first grid.
    TExStringGrid* DropGridBelow(int cols, int rows)
    {
        auto* g = DropGrid(cols, rows);
        g->SetBounds(0, 410, 600, 90);
        return g;
    }
    // A grid of `rows` rows, labelled, that drags whole rows.
    TExStringGrid* RowSource(int rows)
    {
        auto* g = NewGrid(3, rows);
        Label(g, rows - 1);
        g->SetOptions(g->Options() | goRowSelect);
        g->DragDropSettings()->OleDropSource = true;
        return g;
    }
    static TPoint CellPoint(TExStringGrid* g, int c, int r)
    {
        const TRect cr = g->TBaseGrid::CellRect(c, r);
        return g->ClientToScreen(TPoint{(cr.Left + cr.Right) / 2, (cr.Top + cr.Bottom) / 2});
    }
    // Where a drag is let go: at the step that enters the target, or after
    // steps over it (the last of them over the cell it is let go on).
    // kAwayFromTheLastStep: entered over one cell and let go over another
    // with no step between.
    enum TRelease { kAtEntering, kAfterDragOver, kAwayFromTheLastStep };
    // A drag of the grid `from` begun at its cell (fromCol, fromRow) and let
    // go over the cell (col, row) of `onto`; whether it began. After drag-over
    // steps the drag enters at `onto`'s cell (enterCol, enterRow) when one is
    // given, else at the release cell.
    static bool DragOnto(TExStringGrid* from, int fromCol, int fromRow, TExStringGrid* onto, int col, int row,
                         TRelease release = kAtEntering, int enterCol = -1, int enterRow = -1)
    {
        const TPoint at = CellPoint(onto, col, row);
        if (release == kAtEntering) {
            ScriptDrag({{at, MK_LBUTTON}, {at, 0}});
        } else if (release == kAwayFromTheLastStep) {
            ScriptDrag({{CellPoint(onto, enterCol, enterRow), MK_LBUTTON}, {at, 0}});
        } else {
            const TPoint enter = enterCol >= 0 ? CellPoint(onto, enterCol, enterRow) : at;
            ScriptDrag({{enter, MK_LBUTTON}, {at, MK_LBUTTON}, {at, 0}});
        }
        return from->OleDragStart(fromCol, fromRow);
    }
    static const char* ReleaseName(TRelease r)
    {
        return r == kAtEntering ? "let go at the entering step"
               : r == kAfterDragOver ? "let go after drag-over steps"
                                     : "let go away from the last step";
    }
    // Drags the data from outside the grid and drops it at a screen point.
    static std::uint32_t DropAt(IDataObject* data, TPoint at)
    {
        ScriptDrag({{at, MK_LBUTTON}, {at, MK_LBUTTON}, {at, 0}});
        TSGDropSource source;
        std::uint32_t effect = 0;
        DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
        return effect;
    }
    static void Label(TExStringGrid* g, int n)
    {
        for (int r = 1; r <= n; ++r) {
            g->SetCells(1, r, QStringLiteral("r%1").arg(r));
            g->SetCells(2, r, QStringLiteral("x%1").arg(r));
        }
    }
};

TEST_F(GridDragDropTest, DropTargetWriterRegistersAndRevokes)
{
    auto* g = NewGrid(3, 3);
    EXPECT_FALSE(DropTargetOf(g));
    g->DragDropSettings()->SetOleDropTarget(true);
    EXPECT_TRUE(g->OleDropTargetAssigned());
    EXPECT_EQ(DropTargetOf(g).get(), g->GridDropTarget());
    g->DragDropSettings()->SetOleDropTarget(false);
    EXPECT_FALSE(DropTargetOf(g));
    EXPECT_FALSE(g->OleDropTargetAssigned());
    // Start-up ran once.
    EXPECT_TRUE(OleInitialized());
    EXPECT_FALSE(InitializeOle());
}

TEST_F(GridDragDropTest, TextDropInsertsRowsAndSelectsTheBlock)
{
    auto* g = DropGrid(6, 10);
    Label(g, 9);
    g->DragDropSettings()->OleInsertRows = true;
    TGridRect dropped{};
    g->OnOleDropped = [&](TObject*, const TGridRect& r) { dropped = r; };
    TDataObject data;
    data.SetText(QStringLiteral("a\tb\tc\r\nd\te\tf\r\n"));
    EXPECT_NE(DropAt(&data, CellPoint(g, 2, 5)), DROPEFFECT_NONE);
    EXPECT_EQ(g->RowCount(), 12);
    EXPECT_EQ(g->Cells(2, 5), QStringLiteral("a"));
    EXPECT_EQ(g->Cells(4, 6), QStringLiteral("f"));
    EXPECT_EQ(g->Cells(1, 7), QStringLiteral("r5"));
    EXPECT_EQ(g->Selection(), (TGridRect{2, 5, 4, 6}));
    EXPECT_EQ(dropped, (TGridRect{2, 5, 4, 6}));
}

TEST_F(GridDragDropTest, DropBelowTheLastRowAppends)
{
    auto* g = DropGrid(4, 4);
    Label(g, 3);
    TDragDropSettings* dd = g->DragDropSettings();
    dd->OleEntireRows = dd->OleAppendRows = dd->OleInsertRows = true;
    TDataObject data;
    data.SetText(QStringLiteral("n1\r\nn2"));
    const TPoint below = g->ClientToScreen(TPoint{80, g->GridHeight() + 10});
    DropAt(&data, below);
    EXPECT_EQ(g->RowCount(), 6);
    EXPECT_EQ(Column(g, 1, 1, 5), QStringList({"r1", "r2", "r3", "n1", "n2"}));
}

TEST_F(GridDragDropTest, MoveWithinTheGridRemovesTheDraggedRows)
{
    auto* g = DropGrid(3, 10);
    Label(g, 9);
    g->SetOptions(g->Options() | goRowSelect);
    TDragDropSettings* dd = g->DragDropSettings();
    dd->OleDropSource = dd->OleRemoveRows = dd->OleInsertRows = true;
    Select(g, 1, 6, 2, 7);
    int stopEffect = -1;
    g->OnOleDragStop = [&](TObject*, int e) { stopEffect = e; };
    ASSERT_TRUE(DragOnto(g, 1, 6, g, 1, 2));
    EXPECT_EQ(stopEffect, int(DROPEFFECT_MOVE));
    EXPECT_EQ(g->RowCount(), 10);
    EXPECT_EQ(Column(g, 1, 1, 9), QStringList({"r1", "r6", "r7", "r2", "r3", "r4", "r5", "r8", "r9"}));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("x6"));
    EXPECT_EQ(g->MoveForm, nullptr);
}

TEST_F(GridDragDropTest, ColumnDroppedBeyondTheLastMovesToTheEnd)
{
    auto* g = DropGrid(5, 4);
    for (int c = 0; c < 5; ++c)
        g->SetCells(c, 0, QStringLiteral("c%1").arg(c));
    TDragDropSettings* dd = g->DragDropSettings();
    dd->OleDropSource = dd->OleColumnDragDrop = dd->OleColumnReorder = true;
    int dropCol = -1;
    g->OnOleDropCol = [&](TObject*, int, int, int to) { dropCol = to; };
    const TPoint beyond = g->ClientToScreen(TPoint{g->GridWidth() + 10, 5});
    ScriptDrag({{beyond, MK_LBUTTON}, {beyond, 0}});
    ASSERT_TRUE(g->OleDragStart(1, 0));
    EXPECT_EQ(dropCol, 5);
    QStringList header;
    for (int c = 0; c < 5; ++c)
        header << g->Cells(c, 0);
    EXPECT_EQ(header, QStringList({"c0", "c2", "c3", "c4", "c1"}));
}

TEST_F(GridDragDropTest, ColumnsOnlyRefusesADragFromANormalRow)
{
    auto* g = NewGrid(3, 4);
    g->DragDropSettings()->OleDropSource = true;
    g->DragDropSettings()->OleColumnsOnly = true;
    bool started = false, asked = false;
    g->OnOleDragStart = [&](TObject*, int, int) { started = true; };
    g->OnOleDrag = [&](TObject*, int, int, const QString&, bool&) { asked = true; };
    EXPECT_FALSE(g->OleDragStart(1, 2));
    EXPECT_FALSE(started);
    EXPECT_FALSE(asked);
    // Without the source switch nothing starts at all.
    g->DragDropSettings()->OleDropSource = false;
    EXPECT_FALSE(g->OleDragStart(1, 0));
}

TEST_F(GridDragDropTest, DroppedCsvFileIsLoaded)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("x.csv"));
    WriteFileWhole(csv, "h1,h2\r\nv1,v2\r\n");
    const QString other = dir.filePath(QStringLiteral("x.txt"));
    WriteFileWhole(other, "zzz");
    auto* g = DropGrid(4, 4);
    QString dropped;
    g->OnOleDropFile = [&](TObject*, int, int, const QString& name, bool&) { dropped = name; };

    TDataObject txt;
    txt.SetFormat(CF_HDROP, BuildDropFiles({other}));
    DropAt(&txt, CellPoint(g, 1, 1));
    EXPECT_EQ(g->Cells(1, 1), QString());

    TDataObject data;
    data.SetFormat(CF_HDROP, BuildDropFiles({csv}));
    DropAt(&data, CellPoint(g, 1, 1));
    EXPECT_EQ(dropped, csv);
    bool found = false;
    for (int c = 0; c < g->ColCount(); ++c)
        for (int r = 0; r < g->RowCount(); ++r)
            found |= g->Cells(c, r) == QLatin1String("v2");
    EXPECT_TRUE(found);
}

TEST_F(GridDragDropTest, DroppedSpreadsheetGoesToTheSpreadsheetLoader)
{
    // No spreadsheet server is registered: the drop reaches the loader,
    // which reports it, and the grid keeps its cells.
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("book.xls"));
    WriteFileWhole(xls, "not really a workbook");
    auto* g = DropGrid(4, 4);
    g->SetCells(1, 1, QStringLiteral("keep"));
    QString asked;
    g->OnOleDrop = [&](TObject*, int, int, const QString& name, bool&) { asked = name; };
    TDataObject data;
    data.SetFormat(CF_HDROP, BuildDropFiles({xls}));
    try {
        DropAt(&data, CellPoint(g, 1, 1));
        ADD_FAILURE() << "the spreadsheet loader was not reached";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Excel OLE server not found"));
    }
    EXPECT_EQ(asked, xls);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("keep"));
}

TEST_F(GridDragDropTest, DroppedCellStreamIsPlacedAndADamagedOneIsNot)
{
    auto* src = NewGrid(4, 4);
    Fill(src, 1, 1, {"s1\ts2"});
    TMemoryStream ms;
    src->SaveRectToBinStream(TRect{1, 1, 2, 1}, &ms);
    auto block = [](const QByteArray& stream) {
        QByteArray b;
        const quint32 n = quint32(stream.size());
        for (int i = 0; i < 4; ++i)
            b.append(char((n >> (8 * i)) & 0xFF));
        b.append(4, '\0');
        return b + stream;
    };
    auto* g = DropGrid(5, 5);
    int droppedCount = 0;
    g->OnOleDropped = [&](TObject*, const TGridRect&) { ++droppedCount; };
    TDataObject bad;
    bad.SetFormat(GridCellsClipboardFormat(), block(ms.Bytes().left(ms.Bytes().size() / 2)));
    DropAt(&bad, CellPoint(g, 2, 3));
    EXPECT_EQ(g->Cells(2, 3), QString());
    EXPECT_EQ(g->Cells(3, 3), QString());

    TDataObject good;
    good.SetFormat(GridCellsClipboardFormat(), block(ms.Bytes()));
    DropAt(&good, CellPoint(g, 2, 3));
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("s1"));
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("s2"));
    EXPECT_EQ(droppedCount, 2);
}

TEST_F(GridDragDropTest, DragOverShowsTheRowMarkOnlyOverDataCells)
{
    auto* g = DropGrid(4, 6);
    TGridDropTarget* t = g->GridDropTarget();
    ASSERT_TRUE(t && g->ArwL);
    bool allow = true;
    t->DragMouseMove(CellPoint(g, 2, 3), allow, DropFormatBit(dfText));
    EXPECT_TRUE(allow);
    EXPECT_TRUE(g->ArwL->Visible());
    const TRect cr = g->TBaseGrid::CellRect(2, 3);
    EXPECT_EQ(g->ArwL->Top() + g->ArwL->Height() / 2, g->ClientToScreen(TPoint{0, cr.Top}).Y);

    allow = true;
    t->DragMouseMove(CellPoint(g, 2, 0), allow, DropFormatBit(dfText));
    EXPECT_FALSE(allow);
    EXPECT_FALSE(g->ArwL->Visible());

    // A refusing OnOleDragOver wins.
    g->OnOleDragOver = [](TObject*, int, int, bool& a) { a = false; };
    allow = true;
    t->DragMouseMove(CellPoint(g, 2, 3), allow, DropFormatBit(dfText));
    EXPECT_FALSE(allow);
}

TEST_F(GridDragDropTest, DragImageFormNeverActivates)
{
    auto* g = NewGrid(3, 3);
    Select(g, 1, 1, 2, 2);
    TCustomForm* f = g->SelectionToForm(g->Selection());
    auto* n = dynamic_cast<TNoActiveForm*>(f);
    ASSERT_TRUE(n);
    EXPECT_EQ(f->Params().Style, 0x88800000u);
    EXPECT_EQ(n->ClassStyle(), 0x800u);
    EXPECT_EQ(f->Perform(WM_MOUSEACTIVATE), 3);
    EXPECT_EQ(f->Perform(WM_ACTIVATE, 1), 1);
    f->Free();
}

} // namespace

namespace {

// Drags from other programs arrive as the toolkit's drag data.
TEST_F(GridDragDropTest, TextAndOneFileFromOtherProgramsAreDropped)
{
    auto* g = DropGrid(4, 4);
    QMimeData text;
    text.setText(QStringLiteral("outside"));
    const TPoint at = CellPoint(g, 2, 2);
    EXPECT_EQ(DeliverInboundDrag(TInboundDragStep::Enter, &text, at, MK_LBUTTON), DROPEFFECT_COPY);
    EXPECT_EQ(DeliverInboundDrag(TInboundDragStep::Move, &text, at, MK_LBUTTON), DROPEFFECT_COPY);
    EXPECT_EQ(DeliverInboundDrag(TInboundDragStep::Drop, &text, at, 0), DROPEFFECT_COPY);
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("outside"));

    // Only a single local file is taken; anything else carries nothing.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    WriteFileWhole(csv, "p,q\r\n");
    QMimeData one, two, none;
    one.setUrls({QUrl::fromLocalFile(csv)});
    two.setUrls({QUrl::fromLocalFile(csv), QUrl::fromLocalFile(csv)});
    none.setData(QStringLiteral("application/x-other"), "zz");
    EXPECT_TRUE(InboundDataObject(&one));
    EXPECT_FALSE(InboundDataObject(&two));
    EXPECT_FALSE(InboundDataObject(&none));
    QString dropped;
    g->OnOleDropFile = [&](TObject*, int, int, const QString& name, bool&) { dropped = name; };
    DeliverInboundDrag(TInboundDragStep::Enter, &one, at, MK_LBUTTON);
    DeliverInboundDrag(TInboundDragStep::Drop, &one, at, 0);
    EXPECT_EQ(dropped, csv);

    // Outside any target nothing is accepted and a leave ends the drag.
    const TPoint away = Form->ClientToScreen(TPoint{650, 450});
    EXPECT_EQ(DeliverInboundDrag(TInboundDragStep::Enter, &text, away, MK_LBUTTON), DROPEFFECT_NONE);
    EXPECT_EQ(DeliverInboundDrag(TInboundDragStep::Leave, nullptr, away, 0), DROPEFFECT_NONE);
}

} // namespace

namespace {

// The mouse starts a drag: a press on the selection and a move past three
// pixels; a press and release without moving selects the released cell.
TEST_F(GridDragDropTest, PressOnTheSelectionAndMoveDragsToAnotherGrid)
{
    auto* a = NewGrid(4, 4);
    a->SetOptions(a->Options() & ~goEditing);
    a->DragDropSettings()->OleDropSource = true;
    Fill(a, 1, 1, {"m1\tm2"});
    auto* b = DropGridBelow(4, 3);
    Select(a, 1, 1, 2, 1);
    const TRect cr = a->TBaseGrid::CellRect(1, 1);
    const int x = cr.Left + 10, y = cr.Top + 5;
    int started = 0;
    a->OnOleDragStart = [&](TObject*, int, int) { ++started; };

    // A click without a move: no drag, the released cell is selected.
    Input::MouseDown(a, mbLeft, x, y);
    Input::MouseUp(a, mbLeft, x, y);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(a->Selection(), (TGridRect{1, 1, 1, 1}));

    Select(a, 1, 1, 2, 1);
    const TPoint at = CellPoint(b, 1, 1);
    ScriptDrag({{at, MK_LBUTTON}, {at, 0}});
    Input::MouseDown(a, mbLeft, x, y);
    Input::MouseMove(a, x + 2, y, ssLeft);
    EXPECT_EQ(started, 0);
    Input::MouseMove(a, x + 6, y, ssLeft);
    EXPECT_EQ(started, 1);
    Input::MouseUp(a, mbLeft, x + 6, y);
    EXPECT_EQ(b->Cells(1, 1), QStringLiteral("m1"));
    EXPECT_EQ(b->Cells(2, 1), QStringLiteral("m2"));
    // A move between grids clears the source cells.
    EXPECT_EQ(a->Cells(1, 1), QString());
}

// A move whose drop the target's OnOleDrop refuses (the person answered No),
// or that the target cannot paste, changes nothing on either side: the
// source keeps its cells and its OnOleDragStop hears that nothing was done.
// The same drop allowed moves.
TEST_F(GridDragDropTest, AMoveRefusedByTheDropHandlerKeepsTheSource)
{
    // The target's cells take no value: read-only, or refused one by one
    // by OnClipboardBeforePasteCell.
    enum TCells { kAllCells, kReadOnlyCells, kPasteRefused };
    const struct {
        const char* Name;
        bool SameGrid; // dropped within the source grid
        bool Rtf;      // the pressed cell's rich text goes (OleDropRTF)
        bool Allow;    // OnOleDrop's answer
        bool Takes;    // the target takes a paste (editing)
        TCells Cells = kAllCells;
        bool Stream = false; // the cell stream goes (AllowFmtClipboard)
    } cases[] = {
        {"to another grid", false, false, false, true},
        {"to another grid as rich text", false, true, false, true},
        {"within the grid", true, false, false, true},
        {"to another grid that takes no paste", false, false, true, false},
        {"to another grid whose target cells are read-only", false, false, true, true, kReadOnlyCells},
        {"to another grid whose paste handler refuses every cell", false, false, true, true, kPasteRefused},
        {"to another grid, allowed", false, false, true, true},
        {"to another grid as the cell stream", false, false, false, true, kAllCells, true},
        {"within the grid as the cell stream", true, false, false, true, kAllCells, true},
        {"to another grid as the cell stream, read-only", false, false, true, true, kReadOnlyCells, true},
        {"to another grid as the cell stream, every cell refused", false, false, true, true, kPasteRefused, true},
        {"to another grid as the cell stream, allowed", false, false, true, true, kAllCells, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = NewGrid(4, 5);
        a->SetOptions(a->Options() & ~goEditing);
        a->DragDropSettings()->OleDropSource = true;
        a->DragDropSettings()->SetOleDropTarget(true);
        a->DragDropSettings()->SetOleDropRTF(c.Rtf);
        a->Navigation()->AllowFmtClipboard = c.Stream;
        Fill(a, 1, 1, {"m1\tm2"});
        auto* b = DropGridBelow(4, 3);
        if (!c.Takes)
            b->SetOptions(b->Options() & ~goEditing);
        TExStringGrid* target = c.SameGrid ? a : b;
        if (c.Cells == kReadOnlyCells)
            for (int col = 1; col <= 3; ++col)
                b->SetReadOnly(col, 2, true);
        if (c.Cells == kPasteRefused)
            b->OnClipboardBeforePasteCell = [](TObject*, int, int, QString&, bool& allow) { allow = false; };
        int asked = 0;
        target->OnOleDrop = [&](TObject*, int, int, const QString&, bool& allow) {
            ++asked;
            allow = c.Allow;
        };
        QList<int> stops;
        a->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
        Select(a, 1, 1, 2, 1);
        const int dropRow = c.SameGrid ? 3 : 2;
        ASSERT_TRUE(DragOnto(a, 1, 1, target, 1, dropRow));
        SetRTFDragDrop(false);
        EXPECT_EQ(asked, 1);
        if (c.Allow && c.Takes && c.Cells == kAllCells) {
            EXPECT_EQ(QStringList({a->Cells(1, 1), a->Cells(2, 1)}), QStringList({"", ""}));
            EXPECT_EQ(b->Cells(1, 2), QStringLiteral("m1"));
            EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
        } else {
            EXPECT_EQ(QStringList({a->Cells(1, 1), a->Cells(2, 1)}), QStringList({"m1", "m2"}));
            EXPECT_EQ(QStringList({target->Cells(1, dropRow), target->Cells(2, dropRow)}), QStringList({"", ""}));
            EXPECT_EQ(stops, QList<int>{DROPEFFECT_NONE});
        }
        delete Form;
        Form = nullptr;
    }
}

// The texts of the cells (c1 .. c2, r1 .. r2), a row as its values joined
// by "|".
QStringList Block(TExStringGrid* g, int c1, int r1, int c2, int r2)
{
    QStringList rows;
    for (int r = r1; r <= r2; ++r) {
        QStringList v;
        for (int c = c1; c <= c2; ++c)
            v << g->Cells(c, r);
        rows << v.join(QLatin1Char('|'));
    }
    return rows;
}

// The same block as one line, its rows joined by " / ".
std::string Shown(TExStringGrid* g, int c1, int r1, int c2, int r2)
{
    return Block(g, c1, r1, c2, r2).join(QStringLiteral(" / ")).toStdString();
}

// A move of a block of two rows of three cells whose drop places only part
// of it: the source clears the cells whose values landed and keeps the
// rest, on every path the drag takes (text, rich text, the cell stream),
// into another grid and within its own grid, where target and source may
// overlap. Past the target's last row every path grows the grid as the text
// path does; no path writes over a read-only cell. The stop tells a move.
TEST_F(GridDragDropTest, AMoveTakesFromItsSourceOnlyWhatLanded)
{
    enum TPath { kText, kRichText, kCells };
    enum TTarget { kPlain, kReadOnlyCell, kRefusedColumn };
    const struct {
        const char* Name;
        TPath Path;
        TTarget Target;
        bool SameGrid;
        int DropCol, DropRow;
        QStringList Source; // rows 1 .. 4, columns 1 .. 4 of the source grid
        QStringList Landed; // rows 1 .. 4, columns 1 .. 4 of the target grid
        int TargetRows;     // the target grid's row count afterwards
        bool InsertRows = false; // OleInsertRows
    } cases[] = {
        {"text, a read-only target cell", kText, kReadOnlyCell, false, 1, 2,
         {"|b1||", "|||", "|||", "|||"}, {"|||", "a1|ro|c1|", "a2|b2|c2|", "|||"}, 4},
        {"text, the paste handler refusing a column", kText, kRefusedColumn, false, 1, 2,
         {"||c1|", "||c2|", "|||", "|||"}, {"|||", "a1|b1||", "a2|b2||", "|||"}, 4},
        {"text past the last row", kText, kPlain, false, 1, 3,
         {"|||", "|||", "|||", "|||"}, {"|||", "|||", "a1|b1|c1|", "a2|b2|c2|"}, 5},
        {"cell stream, a read-only target cell", kCells, kReadOnlyCell, false, 1, 2,
         {"|b1||", "|||", "|||", "|||"}, {"|||", "a1|ro|c1|", "a2|b2|c2|", "|||"}, 4},
        {"cell stream, the paste handler refusing a column", kCells, kRefusedColumn, false, 1, 2,
         {"||c1|", "||c2|", "|||", "|||"}, {"|||", "a1|b1||", "a2|b2||", "|||"}, 4},
        {"cell stream past the last row", kCells, kPlain, false, 1, 3,
         {"|||", "|||", "|||", "|||"}, {"|||", "|||", "a1|b1|c1|", "a2|b2|c2|"}, 5},
        {"rich text, the pressed cell alone", kRichText, kPlain, false, 1, 2,
         {"a1||c1|", "a2|b2|c2|", "|||", "|||"}, {"|||", "b1|||", "|||", "|||"}, 4},
        {"text within the grid, overlapping", kText, kPlain, true, 2, 2,
         {"|||", "|a1|b1|c1", "|a2|b2|c2", "|||"}, {}, 5},
        {"cell stream within the grid, overlapping", kCells, kPlain, true, 2, 2,
         {"|||", "|a1|b1|c1", "|a2|b2|c2", "|||"}, {}, 5},
        {"text within the grid, onto itself", kText, kPlain, true, 1, 1,
         {"a1|b1|c1|", "a2|b2|c2|", "|||", "|||"}, {}, 5},
        {"cell stream within the grid, onto itself", kCells, kPlain, true, 1, 1,
         {"a1|b1|c1|", "a2|b2|c2|", "|||", "|||"}, {}, 5},
        {"text within the grid, a read-only target cell", kText, kReadOnlyCell, true, 2, 2,
         {"||c1|", "|a1|b1|", "|a2|b2|c2", "|||"}, {}, 5},
        {"cell stream within the grid, a read-only target cell", kCells, kReadOnlyCell, true, 2, 2,
         {"||c1|", "|a1|b1|", "|a2|b2|c2", "|||"}, {}, 5},
        {"text within the grid, rows inserted above the block", kText, kPlain, true, 1, 1,
         {"a1|b1|c1|", "a2|b2|c2|", "|||", "|||"}, {}, 7, true},
        {"cell stream within the grid, rows inserted above the block", kCells, kPlain, true, 1, 1,
         {"a1|b1|c1|", "a2|b2|c2|", "|||", "|||"}, {}, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = NewGrid(5, 5);
        a->DragDropSettings()->OleDropSource = true;
        a->DragDropSettings()->SetOleDropTarget(true);
        a->DragDropSettings()->SetOleDropRTF(c.Path == kRichText);
        a->Navigation()->AllowFmtClipboard = c.Path == kCells;
        a->DragDropSettings()->OleInsertRows = c.InsertRows;
        Fill(a, 1, 1, {"a1\tb1\tc1", "a2\tb2\tc2"});
        auto* b = DropGridBelow(5, 4);
        TExStringGrid* target = c.SameGrid ? a : b;
        if (c.Target == kReadOnlyCell && c.SameGrid) {
            // The empty cell c1 would go to.
            a->SetReadOnly(4, 2, true);
        } else if (c.Target == kReadOnlyCell) {
            b->SetCells(2, 2, QStringLiteral("ro"));
            b->SetReadOnly(2, 2, true);
        }
        if (c.Target == kRefusedColumn)
            target->OnClipboardBeforePasteCell = [](TObject*, int col, int, QString&, bool& allow) {
                allow = col != 3;
            };
        QList<int> stops;
        a->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
        Select(a, 1, 1, 3, 2);
        ASSERT_TRUE(DragOnto(a, 2, 1, target, c.DropCol, c.DropRow));
        SetRTFDragDrop(false);
        auto shown = [](const QStringList& rows) { return rows.join(QStringLiteral(" / ")).toStdString(); };
        EXPECT_EQ(shown(Block(a, 1, 1, 4, 4)), shown(c.Source)) << "the source";
        if (!c.SameGrid) {
            EXPECT_EQ(shown(Block(b, 1, 1, 4, 4)), shown(c.Landed)) << "the target";
        }
        EXPECT_EQ(target->RowCount(), c.TargetRows);
        EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
        delete Form;
        Form = nullptr;
    }
}

// A dragged cell stream that holds a whole grid (every cell below the fixed
// ones selected) lands where it is dropped, as any other: the target keeps
// its size, its other cells and its read-only cell.
TEST_F(GridDragDropTest, AWholeGridsCellStreamLandsWhereItIsDropped)
{
    auto* a = NewGrid(3, 3);
    a->SaveFixedCells = false;
    a->Navigation()->AllowFmtClipboard = true;
    a->DragDropSettings()->OleDropSource = true;
    Fill(a, 1, 1, {"p1\tq1", "p2\tq2"});
    Select(a, 1, 1, 2, 2);
    auto* b = DropGridBelow(5, 5);
    Fill(b, 1, 1, {"k1\tk2\tk3"});
    b->SetCells(3, 3, QStringLiteral("ro"));
    b->SetReadOnly(3, 3, true);
    ASSERT_TRUE(DragOnto(a, 1, 1, b, 2, 2));
    EXPECT_EQ(b->ColCount(), 5);
    EXPECT_EQ(b->RowCount(), 5);
    QStringList rows;
    for (int r = 1; r <= 3; ++r)
        rows << QStringList{b->Cells(1, r), b->Cells(2, r), b->Cells(3, r)}.join(QLatin1Char('|'));
    EXPECT_EQ(rows.join(QStringLiteral(" / ")).toStdString(), "k1|k2|k3 / |p1|q1 / |p2|ro");
    // The source keeps the value the read-only cell did not take.
    EXPECT_EQ(QStringList({a->Cells(1, 1), a->Cells(2, 1), a->Cells(1, 2), a->Cells(2, 2)}).join('|').toStdString(),
              "|||q2");
}

// A move out of a grid that removes its dragged rows (OleRemoveRows, whole
// rows selected) removes a row only when all its values landed; a row with
// a value the target kept out stays, without the values that did land.
TEST_F(GridDragDropTest, AMoveThatRemovesRowsRemovesOnlyTheRowsThatLandedWhole)
{
    const struct {
        const char* Name;
        bool ReadOnly; // the target's cell for x2 is read-only
        const char* Source; // columns 1 and 2 of the source's rows afterwards
        const char* Target; // columns 1 and 2 of the target's rows 1 and 2
    } cases[] = {
        {"every value landed", false, "r1|x1 / r4|x4 / r5|x5", "r2|x2 / r3|x3"},
        {"a value kept out", true, "r1|x1 / |x2 / r4|x4 / r5|x5", "r2| / r3|x3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = RowSource(6);
        a->DragDropSettings()->OleRemoveRows = true;
        Select(a, 1, 2, 2, 3);
        auto* b = DropGridBelow(3, 5);
        if (c.ReadOnly)
            b->SetReadOnly(2, 1, true);
        QList<int> stops;
        a->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
        ASSERT_TRUE(DragOnto(a, 1, 2, b, 1, 1));
        EXPECT_EQ(Shown(a, 1, 1, 2, a->RowCount() - 1), c.Source) << "the source";
        EXPECT_EQ(Shown(b, 1, 1, 2, 2), c.Target) << "the target";
        EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
        delete Form;
        Form = nullptr;
    }
}

// A move of rows picked one by one, kept by their real rows across hidden
// rows (RowSelectPersistent): the rows the drag carried are the rows that
// go, whether they are cleared or removed, never the rows whose display
// index matches a picked real row.
TEST_F(GridDragDropTest, AMoveOfPickedRowsOverAHiddenRowTakesThePickedRows)
{
    const struct {
        const char* Name;
        bool RemoveRows;    // OleRemoveRows
        const char* Source; // columns 1 and 2 of the source's shown rows afterwards
        bool Stream = false; // the cell stream goes (AllowFmtClipboard)
    } cases[] = {
        {"cleared", false, "r1|x1 / | / r4|x4 / | / r6|x6"},
        {"removed", true, "r1|x1 / r4|x4 / r6|x6"},
        {"cleared, as the cell stream", false, "r1|x1 / | / r4|x4 / | / r6|x6", true},
        {"removed, as the cell stream", true, "r1|x1 / r4|x4 / r6|x6", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = RowSource(7);
        a->DragDropSettings()->OleRemoveRows = c.RemoveRows;
        a->Navigation()->AllowFmtClipboard = c.Stream;
        a->MouseActions()->SetDisjunctRowSelect(true);
        a->MouseActions()->RowSelectPersistent = true;
        a->HideRow(2);
        // Shown rows 2 and 4: r3 and r5.
        a->SetRowSelect(a->RealRowIndex(2), true);
        a->SetRowSelect(a->RealRowIndex(4), true);
        ASSERT_EQ(a->Cells(1, 2), "r3");
        auto* b = DropGridBelow(3, 5);
        ASSERT_TRUE(DragOnto(a, 1, 2, b, 1, 1));
        EXPECT_EQ(Shown(b, 1, 1, 2, 2), "r3|x3 / r5|x5") << "the target";
        EXPECT_EQ(Shown(a, 1, 1, 2, a->RowCount() - 1), c.Source) << "the source";
        delete Form;
        Form = nullptr;
    }
}

// A move within the grid of rows picked one by one whose drop inserts rows
// above them (OleInsertRows): the picked rows moved down with the inserted
// ones, and the move takes them where they are now, not the rows that came
// to stand at their old places.
TEST_F(GridDragDropTest, AMoveOfPickedRowsBelowInsertedRowsTakesThemWhereTheyMoved)
{
    const struct {
        const char* Name;
        bool RemoveRows;    // OleRemoveRows
        const char* Source; // column 1 of the grid's rows afterwards
    } cases[] = {
        {"cleared", false, "r3 / r5 / r1 / r2 /  / r4 / "},
        {"removed", true, "r3 / r5 / r1 / r2 / r4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = RowSource(6);
        a->DragDropSettings()->SetOleDropTarget(true);
        a->DragDropSettings()->OleInsertRows = true;
        a->DragDropSettings()->OleRemoveRows = c.RemoveRows;
        a->MouseActions()->SetDisjunctRowSelect(true);
        a->SetRowSelect(3, true);
        a->SetRowSelect(5, true);
        ASSERT_TRUE(DragOnto(a, 1, 3, a, 1, 1));
        EXPECT_EQ(Shown(a, 1, 1, 1, a->RowCount() - 1), c.Source);
        delete Form;
        Form = nullptr;
    }
}

// A drop on a grid that inserts dropped rows (OleInsertRows) inserts them
// above the row it lands on, whether the drag carries text or the cell
// stream: the target's own rows move down, none is written over.
TEST_F(GridDragDropTest, ADropThatInsertsRowsWritesOverNoRowOnEveryPath)
{
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "the cell stream" : "text");
        auto* a = NewGrid(3, 4);
        a->DragDropSettings()->OleDropSource = true;
        a->Navigation()->AllowFmtClipboard = stream;
        Fill(a, 1, 1, {"a1	b1", "a2	b2"});
        Select(a, 1, 1, 2, 2);
        auto* b = DropGridBelow(3, 4);
        b->DragDropSettings()->OleInsertRows = true;
        Fill(b, 1, 1, {"k1	l1", "k2	l2", "k3	l3"});
        ASSERT_TRUE(DragOnto(a, 1, 1, b, 1, 2));
        EXPECT_EQ(Shown(b, 1, 1, 2, b->RowCount() - 1), "k1|l1 / a1|b1 / a2|b2 / k2|l2 / k3|l3") << "the target";
        EXPECT_EQ(Shown(a, 1, 1, 2, 2), "| / |") << "the source";
        delete Form;
        Form = nullptr;
    }
}

// A move within the grid whose drop inserts its rows inside the dragged
// block (OleInsertRows): the block's rows below the drop moved down with the
// inserted ones, and the move takes them there, on every path the drag
// takes.
TEST_F(GridDragDropTest, AMoveDroppedInsideItsOwnBlockTakesTheRowsThatMovedDown)
{
    const struct {
        const char* Name;
        bool Stream;        // the cell stream goes (AllowFmtClipboard)
        bool RemoveRows;    // OleRemoveRows (whole rows selected)
        const char* Source; // column 1 of the grid's rows afterwards
    } cases[] = {
        {"text, cleared", false, false, "r1 /  / r2 / r3 / r4 /  /  / r5"},
        {"text, removed", false, true, "r1 / r2 / r3 / r4 / r5"},
        {"cell stream, cleared", true, false, "r1 /  / r2 / r3 / r4 /  /  / r5"},
        {"cell stream, removed", true, true, "r1 / r2 / r3 / r4 / r5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = NewGrid(3, 6);
        Label(a, 5);
        if (c.RemoveRows)
            a->SetOptions(a->Options() | goRowSelect);
        a->DragDropSettings()->OleDropSource = true;
        a->DragDropSettings()->SetOleDropTarget(true);
        a->DragDropSettings()->OleInsertRows = true;
        a->DragDropSettings()->OleRemoveRows = c.RemoveRows;
        a->Navigation()->AllowFmtClipboard = c.Stream;
        Select(a, 1, 2, 2, 4);
        ASSERT_TRUE(DragOnto(a, 1, 2, a, 1, 3));
        EXPECT_EQ(Shown(a, 1, 1, 1, a->RowCount() - 1), c.Source);
        delete Form;
        Form = nullptr;
    }
}

// A move of entire rows (OleEntireRows) carries the row headers of the
// fixed column with the values; the headers are no values of the move:
// where the target's fixed column keeps them out the rows still go whole,
// and where they land the source keeps its own headers.
TEST_F(GridDragDropTest, AMoveOfEntireRowsLeavesTheRowHeadersOutOfTheMove)
{
    const struct {
        const char* Name;
        bool RemoveRows;    // OleRemoveRows
        bool TargetEntire;  // the target drops entire rows too
        const char* Source; // columns 0 .. 2 of the source's rows afterwards
        const char* Target; // columns 0 .. 2 of the target's rows 1 and 2
    } cases[] = {
        {"removed, the target's header column keeping the headers out", true, true,
         "1|r1|x1 / 4|r4|x4 / 5|r5|x5", "|r2|x2 / |r3|x3"},
        {"cleared, the target's header column keeping the headers out", false, true,
         "1|r1|x1 / 2|| / 3|| / 4|r4|x4 / 5|r5|x5", "|r2|x2 / |r3|x3"},
        {"cleared, the headers landing in the target's first column", false, false,
         "1|r1|x1 / 2|| / 3|| / 4|r4|x4 / 5|r5|x5", "|2|r2 / |3|r3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = NewGrid(3, 6);
        Label(a, 5);
        for (int r = 1; r <= 5; ++r)
            a->SetCells(0, r, QString::number(r));
        a->SetOptions(a->Options() | goRowSelect);
        a->DragDropSettings()->OleDropSource = true;
        a->DragDropSettings()->OleRemoveRows = c.RemoveRows;
        a->DragDropSettings()->OleEntireRows = true;
        Select(a, 1, 2, 2, 3);
        auto* b = DropGrid(3, 5);
        b->SetOptions(b->Options() | goRowSelect);
        b->DragDropSettings()->OleEntireRows = c.TargetEntire;
        b->SetBounds(0, 410, 600, 90);
        ASSERT_TRUE(DragOnto(a, 1, 2, b, 1, 1));
        EXPECT_EQ(Shown(b, 0, 1, 2, 2), c.Target) << "the target";
        EXPECT_EQ(Shown(a, 0, 1, 2, a->RowCount() - 1), c.Source) << "the source";
        delete Form;
        Form = nullptr;
    }
}

// A drop whose handler raises: the error reaches the drag's caller (and
// from there the person), the source keeps its cells, and the mouse is let
// go as after any drop: the grid that held it for the press holds it no
// more and the left button, whose release the drag took, is counted up; the
// target's row mark goes.
TEST_F(GridDragDropTest, ADropWhoseHandlerRaisesLetsGoOfTheMouse)
{
    auto* a = NewGrid(4, 5);
    a->SetOptions(a->Options() & ~goEditing);
    a->DragDropSettings()->OleDropSource = true;
    Fill(a, 1, 1, {"m1\tm2"});
    auto* b = DropGridBelow(4, 3);
    ASSERT_TRUE(b->ArwL);
    bool markShown = false;
    b->OnOleDrop = [&](TObject*, int, int, const QString&, bool&) {
        markShown = b->ArwL->Visible();
        throw Exception(QStringLiteral("The cells cannot go here."));
    };
    QList<int> stops;
    a->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
    Select(a, 1, 1, 2, 1);
    // The press that starts the drag.
    SetKeyDown(VK_LBUTTON, true);
    SetCaptureControl(a);
    const TPoint at = CellPoint(b, 1, 2);
    ScriptDrag({{at, MK_LBUTTON}, {at, MK_LBUTTON}, {at, 0}});
    EXPECT_THROW(a->OleDragStart(1, 1), Exception);
    // The row mark goes with the failed drop.
    EXPECT_TRUE(markShown) << "the drag showed no mark to take away";
    EXPECT_FALSE(b->ArwL->Visible()) << "the mark stayed after the failed drop";
    EXPECT_FALSE(DragRunning());
    EXPECT_EQ(GetCaptureControl(), nullptr) << "the grid still holds the mouse";
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the left button is still counted down";
    EXPECT_EQ(QStringList({a->Cells(1, 1), a->Cells(2, 1)}), QStringList({"m1", "m2"}));
    EXPECT_TRUE(stops.isEmpty()) << stops.size() << " stops";
    SetCaptureControl(nullptr);
    SetKeyDown(VK_LBUTTON, false);
}

} // namespace

namespace {

// The header row's texts of columns 0 .. 3.
std::string Headers(TExStringGrid* g, int row = 0)
{
    QStringList h;
    for (int c = 0; c < 4; ++c)
        h << g->Cells(c, row);
    return h.join(QLatin1Char('|')).toStdString();
}

void SetHeaders(TExStringGrid* g, const QString& letter)
{
    for (int c = 0; c < g->ColCount(); ++c)
        g->SetCells(c, 0, letter + QString::number(c));
}

// A cell stream dropped on a header row (the drag-over rules let a cell
// stream pass over it) lands in the first row below the headers, into rows
// made there with OleInsertRows: the headers stay where they are, as they
// are, also where a paste may write any cell (AllowClipboardAlways).
TEST_F(GridDragDropTest, ACellStreamDroppedOnAHeaderRowLandsBelowTheHeaders)
{
    const struct {
        const char* Name;
        bool SameGrid, InsertRows, Always;
        const char* Rows; // columns 1 and 2 of the target's data rows afterwards
    } cases[] = {
        {"to another grid, rows inserted", false, true, false, "a1|b1 / a2|b2 / k1|l1 / k2|l2 / k3|l3"},
        {"to another grid, rows inserted, any cell pasted", false, true, true, "a1|b1 / a2|b2 / k1|l1 / k2|l2 / k3|l3"},
        {"to another grid", false, false, false, "a1|b1 / a2|b2 / k3|l3"},
        {"to another grid, any cell pasted", false, false, true, "a1|b1 / a2|b2 / k3|l3"},
        {"within the grid, rows inserted", true, true, false, "a1|b1 / a2|b2 / | / | / a3|b3 / a4|b4"},
        {"within the grid, onto itself", true, false, true, "a1|b1 / a2|b2 / a3|b3 / a4|b4"},
    };
    for (const TRelease release : {kAtEntering, kAfterDragOver})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", " + ReleaseName(release));
            auto* a = NewGrid(4, 5);
            a->DragDropSettings()->OleDropSource = true;
            a->Navigation()->AllowFmtClipboard = true;
            SetHeaders(a, QStringLiteral("H"));
            Fill(a, 1, 1, {"a1\tb1", "a2\tb2", "a3\tb3", "a4\tb4"});
            Select(a, 1, 1, 2, 2);
            auto* b = DropGridBelow(4, 4);
            SetHeaders(b, QStringLiteral("G"));
            Fill(b, 1, 1, {"k1\tl1", "k2\tl2", "k3\tl3"});
            TExStringGrid* target = c.SameGrid ? a : b;
            target->DragDropSettings()->SetOleDropTarget(true);
            target->DragDropSettings()->OleInsertRows = c.InsertRows;
            target->Navigation()->AllowClipboardAlways = c.Always;
            QList<int> stops;
            a->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
            ASSERT_TRUE(DragOnto(a, 1, 1, target, 1, 0, release));
            EXPECT_EQ(Headers(target), c.SameGrid ? "H0|H1|H2|H3" : "G0|G1|G2|G3") << "the target's header row";
            EXPECT_EQ(Shown(target, 1, 1, 2, target->RowCount() - 1), c.Rows) << "the target";
            if (!c.SameGrid) {
                EXPECT_EQ(Shown(a, 1, 1, 2, 2), "| / |") << "the source";
            }
            EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
            delete Form;
            Form = nullptr;
        }
}

// Rows picked one by one (DisjunctRowSelect) go as one line each, whether
// or not the current row is among them: each lands in a row of its own,
// nothing is glued and no empty value follows; the move takes from the
// source exactly the rows that landed.
TEST_F(GridDragDropTest, PickedRowsGoOneLineEachWhereverTheCurrentRowIs)
{
    const struct {
        const char* Name;
        int Current;        // the current row
        bool RemoveRows;    // OleRemoveRows
        const char* Source; // columns 1 and 2 of the source's rows afterwards
    } cases[] = {
        {"the current row picked first, cleared", 2, false, "r1|x1 / | / r3|x3 / | / r5|x5"},
        {"the current row picked first, removed", 2, true, "r1|x1 / r3|x3 / r5|x5"},
        {"the current row picked last, cleared", 4, false, "r1|x1 / | / r3|x3 / | / r5|x5"},
        {"the current row not picked, cleared", 3, false, "r1|x1 / | / r3|x3 / | / r5|x5"},
        {"the current row not picked, removed", 5, true, "r1|x1 / r3|x3 / r5|x5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = RowSource(6);
        a->DragDropSettings()->OleRemoveRows = c.RemoveRows;
        a->SetRow(c.Current);
        a->MouseActions()->SetDisjunctRowSelect(true);
        a->ClearRowSelect();
        a->SetRowSelect(2, true);
        a->SetRowSelect(4, true);
        auto* b = DropGridBelow(4, 5);
        b->SetCells(3, 3, QStringLiteral("keep"));
        QStringList pasted;
        b->OnClipboardBeforePasteCell = [&](TObject*, int col, int row, QString& v, bool&) {
            pasted << QStringLiteral("%1,%2=%3").arg(col).arg(row).arg(v);
        };
        ASSERT_TRUE(DragOnto(a, 1, 2, b, 1, 1));
        EXPECT_EQ(Shown(b, 1, 1, 3, 3), "r2|x2| / r4|x4| / ||keep") << "the target";
        EXPECT_EQ(b->ColCount(), 4);
        EXPECT_EQ(pasted.join(' ').toStdString(), "1,1=r2 2,1=x2 1,2=r4 2,2=x4") << "the values pasted";
        EXPECT_EQ(Shown(a, 1, 1, 2, a->RowCount() - 1), c.Source) << "the source";
        delete Form;
        Form = nullptr;
    }
}

// A text drop that inserts its rows (OleInsertRows) inserts one row for
// each line of the text, empty lines included (a dragged row whose cells
// are empty): no line lands on a row of the target's own.
TEST_F(GridDragDropTest, ATextDropThatInsertsRowsMakesARowForEveryLineEmptyOnesIncluded)
{
    const struct {
        const char* Name;
        QStringList Column; // the dragged column's cells, rows 1 ..
        const char* Target; // column 1 of the target's data rows afterwards
    } cases[] = {
        {"an empty line inside", {"p1", "", "p3"}, "k1 / p1 /  / p3 / k2 / k3 / k4"},
        {"two empty lines inside", {"p1", "", "", "p4"}, "k1 / p1 /  /  / p4 / k2 / k3 / k4"},
        {"an empty last line", {"p1", "p2", ""}, "k1 / p1 / p2 /  / k2 / k3 / k4"},
        {"an empty first line", {"", "p2"}, "k1 /  / p2 / k2 / k3 / k4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = NewGrid(3, 6);
        a->DragDropSettings()->OleDropSource = true;
        for (int i = 0; i < c.Column.size(); ++i)
            a->SetCells(1, 1 + i, c.Column[i]);
        Select(a, 1, 1, 1, int(c.Column.size()));
        auto* b = DropGridBelow(3, 5);
        b->DragDropSettings()->OleInsertRows = true;
        Fill(b, 1, 1, {"k1", "k2", "k3", "k4"});
        ASSERT_TRUE(DragOnto(a, 1, 1, b, 1, 2));
        EXPECT_EQ(Shown(b, 1, 1, 1, b->RowCount() - 1), c.Target) << "the target";
        EXPECT_EQ(b->RowCount(), 5 + int(c.Column.size()));
        EXPECT_EQ(Column(a, 1, 1, int(c.Column.size())).join('|').remove('|').toStdString(), "") << "the source";
    }
}

// A drop on a grid that inserts dropped rows (OleInsertRows) inserts none
// where nothing is pasted: the grid takes no paste (no editing, no
// AllowClipboardAlways), or its paste handler refuses every value; on every
// path the drag takes. The source keeps its cells and hears that nothing
// was done.
TEST_F(GridDragDropTest, ADropThatPastesNothingInsertsNoRows)
{
    enum TWhy { kTakesNoPaste, kEveryValueRefused, kOneLineRefused };
    const struct {
        const char* Name;
        TWhy Why;
        bool Stream;        // the cell stream goes (AllowFmtClipboard)
        const char* Target; // columns 1 and 2 of the target's data rows afterwards
    } cases[] = {
        {"text, a grid that takes no paste", kTakesNoPaste, false, "k1|l1 / k2|l2 / k3|l3"},
        {"cell stream, a grid that takes no paste", kTakesNoPaste, true, "k1|l1 / k2|l2 / k3|l3"},
        {"text, every value refused", kEveryValueRefused, false, "k1|l1 / k2|l2 / k3|l3"},
        {"cell stream, every value refused", kEveryValueRefused, true, "k1|l1 / k2|l2 / k3|l3"},
        {"text, one line refused", kOneLineRefused, false, "k1|l1 / a2|b2 / k2|l2 / k3|l3"},
        {"cell stream, one line refused", kOneLineRefused, true, "k1|l1 / a2|b2 / k2|l2 / k3|l3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = NewGrid(3, 4);
        a->DragDropSettings()->OleDropSource = true;
        a->Navigation()->AllowFmtClipboard = c.Stream;
        Fill(a, 1, 1, {"a1\tb1", "a2\tb2"});
        Select(a, 1, 1, 2, 2);
        auto* b = DropGridBelow(3, 4);
        b->DragDropSettings()->OleInsertRows = true;
        Fill(b, 1, 1, {"k1\tl1", "k2\tl2", "k3\tl3"});
        if (c.Why == kTakesNoPaste)
            b->SetOptions(b->Options() & ~goEditing);
        else
            b->OnClipboardBeforePasteCell = [&](TObject*, int, int, QString& v, bool& allow) {
                allow = c.Why == kOneLineRefused && !v.endsWith('1');
            };
        QList<int> stops;
        a->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
        ASSERT_TRUE(DragOnto(a, 1, 1, b, 1, 2));
        EXPECT_EQ(Shown(b, 1, 1, 2, b->RowCount() - 1), c.Target) << "the target";
        if (c.Why == kOneLineRefused) {
            EXPECT_EQ(Shown(a, 1, 1, 2, 2), "a1|b1 / |") << "the source";
            EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
        } else {
            EXPECT_EQ(Shown(a, 1, 1, 2, 2), "a1|b1 / a2|b2") << "the source";
            EXPECT_EQ(stops, QList<int>{DROPEFFECT_NONE});
        }
        delete Form;
        Form = nullptr;
    }
}

// The drag-over rules decide every release: text let go over a header row
// is refused whether the drag is let go at the step that enters the grid,
// after steps over the grid, after it entered over a data row, or where no
// step looked; a drag that entered over the header row and is let go over a
// data row lands. Also where a paste may write any cell
// (AllowClipboardAlways).
TEST_F(GridDragDropTest, TheDragOverRulesDecideEveryRelease)
{
    const struct {
        const char* Name;
        TRelease Release;
        int EnterRow, DropRow;
        bool Lands;
    } cases[] = {
        {"over the header row, let go at the entering step", kAtEntering, 0, 0, false},
        {"over the header row, let go after a drag-over step", kAfterDragOver, 0, 0, false},
        {"entered over a data row, let go over the header row", kAfterDragOver, 2, 0, false},
        {"entered over the header row, let go over a data row", kAfterDragOver, 0, 2, true},
        {"over a data row, let go at the entering step", kAtEntering, 2, 2, true},
        {"entered over a data row, let go over the header row with no step there", kAwayFromTheLastStep, 2, 0, false},
        {"entered over a data row, let go over another with no step there", kAwayFromTheLastStep, 3, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* a = NewGrid(4, 4);
        a->SetOptions(a->Options() & ~goEditing);
        a->DragDropSettings()->OleDropSource = true;
        Fill(a, 1, 1, {"m1\tm2"});
        Select(a, 1, 1, 2, 1);
        auto* b = DropGridBelow(4, 4);
        b->Navigation()->AllowClipboardAlways = true;
        SetHeaders(b, QStringLiteral("G"));
        QList<int> stops;
        a->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };
        ASSERT_TRUE(DragOnto(a, 1, 1, b, 1, c.DropRow, c.Release, 1, c.EnterRow));
        EXPECT_EQ(Headers(b), "G0|G1|G2|G3") << "the target's header row";
        if (c.Lands) {
            EXPECT_EQ(Shown(b, 1, 2, 2, 2), "m1|m2") << "the target";
            EXPECT_EQ(Shown(a, 1, 1, 2, 1), "|") << "the source";
            EXPECT_EQ(stops, QList<int>{DROPEFFECT_MOVE});
        } else {
            EXPECT_EQ(Shown(b, 1, 1, 2, 3), "| / | / |") << "the target";
            EXPECT_EQ(Shown(a, 1, 1, 2, 1), "m1|m2") << "the source";
            // Refused at a step: the drag ends as cancelled; refused as it is
            // let go: the source hears that nothing was done.
            if (c.Release == kAwayFromTheLastStep)
                EXPECT_EQ(stops, QList<int>{DROPEFFECT_NONE});
            else
                EXPECT_TRUE(stops.isEmpty()) << stops.size() << " stops";
        }
        delete Form;
        Form = nullptr;
    }
}

// A move that removes its dragged rows (OleRemoveRows) across a row that
// is hidden keeps the hidden row: shown again, it stands where it stood,
// between the rows around it.
TEST_F(GridDragDropTest, AMoveThatRemovesRowsAcrossAHiddenRowKeepsIt)
{
    auto* a = RowSource(7);
    a->DragDropSettings()->OleRemoveRows = true;
    a->HideRow(3);
    // Shown rows 2 and 3: r2 and r4, the hidden r3 between them.
    ASSERT_EQ(a->Cells(1, 3), "r4");
    Select(a, 1, 2, 2, 3);
    auto* b = DropGridBelow(3, 5);
    ASSERT_TRUE(DragOnto(a, 1, 2, b, 1, 1));
    EXPECT_EQ(Shown(b, 1, 1, 2, 2), "r2|x2 / r4|x4") << "the target";
    EXPECT_EQ(Shown(a, 1, 1, 2, a->RowCount() - 1), "r1|x1 / r5|x5 / r6|x6") << "the source";
    a->UnHideRowsAll();
    EXPECT_EQ(Shown(a, 0, 0, 0, 0), "") << "the header row";
    EXPECT_EQ(Shown(a, 1, 1, 2, a->RowCount() - 1), "r1|x1 / r3|x3 / r5|x5 / r6|x6") << "the source, shown whole";
}

} // namespace

namespace {

// A paste handler that raises half way through a text drop with
// OleInsertRows: the error goes on, and no row the drop made stays without a
// value.
TEST_F(GridDragDropTest, ATextDropWhosePasteHandlerRaisesLeavesNoRowItMadeEmpty)
{
    auto* g = DropGrid(4, 6);
    Label(g, 5);
    g->DragDropSettings()->OleInsertRows = true;
    g->OnClipboardBeforePasteCell = [&](TObject*, int, int, QString& v, bool&) {
        if (v == QStringLiteral("c"))
            throw Exception(QStringLiteral("No such value here."));
    };
    TDataObject data;
    data.SetText(QStringLiteral("a\tb\r\nc\td\r\ne\tf\r\n"));
    EXPECT_THROW(DropAt(&data, CellPoint(g, 1, 2)), Exception);
    EXPECT_FALSE(DragRunning());
    EXPECT_EQ(Shown(g, 1, 1, 2, g->RowCount() - 1), "r1|x1 / a|b / r2|x2 / r3|x3 / r4|x4 / r5|x5");
}

// A paste that inserts a row per line of its own (paInsert) with
// OleInsertRows: the drop makes room once, no row stays empty.
TEST_F(GridDragDropTest, ATextDropWhosePasteInsertsRowsMakesRoomOnce)
{
    auto* g = DropGrid(4, 6);
    Label(g, 5);
    g->DragDropSettings()->OleInsertRows = true;
    g->Navigation()->ClipboardPasteAction = paInsert;
    TDataObject data;
    data.SetText(QStringLiteral("a\tb\r\nc\td\r\n"));
    DropAt(&data, CellPoint(g, 1, 2));
    EXPECT_EQ(Shown(g, 1, 1, 2, g->RowCount() - 1), "r1|x1 / a|b / c|d / r2|x2 / r3|x3 / r4|x4 / r5|x5");
}

// A move within one grid whose paste inserts a row per line (paInsert)
// above the dragged block: the block moved down with those rows, and the
// move takes the values from where they are now.
TEST_F(GridDragDropTest, AMoveWithinAGridWhosePasteInsertsRowsTakesTheBlockWhereItMoved)
{
    for (const bool insertRows : {false, true}) {
        SCOPED_TRACE(insertRows ? "OleInsertRows" : "the paste's inserts alone");
        auto* a = NewGrid(4, 8);
        Label(a, 7);
        a->DragDropSettings()->OleDropSource = true;
        a->DragDropSettings()->SetOleDropTarget(true);
        a->DragDropSettings()->OleInsertRows = insertRows;
        a->Navigation()->ClipboardPasteAction = paInsert;
        Select(a, 1, 4, 2, 5);
        ASSERT_TRUE(DragOnto(a, 1, 4, a, 1, 1, kAfterDragOver));
        EXPECT_EQ(Shown(a, 1, 1, 2, a->RowCount() - 1),
                  "r4|x4 / r5|x5 / r1|x1 / r2|x2 / r3|x3 / | / | / r6|x6 / r7|x7");
        delete Form;
        Form = nullptr;
    }
}

} // namespace
