#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/report.h"
#include "core/text_table.h"

namespace ferolin {

// Columns of the profile table.
inline constexpr int kProfileColumns = 6;

// The chainage beyond which the profile has no segment (either direction), metres.
inline constexpr double kProfileSentinel = 9999999999.0;

// One PVI as parsed from one row of the profile table.
struct Pvi {
    std::string Note;         // column 0, never interpreted
    double GradeBefore = 0;   // fraction (column 1 is in percent)
    double GradeAfter = 0;    // fraction (column 2 is in percent)
    double Radius = 0;        // vertical curve radius as typed, metres, with its sign
    double PviChainage = 0;   // metres
    double PviElevation = 0;  // metres
};

// One stretch of the profile: none (before the first), the grade into a PVI, its vertical curve, or the
// grade after the last PVI.
struct ProfileSegment {
    enum class Kind { None, GradeBefore, Curve, GradeAfter };
    double Start = 0;
    double End = 0;
    Kind kind = Kind::None;
    int Row = 0;  // the PVI row whose data the stretch uses
};

// The start (BC) and end (EC) chainage of a PVI's vertical curve, metres.
struct CurveRange {
    double BC = 0;
    double EC = 0;
};

// The largest PVI elevation of either sign the program draws and exchanges, metres, and the largest
// chainage of a PVI or of its curve's ends (as the element tables' chainages).
inline constexpr double kMaxPviElevation = 10000;
inline constexpr double kMaxPviChainage = 1e7;

// The limit a parsed PVI breaks, as a message without its row ("变坡点高程1e+17米超出±10000米"); no
// message for a PVI within the limits.
[[nodiscard]] std::optional<std::string> PviLimitViolation(const Pvi& pvi);

// The header texts of row 0 (leading blanks included).
[[nodiscard]] const std::vector<std::string>& ProfileHeaders();

// The number of PVI rows from row 1 on: counting stops at the first row whose PVI chainage (column 4)
// is empty or exactly one blank, or at the end of the table. Never throws.
[[nodiscard]] int CountPvis(const TextTable& table);

// Parses row `row`; all five numeric cells are read. Throws ConversionError.
[[nodiscard]] Pvi ReadPvi(const TextTable& table, int row);

// The curve limits: the PVI chainage -/+ T, with T = |(GradeBefore - GradeAfter) * Radius| / 2.
[[nodiscard]] CurveRange CurveLimits(const Pvi& pvi);

// The elevation at chainage x on the straight grade (a fraction) through (chainage0, elevation0).
[[nodiscard]] double GradeElevation(double chainage0, double elevation0, double grade, double x);

// The elevation at chainage x on the PVI's parabolic vertical curve: the tangent elevation on the
// PVI's side of x plus or minus l^2 / 2R, with l measured from the nearer curve end.
// Throws ArithmeticError for a radius of 0 or a non-finite result.
[[nodiscard]] double CurveElevation(const Pvi& pvi, double x);

// A profile table parsed once, with its segment list: what one action works on.
// Building it never throws; a malformed table is remembered and reported on every evaluation.
class Profile {
public:
    explicit Profile(const TextTable& table);

    // The design elevation at chainage x, metres. On any failure (a malformed counted row, no PVI row
    // at all, a radius of 0 in the curve that is evaluated) it reports "输入数据错误" once and
    // returns 0.0. Beyond the sentinels it returns 0.0 without a message. Never throws.
    [[nodiscard]] double ElevationAt(double x, Report& report) const;
    // The same without a message: no result where ElevationAt would report "输入数据错误".
    [[nodiscard]] std::optional<double> TryElevationAt(double x) const;

    // False when no stretch of the profile holds x (beyond the sentinels, where ElevationAt gives 0
    // without a message); true otherwise, also for a malformed table (ElevationAt reports that).
    [[nodiscard]] bool Reaches(double x) const noexcept;

    // The segment list (entries 0 to 2N + 1); empty when the table failed to parse.
    [[nodiscard]] const std::vector<ProfileSegment>& segments() const noexcept { return segments_; }

private:
    [[nodiscard]] double evaluate(const ProfileSegment& segment, double x) const;

    bool parsed_ = false;
    std::vector<std::optional<Pvi>> rows_;  // index = table row; row 0 only when it parses
    std::vector<ProfileSegment> segments_;
};

// The design elevation at chainage x from the profile table, parsed for this call.
// Reports "输入数据错误" and returns 0.0 on failure. Never throws.
[[nodiscard]] double ElevationAt(const TextTable& table, double x, Report& report);

}  // namespace ferolin
