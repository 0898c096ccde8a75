#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/tunnel/scan_report.h"
#include "io/point_formats.h"
#include "io/point_lines.h"

namespace ferolin {

// How a point file is read.
struct PointFileOptions {
    std::optional<PointFormat> format;     // nullopt: chosen by the extension, then the content
    bool heightRequired = true;            // every point needs its H (a scan); otherwise H is optional
    std::optional<CoordinateBox> swapBox;  // the alignment the northing/easting check compares with
    // When given, follows how much of the file has been read (for a gauge on another thread; the file's size
    // is std::filesystem::file_size).
    std::atomic<std::uintmax_t>* bytesRead = nullptr;
};

// What reading a file found besides its points.
struct PointFileRead {
    ChosenLayout chosen;     // the layout and the sentence that says how it was chosen
    SkippedRecords skipped;  // instrument records without a point
    long long points = 0;
    // The lines to show: the layout chosen and, where there are any, the records skipped.
    [[nodiscard]] std::vector<std::string> notes() const;
};

// Reads a point file in any of the formats (point_formats.h): GBK or UTF-8 (with or without BOM), lines ending in
// LF, CR or CRLF. Each point goes to `point` (numbers: X, Y and, where given, H in numbers[2] with hasHeight) in
// file order; each bad line to `bad` as a full message ("点文件“f”第7行：…"). Stops early when `cancel` becomes
// true. With a swap box the first thousand points are checked before any goes to `point`, and a file whose
// northing and easting look swapped is refused whole. Throws FileError when the file cannot be opened,
// InputError when it cannot be read, is not text or is refused.
PointFileRead ReadPointFile(const std::filesystem::path& file, const PointFileOptions& options,
                            const std::function<void(const std::string&)>& bad,
                            const std::function<void(InputPoint&)>& point, const std::atomic<bool>* cancel = nullptr);

// Reads a scan's point file: a name and X, Y, Z a point, in any format (heights required), as ReadPointFile
// does. Points outside the coordinate limits are bad lines. `read`, when given, receives what ReadPointFile found.
[[nodiscard]] std::vector<ScanPointInput> ReadScanPointFile(const std::filesystem::path& file,
                                                            const std::function<void(const std::string&)>& bad,
                                                            const std::atomic<bool>* cancel = nullptr,
                                                            const PointFileOptions& options = {},
                                                            PointFileRead* read = nullptr);

}  // namespace ferolin
