/*
 * Imports one alignment from a LandXML document, with its plan elements, station equations and
 * vertical profile, into the program's element table, break rows and profile table; it can also
 * list the alignments a document holds. The bytes are first checked for encoding and for
 * declarations, cut down to the root's Units and Alignments children, and parsed by pugixml under
 * a thread-local memory budget. readUnits fixes the length and angle units that every later reader
 * converts with. readAlignment turns each Line, Curve and Spiral into a ReadElement,
 * checkedStations lays continuous chainage over them, stationEquations builds break rows,
 * elementTable evaluates each element's end against the file's, and profileTable turns the profile
 * points into grade rows. Failures inside travel as Refusal or GapRefusal, and the entry points
 * wrap them with the file's name.
 */
#include "io/landxml_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <utility>
#include <pugixml.hpp>

#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/errors.h"
#include "core/fast/compiled_alignment.h"
#include "core/numbers.h"
#include "core/profile/profile.h"
#include "io/file_error.h"
#include "io/gbk.h"
#include "io/whole_file.h"

namespace ferolin {
namespace {

// Used for every radian and degree conversion below, in azimuths, arc lengths and the turn of an
// element.
constexpr double kPi = std::numbers::pi;

// A failure inside the reader: the reason only; the entry points add the file's name.
class Refusal {
public:
    // why holds the Chinese reason text alone; failure() later puts the file's quoted name in
    // front of it.
    explicit Refusal(std::string why) : why(std::move(why)) {}
    std::string why;
};

// Strips a namespace prefix at the first colon, so "lx:Curve" gives "Curve"; a name without a
// colon is returned whole.
std::string_view localName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Only element nodes can match, so text, comment and declaration nodes are never taken for a
// LandXML element, whatever prefix the writer used.
bool is(pugi::xml_node node, std::string_view name) {
    return node.type() == pugi::node_element && localName(node.name()) == name;
}

// Returns an empty node when nothing matches; pugixml's accessors on an empty node return empty
// nodes and values, so callers can chain child() and attribute() on a missing parent and test only
// the last result.
pugi::xml_node child(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (is(c, name)) return c;
    }
    return {};
}

// The attribute with this local name (attributes are rarely prefixed, but some writers do).
pugi::xml_attribute attribute(pugi::xml_node node, std::string_view name) {
    // The first attribute whose local name matches wins; a duplicate with another prefix is not
    // looked at.
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (localName(a.name()) == name) return a;
    }
    return {};
}

// Lowers ASCII letters only; the cast to unsigned char keeps bytes above 127, such as UTF-8 text
// in names, out of undefined behaviour in tolower.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Both loops cast to unsigned char for the same reason as lower(); an all-blank text ends up
// empty.
std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// A number as the file writes it (C locale, no blanks inside); no result for anything else.
std::optional<double> parseNumber(std::string_view text) {
    // from_chars does not accept a leading plus, so one is removed first; "+12.5" reads as 12.5,
    // and "++1" fails.
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    // from_chars also accepts "inf" and "nan", so the result can be non-finite; every caller
    // checks isfinite itself.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be consumed, so "12m", "1,5" and "1.5 2" all give no result.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Case-insensitive; readers use it where an infinite radius stands for a straight end.
bool isInfinite(std::string_view text) {
    const std::string t = lower(trim(text));
    return t == "inf" || t == "+inf" || t == "infinity" || t == "+infinity";
}

// Where an element stands, for messages: 第3个线元（Curve“C1”）.
std::string describe(pugi::xml_node node, int index) {
    std::string text = "第" + std::to_string(index) + "个线元（" + std::string(localName(node.name()));
    if (const char* name = attribute(node, "name").value(); *name != '\0') text += "“" + std::string(name) + "”";
    return text + "）";
}

// The defaults, metres and radians, stay in force when the document has no Units element.
struct Units {
    // The factor that every coordinate, length, station and elevation is multiplied by on reading.
    double metres = 1;  // one file length unit in metres
    std::string linearName = "meter";
    // Stored lowercased; toDegrees and ElementReader::direction compare against these lowercase
    // names.
    std::string directionName = "radians";
    // Read and checked against knownAngular just as directionName is.
    std::string angularName = "radians";
};

// Degrees from a direction in the file's unit.
double toDegrees(double value, const std::string& unit) {
    if (unit == "radians") return value * 180 / kPi;
    // 400 grads make a full circle, so each grad is 0.9 degrees.
    if (unit == "grads") return value * 0.9;
    if (unit == "decimal dd.mm.ss") {
        const double sign = value < 0 ? -1 : 1;
        const double v = std::fabs(value);
        const double d = std::floor(v);
        const double rest = (v - d) * 100;
        // The small allowance keeps a rest that binary arithmetic leaves as 29.9999999 from
        // flooring to 29 minutes.
        const double m = std::floor(rest + 1e-9);
        const double s = (rest - m) * 100;
        return sign * (d + m / 60 + s / 3600);
    }
    // After the knownAngular check the only unit left here is "decimal degrees".
    return value;  // decimal degrees
}

// Expects a lowercased name; these are the four units toDegrees knows how to convert.
bool knownAngular(const std::string& unit) {
    return unit == "radians" || unit == "grads" || unit == "decimal degrees" || unit == "decimal dd.mm.ss";
}

// Metric is preferred when both Metric and Imperial exist; notes records a line for each
// conversion so the user sees what the file's units were.
Units readUnits(pugi::xml_node root, std::vector<std::string>& notes) {
    Units units;
    const pugi::xml_node unitsNode = child(root, "Units");
    pugi::xml_node system = child(unitsNode, "Metric");
    if (!system) system = child(unitsNode, "Imperial");
    // Without a unit system the defaults are kept and no note is written, so radians are then
    // assumed silently.
    if (!system) return units;
    if (const auto a = attribute(system, "linearUnit")) {
        // The unit is matched in lower case, but linearName keeps the file's spelling for the
        // note.
        const std::string unit(trim(a.value()));
        units.linearName = unit;
        const std::string l = lower(unit);
        if (l == "meter" || l == "metre")
            units.metres = 1;
        else if (l == "millimeter" || l == "millimetre")
            units.metres = 0.001;
        else if (l == "centimeter" || l == "centimetre")
            units.metres = 0.01;
        else if (l == "kilometer" || l == "kilometre")
            units.metres = 1000;
        else if (l == "foot" || l == "internationalfoot")
            units.metres = 0.3048;
        else if (l == "ussurveyfoot")
            units.metres = 1200.0 / 3937.0;
        else
            throw Refusal("不支持的长度单位“" + unit + "”（Units的linearUnit）");
    }
    // Each pair joins an attribute name to the Units field it fills, so both angle units go
    // through the same check.
    for (auto [key, target] :
         {std::pair{"directionUnit", &units.directionName}, std::pair{"angularUnit", &units.angularName}}) {
        if (const auto a = attribute(system, key)) {
            const std::string unit = lower(trim(a.value()));
            if (!knownAngular(unit)) {
                throw Refusal("不支持的角度单位“" + std::string(a.value()) + "”（Units的" + key + "）");
            }
            *target = unit;
        }
    }
    // Nothing is noted for metres; for feet the note shows the factor, for example 1 foot = 0.3048
    // m.
    if (units.metres != 1) {
        notes.push_back("文件的长度单位为" + units.linearName + "，坐标、长度、里程和高程已换算为米（1 " +
                        units.linearName + " = " + NumberToText(units.metres) + " m）");
    }
    // Radians, grads and dd.mm.ss all produce this note; decimal degrees need no conversion and
    // are not mentioned.
    if (units.directionName != "decimal degrees") {
        notes.push_back("文件的方向单位为" + units.directionName + "，方位角已换算为度");
    }
    return units;
}

// A few numbers from an element's text ("northing easting [elevation]").
std::vector<double> numbersIn(std::string_view text, std::size_t most) {
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < most) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        const std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // Reached only when nothing but trailing blanks is left.
        if (i == start) break;
        const auto v = parseNumber(text.substr(start, i - start));
        // The bad token is quoted to at most 40 bytes so that a long run of junk does not flood
        // the message.
        if (!v)
            throw Refusal("“" + std::string(text.substr(start, std::min<std::size_t>(i - start, 40))) + "”不是数字");
        out.push_back(*v);
    }
    return out;
}

