#pragma once

#include <filesystem>
#include <memory>
#include <string>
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

// The same from the cells that hold something, each with its place (rows and columns from 1), so that a
// few cells far out cost no more than a few cells near A1. Throws FileError as above, also for a cell off
// the sheet (nothing is written then).
void WriteXlsxFile(const std::filesystem::path& file, const std::vector<XlsxPlacedCell>& cells,
                   std::string_view sheetName = "Sheet1");

// One worksheet to write: its name and the cells that hold something (any order), each with its number
// format.
struct XlsxSheetCells {
    std::string name;
    std::vector<XlsxPlacedCell> cells;
};

// Writes a workbook of several worksheets, in order, with each cell's number format (the built-in ones
// by their id, the others spelt out in the file's styles). Throws FileError as above, also for a name a
// sheet cannot have (repeated, over 31 characters or with []:*?/\) or no sheet at all.
void WriteXlsxFile(const std::filesystem::path& file, const std::vector<XlsxSheetCells>& sheets);

// A workbook of one worksheet written row by row as the rows are computed, in libxlsxwriter's
// constant-memory mode: each row goes to a temporary file as soon as the next one begins, so memory
// stays flat however many rows there are (texts are stored in their cells, not in a shared table).
// The file is replaced only by commit(); until then, and on any failure, an existing file stays as it
// was. Throws FileError (naming the file and the reason).
// A valid worksheet name from any text: the characters a sheet name cannot hold become "_", and it is
// cut to 31 characters (whole UTF-8 characters); an empty text gives "Sheet".
[[nodiscard]] std::string XlsxSheetName(std::string_view text);

class XlsxStreamWriter {
public:
    explicit XlsxStreamWriter(const std::filesystem::path& file, std::string_view sheetName = "Sheet1");
    ~XlsxStreamWriter();
    XlsxStreamWriter(const XlsxStreamWriter&) = delete;
    XlsxStreamWriter& operator=(const XlsxStreamWriter&) = delete;

    // Appends the next row, from column A, to the current worksheet. Throws FileError beyond the
    // worksheet's 1,048,576 rows.
    void addRow(const std::vector<XlsxCell>& cells);
    // Starts another worksheet after the others; the rows that follow go to it. The name must be unique
    // in the workbook, at most 31 characters and without []:*?/\ (XlsxSheetName makes one). Throws
    // FileError when the sheet cannot be added.
    void addSheet(std::string_view sheetName);
    // Writes the workbook and puts it in place of the file.
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ferolin
