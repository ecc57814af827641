// The string grid's printing against plain code doing the same drawing, in
// one run:
//  - printing 10,000 rows x 5 columns to a PDF file at most 3 times a plain
//    loop that draws the same texts at the same places, page by page, on the
//    same PDF printer;
//  - a FastPrint preview of page 1 of that grid at most 5 % of the full print;
//  - a report of word-wrapped notes under a repeated header row: printing
//    4 times the rows takes at most 1.5 times as long a row, and at most 3
//    times what QPainter takes laying the same notes out with QTextLayout on
//    a QPdfWriter;
//  - a preview of page 1 of 400 columns of short texts, which lays out every
//    page: 4 times the rows (from 1,050,000 cells to 4,200,000) at most 1.5
//    times as long a cell;
//  - merged blocks whose texts run on, drawn onto a page of A1 (4 times the
//    cells of an A3 page): at most 1.5 times as long a cell.
// (Time that grows with the square of the rows takes 4 times as long a row
// at 4 times the rows; the limits leave room for a busy machine.)
// Each side runs as repetitions in random order; the ratios are between the
// medians of processor time.
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Printers.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PdfPrinter.h"

#include "BenchMain.h"
#include "BenchMedian.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 10000, kCols = 5;

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// A string grid of Cols x Rows cells on a form.
struct TGridForm {
    TGridForm(int Cols, int Rows)
    {
        Form = NewObject<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Grid = NewObject<TExStringGrid>(Form);
        Grid->SetParent(Form);
        Grid->SetColCount(Cols);
        Grid->SetRowCount(Rows);
    }
    ~TGridForm() { delete Form; }
    TForm* Form = nullptr;
    TExStringGrid* Grid = nullptr;
};

// The grid of Rows rows a kind of content fills, made on first use and kept
// (Kept holds them by Rows).
template <class Fill>
TExStringGrid* KeptGrid(std::map<int, std::unique_ptr<TGridForm>>& Kept, int Cols, int Rows, Fill FillGrid)
{
    std::unique_ptr<TGridForm>& f = Kept[Rows];
    if (!f) {
        f = std::make_unique<TGridForm>(Cols, Rows);
        FillGrid(f->Grid);
    }
    return f->Grid;
}

TExStringGrid* SharedGrid()
{
    static std::map<int, std::unique_ptr<TGridForm>> kept;
    return KeptGrid(kept, kCols, kRows, [](TExStringGrid* g) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                g->SetCells(c, r, QStringLiteral("cell %1.%2").arg(r).arg(c));
    });
}

