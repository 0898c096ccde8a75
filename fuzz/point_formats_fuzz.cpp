// The point formats of instruments and survey programs on arbitrary bytes: the layout chosen for them, every
// line a point or one short, printable error line, points with finite numbers, and the writers either writing
// the points read or refusing them with a message.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/printable.h"
#include "io/input_error.h"
#include "io/point_formats.h"
#include "io/point_lines.h"
#include "io/point_writers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using namespace ferolin;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int count = 2 + data[0] % 2;
    const std::size_t choice = (data[0] >> 1) % 7;  // 6: auto
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n' || c == '\r';
    try {
        const auto& formats = PointFormats();
        const ChosenLayout chosen =
            ChoosePointLayout(choice < formats.size() ? std::optional(formats[choice]) : std::nullopt, "in.txt",
                              FirstLinesOf(text, 200, true));
        std::istringstream in(text);
        std::size_t bad = 0;
        PointReader reader(
            in, count,
            [&](int line, const std::string& reason) {
                ++bad;
                if (line < 1 || static_cast<std::size_t>(line) > lines) std::abort();
                const std::string shown = ferolin::cli::Printable(reason);
                if (shown.size() > 600) std::abort();
                for (unsigned char c : shown) {
                    if (c < 0x20 || c == 0x7f) std::abort();
                }
            },
            nullptr, chosen.layout);
        std::vector<OutputPoint> points;
        std::vector<InputPoint> block;
        while (reader.next(block, 4096)) {
            for (const InputPoint& p : block) {
                for (const double v : p.numbers) {
                    if (!std::isfinite(v)) std::abort();
                }
                if (p.hasHeight && !std::isfinite(p.height)) std::abort();
                if (count == 3 && !p.hasHeight) std::abort();
                points.push_back(
                    {p.name, p.numbers[0], p.numbers[1], p.hasHeight ? std::optional(p.height) : std::nullopt, p.code});
            }
        }
        if (points.size() + bad > lines) std::abort();
        for (const PointTarget target : {PointTarget::Cass, PointTarget::Gsi16, PointTarget::Sdr, PointTarget::Csv}) {
            try {
                (void)PointFileBytes(target, points);
            } catch (const InputError&) {
                // a name or a coordinate the format cannot hold
            }
        }
    } catch (const InputError&) {
        // A line of megabytes, or an SDR33 header with a unit the program does not read.
    }
    return 0;
}
