// The costliest elements the element table accepts (see the limits in element_table.h): one point and
// one inverse point on each. Goals: no point over 50 ms, no inverse point over 1 s.
#include <cmath>
#include <numbers>
#include <string>

#include <benchmark/benchmark.h>

#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/inverse/inverse_chainage.h"
#include "support/element_rows.h"

namespace {

using namespace ferolin;

// The turn limit (just under it) in radians.
const double kTurn = kMaxTurnDegrees * 0.999 * std::numbers::pi / 180;

// Each element read through the table, so that the limits check it as the program would.
struct Worst {
    const char* name;
    TextTable table;
};

TextTable row(double start, double end, const char* side, double startRadius, double endRadius) {
    const std::string s = std::to_string(start), e = std::to_string(end), rs = std::to_string(startRadius),
                      re = std::to_string(endRadius);
    return test::ElementRows({{"worst", s, e, "4000000", "500000", "359", side, rs, re}});
}

// The longest arc, turning a full circle.
TextTable longestArc() {
    const double radius = kMaxCurvedLength / kTurn;
    return row(kMaxChainage - kMaxCurvedLength, kMaxChainage, "右", radius, radius);
}

// The longest spiral, from a straight to the radius that makes it turn a full circle.
TextTable fullSpiral() { return row(0, kMaxSpiralLength, "左", 0, kMaxSpiralLength / (2 * kTurn)); }

// The longest spiral whose curvature runs from -k to +k: it turns half a circle one way and back.
TextTable reversingSpiral() {
    const double radius = kMaxSpiralLength / (2 * kTurn);
    return row(0, kMaxSpiralLength, "右", -radius, radius);
}

// A spiral that winds a full circle within a few metres, as a tunnel outline's corner might.
TextTable tightSpiral() { return row(0, 5, "右", 0, 5 / (2 * kTurn)); }

const Worst& worst(int index) {
    static const Worst all[] = {{"arc 100 km", longestArc()},
                                {"spiral 1.5 km", fullSpiral()},
                                {"reversing spiral 1.5 km", reversingSpiral()},
                                {"spiral 5 m", tightSpiral()}};
    return all[index];
}

// The point at 70 % of the element and at its end.
void BM_WorstPoint(benchmark::State& state) {
    const Worst& w = worst(static_cast<int>(state.range(0)));
    const ElementList elements = ReadElements(w.table);
    const Element& e = elements.front();
    const double chainage = e.StartChainage + (e.EndChainage - e.StartChainage) * (state.range(1) / 100.0);
    state.SetLabel(w.name);
    for (auto _ : state) benchmark::DoNotOptimize(PointOnElement(e, chainage));
}
BENCHMARK(BM_WorstPoint)->ArgsProduct({{0, 1, 2, 3}, {70, 100}})->Unit(benchmark::kMillisecond);

// A point 5 m right of the element at 70 % of it, inverted back.
void BM_WorstInverse(benchmark::State& state) {
    const Worst& w = worst(static_cast<int>(state.range(0)));
    const ElementList elements = ReadElements(w.table);
    const Element& e = elements.front();
    const double chainage = e.StartChainage + (e.EndChainage - e.StartChainage) * 0.7;
    const StationPoint p = PointOnElement(e, chainage);
    const double normal = (p.Azimuth + 90) * std::numbers::pi / 180;
    const double offset = std::min(5.0, std::fabs(e.StartRadius) / 4 + std::fabs(e.EndRadius) / 4 + 0.5);
    const double x = p.X + offset * std::cos(normal);
    const double y = p.Y + offset * std::sin(normal);
    SilentReport report;
    state.SetLabel(w.name);
    for (auto _ : state) benchmark::DoNotOptimize(InverseChainage(elements, x, y, report));
}
BENCHMARK(BM_WorstInverse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
