// The workbook's cells and formulas without the window: a sheet of running totals (=SUM($A$1:Ak)),
// the shape that made every recalculation quadratic, opened, edited, emptied and pasted over.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "workbook/sheet.h"

namespace {

using ferolin::workbook::CellAddress;
using ferolin::workbook::Sheet;

void ReportLoad(benchmark::State& state) {
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load1"] = load[0];
}

// As an open does it: every cell stored with recalculation off, then every formula computed once.
Sheet RunningTotals(int rows) {
    Sheet sheet;
    sheet.setRecalculation(false);
    for (int r = 1; r <= rows; ++r) {
        sheet.setValue({r, 1}, ferolin::workbook::SheetValue::Number(r % 7));
        sheet.type({r, 2}, "=SUM($A$1:A" + std::to_string(r) + ")");
    }
    sheet.setRecalculation(true);
    return sheet;
}

// Goal: 100,000 running totals open in under a second.
void BM_OpenRunningTotals(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(RunningTotals(rows));
    ReportLoad(state);
}
BENCHMARK(BM_OpenRunningTotals)->Arg(100000)->Unit(benchmark::kMillisecond);

// Goal: an edit of A1 recomputes all 100,000 totals in under a second.
void BM_EditFirstCellOfRunningTotals(benchmark::State& state) {
    Sheet sheet = RunningTotals(static_cast<int>(state.range(0)));
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(sheet.type({1, 1}, std::to_string(++value % 10)));
    ReportLoad(state);
}
BENCHMARK(BM_EditFirstCellOfRunningTotals)->Arg(100000)->Unit(benchmark::kMillisecond);

// Goals: deleting column A under the totals, and pasting 10,000 cells over it, each under a second.
void BM_DeleteColumnUnderRunningTotals(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Sheet sheet = RunningTotals(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(sheet.clear({{1, 1}, {ferolin::workbook::kMaxRows, 1}}));
    }
    ReportLoad(state);
}
BENCHMARK(BM_DeleteColumnUnderRunningTotals)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PasteTenThousandUnderRunningTotals(benchmark::State& state) {
    Sheet sheet = RunningTotals(static_cast<int>(state.range(0)));
    std::vector<std::pair<CellAddress, std::string>> block;
    for (int r = 1; r <= 10000; ++r) block.push_back({{r, 1}, std::to_string(r % 11)});
    for (auto _ : state) benchmark::DoNotOptimize(sheet.typeAll(block));
    ReportLoad(state);
}
BENCHMARK(BM_PasteTenThousandUnderRunningTotals)->Arg(100000)->Unit(benchmark::kMillisecond);

// A chain A2=A1+1 ... down 100,000 rows, edited at its top.
void BM_EditTopOfChain(benchmark::State& state) {
    Sheet sheet;
    sheet.setRecalculation(false);
    for (int r = 2; r <= 100000; ++r) sheet.type({r, 1}, "=A" + std::to_string(r - 1) + "+1");
    sheet.setRecalculation(true);
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(sheet.type({1, 1}, std::to_string(++value)));
    ReportLoad(state);
}
BENCHMARK(BM_EditTopOfChain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
