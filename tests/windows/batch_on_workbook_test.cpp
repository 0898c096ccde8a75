/*
 * Drives the main window's batch coordinate run into the built-in workbook window. It checks the
 * cells the batch writes, its messages and errors, a gap in the element table, and stopping when
 * the workbook is closed mid-run. It also checks how the batch interacts with a scan report opened
 * meanwhile. Scripted dialogs record every message shown. Zero-delay timers act while a batch
 * runs, since their effects are already seen when the click returns. When installed, openpyxl
 * reads the saved .xlsx as a second check.
 */
#include <QAction>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/numbers.h"
#include "support/control.h"
#include "support/generated_scan.h"
#include "support/openpyxl_reader.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/kit/text_table_model.h"
#include "windows/main/main_window.h"
#include "windows/tunnel/over_under_break_window.h"
#include "windows/tunnel/scan_report_dialog.h"
#include "windows/window_set.h"
#include "workbook/workbook_window.h"

namespace ferolin {
namespace {

using test::control;

using Texts = std::vector<QString>;

// The main window's batch into the built-in workbook, as the user runs it.
class BatchOnWorkbookTest : public ::testing::Test {
protected:
    // CreateWindows builds the windows with dialogs answered by the script. The asserts make sure
    // the batch output goes to the built-in workbook window.
    void SetUp() override {
        CreateWindows(windows, dialogs);
        form = windows.mainWindow;
        ASSERT_NE(windows.workbookWindow, nullptr);
        ASSERT_EQ(windows.spreadsheet, windows.workbookWindow);
    }
    // Fails the test if any scripted answer was left unused.
    void TearDown() override { dialogs.expectAllUsed(); }

    // A wrong cell kind is reported with its row and column, but the test goes on with whatever
    // the cell holds; number works the same way.
    [[nodiscard]] std::string text(int row, int column) {
        const CellValue v = windows.workbookWindow->SpreadsheetGetCell(row, column);
        EXPECT_EQ(v.kind, CellValue::Kind::Text) << row << "," << column;
        return v.text;
    }
    [[nodiscard]] double number(int row, int column) {
        const CellValue v = windows.workbookWindow->SpreadsheetGetCell(row, column);
        EXPECT_EQ(v.kind, CellValue::Kind::Number) << row << "," << column;
        return v.number;
    }

    test::TempFolder folder;
    test::ScriptedDialogs dialogs;
    Windows windows;
    MainWindow* form = nullptr;
};

TEST_F(BatchOnWorkbookTest, TheExampleRowsAndTheStationLabelInTheWorkbookAndInItsXlsx) {
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    EXPECT_TRUE(windows.workbookWindow->isVisible());
    ASSERT_EQ(windows.workbookWindow->workbookCount(), 1);

    const char* headers[] = {"里程",       "0m左边桩X坐标",  "0m左边桩Y坐标", "0m右边桩X坐标", "0m右边桩Y坐标",
                             "线切角(度)", "线切角(度分秒)", "里程",          "高程",          "简化里程示例"};
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(text(1, c), headers[c - 1]) << c;
    // Row 2: chainage 0, with the formula computed into its station label.
    const double row2[] = {0, 404424.426, 597987.49, 404424.426, 597987.49, 59.029611};
    // The rows here are 10 m apart: row 2 is chainage 0, row 14 is (14 - 2) × 10 = 120, and row 37
    // is 350, the last, so row 38 stays empty.
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(number(2, c), row2[c - 1]) << c;
    EXPECT_EQ(text(2, 7), "59°1′46.6″");
    EXPECT_EQ(number(2, 8), 0);
    EXPECT_EQ(number(2, 9), 276.18);
    EXPECT_EQ(text(2, 10), "K0+0");
    // Row 14: chainage 120, the azimuth unrounded.
    const double row14[] = {120, 404485.53, 598090.754, 404485.53, 598090.754, 62.3213086402854};
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(number(14, c), row14[c - 1]) << c;
    EXPECT_EQ(text(14, 7), "62°19′16.7″");
    EXPECT_EQ(number(14, 9), 282.18);
    // The station-label formula fills only row 2, so column 10 of row 14 is empty.
    EXPECT_EQ(windows.workbookWindow->SpreadsheetGetCell(14, 10).kind, CellValue::Kind::Empty);
    // Row 37: chainage 350, the last station.
    EXPECT_EQ(number(37, 1), 350);
    EXPECT_EQ(number(37, 2), 404532.844);
    EXPECT_EQ(number(37, 3), 598314.117);
    EXPECT_EQ(windows.workbookWindow->SpreadsheetGetCell(38, 1).kind, CellValue::Kind::Empty);

    // Saved as .xlsx, a second program reads the same cells and the formula with its label.
    const auto file = folder / "逐桩坐标.xlsx";
    // The file is checked only after the in-app checks, so a missing openpyxl skips just this
    // part.
    ASSERT_TRUE(windows.workbookWindow->saveWorkbook(*windows.workbookWindow->activeWorkbook(), file));
    const std::optional<std::string> dump = test::DumpXlsxWithOpenpyxl(file);
    if (!dump) GTEST_SKIP() << "openpyxl is not installed";
    for (const std::string& line : std::vector<std::string>{
             "A1|s|里程", "B1|s|0m左边桩X坐标", "J1|s|简化里程示例", "A2|n|0", "B2|n|404424.426", "C2|n|597987.49",
             "F2|n|59.029611", "G2|s|59°1′46.6″", "I2|n|276.18", "J2|f|" + std::string(kStationLabelFormula) + "|K0+0",
             "A14|n|120", "B14|n|404485.53", "E14|n|598090.754", "F14|n|62.3213086402854", "G14|s|62°19′16.7″",
             "I14|n|282.18", "A37|n|350", "B37|n|404532.844", "C37|n|598314.117"}) {
        // Each expected line is matched together with its newline, so it cannot pass as the start
        // of a longer value.
        EXPECT_NE(dump->find(line + "\n"), std::string::npos) << line << "\n" << dump->substr(0, 600);
    }
    EXPECT_EQ(dump->find("A38|"), std::string::npos);
}

TEST_F(BatchOnWorkbookTest, OneStationForALongIntervalAndTheFailures) {
    // An interval of 400 is longer than the 350 m run of stations, so only chainage 0 is written
    // and row 3 stays empty.
    control<QLineEdit>(*form, "batchIntervalEdit")->setText("400");
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    EXPECT_EQ(number(2, 1), 0);
    EXPECT_EQ(text(2, 10), "K0+0");
    EXPECT_EQ(windows.workbookWindow->SpreadsheetGetCell(3, 1).kind, CellValue::Kind::Empty);

    // Interval 0 is rejected before any workbook is added, with a message naming the zero divisor.
    control<QLineEdit>(*form, "batchIntervalEdit")->setText("0");
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"数据输入错误\n除数为零: 批量计算间距为0"});
    EXPECT_EQ(windows.workbookWindow->workbookCount(), 1);  // no workbook for bad input

