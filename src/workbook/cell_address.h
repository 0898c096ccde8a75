#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace ferolin::workbook {

// The size of a worksheet, as the .xlsx format allows it.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// A cell of a sheet; row and column count from 1.
struct CellAddress {
    int row = 1;
    int column = 1;
    friend auto operator<=>(const CellAddress&, const CellAddress&) = default;
};

// A rectangle of cells, corners included (first is the upper left one).
struct CellRange {
    CellAddress first;
    CellAddress last;
    [[nodiscard]] bool contains(CellAddress a) const noexcept {
        return a.row >= first.row && a.row <= last.row && a.column >= first.column && a.column <= last.column;
    }
    [[nodiscard]] bool isSingleCell() const noexcept { return first == last; }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// True when the address lies on a sheet.
[[nodiscard]] constexpr bool IsOnSheet(CellAddress a) noexcept {
    return a.row >= 1 && a.row <= kMaxRows && a.column >= 1 && a.column <= kMaxColumns;
}

// The letters of a column: 1 gives "A", 27 "AA", 16384 "XFD".
[[nodiscard]] std::string ColumnName(int column);

// "B7" for row 7, column 2.
[[nodiscard]] std::string AddressText(CellAddress a);

// Reads "B7", "b7" or "$B$7" (no blanks). No result for anything else or an address off the sheet.
[[nodiscard]] std::optional<CellAddress> ParseAddress(std::string_view text);

}  // namespace ferolin::workbook
