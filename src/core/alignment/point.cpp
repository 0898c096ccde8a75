#include "core/alignment/point.h"

#include <cmath>
#include <numbers>

#include "core/errors.h"

namespace ferolin {
namespace {

constexpr double kTolerance = 1e-5;  // metres, on both sums at once
constexpr int kMaxPasses = 26;       // n = 2^26 subdivisions is far beyond any real element

void requireFinite(double value, const char* what) {
    if (!std::isfinite(value)) throw ArithmeticError(std::string("计算结果无效: ") + what);
}

}  // namespace

double ElementAzimuth(double startAzimuth, double startRadius, double rate, double distance) {
    double azimuth = startAzimuth + (distance / startRadius + rate * distance * distance / 2) * 180 / std::numbers::pi;
    // Folded fully into 0..360 as by adding or subtracting 360 until it lies there, so exactly 360
    // stays 360 (and 720 gives 360). Within one turn fmod is exact, so such results are unchanged.
    if (azimuth < 0) {
        azimuth = std::fmod(azimuth, 360.0);
        if (azimuth < 0) azimuth += 360;
        azimuth += 0.0;  // -0 reads as 0
    } else if (azimuth > 360) {
        azimuth = std::fmod(azimuth, 360.0);
        if (azimuth == 0) azimuth = 360;
    }
    return azimuth;
}

ElementIntegral IntegrateElement(double startRadius, double endRadius, double length, double distance,
                                 double startAzimuth) {
    requireFinite(startRadius, "起点半径");
    requireFinite(endRadius, "终点半径");
    requireFinite(length, "线元长度");
    requireFinite(distance, "里程");
    requireFinite(startAzimuth, "切线角");
    if (length == 0) throw ArithmeticError("除数为零: 线元长度为0");
    if (startRadius == 0 || endRadius == 0) throw ArithmeticError("除数为零: 半径为0");

    const double rate = (1 / endRadius - 1 / startRadius) / length;  // curvature change per metre
    requireFinite(rate, "曲率变化率");
    const double a0 = startAzimuth * std::numbers::pi / 180;
    const double startCurvature = 1 / startRadius;
    const double halfRate = rate / 2;
    // The heading at the far end bounds the turn inside the element. If it is not finite, or the element
    // turns more radians than the finest pass has subdivisions (so each step turns over a radian), the
    // sums can never settle: fail now instead of running every pass.
    const double turn = distance * startCurvature + halfRate * distance * distance;
    requireFinite(a0 + turn, "方位角");
    if (std::fabs(turn) > static_cast<double>(1LL << kMaxPasses)) {
        throw ArithmeticError("积分不收敛: 里程或线元长度超出可计算范围");
    }

    double previousX = 0;
    double previousY = 0;
    double sumX = 0;
    double sumY = 0;
    for (int pass = 1;; ++pass) {
        if (pass > kMaxPasses) throw ArithmeticError("积分不收敛: 里程或线元长度超出可计算范围");
        const long long n = 1LL << pass;
        const double h = distance / static_cast<double>(n);
        sumX = 0;
        sumY = 0;
        for (long long i = 1; i <= n; ++i) {
            const double s = static_cast<double>(i) * h - h / 2;
            const double theta = a0 + s * startCurvature + halfRate * s * s;
            sumX += h * std::cos(theta);
            sumY += h * std::sin(theta);
        }
        requireFinite(sumX, "X坐标增量");
        requireFinite(sumY, "Y坐标增量");
        if (std::fabs(sumX - previousX) <= kTolerance && std::fabs(sumY - previousY) <= kTolerance) break;
        previousX = sumX;
        previousY = sumY;
    }

    const double azimuth = ElementAzimuth(startAzimuth, startRadius, rate, distance);
    return {sumX, sumY, azimuth};
}

StationPoint PointOnElement(const Element& element, double chainage) {
    double rs = element.StartRadius == 0 ? kInfiniteRadius : element.StartRadius;
    double re = element.EndRadius == 0 ? kInfiniteRadius : element.EndRadius;
    if (element.TurnSide == "左") {
        rs = -rs;
        re = -re;
    }
    const ElementIntegral r = IntegrateElement(rs, re, element.EndChainage - element.StartChainage,
                                               chainage - element.StartChainage, element.StartAzimuth);
    return {element.StartX + r.dX, element.StartY + r.dY, chainage, r.Azimuth};
}

std::optional<StationPoint> PointAtChainage(const ElementList& elements, double chainage, Report& report) {
    const int index = ElementIndexAt(elements, chainage);
    if (index == 0) {
        report.message("所求里程超出曲线起止里程范围");
        return std::nullopt;
    }
    return PointOnElement(elements[static_cast<std::size_t>(index) - 1], chainage);
}

std::optional<StationPoint> PointAtChainage(const TextTable& table, double chainage, Report& report) {
    return PointAtChainage(ReadElements(table), chainage, report);
}

}  // namespace ferolin
