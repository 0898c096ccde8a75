#pragma once

#include "core/text_table.h"

namespace ferolin {

// The section table the one-click tunnel window starts with: the element header and the five left-turning
// arcs of the example section (from (-6.0334, 5.948) over the crown to (-6.0334, -5.948), 0 to 42.3503),
// in a table of six rows.
[[nodiscard]] TextTable ExampleSectionTable();

}  // namespace ferolin