    // A negative interval fails only after a new workbook with its header row has been added, so
    // row 2 is left empty.
    control<QLineEdit>(*form, "batchIntervalEdit")->setText("-10");
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"数据输入错误"});
    ASSERT_EQ(windows.workbookWindow->workbookCount(), 2);  // the header row was written first
    EXPECT_EQ(text(1, 1), "里程");
    EXPECT_EQ(windows.workbookWindow->SpreadsheetGetCell(2, 1).kind, CellValue::Kind::Empty);
}

TEST_F(BatchOnWorkbookTest, AGapIsToldOnceAndItsStationsKeepOnlyTheirChainage) {
    // Sets column 1 of element table row 3 to 140. At 1 m spacing, the stations this leaves
    // uncovered are reported once, in a message built with 8, before the completion message.
    form->ElementTableModel().setCell(3, 1, "140");
    control<QLineEdit>(*form, "batchIntervalEdit")->setText("1");
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), (Texts{QString::fromStdString(GapStationsMessage(8)), "坐标计算完成"}));
    // Row 137 is chainage 137 - 2 = 135, a station in the gap. Columns 2 to 7 stay empty, while
    // the elevation in column 9 is still written.
    EXPECT_EQ(number(137, 1), 135);
    for (int c = 2; c <= 7; ++c) {
        EXPECT_EQ(windows.workbookWindow->SpreadsheetGetCell(137, c).kind, CellValue::Kind::Empty) << c;
    }
    EXPECT_EQ(number(137, 9), 282.93);
}

TEST_F(BatchOnWorkbookTest, ClosingTheWorkbookDuringTheRunStopsItAfterOneMessage) {
    // The user closes the workbook window while the batch runs and does not keep the workbook.
    control<QLineEdit>(*form, "batchIntervalEdit")->setText("1");
    // The answer to the save prompt is scripted before the window closes, so the mid-run close
    // discards the workbook without waiting for input.
    QTimer::singleShot(0, windows.workbookWindow, [this] {
        dialogs.answerSaveChanges(SaveChoice::Discard);
        windows.workbookWindow->close();
    });
    control<QPushButton>(*form, "batchButton")->click();
    const Texts texts = dialogs.takeTexts();
    // Exactly two texts: the save prompt and a single write error, not one error per remaining
    // station.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].startsWith("是否保存")) << texts[0].toStdString();
    EXPECT_EQ(texts[1], "错误--写入Excel数据出错");
    // Afterwards the run state is reset: the workbook is not running, the progress bar is hidden,
    // and the batch button is usable again.
    EXPECT_FALSE(windows.workbookWindow->isRunning());
    EXPECT_FALSE(control<QProgressBar>(*form, "progressBar")->isVisible());
    EXPECT_TRUE(control<QPushButton>(*form, "batchButton")->isEnabled());
}

