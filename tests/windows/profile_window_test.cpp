/*
 * Tests the profile window of the window set: the example profile table it starts with,
 * single-point and batch elevation runs, the vertical-curve element export, table files, and the
 * edit toggle. Each test gets a fresh window set from CreateWindows with scripted dialogs, and the
 * fixture swaps in a recording spreadsheet before any test touches the form, so every batch or
 * export lands in sheet and is read back by row and column. Message boxes are collected by
 * takeTexts, and TearDown fails the test if any scripted answer was left unused.
 */
#include "windows/profile/profile_window.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/profile/example_profile.h"
#include "io/table_file.h"
#include "support/control.h"
#include "support/recording_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/kit/table_grid.h"
#include "windows/main/main_window.h"
#include "windows/profile/vertical_curve_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

using Texts = std::vector<QString>;
using Cells = std::vector<std::string>;

class ProfileWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        // Set after CreateWindows and before any click, so batch runs and the element export write
        // to sheet, whose rows, workbooks and write attempts the tests inspect.
        windows.spreadsheet = &sheet;
        form = windows.profileWindow;
    }
    // An answerOpenFile or answerSaveFile that no dialog consumed fails here, so each scripted
    // answer must be matched by exactly one dialog the form opens.
    void TearDown() override { dialogs.expectAllUsed(); }

    // The batch run finishes inside click(): every caller reads the sheet and the messages right
    // after this returns.
    void runBatch(const QString& start, const QString& end, const QString& interval) {
        control<QLineEdit>(*form, "batchStartEdit")->setText(start);
        control<QLineEdit>(*form, "batchEndEdit")->setText(end);
        control<QLineEdit>(*form, "batchIntervalEdit")->setText(interval);
        control<QPushButton>(*form, "batchButton")->click();
    }

    test::TempFolder folder;
    // Declared before windows, so it is destroyed after it; windows holds a pointer to sheet from
    // SetUp, and reverse destruction order keeps that pointer valid while windows is torn down.
    test::RecordingSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    Windows windows;
    ProfileWindow* form = nullptr;
};

TEST_F(ProfileWindowTest, StartsWithTheExampleProfileAndItsControls) {
    EXPECT_EQ(form->windowTitle(), "全线路高程计算");
    EXPECT_EQ(form->ProfileTable(), ExampleProfileTable());
    EXPECT_EQ(&windows.profileTable(), &form->ProfileTable());  // every elevation of the program comes from here
    EXPECT_EQ(control<TableGrid>(*form, "tableGrid")->tableModel().rowCount(), 6);
    EXPECT_EQ(control<TableGrid>(*form, "tableGrid")->tableModel().columnCount(), 6);
    EXPECT_FALSE(control<QPushButton>(*form, "addRowButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*form, "clearButton")->isEnabled());
    EXPECT_EQ(control<QPushButton>(*form, "clearButton")->text(), "清空");
    EXPECT_EQ(control<QCheckBox>(*form, "editToggle")->toolTip(), "选中可以修改表格数据");
    EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), "当前打开文件：示例");
    EXPECT_EQ(control<QLineEdit>(*form, "chainageEdit")->text(), "3100");
    EXPECT_EQ(control<QPushButton>(*form, "computeButton")->text(), "单点计算");
    EXPECT_TRUE(control<QLineEdit>(*form, "elevationEdit")->isReadOnly());
    EXPECT_EQ(control<QLineEdit>(*form, "elevationEdit")->text(), "");
    EXPECT_EQ(control<QGroupBox>(*form, "batchGroup")->title(), "批量计算高程");
    EXPECT_EQ(control<QLineEdit>(*form, "batchStartEdit")->text(), "2000");
    EXPECT_EQ(control<QLineEdit>(*form, "batchEndEdit")->text(), "6000");
    EXPECT_EQ(control<QLineEdit>(*form, "batchIntervalEdit")->text(), "10");
    EXPECT_EQ(control<QPushButton>(*form, "batchButton")->text(), "输出到excel");
    // isVisibleTo(form) checks the bar against its window even though the form itself is not shown
    // yet; the bar stays hidden whenever no batch is running.
    EXPECT_FALSE(control<QProgressBar>(*form, "progressBar")->isVisibleTo(form));
    EXPECT_TRUE(control<QPlainTextEdit>(*form, "helpText")->isReadOnly());
    EXPECT_EQ(control<QPlainTextEdit>(*form, "helpText")->toPlainText().split('\n').size(), 9);
    EXPECT_EQ(control<QPlainTextEdit>(*form, "helpText")->toPlainText().split('\n').first(), "说明：");
    EXPECT_EQ(control<QPlainTextEdit>(*form, "helpText")->toPlainText().split('\n').last(), "算高程。");
    QStringList labels;
    for (const char* name :
         {"chainageLabel", "elevationLabel", "batchStartLabel", "batchEndLabel", "batchIntervalLabel"}) {
        labels << form->findChild<QLabel*>(name)->text();
    }
    EXPECT_EQ(labels, QStringList({"请输入点计算里程", "所求点高程", "计算里程起点", "计算里程终点", "批量间距"}));
    QStringList items;
    // The first menu of the menu bar, read in order, so a reordered or renamed item fails this
    // check.
    for (QAction* a : form->menuBar()->actions()[0]->menu()->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({"打开竖曲线参数", "保存竖曲线参数", "输出竖曲线要素到Excel",
                                  "变坡点桩号换算为连续里程...", "退出"}));

    // The main window shows it without blocking; 退出 only hides it, with its contents kept.
    EXPECT_TRUE(control<QAction>(*windows.mainWindow, "profileAction")->isEnabled());
    EXPECT_TRUE(control<QAction>(*windows.mainWindow, "verticalCurveAction")->isEnabled());
    // The same form instance is shown each time; the 3500 typed below surviving hide and show
    // proves that 退出 only hides it.
    control<QAction>(*windows.mainWindow, "profileAction")->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    control<QLineEdit>(*form, "chainageEdit")->setText("3500");
    control<QAction>(*form, "hideAction")->trigger();
    EXPECT_FALSE(form->isVisible());
    control<QAction>(*windows.mainWindow, "profileAction")->trigger();
    EXPECT_EQ(control<QLineEdit>(*form, "chainageEdit")->text(), "3500");
    // Hides the form again so the test ends with it closed, as it began.
    form->hide();
}