void BM_Grid_PrintToPdf(benchmark::State& state)
{
    TExStringGrid* g = SharedGrid();
    Printer()->SetOutputFile(Dir().filePath(QStringLiteral("grid.pdf")));
    for (auto _ : state)
        g->Print();
    state.counters["pages"] = g->PrintNrOfPages();
}
BENCHMARK(BM_Grid_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The same texts at the same places: the grid's column positions, its row
// height and its page breaks, one TextOut per cell.
void BM_Plain_PrintToPdf(benchmark::State& state)
{
    TExStringGrid* g = SharedGrid();
    Printer()->SetOutputFile(Dir().filePath(QStringLiteral("grid.pdf")));
    g->Print(); // the layout to copy
    std::vector<int> x;
    for (int c = 0; c < kCols; ++c)
        x.push_back(g->GetPrintColOffset(c) + 10);
    const int pages = g->PrintNrOfPages();
    const int perPage = (kRows + pages - 1) / pages;
    TPrinter* p = Printer();
    p->SetOutputFile(Dir().filePath(QStringLiteral("plain.pdf")));
    for (auto _ : state) {
        p->BeginDoc();
        TCanvas* c = p->Canvas();
        c->SetMapMode(MM_LOMETRIC);
        TFont f(*g->Font());
        f.SetHeight(g->MapFontHeight(f.Size()));
        c->Font().Assign(f);
        c->SetBkMode(TRANSPARENT);
        const int lh = c->TextHeight(QStringLiteral("gh"));
        const int rowH = lh + lh / 8 + 2 * (lh / 8);
        for (int r = 0; r < kRows; ++r) {
            if (r > 0 && r % perPage == 0)
                p->NewPage();
            const int y = -(r % perPage) * rowH - lh / 8;
            for (int col = 0; col < kCols; ++col)
                c->TextOut(x[size_t(col)], y, g->Cells(col, r));
        }
        p->EndDoc();
    }
}
BENCHMARK(BM_Plain_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_Grid_FastPreviewPage1(benchmark::State& state)
{
    TExStringGrid* g = SharedGrid();
    TBitmap bmp;
    bmp.SetSize(794, 1123);
    g->FastPrint = true;
    for (auto _ : state) {
        g->SetPreviewPage(1);
        g->PrintPreview(bmp.Canvas(), TRect(0, 0, 794, 1123));
    }
    g->FastPrint = false;
}
BENCHMARK(BM_Grid_FastPreviewPage1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A note of 5 to 64 words, some of them numbers.
QString NoteText(int r)
{
    static const char* const words[] = {"meter",   "replaced", "after", "the",     "gateway", "lost",
                                        "its",     "link",     "twice", "during",  "night",   "checked",
                                        "by",      "service",  "on",    "site",    "and",     "reset"};
    constexpr int kWords = int(sizeof(words) / sizeof(words[0]));
    QString s;
    const int n = 5 + (r * 7919) % 60;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            s += QLatin1Char(' ');
        s += QLatin1String(words[(r * 31 + i * 17) % kWords]);
        if (i % 9 == 4)
            s += QLatin1Char(' ') + QString::number(r * 10 + i);
    }
    return s;
}

constexpr int kNotes = 1500;
constexpr int kNoteWidth = 400; // screen pixels

// A number, a date and a note wrapped within its column, under a header row
// repeated on every page.
TExStringGrid* NotesGrid(int Rows)
{
    static std::map<int, std::unique_ptr<TGridForm>> kept;
    return KeptGrid(kept, 3, Rows + 1, [Rows](TExStringGrid* g) {
        g->SetFixedRows(1);
        g->SetFixedCols(0);
        g->SetColWidths(0, 60);
        g->SetColWidths(1, 90);
        g->SetColWidths(2, kNoteWidth);
        g->SetCells(0, 0, QStringLiteral("No."));
        g->SetCells(1, 0, QStringLiteral("Date"));
        g->SetCells(2, 0, QStringLiteral("Note"));
        const QLatin1Char zero('0');
        for (int r = 1; r <= Rows; ++r) {
            g->SetCells(0, r, QString::number(r));
            g->SetCells(1, r, QStringLiteral("2026-%1-%2").arg(1 + r % 12, 2, 10, zero).arg(1 + r % 28, 2, 10, zero));
            g->SetCells(2, r, NoteText(r));
            g->SetWordWraps(2, r, true);
        }
        g->PrintSettings()->NoAutoSize = true;
        g->PrintSettings()->RepeatFixedRows = true;
    });
}

void BM_Grid_PrintNotes(benchmark::State& state)
{
    TExStringGrid* g = NotesGrid(int(state.range(0)));
    Printer()->SetOutputFile(Dir().filePath(QStringLiteral("notes.pdf")));
    for (auto _ : state)
        g->Print();
    state.counters["pages"] = g->PrintNrOfPages();
}
BENCHMARK(BM_Grid_PrintNotes)->Arg(kNotes)->Arg(4 * kNotes)->Iterations(1)->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// The same report as a Qt program prints it: a QPdfWriter of the same page,
// each note laid out once by QTextLayout within the same width, a row taking
// the next page when it does not fit, the header drawn on every page.
void BM_QPainter_PrintNotes(benchmark::State& state)
{
    const int rows = int(state.range(0));
    TExStringGrid* g = NotesGrid(rows);
    const QString path = Dir().filePath(QStringLiteral("qt-notes.pdf"));
    QFont font(g->Font()->Name());
    font.setPointSize(g->Font()->Size());
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        pdf.setResolution(300);
        QPainter p(&pdf);
        p.setFont(font);
        const qreal scale = 300.0 / 96.0;
        const qreal x0 = 0, x1 = 60 * scale, x2 = 150 * scale, width = kNoteWidth * scale;
        const qreal lineH = QFontMetricsF(font, &pdf).height();
        const qreal bottom = pdf.height();
        qreal y = 0;
        pages = 1;
        const auto header = [&] {
            p.drawText(QPointF(x0, lineH), g->Cells(0, 0));
            p.drawText(QPointF(x1, lineH), g->Cells(1, 0));
            p.drawText(QPointF(x2, lineH), g->Cells(2, 0));
            y = lineH * 1.25;
        };
        header();
        for (int r = 1; r <= rows; ++r) {
            QTextLayout layout(g->Cells(2, r), font, &pdf);
            layout.beginLayout();
            qreal h = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, h));
                h += line.height();
            }
            layout.endLayout();
            if (y + h * 1.125 > bottom) {
                pdf.newPage();
                ++pages;
                header();
            }
            p.drawText(QPointF(x0, y + lineH), g->Cells(0, r));
            p.drawText(QPointF(x1, y + lineH), g->Cells(1, r));
            layout.draw(&p, QPointF(x2, y));
            y += h * 1.125;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_QPainter_PrintNotes)->Arg(4 * kNotes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// Short texts in 400 columns; a preview of page 1 counts the pages and lays
// out every page up to it, so that it measures and places every cell.
constexpr int kWideCols = 400, kWideRows = 2625;

TExStringGrid* WideGrid(int Rows)
{
    static std::map<int, std::unique_ptr<TGridForm>> kept;
    return KeptGrid(kept, kWideCols, Rows, [Rows](TExStringGrid* g) {
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < kWideCols; ++c)
                g->SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    });
}

