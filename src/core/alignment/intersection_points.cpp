#include "core/alignment/intersection_points.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "core/alignment/batch.h"
#include "core/alignment/point.h"
#include "core/fast/element_evaluator.h"
#include "core/numbers.h"

namespace ferolin {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;
// A deflection closer than this to 0 or 180° gives no curve (the tangents do not meet in one point).
constexpr double kSmallestDeflection = 1e-9;  // radians
// Straights shorter than this are left out of the element table (far below what a point can show).
constexpr double kShortestElement = 1e-6;  // metres
// Radii of one curve's parts that differ by more than this do not belong to one curve.
constexpr double kSameRadius = 0.001;  // metres

struct Vec {
    double x = 0;
    double y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double length(Vec a) { return std::hypot(a.x, a.y); }
// The unit vector of an azimuth in radians (X north, Y east, clockwise).
Vec direction(double azimuth) { return {std::cos(azimuth), std::sin(azimuth)}; }
// The unit normal on the side a curve turns to: right (clockwise) for side +1, left for -1.
Vec normal(double azimuth, double side) { return side * Vec{-std::sin(azimuth), std::cos(azimuth)}; }

double azimuthOf(Vec a) {
    double r = std::atan2(a.y, a.x);
    if (r < 0) r += 2 * kPi;
    return r;
}

double degrees0to360(double radians) {
    double d = radians / kDegree;
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360;
    if (d >= 360) d -= 360;
    return d;
}

// A full spiral from infinite radius to `radius` over `length`, seen from its start: the end point in
// the frame (along the tangent, towards the turn), from the exact clothoid of the element evaluator.
Vec spiralEnd(double radius, double length, double distance) {
    if (length == 0 || distance == 0) return {};
    Element spiral;
    spiral.EndChainage = length;
    spiral.TurnSide = "右";
    spiral.EndRadius = radius;
    const ElementPose pose = ElementEvaluator(spiral).poseAt(distance);
    return {pose.X, pose.Y};
}

// One JD's geometry, in radians and metres, before chainages are laid.
struct Curve {
    Vec jd;
    double in = 0;    // azimuth of the incoming tangent
    double out = 0;   // azimuth of the outgoing tangent
    double side = 1;  // +1 right, -1 left
    double alpha = 0;
    double radius = 0, ls1 = 0, ls2 = 0;
    double beta1 = 0, beta2 = 0, p1 = 0, q1 = 0, p2 = 0, q2 = 0;
    double t1 = 0, t2 = 0, arc = 0, length = 0;
    Vec zh, hz, centre;
    Vec hy, yh;

