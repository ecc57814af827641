// Data cells on paper whatever else a page holds: fixed rows and columns
// larger than the page, a title longer than the page, columns shrunk to the
// page and bands of columns that are not printed. Every data cell comes out
// exactly once, every page holds one, and the page labels agree with the
// pages that came out; the pages are read back from the written PDF by an
// outside reader (poppler). And a print-start handler's changes count for a
// preview as for a print.
#include "GridData4Fixture.h"

#include "platform/graphics/PdfPrinter.h"
#include "support/PdfReader.h"
#include "support/PrintedCells.h"

#include <QRegularExpression>

#include <map>
#include <stdexcept>
#include <string>

using namespace KalTest;

namespace {

// A cell text of Lines lines, each naming itself: "r<row>c<col>", then
// "r<row>c<col>l1" and so on.
QString LinesOf(int c, int r, int Lines)
{
    QStringList l{CellText(c, r)};
    for (int i = 1; i < Lines; ++i)
        l << CellText(c, r) + QStringLiteral("l%1").arg(i);
    return l.join(QLatin1Char('\n'));
}

// A cell text on one line far wider than any page: its name, then 10,000
// characters.
QString WiderThanAPage(int c, int r) { return CellText(c, r) + QLatin1Char(' ') + QString(10000, QLatin1Char('x')); }

// What the pages show of the data cells (those outside the fixed rows and
// columns): how often each came out, and the pages without any.
struct TDataOnPaper {
    QStringList Missing, Twice, PagesWithout;
};

TDataOnPaper DataOnPaper(const QVector<TPdfPage>& pages, const QList<QPoint>& cells)
{
    std::map<QString, int> wanted;
    for (const QPoint& p : cells)
        wanted[CellText(p.x(), p.y())] = 0;
    TDataOnPaper d;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        bool any = false;
        for (const TPdfWord& w : pages[i].Words)
            if (auto it = wanted.find(w.Text); it != wanted.end()) {
                ++it->second;
                any = true;
            }
        if (!any)
            d.PagesWithout << QString::number(i + 1);
    }
    for (const auto& [name, n] : wanted) {
        if (n == 0)
            d.Missing << name;
        else if (n > 1)
            d.Twice << name;
    }
    return d;
}

void ExpectEveryDataCellOnce(const QVector<TPdfPage>& pages, const QList<QPoint>& cells)
{
    const TDataOnPaper d = DataOnPaper(pages, cells);
    EXPECT_TRUE(d.Missing.isEmpty()) << d.Missing.size() << " of " << cells.size()
                                     << " data cells not printed: " << d.Missing.mid(0, 8).join(' ').toStdString();
    EXPECT_TRUE(d.Twice.isEmpty()) << d.Twice.size() << " data cells printed more than once: "
                                   << d.Twice.mid(0, 8).join(' ').toStdString();
    EXPECT_TRUE(d.PagesWithout.isEmpty()) << "pages holding no data cell: " << d.PagesWithout.join(", ").toStdString()
                                          << " of " << pages.size();
}

// The data cells of the columns and rows given.
QList<QPoint> Cells(int FromCol, int ToCol, int FromRow, int ToRow)
{
    QList<QPoint> l;
    for (int r = FromRow; r <= ToRow; ++r)
        for (int c = FromCol; c <= ToCol; ++c)
            l << QPoint(c, r);
    return l;
}

// The labels of the pages, in order.
std::string Labels(const QVector<TPdfPage>& pages)
{
    QStringList l;
    for (const TPdfPage& p : pages)
        l << LabelOf(p);
    return l.join(QLatin1Char(' ')).toStdString();
}

// The labels of a print in one band over Pages pages: "1/n" .. "n/n" ("1"
// alone for one page, which shows no total).
std::string OneBand(int Pages)
{
    QStringList l;
    for (int i = 1; i <= Pages; ++i)
        l << (Pages > 1 ? QStringLiteral("%1/%2").arg(i).arg(Pages) : QStringLiteral("1"));
    return l.join(QLatin1Char(' ')).toStdString();
}

const char* NameOf(TPrinterOrientation o) { return o == poLandscape ? "landscape" : "portrait"; }

