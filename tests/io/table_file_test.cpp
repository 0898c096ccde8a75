/*
 * Tests the CSV table format: SaveTableFile writes a TextTable as comma-separated rows ending in
 * CRLF, and LoadTableFile or ReadTableFileRows reads them back. When reading, the file decides the
 * row count and the table's column count bounds each row. Round trips compare cell by cell, byte
 * checks pin down when the writer quotes and whether it writes GBK or UTF-8, and a parameterized
 * suite states the reading rules case by case. Failure tests check that errors arrive as FileError
 * naming the file, and that the table, the old file and the folder stay as they were. Some cases
 * fork a child process to drop root rights or to raise a signal mid-save.
 */
#include "io/table_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/profile/example_profile.h"
#include "io/file_error.h"
#include "io/gbk.h"
#include "io/replacement_file.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

using Rows = std::vector<std::vector<std::string>>;

// Reads every cell by rowCount and columnCount into plain vectors, so a whole table can be
// compared with one EXPECT_EQ and printed on failure.
Rows rowsOf(const TextTable& t) {
    Rows rows;
    for (int r = 0; r < t.rowCount(); ++r) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < t.columnCount(); ++c) row.push_back(t.cell(r, c));
    }
    return rows;
}

// Builds a table with one row per entry and the given column count; a row shorter than columns
// leaves its remaining cells as the table made them.
TextTable tableOf(const Rows& rows, int columns) {
    TextTable t(static_cast<int>(rows.size()), columns);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) t.setCell(int(r), int(c), rows[r][c]);
    }
    return t;
}

// Lets expected file bytes be written in readable UTF-8 in the test and converted here to the GBK
// the writer should produce.
std::string gbk(std::string_view utf8) { return Utf8ToGbk(utf8).value(); }

// Each test gets its own TempFolder, so files from one test never meet another's.
class TableFile : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(TableFile, ExampleTablesRoundTripCellForCellWithEmptyCellsAsOneBlank) {
    for (const TextTable& original : {ExampleElementTable(), ExampleProfileTable()}) {
        const auto file = folder / "table.csv";
        SaveTableFile(original, file);
        TextTable loaded(2, original.columnCount());  // another row count: the file decides
        // This stale cell sits in a row the file also fills, so the check below shows that loaded
        // rows replace old contents.
        loaded.setCell(1, 0, "old");
        LoadTableFile(loaded, file);
        ASSERT_EQ(loaded.rowCount(), original.rowCount());
        for (int r = 0; r < original.rowCount(); ++r) {
            for (int c = 0; c < original.columnCount(); ++c) {
                const std::string& cell = original.cell(r, c);
                // An empty cell is saved as an empty field, and an empty field reads back as one
                // blank, so " " is expected wherever the original was empty.
                EXPECT_EQ(loaded.cell(r, c), cell.empty() ? " " : cell) << "row " << r << " column " << c;
            }
        }
    }
}

TEST_F(TableFile, WritesQuotedHeaderPlainRowsCrLfAndGbkBytes) {
    const auto file = folder / "example.txt";
    SaveTableFile(ExampleElementTable(), file);
    const std::string bytes = ReadBytes(file);
    const std::string expected =
        gbk("\"   曲线说明\",\"   起点桩号\",\"   终点桩号\",\"       起点X\",\"       起点Y\","
            "\"   切线角(度)\",\"     转向\",\"  起点半径\",\"  终点半径\"\r\n"
            "1示例直线,0,81.018,404424.426,597987.49,59.029611,无,0,0\r\n");
    // Asserting the length first stops the test before the prefix comparison if the file came out
    // shorter than expected.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    EXPECT_EQ(bytes.substr(0, 13), "\"   \xC7\xFA\xCF\xDF\xCB\xB5\xC3\xF7\"");  // no byte-order mark, GBK 曲线说明
    EXPECT_TRUE(bytes.ends_with(gbk("\r\n5示例缓和1,259.14,357.14,404517.593,598224.835,86.5749444,左,800,200\r\n")));
    TextTable withEmptyRow(2, 3);
    SaveTableFile(withEmptyRow, file);
    // A table with no values writes each row as columns minus one commas: 3 columns give ",," and
    // 2 rows give two such lines, each ending in CRLF.
    EXPECT_EQ(ReadBytes(file), ",,\r\n,,\r\n");
}

