/*
 * Fills the starting profile table with the profile header and three example PVIs, grades typed in
 * percent.
 */
#include "core/profile/example_profile.h"

#include "core/profile/profile.h"

namespace ferolin {

TextTable ExampleProfileTable() {
    // Seven rows in all: the header, three PVIs and three blank rows.
    return TableWithRows(ProfileHeaders(),
                         {
                             {"竖曲线要素1", "5", "-4", "2000", "3030", "427.68"},
                             {"竖曲线要素2", "-4", "3", "1800", "3830", "395.68"},
                             {"竖曲线要素3", "3", "-2.5", "3000", "4830", "425.68"},
                         },
                         7);
}

}  // namespace ferolin
