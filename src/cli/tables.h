#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "core/alignment/element_table.h"
#include "core/profile/profile.h"
#include "core/text_table.h"

namespace ferolin::cli {

// A table as the tool uses it: its cells, and where it came from for messages.
struct SourceTable {
    TextTable table;
    std::string source;  // “file” or 示例
};

// The profile, in the same way (every counted PVI checked; a table without PVI is refused).
[[nodiscard]] SourceTable LoadProfile(const std::optional<std::string>& file);

// An element table of the same layout as the alignment (the tunnel section), as a table; `example`
// when no file. Refuses an element beyond the limits of element_table.h, naming the file and line.
[[nodiscard]] SourceTable LoadElementTable(const std::optional<std::string>& file, const TextTable& example,
                                           const char* what);

// The alignment's elements: the file's when a file is given, the program's example's otherwise. Every
// counted element is checked: throws InputError naming the file, line and column of a cell that is not
// a number, or saying that the table has no element; FileError when the file cannot be read. The
// elements are parsed straight from the file row by row, without holding the file as a table, so a
// line of a million elements costs little more than its elements.
[[nodiscard]] ElementList LoadAlignmentElements(const std::optional<std::string>& file);
[[nodiscard]] ElementList LoadElementList(const std::optional<std::string>& file, const TextTable& example,
                                          const char* what);

// A table on standard output: the lines of its table file (table_file.h), cells quoted where that format
// quotes them, but UTF-8 like every other output there and with control characters escaped ("\x1B")
// as in the CSV output, so that no name can steer the terminal.
void WriteTableText(std::ostream& out, const TextTable& table);

}  // namespace ferolin::cli
