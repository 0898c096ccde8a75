#include "core/inverse/projection.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "core/alignment/point.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/inverse/plane.h"

namespace ferolin {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

const Element& elementAt(const ElementList& elements, int index) {
    return elements.at(static_cast<std::size_t>(index) - 1);
}

}  // namespace

ElementKind KindOf(const ElementList& elements, int index) { return KindOf(elementAt(elements, index)); }

NormalDistances NormalCheck(const StationPoint& centre, double x, double y) {
    NormalDistances r;
    r.D = DistanceBetween(centre.X, centre.Y, x, y);
    const double left = (centre.Azimuth - 90) * kRadiansPerDegree;
    const double right = (centre.Azimuth + 90) * kRadiansPerDegree;
    r.dL = DistanceBetween(x, y, centre.X + r.D * std::cos(left), centre.Y + r.D * std::sin(left));
    r.dR = DistanceBetween(x, y, centre.X + r.D * std::cos(right), centre.Y + r.D * std::sin(right));
    return r;
}

ProjectionResult ProjectOntoLine(const ElementList& elements, int index, double x, double y, Report& report) {
    const Element& e = elementAt(elements, index);
    const double theta = (e.StartAzimuth + 90) * kRadiansPerDegree;
    // The distance along the line from the start to the foot, without its sign: a foot behind the start
    // is mirrored ahead of it and then fails the check below unless it is within 0.0005 of the start.
    const double d = std::fabs(std::sin(theta) * (e.StartX - x) - std::cos(theta) * (e.StartY - y));
    if (!(e.StartChainage + d <= e.EndChainage)) return {};
    const auto p = PointAtChainage(elements, e.StartChainage + d, report);
    if (!p) return {};
    const double along = std::fabs(std::sin(theta) * (p->X - x) - std::cos(theta) * (p->Y - y));
    if (along < kInverseTolerance) return {e.StartChainage + d, true};
    return {};
}

ProjectionResult ProjectOntoArc(const ElementList& elements, int index, double x, double y, Report& report) {
    const Element& e = elementAt(elements, index);
    const double radius = e.StartRadius;
    const double beta = (e.TurnSide == "左" ? e.StartAzimuth - 90 : e.StartAzimuth + 90) * kRadiansPerDegree;
    const double xc = e.StartX + radius * std::cos(beta);
    const double yc = e.StartY + radius * std::sin(beta);
    const double fromCentre = DistanceBetween(xc, yc, x, y);
    if (!std::isfinite(fromCentre)) return {};
    // Every direction from the centre is a normal: the point is taken to project onto the start.
    if (fromCentre < kInverseTolerance) return {e.StartChainage, true};

    const double gamma = AzimuthBetween(xc, yc, x, y) * kRadiansPerDegree;
    const double fx = xc + radius * std::cos(gamma);
    const double fy = yc + radius * std::sin(gamma);

    // A chord is never longer than the arc ahead of it, so the walk creeps up on the foot from behind and
    // never passes it. It only moves forward: a foot behind the start is reached, if at all, by going
    // around the circle and lies beyond the end. Without a step limit the walk must still end when it
    // stops moving, so a step that cannot advance the chainage, or that is vanishingly small against what
    // is left of the element, ends it as not found.
    double s = 0;
    double step = 0;
    for (;;) {
        const double next = s + step;
        if (step != 0 && !(e.StartChainage + next > e.StartChainage + s)) return {};
        s = next;
        const double chainage = e.StartChainage + s;
        if (!(chainage <= e.EndChainage)) return {};
        const auto p = PointAtChainage(elements, chainage, report);
        if (!p) return {};
        step = DistanceBetween(p->X, p->Y, fx, fy);
        if (!std::isfinite(step)) return {};
        if (step < kInverseTolerance) return {chainage, true};
        if (step < 1e-12 * (e.EndChainage - chainage)) return {};
    }
}

const FootCandidate& NearestFoot(const std::vector<FootCandidate>& candidates) {
    double nearest = candidates.front().Distance;
    for (const FootCandidate& c : candidates) nearest = std::fmin(nearest, c.Distance);
    const FootCandidate* best = nullptr;
    for (const FootCandidate& c : candidates) {
        if (!(c.Distance <= nearest)) continue;
        if (!best || c.Element < best->Element || (c.Element == best->Element && best->Clamped && !c.Clamped)) {
            best = &c;
        }
    }
    return best ? *best : candidates.front();
}

std::optional<FootCandidate> EndClamp(const Element& element, int index, const StationPoint& start,
                                      const StationPoint& end, double x, double y) {
    if (!(element.EndChainage > element.StartChainage)) return std::nullopt;
    // The component of (point - end point) along the tangent there: behind the start is negative,
    // beyond the end positive.
    const auto along = [x, y](const StationPoint& p) {
        const double a = p.Azimuth * kRadiansPerDegree;
        return (x - p.X) * std::cos(a) + (y - p.Y) * std::sin(a);
    };
    const double behind = along(start);
    const double beyond = along(end);
    std::optional<FootCandidate> clamp;
    if (behind < 0 && behind >= -kEndClampTolerance) {
        clamp = FootCandidate{element.StartChainage, DistanceBetween(start.X, start.Y, x, y), index, true};
    }
    if (beyond > 0 && beyond <= kEndClampTolerance) {
        const double d = DistanceBetween(end.X, end.Y, x, y);
        if (!clamp || d < clamp->Distance) clamp = FootCandidate{element.EndChainage, d, index, true};
    }
    return clamp;
}

bool AtElementEnd(const ElementList& elements, const FootCandidate& candidate) {
    if (candidate.Clamped) return true;
    if (candidate.Element < 1 || candidate.Element > static_cast<int>(elements.size())) return false;
    const Element& e = elements[static_cast<std::size_t>(candidate.Element) - 1];
    return candidate.Chainage == e.StartChainage || candidate.Chainage == e.EndChainage;
}

