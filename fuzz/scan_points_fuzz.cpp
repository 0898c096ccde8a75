// The point-file reader of the scan report on arbitrary bytes (written to a file, as a survey comes):
// points within the coordinate limits, each bad line one short message naming a line of the file, or
// the whole file refused when it is not text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "io/input_error.h"
#include "cli/printable.h"
#include "io/point_file.h"
#include "io/file_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ferolin-fuzz-" + std::to_string(::getpid()) + ".csv");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::size_t lines = 1;
    for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n' || data[i] == '\r';
    std::size_t bad = 0;
    try {
        const auto points = ferolin::ReadScanPointFile(file, [&](const std::string& message) {
            ++bad;
            if (message.find("行：") == std::string::npos) std::abort();
            const std::string shown = ferolin::cli::Printable(message);
            if (shown.size() > 1000) std::abort();
            for (unsigned char c : shown) {
                if (c < 0x20 || c == 0x7f) std::abort();
            }
        });
        if (points.size() + bad > lines) std::abort();
        for (const auto& p : points) {
            if (p.line < 1 || static_cast<std::size_t>(p.line) > lines) std::abort();
            if (!(std::fabs(p.x) <= 1e8) || !(std::fabs(p.y) <= 1e8) || !(std::fabs(p.z) <= 1e4)) std::abort();
        }
    } catch (const ferolin::InputError&) {
        // Not text, or a line of megabytes: one message for the whole file.
    } catch (const ferolin::FileError&) {}
    return 0;
}
