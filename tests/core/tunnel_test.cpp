#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/errors.h"
#include "core/profile/example_profile.h"
#include "core/tunnel/example_section.h"
#include "core/tunnel/over_under_break.h"
#include "core/tunnel/section_transform.h"
#include "support/element_rows.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

using test::ElementRows;
using test::RecordingReport;

struct TransformCase {
    double x0, y0, z0, xa, ya, za;
    bool left;
    double xn, yn;
};

TEST(SectionTransform, HeightAndSignedPlanDistance) {
    const TransformCase cases[] = {
        {0, 0, 0, 3, 4, 5, false, 5, 5},
        {0, 0, 0, 3, 4, 5, true, 5, -5},
        {10, 20, 30, 10, 20, 37.5, false, 7.5, 0},  // straight above: Yn 0 either side
        {10, 20, 30, 10, 20, 22.5, true, -7.5, 0},
        {0, 0, 0, 0, 0, 0.0625, false, 0.062, 0},  // thousandths, an exact half to even
        {0, 0, 0, 0, 0.1875, -0.0625, true, -0.062, -0.188},
    };
    for (const auto& c : cases) {
        const SectionPoint p = SectionTransform(c.x0, c.y0, c.z0, c.xa, c.ya, c.za, c.left);
        EXPECT_EQ(p.Xn, c.xn) << c.za;
        EXPECT_EQ(p.Yn, c.yn) << c.za;
    }
}

TEST(SectionTransform, ManualWindowInitialValues) {
    EXPECT_EQ(
        SectionTransformTexts("404485.530", "598090.754", "282.180", "404479.331", "598094.006", "286.753", false),
        (SectionPointTexts{"4.573", "7"}));
    EXPECT_THROW((void)SectionTransformTexts("点不在线路范围内", "1", "1", "1", "1", "1", false), ConversionError);
    EXPECT_THROW((void)SectionTransformTexts("0", "0", "0", "0", "0", "1E306", false), ArithmeticError);
}

TEST(LocateBasePoint, CopiesTheTextsAndTakesTheSide) {
    const BasePointTexts left = LocateBasePoint({"120", "左边距=7", "404485.53", "598090.754", "282.18", Side::Left});
    EXPECT_EQ(left, (BasePointTexts{"404485.53", "598090.754", "282.18", true}));
    EXPECT_EQ(LocateBasePoint({"5", "右边距=0", "1", "2", "3", Side::Right}).SideLeft, false);
    const BasePointTexts outside = LocateBasePoint(InverseTexts::Outside());
    EXPECT_EQ(outside.X0, "点不在线路范围内");
    EXPECT_EQ(outside.Z0, "点不在线路范围内");
    EXPECT_FALSE(outside.SideLeft.has_value());
}

TEST(OverUnderBreakText, KindAndAmount) {
    const auto text = [](const char* sideOffset, std::optional<Side> side) {
        InverseTexts t;
        t.SideOffset = sideOffset;
        t.FootSide = side;
        return OverUnderBreakText(t);
    };
    EXPECT_EQ(text("左边距=0.35", Side::Left), "欠挖=0.35");
    EXPECT_EQ(text("右边距=0.35", Side::Right), "超挖=0.35");
    EXPECT_EQ(text("右边距=0", Side::Right), "超挖=0");
    EXPECT_EQ(text("左边距=", Side::Left), "欠挖=");
    EXPECT_EQ(text("未计算", std::nullopt), "=");
    EXPECT_EQ(text("", std::nullopt), "=");
}

