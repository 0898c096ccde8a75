#include "cli/point_stream.h"

#include "cli/csv_output.h"

namespace ferolin::cli {

std::string pointPlace(const ParsedLine& p) {
    if (p.line == 0) return "点（" + NumberToText(p.numbers[0]) + ", " + NumberToText(p.numbers[1]) + "）";
    return "标准输入第" + std::to_string(p.line) + "行" + (p.name.empty() ? "" : "（" + p.name + "）");
}

// Starts a row: the point's name when the output has a name column.
void startRow(std::string& row, const ParsedLine& p, bool named) {
    if (!named) return;
    AppendCsvText(row, p.name);
    row.push_back(',');
}

}  // namespace ferolin::cli
