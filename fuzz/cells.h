#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "core/alignment/example_alignment.h"
#include "core/profile/example_profile.h"
#include "core/text_table.h"

namespace ferolin::fuzz {

// Splits a fuzzer's input into table cells at '\n' and '|'.
inline std::vector<std::string> CellsOf(std::string_view input) {
    std::vector<std::string> cells(1);
    for (char c : input) {
        if (c == '\n' || c == '|') {
            cells.emplace_back();
        } else {
            cells.back().push_back(c);
        }
    }
    return cells;
}

// The example element table with rows 1..2 (9 cells each) and the example profile table with rows 1..2
// (6 cells each), every cell taken in that order from `take(fallback)`.
template <typename Take>
std::pair<TextTable, TextTable> ExampleTablesFrom(Take&& take) {
    TextTable elements = ExampleElementTable();
    elements.setRowCount(3);
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c < 9; ++c) elements.setCell(r, c, take(elements.cell(r, c)));
    }
    TextTable profile = ExampleProfileTable();
    profile.setRowCount(std::min(profile.rowCount(), 3));
    for (int r = 1; r < profile.rowCount(); ++r) {
        for (int c = 0; c < profile.columnCount(); ++c) profile.setCell(r, c, take(profile.cell(r, c)));
    }
    return {std::move(elements), std::move(profile)};
}

}  // namespace ferolin::fuzz
