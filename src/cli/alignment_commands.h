#pragma once

#include "cli/arguments.h"
#include "cli/command_run.h"

// The commands on the alignment and the profile at given chainages: point, station, elevation and the
// batch (stations), and the cross-section at a station (section).
namespace ferolin::cli {

int RunPoint(const Arguments& args, Run& run);
int RunStation(const Arguments& args, Run& run);
int RunElevation(const Arguments& args, Run& run);
int RunStations(const Arguments& args, Run& run);
int RunSection(const Arguments& args, Run& run);

}  // namespace ferolin::cli
