#include "core/alignment/intersection_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/alignment/point.h"
#include "core/numbers.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// The expected values are computed here by a route of their own: the curve is walked from ZH by
// Simpson's rule over its heading (quadratic on the spirals, linear on the arc), with none of the code
// under test.
struct Walk {
    double radius, ls1, ls2, alpha;  // alpha in radians, unsigned
    double side;                     // +1 right, -1 left
    [[nodiscard]] double length() const {
        return ls1 + ls2 + radius * (alpha - ls1 / (2 * radius) - ls2 / (2 * radius));
    }
    // The heading turned after s metres, radians, unsigned.
    [[nodiscard]] double turned(double s) const {
        const double L = length();
        if (ls1 > 0 && s <= ls1) return s * s / (2 * radius * ls1);
        if (ls2 > 0 && s >= L - ls2) return alpha - (L - s) * (L - s) / (2 * radius * ls2);
        return ls1 / (2 * radius) + (s - ls1) / radius;
    }
    // The point s metres along, in the frame of ZH: along the incoming tangent and towards the turn.
    [[nodiscard]] std::pair<double, double> local(double s) const {
        const int n = 20000;
        const double h = s / n;
        double x = 0, y = 0;
        for (int i = 0; i <= n; ++i) {
            const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
            x += w * std::cos(turned(i * h));
            y += w * std::sin(turned(i * h));
        }
        return {x * h / 3, y * h / 3};
    }
};

// A JD table: start, one JD at `jd`, end, with the incoming bearing `in` and outgoing `out` (degrees).
IntersectionTable oneCurve(double in, double out, double radius, double ls1, double ls2, double before = 600,
                           double after = 600) {
    const double jx = 1000, jy = 2000;
    return {{"起点", jx - before * std::cos(in * kDeg), jy - before * std::sin(in * kDeg), 0, 0, 0},
            {"JD1", jx, jy, radius, ls1, ls2},
            {"终点", jx + after * std::cos(out * kDeg), jy + after * std::sin(out * kDeg), 0, 0, 0}};
}

struct WorkedCase {
    const char* what;
    double in, out;  // bearings, degrees
    double radius, ls1, ls2;
};

void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.what; }

class WorkedCurve : public testing::TestWithParam<WorkedCase> {};

