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
#include "support/PrintedCells.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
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
constexpr int kMostPages = 4000;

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
    std::vector<TFinding> Findings; // seen while printing
    // Words of the text layer without ink on the rendered page (of the
    // pages looked at): "<page>:<word>".
    QStringList Inkless;
};

// The pages rendered of each shape to see that what the text layer holds
// is on the picture: the first kInkPages, at kInkDpi (a word whose box is
// too small to tell at that resolution is not asked).
constexpr int kInkPages = 12;
constexpr int kInkDpi = 100;

QStringList InklessWords(const QString& Path, const QVector<TPdfPage>& Pages)
{
    QStringList out;
    const QVector<QImage> pictures = KalTest::RenderPdfPages(Path, kInkDpi, kInkPages);
    for (qsizetype i = 0; i < Pages.size() && i < pictures.size(); ++i)
        for (const KalTest::TPdfWord& w : Pages[i].Words)
            // Only what stands on the paper whole can be looked for there.
            if (w.XMin >= 0 && w.YMin >= 0 && w.XMax <= Pages[i].Width && w.YMax <= Pages[i].Height &&
                KalTest::WordInk(pictures[i], kInkDpi, w) == 0)
                out << QString::number(i + 1) + QLatin1Char(':') + w.Text;
    return out;
}

// The words of a page that name cells (of any kind) and its label, sorted:
// what a print and a preview of the same page share.
QStringList NamesOn(const TPdfPage& page, bool Label)
{
    static const QRegularExpression name(QStringLiteral("^[rh]\\d+c\\d+(?:p\\d+)?$"));
    QStringList words;
    for (const KalTest::TPdfWord& w : page.Words)
        if (name.match(w.Text).hasMatch() && w.XMin >= 0 && w.YMin >= 0 && w.XMax <= page.Width &&
            w.YMax <= page.Height)
            words << w.Text;
    words.sort();
    if (Label)
        words << QStringLiteral("label ") + KalTest::LabelOf(page);
    return words;
}

// A print and a preview of one shape compared page by page.
// Labels are compared unless FastPrint is on for either: a preview with it
// counts one page, and gives no total.
std::vector<TFinding> Compare(const QVector<TPdfPage>& printed, const QVector<TPdfPage>& previewed, bool Labels)
{
    std::vector<TFinding> out;
    if (printed.size() != previewed.size()) {
        out.push_back({"the preview's pages differ from the print's",
                       std::to_string(printed.size()) + " pages printed, " + std::to_string(previewed.size()) +
                           " previewed"});
        return out;
    }
    // A row filling a page's room to within a hair may go on that page in
    // one and on the next in the other: the preview's fonts are set on the
    // screen's pixels, the print's on the printer's, and their heights
    // differ by that much. Such a row moves whole to the next page or from
    // it, every name of it by one page; the pages and their labels stay.
    std::map<QString, std::vector<qsizetype>> where[2]; // name -> pages, in the print and in the preview
    for (int k = 0; k < 2; ++k)
        for (qsizetype i = 0; i < printed.size(); ++i)
            for (const QString& w : NamesOn(k == 0 ? printed[i] : previewed[i], false))
                where[k][w].push_back(i);
    bool moved = true;
    std::map<int, std::set<qsizetype>> rowMoves; // row -> the shifts of its names
    static const QRegularExpression rowOf(QStringLiteral("^[rh](\\d+)c"));
    for (const auto& [w, pa] : where[0]) {
        const auto pb = where[1].find(w);
        if (pb == where[1].end() || pb->second.size() != pa.size()) {
            moved = false;
            break;
        }
        for (size_t j = 0; j < pa.size(); ++j) {
            const qsizetype d = pb->second[j] - pa[j];
            if (d < -1 || d > 1)
                moved = false;
            rowMoves[rowOf.match(w).captured(1).toInt()].insert(d);
        }
    }
    moved = moved && where[0].size() == where[1].size();
    for (const auto& [r, d] : rowMoves)
        moved = moved && d.size() == 1;
    for (qsizetype i = 0; moved && Labels && i < printed.size(); ++i)
        moved = KalTest::LabelOf(printed[i]) == KalTest::LabelOf(previewed[i]);
    if (moved)
        return out;
    for (qsizetype i = 0; i < printed.size(); ++i) {
        const QStringList a = NamesOn(printed[i], Labels), b = NamesOn(previewed[i], Labels);
        if (a == b)
            continue;
        QStringList onlyA, onlyB;
        for (const QString& w : a)
            if (!b.contains(w))
                onlyA << w;
        for (const QString& w : b)
            if (!a.contains(w))
                onlyB << w;
        out.push_back({"the preview's pages differ from the print's",
                       "page " + std::to_string(i + 1) + ": printed only " + onlyA.mid(0, 6).join(' ').toStdString() +
                           (onlyA.size() > 6 ? " ..." : "") + "; previewed only " +
                           onlyB.mid(0, 6).join(' ').toStdString() + (onlyB.size() > 6 ? " ..." : "") + " (" +
                           std::to_string(a.size()) + " and " + std::to_string(b.size()) + " words)"});
        break;
    }
    return out;
}

