// Long grids printed whole: the pages counted before the print are the
// pages printed, at any size, orientation and resolution, so that every
// cell comes out exactly once and each page reads "n/total" of the pages
// that came out. The pages are read back from the written PDF by an outside
// reader (poppler), every cell of them.
#include "GridData4Fixture.h"

#include "platform/graphics/PdfPrinter.h"
#include "support/PdfReader.h"
#include "support/PrintedCells.h"

#include <string>

using namespace KalTest;

namespace {

class GridPrintEveryRowTest : public GridData4Test {
protected:
    // The 3 x Rows grid of cell names, its pages numbered "Page n/total" at
    // the bottom right.
    TExStringGrid* Grid(int Rows)
    {
        TExStringGrid* g = WithCellNames(NewGrid(3, Rows));
        g->PrintSettings()->PageNr = ppBottomRight;
        g->PrintSettings()->PagePrefix = QStringLiteral("Page");
        return g;
    }
};

const char* NameOf(TPrinterOrientation o) { return o == poLandscape ? "landscape" : "portrait"; }

} // namespace

// Printed into a PDF file (the program's printer at 300 dots per inch),
// upright and turned, and through a print-start handler that changes the
// layout after the pages were counted (turns the page, enlarges the font,
// spaces the rows, asks for no count, adds rows): every cell once, on as
// many pages as were counted.
TEST_F(GridPrintEveryRowTest, EveryCellIsPrintedOnceOnThePagesCounted)
{
    using THandler = void (*)(TExStringGrid*);
    struct TCase {
        int Rows;
        TPrinterOrientation Orientation;
        const char* Handler;
        THandler Change; // done by the print-start handler; nullptr: no handler
    };
    const THandler turn = [](TExStringGrid*) { Printer()->SetOrientation(pokLandscape); };
    const THandler enlarge = [](TExStringGrid* g) {
        g->PrintSettings()->Font.SetSize(2 * g->PrintSettings()->Font.Size());
    };
    const THandler space = [](TExStringGrid* g) { g->PrintSettings()->RowSpacing += 50; };
    const THandler uncounted = [](TExStringGrid* g) {
        g->PrintSettings()->Font.SetSize(2 * g->PrintSettings()->Font.Size());
        g->FastPrint = true;
    };
    const THandler grow = [](TExStringGrid* g) {
        g->SetRowCount(g->RowCount() + 100);
        WithCellNames(g);
    };
    const TCase cases[] = {
        {1000, poLandscape, "", nullptr},
        {2000, poLandscape, "", nullptr},
        {2000, poPortrait, "", nullptr},
        {5000, poLandscape, "", nullptr},
        {5000, poPortrait, "turns the page", turn},
        {100000, poLandscape, "", nullptr},
        {100000, poPortrait, "", nullptr},
        {300, poPortrait, "enlarges the font", enlarge},
        {300, poPortrait, "spaces the rows", space},
        {300, poPortrait, "enlarges the font and asks for no count", uncounted},
        {300, poPortrait, "adds 100 rows", grow},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rows) + " rows " + NameOf(c.Orientation) +
                     (c.Change ? std::string(", a print-start handler that ") + c.Handler : std::string()));
        TExStringGrid* g = Grid(c.Rows);
        g->PrintSettings()->Orientation = c.Orientation;
        if (c.Change)
            g->OnPrintStart = [g, change = c.Change](TObject*, int, int&, int&) { change(g); };
        const QString name = QStringLiteral("rows%1.pdf").arg(c.Rows);
        Printer()->SetOutputFile(Path(name));
        g->Print();
        const QVector<TPdfPage> pages = ReadPdfWords(Path(name));
        ExpectEveryCellOnce(pages, 3, g->RowCount());
        if (g->FastPrint)
            EXPECT_EQ(pages.size(), g->PrintNrOfPages()) << "pages printed";
        else
            ExpectLabelledOf(pages, g->PrintNrOfPages());
        QFile::remove(Path(name));
    }
}