    // The curve's point `m` metres from ZH (0..length).
    [[nodiscard]] Vec at(double m) const {
        if (m <= ls1) {
            const Vec s = spiralEnd(radius, ls1, m);
            return zh + s.x * direction(in) + s.y * normal(in, side);
        }
        if (m >= ls1 + arc) {
            const Vec s = spiralEnd(radius, ls2, length - m);
            return hz - s.x * direction(out) + s.y * normal(out, side);
        }
        const double start = azimuthOf(hy - centre);
        return centre + radius * direction(start + side * (m - ls1) / radius);
    }
};

std::string pointName(const IntersectionTable& points, std::size_t i) {
    if (!points[i].Name.empty()) return points[i].Name;
    return "第" + std::to_string(i + 1) + "点";
}

void requireFinite(double value, const std::string& name, const char* what) {
    if (!std::isfinite(value)) throw IntersectionError(name, std::string(what) + "不是有限的数");
}

Curve curveAt(const IntersectionTable& points, std::size_t i) {
    const IntersectionPoint& p = points[i];
    const std::string name = pointName(points, i);
    Curve c;
    c.jd = {p.X, p.Y};
    const Vec before = c.jd - Vec{points[i - 1].X, points[i - 1].Y};
    const Vec after = Vec{points[i + 1].X, points[i + 1].Y} - c.jd;
    c.in = azimuthOf(before);
    c.out = azimuthOf(after);
    double turn = std::remainder(c.out - c.in, 2 * kPi);  // -π..π
    c.side = turn < 0 ? -1 : 1;
    c.alpha = std::fabs(turn);
    if (c.alpha < kSmallestDeflection) throw IntersectionError(name, "转角为0，前后两条切线在一条直线上");
    if (kPi - c.alpha < kSmallestDeflection) throw IntersectionError(name, "转角为180度，线路折返");
    if (!(p.Radius > 0)) throw IntersectionError(name, "半径" + NumberToText(p.Radius) + "不大于0，交点处需要圆曲线");
    // Below a millimetre a radius is a typing error, and its curve too short to compute.
    if (p.Radius < kTouchingOverlap) throw IntersectionError(name, "半径" + NumberToText(p.Radius) + "米小于1毫米");
    if (!(p.Spiral1 >= 0) || !(p.Spiral2 >= 0)) throw IntersectionError(name, "缓和曲线长不能为负");
    if (p.Spiral1 > kMaxSpiralLength || p.Spiral2 > kMaxSpiralLength) {
        throw IntersectionError(name, "缓和曲线长超过" + NumberToText(kMaxSpiralLength) + "米");
    }
    if (p.Radius > kMaxCurvedLength * 1000) throw IntersectionError(name, "半径太大");
    c.radius = p.Radius;
    c.ls1 = p.Spiral1;
    c.ls2 = p.Spiral2;
    c.beta1 = c.ls1 / (2 * c.radius);
    c.beta2 = c.ls2 / (2 * c.radius);
    c.arc = c.radius * (c.alpha - c.beta1 - c.beta2);
    if (c.arc < 0) {
        throw IntersectionError(name, "缓和曲线太长，转角容不下（圆曲线长" + NumberToText(c.arc) + "米）");
    }
    if (c.arc > kMaxCurvedLength) throw IntersectionError(name, "圆曲线长超过" + NumberToText(kMaxCurvedLength) + "米");
    // p and q from the exact spiral end, not from the truncated series.
    const Vec e1 = spiralEnd(c.radius, c.ls1, c.ls1);
    const Vec e2 = spiralEnd(c.radius, c.ls2, c.ls2);
    c.p1 = e1.y - c.radius * (1 - std::cos(c.beta1));
    c.q1 = e1.x - c.radius * std::sin(c.beta1);
    c.p2 = e2.y - c.radius * (1 - std::cos(c.beta2));
    c.q2 = e2.x - c.radius * std::sin(c.beta2);
    // The centre lies R + p1 off the incoming tangent and R + p2 off the outgoing one.
    const double sinA = std::sin(c.alpha);
    const double cosA = std::cos(c.alpha);
    c.t1 = ((c.radius + c.p2) - (c.radius + c.p1) * cosA) / sinA + c.q1;
    c.t2 = ((c.radius + c.p1) - (c.radius + c.p2) * cosA) / sinA + c.q2;
    c.length = c.ls1 + c.arc + c.ls2;
    c.zh = c.jd - c.t1 * direction(c.in);
    c.hz = c.jd + c.t2 * direction(c.out);
    c.centre = c.zh + c.q1 * direction(c.in) + (c.radius + c.p1) * normal(c.in, c.side);
    c.hy = c.zh + e1.x * direction(c.in) + e1.y * normal(c.in, c.side);
    c.yh = c.hz - e2.x * direction(c.out) + e2.y * normal(c.out, c.side);
    for (double v : {c.t1, c.t2, c.length, c.p1, c.q1, c.p2, c.q2}) requireFinite(v, name, "曲线要素");
    return c;
}

// Where the bisector of the deflection, from the JD towards the curve, crosses the curve: the curve is
// on one side of it at ZH and on the other at HZ, so halving the interval finds it whatever the spirals.
double externalDistance(const Curve& c) {
    const Vec bisector = direction(c.out) - direction(c.in);
    const auto side = [&](double m) { return cross(bisector, c.at(m) - c.jd); };
    double lo = 0;
    double hi = c.length;
    const bool loSign = side(lo) > 0;
    for (int i = 0; i < 100 && hi - lo > 1e-12 * (1 + c.length); ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((side(mid) > 0) == loSign) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return length(c.at(0.5 * (lo + hi)) - c.jd);
}

PlanPoint plan(Vec v) { return {v.x, v.y}; }

struct Layout {
    CurveTable table;
    std::vector<Curve> curves;
    Vec start, end;
};

Layout layOut(const IntersectionTable& points, double startChainage) {
    if (points.size() < 3) throw IntersectionError("", "交点表至少要有起点、一个交点和终点三个点");
    if (!std::isfinite(startChainage)) throw IntersectionError("", "起点桩号不是有限的数");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        for (double v : {p.X, p.Y}) requireFinite(v, pointName(points, i), "坐标");
        if (std::fabs(p.X) > kMaxCoordinate || std::fabs(p.Y) > kMaxCoordinate) {
            throw IntersectionError(pointName(points, i), "坐标超出±100000公里");
        }
        // A radius typed on the start or end point would be silently lost: it belongs to a JD.
        if ((i == 0 || i + 1 == points.size()) && (p.Radius != 0 || p.Spiral1 != 0 || p.Spiral2 != 0)) {
            throw IntersectionError(pointName(points, i),
                                    std::string(i == 0 ? "起点" : "终点") + "的半径和缓和曲线长应为空或0");
        }
        if (i > 0 && p.X == points[i - 1].X && p.Y == points[i - 1].Y) {
            throw IntersectionError(pointName(points, i), "与前一点重合");
        }
    }
    Layout l;
    l.start = {points.front().X, points.front().Y};
    l.end = {points.back().X, points.back().Y};
    l.table.StartChainage = startChainage;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) l.curves.push_back(curveAt(points, i));

