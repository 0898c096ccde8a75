#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

#include "support/decimal_comma_locale.h"

// Window tests run without a display unless one is asked for, and under a decimal-comma locale, set
// after QApplication (which resets the locale from the environment).
int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ferolin");
    ferolin::test::UseDecimalCommaLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
