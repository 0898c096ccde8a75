#pragma once

namespace ferolin {

// The largest elevation difference, in metres, between a circular vertical curve of `radius` metres at a
// PVI and the parabola of the same radius there (the profile's own curve), over both curves' extent, with
// the grades g1 before and g2 after the PVI (fractions) on both sides. Files that give circular curves
// are read as parabolas; this says how far that moves an elevation. Never throws.
[[nodiscard]] double CircleParabolaDifference(double g1, double g2, double radius);

}  // namespace ferolin
