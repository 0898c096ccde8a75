#pragma once

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"

namespace ferolin::cli {

// ferolin-calc plan: the plan of the alignment written as a DXF drawing.

extern const char* const kPlanHelp;
inline const std::vector<std::string> kPlanOptions = {"--alignment", "--interval", "--labels", "--points",
                                                      "--tolerance", "--left",     "--right",  "--skew",
                                                      "-o",          "--output",   "--breaks", "--format"};

// Draws the plan into the file of -o. Bad lines of the points file go to standard error (the others are
// drawn) and make the status 1; so do the notes of what could not be drawn, without changing it.
// Throws UsageError, InputError or FileError.
[[nodiscard]] int RunPlan(const Arguments& args, Streams streams);

}  // namespace ferolin::cli
