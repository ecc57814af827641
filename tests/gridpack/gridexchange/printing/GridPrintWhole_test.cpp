// What fits a page reaches the paper whole: a row (or column) that fits a
// page is never cut beside the fixed rows (columns) a page already holds; it
// starts the next page (band). Sizes no page can hold, from the size
// handlers, print cut at the page's edge and never overflow, a negative one
// counting as none. And a preview stopped by a raising handler gives the
// caller's canvas back as it was. The pages are read back from the written
// PDF by an outside reader (poppler).
#include "GridData4Fixture.h"

#include "platform/graphics/PdfPrinter.h"
#include "support/PdfReader.h"
#include "support/PrintedCells.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

using namespace KalTest;

namespace {

// A cell of Lines lines, each naming itself: "r<row>c<col>", then
// "r<row>c<col>p1" and so on.
QString LinesOf(int c, int r, int Lines)
{
    QStringList l{CellText(c, r)};
    for (int i = 1; i < Lines; ++i)
        l << CellPartText(c, r, i);
    return l.join(QLatin1Char('\n'));
}

// A cell of one line of Words words, each naming itself.
QString WordsOf(int c, int r, int Words)
{
    QStringList l{CellText(c, r)};
    for (int i = 1; i < Words; ++i)
        l << CellPartText(c, r, i);
    return l.join(QLatin1Char(' '));
}

// How often each name of a cell (its first line and its parts) stands on
// the pages.
std::map<QString, int> NamesOnPaper(const QVector<TPdfPage>& pages)
{
    std::map<QString, int> n;
    for (const TPdfPage& p : pages)
        for (const TPdfWord& w : p.Words)
            if (ReadCellWord(w.Text))
                ++n[w.Text];
    return n;
}

// The names of cell (c, r) of Parts parts that the pages do not hold
// exactly once (AtLeastOnce: at least once).
QStringList NotOnce(const std::map<QString, int>& seen, int c, int r, int Parts, bool AtLeastOnce = false)
{
    QStringList wrong;
    for (int i = 0; i < Parts; ++i) {
        const QString name = i == 0 ? CellText(c, r) : CellPartText(c, r, i);
        const auto it = seen.find(name);
        const int n = it == seen.end() ? 0 : it->second;
        if (AtLeastOnce ? n < 1 : n != 1)
            wrong << QStringLiteral("%1 x%2").arg(name).arg(n);
    }
    return wrong;
}

// Words standing (partly) off their page.
QStringList OffThePage(const QVector<TPdfPage>& pages)
{
    QStringList off;
    for (qsizetype i = 0; i < pages.size(); ++i)
        for (const TPdfWord& w : pages[i].Words)
            if (w.XMin < -0.5 || w.YMin < -0.5 || w.XMax > pages[i].Width + 0.5 || w.YMax > pages[i].Height + 0.5)
                off << QStringLiteral("%1 on page %2").arg(w.Text).arg(i + 1);
    return off;
}

// Pages holding no cell at all.
QStringList PagesWithoutCells(const QVector<TPdfPage>& pages)
{
    QStringList empty;
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (CellsOn(pages[i]).empty())
            empty << QString::number(i + 1);
    return empty;
}

std::string Head(const QStringList& l) { return l.mid(0, 8).join(' ').toStdString(); }

class GridPrintWholeTest : public GridData4Test {
protected:
    QVector<TPdfPage> Printed(TExStringGrid* g)
    {
        Printer()->SetOutputFile(Path("whole.pdf"));
        g->Print();
        return ReadPdfWords(Path("whole.pdf"));
    }
};

} // namespace

