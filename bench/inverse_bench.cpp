// The inverse chainage: the search over the example alignment and the spiral scan of a long element.
#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/inverse/inverse_chainage.h"
#include "core/inverse/inverse_texts.h"
#include "core/profile/example_profile.h"

namespace {

using namespace ferolin;

// The inverse window's initial point on the example alignment (two spirals of 50.9 and 55.4 m and a 98 m
// incomplete one): the search alone, on the parsed table.
void BM_InverseChainageExample(benchmark::State& state) {
    const ElementList elements = ReadElements(ExampleElementTable());
    SilentReport report;
    for (auto _ : state) benchmark::DoNotOptimize(InverseChainage(elements, 404491.729, 598087.503, report));
}
BENCHMARK(BM_InverseChainageExample)->Unit(benchmark::kMillisecond);

// The whole compute action of the window: parse the point and the table, search, write the texts.
void BM_RunInverseExample(benchmark::State& state) {
    const TextTable table = ExampleElementTable();
    const Profile profile(ExampleProfileTable());
    SilentReport report;
    for (auto _ : state) benchmark::DoNotOptimize(RunInverse("404491.729", "598087.503", table, profile, report));
}
BENCHMARK(BM_RunInverseExample)->Unit(benchmark::kMillisecond);

// A single 300 m full spiral (to radius 400) and a point 6 m off it, 3 m before its end: the 1 m stage
// alone evaluates 300 points.
void BM_InverseChainageSpiral300(benchmark::State& state) {
    const ElementList elements = {Element{"缓和", 1000, 1300, 5000, 8000, 30, "右", 0, 400}};
    const StationPoint p = PointOnElement(elements[0], 1297);
    const double normal = (p.Azimuth + 90) * std::numbers::pi / 180;
    const double x = p.X + 6 * std::cos(normal);
    const double y = p.Y + 6 * std::sin(normal);
    SilentReport report;
    const InverseResult check = InverseChainage(elements, x, y, report);
    if (!check.Found || std::fabs(check.Chainage - 1297) > 0.001) state.SkipWithError("wrong inverse result");
    for (auto _ : state) benchmark::DoNotOptimize(InverseChainage(elements, x, y, report));
}
BENCHMARK(BM_InverseChainageSpiral300)->Unit(benchmark::kMillisecond);

}  // namespace
