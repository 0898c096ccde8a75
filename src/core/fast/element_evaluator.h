#pragma once

#include <array>
#include <cstddef>
#include <memory>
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
// distance along it, for repeated queries. A straight and an arc have closed forms (an arc's point is its
// chord from the start, 2 r sin(s / 2r) along the mid-heading) and hold no more than a few numbers. A
// spiral is cut into panels that turn at most 0.3 radians; on each, the integral of exp(i * heading) is a
// power series (the exponential of a quadratic phase) whose first terms are kept, so a point costs one
// polynomial evaluation and is accurate to far below a micrometre. Panels start at points integrated
// panel by panel from the element's own start point. An arc keeps the same panel count (a turn of at
// most 0.3 radians each) for the searches that walk an element panel by panel.
class ElementEvaluator {
public:
    static constexpr int kTerms = 14;

    // Prepares the element. Radii as in the table (0 = infinite, "左" turns left). An element the
    // point integration refuses (zero or non-finite length, non-finite values, a turn too large to
    // integrate) is kept with that failure and throws it, as ArithmeticError, from every query.
    explicit ElementEvaluator(const Element& element);

    ElementEvaluator(const ElementEvaluator& other);
    ElementEvaluator& operator=(const ElementEvaluator& other);
    ElementEvaluator(ElementEvaluator&&) noexcept = default;
    ElementEvaluator& operator=(ElementEvaluator&&) noexcept = default;
    ~ElementEvaluator() = default;

    [[nodiscard]] double length() const { return length_; }
    [[nodiscard]] int panelCount() const { return kind_ == Kind::Straight ? 1 : panelCount_; }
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
    [[nodiscard]] double curvatureAt(double distance) const { return 1 / startRadius_ + rate_ * distance; }

    // The pose at the start of panel `i` (0..panelCount(); panelCount() is the element's end).
    [[nodiscard]] ElementPose boundary(int i) const;

    // How far, at most, the element strays from the polyline through its panel boundaries and the
    // midpoints between them, metres (from the turn of each half panel).
    [[nodiscard]] double deviation() const;

    // Throws the element's failure, if any.
    void requireUsable() const;

private:
    enum class Kind : unsigned char { Straight, Arc, Spiral };
    // A spiral's panels, in one block: [0] the largest deviation, [1] 1 / panel length, then per panel
    // the integral from the panel start as a series in tau = t / panelLength, the sum of
    // (re + i im)[n] * tau^(n + 1), and its derivative, the unit tangent (terms_ coefficients each, lowest
    // power first: integral re, integral im, tangent re, tangent im), then the panel's start offset X and Y
    // from the element's start point; after the panels, the panelCount_ + 1 boundary poses (absolute
    // coordinates, four numbers each). A panel of small turn needs few terms.
    static constexpr std::size_t kPanelHeader = 2;
    [[nodiscard]] std::size_t panelDataSize() const;
    [[nodiscard]] const double* boundaryData(int i) const;

    // One evaluator an element of a long line: the fields are packed, and only a spiral holds memory
    // beyond them.
    const char* failure_ = nullptr;  // the refusal's text; always a string literal
    double length_ = 0;
    double startX_ = 0;
    double startY_ = 0;
    double startAzimuth_ = 0;
    double startRadius_ = 0;  // signed, kInfiniteRadius for a straight end, as the integration uses it
    double cosine_ = 1;       // of the start heading
    double sine_ = 0;
    double rate_ = 0;  // curvature change per metre
    double panelLength_ = 0;
    std::unique_ptr<double[]> panels_;  // a spiral's only
    int panelCount_ = 0;
    unsigned char terms_ = kTerms;
    Kind kind_ = Kind::Spiral;
};

}  // namespace ferolin
