#pragma once

#include <optional>
#include <string>

#include <array>
#include <vector>

#include "cli/arguments.h"
#include "core/alignment/batch.h"
#include "core/alignment/point_source.h"
#include "core/profile/profile.h"
#include "core/cross_section/cross_section.h"
#include "core/stationing.h"

namespace ferolin::cli {

// The cross-section of "--cross 文件" with the layer depth of "--layer 米"; none without --cross.
struct CrossOptions {
    CrossSection section;
    double layerDepth = 0;  // metres below the finished surface
};

// Reads --cross (its 里程 column as stations of `breaks`) and --layer. Throws InputError naming the file
// and the row for a file that cannot be read or a row the cross-section refuses, and UsageError for
// --layer without --cross or a depth that is negative or not a number.
[[nodiscard]] std::optional<CrossOptions> CrossOption(const Arguments& args, const std::optional<Stationing>& breaks);

// The design elevations of a station's left and right stakes (Round3 texts; empty where there is none,
// with the reason added to `problems` as "左边桩：超出横断面边缘"). A stake at 90 degrees lies at the
// station's chainage; a skewed one is taken where its foot on the line is. Throws ArithmeticError from
// the integration.
[[nodiscard]] std::array<std::string, 2> StakeElevationTexts(const CrossOptions& cross, const Profile& profile,
                                                             const ElementList& elements, const PointSource& points,
                                                             const StakeSettings& stakes, double chainage,
                                                             std::vector<std::string>& problems);

}  // namespace ferolin::cli
