#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

#include "core/alignment/element_table.h"
#include "core/text_table.h"

namespace ferolin::test {

// An element table with the standard header and the given rows, plus `emptyRows` empty rows at the end.
inline TextTable ElementRows(std::initializer_list<std::array<std::string_view, kElementColumns>> rows,
                             int emptyRows = 0) {
    TextTable table(1 + static_cast<int>(rows.size()) + emptyRows, kElementColumns);
    for (int c = 0; c < kElementColumns; ++c) table.setCell(0, c, ElementHeaders()[static_cast<std::size_t>(c)]);
    int r = 1;
    for (const auto& row : rows) {
        for (int c = 0; c < kElementColumns; ++c) table.setCell(r, c, row[static_cast<std::size_t>(c)]);
        ++r;
    }
    return table;
}

}  // namespace ferolin::test
