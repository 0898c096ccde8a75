#pragma once

#include "cli/arguments.h"
#include "cli/commands.h"

namespace ferolin::cli {

// The commands on design data: the JD table (交点法) and the check of an element table. Each returns the
// exit status and throws UsageError, InputError or FileError for the dispatcher to report.

// The value options and flags of `jd`, and its help text.
extern const std::vector<std::string> kJdOptions;
extern const std::vector<std::string> kJdFlags;
extern const char* const kJdHelp;
// `jd FILE [--start K]`: the curve table as CSV; `jd FILE --elements [-o TABLE]`: the element table.
[[nodiscard]] int RunJd(const Arguments& args, Streams streams);

extern const std::vector<std::string> kCheckOptions;
extern const char* const kCheckHelp;
// `check [--alignment FILE] [--gap MM] [--kink SEC] [--radius M]`: the joint report; 1 when a joint is
// marked.
[[nodiscard]] int RunCheck(const Arguments& args, Streams streams);

}  // namespace ferolin::cli
