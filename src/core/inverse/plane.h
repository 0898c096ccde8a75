#pragma once

namespace ferolin {

// The plane distance between (x1, y1) and (x2, y2), metres.
[[nodiscard]] double DistanceBetween(double x1, double y1, double x2, double y2);

// The azimuth from (x1, y1) towards (x2, y2) in degrees, in [0, 360): due north (+X) 0, east 90.
// Throws ArithmeticError when the points coincide (or the distance is not finite).
[[nodiscard]] double AzimuthBetween(double x1, double y1, double x2, double y2);

}  // namespace ferolin
