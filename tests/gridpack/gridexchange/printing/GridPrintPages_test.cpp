// Printed pages read back by an outside PDF reader (poppler): which texts each
// page holds, where they stand, how large they are and where the cell rules
// run. Nothing here looks at the program's own drawing calls.
#include "GridData4Fixture.h"

#include "support/PdfReader.h"

#include <QRegularExpression>

#include <map>

using namespace KalTest;

namespace {

class GridPrintPagesTest : public GridData4Test {
protected:
    void SetUp() override
    {
        GridData4Test::SetUp();
    }
    // Prints the grid into the named PDF and reads its pages back.
    QVector<TPdfPage> PrintAndRead(TExStringGrid* g, const QString& name)
    {
        Printer()->SetOutputFile(Path(name));
        g->Print();
        return ReadPdfWords(Path(name));
    }
    // The words of all pages matching the pattern, by text.
    static std::multimap<QString, TPdfWord> Words(const QVector<TPdfPage>& pages, const QString& pattern)
    {
        const QRegularExpression re(QStringLiteral("^(?:") + pattern + QStringLiteral(")$"));
        std::multimap<QString, TPdfWord> out;
        for (const TPdfPage& p : pages)
            for (const TPdfWord& w : p.Words)
                if (re.match(w.Text).hasMatch())
                    out.emplace(w.Text, w);
        return out;
    }
};

QString Tag(int c, int r) { return QStringLiteral("c%1r%2").arg(c).arg(r); }

} // namespace

// A hidden column is not printed; every shown column is, with its own texts,
// in the order the grid shows them.
TEST_F(GridPrintPagesTest, AHiddenColumnIsNotPrintedAndTheShownOnesAre)
{
    TExStringGrid* g = NewGrid(5, 3);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 3; ++r)
            g->SetCells(c, r, Tag(c, r));
    g->HideColumn(2);
    const auto pages = PrintAndRead(g, "hidden.pdf");
    ASSERT_EQ(pages.size(), 1);
    const auto words = Words(pages, QStringLiteral("c\\dr\\d"));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(words.count(Tag(2, r)), 0u) << "the hidden column's text printed in row " << r;
        double lastX = -1;
        for (int c : {0, 1, 3, 4}) {
            ASSERT_EQ(words.count(Tag(c, r)), 1u) << Tag(c, r).toStdString();
            const TPdfWord& w = words.find(Tag(c, r))->second;
            EXPECT_GT(w.XMin, lastX) << Tag(c, r).toStdString() << " out of the shown order";
            lastX = w.XMin;
        }
    }
}

