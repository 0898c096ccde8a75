#include "core/fast/element_evaluator.h"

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

ElementEvaluator::ElementEvaluator(const Tinput& element) {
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

    if (rs == re && std::fabs(rs) == kInfiniteRadius) {
        const double a0 = startAzimuth_ * std::numbers::pi / 180;
        straight_ = true;
        cosine_ = std::cos(a0);
        sine_ = std::sin(a0);
        startCurvature_ = 1 / rs;
        panelLength_ = length_;
        inversePanelLength_ = 1 / length_;
        return;
    }

    startCurvature_ = 1 / rs;
    rate_ = (1 / re - 1 / rs) / length_;
    const double maxCurvature = std::fmax(std::fabs(1 / rs), std::fabs(1 / re));
    const double wanted = std::ceil(length_ * maxCurvature / kPanelTurn);
    if (wanted > kMaxPanels) {
        failure_ = "积分不收敛: 里程或线元长度超出可计算范围";
        return;
    }
    const int count = wanted < 1 ? 1 : static_cast<int>(wanted);
    panelLength_ = length_ / count;
    inversePanelLength_ = 1 / panelLength_;
    const double a0 = startAzimuth_ * std::numbers::pi / 180;
    const double h = panelLength_;
    // exp(i (A tau + B tau^2)) = sum e[n] tau^n on each panel, from E' = i (A + 2 B tau) E. Terms whose
    // coefficients are below 1e-19 on every panel are left out (a panel of small turn needs few), so a
    // short arc costs a fraction of a long spiral's panel.
    std::vector<std::array<std::complex<double>, kTerms>> exponentials(static_cast<std::size_t>(count));
    std::size_t terms = 2;
    for (int p = 0; p < count; ++p) {
        const double s = p * h;
        const std::complex<double> iA(0, (startCurvature_ + rate_ * s) * h);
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
    terms_ = static_cast<int>(terms);
    const std::size_t stride = 4 * terms + 2;
    panelCount_ = count;
    series_.resize(static_cast<std::size_t>(count) * stride);
    boundaries_.resize(static_cast<std::size_t>(count) + 1);

    std::complex<double> offset = 0;  // from the element's start point: its coordinates may be in millions
    for (int p = 0; p < count; ++p) {
        const double s = p * h;
        const double heading = a0 + s * startCurvature_ + rate_ / 2 * s * s;
        const std::complex<double> turnToHeading = std::polar(1.0, heading);
        const auto& e = exponentials[static_cast<std::size_t>(p)];
        double* panel = series_.data() + static_cast<std::size_t>(p) * stride;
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
        boundaries_[static_cast<std::size_t>(p)] = {offset.real(), offset.imag(), turnToHeading.real(),
                                                    turnToHeading.imag()};
        offset += whole;
    }
    // A piece of curve of length l whose tangent turns by at most phi stays within l * phi / 2 of its
    // chord; the curvature keeps its sign along an element, so the turn is the heading difference.
    const double halfPanelTurn = maxCurvature * h / 2;
    deviation_ = h / 2 * halfPanelTurn / 2;
    const double endHeading = a0 + length_ * startCurvature_ + rate_ / 2 * length_ * length_;
    boundaries_.back() = {offset.real(), offset.imag(), std::cos(endHeading), std::sin(endHeading)};
    // Boundaries hold absolute coordinates: the offset is added once, as the point integration adds it.
    for (ElementPose& b : boundaries_) {
        b.X = startX_ + b.X;
        b.Y = startY_ + b.Y;
    }
}

void ElementEvaluator::requireUsable() const {
    if (failure_ != nullptr) throw ArithmeticError(failure_);
}

ElementPose ElementEvaluator::poseAt(double distance) const {
    requireUsable();
    if (straight_) return {startX_ + cosine_ * distance, startY_ + sine_ * distance, cosine_, sine_};
    if (panelCount_ == 0) return {startX_, startY_, 1, 0};
    double position = distance * inversePanelLength_;
    long long index = static_cast<long long>(std::floor(position));
    const long long last = static_cast<long long>(panelCount_) - 1;
    if (!(index >= 0)) index = 0;  // also NaN
    if (index > last) index = last;
    const double tau = position - static_cast<double>(index);
    const auto terms = static_cast<std::size_t>(terms_);
    const double* panel = series_.data() + static_cast<std::size_t>(index) * (4 * terms + 2);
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
