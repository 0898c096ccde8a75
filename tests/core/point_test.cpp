/*
 * Checks how a point and its azimuth are found on the alignment at three levels. PointAtChainage
 * looks up which element of the example table holds a chainage. PointOnElement works on one
 * element, and IntegrateElement takes raw radii, lengths and an azimuth. Expected coordinates come
 * from the example alignment, and each element's end is compared with the next element's stored
 * start. A chainage beyond the line gives no value and one report message, while a zero-length
 * element or a non-finite or absurd input throws ArithmeticError.
 */
#include "core/alignment/point.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/errors.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

using test::RecordingReport;

// Reference values for one chainage: coordinates in metres and azimuth in degrees.
struct Expected {
    double chainage;
    double x, y, azimuth;
};

// Coordinates are held to 0.05 mm and azimuths to 0.5e-7 degrees; 357.14 is the last chainage the
// table covers, as 357.15 is refused below.
TEST(PointAtChainage, ReproducesTheExampleAlignment) {
    const TextTable table = ExampleElementTable();
    const Expected cases[] = {
        {0, 404424.4260, 597987.4900, 59.0296110},      {50, 404450.1558, 598030.3617, 59.0296110},
        {81.018, 404466.1170, 598056.9570, 59.0296110}, {120, 404485.5304, 598090.7545, 62.3213086},
        {200, 404511.6775, 598166.0300, 79.6448068},    {300, 404521.5069, 598265.4952, 81.8183793},
        {357.14, 404535.2819, 598320.8271, 69.0281119},
    };
    RecordingReport report;
    for (const auto& c : cases) {
        const auto p = PointAtChainage(table, c.chainage, report);
        ASSERT_TRUE(p.has_value()) << c.chainage;
        EXPECT_NEAR(p->X, c.x, 0.00005) << c.chainage;
        EXPECT_NEAR(p->Y, c.y, 0.00005) << c.chainage;
        EXPECT_NEAR(p->Azimuth, c.azimuth, 0.5e-7) << c.chainage;
        // The returned chainage is the one asked for, exactly.
        EXPECT_EQ(p->Chainage, c.chainage);
    }
    EXPECT_TRUE(report.messages.empty());
}

TEST(PointAtChainage, EachElementEndsWhereTheNextStarts) {
    const TextTable table = ExampleElementTable();
    const ElementList elements = ReadElements(table);
    // Joints agree within 2 mm and 0.0002 degrees, since each element is integrated on its own
    // from its stored start.
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
        const StationPoint end = PointOnElement(elements[i], elements[i].EndChainage);
        EXPECT_NEAR(end.X, elements[i + 1].StartX, 0.002) << i;
        EXPECT_NEAR(end.Y, elements[i + 1].StartY, 0.002) << i;
        EXPECT_NEAR(end.Azimuth, elements[i + 1].StartAzimuth, 0.0002) << i;
    }
}

TEST(PointAtChainage, StartOfAnElementIsItsStartPoint) {
    const TextTable table = ExampleElementTable();
    RecordingReport report;
    const auto p = PointAtChainage(table, 131.884, report);
    ASSERT_TRUE(p);
    // At an element's start chainage the stored start values come back bit for bit, hence
    // EXPECT_EQ rather than EXPECT_NEAR.
    EXPECT_EQ(p->X, 404490.846);
    EXPECT_EQ(p->Y, 598101.382);
    EXPECT_EQ(p->Azimuth, 64.634194);
}

TEST(PointAtChainage, OutsideEveryElementReportsAndGivesNoPoint) {
    const TextTable table = ExampleElementTable();
    RecordingReport report;
    EXPECT_FALSE(PointAtChainage(table, 357.15, report).has_value());
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "所求里程超出曲线起止里程范围");
}

TEST(PointAtChainage, LeftTurnLowersTheAzimuth) {
    const ElementList elements = ReadElements(ExampleElementTable());
    const Element& row5 = elements[4];
    double previous = row5.StartAzimuth;
    // Over row 5, every 10 m from 270 to 350, the azimuth falls strictly.
    for (double c = 270; c <= 357.14; c += 10) {
        const double azimuth = PointOnElement(row5, c).Azimuth;
        EXPECT_LT(azimuth, previous) << c;
        previous = azimuth;
    }
    Element right = row5;
    right.TurnSide = "左 ";  // anything but exactly 左 turns right
    EXPECT_GT(PointOnElement(right, 357.14).Azimuth, row5.StartAzimuth);
}

Element arc(double startAzimuth, double radius, double length, const char* side) {
    Element e;
    e.StartChainage = 1000;
    e.EndChainage = 1000 + length;
    e.StartAzimuth = startAzimuth;
    e.TurnSide = side;
    e.StartRadius = radius;
    e.EndRadius = radius;
    return e;
}

