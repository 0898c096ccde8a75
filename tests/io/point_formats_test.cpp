/*
 * Tests the point-file readers and writers by feeding text in each supported layout and checking
 * what comes out. Single lines go through PointReader via readAs to show what each format yields
 * or why it is refused. Whole files go through ReadPointFile to check format detection and the
 * northing/easting check. Files built by PointFileBytes are read back to show that every writer
 * round-trips to its format's precision, and over-long or unwritable names are checked to be
 * refused.
 */
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/input_error.h"
#include "io/point_file.h"
#include "io/point_formats.h"
#include "io/point_lines.h"
#include "io/point_writers.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

// Collects everything one read produced: the accepted points, each refusal as "line:reason" so
// tests can match the line number, and the reader's counts of skipped records.
struct Read {
    std::vector<InputPoint> points;
    std::vector<std::string> bad;
    SkippedRecords skipped;
};

// The lines read through the block reader, as the command line's streams read them.
Read readAs(const std::string& text, PointLayout layout, int count = 2) {
    // The text is handed over as a stream, so a line is only complete when it ends in a line
    // break; callers append one.
    std::istringstream in(text);
    Read read;
    PointReader reader(
        in, count,
        [&](int line, const std::string& reason) { read.bad.push_back(std::to_string(line) + ":" + reason); }, nullptr,
        layout);
    std::vector<InputPoint> block;
    while (reader.next(block, 100)) read.points.insert(read.points.end(), block.begin(), block.end());
    read.skipped = reader.skipped();
    return read;
}

// The point one input line should give. x is what the reader puts in numbers[0] and y what it puts
// in numbers[1]; an empty h means no height was read, and code defaults to empty.
struct Expected {
    std::string name;
    double x, y;
    std::optional<double> h;
    std::string code = {};
};

// Left-aligns s in a fixed field of width bytes; resize also cuts anything longer. With gbkName,
// which is 4 bytes, 12 spaces follow, so the SDR name field is counted in bytes.
std::string pad(std::string s, std::size_t width = 16) {
    s.resize(width, ' ');
    return s;
}

// Right-aligns s in a 16-byte field, as the SDR33 number fields below are laid out.
std::string right(const std::string& s) { return std::string(16 - s.size(), ' ') + s; }