TEST_F(TableFile, AngleMarksAreStoredAsTheirGbkBytes) {
    TextTable t(1, 2);
    t.setCell(0, 0, "59°1′46.6″");
    t.setCell(0, 1, "x");
    const auto file = folder / "angle.csv";
    SaveTableFile(t, file);
    // Each of the three angle marks is two GBK bytes, and the cells need no quotes.
    EXPECT_EQ(ReadBytes(file),
              "59\xA1\xE3"
              "1\xA1\xE4"
              "46.6\xA1\xE5,x\r\n");
}

TEST_F(TableFile, CellsWithQuotesCommasBlanksAndTabsSurvive) {
    const Rows rows = {
        {"1,5", "say \"hi\"", "a b", "tab\there", "  lead", "trail  "},
        {" ", "\"", "\"\"", "中文,逗号", "x", "end,"},
    };
    const auto file = folder / "special.csv";
    SaveTableFile(tableOf(rows, 6), file);
    // The first 19 bytes are the quoted "1,5" (6 bytes with its comma) and "say ""hi""" with its
    // doubled inner quotes (13 bytes with its comma).
    EXPECT_EQ(ReadBytes(file).substr(0, 19), "\"1,5\",\"say \"\"hi\"\"\",");
    // One row here, two in the file: the load must grow the table.
    TextTable loaded(1, 6);
    LoadTableFile(loaded, file);
    // Leading, trailing and inner blanks survive even though an unquoted reader trims and splits
    // on blanks (see the reading cases), so the writer must store these cells in a form the reader
    // keeps whole.
    EXPECT_EQ(rowsOf(loaded), rows);
}

// 锘 and 縝 are EF BB and BF 62 in GBK: written plainly, the file would begin with the bytes of a UTF-8
// byte-order mark and read back as invalid UTF-8 (中文 is D6 D0 CE C4, no UTF-8). The first cell is quoted
// instead.
TEST_F(TableFile, AFirstCellWhoseGbkBytesLookLikeAByteOrderMarkReadsBack) {
    const Rows rows = {{"锘縝", "中文"}, {"1", "2"}};
    const auto file = folder / "bom-like.csv";
    SaveTableFile(tableOf(rows, 2), file);
    EXPECT_EQ(ReadBytes(file).substr(0, 5), "\"\xEF\xBB\xBF\x62");
    TextTable loaded(1, 2);
    LoadTableFile(loaded, file);
    // The quoted first cell must not be taken for a byte-order mark, so the GBK text reads back
    // unchanged.
    EXPECT_EQ(rowsOf(loaded), rows);
}

// 鐩寸嚎 is E7 9B B4 E7 BA BF in GBK, which is also the UTF-8 of 直线: written in GBK, the table would
// come back as 直线. Such a table is written in UTF-8 behind a byte-order mark. Ordinary Chinese stays
// GBK, and so does 鐩寸嚎 beside text whose GBK is no UTF-8 (名称 is C3 FB B3 C6).
TEST_F(TableFile, GbkTextThatWouldReadAsUtf8IsWrittenInUtf8AndReadsBack) {
    const Rows rows = {{"1", "鐩寸嚎"}, {"2", "3"}};
    const auto file = folder / "utf8-like.csv";
    SaveTableFile(tableOf(rows, 2), file);
    // Apart from the mark, no quoting is needed: the mark alone tells the reader the text is
    // UTF-8, and these literals are already UTF-8.
    EXPECT_EQ(ReadBytes(file),
              "\xEF\xBB\xBF"
              "1,鐩寸嚎\r\n2,3\r\n");
    TextTable loaded(1, 2);
    LoadTableFile(loaded, file);
    EXPECT_EQ(rowsOf(loaded), rows);

    // Here the first cell's GBK is not UTF-8, so the whole file stays GBK without a mark, even
    // though the third cell's GBK alone would decode as UTF-8; 直线 is D6 B1 CF DF.
    SaveTableFile(tableOf({{"名称", "直线"}, {"鐩寸嚎", "x"}}, 2), file);
    EXPECT_EQ(ReadBytes(file), "\xC3\xFB\xB3\xC6,\xD6\xB1\xCF\xDF\r\n\xE7\x9B\xB4\xE7\xBA\xBF,x\r\n");
}