    double chainage = startChainage;  // where the straight before the next curve starts
    Vec from = l.start;
    std::string fromName = pointName(points, 0);
    double previousT2 = 0;
    for (std::size_t k = 0; k < l.curves.size(); ++k) {
        const Curve& c = l.curves[k];
        const std::string name = pointName(points, k + 1);
        const double straight = length(c.jd - from) - previousT2 - c.t1;
        if (straight <= -kTouchingOverlap) {
            throw IntersectionError(
                name, (k == 0 ? std::string("曲线起点超出线路起点") : "曲线与" + fromName + "的曲线重叠") +
                          NumberToText(-straight) + "米");
        }
        CurveRow r;
        r.Name = name;
        r.X = c.jd.x;
        r.Y = c.jd.y;
        r.StraightBefore = std::max(0.0, straight);
        r.ZH = chainage + r.StraightBefore;
        r.Chainage = r.ZH + c.t1;
        r.BearingIn = degrees0to360(c.in);
        r.BearingOut = degrees0to360(c.out);
        r.Deflection = c.alpha / kDegree;
        r.TurnsLeft = c.side < 0;
        r.Radius = c.radius;
        r.Spiral1 = c.ls1;
        r.Spiral2 = c.ls2;
        r.Beta1 = c.beta1 / kDegree;
        r.Beta2 = c.beta2 / kDegree;
        r.P1 = c.p1;
        r.Q1 = c.q1;
        r.P2 = c.p2;
        r.Q2 = c.q2;
        r.T1 = c.t1;
        r.T2 = c.t2;
        r.ArcLength = c.arc;
        r.Length = c.length;
        r.External = externalDistance(c);
        r.J = c.t1 + c.t2 - c.length;
        r.HY = r.ZH + c.ls1;
        r.QZ = r.ZH + c.length / 2;
        r.HZ = r.ZH + c.length;
        r.YH = r.HZ - c.ls2;
        r.ZHPoint = plan(c.zh);
        r.HYPoint = plan(c.hy);
        r.QZPoint = plan(c.at(c.length / 2));
        r.YHPoint = plan(c.yh);
        r.HZPoint = plan(c.hz);
        l.table.Rows.push_back(r);
        chainage = r.HZ;
        from = c.jd;
        fromName = name;
        previousT2 = c.t2;
    }
    const double last = length(l.end - from) - previousT2;
    if (last <= -kTouchingOverlap) {
        throw IntersectionError(fromName, "曲线终点超出线路终点" + NumberToText(-last) + "米");
    }
    l.table.StraightAfter = std::max(0.0, last);
    l.table.EndChainage = chainage + l.table.StraightAfter;
    return l;
}

// One element of the alignment as the element table holds it, with the point it belongs to: the JD of a
// curve's parts and of the straight leading to it, the end point for the last straight.
struct LaidElement {
    std::string point;
    Element element;
};

// The elements of a layout in order (elements of zero length left out).
std::vector<LaidElement> elementsOf(const IntersectionTable& points, const Layout& l) {
    std::vector<LaidElement> out;
    const auto add = [&](const std::string& point, const std::string& note, double start, double end, Vec at,
                         double azimuth, const char* turn, double startRadius, double endRadius) {
        Element e;
        e.Note = note;
        e.StartChainage = start;
        e.EndChainage = end;
        e.StartX = at.x;
        e.StartY = at.y;
        e.StartAzimuth = degrees0to360(azimuth);
        e.TurnSide = turn;
        e.StartRadius = startRadius;
        e.EndRadius = endRadius;
        out.push_back({point, std::move(e)});
    };
    double chainage = l.table.StartChainage;
    Vec from = l.start;
    std::string fromName = pointName(points, 0);
    for (std::size_t k = 0; k < l.curves.size(); ++k) {
        const Curve& c = l.curves[k];
        const CurveRow& r = l.table.Rows[k];
        const char* turn = r.TurnsLeft ? "左" : "右";
        if (r.StraightBefore >= kShortestElement) {
            add(r.Name, fromName + "—" + r.Name + " 直线", chainage, r.ZH, from, c.in, "无", 0, 0);
        }
        if (c.ls1 > 0) add(r.Name, r.Name + " 第一缓和曲线", r.ZH, r.HY, c.zh, c.in, turn, 0, c.radius);
        if (c.arc > 0) {
            add(r.Name, r.Name + " 圆曲线", r.HY, r.YH, c.hy, c.in + c.side * c.beta1, turn, c.radius, c.radius);
        }
        if (c.ls2 > 0) {
            add(r.Name, r.Name + " 第二缓和曲线", r.YH, r.HZ, c.yh, c.out - c.side * c.beta2, turn, c.radius, 0);
        }
        chainage = r.HZ;
        from = c.hz;
        fromName = r.Name;
    }
    if (l.table.StraightAfter >= kShortestElement) {
        const std::string end = pointName(points, points.size() - 1);
        add(end, fromName + "—" + end + " 直线", chainage, l.table.EndChainage, from, l.curves.back().out, "无", 0, 0);
    }
    return out;
}

// The layout of the points, refused where one of its elements breaks the limits every element table is
// read with (a table jd writes is one every other command reads): named by the element's point.
std::vector<LaidElement> checkedElements(const IntersectionTable& points, const Layout& l) {
    std::vector<LaidElement> elements = elementsOf(points, l);
    for (const LaidElement& e : elements) {
        if (auto reason = ElementLimitViolation(e.element)) throw IntersectionError(e.point, *reason);
    }
    return elements;
}

bool isBlank(const std::string& s) { return s.empty() || s == " "; }

}  // namespace