// Northing and easting in metres, in the order LandXML writes them inside point elements.
struct Point2 {
    double n = 0;
    double e = 0;
};

// Wraps one geometry element with its description and the document's units, so each check can fail
// with a message that starts with the element's place, as in "第3个线元（Curve“C1”）缺少Center坐标". It
// keeps a reference to the Units, so the Units must outlive the reader; readAlignment makes one
// reader per element inside its loop.
class ElementReader {
public:
    ElementReader(pugi::xml_node node, int index, const Units& units)
        : node_(node), where_(describe(node, index)), units_(units) {}

    // Marked noreturn so callers need no return after it, as in rot() where control falls off the
    // end once fail() has been called.
    [[noreturn]] void fail(const std::string& why) const { throw Refusal(where_ + why); }
    [[nodiscard]] const std::string& where() const { return where_; }

    // Gives no result only when the child element is absent; a child that is present but short,
    // non-numeric or non-finite is refused. Numbers past the first two, such as an elevation, are
    // ignored.
    std::optional<Point2> point(std::string_view name) const {
        const pugi::xml_node p = child(node_, name);
        if (!p) return std::nullopt;
        std::vector<double> v;
        try {
            v = numbersIn(p.text().get(), 2);
        } catch (const Refusal& r) {
            // Rethrown with the element's description and the coordinate's name in front of
            // numbersIn's reason.
            fail("的" + std::string(name) + "坐标中" + r.why);
        }
        if (v.size() < 2) fail("的" + std::string(name) + "缺少坐标（应为“北坐标 东坐标”）");
        for (double x : v) {
            if (!std::isfinite(x)) fail("的" + std::string(name) + "坐标不是有限的数");
        }
        return Point2{v[0] * units_.metres, v[1] * units_.metres};
    }
    Point2 requiredPoint(std::string_view name) const {
        const auto p = point(name);
        if (!p) fail("缺少" + std::string(name) + "坐标");
        return *p;
    }
    // A finite number attribute (in file units, unconverted); no result when absent.
    std::optional<double> number(std::string_view name) const {
        const pugi::xml_attribute a = attribute(node_, name);
        if (!a) return std::nullopt;
        const auto v = parseNumber(a.value());
        if (!v || !std::isfinite(*v)) {
            fail("的" + std::string(name) + "“" + std::string(a.value()).substr(0, 40) + "”不是有限的数");
        }
        return v;
    }
    // The same as number(), but converted to metres, for lengths and stations.
    std::optional<double> length(std::string_view name) const {
        auto v = number(name);
        if (v) *v *= units_.metres;
        return v;
    }
    // A radius in metres, 0 for INF; no result when absent.
    std::optional<double> radius(std::string_view name) const {
        const pugi::xml_attribute a = attribute(node_, name);
        if (!a) return std::nullopt;
        // INF in any of the spellings isInfinite accepts becomes 0, which the element table reads
        // as a straight end.
        if (isInfinite(a.value())) return 0.0;
        // The dereference cannot fail: the attribute exists, and number() refuses rather than
        // returning nothing.
        const double r = *number(name) * units_.metres;
        // The sign is dropped, so -500 reads as 500; a magnitude above 1e15 metres is taken as
        // infinite, 0.
        return std::fabs(r) > 1e15 ? 0.0 : std::fabs(r);
    }
    // A direction in degrees; refused beyond ±720 degrees and, in dd.mm.ss, with 60 minutes or seconds.
    std::optional<double> direction(std::string_view name) const {
        const auto v = number(name);
        if (!v) return std::nullopt;
        const std::string shown =
            "的" + std::string(name) + "“" + std::string(attribute(node_, name).value()).substr(0, 40) + "”";
        if (units_.directionName == "decimal dd.mm.ss") {
            // In dd.mm.ss, 12.6000 gives 60 minutes and 12.3060 gives 60 seconds; both are
            // refused, and so is a seconds value within 1e-6 of 60.
            const double rest = (std::fabs(*v) - std::floor(std::fabs(*v))) * 100;
            const double minutes = std::floor(rest + 1e-9);
            if (minutes >= 60 || (rest - minutes) * 100 >= 60 - 1e-6)
                fail(shown + "不是有效的度分秒（分和秒应小于60）");
        }
        const double degrees = toDegrees(*v, units_.directionName);
        // Written as a negated <= so that a NaN produced by the conversion is refused too.
        if (!(std::fabs(degrees) <= kMaxStartAzimuth)) fail(shown + "超出±720度");
        return degrees;
    }
    // Maps cw to 右 and ccw to 左, the words the program's TurnSide uses; no result when absent,
    // refusal for any other text.
    std::optional<std::string> rot() const {
        const pugi::xml_attribute a = attribute(node_, "rot");
        if (!a) return std::nullopt;
        const std::string r = lower(trim(a.value()));
        if (r == "cw") return std::string("右");
        if (r == "ccw") return std::string("左");
        fail("的rot“" + std::string(a.value()).substr(0, 40) + "”应为cw或ccw");
    }
    // pugixml gives an empty string for a missing attribute, so this never fails.
    std::string text(std::string_view name) const { return attribute(node_, name).value(); }

private:
    pugi::xml_node node_;
    std::string where_;
    const Units& units_;
};

// Azimuth clockwise from north in [0, 360): atan2 takes the east difference first. A point due
// east gives 90, one due south 180, one due west -90, folded to 270.
double azimuthBetween(Point2 a, Point2 b) {
    double az = std::atan2(b.e - a.e, b.n - a.n) * 180 / kPi;
    if (az < 0) az += 360;
    return az;
}

double distance(Point2 a, Point2 b) { return std::hypot(b.n - a.n, b.e - a.e); }

// Folds any angle into [0, 360): -30 gives 330 and 725 gives 5.
double fold(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360;
    return d;
}

// One element before it becomes a row: its chainage is set once all are read.
struct ReadElement {
    Element input;
    // Metres; checkedStations adds it to the running chainage and elementTable evaluates the
    // element up to the resulting end.
    double length = 0;
    // The file's End point, kept only so elementTable can compare it with the computed end; a
    // Spiral may lack it.
    std::optional<Point2> fileEnd;
    // The element's own staStart, used only for the comparison in checkedStations; the chainage
    // itself is always laid out from the lengths.
    std::optional<double> fileStation;
    std::optional<double> geometryAzimuth;  // the start azimuth from the geometry, when the file also gives dir
    bool radiusFromGeometry = false;        // a Curve without radius: Start to Center
    // The element's description from its ElementReader, put at the front of later notes about it.
    std::string where;
};

// Unnamed elements get their kind and position, for example "直线3" for the third element.
std::string nameOrKind(pugi::xml_node node, const char* kind, int index) {
    const std::string name = attribute(node, "name").value();
    return name.empty() ? std::string(kind) + std::to_string(index) : name;
}

// The length is taken from the file when given, otherwise from the Start–End distance; the azimuth
// comes from dir when given, otherwise from Start towards End.
ReadElement readLine(const ElementReader& r, pugi::xml_node node, int index) {
    ReadElement e;
    const Point2 start = r.requiredPoint("Start");
    const Point2 end = r.requiredPoint("End");
    e.length = r.length("length").value_or(distance(start, end));
    if (e.length < 0) r.fail("的长度length为负数");
    // A length of 0 is taken as not given.
    if (e.length == 0) e.length = distance(start, end);
    const auto dir = r.direction("dir");
    e.input.StartAzimuth = dir ? fold(*dir) : azimuthBetween(start, end);
    // Recorded only when Start and End are more than a micrometre apart, since a degenerate line
    // has no direction to compare with dir.
    if (dir && distance(start, end) > 1e-6) e.geometryAzimuth = azimuthBetween(start, end);
    // The program's X is the northing and Y the easting.
    e.input.StartX = start.n;
    e.input.StartY = start.e;
    e.input.TurnSide = "无";
    e.input.Note = nameOrKind(node, "直线", index);
    e.fileEnd = end;
    return e;
}

