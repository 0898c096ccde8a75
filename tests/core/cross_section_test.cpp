/*
 * Tests CrossSection, which is built from a TextTable whose rows give a station, a side, a
 * widening and then width and slope pairs, against hand-worked surface points, station break
 * tables, per-row refusal messages and a one-sided table. Rows fills a table from row 1 down, so
 * the first given row is the one a message calls row 1. pointAt returns an optional CrossPoint
 * that is empty beyond the side's outer edge, and templateAt returns the SideTemplate of one side
 * at a chainage.
 */
#include "core/cross_section/cross_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace ferolin {
namespace {

// The table is as wide as the longest row, so cells a shorter row leaves unset are read as absent
// segments; the "segment counts differ" case below expects the five-cell row to count one segment.
TextTable Rows(const std::vector<std::vector<std::string>>& rows) {
    std::size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    TextTable table(static_cast<int>(rows.size()) + 1, static_cast<int>(columns));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // Offset by one so row 0 stays the header.
            table.setCell(static_cast<int>(r) + 1, static_cast<int>(c), rows[r][c]);
        }
    }
    return table;
}

// Every expected value below is worked by hand from the example table: lane 3.75 m, hard shoulder 1.5 m,
// earth shoulder 0.75 m at -4 %; a -2 % crown before 81.018 and after 259.14; through the arc (131.884 ..
// 203.755) the left side at +4 %, the right at -4 % with 0.4 m widening; linear in between.
TEST(CrossSection, SurfaceOfTheExampleRoad) {
    const CrossSection road(ExampleCrossSectionTable());
    // (81.018 + 131.884) / 2 = 106.451; halfway, the right slope goes from -2 to -4 and gives -3,
    // the left from -2 to +4 gives +1, and widening from 0 to 0.4 gives 0.2.
    const double midRunOff = (81.018 + 131.884) / 2;  // t = 0.5: left +1 %, right -3 %, widening 0.2
    // Negative offsets are on the left. The outer edge at the crown is 3.75 + 1.5 + 0.75 = 6.0
    // with rise -0.075 - 0.03 - 0.03 = -0.135. In the arc the widened right lane, 4.15 at -4 %,
    // gives -0.166. The left side rises 0.15 and 0.06 over lane and hard shoulder, then drops 0.03
    // over the earth shoulder. A breakpoint offset belongs to the inner segment. The crossfall of
    // a nullopt case is never checked.
    const struct {
        const char* what;
        double chainage;
        double offset;
        std::optional<double> rise;
        double crossfall;
    } cases[] = {
        {"crown, lane edge", 50, 3.75, -0.075, -2},
        {"crown, left lane edge", 50, -3.75, -0.075, -2},
        {"crown, at the hard shoulder's outer breakpoint: the inner segment", 50, 5.25, -0.105, -2},
        {"crown, just outside it: the earth shoulder", 50, 5.26, -0.105 - 0.01 * 0.04, -4},
        {"crown, at the outer edge", 50, -6.0, -0.135, -4},
        {"crown, 1 cm beyond the edge", 50, 6.01, std::nullopt, 0},
        {"the centre line", 50, 0, 0, -2},
        {"mid run-off, right lane edge with half the widening", midRunOff, 3.95, 3.95 * -0.03, -3},
        {"mid run-off, left lane edge", midRunOff, -3.75, 3.75 * 0.01, 1},
        {"arc, widened right lane edge", 150, 4.15, -0.166, -4},
        {"arc, right edge", 150, 6.4, -0.166 - 0.06 - 0.03, -4},
        {"arc, beyond the widened right edge", 150, 6.41, std::nullopt, 0},
        {"arc, left edge (no widening on the outside)", 150, -6.0, 0.15 + 0.06 - 0.03, -4},
        {"after the curve the crown holds", 400, 6.0, -0.135, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<CrossPoint> p = road.pointAt(c.chainage, c.offset);
        // ASSERT ends the test on a mismatch, so *c.rise is only read when both sides hold a
        // value.
        ASSERT_EQ(p.has_value(), c.rise.has_value());
        if (!p) continue;
        EXPECT_NEAR(p->rise, *c.rise, 1e-12);
        EXPECT_NEAR(p->crossfallPercent, c.crossfall, 1e-12);
    }
    const SideTemplate right = road.templateAt(150, Side::Right);
    EXPECT_DOUBLE_EQ(right.widening, 0.4);
    // 3.75 + 0.4 + 1.5 + 0.75 = 6.4.
    EXPECT_DOUBLE_EQ(right.width(), 6.4);
}

TEST(CrossSection, RowsAreStationsOfTheBreakTable) {
    // A 长链 of 50 m at K0+150 = K0+100: K0+120 names continuous 120 and 170.
    const Stationing breaks({{"K0+150", "K0+100", ""}});
    // The #2 suffix picks the second occurrence of a station: K0+120#2 is continuous 170 and
    // K0+140#2 is continuous 190.
    const CrossSection second(Rows({{"K0+120#2", "右", "0", "3", "-2"}, {"K0+140#2", "右", "0", "3", "4"}}), breaks);
    // Continuous 180 lies halfway between 170 and 190: +1 %.
    EXPECT_NEAR(second.pointAt(180, 3)->rise, 0.03, 1e-12);
    EXPECT_NEAR(second.pointAt(120, 3)->rise, -0.06, 1e-12);  // before the first row, which holds
    // Without a suffix K0+120 names both 120 and 170, so the constructor must throw; the message
    // has to name row 1 and contain "#2".
    try {
        (void)CrossSection(Rows({{"K0+120", "右", "0", "3", "-2"}}), breaks);
        FAIL() << "an ambiguous station was taken";
    } catch (const CrossSectionError& e) {
        EXPECT_NE(std::string(e.what()).find("横断面表第1行"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("#2"), std::string::npos) << e.what();
    }
}

// Each bad table must throw CrossSectionError whose message contains the row number together with
// the reason.
TEST(CrossSection, RefusesNamingTheRow) {
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        const char* says;
    } cases[] = {
        {"out of order", {{"20", "左", "0", "3", "-2"}, {"10", "左", "0", "3", "-2"}}, "第2行：里程小于同侧的第1行"},
        {"twice at one chainage",
         {{"10", "右", "0", "3", "-2"}, {"10", "右", "0", "3", "4"}},
         "第2行：与第1行同侧同里程"},
        {"segment counts differ",
         {{"10", "右", "0", "3", "-2"}, {"20", "右", "0", "3", "-2", "1", "-4"}},
         "第2行：有2段，同侧的第1行有1段"},
        {"a zero width", {{"10", "右", "0", "0", "-2"}}, "第1行：宽度1应大于0"},
        {"a negative widening", {{"10", "右", "-0.1", "3", "-2"}}, "第1行：加宽不能为负数"},
        {"a slope beyond 15 %", {{"10", "右", "0", "3", "15.5"}}, "第1行：横坡1超出±15%"},
        {"nine segments",
         {{"10", "右", "0", "1", "0", "1", "0", "1", "0", "1", "0", "1", "0", "1", "0", "1", "0", "1", "0", "1", "0"}},
         "第1行：超过8段"},
        {"a side that is neither", {{"10", "中", "0", "3", "-2"}}, "第1行：侧应为“左”或“右”"},
        {"a width without its slope", {{"10", "右", "0", "3", "-2", "1"}}, "第1行：宽度2没有横坡"},
        {"a station that does not parse", {{"K1+2+3", "右", "0", "3", "-2"}}, "第1行：里程"},
        {"a slope that is not a number", {{"10", "右", "0", "3", "abc"}}, "第1行：横坡1“abc”不是数字"},
    };
    for (const auto& c : cases) {
        // Any case that constructs without throwing is recorded as a failure and the loop goes on.
        SCOPED_TRACE(c.what);
        try {
            (void)CrossSection(Rows(c.rows));
            ADD_FAILURE() << "taken";
        } catch (const CrossSectionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // A different side has its own order and its own segment count.
    EXPECT_NO_THROW((void)CrossSection(Rows({{"20", "左", "0", "3", "-2"}, {"10", "右", "0", "3", "-2", "1", "-4"}})));
}

TEST(CrossSection, ASideWithoutRowsIsSaid) {
    const CrossSection rightOnly(Rows({{"0", "右", "0", "3", "-2"}}));
    EXPECT_TRUE(rightOnly.has(Side::Right));
    EXPECT_FALSE(rightOnly.has(Side::Left));
    // An offset on a side that has no rows throws rather than returning nullopt.
    EXPECT_THROW((void)rightOnly.pointAt(10, -1), CrossSectionError);
    // On the right, offset 0 takes the first segment's slope exactly; the tolerance is 0.
    EXPECT_NEAR(rightOnly.pointAt(10, 0)->crossfallPercent, -2, 0);
    EXPECT_TRUE(CrossSection().empty());
}

}  // namespace
}  // namespace ferolin
