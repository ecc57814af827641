// What the paper has room for stays on it: a repeated fixed row beside a
// row whose lines fit the page with it, the columns fitted to the page in
// the font the cells print in whatever the settings' font is, and a print
// and its preview of the same paper laying the same columns on a page. The
// pages are read back from the written PDF by an outside reader (poppler);
// what a page has room for is worked out from the paper, the settings and
// the fonts' metrics.
#include "GridData4Fixture.h"

#include "platform/graphics/PdfPrinter.h"
#include "support/PdfReader.h"
#include "support/PrintedCells.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>
#include <map>
#include <string>

using namespace KalTest;

namespace {

// The height of a line ("gh") of a font of Pt points, in 0.1 mm, by the
// family's own metrics at the font's size in 0.1 mm.
double LineOf(const TFont& Font, double Pt)
{
    QFont f(Font.Name());
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, int(std::lround(Pt * 254.0 / 72.0))));
    return QFontMetricsF(f).height();
}
double LineOf(const TFont& Font) { return LineOf(Font, Font.Size()); }

// How often Word stands on the page.
int CountOn(const TPdfPage& page, const QString& Word)
{
    int n = 0;
    for (const TPdfWord& w : page.Words)
        n += w.Text == Word;
    return n;
}

// A cell of Lines lines, each naming itself: "r<row>c<col>", then
// "r<row>c<col>p1" and so on.
QString LinesOf(int c, int r, int Lines)
{
    QStringList l{CellText(c, r)};
    for (int i = 1; i < Lines; ++i)
        l << CellPartText(c, r, i);
    return l.join(QLatin1Char('\n'));
}

QString NameOfLine(int c, int r, int Line) { return Line == 0 ? CellText(c, r) : CellPartText(c, r, Line); }

class GridPrintBesideTest : public GridData4Test {
protected:
    QVector<TPdfPage> Printed(TExStringGrid* g)
    {
        Printer()->SetOutputFile(Path("beside.pdf"));
        g->Print();
        return ReadPdfWords(Path("beside.pdf"));
    }
    // The grid previewed page by page onto pages of A4 at Dpi, each page's
    // preview over the whole of its page: the file written.
    QString Previewed(TExStringGrid* g, int Dpi)
    {
        const QString file = Path("beside-preview.pdf");
        TPdfPrinter pdf(file, 210, 297, Dpi);
        const TRect display(0, 0, pdf.PageWidth(), pdf.PageHeight());
        pdf.BeginDoc();
        g->SetPreviewPage(1);
        g->PrintPreview(pdf.Canvas(), display);
        const int pages = g->PrintNrOfPages();
        for (int p = 2; p <= pages && p <= 50; ++p) {
            pdf.NewPage();
            g->SetPreviewPage(p);
            g->PrintPreview(pdf.Canvas(), display);
        }
        pdf.EndDoc();
        return file;
    }
};

} // namespace

