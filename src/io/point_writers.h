#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferolin {

// Point files for instruments and survey programs: the stake-out lists and the converted files.
enum class PointTarget {
    Cass,   // 点名,编码,Y,X,H, GBK, coordinates to the millimetre
    Gsi16,  // a GSI-16 block a point: words 11, 71 (a code), 81, 82, 83 in 0.1 mm
    Sdr,    // SDR33: the header with the N-E-Z order, an 08KI record a point, 16-character fields, 0.1 mm
    Csv,    // name,x,y,h,code, UTF-8, x the northing, numbers as the program writes them
};

// "cass", "gsi16", "sdr", "csv".
[[nodiscard]] std::optional<PointTarget> PointTargetNamed(std::string_view name);
[[nodiscard]] std::string_view PointTargetName(PointTarget target);

// One point to write. Names and codes are UTF-8 text.
struct OutputPoint {
    std::string name;
    double x = 0;  // northing
    double y = 0;  // easting
    std::optional<double> h;
    std::string code;
};

// Why a name or code cannot be written to the format (too long for its field, characters it cannot hold, a
// separator of its lines), or nullopt.
[[nodiscard]] std::optional<std::string> NameRefusal(PointTarget target, std::string_view name);

// The whole file's bytes. Throws InputError naming the first point whose name or code cannot be written, and
// a coordinate the format's field cannot hold.
[[nodiscard]] std::string PointFileBytes(PointTarget target, const std::vector<OutputPoint>& points);

}  // namespace ferolin
