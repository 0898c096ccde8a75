#include "core/profile/example_profile.h"

#include <array>
#include <string_view>

#include "core/profile/profile.h"

namespace ferolin {

TextTable ExampleProfileTable() {
    static constexpr std::array<std::array<std::string_view, kProfileColumns>, 3> rows = {{
        {"竖曲线要素1", "5", "-4", "2000", "3030", "427.68"},
        {"竖曲线要素2", "-4", "3", "1800", "3830", "395.68"},
        {"竖曲线要素3", "3", "-2.5", "3000", "4830", "425.68"},
    }};
    TextTable table(7, kProfileColumns);
    const auto& headers = ProfileHeaders();
    for (int c = 0; c < kProfileColumns; ++c) table.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < kProfileColumns; ++c) {
            table.setCell(r + 1, c, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        }
    }
    return table;
}

}  // namespace ferolin
