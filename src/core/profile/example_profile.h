#pragma once

#include "core/text_table.h"

namespace ferolin {

// The profile table the program starts with: the header, three example PVIs (chainages 3030, 3830,
// 4830) and three empty rows.
[[nodiscard]] TextTable ExampleProfileTable();

}  // namespace ferolin