// One reading rule: the raw file bytes, the table's column count and the rows the reader must
// produce.
struct ReadCase {
    const char* name;
    std::string bytes;  // file content
    int columns;
    Rows expected;
};

// Lets gtest name a failing case instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class TableFileReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TableFileReading, ReadsAsTheRulesSay) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    const auto file = folder / "in.csv";
    WriteBytes(file, c.bytes);
    // Seven rows with stale cells in rows 0 and 5 make any row or cell the reader failed to
    // replace show up in the comparison.
    TextTable table(7, c.columns);
    table.setCell(0, 0, "header");
    table.setCell(5, c.columns - 1, "stale");
    LoadTableFile(table, file);
    EXPECT_EQ(rowsOf(table), c.expected);

    // Read row by row, without a table, the file gives the same cells.
    Rows streamed;
    // The same bytes read row by row through a callback must give the same cells.
    ReadTableFileRows(file, c.columns,
                      [&](std::size_t index, std::size_t count, const std::vector<std::string>& cells) {
                          // The index counts up from 0 in row order, and the count is the file's
                          // full row total on every call.
                          EXPECT_EQ(index, streamed.size());
                          EXPECT_EQ(count, c.expected.size());
                          streamed.push_back(cells);
                          return true;
                      });
    EXPECT_EQ(streamed, c.expected);
}

// UTF-8 of 1示例直线 and the same text as GBK bytes.
const std::string kNoteUtf8 = "1示例直线";
// "1" followed by four two-byte GBK characters.
const std::string kNoteGbk = "1\xCA\xBE\xC0\xFD\xD6\xB1\xCF\xDF";

