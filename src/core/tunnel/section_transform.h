#pragma once

#include <string>
#include <string_view>

namespace ferolin {

// A measured point in the section coordinate system, metres, each rounded to the nearest thousandth
// (halves to even): Xn the height above the base point, Yn across the section, negative on the left.
struct SectionPoint {
    double Xn = 0;
    double Yn = 0;
};

// Turns the measured point (xa, ya, za) into section coordinates about the base point (x0, y0, z0):
// Xn = za - z0, Yn = the plan distance between the points, negated when the point lies on the left.
// Throws ArithmeticError for a result that is not finite.
[[nodiscard]] SectionPoint SectionTransform(double x0, double y0, double z0, double xa, double ya, double za,
                                            bool left);

// The texts Xn and Yn of the manual tunnel window's transform, in NumberToText form.
struct SectionPointTexts {
    std::string Xn;
    std::string Yn;
    friend bool operator==(const SectionPointTexts&, const SectionPointTexts&) = default;
};

// The manual tunnel window's transform over its field texts. Throws ConversionError for a text that is
// not a number and ArithmeticError for a result that is not finite (the window shows "数据输入错误").
[[nodiscard]] SectionPointTexts SectionTransformTexts(std::string_view x0, std::string_view y0, std::string_view z0,
                                                      std::string_view xa, std::string_view ya, std::string_view za,
                                                      bool left);

}  // namespace ferolin
