/*
 * Checks the vertical profile read from a text table. CurveLimits gives where a PVI's curve starts
 * and ends, and ElevationAt gives the design elevation at a chainage. Profile splits the line into
 * grade and curve segments bounded by ±kProfileSentinel. Expected elevations are compared as the
 * text NumberToText prints. A failing table gives 0 and one 输入数据错误 message per call, while a
 * chainage beyond the sentinels gives 0 silently.
 */
#include "core/profile/profile.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

using test::RecordingReport;

// Comparing printed digits keeps float noise out of the expected values.
std::string elevationText(const TextTable& table, double chainage, RecordingReport& report) {
    return NumberToText(ElevationAt(table, chainage, report));
}

TEST(CurveLimits, ExampleProfile) {
    const TextTable t = ExampleProfileTable();
    const struct {
        int row;
        double bc, ec;
    } cases[] = {{1, 2940, 3120}, {2, 3767, 3893}, {3, 4747.5, 4912.5}};
    for (const auto& c : cases) {
        // Row 1 worked: PVI at 3030, +5 % then −4 %, R = 2000, so T = 0.09·2000/2 = 90 and the
        // curve runs 2940 to 3120.
        const CurveRange r = CurveLimits(ReadPvi(t, c.row));
        EXPECT_EQ(NumberToText(r.BC), NumberToText(c.bc));
        EXPECT_EQ(NumberToText(r.EC), NumberToText(c.ec));
    }
}

TEST(ElevationAt, ReproducesTheExampleProfile) {
    const TextTable t = ExampleProfileTable();
    const struct {
        double chainage;
        const char* elevation;
    } cases[] = {
        {2000, "376.18"}, {2940, "423.18"},    {3000, "425.28"},     {3030, "425.655"},    {3100, "424.78"},
        {3120, "424.08"}, {3500, "408.88"},    {3767, "398.2"},      {3800, "397.1825"},   {3830, "396.7825"},
        {3893, "397.57"}, {4747.5, "423.205"}, {4830, "424.545625"}, {4912.5, "423.6175"}, {6000, "396.43"},
        {0, "276.18"},    {120, "282.18"},     {-2e10, "0"},         {2e10, "0"},
    };
    // ±2e10 lie beyond the sentinels: they give 0 and, unlike a failure, report nothing; 0 and 120
    // follow row 1's +5 % grade, 427.68 − 0.05·3030 = 276.18.
    RecordingReport report;
    for (const auto& c : cases) EXPECT_EQ(elevationText(t, c.chainage, report), c.elevation) << c.chainage;
    EXPECT_TRUE(report.messages.empty());
}

TEST(ElevationAt, NegativeRadiusFlipsTheCorrectionOnly) {
    TextTable t = ExampleProfileTable();
    // Limits are unchanged, and the external 2.025 is added instead of subtracted: 427.68 − 2.025
    // = 425.655 becomes 427.68 + 2.025 = 429.705.
    t.setCell(1, 3, "-2000");
    const CurveRange r = CurveLimits(ReadPvi(t, 1));
    EXPECT_EQ(r.BC, 2940);
    EXPECT_EQ(r.EC, 3120);
    RecordingReport report;
    EXPECT_EQ(elevationText(t, 3030, report), "429.705");
}

TEST(ElevationAt, CountStopsAtTheFirstEmptyPviChainage) {
    TextTable t = ExampleProfileTable();
    // Blanking row 2's chainage ends the count at 1, so 6000 follows row 1's −4 % grade: 427.68 −
    // 0.04·2970 = 308.88.
    t.setCell(2, 4, "");
    EXPECT_EQ(CountPvis(t), 1);
    RecordingReport report;
    EXPECT_EQ(elevationText(t, 6000, report), "308.88");
    EXPECT_TRUE(report.messages.empty());
}

TEST(ElevationAt, FailuresReportOncePerCallAndGiveZero) {
    const auto expectFailure = [](const TextTable& t, double chainage) {
        RecordingReport report;
        EXPECT_EQ(ElevationAt(t, chainage, report), 0.0) << chainage;
        ASSERT_EQ(report.messages.size(), 1u) << chainage;
        EXPECT_EQ(report.messages[0], "输入数据错误");
    };

    TextTable noPvi = ExampleProfileTable();
    // A chainage of only whitespace counts as empty.
    noPvi.setCell(1, 4, " ");
    EXPECT_EQ(CountPvis(noPvi), 0);
    for (double c : {0.0, 3030.0, -1e9}) expectFailure(noPvi, c);  // the header row is evaluated
    RecordingReport quiet;
    EXPECT_EQ(ElevationAt(noPvi, 2e10, quiet), 0.0);  // beyond the sentinels nothing is evaluated
    EXPECT_TRUE(quiet.messages.empty());

    // A radius that does not parse fails every call, even at 2e10, which the empty table answered
    // quietly.
    TextTable badRadius = ExampleProfileTable();
    badRadius.setCell(3, 3, "3000a");
    for (double c : {3000.0, 2e10}) expectFailure(badRadius, c);  // the whole table is parsed first

    // A radius of 0 makes the curve a single point, where the following grade always wins: a sharp
    // break, no failure.
    TextTable zeroRadius = ExampleProfileTable();
    zeroRadius.setCell(1, 3, "0");
    RecordingReport fine;
    EXPECT_EQ(elevationText(zeroRadius, 3030, fine), "427.68");
    // At 3029 the +5 % grade gives 427.68 − 0.05 = 427.63; at 3031 the −4 % grade gives 427.68 −
    // 0.04 = 427.64.
    EXPECT_EQ(elevationText(zeroRadius, 3029, fine), "427.63");
    EXPECT_EQ(elevationText(zeroRadius, 3031, fine), "427.64");
    EXPECT_TRUE(fine.messages.empty());
}

