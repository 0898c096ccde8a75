#include "core/inverse/inverse_chainage.h"

#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/inverse/inverse_texts.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "support/beside.h"
#include "support/element_rows.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

using test::ElementRows;
using test::RecordingReport;

using test::Beside;
using test::kDeg;

class ExampleInverse : public ::testing::Test {
protected:
    TextTable table = ExampleElementTable();
    ElementList elements = ReadElements(table);
    Profile profile{ExampleProfileTable()};
    RecordingReport report;
};

TEST_F(ExampleInverse, InitialPointOfTheWindow) {
    const auto texts = RunInverse("404491.729", "598087.503", table, profile, report);
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (InverseTexts{"120", "左边距=7", "404485.53", "598090.754", "282.18", Side::Left}));
    EXPECT_TRUE(report.messages.empty());
    // One step per element, one per spiral scan step, each scan step after a yield.
    EXPECT_EQ(report.yields + 5, report.steps);
    EXPECT_NEAR(report.steps, InverseProgressMaximum(elements), 20);
}

// Points generated at known chainages and offsets on every element come back within a millimetre.
TEST_F(ExampleInverse, GeneratedPointsOnEveryElementComeBack) {
    for (const Element& e : elements) {
        const double length = e.EndChainage - e.StartChainage;
        for (double chainage : {e.StartChainage + 0.35, e.StartChainage + length * 0.61, e.EndChainage - 0.2}) {
            const StationPoint centre = *PointAtChainage(elements, chainage, report);
            for (double offset : {-20.0, -7.25, -0.5, 0.0, 0.5, 7.25, 20.0}) {
                const auto [x, y] = Beside(centre, offset);
                const InverseResult r = InverseChainage(elements, x, y, report);
                ASSERT_TRUE(r.Found) << e.Note << " " << chainage << " " << offset;
                EXPECT_NEAR(r.Chainage, chainage, 0.001) << e.Note << " " << chainage << " " << offset;
                EXPECT_NEAR(r.Offset, std::fabs(offset), 0.001) << e.Note << " " << chainage << " " << offset;
                if (offset != 0) {
                    EXPECT_EQ(r.Side, offset < 0 ? Side::Left : Side::Right) << chainage << " " << offset;
                }
                const StationPoint found = *PointAtChainage(elements, r.Chainage, report);
                EXPECT_EQ(r.CentreX, found.X);
                EXPECT_EQ(r.CentreY, found.Y);
            }
        }
    }
    EXPECT_TRUE(report.messages.empty());
}

// Two stakes of the single station (the second rounded to the millimetre, so its centre is 404495.627, not
// the station's 404495.626) that the projections alone leave outside: on the incomplete spiral the
// distance is flat to a micrometre over several millimetres around the foot, and on the arc the chord walk
// stops a fraction of a millimetre short of the foot, which the normal check sees magnified by the offset.
TEST_F(ExampleInverse, StakesWhoseFootTheProjectionsMissAreFound) {
    struct Case {
        const char* x;
        const char* y;
        InverseTexts expected;
    };
    const Case cases[] = {
        {"404530.806", "598227.22", {"262.365", "左边距=13.04", "404517.792", "598228.054", "", Side::Left}},
        {"404502.071", "598109.375", {"143.604", "左边距=6.99", "404495.627", "598112.082", "", Side::Left}},
    };
    for (const Case& c : cases) {
        const auto texts = RunInverse(c.x, c.y, table, profile, report);
        ASSERT_TRUE(texts) << c.x;
        EXPECT_EQ(texts->Chainage, c.expected.Chainage) << c.x;
        EXPECT_EQ(texts->SideOffset, c.expected.SideOffset) << c.x;
        EXPECT_EQ(texts->CentreX, c.expected.CentreX) << c.x;
        EXPECT_EQ(texts->CentreY, c.expected.CentreY) << c.x;
    }
    EXPECT_TRUE(report.messages.empty());
}

