#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/fast/compiled_alignment.h"
#include "core/profile/profile.h"

namespace ferolin {

// A measured point of a batch inverse: the height is optional.
struct BatchInversePoint {
    std::string name;
    double x = 0;  // northing
    double y = 0;  // easting
    std::optional<double> h;
};

// The columns of a batch inverse: 点名, X, Y, H, 里程, 左右, 边距, 中桩X, 中桩Y, 设计高程, H-设计高程, 说明.
[[nodiscard]] std::vector<std::string> BatchInverseHeaders();

// One point's row, in the columns of BatchInverseHeaders: the numbers as the inverse window shows them (three
// decimals); a point without a foot has only its own cells and the reason in 说明; H − design is left empty
// without H or a design elevation (the profile does not reach the chainage or fails there, said in 说明).
// Throws ArithmeticError as CompiledAlignment::inverse does.
[[nodiscard]] std::vector<std::string> BatchInverseRow(const BatchInversePoint& point, const CompiledAlignment& line,
                                                       const Profile& profile);

}  // namespace ferolin
