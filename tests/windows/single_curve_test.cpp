/*
 * Drives the vertical curve window through its buttons and checks three things: the labels it
 * fills, the dialog texts it shows and the cells it writes into a recording spreadsheet. The
 * fixture builds the whole window set with scripted dialogs and then points it at the spreadsheet,
 * so nothing blocks on a box and every cell can be read back. The runs cover the default curve's
 * batch and single points, a curve between equal grades, the straight grade, input failures and a
 * write that fails partway through a run.
 */
#include "windows/profile/vertical_curve_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "support/control.h"
#include "support/recording_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "windows/kit/clickable_label.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

using Texts = std::vector<QString>;
using Cells = std::vector<std::string>;

class SingleCurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The windows are built first and the spreadsheet is attached before any button is
        // clicked, so every run below writes into sheet.
        CreateWindows(windows, dialogs);
        windows.spreadsheet = &sheet;
        form = windows.verticalCurveWindow;
    }
    // expectAllUsed fails on any text that was shown but not taken, so each test must take every
    // message its clicks cause.
    void TearDown() override { dialogs.expectAllUsed(); }

    // Reads the five parameter labels in their on-screen order: type, length, tangent, external
    // distance and range.
    [[nodiscard]] QStringList parameterLabels() const {
        return {control<QLabel>(*form, "curveTypeLabel")->text(), control<QLabel>(*form, "curveLengthLabel")->text(),
                control<QLabel>(*form, "tangentLengthLabel")->text(), control<QLabel>(*form, "externalLabel")->text(),
                control<QLabel>(*form, "curveRangeLabel")->text()};
    }
    // A finished run ends with exactly one titled box and the progress bar back at 0. Callers take
    // the run's texts first, because takeTitles reads only the titles.
    void expectDone() {
        EXPECT_EQ(dialogs.takeTitles(), Texts{"提示"});
        EXPECT_EQ(control<QProgressBar>(*form, "progressBar")->value(), 0);
    }

    test::RecordingSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    // Declared after sheet and dialogs, so it is destroyed before the objects the windows point
    // at.
    Windows windows;
    VerticalCurveWindow* form = nullptr;
};

TEST_F(SingleCurveTest, ControlsAndTheParametersOfTheDefaultCurve) {
    EXPECT_EQ(form->windowTitle(), "竖曲线高程计算");
    EXPECT_EQ(control<QLineEdit>(*form, "pviChainageEdit")->toolTip(), "K3+030,则输 3030");
    EXPECT_EQ(control<QLineEdit>(*form, "gradeInEdit")->toolTip(), "上坡为正,下坡为负,如5%,则输 5,-4%,则输 -4");
    EXPECT_EQ(control<QCheckBox>(*form, "curveSinglePointToggle")->toolTip(), "选中可单点计算");
    EXPECT_EQ(control<QLabel>(*form, "singlePointNoteLabel")->text(), "单点计算时请在 \"批量计算间距\" 输入所求里程");
    EXPECT_EQ(control<QProgressBar>(*form, "progressBar")->orientation(), Qt::Vertical);
    // Before any calculation the labels hold only their numbered captions.
    EXPECT_EQ(parameterLabels(), QStringList({"1、坡型", "2、曲线长", "3、切线长", "4、外距", "5、曲线里程区间"}));
    // The figures agree with a radius of 2000: L = 2000 × 0.09 = 180, T = 180 / 2 = 90, E = 90² /
    // (2 × 2000) = 2.025, and the curve spans 3030 − 90 to 3030 + 90.
    control<QPushButton>(*form, "parametersButton")->click();
    EXPECT_EQ(parameterLabels(),
              QStringList({"ω=0.09  凸形曲线", "L=180", "T=90", "E=2.025", "曲线起止：2940---3120"}));
    // Computing the parameters opens no workbook.
    EXPECT_TRUE(sheet.workbooks.empty());

    // The main window's action shows this same form without modality; the form is hidden again
    // afterwards.
    control<QAction>(*windows.mainWindow, "verticalCurveAction")->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    form->hide();
}

