// The profile drawing: what is drawn, checked against the vertical curves worked by hand.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "core/profile/profile_plot.h"
#include "core/table_problems.h"

namespace ferolin {
namespace {

// The example's second PVI, worked independently: K3+830, 395.68 m, -4 % then +3 %, R = 1800 (a sag).
// T = |(-0.04 - 0.03) · 1800| / 2 = 63 m, E = T² / 2R = 1.1025 m, the curve from K3+767 to K3+893.
double SagElevation(double x) {
    const double bc = 3830.0 - 63.0;
    const double zbc = 395.68 + 0.04 * 63.0;
    const double l = x - bc;
    return zbc - 0.04 * l + (0.03 + 0.04) * l * l / (2 * 126.0);
}

TEST(ProfilePlot, TheDesignLineFollowsTheParabolaWithinAMillimetre) {
    const ProfilePlot plot = BuildProfilePlot(ExampleProfileTable(), {});
    int onCurve = 0;
    for (const PlotPoint& p : plot.designLine) {
        if (p.chainage < 3767 || p.chainage > 3893) continue;
        ++onCurve;
        EXPECT_NEAR(p.elevation, SagElevation(p.chainage), 1e-6) << p.chainage;
    }
    EXPECT_GE(onCurve, 20);
    // Between the vertices too (the chords): the curve's middle and a quarter.
    EXPECT_NEAR(DesignElevation(plot, 3830), 395.68 + 1.1025, 0.001);
    EXPECT_NEAR(DesignElevation(plot, 3798.5), SagElevation(3798.5), 0.001);
    // Off the curves the line is the grade.
    EXPECT_NEAR(DesignElevation(plot, 3500), 395.68 + 0.04 * 330, 1e-9);
    // The plot reaches past the outer curves (K2+940 and K4+912.5) on both sides.
    EXPECT_LT(plot.start, 2940);
    EXPECT_GT(plot.end, 4912.5);
    EXPECT_LT(plot.lowest, 396.79);
    EXPECT_GT(plot.highest, 427.68 - 2.1);
}

TEST(ProfilePlot, EachPviAndGradeCarriesItsFigures) {
    const ProfilePlot plot = BuildProfilePlot(ExampleProfileTable(), {});
    ASSERT_EQ(plot.pvis.size(), 3u);
    const PlotPvi& sag = plot.pvis[1];
    EXPECT_EQ(sag.lines, (std::vector<std::string>{"K3+830", "H=395.68", "R=1800", "T=63", "E=1.103"}));
    EXPECT_DOUBLE_EQ(sag.curveStart, 3767);
    EXPECT_DOUBLE_EQ(sag.curveEnd, 3893);
    EXPECT_NEAR(sag.external, 1.1025, 1e-12);

    // Start to PVI 1, PVI to PVI, PVI 3 to the end.
    ASSERT_EQ(plot.grades.size(), 4u);
    EXPECT_EQ(plot.grades[1].label, "-40‰ L=800");
    EXPECT_EQ(plot.grades[2].label, "+30‰ L=1000");
    EXPECT_NEAR(plot.grades[0].from.elevation, 427.68 - 0.05 * (3030 - plot.start), 1e-9);
    ProfilePlotOptions percent;
    percent.gradeInPercent = true;
    EXPECT_EQ(BuildProfilePlot(ExampleProfileTable(), percent).grades[3].label.substr(0, 7), "-2.5% L");
}

// Radii read back from a LandXML file carry float noise: the plot labels them as a surveyor writes them.
TEST(ProfilePlot, ANoisyRadiusIsLabelledWithoutItsNoise) {
    TextTable table = ExampleProfileTable();
    table.setCell(1, 3, "1999.99999999998");
    table.setCell(2, 3, "1799.99999999994");
    table.setCell(3, 3, "3000.00000000002");
    const ProfilePlot plot = BuildProfilePlot(table, {});
    ASSERT_EQ(plot.pvis.size(), 3u);
    EXPECT_EQ(plot.pvis[0].lines[2], "R=2000");
    EXPECT_EQ(plot.pvis[1].lines[2], "R=1800");
    EXPECT_EQ(plot.pvis[2].lines[2], "R=3000");
    EXPECT_EQ(plot.pvis[0].radius, 1999.99999999998);  // the figure itself keeps every digit
}

TEST(ProfilePlot, StationsAreMarkedAtTheirDesignElevation) {
    ProfilePlotOptions options;
    options.start = 3700;
    options.end = 3900;
    options.stations = {3650, 3830, 3850, 3950};  // two outside the stretch
    const ProfilePlot plot = BuildProfilePlot(ExampleProfileTable(), options);
    ASSERT_EQ(plot.stations.size(), 2u);
    EXPECT_NEAR(plot.stations[0].elevation, 395.68 + 1.1025, 1e-9);
    EXPECT_NEAR(plot.stations[1].elevation, SagElevation(3850), 1e-9);
    EXPECT_DOUBLE_EQ(plot.start, 3700);
    EXPECT_DOUBLE_EQ(plot.designLine.back().chainage, 3900);
}

TEST(ProfilePlot, ATableThatCannotBeDrawnIsRefused) {
    TextTable empty = ExampleProfileTable();
    for (int c = 0; c < kProfileColumns; ++c) {
        for (int r = 1; r <= 3; ++r) empty.setCell(r, c, "");
    }
    EXPECT_THROW((void)BuildProfilePlot(empty, {}), Error);
    TextTable bad = ExampleProfileTable();
    bad.setCell(2, 5, "abc");
    EXPECT_THROW((void)BuildProfilePlot(bad, {}), ConversionError);
}

TEST(ProfilePlot, APviBeyondTheLimitsIsRefusedNamingItsRow) {
    // Row 2 of the table is line 3 of its file. The example's second PVI has grades -4 % and +3 %: a radius
    // of 1e300 puts its curve's ends far beyond any chainage.
    const struct {
        int column;
        const char* text;
        const char* reason;  // empty: accepted
    } cases[] = {
        {5, "1e17", "高程"}, {5, "-1e300", "高程"}, {5, "10000.5", "高程"},       {5, "10000", ""},
        {5, "-10000", ""},   {4, "2e7", "里程"},    {3, "1e300", "竖曲线起终点"}, {3, "-1e12", "竖曲线起终点"},
    };
    for (const auto& c : cases) {
        TextTable table = ExampleProfileTable();
        table.setCell(2, c.column, c.text);
        if (c.column == 4) table.setCell(3, 4, "3e7");  // keeps the chainages rising
        const std::optional<std::string> problem = ProfileTableProblem(table);
        if (*c.reason == '\0') {
            EXPECT_FALSE(problem) << c.text << ": " << problem.value_or("");
            EXPECT_NO_THROW((void)BuildProfilePlot(table, {})) << c.text;
            continue;
        }
        ASSERT_TRUE(problem) << c.text;
        EXPECT_EQ(problem->rfind("第3行：", 0), 0u) << *problem;
        EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
        try {
            (void)BuildProfilePlot(table, {});
            ADD_FAILURE() << c.text << " was drawn";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), *problem);
        }
    }
}