// Stakes of the single station (centre point and side stakes at a right angle) at offsets up to 30 m on both
// sides of every element invert to their chainage and offset within a millimetre.
TEST_F(ExampleInverse, SideStakesOfEveryElementInvertToTheirStation) {
    for (const Element& e : elements) {
        const double length = e.EndChainage - e.StartChainage;
        std::vector<double> chainages{e.StartChainage + 0.05, e.StartChainage + length * 0.27,
                                      e.StartChainage + length * 0.58, e.EndChainage - 0.05};
        if (e.StartChainage < 262.365 && 262.365 < e.EndChainage) chainages.push_back(262.365);
        if (e.StartChainage < 143.604 && 143.604 < e.EndChainage) chainages.push_back(143.604);
        for (const double chainage : chainages) {
            const StationPoint centre = *PointAtChainage(elements, chainage, report);
            for (const double offset : {0.2, 3.5, 6.99, 13.04, 21.7, 30.0}) {
                const SideStakes stakes = SideStakesAt(centre, offset, offset, 90);
                for (const auto& [x, y, side] : {std::tuple{stakes.LeftX, stakes.LeftY, Side::Left},
                                                 std::tuple{stakes.RightX, stakes.RightY, Side::Right}}) {
                    const InverseResult r = InverseChainage(elements, x, y, report);
                    ASSERT_TRUE(r.Found) << e.Note << " " << chainage << " " << offset;
                    EXPECT_NEAR(r.Chainage, chainage, 0.001) << e.Note << " " << chainage << " " << offset;
                    EXPECT_NEAR(r.Offset, offset, 0.001) << e.Note << " " << chainage << " " << offset;
                    EXPECT_EQ(r.Side, side) << e.Note << " " << chainage << " " << offset;
                }
            }
        }
    }
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(ExampleInverse, PointOnTheCentreLineCountsAsRight) {
    // The start of element 1 is its own centre point: D = 0 exactly.
    const auto texts = RunInverse("404424.426", "597987.49", table, profile, report);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->Chainage, "0");
    EXPECT_EQ(texts->SideOffset, "右边距=0");
}

TEST_F(ExampleInverse, PointsBeforeTheStart) {
    const StationPoint start = *PointAtChainage(elements, 0, report);
    // On the normal through the start: chainage 0.
    const auto [xn, yn] = Beside(start, -6);
    const InverseResult onNormal = InverseChainage(elements, xn, yn, report);
    EXPECT_TRUE(onNormal.Found);
    EXPECT_EQ(NumberToText(Round3(onNormal.Chainage)), "0");
    EXPECT_EQ(onNormal.Side, Side::Left);
    // Behind the start and off the normal: nothing anywhere.
    const double back = (start.Azimuth + 180) * kDeg;
    const auto [xb, yb] = Beside({start.X + 30 * std::cos(back), start.Y + 30 * std::sin(back), 0, start.Azimuth}, 4);
    EXPECT_FALSE(InverseChainage(elements, xb, yb, report).Found);
    const auto texts = RunInverse(NumberToText(xb), NumberToText(yb), table, profile, report);
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, InverseTexts::Outside());
}

TEST_F(ExampleInverse, FailuresBeforeTheSearch) {
    EXPECT_THROW((void)RunInverse("abc", "598087.503", table, profile, report), ConversionError);
    table.setCell(3, 7, "2x60");
    EXPECT_THROW((void)RunInverse("404491.729", "598087.503", table, profile, report), ConversionError);
    EXPECT_EQ(report.steps, 0);
    EXPECT_EQ(report.yields, 0);
}

// The window sets up its gauge when the run starts: after everything was read, before the first step,
// with the maximum of the table; never for a run that fails while reading or has no elements.
TEST_F(ExampleInverse, StartingIsCalledOnceBeforeTheSearch) {
    std::vector<std::pair<int, int>> calls;  // maximum, steps so far
    const auto starting = [&](int maximum) { calls.emplace_back(maximum, report.steps); };
    ASSERT_TRUE(RunInverse("404491.729", "598087.503", table, profile, report, starting));
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{InverseProgressMaximum(elements), 0}}));

    calls.clear();
    EXPECT_FALSE(RunInverse("1", "2", ElementRows({}, 5), profile, report, starting));
    table.setCell(3, 7, "2x60");
    EXPECT_THROW((void)RunInverse("404491.729", "598087.503", table, profile, report, starting), ConversionError);
    EXPECT_TRUE(calls.empty());
    report.messages.clear();
}

TEST(InverseChainage, EmptyTableReportsAndGivesNothing) {
    RecordingReport report;
    const Profile profile(ExampleProfileTable());
    const TextTable empty = ElementRows({}, 5);
    EXPECT_FALSE(RunInverse("1", "2", empty, profile, report));
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "线路要素表数据缺失，请补充完整");
    EXPECT_FALSE(InverseChainage(ElementList{}, 1, 2, report).Found);
}

