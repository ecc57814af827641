// A sweep of seeded grid shapes, each printed (into a PDF file by the
// program's printer on A4, or previewed page by page onto a PDF printer of
// any paper) and read back by an outside reader (poppler): every data cell
// of the rectangle asked for comes out exactly once, on pages whose labels
// agree with the pages that came out, and no page is without a data cell;
// or the print refuses, saying why, where a page may have no room for a row.
//
// KAL_PRINT_SWEEP_SHAPES (default 600) shapes are drawn from the seeds
// KAL_PRINT_SWEEP_SEED (default 1) on; no new shape is begun once
// KAL_PRINT_SWEEP_SECONDS (default 240) have passed, so that a slow build
// (the sanitizers') stays within the test's time. A failing shape is
// reported with its seed and what it is;
// KAL_PRINT_SWEEP_SEED=<seed> KAL_PRINT_SWEEP_SHAPES=1 runs it alone.
// KAL_PRINT_SWEEP_KEEP=<folder> keeps there the pages of every shape
// (<seed>.pdf) and the report of every failing one (<seed>.txt).
#include "SweepExpect.h"
#include "SweepShape.h"

#include "platform/controls/Printers.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/PdfPrinter.h"
#include "support/GridOnFormTest.h"
#include "support/PdfReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

using PrintSweep::TExpected;
using PrintSweep::TFinding;
using PrintSweep::TGridShape;
using PrintSweep::Build;
using PrintSweep::Check;
using PrintSweep::Describe;
using PrintSweep::DrawShape;
using PrintSweep::Expect;
using KalTest::TPdfPage;

namespace {

constexpr int kDefaultShapes = 600;
constexpr int kDefaultSeconds = 240;
// Shapes reported in full; the others are counted by kind in the summary.
constexpr int kReported = 20;
// A preview counting more pages than this has gone astray: none of the
// shapes needs that many.
constexpr int kMostPages = 400;

std::uint64_t EnvNumber(const char* Name, std::uint64_t Fallback)
{
    const QByteArray v = qgetenv(Name);
    bool ok = false;
    const qulonglong n = v.toULongLong(&ok);
    return ok ? std::uint64_t(n) : Fallback;
}

// What came of printing a shape: its pages, or the reason the print gave
// for refusing, or what went wrong around it.
struct TRun {
    QVector<TPdfPage> Pages;
    QString Refused;
    std::string Trouble;
};

void PrintVariant(TExStringGrid* g, const TGridShape& s)
{
    switch (s.Variant) {
    case PrintSweep::vPrint: g->Print(); break;
    case PrintSweep::vRect: g->PrintRect(s.Rect); break;
    case PrintSweep::vSelection: g->PrintSelection(); break;
    case PrintSweep::vSelectedRows: g->PrintSelectedRows(); break;
    case PrintSweep::vSelectedCols: g->PrintSelectedCols(); break;
    }
}

void PreviewVariant(TExStringGrid* g, const TGridShape& s, TCanvas* c, const TRect& display)
{
    switch (s.Variant) {
    case PrintSweep::vPrint: g->PrintPreview(c, display); break;
    case PrintSweep::vRect: g->PrintPreviewRect(c, display, s.Rect); break;
    case PrintSweep::vSelection: g->PrintPreviewSelection(c, display); break;
    case PrintSweep::vSelectedRows: g->PrintPreviewSelectedRows(c, display); break;
    case PrintSweep::vSelectedCols: g->PrintPreviewSelectedCols(c, display); break;
    }
}

TRun PrintShape(TExStringGrid* g, const TGridShape& s, const QString& path)
{
    TRun run;
    QFile::remove(path);
    try {
        if (s.ToFile) {
            Printer()->SetOutputFile(path);
            PrintVariant(g, s);
            Printer()->SetOutputFile(QString());
        } else {
            // The preview of each page drawn over the whole of a page of
            // the paper: the pages a print on that paper gives.
            TPdfPrinter pdf(path, s.PageWidthMm(), s.PageHeightMm(), s.Dpi);
            pdf.BeginDoc();
            const TRect display(0, 0, pdf.PageWidth(), pdf.PageHeight());
            g->SetPreviewPage(1);
            PreviewVariant(g, s, pdf.Canvas(), display);
            const int count = g->PrintNrOfPages();
            if (count < 1 || count > kMostPages) {
                pdf.Abort();
                run.Trouble = "the preview counted " + std::to_string(count) + " pages";
                return run;
            }
            for (int p = 2; p <= count; ++p) {
                pdf.NewPage();
                g->SetPreviewPage(p);
                PreviewVariant(g, s, pdf.Canvas(), display);
            }
            pdf.EndDoc();
        }
    } catch (const Exception& e) {
        Printer()->SetOutputFile(QString());
        run.Refused = e.Message().isEmpty() ? QStringLiteral("(%1 without a message)").arg(e.ClassName()) : e.Message();
        return run;
    } catch (const std::exception& e) {
        Printer()->SetOutputFile(QString());
        run.Trouble = std::string("the print raised ") + e.what();
        return run;
    }
    if (!QFile::exists(path)) {
        run.Trouble = "no file was written";
        return run;
    }
    run.Pages = KalTest::ReadPdfWords(path);
    // KAL_PRINT_SWEEP_KEEP=<folder> keeps each shape's pages there as
    // <seed>.pdf, to look at.
    if (const QByteArray keep = qgetenv("KAL_PRINT_SWEEP_KEEP"); !keep.isEmpty())
        QFile::copy(path, QString::fromLocal8Bit(keep) + QStringLiteral("/%1.pdf").arg(s.Seed));
    return run;
}

class PrintSweepTest : public GridOnFormTest {
protected:
    void TearDown() override
    {
        Printer()->SetOutputFile(QString());
        Printer()->SetOrientation(pokPortrait);
        GridOnFormTest::TearDown();
    }
    QTemporaryDir Dir;
};

} // namespace