// Without centring, every column band lies between the left and the right
// margin, and each column is printed on exactly one page.
TEST_F(GridPrintPagesTest, BandsStayBetweenTheMargins)
{
    struct Case {
        int Left, Right;
        bool Centered;
    };
    for (const Case k : {Case{300, 100, false}, Case{100, 300, false}, Case{0, 0, false}, Case{0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "left " << k.Left << " right " << k.Right << " centred " << k.Centered);
        TExStringGrid* g = NewGrid(30, 2, 0, 0);
        for (int c = 0; c < 30; ++c) {
            g->SetCells(c, 0, QStringLiteral("Col%1").arg(c, 2, 10, QLatin1Char('0')));
            g->SetCells(c, 1, QStringLiteral("Value%1").arg(c, 2, 10, QLatin1Char('0')));
        }
        TPrintSettings* ps = g->PrintSettings();
        ps->Centered = k.Centered;
        ps->LeftSize = k.Left;
        ps->RightSize = k.Right;
        const auto pages = PrintAndRead(g, "margins.pdf");
        ASSERT_GE(pages.size(), 2);
        std::map<QString, int> seen;
        for (const TPdfPage& p : pages) {
            const double right = p.Width - TenthMmToPoints(k.Right);
            const double left = k.Centered ? 0.0 : TenthMmToPoints(k.Left);
            for (const TPdfWord& w : p.Words) {
                ++seen[w.Text];
                EXPECT_GE(w.XMin, left - 0.5) << w.Text.toStdString();
                EXPECT_LE(w.XMax, right + 0.5) << w.Text.toStdString();
            }
        }
        for (int c = 0; c < 30; ++c) {
            EXPECT_EQ(seen[QStringLiteral("Col%1").arg(c, 2, 10, QLatin1Char('0'))], 1) << c;
            EXPECT_EQ(seen[QStringLiteral("Value%1").arg(c, 2, 10, QLatin1Char('0'))], 1) << c;
        }
    }
}

// Printed text has the size of its font in points, whatever the printer's
// resolution: the page engine's own scaling is not applied a second time.
TEST_F(GridPrintPagesTest, PrintedTextHasItsPointSize)
{
    for (int size : {8, 12, 20}) {
        SCOPED_TRACE(size);
        TExStringGrid* g = NewGrid(2, 2, 0, 0);
        g->Font()->SetSize(size);
        g->SetCells(0, 0, "Hxgy");
        g->SetCells(1, 1, "Tjk");
        g->PrintSettings()->Title = ppTopLeft;
        g->PrintSettings()->TitleText = "Heading";
        g->PrintSettings()->HeaderFont.SetSize(size);
        const auto pages = PrintAndRead(g, "size.pdf");
        ASSERT_EQ(pages.size(), 1);
        int found = 0;
        for (const TPdfWord& w : pages[0].Words) {
            // A word's box spans the font's ascent and descent: a little
            // more than the size in points.
            const double h = w.YMax - w.YMin;
            EXPECT_GE(h, 0.95 * size) << w.Text.toStdString();
            EXPECT_LE(h, 1.5 * size) << w.Text.toStdString();
            ++found;
        }
        EXPECT_EQ(found, 3);
    }
}

// A cell merged over two rows: its bottom rule runs under the rows it covers
// (where the rule under the next column's cells runs), never through the
// text of the row below it, and no rule divides it.
TEST_F(GridPrintPagesTest, AMergedCellsRulesFollowTheRowsItCovers)
{
    TExStringGrid* g = NewGrid(3, 6, 0, 0);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 6; ++r)
            g->SetCells(c, r, Tag(c, r));
    g->SetCells(1, 3, QString());
    g->MergeCells(1, 2, 1, 2);
    g->SetCells(1, 2, "merged");
    const auto pages = PrintAndRead(g, "merged.pdf");
    ASSERT_EQ(pages.size(), 1);
    const auto words = Words(pages, QStringLiteral("c\\dr\\d|merged"));
    for (const QString t : {Tag(0, 2), Tag(0, 3), Tag(1, 4), Tag(2, 3), Tag(2, 4)})
        ASSERT_EQ(words.count(t), 1u) << t.toStdString();
    EXPECT_EQ(words.count(Tag(1, 3)), 0u);
    EXPECT_EQ(words.count("merged"), 1u);
    const TPdfWord r2 = words.find(Tag(0, 2))->second, r3 = words.find(Tag(0, 3))->second;
    const TPdfWord below = words.find(Tag(1, 4))->second;
    const TPdfWord right3 = words.find(Tag(2, 3))->second, right4 = words.find(Tag(2, 4))->second;

    const int dpi = 300;
    const QImage page = RenderPdfPage(Path("merged.pdf"), 1, dpi);
    ASSERT_FALSE(page.isNull());
    const double k = dpi / 72.0;
    // Pixel rows that are ink all the way across [x0, x1]: horizontal rules.
    auto rules = [&](double x0pt, double x1pt) {
        std::vector<double> ys;
        const int x0 = int(std::ceil(x0pt * k)), x1 = int(std::floor(x1pt * k));
        for (int y = 0; y < page.height(); ++y) {
            const uchar* line = page.constScanLine(y);
            bool full = x1 > x0;
            for (int x = x0; x <= x1 && full; ++x)
                full = line[x] < 160;
            if (full)
                ys.push_back(y / k);
        }
        return ys;
    };
    // Rules across the texts of columns 1 and 2.
    const std::vector<double> mid = rules(below.XMin, below.XMax);
    const std::vector<double> side = rules(right3.XMin, right3.XMax);
    ASSERT_FALSE(mid.empty());
    for (double y : mid) {
        EXPECT_FALSE(y > below.YMin && y < below.YMax) << "a rule runs through the text under the merged cell at " << y;
        EXPECT_FALSE(y > r2.YMax && y < r3.YMin) << "a rule divides the merged cell at " << y;
    }
    // The rule between rows 3 and 4 in column 2 continues under the merged cell.
    double under = -1;
    for (double y : side)
        if (y > right3.YMax && y < right4.YMin)
            under = y;
    ASSERT_GE(under, 0);
    bool continued = false;
    for (double y : mid)
        continued = continued || std::abs(y - under) < 0.5;
    EXPECT_TRUE(continued) << "no rule under the merged cell at " << under;
}
