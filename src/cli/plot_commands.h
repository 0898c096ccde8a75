#pragma once

#include <vector>

#include "cli/commands.h"

namespace ferolin::cli {

// The commands that draw (profile-plot): they paint with Qt on its offscreen platform, so they live
// apart from the computing commands and ferolin-calc has them only where Qt is built.
[[nodiscard]] std::vector<ExtraCommand> PlotCommands();

// Gives the computing commands the painting they lack (tunnel-scan's --pdf and --png).
void InstallPlotWriters();

}  // namespace ferolin::cli