// One line of each pitfall, per format: what it reads as, or the start of why it is refused.
TEST(PointFormats, LinesReadAsTheirFormatSays) {
    // A case either expects a point, or leaves point empty and gives the opening of the refusal in
    // refusal. eastFirst is set only for the SDR line that has no header to fix its order.
    struct Case {
        PointFormat format;
        std::string line;
        std::optional<Expected> point;
        std::string refusal = {};
        bool eastFirst = false;
    };
    const std::string gbkName = "\xB2\xE2\xB5\xE3";  // 测点 in GBK
    const std::vector<Case> cases = {
        // CASS: the empty code keeps its place, easting first; the 4-column form has no height.
        {PointFormat::Cass, "1,,472023.502,3831702.467,136.490", Expected{"1", 3831702.467, 472023.502, 136.49}},
        {PointFormat::Cass, "2,JD,472023.5,3831702.4", Expected{"2", 3831702.4, 472023.5, std::nullopt, "JD"}},
        {PointFormat::Cass, "3 , , 10 , 20 , 1", Expected{"3", 20, 10, 1}},
        {PointFormat::Cass, "4，，10，20，1", Expected{"4", 20, 10, 1}},
        {PointFormat::Cass, "5\t\t10\t20\t1", Expected{"5", 20, 10, 1}},
        {PointFormat::Cass, gbkName + ",,10,20,1", Expected{"测点", 20, 10, 1}},
        {PointFormat::Cass, "6,,10", std::nullopt, "应为点名,编码,Y,X[,H]，却有3项"},
        {PointFormat::Cass, "7,,,20,1", std::nullopt, "Y为空"},
        // The program's own layout: names stay text, the optional height and code, and no merged fields.
        {PointFormat::Xyz, "14.10,100,200", Expected{"14.10", 100, 200, std::nullopt}},
        {PointFormat::Xyz, "K12+340,100,200,50,桩", Expected{"K12+340", 100, 200, 50, "桩"}},
        {PointFormat::Xyz, "P1,100,200,,C", Expected{"P1", 100, 200, std::nullopt, "C"}},
        {PointFormat::Xyz, "1,,472023.502,3831702.467,", std::nullopt, "X为空"},
        {PointFormat::Pnezd, "P,10,20,30,D", Expected{"P", 10, 20, 30, "D"}},
        {PointFormat::Penzd, "P,20,10,30", Expected{"P", 10, 20, 30}},
        // GSI-8 and GSI-16: units by the sixth character, signs, zeros padding the id; 81 east, 82 north.
        {PointFormat::Gsi, "110001+0000A110 81..00+00012345 82..00-00054321 83..00+00001000 ",
         Expected{"A110", -54.321, 12.345, 1.0}},
        {PointFormat::Gsi, "*110002+00000000000014.10 81..06+0000004720235021 82..08-0000383170246712 ",
         Expected{"14.10", -3831702.46712, 472023.5021, std::nullopt}},
        {PointFormat::Gsi, "110003+00000003 81..01+00001000 82..07+00010000 ",
         Expected{"3", 0.3048, 0.3048, std::nullopt}},
        {PointFormat::Gsi, "110004+00000004 81..02+00001000 82..00+00010000 ", std::nullopt, "字81"},
        {PointFormat::Gsi, "110005+00000005 81..0", std::nullopt, "“81..0”不是GSI字"},
        // SDR33: 16-character fields that may touch; the header's order; a GBK name of 16 bytes' room.
        {PointFormat::Sdr, "08KI" + pad("PT1") + "-1234567.8901234" + "1234567.89012345" + right("12.5") + "KERB",
         Expected{"PT1", -1234567.8901234, 1234567.89012345, 12.5, "KERB"}},
        {PointFormat::Sdr,
         "08TP" + pad("PT 2") + right("100") + right("200"),
         Expected{"PT 2", 200, 100, std::nullopt},
         {},
         true},
        {PointFormat::Sdr, "08KI" + pad(gbkName) + right("1") + right("2") + right("3"), Expected{"测点", 1, 2, 3}},
        {PointFormat::Sdr, "08KI" + pad("P") + right("1"), std::nullopt, "08记录太短"},
        {PointFormat::Sdr, "08KI" + pad("P") + right("1x") + right("2"), std::nullopt, "N“1x”不是有效的数字"},
        // Bytes that are no text in a number field are refused without being repeated in the message.
        {PointFormat::Sdr, "08KI" + pad("P") + right("-1\xEB\x06v2") + right("2"), std::nullopt,
         "坐标或高程含有无效的字节"},
    };
    for (const Case& c : cases) {
        PointLayout layout;
        layout.format = c.format;
        layout.eastFirst = c.eastFirst;
        // Each case is read alone with its own layout, and the line break makes it a complete
        // line.
        const Read read = readAs(c.line + "\n", layout);
        if (!c.point) {
            // A refused line must give exactly one report and no point. Only the start of the
            // message is matched, so the reader may add more detail after it.
            ASSERT_EQ(read.bad.size(), 1u) << c.line;
            EXPECT_NE(read.bad[0].find(c.refusal), std::string::npos) << read.bad[0];
            EXPECT_TRUE(read.points.empty()) << c.line;
            continue;
        }
        // If the point is missing, the first refusal is printed to show why.
        ASSERT_EQ(read.points.size(), 1u) << c.line << (read.bad.empty() ? "" : read.bad[0]);
        const InputPoint& p = read.points[0];
        EXPECT_EQ(p.name, c.point->name) << c.line;
        EXPECT_DOUBLE_EQ(p.numbers[0], c.point->x) << c.line;
        EXPECT_DOUBLE_EQ(p.numbers[1], c.point->y) << c.line;
        EXPECT_EQ(p.hasHeight, c.point->h.has_value()) << c.line;
        if (c.point->h) {
            EXPECT_DOUBLE_EQ(p.height, *c.point->h) << c.line;
        }
        EXPECT_EQ(p.code, c.point->code) << c.line;
    }
}

