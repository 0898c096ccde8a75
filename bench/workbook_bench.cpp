// The built-in workbook under a batch's load: 10,000 rows of nine cells written one cell at a time
// into the shown window (the event loop running once per row, as the batch lets it), then saved.
#include <benchmark/benchmark.h>

#include "quiet_dialogs.h"

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>

#include "core/numbers.h"
#include "io/xlsx_writer.h"
#include "ui/dialogs.h"
#include "workbook/workbook_window.h"

namespace {

constexpr int kRows = 10000;

// The texts of a batch row as the batch writes them (numbers with three decimals, an angle text).
std::vector<std::vector<std::string>> BatchLikeRows() {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const double chainage = i * 10.0;
        rows.push_back({ferolin::NumberToText(chainage), ferolin::NumberToText(404424.426 + i * 0.731),
                        ferolin::NumberToText(597987.49 + i * 0.512), ferolin::NumberToText(404424.426 + i * 0.733),
                        ferolin::NumberToText(597987.49 + i * 0.515), ferolin::NumberToText(59.029611 + i * 1e-4),
                        "59°1′46.6″", ferolin::NumberToText(chainage), ferolin::NumberToText(276.18 + i * 0.03)});
    }
    return rows;
}

void FillWindow(ferolin::workbook::WorkbookWindow& window, const std::vector<std::vector<std::string>>& rows) {
    const ferolin::Spreadsheet::WorkbookId book = window.SpreadsheetOpen();
    for (int i = 0; i < kRows; ++i) {
        QApplication::processEvents();
        const auto& row = rows[static_cast<std::size_t>(i)];
        for (int c = 0; c < 9; ++c) window.SpreadsheetPutCell(book, row[static_cast<std::size_t>(c)], i + 2, c + 1);
    }
    QApplication::processEvents();
}

void BM_PutCell90000(benchmark::State& state) {
    ferolin::bench::QuietDialogs dialogs;
    const auto rows = BatchLikeRows();
    for (auto _ : state) {
        ferolin::workbook::WorkbookWindow window(dialogs);
        FillWindow(window, rows);
        state.PauseTiming();
        window.activeWorkbook()->sheetModel().setModified(false);
        window.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows * 9);
}
BENCHMARK(BM_PutCell90000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveXlsx90000(benchmark::State& state) {
    ferolin::bench::QuietDialogs dialogs;
    ferolin::workbook::WorkbookWindow window(dialogs);
    FillWindow(window, BatchLikeRows());
    const auto file = std::filesystem::temp_directory_path() / "ferolin-workbook-bench.xlsx";
    for (auto _ : state) {
        if (!window.saveWorkbook(*window.activeWorkbook(), file)) state.SkipWithError("save failed");
    }
    std::filesystem::remove(file);
    window.activeWorkbook()->sheetModel().setModified(false);
}
BENCHMARK(BM_SaveXlsx90000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Opens the file into the window and reports the heap it took beyond an empty workbook (MB) and the
// machine's load while it ran.
void OpenAndMeasure(benchmark::State& state, const std::filesystem::path& file) {
    ferolin::bench::QuietDialogs dialogs;
    double megabytes = 0;
    for (auto _ : state) {
        ferolin::workbook::WorkbookWindow window(dialogs);
        window.ShowWorkbook();
        QApplication::processEvents();
        const std::size_t before = HeapInUse();
        if (!window.openFile(file)) state.SkipWithError("open failed");
        QApplication::processEvents();
        megabytes = static_cast<double>(HeapInUse() - before) / (1024.0 * 1024.0);
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load1"] = load[0];
    state.counters["heapMB"] = megabytes;
}

// 1,000 numbers down column XFD: a row of 16,384 columns must not be paid for each (goal: under 0.5 s
// and 50 MB beyond an empty workbook).
void BM_OpenThousandCellsInColumnXfd(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "ferolin-bench-xfd.xlsx";
    std::vector<ferolin::XlsxPlacedCell> cells;
    for (int r = 1; r <= 1000; ++r) cells.push_back({r, 16384, ferolin::XlsxCell::Numeric(r * 1.5)});
    ferolin::WriteXlsxFile(file, cells);
    OpenAndMeasure(state, file);
    std::filesystem::remove(file);
}
BENCHMARK(BM_OpenThousandCellsInColumnXfd)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000,000 numbers (100,000 rows of ten): goal under 100 MB.
void BM_OpenMillionNumbers(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "ferolin-bench-million.xlsx";
    {
        std::vector<ferolin::XlsxPlacedCell> cells;
        cells.reserve(1000000);
        for (int i = 0; i < 1000000; ++i)
            cells.push_back({1 + i / 10, 1 + i % 10, ferolin::XlsxCell::Numeric(i * 0.25)});
        ferolin::WriteXlsxFile(file, cells);
    }
    malloc_trim(0);
    OpenAndMeasure(state, file);
    std::filesystem::remove(file);
}
BENCHMARK(BM_OpenMillionNumbers)->Unit(benchmark::kMillisecond)->Iterations(1);

// 20,000 sheets of one cell each (a scan report by name over 20,000 sections): the window's share must
// stay small beside the reader's (goal: the whole open under 4 s).
void BM_OpenTwentyThousandSheets(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "ferolin-bench-sheets.xlsx";
    {
        std::vector<ferolin::XlsxSheetCells> sheets;
        for (int i = 1; i <= 20000; ++i) {
            sheets.push_back({"K" + std::to_string(i), {{1, 1, ferolin::XlsxCell::Numeric(i)}}});
        }
        ferolin::WriteXlsxFile(file, sheets);
    }
    OpenAndMeasure(state, file);
    std::filesystem::remove(file);
}
BENCHMARK(BM_OpenTwentyThousandSheets)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