// A scan report is ready to open while a batch runs: pressing "在工作簿中打开" mid-run, or making another
// workbook the active one, leaves every row of the batch in the workbook the batch added.
TEST_F(BatchOnWorkbookTest, ABatchWritesIntoTheWorkbookItAddedWhateverBecomesActiveMeanwhile) {
    control<QPushButton>(*windows.overUnderBreakWindow, "scanReportButton")->click();
    auto* scan = control<ScanReportDialog>(*windows.overUnderBreakWindow, "ScanReportDialog");
    // Twenty points 0.1 m outside the outline at chainage 110, one metre apart along it, written
    // as name,x,y,z lines.
    const test::ScanGenerator gen;
    std::string points;
    for (int i = 0; i < 20; ++i) {
        const ScanPointInput p = gen.at(110, 1 + i, 0.1, "P" + std::to_string(i));
        points += p.name + "," + NumberToText(p.x) + "," + NumberToText(p.y) + "," + NumberToText(p.z) + "\n";
    }
    test::WriteBytes(folder / "scan.csv", points);
    control<QLineEdit>(*scan, "pointFileEdit")->setText(QString::fromStdString((folder / "scan.csv").string()));
    control<QLineEdit>(*scan, "reportFileEdit")->setText(QString::fromStdString((folder / "r.xlsx").string()));
    ASSERT_TRUE(scan->runReport());
    auto* openReport = control<QPushButton>(*scan, "openWorkbookButton");
    ASSERT_TRUE(openReport->isEnabled());

    workbook::WorkbookWindow& book = *windows.workbookWindow;
    book.NewClick();  // the workbook the user looks at: 工作簿1
    ASSERT_EQ(book.workbookCount(), 1);
    control<QLineEdit>(*form, "batchIntervalEdit")->setText("1");  // 351 stations
    bool openHeld = false;
    bool workbookItemsHeld = false;
    // Runs during the batch. It records that the report's open button and the workbook menu items
    // are disabled, then presses open and switches to the other tab; neither may redirect the
    // batch's rows.
    QTimer::singleShot(0, form, [&] {
        openHeld = !openReport->isEnabled() && openReport->toolTip().contains("批量计算坐标正在进行");
        workbookItemsHeld = !control<QAction>(*form, "workbookAction")->isEnabled() && !book.NewAction->isEnabled() &&
                            !book.OpenAction->isEnabled();
        openReport->click();
        book.Tabs->setCurrentIndex(0);  // the user clicks the tab of 工作簿1
    });
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    EXPECT_TRUE(openHeld);
    EXPECT_TRUE(workbookItemsHeld);

    // Workbook 0 (工作簿1) stays empty. Workbook 1 holds a header row plus one row per planned
    // station.
    ASSERT_EQ(book.workbookCount(), 2);
    EXPECT_EQ(book.workbookAt(0)->sheetModel().sheet().cellCount(), 0u);
    const BatchPlan plan = PlanBatch(ReadElements(ExampleElementTable()), 1);
    // Row 1 is the header, so station i lands on row i + 2 and the last station on 1 + Count.
    const int lastRow = 1 + static_cast<int>(plan.Count);
    const workbook::SheetModel& batch = book.workbookAt(1)->sheetModel();
    EXPECT_EQ(batch.sheet().rowCount(), lastRow);
    EXPECT_EQ(batch.shownText({lastRow, 1}), NumberToText(plan.chainage(plan.Count - 1)));
    EXPECT_EQ(batch.shownText({1, 1}), "里程");

    // Once the batch is over, the report opens (in place of the untouched 工作簿1) beside the batch's.
    ASSERT_TRUE(openReport->isEnabled());
    // The report replaces the empty 工作簿1, so the count stays 2 and the batch's workbook moves to
    // index 0.
    openReport->click();
    ASSERT_EQ(book.workbookCount(), 2);
    EXPECT_EQ(book.activeWorkbook()->name, "r.xlsx");
    EXPECT_EQ(book.workbookAt(0)->sheetModel().sheet().rowCount(), lastRow);
    // Pressed again, it brings the open report to the front instead of a second tab of the same name.
    book.Tabs->setCurrentIndex(0);
    openReport->click();
    EXPECT_EQ(book.workbookCount(), 2);
    EXPECT_EQ(book.activeWorkbook()->name, "r.xlsx");
}

}  // namespace
}  // namespace ferolin
