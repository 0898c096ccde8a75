/*
 * Turns a table or a field into the first message that explains why it cannot be used, or into
 * nothing. Each table check counts the rows first, then checks their number cells, and only then
 * lets the table's own reader or limit check judge the values. Messages about text that is not a
 * number therefore come before messages about limits. Indices here are 0-based with the header at
 * row 0, and each message adds one to them so they match the screen.
 */
#include "core/table_problems.h"

#include "core/alignment/element_table.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/profile.h"

namespace ferolin {
namespace {

// Only spaces are removed; a header made only of spaces becomes empty.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<std::string> NumberCellProblem(const TextTable& table, int count, std::initializer_list<int> columns,
                                             const std::vector<std::string>& headers) {
    // Row 0 is the header. The bound on rowCount keeps a count larger than the table from reading
    // past its end.
    for (int row = 1; row <= count && row < table.rowCount(); ++row) {
        for (const int column : columns) {
            // A column outside the table is skipped, not reported.
            if (column < 0 || column >= table.columnCount()) continue;
            const std::string& cell = table.cell(row, column);
            try {
                (void)TextToNumber(cell);
            } catch (const ConversionError& e) {
                const auto c = static_cast<std::size_t>(column);
                const std::string header = c < headers.size() ? trimmed(headers[c]) : std::string();
                // Row index 3 and column 2 read as 第4行第3列.
                return "第" + std::to_string(row + 1) + "行第" + std::to_string(column + 1) + "列（" + header + "）：" +
                       e.what();
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> ElementTableProblem(const TextTable& table) {
    const int count = CountElements(table);
    if (count == 0) return std::string("没有线元（第2行的终点桩号为空）");
    // Reading the elements only after every counted number cell has parsed lets the reader's
    // errors speak about values, not text.
    if (auto p = NumberCellProblem(table, count, {1, 2, 3, 4, 5, 7, 8}, ElementHeaders())) return p;
    try {
        (void)ReadElements(table);
    } catch (const ElementLimitError& e) {
        return "第" + std::to_string(e.row() + 1) + "行：" + e.reason();
    } catch (const Error& e) {
        // Any other failure of the reader is passed on with its own message.
        return std::string(e.what());
    }
    return std::nullopt;
}

std::optional<std::string> ProfileTableProblem(const TextTable& table) {
    const int count = CountPvis(table);
    if (count == 0) return std::string("没有变坡点（第2行的变坡点里程为空）");
    if (auto p = NumberCellProblem(table, count, {1, 2, 3, 4, 5}, ProfileHeaders())) return p;
    // By this point every counted row has numbers in columns 1 to 5, so each PVI read here comes
    // from parsed cells.
    for (int row = 1; row <= count; ++row) {
        if (auto limit = PviLimitViolation(ReadPvi(table, row)))
            return "第" + std::to_string(row + 1) + "行：" + *limit;
    }
    return std::nullopt;
}

std::optional<std::string> FieldProblem(std::string_view name, std::string_view text) {
    try {
        (void)TextToNumber(text);
    } catch (const ConversionError& e) {
        return std::string(name) + "：" + e.what();
    }
    return std::nullopt;
}

}  // namespace ferolin
