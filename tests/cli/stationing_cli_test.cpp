// ferolin-calc with a break table: the stationing command, and every command that takes or gives a
// chainage agreeing with it and with the continuous results.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/numbers.h"
#include "support/generated_scan.h"
#include "support/calc_runner.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::Calc;
using test::CalcOutput;
using test::CsvRows;

// The example alignment (0 to 357.14) with a 长链 of 20 m at K0+100 = K0+080 (continuous 100) and a 短链
// of 20 m with a new prefix at K0+250 = AK0+270 (continuous 100 + 170 = 270).
const char* const kBreaks = "断链前桩号,断链后桩号,备注\r\nK0+100,K0+080,长链\r\nK0+250,AK0+270,短链\r\n";

// A dozen places on both sides of each break, their stations worked by hand: before 100 the station is
// the chainage (and K0+080..K0+100 occur again after it: #1 and #2); from 100 it is 80 + (c - 100); from
// 270 it is AK and the chainage itself.
const struct {
    double chainage;
    const char* station;
} kPlaces[] = {
    {60, "K0+060.000"},      {90, "K0+090.000#1"},  {99.5, "K0+099.500#1"}, {100, "K0+080.000#2"},
    {100.5, "K0+080.500#2"}, {110, "K0+090.000#2"}, {125, "K0+105.000"},    {200, "K0+180.000"},
    {265, "K0+245.000"},     {269.5, "K0+249.500"}, {270, "AK0+270.000"},   {270.5, "AK0+270.500"},
    {290, "AK0+290.000"},    {340, "AK0+340.000"},
};

class StationingCli : public ::testing::Test {
protected:
    void SetUp() override { test::WriteBytes(breaks, kBreaks); }
    test::TempFolder folder;
    std::filesystem::path breaks = folder / "断链.csv";
    std::string b() const { return breaks.string(); }
};

TEST_F(StationingCli, ConvertsBothWaysAndRefusesAmbiguousAndSkippedStations) {
    std::vector<std::string> toStation = {"stationing", "--breaks", b(), "--to-station"};
    std::vector<std::string> toChainage = {"stationing", "--breaks", b()};
    for (const auto& p : kPlaces) {
        toStation.push_back(NumberToText(p.chainage));
        toChainage.push_back(p.station);
    }
    const auto stations = CsvRows(Calc(toStation).out);
    const auto chainages = CsvRows(Calc(toChainage).out);
    ASSERT_EQ(stations.size(), std::size(kPlaces) + 1);
    ASSERT_EQ(chainages.size(), std::size(kPlaces) + 1);
    EXPECT_EQ(stations[0], (std::vector<std::string>{"chainage", "station"}));
    EXPECT_EQ(chainages[0], (std::vector<std::string>{"input", "chainage", "station"}));
    for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
        EXPECT_EQ(stations[i + 1][1], kPlaces[i].station) << kPlaces[i].chainage;
        EXPECT_EQ(TextToNumber(chainages[i + 1][1]), kPlaces[i].chainage) << kPlaces[i].station;
        EXPECT_EQ(chainages[i + 1][2], kPlaces[i].station);
    }
    // From standard input too, and the station names its break both ways.
    const CalcOutput both = Calc({"stationing", "--breaks", b()}, "# 注释\nK0+100\nAK0+270\nk0+250\n");
    EXPECT_EQ(both.out, "input,chainage,station\nAK0+270,270,AK0+270.000\nk0+250,270,AK0+270.000\n");
    EXPECT_EQ(both.status, 1);
    EXPECT_NE(both.err.find("标准输入第2行：桩号K0+100在断链表第1行（K0+100.000 = K0+080.000）长链重复的一段内，有2处："
                            "连续里程100（K0+100#1），连续里程120（K0+100#2）；请在桩号后写#1或#2指明是哪一处"),
              std::string::npos)
        << both.err;

    const CalcOutput skipped = Calc({"stationing", "--breaks", b(), "K0+260"});
    EXPECT_EQ(skipped.status, 1);
    EXPECT_NE(skipped.err.find("短链20米跳过的桩号之内，不存在"), std::string::npos) << skipped.err;
    // A break off the alignment is refused when the alignment is given, naming the row.
    test::WriteBytes(folder / "far.csv", "断链前桩号,断链后桩号,备注\r\nK0+100,K0+080,\r\nK1+000,K1+010,\r\n");
    const CalcOutput far = Calc({"stationing", "--breaks", (folder / "far.csv").string(), "--alignment",
                                 std::string(FEROLIN_FIXTURES) + "/example_alignment.txt", "K0+050"});
    EXPECT_EQ(far.status, 1);
    EXPECT_NE(far.err.find("断链表第2行：断链K1+000.000（连续里程1020）在线路范围"), std::string::npos) << far.err;
}

