#include "core/inverse/projection.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/inverse/plane.h"
#include "support/beside.h"
#include "support/element_rows.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

using test::ElementRows;
using test::RecordingReport;

using test::Beside;
using test::kDeg;

TEST(AzimuthBetween, QuartersAndRange) {
    EXPECT_EQ(AzimuthBetween(0, 0, 1, 0), 0);
    EXPECT_NEAR(AzimuthBetween(0, 0, 0, 1), 90, 1e-12);
    EXPECT_NEAR(AzimuthBetween(0, 0, -1, 0), 180, 1e-12);
    EXPECT_NEAR(AzimuthBetween(0, 0, 0, -1), 270, 1e-12);
    EXPECT_NEAR(AzimuthBetween(10, 10, 11, 9), 315, 1e-12);
    // A vanishing westward component must not give 360.
    EXPECT_EQ(AzimuthBetween(0, 0, 1, -1e-300), 0);
    EXPECT_THROW((void)AzimuthBetween(5, 5, 5, 5), ArithmeticError);
    EXPECT_EQ(DistanceBetween(1, 2, 4, 6), 5);
}

TEST(ElementKind, ComparesTheRadiiOnly) {
    const TextTable table = ElementRows({
        {"", "0", "10", "0", "0", "0", "右", "0", "0"},
        {"", "10", "20", "0", "0", "0", "左", "500", "500"},
        {"", "20", "30", "0", "0", "0", "右", "0", "600"},
        {"", "30", "40", "0", "0", "0", "左", "600", "300"},
    });
    const ElementList elements = ReadElements(table);
    EXPECT_EQ(KindOf(elements, 1), ElementKind::Straight);
    EXPECT_EQ(KindOf(elements, 2), ElementKind::Arc);
    EXPECT_EQ(KindOf(elements, 3), ElementKind::Spiral);
    EXPECT_EQ(KindOf(elements, 4), ElementKind::Spiral);
    EXPECT_STREQ(ElementKindName(KindOf(elements, 2)), "圆");
}

// A straight from chainage 100 to 200, heading 30 degrees from (1000, 2000).
class StraightProjection : public ::testing::Test {
protected:
    ElementList elements = ReadElements(ElementRows({{"", "100", "200", "1000", "2000", "30", "无", "0", "0"}}));
    RecordingReport report;

    // The point `offset` to the right of the line's point `along` metres from its start (negative: behind).
    std::pair<double, double> At(double along, double offset) const {
        const StationPoint p{1000 + along * std::cos(30 * kDeg), 2000 + along * std::sin(30 * kDeg), 0, 30};
        return Beside(p, offset);
    }
};

TEST_F(StraightProjection, FootOppositeAChainage) {
    for (double offset : {-5.0, 5.0, 0.0}) {
        const auto [x, y] = At(20, offset);
        const ProjectionResult r = ProjectOntoLine(elements, 1, x, y, report);
        EXPECT_TRUE(r.Found) << offset;
        EXPECT_NEAR(r.Chainage, 120, 1e-9) << offset;
    }
}

TEST_F(StraightProjection, FootJustBehindTheStartIsMirrored) {
    const auto [x1, y1] = At(-0.0004, 5);
    const ProjectionResult r = ProjectOntoLine(elements, 1, x1, y1, report);
    EXPECT_TRUE(r.Found);
    EXPECT_NEAR(r.Chainage, 100.0004, 1e-9);
    for (double behind : {0.0006, 0.001, 1.0}) {
        const auto [x, y] = At(-behind, 5);
        EXPECT_FALSE(ProjectOntoLine(elements, 1, x, y, report).Found) << behind;
    }
}

TEST_F(StraightProjection, FootBeyondTheEndIsRejectedWithoutEvaluatingAPoint) {
    // The table ends at 200: evaluating the mirrored chainage would report it out of range.
    const auto [x, y] = At(100.5, 3);
    EXPECT_FALSE(ProjectOntoLine(elements, 1, x, y, report).Found);
    EXPECT_TRUE(report.messages.empty());
    const auto [xe, ye] = At(100, 3);
    const ProjectionResult atEnd = ProjectOntoLine(elements, 1, xe, ye, report);
    EXPECT_TRUE(atEnd.Found);
    EXPECT_NEAR(atEnd.Chainage, 200, 1e-9);
}

// A right-turning arc of radius 100 from (0, 0) heading north, chainage 0 to 100: centre (0, 100).
class ArcProjection : public ::testing::Test {
protected:
    ElementList elements = ReadElements(ElementRows({{"", "0", "100", "0", "0", "0", "右", "100", "100"}}));
    RecordingReport report;