// Start, Center, End and rot are required and PI is optional. The radius is the radius attribute
// when present, otherwise the Start–Center distance, which is then flagged so that elementTable
// can note it.
ReadElement readCurve(const ElementReader& r, pugi::xml_node node, int index) {
    ReadElement e;
    const Point2 start = r.requiredPoint("Start");
    const Point2 center = r.requiredPoint("Center");
    const Point2 end = r.requiredPoint("End");
    const auto pi = r.point("PI");
    const std::optional<std::string> rot = r.rot();
    if (!rot) r.fail("缺少转向rot（cw或ccw）");
    const bool right = *rot == "右";
    double radius = distance(start, center);
    if (const pugi::xml_attribute a = attribute(node, "radius")) {
        // An INF radius makes no circle, so it is refused; radius() would also turn a value above
        // 1e15 into 0, which the > 0 test then refuses.
        const std::optional<double> typed = isInfinite(a.value()) ? std::nullopt : r.radius("radius");
        if (!typed || !(*typed > 0) || *typed > kMaxCoordinate) {
            r.fail("的半径radius“" + std::string(a.value()).substr(0, 40) + "”不是圆曲线可有的半径");
        }
        radius = *typed;
    } else {
        e.radiusFromGeometry = true;
    }
    if (!(radius > 0)) r.fail("的半径为0（Start与Center重合）");
    // Start azimuth: the file's direction, else the tangent at Start (towards the PI when given).
    const double fromGeometry = pi && distance(start, *pi) > 1e-9
                                    ? azimuthBetween(start, *pi)
                                    : fold(azimuthBetween(center, start) + (right ? 90 : -90));
    double azimuth = fromGeometry;
    // dirStart overrides the geometry, but the geometric direction is kept so that elementTable
    // can report how far apart the two are.
    if (const auto dir = r.direction("dirStart")) {
        azimuth = fold(*dir);
        e.geometryAzimuth = fromGeometry;
    }
    double length;
    if (const auto l = r.length("length")) {
        length = *l;
    } else {
        // The angle swept from Start to End around the centre in the turning direction.
        double sweep = azimuthBetween(center, end) - azimuthBetween(center, start);
        if (!right) sweep = -sweep;
        // Example: Start at radial 90 and End at radial 180 give a sweep of 90 cw; the same points
        // ccw give -90, folded to 270. Coinciding Start and End give 0, which the check below
        // refuses.
        sweep = fold(sweep);
        length = radius * sweep * kPi / 180;
    }
    if (!(length > 0)) r.fail("的长度length不是正数");
    e.length = length;
    // Both radii are the same because a circular arc has constant curvature; the two zeros are the
    // chainages, which checkedStations sets.
    e.input = {nameOrKind(node, "圆曲线", index), 0, 0, start.n, start.e, azimuth, *rot, radius, radius};
    e.fileEnd = end;
    return e;
}

// previousEnd: the end azimuth of the element before, NaN when there is none.
ReadElement readSpiral(const ElementReader& r, pugi::xml_node node, int index, double previousEnd) {
    ReadElement e;
    const std::string type = lower(trim(r.text("spiType")));
    if (!type.empty() && type != "clothoid") {
        r.fail("的缓和曲线类型spiType为“" + r.text("spiType").substr(0, 40) + "”，只能读取回旋线（clothoid）");
    }
    const Point2 start = r.requiredPoint("Start");
    const auto end = r.point("End");
    const auto pi = r.point("PI");
    const auto length = r.length("length");
    if (!length) r.fail("缺少长度length");
    if (!(*length > 0)) r.fail("的长度length不是正数");
    // A radius of 0 here means INF, a straight end, as radius() returns it.
    const auto rs = r.radius("radiusStart");
    const auto re = r.radius("radiusEnd");
    if (!rs || !re) r.fail("缺少起点或终点半径（radiusStart、radiusEnd）");
    // Compared after conversion, so INF at both ends, or INF and 1e16, count as equal and are
    // refused.
    if (*rs == *re) r.fail("的起点半径与终点半径相同，不是缓和曲线");
    const std::optional<std::string> rot = r.rot();
    if (!rot) r.fail("缺少转向rot（cw或ccw）");
    double azimuth = 0;
    if (const auto dir = r.direction("dirStart")) {
        azimuth = fold(*dir);
        // As with curves, the PI direction is kept only for the comparison note, never used for
        // the azimuth when dirStart is given.
        if (pi && distance(start, *pi) > 1e-9) e.geometryAzimuth = azimuthBetween(start, *pi);
    } else if (pi && distance(start, *pi) > 1e-9) {
        azimuth = azimuthBetween(start, *pi);
    } else if (std::isfinite(previousEnd)) {
        azimuth = previousEnd;
    } else {
        r.fail("缺少起点方向（dirStart或PI）");
    }
    e.length = *length;
    e.input = {nameOrKind(node, "缓和曲线", index), 0, 0, start.n, start.e, azimuth, *rot, *rs, *re};
    e.fileEnd = end;
    return e;
}

// staStart is in metres and stays 0 when the alignment gives none.
struct AlignmentRead {
    std::vector<ReadElement> elements;
    double staStart = 0;
};

// The Alignment nodes of the document (LandXML/Alignments/Alignment).
std::vector<pugi::xml_node> alignmentsOf(pugi::xml_node root) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node group = root.first_child(); group; group = group.next_sibling()) {
        if (!is(group, "Alignments")) continue;
        for (pugi::xml_node a = group.first_child(); a; a = a.next_sibling()) {
            if (!is(a, "Alignment")) continue;
            if (static_cast<int>(out.size()) >= kMaxLandXmlAlignments) {
                throw Refusal("文件中的线路超过" + std::to_string(kMaxLandXmlAlignments) + "条");
            }
            out.push_back(a);
        }
    }
    return out;
}

// Chain and IrregularLine count as geometry so that they are numbered like the others, refused
// with a clear message on import and counted when listing.
bool isGeometry(pugi::xml_node n) {
    return n.type() == pugi::node_element &&
           (is(n, "Line") || is(n, "Curve") || is(n, "Spiral") || is(n, "Chain") || is(n, "IrregularLine"));
}

// Rounds to the given number of decimals before NumberToText writes the value, so notes do not
// show floating-point tails.
std::string fmt(double x, int decimals) { return NumberToText(RoundTo(decimals, x)); }

// Reads the staStart and the CoordGeom elements of one alignment, in document order. Elements are
// numbered among geometry children only, so other children do not shift the numbers in messages.
AlignmentRead readAlignment(pugi::xml_node alignment, const Units& units) {
    AlignmentRead out;
    if (const pugi::xml_attribute a = attribute(alignment, "staStart")) {
        const auto v = parseNumber(a.value());
        if (!v || !std::isfinite(*v))
            throw Refusal("线路的staStart“" + std::string(a.value()).substr(0, 40) + "”不是有限的数");
        out.staStart = *v * units.metres;
    }
    const pugi::xml_node geometry = child(alignment, "CoordGeom");
    if (!geometry) throw Refusal("线路没有平面线形（CoordGeom）");
    int index = 0;
    // NaN until the first element has been read, so a first Spiral with neither dirStart nor PI is
    // refused.
    double previousEnd = std::numeric_limits<double>::quiet_NaN();
    for (pugi::xml_node n = geometry.first_child(); n; n = n.next_sibling()) {
        if (!isGeometry(n)) continue;
        if (++index > kMaxLandXmlElements) {
            throw Refusal("线路的线元超过" + std::to_string(kMaxLandXmlElements) + "个");
        }
        const ElementReader r(n, index, units);
        if (is(n, "Chain")) r.fail("是点号链（Chain），不能读取：请在设计软件中导出为Line、Curve和Spiral");
        if (is(n, "IrregularLine")) r.fail("是不规则线（IrregularLine），不能读取");
        // Any element here that is not a Line or a Curve is a Spiral, since Chain and
        // IrregularLine have already been refused.
        ReadElement e = is(n, "Line")    ? readLine(r, n, index)
                        : is(n, "Curve") ? readCurve(r, n, index)
                                         : readSpiral(r, n, index, previousEnd);
        e.where = r.where();
        if (const auto s = r.length("staStart")) e.fileStation = *s;
        out.elements.push_back(std::move(e));
        // The end azimuth, for a following spiral that gives no direction of its own: the curvature runs
        // linearly, so the element turns by its length times the mean curvature.
        const Element& t = out.elements.back().input;
        // A radius of 0 stands for infinity, whose curvature is 0. Example: a 100 m spiral from
        // INF to 500 m gives k0 = 0 and k1 = 0.002, so it turns 0.001 × 100 = 0.1 rad, about
        // 5.7296 degrees.
        const double k0 = t.StartRadius == 0 ? 0 : 1 / t.StartRadius;
        const double k1 = t.EndRadius == 0 ? 0 : 1 / t.EndRadius;
        const double turn = (k0 + k1) / 2 * out.elements.back().length * 180 / kPi;
        // A left turn decreases the azimuth and a right one increases it; a line, with both
        // curvatures 0, keeps its start azimuth.
        previousEnd = fold(t.StartAzimuth + (t.TurnSide == "左" ? -turn : turn));
    }
    if (out.elements.empty()) throw Refusal("线路的CoordGeom中没有线元（Line、Curve、Spiral）");
    return out;
}

