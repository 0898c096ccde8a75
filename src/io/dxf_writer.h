#pragma once

#include <filesystem>
#include <string>

#include "io/dxf_drawing.h"

namespace ferolin {

// The drawing as an AutoCAD 2000 (AC1015) DXF file with code page ANSI_936: texts and layer names in
// GBK, characters that GBK cannot hold as \U+XXXX. Polylines are written as LWPOLYLINE, multi-line texts
// as MTEXT, and every linetype an entity names gets an entry in the linetype table. Numbers are written exactly (shortest round trip).
// Throws FileError when a coordinate, size or angle is not finite: no "inf" or "nan" is ever written.
[[nodiscard]] std::string DxfFileBytes(const DxfDrawing& drawing);

// Writes DxfFileBytes to `file`, replacing it only when the whole file is written. Throws FileError
// naming the file; on failure the file is left as it was.
void WriteDxf(const std::filesystem::path& file, const DxfDrawing& drawing);

}  // namespace ferolin
