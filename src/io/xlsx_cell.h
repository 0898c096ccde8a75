#pragma once

#include <string>
#include <string_view>

namespace ferolin {

// One cell of a worksheet as it is stored in an .xlsx file.
struct XlsxCell {
    enum class Kind { Empty, Number, Text, Formula };

    Kind kind = Kind::Empty;
    double number = 0;       // Number; for a Formula, its cached result when cachedText is empty
    std::string text;        // Text; for a Formula, the formula with its leading "="
    std::string cachedText;  // for a Formula with a text result: that result

    [[nodiscard]] static XlsxCell Numeric(double value) { return {Kind::Number, value, {}, {}}; }
    [[nodiscard]] static XlsxCell Plain(std::string_view value) { return {Kind::Text, 0, std::string(value), {}}; }
    // A formula whose computed text is cached in the file, so that programs show it without
    // recalculating.
    [[nodiscard]] static XlsxCell FormulaWithText(std::string_view formula, std::string_view result) {
        return {Kind::Formula, 0, std::string(formula), std::string(result)};
    }
    // A text as a user types it into a spreadsheet: empty stays empty, a number (TextToNumber) becomes
    // a number, text beginning with "=" a formula (with no cached result), anything else text.
    [[nodiscard]] static XlsxCell Typed(std::string_view text);
};

}  // namespace ferolin
