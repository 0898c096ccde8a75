#pragma once

#include <string>
#include <vector>

#include "core/alignment/element_table.h"
#include "core/errors.h"
#include "core/stationing.h"
#include "core/text_table.h"

namespace ferolin {

// The horizontal alignment as a design drawing gives it: a start point, intersection points (交点, JD)
// and an end point. Each JD carries the circular radius and the lengths of the spirals before and after
// its arc; the start and end points carry none.
struct IntersectionPoint {
    std::string Name;    // "JD3", "起点", as typed
    double X = 0;        // northing, metres
    double Y = 0;        // easting, metres
    double Radius = 0;   // arc radius, metres (> 0 at every JD; 0 at the start and end points)
    double Spiral1 = 0;  // length of the spiral before the arc (Ls1), metres, 0 = none
    double Spiral2 = 0;  // length of the spiral after the arc (Ls2), metres, 0 = none
};

// Start point, JDs, end point, in order of chainage.
using IntersectionTable = std::vector<IntersectionPoint>;

// An intersection table that gives no alignment. what() names the point ("JD3：…"); name() is empty
// when the table as a whole is refused (fewer than three points).
class IntersectionError : public Error {
public:
    IntersectionError(const std::string& name, const std::string& reason)
        : Error(name.empty() ? reason : name + "：" + reason), name_(name) {}
    [[nodiscard]] const std::string& name() const noexcept { return name_; }

private:
    std::string name_;
};

// A point of the curve computed directly from the JD geometry.
struct PlanPoint {
    double X = 0;  // northing, metres
    double Y = 0;  // easting, metres
};

// One JD of the curve table (直曲表). Angles in degrees, lengths and chainages in metres.
struct CurveRow {
    std::string Name;
    double X = 0;
    double Y = 0;
    double Chainage = 0;     // of the JD itself
    double BearingIn = 0;    // azimuth of the line from the previous point to this JD, 0..360
    double BearingOut = 0;   // azimuth of the line from this JD to the next point, 0..360
    double Deflection = 0;   // deflection α, 0 < α < 180
    bool TurnsLeft = false;  // 左 when true, 右 otherwise
    double Radius = 0;
    double Spiral1 = 0;
    double Spiral2 = 0;
    double Beta1 = 0;  // spiral angle Ls1 / (2R), degrees
    double Beta2 = 0;
    double P1 = 0;  // shift of the arc by the first spiral (exact clothoid), metres
    double Q1 = 0;  // tangent offset of the first spiral (exact clothoid), metres
    double P2 = 0;
    double Q2 = 0;
    double T1 = 0;         // tangent length JD - ZH
    double T2 = 0;         // tangent length JD - HZ
    double ArcLength = 0;  // length of the circular arc alone
    double Length = 0;     // curve length L = Ls1 + arc + Ls2
    double External = 0;   // distance from the JD to the curve along the bisector of the deflection
    double J = 0;          // T1 + T2 - L
    // Chainages of the main points. Without a first spiral HY equals ZH (the point is ZY); without a
    // second spiral YH equals HZ (the point is YZ).
    double ZH = 0;
    double HY = 0;
    double QZ = 0;  // ZH + L/2
    double YH = 0;
    double HZ = 0;
    // The main points themselves, from the tangents, the exact spirals and the arc.
    PlanPoint ZHPoint, HYPoint, QZPoint, YHPoint, HZPoint;
    // The straight from the previous HZ (or the start point) to this ZH, metres (never negative: an
    // overlap under 1 mm counts as touching, a straight of 0).
    double StraightBefore = 0;
};

// The computed curve table of an intersection table.
struct CurveTable {
    double StartChainage = 0;
    double EndChainage = 0;
    double StraightAfter = 0;    // from the last HZ to the end point, metres
    std::vector<CurveRow> Rows;  // one per JD, in order
};

// Overlaps shorter than this (rounding of typed coordinates) count as touching.
inline constexpr double kTouchingOverlap = 0.001;  // metres

// Computes the curve table: bearings, deflection, spiral constants from the exact clothoid, tangent
// lengths (unequal for unequal spirals), arc and curve length, external distance, J and the main points'
// chainages from `startChainage` (metres) at the start point, running continuously. Throws
// IntersectionError naming the point for fewer than three points, a radius or spiral on the start or end
// point, two points in one place, a deflection
// of 0 or 180°, a radius ≤ 0 (or under 1 mm) at a JD, a negative or non-finite spiral, spirals too long for the deflection
// (negative arc), curves that overlap each other or the start or end point by 1 mm or more, and an element
// beyond the limits every element table is read with (ElementLimitViolation), named by its JD (the end
// point for the last straight).
[[nodiscard]] CurveTable ComputeCurveTable(const IntersectionTable& points, double startChainage);

// The curve table as the drawings print it: a header row, then one row of texts per JD. Chainages as the
// stations of `stationing` to the millimetre ("K0+328.688", "K1+300.000"), the deflection as "右 37°4′43.6″",
// coordinates and lengths rounded to the millimetre (Round3); the HY and YH cells are empty where that spiral is missing
// (the ZH and HZ columns then hold ZY and YZ). For a workbook or a grid. Never throws.
[[nodiscard]] std::vector<std::vector<std::string>> CurveTableTexts(const CurveTable& table,
                                                                    const Stationing& stationing = Stationing());

// The element table of the alignment (header row and one row per element, in the layout of
// element_table.h): for each JD the straight before it, the first spiral (radius 0 → R), the arc and the
// second spiral (R → 0), then the straight to the end point. Elements of zero length are left out (a
// straight shorter than a micrometre counts as zero). Notes read "JD3 第一缓和曲线", "JD3 圆曲线",
// "JD3 第二缓和曲线", "JD2—JD3 直线"; straights turn "无", curves "左" or "右". Numbers are written as the
// shortest text that reads back to the same double. Throws as ComputeCurveTable does.
[[nodiscard]] TextTable ElementTableFromIntersections(const IntersectionTable& points, double startChainage);

// The reverse: the JD table of an element table made of groups straight / spiral 0→R / arc R / spiral
// R→0 (each part of a curve may be missing, but not all of them). The start point is the first element's
// start, the end point the computed end of the last element; JDs are named JD1, JD2, … and lie where the
// tangents before and after each curve meet. Throws IntersectionError naming the element row ("第4行") for
// an incomplete spiral, radii that change inside one curve, a turn that changes side inside one curve,
// or a curve whose tangents do not meet (deflection 0 or 180°); ArithmeticError for an element that
// cannot be integrated.
[[nodiscard]] IntersectionTable IntersectionsFromElements(const ElementList& elements);

// The column headers of a JD table file: 交点号, X, Y, 半径, 第一缓和曲线长, 第二缓和曲线长.
[[nodiscard]] const std::vector<std::string>& IntersectionHeaders();

// Parses the rows of a JD table (row 0 is the header): every row from 1 whose name or X cell is not
// empty (or one blank), up to the first that is. Empty radius and spiral cells read as 0. Throws
// IntersectionError naming the point (or "第3行" when it has no name) for a cell that is not a number.
[[nodiscard]] IntersectionTable ReadIntersectionTable(const TextTable& table);

}  // namespace ferolin
