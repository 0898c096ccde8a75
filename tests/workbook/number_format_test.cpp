// Number formats: the longest code a format may have, and what a longer one shows.
#include <string>

#include <gtest/gtest.h>

#include "workbook/number_format.h"

namespace ferolin::workbook {
namespace {

// A format code followed by quoted text, `size` characters in all.
std::string Padded(const std::string& code, std::size_t size) {
    return code + "\"" + std::string(size - code.size() - 2, 'x') + "\"";
}

// Codes of 255 characters are formats as spreadsheets allow them; a longer one is no format, and the
// number shows as it is (General), however the code is made.
TEST(NumberFormat, ACodeLongerThanSpreadsheetsAllowShowsTheNumberAsItIs) {
    EXPECT_EQ(FormatNumber(1234.5, Padded("0.00", 255)).value_or("(none)"), "1234.50" + std::string(249, 'x'));
    EXPECT_EQ(FormatNumber(45366, Padded("yyyy-mm-dd", 255)).value_or("(none)"), "2024-03-15" + std::string(243, 'x'));
    EXPECT_TRUE(ShowsDay(Padded("yyyy-mm-dd", 255)));
    // Characters, not bytes: 255 of them, 751 bytes of UTF-8.
    std::string metres;
    for (int i = 0; i < 249; ++i) metres += "米";
    EXPECT_EQ(FormatNumber(1234.5, "0.00\"" + metres + "\"").value_or("(none)"), "1234.50" + metres);
    EXPECT_FALSE(FormatNumber(1234.5, "0.00\"" + metres + "米\""));
    const std::string tooLong[] = {
        Padded("0.00", 256),          Padded("yyyy-mm-dd", 256),           "#,##0" + std::string(1000000, ','),
        "0." + std::string(300, '0'), "[h]:mm" + std::string(100000, '['),
    };
    for (const std::string& code : tooLong) {
        EXPECT_FALSE(FormatNumber(1234.5, code)) << code.substr(0, 20) << " (" << code.size() << ")";
        EXPECT_FALSE(IsDateFormat(code)) << code.substr(0, 20);
        EXPECT_FALSE(ShowsDay(code)) << code.substr(0, 20);
    }
}

}  // namespace
}  // namespace ferolin::workbook
