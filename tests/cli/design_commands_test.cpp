/*
 * Runs ferolin-calc's design commands, jd, check and point, on a small intersection-point table
 * and compares their output with the curve table the library computes in the same process from the
 * same rows. The fixture writes that table as GBK into a fresh temporary folder before each test,
 * so every test reads an unchanged copy at jd. The csv helper splits the printed text for
 * field-by-field checks. Other tests write their own malformed tables and check that a refusal
 * exits with 1, names the offending row, prints nothing and leaves an existing output file as it
 * was, while a usage error exits with 2.
 */
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/intersection_points.h"
#include "core/numbers.h"
#include "io/gbk.h"
#include "io/table_file.h"
#include "support/calc_runner.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::Calc;
using test::CalcOutput;

// Rows of simple CSV (no quoted commas), the header first, each line as it stands.
std::vector<std::vector<std::string>> csv(const std::string& text) {
    // Splits on newlines and then on commas with no quote handling, so a CR left by a CR LF line
    // end stays on the last field, and an empty line gives a row with no fields.
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto& row = rows.emplace_back();
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, ',');) row.push_back(f);
        // getline stops without yielding an empty final field, so "a,b," would give only two
        // fields; the empty field is added back here so a row ending in a blank cell keeps its
        // full width, as the 20-field check on each curve row needs.
        if (!line.empty() && line.back() == ',') row.push_back("");
    }
    return rows;
}

// QD and ZD are the start and end points with their curve columns blank or zero; JD2 has a zero
// first spiral and JD3 a zero second spiral, which the curve-table test relies on for its empty HY
// and YH cells.
const char* const kJdFile =
    "交点号,X,Y,半径,第一缓和曲线长,第二缓和曲线长\r\n"
    "QD,404424.426,597987.49,,,\r\n"
    "JD1,404624.426,598287.49,260,50.866,55.385\r\n"
    "JD2,404600.0,598700.0,300,0,90\r\n"
    "JD3,404900.0,599000.0,300,70,0\r\n"
    "ZD,404950.0,599400.0,0,0,0\r\n";

class DesignCommands : public ::testing::Test {
protected:
    // The UTF-8 literal is converted to GBK before writing, so jd reads a GBK-encoded table.
    void SetUp() override { test::WriteBytes(jd, Utf8ToGbk(kJdFile).value()); }
    test::TempFolder folder;
    // Must stay after folder: members are initialised in declaration order, so folder has to exist
    // before this path is built from it.
    std::filesystem::path jd = folder / "交点.csv";
};

