/*
 * Reads a table of PVIs into a piecewise vertical profile and evaluates elevations along it. The
 * constructor parses rows into rows_, then lays out alternating grade and curve segments bounded
 * by CurveLimits; TryElevationAt picks the last segment containing a chainage, and evaluate
 * computes it with GradeElevation or CurveElevation. If the table fails to parse, parsed_ stays
 * false and every lookup reports failure instead of throwing.
 */
#include "core/profile/profile.h"

#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin {

const std::vector<std::string>& ProfileHeaders() {
    static const std::vector<std::string> headers = {
        "   竖曲线要素说明", "   前坡坡度i1%", "   后坡坡度i2%", "   曲线半径R", "   变坡点里程", "   变坡点高程",
    };
    return headers;
}

int CountPvis(const TextTable& table) {
    int count = 0;
    for (int row = 1; row < table.rowCount(); ++row) {
        const std::string& chainage = table.cell(row, 4);
        // PVIs are the consecutive rows from 1 whose chainage cell is neither empty nor a single
        // space; the first blank ends the list, so rows after a gap are ignored.
        if (chainage.empty() || chainage == " ") break;
        ++count;
    }
    return count;
}

Pvi ReadPvi(const TextTable& table, int row) {
    Pvi p;
    p.Note = table.cell(row, 0);
    // Grades are typed in percent and stored as fractions: 5 becomes 0.05.
    p.GradeBefore = TextToNumber(table.cell(row, 1)) * 0.01;
    p.GradeAfter = TextToNumber(table.cell(row, 2)) * 0.01;
    p.Radius = TextToNumber(table.cell(row, 3));
    p.PviChainage = TextToNumber(table.cell(row, 4));
    p.PviElevation = TextToNumber(table.cell(row, 5));
    return p;
}

std::optional<std::string> PviLimitViolation(const Pvi& pvi) {
    // The negated <= also treats a NaN as out of range.
    if (!(std::fabs(pvi.PviElevation) <= kMaxPviElevation)) {
        return "变坡点高程" + NumberToText(pvi.PviElevation) + "米超出±10000米";
    }
    if (!(std::fabs(pvi.PviChainage) <= kMaxPviChainage)) {
        return "变坡点里程" + NumberToText(pvi.PviChainage) + "超出±10000公里";
    }
    const CurveRange range = CurveLimits(pvi);
    if (!(std::fabs(range.BC) <= kMaxPviChainage && std::fabs(range.EC) <= kMaxPviChainage)) {
        return "竖曲线起终点超出±10000公里；请检查半径和坡度";
    }
    return std::nullopt;
}

CurveRange CurveLimits(const Pvi& pvi) {
    // Half of |ω R|, so BC never lies after EC whatever the signs of the grades and the radius; 5%
    // to -4% at R 2000 gives T 90.
    const double tangent = std::fabs((pvi.GradeBefore - pvi.GradeAfter) * pvi.Radius) / 2;
    return {pvi.PviChainage - tangent, pvi.PviChainage + tangent};
}

double GradeElevation(double chainage0, double elevation0, double grade, double x) {
    return (x - chainage0) * grade + elevation0;
}

double CurveElevation(const Pvi& pvi, double x) {
    if (pvi.Radius == 0) throw ArithmeticError("除数为零: 竖曲线半径为0");
    // Crest (grade falls) bends down, sag (and equal grades) bends up. T uses |R|, the correction R as
    // typed, so a negative radius flips the curve.
    const double sign = (pvi.GradeBefore - pvi.GradeAfter) > 0 ? -1.0 : 1.0;
    const CurveRange range = CurveLimits(pvi);
    double tangentElevation;
    double l;
    // At the PVI itself both sides agree: l is T either way, and both grade lines give the PVI
    // elevation.
    if (x > pvi.PviChainage) {
        tangentElevation = GradeElevation(pvi.PviChainage, pvi.PviElevation, pvi.GradeAfter, x);
        l = range.EC - x;
    } else {
        tangentElevation = GradeElevation(pvi.PviChainage, pvi.PviElevation, pvi.GradeBefore, x);
        l = x - range.BC;
    }
    // Example: PVI 3030, elevation 427.68, 5% to -4%, R 2000, x 3000: grade 426.18, l 60,
    // correction -3600 / 4000 = -0.9, elevation 425.28.
    const double elevation = tangentElevation + sign * l * l / (2 * pvi.Radius);
    if (!std::isfinite(elevation)) throw ArithmeticError("计算结果无效: 竖曲线高程");
    return elevation;
}

