#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/alignment/element_table.h"

namespace ferolin {

// A point of an element and its unit tangent, metres; the tangent's X and Y are the cosine and sine of the
// heading (X north, Y east, clockwise from north).
struct ElementPose {
    double X = 0;
    double Y = 0;
    double TangentX = 1;
    double TangentY = 0;
};

// The exact point and tangent of one element (straight, arc, or spiral with linear curvature) at any
// distance along it, for repeated queries. The element is cut into panels that turn at most 0.3 radians;
// on each, the integral of exp(i * heading) is a power series (the exponential of a quadratic phase)
// whose first terms are kept, so a point costs one polynomial evaluation and is accurate to far below a
// micrometre. Panels start at points integrated panel by panel from the element's own start point.
class ElementEvaluator {
public:
    static constexpr int kTerms = 14;

    // Prepares the element. Radii as in the table (0 = infinite, "左" turns left). An element the
    // point integration refuses (zero or non-finite length, non-finite values, a turn too large to
    // integrate) is kept with that failure and throws it, as ArithmeticError, from every query.
    explicit ElementEvaluator(const Tinput& element);

    [[nodiscard]] double length() const { return length_; }
    [[nodiscard]] int panelCount() const { return straight_ ? 1 : panelCount_; }
    [[nodiscard]] double panelLength() const { return panelLength_; }
    [[nodiscard]] bool failed() const { return failure_ != nullptr; }

    // The point and tangent `distance` metres from the start (not checked to lie inside the element;
    // distances a little outside are extrapolated from the nearest panel). Throws ArithmeticError for a
    // failed element.
    [[nodiscard]] ElementPose poseAt(double distance) const;

    // The tangent azimuth in degrees at `distance`, computed exactly as the point integration does it
    // (folded fully into 0..360). Throws ArithmeticError for a failed element.
    [[nodiscard]] double azimuthAt(double distance) const;

    // The signed curvature (1/m, positive turning right) at `distance`.
    [[nodiscard]] double curvatureAt(double distance) const { return startCurvature_ + rate_ * distance; }

    // The pose at the start of panel `i` (0..panelCount(); panelCount() is the element's end).
    [[nodiscard]] ElementPose boundary(int i) const {
        return straight_ ? poseAt(i == 0 ? 0 : length_) : boundaries_[static_cast<std::size_t>(i)];
    }

    // How far, at most, the element strays from the polyline through its panel boundaries and the
    // midpoints between them, metres (from the turn of each half panel).
    [[nodiscard]] double deviation() const { return deviation_; }

    // Throws the element's failure, if any.
    void requireUsable() const;

private:
    const char* failure_ = nullptr;  // the refusal's text; always a string literal
    // A straight (both radii infinite) needs no panels: its points lie along (cos, sin) of its azimuth.
    // A long line of straights then costs a few dozen bytes an element instead of a panel's series.
    bool straight_ = false;
    double cosine_ = 1;
    double sine_ = 0;
    double length_ = 0;
    double startX_ = 0;
    double startY_ = 0;
    double startAzimuth_ = 0;
    double startRadius_ = 0;  // signed, kInfiniteRadius for a straight end, as the integration uses it
    double startCurvature_ = 0;
    double rate_ = 0;  // curvature change per metre
    double panelLength_ = 0;
    double inversePanelLength_ = 0;
    double deviation_ = 0;
    // Per panel: the integral from the panel start as a series in tau = t / panelLength, the sum of
    // (re + i im)[n] * tau^(n + 1), and its derivative, the unit tangent (terms_ coefficients each, lowest
    // power first: integral re, integral im, tangent re, tangent im), then the panel's start offset X and Y
    // from the element's start point. A panel of small turn needs few terms: a short arc of a long line
    // then costs a fraction of a long spiral's panel.
    int terms_ = kTerms;
    int panelCount_ = 0;
    std::vector<double> series_;
    std::vector<ElementPose> boundaries_;
};

}  // namespace ferolin
