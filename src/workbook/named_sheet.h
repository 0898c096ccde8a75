#pragma once

#include <string>

#include "workbook/cell_formats.h"
#include "workbook/sheet.h"

namespace ferolin::workbook {

// One sheet of a workbook: its name on the sheet tab, its cells and their number formats.
struct NamedSheet {
    std::string name;
    Sheet sheet;
    CellFormats formats;
    CellAddress current{1, 1};  // the current cell when another sheet was shown; the grid returns there
};

}  // namespace ferolin::workbook
