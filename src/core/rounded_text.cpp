#include "core/rounded_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/numbers.h"

namespace ferolin {

namespace {

// A whole number of thousandths as text: "-12.5" for 12500 and negative; "0" for none, whatever the sign.
std::string thousandthsText(bool negative, std::uint64_t thousandths) {
    if (thousandths == 0) return "0";
    char out[32];
    char* q = out;
    if (negative) *q++ = '-';
    q = std::to_chars(q, out + sizeof out, thousandths / 1000).ptr;
    const std::uint64_t fraction = thousandths % 1000;
    if (fraction != 0) {
        *q++ = '.';
        const char d[3] = {static_cast<char>('0' + fraction / 100), static_cast<char>('0' + fraction / 10 % 10),
                           static_cast<char>('0' + fraction % 10)};
        int count = 3;
        while (d[count - 1] == '0') --count;
        for (int i = 0; i < count; ++i) *q++ = d[i];
    }
    return std::string(out, q);
}

}  // namespace

std::string Round3Text(double x) {
    const double magnitude = std::fabs(x);
    // Beyond a trillion the fifteen digits have no three decimals to round; those, zero and non-finite
    // values take the general way.
    if (!(magnitude >= 1e-300 && magnitude < 1e12)) return NumberToText(Round3(x));

    std::uint64_t thousandths = 0;
    // Most values lie far from a half thousandth: the nearest whole number of thousandths to x * 1000
    // is then the answer, however the 15-digit decimal in between is rounded. That rounding and the
    // product's own move x * 1000 by less than 5.2e-15 of it, so a value within 1e-14 of a half takes
    // the exact way below.
    if (magnitude < 1e9) {
        const double t = magnitude * 1000;
        const double whole = std::floor(t);
        const double fraction = t - whole;  // exact: t is below 2^52
        if (std::fabs(fraction - 0.5) > t * 1e-14) {
            thousandths = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
            return thousandthsText(x < 0, thousandths);
        }
    }

    // Rounded to the fifteen digits NumberToText decides on; where seventeen digits cannot tell, the
    // general way looks at every digit.
    const std::optional<FifteenDigits> fifteen = QuickFifteenDigits(magnitude);
    if (!fifteen) return NumberToText(Round3(x));
    const std::uint64_t digits15 = fifteen->digits;
    const int exponent = fifteen->exponent;
    // magnitude = digits15 * 10^(exponent - 14); in thousandths: digits15 * 10^(exponent - 11).
    const int shift = 11 - exponent;
    if (shift <= 0) {
        thousandths = digits15;
        for (int i = 0; i < -shift; ++i) thousandths *= 10;
    } else if (shift <= 15) {
        std::uint64_t unit = 1;
        for (int i = 0; i < shift; ++i) unit *= 10;
        thousandths = digits15 / unit + (digits15 % unit >= unit / 2 ? 1 : 0);
    }
    return thousandthsText(x < 0, thousandths);
}

}  // namespace ferolin
