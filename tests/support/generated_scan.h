#pragma once

#include <cmath>
#include <numbers>
#include <string>

#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/fast/compiled_alignment.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "core/tunnel/example_section.h"
#include "core/tunnel/scan_report.h"

namespace ferolin::test {

// Measured points made from the example route, profile and section outline: a point `shift` metres
// off the outline along its normal (positive outside), at a place `along` the outline, in the plane of
// the section at `chainage`.
class ScanGenerator {
public:
    ScanGenerator()
        : route(ReadElements(ExampleElementTable())),
          outline(ReadElements(ExampleSectionTable())),
          profile(ExampleProfileTable()) {}

    [[nodiscard]] ScanPointInput at(double chainage, double along, double shift, std::string name, int line = 0) const {
        const StationPoint o = outline.pointOnElement(outline.elementIndexAt(along), along);
        const double a = o.Azimuth * std::numbers::pi / 180 + std::numbers::pi / 2;  // the right of travel: outside
        const double height = o.X + shift * std::cos(a);
        const double across = o.Y + shift * std::sin(a);
        const StationPoint c = route.pointOnElement(route.elementIndexAt(chainage), chainage);
        const double b = c.Azimuth * std::numbers::pi / 180 + std::numbers::pi / 2;  // right of the route
        return {std::move(name), line, c.X + across * std::cos(b), c.Y + across * std::sin(b),
                *profile.TryElevationAt(chainage) + height};
    }

    CompiledAlignment route;
    CompiledAlignment outline;
    Profile profile;
};

}  // namespace ferolin::test
