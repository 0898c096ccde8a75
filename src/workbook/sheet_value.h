#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ferolin::workbook {

// What a cell of a sheet holds after evaluation, and what a formula computes with.
struct SheetValue {
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };

    Kind kind = Kind::Empty;
    double number = 0;  // Number; Boolean as 0 or 1
    std::string text;   // Text (UTF-8); Error: its code ("#VALUE!")

    [[nodiscard]] static SheetValue Number(double value) { return {Kind::Number, value, {}}; }
    [[nodiscard]] static SheetValue Text(std::string_view value) { return {Kind::Text, 0, std::string(value)}; }
    [[nodiscard]] static SheetValue Boolean(bool value) { return {Kind::Boolean, value ? 1.0 : 0.0, {}}; }
    [[nodiscard]] static SheetValue Error(std::string_view code) { return {Kind::Error, 0, std::string(code)}; }

    [[nodiscard]] bool isEmpty() const noexcept { return kind == Kind::Empty; }
    [[nodiscard]] bool isError() const noexcept { return kind == Kind::Error; }

    friend bool operator==(const SheetValue&, const SheetValue&) = default;
};

// The error codes a formula gives, as spreadsheet programs write them.
inline constexpr std::string_view kValueError = "#VALUE!";    // an operand of the wrong kind
inline constexpr std::string_view kRefError = "#REF!";        // a cell that cannot be reached, or a cycle
inline constexpr std::string_view kDivZeroError = "#DIV/0!";  // division by zero
inline constexpr std::string_view kNameError = "#NAME?";      // an unknown function or name
inline constexpr std::string_view kNumError = "#NUM!";        // a result that is not a finite number
inline constexpr std::string_view kNaError = "#N/A";          // a lookup that finds nothing

// The text a cell shows for a value: numbers in the program's number form (NumberToText), "TRUE" /
// "FALSE", the error code, or the text itself.
[[nodiscard]] std::string DisplayText(const SheetValue& value);

}  // namespace ferolin::workbook
