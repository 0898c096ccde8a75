#pragma once

#include <filesystem>

#include "core/tab_separated.h"

namespace ferolin {

// Reads a CSV file as spreadsheet programs write it: UTF-8 (with a byte-order mark, or valid UTF-8
// containing non-ASCII) or GBK; "," between fields; a field in double quotes may hold commas, line ends
// and doubled quotes; lines end at CR LF, LF or CR. Throws FileError (naming the file) when it cannot be
// read or decoded, or is larger than 512 MB.
[[nodiscard]] CellBlock ReadCsvFile(const std::filesystem::path& file);

// Creates or replaces the file with the rows as CSV in UTF-8 with a byte-order mark (so that
// spreadsheet programs read it correctly), CR LF line ends. A failed save leaves an existing file as it
// was. Throws FileError.
void WriteCsvFile(const std::filesystem::path& file, const CellBlock& rows);

}  // namespace ferolin
