/*
 * Writes one alignment as LandXML 1.2 text. The element table's rows become Line, Curve or Spiral
 * elements, with points computed from each row's start point, azimuth and length. The profile
 * table becomes a ProfAlign of PVI and ParaCurve points, and the break table becomes StaEquation
 * entries. Units are declared as metres and decimal degrees, so values go out unconverted.
 * LandXmlText builds the whole document in memory, and WriteLandXml then hands it to a
 * ReplacementFile, writing before committing.
 */
#include "io/landxml_writer.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <ctime>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/errors.h"
#include "core/profile/profile.h"
#include "io/replacement_file.h"

namespace ferolin {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The shortest text that reads back to the same double.
std::string number(double x) {
    // -0.0 compares equal to 0, so it is written as "0" as well.
    if (x == 0) return "0";  // no "-0"
    char buffer[64];
    // With no format given, to_chars writes the shortest round-tripping form, which 64 bytes
    // always holds.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

// The code point of the UTF-8 sequence at text[i] and its length; none for bytes that are no well-formed
// sequence (a stray or cut-off byte, an overlong form, a surrogate, beyond U+10FFFF).
std::optional<std::pair<char32_t, std::size_t>> codePointAt(const std::string& text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
    // 0xC0 and up leads two bytes, 0xE0 three, 0xF0 four; 0x80–0xBF is a continuation byte and
    // gives 0. Leads over 0xF4 could only encode values beyond U+10FFFF.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return std::nullopt;
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = U+00E9.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((b(k) & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (b(k) & 0x3F);
    }
    // Each entry is the smallest code point that needs that many bytes, so anything below it is an
    // overlong form. For example, C0 80 decodes to 0, which is under 0x80 and is refused.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return std::pair<char32_t, std::size_t>{code, length};
}

// A text as an attribute value: markup escaped, control characters (which XML 1.0 cannot hold) as blanks.
// Throws Error naming `what` for a text holding U+FFFE, U+FFFF or bytes that are not UTF-8, which no XML
// file can hold in any form.
std::string escaped(const std::string& text, const std::string& what) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Multi-byte sequences are checked whole and copied unchanged; only ASCII bytes reach the
        // switch.
        if (static_cast<unsigned char>(c) >= 0x80) {
            const auto code = codePointAt(text, i);
            if (!code) throw Error(what + "含有不是UTF-8编码的字节，无法写入XML");
            if (code->first == 0xFFFE || code->first == 0xFFFF) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code->first));
                throw Error(what + "含有XML不能容纳的字符" + hex);
            }
            out.append(text, i, code->second);
            i += code->second;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Control characters cannot stand in XML 1.0.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                    out += ' ';
                else
                    out += c;
        }
        ++i;
    }
    return out;
}

// The index counts from zero and is shown counting from one, so line(1) reads 第2行. Callers pass
// the row's list index plus one.
std::string line(int tableRow) { return "第" + std::to_string(tableRow + 1) + "行"; }

// Northing and easting: element X goes to n and Y to e, and point writes them in that order, as
// LandXML's "northing easting" expects.
struct NE {
    double n = 0;
    double e = 0;
};

std::string point(const char* tag, NE p) {
    return std::string("        <") + tag + ">" + number(p.n) + " " + number(p.e) + "</" + tag + ">\n";
}

// Azimuths run clockwise from north, so north takes the cosine and east the sine. Azimuth 90 and
// distance 10 from (0, 0) give (0, 10).
NE along(NE p, double azimuthDegrees, double distance) {
    return {p.n + distance * std::cos(azimuthDegrees * kDegree), p.e + distance * std::sin(azimuthDegrees * kDegree)};
}

// Where the tangents at a and b (azimuths in degrees) meet; none when they are (nearly) parallel.
std::optional<NE> tangentsMeet(NE a, double azA, NE b, double azB) {
    const double ua = std::cos(azA * kDegree), va = std::sin(azA * kDegree);
    const double ub = std::cos(azB * kDegree), vb = std::sin(azB * kDegree);
    const double det = ua * vb - va * ub;
    if (std::fabs(det) < 1e-9) return std::nullopt;
    const double dn = b.n - a.n, de = b.e - a.e;
    const double s = (dn * vb - de * ub) / det;
    return NE{a.n + s * ua, a.e + s * va};
}

