// The tests' PDF reader reads every word of a page, however densely the page
// is set (pdftotext keeps only so many small characters of a page), and says
// so when a page holds text it cannot read whole.
#include "support/PdfReader.h"
#include "support/ToolkitApp.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>

namespace {

constexpr int kDpi = 1200;

// An A4 page of Cols x Rows words "r<row>c<col>" (or Word), each drawn at
// its own place in a font of Points points, scaled by Scale.
void WriteGrid(const QString& Path, int Cols, int Rows, double Points, double Scale = 1, const QString& Word = {})
{
    QPdfWriter pdf(Path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(kDpi);
    QPainter p(&pdf);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(Points);
    p.setFont(f);
    const double w = pdf.width(), h = pdf.height();
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            p.save();
            p.translate(w * c / Cols, h * (r + 1) / (Rows + 1));
            p.scale(Scale, Scale);
            p.drawText(QPointF(0, 0), Word.isEmpty() ? QStringLiteral("r%1c%2").arg(r).arg(c) : Word);
            p.restore();
        }
}

class PdfReaderTest : public ::testing::Test {
protected:
    void SetUp() override { KalTest::EnsureToolkitApp(); }
    QTemporaryDir Dir;
};

} // namespace

// A page fitted to the paper with 60 columns: some 12,000 words of letters
// about a point wide, past what pdftotext keeps of a page at its own
// resolution. Every word comes back once, its box in points where it was
// drawn.
TEST_F(PdfReaderTest, EveryWordOfADensePageIsRead)
{
    ASSERT_TRUE(Dir.isValid());
    const QString path = Dir.filePath(QStringLiteral("dense.pdf"));
    constexpr int cols = 60, rows = 200;
    WriteGrid(path, cols, rows, 1.5);
    const QVector<KalTest::TPdfPage> pages = KalTest::ReadPdfWords(path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NEAR(pages[0].Width, 595, 1);
    EXPECT_NEAR(pages[0].Height, 842, 1);
    std::map<QString, const KalTest::TPdfWord*> seen;
    int twice = 0;
    for (const KalTest::TPdfWord& w : pages[0].Words)
        if (!seen.emplace(w.Text, &w).second)
            ++twice;
    QStringList missing;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (!seen.count(QStringLiteral("r%1c%2").arg(r).arg(c)))
                missing << QStringLiteral("r%1c%2").arg(r).arg(c);
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " of " << cols * rows
                                   << " words not read: " << missing.mid(0, 8).join(' ').toStdString();
    EXPECT_EQ(twice, 0);
    // The last word's box, in points, on its baseline at its column's left.
    const auto last = seen.find(QStringLiteral("r%1c%2").arg(rows - 1).arg(cols - 1));
    ASSERT_TRUE(last != seen.end()) << "the last word not read";
    const double x = 595.0 * (cols - 1) / cols, y = 842.0 * rows / (rows + 1);
    EXPECT_NEAR(last->second->XMin, x, 1);
    EXPECT_GT(last->second->XMax, last->second->XMin);
    EXPECT_LT(last->second->XMax, x + 595.0 / cols);
    EXPECT_NEAR(last->second->YMax, y, 1.5);
    EXPECT_GT(last->second->YMax, last->second->YMin);
}

// 600 words of 100 letters a ten-millionth of a point wide: more letters
// than pdftotext keeps of a page at any resolution the reader tries. The
// reader says that the page cannot be read whole.
TEST_F(PdfReaderTest, APageItCannotReadWholeIsSaidSo)
{
    ASSERT_TRUE(Dir.isValid());
    const QString path = Dir.filePath(QStringLiteral("specks.pdf"));
    WriteGrid(path, 20, 30, 1, 1e-7, QString(100, QLatin1Char('x')));
    EXPECT_NONFATAL_FAILURE(KalTest::ReadPdfWords(path), "cannot all be read");
}
