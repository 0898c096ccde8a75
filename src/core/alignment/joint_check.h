#pragma once

#include <vector>

#include "core/alignment/element_table.h"

namespace ferolin {

// The widest gap a joint may leave open before it is marked, metres: a table typed to the millimetre
// leaves up to about 1.5 mm from rounding. The inverse takes a foot this close beyond an element's end at
// that end (kEndClampTolerance).
inline constexpr double kJointGap = 0.002;

// What a joint of an element table may carry before it is marked. The defaults take a table typed to the
// millimetre (up to about 1.5 mm from rounding) and azimuths typed to 1e-6 degree.
struct JointTolerances {
    // Computed end of one element to the typed start of the next; also the most the start chainage may
    // differ from the previous end chainage.
    double GapMillimetres = kJointGap * 1000;
    double KinkSeconds = 1;       // computed end azimuth to the typed start azimuth, arc seconds
    double RadiusMetres = 0.001;  // radii on both sides of a joint where both are curved
};

// One joint: between element Row and element Row + 1 (rows 1-based, as in the table).
struct JointCheck {
    int Row = 0;
    double GapMillimetres = 0;       // distance from the computed end of Row to the typed start of Row + 1
    double KinkSeconds = 0;          // typed start azimuth of Row + 1 minus the computed end azimuth of Row,
                                     // signed, -648000..648000
    double ChainageMillimetres = 0;  // start chainage of Row + 1 minus end chainage of Row
    double EndRadius = 0;            // radius at the end of Row, metres: 0 infinite, negative turning left
    double StartRadius = 0;          // radius at the start of Row + 1, the same way
    bool CurvatureChanges = false;   // the curvature jumps at the joint (shown; often designed)
    bool GapMarked = false;
    bool KinkMarked = false;
    bool ChainageMarked = false;
    bool CurvatureMarked = false;  // both sides curved and their radii differ beyond the tolerance
    [[nodiscard]] bool Marked() const { return GapMarked || KinkMarked || ChainageMarked || CurvatureMarked; }
};

// Checks every joint of a parsed element table: each element is computed to its end exactly (the series of
// the element evaluator) and compared with the next element's typed start. A table of one element has no
// joint. Throws ArithmeticError ("第3行：…") for an element that cannot be computed; an element of zero
// length ends where it starts.
[[nodiscard]] std::vector<JointCheck> CheckJoints(const ElementList& elements, const JointTolerances& tolerances = {});

// True when no joint is marked.
[[nodiscard]] bool AllJointsHold(const std::vector<JointCheck>& joints);

}  // namespace ferolin
