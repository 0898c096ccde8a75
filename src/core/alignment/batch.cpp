#include "core/alignment/batch.h"

#include <algorithm>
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
    return {"里程",           left + "m左边桩X坐标", left + "m左边桩Y坐标", right + "m右边桩X坐标",
            right + "m右边桩Y坐标", "线切角(度)",     "线切角(度分秒)",     "里程",
            "高程",           "简化里程示例"};
}

BatchPlan PlanBatch(const ElementList& elements, double intervalMetres) {
    if (elements.empty()) throw Error("线路要素表中没有线元");
    if (intervalMetres == 0) throw ArithmeticError("除数为零: 批量计算间距为0");
    const double start = elements.front().StartChainage;
    const double count = std::floor((elements.back().EndChainage - start) / intervalMetres + 1);
    if (!std::isfinite(count)) throw ArithmeticError("计算结果无效: 批量计算的桩数");
    // Beyond a worksheet's rows the output could not be kept anyway, and a tiny interval would
    // otherwise keep the program busy for hours.
    if (count > static_cast<double>(kMaxBatchStations)) {
        throw Error("批量计算的桩数" + NumberToText(count) + "超过工作表的行数上限" +
                    std::to_string(kMaxBatchStations));
    }
    return {start, intervalMetres, static_cast<std::int64_t>(std::max(count, -1.0))};
}

BatchCells BatchRow(const ElementList& elements, const Profile& profile, const StakeSettings& stakes,
                    double chainage, std::int64_t index, Report& report, const PointSource* points) {
    BatchCells cells;
    const std::optional<StationPoint> point =
        points != nullptr ? points->PointAt(chainage, report) : PointAtChainage(elements, chainage, report);
    if (point) {
        const SideStakes s = SideStakesAt(*point, stakes.LeftOffset, stakes.RightOffset, stakes.Skew);
        for (const double v : {s.LeftX, s.LeftY, s.RightX, s.RightY}) {
            if (!std::isfinite(v)) throw ArithmeticError("计算结果无效: 边桩坐标不是有限的数");
        }
        cells[1] = Round3Text(s.LeftX);
        cells[2] = Round3Text(s.LeftY);
        cells[3] = Round3Text(s.RightX);
        cells[4] = Round3Text(s.RightY);
        cells[5] = NumberToText(point->Azimuth);
        cells[6] = DmsSheetText(point->Azimuth);
    }
    cells[0] = NumberToText(chainage);
    cells[7] = NumberToText(chainage);
    cells[8] = NumberToText(profile.ElevationAt(chainage, report));
    if (index == 0) cells[9] = std::string(kStationLabelFormula);
    return cells;
}

std::string StationLabel(double chainage) {
    const double kilometres = std::floor(chainage / 1000);
    return "K" + NumberToText(kilometres) + "+" + NumberToText(chainage - kilometres * 1000);
}

}  // namespace ferolin
