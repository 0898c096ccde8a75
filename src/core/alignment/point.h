#pragma once

#include <optional>

#include "core/alignment/element_table.h"
#include "core/report.h"
#include "core/text_table.h"

namespace ferolin {

// The radius that stands for "infinite" (a table radius of 0) inside the computation.
inline constexpr double kInfiniteRadius = 1e45;

// A centre-line point of the alignment.
struct StationPoint {
    double X = 0;         // northing, metres
    double Y = 0;         // easting, metres
    double Chainage = 0;  // the chainage asked for, metres
    double Azimuth = 0;   // tangent azimuth in the direction of increasing chainage, degrees
};

// The result of integrating one element from its start.
struct ElementIntegral {
    double dX = 0;       // metres, relative to the element's start point
    double dY = 0;       // metres
    double Azimuth = 0;  // degrees, folded fully into 0..360 (360 stays 360)
};

// The tangent azimuth `distance` metres into an element, degrees, folded fully into 0..360: the start
// azimuth (degrees) turned by the curvature 1/startRadius (signed, metres) changing by `rate` per metre.
[[nodiscard]] double ElementAzimuth(double startAzimuth, double startRadius, double rate, double distance);

// Integrates an element whose curvature varies linearly from 1/startRadius to 1/endRadius over
// `length` metres, from its start to `distance` metres along it, starting at `startAzimuth` degrees.
// Radii are signed (negative turns left), in metres; use kInfiniteRadius for a straight end.
// The midpoint rule doubles its subdivisions until both sums settle within 1e-5 m.
// Throws ArithmeticError for a zero length, a non-finite input or intermediate value, or when the
// sums have not settled by 2^26 subdivisions.
[[nodiscard]] ElementIntegral IntegrateElement(double startRadius, double endRadius, double length, double distance,
                                               double startAzimuth);

// The point of one element at a chainage (not checked to lie inside the element).
// Throws ArithmeticError as IntegrateElement does.
[[nodiscard]] StationPoint PointOnElement(const Element& element, double chainage);

// The point at a chainage on a parsed alignment: the last element holding the chainage is integrated.
// When no element holds it, reports "所求里程超出曲线起止里程范围" and returns no point.
// Throws ArithmeticError as IntegrateElement does.
[[nodiscard]] std::optional<StationPoint> PointAtChainage(const ElementList& elements, double chainage, Report& report);

// The same on an element table, parsed once for this call. Throws ConversionError for a malformed
// counted row, ArithmeticError as above.
[[nodiscard]] std::optional<StationPoint> PointAtChainage(const TextTable& table, double chainage, Report& report);

}  // namespace ferolin
