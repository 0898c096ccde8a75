#include "core/rounded_text.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/numbers.h"

namespace ferolin {
namespace {

// The same text as NumberToText(Round3(x)) everywhere: survey coordinates, chainages and offsets, exact
// and near halves of a thousandth, values that carry into a new digit, tiny, huge and special values.
TEST(Round3Text, SameTextAsRoundingThenWriting) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.0004,
                                  0.0005,
                                  -0.0005,
                                  0.0015,
                                  2.0005,
                                  2.00049999999999972,
                                  0.9995,
                                  9.9995,
                                  999999.9995,
                                  404485.5305,
                                  598090.7545,
                                  1e-300,
                                  5e-324,
                                  999999999999.9,
                                  1e12,
                                  1.5e15,
                                  123456789012345678.0,
                                  -598090.7545,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::nan(""),
                                  0.1,
                                  0.7,
                                  1.0005,
                                  1.0015,
                                  1.0025,
                                  1234.5675,
                                  0.0035,
                                  0.0045};
    for (int k = -3000; k <= 3000; ++k) {
        const double half = (k + 0.5) / 1000;
        values.push_back(half);
        values.push_back(std::nextafter(half, 1e9));
        values.push_back(std::nextafter(half, -1e9));
        values.push_back(4e6 + half);
        values.push_back(std::nextafter(4e6 + half, 1e9));
        values.push_back(std::nextafter(4e6 + half, -1e9));
        // Near the largest magnitude the quick way takes, where a thousandth is few steps of a double.
        for (const double big : {999999000.0, 123456789.0, -987654321.0}) {
            values.push_back(big + half);
            values.push_back(std::nextafter(big + half, 1e12));
            values.push_back(std::nextafter(big + half, -1e12));
        }
    }
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 50000; ++i) {
        values.push_back(3e6 * unit(rng));
        values.push_back(-500 + 1000 * unit(rng));
        values.push_back(std::round(unit(rng) * 1e9) / 1e4);  // four decimals: a half thousandth in ten
        values.push_back(std::pow(10.0, -6 + 18 * unit(rng)) * (unit(rng) < 0.5 ? -1 : 1));
    }
    for (const double x : values) ASSERT_EQ(Round3Text(x), NumberToText(Round3(x))) << std::hexfloat << x;
}

}  // namespace
}  // namespace ferolin
