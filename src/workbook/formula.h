#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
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
    // The cells of another sheet of the same workbook, by its name (letters A-Z in any case); null when
    // there is no such sheet.
    [[nodiscard]] virtual const CellSource* sheetNamed(std::string_view name) const {
        (void)name;
        return nullptr;
    }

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
// ranges (A1:B5, whole columns A:B) as function arguments, both also on another sheet of the workbook
// (Sheet2!A1, '名称 带空格'!A1:B9, 数据!C:C), the operators + - * / ^ & % and comparisons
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
    // An unknown function parses, and evaluates to #NAME?; a reference to a sheet the workbook does not
    // have evaluates to #REF!.
    [[nodiscard]] static Formula Parse(std::string_view text);

    Formula(Formula&&) noexcept;
    Formula& operator=(Formula&&) noexcept;
    ~Formula();

    // The formula's value from the cells it reads. Never throws (beyond std::bad_alloc): every failure
    // is an error value (#VALUE!, #DIV/0!, #NUM!, #NAME?, #REF!, #N/A). An empty result reads as 0.
    [[nodiscard]] SheetValue evaluate(const CellSource& cells) const;

    // A cell or range the formula reads (a single cell as a range of one cell), with the sheet it
    // names: empty for the formula's own sheet. `sheetStart` and `sheetLength` give where the sheet's
    // name, with its quotes and "!", stands in the formula's text.
    struct Reference {
        std::string sheet;
        CellRange range;
        std::size_t sheetStart = 0;
        std::size_t sheetLength = 0;
        friend bool operator==(const Reference&, const Reference&) = default;
    };
    [[nodiscard]] const std::vector<Reference>& references() const noexcept { return references_; }
    // True when one of the references names a sheet.
    [[nodiscard]] bool namesSheets() const noexcept;

    // False when the formula names a function or a name this workbook does not know: its value then
    // is an error, where the program that wrote the file may have computed one.
    [[nodiscard]] bool isFullySupported() const noexcept { return supported_; }

    struct Node;

private:
    Formula();
    std::unique_ptr<Node> root_;
    std::vector<Reference> references_;
    bool supported_ = true;
};

// What two sheet names have in common when they name the same sheet: spreadsheet programs compare
// sheet names without regard to the case of the letters A-Z.
[[nodiscard]] std::string SheetNameKey(std::string_view name);

// How a formula names a sheet before its cells: "Sheet2!", or quoted where the name is not a plain
// word ("'名称 带空格'!", "'it''s'!").
[[nodiscard]] std::string SheetReferencePrefix(std::string_view name);

}  // namespace ferolin::workbook