// One column, fixed row 0 over data row 1, both of many lines: a row that
// fits a page prints whole, on the next page when it does not fit beside
// the fixed row; the rectangle's own fixed row is a row like any other.
// Repeated, the fixed row gives way to the data on the pages after the
// first, where it stands whole.
TEST_F(GridPrintWholeTest, ARowThatFitsAPageIsNeverCut)
{
    struct TCase {
        int FixedLines, DataLines;
        bool Repeat;
        TPrinterOrientation O;
    };
    // An A4 page upright holds about 87 lines of the print font, turned
    // about 58; each row here fits its page alone.
    // The rows of 80 lines count about 90 with the eighth added to a row's
    // height: taller than the page's room, they are cut at its edge, on a
    // page of their own, where their 80 lines still fit.
    const TCase cases[] = {{10, 70, false, poPortrait}, {70, 70, false, poPortrait}, {70, 70, true, poPortrait},
                           {10, 80, false, poPortrait}, {80, 80, false, poPortrait}, {80, 80, true, poPortrait},
                           {40, 50, false, poPortrait}, {25, 45, false, poLandscape}, {45, 45, true, poLandscape}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("fixed row of " + std::to_string(c.FixedLines) + " lines" + (c.Repeat ? ", repeated," : "") +
                     " over a row of " + std::to_string(c.DataLines) +
                     (c.O == poLandscape ? " lines, landscape" : " lines, portrait"));
        TExStringGrid* g = NewGrid(1, 2, 0, 1);
        g->Multilinecells = true;
        g->SetCells(0, 0, LinesOf(0, 0, c.FixedLines));
        g->SetCells(0, 1, LinesOf(0, 1, c.DataLines));
        g->PrintSettings()->RepeatFixedRows = c.Repeat;
        g->PrintSettings()->Orientation = c.O;
        const QVector<TPdfPage> pages = Printed(g);
        const auto seen = NamesOnPaper(pages);
        const QStringList data = NotOnce(seen, 0, 1, c.DataLines);
        EXPECT_TRUE(data.isEmpty()) << data.size() << " of " << c.DataLines
                                    << " lines of the data row not printed once: " << Head(data);
        const QStringList fixed = NotOnce(seen, 0, 0, c.FixedLines, c.Repeat);
        EXPECT_TRUE(fixed.isEmpty()) << fixed.size() << " of " << c.FixedLines
                                     << " lines of the fixed row not printed: " << Head(fixed);
        EXPECT_TRUE(PagesWithoutCells(pages).isEmpty()) << "blank pages " << PagesWithoutCells(pages).join(' ').toStdString();
    }
}

// A fixed column beside a data column, each of which fits the page's width
// alone but not both: each prints whole, the data column on a band of its
// own.
TEST_F(GridPrintWholeTest, AColumnThatFitsAPageIsNeverCut)
{
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "fixed column repeated" : "the rectangle's own fixed column");
        TExStringGrid* g = NewGrid(2, 2, 1, 0);
        // The words a column takes are counted in the print's fonts, in
        // whatever face they resolve to: the data column one word short of
        // the page's width (a band takes a column while its width and
        // spacing stay within the page less the right margin), the fixed
        // one three words shorter still.
        TMeasure m(Path("m.pdf"));
        const TPrintSettings* ps = g->PrintSettings();
        const int room = int(std::lround(Printer()->PageWidth() * 254.0 / Printer()->PixelsPerInchX())) -
                         ps->RightSize - (ps->ColumnSpacing + 20);
        const auto width = [&](int c, int words) {
            const TFont& f = c == 0 ? *g->FixedFont() : *g->Font();
            return std::max(m.Width(g, f, WordsOf(c, 0, words)), m.Width(g, f, WordsOf(c, 1, words)));
        };
        int dataWords = 1;
        while (dataWords < 200 && width(1, dataWords + 2) <= room)
            ++dataWords;
        const int fixedWords = std::max(1, dataWords - 3);
        ASSERT_GT(width(0, fixedWords) + width(1, dataWords) + ps->ColumnSpacing + 20, room)
            << "the columns fit a page together: " << fixedWords << " and " << dataWords << " words";
        for (int r = 0; r < 2; ++r) {
            g->SetCells(0, r, WordsOf(0, r, fixedWords));
            g->SetCells(1, r, WordsOf(1, r, dataWords));
        }
        g->PrintSettings()->RepeatFixedCols = repeat;
        const QVector<TPdfPage> pages = Printed(g);
        const auto seen = NamesOnPaper(pages);
        for (int r = 0; r < 2; ++r) {
            const QStringList data = NotOnce(seen, 1, r, dataWords);
            EXPECT_TRUE(data.isEmpty()) << data.size() << " of " << dataWords << " words of r" << r
                                        << "c1 not printed once: " << Head(data);
            const QStringList fixed = NotOnce(seen, 0, r, fixedWords, true);
            EXPECT_TRUE(fixed.isEmpty()) << fixed.size() << " of " << fixedWords << " words of r" << r
                                         << "c0 not printed: " << Head(fixed);
        }
    }
}

