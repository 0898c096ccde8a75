#pragma once

#include <cmath>
#include <numbers>
#include <utility>

#include "core/alignment/point.h"

namespace ferolin::test {

inline constexpr double kDeg = std::numbers::pi / 180;

// The point `offset` metres to the right (negative: left) of a centre point, on its normal.
inline std::pair<double, double> Beside(const StationPoint& p, double offset) {
    return {p.X + offset * std::cos((p.Azimuth + 90) * kDeg), p.Y + offset * std::sin((p.Azimuth + 90) * kDeg)};
}

}  // namespace ferolin::test
