#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/text_table.h"

namespace ferolin {

// Table files hold one line per table row, header row included: cells joined by ",", a cell with a
// double quote, a comma or a character of code 1..32 written between double quotes (inner quotes
// doubled), every line ended by CR LF, GBK bytes.

// Replaces the table's rows with the file's lines; the column count stays. Row i receives line i:
// blanks around unquoted fields are dropped, an empty field reads as one blank (" "), cells beyond a
// short line stay empty, fields beyond the column count are dropped. An empty file leaves one row, the
// old header. Reads GBK, and UTF-8 (with a byte-order mark, or valid UTF-8 containing non-ASCII).
// Strong guarantee: throws FileError (a message naming the file and the reason) and the table is
// unchanged when the file cannot be opened, read or decoded.
void LoadTableFile(TextTable& table, const std::filesystem::path& file);

// Reads the same file row by row without building a table, for files too long to hold as one: calls
// `row(index, lineCount, cells)` for each line (index 0 is the header line) with exactly `columns` cells, filled
// as LoadTableFile fills a row, until it returns false. Throws FileError as LoadTableFile does, before
// the first call when the file cannot be read, decoded or has too many lines.
void ReadTableFileRows(const std::filesystem::path& file, int columns,
                       const std::function<bool(std::size_t, std::size_t, const std::vector<std::string>&)>& row);

// Creates or replaces the file with every row of the table, in GBK. The text is written to a temporary
// file beside the target, which is then renamed over it, so a failed save leaves an existing file as
// it was. Throws FileError when a cell cannot be stored (a character GBK cannot hold, a line break or
// a NUL; the message names the row and column counted from 1, the header row being row 1) or when the
// file cannot be created or written; nothing is written then.
void SaveTableFile(const TextTable& table, const std::filesystem::path& file);

// The bytes SaveTableFile writes for the table (for standard output and other streams). `name` is the
// destination, quoted, for the messages. Throws FileError for a cell that cannot be stored.
[[nodiscard]] std::string TableFileBytes(const TextTable& table, const std::string& name);

}  // namespace ferolin
