/*
 * Computes the side stakes of a station by polar offsets from the centre point along the tangent
 * azimuth plus skew.
 */
#include "core/alignment/station.h"

#include <cmath>
#include <numbers>

namespace ferolin {

SideStakes SideStakesAt(const StationPoint& centre, double leftOffset, double rightOffset, double skewDegrees) {
    SideStakes s;
    const double right = (centre.Azimuth + skewDegrees) * std::numbers::pi / 180;
    s.RightX = centre.X + rightOffset * std::cos(right);
    s.RightY = centre.Y + rightOffset * std::sin(right);
    // The left stake lies along the reversed direction, so a positive left offset falls on the
    // opposite side from a positive right one.
    const double left = (centre.Azimuth + skewDegrees + 180) * std::numbers::pi / 180;
    s.LeftX = centre.X + leftOffset * std::cos(left);
    s.LeftY = centre.Y + leftOffset * std::sin(left);
    return s;
}

}  // namespace ferolin