TEST(InverseChainage, BadProfileShowsElevationZero) {
    RecordingReport report;
    TextTable badProfile = ExampleProfileTable();
    badProfile.setCell(1, 4, "x");
    const auto texts = RunInverse("404491.729", "598087.503", ExampleElementTable(), Profile(badProfile), report);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->Chainage, "120");
    EXPECT_EQ(texts->Elevation, "0");
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "输入数据错误");
}

// Two straights meeting at a right angle: north from (0, 0) to chainage 100, then east.
class Corner : public ::testing::Test {
protected:
    ElementList elements = ReadElements(ElementRows({
        {"", "0", "100", "0", "0", "0", "无", "0", "0"},
        {"", "100", "200", "100", "0", "90", "无", "0", "0"},
    }));
    RecordingReport report;
};

TEST_F(Corner, NearerOfTwoFeetInsideTheBendWins) {
    const InverseResult first = InverseChainage(elements, 90, 5, report);  // feet at 90 (5 m) and 105 (10 m)
    EXPECT_TRUE(first.Found);
    EXPECT_NEAR(first.Chainage, 90, 1e-9);
    EXPECT_NEAR(first.Offset, 5, 1e-9);
    EXPECT_EQ(first.Side, Side::Right);
    const InverseResult second = InverseChainage(elements, 95, 8, report);  // feet at 95 (8 m) and 108 (5 m)
    EXPECT_TRUE(second.Found);
    EXPECT_NEAR(second.Chainage, 108, 1e-9);
    EXPECT_NEAR(second.Offset, 5, 1e-9);
    EXPECT_EQ(second.Side, Side::Right);
}

// Two parallel straights 20 m apart with separate chainages, and points exactly halfway between them: the
// feet are equally near, and the earlier candidate keeps the best (the seed, then the lower element).
TEST(InverseChainage, OnATieTheSeedOrTheLowerElementKeepsTheBest) {
    const ElementList elements = ReadElements(ElementRows({
        {"", "0", "100", "0", "0", "0", "无", "0", "0"},
        {"", "1000", "1100", "0", "20", "0", "无", "0", "0"},
    }));
    RecordingReport report;
    struct Case {
        double x, y, chainage;
        Side side;
    };
    const Case cases[] = {
        {50, 10, 50, Side::Right},  // element 1 at 50 and element 2 at 1050, both 10 m away
        {0, 10, 0, Side::Right},    // the seed, element 1 at 0 and element 2 at 1000, all 10 m away
    };
    for (const Case& c : cases) {
        const InverseResult r = InverseChainage(elements, c.x, c.y, report);
        EXPECT_TRUE(r.Found) << c.x;
        EXPECT_EQ(r.Chainage, c.chainage) << c.x;
        EXPECT_EQ(r.Offset, 10) << c.x;
        EXPECT_EQ(r.Side, c.side) << c.x;
    }
}

TEST(InverseChainage, JointOfAStraightAndAnArc) {
    const ElementList elements = ReadElements(ElementRows({
        {"", "0", "100", "0", "0", "0", "无", "0", "0"},
        {"", "100", "200", "100", "0", "0", "右", "100", "100"},
    }));
    RecordingReport report;
    const InverseResult r = InverseChainage(elements, 100, -5, report);
    EXPECT_TRUE(r.Found);
    EXPECT_NEAR(r.Chainage, 100, 1e-9);
    EXPECT_EQ(NumberToText(Round3(r.Chainage)), "100");
    EXPECT_EQ(r.Side, Side::Left);
    EXPECT_NEAR(r.Offset, 5, 1e-9);
}

TEST(InverseProgressMaximum, CountsElementsSpiralsAndAReserve) {
    const ElementList elements = ReadElements(ElementRows({
        {"", "0", "50", "0", "0", "0", "无", "0", "0"},
        {"", "50", "130.4", "0", "0", "0", "右", "0", "300"},
        {"", "130.4", "200", "0", "0", "0", "右", "300", "300"},
        {"", "200", "260", "0", "0", "0", "右", "300", "0"},
        {"", "260", "300", "0", "0", "0", "无", "0", "0"},
    }));
    EXPECT_EQ(InverseProgressMaximum(elements), 475);
    EXPECT_EQ(InverseProgressMaximum(ElementList{}), 110);
    const ElementList absurd = {Element{"", 0, 1E300, 0, 0, 0, "右", 0, 300}};  // a table refuses this row
    EXPECT_EQ(InverseProgressMaximum(absurd), INT_MAX);
}

}  // namespace
}  // namespace ferolin
