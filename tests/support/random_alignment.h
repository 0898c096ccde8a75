#pragma once

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/numbers.h"

namespace ferolin::test {

// Builds a table element by element from a start, each element beginning where the last one ends, with
// the start point rounded to the millimetre and the azimuth to 1e-6 degree as a typed table has them.
class TableBuilder {
public:
    TableBuilder(double chainage, double x, double y, double azimuth)
        : chainage_(chainage), x_(x), y_(y), azimuth_(azimuth) {}

    void add(double length, double startRadius, double endRadius, bool left) {
        Element e;
        e.Note = std::to_string(elements_.size() + 1);
        e.StartChainage = chainage_;
        e.EndChainage = std::round((chainage_ + length) * 1000) / 1000;
        e.StartX = x_;
        e.StartY = y_;
        e.StartAzimuth = azimuth_;
        e.TurnSide = left ? "左" : "右";
        e.StartRadius = startRadius;
        e.EndRadius = endRadius;
        elements_.push_back(e);
        const StationPoint end = PointOnElement(e, e.EndChainage);
        chainage_ = e.EndChainage;
        x_ = std::round(end.X * 1000) / 1000;
        y_ = std::round(end.Y * 1000) / 1000;
        azimuth_ = std::round(end.Azimuth * 1e6) / 1e6;
        if (azimuth_ >= 360) azimuth_ -= 360;
    }
    [[nodiscard]] ElementList elements() const { return elements_; }

private:
    ElementList elements_;
    double chainage_;
    double x_;
    double y_;
    double azimuth_;
};

// A random alignment as a surveyor would type it: straights, full spirals into and out of arcs, and
// incomplete spirals between two arcs, turning either way; every start point rounded to the millimetre
// and every azimuth to 1e-6 degree, as in a real table, so joints carry the small kinks real tables
// have. Northings in the millions; the line may cross north (azimuth 360/0).
inline ElementList RandomAlignment(std::mt19937_64& rng, int curves) {
    std::uniform_real_distribution<double> unit(0, 1);
    const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    const double chainage = std::round(between(0, 20000));
    const double x = std::round(between(2.5e6, 4.5e6) * 1000) / 1000;
    const double y = std::round(between(3e5, 7e5) * 1000) / 1000;
    // Start near north half the time, so that turns cross 360/0.
    const double azimuth = unit(rng) < 0.5 ? between(340, 360) : between(0, 360);
    TableBuilder table(chainage, x, y, azimuth);
    table.add(between(20, 200), 0, 0, false);
    for (int c = 0; c < curves; ++c) {
        const bool left = unit(rng) < 0.5;
        const double radius = std::round(between(120, 1500));
        table.add(between(30, 140), 0, radius, left);
        table.add(between(20, 200), radius, radius, left);
        if (unit(rng) < 0.5) {
            // An incomplete spiral to a second arc of the same turn.
            const double second = std::round(radius * between(0.4, 2.5));
            table.add(between(20, 120), radius, second, left);
            table.add(between(20, 150), second, second, left);
            table.add(between(30, 140), second, 0, left);
        } else {
            table.add(between(30, 140), radius, 0, left);
        }
        table.add(between(10, 150), 0, 0, false);
    }
    return table.elements();
}

// A random alignment that folds back on itself, as a road climbing a hillside does: a long straight, a
// hairpin (a tight arc between two spirals) turning it round, and a gentle arc with a straight after it
// running back beside the first straight, some 25 to 75 m away and drifting off. Parts of the line are
// then nearer to each other than the points around it are to the line, and a point between the two legs
// has feet on both. Table rounding as in RandomAlignment.
inline ElementList RandomFoldedAlignment(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    const double chainage = std::round(between(0, 20000));
    const double x = std::round(between(2.5e6, 4.5e6) * 1000) / 1000;
    const double y = std::round(between(3e5, 7e5) * 1000) / 1000;
    TableBuilder table(chainage, x, y, between(0, 360));
    const bool left = unit(rng) < 0.5;
    table.add(between(300, 1000), 0, 0, false);
    // The hairpin turns the line by 170 to 180 degrees: each spiral turns by its length / (2 r), the arc
    // by its length / r.
    const double r = std::round(between(12, 35));
    const double spiral = between(8, 25);
    const double turn = std::numbers::pi * between(170, 180) / 180;
    table.add(spiral, 0, r, left);
    table.add(r * turn - spiral, r, r, left);
    table.add(spiral, r, 0, left);
    if (unit(rng) < 0.5) table.add(between(5, 80), 0, 0, false);
    // Back beside the first straight, bending away from it.
    const double radius = std::round(between(400, 1500));
    table.add(between(100, 300), radius, radius, !left);
    table.add(between(50, 300), 0, 0, false);
    return table.elements();
}

// Whether a boundary of three-decimal rounding (an odd multiple of 0.0005) lies between a and b, so that
// two values this close print differently only because of where they fall.
inline bool StraddlesRoundingBoundary(double a, double b) {
    const double lo = std::fmin(a, b);
    const double hi = std::fmax(a, b);
    const double boundary = (std::ceil(lo * 1000 - 0.5) + 0.5) / 1000;
    return boundary >= lo - 1e-12 * std::fabs(lo) && boundary <= hi + 1e-12 * std::fabs(hi);
}

}  // namespace ferolin::test
