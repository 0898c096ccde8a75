#include "core/text_table.h"

#include <algorithm>
#include <stdexcept>

namespace ferolin {

TextTable::TextTable(int rows, int columns)
    : rows_(std::max(rows, 1)), columns_(std::max(columns, 1)),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_)) {}

std::size_t TextTable::index(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                ") outside a table of " + std::to_string(rows_) + " x " +
                                std::to_string(columns_));
    }
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
}

const std::string& TextTable::cell(int row, int column) const { return cells_[index(row, column)]; }

void TextTable::setCell(int row, int column, std::string_view text) {
    cells_[index(row, column)].assign(text);
}

void TextTable::setRowCount(int rows) {
    rows_ = std::max(rows, 1);
    cells_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_));
}

void TextTable::appendRow() { setRowCount(rows_ + 1); }

}  // namespace ferolin
