/*
 * Drives the break table window, and the windows that read it, through their widgets, checking
 * that a loaded table turns stations into continuous chainage and back. Each test gets fresh
 * windows from CreateWindows, with scripted dialogs and a recording spreadsheet. A scripted answer
 * must be queued before the action that asks for it, and TearDown fails any answer that was never
 * used. A station is computed by typing it into the main window and clicking compute, then reading
 * the six output fields, so a refused station shows as six empty strings. Break files are written
 * into a temporary folder and opened through the window's open action.
 */
#include <fstream>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "core/break_table.h"
#include "support/control.h"
#include "support/recording_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/alignment/break_table_window.h"
#include "windows/inverse/inverse_window.h"
#include "windows/kit/table_grid.h"
#include "windows/main/main_window.h"
#include "windows/profile/profile_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

using Texts = std::vector<QString>;
using Cells = std::vector<std::string>;

// On the example alignment (continuous 0 to 357.14): a 长链 at continuous 150, where K0+150 goes back to
// K0+100, so K0+100 to K0+150 occur twice (K0+120 at 120 and at 170); and a 短链 at continuous 300 (K0+250
// of the second pass), where the stations jump to K0+300, so K0+250 to K0+300 do not exist.
const char* const kBreaks =
    "断链前桩号,断链后桩号,备注\n"
    "K0+150,K0+100,长链50米\n"
    "K0+250,K0+300,短链50米\n";

class BreakTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // CreateWindows wires every window to the scripted dialogs; the spreadsheet is set
        // afterwards so batch output lands in the recording sheet, whose cells the batch test
        // reads by row and column.
        CreateWindows(windows, dialogs);
        windows.spreadsheet = &sheet;
        form = windows.mainWindow;
        breaks = windows.breakTableWindow;
        // An ASSERT here stops the test before any body dereferences a null breaks pointer.
        ASSERT_NE(breaks, nullptr);
    }
    // Every queued dialog answer must have been consumed; an answer a test queued but the code
    // never asked for fails here.
    void TearDown() override { dialogs.expectAllUsed(); }

    std::filesystem::path writeFile(const char* name, const std::string& text) {
        const std::filesystem::path file = folder / name;
        // Binary mode writes the newlines exactly as given, with no platform translation of the
        // CSV text.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    void openBreaks(const std::filesystem::path& file) {
        // The file answer is queued first because triggering the action asks for the file straight
        // away.
        dialogs.answerOpenFile(file);
        control<QAction>(*breaks, "openTableAction")->trigger();
    }
    // Every test that loads the example table uses the same file name, which is what the file
    // labels are later compared against.
    void loadBreaks() { openBreaks(writeFile("断链表.csv", kBreaks)); }

    // The single station's six results.
    QStringList stationOutputs() {
        QStringList out;
        for (const char* name : {"leftStakeXEdit", "leftStakeYEdit", "rightStakeXEdit", "rightStakeYEdit",
                                 "tangentAzimuthEdit", "elevationEdit"}) {
            out << control<QLineEdit>(*form, name)->text();
        }
        return out;
    }
    // The outputs are read right after the click, so a refused or cancelled station is seen as the
    // fields it left cleared.
    QStringList computeStation(const QString& station) {
        control<QLineEdit>(*form, "chainageEdit")->setText(station);
        control<QPushButton>(*form, "computeButton")->click();
        return stationOutputs();
    }

    test::TempFolder folder;
    test::RecordingSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    Windows windows;  // destroyed before the dialogs and the spreadsheet it uses
    MainWindow* form = nullptr;
    BreakTableWindow* breaks = nullptr;
};

TEST_F(BreakTableTest, TheMenuShowsTheTableAndTheMainWindowNamesItsFile) {
    control<QLineEdit>(*form, "leftOffsetEdit")->setText("5");
    // With no table loaded, the main window keeps its break file label hidden.
    EXPECT_FALSE(control<QLabel>(*form, "breakFileLabel")->isVisibleTo(form));
    control<QAction>(*form, "breakTableAction")->trigger();
    EXPECT_TRUE(breaks->isVisible());
    // Row 0 of the grid is the header row, so even the empty table shows the column names.
    EXPECT_EQ(control<TableGrid>(*breaks, "tableGrid")->table().cell(0, 0), "断链前桩号");
    loadBreaks();
    // Row 2, column 1 is the after-station of the second break, K0+300.
    EXPECT_EQ(control<TableGrid>(*breaks, "tableGrid")->table().cell(2, 1), "K0+300");
    QLabel* label = control<QLabel>(*form, "breakFileLabel");
    EXPECT_TRUE(label->isVisibleTo(form));
    EXPECT_EQ(label->text(), "断链表：断链表.csv");
    // The check label counts the breaks by kind: one long and one short.
    EXPECT_TRUE(control<QLabel>(*breaks, "checkLabel")->text().startsWith("2个断链（长链1个，短链1个）"));
    breaks->hide();
}

