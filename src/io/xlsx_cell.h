#pragma once

#include <string>
#include <string_view>

namespace ferolin {

// One cell of a worksheet as it is stored in an .xlsx file.
struct XlsxCell {
    enum class Kind { Empty, Number, Text, Boolean, Formula };

    Kind kind = Kind::Empty;
    double number = 0;       // Number; Boolean as 0 or 1; for a Formula, its cached result when cachedText is empty
    std::string text;        // Text; for a Formula, the formula with its leading "="
    std::string cachedText;  // for a Formula with a text result: that result

    friend bool operator==(const XlsxCell&, const XlsxCell&) = default;

    [[nodiscard]] static XlsxCell Numeric(double value) { return {Kind::Number, value, {}, {}}; }
    [[nodiscard]] static XlsxCell Plain(std::string_view value) { return {Kind::Text, 0, std::string(value), {}}; }
    [[nodiscard]] static XlsxCell Truth(bool value) { return {Kind::Boolean, value ? 1.0 : 0.0, {}, {}}; }
    // A formula whose computed text is cached in the file, so that programs show it without
    // recalculating.
    [[nodiscard]] static XlsxCell FormulaWithText(std::string_view formula, std::string_view result) {
        return {Kind::Formula, 0, std::string(formula), std::string(result)};
    }
    // A formula whose computed number is cached in the file.
    [[nodiscard]] static XlsxCell FormulaWithNumber(std::string_view formula, double result) {
        return {Kind::Formula, result, std::string(formula), {}};
    }
    // A text as a user types it into a spreadsheet: empty stays empty, a number (TextToNumber) becomes
    // a number, text beginning with "=" a formula (with no cached result), anything else text.
    [[nodiscard]] static XlsxCell Typed(std::string_view text);
};

// One cell with its place on a worksheet; row and column count from 1.
struct XlsxPlacedCell {
    int row = 1;
    int column = 1;
    XlsxCell cell;
    // The cell's number format code ("yyyy-mm-dd", "0.000", "mm-dd-yy" for Excel's built-in date); empty
    // for General.
    std::string format = {};
};

// The code of one of Excel's built-in number formats (numFmtId below 164), empty for General or an id
// that has none.
[[nodiscard]] std::string_view XlsxBuiltinFormat(int id);
// The built-in id of a format code, or -1 when the code is not one of them (General is 0).
[[nodiscard]] int XlsxBuiltinFormatId(std::string_view code);

}  // namespace ferolin
