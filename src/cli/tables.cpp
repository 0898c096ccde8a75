#include "cli/tables.h"

#include <initializer_list>

#include "cli/input_error.h"
#include "core/alignment/example_alignment.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "io/file_error.h"
#include "io/table_file.h"

namespace ferolin::cli {
namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

SourceTable load(const std::optional<std::string>& file, TextTable example) {
    if (!file) return {std::move(example), "示例"};
    LoadTableFile(example, *file);  // the example's column count; every row comes from the file
    return {std::move(example), QuotedFileName(*file)};
}

std::string place(const SourceTable& t) { return t.source == "示例" ? std::string("示例表") : "文件" + t.source; }

// Parses the numeric cells of rows 1..count so that a bad one is reported by its place in the file
// (the header is line 1, so row r is line r + 1), not only by its text.
void checkNumbers(const SourceTable& t, int count, std::initializer_list<int> columns,
                  const std::vector<std::string>& headers) {
    for (int row = 1; row <= count; ++row) {
        for (const int column : columns) {
            const std::string& cell = t.table.cell(row, column);
            try {
                (void)TextToNumber(cell);
            } catch (const ConversionError& e) {
                throw InputError(place(t) + "第" +
                                 std::to_string(row + 1) + "行第" + std::to_string(column + 1) + "列（" +
                                 trimmed(headers[static_cast<std::size_t>(column)]) + "）：" + e.what());
            }
        }
    }
}

}  // namespace

SourceTable LoadElementTable(const std::optional<std::string>& file, const TextTable& example, const char* what) {
    SourceTable t = load(file, example);
    const int count = CountElements(t.table);
    if (count == 0) {
        throw InputError(std::string(what) + t.source + "中没有线元（第2行的终点桩号为空）");
    }
    checkNumbers(t, count, {1, 2, 3, 4, 5, 7, 8}, ElementHeaders());
    try {
        (void)ReadElements(t.table);
    } catch (const ElementLimitError& e) {
        throw InputError(place(t) + "第" + std::to_string(e.row() + 1) + "行：" + e.reason());
    }
    return t;
}

SourceTable LoadAlignment(const std::optional<std::string>& file) {
    return LoadElementTable(file, ExampleElementTable(), "线路要素表");
}

SourceTable LoadProfile(const std::optional<std::string>& file) {
    SourceTable t = load(file, ExampleProfileTable());
    const int count = CountPvis(t.table);
    if (count == 0) throw InputError("竖曲线要素表" + t.source + "中没有变坡点（第2行的变坡点里程为空）");
    checkNumbers(t, count, {1, 2, 3, 4, 5}, ProfileHeaders());
    return t;
}

}  // namespace ferolin::cli
