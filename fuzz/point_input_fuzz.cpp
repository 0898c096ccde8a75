// ferolin-calc's point input on arbitrary bytes: every line gives a point or one short, printable error
// line; a point holds exactly the numbers asked for, all finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "io/input_error.h"
#include "io/point_lines.h"
#include "cli/printable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int count = 1 + data[0] % 3;  // chainages (1), points (2), tunnel points (3)
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::size_t lines = 1;
    for (std::size_t i = 1; i < size; ++i) lines += data[i] == '\n' || data[i] == '\r';
    std::size_t badLines = 0;
    try {
        const auto points = ferolin::ReadInputPoints(in, count, [&](int line, const std::string& reason) {
            ++badLines;
            if (line < 1 || static_cast<std::size_t>(line) > lines) std::abort();
            // As ferolin-calc prints it: one line of at most a few hundred bytes, whatever the input held.
            const std::string shown = ferolin::cli::Printable(reason);
            if (shown.size() > 600) std::abort();
            for (unsigned char c : shown) {
                if (c < 0x20 || c == 0x7f) std::abort();
            }
        });
        if (points.size() + badLines > lines) std::abort();
        for (const auto& p : points) {
            if (static_cast<int>(p.numbers.size()) != count) std::abort();
            for (double v : p.numbers) {
                if (!std::isfinite(v)) std::abort();
            }
        }
    } catch (const ferolin::InputError&) {
        // An over-long line: one message for the whole input.
    }
    return 0;
}
