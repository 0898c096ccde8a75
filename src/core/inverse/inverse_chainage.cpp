#include "core/inverse/inverse_chainage.h"

#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "core/alignment/point.h"
#include "core/inverse/plane.h"
#include "core/inverse/projection.h"

namespace ferolin {

namespace {

// What one element's projection offered the search.
struct Candidate {
    double Chainage = 0;
    bool Accepted = false;  // the projection found its foot there
};

// The result at the winning candidate: found when the point lies on the normal there; otherwise a
// candidate at an element's end is found all the same, clamped, measured across the line.
InverseResult resultAt(const ElementList& elements, const FootCandidate& best, double x, double y, Report& report) {
    InverseResult result;
    result.Chainage = best.Chainage;
    // Every candidate lies inside some element, so the point exists; a missing one leaves "not found".
    const auto p = PointAtChainage(elements, best.Chainage, report);
    if (!p) return result;
    const NormalDistances check = NormalCheck(*p, x, y);
    result.Found = check.dL < kInverseTolerance || check.dR < kInverseTolerance;
    if (!result.Found && AtElementEnd(elements, best)) return ClampedResult(*p, x, y);
    result.Offset = check.D;
    result.Side = check.dL < check.dR ? Side::Left : Side::Right;
    result.CentreX = p->X;
    result.CentreY = p->Y;
    return result;
}

std::optional<double> distanceAt(const ElementList& elements, double chainage, double x, double y, Report& report) {
    const auto p = PointAtChainage(elements, chainage, report);
    if (!p) return std::nullopt;
    return DistanceBetween(p->X, p->Y, x, y);
}

bool onNormal(const ElementList& elements, double chainage, double x, double y, Report& report) {
    const auto p = PointAtChainage(elements, chainage, report);
    if (!p) return false;
    const NormalDistances check = NormalCheck(*p, x, y);
    return check.dL < kInverseTolerance || check.dR < kInverseTolerance;
}

}  // namespace

InverseResult InverseChainage(const ElementList& elements, double x, double y, Report& report) {
    if (elements.empty()) return {};
    const Element& first = elements.front();
    const FootCandidate seed{first.StartChainage, DistanceBetween(first.StartX, first.StartY, x, y), 0, false};
    std::vector<FootCandidate> feet{seed};
    std::vector<FootCandidate> clamps;

    const int n = static_cast<int>(elements.size());
    std::vector<std::optional<Candidate>> candidates(elements.size());
    for (int j = 1; j <= n; ++j) {
        const Element& e = elements[static_cast<std::size_t>(j) - 1];
        const ElementKind kind = KindOf(elements, j);
        ProjectionResult r;
        if (kind == ElementKind::Straight) {
            r = ProjectOntoLine(elements, j, x, y, report);
        } else if (kind == ElementKind::Arc) {
            r = ProjectOntoArc(elements, j, x, y, report);
        } else {
            // The scan's nearest chainage is kept even when its normal check fails there, for the second
            // look below.
            const std::optional<double> nearest = NearestOnSpiral(elements, j, x, y, report);
            if (nearest) {
                r = {*nearest, onNormal(elements, *nearest, x, y, report)};
                candidates[static_cast<std::size_t>(j) - 1] = Candidate{*nearest, r.Found};
            }
        }
        if (r.Found) {
            candidates[static_cast<std::size_t>(j) - 1] = Candidate{r.Chainage, true};
            if (const auto d = distanceAt(elements, r.Chainage, x, y, report)) {
                feet.push_back({r.Chainage, *d, j, false});
            }
        }
        // A foot just beyond either end belongs to the element, at that end; the start of element 1 is the
        // seed itself.
        if (e.EndChainage > e.StartChainage) {
            const StationPoint start{e.StartX, e.StartY, e.StartChainage, e.StartAzimuth};
            const StationPoint end = PointOnElement(e, e.EndChainage);
            if (const auto clamp = EndClamp(e, j, start, end, x, y)) {
                if (j == 1 && clamp->Chainage == first.StartChainage) {
                    feet.front().Clamped = true;
                } else {
                    clamps.push_back(*clamp);
                }
            }
        }
        report.step();
    }
    const bool seedClamped = feet.front().Clamped;
    feet.insert(feet.end(), clamps.begin(), clamps.end());

    InverseResult result = resultAt(elements, NearestFoot(feet), x, y, report);
    if (result.Found) return result;

    // A second look, only for a point the search above leaves outside: a spiral scan can settle a few
    // millimetres from a foot where the distance is flat, and an arc's walk stops up to a millimetre short
    // of its foot, which the normal check sees magnified by the offset. Each such candidate is refined on
    // its own element; the nearest foot that then passes the check wins, by the same tie rule.
    feet.assign(1, seed);
    feet.front().Clamped = seedClamped;
    for (int j = 1; j <= n; ++j) {
        const std::optional<Candidate>& candidate = candidates[static_cast<std::size_t>(j) - 1];
        if (!candidate) continue;
        double chainage = candidate->Chainage;
        if (!candidate->Accepted || !onNormal(elements, chainage, x, y, report)) {
            const ProjectionResult refined = RefineFoot(elements, j, chainage, x, y, report);
            if (!refined.Found) continue;
            chainage = refined.Chainage;
        }
        if (const auto d = distanceAt(elements, chainage, x, y, report)) feet.push_back({chainage, *d, j, false});
    }
    feet.insert(feet.end(), clamps.begin(), clamps.end());
    return resultAt(elements, NearestFoot(feet), x, y, report);
}

int InverseProgressMaximum(const ElementList& elements) {
    // Summed as a double and capped: a gauge holds an int, and an absurd length must not wrap around.
    double maximum = static_cast<double>(elements.size()) + 110;
    for (const Element& e : elements) {
        if (KindOf(e) != ElementKind::Spiral) continue;
        const double length = e.EndChainage - e.StartChainage;
        maximum += (length > 0 ? std::floor(length) : 0) + 110;
    }
    return maximum >= INT_MAX ? INT_MAX : static_cast<int>(maximum);
}

}  // namespace ferolin
