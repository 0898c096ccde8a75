#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alignment/plan_drawing.h"
#include "core/alignment/point.h"
#include "core/errors.h"

namespace ferolin {
namespace {

// An element running on from where `before` ends (the point integration gives the joint).
Element after(const Element& before, double length, double startRadius, double endRadius, const char* side) {
    const StationPoint end = before.EndChainage == before.StartChainage
                                 ? StationPoint{before.StartX, before.StartY, before.EndChainage, before.StartAzimuth}
                                 : PointOnElement(before, before.EndChainage);
    return {"",          before.EndChainage, before.EndChainage + length, end.X, end.Y, end.Azimuth, side,
            startRadius, endRadius};
}

ElementList chain(Element first, const std::vector<std::tuple<double, double, double, const char*>>& rest) {
    ElementList elements{first};
    for (const auto& [length, r0, r1, side] : rest) elements.push_back(after(elements.back(), length, r0, r1, side));
    return elements;
}

// The distance of (x, y) from the segment a-b.
double fromSegment(PlanPoint a, PlanPoint b, double x, double y) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

// Spirals drawn as chords: between its vertices, the curve (sampled by the point integration, not by the
// evaluator that placed the vertices) never strays more than the tolerance from the chord, and the
// chords are not needlessly short. A tight spiral (down to 25 m) needs far shorter chords than a gentle
// one, so a fixed step fails one or the other.
TEST(PlanDrawing, SpiralChordsStayWithinTheTolerance) {
    const Element start{"", 0, 50, 3000, 5000, 350, "无", 0, 0};
    const ElementList elements = chain(start, {{120, 0, 800, "右"}, {60, 0, 25, "左"}, {80, 900, 150, "左"}});
    for (const double tolerance : {0.001, 0.0001, 0.05}) {
        PlanOptions options;
        options.chordTolerance = tolerance;
        const PlanDrawing plan = DrawPlan(elements, options);
        ASSERT_EQ(plan.polylines.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            const Element& e = elements[k + 1];
            const PlanPolyline& p = plan.polylines[k];
            EXPECT_EQ(p.layer, kPlanSpiralLayer);
            const std::size_t chords = p.vertices.size() - 1;
            double worst = 0;
            for (std::size_t j = 0; j < chords; ++j) {
                for (int m = 1; m < 16; ++m) {
                    const double chainage = e.StartChainage + (e.EndChainage - e.StartChainage) *
                                                                  (static_cast<double>(j) + m / 16.0) /
                                                                  static_cast<double>(chords);
                    const StationPoint q = PointOnElement(e, chainage);
                    worst = std::max(worst, fromSegment(p.vertices[j], p.vertices[j + 1], q.Y, q.X));
                }
            }
            EXPECT_LE(worst, tolerance) << "spiral " << k << " tolerance " << tolerance;
            // Not wastefully fine either: the worst chord uses a good part of what is allowed.
            if (chords > 2) {
                EXPECT_GT(worst, 0.3 * tolerance) << "spiral " << k << " tolerance " << tolerance;
            }
        }
    }
}

// Arcs are true arcs around the centre on the side they turn to, in pieces of at most 180 degrees that
// join end to end; a nearly straight arc falls back to chords.
TEST(PlanDrawing, ArcsTurnToTheirSideAndLongOnesComeInPieces) {
    struct Case {
        const char* side;
        double radius;
        double length;
        std::size_t pieces;
    };
    for (const Case& c : {Case{"右", 300, 100, 1}, Case{"左", 200, 100, 1}, Case{"左", 50, 300, 2},
                          Case{"右", 40, 251, 2}, Case{"右", -300, 100, 1}}) {
        const ElementList elements{{"", 0, c.length, 3000, 5000, 355, c.side, c.radius, c.radius}};
        const PlanDrawing plan = DrawPlan(elements, {});
        ASSERT_EQ(plan.arcs.size(), c.pieces) << c.side << c.length;
        // A negative radius turns the other way, as the point computation has it.
        const bool left = (std::string(c.side) == "左") != (c.radius < 0);
        for (std::size_t k = 0; k < plan.arcs.size(); ++k) {
            const PlanArc& a = plan.arcs[k];
            EXPECT_EQ(a.radius, std::abs(c.radius));
            EXPECT_LE(a.endDegrees - a.startDegrees, 180 + 1e-9);
            // Each piece's ends lie on the line at the chainages that split the arc evenly (to the point
            // integration's own few micrometres).
            const double s0 = c.length * static_cast<double>(k) / static_cast<double>(c.pieces);
            const double s1 = c.length * static_cast<double>(k + 1) / static_cast<double>(c.pieces);
            const StationPoint from = PointOnElement(elements[0], left ? s0 : s1);
            const StationPoint to = PointOnElement(elements[0], left ? s1 : s0);
            const double r = a.radius, d = std::numbers::pi / 180;
            EXPECT_NEAR(a.centre.x + r * std::cos(a.startDegrees * d), from.Y, 1e-5);
            EXPECT_NEAR(a.centre.y + r * std::sin(a.startDegrees * d), from.X, 1e-5);
            EXPECT_NEAR(a.centre.x + r * std::cos(a.endDegrees * d), to.Y, 1e-5);
            EXPECT_NEAR(a.centre.y + r * std::sin(a.endDegrees * d), to.X, 1e-5);
        }
    }
    const PlanDrawing flat = DrawPlan({{"", 0, 2000, 3000, 5000, 10, "右", 5e7, 5e7}}, {});
    EXPECT_TRUE(flat.arcs.empty());
    ASSERT_EQ(flat.polylines.size(), 1u);
    EXPECT_EQ(flat.polylines[0].layer, kPlanArcLayer);
}

// Main points where the kind of element changes, and a QZ in the middle of each run of curves; an
// element without length is passed over, and a curve that opens the line has no ZH or ZY.
TEST(PlanDrawing, MainPointsFollowTheKindsOfElements) {
    const Element straight{"", 0, 100, 3000, 5000, 30, "无", 0, 0};
    const ElementList basic = chain(straight, {{60, 0, 500, "右"},
                                               {100, 500, 500, "右"},
                                               {0, 500, 500, "右"},
                                               {60, 500, 0, "右"},
                                               {50, 0, 0, "无"},
                                               {80, 300, 300, "左"},
                                               {40, 0, 0, "无"}});
    struct Expected {
        const char* name;
        double chainage;
    };
    const std::vector<Expected> expected{{"ZH", 100}, {"HY", 160}, {"QZ", 210}, {"YH", 260},
                                         {"HZ", 320}, {"ZY", 370}, {"QZ", 410}, {"YZ", 450}};
    const auto points = PlanMainPoints(basic);
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].name, expected[i].name) << i;
        EXPECT_DOUBLE_EQ(points[i].chainage, expected[i].chainage) << i;
    }
    const Element arc{"", 1000, 1100, 3000, 5000, 30, "左", 400, 400};
    const auto opening = PlanMainPoints(chain(arc, {{50, 400, 0, "左"}}));
    ASSERT_EQ(opening.size(), 2u);
    EXPECT_EQ(opening[0].name, "QZ");
    EXPECT_DOUBLE_EQ(opening[0].chainage, 1075);
    EXPECT_EQ(opening[1].name, "YH");
}

