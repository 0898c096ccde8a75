#include "io/point_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <optional>
#include <streambuf>
#include <string_view>

#include "io/input_error.h"
#include "core/alignment/element_table.h"
#include "core/numbers.h"
#include "core/profile/profile.h"
#include "io/point_lines.h"
#include "io/file_error.h"

namespace ferolin {
namespace {

// The bytes judged before any line is read: enough to tell a program or a UTF-16 file from text.
constexpr std::size_t kFirstBlock = 65536;

// Serves the bytes already taken from a stream, then the rest of it (a pipe cannot be rewound).
class PrefixedBuffer : public std::streambuf {
public:
    PrefixedBuffer(std::string prefix, std::streambuf* rest) : prefix_(std::move(prefix)), rest_(rest) {
        setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const std::streamsize got = rest_->sgetn(buffer_, sizeof buffer_);
        if (got <= 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string prefix_;
    std::streambuf* rest_;
    char buffer_[kFirstBlock];
};

// Why the first bytes of a file are no text of points: a NUL (UTF-16 text has one in every other byte,
// a program's file many) or another control byte that no text editor writes.
std::optional<std::string> NotTextReason(std::string_view head) {
    if (head.size() >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF'))) {
        return std::string("文件是UTF-16编码，请另存为GBK或UTF-8编码的文本");
    }
    const auto control = std::find_if(head.begin(), head.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' && b != 0x1a;
    });
    if (control == head.end()) return std::nullopt;
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(head.begin(), control, '\n'));
    const auto b = static_cast<unsigned char>(*control);
    const std::string shown =
        b == 0 ? std::string("NUL") : std::string("0x") + "0123456789ABCDEF"[b >> 4] + "0123456789ABCDEF"[b & 15];
    return "第" + std::to_string(line) + "行含有控制字符（" + shown + "），不是文本文件";
}

// Coordinates no survey of the program's alignments holds, refused as the line is read so that no part of
// the report computes with them: X and Y as the element tables' coordinates, Z as the profile's elevations.
std::optional<std::string> OutOfRange(const InputPoint& p) {
    const char* const names[] = {"X", "Y"};
    for (int i = 0; i < 2; ++i) {
        if (!(std::fabs(p.numbers[static_cast<std::size_t>(i)]) <= kMaxCoordinate)) {
            return std::string(names[i]) + " " + NumberToText(p.numbers[static_cast<std::size_t>(i)]) +
                   "超出±100000公里";
        }
    }
    if (p.hasHeight && !(std::fabs(p.height) <= kMaxPviElevation))
        return "Z " + NumberToText(p.height) + "超出±10000米";
    return std::nullopt;
}

}  // namespace

std::vector<std::string> PointFileRead::notes() const {
    std::vector<std::string> lines = {chosen.said};
    if (skipped.any()) lines.push_back(SkippedNote(chosen.layout.format, skipped));
    return lines;
}

PointFileRead ReadPointFile(const std::filesystem::path& file, const PointFileOptions& options,
                            const std::function<void(const std::string&)>& bad,
                            const std::function<void(InputPoint&)>& point, const std::atomic<bool>* cancel) {
    const std::string quoted = QuotedFileName(file.string());
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored))
        throw FileError("无法打开点文件" + quoted + "：" + SystemErrorText(EISDIR));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileError("无法打开点文件" + quoted + "：" + SystemErrorText(errno));
    // A file that is not text is refused whole after its first block, instead of a bad line for each of
    // its thousands of lines.
    std::string head(kFirstBlock, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw InputError("无法读取点文件" + quoted + "：" + SystemErrorText(errno));
    if (auto reason = NotTextReason(head)) throw InputError("点文件" + quoted + *reason + "，未读入任何点");
    PointFileRead read;
    read.chosen =
        ChoosePointLayout(options.format, file.filename().string(), FirstLinesOf(head, 200, head.size() < kFirstBlock));
    const PointFormat format = read.chosen.layout.format;
    in.clear();
    PrefixedBuffer buffer(std::move(head), in.rdbuf());
    std::istream text(&buffer);
    const int count = options.heightRequired ? 3 : 2;
    PointReader reader(
        text, count,
        [&](int line, const std::string& reason) {
            bad("点文件" + quoted + "第" + std::to_string(line) + "行：" + reason);
        },
        nullptr, read.chosen.layout);
    // Points wait here until the northing/easting check has seen enough of them.
    std::optional<SwapCheck> check;
    if (options.swapBox) check.emplace(*options.swapBox, format);
    std::vector<InputPoint> held;
    const auto judge = [&] {
        if (auto refusal = check->refusal()) throw InputError("点文件" + quoted + "：" + *refusal);
        check.reset();
        for (InputPoint& p : held) point(p);
        held.clear();
    };
    std::vector<InputPoint> block;
    while (reader.next(block, 4096)) {
        for (InputPoint& p : block) {
            if (auto reason = OutOfRange(p)) {
                bad("点文件" + quoted + "第" + std::to_string(p.line) + "行：" + *reason);
                continue;
            }
            ++read.points;
            if (check) {
                check->add(p.numbers[0], p.numbers[1]);
                held.push_back(std::move(p));
                if (check->enough()) judge();
            } else {
                point(p);
            }
        }
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) break;
        if (options.bytesRead != nullptr) {
            const std::streamoff at = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
            if (at > 0) options.bytesRead->store(static_cast<std::uintmax_t>(at), std::memory_order_relaxed);
        }
    }
    if (check) judge();
    read.skipped = reader.skipped();
    return read;
}

std::vector<ScanPointInput> ReadScanPointFile(const std::filesystem::path& file,
                                              const std::function<void(const std::string&)>& bad,
                                              const std::atomic<bool>* cancel, const PointFileOptions& options,
                                              PointFileRead* read) {
    PointFileOptions scan = options;
    scan.heightRequired = true;
    std::vector<ScanPointInput> points;
    PointFileRead found = ReadPointFile(
        file, scan, bad,
        [&](InputPoint& p) {
            points.push_back({std::move(p.name), p.line, p.numbers[0], p.numbers[1], p.numbers[2]});
        },
        cancel);
    if (read != nullptr) *read = std::move(found);
    return points;
}

}  // namespace ferolin
