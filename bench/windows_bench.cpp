// The windows' long actions on large inputs, on Qt's offscreen platform. Run: build/bench/windows_bench
#include <benchmark/benchmark.h>

#include "quiet_dialogs.h"

#include <cstdlib>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>

#include "generated_alignment.h"
#include "ui/dialogs.h"
#include "windows/kit/text_table_model.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"
#include "workbook/workbook_window.h"

namespace {

using namespace ferolin;

// The main window's batch of 10,001 stations (every 2 m over a generated 20 km alignment) into the
// workbook, with the window shown and repainting between stations, as the user runs it.
void BM_MainWindowBatch10000Stations(benchmark::State& state) {
    bench::QuietDialogs dialogs;
    Windows windows;
    CreateWindows(windows, dialogs);  // the built-in workbook is the spreadsheet
    MainWindow& form = *windows.mainWindow;
    form.ElementTableModel().replace(bench::GeneratedAlignment(20000));
    form.findChild<QLineEdit*>(QStringLiteral("batchIntervalEdit"))->setText("2");
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        form.writeBatch();
    }
    if (dialogs.messages != static_cast<int>(state.iterations()) || windows.workbookWindow->workbookCount() != 3 ||
        windows.workbookWindow->SpreadsheetGetCell(10002, 1).number != 20000) {
        state.SkipWithError("the batch did not complete");
    }
    state.counters["stations"] = 10001;
}
BENCHMARK(BM_MainWindowBatch10000Stations)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
