#include "core/shown_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin {

namespace {

constexpr double kRelativeNoise = 1e-9;

// The significant digits of a decimal text, leading and trailing zeros not counted ("0.0250" has 2).
int significantDigits(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c == 'E' || c == 'e') break;
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    const std::size_t last = digits.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

}  // namespace

std::string ShownNumberText(double x) {
    if (!std::isfinite(x) || x == 0) return NumberToText(x);
    const double tolerance = std::abs(x) * kRelativeNoise;
    // The digits of the whole part are all kept: 1234567890123 stays as it is.
    const int wholeDigits = std::abs(x) >= 1 ? static_cast<int>(std::floor(std::log10(std::abs(x)))) + 1 : 1;
    for (int digits = std::max(1, wholeDigits); digits < 15; ++digits) {
        char buffer[48];
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, digits - 1);
        double candidate = 0;
        if (written.ec != std::errc() || std::from_chars(buffer, written.ptr, candidate).ec != std::errc()) break;
        if (std::abs(candidate - x) <= tolerance) return NumberToText(candidate);
    }
    return NumberToText(x);
}

std::string ShownCellText(std::string_view text) {
    // Only a fraction carries noise, and only a generated number has an exponent: whole numbers (point
    // numbers, codes) are shown as typed.
    const bool exponent = text.find_first_of("Ee") != std::string_view::npos;
    if (text.find('.') == std::string_view::npos && !exponent) return std::string(text);
    double value = 0;
    try {
        value = TextToNumber(text);
    } catch (const ConversionError&) {
        return std::string(text);
    }
    std::string shown = ShownNumberText(value);
    if (significantDigits(shown) < significantDigits(text)) return shown;
    // "3e+06" as a coordinate reads 3000000, as NumberToText writes it.
    if (exponent && shown.find('E') == std::string::npos) return shown;
    return std::string(text);
}

}  // namespace ferolin