// The least step between an element's staStart and the running chainage that is reported, metres.
constexpr double kStationStep = 0.0005;

// Two numbers with three decimals, or as many more as it takes for their texts to differ.
std::pair<std::string, std::string> differingTexts(double a, double b) {
    for (int decimals = 3;; ++decimals) {
        std::string ta = fmt(a, decimals);
        std::string tb = fmt(b, decimals);
        if (ta != tb || decimals >= 9) return {std::move(ta), std::move(tb)};
    }
}

// Sets every element's start and end chainage by adding lengths from staStart, whatever the file's
// own staStart values say. It must run before stationEquations and elementTable, which read
// EndChainage.
void checkedStations(AlignmentRead& read, std::vector<std::string>& notes) {
    double chainage = read.staStart;
    std::vector<std::string> jumps;
    for (ReadElement& e : read.elements) {
        // Steps below half a millimetre are the rounding of the file's own numbers, not a jump.
        if (e.fileStation && std::fabs(*e.fileStation - chainage) > kStationStep) {
            // At most five differences are quoted, followed by a single "……" however many more
            // there are.
            if (jumps.size() < 5) {
                const auto [file, continuous] = differingTexts(*e.fileStation, chainage);
                jumps.push_back(e.where + "的staStart为" + file + "，连续里程为" + continuous);
            } else if (jumps.size() == 5) {
                jumps.push_back("……");
            }
        }
        // StartChainage is set before the length is added, so each element begins exactly where
        // the one before ends.
        e.input.StartChainage = chainage;
        chainage += e.length;
        e.input.EndChainage = chainage;
    }
    if (!jumps.empty()) {
        std::string note =
            "线元的起点里程（staStart）不连续，已从线路起点里程" + fmt(read.staStart, 3) + "按线元长度连续排列里程：";
        for (std::size_t i = 0; i < jumps.size(); ++i) note += (i ? "；" : "") + jumps[i];
        notes.push_back(note);
    }
}

// The station equations as a break table. The station shown at internal station s (staStart plus the
// distance along, which is the program's continuous chainage) is staAhead + (s - staInternal) of the last
// equation at or before s; before the first it is s. Each equation becomes a row from the station reached
// there from behind to staAhead. A staBack that disagrees with the stretch before it is noted and the
// reached station kept (the rule needs only staInternal and staAhead); an equation that changes no station
// (kilometre posts in some national profiles: staInternal = staAhead, staBack the kilometre's length) is
// noted and left out.
std::vector<ChainBreakRow> stationEquations(const AlignmentRead& read, pugi::xml_node alignment,
                                            std::vector<std::string>& notes, const Units& units) {
    // number is the position among all StaEquation children, counting skipped ones, so messages
    // point at the right equation in the file.
    struct Equation {
        int number = 0;
        double internal = 0;
        double ahead = 0;
        std::optional<double> back;
        std::string desc;
    };
    std::vector<Equation> equations;
    std::vector<std::string> problems;
    int number = 0;
    bool decreasing = false;
    for (pugi::xml_node n = alignment.first_child(); n; n = n.next_sibling()) {
        if (!is(n, "StaEquation")) continue;
        ++number;
        // Converts to metres and gives no result for a missing value, a non-number, or one that
        // becomes non-finite once converted.
        const auto value = [&](const char* name) -> std::optional<double> {
            const auto v = parseNumber(attribute(n, name).value());
            if (!v || !std::isfinite(*v * units.metres)) return std::nullopt;
            return *v * units.metres;
        };
        const auto internal = value("staInternal");
        const auto ahead = value("staAhead");
        // A single decreasing equation marks the whole set, and it is checked before the
        // missing-value skip, so even an equation left out for missing values counts.
        if (std::string_view(attribute(n, "staIncrement").value()) == "decreasing") decreasing = true;
        if (!internal || !ahead) {
            problems.push_back("第" + std::to_string(number) + "个StaEquation缺少staInternal或staAhead，未导入");
            continue;
        }
        equations.push_back({number, *internal, *ahead, value("staBack"), attribute(n, "desc").value()});
    }
    // With no usable equations only the reasons they were skipped are noted, and the alignment
    // keeps its continuous chainage.
    if (equations.empty()) {
        notes.insert(notes.end(), problems.begin(), problems.end());
        return {};
    }
    if (decreasing) {
        notes.push_back(
            "文件中的断链（StaEquation）有staIncrement=\"decreasing\"（桩号沿线递减），本程序的断链表"
            "不支持递减的桩号，" +
            std::to_string(number) + "处断链均未导入，里程按连续里程导入");
        // number counts every StaEquation seen, so the note gives the file's total, skipped ones
        // included.
        return {};
    }
    // Stable, so equations with the same staInternal keep their order in the file.
    std::stable_sort(equations.begin(), equations.end(),
                     [](const Equation& a, const Equation& b) { return a.internal < b.internal; });
    const auto station = [](double value) { return FormatStation("K", value, 6, StationDecimals::UpTo); };
    std::vector<ChainBreakRow> rows;
    std::vector<std::string> applied;
    // Walking from the alignment's start: with staStart 0, an equation at internal 1000 with ahead
    // 1200 reaches 1000 and gives the row 1000 → 1200; a next one at internal 1500 with ahead 1600
    // reaches 1200 + 500 = 1700 and gives the row 1700 → 1600.
    double internalBefore = read.staStart;
    double shownBefore = read.staStart;
    for (const Equation& e : equations) {
        const std::string where =
            "第" + std::to_string(e.number) + "个StaEquation（staInternal=" + fmt(e.internal, 3) + "）";
        const double reached = shownBefore + (e.internal - internalBefore);
        // The same half-millimetre tolerance as kStationStep; a disagreeing staBack is only
        // reported, and the reached station is used.
        if (e.back && std::fabs(*e.back - reached) > 0.0005) {
            problems.push_back(where + "的staBack为" + fmt(*e.back, 3) + "，与前一段推得的桩号" + fmt(reached, 3) +
                               "不符，断链前桩号取" + fmt(reached, 3));
        }
        if (std::fabs(e.ahead - reached) <= 1e-6) {
            problems.push_back(where + "：staAhead=" + fmt(e.ahead, 3) +
                               "，与前一段推得的桩号相同，不改变桩号，未列入断链表" +
                               (e.back ? "（staBack=" + fmt(*e.back, 3) + "）" : std::string()));
        } else {
            rows.push_back({station(reached), station(e.ahead), e.desc});
            applied.push_back(rows.back().back + " = " + rows.back().ahead);
        }
        // The walk moves on even for an equation left out, which changes nothing because its ahead
        // equals the reached station to within 1e-6.
        internalBefore = e.internal;
        shownBefore = e.ahead;
    }
    notes.insert(notes.end(), problems.begin(), problems.end());
    // Always the last element's end, since readAlignment refuses an alignment without elements.
    const double end = read.elements.empty() ? read.staStart : read.elements.back().input.EndChainage;
    // Built only to check the rows over the alignment's chainage range; a StationError drops every
    // row, not just the offending one.
    try {
        (void)Stationing(rows, ChainageRange{read.staStart, end});
    } catch (const StationError& e) {
        notes.push_back(std::string("文件中的断链（StaEquation）不能组成断链表，未导入，里程按连续里程导入：") +
                        e.what());
        return {};
    }
    if (!rows.empty()) {
        std::string note = "已按文件中的断链（StaEquation）建立断链表，共" + std::to_string(rows.size()) +
                           "行（线元表的里程仍为连续里程）：";
        // At most 20 equations are quoted, with "……" when there are more.
        for (std::size_t i = 0; i < applied.size() && i < 20; ++i) note += (i ? "；" : "") + applied[i];
        if (applied.size() > 20) note += "；……";
        notes.push_back(note);
    }
    return rows;
}

