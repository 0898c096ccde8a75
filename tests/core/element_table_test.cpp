/*
 * Tests element table reading: the layout of the example table (a header and five element rows in
 * nine columns), ReadElement parsing one row, CountElements deciding where elements stop, and
 * ElementIndexAt finding the row that holds a chainage, with 0 meaning none. ReadElements checks
 * every row against limits and throws ElementLimitError that names the row, and ElementIndexAt
 * fails the same way on such a table.
 */
#include "core/alignment/element_table.h"

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/errors.h"
#include "core/tunnel/example_section.h"
#include "support/element_rows.h"

namespace ferolin {
namespace {

TEST(ExampleElementTable, HoldsTheHeaderAndFiveElements) {
    const TextTable t = ExampleElementTable();
    EXPECT_EQ(t.rowCount(), 6);
    EXPECT_EQ(t.columnCount(), 9);
    // Header cells are compared with their leading spaces, so the text is kept unpadded and
    // untrimmed.
    EXPECT_EQ(t.cell(0, 0), "   曲线说明");
    EXPECT_EQ(t.cell(0, 3), "       起点X");
    EXPECT_EQ(t.cell(0, 6), "     转向");
    EXPECT_EQ(t.cell(0, 8), "  终点半径");
    EXPECT_EQ(t.cell(5, 5), "86.5749444");
    EXPECT_EQ(t.cell(5, 6), "左");
    EXPECT_EQ(t.cell(4, 2), "259.14");
}

TEST(ReadElement, ParsesEveryColumn) {
    const Element e = ReadElement(ExampleElementTable(), 5);
    EXPECT_EQ(e.Note, "5示例缓和1");
    EXPECT_EQ(e.StartChainage, 259.14);
    EXPECT_EQ(e.EndChainage, 357.14);
    EXPECT_EQ(e.StartX, 404517.593);
    EXPECT_EQ(e.StartY, 598224.835);
    EXPECT_EQ(e.StartAzimuth, 86.5749444);
    EXPECT_EQ(e.TurnSide, "左");
    EXPECT_EQ(e.StartRadius, 800);
    EXPECT_EQ(e.EndRadius, 200);
}

// Only column 2, the end chainage, decides: an empty cell or a single space ends the count, and
// later filled rows are not counted. Two spaces do not end it, but they fail to convert once a
// lookup reads that row.
TEST(CountElements, OnlyTheEndChainageDecides) {
    TextTable t = ExampleElementTable();
    EXPECT_EQ(CountElements(t), 5);

    TextTable blankRow1 = t;
    blankRow1.setCell(1, 2, "");
    EXPECT_EQ(CountElements(blankRow1), 0);
    // With no elements a lookup returns 0 instead of throwing.
    EXPECT_EQ(ElementIndexAt(blankRow1, 10), 0);

    TextTable oneBlank = t;
    oneBlank.setCell(3, 2, " ");
    EXPECT_EQ(CountElements(oneBlank), 2);  // rows after the stop are ignored though filled

    TextTable twoBlanks = t;
    twoBlanks.setCell(3, 2, "  ");
    EXPECT_EQ(CountElements(twoBlanks), 5);
    EXPECT_THROW((void)ElementIndexAt(twoBlanks, 10), ConversionError);

    TextTable otherColumnsEmpty(3, 9);
    otherColumnsEmpty.setCell(1, 2, "5");
    EXPECT_EQ(CountElements(otherColumnsEmpty), 1);

    EXPECT_EQ(CountElements(TextTable(1, 9)), 0);
}

// 81.018 ends row 1 and starts row 2, and the later row wins. 357.14 is the closed end of row 5,
// and 357.15 or -0.001 fall outside every row.
TEST(ElementIndexAt, ClosedIntervalsLastMatchWins) {
    const TextTable t = ExampleElementTable();
    const struct {
        double chainage;
        int index;
    } cases[] = {{81.018, 2}, {0, 1}, {357.14, 5}, {357.15, 0}, {-0.001, 0}, {131.884, 3}, {200, 3}};
    for (const auto& c : cases) EXPECT_EQ(ElementIndexAt(t, c.chainage), c.index) << c.chainage;
}

TEST(ElementIndexAt, OverlapsAndReversedElements) {
    TextTable t = ExampleElementTable();
    t.setCell(2, 2, "150");  // row 2 now overlaps row 3 from 131.884 to 150
    EXPECT_EQ(ElementIndexAt(t, 140), 3);
    t.setCell(3, 1, "210");  // row 3 runs backwards: it holds nothing
    EXPECT_EQ(ElementIndexAt(t, 180), 0);
    // Row 3 now starts at 210, after its end of 203.755, so 180 is in no row and 140 is held only
    // by row 2, which runs from 81.018 to 150.
    EXPECT_EQ(ElementIndexAt(t, 140), 2);
}

TEST(ElementIndexAt, AnyMalformedRowFailsEveryLookup) {
    TextTable t = ExampleElementTable();
    t.setCell(4, 3, "40451x");
    // Row 1 holds chainage 10, yet the bad X in row 4 still throws, so every row is parsed before
    // any match is taken.
    EXPECT_THROW((void)ElementIndexAt(t, 10), ConversionError);
}

TEST(ReadElement, OnlyExactlyLeftTurnsLeft) {
    TextTable t = ExampleElementTable();
    t.setCell(5, 6, "左 ");
    EXPECT_EQ(ReadElement(t, 5).TurnSide, "左 ");  // kept as is, so it turns right
    t.setCell(5, 7, "  800  ");
    // Radii are parsed with the surrounding spaces ignored, unlike TurnSide.
    EXPECT_EQ(ReadElement(t, 5).StartRadius, 800);
    EXPECT_THROW((void)ReadElement(t, 0), ConversionError);  // the header
}

// Rows no alignment holds are refused when read, naming the row; every element a road, a ramp or a
// tunnel outline holds is kept.
TEST(ReadElement, RefusesElementsBeyondTheLimitsAndNamesTheRow) {
    struct Case {
        std::array<std::string_view, kElementColumns> row;
        const char* says;
    };
    // These values sit just past the limits that the kept rows reach: 1500.001 against a 1500 m
    // spiral, 100000.001 against a 100 km arc, -720.5 against 720, and ±1.00001e7 against -1e7
    // chainages.
    const Case refused[] = {
        {{"a", "0", "9999", "0", "0", "0", "右", "0", "1"}, "超过一整圈"},  // 9,999 m spiral to R 1
        {{"a", "0", "10000000", "0", "0", "0", "右", "0", "1"}, "超过一整圈"},
        {{"a", "0", "100", "0", "0", "1e16", "右", "0", "0"}, "切线角"},
        {{"a", "0", "100", "0", "0", "-720.5", "右", "0", "0"}, "切线角"},
        {{"a", "0", "20", "0", "0", "0", "右", "3", "3"}, "超过一整圈"},             // 382 degrees
        {{"a", "0", "9999", "0", "0", "0", "右", "-1", "1"}, "超过一整圈"},          // turns back and forth
        {{"a", "0", "100", "0", "0", "0", "右", "1e-320", "1e-320"}, "超过一整圈"},  // 1/R is infinite
        {{"a", "0", "1500.001", "0", "0", "0", "右", "0", "100000"}, "缓和曲线长"},
        {{"a", "0", "100000.001", "0", "0", "0", "右", "1e9", "1e9"}, "超过100公里"},
        {{"a", "-1e7", "1.00001e7", "0", "0", "0", "右", "0", "0"}, "终点桩号"},
        {{"a", "-1.00001e7", "0", "0", "0", "0", "右", "0", "0"}, "起点桩号"},
        {{"a", "0", "1", "1e305", "0", "0", "右", "0", "0"}, "起点X"},
        {{"a", "0", "1", "0", "-1.1e8", "0", "右", "0", "0"}, "起点Y"},
    };
    for (const auto& c : refused) {
        // A valid first row puts each refused row at row 2, which the message prefix must name.
        const TextTable t = test::ElementRows({{"ok", "0", "10", "0", "0", "0", "右", "0", "0"}, c.row});
        try {
            (void)ReadElements(t);
            ADD_FAILURE() << "accepted: " << c.row[2] << " " << c.row[5] << " " << c.row[7] << " " << c.row[8];
        } catch (const ElementLimitError& e) {
            const std::string message = e.what();
            EXPECT_TRUE(message.starts_with("第2行：")) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
        EXPECT_THROW((void)ElementIndexAt(t, 5), ElementLimitError);  // any action on the table fails
    }

    // The first cell is only a note, reused below as the failure label.
    const std::array<std::string_view, kElementColumns> kept[] = {
        {"full circle of a round tunnel", "0", "18.85", "0", "0", "0", "左", "3", "3"},
        {"tight outline arc", "0", "3", "0", "0", "359.9", "左", "0.5", "0.5"},
        {"a 240 km straight", "-1e7", "-9760000", "4e7", "-1e8", "-720", "右", "0", "0"},
        {"ramp loop", "0", "250", "0", "0", "720", "右", "45", "45"},
        {"long spiral", "0", "1500", "0", "0", "0", "左", "0", "700"},
        {"long arc", "0", "100000", "0", "0", "0", "左", "20000", "20000"},
        {"incomplete spiral", "0", "120", "0", "0", "0", "右", "-300", "300"},
        {"zero length", "5", "5", "0", "0", "0", "右", "260", "260"},
        {"backwards", "10", "5", "0", "0", "0", "右", "0", "0"},
    };
    // 250 / 45 ≈ 5.56 rad for the loop and 100000 / 20000 = 5 rad for the long arc, both under a
    // full turn.
    for (const auto& row : kept) EXPECT_NO_THROW((void)ReadElements(test::ElementRows({row}))) << row[0];
    EXPECT_NO_THROW((void)ReadElements(ExampleElementTable()));
    // Both example tables must pass the same limits.
    EXPECT_NO_THROW((void)ReadElements(ExampleSectionTable()));
}

}  // namespace
}  // namespace ferolin
