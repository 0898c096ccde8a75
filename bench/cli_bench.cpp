// ferolin-calc and the table files on large inputs. Run: build/bench/cli_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/numbers.h"
#include "generated_alignment.h"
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

// ferolin-calc inverse of 10,000 points read from standard input, on the example alignment: points
// scattered over the bend's area, a few of them without a foot.
void BM_Inverse10000PointsFromStdin(benchmark::State& state) {
    std::string input = "name,x,y\n";
    unsigned seed = 12345;
    auto uniform = [&seed](double low, double high) {
        seed = seed * 1103515245u + 12345u;
        return low + (high - low) * static_cast<double>((seed >> 8) & 0xFFFFFF) / 16777216.0;
    };
    for (int i = 0; i < 10000; ++i) {
        input += "P" + std::to_string(i) + "," + NumberToText(Round3(uniform(404424.426, 404534.426))) + "," +
                 NumberToText(Round3(uniform(597987.49, 598317.49))) + "\n";
    }
    for (auto _ : state) runCalc({"inverse"}, input);
    state.counters["points"] = 10000;
}
BENCHMARK(BM_Inverse10000PointsFromStdin)->Unit(benchmark::kSecond)->Iterations(1);

// Loading a table file of 10,000 element rows (GBK).
void BM_LoadTableFile10000Rows(benchmark::State& state) {
    const auto file = benchFolder() / "large.txt";
    TextTable big(10001, kElementColumns);
    for (int r = 0; r <= 10000; ++r) {
        const std::string cells[] = {"第" + std::to_string(r) + "段直线", "0", "81.018", "404424.426",
                                     "597987.49", "59.029611", "无", "0", "0"};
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
    std::filesystem::remove_all(benchFolder());
    return 0;
}
