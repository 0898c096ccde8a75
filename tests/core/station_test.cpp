/*
 * Checks side stakes and the single-station chain on the example alignment and profile.
 * PointAtChainage gives the centre point and azimuth at a chainage, and SideStakesAt sets stakes
 * off it to the left and right at a skew. SingleStation runs the whole chain from the window's
 * texts and returns an outcome with the texts it managed to compute. After a failure, those texts
 * form a prefix in the order textsOf lists them.
 */
#include "core/alignment/station.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/single_station.h"
#include "core/profile/example_profile.h"
#include "support/recording_report.h"
#include "core/numbers.h"

namespace ferolin {
namespace {

// Offsets and skew as passed to SideStakesAt, then the expected stake coordinates as NumberToText
// writes them after Round3.
struct StakeCase {
    double left, right, skew;
    const char *leftX, *leftY, *rightX, *rightY;
};

TEST(SideStakesAt, ReproducesTheSingleStationExamples) {
    const ElementList elements = ReadElements(ExampleElementTable());
    SilentReport quiet;
    // Dereferenced without a check, since chainage 120 lies on the example alignment.
    const StationPoint p = *PointAtChainage(elements, 120, quiet);
    EXPECT_EQ(DmsText(p.Azimuth), "62度19分16.7秒");
    // With zero offsets both stakes sit on the centre point. At a skew of 90 with equal offsets
    // they fall symmetrically: X is +4.428 on the left and -4.427 on the right, each differing
    // only in the last rounded digit.
    const StakeCase cases[] = {
        {0, 0, 90, "404485.53", "598090.754", "404485.53", "598090.754"},
        {5, 5, 90, "404489.958", "598088.432", "404481.103", "598093.077"},
        {5, 7.5, 75, "404489.206", "598087.365", "404480.017", "598095.839"},
    };
    for (const auto& c : cases) {
        const SideStakes s = SideStakesAt(p, c.left, c.right, c.skew);
        // Rounding to three decimals first makes the comparison one at the millimetre.
        EXPECT_EQ(NumberToText(Round3(s.LeftX)), c.leftX);
        EXPECT_EQ(NumberToText(Round3(s.LeftY)), c.leftY);
        EXPECT_EQ(NumberToText(Round3(s.RightX)), c.rightX);
        EXPECT_EQ(NumberToText(Round3(s.RightY)), c.rightY);
    }
}

TEST(SideStakesAt, NegativeOffsetCrossesTheCentreLine) {
    // A right offset of -4 moves the right stake 4 west to Y 196, and a left offset of -3 moves
    // the left stake 3 east to Y 203.
    const StationPoint p{100, 200, 0, 0};  // heading north: right is east
    const SideStakes s = SideStakesAt(p, -3, -4, 90);
    EXPECT_NEAR(s.RightY, 196, 1e-12);
    EXPECT_NEAR(s.LeftY, 203, 1e-12);
}

using Texts = std::vector<std::optional<std::string>>;
// The order is elevation, azimuth, then the stakes, which is the order SingleStation sets them, so
// a failure leaves a leading run of set texts.
Texts textsOf(const SingleStationTexts& t) { return {t.Elevation, t.Azimuth, t.RightX, t.RightY, t.LeftX, t.LeftY}; }

TEST(SingleStation, GivesTheTextsOfTheMainWindow) {
    const Profile profile(ExampleProfileTable());
    test::RecordingReport report;
    // These are the same inputs as the third stake case above, so RightX/RightY and LeftX/LeftY
    // must equal its coordinates. The profile supplies elevation 282.18.
    const SingleStationTexts t = SingleStation("5", "7.5", "75", "120", ExampleElementTable(), profile, report);
    EXPECT_EQ(t.Outcome, SingleStationOutcome::Computed);
    EXPECT_EQ(textsOf(t), (Texts{"282.18", "62度19分16.7秒", "404480.017", "598095.839", "404489.206", "598087.365"}));
    EXPECT_TRUE(report.messages.empty());
}

// A failure keeps the texts computed before it and nothing after; outside the alignment nothing is set.
TEST(SingleStation, FailuresKeepWhatWasComputedBefore) {
    const Profile profile(ExampleProfileTable());
    TextTable zeroLength = ExampleElementTable();
    zeroLength.setCell(3, 2, "131.884");  // row 3 from 131.884 to 131.884, and row 4 starts later
    zeroLength.setCell(4, 1, "131.885");
    struct Case {
        const char* skew;
        const char* chainage;
        const TextTable& table;
        SingleStationOutcome outcome;
        std::size_t textsSet;
    };
    const TextTable example = ExampleElementTable();
    const Case cases[] = {
        {"90", "357.15", example, SingleStationOutcome::OutsideAlignment, 0},
        {"", "120", example, SingleStationOutcome::InputError, 0},
        {"90", "12O", example, SingleStationOutcome::InputError, 0},
        {"1e308", "120", example, SingleStationOutcome::InputError, 2},  // stakes at NaN: elevation and azimuth stay
        {"90", "131.884", zeroLength, SingleStationOutcome::InputError, 1},
    };
    // textsSet counts the leading texts that must be set, and every later text must stay empty.
    for (const auto& c : cases) {
        test::RecordingReport report;
        const SingleStationTexts t = SingleStation("5", "5", c.skew, c.chainage, c.table, profile, report);
        EXPECT_EQ(t.Outcome, c.outcome) << c.skew << " " << c.chainage;
        const Texts texts = textsOf(t);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].has_value(), i < c.textsSet) << c.skew << " " << c.chainage << " text " << i;
        }
    }
}

}  // namespace
}  // namespace ferolin
