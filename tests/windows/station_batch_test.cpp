/*
 * Runs the main window's station batch and its element table export against a recording
 * spreadsheet and scripted dialogs. The tests check the cells, the order of the writes and each
 * dialog text. Bad input is expected to stop a run either before a workbook opens or just after
 * its header is written. While a batch runs, a callback on each write checks that the other runs
 * and the table editors are shut out, and it can also close the workbook mid-run. Every test must
 * take each text it causes, because teardown fails on any text left unchecked.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/alignment/batch.h"
#include "core/alignment/example_alignment.h"
#include "support/control.h"
#include "support/recording_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "windows/kit/long_action.h"
#include "windows/kit/table_grid.h"
#include "windows/main/main_window.h"
#include "windows/profile/profile_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

using Texts = std::vector<QString>;
using Cells = std::vector<std::string>;

// The formula text expected in row 2, column 10; the example batch writes it last.
const std::string kFormula(kStationLabelFormula);

// The main window's batch of stations and its export of the element table, into a recording spreadsheet.
class StationBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        windows.spreadsheet = &sheet;
        // The spreadsheet is attached before any run, so every workbook below is recorded in
        // sheet.
        form = windows.mainWindow;
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    // The whole run, its dialogs included, is over by the time click() returns.
    void runBatch(const QString& interval) {
        control<QLineEdit>(*form, "batchIntervalEdit")->setText(interval);
        control<QPushButton>(*form, "batchButton")->click();
    }

    test::RecordingSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    Windows windows;  // destroyed before the dialogs and the spreadsheet it uses
    MainWindow* form = nullptr;
};

TEST_F(StationBatchTest, TheExampleBatchCellForCell) {
    EXPECT_TRUE(control<QPushButton>(*form, "batchButton")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "elementsToWorkbookAction")->isEnabled());
    // At 10 along the example, stations 0 to 350 give 36 rows, rows 2 to 37. Station s lands on
    // row s / 10 + 2, so station 120 is row 14. With both offsets 0, the left and right stakes
    // coincide.
    runBatch("10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    ASSERT_EQ(sheet.workbooks.size(), 1u);
    EXPECT_EQ(sheet.row(1, 10), (Cells{"里程", "0m左边桩X坐标", "0m左边桩Y坐标", "0m右边桩X坐标", "0m右边桩Y坐标",
                                       "线切角(度)", "线切角(度分秒)", "里程", "高程", "简化里程示例"}));
    EXPECT_EQ(sheet.row(2, 10), (Cells{"0", "404424.426", "597987.49", "404424.426", "597987.49", "59.029611",
                                       "59°1′46.6″", "0", "276.18", kFormula}));
    EXPECT_EQ(sheet.row(14, 10), (Cells{"120", "404485.53", "598090.754", "404485.53", "598090.754", "62.3213086402854",
                                        "62°19′16.7″", "120", "282.18", ""}));
    EXPECT_EQ(sheet.row(37, 3), (Cells{"350", "404532.844", "598314.117"}));
    EXPECT_EQ(sheet.lastRow(), 37);  // 357.14, the end, is not a station

    // The header goes first, then each row azimuth first; the formula comes last.
    const auto& writes = sheet.workbooks[0].writes;
    // 10 header cells, plus 9 cells for each of the 36 stations, plus the one formula, makes 335
    // writes.
    ASSERT_EQ(writes.size(), 10u + 36u * 9u + 1u);
    std::vector<int> rowTwo;
    // Writes 10 to 18 fill row 2 in this order: the angle columns 6 and 7, the right stake 4 and
    // 5, the left stake 2 and 3, then the chainage 1 and the profile columns 8 and 9.
    for (std::size_t i = 10; i < 19; ++i) rowTwo.push_back(writes[i].column);
    EXPECT_EQ(rowTwo, (std::vector<int>{6, 7, 4, 5, 2, 3, 1, 8, 9}));
    EXPECT_EQ(writes.back().row, 2);
    EXPECT_EQ(writes.back().column, 10);
    // After the run the progress bar is hidden and reset to 0.
    EXPECT_FALSE(control<QProgressBar>(*form, "progressBar")->isVisible());
    EXPECT_EQ(control<QProgressBar>(*form, "progressBar")->value(), 0);
}

TEST_F(StationBatchTest, OffsetsAppearInTheHeaderAsTyped) {
    // The header takes each offset text as typed, so "5.0" stays "5.0" rather than being
    // reformatted.
    control<QLineEdit>(*form, "leftOffsetEdit")->setText("5.0");
    control<QLineEdit>(*form, "rightOffsetEdit")->setText("7.5");
    // 400 is longer than the 357.14 alignment, so only station 0 is written, and the formula is
    // still written with it.
    runBatch("400");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    EXPECT_EQ(sheet.row(1, 5),
              (Cells{"里程", "5.0m左边桩X坐标", "5.0m左边桩Y坐标", "7.5m右边桩X坐标", "7.5m右边桩Y坐标"}));
    EXPECT_EQ(sheet.lastRow(), 2);  // an interval longer than the alignment: the first station only
    EXPECT_EQ(sheet.cell(2, 1), "0");
    EXPECT_EQ(sheet.cell(2, 10), kFormula);
}

TEST_F(StationBatchTest, BadInputFailsBeforeAnyWorkbookAnAgainstIntervalAfterTheHeader) {
    struct Case {
        const char* field;
        QString text;
        QString message;  // the fixed first line and the reason under it
    };
    // Each case breaks one field and restores it afterwards, so every message comes from that
    // field alone and names it by its caption.
    for (const Case& c : {Case{"batchIntervalEdit", "0", "数据输入错误\n除数为零: 批量计算间距为0"},
                          Case{"batchIntervalEdit", "abc", "数据输入错误\n批量计算间距：“abc”不是有效的数字"},
                          Case{"leftOffsetEdit", "x", "数据输入错误\n左边桩距：“x”不是有效的数字"},
                          Case{"skewEdit", "", "数据输入错误\n与线路夹角(度)：“”不是有效的数字"}}) {
        auto* edit = form->findChild<QLineEdit*>(c.field);
        const QString old = edit->text();
        edit->setText(c.text);
        control<QPushButton>(*form, "batchButton")->click();
        EXPECT_EQ(dialogs.takeTexts(), Texts{c.message}) << c.field << " " << c.text.toStdString();
        EXPECT_TRUE(sheet.workbooks.empty()) << c.field;
        edit->setText(old);
    }
    // An empty table: no element to start from.
    control<QCheckBox>(*form, "editToggle")->click();
    control<QPushButton>(*form, "clearButton")->click();
    runBatch("10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"数据输入错误\n没有线元（第2行的终点桩号为空）"});
    EXPECT_TRUE(sheet.workbooks.empty());
    // Restores the example table before the next case.
    form->ElementTableModel().replace(ExampleElementTable());
    // A cell of the table that is not a number: its row, column and header, as ferolin-calc names them.
    form->ElementTableModel().setCell(3, 2, "abc");
    runBatch("10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"数据输入错误\n第4行第3列（终点桩号）：“abc”不是有效的数字"});
    EXPECT_TRUE(sheet.workbooks.empty());
    form->ElementTableModel().replace(ExampleElementTable());

    // A negative interval gets past the checks made before the workbook. The header goes out,
    // column 10's caption included, and then only the fixed first line is shown, with no station
    // row.
    runBatch("-10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"数据输入错误"});
    ASSERT_EQ(sheet.workbooks.size(), 1u);
    EXPECT_EQ(sheet.lastRow(), 1);
    EXPECT_EQ(sheet.cell(1, 10), "简化里程示例");
    EXPECT_FALSE(control<QProgressBar>(*form, "progressBar")->isVisible());
}

TEST_F(StationBatchTest, ASpreadsheetThatCannotStartIsAnInputError) {
    // With the spreadsheet neither running nor able to start, SpreadsheetOpen throws; the window
    // reports this as the bare input error and no workbook is created.
    sheet.refuseStart();
    runBatch("10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"数据输入错误"});
    EXPECT_TRUE(sheet.workbooks.empty());
}

TEST_F(StationBatchTest, StationsInAGapGetTheirChainageOnlyAndOneMessage) {
    // Moving the arc's start to 140 leaves 131.884 to 140 in no element.
    form->ElementTableModel().setCell(3, 1, "140");  // the arc starts at 140: 131.884 to 140 lies in no element
    // At 1 m, stations 132 to 139 fall in the gap: 8 stations, reported in one message. Station s
    // lands on row s + 2.
    runBatch("1");
    EXPECT_EQ(dialogs.takeTexts(), (Texts{QString::fromStdString(GapStationsMessage(8)), "坐标计算完成"}));
    // 132 to 139 are in the gap (rows 134 to 141); 131 and 140 are held.
    EXPECT_NE(sheet.cell(133, 2), "");
    const Cells gap = sheet.row(137, 9);
    EXPECT_EQ(gap[0], "135");
    // Indices 1 to 6 are columns 2 to 7, which stay empty in the gap; columns 8 and 9 still come
    // from the profile.
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(gap[static_cast<std::size_t>(c)], "") << c;
    EXPECT_EQ(gap[7], "135");
    EXPECT_EQ(gap[8], "282.93");
    EXPECT_NE(sheet.cell(142, 2), "");
}

TEST_F(StationBatchTest, AFaultyProfileLeavesTheElevationsEmptyAndSaysSoOnce) {
    // A bad profile cell costs only the elevations: column 9 is empty on rows 2 to 37 and one
    // message says so, while coordinates and angles are still written.
    windows.profileTableModel()->setCell(3, 3, "abc");
    runBatch("10");
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"输入数据错误", "坐标计算完成"}));
    for (int r = 2; r <= 37; ++r) EXPECT_EQ(sheet.cell(r, 9), "") << r;
    EXPECT_EQ(sheet.cell(14, 6), "62.3213086402854");
}

TEST_F(StationBatchTest, WhileItRunsNothingStartsAnotherRunOrChangesATableAndTheWindowRepaints) {
    bool checked = false;
    bool timerFired = false;
    // A zero-delay timer fires only when the event loop runs, so timerFired being true at write
    // 100 shows the batch lets the loop run between stations.
    QTimer::singleShot(0, [&] { timerFired = true; });
    sheet.afterWrite = [&](int writes) {
        // Write 100 falls well inside the run, which is 335 writes for this batch.
        if (writes != 100) return;
        checked = true;
        EXPECT_TRUE(windows.longActions.running());
        EXPECT_TRUE(timerFired);  // the event loop ran between stations
        EXPECT_TRUE(control<QProgressBar>(*form, "progressBar")->isVisibleTo(form));
        EXPECT_EQ(control<QProgressBar>(*form, "progressBar")->maximum(), 35);
        EXPECT_GT(control<QProgressBar>(*form, "progressBar")->value(), 0);
        // Every control that could start another run or edit the element or profile table must be
        // disabled; actions and widgets are each checked through their own isEnabled.
        for (QObject* o : std::vector<QObject*>{
                 control<QPushButton>(*form, "batchButton"), control<QAction>(*form, "elementsToWorkbookAction"),
                 control<QCheckBox>(*form, "editToggle"), control<QAction>(*form, "openTableAction"),
                 control<QAction>(*form, "fillInNextElementAction"),
                 control<QAction>(*windows.profileWindow, "openTableAction"),
                 control<QCheckBox>(*windows.profileWindow, "editToggle")}) {
            if (auto* a = qobject_cast<QAction*>(o)) {
                EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
            }
            if (auto* w = qobject_cast<QWidget*>(o)) {
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            }
        }
        EXPECT_TRUE(form->ElementTableModel().locked());
        EXPECT_TRUE(windows.profileTableModel()->locked());
        // A second start, the export and the profile batch do nothing while this run writes.
        form->writeBatch();
        form->writeElementTable();
        windows.profileWindow->writeBatch();
        EXPECT_EQ(sheet.workbooks.size(), 1u);
    };
    runBatch("10");
    // checked proves the callback reached write 100, so the checks inside it really ran.
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    // Once the run ends, the controls and both tables are released again.
    EXPECT_FALSE(windows.longActions.running());
    EXPECT_TRUE(control<QPushButton>(*form, "batchButton")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "elementsToWorkbookAction")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "openTableAction")->isEnabled());
    EXPECT_TRUE(control<QAction>(*windows.profileWindow, "openTableAction")->isEnabled());
    EXPECT_FALSE(form->ElementTableModel().locked());
    EXPECT_FALSE(windows.profileTableModel()->locked());
    EXPECT_EQ(sheet.workbooks.size(), 1u);
}

TEST_F(StationBatchTest, AWorkbookClosedDuringTheRunStopsItAfterOneMessage) {
    sheet.afterWrite = [&](int writes) {
        // Closing after write 40 makes attempt 41 throw. The run stops there with a single
        // message, not one per remaining cell.
        if (writes == 40) sheet.close();
    };
    runBatch("10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"错误--写入Excel数据出错"});
    EXPECT_EQ(sheet.attempts, 41);
    EXPECT_FALSE(control<QProgressBar>(*form, "progressBar")->isVisible());
    EXPECT_FALSE(windows.longActions.running());
}

TEST_F(StationBatchTest, TheElementTableExport) {
    control<QAction>(*form, "elementsToWorkbookAction")->trigger();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"线元要素表输出完毕！"});
    ASSERT_EQ(sheet.workbooks.size(), 1u);
    // The title spreads over columns 3 to 7; columns 1 and 2 are never written and so read as "".
    EXPECT_EQ(sheet.row(1, 7), (Cells{"", "", "线", "元", "要", "素", "表"}));
    const TextTable example = ExampleElementTable();
    // Table cell (r, c) goes to sheet row r + 2, column c + 1, below the title row.
    for (int r = 0; r < example.rowCount(); ++r) {
        for (int c = 0; c < 9; ++c) EXPECT_EQ(sheet.cell(r + 2, c + 1), example.cell(r, c)) << r << " " << c;
    }
    // Five title writes plus 9 columns for each of the 6 table rows.
    EXPECT_EQ(sheet.workbooks[0].writes.size(), 5u + 6u * 9u);

    // No spreadsheet at all: the error report with the failure's own description; nothing written.
    sheet.close();
    sheet.refuseStart();
    control<QAction>(*form, "elementsToWorkbookAction")->trigger();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"电子表格程序无法启动"});
    EXPECT_EQ(sheet.workbooks.size(), 1u);
}

}  // namespace
}  // namespace ferolin
