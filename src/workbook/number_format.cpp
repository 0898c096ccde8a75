/*
 * Turns spreadsheet serial numbers into text through number format codes, and typed date text back
 * into serials. The civil-date converters count days from 1970-01-01, and kEpoch shifts that count
 * so serials follow the 1900 system with its fictional leap day, which dateOfSerial and
 * ParseDateText both allow for. FormatNumber first cuts a code down to its first section. It then
 * takes the date path (dateTokens, formatDate) when the section shows y, d, h or s, and renders
 * fixed decimals (formatDecimal) otherwise. IsDateFormat, ShowsDay and DateEditText reuse the same
 * section cutting, tokenizing and date rendering.
 */
#include "workbook/number_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace ferolin::workbook {
namespace {

constexpr double kLastSerial = 2958466;  // 10000-01-01: the first day a spreadsheet cannot show

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian calendar).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the previous year and a leap
    // day falls at the end of a year; y may be negative, hence the floor division into eras of 400
    // years.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // doy is the day within the March-based year, where month index 0 is March and 11 is February.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The defaults are day 0 of the spreadsheet count, 1900-01-00.
struct Civil {
    int year = 1900;
    int month = 1;
    int day = 0;
};

// The inverse of daysFromCivil: it splits the day count into eras of 400 years, finds the year and
// the day within a March-based year, then turns that into month and day, moving January and
// February into the following year.
Civil civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

// The day count of 1899-12-30; a serial plus kEpoch is the day count for every serial from 61 on.
const long long kEpoch = daysFromCivil(1899, 12, 30);

// The date of a whole serial number, with the fictional 1900-02-29 and day 0 (1900-01-00).
Civil dateOfSerial(long long serial) {
    // Day 0 and day 60 exist only in the spreadsheet count, so they are answered without the
    // calendar.
    if (serial == 0) return {1900, 1, 0};
    if (serial == 60) return {1900, 2, 29};
    // Serials below 60 sit one day later in the count: serial 1 is kEpoch + 2, 1900-01-01, and 59
    // is 1900-02-28, while 61 maps straight to 1900-03-01.
    if (serial < 60) return civilFromDays(kEpoch + serial + 1);
    return civilFromDays(kEpoch + serial);
}

// A serial split into its day and its time of day in whole seconds (rounded as spreadsheets show it).
struct DayAndTime {
    long long day = 0;
    long long seconds = 0;  // 0 .. 86399
    double fraction = 0;    // of the second, for formats that show it
};

DayAndTime split(double serial) {
    // The day is the floor of the serial and the rest is turned into seconds; 0.5 of a day gives
    // 43200.
    long long day = static_cast<long long>(std::floor(serial));
    const double secondsExact = (serial - static_cast<double>(day)) * 86400.0;
    long long seconds = std::llround(secondsExact);
    // A time that rounds up to a whole day carries into the next one, so 1.999999999 shows as day
    // 2 at 00:00:00; the fraction field stays 0.
    if (seconds >= 86400) {
        ++day;
        seconds -= 86400;
    }
    return {day, seconds, 0};
}

bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Expects only ASCII digits, as isDigits checks first; callers pass it at most four of them.
int toInt(std::string_view text) {
    int value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

// The first section of a format (the one for positive numbers), without the bracketed parts
// ([Red], [$-409]) other than elapsed [h] [m] [s], which are shown as plain h m s.
std::string firstSection(std::string_view code) {
    // For example, [Red]0.00;[Blue]-0.00 gives 0.00 and [h]:mm:ss gives h:mm:ss.
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == ';') break;
        // An escaped character keeps its backslash, so the tokenizers still read it as literal,
        // and an escaped ; or [ does not end the section.
        if (!quoted && c == '\\' && i + 1 < code.size()) {
            out += code.substr(i, 2);
            ++i;
            continue;
        }
        if (!quoted && c == '[') {
            const std::size_t close = code.find(']', i);
            // A [ with no closing ] ends the section there.
            if (close == std::string_view::npos) break;
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            // Only brackets made wholly of h, m and s letters survive, copied without the
            // brackets; an empty [] is dropped.
            bool elapsed = !inside.empty();
            for (const char e : inside)
                elapsed = elapsed && (e == 'h' || e == 'H' || e == 'm' || e == 'M' || e == 's' || e == 'S');
            if (elapsed) out += inside;
            i = close;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Over kMostFormatCode characters of UTF-8 (each counted by its first byte).
bool tooLong(std::string_view code) {
    // A code of at most kMostFormatCode bytes cannot have more characters, and one over four times
    // as many bytes always has, since a UTF-8 character takes at most four bytes.
    if (code.size() <= kMostFormatCode) return false;
    if (code.size() > 4 * kMostFormatCode) return true;
    std::size_t characters = 0;
    // Continuation bytes (10xxxxxx) are skipped, so each character counts once.
    for (const char c : code) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return characters > kMostFormatCode;
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A piece of a date format: a run of one letter (yyyy, m, dd, hh, ss), AM/PM, or literal text.
struct Token {
    char letter = 0;  // y m d h s, 'a' for AM/PM, 0 for text
    int count = 0;
    std::string text;
};

// Letters are case-folded, so YYYY and yyyy are the same token, while AM/PM is recognized only in
// all capitals or all lower case.
std::vector<Token> dateTokens(std::string_view code) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        const char l = lower(c);
        if (c == '"') {
            // Quoted text becomes one text token without its quotes; an unclosed quote takes the
            // rest of the code.
            const std::size_t close = code.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? code.size() : close;
            tokens.push_back({0, 0, std::string(code.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else if (c == '\\' && i + 1 < code.size()) {
            tokens.push_back({0, 0, std::string(code.substr(i + 1, 1))});
            i += 2;
        } else if (code.substr(i, 5) == "AM/PM" || code.substr(i, 5) == "am/pm") {
            tokens.push_back({'a', 1, {}});
            i += 5;
        } else if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's') {
            std::size_t end = i;
            while (end < code.size() && lower(code[end]) == l) ++end;
            tokens.push_back({l, static_cast<int>(end - i), {}});
            i = end;
        } else if ((c == '.' && i + 1 < code.size() && code[i + 1] == '0') || c == '_' || c == '*') {
            // Fractions of seconds are not shown; _x and *x are padding.
            i += c == '.' ? 1 : 2;
            while (c == '.' && i < code.size() && code[i] == '0') ++i;
        } else {
            tokens.push_back({0, 0, std::string(1, c)});
            ++i;
        }
    }
    // m is minutes right after an hour or right before seconds.
    int previous = -1;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].letter == 0 || tokens[i].letter == 'a') continue;
        // Only m and mm can be minutes, while mmm and longer stay month names. The previous letter
        // token, with AM/PM skipped, must be h, or the next one must be s: h:mm and mm:ss give
        // minutes, and yyyy-mm-dd keeps the month.
        if (tokens[i].letter == 'm' && tokens[i].count <= 2) {
            bool minutes = previous >= 0 && tokens[static_cast<std::size_t>(previous)].letter == 'h';
            for (std::size_t k = i + 1; k < tokens.size() && !minutes; ++k) {
                // Looking ahead, only text tokens are passed over, so an AM/PM token in between
                // ends the search with no minutes.
                if (tokens[k].letter == 0) continue;
                minutes = tokens[k].letter == 's';
                break;
            }
            // 'n' marks minutes for formatDate; IsDateFormat and ShowsDay do not look for it.
            if (minutes) tokens[i].letter = 'n';
        }
        previous = static_cast<int>(i);
    }
    return tokens;
}

std::string padded(long long value, int width) {
    char buffer[32];
    // Zero-pads to at least width digits and never cuts: padded(5, 2) is 05, padded(2024, 2) is
    // 2024, and width 1 adds no padding.
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
    return buffer;
}

std::optional<std::string> formatDate(double serial, std::string_view code) {
    // The negated test also rejects NaN, which fails every comparison.
    if (!(serial >= 0) || serial >= kLastSerial) return std::nullopt;
    // Excel's built-in m/d/yy dates follow the reader's locale; here they show in the ISO order.
    if (code == "mm-dd-yy")
        code = "yyyy-mm-dd";
    else if (code == "m/d/yy h:mm")
        code = "yyyy-mm-dd h:mm";
    const std::vector<Token> tokens = dateTokens(code);
    bool twelveHours = false;
    // One AM/PM token anywhere switches every hour in the format to the 12-hour clock.
    for (const Token& t : tokens) twelveHours = twelveHours || t.letter == 'a';
    const DayAndTime when = split(serial);
    const Civil date = dateOfSerial(when.day);
    // Hours come from the rounded seconds, so hours, minutes and seconds shown always agree.
    const long long hour = when.seconds / 3600;
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    std::string out;
    for (const Token& t : tokens) {
        switch (t.letter) {
            case 0: out += t.text; break;
            // y and yy show the last two digits of the year, yyy and longer all four: 2024 gives
            // 24 or 2024.
            case 'y': out += t.count <= 2 ? padded(date.year % 100, 2) : padded(date.year, 4); break;
            case 'm':
                // m and mm are the month number, mmm the short name, and mmmm or longer the full
                // name.
                if (t.count <= 2)
                    out += padded(date.month, t.count);
                else if (t.count == 3)
                    out += kMonths[date.month - 1];
                else
                    out += kMonthNames[date.month - 1];
                break;
            case 'd': {
                if (t.count <= 2) {
                    out += padded(date.day, t.count);
                } else {
                    // Serial 1 (1900-01-01) was a Sunday in spreadsheets' count.
                    const int weekday = static_cast<int>((when.day + 6) % 7);
                    // Serial 1 gives (1 + 6) % 7 = 0, Sunday; day 0 gives 6, Saturday.
                    out += t.count == 3 ? kDays[weekday] : kDayNames[weekday];
                }
                break;
            }
            case 'h': {
                long long shown = hour;
                // On the 12-hour clock hour 0 shows as 12 and hour 13 as 1.
                if (twelveHours) shown = hour % 12 == 0 ? 12 : hour % 12;
                // Widths are capped at two digits, so hhh shows like hh.
                out += padded(shown, std::min(t.count, 2));
                break;
            }
            case 'n': out += padded(when.seconds / 60 % 60, std::min(t.count, 2)); break;
            case 's': out += padded(when.seconds % 60, std::min(t.count, 2)); break;
            // AM before noon and PM from 12:00 on, in capitals whatever the case of the code.
            case 'a': out += hour < 12 ? "AM" : "PM"; break;
            default: break;
        }
    }
    return out;
}

// Groups the digits of a whole number in thousands.
std::string grouped(const std::string& digits) {
    std::string out;
    // The first group takes the length's remainder by 3, or 3 when it divides evenly: 1234567
    // gives 1,234,567 and 123456 gives 123,456.
    const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - first) % 3 == 0 && i >= first) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::optional<std::string> formatDecimal(double value, std::string_view code) {
    // The number's part of the format runs from its first placeholder to its last; the rest is text.
    std::size_t first = std::string_view::npos;
    std::size_t last = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\\') {
            ++i;
            continue;
        }
        // A point or comma counts as part of the number only once a digit placeholder has been
        // seen; quoted and escaped characters never count.
        if (c == '0' || c == '#' || c == '?' || (c == '.' && first != std::string_view::npos) ||
            (c == ',' && first != std::string_view::npos)) {
            if (first == std::string_view::npos) first = i;
            last = i;
        }
    }
    if (first == std::string_view::npos) return std::nullopt;
    // In $#,##0.00 USD the number is #,##0.00, with $ before it and " USD" after it.
    const std::string_view number = code.substr(first, last - first + 1);
    // Renders the text around the number: quotes are dropped, an escaped character is kept without
    // its backslash, and _ or * is dropped together with the character after it.
    const auto literal = [](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '"') continue;
            if (text[i] == '\\' && i + 1 < text.size()) ++i;
            if (text[i] == '_' || text[i] == '*') {
                ++i;
                continue;
            }
            out.push_back(text[i]);
        }
        return out;
    };
    std::string before = literal(code.substr(0, first));
    std::string after = literal(code.substr(last + 1));
    if (after.find_first_of("Ee") != std::string::npos) return std::nullopt;  // scientific: shown as General
    // A % anywhere in the surrounding text multiplies the value by 100, once however many there
    // are.
    if (before.find('%') != std::string::npos || after.find('%') != std::string::npos) value *= 100;
    const std::size_t point = number.find('.');
    int decimals = 0;
    if (point != std::string_view::npos) {
        // Decimals are the placeholders after the point, so 0.00 gives 2 and 0.# gives 1; # and ?
        // places are filled with 0 like 0 places.
        for (const char c : number.substr(point + 1)) decimals += (c == '0' || c == '#' || c == '?') ? 1 : 0;
    }
    // A comma before the point, or anywhere in the number when it has no point, turns on thousands
    // grouping.
    const bool thousands = number.substr(0, point).find(',') != std::string_view::npos;
    // Infinite values, NaN and magnitudes of 1e15 or more fall back to showing the number as it
    // is.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) return std::nullopt;
    // The shortest text that reads back as the number (to_chars, unlike printf, ignores the locale's
    // decimal comma), rounded half away from zero on its decimal digits as spreadsheets round.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string shortest(buffer, written.ptr);
    const std::size_t dot = shortest.find('.');
    std::string whole = shortest.substr(0, dot);
    std::string decimalsText = dot == std::string::npos ? std::string() : shortest.substr(dot + 1);
    bool up = false;
    if (decimalsText.size() > static_cast<std::size_t>(decimals)) {
        // The first dropped digit decides the rounding: 1234.565 with #,##0.00 keeps 56, sees 5
        // and rounds up, ending as 1,234.57.
        up = decimalsText[static_cast<std::size_t>(decimals)] >= '5';
        decimalsText.resize(static_cast<std::size_t>(decimals));
    }
    decimalsText.resize(static_cast<std::size_t>(decimals), '0');
    std::string digits = whole + decimalsText;
    if (up) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // The whole part is cut again after the carry, because the carry may have lengthened it.
    whole = digits.substr(0, digits.size() - decimalsText.size());
    const std::string fraction = decimals > 0 ? "." + digits.substr(whole.size()) : std::string();
    if (thousands) whole = grouped(whole);
    // The minus goes only on a value that still shows a nonzero digit, so -0.001 with 0.00 shows
    // 0.00, and it comes before any literal text.
    bool negative = value < 0;
    if (negative) {
        bool zero = true;
        for (const char c : digits) zero = zero && (c == '0' || c == '.');
        negative = !zero;
    }
    return (negative ? "-" : "") + before + whole + fraction + after;
}

}  // namespace

