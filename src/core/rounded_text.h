#pragma once

#include <string>

namespace ferolin {

// NumberToText(Round3(x)), the text of every displayed coordinate, elevation, chainage and offset, for
// the long outputs: the same text, written from the shortest correctly rounded digits in one pass
// instead of a text read back and written again. Never throws.
[[nodiscard]] std::string Round3Text(double x);

}  // namespace ferolin
