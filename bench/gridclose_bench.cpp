// Closing a form of 100 string grids of 50 x 20 cells (deleting the form
// and the turn of the event loop after it), against the same form with the
// allocator's return of free room switched off (SetMemoryReturns), by
// processor time over the medians of interleaved repetitions: within 1.1.
// Before the benchmarks a grid of 200,000 rows went with a block made after
// it still alive above its room, so a policy that would give room back
// after every grid from then on shows here.
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Forms.h"
#include "platform/core/Allocator.h"

#include "BenchMain.h"
#include "BenchMedian.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kGrids = 100, kCols = 20, kRows = 50;

TForm* NewGridsForm()
{
    auto* form = NewObject<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientSize(1000, 700);
    for (int i = 0; i < kGrids; ++i) {
        auto* g = NewObject<TExStringGrid>(form);
        g->SetParent(form);
        g->SetBounds((i % 10) * 100, (i / 10) * 70, 100, 70);
        g->SetColCount(kCols);
        g->SetRowCount(kRows);
        g->BeginUpdate();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                g->SetCells(c, r, QStringLiteral("g%1 r%2 c%3").arg(i).arg(r).arg(c));
        g->EndUpdate();
    }
    form->Show();
    QCoreApplication::processEvents();
    return form;
}

void CloseForms(benchmark::State& state, bool policy)
{
    SetMemoryReturns(policy);
    for (auto _ : state) {
        state.PauseTiming();
        TForm* form = NewGridsForm();
        state.ResumeTiming();
        delete form;
        QCoreApplication::processEvents();
    }
    SetMemoryReturns(true);
}

void BM_CloseGrids(benchmark::State& state) { CloseForms(state, true); }
void BM_CloseGrids_NoReturns(benchmark::State& state) { CloseForms(state, false); }
BENCHMARK(BM_CloseGrids)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(15);
BENCHMARK(BM_CloseGrids_NoReturns)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(15);

// A grid of 200,000 rows of 10 cells goes, a block made after it alive
// above its room for the rest of the program; the event loop runs once.
void LargeGridWent()
{
    static std::vector<char> above;
    auto* form = NewObject<TForm>(nullptr);
    auto* g = NewObject<TExStringGrid>(form);
    g->SetParent(form);
    g->SetColCount(10);
    g->SetRowCount(200000);
    g->BeginUpdate();
    for (int r = 0; r < 200000; ++r)
        for (int c = 0; c < 10; ++c)
            g->SetCells(c, r, QStringLiteral("value%1").arg(r * 10 + c));
    g->EndUpdate();
    above.assign(2 << 20, 'x');
    delete form;
    QCoreApplication::processEvents();
    std::printf("room given back after the large grid went: %zu time(s)\n", MemoryReturnCount());
}
} // namespace

// Ends non-zero when the limit is passed.
int main(int argc, char** argv)
{
    std::vector<char*> args = WithInterleaving(argc, argv);
    std::size_t returns = 0;
    return RunRatioBenchmarks<TCpuRatioReporter>(
        int(args.size()), args.data(),
        [&](const TCpuRatioReporter& reporter) {
            std::printf("room given back while the forms of small grids closed: %zu time(s)\n",
                        MemoryReturnCount() - returns);
            return reporter.Within("BM_CloseGrids/iterations:10", "BM_CloseGrids_NoReturns/iterations:10", 1.1,
                                   "closing 100 grids of 50 x 20 against no returns");
        },
        [&] {
            LargeGridWent();
            returns = MemoryReturnCount();
        });
}
