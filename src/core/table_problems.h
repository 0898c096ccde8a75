#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_table.h"

namespace ferolin {

// Why a table or a field cannot serve, in the words the user reads under a window's fixed message or
// after the file's name on the command line. Rows and columns count as in the file and on screen: the
// header is row 1, the first column is column 1. None of these throws.

// The first cell of rows 1..count, among `columns` (0-based), that is not a number:
// "第4行第3列（终点桩号）：“abc”不是有效的数字". `headers` names the columns.
[[nodiscard]] std::optional<std::string> NumberCellProblem(const TextTable& table, int count,
                                                           std::initializer_list<int> columns,
                                                           const std::vector<std::string>& headers);

// An element table: no element at all ("没有线元（第2行的终点桩号为空）"), a cell that is not a number, or an
// element beyond the program's limits ("第5行：…"). Nothing when every counted element reads.
[[nodiscard]] std::optional<std::string> ElementTableProblem(const TextTable& table);

// A profile table: no PVI ("没有变坡点（第2行的变坡点里程为空）"), a cell that is not a number, or a PVI
// beyond the program's limits ("第3行：变坡点高程…超出±10000米").
[[nodiscard]] std::optional<std::string> ProfileTableProblem(const TextTable& table);

// A field whose text is not a number: "里程：“abc”不是有效的数字".
[[nodiscard]] std::optional<std::string> FieldProblem(std::string_view name, std::string_view text);

}  // namespace ferolin
