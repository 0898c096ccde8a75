#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ferolin::cli {

// Writes one CSV line (UTF-8, "," between fields, LF at the end); a field holding a comma, a double
// quote or a line break is quoted with its quotes doubled.
void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields);

}  // namespace ferolin::cli