// Every worked case: the tangents, the curve length, the external distance, the chainages and the main
// points against the walk; HZ reached from ZH by the walk must lie on the outgoing tangent at T2.
TEST_P(WorkedCurve, AgreesWithTheWalkedCurve) {
    const WorkedCase& c = GetParam();
    const CurveTable table = ComputeCurveTable(oneCurve(c.in, c.out, c.radius, c.ls1, c.ls2), 1000);
    ASSERT_EQ(table.Rows.size(), 1u);
    const CurveRow& r = table.Rows[0];
    const double turn = std::remainder((c.out - c.in) * kDeg, 2 * kPi);
    const Walk w{c.radius, c.ls1, c.ls2, std::fabs(turn), turn < 0 ? -1.0 : 1.0};
    EXPECT_EQ(r.TurnsLeft, turn < 0);
    EXPECT_NEAR(r.Deflection, std::fabs(turn) / kDeg, 1e-10);
    EXPECT_NEAR(r.BearingIn, std::fmod(c.in + 360, 360), 1e-10);
    EXPECT_NEAR(r.BearingOut, std::fmod(c.out + 360, 360), 1e-10);
    EXPECT_NEAR(r.Length, w.length(), 1e-9);
    EXPECT_NEAR(r.J, r.T1 + r.T2 - r.Length, 1e-9);

    // The walk from ZH ends on the outgoing tangent, T2 beyond the JD.
    const auto [ex, ey] = w.local(w.length());
    const double a = w.alpha;
    // In the ZH frame the JD is at (T1, 0) and the outgoing tangent leaves it at angle alpha.
    EXPECT_NEAR(ex, r.T1 + r.T2 * std::cos(a), 1e-6) << c.what;
    EXPECT_NEAR(ey, r.T2 * std::sin(a), 1e-6) << c.what;

    // The spiral constants from the walk's spiral end.
    if (c.ls1 > 0) {
        const auto [x1, y1] = w.local(c.ls1);
        const double b1 = c.ls1 / (2 * c.radius);
        EXPECT_NEAR(r.P1, y1 - c.radius * (1 - std::cos(b1)), 1e-8);
        EXPECT_NEAR(r.Q1, x1 - c.radius * std::sin(b1), 1e-8);
        EXPECT_NEAR(r.Beta1, b1 / kDeg, 1e-10);
    } else {
        EXPECT_EQ(r.P1, 0);
        EXPECT_EQ(r.Q1, 0);
    }

    // The external distance: where the walk crosses the bisector, found by halving on the walk.
    // The JD in the ZH frame is (T1, 0).
    const double ux = -std::sin(a / 2), uy = std::cos(a / 2);  // the bisector, towards the curve
    double lo = 0, hi = w.length();
    const auto side = [&](double s) {
        const auto [x, y] = w.local(s);
        return ux * y - uy * (x - r.T1);
    };
    const bool loSide = side(lo) > 0;
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2;
        (side(mid) > 0) == loSide ? lo = mid : hi = mid;
    }
    const auto [qx, qy] = w.local(lo);
    EXPECT_NEAR(r.External, std::hypot(qx - r.T1, qy), 1e-6) << c.what;

    // Chainages: the start at 1000 and 600 m to the JD.
    EXPECT_NEAR(r.Chainage, 1600, 1e-9);
    EXPECT_NEAR(r.ZH, 1600 - r.T1, 1e-9);
    EXPECT_NEAR(r.HY, r.ZH + c.ls1, 1e-9);
    EXPECT_NEAR(r.QZ, r.ZH + r.Length / 2, 1e-9);
    EXPECT_NEAR(r.YH, r.HZ - c.ls2, 1e-9);
    EXPECT_NEAR(r.HZ, r.ZH + r.Length, 1e-9);
    EXPECT_NEAR(table.EndChainage, r.HZ + 600 - r.T2, 1e-9);

    // The main points against the walk, turned into survey coordinates.
    const double in = c.in * kDeg;
    const auto survey = [&](double s) {
        const auto [x, y] = w.local(s);
        const double zx = 1000 - r.T1 * std::cos(in), zy = 2000 - r.T1 * std::sin(in);
        return std::pair<double, double>{zx + x * std::cos(in) - w.side * y * std::sin(in),
                                         zy + x * std::sin(in) + w.side * y * std::cos(in)};
    };
    const std::pair<double, PlanPoint> points[] = {{0, r.ZHPoint},
                                                   {c.ls1, r.HYPoint},
                                                   {r.Length / 2, r.QZPoint},
                                                   {r.Length - c.ls2, r.YHPoint},
                                                   {r.Length, r.HZPoint}};
    for (const auto& [s, p] : points) {
        const auto [x, y] = survey(s);
        EXPECT_NEAR(p.X, x, 1e-6) << c.what << " at " << s;
        EXPECT_NEAR(p.Y, y, 1e-6) << c.what << " at " << s;
    }

    // The textbook's equal-spiral external distance.
    if (c.ls1 == c.ls2) {
        EXPECT_NEAR(r.External, (c.radius + r.P1) / std::cos(a / 2) - c.radius, 1e-8) << c.what;
        EXPECT_NEAR(r.T1, r.T2, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(IntersectionPoints, WorkedCurve,
                         testing::Values(WorkedCase{"symmetric right", 30, 70, 300, 80, 80},
                                         WorkedCase{"unequal spirals left", 120, 70, 250, 60, 100},
                                         WorkedCase{"first spiral only", 200, 245, 400, 90, 0},
                                         WorkedCase{"second spiral only, left", 200, 150, 400, 0, 120},
                                         WorkedCase{"pure arc", 10, 100, 100, 0, 0},
                                         WorkedCase{"right through north", 350, 20, 500, 100, 100},
                                         WorkedCase{"left through north", 15, 330, 500, 70, 110},
                                         WorkedCase{"sharp turn", 0, 160, 60, 40, 50}));

// Hand-derived: a pure arc of radius 100 turning 90° has T = R tan 45° = 100, L = 50π and
// E = R (sec 45° - 1) = 100 (√2 - 1) = 41.42135623730950; ZY and YZ lie 100 m either side of the JD.
TEST(IntersectionPoints, PureQuarterArcHasTheTextbookNumbers) {
    const CurveTable t = ComputeCurveTable(oneCurve(0, 90, 100, 0, 0, 300, 200), 0);
    const CurveRow& r = t.Rows[0];
    EXPECT_NEAR(r.T1, 100, 1e-9);
    EXPECT_NEAR(r.T2, 100, 1e-9);
    EXPECT_NEAR(r.Length, 157.07963267948966, 1e-9);
    EXPECT_NEAR(r.External, 41.42135623730950, 1e-9);
    EXPECT_NEAR(r.J, 200 - 157.07963267948966, 1e-9);
    EXPECT_NEAR(r.ZH, 200, 1e-9);
    EXPECT_EQ(r.HY, r.ZH);
    EXPECT_EQ(r.YH, r.HZ);
    EXPECT_NEAR(r.ZHPoint.X, 900, 1e-9);
    EXPECT_NEAR(r.HZPoint.Y, 2100, 1e-9);
    EXPECT_NEAR(t.EndChainage, 200 + 157.07963267948966 + 100, 1e-9);
}

// The texts of the drawing's curve table for the quarter arc above: station labels and the deflection
// with its side.
TEST(IntersectionPoints, CurveTableTextsAsTheDrawingPrintsThem) {
    const auto rows = CurveTableTexts(ComputeCurveTable(oneCurve(0, 90, 100, 0, 0, 300, 200), 1000));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), rows[1].size());
    EXPECT_EQ(rows[1][0], "JD1");
    EXPECT_EQ(rows[1][3], "K1+300.000");
    EXPECT_EQ(rows[1][4], "右 90°0′0″");
    EXPECT_EQ(rows[1][10], "157.08");
    EXPECT_EQ(rows[1][11], "41.421");
    EXPECT_EQ(rows[1][13], "K1+200.000");
    EXPECT_EQ(rows[1][14], "");  // no spirals: ZY and YZ, no HY and YH
    EXPECT_EQ(rows[1][15], "K1+278.540");
    EXPECT_EQ(rows[1][16], "");
    EXPECT_EQ(rows[1][17], "K1+357.080");

    // A 长链 of 50 m at K1+250 = K1+200: the stations after it repeat those before (second pass "#2").
    const Stationing breaks(std::vector<ChainBreakRow>{{"K1+250", "K1+200", ""}});
    const auto withBreaks = CurveTableTexts(ComputeCurveTable(oneCurve(0, 90, 100, 0, 0, 300, 200), 1000), breaks);
    EXPECT_EQ(withBreaks[1][3], "K1+250.000#2");   // JD at continuous 1300
    EXPECT_EQ(withBreaks[1][13], "K1+200.000#1");  // ZY at 1200, before the break
    EXPECT_EQ(withBreaks[1][15], "K1+228.540#2");  // QZ at 1278.54
    EXPECT_EQ(withBreaks[1][17], "K1+307.080");    // YZ at 1357.08, past the repeated stretch
}