namespace {

// A preview of the grid drawn at Display on the canvas: the pages it
// counted, and the pages its drawing laid out with the last row of the
// last one (as the page-done event tells them).
struct TPreviewRun {
    int Counted = 0, Drawn = 0, LastRow = -1;
};
TPreviewRun PreviewPage(TExStringGrid* g, TCanvas* c, const TRect& Display, int Page)
{
    TPreviewRun run;
    g->OnPrintPageDone = [&](TObject*, TCanvas*, int LastRow, int, int LastPage, int, int) {
        if (LastPage > run.Drawn) {
            run.Drawn = LastPage;
            run.LastRow = LastRow;
        }
    };
    g->SetPreviewPage(Page);
    g->PrintPreview(c, Display);
    g->OnPrintPageDone = nullptr;
    run.Counted = g->PrintNrOfPages();
    return run;
}

} // namespace

// A preview counts its pages on the page it draws: wherever the display
// rectangle lies on the canvas and whatever its size, the pages the
// preview counted are the pages its drawing lays out, the last of them
// ending with the grid's last row. The canvas is a PDF printer's page at
// 300 and 600 dots per inch; the rectangles are upright and turned.
TEST_F(GridPrintEveryRowTest, APreviewCountsThePagesItDraws)
{
    TExStringGrid* g = Grid(200);
    for (int dpi : {300, 600}) {
        TPdfPrinter pdf(Path("preview.pdf"), 420, 420, dpi);
        pdf.BeginDoc();
        ASSERT_NE(pdf.Canvas(), nullptr);
        for (bool landscape : {false, true}) {
            QStringList split;
            int tried = 0;
            const int base = dpi * 4; // four inches high, upright or turned
            for (int top = 0; top < 8; ++top)
                for (int h = base; h < base + 300; ++h) {
                    const int w = landscape ? h * 141 / 100 : h * 71 / 100;
                    const TRect display(7, top, 7 + w, top + h);
                    const TPreviewRun run = PreviewPage(g, pdf.Canvas(), display, 1);
                    ++tried;
                    if (run.Counted != run.Drawn || run.LastRow != 199)
                        split << QStringLiteral("(%1,%2)-(%3,%4): counted %5, drew %6 to row %7")
                                     .arg(display.Left)
                                     .arg(display.Top)
                                     .arg(display.Right)
                                     .arg(display.Bottom)
                                     .arg(run.Counted)
                                     .arg(run.Drawn)
                                     .arg(run.LastRow);
                }
            EXPECT_TRUE(split.isEmpty()) << dpi << " dpi, " << (landscape ? "turned" : "upright") << ": "
                                         << split.size() << " of " << tried << " rectangles: "
                                         << split.mid(0, 4).join("; ").toStdString();
        }
        pdf.Abort();
    }
}

// Rectangles where the count and the drawing once took pages a rounding
// apart: every page the preview counted, each drawn onto a page of its own
// and read back, shows every cell once, labelled "n/total".
TEST_F(GridPrintEveryRowTest, EveryCellIsPreviewedOnceOnThePagesCounted)
{
    struct TCase {
        int Dpi;
        TRect Display;
    };
    const TCase cases[] = {
        {300, TRect(7, 4, 937, 1314)},  {300, TRect(7, 4, 1854, 1314)}, {300, TRect(7, 2, 1013, 1419)},
        {600, TRect(7, 1, 1867, 2621)}, {600, TRect(7, 1, 3701, 2621)}, {600, TRect(7, 2, 1867, 2623)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Dpi) + " dpi, the display rectangle " + std::to_string(c.Display.Width()) +
                     " x " + std::to_string(c.Display.Height()) + " at (" + std::to_string(c.Display.Left) + ", " +
                     std::to_string(c.Display.Top) + ")");
        TExStringGrid* g = Grid(200);
        const QString name = QStringLiteral("preview%1.pdf").arg(c.Dpi);
        {
            TPdfPrinter pdf(Path(name), 297, 210, c.Dpi);
            pdf.BeginDoc();
            ASSERT_NE(pdf.Canvas(), nullptr);
            const int pages = PreviewPage(g, pdf.Canvas(), c.Display, 1).Counted;
            ASSERT_GT(pages, 0);
            for (int p = 2; p <= pages; ++p) {
                pdf.NewPage();
                PreviewPage(g, pdf.Canvas(), c.Display, p);
            }
            pdf.EndDoc();
        }
        const QVector<TPdfPage> pages = ReadPdfWords(Path(name));
        ExpectEveryCellOnce(pages, 3, 200);
        ExpectLabelledOf(pages, g->PrintNrOfPages());
    }
}
