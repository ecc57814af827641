// What the print writes is to be seen on the paper: texts running on over
// their empty neighbours have ink where the text layer puts them, runs stop
// where the next text begins and nowhere else, fit to page follows the text
// that prints, a large settings' Font loses no cell, wide grids with hidden
// columns print every shown cell once, and a drawn page shows its own grid's
// page total. Pages are read back by poppler (pdftotext for the words,
// pdftoppm for the picture).
#include "GridData4Fixture.h"

#include "gridpack/gridexchange/ExGridPrint.h"
#include "support/PdfReader.h"
#include "support/PrintedCells.h"

#include <map>
#include <set>
#include <string>

using namespace KalTest;

namespace {

const QString kLong = QStringLiteral("LONGTEXT alpha beta gamma delta END");
const QString kRtl = QStringLiteral("\u05D0\u05D1\u05D2\u05D3 \u05D4\u05D5\u05D6\u05D7 \u05D8\u05D9\u05DB\u05DC "
                                    "\u05DE\u05E0\u05E1\u05E2 \u05E4\u05E6\u05E7\u05E8");

// A page's words with their boxes (points), for failure messages.
std::string Listing(const TPdfPage& Page)
{
    QStringList all;
    for (const TPdfWord& w : Page.Words)
        all << QStringLiteral("%1@%2..%3/%4..%5")
                   .arg(w.Text)
                   .arg(w.XMin, 0, 'f', 1)
                   .arg(w.XMax, 0, 'f', 1)
                   .arg(w.YMin, 0, 'f', 1)
                   .arg(w.YMax, 0, 'f', 1);
    return all.join(QLatin1Char(' ')).toStdString();
}

class GridPrintRunOnTest : public GridData4Test {
protected:
    struct TPrinted {
        QVector<TPdfPage> Pages;
        QVector<QImage> Pictures;
        QString File;
    };
    static constexpr int kDpi = 300;
    TPrinted PrintAndRender(TExStringGrid* g, const QString& name, void (TExStringGrid::*How)() = &TExStringGrid::Print)
    {
        TPrinted p;
        p.File = Path(name);
        Printer()->SetOutputFile(p.File);
        (g->*How)();
        p.Pages = ReadPdfWords(p.File);
        p.Pictures = RenderPdfPages(p.File, kDpi);
        return p;
    }
    // The words of the text layer that have no ink on the picture.
    static QStringList Inkless(const TPrinted& p)
    {
        QStringList out;
        EXPECT_EQ(p.Pages.size(), p.Pictures.size());
        for (qsizetype i = 0; i < p.Pages.size() && i < p.Pictures.size(); ++i)
            for (const TPdfWord& w : p.Pages[i].Words)
                if (WordInk(p.Pictures[i], kDpi, w) == 0)
                    out << w.Text;
        return out;
    }
    static QStringList TextLayer(const TPrinted& p)
    {
        QStringList out;
        for (const TPdfPage& pg : p.Pages)
            for (const TPdfWord& w : pg.Words)
                out << w.Text;
        return out;
    }
    // A grid painted in the window's colour with 60-pixel columns.
    TExStringGrid* WindowGrid(int cols, int rows, int fixedCols, int fixedRows)
    {
        TExStringGrid* g = NewGrid(cols, rows, fixedCols, fixedRows);
        g->SetColor(clWindow);
        for (int c = 0; c < cols; ++c)
            g->SetColWidths(c, 60);
        g->PrintSettings()->NoAutoSize = true;
        return g;
    }
};

} // namespace

