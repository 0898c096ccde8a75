/*
 * Tests for the calculator windows. CreateWindows builds every window with the scripted dialogs,
 * and each test edits named controls, reads the result fields, and collects the message texts it
 * expects with takeTexts. TearDown then calls expectAllUsed on those dialogs.
 */
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "support/control.h"
#include "support/scripted_dialogs.h"
#include "windows/calculators/bearing_distance_window.h"
#include "windows/calculators/spiral_radius_window.h"
#include "windows/calculators/triangle_picture.h"
#include "windows/calculators/triangle_window.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

class CalculatorWindowsTest : public ::testing::Test {
protected:
    // A fresh window set and dialog script are made for every test, so results and field texts
    // never carry over between tests.
    void SetUp() override { CreateWindows(windows, dialogs); }
    void TearDown() override { dialogs.expectAllUsed(); }

    test::ScriptedDialogs dialogs;
    Windows windows;
};

TEST_F(CalculatorWindowsTest, TheMenuItemsOfTheNewWindowsAreEnabled) {
    const MainWindow& main = *windows.mainWindow;
    for (const QAction* item :
         {control<QAction>(main, "bearingDistanceAction"), control<QAction>(main, "spiralRadiusAction"),
          control<QAction>(main, "triangleAction"), control<QAction>(main, "inverseAction"),
          control<QAction>(main, "sectionTransformAction"), control<QAction>(main, "overUnderBreakAction")}) {
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    }
}

TEST_F(CalculatorWindowsTest, BearingAndDistanceRecomputeOnEveryChange) {
    BearingDistanceWindow& w = *windows.bearingDistanceWindow;
    // The untouched window shows six decimals. Every recomputed value below is rounded to three,
    // with trailing zeros dropped.
    EXPECT_EQ(control<QLineEdit>(w, "xbEdit")->text(), "70.710678");  // until the first change
    struct Case {
        const char* xa;
        const char* ya;
        const char* distance;
        const char* azimuth;
        const char* xb;
        const char* yb;
    };
    // X runs along azimuth 0 and Y along 90: xb = xa + d·cos(az), yb = ya + d·sin(az). At 300°,
    // 1000 + 50·0.5 = 1025 and 2000 − 50·0.866 = 1956.699. An empty distance marks both outputs
    // invalid.
    const Case cases[] = {
        {"0", "0", "100", "90", "0", "100"},
        {"0", "0", "100", "45", "70.711", "70.711"},
        {"0", "0", "100", "180", "-100", "0"},
        {"0", "0", "0.0625", "0", "0.062", "0"},  // 62.5 thousandths go to the even 62
        {"0", "0", "0.1875", "0", "0.188", "0"},
        {"1000", "2000", "50", "300", "1025", "1956.699"},
        {"1000", "2000", "", "300", "结果无效", "结果无效"},
    };
    // Each setText triggers a recompute, so only the state after all four fields are set is
    // checked.
    for (const Case& c : cases) {
        control<QLineEdit>(w, "xaEdit")->setText(c.xa);
        control<QLineEdit>(w, "yaEdit")->setText(c.ya);
        control<QLineEdit>(w, "distanceEdit")->setText(c.distance);
        control<QLineEdit>(w, "azimuthEdit")->setText(c.azimuth);
        EXPECT_EQ(control<QLineEdit>(w, "xbEdit")->text(), c.xb) << c.distance << " " << c.azimuth;
        EXPECT_EQ(control<QLineEdit>(w, "ybEdit")->text(), c.yb) << c.distance << " " << c.azimuth;
    }
    // With xa 1000 and azimuth 300 left from the last case, a distance of 50 gives 1025 again.
    control<QLineEdit>(w, "distanceEdit")->setText("50");  // the next valid input replaces "结果无效"
    EXPECT_EQ(control<QLineEdit>(w, "xbEdit")->text(), "1025");
}

TEST_F(CalculatorWindowsTest, SpiralEndRadius) {
    SpiralRadiusWindow& w = *windows.spiralRadiusWindow;
    // The window is expected to stay above other windows.
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    control<QPushButton>(w, "computeButton")->click();
    // Clicking compute with the window's own field values gives R大 300 and one completion message.
    EXPECT_EQ(control<QLineEdit>(w, "resultEdit")->text(), "300");
    EXPECT_EQ(control<QLabel>(w, "resultLabel")->text(), "R大半径为");
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"计算完成"});

    control<QLineEdit>(w, "lengthEdit")->setText("576");  // A²/R小 = Ls: R大 is infinite
    w.computeRadius();
    EXPECT_EQ(control<QLineEdit>(w, "resultEdit")->text(), "等于0，表示半径无穷大");
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"计算完成"});

    control<QLineEdit>(w, "knownRadiusEdit")->setText("0");
    w.computeRadius();
    // A zero R小 is refused with its own message, and the earlier result stays.
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"R小半径不可以为0"});
    EXPECT_EQ(control<QLineEdit>(w, "resultEdit")->text(), "等于0，表示半径无穷大");

    control<QRadioButton>(w, "solveSmallRadiusButton")->click();
    EXPECT_EQ(control<QLabel>(w, "knownRadiusLabel")->text(), "请输入R大半径");
    // Switching to solve R小 relabels the known-radius field and turns the label blue. Switching
    // back, checked at the end, restores dark red (128, 0, 0).
    EXPECT_EQ(control<QLabel>(w, "knownRadiusLabel")->palette().color(QPalette::WindowText), QColor(Qt::blue));
    control<QLineEdit>(w, "lengthEdit")->setText("384");
    w.computeRadius();  // R大 0 is allowed: A²/Ls
    // Here A² = 150 × 384 = 57600.
    EXPECT_EQ(control<QLineEdit>(w, "resultEdit")->text(), "150");
    EXPECT_EQ(control<QLabel>(w, "resultLabel")->text(), "R小半径为");
    control<QLineEdit>(w, "knownRadiusEdit")->setText("300");
    w.computeRadius();
    // 1/R小 = 1/R大 + Ls/A² = 1/300 + 384/57600 = 1/100, so R小 = 100.
    EXPECT_EQ(control<QLineEdit>(w, "resultEdit")->text(), "100");
    EXPECT_EQ(dialogs.takeTexts(), (std::vector<QString>{"计算完成", "计算完成"}));

    control<QLineEdit>(w, "parameterEdit")->setText("0");
    w.computeRadius();
    // A zero Ls or A is refused before any division.
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"Ls或者A数据不可为0"});
    // A field that is not a number reaches the default error report; the result stays.
    control<QLineEdit>(w, "parameterEdit")->setText("2x");
    control<QPushButton>(w, "computeButton")->click();
    // Exactly one message is shown, and the last valid result is kept.
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(control<QLineEdit>(w, "resultEdit")->text(), "100");

    control<QRadioButton>(w, "solveLargeRadiusButton")->click();
    EXPECT_EQ(control<QLabel>(w, "knownRadiusLabel")->text(), "请输入R小半径");
    EXPECT_EQ(control<QLabel>(w, "knownRadiusLabel")->palette().color(QPalette::WindowText), QColor(128, 0, 0));
}

