#include "io/intersection_file.h"

#include "io/table_file.h"

namespace ferolin {

TextTable EmptyIntersectionTable() { return TableWithRows(IntersectionHeaders(), {}); }

TextTable LoadIntersectionTableFile(const std::filesystem::path& file) {
    TextTable table = EmptyIntersectionTable();
    LoadTableFile(table, file);
    return table;
}

IntersectionTable ReadIntersectionFile(const std::filesystem::path& file) {
    const TextTable table = LoadIntersectionTableFile(file);
    // The table ends at its first row without name and X; in a file, points on lines after such an empty
    // line would be dropped without a word (and the point before it taken for the end point).
    const auto blank = [](const std::string& cell) { return cell.empty() || cell == " "; };
    for (int row = 1; row < table.rowCount(); ++row) {
        if (!blank(table.cell(row, 0)) || !blank(table.cell(row, 1))) continue;
        for (int later = row + 1; later < table.rowCount(); ++later) {
            for (int column = 0; column < table.columnCount(); ++column) {
                if (blank(table.cell(later, column))) continue;
                throw IntersectionError("", "第" + std::to_string(row + 1) + "行是空行，其后第" +
                                                std::to_string(later + 1) + "行还有数据：交点表中间不能有空行");
            }
        }
        break;
    }
    return ReadIntersectionTable(table);
}

}  // namespace ferolin