// A text wider than its column runs on over the empty cells beside it, and
// what the text layer holds of it is inked on the paper: over data rows,
// over fixed rows, from a repeated fixed column into the band, and a
// right-to-left text, whose beginning is what shows.
TEST_F(GridPrintRunOnTest, ARunOnTextHasInkWhereverTheTextLayerPutsIt)
{
    struct TCase {
        const char* Name;
        int FixedCols, FixedRows;
        int Col, Row; // the long text's cell
        QString Text;
        bool RepeatCols;
        QStringList Due; // words the text layer must hold
    };
    const TCase cases[] = {
        {"a data row", 0, 0, 1, 1, kLong, false, {"LONGTEXT", "alpha", "beta"}},
        {"a fixed row", 0, 1, 1, 0, kLong, false, {"LONGTEXT", "alpha", "beta"}},
        {"a repeated fixed column", 2, 0, 0, 1, kLong, true, {"LONGTEXT", "alpha", "beta"}},
        {"a right-to-left text", 0, 0, 1, 1, kRtl, false, {QStringLiteral("\u05D0")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExStringGrid* g = WindowGrid(6, 3, c.FixedCols, c.FixedRows);
        g->SetCells(0, 2, QStringLiteral("r2c0"));
        g->SetCells(5, c.Row, QStringLiteral("NEXT"));
        g->SetCells(c.Col, c.Row, c.Text);
        const bool repeated = c.RepeatCols;
        g->PrintSettings()->RepeatFixedCols = repeated;
        if (repeated) {
            // The band past the fixed columns, with them repeated in front.
            Printer()->SetOutputFile(Path("runon.pdf"));
            g->PrintRect(TGridRect{3, 0, 5, 2});
        }
        const TPrinted p = repeated ? TPrinted{ReadPdfWords(Path("runon.pdf")), RenderPdfPages(Path("runon.pdf"), kDpi),
                                               Path("runon.pdf")}
                                    : PrintAndRender(g, QStringLiteral("runon.pdf"));
        ASSERT_FALSE(p.Pages.isEmpty());
        const QStringList layer = TextLayer(p);
        for (const QString& w : c.Due)
            EXPECT_TRUE(layer.contains(w)) << w.toStdString() << " not in the text layer: "
                                           << layer.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(layer.contains(QStringLiteral("NEXT")));
        const QStringList missing = Inkless(p);
        EXPECT_TRUE(missing.isEmpty()) << "in the text layer but without ink on the page: "
                                       << missing.join(QLatin1Char(' ')).toStdString();
        g->Free();
    }
}

// A run goes on over every cell that shows nothing (blanks only, an empty
// cell merged over two columns); a text wider than its cell, whatever its
// alignment, runs over no other cell's text and shows its beginning.
TEST_F(GridPrintRunOnTest, ARunStopsOnlyBeforeTheNextText)
{
    struct TCase {
        const char* Name;
        TAlignment HA;
        int Neighbours; // 0: three blanks beside it; 1: an empty merged cell; 2: texts on both sides;
                        // 3: a text merged down from the row above
    };
    const TCase cases[] = {
        {"left, beside three blanks", taLeftJustify, 0},
        {"left, beside an empty merged cell", taLeftJustify, 1},
        {"right-aligned between texts", taRightJustify, 2},
        {"centred between texts", taCenter, 2},
        {"left between texts", taLeftJustify, 2},
        {"left, before a text merged down from above", taLeftJustify, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExStringGrid* g = WindowGrid(7, 3, 0, 0);
        g->SetCells(2, 1, kLong);
        g->SetAlignments(2, 1, c.HA);
        g->SetWordWraps(2, 1, false);
        if (c.Neighbours == 0) {
            g->SetCells(3, 1, QStringLiteral("   "));
        } else if (c.Neighbours == 1) {
            g->MergeCells(3, 1, 2, 1);
        } else if (c.Neighbours == 3) {
            g->SetCells(3, 0, QStringLiteral("UPPER"));
            g->MergeCells(3, 0, 1, 2);
        } else {
            g->SetCells(1, 1, QStringLiteral("LEFTNB"));
            g->SetCells(3, 1, QStringLiteral("RIGHTNB"));
        }
        g->SetCells(6, 1, QStringLiteral("FAR"));
        const TPrinted p = PrintAndRender(g, QStringLiteral("stops.pdf"));
        ASSERT_EQ(p.Pages.size(), 1);
        std::map<QString, TPdfWord> words;
        for (const TPdfWord& w : p.Pages[0].Words)
            words[w.Text] = w;
        ASSERT_TRUE(words.count(QStringLiteral("LONGTEXT"))) << "the text's beginning is not on the paper";
        QStringList all;
        for (const TPdfWord& w : p.Pages[0].Words)
            all << QStringLiteral("%1@%2..%3").arg(w.Text).arg(w.XMin, 0, 'f', 1).arg(w.XMax, 0, 'f', 1);
        SCOPED_TRACE("the page reads: " + all.join(QLatin1Char(' ')).toStdString());
        if (c.Neighbours == 3)
            EXPECT_TRUE(words.count(QStringLiteral("UPPER"))) << "the merged text is not on the paper";
        if (c.Neighbours < 2) {
            // Over the blanks (or the merge) and the column after: on to
            // "gamma" at least, before "FAR".
            for (const char* w : {"alpha", "beta", "gamma"})
                EXPECT_TRUE(words.count(QString::fromLatin1(w))) << w << " was cut off";
        }
        // No word of the long text overlaps another cell's text.
        const TPdfWord far = words[QStringLiteral("FAR")];
        for (const auto& [t, w] : words) {
            if (!kLong.contains(t))
                continue;
            for (const QString other :
                 {QStringLiteral("LEFTNB"), QStringLiteral("RIGHTNB"), QStringLiteral("FAR"), QStringLiteral("UPPER")}) {
                if (!words.count(other))
                    continue;
                const TPdfWord& o = words[other];
                EXPECT_FALSE(w.XMax > o.XMin && w.XMin < o.XMax)
                    << t.toStdString() << " (" << w.XMin << ".." << w.XMax << ") runs over " << other.toStdString()
                    << " (" << o.XMin << ".." << o.XMax << ")";
            }
        }
        (void)far;
        const QStringList missing = Inkless(p);
        EXPECT_TRUE(missing.isEmpty()) << "without ink: " << missing.join(QLatin1Char(' ')).toStdString();
        g->Free();
    }
}

// Fit to page shrinks a grid of 30 columns onto one page; a 1-point text
// that prints, an empty cell in a 1-point font, fixed cells in a 1-point
// font and a 1-point cell of a column not printed neither keep it at full
// size nor limit its shrink.
TEST_F(GridPrintRunOnTest, FitToPageFollowsTheTextThatPrints)
{
    struct TCase {
        const char* Name;
        int Kind;
    };
    const TCase cases[] = {
        {"nothing small", 0},         {"a 1-point cell", 1}, {"an empty cell in a 1-point font", 2},
        {"a 1-point fixed font", 3}, {"a 1-point cell not printed", 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fixed row 0, data rows 1 to 3; a 31st column for the one not printed.
        TExStringGrid* g = WithCellNames(NewGrid(c.Kind == 4 ? 31 : 30, 4, 0, 1));
        g->PrintSettings()->FitToPage = fpShrink;
        void (TExStringGrid::*how)() = &TExStringGrid::Print;
        switch (c.Kind) {
        case 1: g->SetFontSizes(3, 2, 1); break;
        case 2:
            g->SetCells(4, 2, QString());
            g->SetFontSizes(4, 2, 1);
            break;
        case 3: g->FixedFont()->SetSize(1); break;
        case 4:
            g->SetFontSizes(30, 2, 1);
            g->SetSelection(TGridRect{0, 0, 29, 3});
            how = &TExStringGrid::PrintSelectedCols;
            break;
        default: break;
        }
        const TPrinted p = PrintAndRender(g, QStringLiteral("fit.pdf"), how);
        EXPECT_EQ(p.Pages.size(), 1) << "fitted to the page, the 30 columns stand on one page";
        int cells = 0;
        for (const TPdfPage& pg : p.Pages)
            for (const auto& [t, n] : CellCountsOn(pg))
                if (ReadCellWord(t)->Row > 0 && ReadCellWord(t)->Col < 30)
                    cells += n;
        // The 1-point cell's name may be too small to read.
        EXPECT_GE(cells, 89);
        EXPECT_LE(cells, 90);
        g->Free();
    }
}

// A large settings' Font indents every text by half its "g": at any size,
// each cell's name stands on the paper and within it, or the print refuses
// and says why.
TEST_F(GridPrintRunOnTest, ALargeSettingsFontLosesNoCell)
{
    for (const int pt : {250, 600, 1500, 4000}) {
        SCOPED_TRACE(std::to_string(pt) + " pt");
        TExStringGrid* g = NewGrid(6, 4, 0, 1);
        for (int c = 0; c < 6; ++c) {
            g->SetCells(c, 0, QStringLiteral("h0c%1").arg(c));
            for (int r = 1; r < 4; ++r)
                g->SetCells(c, r, CellText(c, r));
        }
        TPrintSettings* ps = g->PrintSettings();
        ps->Font.SetSize(pt);
        ps->FitToPage = fpGrow;
        ps->PageNr = ppBottomCenter;
        QString refused;
        TPrinted p;
        p.File = Path("large.pdf");
        Printer()->SetOutputFile(p.File);
        try {
            g->Print();
        } catch (const Exception& e) {
            refused = e.Message();
        }
        if (!refused.isEmpty()) {
            // Only a Font whose indent or gaps leave the page no room.
            EXPECT_GE(pt, 1500) << refused.toStdString();
            EXPECT_TRUE(refused.contains(QStringLiteral("Font"))) << refused.toStdString();
            g->Free();
            continue;
        }
        p.Pages = ReadPdfWords(p.File);
        ASSERT_FALSE(p.Pages.isEmpty());
        std::map<QString, int> seen;
        for (const TPdfPage& pg : p.Pages)
            for (const TPdfWord& w : pg.Words) {
                seen[w.Text]++;
                EXPECT_TRUE(w.XMin >= 0 && w.XMax <= pg.Width + 0.01 && w.YMin >= 0 && w.YMax <= pg.Height + 0.01)
                    << w.Text.toStdString() << " runs off the paper: " << w.XMin << ".." << w.XMax << " of "
                    << pg.Width;
            }
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(seen[QStringLiteral("h0c%1").arg(c)], 1) << "h0c" << c;
            for (int r = 1; r < 4; ++r)
                EXPECT_EQ(seen[CellText(c, r)], 1) << CellText(c, r).toStdString();
        }
        g->Free();
    }
}

// A grid of more than 512 columns with hidden ones among them prints every
// shown cell once, those past the 512th included.
TEST_F(GridPrintRunOnTest, EveryShownColumnOfAWideGridPrintsOnce)
{
    const int cols = 530;
    TExStringGrid* g = NewGrid(cols, 3, 0, 0);
    WithCellNames(g);
    g->HideColumns(100, 109);
    ASSERT_EQ(g->ColCount(), cols - 10);
    for (int d : {0, 99, 100, 500, 510, 511, 512, 519})
        EXPECT_EQ(g->RemapColToReal(d), d < 100 ? d : d + 10) << "shown column " << d;
    for (int real : {99, 110, 511, 512, 520, 529})
        EXPECT_EQ(g->RemapColToDispl(real), real < 100 ? real : real - 10) << "real column " << real;
    Printer()->SetOutputFile(Path("wide.pdf"));
    g->Print();
    const QVector<TPdfPage> pages = ReadPdfWords(Path("wide.pdf"));
    std::map<QString, int> seen;
    for (const TPdfPage& pg : pages)
        for (const auto& [t, n] : CellCountsOn(pg))
            seen[t] += n;
    int wrong = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < cols; ++c) {
            const int due = c >= 100 && c < 110 ? 0 : 1;
            const int n = seen.count(CellText(c, r)) ? seen[CellText(c, r)] : 0;
            if (n != due && ++wrong <= 12)
                ADD_FAILURE() << CellText(c, r).toStdString() << " printed " << n << " times, due " << due;
        }
    EXPECT_EQ(wrong, 0);
}

// Removing columns from a grid of more columns than the visibility table
// holds keeps every column shown and every remaining cell printed once:
// the columns past the table are all shown, whatever lies beyond it in
// memory.
TEST_F(GridPrintRunOnTest, RemovingColumnsFromAWideGridKeepsEveryColumnShown)
{
    const int cols = 530;
    TExStringGrid* g = NewGrid(cols, 2, 0, 0);
    WithCellNames(g);
    g->RemoveCols(0, 1);
    EXPECT_EQ(g->ColCount(), cols - 1);
    EXPECT_EQ(g->AllColCount(), cols - 1) << "no column was hidden";
    for (int d : {0, 100, 510, 511, 512, 520, 528})
        EXPECT_EQ(g->RemapColToDispl(d), d) << "real column " << d;
    Printer()->SetOutputFile(Path("removed.pdf"));
    g->Print();
    std::map<QString, int> seen;
    for (const TPdfPage& pg : ReadPdfWords(Path("removed.pdf")))
        for (const auto& [t, n] : CellCountsOn(pg))
            seen[t] += n;
    int wrong = 0;
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c < cols; ++c)
            if (const int n = seen.count(CellText(c, r)) ? seen[CellText(c, r)] : 0; n != 1 && ++wrong <= 8)
                ADD_FAILURE() << CellText(c, r).toStdString() << " printed " << n << " times";
    EXPECT_EQ(wrong, 0);
}

// A page drawn with PrintDraw shows its own grid's page total, not the
// last print's.
TEST_F(GridPrintRunOnTest, PrintDrawShowsItsOwnPageTotal)
{
    const auto grid = [&](int rows) {
        TExStringGrid* g = WithCellNames(NewGrid(2, rows, 0, 0));
        g->PrintSettings()->PageNr = ppBottomRight;
        g->PrintSettings()->PagePrefix = QStringLiteral("Page");
        return g;
    };
    const auto printed = [&](TExStringGrid* g) {
        Printer()->SetOutputFile(Path("print.pdf"));
        g->Print();
        return g->PrintNrOfPages();
    };
    const auto drawn = [&](TExStringGrid* g) {
        TPdfPrinter pdf(Path("drawn.pdf"), 210, 297, 300);
        pdf.BeginDoc();
        g->PrintDraw(pdf.Canvas(), TRect(0, 0, pdf.PageWidth(), pdf.PageHeight()));
        pdf.EndDoc();
        const auto& texts = TGridPrinter::LastPageTexts();
        return texts.empty() ? QString() : texts[0].Slots[4].trimmed();
    };
    TExStringGrid* many = grid(240);
    TExStringGrid* two = grid(100);
    const int twoPages = printed(two);
    ASSERT_GT(twoPages, 1);
    const int manyPages = printed(many);
    ASSERT_GT(manyPages, twoPages);
    // The grid printed last, cut to one page.
    many->SetRowCount(10);
    EXPECT_EQ(drawn(many).toStdString(), "Page 1");
    // Another grid, after that print.
    many->SetRowCount(240);
    WithCellNames(many);
    printed(many);
    EXPECT_EQ(drawn(two).toStdString(), "Page 1/" + std::to_string(twoPages));
}

// A page with no room (a drawing rectangle of nothing, or turned inside
// out) prints no cell; when the print says so, it names the page, not the
// settings' Font, which is of an ordinary size.
TEST_F(GridPrintRunOnTest, APageWithNoRoomIsNotBlamedOnTheFont)
{
    TExStringGrid* g = WithCellNames(NewGrid(3, 4, 0, 0));
    ASSERT_LE(g->PrintSettings()->Font.Size(), 12);
    for (const TRect& r : {TRect(0, 0, 0, 0), TRect(0, 0, 2480, 0), TRect(0, 0, 0, 3508), TRect(100, 100, 0, 0)}) {
        SCOPED_TRACE(std::to_string(r.Right - r.Left) + " x " + std::to_string(r.Bottom - r.Top));
        TPdfPrinter pdf(Path("empty.pdf"), 210, 297, 300);
        pdf.BeginDoc();
        QString refused;
        try {
            g->PrintDraw(pdf.Canvas(), r);
        } catch (const Exception& e) {
            refused = e.Message();
        }
        pdf.EndDoc();
        EXPECT_FALSE(refused.contains(QStringLiteral("Font"))) << refused.toStdString();
    }
    g->Free();
}

// A merged cell's text wider than its block runs on after the block's
// right edge as any text does: over cells showing nothing (an empty
// neighbour, a neighbour covered by an empty merge), never over another
// cell's text (beside it, merged down from above, or in a lower row the
// block covers when the text stands across rows), whatever its alignment;
// a text that fits its block stands where its alignment puts it.
TEST_F(GridPrintRunOnTest, AMergedCellsRunStopsBeforeTheNextText)
{
    enum TShape { AcrossCols, AcrossRows };
    enum TBeside {
        Texts,            // every other cell holds its name
        EmptyNext,        // the cell after the block is empty
        TextMergedDown,   // the cell after the block is covered by a text merged down from above
        EmptyMergedDown,  // ...by an empty cell merged down from above
        TextInLowerRow,   // the cell after the block is empty, the one under it is not
    };
    struct TCase {
        const char* Name;
        TShape Shape;
        TAlignment HA;
        TBeside Beside;
        QStringList Due; // words of the text that must print
        QString Text = kLong;
        TVAlignment VA = vtaTop;
    };
    const QString kFits = QStringLiteral("FITS");
    const TCase cases[] = {
        {"across columns, left", AcrossCols, taLeftJustify, Texts, {"LONGTEXT"}},
        {"across columns, right", AcrossCols, taRightJustify, Texts, {"LONGTEXT"}},
        {"across columns, centred", AcrossCols, taCenter, Texts, {"LONGTEXT"}},
        {"across rows, left", AcrossRows, taLeftJustify, EmptyNext, {"LONGTEXT", "alpha"}},
        {"across rows, right", AcrossRows, taRightJustify, EmptyNext, {"LONGTEXT", "alpha"}},
        {"across rows, centred", AcrossRows, taCenter, EmptyNext, {"LONGTEXT", "alpha"}},
        {"across columns, before an empty cell", AcrossCols, taRightJustify, EmptyNext, {"LONGTEXT", "alpha", "beta"}},
        {"across rows, before a text merged down", AcrossRows, taLeftJustify, TextMergedDown, {"LONGTEXT"}},
        {"across columns, before an empty merge", AcrossCols, taCenter, EmptyMergedDown, {"LONGTEXT", "alpha", "beta"}},
        {"across rows, centred down over a lower row's text", AcrossRows, taLeftJustify, TextInLowerRow, {"LONGTEXT"},
         kLong, vtaCenter},
        // Laid out from the left as any text: its beginning shows.
        {"across columns, a right-to-left text", AcrossCols, taRightJustify, EmptyNext, {}, kRtl + QLatin1Char(' ') + kRtl},
        {"a fitting text, right", AcrossCols, taRightJustify, Texts, {"FITS"}, kFits},
        {"a fitting text, centred", AcrossCols, taCenter, Texts, {"FITS"}, kFits},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExStringGrid* g = WithCellNames(WindowGrid(6, 3, 0, 0));
        g->SetVAlignment(c.VA);
        // The block: r1c1 with r1c2, or with r2c1.
        const int nextCol = c.Shape == AcrossCols ? 3 : 2;
        if (c.Shape == AcrossCols) {
            g->SetCells(2, 1, QString());
            g->MergeCells(1, 1, 2, 1);
        } else {
            g->SetCells(1, 2, QString());
            g->MergeCells(1, 1, 1, 2);
        }
        g->SetCells(1, 1, c.Text);
        g->SetAlignments(1, 1, c.HA);
        g->SetWordWraps(1, 1, false);
        switch (c.Beside) {
        case Texts: break;
        case EmptyNext: g->SetCells(nextCol, 1, QString()); break;
        case TextMergedDown:
        case EmptyMergedDown:
            g->SetCells(nextCol, 1, QString());
            if (c.Beside == EmptyMergedDown)
                g->SetCells(nextCol, 0, QString());
            g->MergeCells(nextCol, 0, 1, 2);
            break;
        case TextInLowerRow: g->SetCells(nextCol, 1, QString()); break;
        }
        const TPrinted p = PrintAndRender(g, QStringLiteral("merged.pdf"));
        ASSERT_EQ(p.Pages.size(), 1);
        std::map<QString, TPdfWord> words;
        for (const TPdfWord& w : p.Pages[0].Words)
            words[w.Text] = w;
        SCOPED_TRACE("the page reads: " + Listing(p.Pages[0]));
        for (const QString& w : c.Due)
            EXPECT_TRUE(words.count(w)) << w.toStdString() << " is not on the paper";
        // The merged cell's words: all but the other cells' names.
        QVector<TPdfWord> own;
        for (const TPdfWord& w : p.Pages[0].Words)
            if (!ReadCellWord(w.Text))
                own << w;
        EXPECT_FALSE(own.isEmpty()) << "nothing of the merged cell's text is on the paper";
        // Every other cell's text prints, and no word of the merged cell
        // lies over any of them.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 6; ++col) {
                const QString name = CellText(col, r);
                if (g->Cells(col, r).isEmpty() || (col == 1 && r == 1))
                    continue;
                if (!words.count(name)) {
                    ADD_FAILURE() << name.toStdString() << " is not on the paper";
                    continue;
                }
                const TPdfWord& o = words[name];
                for (const TPdfWord& w : own)
                    EXPECT_FALSE(w.XMax > o.XMin && w.XMin < o.XMax && w.YMax > o.YMin && w.YMin < o.YMax)
                        << w.Text.toStdString() << " lies over " << name.toStdString();
            }
        // A text that fits its block stands in it as its alignment says:
        // the block runs from r0c1's column to r0c3's.
        if (c.Text == kFits) {
            const TPdfWord& w = words[c.Text];
            const double left = words[CellText(1, 0)].XMin, right = words[CellText(3, 0)].XMin;
            if (c.HA == taRightJustify) {
                EXPECT_GT(w.XMin, words[CellText(2, 0)].XMin);
                EXPECT_LT(w.XMax, right);
                EXPECT_GT(w.XMax, right - 8) << "right-aligned, it ends at the block's right";
            } else {
                // The names stand half a "g" into their columns; the text
                // is centred over the whole block.
                EXPECT_NEAR((w.XMin + w.XMax) / 2, (left + right) / 2, 4) << "centred in the block";
            }
        }
        const QStringList missing = Inkless(p);
        EXPECT_TRUE(missing.isEmpty()) << "without ink: " << missing.join(QLatin1Char(' ')).toStdString();
        g->Free();
    }
}