// Refused only for the gaps between computed ends and the file's: the message, for LandXmlGapError.
struct GapRefusal {
    std::string why;
};

// Row 0 holds the headers and row i the i-th element. Every element must pass
// ElementLimitViolation before the alignment is compiled; each element with a file End is then
// evaluated at its EndChainage and the distance to that End measured. Ends beyond
// kLandXmlEndTolerance refuse the import unless options.acceptGaps is set, in which case they are
// only noted.
TextTable elementTable(const AlignmentRead& read, std::vector<std::string>& notes,
                       const LandXmlImportOptions& options) {
    TextTable table(static_cast<int>(read.elements.size()) + 1, kElementColumns);
    const auto& headers = ElementHeaders();
    for (int c = 0; c < kElementColumns; ++c) table.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    // Starts below any distance, so the largest-gap note appears only when at least one element
    // has an End.
    double largest = -1;
    std::string largestWhere;
    std::vector<std::pair<std::string, double>> gaps;  // beyond the tolerance
    ElementList list;
    for (const ReadElement& e : read.elements) {
        if (const auto limit = ElementLimitViolation(e.input)) throw Refusal(e.where + "：" + *limit);
        list.push_back(e.input);
    }
    // The exact element evaluation: thousands of elements are checked in moments.
    const CompiledAlignment compiled(std::move(list));
    int row = 0;
    for (const ReadElement& e : read.elements) {
        ++row;
        if (e.fileEnd) {
            StationPoint p;
            try {
                // row counts elements from 1, as the table rows do.
                p = compiled.pointOnElement(row, e.input.EndChainage);
            } catch (const Error& error) {
                throw Refusal(e.where + "无法计算：" + error.what());
            }
            // p.X is compared with the northing and p.Y with the easting, the same pairing the
            // elements were built with.
            const double gap = std::hypot(p.X - e.fileEnd->n, p.Y - e.fileEnd->e);
            // Written as a negated <= so that a NaN distance counts as a gap.
            if (!(gap <= kLandXmlEndTolerance)) gaps.emplace_back(e.where, gap);
            if (gap > largest) {
                largest = gap;
                largestWhere = e.where;
            }
        }
        const Element& t = e.input;
        const std::string cells[] = {t.Note,
                                     NumberToText(t.StartChainage),
                                     NumberToText(t.EndChainage),
                                     NumberToText(t.StartX),
                                     NumberToText(t.StartY),
                                     NumberToText(t.StartAzimuth),
                                     t.TurnSide,
                                     NumberToText(t.StartRadius),
                                     NumberToText(t.EndRadius)};
        for (int c = 0; c < kElementColumns; ++c) table.setCell(row, c, cells[c]);
    }
    // A dir that disagrees with the element's own points hints at directions measured another way.
    double turned = 0;
    std::string turnedWhere;
    for (const ReadElement& e : read.elements) {
        if (!e.geometryAzimuth) continue;
        // remainder brings the difference into [-180, 180], so 359.9 against 0.1 counts as 0.2
        // degrees, not 359.8.
        const double d = std::fabs(std::remainder(e.input.StartAzimuth - *e.geometryAzimuth, 360.0));
        if (d > turned) {
            turned = d;
            turnedWhere = e.where;
        }
    }
    // Differences up to a thousandth of a degree are not noted.
    if (turned > 1e-3) {
        notes.push_back("文件给出的起点方向（dir、dirStart）与线元的坐标算出的方向最多相差" + fmt(turned, 4) + "度（" +
                        turnedWhere + "），已按文件给出的方向导入；请核对文件的方向单位和方向的量法");
    }
    if (largest >= 0) {
        notes.push_back("按导入的线元算出的终点与文件中各线元终点（End）的最大差为" + fmt(largest * 1000, 3) + " mm（" +
                        largestWhere + "）");
    }
    if (!gaps.empty()) {
        std::string list;
        for (std::size_t i = 0; i < gaps.size() && i < 20; ++i) {
            list += (i ? "；" : "") + gaps[i].first + "相差" + fmt(gaps[i].second * 1000, 3) + " mm";
        }
        if (gaps.size() > 20) list += "；……";
        const std::string counted = std::to_string(gaps.size()) +
                                    "个线元按导入的数据算出的终点与文件中的终点（End）相差超过" +
                                    fmt(kLandXmlEndTolerance * 1000, 3) + " mm：" + list;
        // The gap list in the message is capped at 20 entries, like the note.
        if (!options.acceptGaps) {
            throw GapRefusal{counted + "。文件的方向、半径或长度与其坐标不符"};
        }
        notes.push_back(counted + "（已按确认导入）");
    }
    int fromGeometry = 0;
    std::string firstFromGeometry;
    for (const ReadElement& e : read.elements) {
        if (!e.radiusFromGeometry) continue;
        // Only the first such curve is named; the others are counted.
        if (fromGeometry++ == 0) firstFromGeometry = e.where;
    }
    if (fromGeometry > 0) {
        notes.push_back(firstFromGeometry + (fromGeometry > 1 ? "等" + std::to_string(fromGeometry) + "个圆曲线" : "") +
                        "没有给出半径（radius），半径取起点到圆心（Center）的距离");
    }
    return table;
}

// One point of a ProfAlign: station, elevation, and the curve there.
struct ProfilePoint {
    double station = 0;
    double elevation = 0;
    // Pvi has no curve; Para and Circ carry their size in the size field.
    enum Kind { Pvi, Para, Circ } kind = Pvi;
    double size = 0;  // Para: length; Circ: radius (metres)
    std::string where;
    std::string note;          // desc or name, for the row's note
    bool crestMarked = false;  // a CircCurve whose radius the file gives negative
};

// The largest elevation difference between a circular vertical curve of radius R at a PVI and the
// parabola of the same radius there, with the grades on both sides.
double circleParabolaDifference(double g1, double g2, double radius) {
    const double t1 = std::atan(g1);
    const double t2 = std::atan(g2);
    const double s = g2 > g1 ? 1.0 : -1.0;  // sag: the centre is above
    const double tangent = radius * std::tan(std::fabs(t2 - t1) / 2);
    // BC lies one tangent length back along the incoming grade, at the angle t1.
    const double bcX = -tangent * std::cos(t1);
    const double bcZ = -tangent * std::sin(t1);
    // The centre is one radius from BC along the normal to the incoming grade, on the side s
    // selects.
    const double cx = bcX - s * radius * std::sin(t1);
    const double cz = bcZ + s * radius * std::cos(t1);
    const double ecX = tangent * std::cos(t2);
    Pvi pvi{"", g1, g2, radius, 0, 0};
    const CurveRange range = CurveLimits(pvi);
    const double from = std::min(bcX, range.BC);
    const double to = std::max(ecX, range.EC);
    double largest = 0;
    constexpr int kSamples = 400;
    for (int i = 0; i <= kSamples; ++i) {
        const double x = from + (to - from) * i / kSamples;
        double circle;
        if (x < bcX)
            circle = g1 * x;
        else if (x > ecX)
            circle = g2 * x;
        else
            circle = cz - s * std::sqrt(std::max(0.0, radius * radius - (x - cx) * (x - cx)));
        double parabola;
        if (x <= range.BC)
            parabola = g1 * x;
        else if (x >= range.EC)
            parabola = g2 * x;
        else
            parabola = CurveElevation(pvi, x);
        largest = std::max(largest, std::fabs(circle - parabola));
    }
    return largest;
}

