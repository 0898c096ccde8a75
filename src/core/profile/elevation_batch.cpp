/*
 * Turns single-point evaluations of a profile, one curve or one grade into the text rows and
 * messages of the elevation tables, writing every number through NumberToText without rounding.
 * Profile rows turn a failure into a flag, while curve and grade rows throw ArithmeticError;
 * ComputeCurveParameters derives ω, L, T, E and the curve's ends from one PVI.
 */
#include "core/profile/elevation_batch.h"

#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin {

namespace {

// Guards each derived value, so a NaN or infinity becomes an ArithmeticError naming the quantity
// instead of reaching a cell.
double finite(double x, const char* what) {
    if (!std::isfinite(x)) throw ArithmeticError(std::string("计算结果无效: ") + what);
    return x;
}

}  // namespace

ElevationCells ElevationHeaders() { return {"里程", "高程"}; }

ProfileBatchRow ProfileRowAt(const Profile& profile, double chainage) {
    ProfileBatchRow row;
    row.cells[0] = NumberToText(chainage);
    const std::optional<double> elevation = profile.TryElevationAt(chainage);
    if (elevation) {
        row.cells[1] = NumberToText(*elevation);
    } else {
        row.failed = true;
    }
    return row;
}

ElevationCells CurveRowAt(const Pvi& pvi, double chainage) {
    return {NumberToText(chainage), NumberToText(CurveElevation(pvi, chainage))};
}

ElevationCells GradeRowAt(double chainage0, double elevation0, double grade, double chainage) {
    const double z = finite(GradeElevation(chainage0, elevation0, grade, chainage), "高程");
    return {NumberToText(chainage), NumberToText(z)};
}

std::string PointElevationMessage(const ElevationCells& row) { return "里程：" + row[0] + " 高程为：" + row[1]; }

CurveParameters ComputeCurveParameters(const Pvi& pvi) {
    if (pvi.Radius == 0) throw ArithmeticError("除数为零: 竖曲线半径为0");
    CurveParameters p;
    p.GradeDifference = pvi.GradeBefore - pvi.GradeAfter;
    // For a PVI at 3030 with i1 5% and i2 -4% at R 2000: ω 0.09, L 180, T 90, E 8100 / 4000 =
    // 2.025, and the curve runs from 2940 to 3120.
    p.Length = finite(std::fabs(p.GradeDifference * pvi.Radius), "曲线长");
    p.Tangent = p.Length / 2;
    p.External = finite(p.Tangent * p.Tangent / (2 * pvi.Radius), "外距");
    p.Start = finite(pvi.PviChainage - p.Tangent, "曲线起点里程");
    p.End = finite(pvi.PviChainage + p.Tangent, "曲线终点里程");
    return p;
}

CurveParameterTexts CurveParameterLabels(const CurveParameters& p) {
    // Equal grades count as a sag, as in the elevation formula.
    return {"ω=" + NumberToText(p.GradeDifference) + (p.GradeDifference > 0 ? "  凸形曲线" : "  凹形曲线"),
            "L=" + NumberToText(p.Length), "T=" + NumberToText(p.Tangent), "E=" + NumberToText(p.External),
            "曲线起止：" + NumberToText(p.Start) + "---" + NumberToText(p.End)};
}

}  // namespace ferolin