TEST_F(StationingCli, PointStationInverseAndBatchAgreeWithTheContinuousResults) {
    std::vector<std::string> plain = {"point"};
    std::vector<std::string> stationed = {"point", "--breaks", b()};
    for (const auto& p : kPlaces) {
        plain.push_back(NumberToText(p.chainage));
        stationed.push_back(p.station);
    }
    const auto expected = CsvRows(Calc(plain).out);
    const CalcOutput r = Calc(stationed);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto got = CsvRows(r.out);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(got[0].back(), "station");
    std::string points;
    for (std::size_t i = 1; i < got.size(); ++i) {
        // The same columns as without a break table, and the station at the end.
        EXPECT_EQ(std::vector<std::string>(got[i].begin(), got[i].end() - 1), expected[i]);
        EXPECT_EQ(got[i].back(), kPlaces[i - 1].station);
        points += got[i][1] + "," + got[i][2] + "\n";
    }

    // The inverse of each centre point finds its chainage and station again.
    const CalcOutput inverse = Calc({"inverse", "--breaks", b()}, points);
    ASSERT_EQ(inverse.status, 0) << inverse.err;
    const auto found = CsvRows(inverse.out);
    ASSERT_EQ(found.size(), std::size(kPlaces) + 1);
    EXPECT_EQ(found[0], (std::vector<std::string>{"x", "y", "chainage", "side", "offset", "centre_x", "centre_y",
                                                  "elevation", "station"}));
    for (std::size_t i = 1; i < found.size(); ++i) {
        EXPECT_NEAR(TextToNumber(found[i][2]), kPlaces[i - 1].chainage, 0.0005);
        EXPECT_EQ(found[i].back(), kPlaces[i - 1].station);
    }

    // The tunnel chain's chainage column gets its station beside it.
    const ScanPointInput measured = test::ScanGenerator().at(110, 20, 0.1, "T1");
    const auto tunnel = CsvRows(
        Calc({"tunnel", "--breaks", b(), NumberToText(measured.x), NumberToText(measured.y), NumberToText(measured.z)})
            .out);
    ASSERT_EQ(tunnel.size(), 2u);
    EXPECT_EQ(tunnel[0].back(), "station");
    EXPECT_NEAR(TextToNumber(tunnel[1][5]), 110, 0.001);
    EXPECT_EQ(tunnel[1][6], CsvRows(Calc({"stationing", "--breaks", b(), "--to-station", tunnel[1][5]}).out)[1][1]);

    // The single station and the elevation take the same stations.
    const auto single = CsvRows(Calc({"station", "--breaks", b(), "K0+090#2", "AK0+290"}).out);
    ASSERT_EQ(single.size(), 3u);
    EXPECT_EQ(single[1][0], "110");
    EXPECT_EQ(single[2].back(), "AK0+290.000");
    const auto elevation = CsvRows(Calc({"elevation", "--breaks", b(), "K0+105"}).out);
    EXPECT_EQ(elevation[1],
              (std::vector<std::string>{"125", CsvRows(Calc({"elevation", "125"}).out)[1][1], "K0+105.000"}));

    // The batch: every 10 m in continuous chainage, the station at the end, both stations at a break.
    const auto batch = CsvRows(Calc({"stations", "--breaks", b(), "--interval", "10"}).out);
    const auto plainBatch = CsvRows(Calc({"stations", "--interval", "10"}).out);
    ASSERT_EQ(batch.size(), plainBatch.size());  // 100 and 270 are stations of the batch already
    EXPECT_EQ(batch[0].back(), "桩号");
    for (std::size_t i = 1; i < batch.size(); ++i) {
        const std::string& chainage = batch[i][0];
        const std::string label =
            chainage == "100"   ? "K0+100.000=K0+080.000"
            : chainage == "270" ? "K0+250.000=AK0+270.000"
                                : CsvRows(Calc({"stationing", "--breaks", b(), "--to-station", chainage}).out)[1][1];
        EXPECT_EQ(batch[i].back(), label) << chainage;
        if (i > 1) {
            EXPECT_EQ(std::vector<std::string>(batch[i].begin(), batch[i].end() - 1), plainBatch[i]);
        }
    }
    // A break between two stations of the batch gets a row of its own.
    const auto coarse = CsvRows(Calc({"stations", "--breaks", b(), "--interval", "40"}).out);
    const auto plainCoarse = CsvRows(Calc({"stations", "--interval", "40"}).out);
    ASSERT_EQ(coarse.size(), plainCoarse.size() + 2);
    EXPECT_EQ(coarse[4][0], "100");
    EXPECT_EQ(coarse[4].back(), "K0+100.000=K0+080.000");
    EXPECT_EQ(coarse[5][0], "120");
    EXPECT_EQ(coarse[5].back(), "K0+100.000#2");
}

