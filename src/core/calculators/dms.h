#pragma once

#include <string>
#include <string_view>

namespace ferolin {

// Degrees, minutes and seconds (texts, any numbers: fractions, negatives and 60 or more are taken as
// typed) to decimal degrees, (m / 60 + d) + s / 3600, in NumberToText form, unrounded. A text that is
// not a number (an empty one included) or a non-finite result gives "无效的输入". Never throws.
[[nodiscard]] std::string DmsToDegrees(std::string_view degrees, std::string_view minutes, std::string_view seconds);

// Decimal degrees (text) to the single-point angle text "56度53分45.6秒" (DegreesToDms: seconds to the
// tenth, 60 carried). A text that is not a number, or an angle too large to split, gives "无效输入".
// Never throws.
[[nodiscard]] std::string DegreesToDmsText(std::string_view degrees);

}  // namespace ferolin