TEST_F(ProfileWindowTest, SinglePoint) {
    control<QPushButton>(*form, "computeButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"单点高程计算完成"});
    // The default chainage 3100 with the example table gives 424.78, the same value the batch run
    // writes for 3100.
    EXPECT_EQ(control<QLineEdit>(*form, "elevationEdit")->text(), "424.78");

    control<QLineEdit>(*form, "chainageEdit")->setText("3830");
    QTest::keyClick(control<QLineEdit>(*form, "chainageEdit"), Qt::Key_Return);  // Enter does what the button does
    EXPECT_EQ(dialogs.takeTexts(), Texts{"单点高程计算完成"});
    // 3830 is the sag PVI: 395.68 plus the curve's E of 1.1025 gives 396.7825.
    EXPECT_EQ(control<QLineEdit>(*form, "elevationEdit")->text(), "396.7825");

    control<QLineEdit>(*form, "chainageEdit")->setText("abc");
    control<QPushButton>(*form, "computeButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"输入数据错误"});
    // A chainage that is not a number shows its message and leaves the previous result in place.
    EXPECT_EQ(control<QLineEdit>(*form, "elevationEdit")->text(), "396.7825");

    // A faulty table: its message, then 0 like any elevation.
    control<QLineEdit>(*form, "chainageEdit")->setText("3100");
    // Breaking a table cell makes the computation report the table error first, then still finish,
    // showing 0 as the elevation.
    form->ProfileTableModel().setCell(3, 3, "x");
    control<QPushButton>(*form, "computeButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"输入数据错误", "单点高程计算完成"}));
    EXPECT_EQ(control<QLineEdit>(*form, "elevationEdit")->text(), "0");
}

TEST_F(ProfileWindowTest, BatchRows) {
    struct Case {
        QString start, end, interval;
        int rows;
        Cells first, last;
    };
    // Rows follow (end − start) / interval + 1 rounded down: (6000 − 2000) / 10 + 1 = 401; (2015 −
    // 2000) / 10 = 1.5 gives 2 rows ending at 2010; equal ends give 1; a negative interval walks
    // downwards.
    const Case cases[] = {
        {"2000", "6000", "10", 401, {"2000", "376.18"}, {"6000", "396.43"}},
        {"2000", "2015", "10", 2, {"2000", "376.18"}, {"2010", "376.68"}},  // 2015 is not a station
        {"2000", "2000", "10", 1, {"2000", "376.18"}, {"2000", "376.18"}},
        {"6000", "2000", "-10", 401, {"6000", "396.43"}, {"2000", "376.18"}},
    };
    for (const Case& c : cases) {
        runBatch(c.start, c.end, c.interval);
        const std::string what = (c.start + " " + c.end + " " + c.interval).toStdString();
        EXPECT_EQ(dialogs.takeTexts(), Texts{"批量计算高程完成"}) << what;
        EXPECT_EQ(sheet.row(1, 2), (Cells{"里程", "高程"})) << what;
        // Row 1 holds the header, so the last written row is the count plus one.
        EXPECT_EQ(sheet.lastRow(), c.rows + 1) << what;
        EXPECT_EQ(sheet.row(2, 2), c.first) << what;
        EXPECT_EQ(sheet.row(c.rows + 1, 2), c.last) << what;
        EXPECT_FALSE(control<QProgressBar>(*form, "progressBar")->isVisibleTo(form));
    }
    // Each of the four runs opened its own workbook.
    EXPECT_EQ(sheet.workbooks.size(), 4u);
    runBatch("2000", "6000", "10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"批量计算高程完成"});
    // Row 112 is 2 + (3100 − 2000) / 10, the station whose elevation the single-point test shows
    // as 424.78.
    EXPECT_EQ(sheet.row(112, 2), (Cells{"3100", "424.78"}));
}

TEST_F(ProfileWindowTest, BatchFailures) {
    // A count below 1: the new workbook keeps its header.
    runBatch("6000", "2000", "10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"输入数据错误"});
    ASSERT_EQ(sheet.workbooks.size(), 1u);
    EXPECT_EQ(sheet.lastRow(), 1);
    // Bad numbers and an interval of 0: no workbook.
    for (const auto& [start, interval] : {std::pair<QString, QString>{"2000", "0"}, {"x", "10"}, {"2000", ""}}) {
        runBatch(start, "6000", interval);
        EXPECT_EQ(dialogs.takeTexts(), Texts{"输入数据错误"});
    }
    EXPECT_EQ(sheet.workbooks.size(), 1u);
    // With the workbook closed and the spreadsheet refusing to start, the run gives the same
    // input-error message.
    sheet.close();
    sheet.refuseStart();
    runBatch("2000", "6000", "10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"输入数据错误"});
}

TEST_F(ProfileWindowTest, AFaultyProfileIsToldOnceAndItsElevationsStayEmpty) {
    form->ProfileTableModel().setCell(2, 5, "abc");
    runBatch("2000", "6000", "10");
    // The broken table is reported once for the whole run, not once per station, and the run still
    // completes.
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"输入数据错误", "批量计算高程完成"}));
    // 401 stations plus the header row, each with its chainage and an empty elevation cell.
    EXPECT_EQ(sheet.lastRow(), 402);
    EXPECT_EQ(sheet.row(2, 2), (Cells{"2000", ""}));
    EXPECT_EQ(sheet.row(402, 2), (Cells{"6000", ""}));
}

TEST_F(ProfileWindowTest, AClosedWorkbookStopsTheBatchAfterOneMessage) {
    // Called after each write with the count so far; at the second write the run is still in
    // progress, so this is where the held controls and the locked model can be seen.
    sheet.afterWrite = [&](int writes) {
        if (writes == 2) {
            EXPECT_FALSE(control<QPushButton>(*form, "batchButton")->isEnabled());
            EXPECT_FALSE(control<QAction>(*form, "openTableAction")->isEnabled());
            EXPECT_TRUE(form->ProfileTableModel().locked());
        }
        if (writes == 11) sheet.close();
    };
    runBatch("2000", "6000", "10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"错误--写入Excel数据出错"});
    // Closing after write 11 makes the 12th attempt fail; the run stops there with a single
    // message, with no further attempts.
    EXPECT_EQ(sheet.attempts, 12);
    // After the failure the batch button comes back and the model is unlocked again.
    EXPECT_TRUE(control<QPushButton>(*form, "batchButton")->isEnabled());
    EXPECT_FALSE(form->ProfileTableModel().locked());
}

TEST_F(ProfileWindowTest, PviTableExport) {
    control<QAction>(*form, "pviTableToWorkbookAction")->trigger();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"竖曲线要素表输出完成！"});
    // The title is spread one character per cell across the six columns of row 1.
    EXPECT_EQ(sheet.row(1, 6), (Cells{"竖", "曲", "线", "要", "素", "表"}));
    EXPECT_EQ(sheet.row(2, 6), (Cells{"   竖曲线要素说明", "   前坡坡度i1%", "   后坡坡度i2%", "   曲线半径R",
                                      "   变坡点里程", "   变坡点高程"}));
    // Row 3 holds the first PVI; the rows below follow the table's order.
    EXPECT_EQ(sheet.row(3, 6), (Cells{"竖曲线要素1", "5", "-4", "2000", "3030", "427.68"}));
    for (int r = 6; r <= 8; ++r) EXPECT_EQ(sheet.row(r, 6), Cells(6, "")) << r;
    // Six title cells plus seven rows of six cells for rows 2 to 8, empty rows included: 6 + 42 =
    // 48 writes.
    EXPECT_EQ(sheet.workbooks[0].writes.size(), 6u + 7u * 6u);  // the empty rows are written too
    EXPECT_EQ(sheet.lastRow(), 8);
}

TEST_F(ProfileWindowTest, FilesAndTheirLabelAndTheElevationsOfTheOtherWindows) {
    TextTable changed = ExampleProfileTable();
    // Row 1, column 5 is the first PVI's elevation, changed in the copy that is saved as the file
    // to open.
    changed.setCell(1, 5, "437.68");  // PVI 1 ten metres higher
    const auto file = folder / "a.csv";
    SaveTableFile(changed, file);
    dialogs.answerOpenFile(file);
    control<QAction>(*form, "openTableAction")->trigger();
    // The open dialog is offered ini as its default, with the csv filter second among two.
    EXPECT_EQ(dialogs.lastFileOptions().defaultExtension, "ini");
    EXPECT_EQ(dialogs.lastFileOptions().defaultName, "竖曲线参数");
    ASSERT_EQ(dialogs.lastFileOptions().filters.size(), 2u);
    EXPECT_EQ(dialogs.lastFileOptions().filters[1].pattern, "*.csv");
    EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), "当前打开文件:a.csv");
    EXPECT_EQ(form->ProfileTable().cell(1, 5), "437.68");

    // The main window's station takes its elevation from this table now.
    control<QLineEdit>(*windows.mainWindow, "chainageEdit")->setText("120");
    control<QPushButton>(*windows.mainWindow, "computeButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    // The main window's elevation at chainage 120 comes from the table just opened, proving it
    // reads this window's table rather than a copy.
    EXPECT_EQ(control<QLineEdit>(*windows.mainWindow, "elevationEdit")->text(), "292.18");

    const auto saved = folder / "b.ini";
    dialogs.answerSaveFile(saved);
    control<QAction>(*form, "saveTableAction")->trigger();
    EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), "当前打开文件:b.ini");
    // Loading into a fresh table reads the saved file back, so the check below sees the file's
    // content, not the form's.
    TextTable back(1, 6);
    LoadTableFile(back, saved);
    EXPECT_EQ(back.cell(1, 5), "437.68");
}

TEST_F(ProfileWindowTest, EditToggleAddRowAndClear) {
    control<QCheckBox>(*form, "editToggle")->click();
    // The add-row and clear buttons start disabled and are enabled only by the edit toggle.
    EXPECT_TRUE(control<QPushButton>(*form, "addRowButton")->isEnabled());
    control<QPushButton>(*form, "addRowButton")->click();
    EXPECT_EQ(form->ProfileTable().rowCount(), 8);
    control<QPushButton>(*form, "clearButton")->click();
    // Clearing empties the data cells but keeps the header row and the row count.
    EXPECT_EQ(form->ProfileTable().cell(1, 4), "");
    EXPECT_EQ(form->ProfileTable().cell(0, 4), "   变坡点里程");
    EXPECT_EQ(form->ProfileTable().rowCount(), 8);
}

}  // namespace
}  // namespace ferolin
