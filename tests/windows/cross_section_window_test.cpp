// The cross-section table window (文件 → 横断面表...) and the design elevations it gives the main window's
// side stakes, its batch and the inverse window's point.
#include <cmath>
#include <fstream>
#include <numbers>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "core/cross_section/cross_section.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "io/table_file.h"
#include "support/control.h"
#include "support/recording_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/alignment/break_table_window.h"
#include "windows/alignment/cross_section_window.h"
#include "windows/inverse/cross_section_picture.h"
#include "windows/inverse/inverse_window.h"
#include "windows/kit/controls.h"
#include "windows/kit/table_grid.h"
#include "windows/kit/text_table_model.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

using Texts = std::vector<QString>;

class CrossSectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        windows.spreadsheet = &sheet;
        form = windows.mainWindow;
        cross = windows.crossSectionWindow;
        inverse = windows.inverseWindow;
        ASSERT_NE(cross, nullptr);
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    std::filesystem::path writeFile(const char* name, const std::string& text) {
        const std::filesystem::path file = folder / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    void openCross(const std::filesystem::path& file) {
        dialogs.answerOpenFile(file);
        control<QAction>(*cross, "openTableAction")->trigger();
    }
    // The example: a −2 % crown, superelevated to ±4 % through the arc (131.884 to 203.755) with 0.4 m of
    // widening on the inside (right), run off over the spirals.
    void openExample() {
        const std::filesystem::path file = folder / "横断面表.csv";
        SaveTableFile(ExampleCrossSectionTable(), file);
        openCross(file);
    }
    [[nodiscard]] const TextTable& crossTable() { return control<TableGrid>(*cross, "tableGrid")->table(); }
    [[nodiscard]] QString checkText() { return control<QLabel>(*cross, "checkLabel")->text(); }

    void setField(const QObject& window, const char* name, const QString& text) {
        control<QLineEdit>(window, name)->setText(text);
    }
    [[nodiscard]] QString field(const QObject& window, const char* name) {
        return control<QLineEdit>(window, name)->text();
    }
    void computeStation(const QString& chainage, const QString& left, const QString& right) {
        setField(*form, "leftOffsetEdit", left);
        setField(*form, "rightOffsetEdit", right);
        setField(*form, "chainageEdit", chainage);
        control<QPushButton>(*form, "computeButton")->click();
    }
    // The design elevation of the centre line, from the example profile the windows use.
    [[nodiscard]] static double centreAt(double chainage) {
        return *Profile(ExampleProfileTable()).TryElevationAt(chainage);
    }
    [[nodiscard]] static double number(const QString& text) { return TextToNumber(text.toStdString()); }

    test::TempFolder folder;
    test::RecordingSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    Windows windows;  // destroyed before the dialogs and the spreadsheet it uses
    MainWindow* form = nullptr;
    CrossSectionWindow* cross = nullptr;
    InverseWindow* inverse = nullptr;
};

TEST_F(CrossSectionWindowTest, TheMenuShowsTheTableAndAFileOpens) {
    control<QAction>(*form, "crossSectionTableAction")->trigger();
    EXPECT_TRUE(cross->isVisible());
    EXPECT_EQ(crossTable().cell(0, 0), "里程");
    EXPECT_EQ(crossTable().cell(0, 18), "横坡8");
    EXPECT_EQ(checkText(), "横断面表为空：边桩和反算点没有设计高程");
    openExample();
    EXPECT_EQ(crossTable().cell(1, 0), "81.018");
    EXPECT_EQ(crossTable().cell(6, 2), "0.4");
    EXPECT_EQ(checkText(), "左侧4行，右侧4行");
    EXPECT_EQ(control<QLabel>(*cross, "fileLabel")->text(), "当前打开文件:横断面表.csv");
    cross->hide();
}