namespace {

// What a merged cell's text put on a page: the words of Text that the text
// layer lacks or that have no ink on the picture, and the words of it lying
// over another cell's name (by more than half a point either way, so that
// lines standing one under the other do not count).
struct TMergedOnPage {
    QStringList Missing, Over;
    std::string Listing;
};
TMergedOnPage MergedOnPage(const TPdfPage& Page, const QImage& Picture, int Dpi, const QString& Own,
                           const QStringList& Due)
{
    TMergedOnPage m;
    m.Listing = Listing(Page);
    for (const QString& d : Due) {
        bool inked = false;
        for (const TPdfWord& w : Page.Words)
            if (w.Text == d && WordInk(Picture, Dpi, w) != 0)
                inked = true;
        if (!inked)
            m.Missing << d;
    }
    for (const TPdfWord& w : Page.Words) {
        if (ReadCellWord(w.Text))
            continue;
        for (const TPdfWord& o : Page.Words)
            if (ReadCellWord(o.Text) && o.Text != Own && w.XMax > o.XMin + 0.5 && w.XMin < o.XMax - 0.5 &&
                w.YMax > o.YMin + 0.5 && w.YMin < o.YMax - 0.5)
                m.Over << w.Text + QStringLiteral(" over ") + o.Text;
    }
    return m;
}

} // namespace

