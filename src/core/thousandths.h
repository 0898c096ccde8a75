#pragma once

namespace ferolin {

// Rounds to the nearest thousandth the way the tunnel transform, the azimuth tool and the bearing
// calculator do: x * 1000 to the nearest integer, an exact half to the even integer, then / 1000.
// This is not Round3 (which rounds halves away from zero on the 15-digit decimal).
// Throws ArithmeticError when x or x * 1000 is not finite.
[[nodiscard]] double RoundThousandthsHalfEven(double x);

}  // namespace ferolin