// Hand-derived from the series of the clothoid, to the terms that still matter at 1e-9 m here:
// R = 500, Ls = 100, A² = R·Ls = 50000, β = Ls/(2R) = 0.1 rad;
// x = Ls - Ls⁵/(40A⁴) + Ls⁹/(3456A⁸) - Ls¹³/(599040A¹²) = 99.9000462856,
// y = Ls³/(6A²) - Ls⁷/(336A⁶) + Ls¹¹/(42240A¹⁰) = 3.3309531385,
// p = y - R(1 - cos β) = 0.8330357774, q = x - R sin β = 49.9833379622.
// The two-term textbook values (p = Ls²/24R = 0.8333, q = Ls/2 - Ls³/240R² = 49.98333) are off by 0.3 mm.
TEST(IntersectionPoints, SpiralConstantsFromTheExactClothoid) {
    const CurveRow r = ComputeCurveTable(oneCurve(0, 40, 500, 100, 100), 0).Rows[0];
    EXPECT_NEAR(r.P1, 0.8330357774, 2e-10);
    EXPECT_NEAR(r.Q1, 49.9833379622, 2e-10);
    EXPECT_NEAR(r.P2, r.P1, 1e-12);
    // Equal spirals: T = (R + p) tan(α/2) + q with α = 40°.
    EXPECT_NEAR(r.T1, (500 + 0.8330357774) * std::tan(20 * kDeg) + 49.9833379622, 1e-9);
}

