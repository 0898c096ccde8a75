#pragma once

#include "cli/arguments.h"
#include "cli/commands.h"

namespace ferolin::cli {

// ferolin-calc from-landxml and to-landxml: the LandXML exchange, kept apart from the computing
// commands. Both return 0 on success and throw UsageError, InputError or FileError.

extern const char* const kFromLandXmlHelp;
extern const char* const kToLandXmlHelp;
inline const std::vector<std::string> kFromLandXmlOptions = {"--name", "-o", "--output", "--profile-out",
                                                             "--breaks-out"};
inline const std::vector<std::string> kFromLandXmlFlags = {"--accept-gaps"};
inline const std::vector<std::string> kToLandXmlOptions = {"--alignment", "--profile", "--name",
                                                           "-o",          "--output",  "--breaks"};

// Imports one alignment of a LandXML file: the element table to -o (or standard output), the profile
// table to --profile-out; the reader's notes go to standard error, one line each.
[[nodiscard]] int RunFromLandXml(const Arguments& args, Streams streams);

// Writes the alignment (and the profile when --profile is given) as LandXML 1.2 to -o.
[[nodiscard]] int RunToLandXml(const Arguments& args, Streams streams);

}  // namespace ferolin::cli