// Sizes the size handlers give that no page can hold, or below nothing: no
// cell lost, nothing drawn off the page. A row or column larger than the
// page goes on a page (band) of its own, cut at its edge, so that each
// cell's first line (at its top left) is on paper; one sized below nothing
// counts as none and the cells around it print.
TEST_F(GridPrintWholeTest, SizesNoPageCanHoldLoseNoCell)
{
    struct TCase {
        const char* Name;
        int Cols, Rows;
        int RowHeight; // 0: the handler is not set
        int ColWidth;
        int OnlyIndex; // -1: every row (column), else only this one
        int Pages;     // pages expected, 0: not checked
    };
    const TCase cases[] = {
        {"rows of 2,000,000,000", 1, 5, 2000000000, 0, -1, 5},
        {"rows of 1,073,741,823", 1, 5, 1073741823, 0, -1, 5},
        {"row 2 of INT_MAX", 2, 5, INT_MAX, 0, 2, 3},
        {"columns of 1,073,741,823", 3, 5, 0, 1073741823, -1, 3},
        {"columns of 2,000,000,000", 3, 5, 0, 2000000000, -1, 3},
        {"column 1 of -2,000,000,000", 3, 5, 0, -2000000000, 1, 1},
        {"row 2 of -2,000,000,000", 3, 5, -2000000000, 0, 2, 1},
        {"column 1 of INT_MIN", 3, 5, 0, INT_MIN, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExStringGrid* g = WithCellNames(NewGrid(c.Cols, c.Rows, 0, 0));
        // A row or column sized to nothing lays its cells over their
        // neighbours': it holds no text, and only the others are asked for.
        const auto none = [&](int col, int r) {
            return c.OnlyIndex >= 0 &&
                   ((c.RowHeight < 0 && r == c.OnlyIndex) || (c.ColWidth < 0 && col == c.OnlyIndex));
        };
        for (int r = 0; r < c.Rows; ++r)
            for (int col = 0; col < c.Cols; ++col)
                if (none(col, r))
                    g->SetCells(col, r, QString());
        if (c.RowHeight != 0)
            g->OnPrintSetRowHeight = [&](TObject*, int ARow, int& Height) {
                if (c.OnlyIndex < 0 || ARow == c.OnlyIndex)
                    Height = c.RowHeight;
            };
        if (c.ColWidth != 0)
            g->OnPrintSetColumnWidth = [&](TObject*, int ACol, int& Width) {
                if (c.OnlyIndex < 0 || ACol == c.OnlyIndex)
                    Width = c.ColWidth;
            };
        const QVector<TPdfPage> pages = Printed(g);
        const auto seen = NamesOnPaper(pages);
        QStringList lost;
        for (int r = 0; r < c.Rows; ++r)
            for (int col = 0; col < c.Cols; ++col)
                if (!none(col, r) && NotOnce(seen, col, r, 1).size() > 0)
                    lost << CellText(col, r);
        EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << c.Rows * c.Cols
                                    << " cells not printed once: " << Head(lost);
        EXPECT_TRUE(OffThePage(pages).isEmpty()) << "drawn off the page: " << Head(OffThePage(pages));
        EXPECT_TRUE(PagesWithoutCells(pages).isEmpty())
            << "pages holding no cell: " << PagesWithoutCells(pages).join(' ').toStdString() << " of "
            << pages.size();
        if (c.Pages > 0) {
            EXPECT_EQ(int(pages.size()), c.Pages);
        }
        EXPECT_EQ(int(pages.size()), g->PrintNrOfPages()) << "pages counted";
    }
}

// A preview whose page or print-start handler raises: the canvas comes back
// in the caller's units, origin and the grid's preview mark cleared, so that
// what the caller draws next lands where it asked.
TEST_F(GridPrintWholeTest, APreviewStoppedByAHandlerGivesTheCanvasBack)
{
    struct TCase {
        const char* Name;
        bool InPage; // raise from the page handler, else from print start
        bool Fast;
    };
    for (const TCase& c : {TCase{"page handler", true, false}, TCase{"print-start handler", false, false},
                           TCase{"page handler, FastPrint", true, true}}) {
        SCOPED_TRACE(c.Name);
        TExStringGrid* g = WithCellNames(NewGrid(3, 40, 1, 1));
        g->FastPrint = c.Fast;
        if (c.InPage)
            g->OnPrintPage = [](TObject*, TCanvas*, int, int, int) { throw std::runtime_error("page"); };
        else
            g->OnPrintStart = [](TObject*, int, int&, int&) { throw std::runtime_error("start"); };
        const QString file = Path("after.pdf");
        {
            TPdfPrinter pdf(file, 210, 297, 300);
            pdf.BeginDoc();
            TCanvas* cv = pdf.Canvas();
            ASSERT_NE(cv, nullptr);
            const int mode = cv->MapMode();
            const TPoint org = cv->WindowOrg();
            g->SetPreviewPage(1);
            EXPECT_THROW(g->PrintPreview(cv, TRect(150, 150, 1150, 1564)), std::runtime_error);
            EXPECT_EQ(cv->MapMode(), mode) << "mapping mode";
            EXPECT_EQ(cv->WindowOrg().X, org.X);
            EXPECT_EQ(cv->WindowOrg().Y, org.Y);
            EXPECT_FALSE(g->IsPrintPreview) << "still marked as previewing";
            // The caller's next text, one inch from the top left corner.
            cv->Font().SetSize(12);
            cv->TextOut(300, 300, QStringLiteral("afterwards"));
            pdf.EndDoc();
        }
        const QVector<TPdfPage> pages = ReadPdfWords(file);
        ASSERT_EQ(pages.size(), 1);
        bool found = false;
        for (const TPdfWord& w : pages[0].Words)
            if (w.Text == QLatin1String("afterwards")) {
                found = true;
                EXPECT_NEAR(w.XMin, 72.0, 3.0) << "the caller's text from the left edge, in points";
                EXPECT_NEAR(w.YMin, 72.0, 6.0) << "the caller's text from the top edge, in points";
            }
        EXPECT_TRUE(found) << "the caller's text is not on the page";
        g->OnPrintPage = nullptr;
        g->OnPrintStart = nullptr;
        g->FastPrint = false;
    }
}

// Two fixed rows (columns), repeated, each fitting a page but not both
// together: each prints whole where the print starts, the second on the
// next page (band), before the repeats begin; no fixed cell twice on a
// page.
TEST_F(GridPrintWholeTest, FixedRowsThatFitAPageOneByOnePrintWhole)
{
    {
        SCOPED_TRACE("two fixed rows of 50 lines, repeated");
        TExStringGrid* g = NewGrid(1, 12, 0, 2);
        g->Multilinecells = true;
        for (int r = 0; r < 12; ++r)
            g->SetCells(0, r, LinesOf(0, r, r < 2 ? 50 : 3));
        g->PrintSettings()->RepeatFixedRows = true;
        const QVector<TPdfPage> pages = Printed(g);
        const auto seen = NamesOnPaper(pages);
        for (int r = 0; r < 2; ++r) {
            const QStringList fixed = NotOnce(seen, 0, r, 50, true);
            EXPECT_TRUE(fixed.isEmpty()) << fixed.size() << " of 50 lines of fixed row " << r
                                         << " not printed: " << Head(fixed);
        }
        for (int r = 2; r < 12; ++r) {
            const QStringList data = NotOnce(seen, 0, r, 3);
            EXPECT_TRUE(data.isEmpty()) << "row " << r << ": " << Head(data);
        }
        for (qsizetype i = 0; i < pages.size(); ++i)
            for (const auto& [name, n] : CellCountsOn(pages[i]))
                EXPECT_EQ(n, 1) << name.toStdString() << " on page " << i + 1;
    }
    {
        SCOPED_TRACE("two fixed columns of 14 words, repeated");
        TExStringGrid* g = NewGrid(4, 2, 2, 0);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                g->SetCells(c, r, WordsOf(c, r, c < 2 ? 14 : 2));
        g->PrintSettings()->RepeatFixedCols = true;
        const QVector<TPdfPage> pages = Printed(g);
        const auto seen = NamesOnPaper(pages);
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c) {
                const QStringList fixed = NotOnce(seen, c, r, 14, true);
                EXPECT_TRUE(fixed.isEmpty()) << fixed.size() << " of 14 words of r" << r << "c" << c
                                             << " not printed: " << Head(fixed);
            }
            for (int c = 2; c < 4; ++c) {
                const QStringList data = NotOnce(seen, c, r, 2);
                EXPECT_TRUE(data.isEmpty()) << "r" << r << "c" << c << ": " << Head(data);
            }
        }
        for (qsizetype i = 0; i < pages.size(); ++i)
            for (const auto& [name, n] : CellCountsOn(pages[i]))
                EXPECT_EQ(n, 1) << name.toStdString() << " on page " << i + 1;
    }
}

