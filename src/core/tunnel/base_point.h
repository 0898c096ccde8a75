#pragma once

#include <optional>
#include <string>

#include "core/inverse/inverse_texts.h"

namespace ferolin {

// The manual tunnel window's base point after LocateBasePoint: texts copied from the inverse window.
struct BasePointTexts {
    std::string X0;                // the centre X text
    std::string Y0;                // the centre Y text
    std::string Z0;                // the elevation text
    std::optional<bool> SideLeft;  // the side to select; none when the offset text names no side
    friend bool operator==(const BasePointTexts&, const BasePointTexts&) = default;
};

// The base point from the inverse window's result texts of a run on the route: X0, Y0, Z0 as the
// texts are (so they carry the three-decimal rounding), the side of the point's foot. For a point without
// a foot the three texts read
// "点不在线路范围内" and the side stays unchanged. Never throws.
[[nodiscard]] BasePointTexts LocateBasePoint(const InverseTexts& route);

}  // namespace ferolin
