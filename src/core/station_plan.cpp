#include "core/batch_plan.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin {

BatchPlan PlanStations(double start, double lengthMetres, double intervalMetres) {
    if (intervalMetres == 0) throw ArithmeticError("除数为零: 批量计算间距为0");
    const double count = std::floor(lengthMetres / intervalMetres + 1);
    if (!std::isfinite(count) || !std::isfinite(start)) throw ArithmeticError("计算结果无效: 批量计算的桩数");
    // Beyond a worksheet's rows the output could not be kept anyway, and a tiny interval would
    // otherwise keep the program busy for hours.
    if (count > static_cast<double>(kMaxBatchStations)) {
        throw Error("批量计算的桩数" + NumberToText(count) + "超过工作表的行数上限" +
                    std::to_string(kMaxBatchStations));
    }
    return {start, intervalMetres, static_cast<std::int64_t>(std::max(count, -1.0))};
}

}  // namespace ferolin
