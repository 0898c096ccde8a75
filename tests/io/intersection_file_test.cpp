/*
 * Checks that an intersection-point CSV reads alike from GBK bytes and from UTF-8 with a
 * byte-order mark, with empty cells read as zero, and that a failed read throws an error naming
 * the point and column, or a FileError for a missing file.
 */
#include "io/intersection_file.h"

#include <gtest/gtest.h>

#include "io/file_error.h"
#include "io/gbk.h"
#include "io/table_file.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

// A header row and three points, each line ending in CRLF; the first point leaves its radius and
// both spiral cells empty.
const char* const kUtf8File =
    "交点号,X,Y,半径,第一缓和曲线长,第二缓和曲线长\r\n"
    "起点,404424.426,597987.49,,,\r\n"
    "JD1,404624.426,598287.49,260,50.866,55.385\r\n"
    "终点,404600,598700,0,0,0\r\n";

TEST(IntersectionFile, ReadsGbkAndUtf8AlikeWithEmptyCellsAsZero) {
    test::TempFolder folder;
    const auto gbkFile = folder / "jd.csv";
    const auto utf8File = folder / "jd-utf8.csv";
    // value() throws if any character had no GBK form, so the fixture itself is checked before the
    // read.
    test::WriteBytes(gbkFile, Utf8ToGbk(kUtf8File).value());
    // The UTF-8 copy opens with a byte-order mark, so both decoding paths of the reader are
    // exercised on the same content.
    test::WriteBytes(utf8File, std::string("\xEF\xBB\xBF") + kUtf8File);
    for (const auto& file : {gbkFile, utf8File}) {
        const IntersectionTable points = ReadIntersectionFile(file);
        ASSERT_EQ(points.size(), 3u) << file;
        EXPECT_EQ(points[0].Name, "起点");
        EXPECT_EQ(points[0].Radius, 0);
        EXPECT_EQ(points[1].X, 404624.426);
        EXPECT_EQ(points[1].Y, 598287.49);
        EXPECT_EQ(points[1].Spiral2, 55.385);
        EXPECT_EQ(points[2].Name, "终点");
    }
    // The table loader keeps all six header columns.
    EXPECT_EQ(LoadIntersectionTableFile(gbkFile).columnCount(), 6);
}

TEST(IntersectionFile, SavedTableReadsBackAndFailuresNameTheirPlace) {
    test::TempFolder folder;
    TextTable t = EmptyIntersectionTable();
    t.appendRow();
    // Row 1 gets the name QD and the text 1O0 in the X and Y cells, which is no number, so the
    // error must name QD and mention X.
    for (int c = 0; c < 3; ++c) t.setCell(1, c, c == 0 ? "QD" : "1O0");  // a letter O for a zero
    SaveTableFile(t, folder / "bad.csv");
    try {
        (void)ReadIntersectionFile(folder / "bad.csv");
        FAIL();
    } catch (const IntersectionError& e) {
        EXPECT_EQ(e.name(), "QD");
        EXPECT_NE(std::string(e.what()).find("X"), std::string::npos);
    }
    EXPECT_THROW((void)ReadIntersectionFile(folder / "missing.csv"), FileError);
}

}  // namespace
}  // namespace ferolin
