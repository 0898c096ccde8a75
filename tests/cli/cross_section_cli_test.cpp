// ferolin-calc with a cross-section table: the stakes' design elevations of station and stations, the
// design elevation and fill of inverse, and the section command.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/numbers.h"
#include "support/calc_runner.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::Calc;
using test::CsvRows;

// The example road: lane 3.75 m, hard shoulder 1.5 m, earth shoulder 0.75 m at -4 %; a -2 % crown, and
// through the example curve's arc the left side at +4 %, the right at -4 % with 0.4 m widening.
const char* const kCross =
    "里程,侧,加宽,宽度1,横坡1,宽度2,横坡2,宽度3,横坡3\r\n"
    "81.018,左,0,3.75,-2,1.5,-2,0.75,-4\r\n"
    "131.884,左,0,3.75,4,1.5,4,0.75,-4\r\n"
    "203.755,左,0,3.75,4,1.5,4,0.75,-4\r\n"
    "259.14,左,0,3.75,-2,1.5,-2,0.75,-4\r\n"
    "81.018,右,0,3.75,-2,1.5,-2,0.75,-4\r\n"
    "131.884,右,0.4,3.75,-4,1.5,-4,0.75,-4\r\n"
    "203.755,右,0.4,3.75,-4,1.5,-4,0.75,-4\r\n"
    "259.14,右,0,3.75,-2,1.5,-2,0.75,-4\r\n";

class CrossSectionCli : public testing::Test {
protected:
    void SetUp() override { test::WriteBytes(cross(), kCross); }
    [[nodiscard]] std::string cross() const { return (folder / "横断面.csv").string(); }
    test::TempFolder folder;
};

// A station's stakes, inverted with a measured Z: the design elevation at the stake is the one the
// station gave, and the fill is design - measured.
TEST_F(CrossSectionCli, StationAndInverseAgreeAtTheStakes) {
    for (const char* chainage : {"50", "106.451", "150", "230", "300"}) {
        SCOPED_TRACE(chainage);
        const auto station = Calc({"station", "--left", "5", "--right", "5.5", "--cross", cross(), chainage});
        ASSERT_EQ(station.status, 0) << station.err;
        const auto rows = CsvRows(station.out);
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(rows[0].back(), "right_elevation");
        const std::vector<std::string>& s = rows[1];
        for (const auto& [x, y, design] : {std::tuple{s[1], s[2], s[7]}, std::tuple{s[3], s[4], s[8]}}) {
            const auto inverse = Calc({"inverse", "--cross", cross(), x, y, "300"});
            ASSERT_EQ(inverse.status, 0) << inverse.err;
            const auto r = CsvRows(inverse.out);
            ASSERT_EQ(r[0][9], "design_elevation");
            EXPECT_NEAR(TextToNumber(r[1][9]), TextToNumber(design), 0.0015);
            EXPECT_NEAR(TextToNumber(r[1][10]), TextToNumber(r[1][9]) - 300, 1e-9);  // fill = design - Z
        }
    }
}

// The template at 150 (in the arc), each breakpoint's rise over the centre line worked by hand.
TEST_F(CrossSectionCli, SectionListsTheBreakpoints) {
    const auto out = Calc({"section", "--cross", cross(), "150"});
    ASSERT_EQ(out.status, 0) << out.err;
    const auto rows = CsvRows(out.out);
    ASSERT_EQ(rows[0], (std::vector<std::string>{"chainage", "offset", "elevation", "crossfall"}));
    const struct {
        double offset, rise;
    } expected[] = {{-6, 0.18}, {-5.25, 0.21}, {-3.75, 0.15}, {0, 0}, {4.15, -0.166}, {5.65, -0.226}, {6.4, -0.256}};
    ASSERT_EQ(rows.size(), std::size(expected) + 1);
    const double centre = TextToNumber(rows[4][2]);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_NEAR(TextToNumber(rows[i + 1][1]), expected[i].offset, 1e-9) << i;
        EXPECT_NEAR(TextToNumber(rows[i + 1][2]) - centre, expected[i].rise, 0.0011) << i;
    }
    // A structure layer 0.3 m down lowers every point by as much.
    const auto layer = CsvRows(Calc({"section", "--cross", cross(), "--layer", "0.3", "150"}).out);
    EXPECT_NEAR(TextToNumber(layer[1][2]), TextToNumber(rows[1][2]) - 0.3, 1e-9);
}

TEST_F(CrossSectionCli, WhatItCannotAnswerIsSaid) {
    // A stake beyond the crown's 6 m edge: its cell stays empty, a line says why, exit 1.
    const auto beyond = Calc({"station", "--right", "6.4", "--cross", cross(), "50"});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(CsvRows(beyond.out)[1].back(), "");
    EXPECT_NE(beyond.err.find("里程50：右边桩：超出横断面边缘"), std::string::npos) << beyond.err;

    const auto batch = Calc({"stations", "--right", "6.4", "--interval", "100", "--cross", cross()});
    EXPECT_EQ(batch.status, 1);
    const auto batchRows = CsvRows(batch.out);
    EXPECT_EQ(batchRows[0].back(), "右边桩高程");
    EXPECT_EQ(batchRows[2].back(), "") << "100: in the run-off the right side is only 6.15 m wide";
    EXPECT_NE(batchRows[3].back(), "") << "200: widened to 6.4 m";

    EXPECT_EQ(Calc({"station", "--layer", "0.2", "100"}).status, 2);
    EXPECT_EQ(Calc({"inverse", "--cross", cross(), "404492.071", "598120.341"}).status, 2) << "no Z";

    test::WriteBytes(folder / "bad.csv", "里程,侧,加宽,宽度1,横坡1\r\n10,右,0,3,-2\r\n5,右,0,3,-2\r\n");
    const auto bad = Calc({"station", "--cross", (folder / "bad.csv").string(), "100"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.csv"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("第2行：里程小于同侧的第1行"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");
}

}  // namespace
}  // namespace ferolin
