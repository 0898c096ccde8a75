#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferolin {

// The result texts of the azimuth tool for points A and B.
struct AzimuthTexts {
    std::string Degrees;   // Edit5: the azimuth A to B in decimal degrees, unrounded, or "无效的输入"
    std::string Dms;       // Edit6: "d-m-s", or "无效的输入"
    std::string Distance;  // Edit7: "AB间距=" and the distance to the thousandth (halves to even), or "无效的输入"
    std::optional<int> FigureDegrees;  // the azimuth to the whole degree (halves to even) for the bearing
                                       // figure; none when the input is invalid ("无效图形")
    friend bool operator==(const AzimuthTexts&, const AzimuthTexts&) = default;
};

// The azimuth and distance from A (xa, ya) to B (xb, yb), typed as texts. A text that is not a number,
// coincident points or a non-finite result give "无效的输入" in all three texts. Never throws.
[[nodiscard]] AzimuthTexts UpdateAzimuth(std::string_view xa, std::string_view ya, std::string_view xb,
                                         std::string_view yb);

}  // namespace ferolin
