/*
 * Converts between cell addresses and their A1 text: column numbers to letters, addresses to text,
 * and text back to an address within the sheet's bounds.
 */
#include "workbook/cell_address.h"

namespace ferolin::workbook {

std::string ColumnName(int column) {
    std::string name;
    while (column > 0) {
        // Letters work as base 26 without a zero digit: 28 gives digit 1 (B) and leaves 1, which
        // gives A, so the name is "AB".
        const int digit = (column - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

std::string AddressText(CellAddress a) { return ColumnName(a.column) + std::to_string(a.row); }

std::optional<CellAddress> ParseAddress(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;
    long column = 0;
    const std::size_t lettersStart = i;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        // Clearing bit 0x20 upper-cases an ASCII letter, and capitals already have it clear.
        const char upper = static_cast<char>(text[i] & ~0x20);
        column = column * 26 + (upper - 'A' + 1);
        // Checked after each letter, so a long run stops before the count can overflow.
        if (column > kMaxColumns) return std::nullopt;
        ++i;
    }
    if (i == lettersStart) return std::nullopt;
    if (i < text.size() && text[i] == '$') ++i;
    long row = 0;
    const std::size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        row = row * 10 + (text[i] - '0');
        if (row > kMaxRows) return std::nullopt;
        ++i;
    }
    if (i == digitsStart || i != text.size() || row < 1) return std::nullopt;
    return CellAddress{static_cast<int>(row), static_cast<int>(column)};
}

}  // namespace ferolin::workbook
