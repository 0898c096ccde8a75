// The compiled alignment beside the windows' method, in the same run: each fast benchmark measures the
// method it replaces once at setup and shows "ratio" = that time / its own time.
#include <chrono>
#include <ctime>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include <benchmark/benchmark.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/fast/compiled_alignment.h"
#include "core/inverse/inverse_chainage.h"
#include "core/inverse/projection.h"
#include "core/numbers.h"
#include "core/rounded_text.h"

namespace {

using namespace ferolin;

// The processor time of this thread, seconds: both methods are timed alike on a busy machine.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds per call of `f`, over at least `minimum` seconds.
template <class F>
double secondsPerCall(F&& f, double minimum = 0.3) {
    const double start = threadSeconds();
    long calls = 0;
    double elapsed = 0;
    do {
        f();
        ++calls;
        elapsed = threadSeconds() - start;
    } while (elapsed < minimum);
    return elapsed / static_cast<double>(calls);
}

// Runs the benchmark loop over `fast` and sets the counters: the windows' method per call (spec_us), the
// fast one measured the same way (fast_us) and their ratio.
template <class F>
void runBeside(benchmark::State& state, double specSecondsPerCall, F&& fast) {
    const double start = threadSeconds();
    for (auto _ : state) fast();
    const double fastSeconds = (threadSeconds() - start) / static_cast<double>(state.iterations());
    state.counters["spec_us"] = specSecondsPerCall * 1e6;
    state.counters["fast_us"] = fastSeconds * 1e6;
    state.counters["ratio"] = specSecondsPerCall / fastSeconds;
}

// The example's three spirals (rows 2, 4 and 5: 50.9, 55.4 and 98 m) and a 300 m full spiral to 400 m.
Element spiral(int which) {
    const ElementList example = ReadElements(ExampleElementTable());
    switch (which) {
        case 51: return example[1];
        case 55: return example[3];
        case 98: return example[4];
        default: return Element{"缓和300", 1000, 1300, 5000, 8000, 30, "右", 0, 400};
    }
}

// A point 0.61 of the way along the spiral.
void BM_PointOnSpiral(benchmark::State& state) {
    const Element e = spiral(static_cast<int>(state.range(0)));
    const double c = e.StartChainage + (e.EndChainage - e.StartChainage) * 0.61;
    const CompiledAlignment compiled({e});
    const double spec = secondsPerCall([&] { benchmark::DoNotOptimize(PointOnElement(e, c)); });
    double shift = 0;
    runBeside(state, spec, [&] {
        benchmark::DoNotOptimize(compiled.pointOnElement(1, c + shift));
        shift = shift == 0 ? 1e-9 : 0;  // no caching of a constant argument
    });
}
BENCHMARK(BM_PointOnSpiral)->Arg(51)->Arg(98)->Arg(300)->Unit(benchmark::kNanosecond);

// One foot on the spiral: the scan of the windows' method against the solve, for a point 6 m off it.
void BM_ProjectOntoSpiral(benchmark::State& state) {
    const Element e = spiral(static_cast<int>(state.range(0)));
    const ElementList elements{e};
    const double c = e.StartChainage + (e.EndChainage - e.StartChainage) * 0.61;
    const StationPoint p = PointOnElement(e, c);
    const double normal = (p.Azimuth + 90) * std::numbers::pi / 180;
    const double x = p.X + 6 * std::cos(normal);
    const double y = p.Y + 6 * std::sin(normal);
    const CompiledAlignment compiled(elements);
    const ProjectionResult check = compiled.project(1, x, y, std::numeric_limits<double>::infinity());
    if (!check.Found || std::fabs(check.Chainage - c) > 1e-6) state.SkipWithError("wrong foot");
    SilentReport report;
    const double spec = secondsPerCall([&] { benchmark::DoNotOptimize(ProjectOntoSpiral(elements, 1, x, y, report)); });
    const double inf = std::numeric_limits<double>::infinity();
    runBeside(state, spec, [&] { benchmark::DoNotOptimize(compiled.project(1, x, y, inf)); });
}
BENCHMARK(BM_ProjectOntoSpiral)->Arg(98)->Arg(300)->Unit(benchmark::kNanosecond);

// A line of `count` elements: straights, full spirals and arcs turning either way, as the fill-in would
// chain them (start points and azimuths of each element from the end of the one before).
// `scale` shrinks the lengths and the radius together (a million elements stay within the chainage limit).
ElementList generatedLine(int count, double scale = 1) {
    ElementList elements;
    double chainage = 0, x = 3456789.012, y = 512345.678, azimuth = 30;
    bool left = false;
    const double lengths[] = {150 * scale, 80 * scale, 120 * scale, 80 * scale};
    for (int i = 0; i < count; ++i) {
        const int piece = i % 4;
        if (piece == 0) left = !left;
        const double radius = 600 * scale;
        const double startRadius = piece == 2 || piece == 3 ? radius : 0;
        const double endRadius = piece == 1 || piece == 2 ? radius : 0;
        const Element e{"",          chainage, chainage + lengths[piece], x, y, azimuth, left ? "左" : "右",
                       startRadius, endRadius};
        elements.push_back(e);
        const StationPoint end = PointOnElement(e, e.EndChainage);
        chainage = e.EndChainage;
        x = Round3(end.X);
        y = Round3(end.Y);
        azimuth = RoundTo(7, end.Azimuth);
    }
    return elements;
}

// 10,000 points within 40 m of the line, at random chainages.
std::vector<std::pair<double, double>> pointsNear(const ElementList& elements, int count) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    SilentReport report;
    std::vector<std::pair<double, double>> points;
    const double c0 = elements.front().StartChainage, c1 = elements.back().EndChainage;
    for (int i = 0; i < count; ++i) {
        const StationPoint p = *PointAtChainage(elements, c0 + (c1 - c0) * unit(rng), report);
        const double offset = -40 + 80 * unit(rng);
        const double normal = (p.Azimuth + 90) * std::numbers::pi / 180;
        points.emplace_back(p.X + offset * std::cos(normal), p.Y + offset * std::sin(normal));
    }
    return points;
}