// A cell merged over rows that a page break cuts prints its text on its
// own row's page, and a text on a row of the block that prints on the next
// page does not stop its run: every word reaches the paper, over nothing.
TEST_F(GridPrintRunOnTest, AMergedCellCutByAPageBreakIsNotStoppedByTheNextPage)
{
    TExStringGrid* g = WithCellNames(WindowGrid(6, 60, 0, 1));
    g->Font()->SetSize(10);
    // The page's last row, as the paper shows it.
    Printer()->SetOutputFile(Path("rows.pdf"));
    g->Print();
    const QVector<TPdfPage> plain = ReadPdfWords(Path("rows.pdf"));
    ASSERT_GE(plain.size(), 2);
    int last = -1;
    for (const TPdfWord& w : plain[0].Words)
        if (const auto c = ReadCellWord(w.Text); c && c->Col == 0)
            last = std::max(last, c->Row);
    ASSERT_GT(last, 1);
    ASSERT_LT(last, 58);
    // The block: two columns, the page's last row and the next page's first.
    for (int c = 2; c < 6; ++c)
        g->SetCells(c, last, QString());
    g->SetCells(1, last + 1, QString());
    g->SetCells(2, last + 1, QString());
    g->MergeCells(1, last, 2, 2);
    QStringList words;
    for (const char* k : {"a", "b", "c", "d", "e", "f", "g", "h"})
        words << QStringLiteral("M5301") + QLatin1String(k);
    g->SetCells(1, last, CellText(1, last) + QLatin1Char(' ') + words.join(QLatin1Char(' ')));
    g->SetWordWraps(1, last, false);
    g->OnGetAlignment = [last](TObject*, int ARow, int ACol, TAlignment&, TVAlignment& VA) {
        if (ACol == 1 && ARow == last)
            VA = vtaBottom;
    };
    const TPrinted p = PrintAndRender(g, QStringLiteral("cut.pdf"));
    ASSERT_GE(p.Pages.size(), 2);
    ASSERT_EQ(p.Pictures.size(), p.Pages.size());
    const TMergedOnPage m = MergedOnPage(p.Pages[0], p.Pictures[0], kDpi, CellText(1, last), words);
    SCOPED_TRACE("page 1 reads: " + m.Listing);
    EXPECT_TRUE(m.Missing.isEmpty()) << "not on page 1: " << m.Missing.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(m.Over.isEmpty()) << m.Over.join(QStringLiteral(", ")).toStdString();
    // The row after the block's first prints on page 2 with its texts.
    const std::set<QString> next = CellsOn(p.Pages[1]);
    for (int c : {0, 3, 4, 5})
        EXPECT_TRUE(next.count(CellText(c, last + 1))) << CellText(c, last + 1).toStdString() << " is not on page 2";
    g->Free();
}

