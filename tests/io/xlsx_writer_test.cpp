/*
 * Tests the XLSX writer, which saves whole workbooks (named sheets, row lists or freely placed
 * cells) or streams rows sheet by sheet. Each file is read back by this program's own reader, and,
 * where Python with openpyxl is installed, also by openpyxl. The failure cases check that a
 * refused write leaves the target path as it was: no new file, the old bytes unchanged, and no
 * temporary file beside it. The last test covers the scan report's XLSX export, which splits long
 * sections across several sheets.
 */
#include "io/xlsx_writer.h"

#include <functional>
#include <utility>
#include <vector>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "io/file_error.h"
#include "io/scan_report_file.h"
#include "io/xlsx_reader.h"
#include "support/openpyxl_reader.h"
#include "support/python_checker.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

// Several named sheets in order, each cell with its number format: built-in ones by id (openpyxl
// names them by their code), the others spelt out; read back the same by this program's reader.
TEST(XlsxWriter, WritesNamedSheetsWithNumberFormats) {
    test::TempFolder folder;
    const auto file = folder / "two.xlsx";
    // Includes an empty sheet, a formula with a cached number, and a cell with an empty format,
    // which openpyxl reports as General.
    const std::vector<XlsxSheetCells> sheets = {
        {"数据",
         {{1, 1, XlsxCell::Numeric(45366), "yyyy-mm-dd"},
          {1, 2, XlsxCell::Numeric(1.5), "0.000"},
          {2, 1, XlsxCell::Numeric(45366.25), "m/d/yy h:mm"},
          {2, 2, XlsxCell::FormulaWithNumber("=B1*2", 3), "0.000"},
          {3, 1, XlsxCell::Numeric(45366), "mm-dd-yy"},
          {3, 2, XlsxCell::Plain("文字"), ""}}},
        {"第二页", {{1, 1, XlsxCell::Numeric(0.25), "0.00%"}}},
        {"空", {}},
    };
    WriteXlsxFile(file, sheets);

    std::vector<XlsxSheetCells> read;
    // The first callback gets each sheet's index and name and returns true to read it. The second
    // gets each cell with its sheet's index. The index check proves sheets arrive in order, since
    // index must equal how many sheets came before.
    ReadXlsxSheets(
        file, {[&](int index, const std::string& name) {
                   EXPECT_EQ(index, static_cast<int>(read.size()));
                   read.push_back({name, {}});
                   return true;
               },
               [&](int index, XlsxPlacedCell& cell) { read[static_cast<std::size_t>(index)].cells.push_back(cell); }});
    // ASSERT rather than EXPECT, so a missing sheet stops the test before read[s] is indexed past
    // its end.
    ASSERT_EQ(read.size(), sheets.size());
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        EXPECT_EQ(read[s].name, sheets[s].name);
        ASSERT_EQ(read[s].cells.size(), sheets[s].cells.size()) << sheets[s].name;
        for (std::size_t c = 0; c < sheets[s].cells.size(); ++c) {
            const XlsxPlacedCell& want = sheets[s].cells[c];
            const XlsxPlacedCell& got = read[s].cells[c];
            EXPECT_EQ(got.row, want.row);
            EXPECT_EQ(got.column, want.column);
            // Cell equality covers the kind as well as the value, so a formula must come back with
            // both its text and its cached number.
            EXPECT_EQ(got.cell, want.cell) << sheets[s].name << " " << c;
            EXPECT_EQ(got.format, want.format) << sheets[s].name << " " << c;
        }
    }

    const auto dump = test::DumpSheetsWithOpenpyxl(file);
    // The skip comes only after the round trip through this program's reader, so those checks
    // still count on machines without Python.
    if (!dump) GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed: the file was not checked";
    EXPECT_EQ(*dump,
              "[数据]\n"
              "A1|2024-03-15 00:00:00|yyyy-mm-dd\nB1|1.5|0.000\n"
              "A2|2024-03-15 06:00:00|m/d/yy h:mm\nB2|=B1*2|3|0.000\n"
              "A3|2024-03-15 00:00:00|mm-dd-yy\nB3|文字|General\n"
              "[第二页]\nA1|0.25|0.00%\n"
              "[空]\n");
}

