/*
 * Triangle solvers that use the law of cosines: the three angles from three sides, and a third
 * side from two sides and the angle between them. Results are unrounded degree or length texts.
 */
#include "core/calculators/triangle.h"

#include <cmath>
#include <numbers>

#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin {
namespace {

// Degrees per radian, which is 180 / pi.
constexpr double kDegreesPerRadian = 57.29577951308232;

double angleDegrees(double cosine) {
    if (!(cosine >= -1 && cosine <= 1)) throw ArithmeticError("计算结果无效: 反余弦参数超出范围");
    return std::acos(cosine) * kDegreesPerRadian;
}

}  // namespace

std::optional<TriangleAngleTexts> TriangleAngles(std::string_view aText, std::string_view bText,
                                                 std::string_view cText) {
    const double a = TextToNumber(aText);
    const double b = TextToNumber(bText);
    const double c = TextToNumber(cText);
    const double s = (a + b + c) / 2;
    // Written so that a NaN product (from overflowing sides) is refused too.
    if (!((s - a) * (s - b) * (s - c) > 0)) return std::nullopt;
    return TriangleAngleTexts{NumberToText(angleDegrees((b * b + c * c - a * a) / (2 * b * c))),
                              NumberToText(angleDegrees((c * c + a * a - b * b) / (2 * c * a))),
                              NumberToText(angleDegrees((a * a + b * b - c * c) / (2 * a * b)))};
}

ThirdSideAnswer ThirdSide(std::string_view aText, std::string_view bText, std::string_view angleText) {
    const double a = TextToNumber(aText);
    const double b = TextToNumber(bText);
    const double angle = TextToNumber(angleText);
    const double q = a * a + b * b - 2 * a * b * std::cos(angle * std::numbers::pi / 180);
    if (std::isnan(q)) throw ArithmeticError("计算结果无效");
    // Mathematically q is a sum of squares, so a negative q can only come from rounding; it gets
    // the error texts instead of a NaN root.
    if (q >= 0) {
        const double c = std::sqrt(q);
        if (!std::isfinite(c)) throw ArithmeticError("计算结果无效");
        return {NumberToText(c), "计算完成"};
    }
    return {"数据错误！", "数据错误！"};
}

}  // namespace ferolin
