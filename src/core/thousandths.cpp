#include "core/thousandths.h"

#include <cmath>

#include "core/errors.h"

namespace ferolin {

double RoundThousandthsHalfEven(double x) {
    const double scaled = x * 1000;
    if (!std::isfinite(scaled)) throw ArithmeticError("计算结果无效: 数值超出范围");
    // nearbyint follows the default rounding mode, which sends an exact half to the even integer.
    return std::nearbyint(scaled) / 1000;
}

}  // namespace ferolin
