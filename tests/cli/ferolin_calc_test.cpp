/*
 * Runs the built ferolin-calc as a child process for each case, with standard input taken from a
 * file and standard output, standard error and the exit status captured, and checks the point,
 * station, stations, elevation, inverse and tunnel commands against the built-in example tables,
 * fixture files and tables changed in the test. Exit 0 means everything was computed, 1 that some
 * input was refused or could not be answered while the rest was still computed where a test shows
 * it, and 2 a usage error. The lines and fields helpers split output by newline and by comma
 * without quote handling, so quoted fields are compared only as whole lines. The last tests call
 * the CSV writer and the message shortener directly.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/csv_output.h"
#include "cli/printable.h"
#include "core/alignment/example_alignment.h"
#include "core/numbers.h"
#include "io/table_file.h"
#include "support/exec_ferolin_calc.h"
#include "support/openpyxl_reader.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The fixture folder, set by the build through the FEROLIN_FIXTURES definition.
const std::filesystem::path kFixtures = FEROLIN_FIXTURES;

// status stays -1 when the child did not exit normally, for example when a signal ended it.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built ferolin-calc with the arguments and the standard input given. `stdinFrom` replaces
// the input: a path to open as standard input, or "" for a closed standard input.
Result calc(const std::vector<std::string>& args, const std::string& input = "", const char* stdinFrom = nullptr) {
    // Each call gets its own temporary folder holding in, out and err, so no two calls share
    // files.
    TempFolder io;
    WriteBytes(io / "in", input);
    // The child redirects its standard streams to the files and then execs the program; the parent
    // only waits and reads.
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string inPath = stdinFrom ? stdinFrom : (io / "in").string();
        // An empty stdinFrom, or a path that cannot be opened, gives -1, and standard input is
        // then closed instead of redirected.
        const int in = inPath.empty() ? -1 : ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // dup2 puts the files on descriptors 0, 1 and 2 before exec, so the program inherits them
        // as its standard streams.
        if (in >= 0) {
            ::dup2(in, 0);
        } else {
            ::close(0);
        }
        ::dup2(out, 1);
        ::dup2(err, 2);
        test::ExecFerolinCalc(args);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Result r;
    // WEXITSTATUS is read only after WIFEXITED; a death by signal is reported as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after waitpid returns, so the child has written all it ever will.
    r.out = ReadBytes(io / "out");
    r.err = ReadBytes(io / "err");
    return r;
}

// Splits at '\n' only: a CR from a CR LF line end would stay at the end of the line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// A comma split with no quote handling; a trailing empty field is dropped, so "a,b," gives two
// fields, and a quoted field holding commas would be split.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');) result.push_back(f);
    return result;
}

TEST(FerolinCalc, PointFollowsTheAlignment) {
    // Chainages from the start, 0, up to 357.14; 357.15 is refused as outside the alignment in a
    // later test.
    const Result r = calc({"point", "0", "50", "81.018", "120", "200", "300", "357.14"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0], "chainage,x,y,azimuth,azimuth_dms");
    // Chainage, X, Y to 0.1 mm, azimuth to 1e-7 degree.
    const double expected[][4] = {
        {0, 404424.4260, 597987.4900, 59.0296110},      {50, 404450.1558, 598030.3617, 59.0296110},
        {81.018, 404466.1170, 598056.9570, 59.0296110}, {120, 404485.5304, 598090.7545, 62.3213086},
        {200, 404511.6775, 598166.0300, 79.6448068},    {300, 404521.5069, 598265.4952, 81.8183793},
        {357.14, 404535.2819, 598320.8271, 69.0281119},
    };
    // Tolerances are half a unit of the expected decimals: 0.05 mm for X and Y, 5e-8 degree for
    // the azimuth.
    for (std::size_t i = 0; i < 7; ++i) {
        const auto f = fields(out[i + 1]);
        ASSERT_EQ(f.size(), 5u) << out[i + 1];
        EXPECT_EQ(TextToNumber(f[0]), expected[i][0]);
        EXPECT_NEAR(TextToNumber(f[1]), expected[i][1], 0.00005) << out[i + 1];
        EXPECT_NEAR(TextToNumber(f[2]), expected[i][2], 0.00005) << out[i + 1];
        EXPECT_NEAR(TextToNumber(f[3]), expected[i][3], 0.00000005) << out[i + 1];
    }
    EXPECT_EQ(fields(out[1])[4], "59度1分46.6秒");
    // The decimal azimuth column carries every digit, while the DMS column is rounded to 0.1
    // second.
    EXPECT_EQ(fields(out[4])[3], "62.3213086402854");  // unrounded
}

TEST(FerolinCalc, StationShowsWhatTheMainWindowShows) {
    // An empty row means only the header is expected.
    struct Case {
        std::vector<std::string> args;
        std::string row;
    };
    // With --left 5 and --right 5 the stakes lie 10 m apart: from (404489.958, 598088.432) to
    // (404481.103, 598093.077) dx = -8.855 and dy = 4.645, and sqrt(78.41 + 21.58) is about 10.0.
    const Case cases[] = {
        {{"station"}, ""},  // the defaults need a chainage: standard input is empty
        {{"station", "--method", "spec", "120"}, "120,404485.53,598090.754,404485.53,598090.754,62度19分16.7秒,282.18"},
        // The centre's exact Y is 598090.7545007; the windows' integration gives 598090.7544994.
        {{"station", "120"}, "120,404485.53,598090.755,404485.53,598090.755,62度19分16.7秒,282.18"},
        {{"station", "--method", "spec", "--left", "5", "--right", "5", "120"},
         "120,404489.958,598088.432,404481.103,598093.077,62度19分16.7秒,282.18"},
        {{"station", "--method=spec", "--left=5", "--right", "7.5", "--skew", "75", "120"},
         "120,404489.206,598087.365,404480.017,598095.839,62度19分16.7秒,282.18"},
    };
    for (const auto& c : cases) {
        const Result r = calc(c.args);
        // Every case exits 0, the one without a chainage too, since empty standard input is not an
        // error.
        EXPECT_EQ(r.status, 0) << r.err;
        const auto out = lines(r.out);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], "chainage,left_x,left_y,right_x,right_y,azimuth_dms,elevation");
        if (c.row.empty()) {
            EXPECT_EQ(out.size(), 1u);
        } else {
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[1], c.row);
        }
    }
}

// The column names carry each offset as typed, 0m by default; the tenth column is a simplified
// chainage example.
const std::string kBatchHeader =
    "里程,0m左边桩X坐标,0m左边桩Y坐标,0m右边桩X坐标,0m右边桩Y坐标,线切角(度),线切角(度分秒),里程,高程,简化里程示例";
// The first data row ends with a spreadsheet formula, quoted in CSV form with each inner quote
// doubled.
const std::string kRow2 =
    "0,404424.426,597987.49,404424.426,597987.49,59.029611,59°1′46.6″,0,276.18,"
    "\"=\"\"K\"\"&TEXT(INT(A2/1000),\"\"@\"\")&\"\"+\"\"&TEXT(A2-INT(A2/1000)*1000,\"\"@\"\")\"";
// Later rows leave the formula cell empty, hence the trailing comma.
const std::string kRow14 = "120,404485.53,598090.754,404485.53,598090.754,62.3213086402854,62°19′16.7″,120,282.18,";

TEST(FerolinCalc, StationsGivesTheBatchRows) {
    const Result r = calc({"stations", "--method", "spec"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = lines(r.out);
    // 0 to 350 in steps of 10 is 36 stations; 360 would lie past the end at 357.14.
    ASSERT_EQ(out.size(), 37u);  // header and stations 0 to 350
    EXPECT_EQ(out[0], kBatchHeader);
    EXPECT_EQ(out[1], kRow2);
    EXPECT_EQ(out[13], kRow14);
    const auto last = fields(out[36]);
    EXPECT_EQ(last[0], "350");
    EXPECT_EQ(last[1], "404532.844");
    EXPECT_EQ(last[2], "598314.117");

    // An interval of 400 leaves only station 0 on a 357.14 m line: the header and one row.
    const Result one = calc({"stations", "--interval", "400", "--left", "5.0"});
    EXPECT_EQ(one.status, 0);
    ASSERT_EQ(lines(one.out).size(), 2u);
    EXPECT_TRUE(one.out.starts_with("里程,5.0m左边桩X坐标,5.0m左边桩Y坐标,0m右边桩X坐标"));  // as typed
}

TEST(FerolinCalc, ElevationIsTheProfileUnrounded) {
    // Chainages across several vertical curves and grades; values are printed unrounded, e.g.
    // 397.1825 and 424.545625.
    const Result r = calc({"elevation", "2000", "2940", "3000", "3030", "3100", "3800", "4830", "6000"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "chainage,elevation\n2000,376.18\n2940,423.18\n3000,425.28\n3030,425.655\n3100,424.78\n"
              "3800,397.1825\n4830,424.545625\n6000,396.43\n");
}

TEST(FerolinCalc, ReadsTablesFromGbkFilesAsFromTheExamples) {
    const std::string alignment = (kFixtures / "example_alignment.txt").string();
    const std::string profile = (kFixtures / "example_profile.ini").string();
    // The fixture must really hold GBK text, or equal output would not show that GBK files are
    // read.
    ASSERT_NE(ReadBytes(alignment).find("\xCA\xBE\xC0\xFD"), std::string::npos);  // GBK 示例
    const Result fromFiles =
        calc({"stations", "--alignment", alignment, "--profile", profile, "--left", "5", "--right", "7.5"});
    const Result fromExamples = calc({"stations", "--left", "5", "--right", "7.5"});
    EXPECT_EQ(fromFiles.status, 0) << fromFiles.err;
    // The fixtures hold the same tables as the built-in examples, so the output must match byte
    // for byte.
    EXPECT_EQ(fromFiles.out, fromExamples.out);

    // A changed table read from a file: the profile lowered by 10 m.
    TempFolder folder;
    TextTable lowered(1, 6);
    LoadTableFile(lowered, profile);
    // Column 5 of rows 1 to 3 is lowered by 10 m, which moves the elevation at 120 from 282.18 to
    // 272.18.
    for (int row = 1; row <= 3; ++row) {
        lowered.setCell(row, 5, NumberToText(TextToNumber(lowered.cell(row, 5)) - 10));
    }
    SaveTableFile(lowered, folder / "lowered.ini");
    const Result r = calc({"station", "--profile", (folder / "lowered.ini").string(), "120"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(",272.18\n")) << r.out;
}

TEST(FerolinCalc, AMalformedCellNamesItsFileLineAndColumn) {
    TempFolder folder;
    TextTable table = ExampleElementTable();
    table.setCell(4, 3, "4045l2.326");
    SaveTableFile(table, folder / "bad.txt");
    const std::string file = (folder / "bad.txt").string();
    const Result r = calc({"point", "--alignment", file, "10"});
    EXPECT_EQ(r.status, 1);
    // Nothing is printed, not even the header, when a table fails to load.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ferolin-calc: 文件“" + file + "”第5行第4列（起点X）：“4045l2.326”不是有效的数字\n");

    // A missing profile file is a failure to read, exit 1, with the system's reason in the
    // message.
    const Result missing = calc({"elevation", "--profile", (folder / "none.ini").string(), "1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "ferolin-calc: 无法打开文件“" + (folder / "none.ini").string() + "”：文件或文件夹不存在\n");
}

TEST(FerolinCalc, BadChainagesAreReportedAndTheRestComputed) {
    // abc is not a number and 357.15 and -1 lie outside the alignment; only 120 is computed, and
    // the exit is 1 because something was refused.
    const Result r = calc({"point", "--method", "spec", "abc", "120", "357.15", "-1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.out).size(), 2u);
    EXPECT_TRUE(r.out.ends_with("\n120,404485.530386983,598090.754499365,62.3213086402854,62度19分16.7秒\n"));
    // Messages come in argument order, one line each.
    EXPECT_EQ(r.err,
              "ferolin-calc: 参数“abc”不是有效的数字\n"
              "ferolin-calc: 里程357.15：所求里程不在复合曲线范围内\n"
              "ferolin-calc: 里程-1：所求里程不在复合曲线范围内\n");
}

TEST(FerolinCalc, ChainagesFromStandardInputKeepTheirNames) {
    // Header and comment lines are skipped and names kept; a space, a tab or a full-width comma
    // separates the fields, and a CR LF line end is accepted.
    const std::string input =
        "点名,里程\n"  // a header line
        "# checked 2026-12-12\n"
        "\n"
        "P1,120\n"
        "P2 abc\n"  // bad: reported by its line
        "\t50\r\n"  // no name, a CR LF line end
        "P3，0\n";  // a full-width comma
    const Result r = calc({"elevation"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "name,chainage,elevation\nP1,120,282.18\n,50,278.68\nP3,0,276.18\n");
    EXPECT_EQ(r.err, "ferolin-calc: 标准输入第5行：“abc”不是有效的数字\n");
}

TEST(FerolinCalc, UsageErrorsAndHelp) {
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"nonsense"},
        {"point", "--left", "5", "1"},
        {"station", "--left"},
        {"station", "--skew", "ninety", "1"},
        {"stations", "120"},
        {"stations", "-o", "out.txt"},
        {"inverse", "404491.729"},
        {"tunnel", "1", "2", "3", "4"},
        {"tunnel", "--section"},
    };
    // Each case is a usage error, exit 2, with a message and nothing on standard output.
    for (const auto& args : usage) {
        const Result r = calc(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(r.out, "");
    }
    // Every command's --help exits 0 and starts its standard output with that command's usage
    // line.
    for (const char* command : {"point", "station", "stations", "elevation", "inverse", "tunnel"}) {
        const Result r = calc({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_TRUE(r.out.starts_with(std::string("用法: ferolin-calc ") + command)) << r.out;
    }
    EXPECT_EQ(calc({"--help"}).status, 0);
}

TEST(FerolinCalc, StationsIntervalsThatGiveNoStationAreBadInput) {
    // An interval of 0 or less yields no station; that is refused as bad input, exit 1 rather than
    // 2, before any output.
    for (const char* interval : {"0", "-10"}) {
        const Result r = calc({"stations", "--interval", interval});
        EXPECT_EQ(r.status, 1) << interval;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("ferolin-calc: 无法批量计算：")) << r.err;
    }
}

TEST(FerolinCalc, StationsIntoACsvFileCarryAByteOrderMark) {
    TempFolder folder;
    // The extension is matched regardless of case: .CSV still gets the UTF-8 byte order mark.
    const auto file = folder / "out.CSV";
    const Result r = calc({"stations", "--output", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The file holds exactly what standard output would, after the three-byte mark.
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF" + calc({"stations"}).out);
}

TEST(FerolinCalc, StationsIntoAWorkbookReadBackIndependently) {
    TempFolder folder;
    const auto file = folder / "stations.xlsx";
    const Result r = calc({"stations", "-o", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists(file));
    // Each dump line is cell|kind|value with kind s, n or f; a formula line ends with its computed
    // value after one more bar.
    const auto dump = test::DumpXlsxWithOpenpyxl(file);
    // Skipped, not failed, where the reader is missing.
    if (!dump) GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed: the workbook was not checked";
    const auto cells = lines(*dump);
    auto has = [&](const std::string& line) { return std::find(cells.begin(), cells.end(), line) != cells.end(); };
    EXPECT_TRUE(has("A1|s|里程"));
    EXPECT_TRUE(has("B1|s|0m左边桩X坐标"));
    EXPECT_TRUE(has("J1|s|简化里程示例"));
    EXPECT_TRUE(has("A2|n|0"));
    EXPECT_TRUE(has("B2|n|404424.426"));
    EXPECT_TRUE(has("F2|n|59.029611"));
    EXPECT_TRUE(has("G2|s|59°1′46.6″"));
    EXPECT_TRUE(has("I2|n|276.18"));
    EXPECT_TRUE(has("J2|f|=\"K\"&TEXT(INT(A2/1000),\"@\")&\"+\"&TEXT(A2-INT(A2/1000)*1000,\"@\")|K0+0"));
    EXPECT_TRUE(has("F14|n|62.3213086402854"));
    EXPECT_TRUE(has("C37|n|598314.117"));
    EXPECT_FALSE(has("J3|s|")) << "only row 2 has the formula";
    // Column J holds just two cells: J1, the header, and J2, the formula.
    EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const std::string& c) { return c.starts_with("J"); }), 2);
}

TEST(FerolinCalc, InverseOfTheWindowsInitialPoint) {
    // A point 7 m left of the centre line at chainage 120.
    const Result r = calc({"inverse", "404491.729", "598087.503"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "x,y,chainage,side,offset,centre_x,centre_y,elevation\n"
              "404491.729,598087.503,120,左,7,404485.53,598090.754,282.18\n");
}

// A point 0.2 mm past the end of the example's arc, 3 m to the right: the table leaves 1.46 mm open
// there before the next spiral's typed start, and the point lies off both normals. By both methods it is
// taken at that end and only its row carries the note; the header and an ordinary row stay as they were.
TEST(FerolinCalc, InverseOfAPointInAJointsStripCarriesATrailingNote) {
    // The first point lies in the joint strip; the second is an ordinary point 7 m left at 120.
    const std::string input = "404509.367198 598170.225326\n404491.729 598087.503\n";
    for (const char* method : {"fast", "spec"}) {
        const Result r = calc({"inverse", "--method", method}, input);
        EXPECT_EQ(r.status, 0) << r.err;
        // Only the first row has a ninth field, the note after the elevation.
        EXPECT_EQ(r.out,
                  "x,y,chainage,side,offset,centre_x,centre_y,elevation\n"
                  "404509.367198,598170.225326,203.755,右,3,404512.326,598169.73,286.368,"
                  "垂足在线元端点外2毫米以内（线元衔接处的空隙），已取该端点\n"
                  "404491.729,598087.503,120,左,7,404485.53,598090.754,282.18\n")
            << method;
    }
}

TEST(FerolinCalc, InversePointsFromStandardInputInInputOrder) {
    const std::string input =
        "点号,X,Y\n"
        "# measured 2026-12-12\n"
        "1 404491.729 598087.503\n"
        "2,1,2\n"           // no foot anywhere
        "P3\t404491.729\n"  // a name and one number: reported
        "\n"
        "4,404491.729,598087.503,12,13\n"  // too many fields: reported
        "404424.426,597987.49\n";          // no name: the start of the alignment, on the centre line
    const Result r = calc({"inverse"}, input);
    EXPECT_EQ(r.status, 1);
    // Input with names adds a name column; the last point has none and gets an empty cell.
    EXPECT_EQ(r.out,
              "name,x,y,chainage,side,offset,centre_x,centre_y,elevation\n"
              "1,404491.729,598087.503,120,左,7,404485.53,598090.754,282.18\n"
              "2,1,2,点不在线路范围内,点不在线路范围内,点不在线路范围内,点不在线路范围内,点不在线路范围内,"
              "点不在线路范围内\n"
              ",404424.426,597987.49,0,右,0,404424.426,597987.49,276.18\n");
    EXPECT_EQ(r.err,
              "ferolin-calc: 标准输入第5行：点名“P3”之后应有2个数，却只有1个\n"
              "ferolin-calc: 标准输入第7行：应为2个数（前面可加点名），却有5项：“4,404491.729,598087.503,12,13”\n");
}

// Many points, computed in parallel, come back in their order: points 2 m left and right of the centre
// line at known chainages.
TEST(FerolinCalc, ManyInversePointsKeepTheirOrder) {
    // Stakes 2 m each side at six chainages; their coordinates become the inverse input.
    const Result centre = calc({"station", "--left", "2", "--right", "2", "5", "45", "95", "150", "230", "300"});
    ASSERT_EQ(centre.status, 0) << centre.err;
    std::string input;
    std::vector<std::string> expected;
    const auto rows = lines(centre.out);
    // Twenty repeats of 6 chainages and 2 sides give 240 points, each expected back at its own
    // chainage and side.
    for (int repeat = 0; repeat < 20; ++repeat) {
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto f = fields(rows[i]);
            input += f[1] + "," + f[2] + "\n" + f[3] + "," + f[4] + "\n";
            expected.push_back(f[0] + ",左");
            expected.push_back(f[0] + ",右");
        }
    }
    const Result r = calc({"inverse"}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto f = fields(out[i + 1]);
        // Without names the inverse columns are x, y, chainage, side and offset, so fields 2 and 3
        // hold chainage and side, and field 4 the offset.
        EXPECT_EQ(f[2] + "," + f[3], expected[i]) << i;
        EXPECT_EQ(f[4], "2") << i;
    }
}

// More points than one block of work: 5,000 distinct points left of the centre line at chainage 120,
// point n at n mm, through inverse and tunnel. Row n answers input n, also past the first block.
TEST(FerolinCalc, ThousandsOfPointsEachGetTheirOwnRow) {
    constexpr int kPoints = 5000;
    const double pi = std::acos(-1.0);
    // The left normal is the tangent azimuth at 120 minus 90 degrees; cos gives its X step and sin
    // its Y step.
    const double left = (62.3213086402854 - 90) * pi / 180;  // the azimuth of the left normal at 120
    std::vector<std::string> x, y, z;
    std::string points, tunnelPoints;
    for (int n = 1; n <= kPoints; ++n) {
        const double d = n / 1000.0;
        // Rounded to a micrometre so the text sent for each coordinate is the text the output must
        // echo unchanged.
        x.push_back(NumberToText(std::round((404485.5304 + d * std::cos(left)) * 1e6) / 1e6));
        y.push_back(NumberToText(std::round((598090.7545 + d * std::sin(left)) * 1e6) / 1e6));
        // A distinct Z per point, 289 m plus 0.1 mm per n, so each tunnel row shows which input it
        // answers.
        z.push_back(NumberToText(289 + n / 10000.0));
        points += "P" + std::to_string(n) + "," + x.back() + "," + y.back() + "\n";
        tunnelPoints += "P" + std::to_string(n) + "," + x.back() + "," + y.back() + "," + z.back() + "\n";
    }
    const Result inverse = calc({"inverse"}, points);
    ASSERT_EQ(inverse.status, 0) << inverse.err;
    const auto inverseRows = lines(inverse.out);
    ASSERT_EQ(inverseRows.size(), kPoints + 1u);
    const Result tunnel = calc({"tunnel"}, tunnelPoints);
    ASSERT_EQ(tunnel.status, 0) << tunnel.err;
    const auto tunnelRows = lines(tunnel.out);
    ASSERT_EQ(tunnelRows.size(), kPoints + 1u);
    int wrong = 0;
    // Stops after five mismatches to keep a broken run's report short.
    for (int n = 1; n <= kPoints && wrong < 5; ++n) {
        const auto i = fields(inverseRows[n]);
        const auto t = fields(tunnelRows[n]);
        const std::string name = "P" + std::to_string(n);
        // With names, inverse rows have 9 fields: name, x, y, chainage, side, offset, centre X and
        // Y, and elevation; point n must lie left at n mm within 1.1 mm.
        const bool inverseRight = i.size() == 9 && i[0] == name && i[1] == x[n - 1] && i[2] == y[n - 1] &&
                                  std::abs(TextToNumber(i[3]) - 120) < 0.002 && i[4] == "左" &&
                                  std::abs(TextToNumber(i[5]) - n / 1000.0) < 0.0011;
        // A named tunnel row has 7 fields, the chainage last.
        const bool tunnelRight = t.size() == 7 && t[0] == name && t[1] == x[n - 1] && t[2] == y[n - 1] &&
                                 t[3] == z[n - 1] && std::abs(TextToNumber(t[6]) - 120) < 0.002;
        EXPECT_TRUE(inverseRight) << "input " << std::to_string(n) << " gave " << inverseRows[n];
        EXPECT_TRUE(tunnelRight) << "input " << std::to_string(n) << " gave " << tunnelRows[n];
        wrong += !inverseRight + !tunnelRight;
    }
}

TEST(FerolinCalc, TunnelGivesTheThreeTextsOfTheOneClickWindow) {
    const Result r = calc({"tunnel", "--method", "spec", "404481.28", "598092.984", "289.575"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "xa,ya,za,result,position,chainage\n404481.28,598092.984,289.575,欠挖=0.546,右边距=4.8,120\n");
    // The window's point lies on a rounding boundary: its centre at 120 has Y = 598090.7545007, which the
    // windows' integration gives as 598090.7544994, so the base point and the result move by a millimetre.
    const Result fast = calc({"tunnel", "404481.28", "598092.984", "289.575"});
    EXPECT_EQ(fast.status, 0) << fast.err;
    EXPECT_EQ(fast.out, "xa,ya,za,result,position,chainage\n404481.28,598092.984,289.575,欠挖=0.547,右边距=4.8,120\n");

    // The section from a GBK file, the points from standard input, one of them without a foot.
    TempFolder folder;
    // The GBK fixture is loaded into a nine-column table and saved into the temporary folder;
    // --section then reads that saved copy.
    TextTable table(1, 9);
    LoadTableFile(table, kFixtures / "example_section.log");
    SaveTableFile(table, folder / "section.log");
    const Result fromFile = calc({"tunnel", "--method", "spec", "--section", (folder / "section.log").string(),
                                  "--alignment", (kFixtures / "example_alignment.txt").string()},
                                 "A,404481.28,598092.984,289.575\nB 1 2 3\n");
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out,
              "name,xa,ya,za,result,position,chainage\n"
              "A,404481.28,598092.984,289.575,欠挖=0.546,右边距=4.8,120\n"
              "B,1,2,3,点不在线路范围内,点不在线路范围内,点不在线路范围内\n");
}

// The two methods: the fast one by default, the windows' one with --method spec. Their figures differ
// by at most the windows' own error, so a printed figure differs only across a rounding boundary.
TEST(FerolinCalc, BothMethodsGiveTheSameFigures) {
    const auto number = [](const std::string& text) { return TextToNumber(text); };
    // Eight chainages with unequal offsets, computed by spec here and by the default fast method
    // next.
    const Result stakes = calc({"station", "--method", "spec", "--left", "13.04", "--right", "6.99", "5", "45", "95",
                                "143.604", "230", "262.365", "300", "357"});
    ASSERT_EQ(stakes.status, 0) << stakes.err;
    const Result fastStakes = calc(
        {"station", "--left", "13.04", "--right", "6.99", "5", "45", "95", "143.604", "230", "262.365", "300", "357"});
    ASSERT_EQ(fastStakes.status, 0) << fastStakes.err;
    const auto specRows = lines(stakes.out);
    const auto fastRows = lines(fastStakes.out);
    ASSERT_EQ(specRows.size(), fastRows.size());
    std::string input;
    for (std::size_t i = 1; i < specRows.size(); ++i) {
        const auto s = fields(specRows[i]);
        const auto f = fields(fastRows[i]);
        ASSERT_EQ(s.size(), f.size());
        EXPECT_EQ(f[5], s[5]) << specRows[i];  // the azimuth: the same formula
        // Coordinates and elevation may differ by one unit of the last printed decimal, 1 mm, plus
        // a small margin.
        for (std::size_t c : {1u, 2u, 3u, 4u, 6u}) EXPECT_NEAR(number(f[c]), number(s[c]), 0.0011) << specRows[i];
        input += s[1] + "," + s[2] + "\n" + s[3] + "," + s[4] + "\n";
    }
    const Result spec = calc({"inverse", "--method", "spec"}, input);
    const Result fast = calc({"inverse"}, input);
    ASSERT_EQ(spec.status, 0) << spec.err;
    ASSERT_EQ(fast.status, 0) << fast.err;
    const auto specOut = lines(spec.out);
    const auto fastOut = lines(fast.out);
    // 8 chainages times 2 stakes give 16 points, plus the header.
    ASSERT_EQ(specOut.size(), 17u);
    ASSERT_EQ(fastOut.size(), specOut.size());
    for (std::size_t i = 1; i < specOut.size(); ++i) {
        const auto s = fields(specOut[i]);
        const auto f = fields(fastOut[i]);
        EXPECT_EQ(f[3], s[3]) << specOut[i];  // the side
        // Inverse columns 2 and 4 to 7: chainage, offset, centre X and Y, and elevation.
        for (std::size_t c : {2u, 4u, 5u, 6u, 7u}) EXPECT_NEAR(number(f[c]), number(s[c]), 0.0011) << specOut[i];
    }
    const Result points = calc({"point", "--method", "spec", "0", "120", "357.14"});
    const Result fastPoints = calc({"point", "0", "120", "357.14"});
    const auto p = lines(points.out);
    const auto q = lines(fastPoints.out);
    ASSERT_EQ(p.size(), 4u);
    ASSERT_EQ(q.size(), 4u);
    for (std::size_t i = 1; i < p.size(); ++i) {
        // point's decimal azimuth must match as text; X and Y within 0.01 mm.
        EXPECT_EQ(fields(q[i])[3], fields(p[i])[3]);
        EXPECT_NEAR(number(fields(q[i])[1]), number(fields(p[i])[1]), 1e-5);
        EXPECT_NEAR(number(fields(q[i])[2]), number(fields(p[i])[2]), 1e-5);
    }
    // An unknown method is a usage error naming the value and the two allowed ones.
    const Result bad = calc({"inverse", "--method", "exact", "1", "2"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--method的值“exact”应为fast或spec"), std::string::npos) << bad.err;
    const Result help = calc({"--help"});
    EXPECT_NE(help.out.find("spec   与窗口完全相同的方法"), std::string::npos);
    EXPECT_NE(calc({"inverse", "--help"}).out.find("--method fast|spec"), std::string::npos);
}

// Stations stream out: the same rows to standard output, a CSV file and a workbook with either method.
TEST(FerolinCalc, StationsStreamTheSameRowsEverywhere) {
    TempFolder folder;
    const Result out = calc({"stations", "--interval", "7"});
    ASSERT_EQ(out.status, 0) << out.err;
    const Result spec = calc({"stations", "--interval", "7", "--method", "spec"});
    ASSERT_EQ(spec.status, 0) << spec.err;
    // Stations 0, 7, ..., 357 make 52 rows, since 357.14 / 7 gives 51 full steps, plus the header.
    EXPECT_EQ(lines(out.out).size(), 53u);
    // Only the headers are compared across the methods; the data rows are not compared here.
    EXPECT_EQ(lines(out.out).front(), lines(spec.out).front());
    const Result file = calc({"stations", "--interval", "7", "-o", (folder / "s.csv").string()});
    ASSERT_EQ(file.status, 0) << file.err;
    // The CSV file is the byte order mark followed by exactly the bytes of standard output.
    EXPECT_EQ(ReadBytes(folder / "s.csv"), "\xEF\xBB\xBF" + out.out);
}

TEST(FerolinCalc, StandardInputThatCannotBeReadIsAFailure) {
    struct Case {
        const char* from;
        std::string input;
        const char* says;
    };
    const Case cases[] = {
        {"/tmp", "", "无法读取标准输入：这是一个文件夹，不是文件"},
        {"", "", "无法读取标准输入：文件未打开或已关闭"},
    };
    for (const auto& c : cases) {
        const Result r = calc({"point"}, c.input, c.from);
        EXPECT_EQ(r.status, 1) << c.says;
        EXPECT_EQ(r.out, "") << c.says;  // not even the header: nothing was computed
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // A single message line on standard error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(FerolinCalc, StandardInputLinesEndInCrLfOrBoth) {
    // CR alone, LF, CR LF and a last line without a terminator each give the same two chainages.
    for (const char* input : {"100\r200\r", "100\n200\n", "100\r\n200\r\n", "100\r200"}) {
        const Result r = calc({"elevation"}, input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "chainage,elevation\n100,281.18\n200,286.18\n") << input;
    }
}

// A field written as a number is never a header or a name: it is computed or refused as a number.
TEST(FerolinCalc, NumbersBeyondRangeAreRefusedAsNumbers) {
    const struct {
        const char* input;
        const char* err;
    } cases[] = {
        {"1e400\n120\n", "ferolin-calc: 标准输入第1行：“1e400”超出可计算的数值范围\n"},
        {"120\n-1E400\n", "ferolin-calc: 标准输入第2行：“-1E400”超出可计算的数值范围\n"},
        {"120\nnan\n", "ferolin-calc: 标准输入第2行：“nan”不是有效的数字\n"},
        {"120\nP1 INF\n", "ferolin-calc: 标准输入第2行：“INF”不是有效的数字\n"},
    };
    // Each case has one good line, 120, that is still computed while the bad line makes the exit
    // 1; 1e400 overflows a double and is reported as out of range, while nan and INF are refused
    // as not numbers.
    for (const auto& c : cases) {
        const Result r = calc({"elevation"}, c.input);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(r.out, "chainage,elevation\n120,282.18\n") << c.input;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(FerolinCalc, ElevationsBeyondTheProfileStayEmpty) {
    // 10,000,000,000 and -2e10 lie beyond the profile: their cells stay empty and one message
    // names the first and counts both.
    const Result r = calc({"elevation", "10000000000", "100", "-2e10"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "chainage,elevation\n10000000000,\n100,281.18\n-20000000000,\n");
    EXPECT_EQ(r.err, "ferolin-calc: 竖曲线要素表示例不包括里程10000000000等2个里程，高程留空\n");
}

TEST(FerolinCalc, NoStakeOrAzimuthIsWrittenAsNan) {
    // A skew of 1e308 is refused as too large, a usage error before any output; the message shows
    // the value as 1E308.
    const Result skew = calc({"station", "--skew", "1e308", "100"});
    EXPECT_EQ(skew.status, 2);
    EXPECT_EQ(skew.out, "");
    EXPECT_NE(skew.err.find("--skew的值1E308太大"), std::string::npos) << skew.err;
    EXPECT_EQ(calc({"stations", "--skew", "-1e308"}).status, 2);

    TempFolder folder;
    TextTable table = ExampleElementTable();
    table.setCell(1, 5, "1e305");  // a start azimuth no survey has
    SaveTableFile(table, folder / "azimuth.txt");
    const std::string file = (folder / "azimuth.txt").string();
    const Result azimuth = calc({"point", "--alignment", file, "10"});
    EXPECT_EQ(azimuth.status, 1);
    EXPECT_EQ(azimuth.out, "");
    EXPECT_EQ(azimuth.err, "ferolin-calc: 文件“" + file + "”第2行：切线角1E305度超出±720度\n");
}

// Elements that no alignment has are refused before any computation, naming the file and line.
TEST(FerolinCalc, ElementsBeyondTheLimitsAreRefusedUpFront) {
    TempFolder folder;
    const struct {
        const char* row;
        const char* says;
    } cases[] = {
        {"a,0,9999,0,0,0,右,0,1", "第2行：线元转过286450度，超过一整圈"},
        {"a,0,10000000,0,0,0,右,0,1", "第2行：线元转过286478898度，超过一整圈"},
        {"a,0,100,0,0,1e16,右,0,0", "第2行：切线角1E16度超出±720度"},
    };
    for (const auto& c : cases) {
        const auto file = folder / "limits.csv";
        WriteBytes(file, std::string("h\r\n") + c.row + "\r\n");
        // Both inverse and stations load the table first, so both refuse it with nothing printed.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"inverse", "--alignment", file.string(), "10", "10"},
              std::vector<std::string>{"stations", "--alignment", file.string(), "--interval", "1000000"}}) {
            const Result r = calc(args);
            EXPECT_EQ(r.status, 1) << c.row;
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
    }
    // The file still holds the last case, the 1e16 azimuth, and --section refuses it the same way.
    const Result section = calc({"tunnel", "--section", (folder / "limits.csv").string(), "1", "2", "3"});
    EXPECT_EQ(section.status, 1);
    EXPECT_NE(section.err.find("第2行：切线角1E16度"), std::string::npos) << section.err;
}

TEST(FerolinCalc, TheOutputIsNeverAnInput) {
    TempFolder folder;
    const auto alignment = folder / "al.csv";
    SaveTableFile(ExampleElementTable(), alignment);
    const std::string before = ReadBytes(alignment);
    // A symlink to the input is a third spelling of the same file.
    std::filesystem::create_symlink(alignment, folder / "link.csv");
    for (const std::string& output :
         {alignment.string(), (folder / "." / "al.csv").string(), (folder / "link.csv").string()}) {
        const Result r = calc({"stations", "--alignment", alignment.string(), "-o", output});
        EXPECT_EQ(r.status, 2) << output;
        EXPECT_NE(r.err.find("就是--alignment给出的输入文件"), std::string::npos) << r.err;
    }
    // The input's bytes are unchanged after all three refusals.
    EXPECT_EQ(ReadBytes(alignment), before);
    const Result other = calc({"stations", "--alignment", alignment.string(), "-o", (folder / "out.csv").string()});
    EXPECT_EQ(other.status, 0) << other.err;
}

TEST(FerolinCalc, MessagesQuoteShortAndEscapeControlCharacters) {
    // A 100,001-character argument is shown cut to 60 characters and an ellipsis.
    const Result longValue = calc({"point", std::string(100'000, '9') + "x"});
    EXPECT_EQ(longValue.status, 1);
    EXPECT_EQ(longValue.err, "ferolin-calc: 参数“" + std::string(60, '9') + "…”不是有效的数字\n");

    // A newline and an ESC sequence in an argument are shown escaped, so they reach the terminal
    // as text, not as control codes.
    const Result control = calc({"point", "1\n2\x1B[2J"});
    EXPECT_EQ(control.err, "ferolin-calc: 参数“1\\n2\\x1B[2J”不是有效的数字\n");

    // A quoted CSV cell from standard input holding an ESC sequence and a BEL: no raw ESC reaches
    // the message, only its escaped text.
    const Result quotedCell = calc({"point"}, "\"\x1B]0;title\x07\",1,2\n");
    EXPECT_EQ(std::count(quotedCell.err.begin(), quotedCell.err.end(), '\x1B'), 0) << quotedCell.err;
    EXPECT_NE(quotedCell.err.find("\\x1B]0;title\\x07"), std::string::npos) << quotedCell.err;
}

// An alignment that crosses north both ways: azimuths run through 360 to 0 and back.
TEST(FerolinCalc, AzimuthsCrossingNorthStayBetween0And360) {
    const std::string file = (kFixtures / "north_crossing.csv").string();
    // 152.35 and 152.36 straddle north: 359.998 degrees, then 2.3e-5 degrees, which is printed in
    // exponent form.
    const Result r =
        calc({"point", "--method", "spec", "--alignment", file, "100", "152.35", "152.36", "204.72", "330", "352.36"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "chainage,x,y,azimuth,azimuth_dms\n"
              "100,3098.4808,4982.6352,350,350度0分0秒\n"
              "152.35,3150.5653767486,4978.07752597804,359.998113525033,359度59分53.2秒\n"
              "152.36,3150.57537674917,4978.07752581542,2.33843499586328E-5,0度0分0.1秒\n"
              "204.72,3202.6699,4982.6352,10.0000468,10度0分0.2秒\n"
              "330,3326.32594193566,5002.158790505,1.40567987303765,1度24分20.4秒\n"
              "352.36,3348.66330646992,5001.45792104951,355.000011723475,355度0分0秒\n");

    // The batch and the single station agree on it, and every station inverts back to its chainage.
    const Result batch = calc({"stations", "--alignment", file, "--interval", "25"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    for (const auto& line : lines(batch.out)) {
        const auto f = fields(line);
        // Header lines are skipped by their first field.
        if (f[0] == "里程") continue;
        const double azimuth = TextToNumber(f[5]);
        EXPECT_TRUE(azimuth >= 0 && azimuth <= 360) << line;
    }
    const Result stakes = calc({"station", "--alignment", file, "--left", "4", "--right", "6", "150", "152.36", "340"});
    ASSERT_EQ(stakes.status, 0) << stakes.err;
    std::string points;
    for (const auto& line : lines(stakes.out)) {
        const auto f = fields(line);
        if (f[0] == "chainage") continue;
        // Each stake is named by its chainage and L or R and inverted against the same alignment.
        points += f[0] + "L," + f[1] + "," + f[2] + "\n" + f[0] + "R," + f[3] + "," + f[4] + "\n";
    }
    const Result inverse = calc({"inverse", "--alignment", file}, points);
    ASSERT_EQ(inverse.status, 0) << inverse.err;
    std::vector<std::string> chainages;
    // With names the chainage, side and offset are fields 3 to 5; the header row joins to
    // chainagesideoffset.
    for (const auto& line : lines(inverse.out))
        chainages.push_back(fields(line)[3] + fields(line)[4] + fields(line)[5]);
    EXPECT_EQ(chainages, (std::vector<std::string>{"chainagesideoffset", "150左4", "150右6", "152.36左4", "152.36右6",
                                                   "340左4", "340右6"}));
}

// A field is quoted when it holds a comma, a quote, a newline or a CR; quotes inside are doubled,
// and an empty field stays bare.
TEST(WriteCsvLine, QuotesEveryFieldThatWouldSplitOrEndIt) {
    const struct {
        std::vector<std::string> fields;
        const char* line;
    } cases[] = {
        {{"a", "b"}, "a,b\n"},
        {{"1,5", "x"}, "\"1,5\",x\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\n"},
        {{"two\nlines", "cr\r"}, "\"two\nlines\",\"cr\r\"\n"},
        {{"", "左"}, ",左\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        cli::WriteCsvLine(out, c.fields);
        EXPECT_EQ(out.str(), c.line);
    }
}

TEST(Printable, CutsQuotedValuesAndEscapesControlCharacters) {
    const std::string sixtyOne(61, 'x');
    // 61 characters in quotes are cut to 60 with an ellipsis inside the closing quote; the short
    // quote after it is untouched.
    EXPECT_EQ(cli::Printable("“" + sixtyOne + "”和“短”"), "“" + std::string(60, 'x') + "…”和“短”");
    // Exactly 60 characters are kept whole.
    EXPECT_EQ(cli::Printable("“" + std::string(60, 'x') + "”"), "“" + std::string(60, 'x') + "”");
    // 70 three-byte characters, 210 bytes, are cut to 60 characters rather than 60 bytes.
    std::string chinese;
    for (int i = 0; i < 70; ++i) chinese += "桩";
    std::string sixtyChinese;
    for (int i = 0; i < 60; ++i) sixtyChinese += "桩";
    EXPECT_EQ(cli::Printable("“" + chinese + "”"), "“" + sixtyChinese + "…”");  // characters, not bytes
    EXPECT_EQ(cli::Printable("a\tb\r\n\x1B\x7F\xC2\x9B"), "a\\tb\\r\\n\\x1B\\x7F\\u009B");
    // An opening quote with no closing one is left as it stands.
    EXPECT_EQ(cli::Printable("没有引号的文字“未闭合"), "没有引号的文字“未闭合");
}

// A value holding a ” of its own ends the quote early; the rest of a long line must still not reach the
// message whole (found by fuzzing the point input).
TEST(Printable, AValueWithItsOwnClosingQuoteStillGivesAShortLine) {
    // The value's own ” closes the quote after 1, leaving 10,000 NUL bytes outside any quote.
    const std::string value = "1”" + std::string(10000, '\0');
    const std::string shown = cli::Printable("第1行：“" + value + "”不是有效的数字");
    // The result stays within kMaxMessageBytes plus 8 bytes of slack, ends in the ellipsis, and
    // holds no NUL.
    EXPECT_LE(shown.size(), cli::kMaxMessageBytes + 8);
    EXPECT_TRUE(shown.ends_with("…"));
    EXPECT_EQ(shown.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace ferolin
