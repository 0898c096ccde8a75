/*
 * Switches to a decimal-comma locale before any test runs.
 */
#include <gtest/gtest.h>

#include "support/decimal_comma_locale.h"

int main(int argc, char** argv) {
    ferolin::test::UseDecimalCommaLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
