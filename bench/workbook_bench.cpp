// The built-in workbook under a batch's load: 10,000 rows of nine cells written one cell at a time
// into the shown window (the event loop running once per row, as the batch lets it), then saved.
#include <benchmark/benchmark.h>

#include "quiet_dialogs.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>

#include "core/numbers.h"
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
    window.SpreadsheetOpen();
    for (int i = 0; i < kRows; ++i) {
        QApplication::processEvents();
        const auto& row = rows[static_cast<std::size_t>(i)];
        for (int c = 0; c < 9; ++c) window.SpreadsheetPutCell(row[static_cast<std::size_t>(c)], i + 2, c + 1);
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

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
