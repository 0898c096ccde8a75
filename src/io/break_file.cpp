/*
 * Loads a break table file into a table whose row 0 is the header, reads it as a checked
 * Stationing, and writes rows back through BreakTableOf. A file without a header is recognised
 * when the first two cells of its first line both parse as stations, and its rows are shifted down
 * one under a fresh header.
 */
#include "io/break_file.h"

#include "core/break_table.h"
#include "io/file_error.h"
#include "io/table_file.h"

namespace ferolin {
namespace {

// Only StationError means "not a station"; any other exception from ParseStation passes on to the
// caller.
bool isStation(const std::string& text) {
    try {
        (void)ParseStation(text);
        return true;
    } catch (const StationError&) {
        return false;
    }
}

}  // namespace

TextTable LoadBreakTableFile(const std::filesystem::path& file) {
    TextTable table = EmptyBreakTable();
    LoadTableFile(table, file);
    if (isStation(table.cell(0, 0)) && isStation(table.cell(0, 1))) {
        // No header line: the first line is a break like the others.
        TextTable withHeader = EmptyBreakTable();
        // Example: three loaded rows give a four-row table, with the header in row 0 and loaded
        // row r in row r + 1.
        withHeader.setRowCount(table.rowCount() + 1);
        for (int row = 0; row < table.rowCount(); ++row) {
            for (int column = 0; column < table.columnCount(); ++column) {
                withHeader.setCell(row + 1, column, table.cell(row, column));
            }
        }
        return withHeader;
    }
    return table;
}

Stationing ReadBreakFile(const std::filesystem::path& file, std::optional<ChainageRange> alignment) {
    const TextTable table = LoadBreakTableFile(file);
    try {
        return Stationing(BreakRowsOf(table), alignment);
    } catch (const StationError& e) {
        // The file's quoted name is put before the row message so the user knows which file is
        // wrong.
        throw StationError("断链表文件" + QuotedFileName(file.string()) + "：" + e.what());
    }
}

void SaveBreakFile(const std::vector<ChainBreakRow>& rows, const std::filesystem::path& file) {
    SaveTableFile(BreakTableOf(rows), file);
}

}  // namespace ferolin
