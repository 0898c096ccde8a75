#pragma once

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"

namespace ferolin::cli {

// ferolin-calc tunnel-scan: the over/under-break report of a scanned or surveyed point file, section by
// section, to a workbook (and the summary to CSV).

extern const char* const kTunnelScanHelp;
inline const std::vector<std::string> kTunnelScanOptions = {
    "--alignment", "--profile", "--section", "--spacing", "--width", "--tolerance", "--max-gap",
    "-o",          "--output",  "--summary"};
inline const std::vector<std::string> kTunnelScanFlags = {"--by-name"};

// Reads the point file, computes the report and writes it. Each bad line and each point the chain fails
// for gets one line on standard error (then the status is 1); the rest are computed and written.
// Throws UsageError, InputError or FileError.
[[nodiscard]] int RunTunnelScan(const Arguments& args, Streams streams);

}  // namespace ferolin::cli
