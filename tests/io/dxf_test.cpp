/*
 * Checks the DXF reader and writer. Drawings must round-trip through bytes, and ezdxf serves as a
 * second reader and writer wherever it is installed. Texts must be decoded by version, code page
 * and byte-order mark, and numbers must be read the same under any locale. Broken and hostile
 * input is also covered: cut and damaged files, self-referencing blocks, arrays past the reader's
 * work budget, transforms that overflow, and the size and memory limits. Every failure must be a
 * FileError that names the file. Minimal, WithBlocks and InsertOf build raw files as pairs of
 * group-code and value lines.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dxf_reader.h"
#include "io/dxf_text.h"
#include "io/dxf_writer.h"
#include "io/file_error.h"
#include "io/gbk.h"
#include "support/ezdxf.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::TempFolder;

// from_chars reads the same under every locale and must consume the whole word, so "1.5x" fails;
// on failure 0 is returned after the failed expectation, so the test goes on.
double Number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << "not a number: " << text;
    return value;
}

// A LINE row has exactly six words. For a TEXT row the rest after the sixth word becomes a seventh
// word with its leading space dropped, so "TEXT 桩号 500123.456 3012345.678 5 30 K0+100 起点" keeps
// "K0+100 起点" whole.
std::vector<std::vector<std::string>> Words(const std::string& output) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> words;
        std::istringstream w(line);
        std::string word;
        // The text of a TEXT line is the rest of the line after six words.
        while (words.size() < 6 && w >> word) words.push_back(word);
        std::string rest;
        if (std::getline(w, rest) && !rest.empty()) words.push_back(rest.substr(1));
        lines.push_back(words);
    }
    return lines;
}

// Coordinates of survey size, a value as small as 1e-7, a z of 12.25 and a colour set both by
// layer and directly test that every digit and field survives.
DxfDrawing SurveyDrawing() {
    DxfDrawing d;
    d.layers = {{"0", 7}, {"中线", 1}, {"桩号", 3}};
    d.lines = {{{500123.456, 3012345.678, 0}, {500223.456, 3012445.678, 0}, "中线", kColourByLayer},
               {{0.1, 0.2, 0}, {1e-7, -2.5e6, 12.25}, "0", 5}};
    d.texts = {{"K0+100 起点",
                {500123.456, 3012345.678, 0},
                5,
                30,
                TextHorizontal::Left,
                TextVertical::Baseline,
                "桩号",
                kColourByLayer},
               {"交点JD1", {1, 2, 0}, 2.5, 0, TextHorizontal::Centre, TextVertical::Middle, "0", 2}};
    return d;
}

// The positions are compared with EXPECT_EQ, so the digits written and then printed by ezdxf must
// give back the exact doubles. Five rows are expected: version and code page, two lines and two
// texts.
TEST(DxfWriter, AnIndependentReaderFindsTheLinesAndTextsWhereTheyWereDrawn) {
    if (!test::EzdxfAvailable()) GTEST_SKIP() << (test::NoteEzdxfMissing(), "ezdxf missing");
    TempFolder folder;
    const auto file = folder / "测量.dxf";
    const DxfDrawing drawing = SurveyDrawing();
    WriteDxf(file, drawing);
    const auto output = test::RunEzdxf(test::kEzdxfDumpLinesAndTexts, file);
    ASSERT_TRUE(output.has_value());
    const auto lines = Words(*output);
    ASSERT_EQ(lines.size(), 5u) << *output;
    EXPECT_EQ(lines[0], (std::vector<std::string>{"AC1015", "ANSI_936"}));
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& l = lines[1 + i];
        const DxfLine& expected = drawing.lines[i];
        ASSERT_EQ(l.size(), 6u) << *output;
        EXPECT_EQ(l[0], "LINE");
        EXPECT_EQ(l[1], expected.layer);
        EXPECT_EQ(Number(l[2]), expected.start.x);
        EXPECT_EQ(Number(l[3]), expected.start.y);
        EXPECT_EQ(Number(l[4]), expected.end.x);
        EXPECT_EQ(Number(l[5]), expected.end.y);
    }
    const auto& t = lines[3];
    ASSERT_EQ(t.size(), 7u) << *output;
    EXPECT_EQ(t[0], "TEXT");
    EXPECT_EQ(t[1], "桩号");
    EXPECT_EQ(Number(t[2]), 500123.456);
    EXPECT_EQ(Number(t[3]), 3012345.678);
    EXPECT_EQ(Number(t[4]), 5);
    EXPECT_NEAR(Number(t[5]), 30, 1e-9);
    EXPECT_EQ(t[6], "K0+100 起点");
    EXPECT_EQ(lines[4].back(), "交点JD1");
}

// ₿ has no GBK form, so it is written as \U+20BF. The two percent signs become six in the file and
// read back as two, and the Chinese must appear as GBK bytes, never as UTF-8.
TEST(DxfWriter, WritesGbkWithTheCodePageAndEscapesWhatGbkCannotHold) {
    DxfDrawing d;
    d.texts = {{"桩号 ₿ 50%%", {0, 0, 0}}};
    const std::string bytes = DxfFileBytes(d);
    EXPECT_NE(bytes.find("$ACADVER\n1\nAC1015\n"), std::string::npos);
    EXPECT_NE(bytes.find("$DWGCODEPAGE\n3\nANSI_936\n"), std::string::npos);
    EXPECT_NE(bytes.find(*Utf8ToGbk("桩号") + " \\U+20BF 50%%%%%%"), std::string::npos);
    EXPECT_EQ(bytes.find("桩号"), std::string::npos) << "texts are GBK, not UTF-8";
    EXPECT_EQ(ReadDxfBytes(bytes, "x.dxf").drawing.texts.at(0).text, "桩号 ₿ 50%%");
}

// A round trip through bytes alone, with no ezdxf. Points, a full circle and an arc, a two-line
// text with braces and a backslash, percent codes and a text over a thousand characters must all
// come back equal, with nothing skipped.
TEST(DxfWriter, ADrawingWrittenAndReadAgainIsTheSameDrawing) {
    DxfDrawing d = SurveyDrawing();
    d.points = {{{10, 20, 0}, "桩号", 4}};
    d.circles = {{{5, 5, 0}, 2.5, false, 0, 360, "0", kColourByLayer}, {{-5, 5, 0}, 1.25, true, 30, 300, "中线", 6}};
    d.texts.push_back({"两行\n文字 {a\\b}",
                       {3, 4, 0},
                       1.5,
                       90,
                       TextHorizontal::Right,
                       TextVertical::Top,
                       "0",
                       kColourByLayer,
                       "",
                       true});
    d.texts.push_back(
        {"角度 45%%d 100%", {3, 4, 0}, 1.5, 12.5, TextHorizontal::Right, TextVertical::Bottom, "0", kColourByLayer});
    d.texts.push_back({std::string(700, 'x') + "中文" + std::string(300, 'y'),
                       {0, 0, 0},
                       1,
                       0,
                       TextHorizontal::Left,
                       TextVertical::Top,
                       "0",
                       kColourByLayer});
    const DxfReadResult back = ReadDxfBytes(DxfFileBytes(d), "x.dxf");
    EXPECT_EQ(back.skipped, 0u);
    EXPECT_EQ(back.drawing, d);
}

// Every entity of model space with its kind, geometry, layer, colour and linetype, one per line; both
// kinds of polyline print as POLYLINE, since a plain polyline may be saved as either.
const char* kEzdxfDumpEntities =
    "doc = ezdxf.readfile(f)\n"
    "def r(v): return '%.9g' % v\n"
    "def xy(p): return r(p[0]) + ',' + r(p[1])\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    if t == 'LWPOLYLINE':\n"
    "        g = ['POLYLINE', str(e.closed), r(e.dxf.const_width)] + [xy(p) + ',' + r(p[4]) for p in "
    "e.get_points('xyseb')]\n"
    "    elif t == 'POLYLINE':\n"
    "        g = ['POLYLINE', str(e.is_closed), r(e.dxf.default_start_width)] + [xy(v.dxf.location) + ',' + "
    "r(v.dxf.bulge) for v in e.vertices]\n"
    "    elif t == 'LINE':\n"
    "        g = [t, xy(e.dxf.start), xy(e.dxf.end)]\n"
    "    elif t == 'CIRCLE':\n"
    "        g = [t, xy(e.dxf.center), r(e.dxf.radius)]\n"
    "    elif t == 'ARC':\n"
    "        g = [t, xy(e.dxf.center), r(e.dxf.radius), r(e.dxf.start_angle), r(e.dxf.end_angle)]\n"
    "    elif t == 'POINT':\n"
    "        g = [t, xy(e.dxf.location)]\n"
    "    elif t == 'TEXT':\n"
    "        g = [t, xy(e.dxf.insert), r(e.dxf.height), r(e.dxf.rotation), e.dxf.text]\n"
    "    elif t == 'MTEXT':\n"
    "        g = [t, xy(e.dxf.insert), r(e.dxf.char_height), e.plain_text()]\n"
    "    else:\n"
    "        g = [t]\n"
    "    print(' '.join(g + [e.dxf.layer, str(e.dxf.color), e.dxf.linetype.upper()]))\n";

// Sorted, so that the order in which entities are written does not count between the original and
// the saved file.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// ezdxf writes an R2010 file with eight kinds of entity, including a wide, bulged, closed
// LWPOLYLINE and an old-style POLYLINE. After it is read and saved, the dump of the saved file
// must match the original entity for entity in kind, geometry, layer, colour and linetype.
TEST(DxfWriter, ADrawingOpenedAndSavedKeepsItsEntitiesAndTheirKinds) {
    if (!test::EzdxfAvailable()) GTEST_SKIP() << (test::NoteEzdxfMissing(), "ezdxf missing");
    TempFolder folder;
    const auto original = folder / "原图.dxf";
    const auto saved = folder / "另存.dxf";
    const std::string script =
        "doc = ezdxf.new('R2010', setup=True)\n"
        "doc.layers.add('道路', color=1)\n"
        "msp = doc.modelspace()\n"
        "msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0, 0, 0, 0), (10, 10, 0, 0, -1), (0, 10, 0, 0, 0)], "
        "format='xyseb',\n"
        "    close=True, dxfattribs={'layer': '道路', 'color': 3, 'linetype': 'DASHED', 'const_width': 0.5})\n"
        "msp.add_polyline2d([(0, 0), (5, 5), (10, 0)], dxfattribs={'layer': '道路', 'color': 4})\n"
        "msp.add_arc((1, 2), 3, 10, 200, dxfattribs={'color': 5})\n"
        "msp.add_circle((4, 5), 6, dxfattribs={'linetype': 'DASHED'})\n"
        "msp.add_point((7, 8), dxfattribs={'layer': '道路'})\n"
        "msp.add_text('桩号K0+100', dxfattribs={'insert': (1, 1), 'height': 2.5, 'rotation': 30, 'layer': '道路'})\n"
        "msp.add_mtext('单行', dxfattribs={'insert': (3, 3), 'char_height': 2, 'color': 2})\n"
        "msp.add_line((0, 0), (1, 1), dxfattribs={'linetype': 'DASHED', 'color': 1})\n"
        "doc.saveas(f)\n";
    // An empty string means the script ran and printed nothing.
    ASSERT_EQ(test::RunEzdxf(script, original), std::optional<std::string>(""));
    const DxfReadResult read = ReadDxf(original);
    EXPECT_EQ(read.skipped, 0u);
    WriteDxf(saved, read.drawing);
    const auto before = test::RunEzdxf(kEzdxfDumpEntities, original);
    const auto after = test::RunEzdxf(kEzdxfDumpEntities, saved);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(SortedLines(*before).size(), 8u) << *before;
    EXPECT_EQ(SortedLines(*after), SortedLines(*before)) << *after;
}

// Each script writes f with ezdxf in one DXF version.
struct EzdxfCase {
    const char* version;
    // ezdxf writes the version's own name into the header, which the test looks for to be sure of
    // the version.
    const char* acadver;  // what the file says it is; from AC1021 on its texts are UTF-8
};

class DxfFromEzdxf : public ::testing::TestWithParam<EzdxfCase> {};

// R12 (AC1009) has no LWPOLYLINE, MTEXT or ELLIPSE, so the script writes a 2D polyline, a TEXT and
// a SOLID for it instead. Exactly one entity is skipped in every version.
TEST_P(DxfFromEzdxf, OpensWithItsEntities) {
    if (!test::EzdxfAvailable()) GTEST_SKIP() << (test::NoteEzdxfMissing(), "ezdxf missing");
    TempFolder folder;
    const auto file = folder / "ezdxf.dxf";
    const std::string script =
        std::string("doc = ezdxf.new('") + GetParam().version + "')\n" +
        "doc.header['$DWGCODEPAGE'] = 'ANSI_936'\n"
        "doc.layers.add('道路', color=1)\n"
        "msp = doc.modelspace()\n"
        "msp.add_line((0, 0), (100.125, 50.5), dxfattribs={'layer': '道路'})\n"
        "msp.add_text('交点 JD1', dxfattribs={'insert': (10, 20), 'height': 3, 'rotation': 45})\n"
        "msp.add_circle((5, 5), 2)\n"
        "msp.add_arc((0, 0), 10, 0, 90)\n"
        "msp.add_point((7, 8))\n"
        "if doc.dxfversion > 'AC1009':\n"
        "    msp.add_lwpolyline([(0, 0), (10, 0, 1), (10, 10)], format='xyb')\n"
        "    msp.add_mtext('第一行\\\\P{\\\\fSimSun|b0;第二行}', dxfattribs={'insert': (1, 1), 'char_height': 2})\n"
        "else:\n"
        "    msp.add_polyline2d([(0, 0), (10, 0, 0, 0, 1), (10, 10)], format='xyseb')\n"
        "    msp.add_text('第一行', dxfattribs={'insert': (1, 1)})\n"
        "b = doc.blocks.new('标记', base_point=(1, 1))\n"
        "b.add_line((1, 1), (2, 1))\n"
        "b.add_text('块', dxfattribs={'insert': (1, 2), 'height': 1})\n"
        "msp.add_blockref('标记', (100, 100), dxfattribs={'rotation': 90, 'xscale': 2, 'yscale': 2})\n"
        "msp.add_ellipse((0, 0), major_axis=(5, 0), ratio=0.5) if doc.dxfversion > 'AC1009' else msp.add_solid([(0, "
        "0), (1, 0), (0, 1)])\n"
        "doc.saveas(f)\n";
    const auto written = test::RunEzdxf(script, file);
    ASSERT_TRUE(written.has_value());
    ASSERT_EQ(*written, "");
    // ezdxf writes group code 1 padded to three characters, hence the two spaces.
    EXPECT_NE(test::ReadBytes(file).find(std::string("$ACADVER\n  1\n") + GetParam().acadver + "\n"),
              std::string::npos);

    const DxfReadResult r = ReadDxf(file);
    const DxfDrawing& d = r.drawing;
    EXPECT_EQ(r.skipped, 1u) << "the ellipse (or solid)";
    EXPECT_EQ(d.layerColour("道路"), 1);
    ASSERT_EQ(d.lines.size(), 2u);  // the line, the block's line
    EXPECT_EQ(d.lines[0].layer, "道路");
    EXPECT_EQ(d.lines[0].end.x, 100.125);
    EXPECT_EQ(d.lines[0].end.y, 50.5);
    // The block line (1,1)-(2,1) about base (1,1), doubled and turned 90 degrees, at (100,100).
    EXPECT_NEAR(d.lines[1].start.x, 100, 1e-9);
    EXPECT_NEAR(d.lines[1].end.x, 100, 1e-9);
    EXPECT_NEAR(d.lines[1].end.y, 102, 1e-9);
    ASSERT_EQ(d.polylines.size(), 1u);  // a polyline stays one, its bulge with it
    EXPECT_EQ(d.polylines[0].vertices, (std::vector<DxfVertex>{{0, 0, 0}, {10, 0, 1}, {10, 10, 0}}));
    EXPECT_FALSE(d.polylines[0].closed);
    ASSERT_EQ(d.circles.size(), 2u);  // circle, arc
    EXPECT_FALSE(d.circles[0].isArc);
    EXPECT_TRUE(d.circles[1].isArc);
    EXPECT_EQ(d.circles[1].endDegrees, 90);
    // The bulge sits on the vertex (10, 0), so the first side stays a line and the side from (10,
    // 0) to (10, 10) is the arc, centred on the chord's middle.
    const PolylinePieces pieces = PiecesOf(d.polylines[0]);
    ASSERT_EQ(pieces.arcs.size(), 1u);
    EXPECT_NEAR(pieces.arcs[0].radius, 5, 1e-9);  // bulge 1 over a chord of 10: a half circle
    EXPECT_NEAR(pieces.arcs[0].centre.x, 10, 1e-9);
    EXPECT_NEAR(pieces.arcs[0].centre.y, 5, 1e-9);
    ASSERT_EQ(pieces.lines.size(), 1u);
    EXPECT_EQ(pieces.lines[0].end.x, 10);
    ASSERT_EQ(d.points.size(), 1u);
    ASSERT_EQ(d.texts.size(), 3u);
    EXPECT_EQ(d.texts[0].text, "交点 JD1");
    EXPECT_EQ(d.texts[0].height, 3);
    EXPECT_NEAR(d.texts[0].rotationDegrees, 45, 1e-9);
    // In R12 the second text is the plain TEXT; elsewhere the MTEXT paragraph break becomes a
    // newline and its font group is dropped.
    EXPECT_EQ(d.texts[1].text, std::string(GetParam().version) == "R12" ? "第一行" : "第一行\n第二行");
    EXPECT_EQ(d.texts[2].text, "块");
    // The block text is placed by the same transform as the block line: its height of 1 is doubled
    // and its rotation taken from the reference.
    EXPECT_NEAR(d.texts[2].height, 2, 1e-9);
    EXPECT_NEAR(d.texts[2].rotationDegrees, 90, 1e-9);
}

// Each version's name becomes the name of its test.
INSTANTIATE_TEST_SUITE_P(Versions, DxfFromEzdxf,
                         ::testing::Values(EzdxfCase{"R12", "AC1009"}, EzdxfCase{"R2000", "AC1015"},
                                           EzdxfCase{"R2007", "AC1021"}, EzdxfCase{"R2018", "AC1032"}),
                         [](const auto& info) { return std::string(info.param.version); });

// A file with only a HEADER and an ENTITIES section, so the reader must accept files with no
// tables or blocks.
std::string Minimal(const std::string& entities, const std::string& header = "") {
    return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

// GBK is used for AC1015 files with or without the code page, and UTF-8 from AC1021 on whatever
// the code page says. AC1009 with ANSI_1252 reads \U+ escapes, %%d and single-byte Latin text. A
// byte that is not GBK becomes U+FFFD instead of failing the read.
TEST(DxfReader, ReadsTheTextEncodingsOfEveryVersion) {
    const std::string gbk = *Utf8ToGbk("中线");
    struct Case {
        std::string header;
        std::string text;  // bytes of the TEXT value
        std::string expected;
    } cases[] = {
        {"9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_936\n", gbk, "中线"},
        {"9\n$ACADVER\n1\nAC1015\n", gbk, "中线"},                                    // no code page: GBK
        {"9\n$ACADVER\n1\nAC1032\n9\n$DWGCODEPAGE\n3\nANSI_1252\n", "中线", "中线"},  // UTF-8 from AC1021 on
        {"9\n$ACADVER\n1\nAC1021\n9\n$DWGCODEPAGE\n3\nANSI_936\n", "直线", "直线"},   // the first UTF-8 version
        {"9\n$ACADVER\n1\nAC1009\n9\n$DWGCODEPAGE\n3\nANSI_1252\n", "\\U+4E2D\\U+7EBF 45%%d", "中线 45°"},
        {"9\n$ACADVER\n1\nAC1009\n9\n$DWGCODEPAGE\n3\nANSI_1252\n",
         "Stra\xDF"
         "e",
         "Straße"},
        {"9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_936\n", "bad \xFF end", "bad \uFFFD end"},
    };
    for (const Case& c : cases) {
        const DxfReadResult r =
            ReadDxfBytes(Minimal("0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n2.5\n1\n" + c.text + "\n", c.header), "a.dxf");
        ASSERT_EQ(r.drawing.texts.size(), 1u) << c.expected;
        EXPECT_EQ(r.drawing.texts[0].text, c.expected);
    }
}

TEST(DxfReader, MultiLineTextBecomesPlainText) {
    EXPECT_EQ(dxf::MTextToPlain("{\\fSimSun|b0|i0;标题}\\P\\H2.5x;第二\\~行 \\S1^2; \\{x\\}\\\\"),
              "标题\n第二 行 1/2 {x}\\");
    EXPECT_EQ(dxf::DecodeTextControlCodes("%%c100 %%p0.5 %%%%%% %%u下划线%%u %%"), "\u2300100 \u00B10.5 %% 下划线 %%");
}

TEST(DxfReader, ReadsNumbersTheSameUnderEveryLocale) {
    const std::string before = std::locale().name();
    const DxfReadResult r = ReadDxfBytes(Minimal("0\nLINE\n8\n0\n10\n1.5\n20\n-2.25\n11\n1e3\n21\n0.125\n"), "a.dxf");
    ASSERT_EQ(r.drawing.lines.size(), 1u);
    EXPECT_EQ(r.drawing.lines[0].start.x, 1.5);
    EXPECT_EQ(r.drawing.lines[0].start.y, -2.25);
    EXPECT_EQ(r.drawing.lines[0].end.x, 1000);
    EXPECT_EQ(std::locale().name(), before) << "the program's locale is given back";
}

// A decimal comma that no locale name tells: only a reader that ignores the global locale reads 1.5.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(DxfReader, LeavesTheProcessLocalesAsTheyWere) {
    const std::locale cppBefore;
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    // A program's C locale is the user's while its C++ global locale is often still "C" (as under Qt):
    // setting the C++ one, even back to what it was, would reset the C one.
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // The C locale is set after the C++ one, so cNow is the state the reader must leave behind.
    const std::string c = std::setlocale(LC_ALL, "C.UTF-8") != nullptr ? "C.UTF-8" : cBefore;
    const std::string cNow = std::setlocale(LC_ALL, nullptr);
    const DxfReadResult r = ReadDxfBytes(Minimal("0\nLINE\n8\n0\n10\n1.5\n20\n0\n11\n1e3\n21\n0.125\n"), "a.dxf");
    const std::string cAfter = std::setlocale(LC_ALL, nullptr);
    const std::string cppAfter = std::locale().name();
    const char cppDecimal = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    // The locales are given back before any assertion, because a failing ASSERT returns early and
    // would leave them changed for later tests.
    std::locale::global(cppBefore);
    std::setlocale(LC_ALL, cBefore.c_str());
    EXPECT_EQ(cAfter, cNow);
    EXPECT_EQ(cppAfter, "*");
    EXPECT_EQ(cppDecimal, ',');
    ASSERT_EQ(r.drawing.lines.size(), 1u);
    EXPECT_EQ(r.drawing.lines[0].start.x, 1.5);
    EXPECT_EQ(r.drawing.lines[0].end.y, 0.125);
}

TEST(DxfReader, BrokenFilesGiveAClearMessageNamingTheFile) {
    const std::string good = DxfFileBytes(SurveyDrawing());
    const struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "文件是空的"},
        {"truncated in the middle", good.substr(0, good.size() / 2), "文件不完整"},
        {"truncated after a code", good.substr(0, good.find("LINE\n") + 5) + "10\n", "第"},
        {"binary garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\xff\xfe",
                     12) +
             "junk",
         "不是DXF文件"},
        {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "二进制DXF"},
        {"a group code that is not a number", "0\nSECTION\n2\nENTITIES\nxx\nLINE\n", "第5行应是组码"},
        {"text", "这不是图形\n", "不是DXF文件"},
    };
    for (const Case& c : cases) {
        try {
            (void)ReadDxfBytes(c.bytes, "路线.dxf");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FileError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("“路线.dxf”"), std::string::npos) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
}

// Eight entities are skipped: a coordinate of 1e308, one that is no number, a NaN, a paper-space
// line, the HATCH, the SPLINE, the INSERT of a missing block and the circle with radius -1. The
// polyline with a wrong count keeps its two vertices, with no bulge from the 42 that comes before
// any vertex.
TEST(DxfReader, SkipsAndCountsWhatItCannotShow) {
    const std::string entities =
        "0\nLINE\n8\n0\n10\n1e308\n20\n0\n11\n1\n21\n1\n"  // beyond any survey drawing
        "0\nLINE\n8\n0\n10\n1\n20\nabc\n11\n1\n21\n1\n"    // a coordinate that is no number
        "0\nLINE\n8\n0\n10\nnan\n20\n0\n11\n1\n21\n1\n"
        "0\nLINE\n8\n0\n67\n1\n10\n0\n20\n0\n11\n1\n21\n1\n"  // paper space
        "0\nHATCH\n8\n0\n"
        "0\nSPLINE\n8\n0\n72\n2000000000\n"
        "0\nLWPOLYLINE\n8\n0\n90\n2000000000\n42\n5\n10\n0\n20\n0\n10\n3\n20\n4\n"  // a wrong vertex count
        "0\nINSERT\n2\nNOBLOCK\n10\n0\n20\n0\n"
        "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n-1\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
    const DxfReadResult r = ReadDxfBytes(Minimal(entities), "a.dxf");
    EXPECT_EQ(r.skipped, 8u);
    ASSERT_EQ(r.drawing.lines.size(), 1u);
    EXPECT_EQ(r.drawing.lines[0].end.x, 1);
    ASSERT_EQ(r.drawing.polylines.size(), 1u);
    EXPECT_EQ(r.drawing.polylines[0].vertices, (std::vector<DxfVertex>{{0, 0, 0}, {3, 4, 0}}));
}

// Cuts every seventh byte and damages every fifth; only FileError may come out, and any other
// exception, crash or hang fails the test.
TEST(DxfReader, NoCutOrDamagedFileCrashesOrHangs) {
    DxfDrawing d = SurveyDrawing();
    d.circles = {{{-5, 5, 0}, 1.25, true, 30, 300, "中线", 6}};
    std::string bytes = DxfFileBytes(d);
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        try {
            (void)ReadDxfBytes(bytes.substr(0, n), "a.dxf");
        } catch (const FileError&) {}
    }
    // Bytes changed at every place: a number becomes a letter, a line end a blank, a byte 0xFF.
    for (std::size_t i = 0; i < bytes.size(); i += 5) {
        for (char c : {'x', ' ', '\xff', '\n'}) {
            std::string damaged = bytes;
            damaged[i] = c;
            try {
                (void)ReadDxfBytes(damaged, "a.dxf");
            } catch (const FileError&) {}
        }
    }
}

// Block A inserts itself: that inner reference is counted once and skipped, and the block's line
// is drawn once, on the layer of the model-space reference.
TEST(DxfReader, ASelfReferencingBlockEndsAndIsCounted) {
    const std::string bytes =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
        "0\nINSERT\n2\nA\n10\n1\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n路\n62\n3\n2\nA\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    const DxfReadResult r = ReadDxfBytes(bytes, "a.dxf");
    EXPECT_EQ(r.drawing.lines.size(), 1u);
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_EQ(r.drawing.lines.at(0).layer, "路") << "layer 0 in a block takes the reference's layer";
}

// A file with the given blocks (each "name" followed by its entities) and model-space entities.
std::string WithBlocks(const std::vector<std::pair<std::string, std::string>>& blocks, const std::string& entities) {
    std::string bytes = "0\nSECTION\n2\nBLOCKS\n";
    for (const auto& [name, content] : blocks) {
        bytes += "0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n" + content + "0\nENDBLK\n";
    }
    return bytes + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// Extra group codes go after the position: 70 and 71 for the column and row counts, 44 and 45 for
// spacing, and 41 and 42 for scales.
std::string InsertOf(const std::string& block, const std::string& more = "") {
    return "0\nINSERT\n8\n0\n2\n" + block + "\n10\n0\n20\n0\n" + more;
}

// The lines drawn stay at most 1,000,000 in every case. Worked: 10000 x 10000 is 1e8 cells, so at
// least 9e7 must be counted and not walked; 2147483647 squared is about 4.6e18, which still fits a
// 64-bit size_t.
TEST(DxfReader, ArraysAndFannedOutBlocksStopAtTheWorkBudgetAndCountTheRest) {
    // Ten references to the next block on every level, fifteen levels: 10^15 references.
    std::vector<std::pair<std::string, std::string>> levels;
    // Level 14 holds only its line; every other level holds a line and ten references to the next
    // level.
    for (int level = 0; level < 15; ++level) {
        std::string content = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
        for (int i = 0; i < 10 && level < 14; ++i) content += InsertOf("L" + std::to_string(level + 1));
        levels.push_back({"L" + std::to_string(level), content});
    }
    const struct Case {
        const char* what;
        std::string bytes;
        std::size_t leastSkipped;
    } cases[] = {
        {"an empty block in a 10,000 x 10,000 array", WithBlocks({{"E", ""}}, InsertOf("E", "70\n10000\n71\n10000\n")),
         90'000'000},
        {"an empty block in the largest array",
         WithBlocks({{"E", ""}}, InsertOf("E", "70\n2147483647\n71\n2147483647\n")), 4'000'000'000'000'000'000},
        {"a line in the largest array",
         WithBlocks({{"B", "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"}},
                    InsertOf("B", "70\n2147483647\n71\n2147483647\n44\n1\n45\n1\n")),
         4'000'000'000'000'000'000},
        {"ten references on each of fifteen levels", WithBlocks(levels, InsertOf("L0")), 10},
    };
    for (const Case& c : cases) {
        const DxfReadResult r = ReadDxfBytes(c.bytes, "a.dxf");
        EXPECT_GE(r.skipped, c.leastSkipped) << c.what;
        EXPECT_LE(r.drawing.lines.size(), 1'000'000u) << c.what;
    }
}

bool Finite(const CadPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A scale of 1e300, or two nested scales of 1e200 (1e400 together), overflows every shape in the
// block, so all four are skipped. Skipped or kept, no field may be infinite or NaN, and a save
// must never write inf or nan.
TEST(DxfReader, ScalesAndAnglesThatOverflowSkipTheEntityInsteadOfLettingInfinityIn) {
    const std::string line = "0\nLINE\n8\n0\n10\n1\n20\n1\n11\n2\n21\n1\n";
    const std::string shapes = line + "0\nCIRCLE\n8\n0\n10\n1\n20\n1\n40\n1\n" +
                               "0\nTEXT\n8\n0\n10\n1\n20\n1\n40\n1\n1\nT\n" + "0\nPOINT\n8\n0\n10\n1\n20\n1\n";
    const struct Case {
        const char* what;
        std::string bytes;
        std::size_t skipped;
    } cases[] = {
        {"a reference scaled by 1e300", WithBlocks({{"B", shapes}}, InsertOf("B", "41\n1e300\n42\n1e300\n")), 4},
        {"a reference scaled by -1e300 in y only", WithBlocks({{"B", shapes}}, InsertOf("B", "42\n-1e300\n")), 4},
        {"references nested, each scaled by 1e200",
         WithBlocks({{"A", shapes}, {"B", InsertOf("A", "41\n1e200\n42\n1e200\n")}},
                    InsertOf("B", "41\n1e200\n42\n1e200\n")),
         4},
        {"a text turned by 1e300 radians", Minimal("0\nTEXT\n8\n0\n10\n1\n20\n1\n40\n1\n50\n1e300\n1\nT\n"), 1},
        {"a text in a block turned by 1e300",
         WithBlocks({{"B", "0\nTEXT\n8\n0\n10\n1\n20\n1\n40\n1\n50\n1e300\n1\nT\n"}}, InsertOf("B")), 1},
        {"a polyline bulge of almost nothing",
         Minimal("0\nLWPOLYLINE\n8\n0\n90\n2\n10\n0\n20\n0\n42\n1e-300\n10\n1\n20\n0\n"), 0},
    };
    for (const Case& c : cases) {
        const DxfReadResult r = ReadDxfBytes(c.bytes, "a.dxf");
        EXPECT_EQ(r.skipped, c.skipped) << c.what;
        const DxfDrawing& d = r.drawing;
        for (const DxfLine& e : d.lines) EXPECT_TRUE(Finite(e.start) && Finite(e.end)) << c.what;
        for (const DxfPoint& e : d.points) EXPECT_TRUE(Finite(e.position)) << c.what;
        for (const DxfCircle& e : d.circles) {
            EXPECT_TRUE(Finite(e.centre) && std::isfinite(e.radius) && std::isfinite(e.startDegrees)) << c.what;
        }
        for (const DxfText& e : d.texts) {
            EXPECT_TRUE(Finite(e.position) && std::isfinite(e.height) && std::isfinite(e.rotationDegrees)) << c.what;
        }
        const std::string saved = DxfFileBytes(d);
        EXPECT_EQ(saved.find("inf"), std::string::npos) << c.what;
        EXPECT_EQ(saved.find("nan"), std::string::npos) << c.what;
    }
}

// A line ending at infinity makes the save fail with the file named, and the file's old content
// "old" stays.
TEST(DxfWriter, ANonFiniteNumberFailsTheSaveAndKeepsTheOldFile) {
    TempFolder folder;
    const auto file = folder / "旧.dxf";
    test::WriteBytes(file, "old");
    DxfDrawing d;
    d.lines = {{{0, 0, 0}, {std::numeric_limits<double>::infinity(), 0, 0}}};
    try {
        WriteDxf(file, d);
        ADD_FAILURE() << "written";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("旧.dxf"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadBytes(file), "old");
}

// The byte-order mark outweighs an AC1015 header that would otherwise mean GBK, so the UTF-8 layer
// name and text both decode.
TEST(DxfReader, AByteOrderMarkIsAcceptedAndMeansUtf8) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& header :
         {std::string(), std::string("9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_936\n")}) {
        const DxfReadResult r =
            ReadDxfBytes(bom + Minimal("0\nTEXT\n8\n中线\n10\n1\n20\n2\n40\n2.5\n1\n交点\n", header), "a.dxf");
        ASSERT_EQ(r.drawing.texts.size(), 1u);
        EXPECT_EQ(r.drawing.texts[0].text, "交点");
        EXPECT_EQ(r.drawing.texts[0].layer, "中线");
    }
}

TEST(DxfReader, AFileBeyondTheSizeLimitIsRefusedByName) {
    TempFolder folder;
    const auto file = folder / "大图.dxf";
    test::WriteBytes(file, Minimal(""));
    // One byte over 512 MiB; the size alone must refuse the file, and the message names the file
    // and the limit.
    std::filesystem::resize_file(file, (std::size_t{512} << 20) + 1);  // sparse: no disk is used
    try {
        (void)ReadDxf(file);
        FAIL() << "read";
    } catch (const FileError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("“" + file.string() + "”"), std::string::npos) << message;
        EXPECT_NE(message.find("512 MB"), std::string::npos) << message;
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(DxfReaderDeathTest, RunningOutOfMemorySaysSo) {
    // Half a million lines placed from one block need far more than the 32 MB left to the child.
    const std::string bytes = WithBlocks({{"B", "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"}},
                                         InsertOf("B", "70\n1000\n71\n1000\n44\n1\n45\n1\n"));
    // The child limits its address space to its present size, the first field of /proc/self/statm
    // in pages, plus 32 MB. The 1000 x 1000 array then runs out of memory, and only a FileError
    // with the out-of-memory message matches; "read" or "bad_alloc" fails the match. Sanitizer
    // builds are left out, since their shadow memory needs far more address space than such a
    // limit allows.
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            std::ifstream status("/proc/self/statm");
            std::size_t pages = 0;
            status >> pages;
            limit.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + (32u << 20);
            setrlimit(RLIMIT_AS, &limit);
            try {
                (void)ReadDxfBytes(bytes, "满.dxf");
                std::fprintf(stderr, "read\n");
            } catch (const FileError& e) {
                std::fprintf(stderr, "%s\n", e.what());
            } catch (const std::bad_alloc&) {
                std::fprintf(stderr, "bad_alloc\n");
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "“满.dxf”：内存不足");
}
#endif

// A missing file gives a FileError that names the file and says it does not exist.
TEST(DxfReader, AFileThatCannotBeOpenedIsNamed) {
    TempFolder folder;
    try {
        (void)ReadDxf(folder / "没有.dxf");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("没有.dxf"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("不存在"), std::string::npos);
    }
}

}  // namespace
}  // namespace ferolin