TEST(IntersectionPoints, ChainagesRunOnFromJdToJd) {
    const IntersectionTable points = {{"QD", 0, 0, 0, 0, 0},
                                      {"JD1", 500, 0, 300, 60, 60},
                                      {"JD2", 900, 400, 400, 80, 40},
                                      {"ZD", 1500, 400, 0, 0, 0}};
    const CurveTable t = ComputeCurveTable(points, 2500);
    ASSERT_EQ(t.Rows.size(), 2u);
    EXPECT_NEAR(t.Rows[0].Chainage, 3000, 1e-9);
    EXPECT_NEAR(t.Rows[1].Chainage, t.Rows[0].HZ + std::hypot(400, 400) - t.Rows[0].T2, 1e-9);
    EXPECT_NEAR(t.Rows[1].StraightBefore, t.Rows[1].ZH - t.Rows[0].HZ, 1e-9);
    EXPECT_FALSE(t.Rows[0].TurnsLeft);  // north, then north-east
    EXPECT_TRUE(t.Rows[1].TurnsLeft);   // north-east, then north
    EXPECT_NEAR(t.EndChainage, t.Rows[1].HZ + 600 - t.Rows[1].T2, 1e-9);
}

struct Refusal {
    const char* what;
    IntersectionTable points;
    const char* name;    // the point the message names
    const char* reason;  // part of the message
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class RefusedTable : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedTable, NamesThePoint) {
    const Refusal& c = GetParam();
    try {
        (void)ComputeCurveTable(c.points, 0);
        FAIL() << c.what << " was accepted";
    } catch (const IntersectionError& e) {
        EXPECT_EQ(e.name(), c.name) << c.what;
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_THROW((void)ElementTableFromIntersections(c.points, 0), IntersectionError);
}

INSTANTIATE_TEST_SUITE_P(
    IntersectionPoints, RefusedTable,
    testing::Values(
        Refusal{"two points", {{"起点", 0, 0}, {"终点", 100, 0}}, "", "三个点"},
        Refusal{"straight on", {{"起点", 0, 0}, {"JD1", 100, 0, 50}, {"终点", 200, 0}}, "JD1", "转角为0"},
        Refusal{"turning back", {{"起点", 0, 0}, {"JD1", 100, 0, 50}, {"终点", 50, 0}}, "JD1", "180"},
        Refusal{"no radius", {{"起点", 0, 0}, {"JD1", 100, 0, 0}, {"终点", 100, 100}}, "JD1", "半径"},
        Refusal{
            "radius under a millimetre", {{"起点", 0, 0}, {"JD1", 100, 0, 1e-300}, {"终点", 100, 100}}, "JD1", "半径"},
        Refusal{"negative radius", {{"起点", 0, 0}, {"JD1", 100, 0, -50}, {"终点", 100, 100}}, "JD1", "半径"},
        Refusal{"negative spiral", {{"起点", 0, 0}, {"JD1", 300, 0, 50, -10, 0}, {"终点", 300, 300}}, "JD1", "负"},
        // 10° leaves no room for two spirals of 0.5 rad each.
        Refusal{"negative arc",
                {{"起点", 0, 0}, {"JD1", 1000, 0, 100, 100, 100}, {"终点", 2000, 176.3}},
                "JD1",
                "圆曲线长"},
        // T = 100 for a quarter arc of 100: the start 90 m before the JD is inside the curve.
        Refusal{"over the start", {{"起点", -90, 0}, {"JD1", 0, 0, 100}, {"终点", 0, 500}}, "JD1", "起点"},
        Refusal{"over the end", {{"起点", -500, 0}, {"JD1", 0, 0, 100}, {"终点", 0, 99.998}}, "JD1", "终点"},
        // Two quarter arcs of 100 with their JDs 199.99 m apart overlap by 1 cm.
        Refusal{"overlapping curves",
                {{"起点", -500, 0}, {"JD1", 0, 0, 100}, {"JD2", 0, 199.99, 100}, {"终点", 500, 199.99}},
                "JD2",
                "重叠"},
        Refusal{"radius on the end point", {{"起点", 0, 0}, {"JD1", 0, 100, 50}, {"ZD", 100, 100, 30}}, "ZD", "终点"},
        Refusal{"same place", {{"起点", 0, 0}, {"JD1", 0, 0, 100}, {"终点", 0, 500}}, "JD1", "重合"}));

// Half a millimetre of overlap is rounding: the curves touch, the straight between them is 0 and the
// chainage runs on from HZ; a millimetre is an overlap.
TEST(IntersectionPoints, OverlapUnderAMillimetreTouches) {
    const IntersectionTable touching = {
        {"起点", -99.9995, 0}, {"JD1", 0, 0, 100}, {"JD2", 0, 199.9995, 100}, {"终点", 500, 199.9995}};
    const CurveTable t = ComputeCurveTable(touching, 10);
    EXPECT_EQ(t.Rows[0].StraightBefore, 0);
    EXPECT_EQ(t.Rows[0].ZH, 10);
    EXPECT_EQ(t.Rows[1].StraightBefore, 0);
    EXPECT_EQ(t.Rows[1].ZH, t.Rows[0].HZ);
    const TextTable elements = ElementTableFromIntersections(touching, 10);
    EXPECT_EQ(CountElements(elements), 3);  // arc, arc, straight
    EXPECT_EQ(elements.cell(1, 0), "JD1 圆曲线");

    IntersectionTable overlapping = touching;
    overlapping[0].X = -99.999;
    EXPECT_THROW((void)ComputeCurveTable(overlapping, 0), IntersectionError);
}

// A real curve table has straights of a fraction of a millimetre between curves: they stay.
TEST(IntersectionPoints, KeepsAStraightOfAFractionOfAMillimetre) {
    const IntersectionTable points = {
        {"起点", -300, 0}, {"JD1", 0, 0, 100}, {"JD2", 0, 200.0003, 100}, {"终点", 500, 200.0003}};
    const TextTable elements = ElementTableFromIntersections(points, 0);
    ASSERT_EQ(CountElements(elements), 5);
    EXPECT_EQ(elements.cell(3, 0), "JD1—JD2 直线");
    EXPECT_NEAR(TextToNumber(elements.cell(3, 2)) - TextToNumber(elements.cell(3, 1)), 0.0003, 1e-9);
}

const IntersectionTable& twoCurves() {
    static const IntersectionTable points = {{"QD", 404424.426, 597987.49, 0, 0, 0},
                                             {"JD1", 404624.426, 598287.49, 260, 50.866, 55.385},
                                             {"JD2", 404600.0, 598700.0, 300, 0, 90},
                                             {"JD3", 404900.0, 599000.0, 300, 70, 0},
                                             {"ZD", 404950.0, 599400.0, 0, 0, 0}};
    return points;
}

// The generated table's elements, integrated as every window does it, pass through the main points
// computed directly, within 0.01 mm.
TEST(IntersectionPoints, ElementTableReproducesTheMainPoints) {
    const TextTable table = ElementTableFromIntersections(twoCurves(), 81.018);
    const CurveTable curves = ComputeCurveTable(twoCurves(), 81.018);
    const ElementList elements = ReadElements(table);
    // 4 straights, JD1 three parts, JD2 arc and spiral, JD3 spiral and arc.
    ASSERT_EQ(elements.size(), 11u);
    EXPECT_EQ(elements[1].Note, "JD1 第一缓和曲线");
    EXPECT_EQ(elements[0].Note, "QD—JD1 直线");
    EXPECT_EQ(elements[0].TurnSide, "无");
    EXPECT_EQ(elements[1].StartRadius, 0);
    EXPECT_EQ(elements[1].EndRadius, 260);
    EXPECT_EQ(elements[3].Note, "JD1 第二缓和曲线");
    EXPECT_EQ(elements[3].StartRadius, 260);
    EXPECT_EQ(elements[3].EndRadius, 0);
    test::RecordingReport report;
    for (const CurveRow& r : curves.Rows) {
        const std::pair<double, PlanPoint> mains[] = {
            {r.ZH, r.ZHPoint}, {r.HY, r.HYPoint}, {r.QZ, r.QZPoint}, {r.YH, r.YHPoint}, {r.HZ, r.HZPoint}};
        for (const auto& [chainage, expected] : mains) {
            const auto p = PointAtChainage(elements, chainage, report);
            ASSERT_TRUE(p);
            EXPECT_NEAR(p->X, expected.X, 1e-5) << r.Name << " at " << chainage;
            EXPECT_NEAR(p->Y, expected.Y, 1e-5) << r.Name << " at " << chainage;
        }
    }
    // Each element ends where the next starts, to the chainage and to the micrometre.
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
        EXPECT_EQ(elements[i].EndChainage, elements[i + 1].StartChainage);
        const StationPoint end = PointOnElement(elements[i], elements[i].EndChainage);
        EXPECT_NEAR(end.X, elements[i + 1].StartX, 1e-5) << i;
        EXPECT_NEAR(end.Y, elements[i + 1].StartY, 1e-5) << i;
    }
    EXPECT_NEAR(elements.back().EndChainage, curves.EndChainage, 1e-9);
    EXPECT_TRUE(report.messages.empty());
}

