/*
 * Swaps a section table's cells into an element table and back: SwapInSectionTable keeps a full
 * copy before clearing, growing and copying, and RestoreElementTable clears, resets the row count
 * and copies that copy back.
 */
#include "core/tunnel/table_swap.h"

#include <algorithm>

namespace ferolin {
namespace {

void copyCells(const TextTable& from, TextTable& to) {
    // Only the overlap of both tables is written, so neither table is read or written past its own
    // rows or columns.
    const int rows = std::min(from.rowCount(), to.rowCount());
    const int columns = std::min(from.columnCount(), to.columnCount());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) to.setCell(r, c, from.cell(r, c));
    }
}

}  // namespace

void ClearTableRows(TextTable& table) {
    for (int r = 1; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) table.setCell(r, c, "");
    }
}

TextTable SwapInSectionTable(TextTable& elementTable, const TextTable& sectionTable) {
    TextTable saved = elementTable;
    ClearTableRows(elementTable);
    if (sectionTable.rowCount() > elementTable.rowCount()) elementTable.setRowCount(sectionTable.rowCount());
    copyCells(sectionTable, elementTable);
    return saved;
}

void RestoreElementTable(TextTable& elementTable, const TextTable& saved) {
    ClearTableRows(elementTable);
    elementTable.setRowCount(saved.rowCount());
    copyCells(saved, elementTable);
}

}  // namespace ferolin
