// Feet that fall just beyond an element's end: the strip between one element's end and the next one's
// start, where a table typed to the millimetre leaves its joints open or overlapping.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/plan_drawing.h"
#include "core/alignment/point.h"
#include "core/fast/compiled_inverse.h"
#include "core/inverse/inverse_method.h"
#include "core/inverse/projection.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "core/tunnel/example_section.h"
#include "core/tunnel/over_under_break.h"
#include "core/tunnel/scan_report.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

using test::RecordingReport;

constexpr double kRad = std::numbers::pi / 180;

// A straight of 100 m and then a right-hand arc of R 600, the arc's typed start `shift` metres along
// the straight's tangent from where the straight ends (positive: a gap, negative: an overlap). Both
// start chainages follow on without a step, as a table typed to the millimetre has them. Coordinates
// of the size of a real grid, so that rounding plays its part.
struct Joint {
    double shift;
    ElementList elements;
    double endX, endY;  // where the straight ends
    double tx, ty;      // its tangent

    explicit Joint(double s) : shift(s) {
        const double azimuth = 33.3;
        tx = std::cos(azimuth * kRad);
        ty = std::sin(azimuth * kRad);
        const double x0 = 404400.123, y0 = 598100.456;
        endX = x0 + 100 * tx;
        endY = y0 + 100 * ty;
        elements = {Element{"", 0, 100, x0, y0, azimuth, "无", 0, 0},
                    Element{"", 100, 200, endX + shift * tx, endY + shift * ty, azimuth, "右", 600, 600}};
    }
};

struct Method {
    const char* name;
    const InverseMethod& method;
};

// Points every 0.05 mm along the tangent from 3 mm before the joint to 3 mm after it: every one has a
// foot, its centre point lies within the tolerance of it, and the chainages never run backwards. Inside
// the strip the point is taken at an end and says so; well away from it nothing is clamped.
TEST(EndClamp, PointsAlongTheTangentAcrossAGapOrAnOverlapAllHaveAFoot) {
    const SearchInverse search;
    const CompiledInverse compiled;
    for (const Method m : {Method{"search", search}, Method{"compiled", compiled}}) {
        for (const double shift : {0.001, -0.001}) {
            const Joint joint(shift);
            RecordingReport report;
            double previous = -1;
            int clamped = 0;
            for (int i = -60; i <= 60; ++i) {
                const double s = i * 0.00005;
                const double x = joint.endX + s * joint.tx;
                const double y = joint.endY + s * joint.ty;
                const std::string where =
                    std::string(m.name) + " shift " + std::to_string(shift) + " at " + std::to_string(s * 1000) + " mm";
                const InverseResult r = m.method.Inverse(joint.elements, x, y, report);
                ASSERT_TRUE(r.Found) << where;
                EXPECT_GE(r.Chainage, previous) << where;
                previous = r.Chainage;
                // Nowhere farther from its centre point than the strip is wide, and the chainage within a
                // millimetre of where the point lies along the line (before the joint: on the straight;
                // after it: on the arc, one shift further on).
                EXPECT_LE(std::hypot(r.CentreX - x, r.CentreY - y), kEndClampTolerance) << where;
                EXPECT_LT(r.Offset, 0.001) << where;
                const double before = 100 + s;
                const double after = 100 + s - shift;
                EXPECT_GE(r.Chainage, std::fmin(before, after) - 0.001) << where;
                EXPECT_LE(r.Chainage, std::fmax(std::fmax(before, after), 100.0) + 0.001) << where;
                if (r.Clamped) {
                    ++clamped;
                    EXPECT_EQ(r.Chainage, 100) << where;
                }
                if (std::fabs(s) > 0.0025) {
                    EXPECT_FALSE(r.Clamped) << where;
                }
            }
            // The middle of a gap lies more than 0.7 mm from both ends along the line, off both normals.
            if (shift > 0) {
                EXPECT_GT(clamped, 0) << m.name;
            }
            EXPECT_TRUE(report.messages.empty()) << m.name;
        }
    }
}

// A point off the line in the strip of a gap: taken at the nearer end, with the offset across the line
// (not the distance to the end point) and its side.
TEST(EndClamp, OffsetIsMeasuredAcrossTheLine) {
    const Joint joint(0.0015);
    const SearchInverse search;
    const CompiledInverse compiled;
    for (const Method m : {Method{"search", search}, Method{"compiled", compiled}}) {
        for (const double offset : {-7.25, 3.0}) {
            // 0.3 mm beyond the straight's end: the arc's start lies 1.2 mm ahead, too far for its normal.
            const double x = joint.endX + 0.0003 * joint.tx - offset * joint.ty;
            const double y = joint.endY + 0.0003 * joint.ty + offset * joint.tx;
            RecordingReport report;
            const InverseResult r = m.method.Inverse(joint.elements, x, y, report);
            ASSERT_TRUE(r.Found) << m.name << " " << offset;
            EXPECT_TRUE(r.Clamped) << m.name << " " << offset;
            EXPECT_EQ(r.Chainage, 100) << m.name << " " << offset;
            EXPECT_NEAR(r.Offset, std::fabs(offset), 1e-6) << m.name << " " << offset;
            EXPECT_EQ(r.Side, offset < 0 ? Side::Left : Side::Right) << m.name << " " << offset;
        }
    }
}