TEST_F(PrintSweepTest, SeededShapesPrintEveryDataCellOnceOnPagesLabelledAsTheyCameOut)
{
    const std::uint64_t seed = EnvNumber("KAL_PRINT_SWEEP_SEED", 1);
    const int shapes = int(EnvNumber("KAL_PRINT_SWEEP_SHAPES", kDefaultShapes));
    const qint64 seconds = qint64(EnvNumber("KAL_PRINT_SWEEP_SECONDS", kDefaultSeconds));
    ASSERT_TRUE(Dir.isValid());
    const QString path = Dir.filePath(QStringLiteral("sweep.pdf"));
    QElapsedTimer clock;
    clock.start();

    std::map<std::string, std::vector<std::uint64_t>> byKind; // kind -> seeds of the shapes showing it
    std::map<std::string, int> reasons;                        // the reasons prints gave for refusing
    int failed = 0, refused = 0, pages = 0, nothing = 0, done = 0;
    for (int i = 0; i < shapes && clock.elapsed() < seconds * 1000; ++i, ++done) {
        const TGridShape s = DrawShape(seed + std::uint64_t(i));
        SCOPED_TRACE("seed " + std::to_string(s.Seed));
        const TExpected e = Expect(s);
        if (e.Data.empty()) {
            ++nothing; // every cell asked for is covered by a merged cell based outside the print
            continue;
        }
        TExStringGrid* g = NewGrid(s.Cols, s.Rows, s.FixedCols, s.FixedRows);
        Build(g, s);
        const TRun run = PrintShape(g, s, path);
        g->Free();

        std::vector<TFinding> found;
        if (!run.Trouble.empty())
            found.push_back({"the print went wrong", run.Trouble});
        else if (!run.Refused.isEmpty()) {
            if (e.Crowded) {
                ++refused;
                ++reasons[run.Refused.toStdString()];
                continue;
            }
            found.push_back({"a print refused though its rows fit its pages", run.Refused.toStdString()});
        } else if (run.Pages.isEmpty())
            found.push_back({"no pages came out", ""});
        else
            found = Check(s, e, run.Pages);
        pages += int(run.Pages.size());
        if (found.empty())
            continue;
        ++failed;
        for (const TFinding& f : found)
            byKind[f.Kind].push_back(s.Seed);
        std::string report = Describe(s) + "\n  " + std::to_string(run.Pages.size()) + " pages" +
                             (e.Crowded ? " (crowded: a page may have no room for a row)" : "");
        for (const TFinding& f : found)
            report += "\n  - " + f.Kind + ": " + f.Text;
        if (failed <= kReported)
            ADD_FAILURE() << report;
        if (const QByteArray keep = qgetenv("KAL_PRINT_SWEEP_KEEP"); !keep.isEmpty()) {
            QFile f(QString::fromLocal8Bit(keep) + QStringLiteral("/%1.txt").arg(s.Seed));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray::fromStdString(report + "\n"));
        }
    }

    std::ostringstream summary;
    summary << "print sweep: " << done << " shapes from seed " << seed << " in " << clock.elapsed() / 1000.0
            << " s, " << pages << " pages; " << failed << " failed, " << refused
            << " refused with a reason where a page may have no room for a row, " << nothing
            << " asked for no data cell";
    if (done < shapes)
        summary << "\n  stopped after " << seconds << " s, " << shapes - done << " shapes not drawn";
    for (const auto& [why, k] : reasons)
        summary << "\n  refused " << k << " times: " << why;
    for (const auto& [kind, seeds] : byKind) {
        summary << "\n  " << kind << ": " << seeds.size() << " shapes, seeds";
        for (size_t i = 0; i < seeds.size() && i < 12; ++i)
            summary << " " << seeds[i];
        if (seeds.size() > 12)
            summary << " ...";
    }
    std::cout << summary.str() << std::endl;
    EXPECT_EQ(failed, 0) << summary.str();
}