// The first line of a GSI file is a point, never a header; blocks without a position are counted apart, and
// so are SDR33's station and other records.
TEST(PointFormats, InstrumentRecordsWithoutAPointAreCountedNotReported) {
    // The records end in CR alone. Block 2 has only word 21 and block 3 has station words 84 and
    // 85, so neither has an 81/82 position.
    const Read gsi = readAs(
        "110001+00000001 81..00+00001000 82..00+00002000 \r"
        "110002+00000002 21.324+00000000 \r"
        "410003+00000003 84..00+00001000 85..00+00002000 \r"
        "110004+00000004 81..00+00003000 82..00+00004000 \r",
        {PointFormat::Gsi});
    ASSERT_EQ(gsi.points.size(), 2u);
    EXPECT_EQ(gsi.points[0].name, "1");
    EXPECT_EQ(gsi.points[0].line, 1);
    EXPECT_EQ(gsi.points[1].line, 4);
    EXPECT_TRUE(gsi.bad.empty());
    EXPECT_EQ(gsi.skipped.noCoordinates, 1);
    EXPECT_EQ(gsi.skipped.stations, 1);
    // The note counts both skipped blocks together and says how many of them were station blocks.
    EXPECT_EQ(SkippedNote(PointFormat::Gsi, gsi.skipped),
              "GSI：跳过2个没有字81、82（东、北坐标）的块，其中1个为测站块（字84–86）");

    const Read sdr = readAs(
        "00NMSDR33 V04-04.02    01-Jan-00 00:00 111111\n"
        "02TP" +
            pad("ST1") + right("1") + right("2") + right("3") +
            "\n"
            "09F1" +
            pad("ST1") + pad("P1") +
            "\n"
            "08TP" +
            pad("P1") + right("10") + right("20") + right("30") +
            "\n"
            "00NMSDR33 V04-04.02    01-Jan-00 00:00 111121\n",
        {PointFormat::Sdr});
    ASSERT_EQ(sdr.points.size(), 1u);
    EXPECT_EQ(sdr.skipped.stations, 1);
    EXPECT_EQ(sdr.skipped.others, 1);
    ASSERT_EQ(sdr.bad.size(), 1u);  // a later header that orders the coordinates otherwise
    EXPECT_NE(sdr.bad[0].find("5:SDR33文件头的坐标顺序"), std::string::npos) << sdr.bad[0];
}

// Auto: the extension first, then the content; a CASS file's count line and a CR-only file; the SDR33 header's
// order and unit.
TEST(PointFormats, AutoChoosesByExtensionThenContent) {
    test::TempFolder folder;
    struct Case {
        std::string file;
        std::string bytes;
        PointFormat format;
        std::string said;
        Expected first;
    };
    // Each case is written under the given name; the two a.txt cases overwrite the same file in
    // turn. said is matched as a substring of the reason the detector gives.
    const std::vector<Case> cases = {
        {"a.dat", "2\r\n1,,10,20,30\r\n2,,11,21,31\r\n", PointFormat::Cass, "按扩展名.dat", {"1", 20, 10, 30}},
        {"a.txt", "1,,10,20,30\r2,,11,21,31\r", PointFormat::Cass, "按内容", {"1", 20, 10, 30}},
        {"a.csv", "\xEF\xBB\xBFname,x,y,h,code\n1,10,20,30,\n", PointFormat::Xyz, "按内容", {"1", 10, 20, 30}},
        {"a.txt",
         "*110001+0000000000000001 81..06+0000000000100000 82..06+0000000000200000 \n",
         PointFormat::Gsi,
         "GSI字",
         {"1", 20, 10, std::nullopt}},
        {"a.gsi",
         "110001+00000001 81..00+00010000 82..00+00020000 \n",
         PointFormat::Gsi,
         "按扩展名.gsi",
         {"1", 20, 10, std::nullopt}},
        {"a.sdr",
         "00NMSDR33 V04-04.02    01-Jan-00 00:00 121121\r\n08KI" + pad("P") + right("10") + right("20"),
         PointFormat::Sdr,
         "文件头：E-N-Z、英尺",
         {"P", 20 * 0.3048, 10 * 0.3048, std::nullopt}},
    };
    for (const Case& c : cases) {
        test::WriteBytes(folder / c.file, c.bytes);
        std::vector<InputPoint> points;
        std::vector<std::string> bad;
        PointFileOptions options;
        // Several cases have no height, so a missing height must not be refused.
        options.heightRequired = false;
        const PointFileRead read = ReadPointFile(
            folder / c.file, options, [&](const std::string& m) { bad.push_back(m); },
            [&](InputPoint& p) { points.push_back(p); });
        EXPECT_EQ(read.chosen.layout.format, c.format) << c.bytes;
        EXPECT_NE(read.chosen.said.find(c.said), std::string::npos) << read.chosen.said;
        EXPECT_TRUE(bad.empty()) << (bad.empty() ? "" : bad[0]);
        ASSERT_FALSE(points.empty()) << c.bytes;
        EXPECT_EQ(points[0].name, c.first.name);
        EXPECT_DOUBLE_EQ(points[0].numbers[0], c.first.x) << c.bytes;
        EXPECT_DOUBLE_EQ(points[0].numbers[1], c.first.y) << c.bytes;
        EXPECT_EQ(points[0].hasHeight, c.first.h.has_value()) << c.bytes;
    }
}

