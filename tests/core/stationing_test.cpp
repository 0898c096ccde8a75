/*
 * Checks station texts and break tables. ParseStation reads a typed station into prefix, metres
 * and pass, and StationLabel/FormatStation write one back. Stationing turns a continuous chainage
 * into a label across a break table in which a 长链 repeats a stretch (told apart by #1/#2) and a 短链
 * skips one. chainageOf and chainagesOf read labels back, and Stationing refuses bad tables and
 * unknown or missing stations with messages that name the row.
 */
#include "core/stationing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ferolin {
namespace {

// The issue's line: a 长链 of 45.678 m at K12+345.678 = K12+300, then a 短链 of 60 m that changes the prefix
// at K15+200 = AK15+260. Worked by hand: the first break sits at continuous 12345.678; the stretch after it
// runs K12+300 .. K15+200 (2900 m), so the second break sits at 15245.678, where AK15+260 begins.
Stationing IssueLine() {
    // Each row holds the station before the break, the station after it, and a note.
    return Stationing({{"K12+345.678", "K12+300", "长链"}, {"K15+200.000", "AK15+260.000", "短链"}});
}

// Case is ignored in the prefix and surrounding blanks are trimmed. A "#n" suffix gives the pass,
// and a minus may follow the prefix. Plain numbers, including exponent forms, carry no prefix.
TEST(Stationing, ParsesTheStationsPeopleType) {
    const struct {
        const char* text;
        const char* prefix;
        double value;
        int pass;
    } cases[] = {
        {"K12+345.678", "K", 12345.678, 0},
        {"AK1+200", "AK", 1200, 0},
        {"k0+050.5", "K", 50.5, 0},
        {"  12345.678 ", "", 12345.678, 0},
        {"K12+320.000#2", "K", 12320, 2},
        {"K-0+053.437", "K", -53.437, 0},
        {"K1+0", "K", 1000, 0},
        {"K1+.5", "K", 1000.5, 0},
        {"1e3", "", 1000, 0},
        {"-20", "", -20, 0},
        {"12+345.678#1", "", 12345.678, 1},
        {"K0+000", "K", 0, 0},
    };
    for (const auto& c : cases) {
        const StationText s = ParseStation(c.text);
        EXPECT_EQ(s.prefix, c.prefix) << c.text;
        EXPECT_EQ(s.value, c.value) << c.text;  // read as one decimal: exactly the double of the number
        EXPECT_EQ(s.pass, c.pass) << c.text;
    }
    // Among the refused forms are a metre part of 1000, a fractional kilometre, #0, an exponent
    // inside a K form, trailing text after a blank, and 1e400, which overflows a double.
    for (const char* bad : {"", "  ", "K1+", "K+200", "K1+1000", "K1.5+200", "K1+2OO", "K1+-5", "#2", "K1+200#0",
                            "K1+200#x", "abc", "K12+345.678.9", "1e400", "K12", "K1+200 5", "AK1+2e2"}) {
        EXPECT_THROW((void)ParseStation(bad), StationError) << bad;
    }
    try {
        (void)ParseStation("K1+");
    } catch (const StationError& e) {
        // The message quotes the text and shows the accepted forms.
        EXPECT_EQ(std::string(e.what()), "“K1+”不是有效的桩号（“+”后应为米数；应如K12+345.678、AK1+200或12345.678）");
    }
}

// Fixed keeps exactly `decimals` digits, while UpTo drops trailing zeros.
TEST(Stationing, FormatsOneWayWithoutNoise) {
    const struct {
        double value;
        int decimals;
        StationDecimals mode;
        const char* label;
    } cases[] = {
        {15000 + 89.403, 3, StationDecimals::Fixed, "K15+089.403"},  // 15089.403000000000x in binary
        {0, 3, StationDecimals::Fixed, "K0+000.000"},
        {999.9996, 3, StationDecimals::Fixed, "K1+000.000"},  // the carry reaches the kilometres
        {0.0005, 3, StationDecimals::Fixed, "K0+000.001"},    // halves away from zero
        {-53.437, 3, StationDecimals::Fixed, "K-0+053.437"},
        {-1053.4, 3, StationDecimals::Fixed, "K-1+053.400"},
        {-0.0004, 3, StationDecimals::Fixed, "K0+000.000"},  // no sign on a zero
        {12345.6, 3, StationDecimals::Fixed, "K12+345.600"},
        {3050, 0, StationDecimals::Fixed, "K3+050"},
        {3050.4, 1, StationDecimals::Fixed, "K3+050.4"},
        {12345.6, 3, StationDecimals::UpTo, "K12+345.6"},
        {3050, 3, StationDecimals::UpTo, "K3+050"},
        {328.688, 3, StationDecimals::UpTo, "K0+328.688"},
        {123456789.5, 3, StationDecimals::Fixed, "K123456+789.500"},
    };
    for (const auto& c : cases) EXPECT_EQ(StationLabel(c.value, c.decimals, c.mode), c.label) << c.value;
    EXPECT_EQ(FormatStation("AK", 15260), "AK15+260.000");
    // Non-finite values and 1e13 get no prefix and no "+".
    EXPECT_EQ(StationLabel(INFINITY), "INF");
    EXPECT_EQ(StationLabel(NAN), "NAN");
    EXPECT_EQ(StationLabel(1e13), "10000000000000");
    // Every label reads back to its value.
    for (const auto& c : cases) {
        // The 0.0005 tolerance is half of the third decimal, the most that rounding a label can
        // lose.
        if (c.mode == StationDecimals::Fixed && c.decimals == 3 && std::abs(c.value) > 0.001) {
            EXPECT_NEAR(ParseStation(StationLabel(c.value)).value, c.value, 0.0005) << c.value;
        }
    }
}

// With no break table the label equals StationLabel and reads back exactly. Accepting "k1+200"
// while refusing "AK1+200" shows that K is the only prefix on such a line.
TEST(Stationing, WithoutABreakTableTheStationIsTheChainage) {
    const Stationing none;
    EXPECT_FALSE(none.hasBreaks());
    for (const double c : {0.0, 81.018, 1234.5, 12345.678, -12.5}) {
        EXPECT_EQ(none.label(c), StationLabel(c));
        EXPECT_EQ(none.chainageOf(none.label(c)), c);
    }
    EXPECT_EQ(none.chainageOf("1200"), 1200);
    EXPECT_EQ(none.chainageOf("k1+200"), 1200);
    EXPECT_THROW((void)none.chainageOf("AK1+200"), StationError);
}

// Lengths are after minus before: 12345.678 - 12300 = 45.678, and 15200 - 15260 = -60. The second
// break sits at 12345.678 + (15200 - 12300) = 15245.678.
TEST(Stationing, LongAndShortChainWithAPrefixChangeBothWays) {
    const Stationing line = IssueLine();
    ASSERT_EQ(line.breaks().size(), 2u);
    EXPECT_DOUBLE_EQ(line.breaks()[0].chainage, 12345.678);
    EXPECT_DOUBLE_EQ(line.breaks()[1].chainage, 15245.678);
    EXPECT_NEAR(line.breaks()[0].length(), 45.678, 1e-9);  // 长链
    EXPECT_NEAR(line.breaks()[1].length(), -60.0, 1e-9);   // 短链
    // A dozen stations on both sides of each break, worked by hand from the break chainages above.
    const struct {
        double chainage;
        const char* label;
    } cases[] = {
        {12000, "K12+000.000"},       {12300, "K12+300.000#1"},     {12345.677, "K12+345.677#1"},
        {12345.678, "K12+300.000#2"}, {12365.678, "K12+320.000#2"}, {12391.356, "K12+345.678#2"},
        {12391.357, "K12+345.679"},   {15000, "K14+954.322"},       {15245.677, "K15+199.999"},
        {15245.678, "AK15+260.000"},  {15245.679, "AK15+260.001"},  {16000, "AK16+014.322"},
        {11000, "K11+000.000"},       {12320, "K12+320.000#1"},
    };
    // 12391.356 = 12345.678 + 45.678 is the last place of the second pass, and 12391.357 is past
    // the repeat, so it has no "#". 16000 gives 15260 + (16000 - 15245.678) = 16014.322 under AK.
    for (const auto& c : cases) {
        EXPECT_EQ(line.label(c.chainage), c.label) << c.chainage;
        EXPECT_NEAR(line.chainageOf(c.label), c.chainage, 1e-9) << c.label;
    }
    // Only exactly at a break is the label written as "before=after".
    EXPECT_EQ(line.labelWithBreak(12345.678), "K12+345.678=K12+300.000");
    EXPECT_EQ(line.labelWithBreak(15245.678), "K15+200.000=AK15+260.000");
    EXPECT_EQ(line.labelWithBreak(12365.678), "K12+320.000#2");
    // Both sides of the prefix change name the break itself.
    EXPECT_NEAR(line.chainageOf("K15+200"), 15245.678, 1e-9);
    EXPECT_NEAR(line.chainageOf("AK15+260"), 15245.678, 1e-9);
    EXPECT_NEAR(line.chainageOf("16014.322"), 16000, 1e-9);  // a plain number lies under any prefix
    // The returned place holds the prefix, metres and pass, along with the number of passes that
    // station has.
    const Stationing::Place p = line.placeAt(12365.678);
    EXPECT_EQ(p.prefix, "K");
    EXPECT_NEAR(p.value, 12320, 1e-9);
    EXPECT_EQ(p.pass, 2);
    EXPECT_EQ(p.passes, 2);
}

TEST(Stationing, AStationInTheRepeatedStretchNamesTwoPlaces) {
    const Stationing line = IssueLine();
    // Both places come back in chainage order, the first pass before the break and the second
    // after it.
    const std::vector<double> both = line.chainagesOf("K12+320");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NEAR(both[0], 12320, 1e-9);
    EXPECT_NEAR(both[1], 12365.678, 1e-9);
    EXPECT_NEAR(line.chainageOf("K12+320#1"), 12320, 1e-9);
    EXPECT_NEAR(line.chainageOf("K12+320#2"), 12365.678, 1e-9);
    EXPECT_EQ(line.chainagesOf("K12+345.678").size(), 2u);  // the back station: at the break and 45.678 on
    // K12+299.999 lies before K12+300, where the repeated stretch begins, so it has one place.
    EXPECT_EQ(line.chainagesOf("K12+299.999").size(), 1u);
    try {
        (void)line.chainageOf("K12+320");
        ADD_FAILURE() << "an ambiguous station was taken";
    } catch (const StationError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "桩号K12+320在断链表第1行（K12+345.678 = K12+300.000）长链重复的一段内，有2处：连续里程12320"
                  "（K12+320#1），连续里程12365.678（K12+320#2）；请在桩号后写#1或#2指明是哪一处");
    }
    // The pass number must not exceed the passes the station has.
    EXPECT_THROW((void)line.chainageOf("K12+320#3"), StationError);
    // Under another prefix after the 长链 the prefix settles it.
    const Stationing renamed(std::vector<ChainBreakRow>{{"K12+345.678", "AK12+300", ""}});
    EXPECT_NEAR(renamed.chainageOf("K12+320"), 12320, 1e-9);
    EXPECT_NEAR(renamed.chainageOf("AK12+320"), 12365.678, 1e-9);
    EXPECT_EQ(renamed.label(12365.678), "AK12+320.000");
}