CurveTable ComputeCurveTable(const IntersectionTable& points, double startChainage) {
    Layout l = layOut(points, startChainage);
    (void)checkedElements(points, l);
    return std::move(l.table);
}

TextTable ElementTableFromIntersections(const IntersectionTable& points, double startChainage) {
    const Layout l = layOut(points, startChainage);
    TextTable t = TableWithRows(ElementHeaders(), {});
    for (const LaidElement& laid : checkedElements(points, l)) {
        const Element& e = laid.element;
        t.appendRow();
        const int row = t.rowCount() - 1;
        const std::vector<std::string> cells = {e.Note,
                                                NumberToExactText(e.StartChainage),
                                                NumberToExactText(e.EndChainage),
                                                NumberToExactText(e.StartX),
                                                NumberToExactText(e.StartY),
                                                NumberToExactText(e.StartAzimuth),
                                                e.TurnSide,
                                                NumberToExactText(e.StartRadius),
                                                NumberToExactText(e.EndRadius)};
        for (int c = 0; c < kElementColumns; ++c) t.setCell(row, c, cells[static_cast<std::size_t>(c)]);
    }
    return t;
}

namespace {

std::string rowName(std::size_t index) { return "第" + std::to_string(index + 1) + "行"; }

// One curve of an element table: its elements [first, last] (0-based).
struct Group {
    std::size_t first = 0, last = 0;
    double radius = 0, ls1 = 0, ls2 = 0;
};

}  // namespace

