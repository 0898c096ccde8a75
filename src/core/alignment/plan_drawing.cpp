/*
 * Turns an element table into a plan drawing of lines, arcs, chord polylines and texts, each on a
 * named layer. DrawPlan checks the options and compiles the alignment once. It draws every element
 * that has length by its kind, then places ticks, side stakes and chainage labels at multiples of
 * the two intervals, then the main points found by PlanMainPoints, then the measured points placed
 * by the inverse. Chainages in no element and measured points that cannot be placed are reported
 * in `notes` instead of being drawn. Survey X (northing) and Y (easting) are swapped into drawing
 * x and y, so north is up.
 */
#include "core/alignment/plan_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/fast/compiled_alignment.h"
#include "core/numbers.h"

namespace ferolin {
namespace {

// Multiply to turn degrees into radians; divide to turn radians back into degrees.
constexpr double kDegree = std::numbers::pi / 180;
// An arc flatter than this is drawn with chords: its centre would lie far beyond any drawing.
constexpr double kLargestDrawnRadius = 1e7;

enum class Kind { Straight, Arc, Spiral };

// A straight has both radii 0 and an arc has equal radii; anything else is a spiral, including one
// running between two finite radii.
Kind kindOf(const Element& e) {
    if (e.StartRadius == 0 && e.EndRadius == 0) return Kind::Straight;
    if (e.StartRadius == e.EndRadius) return Kind::Arc;
    return Kind::Spiral;
}

double lengthOf(const Element& e) { return e.EndChainage - e.StartChainage; }

// Also false for a NaN or infinite length, so such elements are never drawn, bound the chainage
// range or take part in main points.
bool hasLength(const Element& e) { return std::isfinite(lengthOf(e)) && lengthOf(e) > 0; }

// Drawing x takes the easting Y and drawing y takes the northing X.
PlanPoint toPlan(double X, double Y) { return {Y, X}; }
PlanPoint toPlan(const StationPoint& p) { return toPlan(p.X, p.Y); }

// The unit vector `side` degrees clockwise from the tangent, in drawing coordinates.
PlanPoint sideways(double azimuth, double side) {
    // The azimuth runs clockwise from north, and north is +y, so the direction is (sin, cos):
    // azimuth 0 with side 90 gives (1, 0), east, which is the right of a line heading north.
    const double a = (azimuth + side) * kDegree;
    return {std::sin(a), std::cos(a)};
}

PlanPoint along(PlanPoint p, PlanPoint direction, double distance) {
    return {p.x + direction.x * distance, p.y + direction.y * distance};
}

// A text starting `distance` from the centre point on one side and reading away from the line (or, where
// that would read upside down, towards it, aligned at its far end).
PlanText sideText(std::string text, const StationPoint& p, double side, double distance, double height,
                  const char* layer) {
    const PlanPoint direction = sideways(p.Azimuth, side);
    double rotation = std::atan2(direction.y, direction.x) / kDegree;
    bool right = false;
    // Texts pointing into the left half-plane are turned by 180° and right-aligned: a direction
    // due west (180°) becomes rotation 0, aligned at its far end. The 1e-7 margin keeps a
    // direction that rounds just past straight up from flipping.
    if (rotation > 90.0000001 || rotation <= -90) {
        rotation += rotation > 0 ? -180 : 180;
        right = true;
    }
    return {std::move(text), along(toPlan(p), direction, distance), height, rotation, right, layer};
}

// A line across the centre line, `half` to each side.
PlanLine tick(const StationPoint& p, double half, const char* layer) {
    // The tick runs from -half to +half along the left normal, so its total length is 2 × half.
    const PlanPoint left = sideways(p.Azimuth, -90);
    return {along(toPlan(p), left, -half), along(toPlan(p), left, half), layer};
}

void requireOption(bool ok, const std::string& message) {
    if (!ok) throw Error(message);
}

// The chainages at the multiples of `interval` from `first` to `last`, at most `most` of them.
std::vector<double> multiples(double first, double last, double interval, const char* what, long long most) {
    // The 1e-9 slack keeps a multiple that division puts a hair off its integer: 0.3 / 0.1 gives
    // 2.9999999999999996, and without the slack floor would drop the station at 0.3.
    const double from = std::ceil(first / interval - 1e-9);
    const double to = std::floor(last / interval + 1e-9);
    std::vector<double> chainages;
    if (to < from) return chainages;
    // The hint about elements is added only when `most` is below the overall cap, that is when the
    // element count set the limit.
    requireOption(to - from + 1 <= static_cast<double>(most),
                  std::string(what) + "太小：全线将超过" + std::to_string(most) + "个" +
                      (most < kMaxPlanStations
                           ? "（图中每个线元至多" + std::to_string(kPlanStationsPerElement) + "个），请加大间距"
                           : std::string()));
    chainages.reserve(static_cast<std::size_t>(to - from + 1));
    // Clamping keeps a multiple that rounding puts marginally outside the range inside [first,
    // last].
    for (double k = from; k <= to; ++k) chainages.push_back(std::clamp(k * interval, first, last));
    return chainages;
}

// The elements' points along an element at `count` equal steps, as a polyline.
PlanPolyline chords(const CompiledAlignment& line, int index, const Element& e, long long count, const char* layer) {
    PlanPolyline polyline{{}, layer};
    polyline.vertices.reserve(static_cast<std::size_t>(count + 1));
    const double length = lengthOf(e);
    for (long long j = 0; j <= count; ++j) {
        // The last vertex takes EndChainage exactly, so rounding in length × j / count cannot
        // leave a gap before the next element.
        const double chainage =
            j == count ? e.EndChainage : e.StartChainage + length * static_cast<double>(j) / static_cast<double>(count);
        polyline.vertices.push_back(toPlan(line.pointOnElement(index, chainage)));
    }
    return polyline;
}

void drawArc(PlanDrawing& plan, const CompiledAlignment& line, int index, const Element& e) {
    const double radius = e.StartRadius;
    const bool left = e.TurnSide == "左";
    const StationPoint start = line.pointOnElement(index, e.StartChainage);
    // The centre lies one radius along the normal on the turning side: -90° (left of the tangent)
    // for 左, +90° otherwise.
    const PlanPoint centre = along(toPlan(start), sideways(start.Azimuth, left ? -90 : 90), radius);
    const double startAngle = std::atan2(toPlan(start).y - centre.y, toPlan(start).x - centre.x);
    // Clockwise on the drawing when it turns right (north up, east right).
    const double sweep = lengthOf(e) / radius * (left ? 1 : -1);
    // The sweep is split into pieces of at most π, so each piece's min..max angle range names one
    // arc without doubt. A sweep of 4 rad gives ceil(1.27) = 2 pieces of 2 rad each.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / std::numbers::pi - 1e-12)));
    for (int k = 0; k < pieces; ++k) {
        const double a = startAngle + sweep * k / pieces;
        const double b = startAngle + sweep * (k + 1) / pieces;
        plan.arcs.push_back(
            {centre, std::abs(radius), std::min(a, b) / kDegree, std::max(a, b) / kDegree, kPlanArcLayer});
    }
}

std::string sideName(Side side) { return side == Side::Left ? "左" : "右"; }

}  // namespace

long long ChordCount(double length, double maxCurvature, double tolerance) {
    // Zero, negative or NaN lengths and zero curvature (a straight) get a single chord.
    if (!(length > 0) || !(maxCurvature > 0)) return 1;
    // A chord h long on a curve bent at most k strays about k h^2 / 8 from it; nine tenths of that h
    // leaves room for the change of curvature along the chord and for the sagitta's higher terms.
    const double step = 0.9 * std::sqrt(8 * tolerance / maxCurvature);
    return std::max(1LL, static_cast<long long>(std::ceil(length / step)));
}

std::vector<PlanMainPoint> PlanMainPoints(const ElementList& elements) {
    std::vector<const Element*> drawn;
    for (const Element& e : elements) {
        if (hasLength(e)) drawn.push_back(&e);
    }
    std::vector<PlanMainPoint> points;
    // Each joint between consecutive drawn elements is named by the kinds on either side. Pairs
    // with no name, such as spiral to spiral, add no point.
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        const Kind before = kindOf(*drawn[i - 1]);
        const Kind after = kindOf(*drawn[i]);
        const char* name = nullptr;
        if (before == Kind::Straight && after == Kind::Spiral) name = "ZH";
        if (before == Kind::Spiral && after == Kind::Arc) name = "HY";
        if (before == Kind::Arc && after == Kind::Spiral) name = "YH";
        if (before == Kind::Spiral && after == Kind::Straight) name = "HZ";
        if (before == Kind::Straight && after == Kind::Arc) name = "ZY";
        if (before == Kind::Arc && after == Kind::Straight) name = "YZ";
        if (name) points.push_back({name, drawn[i]->StartChainage});
    }
    // The middle of each run of curved elements.
    for (std::size_t i = 0; i < drawn.size();) {
        if (kindOf(*drawn[i]) == Kind::Straight) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < drawn.size() && kindOf(*drawn[j + 1]) != Kind::Straight) ++j;
        points.push_back({"QZ", (drawn[i]->StartChainage + drawn[j]->EndChainage) / 2});
        i = j + 1;
    }
    // A stable sort keeps a joint's name ahead of a QZ at the same chainage, since the joints were
    // pushed first.
    std::stable_sort(points.begin(), points.end(),
                     [](const PlanMainPoint& a, const PlanMainPoint& b) { return a.chainage < b.chainage; });
    return points;
}

