#include "core/tunnel/section_transform.h"

#include <cmath>

#include "core/numbers.h"
#include "core/thousandths.h"

namespace ferolin {

SectionPoint SectionTransform(double x0, double y0, double z0, double xa, double ya, double za, bool left) {
    const double dz = za - z0;
    const double s = std::sqrt(dz * dz + (ya - y0) * (ya - y0) + (xa - x0) * (xa - x0));
    const double xn = dz;
    // S is never below |Xn|, so S * S - Xn * Xn should not go below 0; should rounding ever say otherwise,
    // the plan distance is 0, not a failure.
    const double planSquared = s * s - xn * xn;
    double yn = planSquared > 0 ? std::sqrt(planSquared) : 0.0;
    if (left) yn = -yn;
    return {RoundThousandthsHalfEven(xn), RoundThousandthsHalfEven(yn)};
}

SectionPointTexts SectionTransformTexts(std::string_view x0, std::string_view y0, std::string_view z0,
                                        std::string_view xa, std::string_view ya, std::string_view za, bool left) {
    const SectionPoint p = SectionTransform(TextToNumber(x0), TextToNumber(y0), TextToNumber(z0), TextToNumber(xa),
                                            TextToNumber(ya), TextToNumber(za), left);
    return {NumberToText(p.Xn), NumberToText(p.Yn)};
}

}  // namespace ferolin
