#include "core/fast/compiled_alignment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/fast/compiled_inverse.h"
#include "core/fast/element_evaluator.h"
#include "core/inverse/inverse_chainage.h"
#include "core/profile/example_profile.h"
#include "core/tunnel/over_under_break.h"
#include "core/tunnel/example_section.h"
#include "support/agreement.h"
#include "support/element_rows.h"
#include "support/recording_report.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ElementRows;
using test::RecordingReport;

// Every element of the example alignment and the example section, every 0.37 m: the same point as the
// integration to within its own error (it stops when two passes agree within 1e-5 m), and the same
// azimuth to the last bit (both take it from the same formula).
TEST(ElementEvaluator, AgreesWithTheIntegrationOnTheExampleTables) {
    for (const TextTable& table : {ExampleElementTable(), ExampleSectionTable()}) {
        const ElementList elements = ReadElements(table);
        const CompiledAlignment compiled(elements);
        for (int i = 1; i <= static_cast<int>(elements.size()); ++i) {
            const Element& e = elements[static_cast<std::size_t>(i) - 1];
            for (double c = e.StartChainage; c <= e.EndChainage; c += 0.37) {
                const StationPoint spec = PointOnElement(e, c);
                const StationPoint fast = compiled.pointOnElement(i, c);
                EXPECT_NEAR(fast.X, spec.X, 2e-5) << e.Note << " " << c;
                EXPECT_NEAR(fast.Y, spec.Y, 2e-5) << e.Note << " " << c;
                EXPECT_EQ(fast.Azimuth, spec.Azimuth) << e.Note << " " << c;
                EXPECT_EQ(fast.Chainage, c);
            }
        }
    }
}

