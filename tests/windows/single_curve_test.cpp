#include "windows/profile/shuquxian.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "support/recording_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "windows/clickable_label.h"
#include "windows/main/Unit1.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using Texts = std::vector<QString>;
using Cells = std::vector<std::string>;

class SingleCurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        windows.spreadsheet = &sheet;
        form = windows.Formshuquxian;
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    [[nodiscard]] QStringList parameterLabels() const {
        return {form->Label8->text(), form->Label9->text(), form->Label10->text(), form->Label11->text(),
                form->Label21->text()};
    }
    void expectDone() {
        EXPECT_EQ(dialogs.takeTitles(), Texts{"提示"});
        EXPECT_EQ(form->Gauge1->value(), 0);
    }

    test::RecordingSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    Windows windows;
    TFormshuquxian* form = nullptr;
};

TEST_F(SingleCurveTest, ControlsAndTheParametersOfTheDefaultCurve) {
    EXPECT_EQ(form->windowTitle(), "竖曲线高程计算");
    EXPECT_EQ(form->Edit1->toolTip(), "K3+030,则输 3030");
    EXPECT_EQ(form->Edit3->toolTip(), "上坡为正,下坡为负,如5%,则输 5,-4%,则输 -4");
    EXPECT_EQ(form->CheckBox1->toolTip(), "选中可单点计算");
    EXPECT_EQ(form->Label20->text(), "单点计算时请在 \"批量计算间距\" 输入所求里程");
    EXPECT_EQ(form->Gauge1->orientation(), Qt::Vertical);
    EXPECT_EQ(parameterLabels(), QStringList({"1、坡型", "2、曲线长", "3、切线长", "4、外距", "5、曲线里程区间"}));
    form->Button1->click();
    EXPECT_EQ(parameterLabels(), QStringList({"ω=0.09  凸形曲线", "L=180", "T=90", "E=2.025", "曲线起止：2940---3120"}));
    EXPECT_TRUE(sheet.workbooks.empty());

    windows.Form1->N14->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    form->hide();
}

TEST_F(SingleCurveTest, CurveBatch) {
    form->Button2->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    expectDone();
    EXPECT_EQ(sheet.row(1, 2), (Cells{"里程", "高程"}));
    EXPECT_EQ(sheet.lastRow(), 20);  // 19 stations
    EXPECT_EQ(sheet.row(2, 2), (Cells{"2940", "423.18"}));
    EXPECT_EQ(sheet.row(3, 2), (Cells{"2950", "423.655"}));
    EXPECT_EQ(sheet.row(11, 2), (Cells{"3030", "425.655"}));
    EXPECT_EQ(sheet.row(20, 2), (Cells{"3120", "424.08"}));
    EXPECT_EQ(form->Label9->text(), "L=180");
}

TEST_F(SingleCurveTest, CurveSinglePoints) {
    form->CheckBox1->click();
    const std::pair<QString, QString> inside[] = {
        {"3000", "里程：3000 高程为：425.28"}, {"2940", "里程：2940 高程为：423.18"}, {"3120", "里程：3120 高程为：424.08"}};
    for (const auto& [chainage, text] : inside) {
        form->Edit6->setText(chainage);
        form->Button2->click();
        EXPECT_EQ(dialogs.takeTexts(), (Texts{text, "坐标计算完成"}));
        expectDone();
    }
    form->Edit6->setText("3200");
    form->Button2->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"所求里程不在曲线范围之内"});
    EXPECT_TRUE(dialogs.takeTitles().empty());
    EXPECT_TRUE(sheet.workbooks.empty());
}

TEST_F(SingleCurveTest, EqualGradesAreASagOfNoLengthAndTheBatchIsThePvi) {
    form->Edit3->setText("3");
    form->Edit4->setText("3");
    form->Button2->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    expectDone();
    EXPECT_EQ(parameterLabels(), QStringList({"ω=0  凹形曲线", "L=0", "T=0", "E=0", "曲线起止：3030---3030"}));
    EXPECT_EQ(sheet.lastRow(), 2);
    EXPECT_EQ(sheet.row(2, 2), (Cells{"3030", "427.68"}));
}

TEST_F(SingleCurveTest, StraightGrade) {
    form->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    expectDone();
    EXPECT_EQ(sheet.lastRow(), 102);  // 101 stations
    EXPECT_EQ(sheet.row(2, 2), (Cells{"3030", "427.68"}));
    EXPECT_EQ(sheet.row(3, 2), (Cells{"3040", "428.18"}));
    EXPECT_EQ(sheet.row(102, 2), (Cells{"4030", "477.68"}));
    EXPECT_EQ(form->Label8->text(), "1、坡型");  // the grade leaves the curve's labels alone

    form->CheckBox2->click();
    form->Edit11->setText("3100");
    form->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"里程：3100 高程为：431.18", "坐标计算完成"}));
    expectDone();
    form->Edit11->setText("5000");
    form->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"所求里程不在此单向坡度范围内"});
    EXPECT_EQ(sheet.workbooks.size(), 1u);
}

TEST_F(SingleCurveTest, FailuresGoToTheErrorReport) {
    form->Edit5->setText("0");  // a radius of 0: the external distance is 0 / 0
    form->Button1->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(form->Label9->text(), "2、曲线长");
    form->Button2->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    form->Edit5->setText("2000");

    form->Edit6->setText("0");  // an interval of 0: before any workbook
    form->Button2->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_TRUE(sheet.workbooks.empty());

    form->Edit6->setText("-10");  // a count below 1: after the workbook was opened and headed
    form->Button2->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    ASSERT_EQ(sheet.workbooks.size(), 1u);
    EXPECT_EQ(sheet.lastRow(), 1);

    form->Edit9->setText("abc");
    form->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"“abc”不是有效的数字"});

    form->findChild<ClickableLabel*>("Label19")->clicked();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"请参考相关资料"});
}

TEST_F(SingleCurveTest, AFailedCellIsToldInABoxTitledErrorAndStopsTheRun) {
    sheet.afterWrite = [&](int writes) {
        if (writes == 2) {
            EXPECT_FALSE(form->Button2->isEnabled());
            EXPECT_FALSE(form->Button3->isEnabled());
        }
        if (writes == 6) sheet.close();
    };
    form->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"错误--写入Excel数据出错"});
    EXPECT_EQ(dialogs.takeTitles(), Texts{"错误"});
    EXPECT_EQ(sheet.attempts, 7);
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_EQ(form->Gauge1->value(), 0);
}

}  // namespace
}  // namespace ferolin
