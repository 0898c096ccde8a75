#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/alignment/point_source.h"
#include "core/batch_plan.h"
#include "core/profile/profile.h"
#include "core/stationing.h"

namespace ferolin {

// One stake of a stake-out list: named by its station and side ("K0+120", "K0+120L5", "K0+120R7.5").
struct StakeoutPoint {
    std::string name;
    double x = 0;          // northing
    double y = 0;          // easting
    double elevation = 0;  // the design elevation of the centre line at the station, 0 where there is none
};

// The stakes of a batch, station by station: the centre stake, then the left and right stakes where their
// offsets are not 0.
struct StakeoutList {
    std::vector<StakeoutPoint> points;
    std::int64_t withoutElevation = 0;  // stations whose elevation is written as 0: no profile reaches them
    std::int64_t outsideAlignment = 0;  // stations no element holds: left out
    // What the list says besides its points (the stations left out, the elevations written as 0).
    [[nodiscard]] std::vector<std::string> notes() const;
};

// The stake name of a station: its label (through the break table when there is one, decimals only where
// the station has them) and, for a side stake, "L" or "R" and the offset as typed.
[[nodiscard]] std::string StakeName(double chainage, const Stationing* breaks, char side = 0, double offset = 0);

// The stakes of every station of `plan`. Throws ArithmeticError for a stake that is not a finite number.
[[nodiscard]] StakeoutList StakeoutPoints(const ElementList& elements, const Profile& profile,
                                          const StakeSettings& stakes, const BatchPlan& plan, const Stationing* breaks,
                                          const PointSource* points = nullptr);

}  // namespace ferolin
