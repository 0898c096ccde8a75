#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferolin {

// The three interior angles of a triangle, degrees, as texts (unrounded).
struct TriangleAngleTexts {
    std::string A;
    std::string B;
    std::string C;
    friend bool operator==(const TriangleAngleTexts&, const TriangleAngleTexts&) = default;
};

// The angles opposite sides a, b and c (texts) by the law of cosines; none when the sides form no
// triangle ((s - a)(s - b)(s - c) not above 0: the window shows "三边不能构成三角形！"). Throws
// ConversionError for a text that is not a number, ArithmeticError when rounding pushes a cosine
// beyond -1 or 1 or a result is not finite.
[[nodiscard]] std::optional<TriangleAngleTexts> TriangleAngles(std::string_view a, std::string_view b,
                                                               std::string_view c);

// The third side of a triangle.
struct ThirdSideAnswer {
    std::string Side;     // the side c, unrounded, or "数据错误！"
    std::string Message;  // "计算完成" or "数据错误！"
    friend bool operator==(const ThirdSideAnswer&, const ThirdSideAnswer&) = default;
};

// Side c from sides a and b and the angle C between them in degrees (texts): sqrt(a² + b² - 2ab cos C);
// a negative square gives "数据错误！". Throws ConversionError for a text that is not a number and
// ArithmeticError for a non-finite result.
[[nodiscard]] ThirdSideAnswer ThirdSide(std::string_view a, std::string_view b, std::string_view angleC);

}  // namespace ferolin