// Spirals up to 1,000 m, full and incomplete, both turns, against points integrated with 40 digits by an
// independent program (mpmath quadrature): within 1e-6 m and 1e-9 degree.
TEST(ElementEvaluator, ExactAgainstAHighPrecisionReference) {
    if (std::system("/usr/bin/python3 -c 'import mpmath' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3-mpmath is not installed (scripts/install-deps --tests): no exact reference";
    }
    const std::vector<Element> elements = {
        {"", 0, 1000, 3456789.123, 512345.678, 359.5, "右", 0, 200},               // 1,000 m full spiral, over north
        {"", 100, 400, 2500000, 400000, 12.25, "左", 0, 400},                      // 300 m full spiral, to the left
        {"", 259.14, 357.14, 404517.593, 598224.835, 86.5749444, "左", 800, 200},  // the 98 m incomplete one
        {"", 81.018, 131.884, 404466.117, 598056.957, 59.029611, "右", 0, 260},    // the 51 m one
        {"", 0, 750, 1e6, 1e6, 181, "右", 150, 3000},                              // 750 m incomplete, opening
        {"", 0, 600, 4e6, 5e5, 90, "左", 300, 300},                                // a long arc
    };
    test::TempFolder folder;
    const auto script = folder / "reference.py";
    test::WriteBytes(script,
                     "import sys\n"
                     "from mpmath import mp, mpf, quad, cos, sin, pi, linspace\n"
                     "mp.dps = 40\n"
                     "for line in sys.stdin:\n"
                     "    x0, y0, a0, k0, k1, L, s = [mpf(v) for v in line.split()]\n"
                     "    r = (k1 - k0) / L\n"
                     "    th = lambda u: a0 * pi / 180 + k0 * u + r * u * u / 2\n"
                     "    pts = linspace(0, s, 41) if s > 0 else [0, 0]\n"
                     "    x = x0 + quad(lambda u: cos(th(u)), pts)\n"
                     "    y = y0 + quad(lambda u: sin(th(u)), pts)\n"
                     "    print(mp.nstr(x, 25), mp.nstr(y, 25), mp.nstr(th(s) * 180 / pi, 25))\n");
    std::ostringstream input;
    input.imbue(std::locale::classic());
    input.precision(17);
    struct Query {
        std::size_t element;
        double distance;
    };
    std::vector<Query> queries;
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const Element& e = elements[k];
        const double sign = e.TurnSide == "左" ? -1 : 1;
        const double k0 = e.StartRadius == 0 ? 0 : sign / e.StartRadius;
        const double k1 = e.EndRadius == 0 ? 0 : sign / e.EndRadius;
        const double length = e.EndChainage - e.StartChainage;
        for (double f : {0.0, 0.013, 0.25, 0.5, 0.731, 0.999, 1.0}) {
            queries.push_back({k, length * f});
            input << e.StartX << ' ' << e.StartY << ' ' << e.StartAzimuth << ' ' << k0 << ' ' << k1 << ' ' << length
                  << ' ' << length * f << '\n';
        }
    }
    test::WriteBytes(folder / "in.txt", input.str());
    const std::string command = "/usr/bin/python3 " + script.string() + " < " + (folder / "in.txt").string() + " > " +
                                (folder / "out.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream output(test::ReadBytes(folder / "out.txt"));
    output.imbue(std::locale::classic());
    for (const Query& q : queries) {
        double x = 0, y = 0, azimuth = 0;
        ASSERT_TRUE(output >> x >> y >> azimuth);
        const ElementEvaluator evaluator(elements[q.element]);
        const ElementPose pose = evaluator.poseAt(q.distance);
        EXPECT_NEAR(pose.X, x, 1e-6) << q.element << " " << q.distance;
        EXPECT_NEAR(pose.Y, y, 1e-6) << q.element << " " << q.distance;
        const double fast = evaluator.azimuthAt(q.distance);
        const double wrapped = std::remainder(fast - azimuth, 360.0);
        EXPECT_NEAR(wrapped, 0, 1e-9) << q.element << " " << q.distance;
    }
}

// An arc is taken in closed form: it agrees with the same arc taken panel by panel (an end radius a few
// ulps larger makes the element a spiral, evaluated by its series) to 1e-9 m, with the integration to its
// own error and to the last bit of the azimuth, at the ends and between, for short arcs of long radius,
// arcs of several panels and arcs turning more than a full circle, both ways. A point on the normal of an
// arc, inside it or at either end, inverts to its chainage and offset.
TEST(ElementEvaluator, ArcInClosedFormAgreesWithPanelsAndTheIntegration) {
    const std::vector<Element> arcs = {
        {"", 5000, 5000.01, 4794.2609, 1224.1719, 28.647889756, "右", 5000, 5000},
        {"", 100, 2100, 3456789.123, 512345.678, 359.9, "左", 5000, 5000},
        {"", 0, 1100, 1e6, 1e6, 181, "右", 150, 150},
        {"", 50, 50.5, 404000, 598000, 0.0001, "左", 30, 30},
        {"", 259.14, 357.14, 404517.593, 598224.835, 86.5749444, "右", 800, 800},
    };
    for (const Element& arc : arcs) {
        Element nearlyArc = arc;
        nearlyArc.EndRadius = arc.EndRadius * (1 + 1e-13);
        const ElementEvaluator closed(arc);
        const ElementEvaluator panels(nearlyArc);
        ASSERT_EQ(closed.panelCount(), panels.panelCount()) << arc.StartChainage;
        const double length = arc.EndChainage - arc.StartChainage;
        for (int i = 0; i <= 200; ++i) {
            // As a query reaches it: a chainage, less the start.
            const double chainage = i == 200 ? arc.EndChainage : arc.StartChainage + length * i / 200;
            const double distance = chainage - arc.StartChainage;
            const ElementPose a = closed.poseAt(distance);
            const ElementPose b = panels.poseAt(distance);
            EXPECT_NEAR(a.X, b.X, 1e-9) << arc.StartChainage << " " << distance;
            EXPECT_NEAR(a.Y, b.Y, 1e-9) << arc.StartChainage << " " << distance;
            EXPECT_NEAR(a.TangentX, b.TangentX, 1e-12) << arc.StartChainage << " " << distance;
            EXPECT_NEAR(a.TangentY, b.TangentY, 1e-12) << arc.StartChainage << " " << distance;
            const StationPoint spec = PointOnElement(arc, chainage);
            EXPECT_NEAR(a.X, spec.X, 2e-5) << arc.StartChainage << " " << distance;
            EXPECT_NEAR(a.Y, spec.Y, 2e-5) << arc.StartChainage << " " << distance;
            EXPECT_EQ(closed.azimuthAt(distance), spec.Azimuth) << arc.StartChainage << " " << distance;
        }
        EXPECT_EQ(closed.poseAt(0).X, arc.StartX);
        EXPECT_EQ(closed.poseAt(0).Y, arc.StartY);
        for (int i = 0; i <= panels.panelCount(); ++i) {
            EXPECT_NEAR(closed.boundary(i).X, panels.boundary(i).X, 1e-9) << arc.StartChainage << " " << i;
            EXPECT_NEAR(closed.boundary(i).Y, panels.boundary(i).Y, 1e-9) << arc.StartChainage << " " << i;
        }
        EXPECT_NEAR(closed.deviation(), panels.deviation(), 1e-12);

        // Inverse: the arc alone, points 0.7 m inside and 3 m outside the bend (less than the smallest
        // radius), at either end and between; an arc that comes round onto itself has two feet there.
        if (length >= 2 * std::numbers::pi * arc.StartRadius) continue;
        const CompiledAlignment compiled(ElementList{arc});
        for (const double f : {0.0, 0.013, 0.5, 0.999, 1.0}) {
            const double chainage = f == 1.0 ? arc.EndChainage : arc.StartChainage + length * f;
            const StationPoint p = compiled.pointOnElement(1, chainage);
            const double normal = (p.Azimuth + 90) * std::numbers::pi / 180;
            for (const double offset : {-3.0, 0.7}) {
                const InverseResult r =
                    compiled.inverse(p.X + offset * std::cos(normal), p.Y + offset * std::sin(normal));
                EXPECT_TRUE(r.Found) << arc.StartChainage << " " << f << " " << offset;
                EXPECT_NEAR(r.Chainage, chainage, 1e-6) << arc.StartChainage << " " << f << " " << offset;
                EXPECT_NEAR(r.Offset, std::fabs(offset), 1e-6) << arc.StartChainage << " " << f << " " << offset;
                EXPECT_EQ(r.Side, offset < 0 ? Side::Left : Side::Right) << arc.StartChainage << " " << f;
            }
        }
    }
}

TEST(CompiledAlignment, ChainageBelongsToTheLastElementHoldingIt) {
    RecordingReport report;
    const ElementList example = ReadElements(ExampleElementTable());
    // Out of order and overlapping rows, and a row that ends before it starts.
    const ElementList unordered = ReadElements(ElementRows({
        {"", "100", "200", "0", "0", "0", "无", "0", "0"},
        {"", "0", "150", "0", "0", "0", "无", "0", "0"},
        {"", "300", "250", "0", "0", "0", "无", "0", "0"},
        {"", "180", "260", "0", "0", "0", "无", "0", "0"},
    }));
    for (const ElementList* elements : {&example, &unordered}) {
        const CompiledAlignment compiled(*elements);
        for (double c : {-1.0, 0.0, 50.0, 81.018, 100.0, 131.884, 150.0, 170.0, 180.0, 200.0, 255.0, 260.0, 357.14,
                         357.15, 1e9, std::nan("")}) {
            EXPECT_EQ(compiled.elementIndexAt(c), ElementIndexAt(*elements, c)) << c;
        }
    }
    const CompiledAlignment compiled(example);
    EXPECT_FALSE(compiled.PointAt(357.15, report));
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "所求里程超出曲线起止里程范围");
    const auto joint = compiled.PointAt(131.884, report);
    ASSERT_TRUE(joint);
    EXPECT_EQ(joint->Azimuth, PointOnElement(example[2], 131.884).Azimuth);  // the arc's, not the spiral's
}