// Uses the ProfAlign of the first Profile that has one, and gives no result when none does. PVI,
// ParaCurve and CircCurve points are read in order and other elements skipped; the first and last
// points only give grades, and each point between them becomes a row with its grades in percent,
// radius, station and elevation. A ParaCurve's length becomes a radius: length 200 with grades 1%
// and -2% gives 200 / 0.03, about 6666.67.
std::optional<TextTable> profileTable(pugi::xml_node alignment, const Units& units, std::vector<std::string>& notes) {
    pugi::xml_node prof;
    // A Profile without ProfAlign leaves prof empty, so the search goes on to the next Profile.
    for (pugi::xml_node p = alignment.first_child(); p && !prof; p = p.next_sibling()) {
        if (is(p, "Profile")) prof = child(p, "ProfAlign");
    }
    if (!prof) return std::nullopt;
    std::vector<ProfilePoint> points;
    for (pugi::xml_node n = prof.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        // Numbered by the points accepted so far, so skipped elements do not advance the count.
        const std::string where =
            "纵断面第" + std::to_string(points.size() + 1) + "个变坡点（" + std::string(localName(n.name())) + "）";
        if (is(n, "UnsymParaCurve")) throw Refusal(where + "是不对称竖曲线（UnsymParaCurve），不能读取");
        ProfilePoint p;
        if (is(n, "PVI"))
            p.kind = ProfilePoint::Pvi;
        else if (is(n, "ParaCurve"))
            p.kind = ProfilePoint::Para;
        else if (is(n, "CircCurve"))
            p.kind = ProfilePoint::Circ;
        else
            continue;
        // Past kMaxLandXmlPvis the profile is refused rather than cut short.
        if (static_cast<int>(points.size()) >= kMaxLandXmlPvis) {
            throw Refusal("纵断面的变坡点超过" + std::to_string(kMaxLandXmlPvis) + "个");
        }
        std::vector<double> v;
        try {
            v = numbersIn(n.text().get(), 2);
        } catch (const Refusal& r) {
            throw Refusal(where + "中" + r.why);
        }
        if (v.size() < 2) throw Refusal(where + "缺少里程和高程");
        if (!std::isfinite(v[0]) || !std::isfinite(v[1])) throw Refusal(where + "的里程或高程不是有限的数");
        p.station = v[0] * units.metres;
        p.elevation = v[1] * units.metres;
        if (!(std::fabs(p.elevation) <= kMaxPviElevation)) {
            throw Refusal(where + "的高程" + NumberToText(p.elevation) + "米超出±10000米");
        }
        if (!(std::fabs(p.station) <= kMaxPviChainage)) {
            throw Refusal(where + "的里程" + NumberToText(p.station) + "超出±10000公里");
        }
        p.where = where;
        p.note = attribute(n, "desc").value();
        // The row's name prefers desc and falls back to name; with neither, row i is called 变坡点i.
        if (p.note.empty()) p.note = attribute(n, "name").value();
        if (p.kind != ProfilePoint::Pvi) {
            const char* key = p.kind == ProfilePoint::Para ? "length" : "radius";
            const pugi::xml_attribute a = attribute(n, key);
            const auto size = parseNumber(a.value());
            // A circle's radius may carry a sign: producers mark a crest with a negative one.
            if (!a || !size || !std::isfinite(*size) || (*size < 0 && p.kind != ProfilePoint::Circ)) {
                throw Refusal(where + "缺少有效的" + key);
            }
            // The sign is kept only for the crest-or-sag check below; the size itself is the
            // magnitude in metres.
            p.crestMarked = *size < 0;
            p.size = std::fabs(*size) * units.metres;
        }
        points.push_back(p);
    }
    if (points.size() < 2) throw Refusal("纵断面（ProfAlign）少于两个变坡点");
    // One row fewer than the points: the header plus the interior points, so five points make a
    // header and three rows; with exactly two points only the header remains.
    TextTable table(static_cast<int>(points.size()) - 1, kProfileColumns);
    const auto& headers = ProfileHeaders();
    for (int c = 0; c < kProfileColumns; ++c) table.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    double largestCircle = -1;
    std::string circleWhere;
    int noCurve = 0;
    int signDisagrees = 0;
    std::string signWhere;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const ProfilePoint& a = points[i - 1];
        const ProfilePoint& p = points[i];
        const ProfilePoint& b = points[i + 1];
        // Stations must rise strictly, so no grade below divides by zero or runs backwards.
        if (!(p.station > a.station) || !(b.station > p.station)) {
            throw Refusal(p.where + "的里程不在前后变坡点之间");
        }
        const double g1 = (p.elevation - a.elevation) / (p.station - a.station);
        const double g2 = (b.elevation - p.elevation) / (b.station - p.station);
        if (!std::isfinite(g1) || !std::isfinite(g2)) throw Refusal(p.where + "的坡度不是有限的数");
        const double change = std::fabs(g2 - g1);
        double radius = 0;
        // A ParaCurve between equal grades, within 1e-12, gets radius 0 and so no curve.
        if (p.kind == ProfilePoint::Para && p.size > 0 && change > 1e-12) {
            radius = p.size / change;
        } else if (p.kind == ProfilePoint::Circ && p.size > 0) {
            radius = p.size;
            // The grades decide crest or sag; a negative radius where the grade rises is noted.
            if (p.crestMarked && g2 > g1) {
                if (signDisagrees++ == 0) signWhere = p.where;
            }
            const double d = circleParabolaDifference(g1, g2, radius);
            if (d > largestCircle) {
                largestCircle = d;
                circleWhere = p.where;
            }
        }
        // A plain PVI, a curve of size 0 and a ParaCurve with no grade change all end up with
        // radius 0 and are counted for the note.
        if (radius == 0) ++noCurve;
        if (!std::isfinite(radius)) {
            throw Refusal(p.where + "的竖曲线半径不是有限的数");
        }
        // The Pvi carries the row's name, grades, radius, station and elevation, so the program's
        // limits are checked on exactly what goes into the row.
        if (auto limit = PviLimitViolation(Pvi{p.note, g1, g2, radius, p.station, p.elevation})) {
            throw Refusal(p.where + "：" + *limit);
        }
        // Interior point i goes to table row i, below the header in row 0.
        const int row = static_cast<int>(i);
        table.setCell(row, 0, p.note.empty() ? "变坡点" + std::to_string(row) : p.note);
        table.setCell(row, 1, NumberToText(g1 * 100));
        table.setCell(row, 2, NumberToText(g2 * 100));
        table.setCell(row, 3, NumberToText(radius));
        table.setCell(row, 4, NumberToText(p.station));
        table.setCell(row, 5, NumberToText(p.elevation));
    }
    if (largestCircle >= 0) {
        notes.push_back("圆形竖曲线（CircCurve）已按同半径的抛物线导入，两者高程的最大差为" +
                        fmt(largestCircle * 1000, 3) + " mm（" + circleWhere + "）");
    }
    if (signDisagrees > 0) {
        notes.push_back("纵断面有" + std::to_string(signDisagrees) +
                        "个圆形竖曲线（CircCurve）的半径为负（凸形竖曲线的标记），"
                        "但前后坡度是凹形（首个：" +
                        signWhere + "），已按坡度导入为凹形竖曲线；请核对文件");
    }
    if (noCurve > 0) {
        notes.push_back("纵断面有" + std::to_string(noCurve) + "个变坡点没有竖曲线，其半径填为0");
    }
    // Noted every time, since the end points are never rows.
    notes.push_back("纵断面的起点（里程" + fmt(points.front().station, 3) + "）和终点（里程" +
                    fmt(points.back().station, 3) + "）只用于算坡度，不作为竖曲线要素行");
    return table;
}

// The memory a parse may take: this many times the bytes parsed, and a little more.
constexpr std::size_t kLandXmlMemoryFactor = 3;
// Eight MiB: a 10 MB text gets a budget of 30 MB plus 8 MiB.
constexpr std::size_t kLandXmlMemoryBase = std::size_t{8} << 20;

// What the parse on this thread may still allocate (none: no limit). pugixml's allocations go through
// functions of the process; only a parse that set a budget here is bounded.
thread_local std::size_t* pugiBudget = nullptr;

// Each request is deducted and frees are never refunded, so the budget bounds everything allocated
// during one parse, not the peak held at once.
void* budgetedAllocate(std::size_t size) {
    if (pugiBudget != nullptr) {
        if (size > *pugiBudget) return nullptr;  // pugixml reports status_out_of_memory
        *pugiBudget -= size;
    }
    return std::malloc(size);
}

// Frees without any budget change.
void budgetedDeallocate(void* pointer) { std::free(pointer); }