TEST_F(StationingCli, JdTunnelScanAndPlanShowTheSameStations) {
    // The JD table: stations of the JD and the main points at the end, as stationing gives them.
    test::WriteBytes(folder / "jd.csv",
                     "交点号,X,Y,半径,第一缓和曲线长,第二缓和曲线长\r\nQD,404424.426,597987.49,,,\r\n"
                     "JD1,404624.426,598287.49,260,50.866,55.385\r\nZD,404600,598700,0,0,0\r\n");
    const auto jd = CsvRows(Calc({"jd", (folder / "jd.csv").string(), "--breaks", b()}).out);
    ASSERT_EQ(jd.size(), 2u);
    ASSERT_EQ(jd[0].size(), 26u);
    EXPECT_EQ(jd[0][20], "station");
    EXPECT_EQ(jd[0][25], "hz_station");
    for (const auto& [number, station] : {std::pair{3, 20}, {15, 21}, {16, 22}, {17, 23}, {18, 24}, {19, 25}}) {
        const auto want = CsvRows(Calc({"stationing", "--breaks", b(), "--to-station", jd[1][number]}).out)[1][1];
        EXPECT_EQ(jd[1][station], want) << jd[0][number];
    }
    // --start is a station too.
    const auto shifted =
        CsvRows(Calc({"jd", (folder / "jd.csv").string(), "--breaks", b(), "--start", "K0+090#2"}).out);
    EXPECT_EQ(shifted[1][15], NumberToText(TextToNumber(jd[1][15]) + 110));

    // The scan report: sections at 110, 115 and 120 take the stations of the second pass.
    const test::ScanGenerator gen;
    std::string points = "点名,X,Y,Z\n";
    for (const double c : {110.0, 115.0, 120.0}) {
        for (double s = 0.05; s < 42.35; s += 0.5) {
            const ScanPointInput p = gen.at(c, s, 0.1, "P" + NumberToText(c) + "-" + NumberToText(s));
            points += p.name + "," + NumberToText(p.x) + "," + NumberToText(p.y) + "," + NumberToText(p.z) + "\n";
        }
    }
    test::WriteBytes(folder / "scan.txt", points);
    const CalcOutput scan = Calc({"tunnel-scan", (folder / "scan.txt").string(), "--breaks", b(), "-o",
                                  (folder / "scan.xlsx").string(), "--summary", (folder / "summary.csv").string()});
    ASSERT_LE(scan.status, 1) << scan.err;
    const auto summary = CsvRows(test::ReadBytes(folder / "summary.csv"));
    ASSERT_EQ(summary.size(), 4u);
    EXPECT_EQ(summary[1][0], "K0+090#2");
    EXPECT_EQ(summary[1][1], "110");
    EXPECT_EQ(summary[2][0], "K0+095#2");
    EXPECT_EQ(summary[3][0], "K0+100#2");

    // The plan's main points and measured points.
    test::WriteBytes(folder / "measured.txt", "P1," + CsvRows(Calc({"point", "110"}).out)[1][1] + "," +
                                                  CsvRows(Calc({"point", "110"}).out)[1][2] + "\n");
    const CalcOutput plan = Calc({"plan", "--breaks", b(), "--points", (folder / "measured.txt").string(), "-o",
                                  (folder / "plan.dxf").string()});
    ASSERT_EQ(plan.status, 0) << plan.err;
    const std::string dxf = test::ReadBytes(folder / "plan.dxf");
    for (const char* text : {"ZH K0+081.018#1", "HY K0+111.884", "P1 K0+090.000#2", "K0+080#2", "AK0+300"}) {
        EXPECT_NE(dxf.find(text), std::string::npos) << text;
    }
}

