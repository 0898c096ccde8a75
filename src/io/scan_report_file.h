#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/tunnel/scan_report.h"
#include "io/xlsx_cell.h"

namespace ferolin {

// The column names of the summary, one row per section.
[[nodiscard]] std::vector<std::string> ScanSummaryHeaders();

// A section's summary row: its K label, chainage, point count, largest 超挖 and 欠挖 (positive metres)
// with their points, mean, share past the tolerance, the two areas and why they are empty. A figure a
// section does not have is an empty cell. Metres and areas at three decimals, the share as PercentBeyond.
[[nodiscard]] std::vector<XlsxCell> ScanSummaryRow(const ScanSection& section);

// The column names of a section's sheet, and one point's row.
[[nodiscard]] std::vector<std::string> ScanPointHeaders();
[[nodiscard]] std::vector<XlsxCell> ScanPointRow(const ScanPoint& point);

// The most points on one sheet of a section: a worksheet's rows less the header.
inline constexpr std::size_t kScanPointsPerSheet = 1048575;

// Writes the report: the summary sheet "汇总", one sheet per section (named by its K label, or by its
// name prefix) with its points, and the sheet "选项" with `settings` (name and value, in order) and the
// rule the areas follow. A section of more than `pointsPerSheet` points goes on as many sheets as it
// needs, the later ones named with "(续2)", "(续3)"…. Rows are streamed, so memory stays flat whatever the
// number of points. The file is replaced only once it is complete. Throws FileError.
void WriteScanReportXlsx(const std::filesystem::path& file, const ScanReport& report,
                         const std::vector<std::pair<std::string, std::string>>& settings,
                         std::size_t pointsPerSheet = kScanPointsPerSheet);

// The rule the areas follow, in words, for the report.
[[nodiscard]] std::string ScanAreaRule(double maxGap);

}  // namespace ferolin