// The stakes of every example element at offsets up to 30 m, and the two stakes the scans alone missed.
// Within a millimetre: at a joint the table's start point of the next element lies up to 0.7 mm from the
// end of the element before, whose foot may then be the nearer one.
TEST(CompiledAlignment, SideStakesOfEveryExampleElementInvertToTheirStation) {
    const ElementList elements = ReadElements(ExampleElementTable());
    const CompiledAlignment compiled(elements);
    RecordingReport report;
    for (const Element& e : elements) {
        for (double f : {0.0, 0.001, 0.3, 0.77, 1.0}) {
            const double chainage = e.StartChainage + (e.EndChainage - e.StartChainage) * f;
            const StationPoint centre = *PointAtChainage(elements, chainage, report);
            for (double offset : {0.0, 0.4, 6.99, 13.04, 30.0}) {
                const SideStakes stakes = SideStakesAt(centre, offset, offset, 90);
                for (const auto& [x, y, side] : {std::tuple{stakes.LeftX, stakes.LeftY, Side::Left},
                                                 std::tuple{stakes.RightX, stakes.RightY, Side::Right}}) {
                    const InverseResult r = compiled.inverse(x, y);
                    ASSERT_TRUE(r.Found) << e.Note << " " << chainage << " " << offset;
                    EXPECT_NEAR(r.Chainage, chainage, 0.001) << e.Note << " " << chainage << " " << offset;
                    EXPECT_NEAR(r.Offset, offset, 0.001) << e.Note << " " << chainage << " " << offset;
                    if (offset != 0) {
                        EXPECT_EQ(r.Side, side) << e.Note << " " << chainage << " " << offset;
                    }
                }
            }
        }
    }
    const InverseResult spiral = compiled.inverse(404530.806, 598227.22);
    ASSERT_TRUE(spiral.Found);
    EXPECT_EQ(NumberToText(Round3(spiral.Chainage)), "262.365");
    EXPECT_EQ(NumberToText(Round3(spiral.Offset)), "13.04");
    const InverseResult arc = compiled.inverse(404502.071, 598109.375);
    ASSERT_TRUE(arc.Found);
    EXPECT_EQ(NumberToText(Round3(arc.Chainage)), "143.604");
    EXPECT_EQ(NumberToText(Round3(arc.Offset)), "6.99");
    EXPECT_TRUE(report.messages.empty());
}