class GridPrintRoomTest : public GridData4Test {
protected:
    // A grid of cell names, its pages numbered "Page n/total" at the bottom
    // right.
    TExStringGrid* Grid(int Cols, int Rows, int FixedCols, int FixedRows)
    {
        TExStringGrid* g = WithCellNames(NewGrid(Cols, Rows, FixedCols, FixedRows));
        g->PrintSettings()->PageNr = ppBottomRight;
        g->PrintSettings()->PagePrefix = QStringLiteral("Page");
        return g;
    }
    QVector<TPdfPage> Printed(TExStringGrid* g, void (TExStringGrid::*Print)() = &TExStringGrid::Print)
    {
        Printer()->SetOutputFile(Path("room.pdf"));
        (g->*Print)();
        return ReadPdfWords(Path("room.pdf"));
    }
    // The grid of Cols x Rows, with one fixed row, printed: every data cell
    // once, on the pages counted, labelled as one band.
    void ExpectEveryDataRowOnceInOneBand(TExStringGrid* g, int Cols, int Rows)
    {
        const QVector<TPdfPage> pages = Printed(g);
        ExpectEveryDataCellOnce(pages, Cells(0, Cols - 1, 1, Rows - 1));
        EXPECT_EQ(Labels(pages), OneBand(int(pages.size())));
        EXPECT_EQ(int(pages.size()), g->PrintNrOfPages());
    }
};

} // namespace

// Fixed rows repeated on every page that fill the page, or more than fill
// it: the first data row of each page still prints, the fixed rows giving
// way above it. On the first page they are the rectangle's own rows, which
// print whole when they fit a page: the data then start on the next page
// when they do not fit beside them.
TEST_F(GridPrintRoomTest, RepeatedFixedRowsLeaveRoomForTheData)
{
    struct TCase {
        int Cols, Rows, FixedLines;
    };
    const TCase cases[] = {{1, 3, 300}, {3, 20, 300}, {2, 30, 60}, {2, 12, 95}};
    for (const TCase& c : cases)
        for (TPrinterOrientation o : {poPortrait, poLandscape}) {
            SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) + ", fixed row 0 of " +
                         std::to_string(c.FixedLines) + " lines, " + NameOf(o));
            TExStringGrid* g = Grid(c.Cols, c.Rows, 0, 1);
            g->Multilinecells = true;
            for (int col = 0; col < c.Cols; ++col)
                g->SetCells(col, 0, LinesOf(col, 0, c.FixedLines));
            g->PrintSettings()->RepeatFixedRows = true;
            g->PrintSettings()->Orientation = o;
            const QVector<TPdfPage> pages = Printed(g);
            ASSERT_FALSE(pages.isEmpty());
            const TDataOnPaper d = DataOnPaper(pages, Cells(0, c.Cols - 1, 1, c.Rows - 1));
            EXPECT_TRUE(d.Missing.isEmpty()) << d.Missing.size() << " data cells not printed: "
                                             << d.Missing.mid(0, 8).join(' ').toStdString();
            EXPECT_TRUE(d.Twice.isEmpty()) << d.Twice.size() << " data cells printed more than once";
            // Only the first page may hold the fixed row alone.
            QStringList without = d.PagesWithout;
            if (!without.isEmpty() && without.first() == QLatin1String("1") &&
                DataOnPaper({pages[0]}, Cells(0, c.Cols - 1, 0, 0)).Missing.isEmpty())
                without.removeFirst();
            EXPECT_TRUE(without.isEmpty()) << "pages holding no data cell: " << without.join(", ").toStdString()
                                           << " of " << pages.size();
            EXPECT_EQ(Labels(pages), OneBand(int(pages.size())));
            EXPECT_EQ(int(pages.size()), g->PrintNrOfPages());
        }
}

