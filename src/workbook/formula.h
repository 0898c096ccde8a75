#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "workbook/cell_address.h"
#include "workbook/sheet_value.h"

namespace ferolin::workbook {

// A formula that cannot be read (a missing bracket, an operator without operand, a wrong number of
// arguments). what() says what is wrong, in Chinese.
class FormulaSyntaxError : public Error {
public:
    using Error::Error;
};

// Where a formula reads the cells it refers to.
class CellSource {
public:
    virtual ~CellSource() = default;
    // The value of a cell (Empty for a cell that holds nothing).
    [[nodiscard]] virtual SheetValue valueAt(CellAddress address) const = 0;
    // Calls `visit` once for every cell of the range that holds something, in any order.
    virtual void forEachIn(const CellRange& range, const std::function<void(const SheetValue&)>& visit) const = 0;

    // The numbers of a range within one column added up, with its first error value row by row, when
    // the source keeps totals that give them without visiting every cell; nothing otherwise.
    struct ColumnTotal {
        double sum = 0;
        SheetValue firstError;
    };
    [[nodiscard]] virtual std::optional<ColumnTotal> columnTotal(const CellRange& range) const {
        (void)range;
        return std::nullopt;
    }
};

// A parsed spreadsheet formula: numbers, "texts", TRUE/FALSE, error codes, A1 references ($ allowed),
// ranges (A1:B5, whole columns A:B) as function arguments, the operators + - * / ^ & % and comparisons
// (= <> < <= > >=), unary minus and plus, parentheses, and the functions
//   logical:     IF (only the branch taken is evaluated), IFERROR, AND, OR, NOT
//   statistical: SUM, MIN, MAX, AVERAGE, COUNT, COUNTA (ranges visit only the cells holding something)
//   numbers:     INT, ABS, ROUND, ROUNDUP, ROUNDDOWN, TRUNC, MOD, POWER, SQRT, PI
//   angles:      SIN, COS, TAN, ASIN, ACOS, ATAN, ATAN2 (x first, as in spreadsheets), DEGREES, RADIANS
//   texts:       TEXT, LEFT, RIGHT, MID, LEN (counting characters, not bytes), CONCATENATE, VALUE
//   lookups:     VLOOKUP, INDEX, MATCH
// with the meaning spreadsheet programs give them.
class Formula {
public:
    // Parses the formula's text without its leading "=". Throws FormulaSyntaxError.
    // An unknown function or a reference to another sheet parses, and evaluates to #NAME? / #REF!.
    [[nodiscard]] static Formula Parse(std::string_view text);

    Formula(Formula&&) noexcept;
    Formula& operator=(Formula&&) noexcept;
    ~Formula();

    // The formula's value from the cells it reads. Never throws (beyond std::bad_alloc): every failure
    // is an error value (#VALUE!, #DIV/0!, #NUM!, #NAME?, #REF!, #N/A). An empty result reads as 0.
    [[nodiscard]] SheetValue evaluate(const CellSource& cells) const;

    // Every cell and range the formula reads (a single cell as a range of one cell).
    [[nodiscard]] const std::vector<CellRange>& references() const noexcept { return references_; }

    // False when the formula names a function or a sheet this workbook does not know: its value then
    // is an error, where the program that wrote the file may have computed one.
    [[nodiscard]] bool isFullySupported() const noexcept { return supported_; }

    struct Node;

private:
    Formula();
    std::unique_ptr<Node> root_;
    std::vector<CellRange> references_;
    bool supported_ = true;
};

}  // namespace ferolin::workbook
