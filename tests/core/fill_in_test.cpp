/*
 * Tests NextElementStart, which reads an element table and returns the texts for the start of the
 * element that would follow its last one: chainage, X, Y and azimuth. A table with no element
 * gives nothing and no message. An end chainage that lies in no element gives nothing and one
 * reported message. A cell that is not a number throws ConversionError.
 */
#include "core/alignment/fill_in.h"

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

TEST(NextElementStart, ContinuesTheExampleAlignment) {
    test::RecordingReport report;
    const auto start = NextElementStart(ExampleElementTable(), report);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->StartChainage, "357.14");
    EXPECT_EQ(start->StartX, "404535.282");
    EXPECT_EQ(start->StartY, "598320.827");
    EXPECT_EQ(start->StartAzimuth, "69.0281119");
    EXPECT_TRUE(report.messages.empty());
}

TEST(NextElementStart, WritesTheEndChainageAsParsed) {
    // Typing 81.0180 into the first element's end and the second's start shows that the chainage
    // comes back as the parsed number, 81.018, not as the typed text.
    TextTable t = ExampleElementTable();
    t.setCell(1, 2, "81.0180");
    t.setCell(2, 1, "81.0180");
    t.setRowCount(3);  // the first two elements only
    test::RecordingReport report;
    const auto start = NextElementStart(t, report);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->StartChainage, "131.884");
    // Continuing the straight's end reproduces the second element's start within the example's 2 mm.
    t.setRowCount(2);
    const auto afterStraight = NextElementStart(t, report);
    ASSERT_TRUE(afterStraight);
    EXPECT_EQ(afterStraight->StartChainage, "81.018");
    EXPECT_NEAR(TextToNumber(afterStraight->StartX), 404466.117, 0.002);
    EXPECT_EQ(afterStraight->StartAzimuth, "59.029611");
}

TEST(NextElementStart, NoElementGivesNothingAndNoMessage) {
    TextTable t = ExampleElementTable();
    // A blank end cell in the first element counts as no element at all, so nothing is returned
    // and nothing is reported.
    t.setCell(1, 2, " ");
    test::RecordingReport report;
    EXPECT_FALSE(NextElementStart(t, report));
    EXPECT_TRUE(report.messages.empty());
}

TEST(NextElementStart, EndOutsideEveryElementReportsAndGivesNothing) {
    TextTable t = ExampleElementTable();
    t.setCell(5, 2, "-5");  // the last element ends before the alignment starts: its end lies in no element
    test::RecordingReport report;
    EXPECT_FALSE(NextElementStart(t, report));
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "所求里程超出曲线起止里程范围");
}

TEST(NextElementStart, MalformedCellsThrow) {
    // Both the searched end cell and an ordinary cell of another row are parsed strictly: a stray
    // letter in either throws instead of being skipped.
    test::RecordingReport report;
    TextTable letterInEnd = ExampleElementTable();
    letterInEnd.setCell(5, 2, "35a");
    EXPECT_THROW((void)NextElementStart(letterInEnd, report), ConversionError);
    TextTable letterElsewhere = ExampleElementTable();
    letterElsewhere.setCell(2, 7, "x");
    EXPECT_THROW((void)NextElementStart(letterElsewhere, report), ConversionError);
}

}  // namespace
}  // namespace ferolin