// The same tie rule as the search: two parallel straights 20 m apart, points halfway between them.
TEST(CompiledAlignment, OnATieTheSeedOrTheLowerElementKeepsTheBest) {
    const CompiledAlignment compiled(ReadElements(ElementRows({
        {"", "0", "100", "0", "0", "0", "无", "0", "0"},
        {"", "1000", "1100", "0", "20", "0", "无", "0", "0"},
    })));
    for (const auto& [x, y, chainage] : {std::tuple{50.0, 10.0, 50.0}, std::tuple{0.0, 10.0, 0.0}}) {
        const InverseResult r = compiled.inverse(x, y);
        EXPECT_TRUE(r.Found) << x;
        EXPECT_EQ(r.Chainage, chainage) << x;
        EXPECT_EQ(r.Offset, 10) << x;
        EXPECT_EQ(r.Side, Side::Right) << x;
    }
}

// Ends of elements: a foot is accepted at an end only when the point lies on the normal there; a point
// at the centre of an arc projects onto its start; a spiral whose nearest point is an end off its normal
// has no foot.
TEST(CompiledAlignment, EndsCentresAndPointsWithoutAFoot) {
    const ElementList elements = ReadElements(ElementRows({
        {"", "0", "100", "0", "0", "0", "无", "0", "0"},
        {"", "100", "200", "100", "0", "0", "右", "100", "100"},
        {"", "500", "600", "0", "1000", "90", "右", "0", "300"},
    }));
    const CompiledAlignment compiled(elements);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(compiled.project(1, 101, 5, inf).Found);     // beyond the end of the straight
    EXPECT_FALSE(compiled.project(1, -0.002, 5, inf).Found);  // 2 mm behind its start
    const ProjectionResult atStart = compiled.project(1, -0.0004, 5, inf);
    EXPECT_TRUE(atStart.Found);
    EXPECT_EQ(atStart.Chainage, 0);
    EXPECT_EQ(compiled.project(2, 100, 100, inf).Chainage, 100);  // the arc's centre
    EXPECT_TRUE(compiled.project(2, 100, 100.0005, inf).Found);
    const StationPoint end = compiled.pointOnElement(3, 600);
    const double normal = (end.Azimuth + 90) * std::numbers::pi / 180;
    const double along = end.Azimuth * std::numbers::pi / 180;
    const ProjectionResult onNormal =
        compiled.project(3, end.X + 7 * std::cos(normal), end.Y + 7 * std::sin(normal), inf);
    EXPECT_TRUE(onNormal.Found);
    EXPECT_EQ(onNormal.Chainage, 600);
    EXPECT_FALSE(compiled
                     .project(3, end.X + 7 * std::cos(normal) + 0.01 * std::cos(along),
                              end.Y + 7 * std::sin(normal) + 0.01 * std::sin(along), inf)
                     .Found);
    // A search radius the element cannot come within skips it.
    EXPECT_FALSE(compiled.project(1, 50, 30, 29).Found);
    EXPECT_TRUE(compiled.project(1, 50, 30, 31).Found);
}