// A title of more lines than the page holds gives way to the data: every
// data cell prints once, upright and turned.
TEST_F(GridPrintRoomTest, ALongTitleLeavesRoomForTheData)
{
    struct TCase {
        int Cols, Rows, TitleLines;
        TPrintPosition At;
    };
    const TCase cases[] = {{1, 2, 80, ppTopLeft}, {3, 50, 80, ppTopCenter}, {3, 50, 200, ppTopRight},
                           {2, 40, 80, ppBottomLeft}, {1, 2, 200, ppBottomCenter}};
    for (const TCase& c : cases)
        for (TPrinterOrientation o : {poPortrait, poLandscape}) {
            SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) + ", a title of " +
                         std::to_string(c.TitleLines) + " lines at position " + std::to_string(int(c.At)) + ", " +
                         NameOf(o));
            TExStringGrid* g = Grid(c.Cols, c.Rows, 0, 1);
            TPrintSettings* ps = g->PrintSettings();
            ps->Title = c.At;
            for (int i = 0; i < c.TitleLines; ++i)
                ps->TitleLines()->Add(QStringLiteral("Title%1").arg(i));
            ps->Orientation = o;
            ExpectEveryDataRowOnceInOneBand(g, c.Cols, c.Rows);
        }
}

// A fixed column wider than the page, repeated on every band: each band
// still prints its data columns, the fixed column giving way beside them.
// In the first band it is the rectangle's own column, which, wider than the
// page, takes a band of its own.
TEST_F(GridPrintRoomTest, RepeatedFixedColumnsLeaveRoomForTheData)
{
    struct TCase {
        int Cols, Rows;
    };
    for (const TCase& c : {TCase{2, 2}, TCase{6, 30}}) {
        SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) + ", fixed column 0 wider than the page");
        TExStringGrid* g = Grid(c.Cols, c.Rows, 1, 0);
        g->SetCells(0, 1, WiderThanAPage(0, 1));
        g->PrintSettings()->RepeatFixedCols = true;
        const QVector<TPdfPage> pages = Printed(g);
        const TDataOnPaper d = DataOnPaper(pages, Cells(1, c.Cols - 1, 0, c.Rows - 1));
        EXPECT_TRUE(d.Missing.isEmpty()) << d.Missing.size() << " data cells not printed: "
                                         << d.Missing.mid(0, 8).join(' ').toStdString();
        EXPECT_TRUE(d.Twice.isEmpty()) << d.Twice.size() << " data cells printed more than once";
        // The pages without data are the first band's, which holds the fixed
        // column.
        for (const QString& p : d.PagesWithout) {
            const int i = p.toInt() - 1;
            EXPECT_TRUE(LabelOf(pages[i]).endsWith(QLatin1String("-1")))
                << "page " << i + 1 << " of band " << LabelOf(pages[i]).toStdString() << " holds no data";
            EXPECT_TRUE(DataOnPaper({pages[i]}, {QPoint(0, 0)}).Missing.isEmpty() ||
                        DataOnPaper({pages[i]}, {QPoint(0, 1)}).Missing.isEmpty())
                << "page " << i + 1 << " holds neither data nor the fixed column";
        }
        // No cell of the fixed column runs into the data beside it.
        for (const TPdfPage& p : pages)
            for (const TPdfWord& w : p.Words)
                EXPECT_FALSE(w.Text.contains(QLatin1String("xr")) || w.Text.contains(QLatin1String("xx r")))
                    << "a fixed cell's text runs into " << w.Text.left(40).toStdString();
    }
}

// The selected rows printed, the first column not selected and the second
// wider than the page: the unselected column makes no page of its own.
TEST_F(GridPrintRoomTest, ABandOfColumnsNotPrintedIsNoPage)
{
    TExStringGrid* g = Grid(3, 2, 0, 0);
    g->SetCells(1, 0, WiderThanAPage(1, 0));
    g->PrintSettings()->PagePrefix = QStringLiteral("Pg");
    g->SetSelection(TGridRect{1, 0, 2, 1});
    Printer()->SetOutputFile(Path("room.pdf"));
    g->PrintSelectedRows();
    const QVector<TPdfPage> pages = ReadPdfWords(Path("room.pdf"));
    ExpectEveryDataCellOnce(pages, Cells(1, 2, 0, 1));
    for (const QPoint& p : Cells(0, 0, 0, 1))
        EXPECT_EQ(DataOnPaper(pages, {p}).Missing.size(), 1) << "the column not selected printed";
}