TEST(ProfilePlot, DrawingStationLabelsAndTickSteps) {
    const struct {
        double chainage;
        const char* label;
    } labels[] = {{3050, "K3+050"},     {328.688, "K0+328.688"}, {0, "K0+000"},         {1000, "K1+000"},
                  {999.9996, "K1+000"}, {-12.5, "K-0+012.5"},    {12345.6, "K12+345.6"}};
    const ProfilePlot plot;
    for (const auto& c : labels) EXPECT_EQ(plot.stationLabel(c.chainage), c.label) << c.chainage;
    // With a break table the drawing shows the stations: a 短链 of 20 m at K3+000 = K3+020.
    ProfilePlotOptions options;
    options.stationing = Stationing(std::vector<ChainBreakRow>{{"K3+000", "K3+020", ""}});
    const ProfilePlot withBreaks = BuildProfilePlot(ExampleProfileTable(), options);
    EXPECT_EQ(withBreaks.stationLabel(3030), "K3+050");
    ASSERT_FALSE(withBreaks.pvis.empty());
    EXPECT_EQ(withBreaks.pvis.front().lines.front(), "K3+050");  // the first PVI at continuous 3030
    const struct {
        double minimum, step;
    } steps[] = {{0.3, 0.5}, {1, 1}, {1.01, 2}, {45, 50}, {200, 200}, {0.0012, 0.002}};
    for (const auto& c : steps) EXPECT_DOUBLE_EQ(NiceStep(c.minimum), c.step) << c.minimum;
}

}  // namespace
}  // namespace ferolin
