#pragma once

#include <string>
#include <string_view>

namespace ferolin {

// Reads a number typed into a field or a cell: blanks (space only), an optional sign, digits with an
// optional "." and digits (at least a digit or the point), an optional exponent "E"/"e" with optional
// sign and digits, blanks. The point is always ".", whatever the locale.
// Throws ConversionError for anything else, and for a value too large for a double.
[[nodiscard]] double TextToNumber(std::string_view text);

// The one text form of every number shown or written: 15 significant digits (halves away from zero),
// trailing zeros dropped, fixed notation for decimal exponents -3..15 of 0.d1d2.. x 10^E, otherwise
// scientific ("1E-5", "1.2E15"). 0 gives "0". Non-finite values give "INF", "-INF" or "NAN".
[[nodiscard]] std::string NumberToText(double x);

// Rounds x to `decimals` digits after the point, halves away from zero, deciding on the 15-digit
// decimal that NumberToText writes (so 2.00049999999999972 rounds to 2.001 at three decimals).
// Returns the double nearest to the rounded decimal. Non-finite values are returned unchanged.
[[nodiscard]] double RoundTo(int decimals, double x);

// RoundTo with three decimals: every displayed coordinate and elevation.
[[nodiscard]] double Round3(double x);

// An angle split into degrees, minutes and seconds (seconds with one decimal).
struct Dms {
    double degrees = 0;
    double minutes = 0;
    double seconds = 0;
};

// Splits decimal degrees: degrees and minutes truncated toward zero, seconds rounded to one decimal
// (halves to even); 60 seconds carry into the minutes, then 60 minutes into the degrees.
// A negative angle gives three negative parts and no carry.
[[nodiscard]] Dms DegreesToDms(double degrees);

// The single-point text of an angle in decimal degrees: "59度1分46.6秒".
[[nodiscard]] std::string DmsText(double degrees);

// The spreadsheet text of an angle in decimal degrees: "59°1′46.6″" (U+00B0, U+2032, U+2033).
[[nodiscard]] std::string DmsSheetText(double degrees);

}  // namespace ferolin