// One column: fixed row 0 ("h0c0") repeated, data row 1 of one line, data
// row 2 of N lines, on A4 in the default fonts. Row 2 starts page 2, where
// the repeated row stands above it whenever the page has room for the
// repeated row and row 2's lines together; row 2's lines print once each
// wherever a page has room for them.
TEST_F(GridPrintBesideTest, ARepeatedRowStaysBesideARowWhoseLinesFit)
{
    struct TCase {
        TPrinterOrientation O;
        double PaperHeight; // 0.1 mm
    };
    int undecided = 0, due = 0;
    for (const TCase& c : {TCase{poPortrait, 2970}, TCase{poLandscape, 2100}}) {
        // Row 2 from about ten lines fewer than a page holds to a few more
        // (about 87 upright, 58 turned, in the default font).
        TExStringGrid* probe = NewGrid(1, 1, 0, 0);
        const int most = int(c.PaperHeight / LineOf(*probe->Font()));
        probe->Free();
        for (int n = most - 12; n <= most + 3; ++n) {
            SCOPED_TRACE(std::string(c.O == poLandscape ? "landscape" : "portrait") + ", row 2 of " +
                         std::to_string(n) + " lines");
            TExStringGrid* g = NewGrid(1, 3, 0, 1);
            g->Multilinecells = true;
            g->SetCells(0, 0, QStringLiteral("h0c0"));
            g->SetCells(0, 1, CellText(0, 1));
            g->SetCells(0, 2, LinesOf(0, 2, n));
            TPrintSettings* ps = g->PrintSettings();
            ps->RepeatFixedRows = true;
            ps->Orientation = c.O;
            const QVector<TPdfPage> pages = Printed(g);
            ASSERT_GE(pages.size(), 1);

            // The lines of row 2 as the paper shows them: the distance from
            // its first line to its last on a page, over the lines between.
            // The device sets its fonts on its own pixels, a little apart
            // from the family's metrics: the other fonts' lines are taken
            // at the same ratio.
            double pitch = 0;
            for (const TPdfPage& p : pages) {
                int first = -1, last = -1;
                double top = 0, bottom = 0;
                for (const TPdfWord& w : p.Words)
                    for (int k = 0; k < n; ++k)
                        if (w.Text == NameOfLine(0, 2, k)) {
                            if (first < 0 || k < first)
                                first = k, top = w.YMin;
                            if (k > last)
                                last = k, bottom = w.YMin;
                        }
                if (last > first)
                    pitch = PointsToTenthMm((bottom - top) / (last - first));
            }
            ASSERT_GT(pitch, 0) << "row 2's lines not read on any page";
            const double device = pitch / LineOf(*g->Font());
            const auto lineOf = [&](const TFont& f) { return LineOf(f) * device; };

            // The page's room for rows, from the paper down: the header
            // margin and the title spacing above, the footer zone (a gap of
            // an eighth of a line of the settings' font, a line of the
            // footer font, the footer margin) below.
            const double paper = PointsToTenthMm(pages[0].Height);
            const double gap = std::floor(lineOf(ps->Font) / 8);
            const double room =
                paper - ps->HeaderSize - ps->TitleSpacing - (gap + lineOf(ps->FooterFont) + ps->FooterSize);
            // The repeated row: its line, an eighth of it more, a gap above
            // and below, the row spacing. Row 2's lines: a gap above them,
            // then the lines.
            const double fixedLine = lineOf(*g->FixedFont());
            const double fixedRow = fixedLine + std::floor(fixedLine / 8) + 2 * gap + ps->RowSpacing;
            const double lines = gap + n * pitch;
            // Within this much either way of the room nothing is asserted.
            const double tol = 10;

            // Every page holding a line of row 2, and whether row 1 is on it.
            bool onFirstPage = false;
            std::map<int, int> seen; // line -> times on paper
            QStringList without;     // pages with row 2 but without h0c0
            for (qsizetype i = 0; i < pages.size(); ++i) {
                bool any = false;
                for (int k = 0; k < n; ++k)
                    if (const int times = CountOn(pages[i], NameOfLine(0, 2, k)); times > 0) {
                        seen[k] += times;
                        any = true;
                    }
                if (any && CountOn(pages[i], CellText(0, 1)) > 0)
                    onFirstPage = true;
                if (any && CountOn(pages[i], QStringLiteral("h0c0")) == 0)
                    without << QString::number(i + 1);
            }
            // Lines that fit a page's room alone print, each once.
            const int linesDue = lines <= room - tol ? n : std::max(1, int(std::floor((room - tol - gap) / pitch)));
            QStringList lost;
            for (int k = 0; k < linesDue; ++k)
                if (seen[k] != 1)
                    lost << QStringLiteral("%1 x%2").arg(NameOfLine(0, 2, k)).arg(seen[k]);
            EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << linesDue << " lines of row 2 not printed once: "
                                        << lost.mid(0, 6).join(' ').toStdString();
            // Beside rows 0 and 1 on page 1, or beside the repeated row on
            // the next: the fixed row is due wherever row 2's lines fit
            // below it.
            const double above = onFirstPage ? 2 * fixedRow : fixedRow;
            if (above + lines <= room - tol) {
                ++due;
                EXPECT_TRUE(without.isEmpty())
                    << "no h0c0 on page " << without.join(' ').toStdString() << " of " << pages.size()
                    << ", though the page has room for it beside row 2's " << n << " lines: " << int(above + lines)
                    << " of " << int(room) << " (0.1 mm)";
            } else if (above + lines < room + tol) {
                ++undecided;
            }
            g->Free();
        }
    }
    // The table reaches the cases it is about.
    EXPECT_GE(due, 12);
    EXPECT_LE(undecided, 6);
}

