#pragma once

// The keys of cells and of range index nodes, on their own sheet and across the sheets of a book. Only
// the sheet and its book include it.

#include <cstdint>

#include "workbook/cell_address.h"

namespace ferolin::workbook::book_keys {

// A cell on its sheet: the row above the column's 16 bits (below bit 37).
inline std::uint64_t keyOf(CellAddress a) {
    return (static_cast<std::uint64_t>(a.row) << 16) | static_cast<std::uint64_t>(a.column);
}
inline CellAddress addressOf(std::uint64_t key) {
    return {static_cast<int>(key >> 16), static_cast<int>(key & 0xFFFF)};
}

// A key across the sheets of a book: a cell's key or a range index node's key (bit 63 and below bit 36)
// with the number of its sheet in bits 40 to 62.
inline constexpr int kSheetShift = 40;
inline constexpr std::uint64_t kSheetBits = ((std::uint64_t{1} << 23) - 1) << kSheetShift;
inline constexpr std::uint32_t kMostSheets = (std::uint32_t{1} << 23) - 1;
inline constexpr std::uint32_t kNoSheet = 0xFFFFFFFFU;

inline std::uint64_t withSheet(std::uint32_t sheet, std::uint64_t key) {
    return key | (static_cast<std::uint64_t>(sheet) << kSheetShift);
}
inline std::uint32_t sheetOf(std::uint64_t key) {
    return static_cast<std::uint32_t>((key & kSheetBits) >> kSheetShift);
}
inline std::uint64_t localOf(std::uint64_t key) { return key & ~kSheetBits; }

}  // namespace ferolin::workbook::book_keys
