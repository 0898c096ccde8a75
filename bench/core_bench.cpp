// Hot paths of the computing core. Run: build/bench/core_bench
#include <benchmark/benchmark.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"

namespace {

using namespace ferolin;

// Integration alone, on the parsed element, 1 mm before its end: the floor for a point.
void BM_PointOnElement(benchmark::State& state) {
    const ElementList elements = ReadElements(ExampleElementTable());
    const Element& e = elements[static_cast<std::size_t>(state.range(0)) - 1];
    for (auto _ : state) benchmark::DoNotOptimize(PointOnElement(e, e.EndChainage - 0.001));
}
BENCHMARK(BM_PointOnElement)->Arg(2)->Arg(5);

// The whole-table call an action makes: parse the table, find the element, integrate it.
void BM_PointAtChainageTable(benchmark::State& state) {
    const TextTable table = ExampleElementTable();
    // Just inside the end: on the boundary itself the next row would take the chainage.
    const double chainage = ReadElement(table, static_cast<int>(state.range(0))).EndChainage - 0.001;
    SilentReport report;
    for (auto _ : state) benchmark::DoNotOptimize(PointAtChainage(table, chainage, report));
}
BENCHMARK(BM_PointAtChainageTable)->Arg(2)->Arg(5);

void BM_ReadElements(benchmark::State& state) {
    const TextTable table = ExampleElementTable();
    for (auto _ : state) benchmark::DoNotOptimize(ReadElements(table));
}
BENCHMARK(BM_ReadElements);

void BM_ElevationAtTable(benchmark::State& state) {
    const TextTable table = ExampleProfileTable();
    SilentReport report;
    double x = 2900;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ElevationAt(table, x, report));
        x = x > 5000 ? 2900 : x + 7.3;
    }
}
BENCHMARK(BM_ElevationAtTable);

void BM_ElevationAtSnapshot(benchmark::State& state) {
    const Profile profile(ExampleProfileTable());
    SilentReport report;
    double x = 2900;
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.ElevationAt(x, report));
        x = x > 5000 ? 2900 : x + 7.3;
    }
}
BENCHMARK(BM_ElevationAtSnapshot);

}  // namespace

BENCHMARK_MAIN();
