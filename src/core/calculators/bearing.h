#pragma once

#include <string>
#include <string_view>

namespace ferolin {

// The texts of point B.
struct BearingPointTexts {
    std::string XB;
    std::string YB;
    friend bool operator==(const BearingPointTexts&, const BearingPointTexts&) = default;
};

// Point B from A (xa, ya), the distance A to B and the azimuth A to B in degrees, all texts taken as
// typed (negative distances and any azimuth): XB = XA + D cos, YB = YA + D sin, each to the thousandth
// with halves to even. A text that is not a number or a non-finite result gives "结果无效" in both.
// Never throws.
[[nodiscard]] BearingPointTexts PointFromBearing(std::string_view xa, std::string_view ya, std::string_view distance,
                                                 std::string_view azimuth);

}  // namespace ferolin