// Worked examples: "a," with 3 columns gives "a", then the empty last field as one blank, then an
// untouched empty third cell; "a,  " gives "" in the second cell because the blanks are trimmed. A
// zero byte stops the text inside "b\0c", so "c" and "d" are lost. An unclosed quote ends at its
// own line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableFileReading,
    ::testing::Values(
        ReadCase{"CrOnly", "a,b\rc,d\r", 2, {{"a", "b"}, {"c", "d"}}},
        ReadCase{"LfOnly", "a,b\nc,d\n", 2, {{"a", "b"}, {"c", "d"}}},
        ReadCase{"MixedLineEnds", "a\r\nb\rc\nd", 1, {{"a"}, {"b"}, {"c"}, {"d"}}},
        ReadCase{"NoFinalLineEnd", "a,b\r\nc,d", 2, {{"a", "b"}, {"c", "d"}}},
        ReadCase{"BlanksAroundFields", kNoteGbk + ", 0 ,81.018\r\n", 3, {{kNoteUtf8, "0", "81.018"}}},
        ReadCase{"Utf8WithBom", "\xEF\xBB\xBF" + kNoteUtf8 + ",0\r\n", 2, {{kNoteUtf8, "0"}}},
        ReadCase{"Utf8WithoutBom", kNoteUtf8 + ",0\n", 2, {{kNoteUtf8, "0"}}},
        // GBK whose only Chinese characters are also valid two-byte UTF-8 (圆 D4 B2, 直 D6 B1).
        ReadCase{"GbkThatLooksLikeTwoByteUtf8", "3\xD4\xB2,\xD6\xB1\r\n", 2, {{"3圆", "直"}}},
        ReadCase{"ShortLineLeavesCellsEmpty", "1,2,3,4,5\r\n", 9, {{"1", "2", "3", "4", "5", "", "", "", ""}}},
        ReadCase{"ExtraFieldsDropped", "1,2,3,4\r\n", 2, {{"1", "2"}}},
        ReadCase{"EmptyFieldsReadAsOneBlank", ",,\"\",x\r\n", 4, {{" ", " ", " ", "x"}}},
        ReadCase{"TrailingCommaAddsOneBlankCell", "a,\r\n", 3, {{"a", " ", ""}}},
        ReadCase{"TrailingCommaThenBlanks", "a,  \r\n", 3, {{"a", "", ""}}},
        ReadCase{"InnerBlankSplitsAnUnquotedCell", "a b,c\r\n", 3, {{"a", "b", "c"}}},
        ReadCase{"ByteZeroEndsTheText", std::string("a\r\nb\0c\r\nd\r\n", 10), 1, {{"a"}, {"b"}}},
        ReadCase{"BlankLinesAreRows", "a\r\n\r\n  \r\nb\r\n", 1, {{"a"}, {""}, {""}, {"b"}}},
        ReadCase{"UnclosedQuoteTakesTheRestOfItsLineOnly", "\"a,b\r\nc,d\r\n", 2, {{"a,b", ""}, {"c", "d"}}},
        ReadCase{"TextAfterClosingQuoteJoinsTheField", "\"ab\"cd,e\r\n", 2, {{"abcd", "e"}}},
        ReadCase{"BlankAfterClosingQuoteStartsAField", "\"ab\" cd,e\r\n", 3, {{"ab", "cd", "e"}}},
        ReadCase{"QuoteInsideUnquotedCellIsKept", "a\"b,c\r\n", 2, {{"a\"b", "c"}}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(TableFile, TheFileDecidesTheRowCount) {
    const auto file = folder / "three.csv";
    WriteBytes(file, "h\r\n1\r\n2\r\n");
    // The file's three lines shrink the table to three rows, drop the stale cell in row 19, and
    // keep the 3 columns.
    TextTable table(20, 3);
    table.setCell(19, 2, "x");
    LoadTableFile(table, file);
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.columnCount(), 3);
    EXPECT_EQ(table.cell(2, 0), "2");
}

TEST_F(TableFile, AnEmptyFileLeavesOneRowWithTheOldHeader) {
    const auto file = folder / "empty.txt";
    WriteBytes(file, "");
    TextTable table = ExampleElementTable();
    LoadTableFile(table, file);
    // A file with no lines still leaves one row, and that row keeps the old header: the load does
    // not clear it.
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.cell(0, 1), "   起点桩号");
}

