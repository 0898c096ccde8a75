/*
 * Builds the text cells of a batch stakeout table. For each chainage, a row holds the left and
 * right side-stake coordinates, the tangent angle in degrees and in degrees-minutes-seconds, and
 * the profile elevation. PlanBatch spans the series from the first element's start to the last
 * element's end. ComputeBatchStation fills the row and flags a chainage outside every element or
 * one without an elevation, and BatchRow turns those flags into report messages.
 */
#include "core/alignment/batch.h"

#include <cmath>

#include "core/alignment/point.h"
#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/rounded_text.h"

namespace ferolin {

BatchCells BatchHeaders(std::string_view leftOffsetText, std::string_view rightOffsetText) {
    const std::string left(leftOffsetText);
    const std::string right(rightOffsetText);
    return {"里程",
            left + "m左边桩X坐标",
            left + "m左边桩Y坐标",
            right + "m右边桩X坐标",
            right + "m右边桩Y坐标",
            "线切角(度)",
            "线切角(度分秒)",
            "里程",
            "高程",
            "简化里程示例"};
}

BatchPlan PlanBatch(const ElementList& elements, double intervalMetres) {
    // Both ends of the span come from the elements, so an empty list has no span and is refused.
    if (elements.empty()) throw Error("线路要素表中没有线元");
    const double start = elements.front().StartChainage;
    return PlanStations(start, elements.back().EndChainage - start, intervalMetres);
}

BatchStation ComputeBatchStation(const ElementList& elements, const Profile& profile, const StakeSettings& stakes,
                                 double chainage, std::int64_t index, const PointSource* points) {
    BatchStation station;
    BatchCells& cells = station.cells;
    SilentReport silent;  // the only message is "no element holds it", which the result says instead
    const std::optional<StationPoint> point =
        points != nullptr ? points->PointAt(chainage, silent) : PointAtChainage(elements, chainage, silent);
    if (point) {
        const SideStakes s = SideStakesAt(*point, stakes.LeftOffset, stakes.RightOffset, stakes.Skew);
        // Non-finite coordinates throw, rather than writing "inf" or "nan" into the table.
        for (const double v : {s.LeftX, s.LeftY, s.RightX, s.RightY}) {
            if (!std::isfinite(v)) throw ArithmeticError("计算结果无效: 边桩坐标不是有限的数");
        }
        cells[1] = Round3Text(s.LeftX);
        cells[2] = Round3Text(s.LeftY);
        cells[3] = Round3Text(s.RightX);
        cells[4] = Round3Text(s.RightY);
        cells[5] = NumberToText(point->Azimuth);
        cells[6] = DmsSheetText(point->Azimuth);
    } else {
        // Outside the alignment, cells 1 to 6 stay empty and only the chainage and elevation are
        // filled.
        station.outsideAlignment = true;
    }
    cells[0] = NumberToText(chainage);
    cells[7] = NumberToText(chainage);
    const std::optional<double> elevation = profile.TryElevationAt(chainage);
    if (elevation) {
        cells[8] = NumberToText(*elevation);
    } else {
        station.elevationFailed = true;
    }
    // The label formula goes only in the first row.
    if (index == 0) cells[9] = std::string(kStationLabelFormula);
    return station;
}

std::string GapStationsMessage(std::int64_t count) {
    return "所求里程超出曲线起止里程范围（" + std::to_string(count) + "个桩号不在任何线元内，只输出了里程和高程）";
}

BatchCells BatchRow(const ElementList& elements, const Profile& profile, const StakeSettings& stakes, double chainage,
                    std::int64_t index, Report& report, const PointSource* points) {
    BatchStation station = ComputeBatchStation(elements, profile, stakes, chainage, index, points);
    // Each flag adds a report message for this station; the row itself is still returned.
    if (station.outsideAlignment) report.message("所求里程超出曲线起止里程范围");
    if (station.elevationFailed) report.message("输入数据错误");
    return std::move(station.cells);
}

std::string FormulaStationText(double chainage) {
    // The chainage is split with floor, so 12345.678 gives kilometre 12 and 345.678 metres, and
    // -53.437 gives kilometre -1 and 946.563 metres.
    const double kilometres = std::floor(chainage / 1000);
    return "K" + NumberToText(kilometres) + "+" + NumberToText(chainage - kilometres * 1000);
}

}  // namespace ferolin