// A budget for the parses of this thread while it lives.
class PugiBudget {
public:
    // The allocation functions are installed once for the whole process, the first time a budget
    // is made; without a budget on a thread they pass straight to malloc and free, so other parses
    // keep working unbounded.
    explicit PugiBudget(std::size_t bytes) : left_(bytes) {
        static const bool installed = [] {
            pugi::set_memory_management_functions(budgetedAllocate, budgetedDeallocate);
            return true;
        }();
        (void)installed;
        pugiBudget = &left_;
    }
    // Cleared on leaving scope, so later parses on this thread are no longer bounded.
    ~PugiBudget() { pugiBudget = nullptr; }
    PugiBudget(const PugiBudget&) = delete;
    PugiBudget& operator=(const PugiBudget&) = delete;

private:
    // Counted down through pugiBudget while the parse allocates.
    std::size_t left_;
};

// The parts of a document that are read, put together: the prolog and the root's start tag, the root's
// Units and Alignments children, and the root's end tag; with where each piece stood in the file, for
// messages. Empty text when the document's layout could not be followed (it is then parsed whole).
struct ReadParts {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;  // (offset in text, offset in the file)

    // Pieces are kept in rising order, so the last one starting at or before `at` decides. With
    // pieces (0, 0) and (120, 5000), offset 130 maps to 5010; with no pieces the offset is
    // returned unchanged.
    [[nodiscard]] std::size_t originalOffset(std::size_t at) const {
        std::size_t original = at;
        for (const auto& [inText, inFile] : pieces) {
            if (inText <= at) original = inFile + (at - inText);
        }
        return original;
    }
};

// Any layout it cannot follow, such as an unterminated tag, a closing tag without an opening one,
// a second or empty root, or input that ends before the root closes, gives an empty result, and
// the caller then parses the whole document. Only the root's closing name is compared with its
// opening one.
ReadParts partsToRead(std::string_view xml) {
    // Walks the markup, tracking the depth of elements; comments, CDATA and processing instructions are
    // skipped whole, quoted attribute values inside tags too.
    std::size_t rootEnd = std::string_view::npos;  // just after the root's start tag
    std::string rootName;
    std::vector<std::pair<std::size_t, std::size_t>> kept;  // spans of the root's children that are read
    std::size_t childStart = 0;
    bool keepChild = false;
    int depth = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at)) {
        const std::string_view rest = xml.substr(at);
        // npos when the terminator is missing, which ends the walk with an empty result.
        const auto skipTo = [&](std::string_view end) {
            const std::size_t found = xml.find(end, at);
            return found == std::string_view::npos ? std::string_view::npos : found + end.size();
        };
        if (rest.starts_with("<!--")) {
            at = skipTo("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = skipTo("]]>");
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            at = skipTo(">");
        } else {
            const bool closing = rest.starts_with("</");
            std::size_t i = at + (closing ? 2 : 1);
            const std::size_t nameStart = i;
            while (i < xml.size() && !std::isspace(static_cast<unsigned char>(xml[i])) && xml[i] != '>' &&
                   xml[i] != '/')
                ++i;
            const std::string_view name = xml.substr(nameStart, i - nameStart);
            char quote = 0;
            // Quotes are tracked so that a '>' inside an attribute value does not end the tag.
            while (i < xml.size() && (quote != 0 || xml[i] != '>')) {
                if (quote == 0 && (xml[i] == '"' || xml[i] == '\''))
                    quote = xml[i];
                else if (quote != 0 && xml[i] == quote)
                    quote = 0;
                ++i;
            }
            if (i >= xml.size() || name.empty()) return {};
            // A self-closing tag ends in "/>", so the character before '>' tells it apart.
            const bool empty = !closing && xml[i - 1] == '/';
            const std::size_t end = i + 1;
            if (closing) {
                if (--depth < 0) return {};
                // Closing a direct child of the root brings the depth back to 1; its span runs
                // from its own '<' to this closing '>'.
                if (depth == 1 && keepChild) kept.emplace_back(childStart, end);
                // Text between the root's children and everything after the root's end tag are
                // left out of the assembled text.
                if (depth == 0) {
                    if (rootEnd == std::string_view::npos || name != rootName) return {};
                    ReadParts parts;
                    parts.text.assign(xml.substr(0, rootEnd));
                    parts.pieces.emplace_back(0, 0);
                    for (const auto& [from, to] : kept) {
                        parts.pieces.emplace_back(parts.text.size(), from);
                        parts.text.append(xml.substr(from, to - from));
                    }
                    // The root's end tag is appended last so the assembled text is again one
                    // well-formed root element.
                    parts.pieces.emplace_back(parts.text.size(), at);
                    parts.text.append(xml.substr(at, end - at));
                    return parts;
                }
            } else {
                if (depth == 0) {
                    // A second root or a self-closing root gives up on the layout, and the
                    // document is then parsed whole.
                    if (rootEnd != std::string_view::npos || empty) return {};  // a second root, or an empty one
                    rootEnd = end;
                    rootName = name;
                } else if (depth == 1) {
                    childStart = at;
                    keepChild = localName(name) == "Units" || localName(name) == "Alignments";
                    // A self-closing child has no closing tag to record it later, so it is kept
                    // here.
                    if (empty && keepChild) kept.emplace_back(at, end);
                }
                if (!empty) ++depth;
            }
            at = end;
        }
        if (at == std::string_view::npos) return {};
    }
    // Reached when the input ends before the root has closed.
    return {};
}

// The encoding the XML declaration names, in lower case; empty without a declaration or an encoding.
std::string declaredEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (!bytes.starts_with("<?xml")) return {};
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    // 8 is the length of "encoding".
    std::size_t i = at + 8;
    while (i < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[i]))) ++i;
    if (i >= declaration.size() || declaration[i] != '=') return {};
    ++i;
    while (i < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[i]))) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
    const std::size_t close = declaration.find(declaration[i], i + 1);
    if (close == std::string_view::npos) return {};
    return lower(trim(declaration.substr(i + 1, close - i - 1)));
}

// The document's LandXML root, after refusing declarations that could reach outside the file.
pugi::xml_node parseDocument(pugi::xml_document& document, std::string_view bytes) {
    const auto contains = [&](std::string_view word) {
        const auto same = [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        };
        return std::search(bytes.begin(), bytes.end(), word.begin(), word.end(), same) != bytes.end();
    };
    if (contains("<!doctype") || contains("<!entity")) {
        throw Refusal("文件含有文档类型声明（DOCTYPE）或实体声明（ENTITY），为安全起见不读取");
    }
    std::string converted;
    pugi::xml_encoding encoding = pugi::encoding_auto;
    // UTF-16 is recognised by either byte-order mark, or by a zero byte among the first four
    // bytes, as a '<' in UTF-16 has. Such text goes to pugixml with automatic detection and is
    // parsed whole, since partsToRead walks single-byte text.
    const bool utf16 = (bytes.size() >= 2 &&
                        ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) ||
                       bytes.substr(0, 4).find('\0') != std::string_view::npos;
    if (!utf16) {
        const std::string declared = declaredEncoding(bytes);
        if (declared == "gbk" || declared == "gb2312" || declared == "cp936" || declared == "x-gbk" ||
            declared == "windows-936") {
            // converted owns the UTF-8 text that bytes views from here on; both stay in scope
            // until the parse is done.
            const auto text = GbkToUtf8(bytes);
            if (!text) throw Refusal("文件声明为" + declared + "编码，但含有不是GBK编码的字节");
            converted = *text;
            bytes = converted;
            encoding = pugi::encoding_utf8;
        } else if (declared.empty() || declared == "utf-8" || declared == "utf8") {
            // A UTF-8 byte-order mark is skipped for the validity check and left in the text for
            // pugixml to detect.
            const std::string_view body = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
            if (!IsValidUtf8(body)) {
                throw Refusal(declared.empty() ? "文件不是有效的UTF-8编码（XML声明没有给出编码时应为UTF-8）"
                                               : "文件声明为UTF-8编码，但含有不是UTF-8编码的字节");
            }
        } else if (!declared.starts_with("utf-16")) {
            throw Refusal("不支持文件的编码“" + declared.substr(0, 40) + "”（只读取UTF-8、UTF-16和GBK编码的LandXML）");
        }
    }
    // Only the root with its Units and Alignments is parsed (surfaces, points and parcels are never
    // needed), within a budget of memory: the tree of a file padded with empty elements would take a
    // dozen times its size.
    const ReadParts parts = utf16 ? ReadParts{} : partsToRead(bytes);
    const std::string_view text = parts.text.empty() ? bytes : std::string_view(parts.text);
    // Sized from the text actually parsed, so cutting away the surfaces and points also shrinks
    // the budget.
    const std::size_t budget = kLandXmlMemoryFactor * text.size() + kLandXmlMemoryBase;
    pugi::xml_parse_result result;
    {
        // The budget covers only load_buffer; it ends with this block, before the tree is walked.
        const PugiBudget limit(budget);
        // Text held in its element rather than in a node of its own: half the nodes of a list of points.
        result =
            document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_embed_pcdata, encoding);
    }
    // The message gives whole megabytes, using integer division.
    if (result.status == pugi::status_out_of_memory) {
        throw Refusal("文件的XML元素过多，读入需要的内存超过了" + std::to_string(budget / (1024 * 1024)) +
                      " MB（文件大小的" + std::to_string(kLandXmlMemoryFactor) + "倍）的上限");
    }
    if (!result) {
        // result.offset counts in the assembled text, so originalOffset maps it back to a byte
        // position in the file.
        throw Refusal("不是有效的XML（第" +
                      std::to_string(parts.originalOffset(static_cast<std::size_t>(result.offset))) + "字节：" +
                      result.description() + "）");
    }
    const pugi::xml_node root = document.document_element();
    // Compared by local name, so a prefixed root element is accepted.
    if (!is(root, "LandXML")) throw Refusal("不是LandXML文件（根元素不是LandXML）");
    return root;
}