Profile::Profile(const TextTable& table) {
    const int n = CountPvis(table);
    try {
        // Index 0 stays unused here, so table row i is rows_[i].
        rows_.resize(static_cast<std::size_t>(n) + 1);
        for (int i = 1; i <= n; ++i) rows_[static_cast<std::size_t>(i)] = ReadPvi(table, i);
    } catch (const Error&) {
        rows_.clear();
        return;  // parsed_ stays false: every evaluation reports the failure
    }
    // With no PVI at all, the final grade uses row 0, the header, which only matters when evaluated.
    if (n == 0) {
        try {
            // If the header does not parse, rows_[0] stays empty and evaluation reports that the
            // table has no data.
            rows_[0] = ReadPvi(table, 0);
        } catch (const Error&) {}
    }

    // Segment 2i-1 is the grade before PVI i, from the previous segment's end to BC_i, and 2i is
    // its curve from BC_i to EC_i. The last segment runs from the final EC to the sentinel on PVI
    // n's after-grade; segment 0 only anchors the first start.
    segments_.assign(static_cast<std::size_t>(2 * n + 2), ProfileSegment{});
    segments_[0].End = -kProfileSentinel;
    for (int i = 1; i <= n; ++i) {
        const CurveRange range = CurveLimits(*rows_[static_cast<std::size_t>(i)]);
        ProfileSegment& grade = segments_[static_cast<std::size_t>(2 * i - 1)];
        // When the previous curve ends after this one begins, Start exceeds End and this grade
        // segment contains no chainage.
        grade = {segments_[static_cast<std::size_t>(2 * i - 2)].End, range.BC, ProfileSegment::Kind::GradeBefore, i};
        segments_[static_cast<std::size_t>(2 * i)] = {range.BC, range.EC, ProfileSegment::Kind::Curve, i};
    }
    segments_[static_cast<std::size_t>(2 * n + 1)] = {segments_[static_cast<std::size_t>(2 * n)].End, kProfileSentinel,
                                                      ProfileSegment::Kind::GradeAfter, n};
    parsed_ = true;
}

double Profile::evaluate(const ProfileSegment& segment, double x) const {
    if (segment.kind == ProfileSegment::Kind::None) return 0.0;
    const std::optional<Pvi>& row = rows_[static_cast<std::size_t>(segment.Row)];
    if (!row) throw ArithmeticError("竖曲线要素表没有数据");
    const Pvi& p = *row;
    double result = 0.0;
    switch (segment.kind) {
        case ProfileSegment::Kind::GradeBefore:
            result = GradeElevation(p.PviChainage, p.PviElevation, p.GradeBefore, x);
            break;
        case ProfileSegment::Kind::Curve: result = CurveElevation(p, x); break;
        case ProfileSegment::Kind::GradeAfter:
            result = GradeElevation(p.PviChainage, p.PviElevation, p.GradeAfter, x);
            break;
        case ProfileSegment::Kind::None: break;
    }
    if (!std::isfinite(result)) throw ArithmeticError("计算结果无效: 高程");
    return result;
}

std::optional<double> Profile::TryElevationAt(double x) const {
    if (!parsed_) return std::nullopt;
    // Last match wins: at a curve's start the curve beats the grade before it, at its end the following
    // grade beats the curve, and where curves overlap the later one takes the overlap.
    std::size_t chosen = 0;
    // If no segment contains x (a NaN, for one), chosen stays 0 and segment 0 is evaluated.
    for (std::size_t i = 1; i < segments_.size(); ++i) {
        if (segments_[i].Start <= x && x <= segments_[i].End) chosen = i;
    }
    try {
        return evaluate(segments_[chosen], x);
    } catch (const Error&) {
        return std::nullopt;
    }
}

double Profile::ElevationAt(double x, Report& report) const {
    const std::optional<double> elevation = TryElevationAt(x);
    if (elevation) return *elevation;
    report.message("输入数据错误");
    return 0.0;
}

bool Profile::Reaches(double x) const noexcept {
    // An unparsed table counts as reaching everywhere; otherwise x must lie in a segment from
    // index 1 on.
    if (!parsed_) return true;
    for (std::size_t i = 1; i < segments_.size(); ++i) {
        if (segments_[i].Start <= x && x <= segments_[i].End) return true;
    }
    return false;
}

double ElevationAt(const TextTable& table, double x, Report& report) { return Profile(table).ElevationAt(x, report); }

}  // namespace ferolin
