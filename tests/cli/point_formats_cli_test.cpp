// ferolin-calc with the point files of instruments and survey programs: --format, points, stations --stakeout.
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
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

test::CalcRun run(const std::vector<std::string>& args, const std::filesystem::path& input = {}) {
    return test::RunFerolinCalcProgram(args, input);
}

test::CalcRun runWith(const std::vector<std::string>& args, const std::string& input) {
    TempFolder folder;
    WriteBytes(folder / "in", input);
    return run(args, folder / "in");
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// A point 7 m left of the example alignment at chainage 120, as the inverse window finds it.
constexpr const char* kRow120 = "404491.729,598087.503,120,左,7,404485.53,598090.754,282.18";

// The faults of a CASS file read as the program's own layout: refused for its empty code, read with X and Y
// swapped without a word; and a GSI file's first point taken for a header.
TEST(FerolinCalcPointFormats, InstrumentFilesAreReadInTheirOwnOrder) {
    struct Case {
        const char* what;
        std::string input;
        std::string row;
    };
    const std::vector<Case> cases = {
        {"a CASS line with its empty code", "1,,598087.503,404491.729,282.18\n", std::string("1,") + kRow120},
        {"a CASS line without H", "1,,598087.503,404491.729,\n", std::string("1,") + kRow120},
        {"a GSI file's first block", "*110001+0000000000000001 81..00+0000000598087503 82..00+0000000404491729 \n",
         std::string("1,") + kRow120},
    };
    for (const Case& c : cases) {
        const auto r = runWith({"inverse"}, c.input);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
        const auto out = lines(r.out);
        ASSERT_EQ(out.size(), 2u) << c.what << "\n" << r.out << r.err;
        EXPECT_EQ(out[1], c.row) << c.what;
        EXPECT_NE(r.err.find("点格式："), std::string::npos) << c.what;  // auto says what it chose
    }
    // Given as the program's own layout, the CASS line is refused for its empty X, never read swapped.
    const auto own = runWith({"inverse", "--format", "xyz"}, "1,,598087.503,404491.729,\n");
    EXPECT_EQ(own.status, 1);
    EXPECT_NE(own.err.find("标准输入第1行：X为空"), std::string::npos) << own.err;
    // Easting first in the program's own layout: the whole input is refused, naming the swap.
    const auto swapped = runWith({"inverse", "--format", "xyz"}, "4,598087.503,404491.729\n");
    EXPECT_EQ(swapped.status, 1);
    EXPECT_EQ(swapped.out, "");
    EXPECT_NE(swapped.err.find("北、东顺序可能反了"), std::string::npos) << swapped.err;
    const auto penzd = runWith({"inverse", "--format", "penzd"}, "4,598087.503,404491.729\n");
    EXPECT_EQ(penzd.status, 0) << penzd.err;
    EXPECT_EQ(lines(penzd.out).at(1), std::string("4,") + kRow120);
    const auto unknown = runWith({"inverse", "--format", "dxf"}, "");
    EXPECT_EQ(unknown.status, 2);
}

// A scan exported as CASS gives the report of the same points in the program's own layout (it was read with
// the easting as northing: every point outside the line).
TEST(FerolinCalcPointFormats, TunnelScanReadsACassFileInItsOrder) {
    const test::ScanGenerator gen;
    TempFolder folder;
    std::string own = "点名,X,Y,Z\n";
    std::string cass = "40\r\n";
    for (int i = 0; i < 40; ++i) {
        const ScanPointInput p = gen.at(110 + (i % 2) * 5, 1 + i, 0.1, "S" + std::to_string(i));
        own += p.name + "," + NumberToText(p.x) + "," + NumberToText(p.y) + "," + NumberToText(p.z) + "\n";
        cass += p.name + ",," + NumberToText(p.y) + "," + NumberToText(p.x) + "," + NumberToText(p.z) + "\r\n";
    }
    WriteBytes(folder / "own.csv", own);
    WriteBytes(folder / "scan.dat", cass);
    const auto a = run({"tunnel-scan", (folder / "own.csv").string(), "-o", (folder / "a.xlsx").string(), "--summary",
                        (folder / "a.csv").string()});
    const auto b = run({"tunnel-scan", (folder / "scan.dat").string(), "-o", (folder / "b.xlsx").string(), "--summary",
                        (folder / "b.csv").string()});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(b.err.find("按扩展名.dat"), std::string::npos) << b.err;
    EXPECT_EQ(ReadBytes(folder / "a.csv"), ReadBytes(folder / "b.csv"));
}

// points: every target read back gives the points of the first file, to the unit of the target; a name that
// cannot fit is refused by name and nothing is written.
TEST(FerolinCalcPointFormats, PointsConvertsBetweenFormats) {
    TempFolder folder;
    WriteBytes(folder / "in.dat", *Utf8ToGbk("1,,598087.50349,404491.72912,282.18\r\n测点2,JD,598090.1,404480.2\r\n"));
    const auto gsi = run({"points", (folder / "in.dat").string(), "--to", "gsi16", "-o", (folder / "a.gsi").string()});
    ASSERT_EQ(gsi.status, 1) << gsi.err;  // 测点2 is no GSI name
    EXPECT_NE(gsi.err.find("“测点2”含有GSI不能写的字符"), std::string::npos) << gsi.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "a.gsi"));

    const auto sdr = run({"points", (folder / "in.dat").string(), "--to", "sdr", "-o", (folder / "a.sdr").string()});
    ASSERT_EQ(sdr.status, 0) << sdr.err;
    const auto csv = run({"points", (folder / "a.sdr").string(), "--to", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "name,x,y,h,code\n"
              "1,404491.7291,598087.5035,282.18,\n"
              "测点2,404480.2,598090.1,,JD\n");
    const auto back = run({"points", (folder / "a.sdr").string(), "--to", "cass"});
    EXPECT_EQ(back.out, *Utf8ToGbk("1,,598087.504,404491.729,282.18\r\n测点2,JD,598090.1,404480.2\r\n"));
    EXPECT_EQ(run({"points", (folder / "in.dat").string(), "--to", "dwg"}).status, 2);
}