TEST_F(BreakTableTest, AStationInTheRepeatedStretchAsksWhichPlaceAndComputesThere) {
    // With no table, the input is plain continuous chainage; 120 and 170 are the two places K0+120
    // takes once the table is loaded, since 170 = 120 + the 50 m the long break repeats.
    const QStringList atFirst = computeStation("120");
    const QStringList atSecond = computeStation("170");
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"计算完成", "计算完成"}));
    // The two result sets must differ for the later comparisons to show which place was computed.
    ASSERT_NE(atFirst, atSecond);
    loadBreaks();

    // Choice index 1 is the second place, continuous 170.
    dialogs.answerChoice(1);
    EXPECT_EQ(computeStation("K0+120"), atSecond);
    const Texts shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].startsWith("桩号K0+120.000在长链重复的一段内，有2处：")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("连续里程120")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("K0+120.000#2，连续里程170")) << shown[0].toStdString();
    EXPECT_EQ(shown[1], "计算完成");
    // The choices are offered in order of continuous chainage.
    EXPECT_EQ(dialogs.lastChoices(), (Texts{"第1处（连续里程120）", "第2处（连续里程170）"}));
    // The status bar names the chosen place by its #2 suffix and its continuous chainage.
    EXPECT_EQ(form->statusBar()->currentMessage(), "K0+120.000#2（连续里程170）");

    dialogs.answerChoice(0);
    // A lower-case k is accepted; index 0 takes the first place, continuous 120.
    EXPECT_EQ(computeStation("k0+120"), atFirst);
    EXPECT_EQ(dialogs.takeTexts().size(), 2u);

    // Cancelling the question computes nothing (and the last station's results go with its input); a
    // written "#n" asks nothing.
    dialogs.answerChoice(std::nullopt);
    EXPECT_EQ(computeStation("K0+120"), QStringList(atFirst.size(), QString()));
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    // An explicit #2 selects the second pass directly, so only the completion message appears.
    EXPECT_EQ(computeStation("K0+120#2"), atSecond);
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
}

TEST_F(BreakTableTest, StationsThatNameNoPlaceAreRefused) {
    loadBreaks();
    // A valid station is computed first, so the refused ones below can be seen clearing its
    // results.
    const QStringList before = computeStation("K0+320");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    struct Case {
        const char* station;
        const char* message;
    };
    // K0+270 lies between K0+250 and K0+300, the stretch the short break at continuous 300 skips;
    // AK is a prefix other than the line's K; K0+1x0 does not parse.
    const Case cases[] = {
        {"K0+270",
         "数据输入错误或者不完整\n所求里程Li：桩号K0+270.000在断链表第2行（K0+250.000 = "
         "K0+300.000）短链50米跳过的桩号之内，"
         "不存在"},
        {"AK0+100", "数据输入错误或者不完整\n所求里程Li：桩号AK0+100.000的冠号AK不在本线上（本线的冠号：K）"},
        {"K0+1x0",
         "数据输入错误或者不完整\n所求里程Li：“K0+1x0”不是有效的桩号（“+”后应为米数；应如K12+345.678、"
         "AK1+200或12345.678）"},
    };
    // The last station's results go with its input: a refused station shows none.
    for (const Case& c : cases) {
        EXPECT_EQ(computeStation(c.station), QStringList(before.size(), QString())) << c.station;
        EXPECT_EQ(dialogs.takeTexts(), Texts{c.message}) << c.station;
    }
}

