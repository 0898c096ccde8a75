#pragma once

#include "core/alignment/point.h"

namespace ferolin {

// The two side stakes of a station, unrounded, metres.
struct SideStakes {
    double LeftX = 0;
    double LeftY = 0;
    double RightX = 0;
    double RightY = 0;
};

// Side stakes on the line through the centre point at (tangent azimuth + skew) degrees: the right stake
// `rightOffset` metres towards that azimuth, the left one `leftOffset` metres the opposite way.
// Offsets are signed; 0 puts the stake on the centre point.
[[nodiscard]] SideStakes SideStakesAt(const StationPoint& centre, double leftOffset, double rightOffset,
                                      double skewDegrees);

}  // namespace ferolin
