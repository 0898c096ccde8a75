#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ferolin::cli {

// Writes one CSV line (UTF-8, "," between fields, LF at the end); a field holding a comma, a double
// quote or a line break is quoted with its quotes doubled.
void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields);

// Appends one field to a CSV line being built, quoted as WriteCsvLine quotes it.
void AppendCsvField(std::string& line, std::string_view field);

// Appends CsvText(text) as one field, without building it apart where nothing needs changing.
void AppendCsvText(std::string& line, std::string_view text);

// Text from the input (a point name) as a CSV field that spreadsheet programs show as it was typed:
// control characters escaped as in the error messages ("\t", "\x1B"), and a leading apostrophe before
// a text that begins with =, +, - or @ and is not a number, which would otherwise run as a formula.
[[nodiscard]] std::string CsvText(std::string_view text);

}  // namespace ferolin::cli
