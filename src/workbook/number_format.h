#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferolin::workbook {

// Dates are serial numbers of days as spreadsheets count them (the 1900 date system): 1 is
// 1900-01-01, 60 the 1900-02-29 that never was (kept for compatibility), 61 is 1900-03-01, 45366 is
// 2024-03-15; the fraction is the time of day.

// The serial number of a date (and time) typed as 2026-12-13 or 2026/12/13, optionally followed by a
// time 08:30 or 08:30:15; none for any other text or a date that does not exist (years 1900-9999).
struct TypedDate {
    double serial = 0;
    bool hasTime = false;
};
[[nodiscard]] std::optional<TypedDate> ParseDateText(std::string_view text);

// The longest format code, in characters, that is a format (spreadsheets refuse longer ones): a longer
// code shows no date, no decimals, nothing but the number as it is, and costs no more than its length.
inline constexpr std::size_t kMostFormatCode = 255;

// True when a number format shows a date or a time (it has y, d, h or s outside quotes).
[[nodiscard]] bool IsDateFormat(std::string_view code);
// True when it shows the day (y or d), not only a time of day.
[[nodiscard]] bool ShowsDay(std::string_view code);

// A number as a format shows it: dates and times (y m d h s, AM/PM), fixed decimals ("0.000"), thousands
// separators ("#,##0.00"), percentages ("0.00%") and literal text around them. Excel's built-in m/d/yy
// dates show as yyyy-mm-dd. None when the format cannot show the number (a date out of range, General,
// "@", a code over kMostFormatCode characters): the number is then shown as it is.
[[nodiscard]] std::optional<std::string> FormatNumber(double value, std::string_view code);

// The text a date cell is edited as: yyyy-mm-dd, with hh:mm (or hh:mm:ss) when it has a time of day.
[[nodiscard]] std::optional<std::string> DateEditText(double serial);

}  // namespace ferolin::workbook
