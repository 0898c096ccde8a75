#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferolin {

// What the spiral radius calculator shows after its compute button.
struct SpiralRadiusAnswer {
    std::optional<std::string> Label;  // the new label of the result field; none when refused
    std::optional<std::string> Value;  // the result text; none when refused (the field keeps its text)
    std::string Message;               // "计算完成", or the refusal
    friend bool operator==(const SpiralRadiusAnswer&, const SpiralRadiusAnswer&) = default;
};

// Solves Ls = A^2 / R小 - A^2 / R大 (0 = infinite radius) for the radius not given, from the texts of
// Ls, A and the known radius: R大 from R小 when `solveLarge`, else R小 from R大. Unrounded results;
// a result of R大 = 0 (infinite) reads "等于0，表示半径无穷大". Refuses R小 = 0 ("R小半径不可以为0") and a zero
// Ls or A ("Ls或者A数据不可为0"). Throws ConversionError for a text that is not a number and
// ArithmeticError for a division by zero (R大 = -A^2 / Ls) or a non-finite result.
[[nodiscard]] SpiralRadiusAnswer SpiralEndRadius(std::string_view ls, std::string_view a, std::string_view radius,
                                                 bool solveLarge);

}  // namespace ferolin