// Shrunk to the page, every column of a wide grid lies within its one band:
// widths of many sizes rounded to the page leave no column outside it.
TEST_F(GridPrintRoomTest, ColumnsShrunkToThePageFitItsBand)
{
    struct TCase {
        bool Repeat;
        TPrinterOrientation O;
    };
    for (const TCase& c : {TCase{true, poPortrait}, TCase{false, poPortrait}, TCase{true, poLandscape},
                           TCase{false, poLandscape}}) {
        SCOPED_TRACE(std::string(c.Repeat ? "fixed row and column repeated, " : "") + NameOf(c.O));
        TExStringGrid* g = Grid(30, 300, 1, 1);
        for (int col = 0; col < 30; ++col)
            for (int r = 0; r < 300; ++r)
                g->SetCells(col, r, CellText(col, r) + QString((col * 7 + r) % 23 == 0 ? 3 + col % 11 : 0, 'w'));
        TPrintSettings* ps = g->PrintSettings();
        ps->FitToPage = fpShrink;
        ps->RepeatFixedRows = c.Repeat;
        ps->RepeatFixedCols = c.Repeat;
        ps->Orientation = c.O;
        const QVector<TPdfPage> pages = Printed(g);
        // Cells with a tail of w's read as their name and the tail in one word.
        std::map<QString, int> seen;
        for (const TPdfPage& p : pages)
            for (const TPdfWord& w : p.Words)
                if (w.Text.startsWith(QLatin1Char('r')))
                    ++seen[QString(w.Text).remove(QLatin1Char('w'))];
        QStringList missing;
        for (int r = 1; r < 300; ++r)
            for (int col = 1; col < 30; ++col)
                if (seen[CellText(col, r)] != 1)
                    missing << CellText(col, r);
        EXPECT_TRUE(missing.isEmpty()) << missing.size() << " data cells not printed once: "
                                       << missing.mid(0, 8).join(' ').toStdString();
        EXPECT_EQ(Labels(pages), OneBand(int(pages.size()))) << "one band";
    }
}

namespace {

// The pages a preview counted, and those its drawing laid out (as its
// page-done event tells them) with the last row of the last one.
struct TPreviewRun {
    int Counted = 0, Drawn = 0, LastRow = -1;
};

} // namespace

// A print-start handler that changes the layout of a preview: the preview
// counts the pages again after it, so that the count it reports is the
// pages it lays out, and every cell is drawn on the pages counted.
TEST_F(GridPrintRoomTest, APreviewCountsAgainAfterItsPrintStartHandler)
{
    using THandler = void (*)(TExStringGrid*);
    struct TCase {
        const char* Name;
        THandler Change;
    };
    const TCase cases[] = {
        {"doubles the print font",
         [](TExStringGrid* g) { g->PrintSettings()->Font.SetSize(2 * g->PrintSettings()->Font.Size()); }},
        {"spaces the rows", [](TExStringGrid* g) { g->PrintSettings()->RowSpacing += 50; }},
        {"adds 200 rows",
         [](TExStringGrid* g) {
             g->SetRowCount(g->RowCount() + 200);
             WithCellNames(g);
         }},
    };
    const TRect display(0, 0, 1000, 1414);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("a print-start handler that ") + c.Name);
        TExStringGrid* g = Grid(3, 200, 1, 1);
        bool changed = false;
        g->OnPrintStart = [&](TObject*, int, int&, int&) {
            if (!changed)
                c.Change(g);
            changed = true;
        };
        const QString name = QStringLiteral("preview.pdf");
        TPreviewRun run;
        {
            TPdfPrinter pdf(Path(name), 210, 297, 300);
            pdf.BeginDoc();
            ASSERT_NE(pdf.Canvas(), nullptr);
            g->OnPrintPageDone = [&](TObject*, TCanvas*, int LastRow, int, int LastPage, int, int) {
                if (LastPage > run.Drawn) {
                    run.Drawn = LastPage;
                    run.LastRow = LastRow;
                }
            };
            // The whole print drawn at once shows how many pages it lays out.
            g->SetPrintPageRange(1, INT_MAX);
            g->PrintPreview(pdf.Canvas(), display);
            run.Counted = g->PrintNrOfPages();
            EXPECT_EQ(run.Counted, run.Drawn) << "pages counted and laid out";
            EXPECT_EQ(run.LastRow, g->RowCount() - 1) << "the last row laid out";
            g->OnPrintPageDone = nullptr;
            pdf.Abort();
        }
        {
            // Page by page, each onto a page of its own.
            TPdfPrinter pdf(Path(name), 210, 297, 300);
            pdf.BeginDoc();
            for (int p = 1; p <= run.Counted; ++p) {
                if (p > 1)
                    pdf.NewPage();
                g->SetPreviewPage(p);
                g->PrintPreview(pdf.Canvas(), display);
            }
            pdf.EndDoc();
        }
        const QVector<TPdfPage> pages = ReadPdfWords(Path(name));
        ExpectEveryDataCellOnce(pages, Cells(1, 2, 1, g->RowCount() - 1));
        EXPECT_EQ(Labels(pages), OneBand(run.Counted));
        g->OnPrintStart = nullptr;
    }
}

