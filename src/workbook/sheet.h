#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "workbook/cell_address.h"
#include "workbook/formula.h"
#include "workbook/range_readers.h"
#include "workbook/sheet_value.h"

namespace ferolin::workbook {

class SheetBook;

// The cells of one worksheet: numbers, texts, booleans, errors and formulas. Only the cells that hold
// something are stored (rows in order, each with its used cells in column order), so a cell costs the
// same wherever it lies: a number about 24 bytes, a text that plus its text. A formula is evaluated when it is
// entered and again whenever a cell it reads changes, and only then: an edit recomputes the formulas that
// depend on it, each once, in dependency order, however they reach it (a cell, a range, a chain). A cycle
// of formulas gives #REF! in every cell of it instead of looping.
// A sheet of a SheetBook also reads the other sheets of the book (Sheet2!A1): an edit then recomputes the
// formulas of every sheet that read the changed cells, the same way.
class Sheet : private CellSource {
public:
    Sheet();
    ~Sheet() override;
    Sheet(Sheet&&) noexcept;
    Sheet& operator=(Sheet&&) noexcept;

    // Types a text into a cell as a user does: empty clears it, "=..." enters a formula, a number
    // (TextToNumber) becomes a number, "'..." is the text after the apostrophe, anything else text.
    // Returns the other cells whose value changed (the formulas that read this cell).
    // Throws FormulaSyntaxError for a formula that cannot be read and Error for a cell off the sheet;
    // the sheet is then unchanged.
    std::vector<CellAddress> type(CellAddress address, std::string_view text);

    // Puts a value (Empty clears the cell). Returns the formulas recomputed. Throws Error off the sheet.
    std::vector<CellAddress> setValue(CellAddress address, SheetValue value);

    // Puts a formula read from a file (text without "=") with the value the file stored for it. A
    // formula this workbook cannot evaluate (it does not parse, or names an unknown function) keeps
    // that stored value until a cell it reads changes (it is computed then, giving its
    // error); the others are computed. Throws Error off the sheet.
    std::vector<CellAddress> setStoredFormula(CellAddress address, std::string_view formula, SheetValue stored);

    // Types many cells as one edit (a paste): each as type() would, except that a formula that cannot be
    // read is kept as its text. The formulas reading them are computed once, after all are in. Returns
    // the cells typed and the formulas recomputed. Throws Error for a cell off the sheet, before any is
    // typed.
    std::vector<CellAddress> typeAll(const std::vector<std::pair<CellAddress, std::string>>& cells);

    // Empties every cell of a range as one edit: the formulas reading them are computed once, after all
    // are gone. Costs what the range holds, not its size. Returns the cells emptied and the formulas
    // recomputed.
    std::vector<CellAddress> clear(const CellRange& range);

    // Off: the set operations store without recomputing anything (to load a file quickly); switching it
    // back on computes every formula once.
    void setRecalculation(bool on);

    // The value of a cell (Empty for a cell that holds nothing or lies off the sheet).
    [[nodiscard]] SheetValue value(CellAddress address) const;
    // True when the cell holds a value or a formula.
    [[nodiscard]] bool holds(CellAddress address) const { return find(address) != nullptr; }
    // The formula of a cell with its leading "=", if it holds one.
    [[nodiscard]] std::optional<std::string> formula(CellAddress address) const;
    // What the cell holds as it would be typed again: the formula, the number, the text (with an
    // apostrophe where the text would otherwise read as a number or a formula), TRUE / FALSE.
    [[nodiscard]] std::string input(CellAddress address) const;

    // The used extent: the last row and the last column that hold a cell (0 for an empty sheet).
    [[nodiscard]] int rowCount() const noexcept { return rows_.empty() ? 0 : rows_.back().row; }
    [[nodiscard]] int columnCount() const;
    // The number of cells that hold something.
    [[nodiscard]] std::size_t cellCount() const noexcept { return cellCount_; }
    // The cells of a range that hold something, row by row; costs what the range holds, not its size.
    [[nodiscard]] std::vector<CellAddress> cellsIn(const CellRange& range) const;
    // The columns that hold a cell, in order, at most `limit` of them (the first ones).
    [[nodiscard]] std::vector<int> usedColumns(std::size_t limit) const;

