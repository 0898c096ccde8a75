#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/tunnel/scan_report.h"

namespace ferolin::cli {

// ferolin-calc tunnel-scan: the over/under-break report of a scanned or surveyed point file, section by
// section, to a workbook (and the summary to CSV).

extern const char* const kTunnelScanHelp;
inline const std::vector<std::string> kTunnelScanOptions = {
    "--alignment", "--profile", "--section", "--spacing",     "--width", "--tolerance", "--max-gap", "-o",
    "--output",    "--summary", "--pdf",     "--png-section", "--png",   "--breaks",    "--format"};
inline const std::vector<std::string> kTunnelScanFlags = {"--by-name"};

// The pages of the report are painted with Qt, which this library does not use: the program that has the
// painting installs writers here (the PDF of the report, returning its pages; the PNG of one section).
// Without them --pdf and --png are refused.
using ScanPdfWriter = std::function<int(const std::filesystem::path&, const ScanReport&, double tolerance)>;
using ScanPngWriter = std::function<void(const std::filesystem::path&, const ScanSection&, double tolerance)>;
void SetScanPdfWriter(ScanPdfWriter writer);
void SetScanPngWriter(ScanPngWriter writer);

// Reads the point file, computes the report and writes it. Each bad line and each point the chain fails
// for gets one line on standard error (then the status is 1); the rest are computed and written.
// Throws UsageError, InputError or FileError.
[[nodiscard]] int RunTunnelScan(const Arguments& args, Streams streams);

}  // namespace ferolin::cli