InverseResult ClampedResult(const StationPoint& centre, double x, double y) {
    const double a = centre.Azimuth * kRadiansPerDegree;
    // Along the right normal (azimuth + 90 degrees).
    const double across = -(x - centre.X) * std::sin(a) + (y - centre.Y) * std::cos(a);
    InverseResult r;
    r.Found = true;
    r.Clamped = true;
    r.Chainage = centre.Chainage;
    r.Offset = std::fabs(across);
    r.Side = across < 0 ? Side::Left : Side::Right;
    r.CentreX = centre.X;
    r.CentreY = centre.Y;
    return r;
}

ScanBest ScanForNearest(double lo, double hi, double h, ScanBest seed, const std::function<double(double)>& distanceAt,
                        Report& report) {
    ScanBest best = seed;
    double c = lo;
    for (;;) {
        report.yield();
        double next = c + h;
        bool last = false;
        // "!(next > c)" also catches a step lost to rounding far from zero, which would scan forever.
        if (next > hi || !(next > c)) {
            next = hi;
            last = true;
        }
        c = next;
        const double d = distanceAt(c);
        if (d < best.Distance) best = {c, d};
        report.step();
        if (last) return best;
    }
}

std::optional<double> NearestOnSpiral(const ElementList& elements, int index, double x, double y, Report& report) {
    const Element& e = elementAt(elements, index);
    const double c0 = e.StartChainage;
    const double c1 = e.EndChainage;
    // Such an element holds no chainage at all: every point the scan asked for would lie outside it.
    if (!(c0 <= c1)) return std::nullopt;
    if (c1 - c0 > kLongestScannedSpiral) {
        throw ArithmeticError("第" + std::to_string(index) + "行的缓和曲线长" + NumberToText(c1 - c0) + "米，超过" +
                              NumberToText(kLongestScannedSpiral) + "米，无法反算里程；请检查起终点桩号");
    }

    const auto distanceAt = [&](double chainage) {
        const auto p = PointAtChainage(elements, chainage, report);
        return p ? DistanceBetween(p->X, p->Y, x, y) : std::numeric_limits<double>::infinity();
    };

    ScanBest best{c0, DistanceBetween(e.StartX, e.StartY, x, y)};
    best = ScanForNearest(c0, c1, 1, best, distanceAt, report);

    double lo = best.Chainage - 1 < c0 ? c0 : best.Chainage - 1;
    double hi = best.Chainage + 1 > c1 ? c1 : best.Chainage + 1;
    best = ScanForNearest(lo, hi, 0.1, {lo, distanceAt(lo)}, distanceAt, report);

    lo = best.Chainage - 0.1 < c0 ? c0 : best.Chainage - 0.1;
    hi = best.Chainage + 0.1 > c1 ? c1 : best.Chainage + 0.1;
    best = ScanForNearest(lo, hi, 0.001, {lo, distanceAt(lo)}, distanceAt, report);
    return best.Chainage;
}

ProjectionResult ProjectOntoSpiral(const ElementList& elements, int index, double x, double y, Report& report) {
    const std::optional<double> nearest = NearestOnSpiral(elements, index, x, y, report);
    if (!nearest) return {};
    // The nearest point may be an end of the element without the point lying on its normal there: then
    // the foot lies outside the element.
    const auto p = PointAtChainage(elements, *nearest, report);
    if (!p) return {};
    const NormalDistances n = NormalCheck(*p, x, y);
    if (n.dL < kInverseTolerance || n.dR < kInverseTolerance) return {*nearest, true};
    return {};
}

ProjectionResult RefineFoot(const ElementList& elements, int index, double chainage, double x, double y,
                            Report& report) {
    const Element& e = elementAt(elements, index);
    const double c0 = e.StartChainage;
    const double c1 = e.EndChainage;
    if (!(c0 <= chainage && chainage <= c1)) return {};
    // Along the tangent, the point lies ahead of the centre point before the foot and behind it after:
    // this component changes linearly through the foot, where the distance itself is flat to second order.
    const auto ahead = [&](double c) {
        const StationPoint p = PointOnElement(e, c);
        const double a = p.Azimuth * kRadiansPerDegree;
        return (x - p.X) * std::cos(a) + (y - p.Y) * std::sin(a);
    };
    double lo = chainage - 1 < c0 ? c0 : chainage - 1;
    double hi = chainage + 1 > c1 ? c1 : chainage + 1;
    double aheadLo = ahead(lo);
    const double aheadHi = ahead(hi);
    if (!std::isfinite(aheadLo) || !std::isfinite(aheadHi)) return {};
    if ((aheadLo > 0) == (aheadHi > 0) && aheadLo != 0 && aheadHi != 0) return {};
    if (aheadLo == 0) hi = lo;
    if (aheadHi == 0) lo = hi;
    // Bisection: the sums of a point are only good to about 1e-5 m, which a Newton step would amplify.
    for (int i = 0; i < 60 && hi - lo > 1e-7; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (!(mid > lo && mid < hi)) break;
        const double aheadMid = ahead(mid);
        if ((aheadMid > 0) == (aheadLo > 0)) {
            lo = mid;
            aheadLo = aheadMid;
        } else {
            hi = mid;
        }
    }
    const double foot = lo == hi ? lo : lo + (hi - lo) / 2;
    const auto p = PointAtChainage(elements, foot, report);
    if (!p) return {};
    const NormalDistances n = NormalCheck(*p, x, y);
    if (n.dL < kInverseTolerance || n.dR < kInverseTolerance) return {foot, true};
    return {};
}

}  // namespace ferolin
