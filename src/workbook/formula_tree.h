#pragma once

// What the formula parser and the function library share: the parsed tree, the table of functions and the
// evaluation of a tree. Only the two halves of Formula include it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/formula.h"

namespace ferolin::workbook {

struct Formula::Node {
    enum class Type { Constant, Reference, Range, Unary, Binary, Percent, Function };
    Type type = Type::Constant;
    SheetValue constant;  // Constant
    CellRange range;      // Reference, Range
    std::string sheet;    // Reference, Range: the sheet named, empty for the formula's own
    std::string op;       // Unary, Binary: the operator; Function: the name in capitals
    std::vector<std::unique_ptr<Node>> children;
};

namespace formula_detail {

// A function the formulas know, with the numbers of arguments it takes.
struct FunctionInfo {
    std::string_view name;
    std::size_t minArguments;
    std::size_t maxArguments;
};

// The function of that name (in capitals), or null for a name no formula knows.
[[nodiscard]] const FunctionInfo* findFunction(std::string_view name);

// The capitals of a text (ASCII letters only).
[[nodiscard]] std::string upper(std::string_view s);

// The value of a parsed tree, reading its references from `cells`. Never throws (beyond std::bad_alloc).
[[nodiscard]] SheetValue evaluateTree(const Formula::Node& root, const CellSource& cells);

}  // namespace formula_detail
}  // namespace ferolin::workbook
