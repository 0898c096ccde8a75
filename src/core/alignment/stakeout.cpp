/*
 * Builds a stake-out list from a batch plan. For each station it takes the centre point from the
 * given source, or from integration when none is given, derives the side stakes, looks up the
 * elevation and names each stake. Stations outside the alignment are skipped and counted, and
 * stations the profile cannot give an elevation for are written at 0 and counted. notes() turns
 * these two counts into messages.
 */
#include "core/alignment/stakeout.h"

#include <cmath>

#include "core/alignment/point.h"
#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin {

// A side of 0 marks the centre stake, which gets the label only. A side stake appends the side
// letter and the offset, for example 120 with 'R' and 7.5 gives the label followed by "R7.5". An
// offset of -0 is passed as 0.
std::string StakeName(double chainage, const Stationing* breaks, char side, double offset) {
    std::string name = breaks != nullptr ? breaks->label(chainage, 3, StationDecimals::UpTo)
                                         : StationLabel(chainage, 3, StationDecimals::UpTo);
    if (side != 0) {
        name.push_back(side);
        name += NumberToText(std::fabs(offset) == 0 ? 0.0 : offset);
    }
    return name;
}

std::vector<std::string> StakeoutList::notes() const {
    std::vector<std::string> notes;
    // A note is added only for a count above zero, so a list with nothing skipped and nothing
    // written at 0 gives no notes.
    if (outsideAlignment > 0) {
        notes.push_back(std::to_string(outsideAlignment) + "个桩号不在任何线元内，未写出");
    }
    if (withoutElevation > 0) {
        notes.push_back(std::to_string(withoutElevation) + "个桩号没有设计高程（竖曲线不包括或数据错误），高程写为0");
    }
    return notes;
}

StakeoutList StakeoutPoints(const ElementList& elements, const Profile& profile, const StakeSettings& stakes,
                            const BatchPlan& plan, const Stationing* breaks, const PointSource* points) {
    StakeoutList list;
    for (std::int64_t i = 0; i < plan.Count; ++i) {
        const double chainage = plan.chainage(i);
        // A separate silent report is used for each station. A station no element holds is only
        // counted here, not reported.
        SilentReport silent;
        const std::optional<StationPoint> centre =
            points != nullptr ? points->PointAt(chainage, silent) : PointAtChainage(elements, chainage, silent);
        if (!centre) {
            ++list.outsideAlignment;
            continue;
        }
        const SideStakes s = SideStakesAt(*centre, stakes.LeftOffset, stakes.RightOffset, stakes.Skew);
        // A stake that is not a finite number throws and ends the whole list, unlike a station
        // outside the alignment, which is only skipped.
        for (const double v : {centre->X, centre->Y, s.LeftX, s.LeftY, s.RightX, s.RightY}) {
            if (!std::isfinite(v)) throw ArithmeticError("计算结果无效: 放样点坐标不是有限的数");
        }
        std::optional<double> elevation;
        // The elevation is asked for only where the profile reaches the station. Otherwise it
        // stays empty, is written as 0 and is counted.
        if (profile.Reaches(chainage)) elevation = profile.TryElevationAt(chainage);
        if (!elevation) ++list.withoutElevation;
        const double h = elevation.value_or(0.0);
        list.points.push_back({StakeName(chainage, breaks), centre->X, centre->Y, h});
        // The side stakes share the centre stake's elevation, and a stake whose offset is 0 is
        // left out.
        if (stakes.LeftOffset != 0) {
            list.points.push_back({StakeName(chainage, breaks, 'L', stakes.LeftOffset), s.LeftX, s.LeftY, h});
        }
        if (stakes.RightOffset != 0) {
            list.points.push_back({StakeName(chainage, breaks, 'R', stakes.RightOffset), s.RightX, s.RightY, h});
        }
    }
    return list;
}

}  // namespace ferolin