// The one-click chain on the example route and section, with the window's initial point.
TEST(OverUnderBreak, InitialPointOfTheWindow) {
    TextTable route = ExampleElementTable();
    const TextTable before = route;
    const Profile profile(ExampleProfileTable());
    RecordingReport report;
    const OverUnderBreakRun run =
        OverUnderBreak("404481.28", "598092.984", "289.575", route, ExampleSectionTable(), profile, report);
    EXPECT_EQ(route, before);
    EXPECT_TRUE(report.messages.empty());
    EXPECT_EQ(run.Outcome, OverUnderBreakOutcome::Completed);

    // By hand: the route's centre point at 120 is (404485.5304, 598090.7545) heading 62.3213 degrees; the
    // measured point lies 4.8 m along the right normal (152.3213 degrees) from it, and the profile gives 282.18
    // there. So the base point is the window's (404485.53, 598090.754, 282.18), the side right, and
    // Xn = 289.575 - 282.18 = 7.395, Yn = 4.8.
    EXPECT_EQ(run.BasePoint, (BasePointTexts{"404485.53", "598090.754", "282.18", false}));
    EXPECT_EQ(run.Section, (SectionPointTexts{"7.395", "4.8"}));
    EXPECT_EQ(run.Position, "右边距=4.8");
    EXPECT_EQ(run.Chainage, "120");

    // The crown arc (row 3, radius 7.68, turning left from (6.9245, 5.9897) at 321.2524661 degrees) has its
    // centre 7.68 m along 231.2524661 degrees: (2.117666, -0.00002). (7.395, 4.8) is 7.133754 m from it,
    // 0.546246 inside the arc, in the direction 42.283 degrees against 51.254 for the arc's start: 8.971
    // degrees of arc, 1.20158 m, after the start chainage 14.3052. No other arc has a foot nearer.
    const double deg = std::numbers::pi / 180;
    const double xc = 6.9245 + 7.68 * std::cos((321.2524661 - 90) * deg);
    const double yc = 5.9897 + 7.68 * std::sin((321.2524661 - 90) * deg);
    const double inside = 7.68 - std::hypot(7.395 - xc, 4.8 - yc);
    EXPECT_NEAR(inside, 0.546246, 1e-6);
    const double arc = 7.68 * (std::atan2(5.9897 - yc, 6.9245 - xc) - std::atan2(4.8 - yc, 7.395 - xc));
    EXPECT_NEAR(14.3052 + arc, 15.50678, 1e-5);
    EXPECT_EQ(run.Break, "欠挖=0.546");
    ASSERT_TRUE(run.Inverse);
    EXPECT_EQ(run.Inverse->X, "7.395");
    EXPECT_EQ(run.Inverse->Y, "4.8");
    EXPECT_EQ(run.Inverse->Results.Chainage, "15.507");
    EXPECT_EQ(run.Inverse->Results.SideOffset, "左边距=0.546");
}

// A straight route north from (1000, 2000), chainage 0 to 100; the example profile gives 278.68 at 50, so a
// point (1050, 2000 + Yn, 278.68 + Xn) transforms to (Xn, Yn) exactly.
class OneClick : public ::testing::Test {
protected:
    TextTable route = ElementRows({{"直线", "0", "100", "1000", "2000", "0", "无", "0", "0"}}, 3);
    const TextTable before = route;
    TextTable section = ExampleSectionTable();
    const Profile profile{ExampleProfileTable()};
    RecordingReport report;

    OverUnderBreakRun Run(std::string_view xa, std::string_view ya, std::string_view za) {
        return OverUnderBreak(xa, ya, za, route, section, profile, report);
    }
};