TEST_F(BreakTableTest, ARefusedBreakFileKeepsTheTableAndItsFile) {
    loadBreaks();
    // Snapshot of the good table, which each refused file must leave untouched.
    const TextTable loaded = control<TableGrid>(*breaks, "tableGrid")->table();
    struct Case {
        const char* contents;
        const char* row;  // what the message names
    };
    // First case: K0+090 comes before the previous row's after-station K0+100. Second: a
    // before-station that does not parse. Third: K0+400 is continuous 400, past the line's end at
    // 357.14.
    const Case cases[] = {
        {"断链前桩号,断链后桩号,备注\nK0+150,K0+100,\nK0+090,K0+095,\n", "断链表第2行：断链前桩号K0+090.000应在上一行"},
        {"断链前桩号,断链后桩号,备注\nK0+150,K0+100,\nK0+2a0,K0+300,\n",
         "断链表第2行：断链前桩号“K0+2a0”不是有效的桩号"},
        {"断链前桩号,断链后桩号,备注\nK0+400,K0+380,\n", "断链表第1行：断链K0+400.000（连续里程400）在线路范围"},
    };
    for (const Case& c : cases) {
        openBreaks(writeFile("错误.csv", c.contents));
        const Texts shown = dialogs.takeTexts();
        ASSERT_EQ(shown.size(), 1u) << c.contents;
        EXPECT_TRUE(shown[0].startsWith("断链表文件“错误.csv”未打开：")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.row)) << shown[0].toStdString();
        // A refused file changes neither the grid nor either file label; they still name the last
        // good file.
        EXPECT_EQ(control<TableGrid>(*breaks, "tableGrid")->table(), loaded);
        EXPECT_EQ(control<QLabel>(*form, "breakFileLabel")->text(), "断链表：断链表.csv");
        EXPECT_EQ(control<QLabel>(*breaks, "fileLabel")->text(), "当前打开文件:断链表.csv");
    }
}

TEST_F(BreakTableTest, ATypedBreakOutOfOrderStopsTheComputationNamingTheRow) {
    loadBreaks();
    // An edit made in the grid is checked at once: row 2's before-station K0+050 now lies before
    // row 1's after-station K0+100.
    control<TableGrid>(*breaks, "tableGrid")->tableModel().setCell(2, 0, "K0+050");
    EXPECT_TRUE(control<QLabel>(*breaks, "checkLabel")->text().contains("断链表第2行"))
        << control<QLabel>(*breaks, "checkLabel")->text().toStdString();
    const QStringList before = stationOutputs();
    // An out-of-order table stops the computation and clears the fields, even for an explicit #2.
    EXPECT_EQ(computeStation("K0+120#2"), QStringList(before.size(), QString()));
    const Texts shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains("断链表第2行：断链前桩号K0+050.000应在上一行的断链后桩号K0+100.000之后"))
        << shown[0].toStdString();
    // Emptied, the table has no break: the windows read plain metres again.
    control<TableGrid>(*breaks, "tableGrid")->tableModel().clearData();
    // The file label hides again once the table holds no break.
    EXPECT_FALSE(control<QLabel>(*form, "breakFileLabel")->isVisibleTo(form));
    // 170 is read as plain continuous chainage again, and no choice is asked.
    computeStation("170");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
}

TEST_F(BreakTableTest, TheBatchStepsInContinuousChainageAndWritesBothStationsAtABreak) {
    loadBreaks();
    // Stepping 40 m from continuous 0, with an extra row at each break (150 and 300), fills rows 2
    // to 12 with 0, 40, 80, 120, 150, 160, 200, 240, 280, 300, 320.
    control<QLineEdit>(*form, "batchIntervalEdit")->setText("40");
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    // Row 1 is the header; column 11 holds the station.
    EXPECT_EQ(sheet.cell(1, 11), "桩号");
    struct Row {
        int row;
        const char* chainage;
        const char* station;
    };
    // Worked examples: 160 is 10 m past the long break, so it reads K0+100 + 10 = K0+110 on the
    // second pass (#2); 240 − 50 gives K0+190; at 320 the two 50 m breaks cancel, so it reads
    // K0+320.
    const Row rows[] = {
        {2, "0", "K0+000.000"},
        {5, "120", "K0+120.000#1"},
        {6, "150", "K0+150.000=K0+100.000"},
        {7, "160", "K0+110.000#2"},
        {9, "240", "K0+190.000"},
        {10, "280", "K0+230.000"},
        {11, "300", "K0+250.000=K0+300.000"},
        {12, "320", "K0+320.000"},
    };
    for (const Row& r : rows) {
        // Columns 1 and 8 both carry the continuous chainage.
        EXPECT_EQ(sheet.cell(r.row, 1), r.chainage) << r.row;
        EXPECT_EQ(sheet.cell(r.row, 8), r.chainage) << r.row;
        EXPECT_EQ(sheet.cell(r.row, 11), r.station) << r.row;
    }
    // No row follows 320; the next step, 360, would pass the line's end at 357.14.
    EXPECT_EQ(sheet.lastRow(), 12);
}

