#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "io/xlsx_cell.h"

namespace ferolin {

// What reading a workbook sheet by sheet hands on. `sheet` is called for each worksheet in the
// workbook's order (index from 0, with its name) before its cells, and returns whether its cells are
// wanted; `cell` is then called for each cell that holds something, in the file's order, with its number
// format. Nothing is kept between cells, so a large sheet costs its XML, not a list of its cells.
struct XlsxSheetVisitor {
    std::function<bool(int index, const std::string& name)> sheet;
    std::function<void(int index, XlsxPlacedCell& cell)> cell;
};

// Reads every worksheet of an .xlsx workbook into the visitor; throws FileError as ReadXlsxFile (for
// each sheet's limits), also when a callback cannot take the cell (what it throws is passed on).
void ReadXlsxSheets(const std::filesystem::path& file, const XlsxSheetVisitor& visitor);

// What ReadXlsxFile found in a workbook.
struct XlsxContent {
    std::vector<XlsxPlacedCell> cells;  // the first worksheet's cells, in the file's order
    std::string sheetName;              // the first worksheet's name
    int sheetCount = 0;                 // worksheets in the workbook; only the first one's cells are kept
};

// Reads the first worksheet of an .xlsx workbook (ReadXlsxSheets reads them all) (a zip of XML parts): numbers, texts (shared and
// inline), booleans, error values (as their text) and formulas with the values cached in the file.
// Throws FileError naming the file and the reason when it is not a zip, holds no worksheet, has
// broken XML, claims a part too large to read (over 256 MB unpacked), a worksheet whose cells would take more
// than 1 GB to read (over 2,684,354 cells) or a cell off the sheet, and as a damaged file when a part it
// reads does not unpack to the size and CRC-32 its archive states.
[[nodiscard]] XlsxContent ReadXlsxFile(const std::filesystem::path& file);

}  // namespace ferolin