// KAL_PRINT_SWEEP_RECORD=<file>: what each shape's print put on paper is
// added to the file, a line a name read (cells, their further lines and
// words, fixed cells) or page label, each time it stands on a page:
// "<shape>\t<name>" ("<shape>\tlabel <label>"), or "<shape>\t#<why>" for a
// print that came to nothing. Two such files, of this program built
// against two page engines, are compared by scripts/print-compare.
void Record(const std::string& Shape, const TRun& Run)
{
    const QByteArray path = qgetenv("KAL_PRINT_SWEEP_RECORD");
    if (path.isEmpty())
        return;
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QByteArray out;
    const QByteArray shape = QByteArray::fromStdString(Shape);
    if (!Run.Trouble.empty())
        out += shape + "\t#went wrong: " + QByteArray::fromStdString(Run.Trouble) + "\n";
    else if (!Run.Refused.isEmpty())
        out += shape + "\t#refused: " + Run.Refused.toUtf8().replace('\n', ' ') + "\n";
    else if (Run.Pages.isEmpty())
        out += shape + "\t#no pages\n";
    // A name the text layer holds without ink on the page is not on paper:
    // it is recorded apart ("!<name>").
    QSet<QString> inkless;
    for (const QString& w : Run.Inkless)
        inkless.insert(w);
    for (qsizetype i = 0; i < Run.Pages.size(); ++i)
        for (const QString& w : NamesOn(Run.Pages[i], true))
            out += shape + (inkless.contains(QString::number(i + 1) + QLatin1Char(':') + w) ? "\t!" : "\t") +
                   w.toUtf8() + "\n";
    f.write(out);
}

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
    // Each page's preview is a print of its own, whose size handlers answer
    // from their first value: a handler answering anew each time it is
    // asked could otherwise lay each page out apart from the others, which
    // no print can make agree.
    PrintSweep::SetSizeHandlers(g, s);
    // A print-start handler that turns FastPrint on or off finds it as the
    // first page's preview did.
    if (s.Fast == PrintSweep::fsOnByHandler || s.Fast == PrintSweep::fsOffByHandler)
        g->FastPrint = s.Fast == PrintSweep::fsOffByHandler;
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
            const TRect display(0, 0, pdf.PageWidth(), pdf.PageHeight());
            // A preview with FastPrint counts one page: the pages there are
            // are counted by a preview without it first.
            int fastCount = 0;
            if (s.Fast == PrintSweep::fsOn) {
                const QString countPath = path + QStringLiteral(".count.pdf");
                TPdfPrinter counter(countPath, s.PageWidthMm(), s.PageHeightMm(), s.Dpi);
                counter.BeginDoc();
                g->FastPrint = false;
                g->SetPreviewPage(1);
                PreviewVariant(g, s, counter.Canvas(), display);
                fastCount = g->PrintNrOfPages();
                counter.Abort();
                g->FastPrint = true;
            }
            pdf.BeginDoc();
            g->SetPreviewPage(1);
            PreviewVariant(g, s, pdf.Canvas(), display);
            if (s.Fast == PrintSweep::fsOn && g->PrintNrOfPages() != 1)
                run.Findings.push_back({"a FastPrint preview counted other than one page",
                                        std::to_string(g->PrintNrOfPages()) + " pages"});
            const int count = s.Fast == PrintSweep::fsOn ? fastCount : g->PrintNrOfPages();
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
    run.Inkless = InklessWords(path, run.Pages);
    if (!run.Inkless.isEmpty())
        run.Findings.push_back({"a word in the text layer without ink on the page",
                                run.Inkless.mid(0, 8).join(QLatin1Char(' ')).toStdString() +
                                    (run.Inkless.size() > 8 ? " ..." : "") + " (page:word)"});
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
        Record("seed " + std::to_string(s.Seed), run);
        // The same grid previewed page by page on the same paper, unless a
        // handler answers differently from call to call.
        std::vector<TFinding> compared;
        bool steady = true;
        for (const auto* m : {&s.RowHeights, &s.ColWidths})
            for (const auto& [i, h] : *m)
                steady = steady && h.Values.size() == 1;
        if (s.AlsoPreview && steady && run.Trouble.empty() && run.Refused.isEmpty()) {
            TGridShape preview = s;
            preview.ToFile = false;
            g->FastPrint = s.Fast == PrintSweep::fsOn || s.Fast == PrintSweep::fsOffByHandler;
            const TRun other = PrintShape(g, preview, Dir.filePath(QStringLiteral("preview.pdf")));
            if (!other.Trouble.empty() || !other.Refused.isEmpty())
                compared.push_back({"the preview's pages differ from the print's",
                                    "the preview " + (other.Trouble.empty() ? "refused: " + other.Refused.toStdString()
                                                                            : "went wrong: " + other.Trouble)});
            else
                compared = Compare(run.Pages, other.Pages, s.Fast == PrintSweep::fsOff);
        }
        g->Free();

        std::vector<TFinding> found = run.Findings;
        found.insert(found.end(), compared.begin(), compared.end());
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
        else {
            const std::vector<TFinding> checked = Check(s, e, run.Pages);
            found.insert(found.end(), checked.begin(), checked.end());
        }
        pages += int(run.Pages.size());
        if (found.empty())
            continue;
        ++failed;
        // A handler answering differently from call to call is a kind of
        // its own: what it asks for may change between the count and the
        // print.
        if (!steady)
            for (TFinding& f : found)
                f.Kind = "(a size handler answering differently each call) " + f.Kind;
        for (const TFinding& f : found)
            byKind[f.Kind].push_back(s.Seed);
        std::string report = Describe(s) + "\n  " + std::to_string(run.Pages.size()) + " pages" +
                             (e.Crowded ? " (crowded: a page may have no room for a line)" : "") +
                             "; a page's room for rows " + std::to_string(int(e.RoomH.Lo)) + " to " +
                             std::to_string(int(e.RoomH.Hi)) + " (0.1 mm)";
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

