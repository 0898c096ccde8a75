#include "io/point_lines.h"

#include <cerrno>
#include <ios>
#include <iterator>
#include <optional>
#include <utility>
#include <algorithm>

#include "io/input_error.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "io/file_error.h"
#include "io/gbk.h"

namespace ferolin {
namespace {

constexpr std::string_view kFullWidthComma = "，";

// The fields of a line: separated by commas (the full-width comma of Chinese input methods as well),
// blanks or tabs.
void splitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
    tokens.clear();
    std::size_t begin = 0;
    std::size_t i = 0;
    const auto cut = [&](std::size_t end) {
        if (end > begin) tokens.push_back(line.substr(begin, end - begin));
    };
    while (i < line.size()) {
        const char c = line[i];
        if (c == ',' || c == ' ' || c == '\t') {
            cut(i);
            begin = ++i;
        } else if (c == kFullWidthComma[0] && line.substr(i, kFullWidthComma.size()) == kFullWidthComma) {
            cut(i);
            begin = i += kFullWidthComma.size();
        } else {
            ++i;
        }
    }
    cut(line.size());
}

std::optional<double> number(std::string_view token) {
    // A token that cannot begin a number (a point name such as "P18") is answered without the
    // conversion's exception: a scanner's file names every one of its million lines.
    std::size_t i = 0;
    while (i < token.size() && token[i] == ' ') ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (i >= token.size() || !((token[i] >= '0' && token[i] <= '9') || token[i] == '.')) return std::nullopt;
    try {
        return TextToNumber(token);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True for a token written as a number, whether or not a double holds it: the number syntax (so an
// overflowing 1e400 too), or a spelling of a value that is not a number (nan, inf, infinity).
bool looksLikeNumber(std::string_view token) {
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    const std::string_view word = token.substr(i);
    const auto is = [&word](std::string_view lower) {
        if (word.size() != lower.size()) return false;
        for (std::size_t k = 0; k < word.size(); ++k) {
            const char c = word[k];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[k]) return false;
        }
        return true;
    };
    if (is("nan") || is("inf") || is("infinity")) return true;
    bool digits = false;
    while (i < token.size() && isDigit(token[i])) digits = true, ++i;
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && isDigit(token[i])) digits = true, ++i;
    }
    if (!digits) return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        while (i < token.size() && isDigit(token[i])) ++i;
    }
    return i == token.size();
}

// Why a token that is not a number this program can compute with was refused.
std::string refusal(std::string_view token) {
    if (looksLikeNumber(token) && token.find_first_of("nNiI") == std::string_view::npos) {
        return "“" + std::string(token) + "”超出可计算的数值范围";
    }
    return "“" + std::string(token) + "”不是有效的数字";
}

// Beyond this many bytes in one line the input is not lines at all (/dev/zero, a binary file) and
// reading stops, rather than skip it for ever.
constexpr std::size_t kMaxSkippedLine = std::size_t{64} << 20;

// A block holds at most this many bytes of lines, whatever their count, so that long lines cannot make
// it large.
constexpr std::size_t kMaxBlockBytes = std::size_t{4} << 20;

// Bytes asked of the input at a time.
constexpr std::streamsize kReadSize = 1 << 16;

const std::string kTooLongReason = "超过" + std::to_string(kMaxInputLine) + "字节，不是每行一个点的输入";

}  // namespace

bool LineReader::fill() {
    std::streambuf* buffer = in_.rdbuf();
    if (buffer == nullptr) throw InputError("无法读取标准输入");
    try {
        const std::streamsize waiting = buffer->in_avail();
        if (waiting > 0) {
            const std::size_t old = buffer_.size();
            buffer_.resize(old + static_cast<std::size_t>(std::min(waiting, kReadSize)));
            const std::streamsize got =
                buffer->sgetn(buffer_.data() + old, static_cast<std::streamsize>(buffer_.size() - old));
            buffer_.resize(old + static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
            if (got > 0) return true;
        }
        // Nothing buffered: wait for at least one byte (a pipe whose writer is slow).
        errno = 0;
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            if (errno != 0 && errno != EAGAIN) throw InputError("无法读取标准输入：" + SystemErrorText(errno));
            return false;
        }
        buffer_.push_back(static_cast<char>(c));
        return true;
    } catch (const std::ios_base::failure& e) {
        throw InputError("无法读取标准输入：" + SystemErrorText(e.code().value() != 0 ? e.code().value() : EIO));
    }
}