// Every writer's file read back gives the same points to the unit of its format.
TEST(PointFormats, EveryWriterReadsBackToItsUnit) {
    test::TempFolder folder;
    // The values are chosen to test rounding: 0.00004 rounds to 0 at both three and four decimals,
    // the second point has no height to carry through, and "14.10" must come back as text and not
    // as a number.
    const std::vector<OutputPoint> points = {
        {"K0+120", 3831702.46712, 472023.50219, 136.49004, ""},
        {"K0+120L5", -12.34567, 0.00004, std::nullopt, "JD"},
        {"14.10", 404491.7291, 598087.5039, -2.5, "C1"},
    };
    struct Target {
        PointTarget target;
        std::string file;
        // CASS keeps millimetres, GSI-16 and SDR33 keep a tenth of that, and CSV is expected to
        // give the value back exactly.
        int decimals;  // the unit of the format; -1 exact
    };
    for (const Target& t : {Target{PointTarget::Cass, "out.dat", 3}, Target{PointTarget::Gsi16, "out.gsi", 4},
                            Target{PointTarget::Sdr, "out.sdr", 4}, Target{PointTarget::Csv, "out.csv", -1}}) {
        test::WriteBytes(folder / t.file, PointFileBytes(t.target, points));
        std::vector<InputPoint> back;
        std::vector<std::string> bad;
        PointFileOptions options;
        options.heightRequired = false;
        (void)ReadPointFile(
            folder / t.file, options, [&](const std::string& m) { bad.push_back(m); },
            [&](InputPoint& p) { back.push_back(p); });
        EXPECT_TRUE(bad.empty()) << t.file << ": " << (bad.empty() ? "" : bad[0]);
        ASSERT_EQ(back.size(), points.size()) << t.file;
        const auto unit = [&](double v) {
            // Rounds to the format's decimals, for example 3831702.46712 becomes 3831702.467 for
            // CASS and -12.34567 becomes -12.3457 for GSI-16. The 1e-9 tolerance then only absorbs
            // floating-point error.
            return t.decimals < 0 ? v : std::round(v * std::pow(10, t.decimals)) / std::pow(10, t.decimals);
        };
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(back[i].name, points[i].name) << t.file;
            EXPECT_EQ(back[i].code, points[i].code) << t.file;
            EXPECT_NEAR(back[i].numbers[0], unit(points[i].x), 1e-9) << t.file << " " << points[i].name;
            EXPECT_NEAR(back[i].numbers[1], unit(points[i].y), 1e-9) << t.file << " " << points[i].name;
            ASSERT_EQ(back[i].hasHeight, points[i].h.has_value()) << t.file;
            if (points[i].h) {
                EXPECT_NEAR(back[i].height, unit(*points[i].h), 1e-9) << t.file;
            }
        }
    }
}

