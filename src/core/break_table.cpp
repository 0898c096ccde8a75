/*
 * Converts between the break table's text grid and a list of ChainBreakRow values. Row 0 always
 * holds the fixed header. Each later row holds one break: the back station, the ahead station and
 * the note.
 */
#include "core/break_table.h"

namespace ferolin {
const std::vector<std::string>& BreakTableHeaders() {
    static const std::vector<std::string> headers = {"断链前桩号", "断链后桩号", "备注"};
    return headers;
}

TextTable EmptyBreakTable() { return TableWithRows(BreakTableHeaders(), {}); }

std::vector<ChainBreakRow> BreakRowsOf(const TextTable& table) {
    std::vector<ChainBreakRow> rows;
    // With fewer than two columns a table cannot hold both stations, so it yields no rows at all.
    if (table.columnCount() < 2) return rows;
    for (int row = 1; row < table.rowCount(); ++row) {
        rows.push_back({TrimmedCell(table.cell(row, 0)), TrimmedCell(table.cell(row, 1)),
                        table.columnCount() > 2 ? TrimmedCell(table.cell(row, 2)) : std::string()});
    }
    return rows;
}

TextTable BreakTableOf(const std::vector<ChainBreakRow>& rows) {
    TextTable table = EmptyBreakTable();
    // There is one row per break plus the header, so element i of the vector goes to table row i +
    // 1.
    table.setRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        table.setCell(row, 0, rows[i].back);
        table.setCell(row, 1, rows[i].ahead);
        table.setCell(row, 2, rows[i].note);
    }
    return table;
}

}  // namespace ferolin