std::optional<TypedDate> ParseDateText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::size_t space = text.find(' ');
    const std::string_view datePart = text.substr(0, space);
    std::string_view timePart = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    while (!timePart.empty() && timePart.front() == ' ') timePart.remove_prefix(1);
    // The separator is - when the date has one and / otherwise, so mixed separators such as
    // 2026-12/13 are refused.
    const char separator = datePart.find('-') != std::string_view::npos ? '-' : '/';
    const std::size_t a = datePart.find(separator);
    const std::size_t b = a == std::string_view::npos ? a : datePart.find(separator, a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    const std::string_view y = datePart.substr(0, a);
    const std::string_view m = datePart.substr(a + 1, b - a - 1);
    const std::string_view d = datePart.substr(b + 1);
    // The year must have four digits and the month and day one or two each.
    if (y.size() != 4 || !isDigits(y) || !isDigits(m) || !isDigits(d) || m.size() > 2 || d.size() > 2)
        return std::nullopt;
    const int year = toInt(y);
    const int month = toInt(m);
    const int day = toInt(d);
    // Years run from 1900 to 9999. The day is checked against the month's length, with 29 February
    // only in leap years, so 1900-02-29 is refused.
    if (year < 1900 || month < 1 || month > 12 || day < 1) return std::nullopt;
    static const int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDaysIn[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    long long serial = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch;
    // Dates from 1900-03-01 on already match the spreadsheet count and earlier ones are one less:
    // 1900-01-01 is 2 days after kEpoch and becomes serial 1.
    if (serial < 61) --serial;  // before the fictional 1900-02-29
    TypedDate date{static_cast<double>(serial), false};
    if (!timePart.empty()) {
        const std::size_t c1 = timePart.find(':');
        if (c1 == std::string_view::npos) return std::nullopt;
        const std::size_t c2 = timePart.find(':', c1 + 1);
        const std::string_view h = timePart.substr(0, c1);
        // Without a second colon the minutes run to the end of the text and the seconds default to
        // 0.
        const std::string_view n =
            timePart.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1);
        const std::string_view s = c2 == std::string_view::npos ? std::string_view("0") : timePart.substr(c2 + 1);
        // Minutes need exactly two digits, so 8:5 fails, while hours and seconds take one or two;
        // any trailing text such as PM fails as well.
        if (!isDigits(h) || !isDigits(n) || !isDigits(s) || h.size() > 2 || n.size() != 2 || s.size() > 2) {
            return std::nullopt;
        }
        const int hour = toInt(h);
        const int minute = toInt(n);
        const int second = toInt(s);
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        // 08:30 adds 30600 / 86400 = 0.3541... of a day.
        date.serial += (hour * 3600 + minute * 60 + second) / 86400.0;
        date.hasTime = true;
    }
    return date;
}

