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

// A 20 km alignment of 89 elements: straights joined by spiral, arc, spiral bends turning right and
// left in turn, each element starting where the previous one ends (as the fill-in writes it).
TextTable generatedAlignment(double lengthMetres) {
    struct Piece {
        double length, startRadius, endRadius;
    };
    const Piece pattern[] = {{400, 0, 0}, {100, 0, 800}, {300, 800, 800}, {100, 800, 0}};
    TextTable table(1, kElementColumns);
    const auto& headers = ElementHeaders();
    for (int c = 0; c < kElementColumns; ++c) table.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    double chainage = 0, x = 404424.426, y = 597987.49, azimuth = 59.029611;
    bool left = false;
    for (int i = 0; chainage < lengthMetres; ++i) {
        const Piece& p = pattern[i % 4];
        if (i % 4 == 0) left = !left;
        const double end = std::min(chainage + p.length, lengthMetres);
        Tinput e{"生成" + std::to_string(i + 1), chainage, end, x, y, azimuth, left ? "左" : "右",
                 p.startRadius, p.endRadius};
        table.appendRow();
        const int row = table.rowCount() - 1;
        const std::string cells[] = {e.Note, NumberToText(e.StartChainage), NumberToText(e.EndChainage),
                                     NumberToText(x), NumberToText(y), NumberToText(azimuth), e.TurnSide,
                                     NumberToText(p.startRadius), NumberToText(p.endRadius)};
        for (int c = 0; c < kElementColumns; ++c) table.setCell(row, c, cells[c]);
        const StationPoint endPoint = PointOnElement(e, end);
        chainage = end;
        x = Round3(endPoint.X);
        y = Round3(endPoint.Y);
        azimuth = RoundTo(7, endPoint.Azimuth);
    }
    return table;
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
    SaveTableFile(generatedAlignment(20000), alignment);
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
