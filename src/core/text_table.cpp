/*
 * Keeps a grid of strings stored row after row, with the row and column counts each held at least
 * 1. Every cell read or write goes through index, which checks the bounds and throws
 * std::out_of_range, so only setRowCount changes the vector's size. TableWithRows builds a table
 * with the header in row 0 and the given rows below it.
 */
#include "core/text_table.h"

#include <algorithm>
#include <stdexcept>

namespace ferolin {

std::string TrimmedCell(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // For "  a b " the first non-blank is at 2 and the last at 4, so the substring is 4 - 2 + 1 =
    // 3 bytes long: "a b".
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

TextTable::TextTable(int rows, int columns)
    : rows_(std::max(rows, 1)),
      columns_(std::max(columns, 1)),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_)) {}

std::size_t TextTable::index(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                ") outside a table of " + std::to_string(rows_) + " x " + std::to_string(columns_));
    }
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
}

const std::string& TextTable::cell(int row, int column) const { return cells_[index(row, column)]; }

void TextTable::setCell(int row, int column, std::string_view text) { cells_[index(row, column)].assign(text); }

void TextTable::setRowCount(int rows) {
    rows_ = std::max(rows, 1);
    // Rows are stored one after another, so resizing keeps the leading rows intact and only adds
    // or cuts whole rows at the end.
    cells_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_));
}

void TextTable::appendRow() { setRowCount(rows_ + 1); }

TextTable TableWithRows(const std::vector<std::string>& header,
                        std::initializer_list<std::initializer_list<std::string_view>> rows, int rowCount) {
    const int columns = static_cast<int>(header.size());
    // The rows always cover the header and every given row, even when rowCount is smaller; an
    // empty header still gives one column, and that column stays empty.
    TextTable table(std::max(rowCount, 1 + static_cast<int>(rows.size())), columns);
    for (int c = 0; c < columns; ++c) table.setCell(0, c, header[static_cast<std::size_t>(c)]);
    int r = 1;
    for (const auto& row : rows) {
        int c = 0;
        for (std::string_view text : row) {
            if (c >= columns) break;
            table.setCell(r, c++, text);
        }
        ++r;
    }
    return table;
}

}  // namespace ferolin
