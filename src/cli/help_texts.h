#pragma once

// The --help texts of the commands that live in this library's core files.
namespace ferolin::cli {

extern const char* const kMainHelp;
extern const char* const kPointHelp;
extern const char* const kStationHelp;
extern const char* const kStationsHelp;
extern const char* const kElevationHelp;
extern const char* const kSectionHelp;
extern const char* const kInverseHelp;
extern const char* const kTunnelHelp;

}  // namespace ferolin::cli