// A zero radius means a straight end. Both zero gives a Line, equal radii a Curve, and anything
// else a Spiral.
void element(std::string& out, const Element& t, int row) {
    const double length = t.EndChainage - t.StartChainage;
    const NE start{t.StartX, t.StartY};
    // Any TurnSide other than 左 is written as a right turn (cw).
    const bool left = t.TurnSide == "左";
    const std::string common = " name=\"" + escaped(t.Note, "平曲线表" + line(row) + "的说明") + "\" staStart=\"" +
                               number(t.StartChainage) + "\" length=\"" + number(length) + "\"";
    const std::string rot = left ? "ccw" : "cw";
    if (t.StartRadius == 0 && t.EndRadius == 0) {
        out += "      <Line" + common + " dir=\"" + number(t.StartAzimuth) + "\">\n";
        out += point("Start", start);
        out += point("End", along(start, t.StartAzimuth, length));
        out += "      </Line>\n";
        return;
    }
    if (t.StartRadius == t.EndRadius) {
        const double r = t.StartRadius;
        const double side = left ? -90 : 90;
        // The centre lies one radius to the right of the start tangent for a right turn, or to the
        // left for a left turn.
        const NE c = along(start, t.StartAzimuth + side, r);
        // length / r is the sweep in radians. For example, length 100 on radius 200 gives 0.5 rad,
        // about 28.65°.
        const double sweep = length / r / kDegree;  // degrees
        const double endAzimuth = t.StartAzimuth + (left ? -sweep : sweep);
        // Seen from the centre, the start lies at StartAzimuth − side. Turning that by the sweep,
        // as endAzimuth does, gives the end.
        const NE end = along(c, endAzimuth - side, r);
        out += "      <Curve" + common + " radius=\"" + number(r) + "\" rot=\"" + rot + "\" dirStart=\"" +
               number(t.StartAzimuth) + "\" dirEnd=\"" + number(std::fmod(endAzimuth + 720, 360)) +
               "\" crvType=\"arc\">\n";
        out += point("Start", start);
        out += point("Center", c);
        out += point("End", end);
        // The PI lies one tangent length, r·tan(sweep/2), along the start tangent; sweep 90° on
        // radius 100 gives 100. Toward 180° that length grows without bound, so the PI is left out
        // from 179° on.
        if (sweep < 179) out += point("PI", along(start, t.StartAzimuth, r * std::tan(sweep / 2 * kDegree)));
        out += "      </Curve>\n";
        return;
    }
    // A clothoid's end and end azimuth have no closed form here, so they are taken from
    // PointOnElement at the element's end chainage.
    const StationPoint endPoint = PointOnElement(t, t.EndChainage);
    const NE end{endPoint.X, endPoint.Y};
    auto radius = [](double r) { return r == 0 ? std::string("INF") : number(r); };
    out += "      <Spiral" + common + " radiusStart=\"" + radius(t.StartRadius) + "\" radiusEnd=\"" +
           radius(t.EndRadius) + "\" rot=\"" + rot + "\" spiType=\"clothoid\" dirStart=\"" + number(t.StartAzimuth) +
           "\" dirEnd=\"" + number(endPoint.Azimuth) + "\">\n";
    out += point("Start", start);
    if (const auto pi = tangentsMeet(start, t.StartAzimuth, end, endPoint.Azimuth)) out += point("PI", *pi);
    out += point("End", end);
    out += "      </Spiral>\n";
}