TEST_F(DesignCommands, JdWritesTheCurveTable) {
    // --start gives the first point's chainage in K notation; K0+81.018 is the 81.018 passed to
    // ComputeCurveTable below, so both tables start from the same chainage.
    const CalcOutput r = Calc({"jd", jd.string(), "--start", "K0+81.018"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csv(r.out);
    // One header and one row per JD: QD and ZD are ends, not curves, so the three JDs give 4
    // lines.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "jd,x,y,chainage,turn,deflection,deflection_dms,radius,ls1,ls2,t1,t2,length,external,j,zh,hy,qz,yh,hz");
    // The expected values come from the library itself, built in memory from the same rows;
    // comparing through NumberToText means the command must print with the same number formatting,
    // not only the same values.
    const CurveTable t =
        ComputeCurveTable(ReadIntersectionTable(TableWithRows(
                              IntersectionHeaders(), {{"QD", "404424.426", "597987.49"},
                                                      {"JD1", "404624.426", "598287.49", "260", "50.866", "55.385"},
                                                      {"JD2", "404600.0", "598700.0", "300", "0", "90"},
                                                      {"JD3", "404900.0", "599000.0", "300", "70", "0"},
                                                      {"ZD", "404950.0", "599400.0"}})),
                          81.018);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& f = rows[i + 1];
        // Twenty columns, as the header names, even where a cell is empty.
        ASSERT_EQ(f.size(), 20u) << i;
        EXPECT_EQ(f[0], "JD" + std::to_string(i + 1));
        EXPECT_EQ(f[3], NumberToText(t.Rows[i].Chainage));
        EXPECT_EQ(f[10], NumberToText(t.Rows[i].T1));
        EXPECT_EQ(f[15], NumberToText(t.Rows[i].ZH));
        EXPECT_EQ(f[19], NumberToText(t.Rows[i].HZ));
    }
    // The turn column: JD1 turns right and JD2 left.
    EXPECT_EQ(rows[1][4], "右");
    EXPECT_EQ(rows[2][4], "左");
    EXPECT_EQ(rows[2][16], "");  // JD2 has no first spiral: no HY
    EXPECT_EQ(rows[3][18], "");  // JD3 has no second spiral: no YH
    // JD3 does have a first spiral (70), so its HY cell is filled.
    EXPECT_NE(rows[3][16], "");
}

// The generated element table, as a file and as standard output, read back by `point` with either
// method, passes through the main points within 0.01 mm.
TEST_F(DesignCommands, GeneratedTableGivesTheMainPointsToPoint) {
    const auto table = folder / "线元.csv";
    // The element table is produced twice, once into a file and once onto standard output; both
    // copies are then read back by point.
    ASSERT_EQ(Calc({"jd", jd.string(), "--elements", "-o", table.string()}).status, 0);
    const CalcOutput printed = Calc({"jd", jd.string(), "--elements"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const auto printedTable = folder / "printed.csv";
    // Standard output is saved to a file so the printed table goes through the same --alignment
    // path as the written one.
    test::WriteBytes(printedTable, printed.out);

    TextTable points = TableWithRows(IntersectionHeaders(), {});
    LoadTableFile(points, jd);
    // The jd calls above give no --start and the expected chainages are computed from 0 here, so
    // the comparison holds only if the command's default start is also 0.
    const CurveTable t = ComputeCurveTable(ReadIntersectionTable(points), 0);
    std::vector<std::string> chainages;
    std::vector<PlanPoint> expected;
    for (const CurveRow& r : t.Rows) {
        // Five main points per curve, ZH, HY, QZ, YH and HZ, each with its chainage and plan
        // point, so three curves give 15 queries.
        for (const auto& [c, p] :
             {std::pair{r.ZH, r.ZHPoint}, {r.HY, r.HYPoint}, {r.QZ, r.QZPoint}, {r.YH, r.YHPoint}, {r.HZ, r.HZPoint}}) {
            chainages.push_back(NumberToExactText(c));
            expected.push_back(p);
        }
    }
    for (const auto& file : {table, printedTable}) {
        // Both integration methods must reproduce the main points from either copy of the table.
        for (const char* method : {"fast", "spec"}) {
            std::vector<std::string> args = {"point", "--alignment", file.string(), "--method", method};
            // All chainages go in one call; rows are checked by position, so output order must
            // follow argument order.
            args.insert(args.end(), chainages.begin(), chainages.end());
            const CalcOutput r = Calc(args);
            ASSERT_EQ(r.status, 0) << r.err;
            const auto rows = csv(r.out);
            ASSERT_EQ(rows.size(), expected.size() + 1);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_NEAR(TextToNumber(rows[i + 1][1]), expected[i].X, 1e-5) << method << " " << chainages[i];
                EXPECT_NEAR(TextToNumber(rows[i + 1][2]), expected[i].Y, 1e-5) << method << " " << chainages[i];
            }
        }
    }
    // The generated table passes the check.
    EXPECT_EQ(Calc({"check", "--alignment", table.string()}).status, 0);
}

TEST_F(DesignCommands, RefusalsAndUsage) {
    // JD1 and JD2 each turn 90 degrees with radius 100, so each tangent is 100 tan 45° = 100 m;
    // the two tangents need 200 m but the JDs are 199.99 m apart, so JD2's curve overlaps JD1's.
    test::WriteBytes(folder / "overlap.csv",
                     "交点号,X,Y,半径,第一缓和曲线长,第二缓和曲线长\n"
                     "起点,-500,0\nJD1,0,0,100\nJD2,0,199.99,100\n终点,500,199.99\n");
    const CalcOutput overlap = Calc({"jd", (folder / "overlap.csv").string()});
    EXPECT_EQ(overlap.status, 1);
    EXPECT_NE(overlap.err.find("JD2：曲线与JD1的曲线重叠"), std::string::npos) << overlap.err;
    // A refused table prints nothing, not even a header.
    EXPECT_EQ(overlap.out, "");
    // Usage errors exit with 2: no file, -o without --elements, an output path that is the input
    // itself, and a chainage cut short after the plus.
    EXPECT_EQ(Calc({"jd"}).status, 2);
    EXPECT_EQ(Calc({"jd", jd.string(), "-o", (folder / "x.csv").string()}).status, 2);
    EXPECT_EQ(Calc({"jd", jd.string(), "--elements", "-o", jd.string()}).status, 2);
    EXPECT_EQ(Calc({"jd", jd.string(), "--start", "K1+"}).status, 2);
    // A missing file is a failure to read, exit 1, not a usage error.
    EXPECT_EQ(Calc({"jd", (folder / "missing.csv").string()}).status, 1);
    EXPECT_EQ(Calc({"check", "--help"}).status, 0);
}

TEST_F(DesignCommands, JdRefusesWhatTheElementTablesRefuseNamingTheJd) {
    const char* const header = "交点号,X,Y,半径,第一缓和曲线长,第二缓和曲线长\n";
    const struct {
        const char* what;
        std::string rows;
        std::string start;
        const char* says;  // empty: accepted, and its element table passes check
    } cases[] = {
        // 12,000 km of line: the straight to the end point ends past 10,000 km.
        {"too long", "起点,0,0\nJD1,6000000,10,100\n终点,12000000,0\n", "0", "终点：终点桩号"},
        // Its curve already ends past 10,000 km.
        {"started too far", "起点,0,0\nJD1,600,10,100\n终点,1200,0\n", "9999900", "JD1：终点桩号"},
        // A curve of over 100 km at a JD: refused by the curve table itself, named by the JD.
        {"a long arc", "起点,0,0\nJD1,600000,600000,100000\n终点,1200000,0\n", "0", "JD1：圆曲线长"},
        {"within", "起点,0,0\nJD1,6000,6000,1000,1500,0\n终点,12000,0\n", "9900000", ""},
    };
    for (const auto& c : cases) {
        const auto file = folder / "jd.csv";
        test::WriteBytes(file, header + c.rows);
        const auto elements = folder / "elements.csv";
        // The elements file is first filled with "old" so that a refused run which wrote or
        // truncated it would show.
        test::WriteBytes(elements, "old");
        // Each case runs twice, printing the curve table and writing the element table, since both
        // must refuse the same rows with the same message.
        const CalcOutput table = Calc({"jd", file.string(), "--start", c.start});
        const CalcOutput written =
            Calc({"jd", file.string(), "--start", c.start, "--elements", "-o", elements.string()});
        // An empty says marks the accepted case: JD1 lies about 8,485 m from each end, so the line
        // is at most about 17 km long and, started at 9,900,000, ends near 9,917 km, inside 10,000
        // km.
        if (*c.says == '\0') {
            EXPECT_EQ(table.status, 0) << c.what << table.err;
            ASSERT_EQ(written.status, 0) << c.what << written.err;
            const CalcOutput check = Calc({"check", "--alignment", elements.string()});
            // The check may still flag joints with exit 1, but it must not be a usage error nor
            // report anything out of range.
            EXPECT_NE(check.status, 2) << c.what;
            EXPECT_EQ(check.err.find("超出"), std::string::npos) << c.what << check.err;
            continue;
        }
        for (const CalcOutput* o : {&table, &written}) {
            EXPECT_EQ(o->status, 1) << c.what;
            EXPECT_NE(o->err.find(c.says), std::string::npos) << c.what << "\n" << o->err;
        }
        EXPECT_EQ(table.out, "") << c.what;
        EXPECT_EQ(test::ReadBytes(elements), "old") << c.what;
    }
}

TEST_F(DesignCommands, ABlankLineInsideTheJdTableIsNamedNotTakenForItsEnd) {
    test::WriteBytes(folder / "gap.csv",
                     "交点号,X,Y,半径,第一缓和曲线长,第二缓和曲线长\n"
                     "起点,0,0\nJD1,600,600,100\nJD2,1200,0,100\n\nJD3,1800,600,100\n终点,2400,0\n");
    const CalcOutput o = Calc({"jd", (folder / "gap.csv").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("第5行是空行"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("半径"), std::string::npos) << o.err;
}

TEST(FerolinCalcErrors, RunningOutOfMemoryIsSaidInWords) {
    std::istringstream in;
    std::ostringstream out, err;
    // An extra command registered beside the built-in ones, whose handler only throws, run in this
    // process through RunFerolinCalc.
    const std::vector<cli::ExtraCommand> extra = {
        {"hungry", {}, [](const cli::Arguments&, cli::Streams) -> int { throw std::bad_alloc(); }, "", "", {}}};
    EXPECT_EQ(cli::RunFerolinCalc({"hungry"}, {in, out, err}, extra), 1);
    EXPECT_NE(err.str().find("内存不足"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("bad_alloc"), std::string::npos) << err.str();
}

TEST_F(DesignCommands, CheckMarksATypedErrorAndExitsWithOne) {
    // With no --alignment, check uses the example element table: a header and four joint rows, all
    // within tolerance.
    const CalcOutput example = Calc({"check"});
    EXPECT_EQ(example.status, 0) << example.err;
    EXPECT_EQ(csv(example.out).size(), 5u);

    TextTable t = ExampleElementTable();
    // Moving one cell by 1 cm puts that element out of step with both its neighbours, so joint 2-3
    // and the joint after it are marked while the first joint is not.
    t.setCell(3, 3, "404490.856");  // 1 cm off
    const auto file = folder / "typo.csv";
    SaveTableFile(t, file);
    const CalcOutput r = Calc({"check", "--alignment", file.string()});
    // Any marked joint makes the exit 1, while the joint table is still printed in full.
    EXPECT_EQ(r.status, 1);
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2][0], "2-3");
    EXPECT_EQ(rows[2][9], "点位差");
    EXPECT_EQ(rows[3][9], "点位差");
    EXPECT_EQ(rows[1][9], "");
    EXPECT_NE(r.err.find("2个接头超限"), std::string::npos) << r.err;

    // The tolerances are options: 1 mm marks the example's 1.46 mm at the arc's end.
    EXPECT_EQ(Calc({"check", "--gap", "1"}).status, 1);
}

}  // namespace
}  // namespace ferolin