TEST_F(StationingCli, LandXmlCarriesTheBreakTableBothWays) {
    const std::string alignment = std::string(FEROLIN_FIXTURES) + "/example_alignment.txt";
    const auto xml = folder / "line.xml";
    const CalcOutput out = Calc({"to-landxml", "--alignment", alignment, "--breaks", b(), "-o", xml.string()});
    ASSERT_EQ(out.status, 0) << out.err;
    const std::string text = test::ReadBytes(xml);
    EXPECT_NE(text.find("<StaEquation staInternal=\"100\" staBack=\"100\" staAhead=\"80\" desc=\"长链\"/>"),
              std::string::npos);
    EXPECT_NE(text.find("<StaEquation staInternal=\"270\" staBack=\"250\" staAhead=\"270\" desc=\"短链\"/>"),
              std::string::npos);
    const auto back = folder / "back.csv";
    const CalcOutput in =
        Calc({"from-landxml", xml.string(), "-o", (folder / "elements.csv").string(), "--breaks-out", back.string()});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_NE(in.err.find("已按文件中的断链（StaEquation）建立断链表，共2行"), std::string::npos) << in.err;
    // LandXML stations have no prefix: the second break comes back as K0+250 = K0+270, the same places.
    const auto rows = CsvRows(Calc({"stationing", "--breaks", back.string(), "--to-station", "60", "110", "290"}).out);
    EXPECT_EQ(rows[1][1], "K0+060.000");
    EXPECT_EQ(rows[2][1], "K0+090.000#2");
    EXPECT_EQ(rows[3][1], "K0+290.000");
    // A break table off the alignment is refused and nothing is written.
    test::WriteBytes(folder / "far.csv", "断链前桩号,断链后桩号,备注\r\nK2+000,K2+010,\r\n");
    const CalcOutput far = Calc({"to-landxml", "--alignment", alignment, "--breaks", (folder / "far.csv").string(),
                                 "-o", (folder / "far.xml").string()});
    EXPECT_EQ(far.status, 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "far.xml"));
}

TEST_F(StationingCli, WithoutBreaksNothingChangesAndABadTableIsRefused) {
    EXPECT_EQ(Calc({"point", "50"}).out.substr(0, 31), "chainage,x,y,azimuth,azimuth_dm");
    EXPECT_EQ(CsvRows(Calc({"point", "50"}).out)[0].size(), 5u);
    test::WriteBytes(folder / "bad.csv", "断链前桩号,断链后桩号,备注\r\nK0+100,K0+080,\r\nK0+050,K0+060,\r\n");
    const CalcOutput bad = Calc({"point", "--breaks", (folder / "bad.csv").string(), "K0+020"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("断链表第2行：断链前桩号K0+050.000应在上一行的断链后桩号K0+080.000之后"), std::string::npos)
        << bad.err;
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(Calc({"point", "--breaks", (folder / "missing.csv").string(), "K0+020"}).status, 1);
}

}  // namespace
}  // namespace ferolin