// The same refusals as the search: a spiral too long to scan, an element the integration refuses.
TEST(CompiledAlignment, RefusesWhatTheSearchRefuses) {
    RecordingReport report;
    for (const ElementList& elements :
         {ElementList{Element{"", 0, 20000, 0, 0, 0, "右", 0, 5000}},
          ElementList{Element{"", 0, 100, 0, 0, 0, "无", 0, 0}, Element{"", 100, 200, 0, 0, 0, "右", 0, 1e-12}}}) {
        std::string specError, fastError;
        try {
            (void)InverseChainage(elements, 3, 4, report);
        } catch (const ArithmeticError& e) {
            specError = e.what();
        }
        try {
            (void)CompiledAlignment(elements).inverse(3, 4);
        } catch (const ArithmeticError& e) {
            fastError = e.what();
        }
        EXPECT_FALSE(specError.empty());
        EXPECT_EQ(fastError, specError);
    }
    EXPECT_FALSE(CompiledAlignment(ElementList{}).inverse(1, 2).Found);
}

// The one-click tunnel chain with the compiled method (route and section compiled once, kept): the same
// kind of result and side as with the search, and figures within the search's own error. The chain passes
// rounded texts on (centre point, elevation, section point), so where the search's foot, up to half a
// millimetre off, moves a centre coordinate across a rounding boundary, the over-break moves by a
// millimetre too. The window's initial point is such a case: its centre at 120 has Y = 598090.7545007
// (exact, "598090.755"), which the integration gives as 598090.7544994 ("598090.754").
// An arc's foot comes from the line through its centre: the same foot as the search for points all
// around it, inside beyond the centre (where the walk used to step) and outside, for both turns and for
// arcs of a few degrees to nearly a full turn.
TEST(CompiledAlignment, ArcFeetAgreeWithTheSearchAllAroundTheCentre) {
    struct Case {
        const char* side;
        double radius;
        double length;
    };
    for (const Case c : {Case{"左", 20, 50}, Case{"右", 20, 50}, Case{"右", 300, 12}, Case{"左", 15, 92}}) {
        const ElementList elements = {
            Element{"圆", 1000, 1000 + c.length, 5000, 3000, 33.5, c.side, c.radius, c.radius}};
        const CompiledAlignment compiled(elements);
        RecordingReport report;
        const double a = (33.5 + (std::string(c.side) == "左" ? -90 : 90)) * std::numbers::pi / 180;
        const double xc = 5000 + c.radius * std::cos(a);
        const double yc = 3000 + c.radius * std::sin(a);
        // Around the centre; for the wide arc, around its start.
        const double reach = std::min(c.radius * 1.6, 60.0);
        const double ox = c.radius * 1.6 <= 60 ? xc : 5000;
        const double oy = c.radius * 1.6 <= 60 ? yc : 3000;
        int found = 0;
        for (double dx = -reach; dx <= reach; dx += reach / 7.3) {
            for (double dy = -reach; dy <= reach; dy += reach / 6.9) {
                const double x = ox + dx;
                const double y = oy + dy;
                const InverseResult spec = InverseChainage(elements, x, y, report);
                const InverseResult fast = compiled.inverse(x, y);
                const std::string where = std::string(c.side) + " R" + std::to_string(c.radius) + " at " +
                                          std::to_string(dx) + ", " + std::to_string(dy);
                ASSERT_EQ(fast.Found, spec.Found) << where;
                if (!spec.Found) continue;
                ++found;
                // The search stops within a millimetre along the line, and far closer across it.
                EXPECT_NEAR(fast.Chainage, spec.Chainage, 1e-3) << where;
                EXPECT_NEAR(fast.Offset, spec.Offset, 5e-5) << where;
                // The exact foot: on the circle, in line with the centre and the point.
                const double turn = (fast.Chainage - 1000) / c.radius * (std::string(c.side) == "左" ? -1 : 1);
                const double start = std::atan2(3000 - yc, 5000 - xc);
                EXPECT_NEAR(fast.CentreX, xc + c.radius * std::cos(start + turn), 1e-9) << where;
                EXPECT_NEAR(fast.CentreY, yc + c.radius * std::sin(start + turn), 1e-9) << where;
                EXPECT_NEAR(fast.Offset, std::fabs(std::hypot(x - xc, y - yc) - c.radius), 1e-9) << where;
                EXPECT_EQ(fast.Side, spec.Side) << where;
            }
        }
        EXPECT_GT(found, 10) << c.side << c.radius;
    }
}

