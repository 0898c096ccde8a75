// ferolin-calc and the table files on large inputs. Run: build/bench/cli_bench
#include <benchmark/benchmark.h>

#include "calc_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <numbers>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/fast/compiled_alignment.h"
#include "core/inverse/inverse_chainage.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "core/report.h"
#include "core/numbers.h"
#include "generated_alignment.h"
#include "io/dxf_reader.h"
#include "io/table_file.h"

namespace {

using namespace ferolin;

std::filesystem::path benchFolder() {
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("ferolin-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

int runCalc(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = cli::RunFerolinCalc(args, {in, out, err});
    if (status != 0) throw std::runtime_error(err.str());
    return status;
}

// ferolin-calc stations over 20 km at 10 m (2,001 stations) into a workbook, reading the alignment
// from its table file: the whole command as a user runs it.
void BM_StationsToXlsx20km(benchmark::State& state) {
    const auto alignment = benchFolder() / "alignment-20km.txt";
    SaveTableFile(bench::GeneratedAlignment(20000), alignment);
    const auto output = benchFolder() / "stations.xlsx";
    for (auto _ : state) {
        runCalc({"stations", "--alignment", alignment.string(), "--interval", "10", "-o", output.string()});
    }
    state.counters["stations"] = 2001;
}
BENCHMARK(BM_StationsToXlsx20km)->Unit(benchmark::kMillisecond);

// Wall-clock seconds of `f` (the command runs on every processor).
template <class F>
double wallSeconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `count` measured points as standard input, within 40 m of the alignment in `table` (or, for the
// example, scattered over the bend's area, a few without a foot).
std::string inversePoints(const TextTable& table, int count, bool nearTheLine) {
    std::string input = "name,x,y\n";
    unsigned seed = 12345;
    auto uniform = [&seed](double low, double high) {
        seed = seed * 1103515245u + 12345u;
        return low + (high - low) * static_cast<double>((seed >> 8) & 0xFFFFFF) / 16777216.0;
    };
    const ElementList elements = ReadElements(table);
    SilentReport report;
    for (int i = 0; i < count; ++i) {
        double x, y;
        if (nearTheLine) {
            const double c = uniform(elements.front().StartChainage, elements.back().EndChainage);
            const StationPoint p = *PointAtChainage(elements, c, report);
            const double offset = uniform(-40, 40);
            x = p.X + offset * std::cos((p.Azimuth + 90) * std::numbers::pi / 180);
            y = p.Y + offset * std::sin((p.Azimuth + 90) * std::numbers::pi / 180);
        } else {
            x = uniform(404424.426, 404534.426);
            y = uniform(597987.49, 598317.49);
        }
        input += "P" + std::to_string(i) + "," + NumberToText(Round3(x)) + "," + NumberToText(Round3(y)) + "\n";
    }
    return input;
}

// ferolin-calc inverse of 10,000 points from standard input, fast (the default) beside --method spec:
// /0 on the example alignment, /1 on a generated 1,000-element line (225 km). The windows' method is
// timed on the first `sample` points and scaled to 10,000 (on the long line it takes 0.6 s a point).
void BM_Inverse10000Points(benchmark::State& state) {
    const bool longLine = state.range(0) == 1;
    const TextTable table = longLine ? bench::GeneratedAlignment(0, 1000) : ExampleElementTable();
    std::vector<std::string> tableArgs;
    if (longLine) {
        const auto file = benchFolder() / "alignment-1000.txt";
        SaveTableFile(table, file);
        tableArgs = {"--alignment", file.string()};
    }
    const std::string input = inversePoints(table, 10000, longLine);
    const int sample = longLine ? 16 : 1000;
    std::string sampleInput;
    {
        std::istringstream lines(input);
        std::string line;
        for (int i = 0; i <= sample && std::getline(lines, line); ++i) sampleInput += line + "\n";
    }
    std::vector<std::string> spec = {"inverse", "--method", "spec"};
    spec.insert(spec.end(), tableArgs.begin(), tableArgs.end());
    std::vector<std::string> fast = {"inverse"};
    fast.insert(fast.end(), tableArgs.begin(), tableArgs.end());
    const double specSeconds = wallSeconds([&] { runCalc(spec, sampleInput); }) * 10000 / sample;
    double fastSeconds = 0;
    for (auto _ : state) fastSeconds += wallSeconds([&] { runCalc(fast, input); });
    fastSeconds /= static_cast<double>(state.iterations());
    state.counters["spec_s"] = specSeconds;
    state.counters["fast_s"] = fastSeconds;
    state.counters["ratio"] = specSeconds / fastSeconds;
}
BENCHMARK(BM_Inverse10000Points)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

std::pair<double, double> runProcess(const std::vector<std::string>& args) { return bench::RunCalcProcess(args); }

// Writes `count` measured points near the line (within 40 m; with a height when `withHeight`, within a
// metre of the example tunnel outline's height range) as standard input, and gives them as numbers.
std::vector<std::array<double, 3>> writePoints(const CompiledAlignment& line, const Profile& profile, int count,
                                               bool withHeight, const std::filesystem::path& file) {
    std::vector<std::array<double, 3>> points;
    points.reserve(static_cast<std::size_t>(count));
    unsigned seed = 2024;
    const auto uniform = [&seed](double low, double high) {
        seed = seed * 1103515245u + 12345u;
        return low + (high - low) * static_cast<double>((seed >> 8) & 0xFFFFFF) / 16777216.0;
    };
    std::FILE* out = std::fopen(file.c_str(), "wb");
    const double first = line.elements().front().StartChainage;
    const double last = line.elements().back().EndChainage;
    SilentReport report;
    for (int i = 0; i < count; ++i) {
        const double c = uniform(first, last);
        const StationPoint p = line.pointOnElement(line.elementIndexAt(c), c);
        const double offset = withHeight ? uniform(-6, 6) : uniform(-40, 40);
        const double a = (p.Azimuth + 90) * std::numbers::pi / 180;
        const double x = Round3(p.X + offset * std::cos(a));
        const double y = Round3(p.Y + offset * std::sin(a));
        const double z = withHeight ? Round3(profile.ElevationAt(c, report) + uniform(-1, 7)) : 0;
        points.push_back({x, y, z});
        if (withHeight) {
            std::fprintf(out, "%s,%s,%s\n", NumberToText(x).c_str(), NumberToText(y).c_str(), NumberToText(z).c_str());
        } else {
            std::fprintf(out, "%s,%s\n", NumberToText(x).c_str(), NumberToText(y).c_str());
        }
    }
    std::fclose(out);
    return points;
}

// The 1,000-element line (225 km) with a profile over all of it, as table files.
struct LongLine {
    std::filesystem::path alignment = benchFolder() / "line-1000.txt";
    std::filesystem::path profile = benchFolder() / "profile-1000.txt";
    TextTable profileTable = TableWithRows(
        ProfileHeaders(),
        {{"变坡点1", "0.5", "-0.3", "30000", "60000", "800"}, {"变坡点2", "-0.3", "0.4", "30000", "150000", "530"}}, 7);
    CompiledAlignment line{ReadElements(bench::GeneratedAlignment(0, 1000))};
    LongLine() {
        SaveTableFile(bench::GeneratedAlignment(0, 1000), alignment);
        SaveTableFile(profileTable, profile);
    }
};

// ferolin-calc inverse beside its library call, measured in one run on the same 1,000,000 points: the
// library call (the compiled inverse and the elevation, one thread) against the command on one processor
// and on all of them (wall time per point). /0 on the example alignment, /1 on the 1,000-element line.
void BM_InverseBesideLibrary(benchmark::State& state) {
    const bool longLine = state.range(0) == 1;
    static const LongLine* const lineFiles = new LongLine;
    const CompiledAlignment line = longLine ? lineFiles->line : CompiledAlignment(ReadElements(ExampleElementTable()));
    const Profile profile(longLine ? lineFiles->profileTable : ExampleProfileTable());
    const auto input = benchFolder() / "inverse-points.csv";
    const auto points = writePoints(line, profile, 1'000'000, false, input);
    std::vector<std::string> args = {"inverse"};
    if (longLine) args.insert(args.end(), {"--alignment", lineFiles->alignment, "--profile", lineFiles->profile});
    // The least of each over the iterations: other work on the machine only ever adds time.
    double library = 1e30, one = 1e30, all = 1e30, pair = 1e30, peak = 0;
    for (auto _ : state) {
        library = std::min(library, wallSeconds([&] {
                               SilentReport report;
                               for (const auto& p : points) {
                                   const InverseResult r = line.inverse(p[0], p[1]);
                                   if (r.Found) benchmark::DoNotOptimize(profile.ElevationAt(r.Chainage, report));
                                   benchmark::DoNotOptimize(r);
                               }
                           }));
        const auto [mb1, s1] = bench::RunCalcProcess(args, input, 1);
        const auto [mb2, s2] = bench::RunCalcProcess(args, input);
        one = std::min(one, s1);
        all = std::min(all, s2);
        peak = std::max({peak, mb1, mb2});
        // What the machine itself gives: the same run on the first two processors at once, as two
        // processes that share nothing. Where the processors are not independent (virtual ones sharing a
        // core) this is below 2, and no program can do better.
        auto other = std::async(std::launch::async, [&] { return bench::RunCalcProcess(args, input, 1, 1).second; });
        const double first = bench::RunCalcProcess(args, input, 1, 0).second;
        pair = std::min(pair, std::max(first, other.get()));
    }
    state.counters["machine_speedup"] = 2 * one / pair;
    // Seconds for a million points are microseconds a point.
    state.counters["library_us"] = library;
    state.counters["one_cpu_us"] = one;
    state.counters["all_cpus_us"] = all;
    state.counters["one_cpu_vs_library"] = one / library;
    state.counters["speedup"] = one / all;
    state.counters["peak_MB"] = peak;
    state.SetLabel(longLine ? "1,000-element line" : "example line");
}
BENCHMARK(BM_InverseBesideLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ferolin-calc tunnel beside ferolin-calc inverse on the 1,000-element line, 200,000 points each, on one
// processor: wall time per point.
void BM_TunnelBesideInverse(benchmark::State& state) {
    static const LongLine* const lineFiles = new LongLine;
    const Profile profile(lineFiles->profileTable);
    const auto plane = benchFolder() / "plane-points.csv";
    const auto spatial = benchFolder() / "spatial-points.csv";
    writePoints(lineFiles->line, profile, 200'000, false, plane);
    writePoints(lineFiles->line, profile, 200'000, true, spatial);
    const std::vector<std::string> tables = {"--alignment", lineFiles->alignment, "--profile", lineFiles->profile};
    std::vector<std::string> inverse = {"inverse"}, tunnel = {"tunnel"};
    inverse.insert(inverse.end(), tables.begin(), tables.end());
    tunnel.insert(tunnel.end(), tables.begin(), tables.end());
    double inverseSeconds = 1e30, tunnelSeconds = 1e30;  // the least of each, as above
    for (auto _ : state) {
        inverseSeconds = std::min(inverseSeconds, bench::RunCalcProcess(inverse, plane, 1).second);
        tunnelSeconds = std::min(tunnelSeconds, bench::RunCalcProcess(tunnel, spatial, 1).second);
    }
    const double n = 200'000 / 1e6;
    state.counters["inverse_us"] = inverseSeconds / n;
    state.counters["tunnel_us"] = tunnelSeconds / n;
    state.counters["ratio"] = tunnelSeconds / inverseSeconds;
}
BENCHMARK(BM_TunnelBesideInverse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 10,000,000 points through ferolin-calc inverse and tunnel on the example line, on all processors: wall
// time and peak memory, which stays that of one block of input whatever its length.
void BM_TenMillionPoints(benchmark::State& state) {
    const bool tunnel = state.range(0) == 1;
    const CompiledAlignment line(ReadElements(ExampleElementTable()));
    const Profile profile(ExampleProfileTable());
    const auto input = benchFolder() / "ten-million.csv";
    writePoints(line, profile, 10'000'000, tunnel, input);
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        const auto [mb, s] = bench::RunCalcProcess({tunnel ? "tunnel" : "inverse"}, input);
        seconds += s;
        peak = std::max(peak, mb);
    }
    std::filesystem::remove(input);
    state.counters["wall_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peak;
    state.SetLabel(tunnel ? "tunnel" : "inverse");
}
BENCHMARK(BM_TenMillionPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ferolin-calc stations: 100,000 stations (20 km every 0.2 m) into a workbook, as a process of its own,
// fast beside --method spec: wall time and peak memory of each.
void BM_Stations100000ToXlsx(benchmark::State& state) {
    const auto alignment = benchFolder() / "alignment-20km.txt";
    SaveTableFile(bench::GeneratedAlignment(20000), alignment);
    const auto output = benchFolder() / "stations-100000.xlsx";
    const std::vector<std::string> common = {"stations", "--alignment", alignment.string(), "--interval",
                                             "0.2",      "-o",          output.string()};
    std::vector<std::string> spec = common;
    spec.insert(spec.end(), {"--method", "spec"});
    const auto [specMb, specSeconds] = runProcess(spec);
    double fastMb = 0;
    double fastSeconds = 0;
    for (auto _ : state) {
        const auto [mb, seconds] = runProcess(common);
        fastMb = std::max(fastMb, mb);
        fastSeconds += seconds;
    }
    fastSeconds /= static_cast<double>(state.iterations());
    state.counters["spec_s"] = specSeconds;
    state.counters["fast_s"] = fastSeconds;
    state.counters["ratio"] = specSeconds / fastSeconds;
    state.counters["spec_peak_MB"] = specMb;
    state.counters["fast_peak_MB"] = fastMb;
}
BENCHMARK(BM_Stations100000ToXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// ferolin-calc point on a table file of 1,000,000 elements (a 10 km line of 1 cm straights, or of
// straights and arcs by turns), one chainage, as a process of its own: the load and compile of the line
// is the cost.
void BM_MillionElementFile(benchmark::State& state) {
    const bool withArcs = state.range(0) == 1;
    const auto file = benchFolder() / "million.csv";
    {
        std::string text = "说明,起点桩号,终点桩号,起点X,起点Y,切线角,转向,起点半径,终点半径\r\n";
        double x = 0, y = 0, azimuth = 0;
        for (int i = 0; i < 1'000'000; ++i) {
            const bool arc = withArcs && i % 2 == 1;
            const double length = 0.01;
            char row[160];
            std::snprintf(row, sizeof row, "%s,%.2f,%.2f,%.4f,%.4f,%.9f,右,%s\r\n", arc ? "圆" : "直线", i * length,
                          (i + 1) * length, x, y, azimuth, arc ? "5000,5000" : "0,0");
            text += row;
            const double a = azimuth * std::numbers::pi / 180;
            x += length * std::cos(a);
            y += length * std::sin(a);
            if (arc) azimuth += length / 5000 * 180 / std::numbers::pi;
        }
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        const auto [mb, s] = runProcess({"point", "--alignment", file.string(), "5000.005"});
        peak = std::max(peak, mb);
        seconds += s;
    }
    state.counters["wall_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peak;
    state.SetLabel(withArcs ? "straights and arcs" : "straights");
}
BENCHMARK(BM_MillionElementFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// ferolin-calc plan of a 1,000-element, 225 km line (straights and spiral, arc, spiral bends) into a DXF
// file, in process, as a user runs it; then the built-in drawing's reader opening that file.
void BM_Plan225kmToDxf(benchmark::State& state) {
    const auto table = benchFolder() / "plan_line.txt";
    SaveTableFile(bench::GeneratedAlignment(0, 1000), table);
    const auto dxf = benchFolder() / "plan.dxf";
    for (auto _ : state) runCalc({"plan", "--alignment", table.string(), "-o", dxf.string()});
    const DxfReadResult read = ReadDxf(dxf);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(dxf)) / 1e6;
    state.counters["entities"] = static_cast<double>(read.drawing.lines.size() + read.drawing.circles.size() +
                                                     read.drawing.polylines.size() + read.drawing.texts.size());
    state.counters["skipped"] = static_cast<double>(read.skipped);
}
BENCHMARK(BM_Plan225kmToDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReadPlan225kmDxf(benchmark::State& state) {
    const auto table = benchFolder() / "plan_line.txt";
    SaveTableFile(bench::GeneratedAlignment(0, 1000), table);
    const auto dxf = benchFolder() / "plan_read.dxf";
    runCalc({"plan", "--alignment", table.string(), "-o", dxf.string()});
    for (auto _ : state) benchmark::DoNotOptimize(ReadDxf(dxf));
}
BENCHMARK(BM_ReadPlan225kmDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Loading a table file of 10,000 element rows (GBK).
void BM_LoadTableFile10000Rows(benchmark::State& state) {
    const auto file = benchFolder() / "large.txt";
    TextTable big(10001, kElementColumns);
    for (int r = 0; r <= 10000; ++r) {
        const std::string cells[] = {
            "第" + std::to_string(r) + "段直线", "0", "81.018", "404424.426", "597987.49", "59.029611", "无", "0", "0"};
        for (int c = 0; c < kElementColumns; ++c) big.setCell(r, c, cells[c]);
    }
    SaveTableFile(big, file);
    for (auto _ : state) {
        TextTable table(1, kElementColumns);
        LoadTableFile(table, file);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_LoadTableFile10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // FEROLIN_BENCH_KEEP keeps the generated tables and inputs for a look with a profiler.
    if (std::getenv("FEROLIN_BENCH_KEEP") == nullptr) std::filesystem::remove_all(benchFolder());
    return 0;
}