// Fitted to the page always, a grid whose cells print in 48 points, one
// column holding 70 characters: the columns shrink onto one page and each
// cell's text stands whole on it, whatever size the settings' Font has
// when the cells print in the grid's fonts. Printed in the settings' fonts
// of 48 points, the texts' indent (half a "g" of that Font, more than the
// spacing) keeps the last column's text on the paper too.
TEST_F(GridPrintBesideTest, FitToPageFitsInTheFontTheCellsPrintIn)
{
    struct TCase {
        bool DisplayFont;
        int SettingsPt;
        TPrinterOrientation O;
    };
    const TCase cases[] = {{true, 3, poPortrait}, {true, 10, poPortrait}, {true, 3, poLandscape},
                           {true, 1, poPortrait}, {false, 48, poPortrait}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.DisplayFont ? "the grid's fonts" : "the settings' fonts") + ", settings' Font " +
                     std::to_string(c.SettingsPt) + " pt, " + (c.O == poLandscape ? "landscape" : "portrait"));
        TExStringGrid* g = NewGrid(2, 2, 1, 1);
        g->Font()->SetSize(48);
        g->FixedFont()->SetSize(48);
        QStringList texts;
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col) {
                const QString t = col == 1 ? CellText(col, r) + QString(66, QLatin1Char('x')) : CellText(col, r);
                g->SetCells(col, r, t);
                texts << t;
            }
        TPrintSettings* ps = g->PrintSettings();
        ps->UseDisplayFont = c.DisplayFont;
        ps->Font.SetSize(c.SettingsPt);
        ps->FixedFont.SetSize(c.DisplayFont ? c.SettingsPt : 48);
        ps->FitToPage = fpAlways;
        ps->Orientation = c.O;
        const QVector<TPdfPage> pages = Printed(g);
        ASSERT_GE(pages.size(), 1);
        EXPECT_EQ(pages.size(), 1) << "pages (bands) printed";
        // Each text read whole, once; nothing beyond the paper's edge.
        QStringList notWhole, off;
        for (const QString& t : texts) {
            int n = 0;
            for (const TPdfPage& p : pages)
                n += CountOn(p, t);
            if (n != 1) {
                // What the paper shows of it instead.
                QString shown;
                for (const TPdfPage& p : pages)
                    for (const TPdfWord& w : p.Words)
                        if (w.Text.startsWith(t.left(4)) && t.startsWith(w.Text))
                            shown = w.Text;
                notWhole << QStringLiteral("%1 (%2 of %3 characters)").arg(t.left(4)).arg(shown.size()).arg(t.size());
            }
        }
        for (qsizetype i = 0; i < pages.size(); ++i)
            for (const TPdfWord& w : pages[i].Words)
                if (w.XMax > pages[i].Width + 0.5)
                    off << QStringLiteral("%1 to %2 pt on a %3-pt page").arg(w.Text.left(4)).arg(w.XMax, 0, 'f', 1)
                               .arg(pages[i].Width, 0, 'f', 0);
        EXPECT_TRUE(notWhole.isEmpty()) << "not read whole once: " << notWhole.join(", ").toStdString();
        EXPECT_TRUE(off.isEmpty()) << "off the paper: " << off.join(", ").toStdString();
        g->Free();
    }
}

// Columns fitted to the page, grown or shrunk, fill its width to the unit:
// their widths, rounded, never reach past it, so that a print and a
// preview of the same paper (A4, the preview at 150 dpi) lay every column
// on one band and agree page by page. Margins of every size from 100 to
// 139 units bring the fitted widths' sum onto the page's edge in many ways.
TEST_F(GridPrintBesideTest, AFittedPrintAndItsPreviewAgree)
{
    struct TCase {
        TFitToPage Fit;
        int Chars; // length of the texts, in letters after the cell's name
    };
    int cases = 0;
    QStringList wrong;
    for (const TCase& c : {TCase{fpGrow, 6}, TCase{fpShrink, 60}, TCase{fpAlways, 25}}) {
        for (int left = 100; left < 140; ++left) {
            TExStringGrid* g = NewGrid(3, 2, 0, 0);
            for (int r = 0; r < 2; ++r)
                for (int col = 0; col < 3; ++col)
                    g->SetCells(col, r, CellText(col, r) + QString(c.Chars + col * 3 + r, QLatin1Char('m')));
            TPrintSettings* ps = g->PrintSettings();
            ps->FitToPage = c.Fit;
            ps->Centered = false;
            ps->LeftSize = left;
            ps->RightSize = 104;
            ps->PageNr = ppBottomRight;
            ps->PagePrefix = QStringLiteral("Page");
            // The pages counted off the files; the labels read where they
            // are more than one.
            Printer()->SetOutputFile(Path("fitted.pdf"));
            g->Print();
            const int printed = PdfPageCount(Bytes("fitted.pdf"));
            const int previewed = PdfPageCount(ReadFileWhole(Previewed(g, 150)));
            ++cases;
            const auto labels = [&](const QString& File) {
                QStringList l;
                for (const TPdfPage& p : ReadPdfWords(File))
                    l << LabelOf(p);
                return l.join(QLatin1Char(' '));
            };
            if (printed != 1 || previewed != 1)
                wrong << QStringLiteral("%1, left margin %2: %3 pages printed (%4), %5 previewed (%6)")
                             .arg(c.Fit == fpGrow ? "grown" : c.Fit == fpShrink ? "shrunk" : "always")
                             .arg(left)
                             .arg(printed)
                             .arg(labels(Path("fitted.pdf")))
                             .arg(previewed)
                             .arg(labels(Path("beside-preview.pdf")));
            g->Free();
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << cases
                                 << " fitted prints or previews not on one page: " << wrong.mid(0, 8).join("; ").toStdString();
}