TEST(IntersectionPoints, ElementNumbersKeepFullPrecision) {
    const TextTable table = ElementTableFromIntersections(twoCurves(), 81.018);
    const ElementList elements = ReadElements(table);
    const CurveTable curves = ComputeCurveTable(twoCurves(), 81.018);
    EXPECT_EQ(elements[1].StartX, curves.Rows[0].ZHPoint.X);  // exactly, not to the millimetre
    EXPECT_EQ(elements[1].StartChainage, curves.Rows[0].ZH);
    EXPECT_EQ(TextToNumber(NumberToExactText(0.1)), 0.1);
    EXPECT_EQ(NumberToExactText(0.1), "0.1");
    EXPECT_EQ(TextToNumber(NumberToExactText(1e-7)), 1e-7);
    EXPECT_EQ(TextToNumber(NumberToExactText(404466.11701234567)), 404466.11701234567);
}

TEST(IntersectionPoints, ReverseGivesBackTheJdTable) {
    const ElementList elements = ReadElements(ElementTableFromIntersections(twoCurves(), 0));
    const IntersectionTable back = IntersectionsFromElements(elements);
    ASSERT_EQ(back.size(), twoCurves().size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i].X, twoCurves()[i].X, 1e-6) << i;
        EXPECT_NEAR(back[i].Y, twoCurves()[i].Y, 1e-6) << i;
        EXPECT_NEAR(back[i].Radius, twoCurves()[i].Radius, 1e-9) << i;
        EXPECT_NEAR(back[i].Spiral1, twoCurves()[i].Spiral1, 1e-9) << i;
        EXPECT_NEAR(back[i].Spiral2, twoCurves()[i].Spiral2, 1e-9) << i;
    }
    EXPECT_EQ(back[1].Name, "JD1");
    EXPECT_EQ(back.front().Name, "起点");
    EXPECT_EQ(back.back().Name, "终点");
}

