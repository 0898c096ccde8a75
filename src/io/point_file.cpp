#include "io/point_file.h"

#include <cerrno>
#include <fstream>

#include "io/point_lines.h"
#include "io/file_error.h"

namespace ferolin {

std::vector<ScanPointInput> ReadScanPointFile(const std::filesystem::path& file,
                                              const std::function<void(const std::string&)>& bad,
                                              const std::atomic<bool>* cancel) {
    std::ifstream in(file, std::ios::binary);
    const std::string quoted = QuotedFileName(file.string());
    if (!in) throw FileError("无法打开点文件" + quoted + "：" + SystemErrorText(errno));
    PointReader reader(in, 3, [&](int line, const std::string& reason) {
        bad("点文件" + quoted + "第" + std::to_string(line) + "行：" + reason);
    });
    std::vector<ScanPointInput> points;
    std::vector<InputPoint> block;
    while (reader.next(block, 4096)) {
        for (InputPoint& p : block) {
            points.push_back({std::move(p.name), p.line, p.numbers[0], p.numbers[1], p.numbers[2]});
        }
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) break;
    }
    return points;
}

}  // namespace ferolin
