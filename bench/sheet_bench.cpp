// The workbook's cells and formulas without the window: a sheet of running totals (=SUM($A$1:Ak)),
// the shape that made every recalculation quadratic, opened, edited, emptied and pasted over.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "workbook/sheet.h"
#include "workbook/sheet_book.h"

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

// A book of 200 sheets, each with 2,000 formulas reading the first sheet's table (VLOOKUP over it, and
// single cells): an edit beside the table, which nothing reads, recomputes nothing on the other sheets.
// Goal: under a millisecond, however many formulas the other sheets hold.
void BM_EditReadByOtherSheets(benchmark::State& state) {
    std::vector<ferolin::workbook::NamedSheet> sheets;
    const int count = static_cast<int>(state.range(0));
    for (int i = 1; i <= count; ++i) sheets.push_back({"Sheet" + std::to_string(i), Sheet(), {}});
    for (int r = 1; r <= 1000; ++r) {
        sheets[0].sheet.setValue({r, 1}, ferolin::workbook::SheetValue::Number(r));
        sheets[0].sheet.setValue({r, 2}, ferolin::workbook::SheetValue::Number(r * 2));
    }
    for (int i = 1; i < count; ++i) {
        Sheet& sheet = sheets[static_cast<std::size_t>(i)].sheet;
        sheet.setRecalculation(false);
        for (int r = 1; r <= 1000; ++r) {
            sheet.type({r, 1}, "=VLOOKUP(" + std::to_string(r) + ",Sheet1!$A$1:$B$1000,2,FALSE)");
            sheet.type({r, 2}, "=Sheet1!B" + std::to_string(r) + "+A" + std::to_string(r));
        }
    }
    ferolin::workbook::SheetBook book(std::move(sheets));
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(book.at(0).sheet.type({500, 3}, std::to_string(++value)));
    ReportLoad(state);
}
BENCHMARK(BM_EditReadByOtherSheets)->Arg(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
