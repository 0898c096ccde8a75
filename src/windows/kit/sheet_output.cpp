/*
 * Writes cells through the spreadsheet and turns the first write error into a single message,
 * after which failed_ makes every later write return at once.
 */
#include "windows/kit/sheet_output.h"

#include <QString>

#include "core/errors.h"
#include "core/spreadsheet.h"
#include "ui/dialogs.h"

namespace ferolin {

SheetOutput::SheetOutput(Spreadsheet& sheet, Spreadsheet::WorkbookId workbook, Dialogs& dialogs, QWidget* window,
                         Failure failure)
    : sheet_(sheet), workbook_(workbook), dialogs_(dialogs), window_(window), failure_(failure) {}

bool SheetOutput::put(std::string_view text, int row, int column) {
    if (failed_) return false;
    try {
        sheet_.SpreadsheetPutCell(workbook_, text, row, column);
    } catch (const Error&) {
        failed_ = true;
        const QString message = QStringLiteral("错误--写入Excel数据出错");
        if (failure_ == Failure::ErrorBox) {
            dialogs_.messageBox(window_, QStringLiteral("错误"), message);
        } else {
            dialogs_.message(window_, message);
        }
    }
    return !failed_;
}

bool SheetOutput::putTable(const TextTable& table, int firstRow) {
    // The row loop checks failed_, so a failure ends the table at its row; the rest of that row
    // still calls put(), which returns at once.
    for (int r = 0; r < table.rowCount() && !failed_; ++r) {
        for (int c = 0; c < table.columnCount(); ++c) put(table.cell(r, c), firstRow + r, c + 1);
    }
    return !failed_;
}

}  // namespace ferolin
