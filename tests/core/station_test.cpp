#include "core/alignment/station.h"

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/numbers.h"

namespace ferolin {
namespace {

struct StakeCase {
    double left, right, skew;
    const char *leftX, *leftY, *rightX, *rightY;
};

TEST(SideStakesAt, ReproducesTheSingleStationExamples) {
    const ElementList elements = ReadElements(ExampleElementTable());
    SilentReport quiet;
    const StationPoint p = *PointAtChainage(elements, 120, quiet);
    EXPECT_EQ(DmsText(p.Azimuth), "62度19分16.7秒");
    const StakeCase cases[] = {
        {0, 0, 90, "404485.53", "598090.754", "404485.53", "598090.754"},
        {5, 5, 90, "404489.958", "598088.432", "404481.103", "598093.077"},
        {5, 7.5, 75, "404489.206", "598087.365", "404480.017", "598095.839"},
    };
    for (const auto& c : cases) {
        const SideStakes s = SideStakesAt(p, c.left, c.right, c.skew);
        EXPECT_EQ(NumberToText(Round3(s.LeftX)), c.leftX);
        EXPECT_EQ(NumberToText(Round3(s.LeftY)), c.leftY);
        EXPECT_EQ(NumberToText(Round3(s.RightX)), c.rightX);
        EXPECT_EQ(NumberToText(Round3(s.RightY)), c.rightY);
    }
}

TEST(SideStakesAt, NegativeOffsetCrossesTheCentreLine) {
    const StationPoint p{100, 200, 0, 0};  // heading north: right is east
    const SideStakes s = SideStakesAt(p, -3, -4, 90);
    EXPECT_NEAR(s.RightY, 196, 1e-12);
    EXPECT_NEAR(s.LeftY, 203, 1e-12);
}

}  // namespace
}  // namespace ferolin
