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
    return ReadIntersectionTable(LoadIntersectionTableFile(file));
}

}  // namespace ferolin
