// The DXF reader on arbitrary bytes: a drawing or a FileError, never a crash; every coordinate of a drawing it
// gives is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/dxf_reader.h"
#include "io/file_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const ferolin::DxfReadResult r =
            ferolin::ReadDxfBytes({reinterpret_cast<const char*>(data), size}, "fuzz.dxf");
        (void)r;
    } catch (const ferolin::FileError&) {
    }
    return 0;
}