TEST(XlsxWriter, RefusesSheetNamesAWorkbookCannotHold) {
    test::TempFolder folder;
    const auto file = folder / "bad.xlsx";
    // Four refused cases: no sheets at all, a duplicate name, a name with a slash, and a name of
    // 32 characters (one more than the 31 XlsxSheetName keeps).
    for (const std::vector<XlsxSheetCells>& sheets :
         {std::vector<XlsxSheetCells>{}, std::vector<XlsxSheetCells>{{"a", {}}, {"a", {}}},
          std::vector<XlsxSheetCells>{{"a/b", {}}}, std::vector<XlsxSheetCells>{{std::string(32, 'x'), {}}}}) {
        EXPECT_THROW(WriteXlsxFile(file, sheets), FileError);
        // A refused workbook must create nothing at the destination.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(XlsxWriter, WritesNumbersTextsAndFormulasWithTheirCachedValue) {
    test::TempFolder folder;
    const auto file = folder / "out.xlsx";
    // A default-constructed cell and Typed("") both leave their place empty: C1 and C2 are missing
    // from the dump. Typed turns "0" and "404424.426" into numbers (type n), but keeps the angle
    // text as a string (type s).
    const XlsxRows rows = {
        {XlsxCell::Plain("里程"), XlsxCell::Plain("0m左边桩X坐标"), {}, XlsxCell::Typed("59°1′46.6″")},
        {XlsxCell::Typed("0"), XlsxCell::Typed("404424.426"), XlsxCell::Typed(""),
         XlsxCell::FormulaWithText(R"(="K"&TEXT(INT(A2/1000),"@"))", "K0"), XlsxCell::Numeric(62.3213086402854)},
    };
    WriteXlsxFile(file, rows);
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto dump = test::DumpXlsxWithOpenpyxl(file);
    if (!dump) GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed: the file was not checked";
    // Each dump line is the address, the openpyxl data type, the value, and, for a formula, its
    // cached value.
    EXPECT_EQ(*dump,
              "A1|s|里程\nB1|s|0m左边桩X坐标\nD1|s|59°1′46.6″\n"
              "A2|n|0\nB2|n|404424.426\nD2|f|=\"K\"&TEXT(INT(A2/1000),\"@\")|K0\nE2|n|62.3213086402854\n");
}

// Cells far out are written from their places alone; a place off the sheet writes nothing.
TEST(XlsxWriter, WritesPlacedCellsWhereverTheyLie) {
    test::TempFolder folder;
    const auto file = folder / "far.xlsx";
    // Column 16384 is XFD, as the formula's reference shows, and row 1048576 is the last row. A
    // cell at that far corner must be placed from its row and column alone.
    WriteXlsxFile(file, std::vector<XlsxPlacedCell>{{1, 16384, XlsxCell::Numeric(1)},
                                                    {1048576, 16384, XlsxCell::FormulaWithNumber("=XFD1+1", 2)},
                                                    {3, 2, XlsxCell::Plain("中")}});
    const XlsxContent content = ReadXlsxFile(file);
    // Cells come back in row order (row 1, row 3, row 1048576), so the indices differ from the
    // order they were written in.
    ASSERT_EQ(content.cells.size(), 3u);
    EXPECT_EQ(content.cells[0].column, 16384);
    EXPECT_EQ(content.cells[1].cell, XlsxCell::Plain("中"));
    EXPECT_EQ(content.cells[2].row, 1048576);
    EXPECT_EQ(content.cells[2].cell, XlsxCell::FormulaWithNumber("=XFD1+1", 2));
    // Puts known bytes at the path, so the refused write one column past XFD can be shown to leave
    // them untouched.
    test::WriteBytes(file, "old");
    EXPECT_THROW(WriteXlsxFile(file, std::vector<XlsxPlacedCell>{{1, 16385, XlsxCell::Numeric(1)}}), FileError);
    EXPECT_EQ(test::ReadBytes(file), "old");
}

TEST(XlsxWriter, AFailedWriteKeepsTheOldFile) {
    test::TempFolder folder;
    const auto file = folder / "old.xlsx";
    test::WriteBytes(file, "old");
    std::string tooLong(40000, 'x');  // longer than a cell may hold
    EXPECT_THROW(WriteXlsxFile(file, {{XlsxCell::Plain(tooLong)}}), FileError);
    EXPECT_EQ(test::ReadBytes(file), "old");
    // A destination whose parent folder does not exist is also a FileError, not a crash.
    EXPECT_THROW(WriteXlsxFile(folder / "no" / "such.xlsx", {{XlsxCell::Numeric(1)}}), FileError);
}

// A save that fails once its temporary file exists leaves the folder as it was: the old file with its
// bytes and nothing beside it.
TEST(XlsxWriter, AFailedSaveLeavesTheFolderAsItWas) {
    const std::string tooLong(40000, 'x');  // longer than a cell may hold
    // Listing the folder's names reveals any temporary file a failed save left behind.
    const auto listing = [](const test::TempFolder& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> save;
    };
    // Both save paths are covered: the whole-workbook call, and the streaming writer, where the
    // bad row follows a good one that is already written.
    const Case cases[] = {
        {"a cell too long for the whole workbook",
         [&](const std::filesystem::path& file) {
             WriteXlsxFile(file, {{XlsxCell::Numeric(1)}, {XlsxCell::Plain(tooLong)}});
         }},
        {"a cell too long for a streamed row",
         [&](const std::filesystem::path& file) {
             // addRow throws on the long cell, so commit is never reached; the writer's own
             // cleanup must remove what it had begun.
             XlsxStreamWriter writer(file);
             writer.addRow({XlsxCell::Numeric(1)});
             writer.addRow({XlsxCell::Plain(tooLong)});
             writer.commit();
         }},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        const auto file = folder / "old.xlsx";
        test::WriteBytes(file, "old");
        EXPECT_THROW(c.save(file), FileError) << c.what;
        EXPECT_EQ(test::ReadBytes(file), "old") << c.what;
        // Set equality proves the old file is the only entry left in the folder.
        EXPECT_EQ(listing(folder), std::set<std::string>{"old.xlsx"}) << c.what;
    }
}

}  // namespace
}  // namespace ferolin