// The inverse of 10,000 points, compiled once: on the example alignment and on a 1,000-element line
// (107.5 km). The windows' method is timed on the first points only (0.6 s a point on the long line).
void BM_Inverse10000Points(benchmark::State& state) {
    const ElementList elements =
        state.range(0) == 0 ? ReadElements(ExampleElementTable()) : generatedLine(static_cast<int>(state.range(0)));
    const auto points = pointsNear(elements, 10000);
    SilentReport report;
    const int sample = state.range(0) == 0 ? 300 : 2;
    const double spec =
        secondsPerCall(
            [&] {
                for (int i = 0; i < sample; ++i) {
                    benchmark::DoNotOptimize(InverseChainage(elements, points[static_cast<std::size_t>(i)].first,
                                                             points[static_cast<std::size_t>(i)].second, report));
                }
            },
            0.1) /
        sample * 10000;
    runBeside(state, spec, [&] {
        const CompiledAlignment compiled(elements);
        for (const auto& [x, y] : points) benchmark::DoNotOptimize(compiled.inverse(x, y));
    });
}
BENCHMARK(BM_Inverse10000Points)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

// A line of 1,000,000 elements (straight, spiral, arc, spiral in turn; about 10,750 km of 10.75 m elements
// on average), compiled once: a point and an inverse point 0 to 4 m off the line at random chainages.
// Their cost hardly grows with the element count: the element at a chainage is found by binary search,
// the feet by boxes over runs of elements. The compile time of the line is reported as the counter
// compile_s.
void BM_MillionElementLine(benchmark::State& state) {
    static const ElementList elements = generatedLine(1'000'000, 0.1);
    const auto started = std::chrono::steady_clock::now();
    const CompiledAlignment compiled(elements);
    const double compileSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    SilentReport report;
    const double c0 = elements.front().StartChainage, c1 = elements.back().EndChainage;
    std::vector<std::pair<double, double>> points;
    std::vector<double> chainages;
    for (int i = 0; i < 4096; ++i) {
        const double c = c0 + (c1 - c0) * unit(rng);
        chainages.push_back(c);
        const StationPoint p = *compiled.PointAt(c, report);
        const double normal = (p.Azimuth + 90) * std::numbers::pi / 180;
        const double offset = -4 + 8 * unit(rng);
        points.emplace_back(p.X + offset * std::cos(normal), p.Y + offset * std::sin(normal));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 4095;
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(compiled.PointAt(chainages[k], report));
        } else {
            benchmark::DoNotOptimize(compiled.inverse(points[k].first, points[k].second));
        }
    }
    state.counters["compile_s"] = compileSeconds;
    state.SetLabel(state.range(0) == 0 ? "point" : "inverse point");
}
BENCHMARK(BM_MillionElementLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The text of a rounded coordinate, as every output row writes four to six of them.
void BM_RoundedCoordinateText(benchmark::State& state) {
    std::vector<double> values;
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 1024; ++i) values.push_back(404000 + 1000 * unit(rng));
    std::size_t i = 0;
    const double spec = secondsPerCall([&] {
                            for (const double v : values) benchmark::DoNotOptimize(NumberToText(Round3(v)));
                        }) /
                        1024;
    runBeside(state, spec, [&] { benchmark::DoNotOptimize(Round3Text(values[i++ & 1023])); });
}
BENCHMARK(BM_RoundedCoordinateText)->Unit(benchmark::kNanosecond);

}  // namespace