    // The point `fromCentre` metres from the centre in the direction of the arc's point at `along`.
    static std::pair<double, double> Radial(double along, double fromCentre) {
        const double phi = along / 100;
        return {fromCentre * std::sin(phi), 100 - fromCentre * std::cos(phi)};
    }
};

TEST_F(ArcProjection, FootsInsideTheArc) {
    for (double along : {0.0, 0.3, 37.5, 99.9995}) {
        for (double fromCentre : {80.0, 100.0, 117.0}) {
            const auto [x, y] = Radial(along, fromCentre);
            const ProjectionResult r = ProjectOntoArc(elements, 1, x, y, report);
            EXPECT_TRUE(r.Found) << along << " " << fromCentre;
            EXPECT_NEAR(r.Chainage, along, 0.001) << along << " " << fromCentre;
        }
    }
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(ArcProjection, CentreProjectsToTheStart) {
    const ProjectionResult r = ProjectOntoArc(elements, 1, 0.0006, 100.0007, report);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(r.Chainage, 0);
}

TEST_F(ArcProjection, FootOutsideTheArcIsNotFound) {
    for (double along : {100.01, 120.0, 300.0, -0.01, -10.0}) {
        const auto [x, y] = Radial(along, 110);
        EXPECT_FALSE(ProjectOntoArc(elements, 1, x, y, report).Found) << along;
    }
    EXPECT_TRUE(report.messages.empty());
}

TEST(ArcWalk, EndsWhenItCannotProgress) {
    RecordingReport report;
    // A radius so large that the centre's distance overflows: the walk would chase a foot that is not a
    // number and never end.
    const ElementList huge = ReadElements(ElementRows({{"", "0", "100", "0", "0", "0", "右", "1E308", "1E308"}}));
    EXPECT_FALSE(ProjectOntoArc(huge, 1, 5, 1, report).Found);
    // Chords that are nothing against the length of the element left to walk.
    // (Built directly: reading such a row from a table is refused.)
    const ElementList endless = {Element{"", 0, 1E15, 0, 0, 0, "右", 100, 100}};
    EXPECT_FALSE(ProjectOntoArc(endless, 1, 50, 50, report).Found);
}

// Records the order of yields, evaluations and steps of a scan.
class SequenceReport : public Report {
public:
    void message(std::string_view) override { sequence += 'm'; }
    void yield() override { sequence += 'y'; }
    void step() override { sequence += 's'; }
    std::string sequence;
};

TEST(ScanForNearest, AddsStepsOneAtATimeAndEndsExactlyOnHi) {
    SequenceReport report;
    std::vector<double> evaluated;
    const auto distance = [&](double c) {
        report.sequence += 'e';
        evaluated.push_back(c);
        return std::fabs(c - 1003.6);
    };
    const ScanBest best = ScanForNearest(1000.25, 1010.75, 1, {1000.25, 1e9}, distance, report);
    const std::vector<double> expected = {1001.25, 1002.25, 1003.25, 1004.25, 1005.25, 1006.25,
                                          1007.25, 1008.25, 1009.25, 1010.25, 1010.75};
    EXPECT_EQ(evaluated, expected);
    EXPECT_EQ(best.Chainage, 1003.25);
    std::string cycle;
    for (std::size_t i = 0; i < expected.size(); ++i) cycle += "yes";
    EXPECT_EQ(report.sequence, cycle);

    evaluated.clear();
    (void)ScanForNearest(3, 3.5, 0.1, {3, 1e9}, distance, report);
    ASSERT_GE(evaluated.size(), 5u);
    EXPECT_EQ(evaluated.front(), 3 + 0.1);
    for (std::size_t i = 1; i + 1 < evaluated.size(); ++i) EXPECT_EQ(evaluated[i], evaluated[i - 1] + 0.1);
    EXPECT_EQ(evaluated.back(), 3.5);
}

TEST(ScanForNearest, EarliestOfEqualDistancesStaysAndASeedCanWin) {
    SilentReport report;
    const auto flat = [](double) { return 2.0; };
    EXPECT_EQ(ScanForNearest(0, 5, 1, {0, 3}, flat, report).Chainage, 1);
    EXPECT_EQ(ScanForNearest(0, 5, 1, {0, 2}, flat, report).Chainage, 0);
}

TEST(ScanForNearest, AStepLostToRoundingEndsTheStage) {
    SilentReport report;
    int evaluations = 0;
    const auto count = [&](double) {
        ++evaluations;
        return 1.0;
    };
    const ScanBest best = ScanForNearest(1e17, 1e17 + 1024, 0.001, {1e17, 5}, count, report);
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(best.Chainage, 1e17 + 1024);
}

// A full spiral out of a straight, right-turning, 0 to 100, radius 300 at its end, from (0, 0) north.
class SpiralProjection : public ::testing::Test {
protected:
    ElementList elements = ReadElements(ElementRows({{"", "0", "100", "0", "0", "0", "右", "0", "300"}}));
    RecordingReport report;
};

TEST_F(SpiralProjection, FootsInsideTheSpiral) {
    for (double chainage : {0.4, 40.0, 77.777, 99.6}) {
        for (double offset : {-12.0, 0.0, 6.5}) {
            const auto [x, y] = Beside(PointOnElement(elements[0], chainage), offset);
            const ProjectionResult r = ProjectOntoSpiral(elements, 1, x, y, report);
            EXPECT_TRUE(r.Found) << chainage << " " << offset;
            EXPECT_NEAR(r.Chainage, chainage, 0.001) << chainage << " " << offset;
        }
    }
    EXPECT_EQ(report.yields, report.steps);
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(SpiralProjection, BeyondTheEnd) {
    const StationPoint end = PointOnElement(elements[0], 100);
    // On the normal at the end point: found at the end.
    const auto [xn, yn] = Beside(end, -4);
    const ProjectionResult onNormal = ProjectOntoSpiral(elements, 1, xn, yn, report);
    EXPECT_TRUE(onNormal.Found);
    EXPECT_NEAR(onNormal.Chainage, 100, 0.001);
    // Ahead of the end along its tangent, off the normal there: no foot on this element.
    const auto [xb, yb] = Beside(
        {end.X + 3 * std::cos(end.Azimuth * kDeg), end.Y + 3 * std::sin(end.Azimuth * kDeg), 0, end.Azimuth}, -4);
    EXPECT_FALSE(ProjectOntoSpiral(elements, 1, xb, yb, report).Found);
    // Behind the start, off the normal there.
    EXPECT_FALSE(ProjectOntoSpiral(elements, 1, -3, 1, report).Found);
}

TEST(SpiralProjectionSteps, TenAndAHalfMetresScanElevenThenTwoFineStages) {
    // The scan of each stage is checked exactly by ScanForNearest; here the stages are chained: stage 1
    // evaluates 11 chainages (C0 + 1 to C0 + 10, then C1), stage 2 about 20 and stage 3 about 200.
    const ElementList elements = ReadElements(ElementRows({{"", "500", "510.5", "0", "0", "45", "左", "400", "200"}}));
    const StationPoint target = PointOnElement(elements[0], 505.25);
    RecordingReport report;
    const auto [x, y] = Beside(target, 2);
    const ProjectionResult r = ProjectOntoSpiral(elements, 1, x, y, report);
    EXPECT_TRUE(r.Found);
    EXPECT_NEAR(r.Chainage, 505.25, 0.001);
    EXPECT_GE(report.steps, 11 + 20 + 200);
    EXPECT_LE(report.steps, 11 + 21 + 201);
    EXPECT_EQ(report.yields, report.steps);
}

TEST(SpiralProjectionSteps, ElementEndingBeforeItsStartHasNoFoot) {
    const ElementList elements = ReadElements(ElementRows({{"", "100", "90", "0", "0", "0", "右", "0", "300"}}));
    RecordingReport report;
    EXPECT_FALSE(ProjectOntoSpiral(elements, 1, 1, 1, report).Found);
    EXPECT_EQ(report.steps, 0);
    EXPECT_TRUE(report.messages.empty());
}

}  // namespace
}  // namespace ferolin

namespace ferolin {
namespace {

TEST(SpiralProjectionSteps, ASpiralTooLongToScanIsRefusedBeforeAnyStep) {
    // A typing error (10131.884 for 131.884) must not set off a scan of ten thousand steps of ever dearer
    // points; the longest spiral still scanned is 10 km.
    // (Built directly: reading such a row from a table is refused.)
    const ElementList elements = {Element{"", 81.018, 10131.884, 0, 0, 59, "右", 0, 260}};
    test::RecordingReport report;
    try {
        (void)ProjectOntoSpiral(elements, 1, 10, 10, report);
        FAIL() << "scanned";
    } catch (const ArithmeticError& e) {
        EXPECT_STREQ(e.what(), "第1行的缓和曲线长10050.866米，超过10000米，无法反算里程；请检查起终点桩号");
    }
    EXPECT_EQ(report.steps, 0);
}

}  // namespace
}  // namespace ferolin