TEST_F(TableFile, AFailedLoadNamesTheFileAndLeavesTheTableAlone) {
    struct Case {
        std::string name;
        std::string bytes;  // empty name: not created
        std::string message;
    };
    std::filesystem::create_directory(folder / "folder.csv");
    // Each message is matched as a substring; the UTF-16 case begins with the UTF-16 little-endian
    // byte-order mark.
    const std::vector<Case> cases = {
        {"missing.csv", "", "无法打开文件“" + (folder / "missing.csv").string() + "”：文件或文件夹不存在"},
        {"folder.csv", "", "无法打开文件“" + (folder / "folder.csv").string() + "”：这是一个文件夹，不是文件"},
        {"bad.csv", "a\r\nb\r\n\x81\x20\r\n", "第3行含有无效的字节，文件既不是GBK也不是UTF-8编码的文本"},
        {"utf16.csv",
         "\xFF\xFE"
         "a\0,\0",
         "文件是UTF-16编码"},
        {"huge.csv", std::string(1048577, '\n'), "文件有1048577行，超过表格的上限1048576行"},
    };
    for (const Case& c : cases) {
        // Cases without bytes are never written, so "missing.csv" stays missing and "folder.csv"
        // stays the folder made above.
        if (!c.bytes.empty()) WriteBytes(folder / c.name, c.bytes);
        TextTable table = ExampleElementTable();
        try {
            LoadTableFile(table, folder / c.name);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
        // Every failed load must leave the table exactly as a fresh example table.
        EXPECT_EQ(table, ExampleElementTable()) << c.name;
    }
}

// Lists the bare entry names in a folder, so a test can prove that no temporary file remains.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

TEST_F(TableFile, ACellGbkCannotHoldFailsTheSaveNamingItsCellAndKeepsTheOldFile) {
    const auto file = folder / "keep.txt";
    SaveTableFile(ExampleElementTable(), file);
    const std::string before = ReadBytes(file);
    TextTable bad = ExampleElementTable();
    // Row index 3 is named row 4 in the message because the header counts as row 1; the emoji has
    // no GBK form.
    bad.setCell(3, 0, "3示例圆😀");
    try {
        SaveTableFile(bad, file);
        FAIL() << "saved";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "无法保存文件“" + file.string() +
                      "”：表格第4行第1列（表头为第1行）含有GBK编码无法表示的字符“😀”；文件未写入");
    }
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::filesystem::path>{"keep.txt"});  // no temporary file left
}

TEST_F(TableFile, ALineBreakInACellFailsTheSaveInsteadOfSplittingTheRow) {
    TextTable t(1, 2);
    t.setCell(0, 1, "two\nlines");
    const auto file = folder / "broken.csv";
    try {
        SaveTableFile(t, file);
        FAIL() << "saved";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("表格第1行第2列"), std::string::npos) << e.what();
    }
    // The file must not exist at all, so a failed save creates nothing.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(TableFile, SavingIntoAnUnwritableFolderOrOverAReadOnlyFileFailsAndKeepsTheOldFile) {
    const auto sub = folder / "locked";
    std::filesystem::create_directory(sub);
    const auto file = sub / "keep.txt";
    SaveTableFile(ExampleElementTable(), file);
    const std::string before = ReadBytes(file);
    const auto readOnly = folder / "read-only.txt";
    SaveTableFile(ExampleElementTable(), readOnly);
    ::chmod(readOnly.c_str(), 0444);
    // A file the user may write, in a folder the user may not: the message must blame the folder.
    const auto own = sub / "own.txt";
    SaveTableFile(ExampleElementTable(), own);
    // Only under root can the file be given to uid 65534, which makes it a file the child may
    // write inside a folder it may not.
    const bool root = ::getuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    }
    ::chmod(sub.c_str(), 0555);
    TextTable changed = ExampleElementTable();
    changed.setCell(1, 0, "changed");
    // Root writes anywhere, so the save then runs in a child process without those rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 3 tells the parent that the child could not drop root rights.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        // Counts the cases that threw with exactly the expected message; the child exits with 0
        // only when all three did.
        int failed = 0;
        const std::string lockedFolder = "文件夹“" + sub.string() + "”不允许写入（没有访问权限），请保存到其他文件夹";
        const std::pair<std::filesystem::path, std::string> cases[] = {
            {file, root ? "没有访问权限" : lockedFolder},  // under root the child may not write root's file
            {readOnly, "没有访问权限"},
            {own, lockedFolder},
        };
        for (const auto& [target, reason] : cases) {
            if (target == own && !root) {
                ++failed;  // without root the file cannot be given away: nothing to show
                continue;
            }
            try {
                SaveTableFile(changed, target);
            } catch (const FileError& e) {
                if (std::string(e.what()) == "无法保存文件“" + target.string() + "”：" + reason) ++failed;
            }
        }
        ::_exit(failed == 3 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(sub.c_str(), 0755);
    // Permissions were restored before any assertion, so the folder can still be removed if the
    // test stops here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved or another message, 3: could not drop root";
    // Both older files must still hold their old bytes after the refused saves.
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(ReadBytes(readOnly), before);
}