bool LineReader::next(RawLines& block, std::size_t most) {
    block.bytes.clear();
    block.lines.clear();
    paused_ = false;
    if (ended_) return false;
    const auto add = [&](std::string_view text, bool tooLong) {
        RawLines::Line line;
        line.number = ++lineNumber_;
        line.tooLong = tooLong;
        if (!tooLong) {
            line.begin = block.bytes.size();
            line.size = text.size();
            block.bytes.append(text);
        }
        block.lines.push_back(line);
    };
    while (block.lines.size() < most && block.bytes.size() < kMaxBlockBytes) {
        if (afterCr_ && at_ < buffer_.size()) {
            if (buffer_[at_] == '\n') ++at_;
            afterCr_ = false;
        }
        const char* const begin = buffer_.data() + at_;
        const char* const end = buffer_.data() + buffer_.size();
        const char* stop = begin;
        while (stop != end && *stop != '\n' && *stop != '\r') ++stop;
        if (stop != end) {
            const auto size = static_cast<std::size_t>(stop - begin);
            const bool tooLong = skipped_ > 0 || size > kMaxInputLine;
            add({begin, size}, tooLong);
            skipped_ = 0;
            afterCr_ = *stop == '\r';
            at_ += size + 1;
            continue;
        }
        // No complete line left: keep the part read, unless it is already too long to be kept.
        const std::size_t partial = buffer_.size() - at_;
        if (skipped_ > 0 || partial > kMaxInputLine) {
            skipped_ += partial;
            buffer_.clear();
            if (skipped_ > kMaxSkippedLine) {
                throw InputError("标准输入第" + std::to_string(lineNumber_ + 1) + "行超过" +
                                 std::to_string(kMaxSkippedLine >> 20) + " MB，不是每行一个点的输入");
            }
        } else {
            buffer_.erase(0, at_);
        }
        at_ = 0;
        // A feed that paused gets the answers for what it sent so far.
        if (!block.lines.empty()) {
            bool nothingWaiting = true;
            try {
                // -1 tells of the end of the input, which the next read finds at once.
                nothingWaiting = in_.rdbuf() == nullptr || in_.rdbuf()->in_avail() == 0;
            } catch (const std::ios_base::failure&) {
                // the next read says what failed
            }
            if (nothingWaiting) {
                paused_ = true;
                return true;
            }
        }
        if (!fill()) {
            ended_ = true;
            if (skipped_ > 0) {
                add({}, true);
            } else if (!buffer_.empty()) {
                add(buffer_, false);
            }
            skipped_ = 0;
            buffer_.clear();
            return !block.lines.empty();
        }
    }
    return true;
}

