/*
 * Builds the fixed example section table: row 0 from the element headers and rows 1 to 5 from a
 * constant array that holds one text per element column.
 */
#include "core/tunnel/example_section.h"

#include <array>
#include <string_view>

#include "core/alignment/element_table.h"

namespace ferolin {

TextTable ExampleSectionTable() {
    static constexpr std::array<std::array<std::string_view, kElementColumns>, 5> rows = {{
        {"1断面圆弧", "0", "2.5034", "-6.0334", "5.9480", "61.7340735", "左", "3.6439", "3.6439"},
        {"2断面圆弧", "2.5034", "14.3052", "-4.2109", "7.5920", "22.3717823", "左", "11.0635", "11.0635"},
        {"3断面圆弧", "14.3052", "28.0451", "6.9245", "5.9897", "321.2524661", "左", "7.68", "7.68"},
        {"4断面圆弧", "28.0451", "39.8469", "6.9245", "-5.9897", "218.7475207", "左", "11.0635", "11.0635"},
        {"5断面圆弧", "39.8469", "42.3503", "-4.2109", "-7.5920", "157.6282236", "左", "3.6439", "3.6439"},
    }};
    // Six rows: the header and the five arcs. The array's inner size is the same kElementColumns,
    // so every cell of each row is filled.
    TextTable table(6, kElementColumns);
    const auto& headers = ElementHeaders();
    for (int c = 0; c < kElementColumns; ++c) table.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < kElementColumns; ++c) {
            table.setCell(r + 1, c, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        }
    }
    return table;
}

}  // namespace ferolin
