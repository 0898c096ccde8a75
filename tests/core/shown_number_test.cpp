#include "core/shown_number.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/numbers.h"

namespace ferolin {
namespace {

struct ShownCase {
    const char* text;   // as a table holds it
    const char* shown;  // as a grid or drawing shows it
};

// Radii after a LandXML round trip, generated element parameters, sums with binary noise; and the texts
// whose every digit is meant: fixed decimals, codes with leading zeros, whole numbers of any length,
// coordinates at a millimetre, non-numbers.
TEST(ShownNumber, DropsOnlyTheFloatNoise) {
    const ShownCase cases[] = {
        {"39999.9999999998", "40000"},
        {"9999.99999999994", "10000"},
        {"26000.0000000002", "26000"},
        {"-20000.0000000001", "-20000"},
        {"0.404025880000001", "0.40402588"},
        {"0.30000000000000004", "0.3"},
        {"1.00000000000001E-05", "1E-5"},
        {"404466.117012346", "404466.117"},
        {"3e+06", "3000000"},
        {"1e-07", "1e-07"},
        {"2.500", "2.500"},
        {"0012", "0012"},
        {"1234567890123", "1234567890123"},
        {"404466.117", "404466.117"},
        {"0.40402588", "0.40402588"},
        {"-3.5", "-3.5"},
        {"0", "0"},
        {"0.000", "0.000"},
        {"K13+338.700999999999", "K13+338.700999999999"},
        {"59°1′46.6″", "59°1′46.6″"},
        {"", ""},
        {"abc.def", "abc.def"},
    };
    for (const ShownCase& c : cases) {
        const std::string shown = ShownCellText(c.text);
        EXPECT_EQ(shown, c.shown) << c.text;
        // What is shown never differs from the text by more than noise.
        if (shown != c.text) {
            const double stored = TextToNumber(c.text);
            EXPECT_LE(std::abs(TextToNumber(shown) - stored), std::abs(stored) * 1e-9) << c.text;
        }
    }
}

TEST(ShownNumber, IsTheShortestTextWithinANoiseOfTheValue) {
    EXPECT_EQ(ShownNumberText(39999.9999999998), "40000");
    EXPECT_EQ(ShownNumberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(ShownNumberText(2.0 / 3.0), "0.666666667");
    EXPECT_EQ(ShownNumberText(-2700), "-2700");
    EXPECT_EQ(ShownNumberText(1234567890123.0), "1234567890123");
    EXPECT_EQ(ShownNumberText(99999.99999999997), "100000");
    EXPECT_EQ(ShownNumberText(1e-300 * 3), "3E-300");
    EXPECT_EQ(ShownNumberText(0), "0");
    EXPECT_EQ(ShownNumberText(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(ShownNumberText(std::nan("")), "NAN");
}

}  // namespace
}  // namespace ferolin
