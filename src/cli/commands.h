#pragma once

#include <functional>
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

class Arguments;

// A command that lives outside this library (the plots, which need Qt's painting): the program hands it
// to RunFerolinCalc, which parses its options and reports its errors like those of its own commands.
struct ExtraCommand {
    std::string name;
    std::vector<std::string> options;  // options with a value
    std::function<int(const Arguments&, Streams)> run;
    const char* help = "";     // what --help prints
    const char* summary = "";  // its line in the list of commands
    std::vector<std::string> flags = {};
};

[[nodiscard]] int RunFerolinCalc(const std::vector<std::string>& args, Streams streams,
                                 const std::vector<ExtraCommand>& extra);

}  // namespace ferolin::cli