TEST(CompiledInverse, TunnelChainAgreesWithTheSearch) {
    const Profile profile(ExampleProfileTable());
    const TextTable section = ExampleSectionTable();
    RecordingReport report;
    const CompiledInverse compiled;
    const auto figure = [](const std::string& text) { return TextToNumber(text.substr(text.find('=') + 1)); };
    int compared = 0;
    int inside = 0;
    for (double chainage : {95.3, 123.4, 170.15, 230.6, 301.7}) {
        for (double offset : {-6.0, -4.8, -1.5, 0.7, 3.3, 4.8, 7.2}) {
            for (double height : {0.5, 3.0, 7.4, 9.0, 11.2}) {
                TextTable route = ExampleElementTable();
                const StationPoint centre = *PointAtChainage(route, chainage, report);
                const double normal = (centre.Azimuth + 90) * std::numbers::pi / 180;
                const std::string xa = NumberToText(Round3(centre.X + offset * std::cos(normal)));
                const std::string ya = NumberToText(Round3(centre.Y + offset * std::sin(normal)));
                const std::string za = NumberToText(283 + height);
                const OverUnderBreakRun spec = OverUnderBreak(xa, ya, za, route, section, profile, report);
                const OverUnderBreakRun fast = OverUnderBreak(xa, ya, za, route, section, profile, report, compiled);
                const std::string where = xa + " " + ya + " " + za;
                ++compared;
                if (spec.Break == std::string(kPointOutsideAlignment)) {
                    EXPECT_EQ(fast.Break, spec.Break) << where;
                    continue;
                }
                ++inside;
                ASSERT_EQ(fast.Break.substr(0, 6), spec.Break.substr(0, 6)) << where;  // 欠挖 or 超挖
                ASSERT_EQ(fast.Position.substr(0, 9), spec.Position.substr(0, 9)) << where;
                EXPECT_NEAR(figure(fast.Break), figure(spec.Break), 0.0021) << where;
                EXPECT_NEAR(figure(fast.Position), figure(spec.Position), 0.0011) << where;
                EXPECT_NEAR(TextToNumber(fast.Chainage), TextToNumber(spec.Chainage), 0.0011) << where;
            }
        }
    }
    EXPECT_EQ(compared, 175);
    EXPECT_GT(inside, 100);
    TextTable route = ExampleElementTable();
    const OverUnderBreakRun initial =
        OverUnderBreak("404481.28", "598092.984", "289.575", route, section, profile, report, compiled);
    ASSERT_TRUE(initial.BasePoint);
    EXPECT_EQ(initial.BasePoint->Y0, "598090.755");
    EXPECT_EQ(initial.Break, "欠挖=0.547");
    EXPECT_EQ(initial.Position, "右边距=4.8");
    EXPECT_EQ(initial.Chainage, "120");
    EXPECT_TRUE(report.messages.empty());
}

