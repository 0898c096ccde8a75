#include "core/inverse/plane.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/errors.h"

namespace ferolin {

double DistanceBetween(double x1, double y1, double x2, double y2) {
    const double dX = x2 - x1;
    const double dY = y2 - y1;
    return std::sqrt(dX * dX + dY * dY);
}

double AzimuthBetween(double x1, double y1, double x2, double y2) {
    const double dX = x2 - x1;
    const double dY = y2 - y1;
    const double d = std::sqrt(dX * dX + dY * dY);
    if (!(d > 0) || !std::isfinite(d)) throw ArithmeticError("计算结果无效: 两点重合，方位角无定义");
    // The clamp only guards against a last-bit excess; sqrt(dX^2 + dY^2) is never below |dX|.
    const double a = std::acos(std::clamp(dX / d, -1.0, 1.0)) * 180 / std::numbers::pi;
    if (dY >= 0) return a;
    // A vanishing negative dY leaves a = 0, and 360 is outside the range.
    return a == 0 ? 0.0 : 360 - a;
}

}  // namespace ferolin
