#pragma once

#include <string>
#include <vector>

#include "core/text_table.h"

namespace ferolin {

// Columns of an element table (the main window's table and the tunnel section table).
inline constexpr int kElementColumns = 9;

// One alignment element as parsed from one row of an element table.
struct Tinput {
    std::string Note;         // column 0, as is
    double StartChainage = 0; // metres
    double EndChainage = 0;   // metres
    double StartX = 0;        // northing of the start point, metres
    double StartY = 0;        // easting of the start point, metres
    double StartAzimuth = 0;  // decimal degrees clockwise from +X
    std::string TurnSide;     // column 6, as is: only exactly "左" turns left
    double StartRadius = 0;   // metres, 0 = infinite
    double EndRadius = 0;     // metres, 0 = infinite
};

// All counted elements of a table, parsed once; index 0 holds row 1.
using ElementList = std::vector<Tinput>;

// The header texts of row 0 (leading blanks included).
[[nodiscard]] const std::vector<std::string>& ElementHeaders();

// The number of element rows from row 1 on: counting stops at the first row whose end chainage
// (column 2) is empty or exactly one blank, or at the end of the table. Never throws.
[[nodiscard]] int CountElements(const TextTable& table);

// Parses row `row` (1-based; row 0 is the header and fails to parse). Numeric cells are read with
// TextToNumber in column order. Throws ConversionError for a cell that is not a number and
// std::out_of_range for a row outside the table.
[[nodiscard]] Tinput ReadElement(const TextTable& table, int row);

// Parses every counted row once (the snapshot an action works on). Throws ConversionError.
[[nodiscard]] ElementList ReadElements(const TextTable& table);

// The row (1-based) of the last element whose closed interval [start, end] holds the chainage,
// 0 when none does. Every counted row is parsed: throws ConversionError for any malformed row.
[[nodiscard]] int ElementIndexAt(const TextTable& table, double chainage);

// The same over already parsed elements. Never throws.
[[nodiscard]] int ElementIndexAt(const ElementList& elements, double chainage);

}  // namespace ferolin