    // Calls `visit` for every cell that holds something, row by row, left to right. `formula` is null
    // for a cell without a formula, else the formula's text with "=".
    void forEachCell(
        const std::function<void(CellAddress, const SheetValue&, const std::string* formula)>& visit) const;

private:
    friend class SheetBook;
    struct FormulaCell;
    // What a cell holds besides a number: the text of a text or error value, and the formula.
    struct Extra {
        std::string text;
        std::unique_ptr<FormulaCell> formula;
    };
    struct Cell {
        double number = 0;
        std::unique_ptr<Extra> extra;
        std::uint16_t column = 0;
        SheetValue::Kind kind = SheetValue::Kind::Empty;
        [[nodiscard]] SheetValue value() const;
        void setValue(SheetValue v);
        [[nodiscard]] FormulaCell* formula() const { return extra ? extra->formula.get() : nullptr; }
    };
    struct Row {
        int row = 0;
        std::vector<Cell> cells;  // in column order
    };

    SheetValue valueAt(CellAddress address) const override { return value(address); }
    const CellSource* sheetNamed(std::string_view name) const override;
    void forEachIn(const CellRange& range, const std::function<void(const SheetValue&)>& visit) const override;
    // Long ranges of one column (running totals) are added up from totals kept for blocks of rows.
    std::optional<ColumnTotal> columnTotal(const CellRange& range) const override;

    [[nodiscard]] const Cell* find(CellAddress address) const;
    Cell* findMutable(CellAddress address);
    Cell& cellFor(CellAddress address);
    std::vector<CellAddress> put(CellAddress address, SheetValue value, std::unique_ptr<FormulaCell> formula,
                                 bool inputsChanged = true);
    void remove(CellAddress address);
    void link(CellAddress address, FormulaCell& formula);
    void unlink(CellAddress address, const FormulaCell& formula);
    // For the book: links again the formulas naming sheets (they were linked before the sheet joined the
    // book) and adds the book keys of the formulas to compute; unlinks them (the sheet leaves the book);
    // links again the formula at `key` when it names one of `names` (by SheetNameKey), with the name
    // `renamedFrom` (a key) written as `renamedTo` in its text when given; true when it did.
    void joinBook(std::vector<std::uint64_t>& toCompute);
    void leaveBook();
    bool relinkNaming(std::uint64_t key, const std::vector<std::string>& names, const std::string& renamedFrom,
                      std::string_view renamedTo);
    // This sheet or another of its book, by the number the book gave it; null for a sheet gone.
    [[nodiscard]] Sheet* sheetWithId(std::uint32_t id) const;
    // Builds the range index again from the formulas once most of its entries belong to formulas
    // that have since changed.
    void compactRangeReaders();
    [[nodiscard]] bool isCurrent(const RangeReaders::Entry& entry) const;
    // A cell's value changed: the block total holding it no longer holds.
    void valueChanged(CellAddress address);
    // `inputsChanged` false: only the formulas are computed (after an open), nothing a user changed.
    // Returns the cells of this sheet recomputed.
    std::vector<CellAddress> recalculate(const std::vector<CellAddress>& changed, bool inputsChanged = true);
    // The same across the sheets of the book, the cells named by book keys (the sheet's number with the
    // cell); returns the book keys of the cells recomputed.
    std::vector<std::uint64_t> recalculateKeys(const std::vector<std::uint64_t>& changed, bool inputsChanged);

    std::vector<Row> rows_;  // the rows that hold a cell, in order
    std::size_t cellCount_ = 0;
    mutable int columnCount_ = 0;
    mutable bool columnCountStale_ = false;
    bool recalculation_ = true;
    // The book the sheet belongs to and its number there (0 for a sheet on its own).
    SheetBook* book_ = nullptr;
    std::uint32_t id_ = 0;
    // Which formulas read a cell: single cells by key, larger ranges in the range index. A formula on
    // another sheet of the book is recorded with its sheet's number in its key.
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> readers_;
    RangeReaders rangeReaders_;
    std::uint64_t nextLink_ = 1;
    std::size_t staleRangeEntries_ = 0;
    // Totals of blocks of rows within a column, made when a long range of one column is added up and
    // dropped when a cell of the block changes.
    struct BlockTotal {
        double sum = 0;
        bool known = false;
        bool hasError = false;
    };
    mutable std::unordered_map<int, std::vector<BlockTotal>> blockTotals_;  // by column, then block
};

}  // namespace ferolin::workbook