// Random alignments (straights, full and incomplete spirals, arcs, both turns, across north, northings
// in millions) and random points around them: both paths find the same points, on the same side and
// element; chainages within the search's own millimetre (its arc walk stops within a millimetre of the
// foot, its scan steps by one), offsets within 0.05 mm, and every printed figure that differs lies on
// either side of a rounding boundary. One test per alignment, so that they run side by side;
// scripts/agreement runs the same on 100,000 points.
class RandomAgreement : public ::testing::TestWithParam<int> {};

void ExpectAgreementOn300Points(const test::AgreementFigures& f) {
    for (const std::string& e : f.examples) ADD_FAILURE() << e;
    EXPECT_EQ(f.points, 300);
    EXPECT_GT(f.found, 200);
    EXPECT_EQ(f.foundDiffers, 0);
    EXPECT_EQ(f.sideDiffers, 0);
    EXPECT_EQ(f.elementDiffersAwayFromJoint, 0);
    EXPECT_LE(f.maxChainageDifference, 0.001);
    EXPECT_LE(f.maxOffsetDifference, 0.00005);
    EXPECT_EQ(f.printedUnexplained, 0);
}

TEST_P(RandomAgreement, SameFeetAsTheSearch) {
    const int seed = GetParam();
    const test::AgreementFigures f = test::CompareOnRandomAlignment(20260101 + seed, 1 + seed % 2, 300);
    ExpectAgreementOn300Points(f);
    std::printf(
        "agreement: %ld points, %ld found; max chainage difference %.3g m (%ld over 0.5 mm), max offset "
        "difference %.3g m; %ld printed figures differ, all on a rounding boundary\n",
        f.points, f.found, f.maxChainageDifference, f.chainageOverHalfMillimetre, f.maxOffsetDifference,
        f.printedDiffers);
}

INSTANTIATE_TEST_SUITE_P(SixAlignments, RandomAgreement, ::testing::Range(0, 6));

// The same where the line folds back on itself (a hairpin and a long leg back beside the first): a point
// between the legs has a foot on each, and the nearer one must win on both paths, also where the other
// leg was found first.
class FoldedAgreement : public ::testing::TestWithParam<int> {};

TEST_P(FoldedAgreement, SameFeetAsTheSearch) {
    const test::AgreementFigures f = test::CompareOnFoldedAlignment(20261213 + GetParam(), 300);
    ExpectAgreementOn300Points(f);
}

INSTANTIATE_TEST_SUITE_P(SixAlignments, FoldedAgreement, ::testing::Range(0, 6));

}  // namespace
}  // namespace ferolin