TEST(ElevationAt, NoteColumnIsNeverInterpreted) {
    TextTable t = ExampleProfileTable();
    // Column 0 holds the note.
    t.setCell(2, 0, "abc,1.5 x");
    RecordingReport report;
    EXPECT_EQ(elevationText(t, 3830, report), "396.7825");
    EXPECT_TRUE(report.messages.empty());
}

TEST(ElevationAt, CurvesThatTouchOrOverlapTakeTheLaterCurve) {
    // A header row plus two PVI rows of note, grades in percent, radius, chainage and elevation: T
    // = |0.02 + 0.02|·5000/2 = 100.
    TextTable t(3, kProfileColumns);
    // Curve 1 from 900 to 1100, curve 2 from 1100 to 1300: they touch at 1100.
    const char* rows[2][6] = {{"a", "2", "-2", "5000", "1000", "100"}, {"b", "-2", "2", "5000", "1200", "96"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) t.setCell(r + 1, c, rows[r][c]);
    const Profile profile(t);
    RecordingReport report;
    const Pvi second = ReadPvi(t, 2);
    EXPECT_DOUBLE_EQ(profile.ElevationAt(1100, report), CurveElevation(second, 1100));
    // Overlap: move curve 2 earlier, so curve 2 runs from 1050.
    t.setCell(2, 4, "1150");
    // 97 keeps the PVI on the −2 % grade, 100 − 0.02·150, and curve 2 now runs 1050 to 1250,
    // overlapping curve 1 from 1050 to 1100.
    t.setCell(2, 5, "97");
    const Profile overlapping(t);
    EXPECT_DOUBLE_EQ(overlapping.ElevationAt(1080, report), CurveElevation(ReadPvi(t, 2), 1080));
    EXPECT_TRUE(report.messages.empty());
}

TEST(CurveElevation, ZeroRadiusIsAnArithmeticError) {
    Pvi p;
    p.GradeBefore = 0.01;
    p.GradeAfter = -0.01;
    // Called directly, CurveElevation refuses radius 0, though ElevationAt above handles radius 0
    // without failing.
    EXPECT_THROW((void)CurveElevation(p, 0), ArithmeticError);
}

TEST(Profile, SegmentListWithSentinels) {
    const Profile profile(ExampleProfileTable());
    const auto& s = profile.segments();
    // Three PVIs give eight segments: one ending at −sentinel, the grade before, three curves with
    // two grades between, and the grade after.
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0].End, -kProfileSentinel);
    EXPECT_EQ(s[1].Start, -kProfileSentinel);
    EXPECT_EQ(s[1].End, 2940);
    EXPECT_EQ(s[1].kind, ProfileSegment::Kind::GradeBefore);
    EXPECT_EQ(s[3].Start, 3120);
    // The grade between curves 1 and 2 is tagged with row 2, the PVI it leads to.
    EXPECT_EQ(s[3].Row, 2);
    EXPECT_EQ(s[6].kind, ProfileSegment::Kind::Curve);
    EXPECT_EQ(s[7].Start, 4912.5);
    EXPECT_EQ(s[7].End, kProfileSentinel);
    EXPECT_EQ(s[7].kind, ProfileSegment::Kind::GradeAfter);
    EXPECT_EQ(s[7].Row, 3);
}

TEST(Profile, ReachesEveryChainageBetweenTheSentinels) {
    const Profile profile(ExampleProfileTable());
    // Both sentinels are reached, so the sentinel's magnitude lies between 1e9 and 1e10.
    for (const double x : {-kProfileSentinel, -1e9, 0.0, 3000.0, kProfileSentinel})
        EXPECT_TRUE(profile.Reaches(x)) << x;
    for (const double x : {-1e10, 1e10, 1e300}) EXPECT_FALSE(profile.Reaches(x)) << x;
    TextTable malformed = ExampleProfileTable();
    malformed.setCell(1, 4, "abc");
    EXPECT_TRUE(Profile(malformed).Reaches(1e10));  // its failure is reported by ElevationAt
}

}  // namespace
}  // namespace ferolin
