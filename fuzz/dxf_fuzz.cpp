// The DXF reader on arbitrary bytes: a drawing or a FileError, never a crash; every coordinate, size and
// angle of a drawing it gives is finite, and the drawing saves.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/dxf_reader.h"
#include "io/dxf_writer.h"
#include "io/file_error.h"

namespace {

void expectFinite(double v) {
    if (!std::isfinite(v)) std::abort();
}
void expectFinite(const ferolin::CadPoint& p) {
    expectFinite(p.x);
    expectFinite(p.y);
    expectFinite(p.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const ferolin::DxfReadResult r = ferolin::ReadDxfBytes({reinterpret_cast<const char*>(data), size}, "fuzz.dxf");
        const ferolin::DxfDrawing& d = r.drawing;
        for (const auto& e : d.lines) expectFinite(e.start), expectFinite(e.end);
        for (const auto& e : d.points) expectFinite(e.position);
        for (const auto& e : d.circles)
            expectFinite(e.centre), expectFinite(e.radius), expectFinite(e.startDegrees), expectFinite(e.endDegrees);
        for (const auto& e : d.texts) expectFinite(e.position), expectFinite(e.height), expectFinite(e.rotationDegrees);
        for (const auto& e : d.polylines) {
            expectFinite(e.width);
            expectFinite(e.elevation);
            for (const auto& v : e.vertices) expectFinite(v.x), expectFinite(v.y), expectFinite(v.bulge);
        }
        (void)ferolin::DxfFileBytes(d);  // throws nothing: no value is non-finite
    } catch (const ferolin::FileError&) {}
    return 0;
}
