#pragma once

#include <string>
#include <string_view>

namespace ferolin {

// The text a number is shown with on a grid or a drawing, where the float noise of a computation must not
// reach the reader: the shortest decimal within 1e-9 of it relatively (39999.9999999998 gives "40000",
// 0.1 + 0.2 gives "0.3"), written as NumberToText writes it, never with fewer digits than its whole part
// has (1234567890123 stays). Zero and non-finite values as NumberToText.
// The value itself keeps its full precision; only its text is shorter.
[[nodiscard]] std::string ShownNumberText(double x);

// A cell's text as a grid shows it: a number with a fraction written with more significant digits than
// ShownNumberText needs ("26000.0000000002", "0.404025880000001"), or with an exponent where NumberToText
// writes none ("3e+06"), is shown as ShownNumberText; every other text as it is, also numbers whose digits
// are all meant ("2.500", "0012", "404466.117", "1234567890123").
[[nodiscard]] std::string ShownCellText(std::string_view text);

}  // namespace ferolin