// A name that cannot fit a format's field is refused by name, and nothing is written.
TEST(PointFormats, NamesThatCannotFitAreRefusedByName) {
    // Returns the refusal message, or an empty string when PointFileBytes accepts the name.
    const auto refusal = [](PointTarget target, const std::string& name) {
        try {
            (void)PointFileBytes(target, {{name, 1, 2, 3, ""}});
        } catch (const InputError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(refusal(PointTarget::Gsi16, "K10+120.125L12.5"), "");  // exactly 16
    EXPECT_NE(refusal(PointTarget::Gsi16, "K10+120.125L12.55").find("“K10+120.125L12.55”超过GSI-16的16个字符"),
              std::string::npos);
    EXPECT_NE(refusal(PointTarget::Sdr, "K10+120.125L12.55").find("超过SDR33的16个字符"), std::string::npos);
    EXPECT_NE(refusal(PointTarget::Gsi16, "测点").find("ASCII"), std::string::npos);
    // The GSI reader takes zeros before an id as padding, as the "0000A110" case above shows, so a
    // name starting with 0 is refused for GSI-16.
    EXPECT_NE(refusal(PointTarget::Gsi16, "007").find("以0开头"), std::string::npos);
    EXPECT_NE(refusal(PointTarget::Cass, "a,b").find("分隔符"), std::string::npos);
    EXPECT_EQ(refusal(PointTarget::Sdr, "测点测点测点测点"), "");  // 16 bytes in GBK
}

// The northing/easting check: a file whose X and Y fit the alignment only once swapped is refused, naming the
// swap; the same points in their order pass, and so does a file of points merely far away.
TEST(PointFormats, SwappedNorthingAndEastingAreRefusedNeverSwapped) {
    // Two elements covering chainage 0–330 m. AlignmentBox derives the box that swapBox checks
    // read points against.
    ElementList line(2);
    line[0].StartChainage = 0, line[0].EndChainage = 200, line[0].StartX = 404424.426, line[0].StartY = 597987.49;
    line[1].StartChainage = 200, line[1].EndChainage = 330, line[1].StartX = 404517.593, line[1].StartY = 598224.835;
    const CoordinateBox box = AlignmentBox(line);
    test::TempFolder folder;
    // format left empty means automatic detection. The check throws out of ReadPointFile and does
    // not report through the ignored callback, so the count is only returned when the file is
    // accepted.
    const auto readWith = [&](const std::string& bytes, std::optional<PointFormat> format) {
        test::WriteBytes(folder / "p.txt", bytes);
        PointFileOptions options;
        options.format = format;
        options.heightRequired = false;
        options.swapBox = box;
        std::size_t points = 0;
        (void)ReadPointFile(
            folder / "p.txt", options, [](const std::string&) {}, [&](InputPoint&) { ++points; });
        return points;
    };
    const std::string eastFirst = "1,598087.503,404491.729\n2,598090.1,404480.2\n";
    try {
        (void)readWith(eastFirst, PointFormat::Xyz);
        ADD_FAILURE() << "a swapped file was read";
    } catch (const InputError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("北、东顺序可能反了"), std::string::npos) << message;
        EXPECT_NE(message.find("penzd"), std::string::npos) << message;
        EXPECT_NE(message.find("不会自动对调"), std::string::npos) << message;
    }
    // The same bytes read as east first fit the box, so both points are accepted.
    EXPECT_EQ(readWith(eastFirst, PointFormat::Penzd), 2u);
    EXPECT_EQ(readWith("1,404491.729,598087.503\n", std::nullopt), 1u);
    // This point fits the box in neither order, so there is no swap to name and it is read as
    // given.
    EXPECT_EQ(readWith("1,3831702.467,472023.502\n", PointFormat::Xyz), 1u);  // far away, in either order
}

}  // namespace
}  // namespace ferolin