// A merged cell's line runs on until it would meet another text's glyphs,
// not until the band of a row it stands over: a line under a row's text in
// that row's band, bottom-aligned lines at the foot of a tall row whose
// other texts stand at its top, and lines further down a tall row; and it
// runs on up to where a right-aligned text's glyphs begin.
TEST_F(GridPrintRunOnTest, AMergedCellsLineStopsOnlyWhereItWouldMeetAText)
{
    struct TCase {
        const char* Name;
        int SpanY;       // rows the block covers after its own
        TVAlignment VA;  // the block's
        int TallRow;     // made tall by a text of six lines in column 0 (-1: none)
        QString Text;    // after the block's name (r1c1)
        QStringList Due; // its words that must print
        std::vector<std::pair<int, int>> Empty; // cells without a text (col, row)
        bool RightAlignedAfter = false;          // r1c3 right-aligned in a column three times as wide
    };
    const QString a = QStringLiteral("M0101a"), b = QStringLiteral("M0101b"), c = QStringLiteral("M0101c"),
                  d = QStringLiteral("M0101d"), e = QStringLiteral("M0101e"), f = QStringLiteral("M0101f");
    const TCase cases[] = {
        {"a second line in its row's band, under the row's texts", 3, vtaTop, -1,
         QStringLiteral(" %1\n%2 %3 %4 %5").arg(a, b, c, d, e), {a, b, c, d, e},
         {{2, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"bottom-aligned lines at the foot of a tall row", 1, vtaBottom, 2,
         QStringLiteral(" %1 %2\n%3 %4 %5 %6").arg(a, b, c, d, e, f), {a, b, c, d, e, f}, {{2, 2}}},
        {"lines further down a tall row than its texts", 1, vtaTop, 1,
         QStringLiteral("\n%1 %2 %3\n%4 %5 %6").arg(a, b, c, d, e, f), {a, b, c, d, e, f}, {{2, 1}}},
        {"a line up to a right-aligned text, past its cell's indent", 1, vtaTop, -1,
         QStringLiteral(" %1 %2 %3").arg(a, b, c), {a, b, c}, {{2, 1}}, true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TExStringGrid* g = WithCellNames(WindowGrid(6, 7, 0, 1));
        g->Font()->SetSize(10);
        g->Multilinecells = true;
        for (const auto& [col, row] : t.Empty)
            g->SetCells(col, row, QString());
        for (int k = 1; k <= t.SpanY; ++k)
            g->SetCells(1, 1 + k, QString());
        g->MergeCells(1, 1, 1, 1 + t.SpanY);
        g->SetCells(1, 1, CellText(1, 1) + t.Text);
        g->SetWordWraps(1, 1, false);
        if (t.TallRow >= 0)
            g->SetCells(0, t.TallRow, CellText(0, t.TallRow) + QStringLiteral("\nT\nT\nT\nT\nT"));
        const TVAlignment va = t.VA;
        const bool rightAfter = t.RightAlignedAfter;
        if (rightAfter)
            g->SetColWidths(3, 180);
        g->OnGetAlignment = [va, rightAfter](TObject*, int ARow, int ACol, TAlignment& HA, TVAlignment& VA) {
            if (ACol == 1 && ARow == 1)
                VA = va;
            if (rightAfter && ACol == 3 && ARow == 1)
                HA = taRightJustify;
        };
        const TPrinted p = PrintAndRender(g, QStringLiteral("lines.pdf"));
        ASSERT_EQ(p.Pages.size(), 1);
        ASSERT_EQ(p.Pictures.size(), 1);
        const TMergedOnPage m = MergedOnPage(p.Pages[0], p.Pictures[0], kDpi, CellText(1, 1), t.Due);
        SCOPED_TRACE("the page reads: " + m.Listing);
        EXPECT_TRUE(m.Missing.isEmpty()) << "not on the paper: " << m.Missing.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(m.Over.isEmpty()) << m.Over.join(QStringLiteral(", ")).toStdString();
        // Every other cell's text prints.
        const std::set<QString> cells = CellsOn(p.Pages[0]);
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 6; ++col)
                if (!g->Cells(col, r).isEmpty() && !(col == 1 && r == 1)) {
                    EXPECT_TRUE(cells.count(CellText(col, r))) << CellText(col, r).toStdString() << " is not on the paper";
                }
        g->Free();
    }
}