TEST_F(OneClick, ThirtyFiveCentimetresInsideAndOutsideTheCrown) {
    // (9.369, 1.071) is 0.3499976 inside the crown arc, (10.083, 1.017) 0.3499989 outside it.
    const OverUnderBreakRun under = Run("1050", "2001.071", "288.049");
    EXPECT_EQ(under.Section, (SectionPointTexts{"9.369", "1.071"}));
    EXPECT_EQ(under.Break, "欠挖=0.35");
    EXPECT_EQ(under.Position, "右边距=1.071");
    EXPECT_EQ(under.Chainage, "50");
    const OverUnderBreakRun over = Run("1050", "2001.017", "288.763");
    EXPECT_EQ(over.Break, "超挖=0.35");
    // The same point on the left of the route: Yn negative, the arch is symmetric.
    const OverUnderBreakRun leftSide = Run("1050", "1998.983", "288.763");
    EXPECT_EQ(leftSide.Section, (SectionPointTexts{"10.083", "-1.017"}));
    EXPECT_EQ(leftSide.Position, "左边距=1.017");
    EXPECT_TRUE(leftSide.Break.starts_with("超挖=0.35")) << leftSide.Break;
    EXPECT_EQ(route, before);
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(OneClick, EveryWayOutLeavesTheRouteTableAsItWas) {
    // No foot on the route: all three results say so and the section is not consulted.
    section.setCell(2, 7, "not a number");
    OverUnderBreakRun run = Run("900", "2005", "280");
    EXPECT_EQ(run.Outcome, OverUnderBreakOutcome::Completed);
    EXPECT_EQ(run.Break, "点不在线路范围内");
    EXPECT_EQ(run.Position, "点不在线路范围内");
    EXPECT_EQ(run.Chainage, "点不在线路范围内");
    EXPECT_EQ(run.BasePoint->X0, "点不在线路范围内");
    EXPECT_FALSE(run.Section);
    EXPECT_EQ(run.Inverse->X, "900");
    EXPECT_EQ(route, before);

    // A bad section cell fails inside the swap.
    EXPECT_THROW((void)Run("1050", "2001.071", "288.049"), ConversionError);
    EXPECT_EQ(route, before);
    section = ExampleSectionTable();

    // A measured point that is not a number fails before anything.
    EXPECT_THROW((void)Run("1050", "abc", "288.049"), ConversionError);
    EXPECT_EQ(route, before);

    // Za not a number: the transform's own message, no section run on stale coordinates.
    run = Run("1050", "2001.071", "");
    EXPECT_EQ(run.Outcome, OverUnderBreakOutcome::TransformFailed);
    EXPECT_EQ(report.messages, std::vector<std::string>{"数据输入错误"});
    EXPECT_EQ(run.Break, "");
    EXPECT_EQ(run.Position, "右边距=1.071");
    EXPECT_FALSE(run.Section);
    EXPECT_EQ(route, before);

    // A section table with more rows than the route, and a point beyond the outline's ends.
    section.setRowCount(20);
    run = Run("1050", "2004", "269.68");  // (Xn, Yn) = (-9, 4): below the lower right end
    EXPECT_EQ(run.Outcome, OverUnderBreakOutcome::Completed);
    EXPECT_EQ(run.Section, (SectionPointTexts{"-9", "4"}));
    EXPECT_EQ(run.Break, "点不在线路范围内");
    EXPECT_EQ(run.Position, "点不在线路范围内");
    EXPECT_EQ(run.Chainage, "点不在线路范围内");
    EXPECT_EQ(route, before);

    // An empty section: its message, the route results stay, no over/under-break.
    section = ElementRows({}, 4);
    report.messages.clear();
    run = Run("1050", "2001.071", "288.049");
    EXPECT_EQ(run.Outcome, OverUnderBreakOutcome::SectionTableEmpty);
    EXPECT_EQ(report.messages, std::vector<std::string>{"线路要素表数据缺失，请补充完整"});
    EXPECT_EQ(run.Break, "");
    EXPECT_EQ(run.Chainage, "50");
    EXPECT_EQ(route, before);
}

TEST_F(OneClick, EmptyRouteStopsAtOnce) {
    route = ElementRows({}, 2);
    const TextTable emptyBefore = route;
    const OverUnderBreakRun run = Run("1050", "2001.071", "288.049");
    EXPECT_EQ(run.Outcome, OverUnderBreakOutcome::RouteTableEmpty);
    EXPECT_EQ(report.messages, std::vector<std::string>{"线路要素表数据缺失，请补充完整"});
    EXPECT_FALSE(run.BasePoint);
    EXPECT_FALSE(run.Inverse);
    EXPECT_EQ(run.Break, "");
    EXPECT_EQ(route, emptyBefore);
}

TEST(ExampleSectionTable, FiveArcsJoinedEndToStart) {
    const ElementList arcs = ReadElements(ExampleSectionTable());
    ASSERT_EQ(arcs.size(), 5u);
    EXPECT_EQ(ExampleSectionTable().cell(0, 1), "   起点桩号");
    for (std::size_t i = 0; i + 1 < arcs.size(); ++i) {
        const StationPoint end = PointOnElement(arcs[i], arcs[i].EndChainage);
        EXPECT_NEAR(end.X, arcs[i + 1].StartX, 0.001) << i;
        EXPECT_NEAR(end.Y, arcs[i + 1].StartY, 0.001) << i;
    }
    const StationPoint last = PointOnElement(arcs[4], 42.3503);
    EXPECT_NEAR(last.X, -6.0334, 0.001);
    EXPECT_NEAR(last.Y, -5.948, 0.001);
}

}  // namespace
}  // namespace ferolin
