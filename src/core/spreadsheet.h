#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ferolin {

// One cell's value as a spreadsheet holds it.
struct CellValue {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;  // UTF-8; set for Kind::Text
};

// The spreadsheet application the batch outputs write into and the drawing assistant reads from.
// Rows and columns count from 1. An output writes into the workbook it added (SpreadsheetOpen), whichever
// workbook the user has made active meanwhile; reading works on the active workbook's sheet at the moment
// of the call.
class Spreadsheet {
public:
    // A workbook SpreadsheetOpen added, as its writes name it. Never 0.
    using WorkbookId = std::uint64_t;

    virtual ~Spreadsheet() = default;
    // Attach to the running application or start one, show it and add an empty workbook, which becomes
    // active. Returns that workbook. Throws ferolin::Error when it can be neither attached nor started.
    virtual WorkbookId SpreadsheetOpen() = 0;
    // Types `text` into a cell of `workbook`: number-like text becomes a number, text beginning with "=" a
    // formula, anything else text. Never starts the application. Throws ferolin::Error on failure (no
    // application running, that workbook closed, a row or column out of range); callers show their own
    // message.
    virtual void SpreadsheetPutCell(WorkbookId workbook, std::string_view text, int row, int column) = 0;
    // Attach to the running application only and show it. Throws ferolin::Error when none runs.
    virtual void SpreadsheetAttach() = 0;
    // The value of a cell of the active workbook (a formula gives its computed value). Throws ferolin::Error
    // when no application runs or no workbook is open.
    virtual CellValue SpreadsheetGetCell(int row, int column) = 0;
    // Row and column of the active workbook's current cell. Throws ferolin::Error as SpreadsheetGetCell.
    virtual std::pair<int, int> SpreadsheetActiveCell() = 0;
};

}  // namespace ferolin
