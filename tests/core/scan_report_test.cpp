#include "core/tunnel/scan_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "support/generated_scan.h"

namespace ferolin {
namespace {

// The example outline's arcs: start and end along the outline, radius (all turn left, inside on the left).
struct Arc {
    double from, to, radius;
};
constexpr Arc kArcs[] = {{0, 2.5034, 3.6439},
                         {2.5034, 14.3052, 11.0635},
                         {14.3052, 28.0451, 7.68},
                         {28.0451, 39.8469, 11.0635},
                         {39.8469, 42.3503, 3.6439}};
constexpr double kOutlineLength = 42.3503;

// The exact area between an arc and the curve `shift` off it (outside when positive): a ring sector.
double ringSector(const Arc& arc, double shift) {
    const double theta = (arc.to - arc.from) / arc.radius;
    return std::abs(theta / 2 * ((arc.radius + shift) * (arc.radius + shift) - arc.radius * arc.radius));
}

class ScanReportTest : public ::testing::Test {
protected:
    ScanReport run(const std::vector<ScanPointInput>& points, ScanOptions options = {}) const {
        return ComputeScanReport(points, gen.route.elements(), gen.outline.elements(), gen.profile, options);
    }
    // Points every 0.1 m along the outline (from 0.05), each shifted by shift(along); at every arc joint
    // where the shift changes, one point with each arc's shift, so the contour steps there.
    template <typename Shift>
    void addSection(std::vector<ScanPointInput>& points, double chainage, const std::string& prefix, Shift&& shift,
                    const std::vector<std::pair<double, double>>& joints = {}) const {
        std::vector<std::pair<double, double>> places;  // along, shift
        for (double s = 0.05; s < kOutlineLength; s += 0.1) places.emplace_back(s, shift(s));
        for (const auto& [along, before] : joints) {
            places.emplace_back(along, before);
            places.emplace_back(along, shift(along + 1e-9));
        }
        std::stable_sort(places.begin(), places.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (const auto& [along, d] : places) {
            points.push_back(gen.at(chainage, along, d, prefix + "-" + std::to_string(points.size() + 1),
                                    static_cast<int>(points.size() + 1)));
        }
    }
    const ScanSection& section(const ScanReport& r, double chainage) const {
        const auto found = std::find_if(r.sections.begin(), r.sections.end(),
                                        [&](const ScanSection& s) { return std::abs(s.chainage - chainage) < 1e-9; });
        EXPECT_NE(found, r.sections.end()) << chainage;
        return *found;
    }
    test::ScanGenerator gen;
};

TEST_F(ScanReportTest, ShiftsOverSetArcsGiveTheirLargestValuesSharesAndAreas) {
    std::vector<ScanPointInput> points;
    // 110: the whole outline 0.2 m outside.
    addSection(points, 110, "U", [](double) { return 0.2; });
    // 120: arcs 2 and 4 0.15 m inside, the crown arc 0.25 m outside, the end arcs on the outline.
    const auto stepped = [](double s) {
        if (s > kArcs[2].from && s < kArcs[2].to) return 0.25;
        if ((s > kArcs[1].from && s < kArcs[1].to) || (s > kArcs[3].from && s < kArcs[3].to)) return -0.15;
        return 0.0;
    };
    addSection(points, 120, "S", stepped,
               {{kArcs[1].from, 0.0}, {kArcs[2].from, -0.15}, {kArcs[3].from, 0.25}, {kArcs[4].from, -0.15}});
    const ScanReport r = run(points);
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();

    const ScanSection& uniform = section(r, 110);
    EXPECT_EQ(uniform.label, "K0+110");
    ASSERT_TRUE(uniform.maxOver);
    EXPECT_NEAR(uniform.maxOver->value, 0.2, 0.0015);
    EXPECT_FALSE(uniform.maxUnder);
    EXPECT_NEAR(*uniform.mean, 0.2, 0.001);
    EXPECT_DOUBLE_EQ(*uniform.shareBeyond, 1.0);
    double exactOver = 0;
    for (const Arc& arc : kArcs) exactOver += ringSector(arc, 0.2);
    ASSERT_TRUE(uniform.overArea) << uniform.areaReason;
    EXPECT_NEAR(*uniform.overArea, exactOver, exactOver * 0.01);
    EXPECT_NEAR(*uniform.underArea, 0, exactOver * 0.01);

    const ScanSection& s = section(r, 120);
    std::size_t beyond = 0;
    double sum = 0;
    for (double a = 0.05; a < kOutlineLength; a += 0.1) {
        beyond += std::abs(stepped(a)) > 0.05;
        sum += stepped(a);
    }
    sum += 0.0 - 0.15 - 0.15 + 0.25 + 0.25 - 0.15 - 0.15 + 0.0;  // the joints' pairs
    beyond += 6;
    EXPECT_EQ(s.count, s.computed);
    ASSERT_TRUE(s.maxOver && s.maxUnder);
    EXPECT_NEAR(s.maxOver->value, 0.25, 0.0015);
    EXPECT_NEAR(s.maxUnder->value, 0.15, 0.0015);
    EXPECT_EQ(s.maxOver->point.substr(0, 2), "S-");
    EXPECT_NEAR(*s.mean, sum / static_cast<double>(s.count), 0.001);
    EXPECT_NEAR(*s.shareBeyond, static_cast<double>(beyond) / static_cast<double>(s.count), 1e-12);
    const double over = ringSector(kArcs[2], 0.25);
    const double under = ringSector(kArcs[1], -0.15) + ringSector(kArcs[3], -0.15);
    ASSERT_TRUE(s.overArea && s.underArea) << s.areaReason;
    EXPECT_NEAR(*s.overArea, over, over * 0.01);
    EXPECT_NEAR(*s.underArea, under, under * 0.01);
    // Points come in order around the outline, each with its foot and section coordinates.
    for (std::size_t i = 1; i < s.points.size(); ++i) EXPECT_LE(s.points[i - 1].along, s.points[i].along);
    EXPECT_EQ(s.outline, uniform.outline);
    ASSERT_TRUE(s.plane.elevation && s.plane.x && s.plane.azimuth);

    // Volume between them by average end areas over the empty section at 115 cannot be had.
    const ScanVolume v = ScanVolumes(r.sections, 110, 120);
    EXPECT_FALSE(v.over);
    EXPECT_NE(v.reason.find("K0+115"), std::string::npos) << v.reason;
}

TEST_F(ScanReportTest, SparseAndEmptySectionsAreListedWithTheirReasons) {
    std::vector<ScanPointInput> points;
    addSection(points, 100, "A", [](double) { return 0.1; });
    for (int i = 0; i < 8; ++i) points.push_back(gen.at(110, 0.3 + 5.0 * i, -0.1, "B-" + std::to_string(i), 900 + i));
    points.push_back(gen.at(110, 42.1, -0.1, "B-8", 908));
    addSection(points, 115, "C", [](double) { return 0.1; });
    points.push_back(gen.at(120, 20, 0.3, "D-1"));
    points.push_back(gen.at(120, 21, 0.3, "D-2"));
    const ScanReport r = run(points);
    ASSERT_EQ(r.sections.size(), 5u);
    const ScanSection& empty = section(r, 105);
    EXPECT_EQ(empty.count, 0u);
    EXPECT_FALSE(empty.maxOver || empty.maxUnder || empty.mean || empty.shareBeyond || empty.overArea);
    EXPECT_FALSE(empty.areaReason.empty());
    const ScanSection& sparse = section(r, 110);
    EXPECT_EQ(sparse.count, 9u);
    EXPECT_NEAR(sparse.maxUnder->value, 0.1, 0.0015);
    EXPECT_FALSE(sparse.overArea || sparse.underArea);
    EXPECT_NE(sparse.areaReason.find("没有点"), std::string::npos) << sparse.areaReason;
    const ScanSection& two = section(r, 120);
    EXPECT_FALSE(two.overArea);
    EXPECT_NE(two.areaReason.find("2个点"), std::string::npos) << two.areaReason;
    // Between two covered sections the volume is the average end area times the length.
    const ScanVolume v = ScanVolumes(r.sections, 100, 100);
    EXPECT_FALSE(v.over);
    const ScanVolume whole = ScanVolumes({section(r, 100), section(r, 115)}, 100, 115);
    ASSERT_TRUE(whole.over) << whole.reason;
    EXPECT_NEAR(*whole.over, (*section(r, 100).overArea + *section(r, 115).overArea) / 2 * 15, 1e-9);
}

TEST_F(ScanReportTest, BadPointsGetOneMessageEachAndTheRestIsComputed) {
    std::vector<ScanPointInput> points;
    addSection(points, 100, "A", [](double) { return 0.1; });
    const std::size_t good = points.size();
    points.push_back({"far", 5001, 1, 1, 1});  // no foot on the route
    const ScanPointInput start = gen.at(100, 0, 0, "");
    points.push_back({"floor", 5003, start.x, start.y, start.z - 1});  // below the outline's end
    points.push_back({"huge", 5002, 1e300, 1e300, 1e300});
    const ScanReport r = run(points);
    ASSERT_EQ(r.sections.size(), 1u);
    EXPECT_EQ(r.sections[0].computed, good);
    EXPECT_EQ(r.outsideRoute, 2u);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("第5001行（far）等2个点不在线路范围内"), std::string::npos) << r.messages[0];
    // The point below the outline's ends is in its section, with no over/under-break.
    EXPECT_EQ(r.sections[0].count, good + 1);
    EXPECT_EQ(r.sections[0].points.back().status, ScanPointStatus::OutsideOutline);
}

// A section's window is [section - width, section + width): a point exactly on an edge belongs to the
// section whose window starts there and to no other, so with the default width every point is in exactly
// one section; a window as wide as the spacing puts it in two, a narrow one in none. The chain gives
// chainages to the millimetre, so these points lie exactly on the edges.
TEST_F(ScanReportTest, APointOnAnEdgeBelongsToTheWindowThatStartsThere) {
    struct Case {
        double spacing;
        std::optional<double> width;
        double chainage;
        std::vector<double> sections;  // those holding the point
    };
    const Case cases[] = {
        {5, {}, 102.5, {105}},   {5, {}, 97.5, {100}},    {5, {}, 102.499, {100}}, {2.5, {}, 101.25, {102.5}},
        {5, 5, 105, {105, 110}}, {5, 5, 100, {100, 105}}, {10, 2.5, 107.5, {110}}, {10, 2.5, 112.5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("spacing " + std::to_string(c.spacing) + ", width " +
                     (c.width ? std::to_string(*c.width) : std::string("default")) + ", chainage " +
                     std::to_string(c.chainage));
        ScanOptions options;
        options.spacing = c.spacing;
        options.width = c.width;
        const ScanReport r = run({gen.at(c.chainage, 20, 0.1, "P-1", 1)}, options);
        std::vector<double> holding;
        for (const ScanSection& s : r.sections) {
            if (s.count > 0) holding.push_back(s.chainage);
            for (const ScanPoint& p : s.points) EXPECT_EQ(p.chainage, c.chainage);
        }
        EXPECT_EQ(holding, c.sections);
        EXPECT_EQ(r.outsideSections, c.sections.empty() ? 1u : 0u);
    }
}

// Points without an over/under-break (below the outline's ends) are counted in their section but left out
// of its mean and its share past the tolerance.
TEST_F(ScanReportTest, TheMeanAndShareAreOverTheComputedPointsOnly) {
    std::vector<ScanPointInput> points;
    points.push_back(gen.at(100, 10, -0.1, "A-1", 1));
    points.push_back(gen.at(100, 20, 0.0, "A-2", 2));
    points.push_back(gen.at(100, 30, -0.3, "A-3", 3));
    for (const double end : {0.0, kOutlineLength}) {
        ScanPointInput below = gen.at(100, end, 0, "A-floor", 4);
        below.z -= 1;
        points.push_back(below);
    }
    const ScanReport r = run(points);
    ASSERT_EQ(r.sections.size(), 1u);
    const ScanSection& s = r.sections[0];
    EXPECT_EQ(s.count, 5u);
    EXPECT_EQ(s.computed, 3u);
    ASSERT_TRUE(s.mean && s.shareBeyond);
    EXPECT_NEAR(*s.mean, (-0.1 + 0.0 - 0.3) / 3, 0.001);
    EXPECT_DOUBLE_EQ(*s.shareBeyond, 2.0 / 3);
    ASSERT_TRUE(s.maxUnder);
    EXPECT_NEAR(s.maxUnder->value, 0.3, 0.0015);
    EXPECT_EQ(s.maxUnder->point, "A-3");
}

TEST_F(ScanReportTest, GroupsByNamePrefixAndStopsWhenCancelled) {
    std::vector<ScanPointInput> points;
    addSection(points, 130, "K0+130", [](double) { return 0.1; });
    addSection(points, 100, "K0+100", [](double) { return -0.1; });
    ScanOptions byName;
    byName.byNamePrefix = true;
    const ScanReport r = run(points, byName);
    ASSERT_EQ(r.sections.size(), 2u);
    EXPECT_EQ(r.sections[0].namePrefix, "K0+100");
    EXPECT_NEAR(r.sections[0].chainage, 100, 0.002);
    EXPECT_TRUE(r.sections[1].overArea);

    std::size_t done = 0, total = 0, calls = 0;
    const ScanReport watched = ComputeScanReport(points, gen.route.elements(), gen.outline.elements(), gen.profile, {},
                                                 [&](std::size_t d, std::size_t t) {
                                                     EXPECT_GE(d, done);
                                                     done = d;
                                                     total = t;
                                                     ++calls;
                                                 });
    EXPECT_EQ(done, points.size());
    EXPECT_EQ(total, points.size());
    EXPECT_GE(calls, 2u);

    std::atomic<bool> cancel{true};
    const ScanReport stopped =
        ComputeScanReport(points, gen.route.elements(), gen.outline.elements(), gen.profile, {}, nullptr, &cancel);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.sections.empty());

    ScanOptions tiny;
    tiny.spacing = 1e-6;
    EXPECT_THROW((void)run(points, tiny), Error);
}

// A straight stretch of outline along Yn (its feet at height 0), the contour falling from 0.1 m outside to
// 0.1 m inside: trapezoids and the two triangles either side of the crossing, exactly.
TEST(ScanSectionAreas, SplitWhereTheContourCrossesTheOutline) {
    std::vector<ScanPoint> points;
    for (const auto& [along, d] : std::vector<std::pair<double, double>>{{0, 0.1}, {4, 0.02}, {10, -0.1}}) {
        ScanPoint p;
        p.along = p.across = p.footAcross = along;
        p.height = p.distance = d;
        points.push_back(p);
    }
    const ScanAreas s = SectionAreas(points, 0, 10, 6);
    ASSERT_TRUE(s.over && s.under) << s.reason;
    EXPECT_NEAR(*s.over, (0.1 + 0.02) / 2 * 4 + 0.02 * 1 / 2, 1e-12);  // the crossing lies at 5
    EXPECT_NEAR(*s.under, 0.1 * 5 / 2, 1e-12);
    // The same points against a longer outline: its end is too far from the last point.
    const ScanAreas longer = SectionAreas(points, 0, 17, 6);
    EXPECT_FALSE(longer.over || longer.under);
    EXPECT_NE(longer.reason.find("最后一个点距轮廓终点7米"), std::string::npos) << longer.reason;
}

}  // namespace
}  // namespace ferolin