PlanDrawing DrawPlan(const ElementList& elements, const PlanOptions& options) {
    if (elements.empty()) throw Error("线元表中没有线元");
    // Every option is checked before the alignment is compiled, so bad options throw Error without
    // any drawing work.
    requireOption(std::isfinite(options.tickInterval) && options.tickInterval >= kMinPlanInterval,
                  "桩号刻度间距应不小于0.01米");
    requireOption(std::isfinite(options.labelInterval) && options.labelInterval >= kMinPlanInterval,
                  "里程标注间距应不小于0.01米");
    requireOption(options.chordTolerance >= kMinChordTolerance && options.chordTolerance <= kMaxChordTolerance,
                  "弦线容差应在0.0001米到1米之间");
    requireOption(options.textHeight >= 0.01 && options.textHeight <= 1000, "字高应在0.01到1000之间");
    if (options.stakes) {
        requireOption(std::isfinite(options.stakes->LeftOffset) && std::isfinite(options.stakes->RightOffset) &&
                          std::isfinite(options.stakes->Skew),
                      "边桩距离和斜交角应是有限的数");
    }

    // Element indices passed to `line` are 1-based: element i is index i + 1.
    const CompiledAlignment line(elements);
    PlanDrawing plan;
    plan.layers = {{kPlanStraightLayer, 7}, {kPlanArcLayer, 1},       {kPlanSpiralLayer, 3}, {kPlanTickLayer, 8},
                   {kPlanLabelLayer, 2},    {kPlanMainPointLayer, 6}, {kPlanStakeLayer, 4},  {kPlanMeasuredLayer, 5}};
    const double h = options.textHeight;

    // These start empty-ranged, so a table whose elements all lack length leaves first > last and
    // returns at the check below with layers only.
    double first = INFINITY, last = -INFINITY;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (!hasLength(e)) continue;
        first = std::min(first, e.StartChainage);
        last = std::max(last, e.EndChainage);
        const int index = static_cast<int>(i) + 1;
        switch (kindOf(e)) {
            case Kind::Straight:
                plan.lines.push_back({toPlan(line.pointOnElement(index, e.StartChainage)),
                                      toPlan(line.pointOnElement(index, e.EndChainage)), kPlanStraightLayer});
                break;
            case Kind::Arc:
                // Radii beyond 1e7 m are drawn as chords at curvature 1 / R instead of as a true
                // arc.
                if (std::abs(e.StartRadius) <= kLargestDrawnRadius) {
                    drawArc(plan, line, index, e);
                } else {
                    plan.polylines.push_back(chords(
                        line, index, e, ChordCount(lengthOf(e), 1 / std::abs(e.StartRadius), options.chordTolerance),
                        kPlanArcLayer));
                }
                break;
            case Kind::Spiral: {
                // The spiral is bent most at its tighter end, where a radius of 0 counts as
                // curvature 0.
                const double curvature = std::max(e.StartRadius == 0 ? 0 : 1 / std::abs(e.StartRadius),
                                                  e.EndRadius == 0 ? 0 : 1 / std::abs(e.EndRadius));
                plan.polylines.push_back(chords(
                    line, index, e, ChordCount(lengthOf(e), curvature, options.chordTolerance), kPlanSpiralLayer));
                break;
            }
        }
    }
    if (!(first <= last)) return plan;  // only elements without length: nothing to mark

    long long gaps = 0;
    const auto pointAt = [&](double chainage) -> std::optional<StationPoint> {
        // An index of 0 means the chainage falls in no element. It is counted for the note and
        // skipped.
        const int index = line.elementIndexAt(chainage);
        if (index == 0) {
            ++gaps;
            return std::nullopt;
        }
        return line.pointOnElement(index, chainage);
    };

    // Each element allows kPlanStationsPerElement stations, bounded below by kMinPlanStationsBound
    // and above by kMaxPlanStations. Ticks and labels are each limited separately.
    const long long most =
        std::min(kMaxPlanStations,
                 std::max(kMinPlanStationsBound, kPlanStationsPerElement * static_cast<long long>(elements.size())));
    for (const double c : multiples(first, last, options.tickInterval, "桩号刻度间距", most)) {
        const auto p = pointAt(c);
        if (!p) continue;
        // Station ticks are h to each side. When stakes are requested, a line also joins the left
        // and right stake at the same station.
        plan.lines.push_back(tick(*p, h, kPlanTickLayer));
        if (options.stakes) {
            const SideStakes s =
                SideStakesAt(*p, options.stakes->LeftOffset, options.stakes->RightOffset, options.stakes->Skew);
            plan.lines.push_back({toPlan(s.LeftX, s.LeftY), toPlan(s.RightX, s.RightY), kPlanStakeLayer});
        }
    }
    for (const double c : multiples(first, last, options.labelInterval, "里程标注间距", most)) {
        const auto p = pointAt(c);
        if (p) {
            // Chainage labels sit on the left (-90°), 1.5 h out, written to three decimals.
            plan.texts.push_back(
                sideText(options.stationing.label(c, 3, StationDecimals::UpTo), *p, -90, 1.5 * h, h, kPlanLabelLayer));
        }
    }
    for (const PlanMainPoint& m : PlanMainPoints(elements)) {
        const auto p = pointAt(m.chainage);
        if (!p) continue;
        // Main points get ticks twice as long and texts on the right (+90°), 2.5 h out, clear of
        // the chainage labels on the left.
        plan.lines.push_back(tick(*p, 2 * h, kPlanMainPointLayer));
        plan.texts.push_back(
            sideText(m.name + " " + options.stationing.label(m.chainage), *p, 90, 2.5 * h, h, kPlanMainPointLayer));
    }
    if (gaps > 0) plan.notes.push_back(std::to_string(gaps) + "个桩号不在任何线元内（线元之间有空隙），未画出");

    for (const PlanMeasuredPoint& m : options.measured) {
        const PlanPoint at = toPlan(m.X, m.Y);
        // Non-finite coordinates or those beyond kMaxCoordinate only add a note; nothing is drawn
        // for them.
        if (!std::isfinite(m.X) || !std::isfinite(m.Y) || std::abs(m.X) > kMaxCoordinate ||
            std::abs(m.Y) > kMaxCoordinate) {
            plan.notes.push_back("点" + m.name + "的坐标超出范围，未画出");
            continue;
        }
        const InverseResult r = line.inverse(m.X, m.Y);
        // A point with no foot on any normal is written where it lies and also noted.
        if (!r.Found) {
            plan.texts.push_back({m.name + " 不在线路法线上", at, h, 0, false, kPlanMeasuredLayer});
            plan.notes.push_back("点" + m.name + "不在线路任何一点的法线上");
            continue;
        }
        // A line joins the measured point to its foot on the centre line. The label gives the
        // station, side and offset, each rounded to the millimetre.
        plan.lines.push_back({at, toPlan(r.CentreX, r.CentreY), kPlanMeasuredLayer});
        const std::string station = options.stationing.label(Round3(r.Chainage));
        plan.texts.push_back({m.name + " " + station + " " + sideName(r.Side) + " " + NumberToText(Round3(r.Offset)),
                              at, h, 0, false, kPlanMeasuredLayer});
    }
    return plan;
}

}  // namespace ferolin
