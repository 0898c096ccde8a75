#include "core/batch_plan.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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

BatchRows::BatchRows(const BatchPlan& plan, const Stationing& breaks) : plan_(plan) {
    if (plan.empty() || !(plan.Interval > 0)) return;
    const double last = plan.chainage(plan.Count - 1);
    for (const Stationing::Break& b : breaks.breaks()) {
        if (b.chainage <= plan.Start || b.chainage > last) continue;
        // The plan's stations below the break: the first at or above it is found from its index.
        auto below = static_cast<std::int64_t>(std::floor((b.chainage - plan.Start) / plan.Interval));
        below = std::clamp<std::int64_t>(below, 0, plan.Count - 1);
        while (below > 0 && plan.chainage(below) >= b.chainage) --below;
        while (below + 1 < plan.Count && plan.chainage(below + 1) < b.chainage) ++below;
        const std::int64_t following = below + 1;  // the first station not below the break
        if (following < plan.Count && std::abs(plan.chainage(following) - b.chainage) < 1e-9) continue;
        extra_.push_back({following + static_cast<std::int64_t>(extra_.size()), b.chainage});
    }
}

double BatchRows::chainage(std::int64_t row) const {
    const auto after =
        std::upper_bound(extra_.begin(), extra_.end(), row, [](std::int64_t r, const Extra& e) { return r < e.row; });
    if (after != extra_.begin() && std::prev(after)->row == row) return std::prev(after)->chainage;
    return plan_.chainage(row - static_cast<std::int64_t>(after - extra_.begin()));
}

}  // namespace ferolin