TEST_F(CrossSectionWindowTest, ARefusedFileKeepsTheTableAndItsFileAndNamesTheRow) {
    openExample();
    const TextTable loaded = crossTable();
    struct Case {
        const char* rows;  // under the header
        const char* why;   // what the message says
    };
    const Case cases[] = {
        {"100,左,0,3.75,-2\n50,左,0,3.75,-2\n", "横断面表第2行：里程小于同侧的第1行"},
        {"100,左,0,3.75,-2\n100,右,0,3.75,-2\n100,左,0,3.75,-3\n", "横断面表第3行：与第1行同侧同里程"},
        {"100,左,0,3.75,-2\n200,左,0,3.75,-2,1.5,-2\n", "横断面表第2行：有2段，同侧的第1行有1段"},
        {"100,右,0,0,-2\n", "横断面表第1行：宽度1应大于0"},
        {"100,右,-0.5,3.75,-2\n", "横断面表第1行：加宽不能为负数"},
        {"100,右,0,3.75,-16\n", "横断面表第1行：横坡1超出±15%"},
        {"100,右,0,1,-2,1,-2,1,-2,1,-2,1,-2,1,-2,1,-2,1,-2,1,-2\n", "横断面表第1行：超过8段"},
        {"100,中,0,3.75,-2\n", "横断面表第1行：侧应为“左”或“右”"},
        {"K0+120#2,左,0,3.75,-2\n", "横断面表第1行：里程"},  // no break table: no second pass
    };
    for (const Case& c : cases) {
        openCross(writeFile("错误.csv", std::string("里程,侧,加宽,宽度1,横坡1\n") + c.rows));
        const Texts shown = dialogs.takeTexts();
        ASSERT_EQ(shown.size(), 1u) << c.rows;
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("横断面表文件“错误.csv”未打开：") + c.why))
            << shown[0].toStdString();
        EXPECT_EQ(crossTable(), loaded) << c.rows;
        EXPECT_EQ(control<QLabel>(*cross, "fileLabel")->text(), "当前打开文件:横断面表.csv");
        EXPECT_EQ(checkText(), "左侧4行，右侧4行");
    }
}

// At 150, in the arc: the left side rises at +4 % (lane 3.75 m, then the hard shoulder), the right side,
// widened by 0.4 m, falls at −4 % over 4.15 m and 2.25 m more.
TEST_F(CrossSectionWindowTest, TheSideStakesGetTheirDesignElevations) {
    computeStation("150", "5", "6.4");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    EXPECT_EQ(field(*form, "leftStakeElevationEdit"), "") << "no cross-section table: no stake elevation";
    EXPECT_EQ(form->statusBar()->currentMessage(), "");

    openExample();
    computeStation("150", "5", "6.4");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    const double centre = centreAt(150);
    EXPECT_NEAR(number(field(*form, "elevationEdit")), centre, 0.0005);
    EXPECT_NEAR(number(field(*form, "leftStakeElevationEdit")), centre + 3.75 * 0.04 + 1.25 * 0.04, 0.0005);
    EXPECT_NEAR(number(field(*form, "rightStakeElevationEdit")), centre - 6.4 * 0.04, 0.0005);
    EXPECT_EQ(form->statusBar()->currentMessage(), "");

    struct Case {
        const char* chainage;
        const char* left;
        const char* right;
        bool leftShown, rightShown;
        const char* status;
    };
    const Case cases[] = {
        // On the straight before the curve the crown falls 2 % both ways; 6 m is the outer edge exactly.
        {"50", "6", "0", true, true, ""},
        // The right side is 6 m wide there: a stake 6.4 m out has no design elevation.
        {"50", "3", "6.4", true, false, "右边桩高程：超出横断面边缘"},
        {"150", "6.2", "7", false, false, "左边桩高程：超出横断面边缘；右边桩高程：超出横断面边缘"},
    };
    for (const Case& c : cases) {
        computeStation(c.chainage, c.left, c.right);
        EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"}) << c.chainage;
        EXPECT_EQ(!field(*form, "leftStakeElevationEdit").isEmpty(), c.leftShown) << c.chainage << " " << c.left;
        EXPECT_EQ(!field(*form, "rightStakeElevationEdit").isEmpty(), c.rightShown) << c.chainage << " " << c.right;
        EXPECT_EQ(form->statusBar()->currentMessage(), c.status) << c.chainage;
    }
    computeStation("50", "6", "0");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    EXPECT_NEAR(number(field(*form, "leftStakeElevationEdit")), centreAt(50) - 5.25 * 0.02 - 0.75 * 0.04, 0.0005);

    // A table with no right side: the right stake says so.
    control<TableGrid>(*cross, "tableGrid")->tableModel().replace(ExampleCrossSectionTable());
    for (int row = 5; row <= 8; ++row) {
        for (int column = 0; column < 9; ++column) {
            control<TableGrid>(*cross, "tableGrid")->tableModel().setCell(row, column, "");
        }
    }
    computeStation("150", "5", "6.4");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    EXPECT_NE(field(*form, "leftStakeElevationEdit"), "");
    EXPECT_EQ(field(*form, "rightStakeElevationEdit"), "");
    EXPECT_EQ(form->statusBar()->currentMessage(), "右边桩高程：横断面表没有右侧");
    EXPECT_EQ(checkText(), "左侧4行，没有右侧（右侧的点没有设计高程）");
}