// Size handlers that answer differently each time they are asked: a print
// asks them once for each row and column, so that the pages counted are
// the pages printed, every cell on them once, labelled as they came out.
TEST_F(GridPrintWholeTest, SizeHandlersAnsweringAnewAreAskedOncePerPrint)
{
    struct TCase {
        const char* Name;
        bool Rows;
    };
    for (const TCase& c : {TCase{"row heights", true}, TCase{"column widths", false}}) {
        SCOPED_TRACE(c.Name);
        TExStringGrid* g = WithCellNames(NewGrid(6, 60, 1, 1));
        g->PrintSettings()->PageNr = ppBottomRight;
        g->PrintSettings()->PagePrefix = QStringLiteral("Page");
        int calls = 0;
        // Small, then larger than half a page, then small again...
        // (seven answers in turn: the runs of a print ask them out of step)
        const int heights[] = {60, 1600, 90, 1200, 70, 60, 1900}, widths[] = {200, 1300, 250, 900, 1700, 220, 600};
        if (c.Rows)
            g->OnPrintSetRowHeight = [&](TObject*, int, int& Height) { Height = heights[calls++ % 7]; };
        else
            g->OnPrintSetColumnWidth = [&](TObject*, int, int& Width) { Width = widths[calls++ % 7]; };
        const QVector<TPdfPage> pages = Printed(g);
        EXPECT_EQ(int(pages.size()), g->PrintNrOfPages()) << "pages counted and printed";
        ExpectEveryCellOnce(pages, 6, 60);
        QStringList labels;
        for (const TPdfPage& p : pages)
            labels << LabelOf(p);
        if (c.Rows) {
            QStringList want;
            for (int i = 1; i <= pages.size(); ++i)
                want << QStringLiteral("%1/%2").arg(i).arg(pages.size());
            EXPECT_EQ(labels.join(' ').toStdString(), want.join(' ').toStdString());
        }
    }
}

