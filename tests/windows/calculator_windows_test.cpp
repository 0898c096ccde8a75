#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "support/scripted_dialogs.h"
#include "windows/calculators/Unit7.h"
#include "windows/calculators/huanheR.h"
#include "windows/calculators/triangle_picture.h"
#include "windows/calculators/zhengsuan.h"
#include "windows/main/Unit1.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

class CalculatorWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { CreateWindows(windows, dialogs); }
    void TearDown() override { dialogs.expectAllUsed(); }

    test::ScriptedDialogs dialogs;
    Windows windows;
};

TEST_F(CalculatorWindowsTest, TheMenuItemsOfTheNewWindowsAreEnabled) {
    const TForm1& main = *windows.Form1;
    for (const QAction* item : {main.N11, main.N19, main.N21, main.N16, main.N17, main.N18}) {
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    }
}

TEST_F(CalculatorWindowsTest, BearingAndDistanceRecomputeOnEveryChange) {
    TFormzhengsuan& w = *windows.Formzhengsuan;
    EXPECT_EQ(w.Edit5->text(), "70.710678");  // until the first change
    struct Case {
        const char* xa;
        const char* ya;
        const char* distance;
        const char* azimuth;
        const char* xb;
        const char* yb;
    };
    const Case cases[] = {
        {"0", "0", "100", "90", "0", "100"},
        {"0", "0", "100", "45", "70.711", "70.711"},
        {"0", "0", "100", "180", "-100", "0"},
        {"0", "0", "0.0625", "0", "0.062", "0"},  // 62.5 thousandths go to the even 62
        {"0", "0", "0.1875", "0", "0.188", "0"},
        {"1000", "2000", "50", "300", "1025", "1956.699"},
        {"1000", "2000", "", "300", "结果无效", "结果无效"},
    };
    for (const Case& c : cases) {
        w.Edit1->setText(c.xa);
        w.Edit2->setText(c.ya);
        w.Edit3->setText(c.distance);
        w.Edit4->setText(c.azimuth);
        EXPECT_EQ(w.Edit5->text(), c.xb) << c.distance << " " << c.azimuth;
        EXPECT_EQ(w.Edit6->text(), c.yb) << c.distance << " " << c.azimuth;
    }
    w.Edit3->setText("50");  // the next valid input replaces "结果无效"
    EXPECT_EQ(w.Edit5->text(), "1025");
}

TEST_F(CalculatorWindowsTest, SpiralEndRadius) {
    TforR& w = *windows.forR;
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    w.Button1->click();
    EXPECT_EQ(w.LabeledEdit5->text(), "300");
    EXPECT_EQ(w.LabeledEdit5Label->text(), "R大半径为");
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"计算完成"});

    w.LabeledEdit1->setText("576");  // A²/R小 = Ls: R大 is infinite
    w.Button1Click();
    EXPECT_EQ(w.LabeledEdit5->text(), "等于0，表示半径无穷大");
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"计算完成"});

    w.LabeledEdit3->setText("0");
    w.Button1Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"R小半径不可以为0"});
    EXPECT_EQ(w.LabeledEdit5->text(), "等于0，表示半径无穷大");

    w.RadioButton2->click();
    EXPECT_EQ(w.LabeledEdit3Label->text(), "请输入R大半径");
    EXPECT_EQ(w.LabeledEdit3Label->palette().color(QPalette::WindowText), QColor(Qt::blue));
    w.LabeledEdit1->setText("384");
    w.Button1Click();  // R大 0 is allowed: A²/Ls
    EXPECT_EQ(w.LabeledEdit5->text(), "150");
    EXPECT_EQ(w.LabeledEdit5Label->text(), "R小半径为");
    w.LabeledEdit3->setText("300");
    w.Button1Click();
    EXPECT_EQ(w.LabeledEdit5->text(), "100");
    EXPECT_EQ(dialogs.takeTexts(), (std::vector<QString>{"计算完成", "计算完成"}));

    w.LabeledEdit2->setText("0");
    w.Button1Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"Ls或者A数据不可为0"});
    // A field that is not a number reaches the default error report; the result stays.
    w.LabeledEdit2->setText("2x");
    w.Button1->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(w.LabeledEdit5->text(), "100");

    w.RadioButton1->click();
    EXPECT_EQ(w.LabeledEdit3Label->text(), "请输入R小半径");
    EXPECT_EQ(w.LabeledEdit3Label->palette().color(QPalette::WindowText), QColor(128, 0, 0));
}

TEST_F(CalculatorWindowsTest, TriangleAnglesFromThreeSides) {
    TForm7& w = *windows.Form7;
    w.Button1->click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"三角形内角计算完成"});
    EXPECT_NEAR(TextToNumber(w.Edit4->text().toStdString()), 36.869897645844, 1e-9);
    EXPECT_NEAR(TextToNumber(w.Edit5->text().toStdString()), 53.130102354156, 1e-9);
    EXPECT_NEAR(TextToNumber(w.Edit6->text().toStdString()), 90, 1e-9);

    for (const auto& sides : {std::array<const char*, 3>{"1", "2", "3"}, std::array<const char*, 3>{"0", "2", "2"}}) {
        w.Edit1->setText(sides[0]);
        w.Edit2->setText(sides[1]);
        w.Edit3->setText(sides[2]);
        w.Button1Click();
        EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"三边不能构成三角形！"});
        EXPECT_EQ(w.Edit4->text(), "");
        EXPECT_EQ(w.Edit6->text(), "");
    }
    for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3}) e->setText("3");
    w.Button1Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"三角形内角计算完成"});
    for (QLineEdit* e : {w.Edit4, w.Edit5, w.Edit6}) EXPECT_NEAR(TextToNumber(e->text().toStdString()), 60, 1e-9);

    w.Edit2->setText("b");
    w.Button1->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);  // the default error report
    EXPECT_NEAR(TextToNumber(w.Edit4->text().toStdString()), 60, 1e-9);
}

TEST_F(CalculatorWindowsTest, TriangleThirdSide) {
    TForm7& w = *windows.Form7;
    struct Case {
        const char* a;
        const char* b;
        const char* angle;
        const char* c;
    };
    const Case cases[] = {{"300", "400", "90", "500"}, {"250", "250", "0", "0"}, {"300", "400", "180", "700"}};
    for (const Case& c : cases) {
        w.edt1->setText(c.a);
        w.edt2->setText(c.b);
        w.edt3->setText(c.angle);
        w.btn3->click();
        EXPECT_NEAR(TextToNumber(w.edt4->text().toStdString()), TextToNumber(c.c), 1e-9) << c.angle;
        EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"计算完成"});
    }
}

// The triangle picture is white on black.
TEST_F(CalculatorWindowsTest, TrianglePictureIsWhiteOnBlack) {
    const QImage image = windows.Form7->Image1->grab().toImage();
    int white = 0;  // the lines and letters, antialiased
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) white += image.pixelColor(x, y).lightness() > 200;
    }
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_GT(white, 200);
}

}  // namespace
}  // namespace ferolin
