#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "core/stationing.h"
#include "core/text_table.h"

namespace ferolin {

// A break file is a table file (table_file.h: GBK or UTF-8 CSV or txt) of three columns, 断链前桩号,
// 断链后桩号, 备注, with that header line first. A first line whose two first cells are both stations is
// taken as a break, not as a header, so a file written without the header loses no row.

// The file as a break table (break_table.h): header in row 0, one break a row. Throws FileError naming
// the file when it cannot be opened, read or decoded.
[[nodiscard]] TextTable LoadBreakTableFile(const std::filesystem::path& file);

// The file's breaks, checked: throws FileError as above, and StationError when a row is not a break in
// order (the message names the file and the row; with `alignment`, also a break outside it).
[[nodiscard]] Stationing ReadBreakFile(const std::filesystem::path& file,
                                       std::optional<ChainageRange> alignment = std::nullopt);

// Writes the rows with the header, as SaveTableFile writes a table (GBK; an old file is replaced only
// once the new one is complete). Throws FileError as SaveTableFile does.
void SaveBreakFile(const std::vector<ChainBreakRow>& rows, const std::filesystem::path& file);

}  // namespace ferolin