TEST_F(CalculatorWindowsTest, TriangleAnglesFromThreeSides) {
    TriangleWindow& w = *windows.triangleWindow;
    control<QPushButton>(w, "anglesButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"三角形内角计算完成"});
    // The window's own side values give angles in 3-4-5 proportion: atan(3/4) ≈ 36.87°, its
    // complement, and a right angle.
    EXPECT_NEAR(TextToNumber(control<QLineEdit>(w, "angleAEdit")->text().toStdString()), 36.869897645844, 1e-9);
    EXPECT_NEAR(TextToNumber(control<QLineEdit>(w, "angleBEdit")->text().toStdString()), 53.130102354156, 1e-9);
    EXPECT_NEAR(TextToNumber(control<QLineEdit>(w, "angleCEdit")->text().toStdString()), 90, 1e-9);

    // 1 + 2 = 3 is a flat triangle and a zero side is no triangle. Both are refused, and the angle
    // fields are cleared.
    for (const auto& sides : {std::array<const char*, 3>{"1", "2", "3"}, std::array<const char*, 3>{"0", "2", "2"}}) {
        control<QLineEdit>(w, "sideAEdit")->setText(sides[0]);
        control<QLineEdit>(w, "sideBEdit")->setText(sides[1]);
        control<QLineEdit>(w, "sideCEdit")->setText(sides[2]);
        w.computeAngles();
        EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"三边不能构成三角形！"});
        EXPECT_EQ(control<QLineEdit>(w, "angleAEdit")->text(), "");
        EXPECT_EQ(control<QLineEdit>(w, "angleCEdit")->text(), "");
    }
    for (QLineEdit* e :
         {control<QLineEdit>(w, "sideAEdit"), control<QLineEdit>(w, "sideBEdit"), control<QLineEdit>(w, "sideCEdit")})
        e->setText("3");
    // Three equal sides give 60° at every corner.
    w.computeAngles();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"三角形内角计算完成"});
    for (QLineEdit* e : {control<QLineEdit>(w, "angleAEdit"), control<QLineEdit>(w, "angleBEdit"),
                         control<QLineEdit>(w, "angleCEdit")})
        EXPECT_NEAR(TextToNumber(e->text().toStdString()), 60, 1e-9);

    control<QLineEdit>(w, "sideBEdit")->setText("b");
    control<QPushButton>(w, "anglesButton")->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);  // the default error report
    // After a side that is not a number, the previous angles stay.
    EXPECT_NEAR(TextToNumber(control<QLineEdit>(w, "angleAEdit")->text().toStdString()), 60, 1e-9);
}

TEST_F(CalculatorWindowsTest, TriangleThirdSide) {
    TriangleWindow& w = *windows.triangleWindow;
    struct Case {
        const char* a;
        const char* b;
        const char* angle;
        const char* c;
    };
    // By the law of cosines, c² = a² + b² − 2ab·cos C. At 90° this is √(90000 + 160000) = 500.
    // Equal sides at 0° give 0, and 180° gives a + b = 700.
    const Case cases[] = {{"300", "400", "90", "500"}, {"250", "250", "0", "0"}, {"300", "400", "180", "700"}};
    for (const Case& c : cases) {
        control<QLineEdit>(w, "twoSidesAEdit")->setText(c.a);
        control<QLineEdit>(w, "twoSidesBEdit")->setText(c.b);
        control<QLineEdit>(w, "includedAngleEdit")->setText(c.angle);
        control<QPushButton>(w, "thirdSideButton")->click();
        EXPECT_NEAR(TextToNumber(control<QLineEdit>(w, "thirdSideEdit")->text().toStdString()), TextToNumber(c.c), 1e-9)
            << c.angle;
        EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"计算完成"});
    }
}

// The triangle picture is white on black.
TEST_F(CalculatorWindowsTest, TrianglePictureIsWhiteOnBlack) {
    // grab renders the widget off screen. Pixels with lightness above 200 count as drawn lines or
    // letters.
    const QImage image = control<TrianglePicture>(*windows.triangleWindow, "picture")->grab().toImage();
    int white = 0;  // the lines and letters, antialiased
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) white += image.pixelColor(x, y).lightness() > 200;
    }
    // Pixel (1, 1) is away from the drawing, so it must show the black background.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_GT(white, 200);
}

}  // namespace
}  // namespace ferolin
