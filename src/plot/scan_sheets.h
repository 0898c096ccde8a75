#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/tunnel/scan_report.h"

class QPainter;
class QRectF;

namespace ferolin::plot {

// How the pages of a scan report are drawn.
struct ScanPdfOptions {
    double tolerance = 0.05;  // metres: a point past it is 超挖 (red) or 欠挖 (blue), else green
    std::string title = "隧道断面超欠挖图";
};

// The figures of a section's title block, name and text, in order: the same numbers as its row of the
// report's summary sheet (超限比例 as the percentage PercentBeyond gives).
[[nodiscard]] std::vector<std::pair<std::string, std::string>> ScanSectionFigures(const ScanSection& section,
                                                                                  double tolerance);

// Paints one section into `target` (device coordinates), which stands for an A4 portrait sheet of
// 210 × 297 millimetres: the design outline and the measured points in section coordinates (across to
// the right, height upwards, equal scales), the largest 超挖 and 欠挖 labelled, and a title block with the
// section's figures. `title` heads the sheet.
void PaintScanSection(QPainter& painter, const QRectF& target, const ScanSection& section,
                      const ScanPdfOptions& options, const std::string& title);

// The report as a PDF, A4 portrait, one page per section (a section without points gets a page that says
// so; a report without sections one page that says so). Written through a replacement file: a failed or
// cancelled save leaves the old file. `progress` is asked before each page and at the end; when it
// returns false the writing stops with Error("已取消"). Returns the number of pages. Throws Error or
// FileError.
int WriteScanReportPdf(const std::filesystem::path& file, const ScanReport& report, const ScanPdfOptions& options,
                       const std::function<bool(std::size_t done, std::size_t total)>& progress = {});

// One section's page as a PNG picture (8 pixels a millimetre), through a replacement file. Throws Error
// or FileError.
void WriteScanSectionPng(const std::filesystem::path& file, const ScanSection& section, const ScanPdfOptions& options);

}  // namespace ferolin::plot
