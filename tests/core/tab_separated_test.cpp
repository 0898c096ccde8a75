/*
 * Checks reading and writing the tab-separated text that spreadsheets put on the clipboard.
 * ParseTabSeparated splits the text into rows and cells, and TabSeparatedText writes a block that
 * parses back to itself.
 */
#include "core/tab_separated.h"

#include <gtest/gtest.h>

namespace ferolin {
namespace {

// CRLF, LF and a lone CR each end a row, and a final line end adds no row. Quoted cells may hold
// tabs, newlines and doubled quotes. A quote that is never closed is kept as written.
TEST(ParseTabSeparated, ReadsSpreadsheetClipboardText) {
    struct Case {
        const char* text;
        CellBlock expected;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {{"a"}}},
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
        {"a\rb\r", {{"a"}, {"b"}}},
        {"a\t\tc\n", {{"a", "", "c"}}},
        {"a\t\n", {{"a", ""}}},
        {"\n\n", {{""}, {""}}},
        {"\"x\ty\"\t\"say \"\"hi\"\"\"\n", {{"x\ty", "say \"hi\""}}},
        {"\"two\nlines\"\tz", {{"two\nlines", "z"}}},
        {"\"open", {{"\"open"}}},
        {"1示例直线\t0\t81.018", {{"1示例直线", "0", "81.018"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTabSeparated(c.text), c.expected) << c.text;
}

// The block's cells contain a tab, a newline and a quote, and its last row is one empty cell, yet
// writing and parsing it still returns the same block.
TEST(TabSeparatedText, RoundTripsThroughTheParser) {
    const CellBlock block = {{"a", "", "b c"}, {"tab\there", "line\nend", "q\"uote"}, {""}};
    EXPECT_EQ(TabSeparatedText({{"a", "b"}, {"c", "d"}}), "a\tb\nc\td\n");
    EXPECT_EQ(ParseTabSeparated(TabSeparatedText(block)), block);
}

}  // namespace
}  // namespace ferolin
