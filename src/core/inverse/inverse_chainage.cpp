#include "core/inverse/inverse_chainage.h"

#include <climits>
#include <cmath>

#include "core/alignment/point.h"
#include "core/inverse/plane.h"
#include "core/inverse/projection.h"

namespace ferolin {

InverseResult InverseChainage(const ElementList& elements, double x, double y, Report& report) {
    if (elements.empty()) return {};
    const Tinput& first = elements.front();
    double best = first.StartChainage;
    double bestDistance = DistanceBetween(first.StartX, first.StartY, x, y);

    const int n = static_cast<int>(elements.size());
    for (int j = 1; j <= n; ++j) {
        const std::string kind = ElementKind(elements, j);
        ProjectionResult r;
        if (kind == "直线") {
            r = ProjectOntoLine(elements, j, x, y, report);
        } else if (kind == "圆") {
            r = ProjectOntoArc(elements, j, x, y, report);
        } else {
            r = ProjectOntoSpiral(elements, j, x, y, report);
        }
        if (r.Found) {
            if (const auto p = PointAtChainage(elements, r.Chainage, report)) {
                const double d = DistanceBetween(p->X, p->Y, x, y);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = r.Chainage;
                }
            }
        }
        report.step();
    }

    InverseResult result;
    result.Chainage = best;
    // Every candidate lies inside some element, so the point exists; a missing one leaves "not found".
    const auto p = PointAtChainage(elements, best, report);
    if (!p) return result;
    const NormalCheckResult check = NormalCheck(*p, x, y);
    result.Found = check.dL < kInverseTolerance || check.dR < kInverseTolerance;
    result.Offset = check.D;
    result.Side = check.dL < check.dR ? Side::Left : Side::Right;
    result.CentreX = p->X;
    result.CentreY = p->Y;
    return result;
}

int InverseProgressMaximum(const ElementList& elements) {
    // Summed as a double and capped: a gauge holds an int, and an absurd length must not wrap around.
    double maximum = static_cast<double>(elements.size()) + 110;
    for (const Tinput& e : elements) {
        if (ElementKind(e) != "缓和") continue;
        const double length = e.EndChainage - e.StartChainage;
        maximum += (length > 0 ? std::floor(length) : 0) + 110;
    }
    return maximum >= INT_MAX ? INT_MAX : static_cast<int>(maximum);
}

}  // namespace ferolin