// The stakes of a batch named by station and side, at the station command's coordinates and the design
// elevation; a name wider than a format's field is refused by name.
TEST(FerolinCalcPointFormats, StakeoutListsNameEachStakeByStationAndSide) {
    TempFolder folder;
    const auto file = folder / "stakes.csv";
    const auto r = run(
        {"stations", "--interval", "60", "--left", "5", "--right", "7.5", "--stakeout", "csv", "-o", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto got = lines(ReadBytes(file));
    ASSERT_GE(got.size(), 7u);
    const auto station = run({"station", "--left", "5", "--right", "7.5", "120"});
    const auto cells = lines(station.out).at(1);  // chainage,left_x,left_y,right_x,right_y,azimuth,elevation
    std::vector<std::string> c;
    std::stringstream split(cells);
    for (std::string cell; std::getline(split, cell, ',');) c.push_back(cell);
    EXPECT_TRUE(got[7].starts_with("K0+120,")) << got[7];
    EXPECT_TRUE(got[8].starts_with("K0+120L5," + c[1].substr(0, c[1].size() - 1))) << got[8] << " " << cells;
    EXPECT_TRUE(got[9].starts_with("K0+120R7.5," + c[3].substr(0, c[3].size() - 1))) << got[9] << " " << cells;
    EXPECT_TRUE(got[7].ends_with("," + c[6] + ",")) << got[7];

    const auto wide = run({"stations", "--interval", "10.125", "--left", "12.345", "--stakeout", "gsi16", "-o",
                           (folder / "s.gsi").string()});
    EXPECT_EQ(wide.status, 1);
    EXPECT_NE(wide.err.find("“K0+010.125L12.345”超过GSI-16的16个字符"), std::string::npos) << wide.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "s.gsi"));
    const auto noOutput = run({"stations", "--stakeout", "sdr"});
    EXPECT_EQ(noOutput.status, 2);
}

}  // namespace
}  // namespace ferolin
