/*
 * Converts angles between degree-minute-second texts and decimal degrees, turning every conversion
 * failure or non-finite value into the invalid-input text.
 */
#include "core/calculators/dms.h"

#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin {

std::string DmsToDegrees(std::string_view degrees, std::string_view minutes, std::string_view seconds) {
    try {
        const double d = TextToNumber(degrees);
        const double m = TextToNumber(minutes);
        const double s = TextToNumber(seconds);
        // For example, 56, 53 and 45.6 give 56 + 0.883333 + 0.0126667 = 56.896.
        const double value = (m / 60 + d) + s / 3600;
        if (!std::isfinite(value)) return "无效的输入";
        return NumberToText(value);
    } catch (const Error&) {
        return "无效的输入";
    }
}

std::string DegreesToDmsText(std::string_view degrees) {
    try {
        const double x = TextToNumber(degrees);
        // Seconds are taken from x * 3600: beyond that an angle has no seconds to show.
        if (!std::isfinite(x * 3600)) return "无效输入";
        return DmsText(x);
    } catch (const Error&) {
        return "无效输入";
    }
}

}  // namespace ferolin
