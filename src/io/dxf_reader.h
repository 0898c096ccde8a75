#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "io/dxf_drawing.h"
#include "io/file_error.h"

namespace ferolin {

struct DxfReadResult {
    DxfDrawing drawing;
    // Entities of model space that the drawing cannot hold (hatches, dimensions, splines, paper space,
    // coordinates beyond 1e12, ...): skipped and counted.
    std::size_t skipped = 0;
};

// What a read running on another thread shares with the thread that waits for it.
struct DxfReadProgress {
    std::atomic<bool> cancelled{false};     // set by the waiting thread: the read stops soon after
    std::atomic<std::size_t> bytesRead{0};  // how far the read has come through the file, in bytes
    std::atomic<std::size_t> fileBytes{0};  // the size of the file, once it is read in
};

// Thrown by a read that stopped because it was cancelled.
class DxfReadCancelled : public FileError {
public:
    using FileError::FileError;
};

// DXF files larger than this are refused before they are read.
inline constexpr std::size_t kMaxDxfFileBytes = std::size_t{512} << 20;

// Reads an ASCII DXF file (R12 to 2018): lines, plane polylines (with their bulges, closed flag and
// constant width; polylines in space as lines), points, circles, arcs, texts, multi-line texts (as
// plain text), block references (expanded within a work budget), the layers with their colours, and each
// entity's layer, colour and linetype. Texts are GBK or another code page by $DWGCODEPAGE before AutoCAD 2007 and UTF-8 from it on,
// with \U+XXXX escapes; a file that begins with a UTF-8 byte-order mark is UTF-8. Throws FileError naming
// the file when it cannot be read, is larger than kMaxDxfFileBytes, is not a DXF file, or memory runs out.
// With `progress`, the read reports how far it has come and throws DxfReadCancelled once cancelled.
[[nodiscard]] DxfReadResult ReadDxf(const std::filesystem::path& file, DxfReadProgress* progress = nullptr);

// The same for the bytes of a file; `name` names it in messages.
[[nodiscard]] DxfReadResult ReadDxfBytes(std::string_view bytes, const std::string& name,
                                         DxfReadProgress* progress = nullptr);

}  // namespace ferolin
