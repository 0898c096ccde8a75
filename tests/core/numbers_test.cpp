/*
 * Tests the number text routines. TextToNumber is checked on the grammar it accepts and rejects
 * and on the ConversionError it raises. NumberToText is checked on its fifteen-significant-digit
 * output, its switch to E notation, and the agreement of its quick path with NumberToTextExactly.
 * RoundTo and Round3 are checked on decimal halves, and DegreesToDms on carrying and on halves of
 * a tenth of a second. Only the locale test changes global state, and its guard restores that
 * state when the test ends.
 */
#include "core/numbers.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "core/errors.h"

namespace ferolin {
namespace {

struct Accepted {
    const char* text;
    double value;
};

TEST(TextToNumber, AcceptsEveryFormOfTheGrammar) {
    // Surrounding spaces are accepted (tabs are not, see below). An exponent mark with no digits,
    // as in "5E" or "5E-", reads as the mantissa alone. A lone "." or "-." reads as 0.
    const Accepted cases[] = {
        {" 12.5 ", 12.5}, {"+3", 3},
        {"1e3", 1000},    {"5E", 5},
        {".", 0},         {"5.", 5},
        {".5", 0.5},      {"-0.25", -0.25},
        {"1E-3", 0.001},  {"2e+2", 200},
        {"5E-", 5},       {"   7", 7},
        {"-.", 0},        {"404424.426", 404424.426},
        {"0000012", 12},  {"1e-400", 0},
        {"-1e-400", 0},   {".0000000001e-330", 0},
        {"0e99999", 0},   {"-7.592", -7.592},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
    }
    // An underflow reads as zero however it is written; an overflow fails however it is written.
    EXPECT_EQ(TextToNumber("0." + std::string(400, '0') + "1"), 0);
    // A 1 followed by 400 zeros is 1e400, beyond the largest double (about 1.8e308), so it must
    // throw and not become infinity.
    EXPECT_THROW((void)TextToNumber("1" + std::string(400, '0')), ConversionError);
    // The mantissa is small, but 0.0001e313 is 1e309 and still overflows, so the check has to
    // apply to the combined value.
    EXPECT_THROW((void)TextToNumber("0.0001e313"), ConversionError);
}

TEST(TextToNumber, RejectsEverythingElse) {
    // The rejected cases are: an empty text or a sign alone, a comma or apostrophe inside the
    // number, inner spaces, tabs, a trailing newline, an exponent without a mantissa, a fractional
    // exponent, repeated signs or points, hex, inf and nan, fullwidth digits, and overflow.
    const char* cases[] = {"",      " ",   "-",     "+",    "1,5",   "1 2", "12a", "\t1",   "1\t",    "E5",   "e",
                           "1e5.5", "--1", "1.2.3", "0x10", "1'000", "inf", "nan", "1e400", "-1e400", "１２", "12\n"};
    for (const char* text : cases) {
        EXPECT_THROW((void)TextToNumber(text), ConversionError) << '"' << text << '"';
    }
}

TEST(TextToNumber, FailureNamesTheText) {
    try {
        (void)TextToNumber("abc");
        FAIL();
    } catch (const ConversionError& e) {
        // The message wraps the input in curly quotes, and text() hands back the input unchanged.
        EXPECT_STREQ(e.what(), "“abc”不是有效的数字");
        EXPECT_EQ(e.text(), "abc");
    }
}

struct Written {
    double value;
    const char* text;
};

// Per these cases, fixed notation runs from 0.0001 up to 100000000000000, and E notation is used
// outside that range. Trailing zeros are dropped, and -0 writes as "0". Rounding can move a value
// across the switch: 999999999999999.9 rounds at fifteen digits to 1000000000000000 and is then
// written "1E15".
TEST(NumberToText, WritesFifteenDigitsAndSwitchesNotation) {
    const Written cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {81.018, "81.018"},
        {260, "260"},
        {-7.592, "-7.592"},
        {0.000012, "1.2E-5"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {0.001234, "0.001234"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {62.32130864028541, "62.3213086402854"},
        {1e100, "1E100"},
        {-2.5e-10, "-2.5E-10"},
        {0.1 + 0.2, "0.3"},
        {std::nextafter(10.0, 0.0), "10"},  // rounding carries into a new digit
        {999999999999999.9, "1E15"},
        {100, "100"},
        {1e14, "100000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberToText(c.value), c.text) << c.value;
    }
}

TEST(NumberToText, ExactHalfAtTheSixteenthDigitRoundsAwayFromZero) {
    // Both are exact doubles whose sixteenth digit is a 5 with nothing after it.
    EXPECT_EQ(NumberToText(123456789012344.5), "123456789012345");
    EXPECT_EQ(NumberToText(-123456789012344.5), "-123456789012345");
    EXPECT_EQ(NumberToText(123456789012345.5), "123456789012346");
    // Just below such a half stays down.
    EXPECT_EQ(NumberToText(std::nextafter(123456789012344.5, 0.0)), "123456789012344");
}

// The quick way (a double whose shortest text has at most fifteen digits) gives the text of the exact
// expansion: typed values, short decimals at every scale, their neighbours one step away, and values
// of sixteen and seventeen digits that must take the exact way.
TEST(NumberToText, QuickWayAgreesWithTheExactExpansion) {
    // The seeds sit on the edges: the 1e15 switch, the smallest subnormal (5e-324) and the largest
    // finite double.
    std::vector<double> values = {1,
                                  0.1,
                                  0.7,
                                  1e15,
                                  1e16,
                                  999999999999999.0,
                                  9999999999999999.0,
                                  1e-3,
                                  1e-4,
                                  123456789012345.0,
                                  0.000123456789012345,
                                  5e-324,
                                  1.7976931348623157e308};
    // A fixed seed makes the 100000 iterations the same on every run.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 100000; ++i) {
        // floor(-8 + 28u) with u in [0, 1) gives a power of ten from 1e-8 to 1e19.
        const double scale = std::pow(10.0, std::floor(-8 + 28 * unit(rng)));
        // From 1 to 15 fractional digits, so a decimal of up to fifteen digits that the quick way
        // should handle.
        const int digits = 1 + static_cast<int>(unit(rng) * 15);
        const double decimal = std::round(unit(rng) * std::pow(10.0, digits)) / std::pow(10.0, digits) * scale;
        values.push_back(decimal);
        values.push_back(-decimal);
        values.push_back(std::nextafter(decimal, 0.0));
        values.push_back(std::nextafter(decimal, 1e300));
        values.push_back(unit(rng) * 1e6);
        // Halfway between two fifteen-digit decimals, where the digits after the fifteenth read "50".
        const double fifteen = std::floor(1e14 + unit(rng) * 9e14);
        // fifteen is an integer from 1e14 to below 1e15, so adding 0.5 makes the sixteenth digit
        // an exact-looking 5. That is then scaled by 1e-20 to 1e9.
        const double half = (fifteen + 0.5) * std::pow(10.0, std::floor(-20 + 30 * unit(rng)));
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
    }
    // hexfloat prints the exact bits of a failing value, which decimal output could hide.
    for (const double x : values) ASSERT_EQ(NumberToText(x), NumberToTextExactly(x)) << std::hexfloat << x;
}

// Switches the numeric locale to one whose decimal mark is two bytes (U+066B) for one test.
class TwoByteDecimalMark {
public:
    TwoByteDecimalMark() {
        // The name must be copied into a std::string, because setlocale returns static storage
        // that the next call may overwrite.
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        // Two spellings are tried because the locale name varies between systems. active_ stays
        // false, and the locale is left unchanged, if neither is installed.
        for (const char* name : {"ps_AF.UTF-8", "ps_AF.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr) {
                active_ = true;
                return;
            }
        }
    }
    // This restores the saved name in every case, which is a no-op when nothing was switched.
    ~TwoByteDecimalMark() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    [[nodiscard]] bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

// Rounding of exact halves, in both NumberToText and Round3, must give the same digits whatever
// byte length the decimal mark has.
TEST(NumberToText, ExactHalvesIgnoreALongDecimalMark) {
    const TwoByteDecimalMark locale;
    if (!locale.active()) GTEST_SKIP() << "the locale ps_AF.UTF-8 is not installed (scripts/install-deps --tests)";
    EXPECT_EQ(NumberToText(123456789012344.5), "123456789012345");
    EXPECT_EQ(NumberToText(100000000000000.5), "100000000000001");
    EXPECT_EQ(NumberToText(-100000000000000.5), "-100000000000001");
    EXPECT_EQ(NumberToText(0.5), "0.5");
    EXPECT_EQ(Round3(2.0005), 2.001);
    EXPECT_EQ(Round3(404424.4265), 404424.427);
}

TEST(NumberToText, NonFiniteValuesDoNotCrash) {
    // Non-finite values give fixed uppercase texts instead of throwing.
    EXPECT_EQ(NumberToText(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(NumberToText(-std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(NumberToText(std::numeric_limits<double>::quiet_NaN()), "NAN");
}

TEST(NumberToText, ReadsBackAsTheSameFifteenDigits) {
    for (double v : {404424.4264, 598090.754, 1.2345678901234e-7, -3.75e22, 0.1}) {
        // Writing, reading back and writing again must give the same text, so fifteen-digit output
        // is stable under a round trip.
        EXPECT_EQ(NumberToText(TextToNumber(NumberToText(v))), NumberToText(v));
    }
}

struct Rounded {
    int decimals;
    double value;
    double expected;
};

TEST(RoundTo, RoundsTheFifteenDigitDecimalHalvesAwayFromZero) {
    // The fifteen-digit text of belowHalf is 2.00050000000000, so it rounds up to 2.001 even
    // though its binary value lies below the half.
    const double belowHalf = std::nextafter(2.0005, 0.0);  // 2.00049999999999972...
    // RoundTo rounds the value's fifteen-digit decimal, not its binary expansion. For example,
    // 598093.0699999999 reads as 598093.070000000 and gives 598093.07, and 1e20 comes back
    // unchanged.
    const Rounded cases[] = {
        {3, 404424.4264, 404424.426},
        {3, 404424.4265, 404424.427},
        {3, -1.0005, -1.001},
        {3, 0.0004, 0},
        {3, 0.0005, 0.001},
        {3, -0.0004, 0},
        {3, belowHalf, 2.001},
        {3, 1.0005, 1.001},  // 1.000499999999999989... as a double, 1.0005 in 15 digits
        {3, 598093.0699999999, 598093.07},
        {3, 9.9996, 10},
        {3, 1.2e-5, 0},
        {3, 123456789.1234567, 123456789.123},
        {7, 59.0296110449, 59.029611},
        {7, 59.02961105, 59.0296111},
        {3, 1e20, 1e20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundTo(c.decimals, c.value), c.expected) << c.decimals << " " << c.value;
    }
    EXPECT_EQ(NumberToText(RoundTo(7, 59.0296110449)), "59.029611");
    EXPECT_EQ(Round3(belowHalf), 2.001);
    // A negative value that rounds to zero must give +0, so it never writes as "-0".
    EXPECT_FALSE(std::signbit(Round3(-0.0004)));
}

struct DmsCase {
    double degrees;
    double d, m, s;
};

TEST(DegreesToDms, SplitsAndCarries) {
    // Seconds are rounded to a tenth and can carry into minutes and then degrees. Degrees are not
    // wrapped: 359.99999 gives 360. For a negative angle, degrees and minutes are both negative.
    const DmsCase cases[] = {
        {59.029611, 59, 1, 46.6},
        {10.999999, 11, 0, 0},  // 59.9964 s round to 60.0 and carry twice
        {0.5, 0, 30, 0},
        {62.3213086402854, 62, 19, 16.7},
        {359.99999, 360, 0, 0},
        {-10.5, -10, -30, 0},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Dms r = DegreesToDms(c.degrees);
        EXPECT_EQ(r.degrees, c.d) << c.degrees;
        EXPECT_EQ(r.minutes, c.m) << c.degrees;
        EXPECT_DOUBLE_EQ(r.seconds, c.s) << c.degrees;
    }
}

TEST(DegreesToDms, HalfATenthOfASecondGoesToEven) {
    // 0.25 s and 0.75 s are exact: 2.5 tenths round to 2, 7.5 tenths to 8.
    EXPECT_EQ(DegreesToDms(0.25 / 3600).seconds, 0.2);
    EXPECT_EQ(DegreesToDms(0.75 / 3600).seconds, 0.8);
}

TEST(AngleTexts, SinglePointAndSpreadsheetForms) {
    // DmsText uses Chinese unit characters and DmsSheetText uses °, ′ and ″. Whole seconds drop
    // the decimal, as in "0秒".
    EXPECT_EQ(DmsText(59.029611), "59度1分46.6秒");
    EXPECT_EQ(DmsSheetText(59.029611), "59°1′46.6″");
    EXPECT_EQ(DmsText(10.999999), "11度0分0秒");
    EXPECT_EQ(DmsText(62.3213086402854), "62度19分16.7秒");
}

}  // namespace
}  // namespace ferolin
