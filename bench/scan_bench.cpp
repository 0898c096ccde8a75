// ferolin-calc tunnel-scan on a scan of 1,000,000 points: the workbook's summary and per-section sheets.
// Run: build/bench/cli_bench --benchmark_filter=TunnelScan
#include <benchmark/benchmark.h>

#include "calc_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "support/generated_scan.h"

namespace {

using namespace ferolin;

// Returns the calc process's peak memory in MB and its time in seconds, in that order, as the loop
// below unpacks them.
std::pair<double, double> runScanProcess(const std::vector<std::string>& args) { return bench::RunCalcProcess(args); }

// 1,000,000 points over the example route (sections every 5 m), each a scanner point within ±0.15 m of
// the example outline, named by section, as a scanner's export writes them.
void BM_TunnelScanMillionPoints(benchmark::State& state) {
    // The process id in the folder name keeps two runs at once from writing into the same files.
    const auto folder = std::filesystem::temp_directory_path() / ("ferolin-scan-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto points = folder / "scan.csv";
    const test::ScanGenerator gen;
    // Chainages stay 5 m inside each end of the route, so every point falls on a section of it.
    const double first = gen.route.elements().front().StartChainage + 5;
    const double last = gen.route.elements().back().EndChainage - 5;
    {
        std::FILE* out = std::fopen(points.c_str(), "wb");
        std::fputs("name,X,Y,Z\n", out);
        // The same seeded generator as the point-format files, so every run reads an identical
        // scan.
        unsigned seed = 12345;
        const auto uniform = [&seed](double low, double high) {
            seed = seed * 1103515245u + 12345u;
            return low + (high - low) * static_cast<double>((seed >> 8) & 0xFFFFFF) / 16777216.0;
        };
        const double length = gen.outline.elements().back().EndChainage;
        for (int i = 0; i < 1'000'000; ++i) {
            const double c = uniform(first, last);
            // The position along the outline stays 0.01 m inside each end of it, and the offset
            // from it is within ±0.15 m.
            const ScanPointInput p = gen.at(c, uniform(0.01, length - 0.01), uniform(-0.15, 0.15), "");
            std::fprintf(out, "P%d,%.4f,%.4f,%.4f\n", i + 1, p.x, p.y, p.z);
        }
        std::fclose(out);
    }
    const auto report = folder / "report.xlsx";
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        const auto [mb, s] = runScanProcess(
            {"tunnel-scan", points.string(), "-o", report.string(), "--summary", (folder / "summary.csv").string()});
        // Peak memory is the largest over the iterations, while time is summed and then divided by
        // the iteration count.
        peak = std::max(peak, mb);
        seconds += s;
    }
    state.counters["wall_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peak;
    state.counters["report_MB"] = static_cast<double>(std::filesystem::file_size(report)) / 1e6;
    state.SetLabel("chainage " + NumberToText(first) + " to " + NumberToText(last));
    // Setting FEROLIN_SCAN_BENCH_KEEP leaves the scan, the report and the summary on disk for
    // inspection.
    if (std::getenv("FEROLIN_SCAN_BENCH_KEEP") == nullptr) std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TunnelScanMillionPoints)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
