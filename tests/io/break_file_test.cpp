/*
 * Round-trips chain-break tables through files: the same table read from GBK, from UTF-8 with a
 * byte-order mark and from a file without a header must give the same stationing. Saving writes
 * GBK with CRLF and a header line, and a failed read or save raises an error naming the file while
 * leaving an old file as it was.
 */
#include "io/break_file.h"

#include <gtest/gtest.h>

#include "core/break_table.h"
#include "io/file_error.h"
#include "io/gbk.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

// The first row is a long break (the station falls back 45.678), and the second a short break that
// jumps ahead 60 m to a new prefix.
const char* const kUtf8File =
    "断链前桩号,断链后桩号,备注\r\n"
    "K12+345.678,K12+300.000,长链45.678米\r\n"
    "K15+200.000,AK15+260.000,短链60米\r\n";

TEST(BreakFile, ReadsGbkAndUtf8AlikeWithOrWithoutTheHeader) {
    test::TempFolder folder;
    const auto gbk = folder / "breaks.csv";
    const auto utf8 = folder / "breaks-utf8.txt";
    const auto bare = folder / "bare.csv";
    test::WriteBytes(gbk, Utf8ToGbk(kUtf8File).value());
    test::WriteBytes(utf8, std::string("\xEF\xBB\xBF") + kUtf8File);
    test::WriteBytes(bare, "K12+345.678,K12+300\r\nK15+200,AK15+260\r\n");
    for (const auto& file : {gbk, utf8, bare}) {
        const Stationing s = ReadBreakFile(file);
        ASSERT_EQ(s.breaks().size(), 2u) << file;
        // Worked: the second break lies at continuous 15200 + 45.678 = 15245.678, so continuous
        // 16000 gives AK 15260 + 754.322 = AK16+014.322.
        EXPECT_EQ(s.label(16000), "AK16+014.322") << file;
        // Even the file with no header loads into a table whose first cell is the header.
        EXPECT_EQ(LoadBreakTableFile(file).cell(0, 0), "断链前桩号") << file;
    }
    EXPECT_EQ(ReadBreakFile(gbk).rows()[1].note, "短链60米");
}

// Rows after a break must lie beyond it. The second data row, K12+200, falls before K12+345.678,
// so the message names the file, the row (the header not counted) and the chainage to three
// decimals.
TEST(BreakFile, SavesInGbkAndReadsBackAndNamesTheFileAndRowOfABadBreak) {
    test::TempFolder folder;
    const std::vector<ChainBreakRow> rows = {{"K12+345.678", "K12+300", "长链"}, {"K15+200", "AK15+260", ""}};
    SaveBreakFile(rows, folder / "out.csv");
    EXPECT_EQ(test::ReadBytes(folder / "out.csv"),
              Utf8ToGbk("断链前桩号,断链后桩号,备注\r\nK12+345.678,K12+300,长链\r\nK15+200,AK15+260,\r\n").value());
    EXPECT_EQ(ReadBreakFile(folder / "out.csv").rows().size(), 2u);

    test::WriteBytes(folder / "bad.csv", "断链前桩号,断链后桩号,备注\r\nK12+345.678,K12+300,\r\nK12+200,K12+250,\r\n");
    try {
        (void)ReadBreakFile(folder / "bad.csv");
        FAIL();
    } catch (const StationError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("bad.csv”：断链表第2行：断链前桩号K12+200.000应在"), std::string::npos) << what;
    }
    EXPECT_THROW((void)ReadBreakFile(folder / "bad.csv", ChainageRange{0, 100}), StationError);
    EXPECT_THROW((void)ReadBreakFile(folder / "missing.csv"), FileError);
    // A failed save leaves the old file as it was.
    const std::string before = test::ReadBytes(folder / "out.csv");
    // The character cannot be written in GBK, so the save fails and the file written before keeps
    // its bytes.
    EXPECT_THROW(SaveBreakFile({{"K1+000", "K1+010", "\xF0\x9F\x98\x80"}}, folder / "out.csv"), FileError);
    EXPECT_EQ(test::ReadBytes(folder / "out.csv"), before);
}

}  // namespace
}  // namespace ferolin
