#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/text_table.h"

namespace ferolin {

// Columns of an element table (the main window's table and the tunnel section table).
inline constexpr int kElementColumns = 9;

// One alignment element as parsed from one row of an element table.
struct Element {
    std::string Note;          // column 0, as is
    double StartChainage = 0;  // metres
    double EndChainage = 0;    // metres
    double StartX = 0;         // northing of the start point, metres
    double StartY = 0;         // easting of the start point, metres
    double StartAzimuth = 0;   // decimal degrees clockwise from +X
    std::string TurnSide;      // column 6, as is: only exactly "左" turns left
    double StartRadius = 0;    // metres, 0 = infinite
    double EndRadius = 0;      // metres, 0 = infinite
};

// The kind of an element by its radii, compared exactly: a straight (both 0), an arc (equal, not 0) or a
// spiral (different: full and incomplete spirals). The turn side plays no part.
enum class ElementKind { Straight, Arc, Spiral };

[[nodiscard]] constexpr ElementKind KindOf(const Element& element) noexcept {
    if (element.StartRadius == element.EndRadius) {
        return element.StartRadius == 0 ? ElementKind::Straight : ElementKind::Arc;
    }
    return ElementKind::Spiral;
}

// The kind as the tables and drawings name it: "直线", "圆", "缓和".
[[nodiscard]] constexpr const char* ElementKindName(ElementKind kind) noexcept {
    switch (kind) {
        case ElementKind::Straight: return "直线";
        case ElementKind::Arc: return "圆";
        case ElementKind::Spiral: return "缓和";
    }
    return "";
}

// All counted elements of a table, parsed once; index 0 holds row 1.
using ElementList = std::vector<Element>;

// What an element may hold. Beyond these no road, ramp or tunnel outline goes, and they bound the cost
// of a point (the integration) and of the inverse search's scan:
// - start and end chainage within ±10,000 km;
inline constexpr double kMaxChainage = 1e7;  // metres
// - start X and Y within ±100,000 km (zone-prefixed eastings reach about 4e7 m);
inline constexpr double kMaxCoordinate = 1e8;  // metres
// - start azimuth within ±720 degrees;
inline constexpr double kMaxStartAzimuth = 720;  // degrees
// - the element turns at most a full circle in all (the curvature's absolute value integrated over its
//   length; a tenth of a percent more is taken for lengths rounded when typed);
inline constexpr double kMaxTurnDegrees = 360.36;
// - an element with a radius other than 0 (an arc or a spiral) is at most 100 km long;
inline constexpr double kMaxCurvedLength = 1e5;  // metres
// - a spiral (start and end radius differ) is at most 1.5 km long.
inline constexpr double kMaxSpiralLength = 1500;  // metres

// A row that a number cell holds but no alignment can: what() names the row and the limit.
class ElementLimitError : public Error {
public:
    ElementLimitError(int row, const std::string& reason)
        : Error("第" + std::to_string(row) + "行：" + reason), row_(row), reason_(reason) {}
    [[nodiscard]] int row() const noexcept { return row_; }                       // 1-based table row
    [[nodiscard]] const std::string& reason() const noexcept { return reason_; }  // without the row

private:
    int row_;
    std::string reason_;
};

// The limit a parsed element breaks, as a message without its row ("起点桩号…超出±10000公里"); no
// result when it keeps them all. Never throws.
[[nodiscard]] std::optional<std::string> ElementLimitViolation(const Element& element);

// The header texts of row 0 (leading blanks included).
[[nodiscard]] const std::vector<std::string>& ElementHeaders();

// The number of element rows from row 1 on: counting stops at the first row whose end chainage
// (column 2) is empty or exactly one blank, or at the end of the table. Never throws.
[[nodiscard]] int CountElements(const TextTable& table);

// Parses row `row` (1-based; row 0 is the header and fails to parse). Numeric cells are read with
// TextToNumber in column order, then checked against the limits above. Throws ConversionError for a
// cell that is not a number, ElementLimitError ("第3行：…") for an element beyond the limits and
// std::out_of_range for a row outside the table.
[[nodiscard]] Element ReadElement(const TextTable& table, int row);

// Parses the nine cells of one element row as ReadElement does, without checking the limits (see
// ElementLimitViolation). Throws ConversionError for a number cell that is not a number and
// std::out_of_range for fewer than nine cells.
[[nodiscard]] Element ElementFromCells(const std::vector<std::string>& cells);

// Parses every counted row once (the snapshot an action works on). Throws ConversionError or
// ElementLimitError.
[[nodiscard]] ElementList ReadElements(const TextTable& table);

// The row (1-based) of the last element whose closed interval [start, end] holds the chainage,
// 0 when none does. Every counted row is parsed: throws ConversionError (or ElementLimitError) for any
// malformed row.
[[nodiscard]] int ElementIndexAt(const TextTable& table, double chainage);

// The same over already parsed elements. Never throws.
[[nodiscard]] int ElementIndexAt(const ElementList& elements, double chainage);

}  // namespace ferolin