TEST(Stationing, AStationThatAShortChainSkipsDoesNotExist) {
    const Stationing line = IssueLine();
    // Each of these falls between K15+200 and AK15+260, the 60 m the 短链 skips, whether written
    // under either prefix or as a plain number.
    for (const char* skipped : {"K15+230", "AK15+230", "15230", "K15+259.999"}) {
        try {
            (void)line.chainagesOf(skipped);
            ADD_FAILURE() << skipped << " was found";
        } catch (const StationError& e) {
            EXPECT_NE(
                std::string(e.what()).find("断链表第2行（K15+200.000 = AK15+260.000）短链60米跳过的桩号之内，不存在"),
                std::string::npos)
                << e.what();
        }
    }
    try {
        (void)line.chainagesOf("BK1+000");
        ADD_FAILURE();
    } catch (const StationError& e) {
        // The message writes the station with three decimals and lists the prefixes of the line in
        // table order.
        EXPECT_EQ(std::string(e.what()), "桩号BK1+000.000的冠号BK不在本线上（本线的冠号：K、AK）");
    }
}

// At a break on the first chainage, label(0) takes the after side, while the before station still
// reads back to 0.
TEST(Stationing, BreaksAtTheAlignmentsStartAndEnd) {
    const ChainageRange line{0, 1000};
    const Stationing atStart({{"K0+000", "AK0+000", "匝道"}}, line);
    EXPECT_EQ(atStart.label(0), "AK0+000.000");
    EXPECT_EQ(atStart.label(500), "AK0+500.000");
    EXPECT_NEAR(atStart.chainageOf("AK0+500"), 500, 1e-9);
    EXPECT_NEAR(atStart.chainageOf("K0+000"), 0, 1e-9);
    const Stationing atEnd({{"K1+000", "K1+100", ""}}, line);
    EXPECT_EQ(atEnd.label(999.5), "K0+999.500");
    EXPECT_EQ(atEnd.label(1000), "K1+100.000");
    EXPECT_NEAR(atEnd.chainageOf("K1+100"), 1000, 1e-9);
    // Breaks at 1000.5 and at -0.1 fall outside the range 0 to 1000.
    EXPECT_THROW((void)Stationing({{"K1+000.5", "K1+100", ""}}, line), StationError);
    EXPECT_THROW((void)Stationing({{"K-0+000.1", "K0+100", ""}}, line), StationError);
}

