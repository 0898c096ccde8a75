/*
 * Projects point B from point A by a distance and an azimuth, with X taken along the cosine and Y
 * along the sine of the angle. Both coordinates come back as rounded texts, or both get the same
 * failure text.
 */
#include "core/calculators/bearing.h"

#include <cmath>
#include <numbers>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/thousandths.h"

namespace ferolin {

BearingPointTexts PointFromBearing(std::string_view xa, std::string_view ya, std::string_view distance,
                                   std::string_view azimuth) {
    try {
        const double x = TextToNumber(xa);
        const double y = TextToNumber(ya);
        const double d = TextToNumber(distance);
        const double theta = std::numbers::pi * TextToNumber(azimuth) / 180;
        return {NumberToText(RoundThousandthsHalfEven(x + d * std::cos(theta))),
                NumberToText(RoundThousandthsHalfEven(y + d * std::sin(theta)))};
    } catch (const Error&) {
        return {"结果无效", "结果无效"};
    }
}

}  // namespace ferolin
