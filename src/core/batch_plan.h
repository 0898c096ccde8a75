#pragma once

#include <cstdint>
#include <vector>

#include "core/stationing.h"

namespace ferolin {

// The most stations one batch may hold: the rows of a worksheet below its header row.
inline constexpr std::int64_t kMaxBatchStations = 1048575;

// The stations of a batch: Start, Start + Interval, ... (Count of them).
struct BatchPlan {
    double Start = 0;        // chainage of the first station, metres
    double Interval = 0;     // metres; negative runs towards smaller chainages
    std::int64_t Count = 0;  // below 1 when the interval runs against the range: no station

    // Whether the plan holds no station; running it is then a failure of the caller's (the windows
    // fail after they have written the header row).
    [[nodiscard]] bool empty() const noexcept { return Count < 1; }

    // The chainage of station i (0-based), computed from i, never by adding up steps.
    [[nodiscard]] double chainage(std::int64_t i) const noexcept { return Start + static_cast<double>(i) * Interval; }
};

// Plans stations from `start` over `lengthMetres` at `intervalMetres`:
// Count = floor(length / interval + 1), with no tolerance, so the end is a station only when the
// quotient comes out whole. Throws ArithmeticError for an interval of 0 or a non-finite quotient, and
// Error when Count is above kMaxBatchStations. A Count below 1 is returned (empty()).
[[nodiscard]] BatchPlan PlanStations(double start, double lengthMetres, double intervalMetres);

// The rows of a batch with a break table: the stations of the plan and each break within their stretch
// that is not a station already, in chainage order, so that a batch stepping in continuous chainage
// still has a row with both stations at every break. Without breaks exactly the plan's stations. Row i
// is computed from i alone, so workers may take rows in any order.
class BatchRows {
public:
    BatchRows(const BatchPlan& plan, const Stationing& breaks);
    [[nodiscard]] std::int64_t count() const { return plan_.Count + static_cast<std::int64_t>(extra_.size()); }
    [[nodiscard]] double chainage(std::int64_t row) const;

private:
    struct Extra {
        std::int64_t row;
        double chainage;
    };
    BatchPlan plan_;
    std::vector<Extra> extra_;
};

}  // namespace ferolin