void LineParser::parse(const RawLines& block, const RawLines::Line& line, ParsedLine& out) {
    out.kind = ParsedLine::Kind::Nothing;
    out.line = line.number;
    out.data = false;
    out.headerIfFirst = false;
    out.name.clear();
    out.reason.clear();
    const auto bad = [&out](std::string reason) {
        out.kind = ParsedLine::Kind::Bad;
        out.data = true;
        out.reason = std::move(reason);
    };
    if (line.tooLong) return bad(kTooLongReason);
    std::string_view text = block.text(line);
    if (line.number == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!IsValidUtf8(text)) {
        auto decoded = GbkToUtf8(text);
        if (!decoded) return bad("含有无效的字节（既不是UTF-8也不是GBK）");
        decoded_ = std::move(*decoded);
        text = decoded_;
    }
    splitTokens(text, tokens_);
    if (tokens_.empty() || tokens_.front().starts_with("#")) return;
    out.data = true;
    if (stations_ != nullptr) return parseStation(text, out);

    const int count = count_;
    parsed_.clear();
    bool anyNumber = false;
    for (const auto token : tokens_) {
        parsed_.push_back(number(token));
        anyNumber = anyNumber || parsed_.back().has_value() || looksLikeNumber(token);
    }
    out.headerIfFirst = !anyNumber;  // none of its fields is written as a number

    const auto size = static_cast<int>(tokens_.size());
    if (size != count && size != count + 1) {
        return bad("应为" + std::to_string(count) + "个数（前面可加点名），却有" + std::to_string(size) + "项：“" +
                   std::string(text) + "”");
    }
    if (size == count && !parsed_.front() && !looksLikeNumber(tokens_.front())) {
        bool restAreNumbers = true;
        for (int i = 1; i < size; ++i) restAreNumbers = restAreNumbers && parsed_[static_cast<std::size_t>(i)];
        if (restAreNumbers) {
            return bad("点名“" + std::string(tokens_.front()) + "”之后应有" + std::to_string(count) + "个数，却只有" +
                       std::to_string(count - 1) + "个");
        }
    }
    const int first = size - count;
    if (first == 1) out.name.assign(tokens_.front());
    for (int i = first; i < size; ++i) {
        const auto& value = parsed_[static_cast<std::size_t>(i)];
        if (!value) return bad(refusal(tokens_[static_cast<std::size_t>(i)]));
        out.numbers[static_cast<std::size_t>(i - first)] = *value;
    }
    out.kind = ParsedLine::Kind::Point;
}

void LineParser::parseStation(std::string_view text, ParsedLine& out) {
    bool anyStation = false;
    for (const auto token : tokens_) {
        try {
            (void)ParseStation(token);
            anyStation = true;
        } catch (const StationError&) {}
    }
    out.headerIfFirst = !anyStation;
    if (tokens_.size() > 2) {
        out.kind = ParsedLine::Kind::Bad;
        out.reason =
            "应为一个桩号（前面可加点名），却有" + std::to_string(tokens_.size()) + "项：“" + std::string(text) + "”";
        return;
    }
    if (tokens_.size() == 2) out.name.assign(tokens_.front());
    try {
        out.numbers[0] = stations_->chainageOf(tokens_.back());
        out.kind = ParsedLine::Kind::Point;
    } catch (const StationError& e) {
        out.kind = ParsedLine::Kind::Bad;
        out.reason = e.what();
    }
}

PointReader::PointReader(std::istream& in, int count, std::function<void(int, const std::string&)> bad,
                         const Stationing* stations)
    : lines_(in), parser_(count, stations), count_(count), bad_(std::move(bad)) {}

bool PointReader::next(std::vector<InputPoint>& block, std::size_t most) {
    block.clear();
    for (;;) {
        while (at_ < raw_.lines.size() && block.size() < most) {
            parser_.parse(raw_, raw_.lines[at_++], parsed_);
            if (parsed_.data) {
                const bool first = std::exchange(firstData_, false);
                if (first && parsed_.headerIfFirst) continue;  // a header line
            }
            if (parsed_.kind == ParsedLine::Kind::Bad) {
                bad_(parsed_.line, parsed_.reason);
            } else if (parsed_.kind == ParsedLine::Kind::Point) {
                InputPoint point;
                point.line = parsed_.line;
                point.name = parsed_.name;
                point.numbers.assign(parsed_.numbers.begin(), parsed_.numbers.begin() + count_);
                block.push_back(std::move(point));
            }
        }
        if (block.size() >= most) return true;
        if (!block.empty() && lines_.paused()) return true;
        if (!lines_.next(raw_, most)) return !block.empty();
        at_ = 0;
    }
}

std::vector<InputPoint> ReadInputPoints(std::istream& in, int count,
                                        const std::function<void(int, const std::string&)>& bad) {
    std::vector<InputPoint> points;
    PointReader reader(in, count, bad);
    std::vector<InputPoint> block;
    while (reader.next(block, 4096)) std::move(block.begin(), block.end(), std::back_inserter(points));
    return points;
}

}  // namespace ferolin