namespace ferolin {
namespace {

TEST(XlsxWriter, StreamsRowsIntoSeveralSheetsInOrder) {
    test::TempFolder folder;
    const auto file = folder / "sheets.xlsx";
    // The second argument names the first sheet; rows added before any addSheet go into it.
    XlsxStreamWriter writer(file, "汇总");
    writer.addRow({XlsxCell::Plain("a"), XlsxCell::Numeric(1)});
    writer.addSheet("K0+110");
    writer.addRow({XlsxCell::Numeric(2)});
    writer.addRow({XlsxCell::Numeric(3)});
    // The refused duplicate must leave the writer usable: the following addSheet, addRow and
    // commit still succeed.
    EXPECT_THROW(writer.addSheet("汇总"), FileError);  // a name is used once
    // XlsxSheetName replaces each of / : [ ] with an underscore, giving "a_b_c_d_" in the dump
    // below.
    writer.addSheet(XlsxSheetName("a/b:c[d]"));
    writer.addRow({XlsxCell::Plain("x")});
    writer.commit();
    if (!test::OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    const auto dump = test::RunPythonChecker(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "for ws in wb.worksheets:\n"
        "    print(ws.title, [[c.value for c in r] for r in ws.iter_rows()])\n",
        file, "openpyxl could not read the file:");
    ASSERT_TRUE(dump);
    // openpyxl returns whole numbers as ints, so 1 prints as 1, not 1.0.
    EXPECT_EQ(*dump, "汇总 [['a', 1]]\nK0+110 [[2], [3]]\na_b_c_d_ [['x']]\n");
}

TEST(XlsxWriter, SheetNamesAreMadeValid) {
    // The empty name becomes "Sheet", forbidden characters and quotes become underscores, and long
    // names are cut to 31. The Chinese name of 34 characters keeps 31 characters, not bytes, so
    // the cut never splits a UTF-8 sequence.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Sheet"},
        {"K12+345.5", "K12+345.5"},
        {"a?b*c\\d", "a_b_c_d"},
        {"'quoted'", "_quoted_"},
        {std::string(40, 'x'), std::string(31, 'x')},
        {"断面断面断面断面断面断面断面断面断面断面断面断面断面断面断面断面断面",
         "断面断面断面断面断面断面断面断面断面断面断面断面断面断面断面断"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(XlsxSheetName(text), name) << text;
}

// A section of more points than a sheet holds goes on over as many sheets as it needs, every point once
// and in order (a sheet of three points stands for the worksheet's million rows).
TEST(ScanReportFile, ASectionOfMorePointsThanASheetHoldsGoesOnOverSeveralSheets) {
    test::TempFolder folder;
    ScanReport report;
    // Seven points overflow a three-row sheet, three fill one exactly, and zero leave a section
    // with no points.
    for (const auto& [label, count] : {std::pair{"K0+110", 7}, std::pair{"K0+115", 3}, std::pair{"K0+120", 0}}) {
        ScanSection& s = report.sections.emplace_back();
        s.label = label;
        for (int i = 0; i < count; ++i) {
            ScanPoint& p = s.points.emplace_back();
            p.name = std::string(label) + "-" + std::to_string(i + 1);
        }
    }
    const auto file = folder / "report.xlsx";
    // The 3 is the rows per sheet. So K0+110's seven points go 3, 3, 1 over K0+110, K0+110(续2) and
    // K0+110(续3). The report adds 汇总 before the sections and 选项 after them.
    WriteScanReportXlsx(file, report, {}, 3);
    std::vector<std::string> sheets;
    std::vector<std::vector<std::string>> names;
    ReadXlsxSheets(file, {[&](int, const std::string& name) {
                              sheets.push_back(name);
                              names.emplace_back();
                              return true;
                          },
                          [&](int index, XlsxPlacedCell& c) {
                              // Column 1 below the header row holds the point names; only those
                              // are collected.
                              if (c.column == 1 && c.row > 1)
                                  names[static_cast<std::size_t>(index)].push_back(c.cell.text);
                          }});
    const std::vector<std::string> expected = {"汇总",   "K0+110", "K0+110(续2)", "K0+110(续3)",
                                               "K0+115", "K0+120", "选项"};
    EXPECT_EQ(sheets, expected);
    ASSERT_EQ(names.size(), expected.size());
    EXPECT_EQ(names[1], (std::vector<std::string>{"K0+110-1", "K0+110-2", "K0+110-3"}));
    EXPECT_EQ(names[2], (std::vector<std::string>{"K0+110-4", "K0+110-5", "K0+110-6"}));
    EXPECT_EQ(names[3], (std::vector<std::string>{"K0+110-7"}));
    // Exactly three points fit on K0+115's sheet with no continuation sheet, and K0+120 still gets
    // a sheet of its own, with no rows.
    EXPECT_EQ(names[4].size(), 3u);
    EXPECT_TRUE(names[5].empty());
}

}  // namespace
}  // namespace ferolin
