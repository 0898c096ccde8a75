#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/alignment/element_table.h"
#include "core/alignment/joint_check.h"
#include "core/alignment/point.h"
#include "core/inverse/inverse_chainage.h"
#include "core/report.h"

namespace ferolin {

// The one acceptance tolerance of the inverse computation, metres: a test passes when strictly below it.
inline constexpr double kInverseTolerance = 0.001;

// How far beyond an element's end (or behind its start), along its tangent there, a foot may fall and
// still belong to that element, taken at the end, metres: the joint check's gap, so that a point in the
// strip a typed table leaves open between two elements has a foot. The same for both inverse methods.
inline constexpr double kEndClampTolerance = kJointGap;

// The longest spiral the inverse search scans, metres. Real spirals are a few hundred metres; a longer
// one is a typing error in the table, and its metre-by-metre scan would run for minutes to hours.
inline constexpr double kLongestScannedSpiral = 10000;

// Whether a point has a perpendicular foot on one element, and at which chainage (metres).
// Chainage is meaningful only when Found is true.
struct ProjectionResult {
    double Chainage = 0;
    bool Found = false;
};

// The distances NormalCheck measures, metres.
struct NormalDistances {
    double D = 0;   // from the centre point to the point
    double dL = 0;  // from the point to the point D along the left normal
    double dR = 0;  // from the point to the point D along the right normal
};

// The kind of the 1-based element `index` of a parsed table (see KindOf). Throws std::out_of_range for a
// bad index.
[[nodiscard]] ElementKind KindOf(const ElementList& elements, int index);

// Measures whether (x, y) lies on the normal of the alignment at `centre`: D is its distance from the
// centre point, dL and dR its distances from the points D along the left (azimuth - 90) and right
// (azimuth + 90) normals. The point is on the normal when dL or dR is below kInverseTolerance.
[[nodiscard]] NormalDistances NormalCheck(const StationPoint& centre, double x, double y);

// The foot of (x, y) on the straight element `index` (1-based) of `elements`. The distance along the
// line is taken without sign, so a foot less than 0.0005 m behind the start is accepted at its mirrored
// chainage; a foot beyond the end is rejected without evaluating a point.
// Points are taken from the whole alignment. Throws ArithmeticError from the integration.
[[nodiscard]] ProjectionResult ProjectOntoLine(const ElementList& elements, int index, double x, double y,
                                               Report& report);

// The foot of (x, y) on the circular element `index`: the foot on the full circle is reached by a walk
// of chords from the element's start. A point within 0.001 m of the centre projects to the start.
// A foot beyond the end or behind the start is not found; so is a walk that stops making progress.
// Throws ArithmeticError from the integration.
[[nodiscard]] ProjectionResult ProjectOntoArc(const ElementList& elements, int index, double x, double y,
                                              Report& report);

// The foot of (x, y) on the spiral element `index`: a scan for the nearest point in steps of 1, 0.1
// and 0.001 m, accepted when the point lies on the normal there. Before each scan step it asks the
// report to yield, after it to step. An element ending before its start has no foot and is not scanned.
// Throws ArithmeticError from the integration, and for a spiral longer than kLongestScannedSpiral.
[[nodiscard]] ProjectionResult ProjectOntoSpiral(const ElementList& elements, int index, double x, double y,
                                                 Report& report);

// The chainage the spiral scan of ProjectOntoSpiral settles on (metres), before its final normal check;
// none for an element ending before its start. Yields and steps as ProjectOntoSpiral does.
// Throws as ProjectOntoSpiral does.
[[nodiscard]] std::optional<double> NearestOnSpiral(const ElementList& elements, int index, double x, double y,
                                                    Report& report);

// The foot of (x, y) on element `index` near `chainage` (within 1 m of it and inside the element), found
// where the component of (point - centre point) along the tangent changes sign; accepted when the point
// lies on the normal there. For a candidate whose distance is too flat for a scan to settle on, or a walk
// stopped just short of its foot. Neither yields nor steps. Throws ArithmeticError from the integration.
[[nodiscard]] ProjectionResult RefineFoot(const ElementList& elements, int index, double chainage, double x, double y,
                                          Report& report);

// A foot the inverse weighs against the others.
struct FootCandidate {
    double Chainage = 0;   // metres
    double Distance = 0;   // from the point, metres
    int Element = 0;       // 1-based; 0 for the seed, the start of element 1
    bool Clamped = false;  // an element's end the point lies just beyond (EndClamp)
};

// The winner among candidates (at least one): the nearest; on a tie the lower element (the seed first),
// and on one element a foot before a clamped end. The same winner in any order.
[[nodiscard]] const FootCandidate& NearestFoot(const std::vector<FootCandidate>& candidates);

// The end of an element that (x, y) lies beyond, along the element's tangent there, by more than
// nothing and at most kEndClampTolerance; the nearer one where both qualify (a very short element), the
// start on a tie. `start` and `end` are the element's own end points with their azimuths; an element
// without length (end chainage not above the start) has none. Never throws.
[[nodiscard]] std::optional<FootCandidate> EndClamp(const Element& element, int index, const StationPoint& start,
                                                    const StationPoint& end, double x, double y);

// Whether a candidate is taken at an end of its element (a clamped end, or a foot found at an end): where
// the table gives that chainage to the next element and the point lies off the normal there, it is still
// the element's end the point belongs to, taken as clamped. Never throws.
[[nodiscard]] bool AtElementEnd(const ElementList& elements, const FootCandidate& candidate);

// The result of a point taken at an element's end: found and clamped, at the centre point the table
// gives for that chainage, the offset across the line there and its side (a point on the line counts
// as right). Never throws.
[[nodiscard]] InverseResult ClampedResult(const StationPoint& centre, double x, double y);

// The nearest chainage found by one scan stage.
struct ScanBest {
    double Chainage = 0;  // metres
    double Distance = 0;  // metres
};

// One stage of the spiral scan over [lo, hi] in steps of h (added one at a time, the last step cut to
// hi), starting from `seed`: a chainage replaces the best only when strictly nearer. `distanceAt` gives
// the distance of the point at a chainage; the report yields before and steps after each evaluation.
// A step too small to move the chainage ends the stage at hi, so no window can scan forever.
[[nodiscard]] ScanBest ScanForNearest(double lo, double hi, double h, ScanBest seed,
                                      const std::function<double(double)>& distanceAt, Report& report);

}  // namespace ferolin
