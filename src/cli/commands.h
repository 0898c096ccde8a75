#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ferolin::cli {

// Where a command reads points and writes its CSV and its error lines.
struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// Runs ferolin-calc with its arguments (without the program name). Returns the exit status:
// 0 when everything was computed, 1 when some input was bad (the good rows are still written),
// 2 for a usage error.
[[nodiscard]] int RunFerolinCalc(const std::vector<std::string>& args, Streams streams);

}  // namespace ferolin::cli