void BM_Grid_PreviewWide(benchmark::State& state)
{
    TExStringGrid* g = WideGrid(int(state.range(0)));
    TBitmap bmp;
    bmp.SetSize(794, 1123);
    for (auto _ : state) {
        g->SetPreviewPage(1);
        g->PrintPreview(bmp.Canvas(), TRect(0, 0, 794, 1123));
    }
    state.counters["pages"] = g->PrintNrOfPages();
    state.counters["cells"] = double(kWideCols) * double(state.range(0));
}
BENCHMARK(BM_Grid_PreviewWide)->Arg(kWideRows)->Arg(4 * kWideRows)->Iterations(1)->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// Merged blocks of two columns and two rows whose texts run on over the
// empty column after them up to the next block, drawn onto one page of A3
// and of A1 (4 times the cells on the page): a line's run-on looks for the
// texts it would meet on its page, and that may not grow with the page.
constexpr int kBlockCols = 90, kBlockRows = 400;

TExStringGrid* BlocksGrid()
{
    static std::map<int, std::unique_ptr<TGridForm>> kept;
    return KeptGrid(kept, kBlockCols, kBlockRows, [](TExStringGrid* g) {
        g->SetFixedRows(0);
        g->SetFixedCols(0);
        g->Font()->SetSize(8);
        for (int c = 0; c < kBlockCols; ++c)
            g->SetColWidths(c, 40);
        for (int r = 0; r + 1 < kBlockRows; r += 2)
            for (int c = 0; c + 1 < kBlockCols; c += 3) {
                g->MergeCells(c, r, 2, 2);
                g->SetCells(c, r, QStringLiteral("block %1.%2 running on past its edge").arg(r).arg(c));
            }
        g->PrintSettings()->NoAutoSize = true;
        g->FastPrint = true;
    });
}

void BM_Grid_DrawMergedPage(benchmark::State& state)
{
    TExStringGrid* g = BlocksGrid();
    const double scale = state.range(0) == 1 ? 1.0 : 2.0; // A3, A1
    const QString path = Dir().filePath(QStringLiteral("blocks.pdf"));
    for (auto _ : state) {
        TPdfPrinter pdf(path, 297 * scale, 420 * scale, 300);
        pdf.BeginDoc();
        g->PrintDraw(pdf.Canvas(), TRect(0, 0, pdf.PageWidth(), pdf.PageHeight()));
        pdf.EndDoc();
    }
}
BENCHMARK(BM_Grid_DrawMergedPage)->Arg(1)->Arg(4)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

// Prints how much longer a row (or cell) takes at 4 times the size than at
// the size, and answers whether that keeps to the limit.
bool Linear(const TRatioReporter& reporter, const char* large, const char* small, double limit, const char* what)
{
    const double ratio = reporter.Ratio(large, small);
    if (ratio < 0)
        return true;
    std::printf("%s: %.3f (limit %.2f)\n", what, ratio / 4, limit);
    return ratio / 4 <= limit;
}

} // namespace

// Ends non-zero when a limit is passed.
int main(int argc, char** argv)
{
    std::vector<char*> args = WithInterleaving(argc, argv);
    int n = int(args.size());
    return RunRatioBenchmarks<TCpuRatioReporter>(n, args.data(), [](const TCpuRatioReporter& reporter) {
        bool ok = true;
        ok &= reporter.Within("BM_Grid_PrintToPdf/iterations:1", "BM_Plain_PrintToPdf/iterations:1", 3.0,
                              "print to PDF");
        ok &= reporter.Within("BM_Grid_FastPreviewPage1/iterations:1", "BM_Grid_PrintToPdf/iterations:1", 0.05,
                              "FastPrint preview of page 1");
        ok &= Linear(reporter, "BM_Grid_PrintNotes/6000/iterations:1", "BM_Grid_PrintNotes/1500/iterations:1", 1.5,
                     "word-wrapped notes, a row at 6,000 rows against one at 1,500");
        ok &= reporter.Within("BM_Grid_PrintNotes/6000/iterations:1", "BM_QPainter_PrintNotes/6000/iterations:1", 3.0,
                              "word-wrapped notes against QPainter and QTextLayout, 6,000 rows");
        ok &= Linear(reporter, "BM_Grid_PreviewWide/10500/iterations:1", "BM_Grid_PreviewWide/2625/iterations:1", 1.5,
                     "400 columns laid out, a cell at 4,200,000 cells against one at 1,050,000");
        ok &= Linear(reporter, "BM_Grid_DrawMergedPage/4/iterations:1", "BM_Grid_DrawMergedPage/1/iterations:1", 1.5,
                     "merged blocks running on, a cell of an A1 page against one of an A3 page");
        return ok;
    });
}
