/*
 * Builds the element table the main window starts with: the header texts in row 0, then the five
 * example rows copied cell by cell below it.
 */
#include "core/alignment/example_alignment.h"

#include <array>
#include <string_view>

#include "core/alignment/element_table.h"

namespace ferolin {

TextTable ExampleElementTable() {
    // Each row holds the nine cells in header column order, and each end chainage is the next
    // row's start; the last row's radii (800 to 200) differ, so KindOf makes it a spiral.
    static constexpr std::array<std::array<std::string_view, kElementColumns>, 5> rows = {{
        {"1示例直线", "0", "81.018", "404424.426", "597987.49", "59.029611", "无", "0", "0"},
        {"2示例缓和1", "81.018", "131.884", "404466.117", "598056.957", "59.029611", "右", "0", "260"},
        {"3示例圆", "131.884", "203.755", "404490.846", "598101.382", "64.634194", "右", "260", "260"},
        {"4示例缓和2", "203.755", "259.14", "404512.326", "598169.73", "80.472444", "右", "260", "0"},
        {"5示例缓和1", "259.14", "357.14", "404517.593", "598224.835", "86.5749444", "左", "800", "200"},
    }};
    // Six rows: the header plus five elements, so array row r goes to table row r + 1.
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