TEST_F(CrossSectionWindowTest, ATypedRowTheSectionRefusesIsNamedAndTheStationStillComputes) {
    openExample();
    control<TableGrid>(*cross, "tableGrid")->tableModel().setCell(3, 4, "20");
    EXPECT_EQ(checkText(), "横断面表有误，计算时将拒绝使用：横断面表第3行：横坡1超出±15%");
    computeStation("150", "5", "6.4");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    EXPECT_NE(field(*form, "leftStakeXEdit"), "");
    EXPECT_EQ(field(*form, "leftStakeElevationEdit"), "");
    EXPECT_EQ(form->statusBar()->currentMessage(), "横断面表有误，边桩没有设计高程：横断面表第3行：横坡1超出±15%");
    // The batch does not write a run without the columns it promises.
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"数据输入错误\n横断面表第3行：横坡1超出±15%"});
}

// With a 长链 at K0+150 = K0+100 the stations K0+100 to K0+150 occur twice: the 里程 column reads them
// with their pass, and the run-off runs between the continuous chainages 120 and 170.
TEST_F(CrossSectionWindowTest, WithABreakTableTheChainagesAreStations) {
    dialogs.answerOpenFile(writeFile("断链表.csv", "断链前桩号,断链后桩号,备注\nK0+150,K0+100,长链50米\n"));
    control<QAction>(*windows.breakTableWindow, "openTableAction")->trigger();
    openCross(writeFile("长链.csv", "里程,侧,加宽,宽度1,横坡1\nK0+120#1,左,0,4,-2\nK0+120#2,左,0,4,4\n"));
    EXPECT_EQ(checkText(), "左侧2行，没有右侧（右侧的点没有设计高程）");
    const struct {
        const char* station;
        double continuous;
        double rise;  // of the left stake 4 m out
    } cases[] = {{"K0+145#1", 145, 4 * 0.01}, {"K0+145#2", 195, 4 * 0.04}, {"K0+110#1", 110, -4 * 0.02}};
    for (const auto& c : cases) {
        computeStation(c.station, "4", "0");
        EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"}) << c.station;
        EXPECT_NEAR(number(field(*form, "leftStakeElevationEdit")), centreAt(c.continuous) + c.rise, 0.0005)
            << c.station;
    }
    // Emptied, the break table makes the second pass a station that does not exist: the table is refused.
    control<TableGrid>(*windows.breakTableWindow, "tableGrid")->tableModel().clearData();
    EXPECT_TRUE(checkText().startsWith("横断面表有误，计算时将拒绝使用：横断面表第2行：里程"))
        << checkText().toStdString();
}