// A print-start handler that turns FastPrint on after the pages were
// counted, asking for more pages than there are: the pages are counted
// again, so that the range is clipped to them and the labels tell the pages
// that came out.
TEST_F(GridPrintRoomTest, FastPrintTurnedOnByTheHandlerStillCounts)
{
    TExStringGrid* g = Grid(3, 200, 1, 1);
    g->OnPrintStart = [&](TObject*, int, int& From, int& To) {
        g->FastPrint = true;
        From = 1;
        To = 10;
    };
    const QVector<TPdfPage> pages = Printed(g);
    const int n = g->PrintNrOfPages();
    EXPECT_LT(n, 10) << "pages reported";
    EXPECT_EQ(int(pages.size()), n);
    ExpectEveryDataCellOnce(pages, Cells(1, 2, 1, 199));
    EXPECT_EQ(Labels(pages), OneBand(int(pages.size())));
    g->FastPrint = false;
    g->OnPrintStart = nullptr;
}

// A merged cell over a hidden column prints its own text once, across the
// shown columns it covers; the cells it covers print nothing.
TEST_F(GridPrintRoomTest, AMergeOverAHiddenColumnPrintsItsBaseCell)
{
    TExStringGrid* g = Grid(6, 2, 0, 0);
    g->MergeCells(0, 0, 4, 1);
    g->HideColumn(2);
    const QVector<TPdfPage> pages = Printed(g);
    ExpectEveryDataCellOnce(pages, {QPoint(0, 0), QPoint(4, 0), QPoint(5, 0), QPoint(0, 1), QPoint(1, 1),
                                    QPoint(3, 1), QPoint(4, 1), QPoint(5, 1)});
    for (const QPoint& covered : {QPoint(1, 0), QPoint(2, 0), QPoint(3, 0), QPoint(2, 1)})
        EXPECT_EQ(DataOnPaper(pages, {covered}).Missing.size(), 1)
            << CellText(covered.x(), covered.y()).toStdString() << " printed";
}

