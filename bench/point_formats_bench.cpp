// Reading 1,000,000 points in each point format (io/point_formats.h), as the scan report and ferolin-calc read
// a file: every format within 1.5 times the program's own layout as it was read before the formats came
// (see docs/performance.md for the measured times).
// Run: build/bench/cli_bench --benchmark_filter=ReadMillionPoints
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/point_file.h"
#include "io/point_formats.h"
#include "io/point_writers.h"
#include "core/numbers.h"
#include "support/temp_folder.h"

namespace {

using namespace ferolin;

// Pairs a point format with the file in folder() that holds the million points written for it;
// BM_ReadMillionPoints picks one pair per benchmark argument.
struct Written {
    PointFormat format;
    std::string file;
};

// The same million points near the example alignment in every format, written once.
const std::filesystem::path& folder() {
    // The folder and its files are made on the first call only and then shared by all six runs, so
    // the writing never falls inside a timed loop.
    static const test::TempFolder files;
    static bool written = false;
    if (!written) {
        std::vector<OutputPoint> points;
        points.reserve(1'000'000);
        // A fixed seed makes every run write the same points: the unsigned update wraps modulo
        // 2^32, and bits 8 to 31 of the new seed, divided by 16777216, give a fraction in [0, 1)
        // scaled to [low, high), so a fraction of 0.5 on (404400, 404520) gives 404460.
        unsigned seed = 12345;
        const auto uniform = [&seed](double low, double high) {
            seed = seed * 1103515245u + 12345u;
            return low + (high - low) * static_cast<double>((seed >> 8) & 0xFFFFFF) / 16777216.0;
        };
        for (int i = 0; i < 1'000'000; ++i) {
            // Names run P1 to P1000000 and coordinates are rounded to 4 decimals, so each format
            // writes the same digits.
            points.push_back({"P" + std::to_string(i + 1), RoundTo(4, uniform(404400, 404520)),
                              RoundTo(4, uniform(597980, 598230)), RoundTo(4, uniform(275, 295)), ""});
        }
        test::WriteBytes(files / "points.csv", PointFileBytes(PointTarget::Csv, points));
        test::WriteBytes(files / "points.dat", PointFileBytes(PointTarget::Cass, points));
        test::WriteBytes(files / "points.gsi", PointFileBytes(PointTarget::Gsi16, points));
        test::WriteBytes(files / "points.sdr", PointFileBytes(PointTarget::Sdr, points));
        // The Pnezd and Penzd files are built by hand: name, then x,y or the swapped y,x, then
        // height and an empty last field; *p.h is always set by the push_back above.
        std::string pnezd, penzd;
        for (const OutputPoint& p : points) {
            pnezd += p.name + "," + NumberToText(p.x) + "," + NumberToText(p.y) + "," + NumberToText(*p.h) + ",\n";
            penzd += p.name + "," + NumberToText(p.y) + "," + NumberToText(p.x) + "," + NumberToText(*p.h) + ",\n";
        }
        test::WriteBytes(files / "points.pnezd", pnezd);
        test::WriteBytes(files / "points.penzd", penzd);
        written = true;
    }
    return files.path();
}

void BM_ReadMillionPoints(benchmark::State& state) {
    static const std::vector<Written> files = {
        {PointFormat::Xyz, "points.csv"},     {PointFormat::Cass, "points.dat"}, {PointFormat::Pnezd, "points.pnezd"},
        {PointFormat::Penzd, "points.penzd"}, {PointFormat::Gsi, "points.gsi"},  {PointFormat::Sdr, "points.sdr"},
    };
    // state.range(0) indexes the six files; DenseRange(0, 5) runs each once.
    const Written& w = files[static_cast<std::size_t>(state.range(0))];
    const auto file = folder() / w.file;
    PointFileOptions options;
    options.format = w.format;
    std::size_t points = 0;
    for (auto _ : state) {
        points = ReadScanPointFile(
                     file, [](const std::string&) {}, nullptr, options)
                     .size();
        benchmark::DoNotOptimize(points);
    }
    // The label reports the point count of the last read, which shows whether the whole file came
    // through.
    state.SetLabel(std::string(PointFormatName(w.format)) + ", " + std::to_string(points) + " points");
}
BENCHMARK(BM_ReadMillionPoints)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
