#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/errors.h"

namespace ferolin {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one unit in the last place of a string of decimal digits; a carry out of the first digit
// prepends a "1" (so "999" becomes "1000").
void incrementDigits(std::string& digits) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0) {
        ++digits[i - 1];
    } else {
        digits.insert(digits.begin(), '1');
    }
}

// A finite non-zero magnitude as 0.d1d2...dk x 10^exponent with k <= 15 and no trailing zeros.
struct Decimal15 {
    std::string digits;
    int exponent = 0;
};

// The exact decimal expansion of |x| decides a tie at the sixteenth digit, so that a half is rounded
// away from zero as a person would, not to even as printf does.
Decimal15 toDecimal15(double magnitude) {
    // to_chars ignores the locale: printf would write the locale's decimal mark, which may be more
    // than one byte and shift every digit after it.
    char buffer[64];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 19);
    const std::string text(buffer, printed.ptr);  // "d.ddddddddddddddddddde+XX": 20 digits, correctly rounded
    std::string all;
    std::size_t pos = 0;
    for (; pos < text.size() && text[pos] != 'e'; ++pos) {
        if (isDigit(text[pos])) all.push_back(text[pos]);
    }
    int printedExponent = 0;
    const char* exponentStart = text.data() + pos + 1;
    if (*exponentStart == '+') ++exponentStart;
    std::from_chars(exponentStart, text.data() + text.size(), printedExponent);
    all.resize(20, '0');  // the twenty digits printed (said, for the compiler, which cannot see it)

    bool roundUp;
    const char sixteenth = all[15];
    const bool restZero = all.find_first_not_of('0', 16) == std::string::npos;
    if (sixteenth == '5' && restZero) {
        // Twenty rounded digits cannot tell a tie from a value just beside it: look at every digit.
        // A double has at most 767 significant decimal digits.
        char exact[1100];
        const auto end = std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::scientific, 800);
        (void)end;
        roundUp = exact[16] >= '5';  // "d.ddd...": the sixteenth digit stands at index 16
    } else {
        roundUp = sixteenth >= '5';
    }

    std::string digits = all.substr(0, 15);
    int exponent = printedExponent + 1;
    if (roundUp) {
        incrementDigits(digits);
        if (digits.size() > 15) {  // 999... carried into a new leading digit
            digits.pop_back();
            ++exponent;
        }
    }
    const std::size_t last = digits.find_last_not_of('0');
    digits.resize(last + 1);
    return {digits, exponent};
}

double parseDecimal(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        return 0.0;  // only reachable for an underflow here: the inputs are rounded finite values
    }
    return value;
}

}  // namespace