TEST_F(BreakTableTest, TheInverseWindowShowsTheStationAndTheContinuousChainage) {
    // The stake is computed at plain 170 before the table is loaded, so only the inverse
    // computation sees the breaks.
    computeStation("170");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    InverseWindow* inverse = windows.inverseWindow;
    control<QLineEdit>(*inverse, "pointXEdit")->setText(control<QLineEdit>(*form, "leftStakeXEdit")->text());
    control<QLineEdit>(*inverse, "pointYEdit")->setText(control<QLineEdit>(*form, "leftStakeYEdit")->text());
    loadBreaks();
    control<QPushButton>(*inverse, "computeButton")->click();
    // Continuous 170 is K0+120 on the second pass.
    EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), "K0+120.000#2");
    EXPECT_EQ(control<QLabel>(*inverse, "statusLabel")->text(), "连续里程170");
}

// On a line with one 长链 of 50 m at K0+150 the PVIs of the example profile (K3+030, K3+830, K4+830) lie 50 m
// further on in continuous chainage.
const char* const kLongBreak = "断链前桩号,断链后桩号,备注\nK0+150,K0+100,\n";

TEST_F(BreakTableTest, TheProfileWindowTakesAStationAndConvertsItsTableOnlyWhenAsked) {
    ProfileWindow* profile = windows.profileWindow;
    // Without a table, 3080 is continuous chainage. Its elevation is the reference for K3+030
    // below, which the 50 m long break at K0+150 places at 3080.
    control<QLineEdit>(*profile, "chainageEdit")->setText("3080");
    control<QPushButton>(*profile, "computeButton")->click();
    const QString at3080 = control<QLineEdit>(*profile, "elevationEdit")->text();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"单点高程计算完成"});

    openBreaks(writeFile("长链.csv", kLongBreak));
    control<QLineEdit>(*profile, "chainageEdit")->setText("K3+030");
    control<QPushButton>(*profile, "computeButton")->click();
    EXPECT_EQ(control<QLineEdit>(*profile, "elevationEdit")->text(), at3080);
    EXPECT_EQ(dialogs.takeTexts(), Texts{"单点高程计算完成"});

    // Column 4 of grid rows 1 to 3 holds the PVI chainages.
    const auto pvis = [&] {
        const TextTable& t = control<TableGrid>(*profile, "tableGrid")->table();
        return Cells{t.cell(1, 4), t.cell(2, 4), t.cell(3, 4)};
    };
    // No: the table stays as it was.
    dialogs.answerYesNo(false);
    control<QAction>(*profile, "convertStationsAction")->trigger();
    Texts shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    // The question lists each row's conversion before asking, here 3030 becoming 3030 + 50.
    EXPECT_TRUE(shown[0].contains("第1行：3030 → 3080")) << shown[0].toStdString();
    EXPECT_EQ(pvis(), (Cells{"3030", "3830", "4830"}));
    // Yes: the PVIs are continuous chainages now.
    dialogs.answerYesNo(true);
    control<QAction>(*profile, "convertStationsAction")->trigger();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(pvis(), (Cells{"3080", "3880", "4880"}));

    // Without breaks there is nothing to convert, and nothing is asked.
    control<TableGrid>(*breaks, "tableGrid")->tableModel().clearData();
    control<QAction>(*profile, "convertStationsAction")->trigger();
    // With an empty table, conversion says it is not needed and asks nothing.
    EXPECT_EQ(dialogs.takeTexts(), Texts{"断链表中没有断链：桩号即连续里程，无需换算（文件→断链表...）"});
    EXPECT_EQ(pvis(), (Cells{"3080", "3880", "4880"}));
}

TEST_F(BreakTableTest, AProfileStationThatNamesNoPlaceLeavesTheTable) {
    openBreaks(writeFile("断链表.csv", kBreaks));
    ProfileWindow* profile = windows.profileWindow;
    // Row 2's PVI is set to K0+270, a station the short break skips; conversion is all or nothing,
    // so row 1's 3030 is not changed either.
    control<TableGrid>(*profile, "tableGrid")->tableModel().setCell(2, 4, "K0+270");
    control<QAction>(*profile, "convertStationsAction")->trigger();
    const Texts shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("竖曲线表第2行的变坡点里程无法换算，表格未改动：桩号K0+270.000在断链表第2行"))
        << shown[0].toStdString();
    EXPECT_EQ(control<TableGrid>(*profile, "tableGrid")->table().cell(1, 4), "3030");
}

}  // namespace
}  // namespace ferolin
