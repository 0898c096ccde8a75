#pragma once

#include <optional>

#include "cli/arguments.h"
#include "io/point_formats.h"

namespace ferolin::cli {

// The point format of --format (auto, or absent: nullopt). Throws UsageError for another name.
[[nodiscard]] std::optional<PointFormat> FormatOption(const Arguments& args);

}  // namespace ferolin::cli