TEST(PointOnElement, AzimuthIsFoldedFullyInto0To360) {
    // A radius-100 arc turns 3 degrees in 100·3π/180 ≈ 5.236 m, so 359 + 3 folds to 2 and 1 − 3
    // folds to 358.
    const double threeDegrees = 100 * 3 * std::numbers::pi / 180;
    EXPECT_NEAR(PointOnElement(arc(359, 100, threeDegrees, "右"), 1000 + threeDegrees).Azimuth, 2, 1e-9);
    EXPECT_NEAR(PointOnElement(arc(1, 100, threeDegrees, "左"), 1000 + threeDegrees).Azimuth, 358, 1e-9);
    EXPECT_EQ(PointOnElement(arc(360, 0, 10, "无"), 1005).Azimuth, 360);  // 360 stays 360
    // Values beyond one turn are folded as often as it takes; 720 folds to 360 as 360 stays 360.
    EXPECT_NEAR(PointOnElement(arc(700, 0, 10, "无"), 1005).Azimuth, 340, 1e-9);
    EXPECT_EQ(PointOnElement(arc(720, 0, 10, "无"), 1005).Azimuth, 360);
    // With both radii at 1e45 the element is as good as straight, so only folding acts: 142879
    // whole turns are removed to leave 26.5, and −725 + 3·360 = 355.
    EXPECT_NEAR(IntegrateElement(1e45, 1e45, 10, 5, 142879 * 360.0 + 26.5).Azimuth, 26.5, 1e-6);
    EXPECT_NEAR(IntegrateElement(1e45, 1e45, 10, 5, -725).Azimuth, 355, 1e-9);
    // A negative whole turn folds to 0, while a positive one (720 above) folds to 360.
    EXPECT_EQ(IntegrateElement(1e45, 1e45, 10, 5, -360).Azimuth, 0);
}

TEST(PointOnElement, ArcMatchesTheClosedForm) {
    // A right-turning arc of radius 50 starting north at the origin, a quarter circle long.
    const double quarter = 50 * std::numbers::pi / 2;
    // Positions come from integration and get 0.1 mm; the azimuth, 0 + 90 for a right-turning
    // quarter circle, is held to 1e-9.
    const Element e = arc(0, 50, quarter, "右");
    const StationPoint p = PointOnElement(e, 1000 + quarter);
    EXPECT_NEAR(p.X, 50, 1e-4);
    EXPECT_NEAR(p.Y, 50, 1e-4);
    EXPECT_NEAR(p.Azimuth, 90, 1e-9);
}

TEST(PointOnElement, ZeroLengthElementIsAnArithmeticError) {
    TextTable table = ExampleElementTable();
    table.setCell(3, 2, "131.884");  // row 3 from 131.884 to 131.884
    table.setCell(4, 1, "131.884");
    RecordingReport report;
    EXPECT_NO_THROW((void)PointAtChainage(table, 131.884, report));  // row 4 wins the boundary
    // With row 4 starting at 131.885, only the zero-length row 3 holds 131.884, and evaluating it
    // throws.
    table.setCell(4, 1, "131.885");
    EXPECT_THROW((void)PointAtChainage(table, 131.884, report), ArithmeticError);
}

TEST(IntegrateElement, NonFiniteOrAbsurdInputsFailInsteadOfLooping) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Spirals (a curvature that changes) and a straight.
    EXPECT_THROW((void)IntegrateElement(1e45, 260, 50.866, 1e300, 59), ArithmeticError);
    EXPECT_THROW((void)IntegrateElement(1e45, 260, 50.866, nan, 59), ArithmeticError);
    EXPECT_THROW((void)IntegrateElement(1e45, 260, 50.866, inf, 59), ArithmeticError);
    EXPECT_THROW((void)IntegrateElement(1e45, 260, 1e-300, 10, 59), ArithmeticError);
    EXPECT_THROW((void)IntegrateElement(1e45, 1e45, 100, 1e300, 59), ArithmeticError);
    EXPECT_THROW((void)IntegrateElement(260, 260, 100, 10, nan), ArithmeticError);
    EXPECT_THROW((void)IntegrateElement(0, 260, 100, 10, 0), ArithmeticError);

    // The example's second element serves as a spiral; a chainage of 1e300 or NaN fails through
    // PointOnElement as well.
    Element spiral = ReadElements(ExampleElementTable())[1];
    EXPECT_THROW((void)PointOnElement(spiral, 1e300), ArithmeticError);
    EXPECT_THROW((void)PointOnElement(spiral, nan), ArithmeticError);
}

TEST(IntegrateElement, PointNearTheStartIsAcceptedAfterOnePass) {
    // A 1 µm step is accepted after one pass and lands on the straight step along azimuth 30
    // within 1e-9 m, dX taking the cosine and dY the sine.
    const ElementIntegral r = IntegrateElement(260, 260, 100, 0.000001, 30);
    EXPECT_NEAR(r.dX, 0.000001 * std::cos(30 * std::numbers::pi / 180), 1e-9);
    EXPECT_NEAR(r.dY, 0.000001 * std::sin(30 * std::numbers::pi / 180), 1e-9);
}

}  // namespace
}  // namespace ferolin
