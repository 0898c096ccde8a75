#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ferolin {

// A cell's text without the blanks and tabs around it (files read an empty field as one blank).
[[nodiscard]] std::string TrimmedCell(std::string_view text);

// A grid of UTF-8 text cells with a fixed column count and at least one row; row 0 is the header.
// It is the data behind every table of the program (element, profile and section tables).
class TextTable {
public:
    // A table of `rows` rows (at least 1) and `columns` columns (at least 1), every cell empty.
    TextTable(int rows, int columns);

    [[nodiscard]] int rowCount() const noexcept { return rows_; }
    [[nodiscard]] int columnCount() const noexcept { return columns_; }

    // The text of a cell. Throws std::out_of_range for a cell outside the table.
    [[nodiscard]] const std::string& cell(int row, int column) const;
    // Replaces the text of a cell. Throws std::out_of_range for a cell outside the table.
    void setCell(int row, int column, std::string_view text);

    // Changes the row count (at least 1): new rows are empty, rows beyond the new count are dropped.
    void setRowCount(int rows);
    // Appends one empty row.
    void appendRow();

    friend bool operator==(const TextTable&, const TextTable&) = default;

private:
    [[nodiscard]] std::size_t index(int row, int column) const;

    int rows_;
    int columns_;
    std::vector<std::string> cells_;  // row by row
};

// A table whose row 0 holds `header` (which also sets the column count) and rows 1.. the given rows,
// padded with empty rows up to `rowCount`. Missing cells stay empty; cells beyond the header are dropped.
[[nodiscard]] TextTable TableWithRows(const std::vector<std::string>& header,
                                      std::initializer_list<std::initializer_list<std::string_view>> rows,
                                      int rowCount = 0);

}  // namespace ferolin
