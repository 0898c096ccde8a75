// The tunnel scan report's PDF: 200 sections of 5,000 points each, one A4 page per section.
// Run: build/bench/plot_bench --benchmark_filter=ScanReportPdf
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>

#include "core/tunnel/scan_report.h"
#include "plot/scan_sheets.h"

namespace {

using namespace ferolin;

// A horseshoe-like outline (a 6 m radius arch on 1.5 m walls) and points scattered ±0.2 m around it.
ScanReport MakeReport(int sections, int points) {
    // The 401 outline points run from -0.15π to 1.15π; the middle one, at i = 200, has a = 0.5π
    // and so lies at (7.5, 0), the crown 6 m above the 1.5 m wall top.
    auto outline = std::make_shared<std::vector<OutlinePoint>>();
    for (int i = 0; i <= 400; ++i) {
        const double a = std::numbers::pi * (-0.15 + 1.3 * i / 400.0);
        outline->push_back({1.5 + 6 * std::sin(a), 6 * std::cos(a)});
    }
    ScanReport report;
    unsigned seed = 7;
    const auto uniform = [&seed](double low, double high) {
        seed = seed * 1103515245u + 12345u;
        return low + (high - low) * static_cast<double>((seed >> 8) & 0xFFFFFF) / 16777216.0;
    };
    for (int s = 0; s < sections; ++s) {
        ScanSection section;
        section.chainage = 1000 + 5.0 * s;
        section.label = "K1+" + std::to_string(5 * s);
        // Every section points at the one shared outline, so 200 sections hold one copy of it.
        section.outline = outline;
        for (int i = 0; i < points; ++i) {
            // The points cover the same angle range as the outline; d is both their radial offset
            // and their recorded distance.
            const double a = std::numbers::pi * uniform(-0.15, 1.15);
            const double d = uniform(-0.2, 0.2);
            ScanPoint p;
            p.name = "P" + std::to_string(i + 1);
            p.height = 1.5 + (6 + d) * std::sin(a);
            p.across = (6 + d) * std::cos(a);
            p.distance = d;
            section.points.push_back(std::move(p));
        }
        // Both counts are set to every generated point, as though none were dropped.
        section.count = section.computed = static_cast<std::size_t>(points);
        // The extremes, mean, share and areas are fixed numbers, not derived from the points; only
        // the drawing depends on the points.
        section.maxOver = ScanExtreme{0.2, "P1"};
        section.maxUnder = ScanExtreme{0.2, "P2"};
        section.mean = 0;
        section.shareBeyond = 0.75;
        section.overArea = 0.9;
        section.underArea = 0.8;
        report.sections.push_back(std::move(section));
    }
    return report;
}

void BM_ScanReportPdf(benchmark::State& state) {
    // state.range(0) is the section count and state.range(1) the points in each section.
    const ScanReport report = MakeReport(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const auto file =
        std::filesystem::temp_directory_path() / ("ferolin-scan-pdf-bench-" + std::to_string(::getpid()) + ".pdf");
    int pages = 0;
    // The page count kept is that of the last write.
    for (auto _ : state) pages = plot::WriteScanReportPdf(file, report, plot::ScanPdfOptions{});
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::filesystem::remove(file);
}
// Both argument sets make 200 pages, so the time between them differs by the points drawn: 5,000
// against 50 per page.
BENCHMARK(BM_ScanReportPdf)
    ->Args({200, 5000})
    ->Args({200, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // Qt's offscreen platform is chosen unless the caller set another, so the PDF can be drawn
    // with no display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    // The benchmark library reads its own flags after the Qt application is constructed.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
