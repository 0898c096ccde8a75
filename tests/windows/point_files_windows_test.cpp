// Point files of instruments in the windows: the inverse window's batch into a new workbook, the scan report in
// any format, and the main window's stake-out list of a batch.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/spreadsheet.h"
#include "io/gbk.h"
#include "support/control.h"
#include "support/generated_scan.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/inverse/inverse_window.h"
#include "windows/main/main_window.h"
#include "windows/tunnel/over_under_break_window.h"
#include "windows/tunnel/scan_report_dialog.h"
#include "windows/window_set.h"
#include "workbook/workbook_window.h"

namespace ferolin {
namespace {

using test::control;

class PointFilesWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { CreateWindows(windows, dialogs); }
    void TearDown() override { dialogs.expectAllUsed(); }

    // A cell of the active workbook as its text ("" for an empty cell).
    [[nodiscard]] std::string cell(int row, int column) {
        const CellValue v = windows.workbookWindow->SpreadsheetGetCell(row, column);
        switch (v.kind) {
            case CellValue::Kind::Number: return NumberToText(v.number);
            case CellValue::Kind::Text: return v.text;
            default: return {};
        }
    }
    [[nodiscard]] std::vector<std::string> row(int r, int columns = 12) {
        std::vector<std::string> cells;
        for (int c = 1; c <= columns; ++c) cells.push_back(cell(r, c));
        return cells;
    }

    test::TempFolder folder;
    test::ScriptedDialogs dialogs;
    Windows windows;
};

// A small CASS file (a count line, an empty code, a point without H, one without a foot, a bad line) through
// "批量反算..." fills a new workbook: a row a point in file order, names as text, the reason where there is no foot.
TEST_F(PointFilesWindowsTest, ABatchInverseOfACassFileFillsAWorkbook) {
    const auto file = folder / "测量.dat";
    test::WriteBytes(file, *Utf8ToGbk("4\r\n"
                                      "1,,598087.503,404491.729,283.18\r\n"
                                      "14.10,JD,598087.503,404491.729\r\n"
                                      "坏,,abc,1,2\r\n"
                                      "far,,598087.503,404000,280\r\n"));
    InverseWindow& inverse = *windows.inverseWindow;
    dialogs.answerOpenFile(file);
    control<QPushButton>(inverse, "batchButton")->click();

    EXPECT_EQ(dialogs.takeTitles(), std::vector<QString>{"批量反算"});
    const std::vector<QString> shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("1行没有读入：") && shown[0].contains("第4行：Y“abc”不是有效的数字"))
        << shown[0].toStdString();
    ASSERT_EQ(windows.workbookWindow->workbookCount(), 1);
    EXPECT_EQ(row(1), (std::vector<std::string>{"点名", "X", "Y", "H", "里程", "左右", "边距", "中桩X", "中桩Y",
                                                "设计高程", "H-设计高程", "说明"}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"1", "404491.729", "598087.503", "283.18", "120", "左", "7",
                                                "404485.53", "598090.754", "282.18", "1", ""}));
    EXPECT_EQ(row(3), (std::vector<std::string>{"14.10", "404491.729", "598087.503", "", "120", "左", "7", "404485.53",
                                                "598090.754", "282.18", "", ""}));
    EXPECT_EQ(windows.workbookWindow->SpreadsheetGetCell(3, 1).kind, CellValue::Kind::Text);  // the name stays text
    EXPECT_EQ(row(4), (std::vector<std::string>{"far", "404000", "598087.503", "280", "", "", "", "", "", "", "",
                                                "点不在线路范围内"}));
    EXPECT_EQ(cell(5, 1), "");
    const QString status = control<QLabel>(inverse, "batchStatusLabel")->text();
    EXPECT_TRUE(status.contains("CASS") && status.contains("按扩展名.dat") && status.contains("3个点已写入工作簿"))
        << status.toStdString();
    EXPECT_TRUE(control<QPushButton>(inverse, "batchButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(inverse, "batchCancelButton")->isEnabled());
}

// The chosen format is used as chosen: the same file as PENZD is refused for its swapped northing and easting,
// naming the swap, and nothing is written.
TEST_F(PointFilesWindowsTest, ABatchInverseRefusesSwappedCoordinatesAndWritesNothing) {
    const auto file = folder / "points.txt";
    test::WriteBytes(file, "1,404491.729,598087.503\n2,404480.2,598090.1\n");
    InverseWindow& inverse = *windows.inverseWindow;
    control<QComboBox>(inverse, "batchFormatBox")->setCurrentIndex(4);  // PENZD
    EXPECT_FALSE(inverse.BatchInverse(file));
    const std::vector<QString> shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains("北、东顺序可能反了")) << shown[0].toStdString();
    EXPECT_EQ(windows.workbookWindow->workbookCount(), 0);
}

// The scan report reads a CASS file as CASS and says so.
TEST_F(PointFilesWindowsTest, TheScanReportReadsAnInstrumentFormat) {
    control<QPushButton>(*windows.overUnderBreakWindow, "scanReportButton")->click();
    auto* dialog = control<ScanReportDialog>(*windows.overUnderBreakWindow, "ScanReportDialog");
    ASSERT_NE(dialog, nullptr);
    const test::ScanGenerator gen;
    std::string text;
    for (int i = 0; i < 30; ++i) {
        const ScanPointInput p = gen.at(110, 1 + i, 0.1, "S" + std::to_string(i));
        text += p.name + ",," + NumberToText(p.y) + "," + NumberToText(p.x) + "," + NumberToText(p.z) + "\r\n";
    }
    const auto points = folder / "scan.txt";
    test::WriteBytes(points, text);
    control<QLineEdit>(*dialog, "pointFileEdit")->setText(QString::fromStdString(points.string()));
    control<QComboBox>(*dialog, "pointFormatBox")->setCurrentIndex(2);  // CASS
    control<QLineEdit>(*dialog, "reportFileEdit")->setText(QString::fromStdString((folder / "r.xlsx").string()));
    ASSERT_TRUE(dialog->runReport());
    ASSERT_TRUE(dialog->Report().has_value());
    EXPECT_EQ(dialog->Report()->pointsRead, 30u);
    EXPECT_TRUE(control<QLabel>(*dialog, "summaryLabel")->text().contains("CASS"));
}

// "输出放样数据..." writes the last batch's stakes, named by station and side, in the format of the extension.
TEST_F(PointFilesWindowsTest, TheStakeoutOfABatchIsWrittenForTheInstrument) {
    MainWindow& main = *windows.mainWindow;
    const auto file = folder / "放样.dat";
    EXPECT_FALSE(main.WriteStakeoutFile(file));  // no batch yet: nothing
    control<QPushButton>(main, "stakeoutButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"请先做一次批量计算（输出到 Excel），再输出它的放样数据"});

    control<QLineEdit>(main, "leftOffsetEdit")->setText("5");
    control<QLineEdit>(main, "rightOffsetEdit")->setText("7.5");
    control<QLineEdit>(main, "batchIntervalEdit")->setText("60");
    control<QPushButton>(main, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"坐标计算完成"});
    dialogs.answerSaveFile(file);
    control<QPushButton>(main, "stakeoutButton")->click();
    const std::vector<QString> shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("放样数据已写出：")) << shown[0].toStdString();
    const std::string bytes = test::ReadBytes(file);
    EXPECT_TRUE(bytes.starts_with("K0+000,,597987.49,404424.426,276.18\r\nK0+000L5,,")) << bytes.substr(0, 200);
    EXPECT_NE(bytes.find("\r\nK0+120R7.5,,"), std::string::npos);
}

}  // namespace
}  // namespace ferolin
