#pragma once

#include "core/alignment/element_table.h"
#include "core/report.h"

namespace ferolin {

// Which side of the centre line a point lies on, looking in the direction of increasing chainage.
enum class Side { Left, Right };

// The result of the inverse chainage of a point.
struct InverseResult {
    bool Found = false;   // the point lies on the normal at Chainage
    double Chainage = 0;  // metres
    double Offset = 0;    // distance from the centre point, metres, never negative
    ferolin::Side Side = ferolin::Side::Right;
    double CentreX = 0;  // the centre point at Chainage, metres
    double CentreY = 0;
    bool Clamped = false;  // the foot fell just beyond an element's end (kEndClampTolerance) and was taken
                           // there: Offset is then measured across the line at the centre point
};

// The chainage of (x, y) on the parsed alignment: every element's foot is tried and the nearest one wins
// (strictly nearer only, so the start of element 1 and then lower elements win ties); the point is found
// when it lies on the normal there. A point the search leaves outside gets a second look: every foot a
// projection offered is refined on its element (RefineFoot) and the nearest that then lies on the normal
// wins by the same rule, so a result found by the first look never changes. A point on the centre line
// counts as right.
// Steps the report once per element and once per spiral scan step (yielding before each scan step).
// An empty alignment gives a result that is not found. Throws ArithmeticError from the integration.
[[nodiscard]] InverseResult InverseChainage(const ElementList& elements, double x, double y, Report& report);

// The gauge maximum the inverse window sets before a run: the element count, plus the whole metres of
// every spiral plus 110, plus 110. An estimate: a run may report a few more steps (the gauge holds at its
// maximum). Capped at INT_MAX; never throws.
[[nodiscard]] int InverseProgressMaximum(const ElementList& elements);

}  // namespace ferolin