namespace {

// The words of the pages in reading order, "|" between pages.
std::string WordsOf(const QVector<TPdfPage>& pages)
{
    QStringList l;
    for (const TPdfPage& p : pages) {
        QStringList w;
        for (const TPdfWord& x : p.Words)
            w << x.Text;
        l << w.join(' ');
    }
    return l.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

// Fixed rows repeated on every page, and a page break forced within them:
// the page that starts with the second fixed row repeats the first above
// it, and every later page holds both.
TEST_F(GridPrintWholeTest, APageStartingWithinTheFixedRowsRepeatsThoseBefore)
{
    TExStringGrid* g = WithCellNames(NewGrid(1, 8, 0, 2));
    g->PrintSettings()->RepeatFixedRows = true;
    g->OnPrintNewPage = [](TObject*, int ARow, bool& NewPage) { NewPage = NewPage || ARow == 1 || ARow == 4; };
    const QVector<TPdfPage> pages = Printed(g);
    ASSERT_GE(pages.size(), 3) << WordsOf(pages);
    EXPECT_EQ(WordsOf({pages[0]}), "r0c0") << "the break after the first fixed row";
    for (qsizetype i = 1; i < pages.size(); ++i) {
        const auto cells = CellCountsOn(pages[i]);
        for (const QString& fixed : {CellText(0, 0), CellText(0, 1)}) {
            const auto it = cells.find(fixed);
            EXPECT_TRUE(it != cells.end() && it->second == 1)
                << fixed.toStdString() << " not once on page " << i + 1 << ": " << WordsOf({pages[i]});
        }
    }
    const auto seen = NamesOnPaper(pages);
    for (int r = 2; r < 8; ++r)
        EXPECT_TRUE(NotOnce(seen, 0, r, 1).isEmpty()) << CellText(0, r).toStdString();
}

// A row taller than the page under a deep header margin with the page
// number at the top: the row is cut at the room's edge, never printed over
// the page number, which reads as it should.
TEST_F(GridPrintWholeTest, ARowTallerThanThePageLeavesThePageNumberClear)
{
    TExStringGrid* g = NewGrid(1, 2, 0, 0);
    g->Multilinecells = true;
    g->SetCells(0, 0, LinesOf(0, 0, 3));
    g->SetCells(0, 1, LinesOf(0, 1, 120));
    TPrintSettings* ps = g->PrintSettings();
    ps->PageNr = ppTopCenter;
    ps->PagePrefix = QStringLiteral("Page");
    ps->HeaderSize = 1600;
    const QVector<TPdfPage> pages = Printed(g);
    ASSERT_EQ(pages.size(), 2) << WordsOf(pages);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(LabelOf(pages[i]).toStdString(), QStringLiteral("%1/2").arg(i + 1).toStdString());
        double labelBottom = -1;
        for (const TPdfWord& w : pages[i].Words)
            if (w.Text == QLatin1String("Page"))
                labelBottom = w.YMax;
        ASSERT_GT(labelBottom, 0) << "no page number on page " << i + 1;
        for (const TPdfWord& w : pages[i].Words)
            if (ReadCellWord(w.Text))
                EXPECT_GT(w.YMin, labelBottom) << w.Text.toStdString() << " over the page number on page " << i + 1;
    }
}

// A cell merged over two columns whose own column holds no other text: its
// text stays on the page, whole, whichever band its columns fall in.
TEST_F(GridPrintWholeTest, AMergedCellsTextStaysOnItsPage)
{
    TExStringGrid* g = NewGrid(4, 1, 0, 0);
    // Both texts fit the page's width, but not side by side.
    g->SetCells(0, 0, WordsOf(0, 0, 13));
    g->MergeCells(1, 0, 2, 1);
    g->SetCells(1, 0, WordsOf(1, 0, 9));
    g->SetCells(3, 0, CellText(3, 0));
    const QVector<TPdfPage> pages = Printed(g);
    const auto seen = NamesOnPaper(pages);
    EXPECT_TRUE(NotOnce(seen, 0, 0, 13).isEmpty()) << Head(NotOnce(seen, 0, 0, 13));
    EXPECT_TRUE(NotOnce(seen, 1, 0, 9).isEmpty()) << "the merged cell: " << Head(NotOnce(seen, 1, 0, 9)) << " in "
                                                  << WordsOf(pages);
    EXPECT_TRUE(NotOnce(seen, 3, 0, 1).isEmpty()) << WordsOf(pages);
    EXPECT_TRUE(OffThePage(pages).isEmpty()) << "off the page: " << Head(OffThePage(pages));
}

// A column a handler makes narrower than its texts: they are cut where the
// next column's texts begin, so those read whole.
TEST_F(GridPrintWholeTest, TextsOfANarrowedColumnLeaveTheNextOnesWhole)
{
    for (int width : {0, 1, 40, 60, 80}) {
        SCOPED_TRACE("column 1 " + std::to_string(width) + " wide");
        TExStringGrid* g = NewGrid(3, 4, 0, 0);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                g->SetCells(c, r, WordsOf(c, r, c == 1 ? 1 + r : 2));
        g->OnPrintSetColumnWidth = [width](TObject*, int ACol, int& Width) {
            if (ACol == 1)
                Width = width;
        };
        const QVector<TPdfPage> pages = Printed(g);
        const auto seen = NamesOnPaper(pages);
        for (int r = 0; r < 4; ++r)
            for (int c : {0, 2})
                EXPECT_TRUE(NotOnce(seen, c, r, 2).isEmpty())
                    << "r" << r << "c" << c << ": " << Head(NotOnce(seen, c, r, 2)) << " in " << WordsOf(pages);
    }
}

// A text wider than its cell is cut only where a next cell's text begins:
// beside an empty cell, or in the page's last column, it runs on whole.
TEST_F(GridPrintWholeTest, ATextWiderThanItsCellRunsOnWhereNoNextTextBegins)
{
    TExStringGrid* g = NewGrid(3, 3, 0, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != 1 || c != 1)
                g->SetCells(c, r, CellText(c, r));
    g->OnPrintSetColumnWidth = [](TObject*, int ACol, int& Width) {
        if (ACol != 1)
            Width = 1;
    };
    const QVector<TPdfPage> pages = Printed(g);
    const auto seen = NamesOnPaper(pages);
    QStringList wrong;
    for (const auto& [c, r] : {std::pair{0, 1}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}})
        wrong << NotOnce(seen, c, r, 1);
    EXPECT_TRUE(wrong.isEmpty()) << Head(wrong) << " in " << WordsOf(pages);
    EXPECT_TRUE(OffThePage(pages).isEmpty()) << "off the page: " << Head(OffThePage(pages));
}