// Names up to 20 alignments in quotes, joined by "、", with "……" when there are more.
std::string names(const std::vector<pugi::xml_node>& alignments) {
    std::string text;
    for (std::size_t i = 0; i < alignments.size() && i < 20; ++i) {
        text += (i ? "、" : "") + std::string("“") + attribute(alignments[i], "name").value() + "”";
    }
    if (alignments.size() > 20) text += "……";
    return text;
}

// Every message the user sees names the file through QuotedFileName, followed by the reason.
FileError failure(const std::string& fileName, const std::string& why) {
    return FileError("无法导入LandXML文件" + QuotedFileName(fileName) + "：" + why);
}

// ReadWholeFile stops at kMaxLandXmlBytes and reports with the text given here.
std::string readBytes(const std::filesystem::path& file) {
    return ReadWholeFile(file, kMaxLandXmlBytes, "文件太大（超过64 MB）");
}

}  // namespace

// Parses and reads the units like an import, but only counts each alignment's geometry elements,
// sums the lengths they give, and checks for a profile; the elements themselves are not checked.
// An Alignment's own length attribute takes precedence over the sum, and either is converted to
// metres. A Refusal is reported as a FileError naming the file.
std::vector<LandXmlAlignmentInfo> ListLandXmlAlignmentsIn(std::string_view bytes, const std::string& fileName) {
    try {
        pugi::xml_document document;
        const pugi::xml_node root = parseDocument(document, bytes);
        // The unit notes are thrown away, because a listing shows no notes; an unsupported unit
        // still refuses.
        const Units units = [&] {
            std::vector<std::string> ignored;
            return readUnits(root, ignored);
        }();
        const auto alignments = alignmentsOf(root);
        if (alignments.empty()) throw Refusal("文件中没有线路（Alignment）");
        std::vector<LandXmlAlignmentInfo> out;
        for (pugi::xml_node a : alignments) {
            LandXmlAlignmentInfo info;
            info.name = attribute(a, "name").value();
            double sum = 0;
            // A missing CoordGeom gives an empty node, so the loop does not run and the count
            // stays 0.
            for (pugi::xml_node n = child(a, "CoordGeom").first_child(); n; n = n.next_sibling()) {
                if (!isGeometry(n)) continue;
                ++info.elementCount;
                const auto l = parseNumber(attribute(n, "length").value());
                // A missing or bad length attribute is skipped instead of refused, so the sum can
                // fall short of the true length.
                if (l && std::isfinite(*l)) sum += *l;
            }
            const auto length = parseNumber(attribute(a, "length").value());
            info.length = (length && std::isfinite(*length) ? *length : sum) * units.metres;
            for (pugi::xml_node p = a.first_child(); p; p = p.next_sibling()) {
                if (is(p, "Profile") && child(p, "ProfAlign")) info.hasProfile = true;
            }
            out.push_back(std::move(info));
        }
        return out;
    } catch (const Refusal& r) {
        throw failure(fileName, r.why);
    }
}

// The steps must run in this order: the units are needed by every reader, checkedStations sets the
// chainages that stationEquations and elementTable read, and the profile comes last so that its
// failure cannot stop the alignment. Without a name exactly one alignment is allowed; with one,
// the first alignment whose name matches exactly is used.
LandXmlImport ImportLandXmlFrom(std::string_view bytes, const std::string& name, const std::string& fileName,
                                const LandXmlImportOptions& options) {
    try {
        pugi::xml_document document;
        const pugi::xml_node root = parseDocument(document, bytes);
        // The one-row element table is only a placeholder; elementTable's result replaces it
        // below.
        LandXmlImport out{name, TextTable(1, kElementColumns), std::nullopt, {}, {}, {}};
        const Units units = readUnits(root, out.notes);
        const auto alignments = alignmentsOf(root);
        if (alignments.empty()) throw Refusal("文件中没有线路（Alignment）");
        pugi::xml_node chosen;
        if (name.empty()) {
            if (alignments.size() > 1) {
                throw Refusal("文件中有" + std::to_string(alignments.size()) + "条线路（" + names(alignments) +
                              "），请指定其中一条");
            }
            chosen = alignments.front();
        } else {
            for (pugi::xml_node a : alignments) {
                if (name == attribute(a, "name").value()) {
                    chosen = a;
                    break;
                }
            }
            if (!chosen) throw Refusal("文件中没有名为“" + name + "”的线路（有" + names(alignments) + "）");
        }
        // The result carries the chosen alignment's own name, which is the single alignment's name
        // when none was asked for.
        out.name = attribute(chosen, "name").value();
        AlignmentRead read = readAlignment(chosen, units);
        checkedStations(read, out.notes);
        out.breaks = stationEquations(read, chosen, out.notes, units);
        out.elements = elementTable(read, out.notes, options);
        // A fault in the profile leaves the alignment imported: the profile is left out and the note says why.
        std::vector<std::string> profileNotes;
        // profileNotes are merged only on success, so notes from a profile that fails part way are
        // dropped with it.
        try {
            out.profile = profileTable(chosen, units, profileNotes);
            out.notes.insert(out.notes.end(), profileNotes.begin(), profileNotes.end());
        } catch (const Refusal& r) {
            out.profileRefusal = r.why;
        } catch (const FileError&) {
            // A FileError passes unchanged instead of being turned into a profile refusal.
            throw;
        } catch (const Error& e) {
            out.profileRefusal = e.what();
        }
        // A refused profile also clears any profile result, so the caller never gets a partial
        // one.
        if (!out.profileRefusal.empty()) {
            out.profile.reset();
            out.notes.push_back("纵断面未导入：" + out.profileRefusal + "；竖曲线要素表保持原样");
        }
        return out;
    } catch (const Refusal& r) {
        throw failure(fileName, r.why);
    } catch (const GapRefusal& r) {
        // The gap message gets the same file-name prefix as a FileError but is thrown as
        // LandXmlGapError.
        throw LandXmlGapError(failure(fileName, r.why).what());
    } catch (const FileError&) {
        throw;
    } catch (const Error& e) {
        // Any other Error from the program's own code is wrapped with the file's name, like a
        // Refusal.
        throw failure(fileName, e.what());
    }
}

std::vector<LandXmlAlignmentInfo> ListLandXmlAlignments(const std::filesystem::path& file) {
    // file.string() becomes the name shown in messages.
    return ListLandXmlAlignmentsIn(readBytes(file), file.string());
}

LandXmlImport ImportLandXml(const std::filesystem::path& file, const std::string& name,
                            const LandXmlImportOptions& options) {
    // Reads the whole file under the size cap before parsing, so the size limit applies before any
    // XML work begins.
    return ImportLandXmlFrom(readBytes(file), name, file.string(), options);
}

}  // namespace ferolin