// Ticks at the multiples of the interval only where an element holds the chainage: a gap in the line
// gets none, and a note says so.
TEST(PlanDrawing, TicksSkipAGapAndSayWhy) {
    const ElementList gap{{"", 0, 100, 3000, 5000, 0, "无", 0, 0}, {"", 150, 200, 3150, 5000, 0, "无", 0, 0}};
    const PlanDrawing plan = DrawPlan(gap, {});
    const auto ticks = std::count_if(plan.lines.begin(), plan.lines.end(),
                                     [](const PlanLine& l) { return l.layer == kPlanTickLayer; });
    EXPECT_EQ(ticks, 9);  // 0 to 100 and 160 to 200; 120 and 140 fall in the gap
    ASSERT_EQ(plan.notes.size(), 1u);
    EXPECT_NE(plan.notes[0].find("2个桩号"), std::string::npos) << plan.notes[0];
}

TEST(PlanDrawing, RefusesWhatCannotBeDrawn) {
    const ElementList line{{"", 0, 100, 3000, 5000, 0, "无", 0, 0}};
    EXPECT_THROW((void)DrawPlan({}, {}), Error);
    for (const auto change : std::vector<void (*)(PlanOptions&)>{
             [](PlanOptions& o) { o.tickInterval = 0; }, [](PlanOptions& o) { o.tickInterval = NAN; },
             [](PlanOptions& o) { o.labelInterval = -100; }, [](PlanOptions& o) { o.chordTolerance = 0; },
             [](PlanOptions& o) { o.chordTolerance = INFINITY; }, [](PlanOptions& o) { o.textHeight = NAN; },
             [](PlanOptions& o) {
                 o.stakes = StakeSettings{INFINITY, 0, 90};
             }}) {
        PlanOptions options;
        change(options);
        EXPECT_THROW((void)DrawPlan(line, options), Error);
    }
    // Millions of ticks over a long line are refused before any is drawn.
    PlanOptions tiny;
    tiny.tickInterval = 0.01;
    EXPECT_THROW((void)DrawPlan({{"", 0, 1e5, 3000, 5000, 0, "无", 0, 0}}, tiny), Error);
}

// The marks stay in proportion to what they mark: one 10,000 km straight does not become half a million
// ticks at the default spacing, but is drawn at a spacing that suits it.
TEST(PlanDrawing, TicksAndLabelsAreBoundedByTheElementsTheyMark) {
    const ElementList straight{{"", 0, 1e7, 3000, 5000, 0, "无", 0, 0}};
    try {
        (void)DrawPlan(straight, {});
        ADD_FAILURE() << "drawn";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("桩号刻度间距太小"), std::string::npos) << e.what();
    }
    PlanOptions wide;
    wide.tickInterval = 1000;
    wide.labelInterval = 10000;
    const PlanDrawing plan = DrawPlan(straight, wide);
    const auto ticks = std::count_if(plan.lines.begin(), plan.lines.end(),
                                     [](const PlanLine& l) { return l.layer == kPlanTickLayer; });
    EXPECT_EQ(ticks, 10001);
    // A long alignment of many elements keeps its default spacing: 2,000 straights of 1 km (100,000 ticks).
    ElementList many;
    for (int i = 0; i < 2000; ++i)
        many.push_back({"", i * 1000.0, (i + 1) * 1000.0, 3000 + i * 1000.0, 5000, 0, "无", 0, 0});
    EXPECT_NO_THROW((void)DrawPlan(many, {}));
}

}  // namespace
}  // namespace ferolin