IntersectionTable IntersectionsFromElements(const ElementList& elements) {
    if (elements.empty()) throw IntersectionError("", "线元表中没有线元");
    const auto isLeft = [](const Element& e) { return e.TurnSide == "左"; };
    const auto len = [](const Element& e) { return e.EndChainage - e.StartChainage; };
    std::vector<Group> groups;
    std::optional<Group> open;
    int stage = 0;  // the last part of the open curve: 0 first spiral, 1 arc, 2 second spiral
    const auto close = [&] {
        if (open) groups.push_back(*open);
        open.reset();
        stage = 0;
    };
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        const double rs = e.StartRadius;
        const double re = e.EndRadius;
        if (rs < 0 || re < 0) throw IntersectionError(rowName(i), "半径为负");
        if (rs == 0 && re == 0) {
            close();
            continue;
        }
        if (rs != 0 && re != 0 && std::fabs(rs - re) > kSameRadius) {
            throw IntersectionError(rowName(i), "是不完整缓和曲线，不能化为交点");
        }
        const double radius = rs != 0 ? rs : re;
        // Parts of one curve follow in the order spiral 0→R, arc, spiral R→0, on one side, of one radius.
        const int kind = rs == 0 ? 0 : (re == 0 ? 2 : 1);
        // A first spiral always begins a curve; an arc after an arc of another radius is a curve of its own
        // that touches the previous one (a compound curve).
        if (open && kind != 0 && kind > stage) {
            if (isLeft(e) != isLeft(elements[open->first]) || std::fabs(radius - open->radius) > kSameRadius) {
                throw IntersectionError(rowName(i), "与前一线元的半径或转向不同，不能化为交点");
            }
            open->last = i;
            if (kind == 2) open->ls2 = len(e);
            stage = kind;
            continue;
        }
        close();
        open = Group{i, i, radius, kind == 0 ? len(e) : 0, kind == 2 ? len(e) : 0};
        stage = kind;
    }
    close();
    if (groups.empty()) throw IntersectionError("", "线元表中没有曲线，没有交点");

    const auto endOf = [](const Element& e) {
        const ElementEvaluator evaluator(e);
        const ElementPose pose = evaluator.poseAt(evaluator.length());
        return std::pair<Vec, double>{Vec{pose.X, pose.Y}, evaluator.azimuthAt(evaluator.length()) * kDegree};
    };
    IntersectionTable result;
    result.push_back({"起点", elements.front().StartX, elements.front().StartY, 0, 0, 0});
    int number = 0;
    for (const Group& g : groups) {
        const Element& first = elements[g.first];
        const Vec a{first.StartX, first.StartY};
        const Vec da = direction(first.StartAzimuth * kDegree);
        const auto [b, outAzimuth] = endOf(elements[g.last]);
        const Vec db = direction(outAzimuth);
        const double denominator = cross(da, db);
        if (std::fabs(denominator) < std::sin(kSmallestDeflection)) {
            throw IntersectionError(rowName(g.first), "曲线前后切线平行，没有交点");
        }
        const double t = cross(b - a, db) / denominator;
        const Vec jd = a + t * da;
        result.push_back({"JD" + std::to_string(++number), jd.x, jd.y, g.radius, g.ls1, g.ls2});
    }
    const Vec end = endOf(elements.back()).first;
    result.push_back({"终点", end.x, end.y, 0, 0, 0});
    return result;
}

std::vector<std::vector<std::string>> CurveTableTexts(const CurveTable& table, const Stationing& stationing) {
    std::vector<std::vector<std::string>> rows = {{"交点号", "X", "Y", "交点桩号", "转角", "半径", "第一缓和曲线长",
                                                   "第二缓和曲线长", "切线长T1", "切线长T2", "曲线长", "外距", "切曲差",
                                                   "ZH(ZY)", "HY", "QZ", "YH", "HZ(YZ)"}};
    const auto label = [&stationing](double chainage) { return stationing.label(chainage); };
    const auto metres = [](double value) { return NumberToText(Round3(value)); };
    for (const CurveRow& r : table.Rows) {
        rows.push_back({r.Name, metres(r.X), metres(r.Y), label(r.Chainage),
                        std::string(r.TurnsLeft ? "左 " : "右 ") + DmsSheetText(r.Deflection), metres(r.Radius),
                        metres(r.Spiral1), metres(r.Spiral2), metres(r.T1), metres(r.T2), metres(r.Length),
                        metres(r.External), metres(r.J), label(r.ZH), r.Spiral1 > 0 ? label(r.HY) : "", label(r.QZ),
                        r.Spiral2 > 0 ? label(r.YH) : "", label(r.HZ)});
    }
    return rows;
}

const std::vector<std::string>& IntersectionHeaders() {
    static const std::vector<std::string> headers = {"交点号", "X", "Y", "半径", "第一缓和曲线长", "第二缓和曲线长"};
    return headers;
}

IntersectionTable ReadIntersectionTable(const TextTable& table) {
    IntersectionTable points;
    for (int row = 1; row < table.rowCount(); ++row) {
        const auto cell = [&](int column) -> std::string {
            return column < table.columnCount() ? table.cell(row, column) : std::string();
        };
        if (isBlank(cell(0)) && isBlank(cell(1))) break;
        IntersectionPoint p;
        p.Name = isBlank(cell(0)) ? std::string() : cell(0);
        const std::string name = p.Name.empty() ? "第" + std::to_string(row) + "行" : p.Name;
        const auto number = [&](int column, bool optional) {
            const std::string text = cell(column);
            if (optional && isBlank(text)) return 0.0;
            try {
                return TextToNumber(text);
            } catch (const ConversionError& e) {
                throw IntersectionError(name,
                                        IntersectionHeaders()[static_cast<std::size_t>(column)] + "：" + e.what());
            }
        };
        p.X = number(1, false);
        p.Y = number(2, false);
        p.Radius = number(3, true);
        p.Spiral1 = number(4, true);
        p.Spiral2 = number(5, true);
        points.push_back(p);
    }
    return points;
}

}  // namespace ferolin
