/*
 * Solves the spiral length relation for the missing end radius, and guards every division so that
 * a zero divisor or an overflow surfaces as ArithmeticError.
 */
#include "core/calculators/spiral_radius.h"

#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin {
namespace {

double finiteQuotient(double numerator, double denominator) {
    if (denominator == 0) throw ArithmeticError("除数为零");
    const double q = numerator / denominator;
    if (!std::isfinite(q)) throw ArithmeticError("计算结果无效");
    return q;
}

}  // namespace

SpiralRadiusAnswer SpiralEndRadius(std::string_view lsText, std::string_view aText, std::string_view radiusText,
                                   bool solveLarge) {
    const double ls = TextToNumber(lsText);
    const double a = TextToNumber(aText);
    const double r = TextToNumber(radiusText);
    // The zero check on r applies only when solving R大, because only then is the typed radius R小.
    if (solveLarge && r == 0) return {std::nullopt, std::nullopt, "R小半径不可以为0"};
    if (ls == 0 || a == 0) return {std::nullopt, std::nullopt, "Ls或者A数据不可为0"};

    const double a2 = a * a;
    if (solveLarge) {
        const double d = finiteQuotient(a2, r) - ls;  // A^2 / R大
        // When A^2 / R小 equals Ls the large end is straight. For example, A = 10, R小 = 20 and Ls =
        // 5 give d = 100 / 20 - 5 = 0.
        if (d == 0) return {"R大半径为", "等于0，表示半径无穷大", "计算完成"};
        return {"R大半径为", NumberToText(finiteQuotient(a2, d)), "计算完成"};
    }
    // R大 = 0 stands for an infinite radius: its term vanishes.
    const double denominator = r == 0 ? ls : finiteQuotient(a2, r) + ls;
    return {"R小半径为", NumberToText(finiteQuotient(a2, denominator)), "计算完成"};
}

}  // namespace ferolin
