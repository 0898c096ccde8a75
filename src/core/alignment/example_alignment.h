#pragma once

#include "core/text_table.h"

namespace ferolin {

// The element table the main window starts with: the header and the five example elements in a table
// of six rows (a straight, a spiral, an arc, a spiral and an incomplete left-turning spiral, 0 to 357.14).
[[nodiscard]] TextTable ExampleElementTable();

}  // namespace ferolin