double TextToNumber(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t i = 0;
    auto fail = [&]() -> double { throw ConversionError(std::string(text)); };

    while (i < size && text[i] == ' ') ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t integerStart = i;
    while (i < size && isDigit(text[i])) ++i;
    std::string_view integerDigits = text.substr(integerStart, i - integerStart);
    bool point = false;
    std::string_view fractionDigits;
    if (i < size && text[i] == '.') {
        point = true;
        const std::size_t fractionStart = ++i;
        while (i < size && isDigit(text[i])) ++i;
        fractionDigits = text.substr(fractionStart, i - fractionStart);
    }
    if (integerDigits.empty() && !point) return fail();

    bool exponentNegative = false;
    std::string_view exponentDigits;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        const std::size_t exponentStart = i;
        while (i < size && isDigit(text[i])) ++i;
        exponentDigits = text.substr(exponentStart, i - exponentStart);
    }
    while (i < size && text[i] == ' ') ++i;
    if (i != size) return fail();

    // Plain decimals ("-598090.754", "12") are already a form from_chars reads without any locale.
    const bool plain = text.front() != ' ' && text.back() != ' ' && text.front() != '+' && !integerDigits.empty() &&
                       (!point || !fractionDigits.empty()) && exponentDigits.empty() &&
                       text.find_first_of("eE") == std::string_view::npos;
    if (plain) {
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + size, value);
        if (error == std::errc() && end == text.data() + size && std::isfinite(value)) return value;
        // an out-of-range value takes the way below, which tells underflow from overflow
    }

    // Rebuild a form that from_chars reads without any locale: "-12.5e-3".
    std::string normal;
    normal.reserve(size + 8);
    if (negative) normal.push_back('-');
    normal.append(integerDigits.empty() ? std::string_view("0") : integerDigits);
    if (!fractionDigits.empty()) {
        normal.push_back('.');
        normal.append(fractionDigits);
    }
    bool zeroMantissa = integerDigits.find_first_not_of('0') == std::string_view::npos &&
                        fractionDigits.find_first_not_of('0') == std::string_view::npos;
    if (!exponentDigits.empty() && !zeroMantissa) {
        normal.push_back('e');
        if (exponentNegative) normal.push_back('-');
        normal.append(exponentDigits);
    }
    double value = 0;
    auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (error == std::errc::result_out_of_range) {
        // An underflow reads as zero, however it is written ("1e-400" or a point and 400 zeros); an
        // overflow is not a number this program can hold. The decimal exponent of the first significant
        // digit tells them apart.
        long long exponent = 0;
        for (char c : exponentDigits) exponent = std::min(exponent * 10 + (c - '0'), 1000000000LL);
        if (exponentNegative) exponent = -exponent;
        const std::size_t firstInteger = integerDigits.find_first_not_of('0');
        const long long magnitude = firstInteger != std::string_view::npos
                                        ? static_cast<long long>(integerDigits.size() - firstInteger) + exponent
                                        : exponent - static_cast<long long>(fractionDigits.find_first_not_of('0'));
        if (magnitude <= 0) return negative ? -0.0 : 0.0;
        return fail();
    }
    if (error != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value)) {
        return fail();
    }
    return value;
}

namespace {

// The text of a finite non-zero x whose magnitude is 0.d1d2...dk x 10^exponent.
std::string decimalText(bool negative, const Decimal15& d) {
    const int k = static_cast<int>(d.digits.size());
    const int e = d.exponent;
    std::string out;
    if (negative) out.push_back('-');
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-e), '0');
            out += d.digits;
        } else if (k <= e) {
            out += d.digits;
            out.append(static_cast<std::size_t>(e - k), '0');
        } else {
            out.append(d.digits, 0, static_cast<std::size_t>(e));
            out.push_back('.');
            out.append(d.digits, static_cast<std::size_t>(e));
        }
    } else {
        out.push_back(d.digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(d.digits, 1);
        }
        out.push_back('E');
        out += std::to_string(e - 1);
    }
    return out;
}

}  // namespace

std::string NumberToText(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    if (x == 0) return "0";
    // Fifteen significant digits survive the trip through a double: a double whose shortest text has
    // at most fifteen is that decimal rounded to fifteen digits, with no need of its exact expansion
    // (typed and read values nearly always are such). Subnormal doubles hold fewer digits.
    const double magnitude = std::fabs(x);
    if (magnitude >= std::numeric_limits<double>::min()) {
        char buffer[40];
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
        Decimal15 d;
        const char* p = buffer;
        for (; error == std::errc() && p < end && *p != 'e'; ++p) {
            if (isDigit(*p)) d.digits.push_back(*p);
        }
        if (error == std::errc() && d.digits.size() <= 15 && p < end) {
            int printedExponent = 0;
            std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, printedExponent);
            d.exponent = printedExponent + 1;
            d.digits.resize(d.digits.find_last_not_of('0') + 1);
            return decimalText(x < 0, d);
        }
        if (const auto fifteen = QuickFifteenDigits(magnitude)) {
            char text[24];
            const auto written = std::to_chars(text, text + sizeof text, fifteen->digits).ptr;
            d.digits.assign(text, written);
            d.digits.resize(d.digits.find_last_not_of('0') + 1);
            d.exponent = fifteen->exponent + 1;
            return decimalText(x < 0, d);
        }
    }
    return decimalText(x < 0, toDecimal15(std::fabs(x)));
}

