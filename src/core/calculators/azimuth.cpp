/*
 * Computes the azimuth and distance between two typed points, and the pixel lines of a small
 * bearing figure. UpdateAzimuth turns any conversion or arithmetic error into the invalid-input
 * texts. Its FigureDegrees is the whole-degree value that BearingFigure takes.
 */
#include "core/calculators/azimuth.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/thousandths.h"

namespace ferolin {

AzimuthTexts UpdateAzimuth(std::string_view xa, std::string_view ya, std::string_view xb, std::string_view yb) {
    try {
        const double dX = TextToNumber(xb) - TextToNumber(xa);
        const double dY = TextToNumber(yb) - TextToNumber(ya);
        const double d = std::sqrt(dX * dX + dY * dY);
        // !(d > 0) also catches NaN, so coincident points and unusable distances both end in the
        // catch below.
        if (!(d > 0) || !std::isfinite(d)) throw ArithmeticError("两点重合或距离无效");
        const double cosine = dX / d;
        if (cosine < -1 || cosine > 1) throw ArithmeticError("反余弦参数超出范围");
        double alpha = std::acos(cosine);
        // acos gives only 0 to 180 degrees, so a negative dY reflects the angle. For example, dX =
        // 0 and dY = -1 give 90 from acos and 270 here.
        if (dY < 0) alpha = 2 * std::numbers::pi - alpha;
        const double az = alpha * 180 / std::numbers::pi;
        const Dms dms = DegreesToDms(az);

        AzimuthTexts t;
        t.Distance = "AB间距=" + NumberToText(RoundThousandthsHalfEven(d));
        t.Degrees = NumberToText(az);
        t.Dms = NumberToText(dms.degrees) + "-" + NumberToText(dms.minutes) + "-" + NumberToText(dms.seconds);
        t.FigureDegrees = static_cast<int>(std::nearbyint(az));  // halves to even
        return t;
    } catch (const Error&) {
        return {"无效的输入", "无效的输入", "无效的输入", std::nullopt};
    }
}

std::vector<PixelLine> BearingFigure(int degrees, int height) {
    constexpr int kCentreX = 35;
    constexpr int kRadius = 35;
    const int centreY = height - 35;
    std::vector<PixelLine> lines;
    // Room for one arc line per degree from 0 to degrees inclusive, plus the north line and the
    // final radius.
    lines.reserve(static_cast<std::size_t>(degrees > 0 ? degrees : 0) + 3);
    lines.push_back({kCentreX, centreY, kCentreX, centreY - kRadius});
    int penX = kCentreX;
    int penY = centreY - kRadius;
    const auto arcPoint = [&](int a) {
        const double r = a * std::numbers::pi / 180;
        return std::pair{static_cast<int>(std::nearbyint(kCentreX + kRadius * std::sin(r))),
                         static_cast<int>(std::nearbyint(centreY - kRadius * std::cos(r)))};
    };
    // The first pass draws from the north tip to arcPoint(0), which is the same point, so the arc
    // begins with a zero-length line.
    for (int a = 0; a <= degrees; ++a) {
        const auto [x, y] = arcPoint(a);
        lines.push_back({penX, penY, x, y});
        penX = x;
        penY = y;
    }
    const auto [x, y] = arcPoint(degrees);
    lines.push_back({kCentreX, centreY, x, y});
    return lines;
}

}  // namespace ferolin
