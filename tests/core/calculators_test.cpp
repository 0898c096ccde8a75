/*
 * Checks the surveying calculators, which take typed texts and return texts. They cover half-even
 * rounding to thousandths, azimuth and distance between two points, degree-minute-second
 * conversions, a point from a bearing, the end radius of a spiral, and triangle angles and sides
 * by the law of cosines. Some calculators show bad input as a message text; others throw
 * ConversionError or ArithmeticError, as each case below pins down.
 */
#include <gtest/gtest.h>

#include "core/calculators/azimuth.h"
#include "core/calculators/bearing.h"
#include "core/calculators/dms.h"
#include "core/calculators/spiral_radius.h"
#include "core/calculators/triangle.h"
#include "core/errors.h"
#include "core/thousandths.h"

namespace ferolin {
namespace {

TEST(RoundThousandthsHalfEven, HalvesGoToTheEvenNeighbour) {
    // 0.0625 and 0.1875 are exact in binary, so these are true halves. They go to the even last
    // digit: 0.062 and 0.188.
    EXPECT_EQ(RoundThousandthsHalfEven(0.0625), 0.062);
    EXPECT_EQ(RoundThousandthsHalfEven(0.1875), 0.188);
    EXPECT_EQ(RoundThousandthsHalfEven(-0.0625), -0.062);
    EXPECT_EQ(RoundThousandthsHalfEven(141.4213562), 141.421);
    // A value too large to round at thousandths is refused, not returned.
    EXPECT_THROW((void)RoundThousandthsHalfEven(1e306), ArithmeticError);
}

struct AzimuthCase {
    const char *xb, *yb, *degrees, *dms, *distance;
    int figure;
};

TEST(UpdateAzimuth, DirectionsFromTheOrigin) {
    const AzimuthCase cases[] = {
        {"100", "100", "45", "45-0-0", "AB间距=141.421", 45}, {"-100", "0", "180", "180-0-0", "AB间距=100", 180},
        {"0", "-100", "270", "270-0-0", "AB间距=100", 270},   {"-100", "-100", "225", "225-0-0", "AB间距=141.421", 225},
        {"100", "0", "0", "0-0-0", "AB间距=100", 0},
    };
    for (const auto& c : cases) {
        const AzimuthTexts t = UpdateAzimuth("0", "0", c.xb, c.yb);
        EXPECT_EQ(t.Degrees, c.degrees) << c.xb << "," << c.yb;
        EXPECT_EQ(t.Dms, c.dms) << c.xb << "," << c.yb;
        EXPECT_EQ(t.Distance, c.distance) << c.xb << "," << c.yb;
        EXPECT_EQ(t.FigureDegrees, c.figure) << c.xb << "," << c.yb;
    }
}

TEST(UpdateAzimuth, SecondsCarryTwiceJustBelowNorth) {
    // Azimuth 359.99999 degrees: the seconds round to 60 and carry into minutes and then degrees.
    const AzimuthTexts t = UpdateAzimuth("0", "0", "1000000", "-0.174532925199");
    EXPECT_EQ(t.Dms, "360-0-0");
    EXPECT_EQ(t.Degrees.substr(0, 9), "359.99999");
    EXPECT_EQ(t.FigureDegrees, 360);
}

TEST(UpdateAzimuth, InvalidInputs) {
    const AzimuthTexts invalid{"无效的输入", "无效的输入", "无效的输入", std::nullopt};
    // A equal to B gives a zero distance and no direction, so all three texts are invalid and
    // there is no figure.
    EXPECT_EQ(UpdateAzimuth("5", "5", "5", "5"), invalid);
    EXPECT_EQ(UpdateAzimuth("", "0", "1", "1"), invalid);
    EXPECT_EQ(UpdateAzimuth("0", "0", "1E300", "1E300"), invalid);  // the distance overflows
}

TEST(DmsToDegrees, TakesTheFieldsAsTyped) {
    // 56 + 53/60 + 45.6/3600 = 56.896.
    EXPECT_EQ(DmsToDegrees("56", "53", "45.6"), "56.896");
    // Minutes are not limited to 59: 30 + 90/60 = 31.5.
    EXPECT_EQ(DmsToDegrees("30", "90", "0"), "31.5");
    EXPECT_EQ(DmsToDegrees("90", "0", "0"), "90");
    // Each signed field is added as typed: -1 + (-30/60) = -1.5.
    EXPECT_EQ(DmsToDegrees("-1", "-30", "0"), "-1.5");
    EXPECT_EQ(DmsToDegrees("56", "", "45.6"), "无效的输入");
    EXPECT_EQ(DmsToDegrees("1.79E308", "1.79E308", "0"), "无效的输入");
}

TEST(DegreesToDmsText, TextsAndFailures) {
    EXPECT_EQ(DegreesToDmsText("56.896"), "56度53分45.6秒");
    EXPECT_EQ(DegreesToDmsText("1.5"), "1度30分0秒");
    // 0.99999° is 59′59.964″; the seconds round to 60 and carry to 1°0′0″.
    EXPECT_EQ(DegreesToDmsText("0.99999"), "1度0分0秒");
    EXPECT_EQ(DegreesToDmsText("abc"), "无效输入");
    EXPECT_EQ(DegreesToDmsText("1E306"), "无效输入");
}

struct BearingCase {
    const char *xa, *ya, *distance, *azimuth, *xb, *yb;
};

TEST(PointFromBearing, ThousandthsWithHalvesToEven) {
    // B = A + distance · (cos, sin) of the azimuth: 1000 + 50·cos 300° = 1025 and 2000 + 50·sin
    // 300° = 1956.699. A negative distance and 720° give (-10, 0).
    const BearingCase cases[] = {
        {"0", "0", "100", "45", "70.711", "70.711"}, {"0", "0", "100", "90", "0", "100"},
        {"0", "0", "100", "180", "-100", "0"},       {"0", "0", "0.0625", "0", "0.062", "0"},
        {"0", "0", "0.1875", "0", "0.188", "0"},     {"1000", "2000", "50", "300", "1025", "1956.699"},
        {"0", "0", "-10", "720", "-10", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointFromBearing(c.xa, c.ya, c.distance, c.azimuth), (BearingPointTexts{c.xb, c.yb}))
            << c.distance << " " << c.azimuth;
    }
    EXPECT_EQ(PointFromBearing("0", "0", "", "45"), (BearingPointTexts{"结果无效", "结果无效"}));
    EXPECT_EQ(PointFromBearing("1E306", "0", "1", "0"), (BearingPointTexts{"结果无效", "结果无效"}));
}

TEST(SpiralEndRadius, BothDirectionsAndTheInfiniteRadius) {
    // R大 = A²/(A²/R小 − Ls). With A² = 57600 and Ls = 384, R小 = 100 gives 57600/192 = 300. Going
    // the other way, R大 = 300 gives 100, and R大 = 0 (infinite) gives 57600/384 = 150.
    EXPECT_EQ(SpiralEndRadius("384", "240", "100", true), (SpiralRadiusAnswer{"R大半径为", "300", "计算完成"}));
    EXPECT_EQ(SpiralEndRadius("384", "240", "300", false), (SpiralRadiusAnswer{"R小半径为", "100", "计算完成"}));
    EXPECT_EQ(SpiralEndRadius("384", "240", "0", false), (SpiralRadiusAnswer{"R小半径为", "150", "计算完成"}));
    // 57600/100 − 576 = 0: the divisor vanishes, and the result is shown as an infinite radius.
    EXPECT_EQ(SpiralEndRadius("576", "240", "100", true),
              (SpiralRadiusAnswer{"R大半径为", "等于0，表示半径无穷大", "计算完成"}));
    // A spiral longer than the complete one from R小: R大 comes out negative, shown as it is.
    EXPECT_EQ(SpiralEndRadius("600", "240", "100", true).Value, "-2400");
}

TEST(SpiralEndRadius, RefusalsAndFailures) {
    const SpiralRadiusAnswer zeroSmall = SpiralEndRadius("384", "240", "0", true);
    // A zero R小 going toward R大 is refused with a message only, and no label or value.
    EXPECT_EQ(zeroSmall, (SpiralRadiusAnswer{std::nullopt, std::nullopt, "R小半径不可以为0"}));
    EXPECT_EQ(SpiralEndRadius("0", "240", "100", true).Message, "Ls或者A数据不可为0");
    EXPECT_EQ(SpiralEndRadius("384", "0", "100", false).Message, "Ls或者A数据不可为0");
    // "24O" ends in letter O, so the conversion throws.
    EXPECT_THROW((void)SpiralEndRadius("384", "24O", "100", true), ConversionError);
    // R大 = -A²/Ls makes A²/R大 + Ls zero.
    EXPECT_THROW((void)SpiralEndRadius("576", "240", "-100", false), ArithmeticError);
}

TEST(TriangleAngles, LawOfCosines) {
    // 210-280-350 is 3-4-5 scaled by 70, so C is exactly 90.
    const auto right = TriangleAngles("210", "280", "350");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->A.substr(0, 14), "36.86989764584");
    EXPECT_EQ(right->B.substr(0, 14), "53.13010235415");
    EXPECT_EQ(right->C, "90");
    const auto equilateral = TriangleAngles("3", "3", "3");
    ASSERT_TRUE(equilateral);
    EXPECT_EQ(*equilateral, (TriangleAngleTexts{"60", "60", "60"}));
    for (const auto& sides :
         {std::array<const char*, 3>{"1", "2", "3"}, {"0", "4", "4"}, {"1", "1", "5"}, {"-3", "-4", "-5"}}) {
        EXPECT_FALSE(TriangleAngles(sides[0], sides[1], sides[2])) << sides[0] << sides[1] << sides[2];
    }
    EXPECT_THROW((void)TriangleAngles("3", "", "3"), ConversionError);
}

TEST(ThirdSide, LawOfCosines) {
    // c² = a² + b² − 2ab·cos C: for 300, 400 and 90° this gives 500. An angle of 0° gives |a − b|
    // and 180° gives a + b.
    EXPECT_EQ(ThirdSide("300", "400", "90"), (ThirdSideAnswer{"500", "计算完成"}));
    EXPECT_EQ(ThirdSide("7", "7", "0"), (ThirdSideAnswer{"0", "计算完成"}));
    EXPECT_EQ(ThirdSide("3", "4", "180"), (ThirdSideAnswer{"7", "计算完成"}));
    // A third side near zero still completes.
    EXPECT_EQ(ThirdSide("1", "1", "-0.000001").Message, "计算完成");
    EXPECT_EQ(ThirdSide("1", "1.0000001", "0").Message, "计算完成");
    EXPECT_THROW((void)ThirdSide("x", "1", "1"), ConversionError);
}

}  // namespace
}  // namespace ferolin