TEST(IntersectionPoints, ReverseRefusesWhatNoJdGives) {
    const auto row = [](const char* note, double s, double e, double rs, double re, const char* turn) {
        Element t;
        t.Note = note;
        t.StartChainage = s;
        t.EndChainage = e;
        t.TurnSide = turn;
        t.StartRadius = rs;
        t.EndRadius = re;
        return t;
    };
    // An incomplete spiral (800 → 200) has no JD.
    try {
        (void)IntersectionsFromElements({row("直线", 0, 100, 0, 0, "无"), row("缓和", 100, 200, 800, 200, "左")});
        FAIL();
    } catch (const IntersectionError& e) {
        EXPECT_EQ(e.name(), "第2行");
    }
    // A spiral to 260 followed by an arc of 250.
    EXPECT_THROW((void)IntersectionsFromElements({row("直线", 0, 100, 0, 0, "无"), row("缓和", 100, 150, 0, 260, "右"),
                                                  row("圆", 150, 200, 250, 250, "右")}),
                 IntersectionError);
    // A spiral turning right followed by an arc turning left.
    EXPECT_THROW(
        (void)IntersectionsFromElements({row("缓和", 0, 50, 0, 260, "右"), row("圆", 50, 100, 260, 260, "左")}),
        IntersectionError);
    // Only straights: no curve, no JD.
    EXPECT_THROW((void)IntersectionsFromElements({row("直线", 0, 100, 0, 0, "无")}), IntersectionError);
}

TEST(IntersectionPoints, ReadsTheTableWithEmptyCurveCells) {
    const TextTable t = TableWithRows(IntersectionHeaders(), {{"起点", "100", "200", " ", "", ""},
                                                              {"JD1", "300", "200", "150", "40", "0"},
                                                              {"终点", "300", "500", "0", " ", " "},
                                                              {" ", " ", "", "", "", ""},
                                                              {"ignored", "1", "2"}});
    const IntersectionTable p = ReadIntersectionTable(t);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].Radius, 150);
    EXPECT_EQ(p[1].Spiral1, 40);
    EXPECT_EQ(p[0].Radius, 0);
    const TextTable bad = TableWithRows(IntersectionHeaders(), {{"JD7", "1O0", "200"}});
    try {
        (void)ReadIntersectionTable(bad);
        FAIL();
    } catch (const IntersectionError& e) {
        EXPECT_EQ(e.name(), "JD7");
    }
}

}  // namespace
}  // namespace ferolin
