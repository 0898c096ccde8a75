/*
 * Tests the workbook reader against files from the program's own writers, from openpyxl and from
 * zip packages built by hand, and also checks the CSV writer and reader. Most tests build a
 * package in a temporary folder with MinimalWorkbook and StoredZip, then write it with WriteBytes.
 * Some first change a part's stated size or CRC. Each test then calls ReadXlsxFile, or
 * ReadXlsxSheets with per-sheet and per-cell callbacks. Damaged input must raise FileError, and
 * its message must name the file and, where checked, the part and the reason. PatchZipField edits
 * an already written package in place, so the same damage can be tried on deflated parts from two
 * writers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "io/csv_file.h"
#include "io/file_error.h"
#include "io/xlsx_package.h"
#include "io/xlsx_reader.h"
#include "io/xlsx_writer.h"
#include "support/openpyxl_reader.h"
#include "support/stored_zip.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::MinimalWorkbook;
using test::StoredZip;
using test::TempFolder;
using test::WriteBytes;

// Finds a cell by 1-based row and column with a linear scan and returns the first match, or
// nullptr; the pointer points into content and is valid only while content lives unchanged.
const XlsxCell* CellAt(const XlsxContent& content, int row, int column) {
    for (const auto& c : content.cells) {
        if (c.row == row && c.column == column) return &c.cell;
    }
    return nullptr;
}

TEST(XlsxReader, ReadsBackWhatTheWriterWrote) {
    TempFolder folder;
    const auto file = folder / "批量.xlsx";
    // Row 1 leaves its third cell empty to keep a gap, so the rows hold 3, 6 and 3 non-empty
    // cells, which gives the count of 12 below. Row 3 checks that a tiny exponent, leading and
    // trailing spaces and a CRLF inside text come back unchanged.
    const XlsxRows rows{
        {XlsxCell::Plain("里程"), XlsxCell::Plain("0m左边桩X坐标"), {}, XlsxCell::Plain("线切角(度分秒)")},
        {XlsxCell::Numeric(0), XlsxCell::Numeric(404424.426), XlsxCell::Truth(true), XlsxCell::Plain("59°1′46.6″"),
         XlsxCell::FormulaWithText("=\"K\"&A2", "K0"), XlsxCell::FormulaWithNumber("=B2*2", 808848.852)},
        {XlsxCell::Numeric(-1.5e-7), XlsxCell::Plain(" 前后空格 "), XlsxCell::Plain("a\r\nb")},
    };
    WriteXlsxFile(file, rows);
    const XlsxContent content = ReadXlsxFile(file);
    EXPECT_EQ(content.sheetCount, 1);
    EXPECT_EQ(content.sheetName, "Sheet1");
    EXPECT_EQ(content.cells.size(), 12u);
    // The loops run over 0-based indices while the reader's rows and columns start at 1, hence the
    // +1 in each lookup.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const XlsxCell* read = CellAt(content, static_cast<int>(r + 1), static_cast<int>(c + 1));
            // An empty cell must not come back at all, not even as an empty entry.
            if (rows[r][c].kind == XlsxCell::Kind::Empty) {
                EXPECT_EQ(read, nullptr);
                continue;
            }
            // ASSERT stops the test before a missing cell is dereferenced.
            ASSERT_NE(read, nullptr) << r << "," << c;
            EXPECT_EQ(*read, rows[r][c]) << "row " << r + 1 << " column " << c + 1;
        }
    }
}

TEST(XlsxReader, ReadsSharedInlineAndRichStringsAndNotesOtherSheets) {
    TempFolder folder;
    const auto file = folder / "parts.xlsx";
    // A1 takes shared text 1 and C1 takes shared text 0. The second row has no r attributes, so it
    // becomes row 2 and its cells become columns 1 to 3. Its styled empty third cell adds nothing,
    // which gives 5 + 2 = 7 cells.
    WriteBytes(
        file,
        StoredZip(MinimalWorkbook(
            R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="inlineStr"><is><t>行内</t></is></c>)"
            R"(<c r="C1" t="s"><v>0</v></c><c r="D1" t="e"><v>#DIV/0!</v></c><c r="E1" t="b"><v>0</v></c></row>)"
            R"(<row><c><v>1.25</v></c><c t="str"><f>A2&amp;"x"</f><v>1.25x</v></c><c s="3"/></row>)",
            R"(<si><r><t>富</t></r><r><t xml:space="preserve"> 文本</t></r><rPh><t>ふ</t></rPh></si><si><t>共享_x000D_行</t></si>)")));
    const XlsxContent content = ReadXlsxFile(file);
    EXPECT_EQ(content.sheetCount, 2);
    EXPECT_EQ(content.sheetName, "数据");
    ASSERT_EQ(content.cells.size(), 7u);
    // Shared text 1 carries the _x000D_ escape, which must come back as a carriage return.
    EXPECT_EQ(*CellAt(content, 1, 1), XlsxCell::Plain("共享\r行"));
    EXPECT_EQ(*CellAt(content, 1, 2), XlsxCell::Plain("行内"));
    // Shared text 0 is made of two runs joined in order, keeping the preserved leading space and
    // leaving out the phonetic rPh text.
    EXPECT_EQ(*CellAt(content, 1, 3), XlsxCell::Plain("富 文本"));
    // An error cell comes back as plain text holding its error code.
    EXPECT_EQ(*CellAt(content, 1, 4), XlsxCell::Plain("#DIV/0!"));
    EXPECT_EQ(*CellAt(content, 1, 5), XlsxCell::Truth(false));
    EXPECT_EQ(*CellAt(content, 2, 1), XlsxCell::Numeric(1.25));
    // The formula's &amp; is unescaped and a leading = is added, with the cached text value kept
    // beside it.
    EXPECT_EQ(*CellAt(content, 2, 2), XlsxCell::FormulaWithText("=A2&\"x\"", "1.25x"));
}

// A cell names a shared text by its place in the list, from 0: the last one is read, and one place
// beyond it (the number of texts) or before the first is a damaged file, never a text read from outside.
TEST(XlsxReader, ASharedTextIndexMustNameOneOfTheTexts) {
    TempFolder folder;
    const std::string strings = "<si><t>里程</t></si><si><t>高程</t></si><si><t>边距</t></si>";
    // Builds a one-cell sheet whose A1 names shared text `index`, inserted as raw text so
    // malformed numbers reach the reader.
    const auto sheet = [](const std::string& index) {
        return R"(<row r="1"><c r="A1" t="s"><v>)" + index + "</v></c></row>";
    };
    const auto file = folder / "shared.xlsx";
    WriteBytes(file, StoredZip(MinimalWorkbook(sheet("2"), strings)));
    const XlsxContent last = ReadXlsxFile(file);
    ASSERT_EQ(last.cells.size(), 1u);
    EXPECT_EQ(*CellAt(last, 1, 1), XlsxCell::Plain("边距"));
    // With three texts, 3 is one past the end, -1 is negative, 1.5 is not whole, and 4294967296 is
    // 2^32, which would become 0 if cut to 32 bits.
    for (const char* index : {"3", "-1", "1.5", "4294967296"}) {
        WriteBytes(file, StoredZip(MinimalWorkbook(sheet(index), strings)));
        try {
            const XlsxContent content = ReadXlsxFile(file);
            // Reaching this line means the bad index was accepted; the message shows what text
            // came back for it.
            ADD_FAILURE() << "index " << index << " was read as \""
                          << (content.cells.empty() ? "" : content.cells[0].cell.text) << "\"";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("不存在的共享文本"), std::string::npos) << index << ": " << e.what();
        }
    }
}

TEST(XlsxReader, ReadsWhatOpenpyxlWrote) {
    // The test is skipped, not failed, where the Python library is missing.
    if (!test::OpenpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
    TempFolder folder;
    const auto file = folder / "openpyxl.xlsx";
    // The output path goes in single quotes as the script's first argument. The second sheet is
    // created so that sheetCount can be checked as 2.
    const std::string command =
        "/usr/bin/python3 -c 'import openpyxl,sys\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = \"点\"\n"
        "ws.append([\"桩号\", \"X\", \"Y\"]); ws.append([\"K0+000\", 404424.426, 597987.49])\n"
        "ws[\"D2\"] = \"=B2+C2\"; ws[\"E2\"] = True; wb.create_sheet(\"二\")\n"
        "wb.save(sys.argv[1])' '" +
        file.string() + "'";
    // A non-zero status means the script did not write the workbook, so nothing below could be
    // checked.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const XlsxContent content = ReadXlsxFile(file);
    EXPECT_EQ(content.sheetName, "点");
    EXPECT_EQ(content.sheetCount, 2);
    EXPECT_EQ(*CellAt(content, 1, 1), XlsxCell::Plain("桩号"));
    EXPECT_EQ(*CellAt(content, 2, 1), XlsxCell::Plain("K0+000"));
    EXPECT_EQ(*CellAt(content, 2, 2), XlsxCell::Numeric(404424.426));
    EXPECT_EQ(*CellAt(content, 2, 3), XlsxCell::Numeric(597987.49));
    ASSERT_NE(CellAt(content, 2, 4), nullptr);
    EXPECT_EQ(CellAt(content, 2, 4)->text, "=B2+C2");  // openpyxl stores no value; the workbook computes it
    EXPECT_EQ(*CellAt(content, 2, 5), XlsxCell::Truth(true));
}

// Rows are read a piece of XML at a time: a sheet of several megabytes comes whole, rows without
// numbers counting on across the pieces, prefixed elements too; a fault deep in it is still found.
// Every sheet comes, in order, with its name.
TEST(XlsxReader, ReadsLargeSheetsPieceByPieceAndEverySheet) {
    TempFolder folder;
    constexpr int kRows = 60000;  // about 4 MB of rows
    // Builds kRows rows of two cells each, the number r and inline text "行&amp;r", with no r
    // attributes. The row numbered brokenRow is left without its closing tag, and 0 closes every
    // row.
    const auto rowsXml = [](const std::string& prefix, int brokenRow) {
        std::string xml;
        for (int r = 1; r <= kRows; ++r) {
            xml += "<" + prefix + "row><" + prefix + "c><" + prefix + "v>" + std::to_string(r) + "</" + prefix +
                   "v></" + prefix + "c><" + prefix + "c t=\"inlineStr\"><" + prefix + "is><" + prefix + "t>行&amp;" +
                   std::to_string(r) + "</" + prefix + "t></" + prefix + "is></" + prefix + "c>";
            if (r != brokenRow) xml += "</" + prefix + "row>";
        }
        return xml;
    };
    // Runs once with unprefixed elements and once with every element under the x: prefix bound to
    // the spreadsheet namespace.
    for (const std::string prefix : {"", "x:"}) {
        SCOPED_TRACE(prefix);
        auto parts = MinimalWorkbook("");
        // Replaces the minimal workbook's first sheet part with the generated rows.
        parts[2].data =
            R"(<?xml version="1.0"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
            "<" +
            prefix + "sheetData>" + rowsXml(prefix, 0) + "</" + prefix + "sheetData></x:worksheet>";
        if (prefix.empty()) {
            // 12 and 14 are the lengths of "<x:worksheet" and "</x:worksheet>", so the unprefixed
            // run has no prefix anywhere.
            parts[2].data.replace(parts[2].data.find("<x:worksheet"), 12, "<worksheet");
            parts[2].data.replace(parts[2].data.rfind("</x:worksheet>"), 14, "</worksheet>");
        }
        WriteBytes(folder / "large.xlsx", StoredZip(parts));
        std::vector<std::string> names;
        std::vector<std::size_t> counts;
        std::vector<XlsxPlacedCell> last;
        // The first callback runs once per sheet and opens a counter and a last-cell slot for it.
        // The second runs once per cell with that sheet's index, so the slot must already exist.
        ReadXlsxSheets(folder / "large.xlsx", {[&](int, const std::string& name) {
                                                   names.push_back(name);
                                                   counts.push_back(0);
                                                   last.emplace_back();
                                                   return true;
                                               },
                                               [&](int index, XlsxPlacedCell& cell) {
                                                   ++counts[static_cast<std::size_t>(index)];
                                                   last[static_cast<std::size_t>(index)] = cell;
                                               }});
        EXPECT_EQ(names, (std::vector<std::string>{"数据", "Other"}));
        // Two cells per row gives 120000 cells in the first sheet; the second sheet holds the
        // single cell checked below.
        EXPECT_EQ(counts, (std::vector<std::size_t>{2 * kRows, 1}));
        // The last cell lands at row 60000, column 2 only if unnumbered rows kept counting across
        // the pieces.
        EXPECT_EQ(last[0].row, kRows);
        EXPECT_EQ(last[0].column, 2);
        EXPECT_EQ(last[0].cell, XlsxCell::Plain("行&" + std::to_string(kRows)));
        EXPECT_EQ(last[1].cell, XlsxCell::Numeric(99));
    }
    // Row 50000 is left open, far past the first piece of a sheet of about 4 MB.
    WriteBytes(folder / "broken.xlsx", StoredZip(MinimalWorkbook(rowsXml("", 50000))));
    try {
        (void)ReadXlsxFile(folder / "broken.xlsx");
        ADD_FAILURE() << "a row left open was not found";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("不是有效的XML"), std::string::npos) << e.what();
    }
}

TEST(XlsxReader, BadFilesNameTheFileAndTheReason) {
    TempFolder folder;
    std::string sheetOk = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    auto bomb = MinimalWorkbook(sheetOk);
    // 0x80000000 is 2^31 bytes, eight times the 256 MB cap that the message names.
    bomb[2].claimedSize = 0x80000000u;  // "2 GB" of sheet
    // A claimed size under the limit but far beyond what the part holds: refused, after reading what is there
    // (the claim is not allocated up front).
    auto shortPart = MinimalWorkbook(sheetOk);
    // 200 MiB stays under the 256 MB cap, so only the mismatch with the stored bytes can refuse
    // this file.
    shortPart[2].claimedSize = 200u * 1024u * 1024u;
    // 2.7 million empty cells: a small file whose tree alone would take over a gigabyte.
    std::string crowded;
    const std::string thousandCells = [] {
        std::string cells;
        for (int i = 0; i < 1000; ++i) cells += "<c/>";
        return cells;
    }();
    // 2700 rows of 1000 four-byte cells make 2.7 million cells in a sheet of about 11 MB.
    for (int row = 0; row < 2700; ++row) crowded += "<row>" + thousandCells + "</row>";
    auto noSheetPart = MinimalWorkbook(sheetOk);
    // Drops the part at index 2, the one the other cases alter as the sheet, so the workbook is
    // left without its sheet.
    noSheetPart.erase(noSheetPart.begin() + 2);
    // Damage a zip tool finds: the sheet's stated CRC-32 off by one bit; a byte of the sheet changed after it
    // was stored (the value 1 would read as 7); a stated size a byte short of the data.
    auto wrongCrc = MinimalWorkbook(sheetOk);
    wrongCrc[2].claimedCrc = test::Crc32(wrongCrc[2].data) ^ 1u;
    std::string changedByte = StoredZip(MinimalWorkbook(sheetOk));
    const std::size_t value = changedByte.find("<v>1</v>");
    ASSERT_NE(value, std::string::npos);
    // The value must occur only once, so that the changed byte is in the sheet's data; value + 3
    // skips "<v>" to reach the digit. Parts are stored, not deflated, so the digit appears
    // literally in the zip.
    ASSERT_EQ(changedByte.find("<v>1</v>", value + 1), std::string::npos);
    changedByte[value + 3] = '7';
    auto sizeShort = MinimalWorkbook(sheetOk);
    // One byte short of the real data, so unpacking runs past the stated size.
    sizeShort[2].claimedSize = static_cast<std::uint32_t>(sizeShort[2].data.size() - 1);
    // Each case gives a file name, its bytes and a fragment its message must hold. text.xlsx is
    // CSV text and empty.xlsx has no bytes. other.xlsx is a valid zip with no workbook,
    // broken.xlsx never closes its cell, badref uses row 0 and badshared names shared text 5.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"text.xlsx", "里程,高程\r\n0,276.18\r\n", "不是Excel工作簿"},
        {"empty.xlsx", "", "不是Excel工作簿"},
        {"other.xlsx", StoredZip({{"hello.txt", "hello"}}), "没有工作簿"},
        {"nosheet.xlsx", StoredZip(noSheetPart), "没有工作表"},
        {"broken.xlsx", StoredZip(MinimalWorkbook("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")), "不是有效的XML"},
        {"bomb.xlsx", StoredZip(bomb), "超过了256 MB的上限"},
        {"short.xlsx", StoredZip(shortPart), "文件已损坏，其中的“xl/worksheets/sheet1.xml”的大小与其中的数据不符"},
        {"crc.xlsx", StoredZip(wrongCrc), "校验和（CRC-32）不符"},
        {"changed.xlsx", changedByte, "校验和（CRC-32）不符"},
        {"sizeshort.xlsx", StoredZip(sizeShort), "解压后超过了声明的大小"},
        {"crowded.xlsx", StoredZip(MinimalWorkbook(crowded)), "超过了1024 MB的上限"},
        {"badref.xlsx", StoredZip(MinimalWorkbook(R"(<row><c r="A0"><v>1</v></c></row>)")), "无效的单元格位置"},
        {"badshared.xlsx", StoredZip(MinimalWorkbook(R"(<row><c r="A1" t="s"><v>5</v></c></row>)")), "共享文本"},
    };
    // Every case must throw FileError, with a message naming both the file and the fragment given
    // for it.
    for (const auto& c : cases) {
        const auto file = folder / c.name;
        WriteBytes(file, c.bytes);
        try {
            (void)ReadXlsxFile(file);
            ADD_FAILURE() << c.name << " was read";
        } catch (const FileError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.name), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
    // A file that does not exist must also raise FileError, not some other exception.
    EXPECT_THROW((void)ReadXlsxFile(folder / "missing.xlsx"), FileError);
}

// What of a zip's part to change: the CRC-32 or the unpacked size its headers state, or the byte in the
// middle of its packed data.
enum class ZipField { Crc, UnpackedSize, MiddleByte };

// Changes `field` of the part `name`: in both its local header and its directory entry (how many were
// changed), or the one byte of its data.
int PatchZipField(std::string& bytes, const std::string& name, ZipField field,
                  const std::function<std::uint32_t(std::uint32_t)>& change) {
    // Zip fields are little-endian, so the lower byte comes first.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // Reads the 32-bit little-endian value at `at`, passes it through change, and writes the
    // result back in the same byte order.
    const auto patch = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        value = change(value);
        for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    int patched = 0;
    // Scans every offset for a header signature; stopping 46 bytes short keeps the fixed part of a
    // directory entry inside the string.
    for (std::size_t at = 0; at + 46 < bytes.size(); ++at) {
        // In a local header the CRC is at 14, the unpacked size at 22, the name length at 26 and
        // the name at 30. Matching the length as well as the bytes stops a longer name with the
        // same start from matching.
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, name.size(), name) == 0 &&
            u16(at + 26) == name.size()) {
            // For MiddleByte, local headers are passed over because the data is found from the
            // directory entry.
            if (field != ZipField::MiddleByte) {
                patch(at + (field == ZipField::Crc ? 14 : 22));
                ++patched;
            }
        } else if (bytes.compare(at, 4, "PK\x01\x02") == 0 && bytes.compare(at + 46, name.size(), name) == 0 &&
                   u16(at + 28) == name.size()) {
            if (field != ZipField::MiddleByte) {
                patch(at + (field == ZipField::Crc ? 16 : 24));
                ++patched;
                continue;
            }
            const auto u32 = [&](std::size_t p) { return u16(p) | u16(p + 2) << 16; };
            const std::size_t local = u32(at + 42);
            // The data starts after the local header's 30 fixed bytes, its name and its extra
            // field, and half the packed size lands in the middle. For example, a header at 0 with
            // a 24-byte name, no extra field and 100 packed bytes gives 30 + 24 + 0 + 50 = 104.
            const std::size_t middle = local + 30 + u16(local + 26) + u16(local + 28) + u32(at + 20) / 2;
            bytes[middle] = static_cast<char>(change(static_cast<unsigned char>(bytes[middle])));
            // Only one byte changes, at the first matching directory entry, so this path returns
            // 1.
            return 1;
        }
    }
    // A header field yields 2 when the name is found in both its local header and its directory
    // entry, which is what the tests expect.
    return patched;
}

// Shared texts and styles are counted on their bytes and refused, naming the part, before a tree that would
// take gigabytes is built; a format code longer than spreadsheets allow is read as none.
TEST(XlsxReader, SharedStringsAndStylesAreCountedBeforeTheyAreParsed) {
    TempFolder folder;
    const std::string sheet = R"(<row r="1"><c r="A1" s="1"><v>1.5</v></c></row>)";
    // Adds a styles part to a minimal workbook whose only cell uses style 1, the second xf.
    const auto withStyles = [&](const std::string& styles, const std::string& sharedStrings = {}) {
        auto parts = MinimalWorkbook(sheet, sharedStrings);
        parts.push_back(
            {"xl/styles.xml",
             R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                 styles + "</styleSheet>"});
        return StoredZip(parts);
    };
    std::string manyTexts;
    std::string manyStyles = "<cellXfs>";
    // Ten million five-byte empty items make a part of 50 MB that is cheap to store but would need
    // a huge tree.
    for (int i = 0; i < 10'000'000; ++i) manyTexts += "<si/>";
    for (int i = 0; i < 10'000'000; ++i) manyStyles += "<xf/>";
    manyStyles += "</cellXfs>";
    // Each refused file's message must name the file, the part that was counted and the limit.
    const struct {
        const char* name;
        std::string bytes;
        const char* part;
    } refused[] = {
        {"texts.xlsx", withStyles("", manyTexts), "sharedStrings.xml"},
        {"styles.xlsx", withStyles(manyStyles), "styles.xml"},
    };
    for (const auto& c : refused) {
        const auto file = folder / c.name;
        WriteBytes(file, c.bytes);
        try {
            (void)ReadXlsxFile(file);
            ADD_FAILURE() << c.name << " was read";
        } catch (const FileError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.name), std::string::npos) << message;
            EXPECT_NE(message.find(c.part), std::string::npos) << message;
            EXPECT_NE(message.find("上限"), std::string::npos) << message;
        }
    }

    // A 306-character code: "0.00" followed by a quoted run of 300 x's.
    const std::string longCode = "0.00\"" + std::string(300, 'x') + "\"";
    const struct {
        std::string code;
        std::string format;
    } formats[] = {{"0.000", "0.000"}, {longCode, ""}};
    for (const auto& f : formats) {
        const auto file = folder / "format.xlsx";
        std::string quoted;
        // Quotes become &quot; so the code fits inside a double-quoted attribute.
        for (const char ch : f.code) quoted += ch == '"' ? std::string("&quot;") : std::string(1, ch);
        WriteBytes(file, withStyles(R"(<numFmts><numFmt numFmtId="164" formatCode=")" + quoted +
                                    R"("/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs>)"));
        const XlsxContent content = ReadXlsxFile(file);
        ASSERT_EQ(content.cells.size(), 1u);
        EXPECT_EQ(content.cells[0].format, f.format) << f.code.size();
    }
}

// Each damaged file is refused for what is wrong with it: not as a missing file, not with a blank number.
TEST(XlsxReader, MessagesNameTheRealProblem) {
    TempFolder folder;
    auto huge = MinimalWorkbook(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    // The largest 32-bit size must be reported as damage, not as a missing file.
    huge[2].claimedSize = 0xFFFFFFFFu;
    std::string rows;
    // 1048577 is one more than 1048576 (2^20) rows, and the refusal must give that row's number.
    for (int i = 0; i < 1048577; ++i) rows += "<row/>";
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"huge.xlsx", StoredZip(huge), "损坏"},
        {"rows.xlsx", StoredZip(MinimalWorkbook(rows)), "第1048577行"},
    };
    for (const auto& c : cases) {
        const auto file = folder / c.name;
        WriteBytes(file, c.bytes);
        try {
            (void)ReadXlsxFile(file);
            ADD_FAILURE() << c.name << " was read";
        } catch (const FileError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            // These two checks rule out the two wrong messages named in the test's heading.
            EXPECT_EQ(message.find("不存在"), std::string::npos) << message;
            EXPECT_EQ(message.find("第行"), std::string::npos) << message;
        }
    }
}

// A deflated part whose directory claims far more than its bytes can unpack to (deflate packs at most
// about 1032 bytes into one): refused at once, without reserving the claim.
TEST(XlsxReader, ADeflatedPartClaimingMoreThanItCanHoldIsRefused) {
    TempFolder folder;
    const auto file = folder / "claims.xlsx";
    // The writer deflates its parts, so workbook.xml is a deflated part here.
    WriteXlsxFile(file, {{1, 1, XlsxCell::Numeric(1)}});
    std::string bytes = test::ReadBytes(file);
    // Sets the unpacked size to 170 MiB in both headers, hence 2. Since that is under the 256 MB
    // cap, only the claim measured against the packed bytes can refuse the file.
    ASSERT_EQ(PatchZipField(bytes, "xl/workbook.xml", ZipField::UnpackedSize,
                            [](std::uint32_t) { return 170u * 1024u * 1024u; }),
              2);
    WriteBytes(file, bytes);
    try {
        (void)ReadXlsxFile(file);
        ADD_FAILURE() << "read";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("与压缩的数据不符"), std::string::npos) << e.what();
    }
}

// A deflated part whose stated CRC-32 or size does not match what it unpacks to is a damaged file, whichever
// part it is and whoever wrote the package (libxlsxwriter or the program's own package writer).
TEST(XlsxReader, ADeflatedPartWhoseCrcOrSizeIsWrongIsRefused) {
    struct Case {
        const char* what;
        ZipField field;
        std::function<std::uint32_t(std::uint32_t)> change;
        const char* reason;
    };
    // A size one byte long unpacks to less than stated, so the part is found incomplete.
    const Case cases[] = {
        {"one bit of the CRC", ZipField::Crc, [](std::uint32_t crc) { return crc ^ 0x80000000u; },
         "校验和（CRC-32）不符"},
        {"a size one byte short", ZipField::UnpackedSize, [](std::uint32_t size) { return size - 1; },
         "解压后超过了声明的大小"},
        {"a size one byte long", ZipField::UnpackedSize, [](std::uint32_t size) { return size + 1; }, "不完整"},
        // Whatever it breaks (the stream, the CRC or the length), it is damage found in that part.
        {"a byte of the packed data", ZipField::MiddleByte, [](std::uint32_t byte) { return byte ^ 0x10u; },
         "文件已损坏"},
    };
    TempFolder folder;
    const auto libxlsxwriter = folder / "libxlsxwriter.xlsx";
    WriteXlsxFile(libxlsxwriter, {{1, 1, XlsxCell::Numeric(1)}, {2, 1, XlsxCell::Plain("里程")}});
    const auto own = folder / "own.xlsx";
    {
        ParallelXlsxWriter writer(own);
        // Builds two rows of one cell each, matching the file written just above, so both sources
        // hold the same content.
        writer.addSheet("a", 2, [](std::size_t r, std::vector<XlsxCell>& cells) {
            cells = {r == 0 ? XlsxCell::Numeric(1) : XlsxCell::Plain("里程")};
        });
        writer.commit();
    }
    for (const auto& source : {libxlsxwriter, own}) {
        const std::string good = test::ReadBytes(source);
        // The undamaged package must read, so any failure below comes from the damage alone.
        ASSERT_EQ(ReadXlsxFile(source).cells.size(), 2u);
        for (const std::string part : {"xl/workbook.xml", "xl/worksheets/sheet1.xml"}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(source.filename().string() + ", " + part + ": " + c.what);
                std::string bytes = good;
                // A header field changes in two places and the middle byte in one.
                ASSERT_EQ(PatchZipField(bytes, part, c.field, c.change), c.field == ZipField::MiddleByte ? 1 : 2);
                const auto file = folder / "damaged.xlsx";
                WriteBytes(file, bytes);
                try {
                    (void)ReadXlsxFile(file);
                    ADD_FAILURE() << "read";
                } catch (const FileError& e) {
                    const std::string message = e.what();
                    EXPECT_NE(message.find("damaged.xlsx"), std::string::npos) << message;
                    // The part name must appear inside the quotation marks the messages put around
                    // it.
                    EXPECT_NE(message.find("“" + part + "”"), std::string::npos) << message;
                    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
                }
            }
        }
    }
}

TEST(CsvFile, WritesUtf8WithAMarkAndReadsItBack) {
    TempFolder folder;
    const auto file = folder / "表.csv";
    // The third row holds a quote and a CRLF inside one field, and the last row is empty.
    const CellBlock rows{{"里程", "高程", "说明"}, {"0", "276.18", "a,b"}, {"10", "", "引号\"与\r\n换行"}, {}};
    WriteCsvFile(file, rows);
    const std::string bytes = test::ReadBytes(file);
    // Checks the UTF-8 byte order mark, the CRLF row ends and the quoting of a field that contains
    // a comma.
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF里程,高程,说明\r\n0,276.18,\"a,b\"\r\n"));
    CellBlock expected = rows;
    expected.back() = {""};  // an empty row reads as one empty cell
    EXPECT_EQ(ReadCsvFile(file), expected);
}

TEST(CsvFile, ReadsGbk) {
    TempFolder folder;
    const auto file = folder / "gbk.csv";
    WriteBytes(file, "\xC0\xEF\xB3\xCC,X\n0,1.5\n");  // 里程 in GBK
    // LF-only line ends are accepted.
    EXPECT_EQ(ReadCsvFile(file), (CellBlock{{"里程", "X"}, {"0", "1.5"}}));
    WriteBytes(file, "\x81\n");  // a cut-off GBK character
    EXPECT_THROW((void)ReadCsvFile(file), FileError);
}

}  // namespace
}  // namespace ferolin