// Columns fitted to the page when only some of the grid's columns print:
// the selected columns fill the page, and no more than it, their texts
// grown with them.
TEST_F(GridPrintRoomTest, OnlyThePrintedColumnsAreFittedToThePage)
{
    for (TFitToPage fit : {fpAlways, fpGrow}) {
        SCOPED_TRACE(fit == fpAlways ? "always" : "grow");
        TExStringGrid* g = Grid(12, 20, 1, 1);
        // Texts of some length, grown about twice to fill the page: the
        // fitting keeps the spacing as it is, so the reader may see a text
        // and the next one as one word.
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 12; ++c)
                g->SetCells(c, r, CellText(c, r) + QLatin1Char(' ') + QString(25, QLatin1Char('m')));
        g->PrintSettings()->FitToPage = fit;
        g->SetSelection(TGridRect{3, 2, 4, 6});
        Printer()->SetOutputFile(Path("fit.pdf"));
        g->PrintSelectedCols();
        QVector<TPdfPage> pages = ReadPdfWords(Path("fit.pdf"));
        static const QRegularExpression name(QStringLiteral("r\\d+c\\d+(?!\\d)"));
        for (TPdfPage& p : pages) {
            QVector<TPdfWord> names;
            for (const TPdfWord& w : p.Words) {
                if (w.Text.startsWith(QLatin1String("Page")) || !w.Text.contains(name)) {
                    names << w;
                    continue;
                }
                for (auto m = name.globalMatch(w.Text); m.hasNext();)
                    names << TPdfWord{m.next().captured(), w.XMin, w.YMin, w.XMax, w.YMax};
            }
            p.Words = names;
        }
        ExpectEveryDataCellOnce(pages, Cells(3, 4, 2, 6));
        EXPECT_EQ(Labels(pages), OneBand(int(pages.size())));
        // The two columns reach across the page.
        double left = 1e9, right = 0;
        for (const TPdfPage& p : pages)
            for (const TPdfWord& w : p.Words)
                if (w.Text.startsWith(QLatin1Char('r'))) {
                    left = std::min(left, w.XMin);
                    right = std::max(right, w.XMax);
                }
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_LT(left, pages[0].Width / 8);
        EXPECT_GT(right, pages[0].Width / 2);
    }
}

// A merged cell whose columns hold nothing else: the columns widen to its
// text, which does not run into the next cell.
TEST_F(GridPrintRoomTest, AMergedCellsColumnsHoldItsText)
{
    TExStringGrid* g = Grid(4, 1, 0, 0);
    g->MergeCells(1, 0, 2, 1);
    g->SetCells(1, 0, CellText(1, 0) + QStringLiteral(" merged over two columns"));
    const QVector<TPdfPage> pages = Printed(g);
    ExpectEveryDataCellOnce(pages, {QPoint(0, 0), QPoint(1, 0), QPoint(3, 0)});
    double mergedEnd = -1, nextStart = -1;
    for (const TPdfPage& p : pages)
        for (const TPdfWord& w : p.Words) {
            if (w.Text == QLatin1String("columns"))
                mergedEnd = w.XMax;
            if (w.Text == CellText(3, 0))
                nextStart = w.XMin;
        }
    ASSERT_GE(mergedEnd, 0);
    ASSERT_GE(nextStart, 0);
    EXPECT_LT(mergedEnd, nextStart) << "the merged cell's text runs into the next cell";
}

// A merged cell reaching past its band: its text, centred, stands on the
// band's page, not over the columns of the next band.
TEST_F(GridPrintRoomTest, AMergeCrossingABandEdgeKeepsItsTextOnThePage)
{
    TExStringGrid* g = Grid(8, 2, 0, 0);
    for (int c = 0; c < 8; ++c)
        g->SetCells(c, 1, CellText(c, 1) + QLatin1Char(' ') + QString(40, QLatin1Char('x')));
    g->MergeCells(1, 0, 5, 1);
    g->OnGetAlignment = [](TObject*, int, int, TAlignment& HA, TVAlignment&) { HA = taCenter; };
    const QVector<TPdfPage> pages = Printed(g);
    ExpectEveryDataCellOnce(pages, QList<QPoint>{QPoint(0, 0), QPoint(1, 0), QPoint(6, 0), QPoint(7, 0)} +
                                       Cells(0, 7, 1, 1));
}

// A print-start or new-page handler that raises while the pages are
// counted leaves the page range as it was.
TEST_F(GridPrintRoomTest, ACountEndedByAHandlerLeavesThePageRange)
{
    TExStringGrid* g = Grid(3, 300, 1, 1);
    g->OnPrintNewPage = [](TObject*, int ARow, bool&) {
        if (ARow == 150)
            throw std::runtime_error("stop");
    };
    TPdfPrinter pdf(Path("raised.pdf"), 210, 297, 300);
    pdf.BeginDoc();
    g->SetPreviewPage(2);
    EXPECT_THROW(g->PrintPreview(pdf.Canvas(), TRect(0, 0, 1000, 1414)), std::runtime_error);
    EXPECT_EQ(g->PrintPageFrom(), 2);
    EXPECT_EQ(g->PrintPageTo(), 2);
    pdf.Abort();
    g->OnPrintNewPage = nullptr;
}
