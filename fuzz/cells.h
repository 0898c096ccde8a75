#pragma once

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace ferolin::fuzz
