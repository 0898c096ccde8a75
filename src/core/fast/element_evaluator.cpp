#include "core/fast/element_evaluator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "core/alignment/point.h"
#include "core/errors.h"

namespace ferolin {
namespace {

// The largest turn of one panel, radians. The series of exp(i * phase) then converges so fast that
// kTerms terms leave a relative error near 1e-19.
constexpr double kPanelTurn = 0.3;

// More panels than this would take megabytes for one element; the point integration gives up on such
// turns too, only much later (2^26 radians).
constexpr double kMaxPanels = 1 << 14;

const char* failureOf(double startRadius, double endRadius, double length, double startAzimuth) {
    // The same checks, in the same order and with the same texts, as the point integration makes.
    if (!std::isfinite(startRadius)) return "计算结果无效: 起点半径";
    if (!std::isfinite(endRadius)) return "计算结果无效: 终点半径";
    if (!std::isfinite(length)) return "计算结果无效: 线元长度";
    if (!std::isfinite(startAzimuth)) return "计算结果无效: 切线角";
    if (length == 0) return "除数为零: 线元长度为0";
    const double rate = (1 / endRadius - 1 / startRadius) / length;
    if (!std::isfinite(rate)) return "计算结果无效: 曲率变化率";
    const double turn = length / startRadius + rate / 2 * length * length;
    if (!std::isfinite(startAzimuth * std::numbers::pi / 180 + turn)) return "计算结果无效: 方位角";
    if (std::fabs(turn) > static_cast<double>(1LL << 26)) return "积分不收敛: 里程或线元长度超出可计算范围";
    return nullptr;
}

}  // namespace

ElementEvaluator::ElementEvaluator(const Element& element) {
    double rs = element.StartRadius == 0 ? kInfiniteRadius : element.StartRadius;
    double re = element.EndRadius == 0 ? kInfiniteRadius : element.EndRadius;
    if (element.TurnSide == "左") {
        rs = -rs;
        re = -re;
    }
    length_ = element.EndChainage - element.StartChainage;
    startX_ = element.StartX;
    startY_ = element.StartY;
    startAzimuth_ = element.StartAzimuth;
    startRadius_ = rs;
    failure_ = failureOf(rs, re, length_, element.StartAzimuth);
    // An element ending before its start holds no chainage: nothing is ever asked of it.
    if (failure_ != nullptr || length_ < 0) return;

    const double a0 = startAzimuth_ * std::numbers::pi / 180;
    if (rs == re && std::fabs(rs) == kInfiniteRadius) {
        kind_ = Kind::Straight;
        cosine_ = std::cos(a0);
        sine_ = std::sin(a0);
        panelLength_ = length_;
        return;
    }

    const double startCurvature = 1 / rs;
    rate_ = (1 / re - 1 / rs) / length_;
    const double maxCurvature = std::fmax(std::fabs(1 / rs), std::fabs(1 / re));
    const double wanted = std::ceil(length_ * maxCurvature / kPanelTurn);
    if (wanted > kMaxPanels) {
        failure_ = "积分不收敛: 里程或线元长度超出可计算范围";
        return;
    }
    const int count = wanted < 1 ? 1 : static_cast<int>(wanted);
    panelCount_ = count;
    panelLength_ = length_ / count;
    if (rs == re) {
        // An arc: constant curvature, a closed form.
        kind_ = Kind::Arc;
        return;
    }
    kind_ = Kind::Spiral;
    const double h = panelLength_;
    // exp(i (A tau + B tau^2)) = sum e[n] tau^n on each panel, from E' = i (A + 2 B tau) E. Terms whose
    // coefficients are below 1e-19 on every panel are left out (a panel of small turn needs few).
    std::vector<std::array<std::complex<double>, kTerms>> exponentials(static_cast<std::size_t>(count));
    std::size_t terms = 2;
    for (int p = 0; p < count; ++p) {
        const double s = p * h;
        const std::complex<double> iA(0, (startCurvature + rate_ * s) * h);
        const std::complex<double> iB2(0, rate_ * h * h);  // 2 * i * B with B = rate h^2 / 2
        auto& e = exponentials[static_cast<std::size_t>(p)];
        e[0] = 1;
        e[1] = iA;
        for (std::size_t n = 1; n + 1 < kTerms; ++n) {
            e[n + 1] = (iA * e[n] + iB2 * e[n - 1]) / static_cast<double>(n + 1);
        }
        for (std::size_t n = kTerms; n > terms; --n) {
            if (std::abs(e[n - 1]) > 1e-19) {
                terms = n;
                break;
            }
        }
    }
    terms_ = static_cast<unsigned char>(terms);
    const std::size_t stride = 4 * terms + 2;
    panels_ = std::make_unique<double[]>(panelDataSize());
    double* const series = panels_.get() + kPanelHeader;
    double* const boundaries = series + static_cast<std::size_t>(count) * stride;
    panels_[1] = 1 / panelLength_;

    std::complex<double> offset = 0;  // from the element's start point: its coordinates may be in millions
    for (int p = 0; p < count; ++p) {
        const double s = p * h;
        const double heading = a0 + s * startCurvature + rate_ / 2 * s * s;
        const std::complex<double> turnToHeading = std::polar(1.0, heading);
        const auto& e = exponentials[static_cast<std::size_t>(p)];
        double* panel = series + static_cast<std::size_t>(p) * stride;
        std::complex<double> whole = 0;
        for (std::size_t n = 0; n < terms; ++n) {
            const std::complex<double> tangent = turnToHeading * e[n];
            const std::complex<double> integral = tangent * (h / static_cast<double>(n + 1));
            panel[n] = integral.real();
            panel[terms + n] = integral.imag();
            panel[2 * terms + n] = tangent.real();
            panel[3 * terms + n] = tangent.imag();
            whole += integral;
        }
        panel[4 * terms] = offset.real();
        panel[4 * terms + 1] = offset.imag();
        // Boundaries hold absolute coordinates: the offset is added once, as the point integration adds it.
        double* b = boundaries + 4 * static_cast<std::size_t>(p);
        b[0] = startX_ + offset.real();
        b[1] = startY_ + offset.imag();
        b[2] = turnToHeading.real();
        b[3] = turnToHeading.imag();
        offset += whole;
    }
    // A piece of curve of length l whose tangent turns by at most phi stays within l * phi / 2 of its
    // chord; the curvature keeps its sign along an element, so the turn is the heading difference.
    const double halfPanelTurn = maxCurvature * h / 2;
    panels_[0] = h / 2 * halfPanelTurn / 2;
    const double endHeading = a0 + length_ * startCurvature + rate_ / 2 * length_ * length_;
    double* b = boundaries + 4 * static_cast<std::size_t>(count);
    b[0] = startX_ + offset.real();
    b[1] = startY_ + offset.imag();
    b[2] = std::cos(endHeading);
    b[3] = std::sin(endHeading);
}

ElementEvaluator::ElementEvaluator(const ElementEvaluator& other)
    : failure_(other.failure_),
      length_(other.length_),
      startX_(other.startX_),
      startY_(other.startY_),
      startAzimuth_(other.startAzimuth_),
      startRadius_(other.startRadius_),
      cosine_(other.cosine_),
      sine_(other.sine_),
      rate_(other.rate_),
      panelLength_(other.panelLength_),
      panelCount_(other.panelCount_),
      terms_(other.terms_),
      kind_(other.kind_) {
    if (other.panels_) {
        const std::size_t size = other.panelDataSize();
        panels_ = std::make_unique<double[]>(size);
        std::copy(other.panels_.get(), other.panels_.get() + size, panels_.get());
    }
}

ElementEvaluator& ElementEvaluator::operator=(const ElementEvaluator& other) {
    if (this != &other) *this = ElementEvaluator(other);
    return *this;
}

std::size_t ElementEvaluator::panelDataSize() const {
    const auto count = static_cast<std::size_t>(panelCount_);
    return kPanelHeader + count * (4 * static_cast<std::size_t>(terms_) + 2) + (count + 1) * 4;
}

const double* ElementEvaluator::boundaryData(int i) const {
    const auto count = static_cast<std::size_t>(panelCount_);
    return panels_.get() + kPanelHeader + count * (4 * static_cast<std::size_t>(terms_) + 2) +
           4 * static_cast<std::size_t>(i);
}

ElementPose ElementEvaluator::boundary(int i) const {
    switch (kind_) {
        case Kind::Straight: return poseAt(i == 0 ? 0 : length_);
        case Kind::Arc: return poseAt(i == 0 ? 0 : (i == panelCount_ ? length_ : i * panelLength_));
        case Kind::Spiral: break;
    }
    if (!panels_) return {startX_, startY_, 1, 0};
    const double* b = boundaryData(i);
    return {b[0], b[1], b[2], b[3]};
}

double ElementEvaluator::deviation() const {
    switch (kind_) {
        case Kind::Straight: return 0;
        case Kind::Arc: {
            const double h = panelLength_;
            const double halfPanelTurn = std::fabs(1 / startRadius_) * h / 2;
            return h / 2 * halfPanelTurn / 2;
        }
        case Kind::Spiral: break;
    }
    return panels_ ? panels_[0] : 0;
}

void ElementEvaluator::requireUsable() const {
    if (failure_ != nullptr) throw ArithmeticError(failure_);
}

ElementPose ElementEvaluator::poseAt(double distance) const {
    requireUsable();
    if (kind_ == Kind::Straight) return {startX_ + cosine_ * distance, startY_ + sine_ * distance, cosine_, sine_};
    if (kind_ == Kind::Arc) {
        // The chord from the start, 2 r sin(s / 2r), along the heading halfway: no difference of two
        // nearly equal sines, so a short piece of a long arc keeps every digit of its offset.
        const double half = distance / startRadius_ / 2;
        const double chord = 2 * startRadius_ * std::sin(half);
        const double a0 = startAzimuth_ * std::numbers::pi / 180;
        const double middle = a0 + half;
        const double heading = a0 + distance / startRadius_;
        return {startX_ + chord * std::cos(middle), startY_ + chord * std::sin(middle), std::cos(heading),
                std::sin(heading)};
    }
    if (!panels_) return {startX_, startY_, 1, 0};
    double position = distance * panels_[1];
    long long index = static_cast<long long>(std::floor(position));
    const long long last = static_cast<long long>(panelCount_) - 1;
    if (!(index >= 0)) index = 0;  // also NaN
    if (index > last) index = last;
    const double tau = position - static_cast<double>(index);
    const auto terms = static_cast<std::size_t>(terms_);
    const double* panel = panels_.get() + kPanelHeader + static_cast<std::size_t>(index) * (4 * terms + 2);
    const double* integralRe = panel;
    const double* integralIm = panel + terms;
    const double* tangentRe = panel + 2 * terms;
    const double* tangentIm = panel + 3 * terms;
    double ix = integralRe[terms - 1];
    double iy = integralIm[terms - 1];
    double tx = tangentRe[terms - 1];
    double ty = tangentIm[terms - 1];
    for (std::size_t n = terms - 1; n-- > 0;) {
        ix = ix * tau + integralRe[n];
        iy = iy * tau + integralIm[n];
        tx = tx * tau + tangentRe[n];
        ty = ty * tau + tangentIm[n];
    }
    // The panel's offset from the element start, plus the series; the start point added last.
    const double dx = panel[4 * terms] + ix * tau;
    const double dy = panel[4 * terms + 1] + iy * tau;
    return {startX_ + dx, startY_ + dy, tx, ty};
}

double ElementEvaluator::azimuthAt(double distance) const {
    requireUsable();
    // The integration's own formula, so both give the same azimuth to the last bit.
    return ElementAzimuth(startAzimuth_, startRadius_, rate_, distance);
}

}  // namespace ferolin