std::optional<FifteenDigits> QuickFifteenDigits(double magnitude) {
    if (!(magnitude >= std::numeric_limits<double>::min() && magnitude <= std::numeric_limits<double>::max())) {
        return std::nullopt;
    }
    // Seventeen significant digits, correctly rounded: "d.dddddddddddddddde-XX".
    char buffer[40];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 16);
    if (error != std::errc()) return std::nullopt;
    std::uint64_t digits17 = 0;
    const char* p = buffer;
    for (; p < end && *p != 'e'; ++p) {
        if (isDigit(*p)) digits17 = digits17 * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    const std::uint64_t tail = digits17 % 100;
    if (tail == 50 || p == end) return std::nullopt;
    FifteenDigits fifteen;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, fifteen.exponent);
    fifteen.digits = digits17 / 100 + (tail > 50 ? 1 : 0);
    if (fifteen.digits == 1000000000000000ULL) {  // 999... carried into a new leading digit
        fifteen.digits /= 10;
        ++fifteen.exponent;
    }
    return fifteen;
}

std::string NumberToTextExactly(double x) {
    if (std::isnan(x) || std::isinf(x) || x == 0) return NumberToText(x);
    return decimalText(x < 0, toDecimal15(std::fabs(x)));
}

double RoundTo(int decimals, double x) {
    if (!std::isfinite(x) || x == 0) return x == 0 ? 0.0 : x;
    const Decimal15 d = toDecimal15(std::fabs(x));
    const int size = static_cast<int>(d.digits.size());
    const int keep = d.exponent + decimals;  // significant digits left of the rounding position
    const std::string sign = x < 0 ? "-" : "";
    if (keep >= size) {
        return parseDecimal(sign + "0." + d.digits + "e" + std::to_string(d.exponent));
    }
    if (keep < 0) return 0.0;
    std::string mantissa = d.digits.substr(0, static_cast<std::size_t>(keep));
    if (d.digits[static_cast<std::size_t>(keep)] >= '5') incrementDigits(mantissa);
    if (mantissa.find_first_not_of('0') == std::string::npos) return 0.0;
    return parseDecimal(sign + mantissa + "e" + std::to_string(-decimals));
}

double Round3(double x) { return RoundTo(3, x); }

Dms DegreesToDms(double degrees) {
    Dms r;
    r.degrees = std::trunc(degrees);
    r.minutes = std::trunc((degrees - r.degrees) * 60);
    // nearbyint rounds an exact half to even in the default rounding mode.
    r.seconds = std::nearbyint((degrees * 3600 - r.degrees * 3600 - r.minutes * 60) * 10) / 10;
    if (r.seconds == 60) {
        r.seconds = 0;
        r.minutes += 1;
    }
    if (r.minutes == 60) {
        r.minutes = 0;
        r.degrees += 1;
    }
    return r;
}

std::string DmsText(double degrees) {
    const Dms d = DegreesToDms(degrees);
    return NumberToText(d.degrees) + "度" + NumberToText(d.minutes) + "分" + NumberToText(d.seconds) + "秒";
}

std::string DmsSheetText(double degrees) {
    const Dms d = DegreesToDms(degrees);
    return NumberToText(d.degrees) + "°" + NumberToText(d.minutes) + "′" + NumberToText(d.seconds) + "″";
}

}  // namespace ferolin

namespace ferolin {

std::string NumberToExactText(double x) {
    if (!std::isfinite(x)) return NumberToText(x);
    if (x == 0) return "0";  // also for -0, which reads back as 0 anyway
    char buffer[64];
    // Without a format, to_chars writes the shortest text that round-trips, in whichever of fixed and
    // scientific notation is shorter; both are in TextToNumber's syntax.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

}  // namespace ferolin