TEST(Stationing, RefusesABadTableNamingTheRow) {
    const struct {
        std::vector<ChainBreakRow> rows;
        const char* message;
        // Cases that leave `end` unset get a range wide enough for every row.
        double end = 1e6;  // the alignment runs from 0 to here
    } cases[] = {
        {{{"K12+345.678", "K12+300", ""}, {"K12+200", "K12+250", ""}},
         "断链表第2行：断链前桩号K12+200.000应在上一行的断链后桩号K12+300.000之后（断链应按里程顺序排列）"},
        {{{"K12+345.678", "K12+300", ""}, {"AK15+200", "AK15+260", ""}},
         "断链表第2行：断链前桩号AK15+200.000的冠号应与上一行的断链后桩号相同（K）"},
        {{{"K12+3x5", "K12+300", ""}},
         "断链表第1行：断链前桩号“K12+3x5”不是有效的桩号（“+”后应为米数；应如K12+345.678、AK1+200或12345.678）"},
        {{{"K12+345", "", ""}}, "断链表第1行：断链后桩号为空"},
        {{{"K12+345", "K12+300#2", ""}}, "断链表第1行：断链后桩号不能带“#”"},
        {{{"K1+000.5", "K1+100", ""}},
         "断链表第1行：断链K1+000.500（连续里程1000.5）在线路范围（连续里程0～1000）之外",
         1000},
    };
    for (const auto& c : cases) {
        try {
            (void)Stationing(c.rows, ChainageRange{0, c.end});
            ADD_FAILURE() << c.message;
        } catch (const StationError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A table of more breaks than any road has is refused rather than slowing every label.
    std::vector<ChainBreakRow> many;
    // This builds kMostBreaks + 1 rows, i running from 0 to kMostBreaks. Each row is a 10 m 长链,
    // and each one lies after the previous row's after station.
    for (int i = 0; i <= static_cast<int>(kMostBreaks); ++i) {
        many.push_back({"K" + std::to_string(i) + "+500", "K" + std::to_string(i) + "+510", ""});
    }
    EXPECT_THROW((void)Stationing(many), StationError);
    many.pop_back();
    EXPECT_EQ(Stationing(many).breaks().size(), kMostBreaks);
    // Blank rows are skipped, and a row number still counts them.
    const Stationing blanks({{"", "", "说明"}, {"K1+000", "K1+010", ""}});
    EXPECT_EQ(blanks.breaks().front().row, 2);
}

TEST(Stationing, EveryLabelReadsBackToItsChainage) {
    const Stationing line = IssueLine();
    // The odd step crosses the repeated and skipped stretches at many fractional positions, and
    // the tolerance allows for the three-decimal rounding of each label.
    for (double c = 12200; c < 15400; c += 7.3217) {
        EXPECT_NEAR(line.chainageOf(line.label(c)), c, 0.0005) << line.label(c);
    }
    // Just past the repeated stretch, a chainage that rounds onto its last station is its second place.
    EXPECT_EQ(line.label(12391.3564), "K12+345.678#2");
}

}  // namespace
}  // namespace ferolin