TEST_F(TableFile, SavingOverAFolderFailsAndSavingReplacesAnOlderFile) {
    std::filesystem::create_directory(folder / "dir.csv");
    // A folder as target and a path through folders that do not exist must both throw rather than
    // create anything.
    EXPECT_THROW(SaveTableFile(ExampleProfileTable(), folder / "dir.csv"), FileError);
    EXPECT_THROW(SaveTableFile(ExampleProfileTable(), folder / "no" / "such" / "folder.csv"), FileError);

    const auto file = folder / "old.csv";
    WriteBytes(file, "a much longer old content that must disappear entirely\r\n");
    ::chmod(file.c_str(), 0640);
    TextTable small(1, 1);
    small.setCell(0, 0, "x");
    // The old file is longer than the new text, so its bytes must all be gone, not just
    // overwritten from the start.
    SaveTableFile(small, file);
    EXPECT_EQ(ReadBytes(file), "x\r\n");
    // Zeroed first, so a failed stat leaves a mode that cannot pass the check below.
    struct stat info {};
    ::stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file keeps its permissions
}

// A link as target is written through to its file, also when that file does not exist yet (a dangling
// link, relative as ln -s makes them); the link itself stays.
TEST_F(TableFile, SavingThroughALinkUpdatesTheLinkedFile) {
    for (const bool dangling : {false, true}) {
        const auto real = folder / (dangling ? "not-yet.csv" : "real.csv");
        const auto link = folder / (dangling ? "dangling.csv" : "link.csv");
        if (!dangling) WriteBytes(real, "old\r\n");
        // The link holds only the file name, a relative target that resolves inside the folder.
        std::filesystem::create_symlink(real.filename(), link);
        TextTable t(1, 1);
        t.setCell(0, 0, "new");
        SaveTableFile(t, link);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << dangling;
        EXPECT_EQ(ReadBytes(real), "new\r\n") << dangling;
    }
}

TEST_F(TableFile, ALoopOfLinksIsRefusedAndLeftAsItWas) {
    const auto a = folder / "a.csv";
    const auto b = folder / "b.csv";
    // Each link points at the other, so following them never reaches a file.
    std::filesystem::create_symlink(b, a);
    std::filesystem::create_symlink(a, b);
    TextTable t(1, 1);
    t.setCell(0, 0, "new");
    try {
        SaveTableFile(t, a);
        FAIL() << "a loop of links was saved into";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("符号链接"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(a));
    EXPECT_TRUE(std::filesystem::is_symlink(b));
    // Exactly the two links remain: no file or temporary file was created beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST_F(TableFile, ANameNearTheFileSystemLimitIsSaved) {
    // 80 Chinese characters and the extension: 244 bytes of the 255 a name may have.
    std::string name;
    for (int i = 0; i < 80; ++i) name += "桩";
    const auto file = folder / (name + ".csv");
    TextTable t(1, 1);
    t.setCell(0, 0, "x");
    SaveTableFile(t, file);
    EXPECT_EQ(ReadBytes(file), "x\r\n");
    // Only the saved file remains, so no temporary file was left by the long name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// SIGTERM or SIGINT while a save is under way removes its temporary file and still ends the process.
TEST_F(TableFile, AnInterruptedSaveLeavesNoTemporaryFile) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const auto target = folder / ("target" + std::to_string(signal) + ".csv");
        WriteBytes(target, "old\r\n");
        const pid_t child = ::fork();
        if (child == 0) {
            // The new text goes into a replacement that is never committed, so the target must
            // still read "old" after the signal.
            ReplacementFile file(target);
            file.write("half of the new text");
            ::raise(signal);
            ::_exit(0);  // not reached: the signal ends the process
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must die by that same signal, so cleanup may not swallow it and exit normally.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_EQ(ReadBytes(target), "old\r\n");
        // The signal must have removed the temporary file as well.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
        }
    }
}

}  // namespace
}  // namespace ferolin
