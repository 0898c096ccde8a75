#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/alignment/element_table.h"
#include "core/alignment/point_source.h"
#include "core/profile/profile.h"
#include "core/report.h"
#include "core/batch_plan.h"

namespace ferolin {

// The columns of the station batch: chainage, left stake X and Y, right stake X and Y, azimuth in
// degrees and as 度分秒 marks, chainage again, elevation, station-label example.
inline constexpr int kBatchColumns = 10;

// The formula that the first station row carries in its last column; it turns the chainage in A2 into
// a station label such as K1+234.5.
inline constexpr std::string_view kStationLabelFormula =
    R"(="K"&TEXT(INT(A2/1000),"@")&"+"&TEXT(A2-INT(A2/1000)*1000,"@"))";

// One row of cells, column 1 first.
using BatchCells = std::array<std::string, kBatchColumns>;

// The header row. The offsets appear as the user typed them ("0m左边桩X坐标").
[[nodiscard]] BatchCells BatchHeaders(std::string_view leftOffsetText, std::string_view rightOffsetText);

// Plans the batch over the parsed elements, from the first element's start:
// Count = floor((last end - first start) / interval + 1). Throws Error when there is no element, and
// as PlanStations. A Count below 1 is returned (empty()).
[[nodiscard]] BatchPlan PlanBatch(const ElementList& elements, double intervalMetres);

// The side-stake parameters of a batch (and of the single station).
struct StakeSettings {
    double LeftOffset = 0;   // metres
    double RightOffset = 0;  // metres
    double Skew = 90;        // degrees clockwise from the forward tangent
};

// One station of a batch run: its cells and what went wrong with it.
struct BatchStation {
    BatchCells cells;
    bool outsideAlignment = false;  // no element holds the chainage: the stake and azimuth cells are empty
    bool elevationFailed = false;   // the profile failed here: the elevation cell is empty, never a 0
};

// The ten cells of the station at `chainage`, 0-based station index `index` (index 0 gets the formula),
// as BatchRow writes them, but reporting nothing: the caller tallies the failures of a whole run.
// Throws ArithmeticError as BatchRow does.
[[nodiscard]] BatchStation ComputeBatchStation(const ElementList& elements, const Profile& profile,
                                               const StakeSettings& stakes, double chainage, std::int64_t index,
                                               const PointSource* points = nullptr);

// The message of a run in which `count` stations (at least 1) lay in no element.
[[nodiscard]] std::string GapStationsMessage(std::int64_t count);

// The ten cells of the station at `chainage`, 0-based station index `index` (index 0 gets the
// formula): coordinates rounded to 3 decimals, azimuth unrounded and as 度分秒 marks, chainage and
// elevation unrounded. A station that no element holds (a gap in the alignment) is reported through
// PointAtChainage's message and gets only its chainage and elevation; the stake and azimuth cells
// stay empty rather than repeat another station. A failing profile reports "输入数据错误" and leaves the
// elevation empty. Throws ArithmeticError from the point computation, and for a stake that is not a
// finite number (an absurd skew). Points come from `points` when given (a compiled alignment of the same
// elements), from the integration otherwise.
[[nodiscard]] BatchCells BatchRow(const ElementList& elements, const Profile& profile, const StakeSettings& stakes,
                                  double chainage, std::int64_t index, Report& report,
                                  const PointSource* points = nullptr);

// What kStationLabelFormula computes for a chainage: "K" and the whole kilometres, "+" and the rest in
// metres, both as NumberToText writes them (K0+0, K1+234.5). It is the cached result written with the
// formula, so every program shows what the formula gives before it recalculates; it is not the label the
// program shows itself (StationLabel and Stationing::label in core/stationing.h are that).
[[nodiscard]] std::string FormulaStationText(double chainage);

}  // namespace ferolin
