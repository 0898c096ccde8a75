#pragma once

#include <filesystem>

#include "core/cross_section/cross_section.h"
#include "core/stationing.h"
#include "core/text_table.h"

namespace ferolin {

// A cross-section file is a table file (table_file.h: GBK or UTF-8 CSV or txt) with the header
// 里程,侧,加宽,宽度1,横坡1,... and one side at one chainage a line (cross_section.h). A first line that
// reads as a row (a station, then 左 or 右) is taken as a row, not as a header, so a file written without
// the header loses no row.

// The file as a table: the header in row 0, the rows after it, one column more than the most segments
// allow, so that a row with too many is refused rather than cut. Throws FileError naming the file when
// it cannot be opened, read or decoded.
[[nodiscard]] TextTable LoadCrossSectionTableFile(const std::filesystem::path& file);

// The file's cross-section, checked: throws FileError as above, and CrossSectionError naming the file
// and the row for a row CrossSection refuses.
[[nodiscard]] CrossSection ReadCrossSectionFile(const std::filesystem::path& file,
                                                const Stationing& stations = Stationing());

}  // namespace ferolin