TEST_F(SingleCurveTest, CurveBatch) {
    control<QPushButton>(*form, "curveButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    expectDone();
    EXPECT_EQ(sheet.row(1, 2), (Cells{"里程", "高程"}));
    // From 2940 to 3120 at 10: (3120 − 2940) / 10 + 1 = 19 stations under the header row, so the
    // last row is 20. The PVI at 3030 lands on row 11.
    EXPECT_EQ(sheet.lastRow(), 20);  // 19 stations
    EXPECT_EQ(sheet.row(2, 2), (Cells{"2940", "423.18"}));
    EXPECT_EQ(sheet.row(3, 2), (Cells{"2950", "423.655"}));
    EXPECT_EQ(sheet.row(11, 2), (Cells{"3030", "425.655"}));
    EXPECT_EQ(sheet.row(20, 2), (Cells{"3120", "424.08"}));
    // A batch also refreshes the parameter labels.
    EXPECT_EQ(control<QLabel>(*form, "curveLengthLabel")->text(), "L=180");
}

TEST_F(SingleCurveTest, CurveSinglePoints) {
    control<QCheckBox>(*form, "curveSinglePointToggle")->click();
    // Both ends count as inside: 2940 and 3120 give the same elevations as the batch's first and
    // last rows.
    const std::pair<QString, QString> inside[] = {{"3000", "里程：3000 高程为：425.28"},
                                                  {"2940", "里程：2940 高程为：423.18"},
                                                  {"3120", "里程：3120 高程为：424.08"}};
    for (const auto& [chainage, text] : inside) {
        control<QLineEdit>(*form, "curveIntervalEdit")->setText(chainage);
        control<QPushButton>(*form, "curveButton")->click();
        EXPECT_EQ(dialogs.takeTexts(), (Texts{text, "坐标计算完成"}));
        expectDone();
    }
    // 3200 lies past the curve's end at 3120, so only the range message is shown, with no title
    // and no completion box.
    control<QLineEdit>(*form, "curveIntervalEdit")->setText("3200");
    control<QPushButton>(*form, "curveButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"所求里程不在曲线范围之内"});
    EXPECT_TRUE(dialogs.takeTitles().empty());
    // No single-point run, inside or outside the range, opened a workbook.
    EXPECT_TRUE(sheet.workbooks.empty());
}

TEST_F(SingleCurveTest, EqualGradesAreASagOfNoLengthAndTheBatchIsThePvi) {
    control<QLineEdit>(*form, "gradeInEdit")->setText("3");
    control<QLineEdit>(*form, "gradeOutEdit")->setText("3");
    // Equal grades give ω = 0, so L, T and E are all 0 and the curve starts and ends at 3030. The
    // batch is then a single station, the PVI, on row 2.
    control<QPushButton>(*form, "curveButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    expectDone();
    EXPECT_EQ(parameterLabels(), QStringList({"ω=0  凹形曲线", "L=0", "T=0", "E=0", "曲线起止：3030---3030"}));
    EXPECT_EQ(sheet.lastRow(), 2);
    EXPECT_EQ(sheet.row(2, 2), (Cells{"3030", "427.68"}));
}

TEST_F(SingleCurveTest, StraightGrade) {
    // The grade runs in 10 m steps from 3030 to 4030: 101 stations on rows 2 to 102. Elevations
    // rise 0.5 every 10 m, so 427.68 + 1000 × 0.05 = 477.68.
    control<QPushButton>(*form, "gradeButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    expectDone();
    EXPECT_EQ(sheet.lastRow(), 102);  // 101 stations
    EXPECT_EQ(sheet.row(2, 2), (Cells{"3030", "427.68"}));
    EXPECT_EQ(sheet.row(3, 2), (Cells{"3040", "428.18"}));
    EXPECT_EQ(sheet.row(102, 2), (Cells{"4030", "477.68"}));
    EXPECT_EQ(control<QLabel>(*form, "curveTypeLabel")->text(),
              "1、坡型");  // the grade leaves the curve's labels alone

    control<QCheckBox>(*form, "gradeSinglePointToggle")->click();
    control<QLineEdit>(*form, "gradeIntervalEdit")->setText("3100");
    control<QPushButton>(*form, "gradeButton")->click();
    // 3100 is 70 m past 3030: 427.68 + 70 × 0.05 = 431.18.
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"里程：3100 高程为：431.18", "坐标计算完成"}));
    expectDone();
    control<QLineEdit>(*form, "gradeIntervalEdit")->setText("5000");
    control<QPushButton>(*form, "gradeButton")->click();
    // 5000 lies beyond 4030, so only the range message is shown and there is no completion box.
    EXPECT_EQ(dialogs.takeTexts(), Texts{"所求里程不在此单向坡度范围内"});
    // The one workbook is the batch's; the single points opened none.
    EXPECT_EQ(sheet.workbooks.size(), 1u);
}

TEST_F(SingleCurveTest, FailuresGoToTheErrorReport) {
    control<QLineEdit>(*form, "radiusEdit")->setText("0");  // a radius of 0: the external distance is 0 / 0
    // The failed calculation shows one text and leaves the labels on their numbered captions.
    control<QPushButton>(*form, "parametersButton")->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(control<QLabel>(*form, "curveLengthLabel")->text(), "2、曲线长");
    // The curve batch with the same radius also fails with a single text.
    control<QPushButton>(*form, "curveButton")->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    // Restores a usable radius so the later failures come from the interval alone.
    control<QLineEdit>(*form, "radiusEdit")->setText("2000");

    control<QLineEdit>(*form, "curveIntervalEdit")->setText("0");  // an interval of 0: before any workbook
    control<QPushButton>(*form, "curveButton")->click();
    // An interval of 0 is caught before any workbook is opened.
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_TRUE(sheet.workbooks.empty());

    // a count below 1: after the workbook was opened and headed
    control<QLineEdit>(*form, "curveIntervalEdit")->setText("-10");
    control<QPushButton>(*form, "curveButton")->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    // -10 passes the checks made before the workbook, so the workbook is opened and headed, and
    // then the run stops with nothing written below row 1.
    ASSERT_EQ(sheet.workbooks.size(), 1u);
    EXPECT_EQ(sheet.lastRow(), 1);

    control<QLineEdit>(*form, "gradeEdit")->setText("abc");
    control<QPushButton>(*form, "gradeButton")->click();
    // The straight grade's failure names the bad text in its message.
    EXPECT_EQ(dialogs.takeTexts(), Texts{"“abc”不是有效的数字"});

    // The help link answers with a message only.
    form->findChild<ClickableLabel*>("helpLink")->clicked();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"请参考相关资料"});
}

TEST_F(SingleCurveTest, AFailedCellIsToldInABoxTitledErrorAndStopsTheRun) {
    // afterWrite runs after each successful write. By write 2 the run has disabled both buttons;
    // closing the sheet after write 6 makes the seventh attempt throw.
    sheet.afterWrite = [&](int writes) {
        if (writes == 2) {
            EXPECT_FALSE(control<QPushButton>(*form, "curveButton")->isEnabled());
            EXPECT_FALSE(control<QPushButton>(*form, "gradeButton")->isEnabled());
        }
        if (writes == 6) sheet.close();
    };
    control<QPushButton>(*form, "gradeButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"错误--写入Excel数据出错"});
    EXPECT_EQ(dialogs.takeTitles(), Texts{"错误"});
    // 6 successful writes plus the failed one. The failure produces a box titled 错误, and
    // afterwards the button is enabled again and the progress bar is reset.
    EXPECT_EQ(sheet.attempts, 7);
    EXPECT_TRUE(control<QPushButton>(*form, "gradeButton")->isEnabled());
    EXPECT_EQ(control<QProgressBar>(*form, "progressBar")->value(), 0);
}

}  // namespace
}  // namespace ferolin
