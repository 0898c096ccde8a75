/*
 * Loads a cross-section file into a table sized for the most segments, its header in row 0, and
 * reads it as a checked CrossSection. When the first line already reads as data, all loaded rows
 * are copied one row down beneath a fresh header.
 */
#include "io/cross_section_file.h"

#include <string>

#include "io/file_error.h"
#include "io/table_file.h"

namespace ferolin {
namespace {

// The cheap side check comes first; only a 左 or 右 row is then tried as a station, and only
// StationError counts as "not a row".
bool isRow(const TextTable& table) {
    const std::string side = TrimmedCell(table.cell(0, 1));
    if (side != "左" && side != "右") return false;
    try {
        (void)ParseStation(TrimmedCell(table.cell(0, 0)));
        return true;
    } catch (const StationError&) {
        return false;
    }
}

}  // namespace

TextTable LoadCrossSectionTableFile(const std::filesystem::path& file) {
    const std::vector<std::string> headers = CrossSectionHeaders(kMostCrossSegments);
    // The table is two columns wider than the header, so cells beyond the last header are kept for
    // CrossSection to judge.
    const int columns = static_cast<int>(headers.size()) + 2;
    TextTable table(1, columns);
    for (int c = 0; c < static_cast<int>(headers.size()); ++c)
        table.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    LoadTableFile(table, file);
    if (!isRow(table)) return table;
    // No header line: the first line is a row like the others.
    TextTable withHeader(table.rowCount() + 1, columns);
    for (int c = 0; c < static_cast<int>(headers.size()); ++c) {
        withHeader.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    }
    for (int row = 0; row < table.rowCount(); ++row) {
        // Every column is copied, the extra ones too, so a row that is too wide stays so after the
        // shift.
        for (int column = 0; column < columns; ++column) withHeader.setCell(row + 1, column, table.cell(row, column));
    }
    return withHeader;
}

CrossSection ReadCrossSectionFile(const std::filesystem::path& file, const Stationing& stations) {
    const TextTable table = LoadCrossSectionTableFile(file);
    try {
        return CrossSection(table, stations);
    } catch (const CrossSectionError& e) {
        // The file's quoted name goes before the message from CrossSection, which names the row.
        throw CrossSectionError("横断面文件" + QuotedFileName(file.string()) + "：" + e.what());
    }
}

}  // namespace ferolin
