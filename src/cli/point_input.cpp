#include "cli/point_input.h"

#include <cerrno>
#include <ios>
#include <iterator>
#include <optional>

#include "cli/input_error.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "io/file_error.h"
#include "io/gbk.h"

namespace ferolin::cli {
namespace {

std::vector<std::string> splitTokens(std::string line) {
    // The full-width comma of Chinese input methods separates as well as ",".
    for (std::size_t at = line.find("，"); at != std::string::npos; at = line.find("，", at)) {
        line.replace(at, std::string("，").size(), ",");
    }
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : line) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!current.empty()) tokens.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

std::optional<double> number(const std::string& token) {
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
bool looksLikeNumber(const std::string& token) {
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::string word = token.substr(i);
    for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (word == "nan" || word == "inf" || word == "infinity") return true;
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
std::string refusal(const std::string& token) {
    if (looksLikeNumber(token) && token.find_first_of("nNiI") == std::string::npos) {
        return "“" + token + "”超出可计算的数值范围";
    }
    return "“" + token + "”不是有效的数字";
}

enum class LineRead { Line, TooLong, End };

// Beyond this many bytes in one line the input is not lines at all (/dev/zero, a binary file) and
// reading stops, rather than skip it for ever.
constexpr std::size_t kMaxSkippedLine = std::size_t{64} << 20;

// One line ending in LF, CR or CRLF (the last one may have no end). A line over kMaxInputLine bytes,
// which no list of numbers needs, is skipped to its end without being kept (TooLong). Throws InputError
// for a failing read (standard input closed, a folder, a device error) and for a line so long that the
// input cannot be lines.
LineRead readLine(std::istream& in, std::string& line, int lineNumber) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) throw InputError("无法读取标准输入");
    std::size_t skipped = 0;
    try {
        for (;;) {
            errno = 0;
            const int c = buffer->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                if (errno != 0 && errno != EAGAIN) throw InputError("无法读取标准输入：" + SystemErrorText(errno));
                if (skipped > 0) return LineRead::TooLong;
                return line.empty() ? LineRead::End : LineRead::Line;
            }
            if (c == '\n' || c == '\r') {
                if (c == '\r' && buffer->sgetc() == '\n') buffer->sbumpc();
                return skipped > 0 ? LineRead::TooLong : LineRead::Line;
            }
            if (skipped > 0 || line.size() >= kMaxInputLine) {
                if (skipped == 0) {
                    skipped = line.size();
                    std::string().swap(line);
                }
                if (++skipped > kMaxSkippedLine) {
                    throw InputError("标准输入第" + std::to_string(lineNumber) + "行超过" +
                                     std::to_string(kMaxSkippedLine >> 20) + " MB，不是每行一个点的输入");
                }
                continue;
            }
            line.push_back(static_cast<char>(c));
        }
    } catch (const std::ios_base::failure& e) {
        throw InputError("无法读取标准输入：" + SystemErrorText(e.code().value() != 0 ? e.code().value() : EIO));
    }
}

}  // namespace

PointReader::PointReader(std::istream& in, int count, std::function<void(int, const std::string&)> bad)
    : in_(in), count_(count), bad_(std::move(bad)) {}

bool PointReader::nothingWaiting() const {
    std::streambuf* buffer = in_.rdbuf();
    try {
        return buffer == nullptr || buffer->in_avail() <= 0;
    } catch (const std::ios_base::failure&) {
        return true;  // the next read says what failed
    }
}

bool PointReader::next(std::vector<InputPoint>& block, std::size_t most) {
    block.clear();
    if (ended_) return false;
    while (block.size() < most) {
        const LineRead read = readLine(in_, line_, lineNumber_ + 1);
        if (read == LineRead::End) {
            ended_ = true;
            return !block.empty();
        }
        ++lineNumber_;
        if (read == LineRead::TooLong) {
            bad_(lineNumber_, "超过" + std::to_string(kMaxInputLine) + "字节，不是每行一个点的输入");
            firstData_ = false;
        } else if (auto point = parse()) {
            block.push_back(std::move(*point));
        }
        // A feed that paused gets the answers for what it sent so far.
        if (!block.empty() && nothingWaiting()) break;
    }
    return true;
}

std::optional<InputPoint> PointReader::parse() {
    const int count = count_;
    const int lineNumber = lineNumber_;
    std::string& line = line_;
    const auto& bad = bad_;
    if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (!IsValidUtf8(line)) {
        auto decoded = GbkToUtf8(line);
        if (!decoded) {
            bad(lineNumber, "含有无效的字节（既不是UTF-8也不是GBK）");
            firstData_ = false;
            return std::nullopt;
        }
        line = std::move(*decoded);
    }
    const std::vector<std::string> tokens = splitTokens(line);
    if (tokens.empty() || tokens.front().starts_with("#")) return std::nullopt;
    const bool isFirst = firstData_;
    firstData_ = false;

    std::vector<std::optional<double>> parsed;
    std::vector<bool> numeric;  // written as a number, though perhaps not one a double holds
    bool anyNumber = false;
    for (const auto& token : tokens) {
        parsed.push_back(number(token));
        numeric.push_back(parsed.back().has_value() || looksLikeNumber(token));
        anyNumber = anyNumber || numeric.back();
    }
    if (isFirst && !anyNumber) return std::nullopt;  // a header line: none of its fields is written as a number

    const auto size = static_cast<int>(tokens.size());
    if (size != count && size != count + 1) {
        bad(lineNumber, "应为" + std::to_string(count) + "个数（前面可加点名），却有" + std::to_string(size) +
                            "项：“" + line + "”");
        return std::nullopt;
    }
    if (size == count && !numeric.front()) {
        bool restAreNumbers = true;
        for (int i = 1; i < size; ++i) restAreNumbers = restAreNumbers && parsed[static_cast<std::size_t>(i)];
        if (restAreNumbers) {
            bad(lineNumber, "点名“" + tokens.front() + "”之后应有" + std::to_string(count) + "个数，却只有" +
                                std::to_string(count - 1) + "个");
            return std::nullopt;
        }
    }
    InputPoint point;
    point.line = lineNumber;
    const int first = size - count;
    if (first == 1) point.name = tokens.front();
    for (int i = first; i < size; ++i) {
        if (!parsed[static_cast<std::size_t>(i)]) {
            bad(lineNumber, refusal(tokens[static_cast<std::size_t>(i)]));
            return std::nullopt;
        }
        point.numbers.push_back(*parsed[static_cast<std::size_t>(i)]);
    }
    return point;
}

std::vector<InputPoint> ReadInputPoints(std::istream& in, int count,
                                        const std::function<void(int, const std::string&)>& bad) {
    std::vector<InputPoint> points;
    PointReader reader(in, count, bad);
    std::vector<InputPoint> block;
    while (reader.next(block, 4096)) std::move(block.begin(), block.end(), std::back_inserter(points));
    return points;
}

}  // namespace ferolin::cli
