#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "io/xlsx_cell.h"

namespace ferolin {

// Rows of cells, row 1 first; each row from column A.
using XlsxRows = std::vector<std::vector<XlsxCell>>;

// Writes a workbook of one worksheet (libxlsxwriter), replacing the file only once it is complete.
// Throws FileError (naming the file and the reason) when it cannot be written; an existing file is
// then left as it was.
void WriteXlsxFile(const std::filesystem::path& file, const XlsxRows& rows, std::string_view sheetName = "Sheet1");

}  // namespace ferolin
