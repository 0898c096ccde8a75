#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferolin {

// The result texts of the azimuth tool for points A and B.
struct AzimuthTexts {
    std::string Degrees;   // the azimuth A to B in decimal degrees, unrounded, or "无效的输入"
    std::string Dms;       // the same in "d-m-s", or "无效的输入"
    std::string Distance;  // "AB间距=" and the distance to the thousandth (halves to even), or "无效的输入"
    std::optional<int> FigureDegrees;  // the azimuth to the whole degree (halves to even) for the bearing
                                       // figure; none when the input is invalid ("无效图形")
    friend bool operator==(const AzimuthTexts&, const AzimuthTexts&) = default;
};

// The azimuth and distance from A (xa, ya) to B (xb, yb), typed as texts. A text that is not a number,
// coincident points or a non-finite result give "无效的输入" in all three texts. Never throws.
[[nodiscard]] AzimuthTexts UpdateAzimuth(std::string_view xa, std::string_view ya, std::string_view xb,
                                         std::string_view yb);

// One straight line of a figure drawn on a window, in pixels of its client area (x right, y down).
struct PixelLine {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    friend bool operator==(const PixelLine&, const PixelLine&) = default;
};

// The bearing figure of an azimuth of `degrees` (whole degrees, 0 to 360) in a client area `height`
// pixels high, centred 35 pixels from the left and bottom edges: the north line (35 pixels up), an arc
// of radius 35 traced clockwise from north one degree at a time, then the line towards B. In drawing
// order; coordinates rounded to the nearest pixel (halves to even).
[[nodiscard]] std::vector<PixelLine> BearingFigure(int degrees, int height);

}  // namespace ferolin
