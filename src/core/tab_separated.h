#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ferolin {

// A block of cells as rows of texts (rows may differ in length).
using CellBlock = std::vector<std::vector<std::string>>;

// Reads the tab-separated text that spreadsheet programs put on the clipboard: rows end at "\r\n",
// "\n" or "\r", cells are separated by tabs, a final line end adds no row, and a cell that begins with
// a double quote runs to its closing quote (a doubled quote inside stands for one; tabs and line ends
// inside are kept). An empty text gives no rows. Never throws (beyond std::bad_alloc).
[[nodiscard]] CellBlock ParseTabSeparated(std::string_view text);

// Writes a block as tab-separated text, every row ending in "\n"; a cell holding a tab, a line end or a
// double quote is quoted the way ParseTabSeparated reads it back.
[[nodiscard]] std::string TabSeparatedText(const CellBlock& block);

// The same for any separator (a comma for CSV files).
[[nodiscard]] CellBlock ParseSeparated(std::string_view text, char separator);

// Writes a block with the given separator, every row ending in `lineEnd`; a cell holding the separator,
// a line end or a double quote is quoted the way ParseSeparated reads it back.
[[nodiscard]] std::string SeparatedText(const CellBlock& block, char separator, std::string_view lineEnd);

}  // namespace ferolin