bool IsDateFormat(std::string_view code) {
    if (tooLong(code)) return false;
    const std::string section = firstSection(code);
    for (const Token& t : dateTokens(section)) {
        // Only y, d, h and s decide, so a code whose only letters are m is not a date format.
        if (t.letter == 'y' || t.letter == 'd' || t.letter == 'h' || t.letter == 's') return true;
    }
    return false;
}

bool ShowsDay(std::string_view code) {
    if (tooLong(code)) return false;
    const std::string section = firstSection(code);
    for (const Token& t : dateTokens(section)) {
        // A pure time such as h:mm:ss is a date format but shows no day.
        if (t.letter == 'y' || t.letter == 'd') return true;
    }
    return false;
}

std::optional<std::string> FormatNumber(double value, std::string_view code) {
    if (code.empty() || code == "General" || code == "@" || tooLong(code)) return std::nullopt;
    const std::string section = firstSection(code);
    // A date code takes the date path even when it also has 0 or # characters, and formatDate
    // prints those as text.
    if (IsDateFormat(section)) return formatDate(value, section);
    return formatDecimal(value, section);
}

std::optional<std::string> DateEditText(double serial) {
    // Serials below 1, including day 0, and NaN have no edit text.
    if (!(serial >= 1) || serial >= kLastSerial) return std::nullopt;
    const DayAndTime when = split(serial);
    // Picks the shortest form that loses nothing, using the same rounding as formatDate: no time
    // at midnight, hh:mm on a whole minute, and seconds otherwise.
    if (when.seconds == 0) return formatDate(serial, "yyyy-mm-dd");
    if (when.seconds % 60 == 0) return formatDate(serial, "yyyy-mm-dd hh:mm");
    return formatDate(serial, "yyyy-mm-dd hh:mm:ss");
}

}  // namespace ferolin::workbook
