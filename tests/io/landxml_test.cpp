/*
 * Checks LandXML import and export against alignments built independently of the program:
 * DesignAlignment writes a file whose element ends come from closed forms and a Simpson
 * integration, and the tests compare the reader's element table, break table and notes with them.
 * Other tests assemble small files with Wrap and LineAlignment to cover units, several alignments,
 * station equations, vertical profiles, refusals that must name the file and element, gaps passed
 * only with acceptGaps, size limits and encodings. Writer tests read the written text back either
 * through the reader or through WrittenElements, a plain scan of the text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <charconv>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "io/file_error.h"
#include "io/gbk.h"
#include "io/landxml_reader.h"
#include "io/landxml_writer.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::TempFolder;
using test::WriteBytes;

constexpr double kPi = std::numbers::pi;

// A pose along a centre line: northing, easting, azimuth (radians clockwise from north).
struct Pose {
    double n = 0;
    double e = 0;
    // Azimuth in radians here; the rot test stores degrees in it and says so where it does.
    double az = 0;
};

// Independent of the program's integration: Simpson's rule over a curvature running linearly from k0 to
// k1 (1/m, clockwise positive) along `length` metres.
Pose Clothoid(Pose p, double k0, double k1, double length) {
    // Simpson's rule needs an even number of intervals; 20000 over 80 m gives a step h of 4 mm.
    const int steps = 20000;  // even
    const double h = length / steps;
    double n = 0;
    double e = 0;
    for (int i = 0; i <= steps; ++i) {
        const double s = i * h;
        // The heading at s is the integral of k(s) = k0 + (k1 - k0) s / length, that is az + k0 s
        // + (k1 - k0) s² / (2 length).
        const double az = p.az + k0 * s + (k1 - k0) * s * s / (2 * length);
        // Simpson weights run 1, 4, 2, 4, …, 2, 4, 1: the ends take 1, odd indices 4, even inner
        // ones 2.
        const double w = (i == 0 || i == steps) ? 1 : (i % 2 == 1 ? 4 : 2);
        n += w * std::cos(az);
        e += w * std::sin(az);
    }
    // The weighted sums times h/3 give the northing and easting travelled; the end heading is the
    // formula above at s = length, e.g. curvature 0 to 1/300 over 80 m turns 80/600 ≈ 0.1333 rad.
    return {p.n + n * h / 3, p.e + e * h / 3, p.az + k0 * length + (k1 - k0) * length / 2};
}

// Numbers as files write them, whatever the locale (the tests run under a decimal-comma one).
std::string Num(double x) {
    char text[64];
    // General format with 12 significant digits, e.g. 50π is written 157.079632679; to_chars
    // writes no terminator, so the string ends at result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 12);
    return std::string(text, result.ptr);
}

// Writes "northing easting" with ten fixed decimals; the first number is held to 40 characters so
// the space and the second number fit in the 96-byte buffer.
std::string NE(double n, double e) {
    char text[96];
    // A northing such as 3456789 needs 18 characters at ten decimals, well within 40.
    char* end = std::to_chars(text, text + 40, n, std::chars_format::fixed, 10).ptr;
    *end++ = ' ';
    end = std::to_chars(end, text + sizeof text, e, std::chars_format::fixed, 10).ptr;
    return std::string(text, end);
}

// How directions are written in the generated file.
enum class Directions { Radians, Grads, Omitted };

struct Built {
    // The whole LandXML text, ready for ImportLandXmlFrom.
    std::string xml;
    std::vector<Pose> ends;  // the End written for each element
};

// A design-program style alignment: line, entering spiral, arc, leaving spiral, an incomplete spiral
// turning the other way, a line; Ends from closed forms (line, arc) and Clothoid (spirals).
Built DesignAlignment(Directions directions, const std::string& rootAttributes, const std::string& prefix = "") {
    // Renders one direction attribute, or nothing when directions are omitted so the reader must
    // take them from the points; grads are 400 to the circle, so radians × 200/π, e.g. 30° = π/6
    // rad becomes 33.3333333333 grads.
    const auto dir = [&](const char* name, double az) -> std::string {
        if (directions == Directions::Omitted) return "";
        const double value = directions == Directions::Radians ? az : az * 200 / kPi;
        return std::string(" ") + name + "=\"" + Num(value) + "\"";
    };
    // Puts the namespace prefix before each element name, so one builder serves both the
    // default-namespace and the prefixed layouts.
    const auto tag = [&](const std::string& name) { return prefix + name; };
    Built b;
    std::string geometry;
    // Start pose heading 30° east of north, held in radians as Pose requires.
    Pose p{3456789.123, 501234.567, 30 * kPi / 180};
    // Line 120 m.
    {
        // A line keeps its heading; its end lies 120 m along it.
        const Pose end{p.n + 120 * std::cos(p.az), p.e + 120 * std::sin(p.az), p.az};
        geometry += "<" + tag("Line") + " name=\"L1\" length=\"120\"" + dir("dir", p.az) + "><" + tag("Start") + ">" +
                    NE(p.n, p.e) + "</" + tag("Start") + "><" + tag("End") + ">" + NE(end.n, end.e) + "</" +
                    tag("End") + "></" + tag("Line") + ">\n";
        // ends records what was written as End, and p carries on from it so the next element
        // starts exactly where this one was written to end.
        b.ends.push_back(end);
        p = end;
    }
    // Entering spiral INF -> 300 cw, 80 m, with its PI.
    {
        // Curvature rises from 0 to 1/300 over 80 m, clockwise positive, so the heading grows by
        // 80/600 rad.
        const Pose end = Clothoid(p, 0, 1.0 / 300, 80);
        const double piDistance = 80.0 / 3;  // a point on the start tangent serves as PI for the direction
        geometry += "<" + tag("Spiral") +
                    " name=\"S1\" length=\"80\" radiusStart=\"INF\" radiusEnd=\"300\" rot=\"cw\" "
                    "spiType=\"clothoid\"" +
                    dir("dirStart", p.az) + "><" + tag("Start") + ">" + NE(p.n, p.e) + "</" + tag("Start") + "><" +
                    tag("PI") + ">" + NE(p.n + piDistance * std::cos(p.az), p.e + piDistance * std::sin(p.az)) + "</" +
                    tag("PI") + "><" + tag("End") + ">" + NE(end.n, end.e) + "</" + tag("End") + "></" + tag("Spiral") +
                    ">\n";
        b.ends.push_back(end);
        p = end;
    }
    // Arc R 300 cw, 150 m: centre to the right, end by rotating the radius.
    {
        const double r = 300;
        // A clockwise arc turns right, so its centre lies 300 m from the start at azimuth az +
        // 90°.
        const double cn = p.n + r * std::cos(p.az + kPi / 2);
        const double ce = p.e + r * std::sin(p.az + kPi / 2);
        // The sweep is length over radius, 150/300 = 0.5 rad; the end lies from the centre at the
        // end heading minus 90°, mirroring the start's offset.
        const double sweep = 150 / r;
        const double endAz = p.az + sweep;
        const Pose end{cn + r * std::cos(endAz - kPi / 2), ce + r * std::sin(endAz - kPi / 2), endAz};
        geometry += "<" + tag("Curve") + " name=\"C1\" radius=\"300\" length=\"150\" rot=\"cw\"" +
                    dir("dirStart", p.az) + "><" + tag("Start") + ">" + NE(p.n, p.e) + "</" + tag("Start") + "><" +
                    tag("Center") + ">" + NE(cn, ce) + "</" + tag("Center") + "><" + tag("End") + ">" +
                    NE(end.n, end.e) + "</" + tag("End") + "></" + tag("Curve") + ">\n";
        b.ends.push_back(end);
        p = end;
    }
    // Leaving spiral 300 -> INF cw, 80 m, without a PI (direction from the file or the previous element).
    {
        // Curvature falls from 1/300 back to 0 over 80 m, turning another 80/600 rad; the whole
        // curve turns 0.1333 + 0.5 + 0.1333 rad.
        const Pose end = Clothoid(p, 1.0 / 300, 0, 80);
        geometry += "<" + tag("Spiral") +
                    " name=\"S2\" length=\"80\" radiusStart=\"300\" radiusEnd=\"INF\" rot=\"cw\" "
                    "spiType=\"clothoid\"" +
                    dir("dirStart", p.az) + "><" + tag("Start") + ">" + NE(p.n, p.e) + "</" + tag("Start") + "><" +
                    tag("End") + ">" + NE(end.n, end.e) + "</" + tag("End") + "></" + tag("Spiral") + ">\n";
        b.ends.push_back(end);
        p = end;
    }
    // Incomplete spiral 800 -> 200 ccw, 60 m.
    {
        // Counter-clockwise curvature is negative here, running −1/800 to −1/200, so the radius
        // goes 800 to 200 without passing through infinity and the heading decreases.
        const Pose end = Clothoid(p, -1.0 / 800, -1.0 / 200, 60);
        geometry += "<" + tag("Spiral") +
                    " name=\"S3\" length=\"60\" radiusStart=\"800\" radiusEnd=\"200\" rot=\"ccw\" "
                    "spiType=\"clothoid\"" +
                    dir("dirStart", p.az) + "><" + tag("Start") + ">" + NE(p.n, p.e) + "</" + tag("Start") + "><" +
                    tag("End") + ">" + NE(end.n, end.e) + "</" + tag("End") + "></" + tag("Spiral") + ">\n";
        b.ends.push_back(end);
        p = end;
    }
    // Only the grads layout declares grads; the omitted layout declares radians too, though it
    // then writes no direction.
    const std::string unit = directions == Directions::Grads ? "grads" : "radians";
    // staStart 1000 sets the first element's chainage; the lengths add to 120 + 80 + 150 + 80 + 60
    // = 490, so the last element ends at 1490.
    b.xml = "<?xml version=\"1.0\"?>\n<" + tag("LandXML") + rootAttributes + " version=\"1.2\"><" + tag("Units") +
            "><" + tag("Metric") +
            " linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\" "
            "angularUnit=\"" +
            unit + "\" directionUnit=\"" + unit + "\"/></" + tag("Units") + "><" + tag("Alignments") + "><" +
            tag("Alignment") + " name=\"AL-1\" staStart=\"1000\"><" + tag("CoordGeom") + ">\n" + geometry + "</" +
            tag("CoordGeom") + "></" + tag("Alignment") + "></" + tag("Alignments") + "></" + tag("LandXML") + ">\n";
    return b;
}

// True when any note contains part as a substring, so tests match a fragment of a longer message.
bool HasNote(const LandXmlImport& imported, const std::string& part) {
    for (const auto& note : imported.notes) {
        if (note.find(part) != std::string::npos) return true;
    }
    return false;
}

// One way to lay out the same alignment: a label for SCOPED_TRACE, how directions are written, the
// root's namespace attributes and the element prefix.
struct Layout {
    const char* what;
    Directions directions;
    std::string root;
    std::string prefix;
};

TEST(LandXmlReader, ElementEndsMeetTheFilesEndsInEveryLayout) {
    // Two schema versions, another default namespace with no directions at all, and a prefixed
    // namespace; each must give the same table.
    const std::vector<Layout> layouts = {
        {"LandXML 1.2, radians", Directions::Radians, " xmlns=\"http://www.landxml.org/schema/LandXML-1.2\"", ""},
        {"LandXML 1.1, grads", Directions::Grads, " xmlns=\"http://www.landxml.org/schema/LandXML-1.1\"", ""},
        {"Inframodel default namespace, directions from geometry", Directions::Omitted,
         " xmlns=\"http://buildingsmart.fi/inframodel/404\"", ""},
        {"prefixed elements", Directions::Radians, " xmlns:lx=\"http://www.landxml.org/schema/LandXML-1.2\"", "lx:"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        const Built built = DesignAlignment(layout.directions, layout.root, layout.prefix);
        // An empty name takes the file's only alignment.
        const LandXmlImport imported = ImportLandXmlFrom(built.xml, "", "a.xml");
        EXPECT_EQ(imported.name, "AL-1");
        // Five elements: the line, three spirals and the arc, none dropped or merged.
        ASSERT_EQ(CountElements(imported.elements), 5);
        const ElementList elements = ReadElements(imported.elements);
        EXPECT_DOUBLE_EQ(elements.front().StartChainage, 1000);
        EXPECT_NEAR(elements.back().EndChainage, 1490, 1e-9);
        // The clockwise entering spiral reads as 右 and the counter-clockwise incomplete spiral as
        // 左.
        EXPECT_EQ(elements[1].TurnSide, "右");
        EXPECT_EQ(elements[4].TurnSide, "左");
        // An infinite radius is held as 0 in the table.
        EXPECT_EQ(elements[1].StartRadius, 0);  // INF
        EXPECT_EQ(elements[3].EndRadius, 0);
        EXPECT_EQ(elements[4].StartRadius, 800);
        EXPECT_EQ(elements[4].EndRadius, 200);
        // Each element's end, computed by the program from the table alone, must meet the End
        // written by the independent construction to 0.1 mm and its heading to 1e-6 degrees;
        // PointOnElement gives degrees, so the built radians are converted.
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const StationPoint end = PointOnElement(elements[i], elements[i].EndChainage);
            EXPECT_NEAR(end.X, built.ends[i].n, 1e-4) << "element " << i + 1;
            EXPECT_NEAR(end.Y, built.ends[i].e, 1e-4) << "element " << i + 1;
            // remainder by 360 compares headings modulo a full turn, so 359.9999999 and 0 agree.
            EXPECT_NEAR(std::remainder(end.Azimuth - built.ends[i].az * 180 / kPi, 360), 0, 1e-6);
        }
        // A note of the largest difference is expected in every layout, while no note about how
        // directions are measured may appear.
        bool gapNoted = false;
        for (const auto& note : imported.notes) gapNoted = gapNoted || note.find("最大差") != std::string::npos;
        EXPECT_TRUE(gapNoted);
        EXPECT_FALSE(HasNote(imported, "方向的量法")) << "the file's directions agree with its points";
    }
}

// A UTF-8 declaration and a LandXML 1.2 root in the default namespace, left open for Wrap to
// close.
const char* const kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" "
    "version=\"1.2\">";

// Completes a file from the text of a Units element and of the alignments; units may be any text,
// so an unknown unit can be tried.
std::string Wrap(const std::string& units, const std::string& alignments) {
    return kHeader + units + "<Alignments>" + alignments + "</Alignments></LandXML>";
}

// Metres, with angles and directions in decimal degrees, so dir values in these tests are plain
// degrees.
const char* const kMetricDegrees =
    "<Units><Metric linearUnit=\"meter\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/></Units>";

// Two straights from station 0, 100 m north and then 50 m east (points are "northing easting"),
// 150 m in all; extra goes after CoordGeom, where a Profile or StaEquation sits.
std::string LineAlignment(const std::string& name, const std::string& extra = "") {
    return "<Alignment name=\"" + name +
           "\" staStart=\"0\"><CoordGeom><Line length=\"100\"><Start>0 0</Start>"
           "<End>100 0</End></Line><Line length=\"50\"><Start>100 0</Start><End>100 50</End></Line></CoordGeom>" +
           extra + "</Alignment>";
}

TEST(LandXmlReader, FeetBecomeMetresWithANote) {
    const std::string xml =
        Wrap("<Units><Imperial linearUnit=\"USSurveyFoot\" directionUnit=\"decimal degrees\"/></Units>",
             "<Alignment name=\"A\" staStart=\"1000\"><CoordGeom><Line dir=\"90\"><Start>1000 2000</Start>"
             "<End>1000 2393.7</End></Line></CoordGeom></Alignment>");
    const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "f.xml");
    const Element line = ReadElement(imported.elements, 1);
    // The US survey foot is exactly 1200/3937 m; chainage, length and coordinates all scale by it,
    // while the direction in degrees stays 90.
    const double foot = 1200.0 / 3937.0;
    EXPECT_NEAR(line.StartChainage, 1000 * foot, 1e-9);
    EXPECT_NEAR(line.EndChainage - line.StartChainage, 393.7 * foot, 1e-9);
    EXPECT_NEAR(line.StartX, 1000 * foot, 1e-9);
    EXPECT_NEAR(line.StartY, 2000 * foot, 1e-9);
    EXPECT_DOUBLE_EQ(line.StartAzimuth, 90);
    EXPECT_TRUE(HasNote(imported, "USSurveyFoot"));
}

TEST(LandXmlReader, SeveralAlignmentsAreListedAndChosenByName) {
    const std::string xml =
        Wrap(kMetricDegrees, LineAlignment("主线") + LineAlignment("匝道A") +
                                 "<Alignment name=\"B\" length=\"30\"><CoordGeom><Line><Start>0 0"
                                 "</Start><End>0 30</End></Line></CoordGeom><Profile><ProfAlign>"
                                 "<PVI>0 10</PVI><PVI>30 11</PVI></ProfAlign></Profile></Alignment>");
    // Listing reports each alignment's name, length, element count and whether it has a Profile
    // without importing it; B has no staStart, a length attribute of 30 and a Profile.
    const auto list = ListLandXmlAlignmentsIn(xml, "m.xml");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "主线");
    // 150 is the sum of the two lines that LineAlignment writes.
    EXPECT_DOUBLE_EQ(list[0].length, 150);
    EXPECT_EQ(list[0].elementCount, 2);
    EXPECT_FALSE(list[0].hasProfile);
    EXPECT_EQ(list[2].name, "B");
    EXPECT_DOUBLE_EQ(list[2].length, 30);
    EXPECT_TRUE(list[2].hasProfile);

    const LandXmlImport ramp = ImportLandXmlFrom(xml, "匝道A", "m.xml");
    EXPECT_EQ(ramp.name, "匝道A");
    EXPECT_EQ(CountElements(ramp.elements), 2);
    // The second line of the ramp runs east, azimuth 90.
    EXPECT_DOUBLE_EQ(ReadElement(ramp.elements, 2).StartAzimuth, 90);

    // With several alignments and no name the import refuses, and the message lists the names in
    // quotation marks so one can be chosen.
    try {
        (void)ImportLandXmlFrom(xml, "", "m.xml");
        FAIL() << "no name with several alignments";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("“匝道A”"), std::string::npos) << e.what();
    }
    // A name no alignment has is refused as well.
    EXPECT_THROW((void)ImportLandXmlFrom(xml, "C", "m.xml"), FileError);
}

TEST(LandXmlReader, StationJumpsGiveContinuousChainageAndStaEquationsFillTheBreakTable) {
    // Three 100 m lines whose staStart say 500, 650 and 640, and one equation 550 → 600; chainage
    // runs on continuously from 500, so element 2 starts at 600 and element 3 at 700, while the
    // staStart of 650 is only noted.
    const std::string xml =
        Wrap(kMetricDegrees,
             "<Alignment name=\"A\" staStart=\"500\"><CoordGeom>"
             "<Line staStart=\"500\"><Start>0 0</Start><End>100 0</End></Line>"
             "<Line staStart=\"650\"><Start>100 0</Start><End>200 0</End></Line>"
             "<Line staStart=\"640\"><Start>200 0</Start><End>300 0</End></Line></CoordGeom>"
             "<StaEquation staInternal=\"550\" staBack=\"550\" staAhead=\"600\" desc=\"断链\"/></Alignment>");
    const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "s.xml");
    const ElementList e = ReadElements(imported.elements);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_DOUBLE_EQ(e[1].StartChainage, 600);
    EXPECT_DOUBLE_EQ(e[2].StartChainage, 700);
    EXPECT_DOUBLE_EQ(e[2].EndChainage, 800);
    EXPECT_TRUE(HasNote(imported, "staStart为650"));
    EXPECT_TRUE(HasNote(imported, "StaEquation"));
    EXPECT_TRUE(HasNote(imported, "K0+550 = K0+600"));
    ASSERT_EQ(imported.breaks.size(), 1u);
    // Break stations are labelled by kilometre, 550 m becoming K0+550, and desc becomes the row's
    // note.
    EXPECT_EQ(imported.breaks[0].back, "K0+550");
    EXPECT_EQ(imported.breaks[0].ahead, "K0+600");
    EXPECT_EQ(imported.breaks[0].note, "断链");
}

// Three straights from internal station 1000 to 4000, and four equations out of order: a 长链 at 1500, a
// 短链 at 2000 without staBack, a kilometre post at 2500 that changes no station (staBack the kilometre's
// length), and a 长链 at 3000 whose staBack disagrees with the stretch before it. Worked by hand from the
// rule (station at s = staAhead + (s - staInternal) of the last equation at or before s): reached at 2000
// is 1450 + 500 = 1950; at 2500 it is 2100 + 500 = 2600 = staAhead; at 3000 it is 2600 + 500 = 3100.
const char* const kEquations =
    "<Alignment name=\"E\" staStart=\"1000\"><CoordGeom>"
    "<Line staStart=\"1000\"><Start>0 0</Start><End>1000 0</End></Line>"
    "<Line><Start>1000 0</Start><End>2000 0</End></Line>"
    "<Line><Start>2000 0</Start><End>3000 0</End></Line></CoordGeom>"
    "<StaEquation staInternal=\"3000\" staBack=\"3200\" staAhead=\"3050\"/>"
    "<StaEquation staInternal=\"1500\" staBack=\"1500\" staAhead=\"1450\" desc=\"长链\"/>"
    "<StaEquation staInternal=\"2000\" staAhead=\"2100\"/>"
    "<StaEquation staInternal=\"2500\" staBack=\"1000\" staAhead=\"2600\" desc=\"公里桩\"/>"
    "</Alignment>";

TEST(LandXmlReader, SeveralStationEquationsRoundTripThroughTheBreakTable) {
    const LandXmlImport first = ImportLandXmlFrom(Wrap(kMetricDegrees, kEquations), "E", "e.xml");
    // Rows follow staInternal, not file order: the kilometre post at 2500 gives no row since it
    // changes no station, the 短链 without staBack takes back from the rule, 1950, and the equation
    // at 3000 takes the reached 3100 rather than its written 3200.
    const std::vector<std::vector<std::string>> expected = {
        {"K1+500", "K1+450", "长链"}, {"K1+950", "K2+100", ""}, {"K3+100", "K3+050", ""}};
    ASSERT_EQ(first.breaks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((std::vector<std::string>{first.breaks[i].back, first.breaks[i].ahead, first.breaks[i].note}),
                  expected[i]);
    }
    // The disagreeing staBack is named by its position in file order, first, with the station the
    // rule reached.
    EXPECT_TRUE(HasNote(first, "第1个StaEquation（staInternal=3000）的staBack为3200，与前一段推得的桩号3100不符"));
    EXPECT_TRUE(
        HasNote(first, "第4个StaEquation（staInternal=2500）：staAhead=2600，与前一段推得的桩号相同，不改变桩号"));
    EXPECT_TRUE(HasNote(first, "已按文件中的断链（StaEquation）建立断链表，共3行"));
    // The stations the rule gives, through the break table.
    const Stationing stations(first.breaks);
    const std::pair<double, const char*> shown[] = {
        {1200, "K1+200.000"}, {1700, "K1+650.000"}, {2200, "K2+300.000"}, {2700, "K2+800.000"}, {3500, "K3+550.000"}};
    for (const auto& [internal, label] : shown) EXPECT_EQ(stations.label(internal), label) << internal;

    // Export and import again: the same rows, and nothing to note about staBack now.
    TempFolder folder;
    // The Stationing handed to the writer is written with the alignment; importing that file must
    // give the same three rows and the same element table, and no disagreement note.
    WriteLandXml(folder / "e.xml", first.elements, nullptr, "E", &stations);
    const LandXmlImport second = ImportLandXml(folder / "e.xml", "E");
    ASSERT_EQ(second.breaks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(second.breaks[i].back, first.breaks[i].back);
        EXPECT_EQ(second.breaks[i].ahead, first.breaks[i].ahead);
        EXPECT_EQ(second.breaks[i].note, first.breaks[i].note);
    }
    EXPECT_FALSE(HasNote(second, "不符"));
    EXPECT_EQ(second.elements, first.elements);
}

TEST(LandXmlReader, EquationsThatMakeNoBreakTableAreNotedAndNoneIsTaken) {
    const struct {
        const char* equations;
        const char* note;
    } cases[] = {
        {"<StaEquation staInternal=\"700\" staAhead=\"600\" staIncrement=\"decreasing\"/>", "桩号沿线递减"},
        {"<StaEquation staInternal=\"900\" staAhead=\"1000\"/>", "不能组成断链表"},  // beyond the end, 800
        {"<StaEquation staAhead=\"1000\"/>", "缺少staInternal或staAhead"},
    };
    for (const auto& c : cases) {
        const std::string xml = Wrap(kMetricDegrees,
                                     "<Alignment name=\"A\" staStart=\"500\"><CoordGeom>"
                                     "<Line><Start>0 0</Start><End>300 0</End></Line></CoordGeom>" +
                                         std::string(c.equations) + "</Alignment>");
        const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "a.xml");
        EXPECT_TRUE(imported.breaks.empty()) << c.note;
        EXPECT_TRUE(HasNote(imported, c.note)) << c.note;
    }
}

TEST(LandXmlReader, ProfileWithParabolicAndCircularCurves) {
    // Grades +2 %, -1 %, +3 %; a 90 m parabola (R = 3000) and a circle of R 2500.
    const std::string xml =
        Wrap(kMetricDegrees, LineAlignment("A",
                                           "<Profile><ProfAlign name=\"P\">"
                                           "<PVI>0 100</PVI>"
                                           "<ParaCurve length=\"90\">400 108</ParaCurve>"
                                           "<CircCurve length=\"100\" radius=\"2500\">800 104</CircCurve>"
                                           "<PVI>1200 116</PVI></ProfAlign></Profile>"));
    const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "p.xml");
    ASSERT_TRUE(imported.profile.has_value());
    const TextTable& p = *imported.profile;
    // The two curved PVIs form the rows; the first and last PVI give only the first grade before
    // and the last grade after.
    ASSERT_EQ(CountPvis(p), 2);
    const Pvi first = ReadPvi(p, 1);
    const Pvi second = ReadPvi(p, 2);
    // Grades come from the points: (108 − 100)/400 = 0.02, (104 − 108)/400 = −0.01 and (116 −
    // 104)/400 = 0.03.
    EXPECT_NEAR(first.GradeBefore, 0.02, 1e-12);
    EXPECT_NEAR(first.GradeAfter, -0.01, 1e-12);
    // A 90 m parabola over a grade change of 0.03 has radius 90/0.03 = 3000.
    EXPECT_NEAR(first.Radius, 3000, 1e-9);
    EXPECT_DOUBLE_EQ(first.PviChainage, 400);
    EXPECT_DOUBLE_EQ(first.PviElevation, 108);
    EXPECT_NEAR(second.GradeAfter, 0.03, 1e-12);
    // The circle is taken at its radius, and the import notes that the file held a CircCurve.
    EXPECT_DOUBLE_EQ(second.Radius, 2500);
    // The table's profile reproduces the parabola: at the PVI, T²/2R below it, T = 45.
    const Profile profile(p);
    // T = 90/2 = 45, so the curve at station 400 lies 45²/6000 = 0.3375 m below the PVI.
    EXPECT_NEAR(*profile.TryElevationAt(400), 108 - 45.0 * 45.0 / 2 / 3000, 1e-9);
    EXPECT_TRUE(HasNote(imported, "CircCurve"));
}

TEST(LandXmlReader, CircleToParabolaDifferenceIsReported) {
    // Grades +-10 %, R 100: the circle and parabola differ by centimetres at the ends; the note says so.
    const std::string xml = Wrap(kMetricDegrees, LineAlignment("A",
                                                               "<Profile><ProfAlign><PVI>0 0</PVI>"
                                                               "<CircCurve radius=\"100\">100 10</CircCurve>"
                                                               "<PVI>200 0</PVI></ProfAlign></Profile>"));
    const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "p.xml");
    // Independent: circle tangent length R tan(atan 0.1) = 10 vs parabola T = R * 0.2 / 2 = 10; the apex
    // of the circle lies R (1/cos(atan 0.1) - 1) below the PVI, the parabola's T²/2R below.
    const double circleApex = 10 - 100 * (1 / std::cos(std::atan(0.1)) - 1);
    const double parabolaApex = 10 - 10.0 * 10.0 / 200;
    const double atApex = std::fabs(circleApex - parabolaApex) * 1000;  // mm
    std::string note;
    for (const auto& n : imported.notes) {
        if (n.find("CircCurve") != std::string::npos) note = n;
    }
    ASSERT_FALSE(note.empty());
    // Reads the number after the marker up to the next space; it is in millimetres, like atApex.
    const std::size_t at = note.find("最大差为") + std::string("最大差为").size();
    const double reported = TextToNumber(note.substr(at, note.find(' ', at) - at));
    // The reported largest difference must reach the apex difference, less 1 µm for rounding, and
    // stay below 100 mm.
    EXPECT_GE(reported, atApex - 0.001);
    EXPECT_LT(reported, 100);
}

// Railway design files (LandXML 1.2, Inframodel) mark a crest with a negative CircCurve radius. The
// grades decide crest or sag: a negative radius on a crest imports without a word, one on a sag is noted.
TEST(LandXmlReader, NegativeCircleRadiusIsTakenAndCheckedAgainstTheGrades) {
    // Grades +1 %, -1 % (crest, R 20000), +2 % (sag, R 10000 given negative).
    const std::string xml = Wrap(kMetricDegrees, LineAlignment("A",
                                                               "<Profile><ProfAlign><PVI>0 100</PVI>"
                                                               "<CircCurve radius=\"-20000\">300 103</CircCurve>"
                                                               "<CircCurve radius=\"-10000\">600 100</CircCurve>"
                                                               "<PVI>900 106</PVI></ProfAlign></Profile>"));
    const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "rail.xml");
    ASSERT_TRUE(imported.profile.has_value());
    ASSERT_EQ(CountPvis(*imported.profile), 2);
    // Radii are held positive; crest or sag comes from the grades, 0.01 to −0.01 a crest and −0.01
    // to 0.02 a sag.
    EXPECT_DOUBLE_EQ(ReadPvi(*imported.profile, 1).Radius, 20000);
    EXPECT_DOUBLE_EQ(ReadPvi(*imported.profile, 2).Radius, 10000);
    // The crest lies T²/2R below its PVI (T = R * 0.02 / 2 = 200), the sag above: the grades decided.
    const Profile profile(*imported.profile);
    EXPECT_NEAR(*profile.TryElevationAt(300), 103 - 200.0 * 200 / 2 / 20000, 1e-9);
    // Sag: T = 10000 × 0.03/2 = 150, so the curve lies 150²/20000 = 1.125 m above the PVI.
    EXPECT_NEAR(*profile.TryElevationAt(600), 100 + 150.0 * 150 / 2 / 10000, 1e-9);
    std::string signNote;
    for (const auto& n : imported.notes) {
        if (n.find("半径为负") != std::string::npos) signNote = n;
    }
    // Only the sag's negative radius is noted, counted as one, and placed as the third PVI
    // counting the profile's start.
    EXPECT_NE(signNote.find("1个"), std::string::npos) << signNote;
    EXPECT_NE(signNote.find("纵断面第3个变坡点（CircCurve）"), std::string::npos) << signNote;
    // A noted sign does not refuse the profile.
    EXPECT_TRUE(imported.profileRefusal.empty());
}

// A profile the reader cannot take leaves the alignment imported: no profile, and the note and
// profileRefusal say what was refused.
TEST(LandXmlReader, FaultInTheProfileDoesNotBlockTheAlignment) {
    struct Case {
        const char* what;
        const char* profile;
        const char* names;
    };
    // Each case breaks only the profile: an unsymmetric parabola, a negative curve length, a
    // single PVI, and stations running backwards; names is a fragment both the refusal and a note
    // must hold.
    const Case cases[] = {
        {"unsymmetric",
         "<PVI>0 0</PVI><UnsymParaCurve lengthIn=\"10\" lengthOut=\"20\">50 1</UnsymParaCurve>"
         "<PVI>100 0</PVI>",
         "UnsymParaCurve"},
        {"negative length", "<PVI>0 0</PVI><ParaCurve length=\"-40\">50 1</ParaCurve><PVI>100 0</PVI>", "length"},
        {"one point", "<PVI>0 0</PVI>", "少于两个"},
        {"stations backwards", "<PVI>0 0</PVI><PVI>50 1</PVI><PVI>40 0</PVI>", "不在前后变坡点之间"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = Wrap(kMetricDegrees, LineAlignment("A", std::string("<Profile><ProfAlign>") +
                                                                            c.profile + "</ProfAlign></Profile>"));
        const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "p.xml");
        // The two lines are imported whatever the profile holds.
        EXPECT_EQ(CountElements(imported.elements), 2);
        EXPECT_FALSE(imported.profile.has_value());
        EXPECT_NE(imported.profileRefusal.find(c.names), std::string::npos) << imported.profileRefusal;
        EXPECT_TRUE(HasNote(imported, "纵断面未导入"));
        EXPECT_TRUE(HasNote(imported, c.names));
    }
}

// Element stations that differ from the running chainage by micrometres are the file's rounding and
// pass without a word; a step beyond half a millimetre is reported, with as many decimals as show it.
TEST(LandXmlReader, OnlyStationStepsBeyondHalfAMillimetreAreReported) {
    const auto alignment = [](const char* second, const char* third) {
        return Wrap(kMetricDegrees, std::string("<Alignment name=\"A\" staStart=\"2000\"><CoordGeom>"
                                                "<Line staStart=\"2000\"><Start>0 0</Start><End>94.8826 0</End></Line>"
                                                "<Line staStart=\"") +
                                        second +
                                        "\"><Start>94.8826 0</Start><End>194.8826 0</End></Line>"
                                        "<Line staStart=\"" +
                                        third +
                                        "\"><Start>194.8826 0</Start><End>294.8826 0</End></Line>"
                                        "</CoordGeom></Alignment>");
    };
    // One micrometre over and one under: within half a millimetre, so nothing is noted.
    const LandXmlImport rounded = ImportLandXmlFrom(alignment("2094.882601", "2194.882599"), "A", "s.xml");
    EXPECT_FALSE(HasNote(rounded, "staStart"));
    const LandXmlImport stepped = ImportLandXmlFrom(alignment("2094.8834", "2194.8826"), "A", "s.xml");
    EXPECT_TRUE(HasNote(stepped, "staStart为2094.8834，连续里程为2094.8826"));
    EXPECT_FALSE(HasNote(stepped, "第3个线元"));
}

// A file the import must refuse: a label, the whole text, and a fragment its message must contain.
struct Refused {
    const char* what;
    std::string xml;
    const char* names;  // a part the message must hold
};

TEST(LandXmlReader, RefusesWhatItCannotReadNamingIt) {
    // Places one element after a 10 m line, so messages name it as the second element.
    const auto one = [](const std::string& element) {
        return Wrap(kMetricDegrees, "<Alignment name=\"A\"><CoordGeom><Line><Start>0 0</Start><End>10 0</End></Line>" +
                                        element + "</CoordGeom></Alignment>");
    };
    // Unsupported spiral types and elements, missing or single coordinates, a missing Center,
    // non-finite numbers, text for a radius, an unknown rot or linear unit, no alignment, another
    // root, truncated XML and files with a DOCTYPE are each refused.
    const std::vector<Refused> cases = {
        {"bloss spiral",
         one("<Spiral name=\"SB\" length=\"50\" radiusStart=\"INF\" radiusEnd=\"200\" rot=\"cw\" spiType=\"bloss\">"
             "<Start>10 0</Start><End>60 1</End></Spiral>"),
         "bloss"},
        {"cubic parabola",
         one("<Spiral length=\"50\" radiusStart=\"INF\" radiusEnd=\"200\" rot=\"cw\" spiType=\"cubicParabola\" "
             "dirStart=\"0\"><Start>10 0</Start></Spiral>"),
         "第2个线元（Spiral）"},
        {"Chain", one("<Chain>1 2 3</Chain>"), "Chain"},
        {"IrregularLine", one("<IrregularLine><Start>10 0</Start><End>20 0</End></IrregularLine>"), "IrregularLine"},
        {"missing Start", one("<Line><End>20 0</End></Line>"), "缺少Start"},
        {"one coordinate", one("<Line><Start>10</Start><End>20 0</End></Line>"), "北坐标 东坐标"},
        {"missing Center",
         one("<Curve radius=\"100\" rot=\"cw\" length=\"10\"><Start>10 0</Start><End>20 1</End></Curve>"), "Center"},
        {"NaN coordinate", one("<Line><Start>nan 0</Start><End>20 0</End></Line>"), "Start"},
        {"infinite length", one("<Line length=\"inf\"><Start>10 0</Start><End>20 0</End></Line>"), "length"},
        {"text radius",
         one("<Curve radius=\"abc\" rot=\"cw\"><Start>10 0</Start><Center>10 100</Center><End>20 1</End></Curve>"),
         "radius"},
        {"bad rot",
         one("<Curve radius=\"100\" rot=\"left\"><Start>10 0</Start><Center>10 100</Center><End>20 1</End></Curve>"),
         "rot"},
        {"spiral too long",
         one("<Spiral length=\"2000\" radiusStart=\"INF\" radiusEnd=\"3000\" rot=\"cw\" dirStart=\"0\">"
             "<Start>10 0</Start></Spiral>"),
         "第2个线元"},
        {"unknown unit", Wrap("<Units><Metric linearUnit=\"furlong\"/></Units>", LineAlignment("A")), "furlong"},
        {"no alignment", Wrap(kMetricDegrees, ""), "Alignment"},
        {"not LandXML", "<?xml version=\"1.0\"?><kml></kml>", "LandXML"},
        {"broken XML", std::string(kHeader) + "<Alignments>", "XML"},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE LandXML [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
         "<LandXML><Alignments><Alignment name=\"&x;\"><CoordGeom><Line><Start>0 0</Start><End>1 0</End></Line>"
         "</CoordGeom></Alignment></Alignments></LandXML>",
         "DOCTYPE"},
        {"billion laughs",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">"
         "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;\">]>\n<LandXML><Alignments><Alignment name=\"&lol3;\"/>"
         "</Alignments></LandXML>",
         "DOCTYPE"},
    };
    // Each message must name the file in quotation marks and hold the case's fragment; ADD_FAILURE
    // rather than FAIL lets the remaining cases run.
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)ImportLandXmlFrom(c.xml, "", "bad.xml");
            ADD_FAILURE() << "imported";
        } catch (const FileError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("“bad.xml”"), std::string::npos) << message;
            EXPECT_NE(message.find(c.names), std::string::npos) << message;
        }
    }
}

// A DOCTYPE naming an external definition is refused by the listing too, not only by the import.
TEST(LandXmlReader, HostileFileIsRefusedBeforeListing) {
    const std::string xml =
        "<?xml version=\"1.0\"?><!DOCTYPE LandXML SYSTEM \"http://example.invalid/x.dtd\">"
        "<LandXML><Alignments><Alignment name=\"A\"/></Alignments></LandXML>";
    EXPECT_THROW((void)ListLandXmlAlignmentsIn(xml, "h.xml"), FileError);
}

TEST(LandXmlReader, FileTooLargeIsRefusedUnread) {
    TempFolder folder;
    const auto file = folder / "big.xml";
    {
        std::ofstream out(file, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(kMaxLandXmlBytes));
        out.put('x');
    }
    try {
        (void)ImportLandXml(file, "");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("64 MB"), std::string::npos) << e.what();
    }
}

TEST(LandXmlWriter, RoundTripGivesTheSameTables) {
    TempFolder folder;
    // The file and alignment names are not ASCII, so they must pass through the path, the listing
    // and the XML text.
    const auto file = folder / "往返.xml";
    const TextTable elements = ExampleElementTable();
    const TextTable profile = ExampleProfileTable();
    WriteLandXml(file, elements, &profile, "示例线路");
    const auto list = ListLandXmlAlignments(file);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "示例线路");
    EXPECT_EQ(list[0].elementCount, CountElements(elements));
    const LandXmlImport back = ImportLandXml(file, "示例线路");

    const ElementList a = ReadElements(elements);
    const ElementList b = ReadElements(back.elements);
    ASSERT_EQ(a.size(), b.size());
    // Chainage, coordinates and radii must return to a micrometre, azimuths to 1e-8 degrees.
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(b[i].Note, a[i].Note);
        EXPECT_NEAR(b[i].StartChainage, a[i].StartChainage, 1e-6);
        EXPECT_NEAR(b[i].EndChainage, a[i].EndChainage, 1e-6);
        EXPECT_NEAR(b[i].StartX, a[i].StartX, 1e-6);
        EXPECT_NEAR(b[i].StartY, a[i].StartY, 1e-6);
        EXPECT_NEAR(b[i].StartAzimuth, a[i].StartAzimuth, 1e-8);
        EXPECT_NEAR(b[i].StartRadius, a[i].StartRadius, 1e-6);
        EXPECT_NEAR(b[i].EndRadius, a[i].EndRadius, 1e-6);
        // Turn side is compared only for curved elements, since a straight has none to keep.
        if (a[i].StartRadius != 0 || a[i].EndRadius != 0) {
            EXPECT_EQ(b[i].TurnSide, a[i].TurnSide);
        }
    }
    ASSERT_TRUE(back.profile.has_value());
    ASSERT_EQ(CountPvis(*back.profile), CountPvis(profile));
    // PVI rows are numbered from 1.
    for (int row = 1; row <= CountPvis(profile); ++row) {
        SCOPED_TRACE(row);
        const Pvi x = ReadPvi(profile, row);
        const Pvi y = ReadPvi(*back.profile, row);
        EXPECT_EQ(y.Note, x.Note);
        EXPECT_NEAR(y.GradeBefore, x.GradeBefore, 1e-12);
        EXPECT_NEAR(y.GradeAfter, x.GradeAfter, 1e-12);
        EXPECT_NEAR(y.Radius, x.Radius, 1e-6);
        EXPECT_NEAR(y.PviChainage, x.PviChainage, 1e-6);
        EXPECT_NEAR(y.PviElevation, x.PviElevation, 1e-6);
    }
    // The written Ends are the program's own ends: the check finds no gap.
    for (const auto& note : back.notes) {
        const std::size_t at = note.find("最大差为");
        if (at == std::string::npos) continue;
        const std::size_t from = at + std::string("最大差为").size();
        // Any largest-difference note must show less than 0.02 mm.
        EXPECT_LT(TextToNumber(note.substr(from, note.find(' ', from) - from)), 0.02) << note;
    }
}

// What rot means, fixed by hand-written curves whose points show the turn: heading north from (100, 0), a
// curve of radius 100 around (100, 100) reaches (200, 100) heading east, a right turn (cw, 右); around
// (100, -100) it reaches (200, -100) heading west (ccw, 左). Without dirStart and length both come from rot
// and the points. A spiral from the same start to radius 100 ends where the independent integration puts a
// clockwise or a counter-clockwise one.
TEST(LandXmlReader, RotCwTurnsRightAndCcwLeft) {
    struct Case {
        const char* what;
        std::string element;
        const char* turn;
        Pose end;       // northing, easting, azimuth in degrees
        double within;  // the program's ends carry a few micrometres
    };
    const Pose spiralCw = Clothoid({100, 0, 0}, 0, 1.0 / 100, 50);
    const Pose spiralCcw = Clothoid({100, 0, 0}, 0, -1.0 / 100, 50);
    // A quarter circle of radius 100 is 50π ≈ 157.08 m long.
    const std::string quarter = Num(50 * kPi);
    const std::vector<Case> cases = {
        {"cw curve",
         "<Curve rot=\"cw\" radius=\"100\" length=\"" + quarter +
             "\" dirStart=\"0\"><Start>100 0</Start>"
             "<Center>100 100</Center><End>200 100</End></Curve>",
         "右",
         {200, 100, 90},
         1e-5},
        {"ccw curve",
         "<Curve rot=\"ccw\" radius=\"100\" length=\"" + quarter +
             "\" dirStart=\"0\"><Start>100 0</Start>"
             "<Center>100 -100</Center><End>200 -100</End></Curve>",
         "左",
         {200, -100, 270},
         1e-5},
        {"cw curve from its points",
         "<Curve rot=\"cw\"><Start>100 0</Start><Center>100 100</Center><End>200 100</End></Curve>",
         "右",
         {200, 100, 90},
         1e-5},
        {"ccw curve from its points",
         "<Curve rot=\"ccw\"><Start>100 0</Start><Center>100 -100</Center><End>200 -100</End></Curve>",
         "左",
         {200, -100, 270},
         1e-5},
        {"cw spiral",
         "<Spiral rot=\"cw\" length=\"50\" radiusStart=\"INF\" radiusEnd=\"100\" dirStart=\"0\"><Start>100 "
         "0</Start></Spiral>",
         "右",
         {spiralCw.n, spiralCw.e, spiralCw.az * 180 / kPi},
         1e-5},
        {"ccw spiral",
         "<Spiral rot=\"ccw\" length=\"50\" radiusStart=\"INF\" radiusEnd=\"100\" dirStart=\"0\"><Start>100 "
         "0</Start></Spiral>",
         "左",
         {spiralCcw.n, spiralCcw.e, spiralCcw.az * 180 / kPi},
         1e-5},
    };
    // Each case is the only element of its alignment, so its start heading must come out 0 and its
    // end must meet the expected point and heading.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LandXmlImport imported = ImportLandXmlFrom(
            Wrap(kMetricDegrees, "<Alignment name=\"A\"><CoordGeom>" + c.element + "</CoordGeom></Alignment>"), "A",
            "r.xml");
        const ElementList elements = ReadElements(imported.elements);
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(elements[0].TurnSide, c.turn);
        EXPECT_NEAR(elements[0].StartAzimuth, 0, 1e-9);
        const StationPoint end = PointOnElement(elements[0], elements[0].EndChainage);
        EXPECT_NEAR(end.X, c.end.n, c.within);
        EXPECT_NEAR(end.Y, c.end.e, c.within);
        EXPECT_NEAR(std::remainder(end.Azimuth - c.end.az, 360), 0, 1e-6);
    }
}

// One element of a written LandXML text as it stands there: its kind, rot, Center and End.
struct WrittenElement {
    std::string kind;
    std::string rot;
    // Empty when the element has no such child.
    std::optional<Pose> center, end;
};

// The elements of a LandXML text, read off the text itself (not by the program's reader).
std::vector<WrittenElement> WrittenElements(const std::string& xml) {
    // Parses the first <tag>n e</tag> in body with from_chars, which reads a decimal point
    // whatever the locale; an absent tag gives nullopt.
    const auto point = [](const std::string& body, const std::string& tag) -> std::optional<Pose> {
        const std::size_t open = body.find("<" + tag + ">");
        if (open == std::string::npos) return std::nullopt;
        // The 2 skips the angle brackets around the tag's name.
        const char* at = body.data() + open + tag.size() + 2;
        const char* stop = body.data() + body.find("</" + tag + ">", open);
        Pose p;
        at = std::from_chars(at, stop, p.n).ptr;
        while (at < stop && *at == ' ') ++at;
        std::from_chars(at, stop, p.e);
        return p;
    };
    std::vector<WrittenElement> elements;
    // Visits every '<' and keeps those opening Line, Curve or Spiral followed by a space, which
    // keeps longer names and closing tags from matching.
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        for (const std::string kind : {"Line", "Curve", "Spiral"}) {
            if (xml.compare(at + 1, kind.size() + 1, kind + " ") != 0) continue;
            // body runs from the opening to the element's own closing tag, so the Center and End
            // found are this element's.
            const std::string body = xml.substr(at, xml.find("</" + kind + ">", at) - at);
            WrittenElement& e = elements.emplace_back();
            e.kind = kind;
            if (const std::size_t rot = body.find(" rot=\""); rot != std::string::npos) {
                // 6 is the length of ' rot="'; an element without rot keeps an empty string, as a
                // Line does.
                e.rot = body.substr(rot + 6, body.find('"', rot + 6) - rot - 6);
            }
            e.center = point(body, "Center");
            e.end = point(body, "End");
        }
    }
    return elements;
}

// The writer's rot and points for a table whose turns are known: north, a quarter circle to the right
// (clockwise) to head east, a quarter circle to the left (counter-clockwise) to head north again, and a
// spiral into a right-hand curve. Read off the written text, not through the program's reader.
TEST(LandXmlWriter, RotFollowsTheTurnOfEachCurve) {
    // Cells hold note, start and end chainage, start northing and easting, start azimuth, turn
    // side, start and end radius; each quarter circle is 50π ≈ 157.08 m, so chainage 100 becomes
    // 257.0796.
    const TextTable table =
        TableWithRows(ElementHeaders(),
                      {
                          {"北", "0", "100", "0", "0", "0", "无", "0", "0"},
                          {"右转", "100", "257.07963267948966", "100", "0", "0", "右", "100", "100"},
                          {"左转", "257.07963267948966", "414.1592653589793", "200", "100", "90", "左", "100", "100"},
                          {"右缓", "414.1592653589793", "454.1592653589793", "300", "200", "0", "右", "0", "200"},
                      });
    // LandXmlText gives the text itself, so no file is written or read.
    const std::vector<WrittenElement> written = WrittenElements(LandXmlText(table, nullptr, "转向"));
    ASSERT_EQ(written.size(), 4u);
    // A spiral from (300, 200) heading north, radius infinity to 200 over 40 m, integrated
    // independently.
    const Pose spiral = Clothoid({300, 200, 0}, 0, 1.0 / 200, 40);
    struct Expected {
        const char* kind;
        const char* rot;
        std::optional<Pose> center;
        Pose end;
        double within;
    };
    // The right turn about (100, 100) ends at (200, 100) heading east; the left turn about (300,
    // 100) ends at (300, 200) heading north; the line has no rot and no Center.
    const Expected expected[] = {
        {"Line", "", {}, {100, 0}, 1e-9},
        {"Curve", "cw", Pose{100, 100}, {200, 100}, 1e-9},
        {"Curve", "ccw", Pose{300, 100}, {300, 200}, 1e-9},
        {"Spiral", "cw", {}, {spiral.n, spiral.e}, 1e-5},
    };
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const WrittenElement& w = written[i];
        const Expected& x = expected[i];
        EXPECT_EQ(w.kind, x.kind);
        EXPECT_EQ(w.rot, x.rot);
        EXPECT_EQ(w.center.has_value(), x.center.has_value());
        if (w.center && x.center) {
            EXPECT_NEAR(w.center->n, x.center->n, 1e-9);
            EXPECT_NEAR(w.center->e, x.center->e, 1e-9);
        }
        ASSERT_TRUE(w.end);
        EXPECT_NEAR(w.end->n, x.end.n, x.within);
        EXPECT_NEAR(w.end->e, x.end.e, x.within);
    }
}

// A cell that is no number makes the writer throw ConversionError, and the file keeps its old
// content.
TEST(LandXmlWriter, MalformedTableWritesNothing) {
    TempFolder folder;
    const auto file = folder / "x.xml";
    WriteBytes(file, "old");
    TextTable elements = ExampleElementTable();
    elements.setCell(2, 3, "12a");
    EXPECT_THROW(WriteLandXml(file, elements, nullptr, "A"), ConversionError);
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "old");
}

// A zero-length line at a joint keeps its own row with equal start and end chainage, and the
// chainage after it runs on to 200.
TEST(LandXmlReader, ZeroLengthElementAtAJointIsKept) {
    const std::string xml = Wrap(kMetricDegrees,
                                 "<Alignment name=\"A\"><CoordGeom>"
                                 "<Line><Start>0 0</Start><End>100 0</End></Line>"
                                 "<Line length=\"0\" dir=\"0\"><Start>100 0</Start><End>100 0</End></Line>"
                                 "<Line><Start>100 0</Start><End>200 0</End></Line></CoordGeom></Alignment>");
    const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "z.xml");
    const ElementList e = ReadElements(imported.elements);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].StartChainage, e[1].EndChainage);
    EXPECT_DOUBLE_EQ(e[2].EndChainage, 200);
}

TEST(LandXmlReader, DirectionUnitsBecomeDegrees) {
    struct Case {
        const char* unit;
        const char* dir;
        double degrees;
    };
    // Degrees-minutes-seconds packs minutes and seconds after the point: 45.3015 is 45° 30′ 15″ =
    // 45 + 30/60 + 15/3600 = 45.5041666…
    const Case cases[] = {
        {"radians", "0.7853981633974483", 45},
        {"grads", "50", 45},
        {"decimal degrees", "45", 45},
        {"decimal dd.mm.ss", "45.3015", 45.50416666666667},
        // Whole minutes and no seconds: the minutes' digits are a hair short of their value in binary
        // (45.30 - 45 is 0.2999999999999972), and must still read as whole minutes.
        {"decimal dd.mm.ss", "45.30", 45.5},
        {"decimal dd.mm.ss", "10.10", 10 + 10.0 / 60},
        {"decimal dd.mm.ss", "359.59", 359 + 59.0 / 60},
        {"decimal dd.mm.ss", "0.01", 1.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.dir);
        const std::string xml =
            Wrap(std::string("<Units><Metric linearUnit=\"meter\" directionUnit=\"") + c.unit + "\"/></Units>",
                 std::string("<Alignment name=\"A\"><CoordGeom><Line length=\"10\" dir=\"") + c.dir +
                     "\"><Start>0 0</Start><End>7.0710678 7.0710678</End></Line></CoordGeom></Alignment>");
        // 45°30'15" runs 88 mm off the End drawn at 45°: imported on the user's word.
        const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "u.xml", {.acceptGaps = true});
        EXPECT_NEAR(ReadElement(imported.elements, 1).StartAzimuth, c.degrees, 1e-9);
    }
}

TEST(LandXmlReader, DirectionsThatDisagreeWithThePointsAreNoted) {
    // Directions measured counter-clockwise from east: 0 for a line that runs east (azimuth 90).
    const std::string xml = Wrap(kMetricDegrees,
                                 "<Alignment name=\"A\"><CoordGeom><Line dir=\"0\"><Start>0 0</Start>"
                                 "<End>0 100</End></Line></CoordGeom></Alignment>");
    // The points run east while dir 0 reads north: the import goes on and notes the 90 degree
    // difference.
    const LandXmlImport imported = ImportLandXmlFrom(xml, "A", "d.xml", {.acceptGaps = true});
    EXPECT_TRUE(HasNote(imported, "相差90度"));
}

// Values no alignment can have, and files that contradict themselves, are refused naming the element;
// gaps between the computed and the file's ends pass only on the user's word, listed.
TEST(LandXmlReader, ContradictionsAreRefusedNamingTheElement) {
    // Places one element after a 10 m line, as the alignment's second element.
    const auto second = [](const std::string& units, const std::string& element) {
        return Wrap(units, "<Alignment name=\"A\"><CoordGeom><Line><Start>0 0</Start><End>10 0</End></Line>" + element +
                               "</CoordGeom></Alignment>");
    };
    const std::string ddmmss =
        "<Units><Metric linearUnit=\"meter\" angularUnit=\"decimal dd.mm.ss\" directionUnit=\"decimal "
        "dd.mm.ss\"/></Units>";
    // A quarter circle of radius 100 from (10, 0) heading north, turning right about (10, 100).
    const auto curve = [&](const std::string& attributes) {
        return second(kMetricDegrees, "<Curve name=\"C1\" rot=\"cw\"" + attributes +
                                          "><Start>10 0</Start><Center>10 100</Center><End>110 100</End></Curve>");
    };
    // A dir beyond ±720 degrees, 60 minutes or 60 seconds, a radius of zero, huge or infinite,
    // negative lengths, a Latin-1 declaration and a byte that is not UTF-8 are refused, naming the
    // element and attribute; a line's message says negative, a curve's says not positive, since a
    // line may be 0 long.
    const std::vector<Refused> cases = {
        {"dir 1e20", second(kMetricDegrees, "<Line name=\"L2\" dir=\"1e20\"><Start>10 0</Start><End>20 0</End></Line>"),
         "第2个线元（Line“L2”）的dir“1e20”超出±720度"},
        {"60 minutes", second(ddmmss, "<Line dir=\"0.6000\"><Start>10 0</Start><End>20 0</End></Line>"), "度分秒"},
        {"60 seconds", second(ddmmss, "<Line dir=\"0.0060\"><Start>10 0</Start><End>20 0</End></Line>"), "度分秒"},
        {"radius 0", curve(" radius=\"0\""), "C1”）的半径radius“0”"},
        {"radius 1e300", curve(" radius=\"1e300\""), "C1”）的半径radius“1e300”"},
        {"radius INF", curve(" radius=\"INF\""), "C1”）的半径radius“INF”"},
        {"negative length",
         second(kMetricDegrees, "<Line name=\"L2\" length=\"-5\"><Start>10 0</Start><End>20 0</End></Line>"),
         "L2”）的长度length为负数"},
        {"negative curve length", curve(" radius=\"100\" length=\"-157\""), "C1”）的长度length不是正数"},
        {"declared Latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Wrap(kMetricDegrees, LineAlignment("A")).substr(38),
         "iso-8859-1"},
        {"not UTF-8", Wrap(kMetricDegrees, LineAlignment("A\xB0")), "UTF-8"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)ImportLandXmlFrom(c.xml, "", "bad.xml");
            ADD_FAILURE() << "imported";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
    }

    // A PVI no profile can hold refuses the profile only, naming the PVI: the alignment is imported.
    const LandXmlImport pvi = ImportLandXmlFrom(
        Wrap(kMetricDegrees, LineAlignment("A",
                                           "<Profile><ProfAlign><PVI>0 0</PVI><PVI>50 1e17</PVI><PVI>100 0</PVI>"
                                           "</ProfAlign></Profile>")),
        "", "bad.xml");
    EXPECT_FALSE(pvi.profile);
    EXPECT_NE(pvi.profileRefusal.find("纵断面第2个变坡点（PVI）的高程"), std::string::npos) << pvi.profileRefusal;
    // Three rows: a header and the two lines.
    EXPECT_EQ(pvi.elements.rowCount(), 3);

    // The quarter circle with a radius that does not fit its points (the computed end is metres off), and
    // a line 15 m long between points 10 m apart.
    const struct {
        const char* what;
        std::string xml;
    } gaps[] = {
        {"radius 90", curve(" radius=\"90\"")},
        {"length 15",
         second(kMetricDegrees, "<Line name=\"L2\" length=\"15\"><Start>10 0</Start><End>20 0</End></Line>")},
    };
    for (const auto& g : gaps) {
        SCOPED_TRACE(g.what);
        // Without acceptGaps a gap beyond 10 mm throws LandXmlGapError; with it the import goes on
        // and the notes list the element and the limit.
        EXPECT_THROW((void)ImportLandXmlFrom(g.xml, "", "gap.xml"), LandXmlGapError);
        const LandXmlImport accepted = ImportLandXmlFrom(g.xml, "", "gap.xml", {.acceptGaps = true});
        EXPECT_TRUE(HasNote(accepted, "第2个线元")) << "the gap is listed";
        EXPECT_TRUE(HasNote(accepted, "超过10 mm"));
    }
    // The quarter circle as drawn, with and without its radius: imported, the missing radius noted.
    EXPECT_EQ(ReadElement(ImportLandXmlFrom(curve(" radius=\"100\""), "", "ok.xml").elements, 2).StartRadius, 100);
    const LandXmlImport noRadius = ImportLandXmlFrom(curve(""), "", "ok.xml");
    EXPECT_DOUBLE_EQ(ReadElement(noRadius.elements, 2).StartRadius, 100);
    EXPECT_TRUE(HasNote(noRadius, "没有给出半径"));
}

// Only the root's Units and Alignments are parsed, within a budget of a few times their size: a file
// padded with empty elements outside them reads as if they were not there, inside them it is refused.
TEST(LandXmlReader, PaddingCostsNothingOutsideTheAlignmentsAndIsRefusedInside) {
    std::string padding;
    // 250000 × 4 bytes gives 1 000 000 bytes.
    for (int i = 0; i < 250000; ++i) padding += "<a/>";  // a megabyte
    // Padding in CgPoints before the Alignments, and after them an Alignments tag inside CDATA and
    // a closing root inside a comment, must not change what is found.
    const std::string outside =
        kHeader + std::string(kMetricDegrees) + "<CgPoints>" + padding + "</CgPoints><Alignments>" +
        LineAlignment("A") + "</Alignments><Surfaces><![CDATA[<Alignments>]]><!-- </LandXML> --></Surfaces></LandXML>";
    const LandXmlImport imported = ImportLandXmlFrom(outside, "", "padded.xml");
    EXPECT_EQ(CountElements(imported.elements), 2);
    EXPECT_EQ(ListLandXmlAlignmentsIn(outside, "padded.xml").size(), 1u);

    // The same padding inside CoordGeom goes beyond the parse budget, so the file is refused with
    // a message about the limit.
    const std::string inside =
        Wrap(kMetricDegrees, "<Alignment name=\"A\"><CoordGeom>" + padding +
                                 "<Line><Start>0 0</Start><End>10 0</End></Line></CoordGeom></Alignment>");
    try {
        (void)ImportLandXmlFrom(inside, "", "padded.xml");
        ADD_FAILURE() << "imported";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("上限"), std::string::npos) << e.what();
    }
    // A broken file is still named at the byte where it breaks, counted in the whole file.
    // The markup balances, so only the Alignments are parsed; the error is found there.
    const std::string broken = kHeader + std::string("<CgPoints>") + padding.substr(0, 4000) +
                               "</CgPoints><Alignments><Alignment name=\"a\" =/></Alignments></LandXML>";
    try {
        (void)ImportLandXmlFrom(broken, "", "broken.xml");
        ADD_FAILURE() << "imported";
    } catch (const FileError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("不是有效的XML"), std::string::npos) << message;
        // The offset after the marker is counted in the whole text and must fall between the
        // opening and closing Alignments tags.
        const std::size_t at = message.find("（第") + std::string("（第").size();
        const std::size_t offset = std::stoul(message.substr(at, message.find("字节", at) - at));
        EXPECT_GT(offset, broken.find("<Alignments>")) << message;
        EXPECT_LT(offset, broken.find("</Alignments>")) << message;
    }
}

// A file declaring GBK is read as GBK: its names arrive as the characters they are.
TEST(LandXmlReader, AFileDeclaringGbkIsReadAsGbk) {
    const std::string utf8 = Wrap(kMetricDegrees, LineAlignment("直线1"));
    // Swaps the UTF-8 declaration for a GBK one, then converts the whole text; the name must come
    // back as the same UTF-8 characters.
    std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>" + utf8.substr(utf8.find("?>") + 2);
    xml = Utf8ToGbk(xml).value();
    const LandXmlImport imported = ImportLandXmlFrom(xml, "", "gbk.xml");
    EXPECT_EQ(imported.name, "直线1");
}

}  // namespace
}  // namespace ferolin