// Repeated fixed columns wider than the page give way to the band's first
// column, cut where it begins; a fixed cell short of that cut keeps its
// text whole, which runs on past the cell like any text (half a "g" of a
// large settings' font indents it further than the column's spacing).
TEST_F(GridPrintWholeTest, AFixedCellShortOfTheCutOfFixedColumnsGivingWayKeepsItsText)
{
    TExStringGrid* g = NewGrid(4, 2, 2, 0);
    for (int r = 0; r < 2; ++r) {
        g->SetCells(0, r, CellText(0, r));
        g->SetCells(1, r, WordsOf(1, r, 40));
        g->SetCells(3, r, CellText(3, r));
    }
    g->PrintSettings()->RepeatFixedCols = true;
    g->PrintSettings()->Font.SetSize(24);
    // The last column alone: the fixed columns are only repeated beside it.
    Printer()->SetOutputFile(Path("whole.pdf"));
    g->PrintRect(TGridRect{3, 0, 3, 1});
    const QVector<TPdfPage> pages = ReadPdfWords(Path("whole.pdf"));
    const auto seen = NamesOnPaper(pages);
    QStringList wrong;
    for (int r = 0; r < 2; ++r)
        for (int c : {0, 3})
            wrong << NotOnce(seen, c, r, 1);
    EXPECT_TRUE(wrong.isEmpty()) << Head(wrong) << " in " << WordsOf(pages);
}

