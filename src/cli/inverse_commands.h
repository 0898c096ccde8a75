#pragma once

#include "cli/arguments.h"
#include "cli/command_run.h"

// The commands on measured points: inverse (chainage and offset) and tunnel (over- and under-break).
namespace ferolin::cli {

int RunInverse(const Arguments& args, Run& run);
int RunTunnel(const Arguments& args, Run& run);

}  // namespace ferolin::cli
