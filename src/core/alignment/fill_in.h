#pragma once

#include <optional>
#include <string>

#include "core/report.h"
#include "core/text_table.h"

namespace ferolin {

// The start of the element that follows the last counted element, as the texts the fill-in writes.
struct ElementStart {
    std::string StartChainage;  // column 1: the last end chainage as parsed (81.0180 gives 81.018)
    std::string StartX;         // column 3: Round3 of the end point's X, metres
    std::string StartY;         // column 4: Round3 of the end point's Y, metres
    std::string StartAzimuth;   // column 5: the end azimuth rounded to 7 decimals, degrees
};

// The end of the last counted element of an element table, computed with PointAtChainage.
// No value when the table counts no element, or when that end chainage lies in no element (only in a
// malformed table; PointAtChainage has then reported "所求里程超出曲线起止里程范围" through `report`).
// Throws ConversionError for a malformed counted row, ArithmeticError as PointAtChainage does.
[[nodiscard]] std::optional<ElementStart> NextElementStart(const TextTable& table, Report& report);

}  // namespace ferolin
