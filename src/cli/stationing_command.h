#pragma once

#include "cli/arguments.h"
#include "cli/commands.h"

namespace ferolin::cli {

// The value options and flags of `stationing`, and its help text.
extern const std::vector<std::string> kStationingOptions;
extern const std::vector<std::string> kStationingFlags;
extern const char* const kStationingHelp;
// `stationing [--breaks FILE] [--alignment FILE] [--to-station] [VALUE...]`: stations to continuous
// chainages, or (--to-station) continuous chainages to stations, as CSV; 1 when a value could not be
// converted (a skipped station, one that names two places), with the reason on standard error.
[[nodiscard]] int RunStationing(const Arguments& args, Streams streams);

}  // namespace ferolin::cli
