#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/tunnel/scan_report.h"

namespace ferolin {

// Reads a scan's point file: lines of a name and X, Y, Z (comma, blank or tab separated, GBK or UTF-8,
// a header line allowed), as every command reads points. Each bad line goes to `bad` as a full message
// ("点文件“f”第7行：…"); the others are returned in order. Stops early (returning what it has) when
// `cancel` becomes true. `bytesRead`, when given, follows how much of the file has been read (for a gauge
// on another thread; the file's size is std::filesystem::file_size). Throws FileError when the file cannot
// be opened, InputError when it cannot be read.
[[nodiscard]] std::vector<ScanPointInput> ReadScanPointFile(const std::filesystem::path& file,
                                                            const std::function<void(const std::string&)>& bad,
                                                            const std::atomic<bool>* cancel = nullptr,
                                                            std::atomic<std::uintmax_t>* bytesRead = nullptr);

}  // namespace ferolin