void profileXml(std::string& out, const TextTable& profile, const std::string& name) {
    // An empty profile table writes no Profile element at all.
    const int n = CountPvis(profile);
    if (n == 0) return;
    std::vector<Pvi> rows;
    for (int i = 1; i <= n; ++i) rows.push_back(ReadPvi(profile, i));
    out += "    <Profile name=\"" + escaped(name, "线路名") + "\">\n";
    out += "      <ProfAlign name=\"" + escaped(name, "线路名") + "\">\n";
    auto pvi = [&](const char* tag, double station, double elevation, const std::string& attributes) {
        out += std::string("        <") + tag + attributes + ">" + number(station) + " " + number(elevation) + "</" +
               tag + ">\n";
    };
    const Pvi& first = rows.front();
    // A point 100 m before the first curve's BC, on the first grade, lets a reader that takes
    // grades from consecutive points recover GradeBefore. The point after the last EC does the
    // same for GradeAfter.
    const double x0 = CurveLimits(first).BC - 100;
    pvi("PVI", x0, GradeElevation(first.PviChainage, first.PviElevation, first.GradeBefore, x0), "");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Pvi& r = rows[i];
        // The parabola's length is radius times grade change; radius 10000 with a change of 0.03
        // gives 300. A radius of 0 gives length 0 and a plain PVI.
        const double length = std::fabs(r.Radius * (r.GradeAfter - r.GradeBefore));
        const std::string note =
            r.Note.empty() ? ""
                           : " desc=\"" + escaped(r.Note, "竖曲线表" + line(static_cast<int>(i) + 1) + "的说明") + "\"";
        if (length > 0)
            pvi("ParaCurve", r.PviChainage, r.PviElevation, " length=\"" + number(length) + "\"" + note);
        else
            pvi("PVI", r.PviChainage, r.PviElevation, note);
    }
    const Pvi& last = rows.back();
    const double x1 = CurveLimits(last).EC + 100;
    pvi("PVI", x1, GradeElevation(last.PviChainage, last.PviElevation, last.GradeAfter, x1), "");
    out += "      </ProfAlign>\n";
    out += "    </Profile>\n";
}

}  // namespace

std::string LandXmlText(const TextTable& elements, const TextTable* profile, const std::string& name,
                        const Stationing* breaks) {
    const ElementList list = ReadElements(elements);
    std::string body;
    double total = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Element& t = list[i];
        element(body, t, static_cast<int>(i) + 1);
        // The sum of element lengths becomes the Alignment's length attribute.
        total += t.EndChainage - t.StartChainage;
    }
    std::string profileBody;
    if (profile) profileXml(profileBody, *profile, name);

    // The date and time are stamped in UTC through the POSIX gmtime_r.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[16];
    char time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    std::strftime(time, sizeof time, "%H:%M:%S", &utc);

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" date=\"" + std::string(date) +
           "\" time=\"" + time + "\">\n";
    out +=
        "  <Units>\n    <Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\" "
        "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
        "directionUnit=\"decimal degrees\"/>\n  </Units>\n";
    out += "  <Application name=\"Ferolin\" manufacturer=\"Ferolin\" version=\"1\"/>\n";
    out += "  <Alignments>\n";
    out += "    <Alignment name=\"" + escaped(name, "线路名") + "\" length=\"" + number(total) + "\" staStart=\"" +
           number(list.empty() ? 0 : list.front().StartChainage) + "\">\n";
    out += "    <CoordGeom>\n" + body + "    </CoordGeom>\n";
    if (breaks) {
        // After the CoordGeom and before the Profile, where the schema has them.
        for (const Stationing::Break& b : breaks->breaks()) {
            // Each break's chainage becomes staInternal, and its back and ahead stations become
            // staBack and staAhead.
            out += "    <StaEquation staInternal=\"" + number(b.chainage) + "\" staBack=\"" + number(b.back.value) +
                   "\" staAhead=\"" + number(b.ahead.value) + "\"" +
                   (b.note.empty() ? std::string() : " desc=\"" + escaped(b.note, "断链备注") + "\"") + "/>\n";
        }
    }
    out += profileBody;
    out += "    </Alignment>\n  </Alignments>\n</LandXML>\n";
    return out;
}

void WriteLandXml(const std::filesystem::path& file, const TextTable& elements, const TextTable* profile,
                  const std::string& name, const Stationing* breaks) {
    // The whole text is built first, so an escaping error throws before the target file is opened.
    // Commit comes only after write.
    const std::string text = LandXmlText(elements, profile, name, breaks);
    ReplacementFile target(file);
    target.write(text);
    target.commit();
}

}  // namespace ferolin