// Beyond the strip nothing changes: 3 mm past the last element's end, or 3 mm behind the first one's
// start, on the line, has no foot; 1.5 mm has one, at that end.
TEST(EndClamp, TheAlignmentsOwnEndsClampWithinTheToleranceOnly) {
    const Joint joint(0);
    const SearchInverse search;
    const CompiledInverse compiled;
    const Element& first = joint.elements.front();
    RecordingReport report;
    const StationPoint end = PointOnElement(joint.elements.back(), 200);
    const double ex = std::cos(end.Azimuth * kRad), ey = std::sin(end.Azimuth * kRad);
    for (const Method m : {Method{"search", search}, Method{"compiled", compiled}}) {
        for (const double beyond : {0.0015, 0.003}) {
            const InverseResult behind = m.method.Inverse(joint.elements, first.StartX - beyond * joint.tx,
                                                          first.StartY - beyond * joint.ty, report);
            const InverseResult past =
                m.method.Inverse(joint.elements, end.X + beyond * ex, end.Y + beyond * ey, report);
            const bool within = beyond < kEndClampTolerance;
            EXPECT_EQ(behind.Found, within) << m.name << " " << beyond;
            EXPECT_EQ(past.Found, within) << m.name << " " << beyond;
            if (within) {
                EXPECT_TRUE(behind.Clamped && past.Clamped) << m.name;
                EXPECT_EQ(behind.Chainage, 0) << m.name;
                EXPECT_EQ(past.Chainage, 200) << m.name;
            }
        }
    }
}

// Every vertex of the example's plan (the straights' ends, the arcs' ends, the spirals' chord points)
// lies on the line: both methods find it there, within a millimetre of its centre point.
TEST(EndClamp, EveryVertexOfTheExamplePlanInvertsOntoTheLine) {
    const ElementList elements = ReadElements(ExampleElementTable());
    const PlanDrawing plan = DrawPlan(elements, PlanOptions{});
    std::vector<PlanPoint> vertices;
    for (const PlanLine& l : plan.lines) {
        if (l.layer != kPlanStraightLayer) continue;
        vertices.push_back(l.start);
        vertices.push_back(l.end);
    }
    for (const PlanArc& a : plan.arcs) {
        for (const double degrees : {a.startDegrees, a.endDegrees}) {
            vertices.push_back(
                {a.centre.x + a.radius * std::cos(degrees * kRad), a.centre.y + a.radius * std::sin(degrees * kRad)});
        }
    }
    for (const PlanPolyline& p : plan.polylines) {
        if (p.layer == kPlanSpiralLayer) vertices.insert(vertices.end(), p.vertices.begin(), p.vertices.end());
    }
    ASSERT_GT(vertices.size(), 20u);
    const SearchInverse search;
    const CompiledInverse compiled;
    RecordingReport report;
    for (const Method m : {Method{"search", search}, Method{"compiled", compiled}}) {
        for (const PlanPoint& v : vertices) {
            // Drawing x is the easting (Y), drawing y the northing (X).
            const InverseResult r = m.method.Inverse(elements, v.y, v.x, report);
            ASSERT_TRUE(r.Found) << m.name << " " << v.y << " " << v.x;
            EXPECT_LE(std::hypot(r.CentreX - v.y, r.CentreY - v.x), 0.001) << m.name << " " << v.y << " " << v.x;
        }
    }
    EXPECT_TRUE(report.messages.empty());
}

// Scanner points in the example's strip between the arc's end and the next spiral's typed start (1.46 mm
// along the tangent, `ferolin-calc check`): 0.2 mm past the arc's end, across the tunnel. The one-click
// chain gives each a break by both methods, and the scan report puts every one in its section.
TEST(EndClamp, ScannerPointsInAJointsStripReachTheChainAndTheScanReport) {
    TextTable routeTable = ExampleElementTable();
    const ElementList route = ReadElements(routeTable);
    const Profile profile(ExampleProfileTable());
    const Element& arc = route[2];
    const StationPoint end = PointOnElement(arc, arc.EndChainage);
    const double a = end.Azimuth * kRad;
    const double elevation = *profile.TryElevationAt(arc.EndChainage);
    std::vector<ScanPointInput> points;
    for (const double across : {-4.5, -2.0, 0.5, 3.0, 4.6}) {
        for (const double height : {1.0, 4.0, 7.5}) {
            const double x = end.X + 0.0002 * std::cos(a) - across * std::sin(a);
            const double y = end.Y + 0.0002 * std::sin(a) + across * std::cos(a);
            points.push_back({"P" + std::to_string(points.size() + 1), static_cast<int>(points.size() + 1), x, y,
                              elevation + height});
        }
    }
    const SearchInverse search;
    const CompiledInverse compiled;
    for (const Method m : {Method{"search", search}, Method{"compiled", compiled}}) {
        for (const ScanPointInput& p : points) {
            RecordingReport report;
            const OverUnderBreakRun run = OverUnderBreak(NumberToText(p.x), NumberToText(p.y), NumberToText(p.z),
                                                         routeTable, ExampleSectionTable(), profile, report, m.method);
            EXPECT_NE(run.Break, kPointOutsideAlignment) << m.name << " " << p.name;
            EXPECT_NEAR(TextToNumber(run.Chainage), arc.EndChainage, 0.001) << m.name << " " << p.name;
            ASSERT_TRUE(run.Inverse) << m.name << " " << p.name;
        }
    }
    const ScanReport report =
        ComputeScanReport(points, route, ReadElements(ExampleSectionTable()), profile, ScanOptions{});
    EXPECT_EQ(report.outsideRoute, 0u);
    std::size_t placed = 0;
    for (const ScanSection& section : report.sections) placed += section.count;
    EXPECT_EQ(placed, points.size());
}

}  // namespace
}  // namespace ferolin
