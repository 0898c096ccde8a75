#include "cli/tables.h"

#include "io/input_error.h"
#include "cli/printable.h"
#include "core/alignment/example_alignment.h"
#include "core/errors.h"
#include "core/large_blocks.h"
#include "core/profile/example_profile.h"
#include "core/table_problems.h"
#include "io/file_error.h"
#include "io/table_file.h"

namespace ferolin::cli {
namespace {

SourceTable load(const std::optional<std::string>& file, TextTable example) {
    if (!file) return {std::move(example), "示例"};
    LoadTableFile(example, *file);  // the example's column count; every row comes from the file
    return {std::move(example), QuotedFileName(*file)};
}

std::string place(const SourceTable& t) { return t.source == "示例" ? std::string("示例表") : "文件" + t.source; }

}  // namespace

void WriteTableText(std::ostream& out, const TextTable& t) {
    std::string line;
    for (int row = 0; row < t.rowCount(); ++row) {
        line.clear();
        for (int c = 0; c < t.columnCount(); ++c) {
            if (c > 0) line += ',';
            const std::string cell = EscapeControls(t.cell(row, c));
            bool quote = false;
            for (const char ch : cell) {
                const auto code = static_cast<unsigned char>(ch);
                quote = quote || ch == '"' || ch == ',' || (code >= 1 && code <= 32);
            }
            if (!quote) {
                line += cell;
                continue;
            }
            line += '"';
            for (const char ch : cell) line += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            line += '"';
        }
        line += "\r\n";
        out << line;
    }
}

SourceTable LoadElementTable(const std::optional<std::string>& file, const TextTable& example, const char* what) {
    SourceTable t = load(file, example);
    const int count = CountElements(t.table);
    if (count == 0) {
        throw InputError(std::string(what) + t.source + "中没有线元（第2行的终点桩号为空）");
    }
    // A bad cell is reported by its place in the file (the header is line 1, so row r is line r + 1), not
    // only by its text; then an element beyond the limits.
    if (auto problem = ElementTableProblem(t.table)) throw InputError(place(t) + *problem);
    return t;
}

ElementList LoadElementList(const std::optional<std::string>& file, const TextTable& example, const char* what) {
    if (file) {
        ElementList elements;
        bool sound = true;
        ReadTableFileRows(*file, kElementColumns,
                          [&](std::size_t line, std::size_t lines, const std::vector<std::string>& cells) {
                              if (line == 0) {  // the header
                                  elements.reserve(lines - 1);
                                  // Untouched yet: a million elements then cost a few dozen page faults, not tens of thousands.
                                  AdviseLargeBlock(elements.data(), elements.capacity() * sizeof(Element));
                                  return true;
                              }
                              if (cells[2].empty() || cells[2] == " ") return false;  // the end of the counted rows
                              try {
                                  Element e = ElementFromCells(cells);
                                  if (ElementLimitViolation(e)) {
                                      sound = false;
                                      return false;
                                  }
                                  elements.push_back(std::move(e));
                              } catch (const ConversionError&) {
                                  sound = false;
                                  return false;
                              }
                              return true;
                          });
        if (sound && !elements.empty()) return elements;
        // A file with a fault is read again as a table, whose checks name the fault's place exactly.
    }
    return ReadElements(LoadElementTable(file, example, what).table);
}

ElementList LoadAlignmentElements(const std::optional<std::string>& file) {
    return LoadElementList(file, ExampleElementTable(), "线路要素表");
}

SourceTable LoadProfile(const std::optional<std::string>& file) {
    SourceTable t = load(file, ExampleProfileTable());
    const int count = CountPvis(t.table);
    if (count == 0) throw InputError("竖曲线要素表" + t.source + "中没有变坡点（第2行的变坡点里程为空）");
    if (auto problem = ProfileTableProblem(t.table)) throw InputError(place(t) + *problem);
    return t;
}

}  // namespace ferolin::cli
