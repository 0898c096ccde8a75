/*
 * Measures how far a circular vertical curve departs from the profile's parabola at one PVI placed
 * at chainage 0 and elevation 0, so both grade lines pass through the origin. The circle is built
 * from its tangent length and centre, the parabola comes from CurveLimits and CurveElevation, and
 * both are sampled over the union of their extents.
 */
#include "core/profile/circular_curve.h"

#include <algorithm>
#include <cmath>

#include "core/profile/profile.h"

namespace ferolin {

double CircleParabolaDifference(double g1, double g2, double radius) {
    const double t1 = std::atan(g1);
    const double t2 = std::atan(g2);
    const double s = g2 > g1 ? 1.0 : -1.0;  // sag: the centre is above
    const double tangent = radius * std::tan(std::fabs(t2 - t1) / 2);
    const double bcX = -tangent * std::cos(t1);
    const double bcZ = -tangent * std::sin(t1);
    // The centre lies one radius from BC, at right angles to the incoming grade: above it for a
    // sag (s = 1), below it for a crest.
    const double cx = bcX - s * radius * std::sin(t1);
    const double cz = bcZ + s * radius * std::cos(t1);
    const double ecX = tangent * std::cos(t2);
    Pvi pvi{"", g1, g2, radius, 0, 0};
    const CurveRange range = CurveLimits(pvi);
    const double from = std::min(bcX, range.BC);
    const double to = std::max(ecX, range.EC);
    double largest = 0;
    constexpr int kSamples = 400;
    // 401 evenly spaced samples, both ends of the span included; outside its own extent each curve
    // follows its grade line.
    for (int i = 0; i <= kSamples; ++i) {
        const double x = from + (to - from) * i / kSamples;
        double circle;
        if (x < bcX)
            circle = g1 * x;
        else if (x > ecX)
            circle = g2 * x;
        else
            circle = cz - s * std::sqrt(std::max(0.0, radius * radius - (x - cx) * (x - cx)));
        double parabola;
        if (x <= range.BC)
            parabola = g1 * x;
        else if (x >= range.EC)
            parabola = g2 * x;
        else
            parabola = CurveElevation(pvi, x);
        largest = std::max(largest, std::fabs(circle - parabola));
    }
    return largest;
}

}  // namespace ferolin