TEST_F(CrossSectionWindowTest, TheBatchClosesEachRowWithTheStakeElevations) {
    openExample();
    setField(*form, "leftOffsetEdit", "5");
    setField(*form, "rightOffsetEdit", "6.4");
    setField(*form, "batchIntervalEdit", "40");
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    EXPECT_EQ(sheet.cell(1, 11), "左边桩高程");
    EXPECT_EQ(sheet.cell(1, 12), "右边桩高程");
    // 160 lies in the arc (row 6): both stakes as the single station gives them.
    EXPECT_EQ(sheet.cell(6, 1), "160");
    computeStation("160", "5", "6.4");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    EXPECT_EQ(sheet.cell(6, 11), field(*form, "leftStakeElevationEdit").toStdString());
    EXPECT_EQ(sheet.cell(6, 12), field(*form, "rightStakeElevationEdit").toStdString());
    // Only 160 and 200 are widened to 6.4 m on the right: the other seven right stakes have none.
    EXPECT_EQ(sheet.cell(2, 12), "");
    EXPECT_NE(sheet.cell(7, 12), "");
    control<QPushButton>(*form, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    EXPECT_EQ(form->statusBar()->currentMessage(), "7个边桩没有设计高程（第一个：里程0右边桩：超出横断面边缘）");
}

// A stake at 60 degrees to the line lies about 5 × sin 60° = 4.33 m from it, at another chainage: its
// design elevation is that of its own foot, the same as the inverse window finds for its coordinates.
TEST_F(CrossSectionWindowTest, ASkewedStakeIsTakenAtItsOwnFoot) {
    openExample();
    computeStation("150", "5", "5");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    const QString square = field(*form, "leftStakeElevationEdit");
    setField(*form, "skewEdit", "60");
    computeStation("150", "5", "5");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    const QString skewed = field(*form, "leftStakeElevationEdit");
    EXPECT_NE(skewed, square);
    setField(*inverse, "pointXEdit", field(*form, "leftStakeXEdit"));
    setField(*inverse, "pointYEdit", field(*form, "leftStakeYEdit"));
    control<QPushButton>(*inverse, "computeButton")->click();
    const QString offset = field(*inverse, "offsetEdit");
    ASSERT_TRUE(offset.startsWith("左边距=")) << offset.toStdString();
    // On the arc the line bends away between the station and the stake's foot: near 4.33 m, not 5 m.
    EXPECT_NEAR(number(offset.mid(4)), 5 * std::sin(60 * std::numbers::pi / 180), 0.02);
    EXPECT_NEAR(number(field(*inverse, "designElevationEdit")), number(skewed), 0.0011);
}

// The right stake of 150 (6.4 m out, on the widened side) measured 0.1 m low, then 0.05 m high.
TEST_F(CrossSectionWindowTest, TheInversePointGetsItsDesignElevationAndFill) {
    openExample();
    computeStation("150", "5", "6.4");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    const QString design = field(*form, "rightStakeElevationEdit");
    setField(*inverse, "pointXEdit", field(*form, "rightStakeXEdit"));
    setField(*inverse, "pointYEdit", field(*form, "rightStakeYEdit"));
    EXPECT_NEAR(number(design), centreAt(150) - 0.256, 0.0005);

    const struct {
        double belowDesign;
        const char* fill;
    } cases[] = {{0.1, "0.1（填）"}, {-0.05, "-0.05（挖）"}, {0, "0（不填不挖）"}};
    for (const auto& c : cases) {
        setField(*inverse, "pointZEdit", ToQString(NumberToText(Round3(number(design) - c.belowDesign))));
        control<QPushButton>(*inverse, "computeButton")->click();
        EXPECT_EQ(field(*inverse, "designElevationEdit"), design);
        EXPECT_EQ(field(*inverse, "crossfallEdit"), "-4");
        EXPECT_EQ(field(*inverse, "fillEdit"), c.fill) << c.belowDesign;
        EXPECT_EQ(control<QLabel>(*inverse, "statusLabel")->text(), "");
    }
    const auto* picture = control<CrossSectionPicture>(*inverse, "crossSectionPicture");
    ASSERT_TRUE(picture->scene().has_value());
    EXPECT_EQ(picture->scene()->surface.size(), 7u) << "three breakpoints a side and the centre line";
    EXPECT_NEAR(picture->scene()->pointOffset, 6.4, 0.001);

    // Without Z: the design elevation and the crossfall, no fill; a Z that is no number is said.
    setField(*inverse, "pointZEdit", "");
    control<QPushButton>(*inverse, "computeButton")->click();
    EXPECT_EQ(field(*inverse, "designElevationEdit"), design);
    EXPECT_EQ(field(*inverse, "fillEdit"), "");
    setField(*inverse, "pointZEdit", "4a");
    control<QPushButton>(*inverse, "computeButton")->click();
    EXPECT_EQ(field(*inverse, "fillEdit"), "");
    EXPECT_EQ(control<QLabel>(*inverse, "statusLabel")->text(), "实测高程Z：“4a”不是有效的数字");
    EXPECT_EQ(field(*inverse, "pointZEdit"), "4a") << "what was typed stays";

    // Beyond the edge: no design elevation, and why.
    computeStation("50", "0", "6.4");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    setField(*inverse, "pointXEdit", field(*form, "rightStakeXEdit"));
    setField(*inverse, "pointYEdit", field(*form, "rightStakeYEdit"));
    setField(*inverse, "pointZEdit", "300");
    control<QPushButton>(*inverse, "computeButton")->click();
    EXPECT_EQ(field(*inverse, "designElevationEdit"), "");
    EXPECT_EQ(field(*inverse, "fillEdit"), "");
    EXPECT_EQ(control<QLabel>(*inverse, "statusLabel")->text(), "超出横断面边缘，该点没有设计高程");
    EXPECT_TRUE(dialogs.takeTexts().empty());
}

}  // namespace
}  // namespace ferolin