// A mark-up cell in a column its text alone fills, the print settings'
// font (whose half "g" indents every text) far larger than the cells' own:
// the text is drawn, as a plain text is.
TEST_F(GridPrintWholeTest, AMarkupCellInAColumnItFillsIsDrawn)
{
    TExStringGrid* g = NewGrid(3, 2, 0, 0);
    for (int r = 0; r < 2; ++r) {
        g->SetCells(0, r, CellText(0, r));
        g->SetCells(1, r, QStringLiteral("<b>%1</b>").arg(CellText(1, r)));
        g->SetCells(2, r, CellText(2, r));
    }
    TPrintSettings* ps = g->PrintSettings();
    ASSERT_TRUE(ps->UseDisplayFont);
    for (int size : {36, 72}) {
        SCOPED_TRACE("the settings' font " + std::to_string(size) + " pt");
        ps->Font.SetSize(size);
        const QVector<TPdfPage> pages = Printed(g);
        const auto seen = NamesOnPaper(pages);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(NotOnce(seen, c, r, 1).isEmpty())
                    << CellText(c, r).toStdString() << " in " << WordsOf(pages);
    }
}

// Fixed rows of one line each over several pages, repeated: the pages go on
// with them as with any rows, many to a page (an A4 page holds some
// sixty), not one each under a repeat of those before.
TEST_F(GridPrintWholeTest, FixedRowsOverSeveralPagesFillTheirPages)
{
    TExStringGrid* g = WithCellNames(NewGrid(2, 305, 0, 300));
    g->PrintSettings()->RepeatFixedRows = true;
    const QVector<TPdfPage> pages = Printed(g);
    const auto seen = NamesOnPaper(pages);
    QStringList lost;
    for (int r = 0; r < 305; ++r)
        if (NotOnce(seen, 0, r, 1, r < 300).size() > 0)
            lost << CellText(0, r);
    EXPECT_TRUE(lost.isEmpty()) << Head(lost);
    EXPECT_LE(pages.size(), 12) << "pages for 305 rows of a line";
    for (qsizetype i = 0; i + 1 < pages.size(); ++i)
        EXPECT_GE(CellsOn(pages[i]).size(), 2u * 30) << "cells on page " << i + 1;
}

// Margins and spacings no page can hold, as a settings file may give them:
// the print ends, with the pages it counted, and no sum of the layout
// overflows (the sanitizer build stops on one).
TEST_F(GridPrintWholeTest, MarginsNoPageCanHoldPrint)
{
    for (int v : {INT_MAX, INT_MIN, 1 << 30}) {
        SCOPED_TRACE("margins and spacings of " + std::to_string(v));
        TExStringGrid* g = WithCellNames(NewGrid(3, 4, 1, 1));
        TPrintSettings* ps = g->PrintSettings();
        ps->LeftSize = ps->RightSize = ps->HeaderSize = ps->FooterSize = ps->TitleSpacing = v;
        ps->RowSpacing = ps->ColumnSpacing = v;
        ps->Centered = false;
        ps->PageNr = ppTopRight;
        ps->Title = ppBottomLeft;
        ps->TitleText = QStringLiteral("Title");
        const QVector<TPdfPage> pages = Printed(g);
        EXPECT_GE(pages.size(), 1);
        EXPECT_EQ(int(pages.size()), g->PrintNrOfPages());
    }
}
