#pragma once

#include <string>
#include <vector>

#include "core/stationing.h"
#include "core/text_table.h"

namespace ferolin {

// The break table as a grid of texts (the window's third table, the break file): row 0 the header
// "断链前桩号", "断链后桩号", "备注", then one break a row.

// The header row of the break table.
[[nodiscard]] const std::vector<std::string>& BreakTableHeaders();

// An empty break table: the header only.
[[nodiscard]] TextTable EmptyBreakTable();

// The rows 1.. of a table of at least two columns (a third column is the note), blanks around the
// stations dropped. Never throws; Stationing checks the stations.
[[nodiscard]] std::vector<ChainBreakRow> BreakRowsOf(const TextTable& table);

// The table of the rows, header first.
[[nodiscard]] TextTable BreakTableOf(const std::vector<ChainBreakRow>& rows);

}  // namespace ferolin
