#pragma once

#include <string>
#include <string_view>

#include "core/spreadsheet.h"
#include "core/text_table.h"

class QWidget;

namespace ferolin {

class Dialogs;

// Writes an action's cells into the workbook it added to the spreadsheet application (whichever workbook is
// active meanwhile). The first cell that
// cannot be written shows "错误--写入Excel数据出错" (a plain message, or a message box titled "错误" owned
// by the window) and ends the output: later cells are not tried, so a workbook closed during a run gives
// one message instead of one per remaining cell. The action checks failed() and stops.
class SheetOutput {
public:
    enum class Failure { Message, ErrorBox };

    // Writes into `workbook` of `sheet` (what its SpreadsheetOpen returned). `sheet`, `dialogs` and `window`
    // must outlive the output.
    SheetOutput(Spreadsheet& sheet, Spreadsheet::WorkbookId workbook, Dialogs& dialogs, QWidget* window,
                Failure failure = Failure::Message);

    // Writes `text` into a cell (row and column from 1); after a failure does nothing. Returns whether
    // the output goes on.
    bool put(std::string_view text, int row, int column);
    // Writes cells[0], cells[1], ... into row `row` from `firstColumn` on.
    template <typename Cells>
    bool putRow(const Cells& cells, int row, int firstColumn = 1) {
        int column = firstColumn;
        for (const auto& text : cells) put(text, row, column++);
        return !failed_;
    }

    // Writes every cell of `table`, header row included: table row r into row firstRow + r, column c into
    // column c + 1, row by row.
    bool putTable(const TextTable& table, int firstRow);

    [[nodiscard]] bool failed() const noexcept { return failed_; }

private:
    Spreadsheet& sheet_;
    Spreadsheet::WorkbookId workbook_;
    Dialogs& dialogs_;
    QWidget* window_;
    Failure failure_;
    bool failed_ = false;
};

}  // namespace ferolin
