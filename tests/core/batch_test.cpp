/*
 * Checks how batch stations are planned and how each station becomes a ten-cell worksheet row on
 * the example alignment and profile. PlanBatch and PlanStations divide the length by the interval
 * with no tolerance, keep the whole part plus one as the station count, and derive each chainage
 * from that count. BatchRow and ComputeBatchStation turn one chainage into the row cells. BatchRow
 * passes failures to a report, while ComputeBatchStation returns them as flags. A station held by
 * no element keeps only its chainage and elevation cells.
 */
#include "core/alignment/batch.h"

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/errors.h"
#include "core/profile/example_profile.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

TEST(Batch, PlansTheStationsOfTheExampleAlignment) {
    const ElementList elements = ReadElements(ExampleElementTable());
    const BatchPlan plan = PlanBatch(elements, 10);
    EXPECT_EQ(plan.Count, 36);  // 0 to 350; the end 357.14 is not a station
    EXPECT_EQ(plan.chainage(35), 350);
    // An interval longer than the alignment still gives the start station.
    EXPECT_EQ(PlanBatch(elements, 400).Count, 1);
    // 357.14 / 357.14 is exactly 1, so the end at 357.14 becomes a second station.
    EXPECT_EQ(PlanBatch(elements, 357.14).Count, 2);
    // A zero interval makes the count a division by zero, which is refused as ArithmeticError.
    EXPECT_THROW((void)PlanBatch(elements, 0), ArithmeticError);
    EXPECT_TRUE(PlanBatch(elements, -10).empty());  // the window fails after writing the header
    EXPECT_FALSE(PlanBatch(elements, 400).empty());
    // 357.14 / 1e-6 is about 3.6e8 stations, which is more rows than a worksheet holds.
    EXPECT_THROW((void)PlanBatch(elements, 1e-6), Error);  // more stations than a worksheet holds
    EXPECT_THROW((void)PlanBatch(ElementList{}, 10), Error);
}

TEST(Batch, HeadersCarryTheOffsetsAsTyped) {
    const BatchCells h = BatchHeaders("0", "7.50");
    const BatchCells expected = {
        "里程",           "0m左边桩X坐标", "0m左边桩Y坐标", "7.50m右边桩X坐标", "7.50m右边桩Y坐标", "线切角(度)",
        "线切角(度分秒)", "里程",          "高程",          "简化里程示例"};
    EXPECT_EQ(h, expected);
    EXPECT_EQ(kStationLabelFormula.size(), 62u);
}

TEST(Batch, RowsMatchTheExampleFigures) {
    const ElementList elements = ReadElements(ExampleElementTable());
    const Profile profile(ExampleProfileTable());
    const BatchPlan plan = PlanBatch(elements, 10);
    test::RecordingReport report;
    // Zero offsets on both sides put both stakes on the centre point, which is why left and right
    // coordinates are equal in the rows below.
    const StakeSettings stakes{0, 0, 90};
    const BatchCells first = BatchRow(elements, profile, stakes, plan.chainage(0), 0, report);
    const BatchCells row2 = {"0",         "404424.426", "597987.49", "404424.426", "597987.49",
                             "59.029611", "59°1′46.6″", "0",         "276.18",     std::string(kStationLabelFormula)};
    EXPECT_EQ(first, row2);
    const BatchCells at120 = BatchRow(elements, profile, stakes, plan.chainage(12), 12, report);
    const BatchCells row14 = {"120",         "404485.53", "598090.754", "404485.53", "598090.754", "62.3213086402854",
                              "62°19′16.7″", "120",       "282.18",     ""};
    EXPECT_EQ(at120, row14);
    const BatchCells last = BatchRow(elements, profile, stakes, plan.chainage(35), 35, report);
    EXPECT_EQ(last[1], "404532.844");
    EXPECT_EQ(last[2], "598314.117");
    EXPECT_TRUE(report.messages.empty());
}

TEST(Batch, AStationInAGapKeepsOnlyItsChainageAndElevation) {
    TextTable table = ExampleElementTable();
    table.setCell(3, 1, "140");  // the arc now starts at 140: 131.884 to 140 is held by no element
    const ElementList elements = ReadElements(table);
    test::RecordingReport report;
    // Default stakes and index 1: the label cell stays empty here as well.
    const BatchCells row = BatchRow(elements, Profile(ExampleProfileTable()), {}, 135, 1, report);
    EXPECT_EQ(report.messages, std::vector<std::string>{"所求里程超出曲线起止里程范围"});
    EXPECT_EQ(row[0], "135");
    EXPECT_EQ(row[7], "135");
    EXPECT_EQ(row[8], "282.93");
    // Every cell that needs a point on an element is left empty: both stakes, both angle forms and
    // the label.
    for (int c : {1, 2, 3, 4, 5, 6, 9}) EXPECT_EQ(row[static_cast<std::size_t>(c)], "") << c;
}