// Shapes made by hand where a row or column fits a page but not beside the
// fixed ones, a repeated header fits beside the rows of its pages, or a
// handler asks for sizes no page holds: each checked as the sweep checks its
// shapes.
TEST_F(PrintSweepTest, RowsAndColumnsThatFitAPageComeOutWholeBesideFixedOnesAndHandlerSizes)
{
    ASSERT_TRUE(Dir.isValid());
    for (const PrintSweep::TMadeShape& m : PrintSweep::MadeShapes()) {
        SCOPED_TRACE(m.What);
        const TGridShape& s = m.Shape;
        const TExpected e = Expect(s);
        TExStringGrid* g = NewGrid(s.Cols, s.Rows, s.FixedCols, s.FixedRows);
        Build(g, s);
        const TRun run = PrintShape(g, s, Dir.filePath(QStringLiteral("made.pdf")));
        g->Free();
        Record("made: " + m.What, run);
        ASSERT_TRUE(run.Trouble.empty()) << run.Trouble;
        ASSERT_TRUE(run.Refused.isEmpty()) << run.Refused.toStdString();
        std::string report;
        for (const TFinding& f : run.Findings)
            report += "\n  - " + f.Kind + ": " + f.Text;
        for (const TFinding& f : Check(s, e, run.Pages))
            report += "\n  - " + f.Kind + ": " + f.Text;
        EXPECT_TRUE(report.empty()) << run.Pages.size() << " pages" << report;
    }
}
