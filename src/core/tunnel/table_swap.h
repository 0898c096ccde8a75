#pragma once

#include "core/text_table.h"

namespace ferolin {

// Empties every cell from row 1 on, keeping the header row and the row count: the main window's clear.
void ClearTableRows(TextTable& table);

// Puts the section table's cells in place of the element table's for a run of the inverse computation
// on the section outline: returns a copy of the element table (every row, header included), clears the
// element table from row 1, raises (never lowers) its row count to the section table's, and copies every
// section cell, header included. Columns beyond the narrower table are left alone. Never throws beyond
// std::bad_alloc.
[[nodiscard]] TextTable SwapInSectionTable(TextTable& elementTable, const TextTable& sectionTable);

// Puts the saved cells back: clears the element table from row 1, sets its row count to the saved one and
// writes back every saved cell, so that it equals the saved table again. Never throws beyond std::bad_alloc.
void RestoreElementTable(TextTable& elementTable, const TextTable& saved);

}  // namespace ferolin