TEST(Batch, StationsArePlannedFromTheirCountNeverByAddingSteps) {
    struct Case {
        double start, length, interval;
        std::int64_t count;
        double last;
    };
    // Worked case: 4000 / 10 = 400 exactly, so there are 401 stations and the last is 2000 + 400 *
    // 10 = 6000. With 15 / 10 = 1.5 the whole part is 1, giving 2 stations and a last station of
    // 2010.
    const Case cases[] = {
        {2000, 4000, 10, 401, 6000},                                 // the end is a station when the quotient is whole
        {2000, 15, 10, 2, 2010},                                     // not otherwise
        {2000, 0, 10, 1, 2000},      {6000, -4000, -10, 401, 2000},  // descending
        {2940, 180, 10, 19, 3120},   {0, 0.3, 0.1, 3, 0.2},  // 0.3 / 0.1 is 2.9999999999999996: no tolerance is added
    };
    for (const Case& c : cases) {
        const BatchPlan plan = PlanStations(c.start, c.length, c.interval);
        EXPECT_EQ(plan.Count, c.count) << c.start << " " << c.length << " " << c.interval;
        // The last chainage is exact because it is computed as start plus index times interval,
        // not by adding steps.
        EXPECT_DOUBLE_EQ(plan.chainage(plan.Count - 1), c.last);
    }
    // A length and an interval of opposite signs give a negative quotient and no stations.
    EXPECT_TRUE(PlanStations(6000, -4000, 10).empty());
    EXPECT_THROW((void)PlanStations(0, 100, 0), ArithmeticError);
    EXPECT_THROW((void)PlanStations(0, 1e300, 1e-300), ArithmeticError);  // an infinite count
    EXPECT_THROW((void)PlanStations(0, 100, 1e-5), Error);                // more rows than a worksheet holds
}

TEST(Batch, AStationTellsWhatWentWrongInsteadOfReportingIt) {
    TextTable table = ExampleElementTable();
    table.setCell(3, 1, "140");  // a gap from 131.884 to 140
    const ElementList elements = ReadElements(table);
    TextTable profileTable = ExampleProfileTable();
    profileTable.setCell(2, 3, "x");  // every elevation fails
    const BatchStation gap = ComputeBatchStation(elements, Profile(profileTable), {}, 135, 0);
    EXPECT_TRUE(gap.outsideAlignment);
    EXPECT_TRUE(gap.elevationFailed);
    // The failed elevation leaves its cell empty rather than writing 0; index 0 still gets the
    // label formula.
    const BatchCells cells = {"135", "", "", "", "", "", "", "135", "", std::string(kStationLabelFormula)};
    EXPECT_EQ(gap.cells, cells);

    const BatchStation held = ComputeBatchStation(elements, Profile(ExampleProfileTable()), {}, 120, 12);
    EXPECT_FALSE(held.outsideAlignment);
    EXPECT_FALSE(held.elevationFailed);
    EXPECT_EQ(held.cells[8], "282.18");

    // BatchRow reports the same failures, one message each, and writes no 0 for the failed elevation.
    test::RecordingReport report;
    const BatchCells row = BatchRow(elements, Profile(profileTable), {}, 135, 0, report);
    EXPECT_EQ(report.messages, (std::vector<std::string>{"所求里程超出曲线起止里程范围", "输入数据错误"}));
    EXPECT_EQ(row, cells);
    // GapStationsMessage puts the number of gap stations into the same base message as the one
    // reported per station.
    EXPECT_EQ(GapStationsMessage(3), "所求里程超出曲线起止里程范围（3个桩号不在任何线元内，只输出了里程和高程）");
}

TEST(Batch, FormulaStationTextIsWhatTheFormulaComputes) {
    // Kilometres are the floor of chainage / 1000 and metres are the remainder, so -5 gives K-1
    // and 995.
    const std::pair<double, const char*> cases[] = {
        {0, "K0+0"},    {1234.5, "K1+234.5"}, {1234.56, "K1+234.56"}, {999.999, "K0+999.999"},
        {3000, "K3+0"}, {-5, "K-1+995"},
    };
    for (const auto& [chainage, label] : cases) EXPECT_EQ(FormulaStationText(chainage), label) << chainage;
}

}  // namespace
}  // namespace ferolin
