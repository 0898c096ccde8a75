#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/alignment/element_table.h"
#include "core/alignment/point_source.h"
#include "core/profile/profile.h"
#include "core/report.h"

namespace ferolin {

// The columns of the station batch: chainage, left stake X and Y, right stake X and Y, azimuth in
// degrees and as 度分秒 marks, chainage again, elevation, station-label example.
inline constexpr int kBatchColumns = 10;

// The most stations one batch may hold: the rows of a worksheet below its header row.
inline constexpr std::int64_t kMaxBatchStations = 1048575;

// The formula that the first station row carries in its last column; it turns the chainage in A2 into
// a station label such as K1+234.5.
inline constexpr std::string_view kStationLabelFormula =
    R"(="K"&TEXT(INT(A2/1000),"@")&"+"&TEXT(A2-INT(A2/1000)*1000,"@"))";

// One row of cells, column 1 first.
using BatchCells = std::array<std::string, kBatchColumns>;

// The header row. The offsets appear as the user typed them ("0m左边桩X坐标").
[[nodiscard]] BatchCells BatchHeaders(std::string_view leftOffsetText, std::string_view rightOffsetText);

// The stations of a batch: Start, Start + Interval, ... (Count of them), up to the last one that does
// not pass the end of the last element.
struct BatchPlan {
    double Start = 0;       // chainage of the first element's start, metres
    double Interval = 0;    // metres
    std::int64_t Count = 0; // below 1 when the interval runs against the alignment: no station

    // Whether the plan holds no station; running it is then a failure of the caller's (the window
    // fails after it has written the header row).
    [[nodiscard]] bool empty() const noexcept { return Count < 1; }

    // The chainage of station i (0-based), computed from i, never by adding up steps.
    [[nodiscard]] double chainage(std::int64_t i) const noexcept {
        return Start + static_cast<double>(i) * Interval;
    }
};

// Plans the batch over the parsed elements: Count = floor((last end - first start) / interval + 1).
// Throws Error when there is no element, ArithmeticError for an interval of 0 or a non-finite
// quotient, and Error when Count is above kMaxBatchStations. A Count below 1 is returned (empty()).
[[nodiscard]] BatchPlan PlanBatch(const ElementList& elements, double intervalMetres);

// The side-stake parameters of a batch (and of the single station).
struct StakeSettings {
    double LeftOffset = 0;   // metres
    double RightOffset = 0;  // metres
    double Skew = 90;        // degrees clockwise from the forward tangent
};

// The ten cells of the station at `chainage`, 0-based station index `index` (index 0 gets the
// formula): coordinates rounded to 3 decimals, azimuth unrounded and as 度分秒 marks, chainage and
// elevation unrounded. A station that no element holds (a gap in the alignment) is reported through
// PointAtChainage's message and gets only its chainage and elevation; the stake and azimuth cells
// stay empty rather than repeat another station. Throws ArithmeticError from the point computation,
// and for a stake that is not a finite number (an absurd skew). Points come from `points` when given
// (a compiled alignment of the same elements), from the integration otherwise.
[[nodiscard]] BatchCells BatchRow(const ElementList& elements, const Profile& profile,
                                  const StakeSettings& stakes, double chainage, std::int64_t index,
                                  Report& report, const PointSource* points = nullptr);

// The station label that kStationLabelFormula computes for a chainage: "K" and the whole kilometres,
// "+" and the rest in metres, both as NumberToText writes them (K0+0, K1+234.5).
[[nodiscard]] std::string StationLabel(double chainage);

}  // namespace ferolin
