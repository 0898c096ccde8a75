// ferolin-calc tunnel-scan, run as the built program on generated scans.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/numbers.h"
#include "io/gbk.h"
#include "support/exec_ferolin_calc.h"
#include "support/generated_scan.h"
#include "support/openpyxl_reader.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

using Outcome = test::CalcRun;

// Runs the built program; standard input from `input` when given, closed otherwise.
Outcome run(const std::vector<std::string>& args, const std::filesystem::path& input = {}) {
    return test::RunFerolinCalcProgram(args, input);
}

// Splits on '\n' only: a final newline adds no empty line, and a '\r' stays at the end of its
// line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// Writes one point as name, X, Y and Z joined by the given separator and ended by '\n', with the
// numbers written by NumberToText.
std::string pointLine(const ScanPointInput& p, char separator) {
    return p.name + separator + NumberToText(p.x) + separator + NumberToText(p.y) + separator + NumberToText(p.z) +
           "\n";
}

TEST(FerolinCalcTunnelScan, ReportsEachBadLineAndWritesEverySectionToTheWorkbookAndSummary) {
    const test::ScanGenerator gen;
    TempFolder folder;
    std::string file = "点名,X,Y,Z\n";
    int count110 = 0;
    // The loop counts the rows it actually writes, so the expected line numbers do not depend on
    // how the repeated 0.1 steps round.
    for (double s = 0.05; s < 42.35; s += 0.1, ++count110) {
        // Even rows use commas and odd rows use tabs, so both separators must be read within one
        // file.
        file += pointLine(gen.at(110, s, 0.2, "U-" + std::to_string(count110)), count110 % 2 == 0 ? ',' : '\t');
    }
    file += "U-bad,abc,1,2\n";                                            // not a number
    file += "U-short,404481.28,598092.984\n";                             // too few numbers
    file += *Utf8ToGbk(pointLine(gen.at(120, 20, -0.3, "拱顶-1"), ' '));  // a GBK line
    file += "U-long,1,2,3,4\n";                                           // too many
    file += pointLine(gen.at(120, 21, -0.1, "拱顶-2"), ',');
    const auto points = folder / "scan.txt";
    WriteBytes(points, file);
    const auto report = folder / "report.xlsx";
    const auto summary = folder / "summary.csv";
    const Outcome r = run({"tunnel-scan", points.string(), "-o", report.string(), "--summary", summary.string()});
    EXPECT_EQ(r.status, 1);
    const auto errors = lines(r.err);
    ASSERT_EQ(errors.size(), 3u) << r.err;
    const int first = count110 + 2;  // the header is line 1
    // The GBK line, first+2, is left out of the list because it must read as a point.
    for (const int line : {first, first + 1, first + 3}) {
        EXPECT_TRUE(std::any_of(
            errors.begin(), errors.end(),
            [&](const std::string& e) { return e.find("第" + std::to_string(line) + "行") != std::string::npos; }))
            << line << "\n"
            << r.err;
    }

    // The summary has a header and one row for each of the sections K0+110, K0+115 and K0+120;
    // K0+115 has no points, so its measures are blank.
    const auto csv = lines(ReadBytes(summary));
    ASSERT_EQ(csv.size(), 4u);
    // The header begins with the UTF-8 byte order mark EF BB BF.
    EXPECT_EQ(
        csv[0],
        "\xEF\xBB\xBF断面里程,里程,点数,最大超挖,最大超挖点,最大欠挖,最大欠挖点,平均,超限比例(%),超挖面积,欠挖面积,"
        "面积说明");
    // Every point at K0+110 was generated 0.2 m out, so the largest overbreak is 0.2.
    EXPECT_TRUE(csv[1].starts_with("K0+110,110," + std::to_string(count110) + ",0.2")) << csv[1];
    EXPECT_TRUE(csv[2].starts_with("K0+115,115,0,,,,,,,,,")) << csv[2];
    // Both points inside (0.3 and 0.1 m, give or take the chain's millimetre rounding), both past the tolerance.
    EXPECT_TRUE(csv[3].starts_with("K0+120,120,2,,,0.") && csv[3].find(",拱顶-1,-0.2") != std::string::npos &&
                csv[3].find(",100,,,断面只有2个点") != std::string::npos)
        << csv[3];

    // The skip comes after the summary checks, so they run even where openpyxl is missing.
    if (!test::OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    // The script prints the sheet names joined by '|', then each sheet's title and row count, then
    // rows 2 and 3 of 汇总 and row 2 of K0+120.
    const auto dump = test::RunPythonChecker(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "print('|'.join(wb.sheetnames))\n"
        "for ws in wb.worksheets:\n"
        "    print(ws.title, ws.max_row)\n"
        "s = wb['汇总']\n"
        "print([c.value for c in s[2]])\n"
        "print([c.value for c in s[3]])\n"
        "p = wb['K0+120']\n"
        "print([c.value for c in p[2]])\n",
        report, "openpyxl could not read the workbook:");
    ASSERT_TRUE(dump);
    const auto got = lines(*dump);
    ASSERT_GE(got.size(), 8u) << *dump;
    EXPECT_EQ(got[0], "汇总|K0+110|K0+115|K0+120|选项");
    // A section's sheet has a header and one row per point, so K0+110 has count110+1 rows and the
    // empty K0+115 has only 1.
    EXPECT_EQ(got[2], "K0+110 " + std::to_string(count110 + 1));
    EXPECT_EQ(got[3], "K0+115 1");
    EXPECT_TRUE(got[6].starts_with("['K0+110', 110, " + std::to_string(count110) + ", 0.2")) << got[6];
    EXPECT_TRUE(got[7].starts_with("['K0+115', 115, 0, None, None, None, None, None, None, None, None, '")) << got[7];

    // Each point's result is the tunnel command's for the same point.
    const auto one = folder / "one.txt";
    // The same point as the GBK line, but with a comma separator and as the only input, is run
    // through the tunnel command to get its own result.
    WriteBytes(one, pointLine(gen.at(120, 20, -0.3, "拱顶-1"), ','));
    const Outcome tunnel = run({"tunnel"}, one);
    ASSERT_EQ(tunnel.status, 0) << tunnel.err;
    const auto tunnelRow = lines(tunnel.out).at(1);
    // Takes the text from "欠挖=" up to the next comma; the check below then looks for its value
    // with a minus sign in the workbook row.
    const std::string result = tunnelRow.substr(tunnelRow.find("欠挖="),
                                                tunnelRow.find(',', tunnelRow.find("欠挖=")) - tunnelRow.find("欠挖="));
    // 欠挖 is written as a negative distance.
    EXPECT_NE(got[8].find(", -" + result.substr(result.find('=') + 1) + ", "), std::string::npos)
        << got[8] << " vs " << tunnelRow;
}

// Each bad option must be refused by name, and the report that already exists must keep its "old"
// contents.
TEST(FerolinCalcTunnelScan, RefusesBadOptionsAndKeepsTheOldReport) {
    TempFolder folder;
    const auto points = folder / "scan.txt";
    WriteBytes(points, "1,404481.28,598092.984,289.575\n");
    const auto report = folder / "report.xlsx";
    WriteBytes(report, "old");
    struct Case {
        std::vector<std::string> extra;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--spacing", "0"}, "--spacing"},        {{"--spacing", "abc"}, "--spacing"}, {{"--width", "-1"}, "--width"},
        {{"--tolerance", "-0.1"}, "--tolerance"}, {{"--max-gap", "0"}, "--max-gap"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"tunnel-scan", points.string(), "-o", report.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome r = run(args);
        // Only a non-zero status is required here, not a particular one.
        EXPECT_NE(r.status, 0) << c.extra[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(ReadBytes(report) == "old") << c.extra[0];
    }
    // No output gives status 2, a missing input file gives 1, and an output that is the input file
    // gives 2.
    EXPECT_EQ(run({"tunnel-scan", points.string()}).status, 2);
    EXPECT_EQ(run({"tunnel-scan", (folder / "missing.txt").string(), "-o", report.string()}).status, 1);
    EXPECT_EQ(run({"tunnel-scan", points.string(), "-o", points.string()}).status, 2);
}

TEST(FerolinCalcTunnelScan, APointFileWithNothingToReportLeavesTheOldReportAndSummary) {
    TempFolder folder;
    // Bytes of a program: NULs and control bytes among the text, as /bin/bash holds them.
    std::string program =
        "\x7f"
        "ELF\x02\x01\x01";
    // The generated bytes include NULs: i = 0 gives (0 + 0) % 256 = 0.
    for (int i = 0; i < 200000; ++i) program += static_cast<char>((i * 7919 + i / 13) % 256);
    std::string badLines;
    // Five hundred bad lines check that the error output stays short even when there are many
    // faults.
    for (int i = 0; i < 500; ++i) badLines += "P" + std::to_string(i) + ",abc,1,2\n";
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "没有点"},
        {"a header only", "点名,X,Y,Z\n", "没有点"},
        {"a program", program, "不是文本"},
        {"bad lines only", badLines, "没有点"},
        {"a point off the route", "far,0,0,0\n", "没有断面"},
    };
    // The input, report and summary are rewritten for each case, so each case starts from the same
    // files.
    for (const auto& c : cases) {
        const auto points = folder / "points.csv";
        WriteBytes(points, c.bytes);
        const auto report = folder / "keep.xlsx";
        const auto summary = folder / "keep.csv";
        WriteBytes(report, "old report");
        WriteBytes(summary, "old summary");
        const Outcome r = run({"tunnel-scan", points.string(), "-o", report.string(), "--summary", summary.string()});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err.substr(0, 2000);
        // At most 102 lines are allowed, because bad lines are listed up to a hundred and the rest
        // are then counted.
        EXPECT_LE(lines(r.err).size(), 102u) << c.what;
        EXPECT_EQ(ReadBytes(report), "old report") << c.what;
        EXPECT_EQ(ReadBytes(summary), "old summary") << c.what;
    }
}

TEST(FerolinCalcTunnelScan, CoordinatesBeyondTheLimitsAreRefusedAsTheyAreRead) {
    const test::ScanGenerator gen;
    TempFolder folder;
    const ScanPointInput good = gen.at(110, 1, 0.1, "U-1");
    std::string file = pointLine(good, ',') + pointLine(gen.at(110, 2, 0.1, "U-2"), ',');
    const struct {
        double x, y, z;
        const char* says;
    } far[] = {{good.x, good.y, 1e300, "Z"},
               {good.x, good.y, -10000.5, "Z"},
               {1e9, good.y, good.z, "X"},
               {good.x, -2e8, good.z, "Y"}};
    for (const auto& f : far) file += pointLine({"far", 0, f.x, f.y, f.z}, ',');
    const auto points = folder / "scan.txt";
    WriteBytes(points, file);
    const auto report = folder / "report.xlsx";
    const auto summary = folder / "summary.csv";
    const Outcome r = run({"tunnel-scan", points.string(), "-o", report.string(), "--summary", summary.string()});
    EXPECT_EQ(r.status, 1);
    const auto errors = lines(r.err);
    ASSERT_EQ(errors.size(), 4u) << r.err;
    for (int i = 0; i < 4; ++i) {
        // The i-th error must name line i+3 together with the coordinate that is out of range.
        EXPECT_NE(errors[static_cast<std::size_t>(i)].find("第" + std::to_string(i + 3) + "行：" + far[i].says),
                  std::string::npos)
            << errors[static_cast<std::size_t>(i)];
        EXPECT_NE(errors[static_cast<std::size_t>(i)].find("超出"), std::string::npos)
            << errors[static_cast<std::size_t>(i)];
    }
    const auto csv = lines(ReadBytes(summary));
    ASSERT_EQ(csv.size(), 2u) << ReadBytes(summary);
    // Only the two good points reach the summary, as a single section at K0+110.
    EXPECT_TRUE(csv[1].starts_with("K0+110,110,2,")) << csv[1];  // the two points that read, and no other
}

// Each point's name differs before its "-1", and with --by-name this gives 1001 sections, one more
// than a thousand.
TEST(FerolinCalcTunnelScan, AReportOfMoreThanAThousandSectionsSaysItWillBeLarge) {
    const test::ScanGenerator gen;
    TempFolder folder;
    std::string file;
    for (int i = 0; i < 1001; ++i)
        file += pointLine(gen.at(110, 0.5 + i * 0.01, 0.1, "S" + std::to_string(i) + "-1"), ',');
    const auto points = folder / "scan.txt";
    WriteBytes(points, file);
    const auto report = folder / "report.xlsx";
    const Outcome r = run({"tunnel-scan", points.string(), "--by-name", "-o", report.string()});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("1001个断面"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("文件较大"), std::string::npos) << r.err.substr(0, 2000);
    // An xlsx workbook is a zip archive, so the file must begin with "PK".
    EXPECT_EQ(ReadBytes(report).substr(0, 2), "PK");
}

TEST(FerolinCalcTunnelScan, TheFirstHundredBadLinesAreListedThenCounted) {
    const test::ScanGenerator gen;
    TempFolder folder;
    std::string file;
    for (int i = 0; i < 250; ++i) file += "P" + std::to_string(i) + ",abc,1,2\n";
    for (int i = 0; i < 10; ++i) file += pointLine(gen.at(110, 0.5 + i, 0.1, "U-" + std::to_string(i)), ',');
    const auto points = folder / "scan.txt";
    WriteBytes(points, file);
    const auto report = folder / "report.xlsx";
    const Outcome r = run({"tunnel-scan", points.string(), "-o", report.string()});
    EXPECT_EQ(r.status, 1);
    const auto errors = lines(r.err);
    // A hundred listed errors plus one line that counts the rest: 250 − 100 = 150 errors are left
    // unlisted.
    ASSERT_EQ(errors.size(), 101u) << r.err.substr(0, 2000);
    EXPECT_NE(errors[0].find("第1行"), std::string::npos) << errors[0];
    EXPECT_NE(errors[99].find("第100行"), std::string::npos) << errors[99];
    EXPECT_NE(errors[100].find("另有150个错误未列出"), std::string::npos) << errors[100];
    EXPECT_EQ(ReadBytes(report).substr(0, 2), "PK");  // the points that read are reported
}

}  // namespace
}  // namespace ferolin
