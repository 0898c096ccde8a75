#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "io/xlsx_cell.h"

namespace ferolin {

// What ReadXlsxFile found in a workbook.
struct XlsxContent {
    std::vector<XlsxPlacedCell> cells;  // the first worksheet's cells, in the file's order
    std::string sheetName;              // the first worksheet's name
    int sheetCount = 0;                 // worksheets in the workbook; only the first is read
};

// Reads the first worksheet of an .xlsx workbook (a zip of XML parts): numbers, texts (shared and
// inline), booleans, error values (as their text) and formulas with the values cached in the file.
// Throws FileError naming the file and the reason when it is not a zip, holds no worksheet, has
// broken XML, claims a part too large to read (over 256 MB unpacked), a worksheet whose cells would take more
// than 1 GB to read (over 2,684,354 cells) or a cell off the sheet.
[[nodiscard]] XlsxContent ReadXlsxFile(const std::filesystem::path& file);

}  // namespace ferolin
