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

bool isFullWidthComma(std::string_view line, std::size_t i) {
    return line[i] == kFullWidthComma[0] && line.substr(i, kFullWidthComma.size()) == kFullWidthComma;
}

// The fields of a line. A comma (the full-width comma of Chinese input methods as well) or a tab ends a
// field; blanks around a field are trimmed, and a run of blanks between two fields separates them. With
// `keepEmpty` an empty field between two separators keeps its place (CASS's empty code); without it empty
// fields are dropped, as chainage lines always read.
void splitTokens(std::string_view line, std::vector<std::string_view>& tokens, bool keepEmpty) {
    tokens.clear();
    const std::size_t n = line.size();
    std::size_t i = 0;
    bool due = true;  // a field is due: at the start and after a comma or tab
    bool afterSeparator = false;
    for (;;) {
        while (i < n && line[i] == ' ') ++i;
        if (i >= n) {
            if (keepEmpty && afterSeparator && due) tokens.emplace_back();
            return;
        }
        const char c = line[i];
        const std::size_t separator = c == ',' || c == '\t'       ? 1
                                      : isFullWidthComma(line, i) ? kFullWidthComma.size()
                                                                  : 0;
        if (separator > 0) {
            if (keepEmpty && due) tokens.emplace_back();
            i += separator;
            due = afterSeparator = true;
            continue;
        }
        const std::size_t begin = i;
        while (i < n && line[i] != ' ' && line[i] != ',' && line[i] != '\t' && !isFullWidthComma(line, i)) ++i;
        tokens.push_back(line.substr(begin, i - begin));
        due = false;
    }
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
    out.hasHeight = false;
    out.skip = ParsedLine::Skip::None;
    out.name.clear();
    out.code.clear();
    out.reason.clear();
    if (line.tooLong) {
        out.kind = ParsedLine::Kind::Bad;
        out.data = true;
        out.reason = kTooLongReason;
        return;
    }
    std::string_view text = block.text(line);
    if (line.number == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // SDR33 fields are counted in the file's own bytes: each text field is decoded on its own.
    if (stations_ == nullptr && layout_.format == PointFormat::Sdr) return parseSdr(text, out);
    if (!IsValidUtf8(text)) {
        auto decoded = GbkToUtf8(text);
        if (!decoded) {
            out.kind = ParsedLine::Kind::Bad;
            out.data = true;
            out.reason = "含有无效的字节（既不是UTF-8也不是GBK）";
            return;
        }
        decoded_ = std::move(*decoded);
        text = decoded_;
    }
    if (stations_ == nullptr && layout_.format == PointFormat::Gsi) return parseGsi(text, out);
    const bool keepEmpty = stations_ == nullptr && count_ >= 2;
    splitTokens(text, tokens_, keepEmpty);
    // Empty fields at the end leave the optional ones out; a line of nothing but separators is blank.
    while (!tokens_.empty() && tokens_.back().empty()) tokens_.pop_back();
    if (tokens_.empty() || tokens_.front().starts_with("#")) return;
    out.data = true;
    if (stations_ != nullptr) return parseStation(text, out);
    if (layout_.format == PointFormat::Xyz) return parseXyz(text, out);
    parseColumns(text, out);
}

namespace {

void setBad(ParsedLine& out, std::string reason) {
    out.kind = ParsedLine::Kind::Bad;
    out.reason = std::move(reason);
}

// A field that must hold a coordinate: the number, or why the line is bad.
bool readNumber(std::string_view token, const char* what, double& value, ParsedLine& out) {
    if (token.empty()) {
        setBad(out, std::string(what) + "为空");
        return false;
    }
    const auto parsed = number(token);
    if (!parsed) {
        setBad(out, std::string(what) + refusal(token));
        return false;
    }
    value = *parsed;
    return true;
}

}  // namespace

void LineParser::parseXyz(std::string_view text, ParsedLine& out) {
    const int count = count_;
    parsed_.clear();
    bool anyNumber = false;
    for (const auto token : tokens_) {
        parsed_.push_back(number(token));
        anyNumber = anyNumber || parsed_.back().has_value() || looksLikeNumber(token);
    }
    out.headerIfFirst = !anyNumber;  // none of its fields is written as a number

    const auto size = static_cast<int>(tokens_.size());
    // 点名,X,Y[,H][,编码]: beyond the count's own fields (with or without the name) a height and a code.
    // A fifth field written as a number is no code but one number too many (a mistake in the file's columns).
    const bool longForm = count >= 2 && ((size == 5 && !looksLikeNumber(tokens_[4])) || (count == 2 && size == 4));
    if (size != count && size != count + 1 && !longForm) {
        return setBad(out, "应为" + std::to_string(count) + "个数（前面可加点名），却有" + std::to_string(size) +
                               "项：“" + std::string(text) + "”");
    }
    if (size == count && !parsed_.front() && !looksLikeNumber(tokens_.front())) {
        bool restAreNumbers = true;
        for (int i = 1; i < size; ++i) restAreNumbers = restAreNumbers && parsed_[static_cast<std::size_t>(i)];
        if (restAreNumbers) {
            return setBad(out, "点名“" + std::string(tokens_.front()) + "”之后应有" + std::to_string(count) +
                                   "个数，却只有" + std::to_string(count - 1) + "个");
        }
    }
    const int first = size == count ? 0 : 1;
    if (first == 1) out.name.assign(tokens_.front());
    static constexpr const char* kNames[] = {"X", "Y", "H"};
    const int numbers = longForm ? std::min(size - 1, 3) : count;
    for (int i = 0; i < numbers; ++i) {
        const auto at = static_cast<std::size_t>(first + i);
        const auto& value = parsed_[at];
        if (count >= 2 && tokens_[at].empty()) {
            if (i == 2 && count == 2) continue;  // no height: it is optional here
            return setBad(out, std::string(kNames[i]) + "为空");
        }
        if (!value)
            return setBad(out, count >= 2 && longForm ? kNames[i] + refusal(tokens_[at]) : refusal(tokens_[at]));
        out.numbers[static_cast<std::size_t>(i)] = *value;
        if (i == 2) out.hasHeight = true;
    }
    if (longForm && size == 5) out.code.assign(tokens_[4]);
    out.kind = ParsedLine::Kind::Point;
}

void LineParser::parseColumns(std::string_view text, ParsedLine& out) {
    struct Columns {
        int name, code, x, y, height;
        int least, most;
        const char* shape;
    };
    static constexpr Columns kCass{0, 1, 3, 2, 4, 4, 5, "点名,编码,Y,X[,H]"};
    static constexpr Columns kPnezd{0, 4, 1, 2, 3, 3, 5, "点名,N,E[,Z][,D]"};
    static constexpr Columns kPenzd{0, 4, 2, 1, 3, 3, 5, "点名,E,N[,Z][,D]"};
    const Columns& c = layout_.format == PointFormat::Cass    ? kCass
                       : layout_.format == PointFormat::Pnezd ? kPnezd
                                                              : kPenzd;
    bool anyNumber = false;
    for (const auto token : tokens_) anyNumber = anyNumber || looksLikeNumber(token);
    const auto size = static_cast<int>(tokens_.size());
    // A header, or the count of points that CASS writes alone on the first line.
    out.headerIfFirst = !anyNumber || size == 1;
    if (size < c.least || size > c.most) {
        return setBad(
            out, "应为" + std::string(c.shape) + "，却有" + std::to_string(size) + "项：“" + std::string(text) + "”");
    }
    const auto field = [&](int i) { return i < size ? tokens_[static_cast<std::size_t>(i)] : std::string_view(); };
    if (!readNumber(field(c.x), "X", out.numbers[0], out)) return;
    if (!readNumber(field(c.y), "Y", out.numbers[1], out)) return;
    if (!field(c.height).empty()) {
        if (!readNumber(field(c.height), "H", out.numbers[2], out)) return;
        out.hasHeight = true;
    } else if (count_ >= 3) {
        return setBad(out, "没有高程H");
    }
    out.name.assign(field(c.name));
    out.code.assign(field(c.code));
    out.kind = ParsedLine::Kind::Point;
}

namespace {

// Metres per unit of a GSI length word's unit digit (its sixth character): 0 mm, 1 1/1000 ft, 6 0.1 mm,
// 7 1/10000 ft, 8 0.01 mm. The digits of an angle unit give nothing.
std::optional<double> GsiUnit(char digit) {
    switch (digit) {
        case '0': return 1e3;
        case '6': return 1e4;
        case '8': return 1e5;
        default: return std::nullopt;
    }
}

constexpr double kFoot = 0.3048;

// A GSI word's value of `data` digits in the unit of `unit`, signed; nullopt when it is not one.
std::optional<double> GsiLength(char unit, char sign, std::string_view data) {
    if (data.empty() || data.size() > 16) return std::nullopt;
    std::int64_t digits = 0;
    for (const char c : data) {
        if (!isDigit(c)) return std::nullopt;
        digits = digits * 10 + (c - '0');
    }
    double value = 0;
    if (unit == '1') {
        value = static_cast<double>(digits) * kFoot / 1e3;
    } else if (unit == '7') {
        value = static_cast<double>(digits) * kFoot / 1e4;
    } else if (const auto divisor = GsiUnit(unit)) {
        value = static_cast<double>(digits) / *divisor;
    } else {
        return std::nullopt;
    }
    return sign == '-' ? -value : value;
}

// The start of a word for a message: at most 40 bytes, never half a character.
std::string shownWord(std::string_view word) {
    std::size_t size = std::min<std::size_t>(word.size(), 40);
    while (size > 0 && size < word.size() && (static_cast<unsigned char>(word[size]) & 0xC0) == 0x80) --size;
    return std::string(word.substr(0, size));
}

// A GSI text word's data: the zeros that pad it on the left dropped (an id of zeros stays "0").
std::string_view GsiText(std::string_view data) {
    while (data.size() > 1 && data.front() == '0') data.remove_prefix(1);
    return data;
}

}  // namespace

void LineParser::parseGsi(std::string_view text, ParsedLine& out) {
    // A block: words separated by blanks, GSI-16 blocks led by "*". Each word is its index (2 digits), 4
    // digits of information (for word 11 the block number; for lengths the sixth character is the unit),
    // the sign and 8 or 16 characters of data.
    std::size_t i = 0;
    bool any = false, east = false, north = false, station = false;
    const auto next = [&]() -> std::string_view {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t begin = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        return text.substr(begin, i - begin);
    };
    for (std::string_view word = next(); !word.empty(); word = next()) {
        if (!any && word.front() == '*') word.remove_prefix(1);
        any = out.data = true;  // never a header: the first block is a point like the others
        if (word.size() < 8 || !isDigit(word[0]) || !isDigit(word[1]) || (word[6] != '+' && word[6] != '-')) {
            return setBad(out, "“" + shownWord(word) + "”不是GSI字（2位字号、4位信息、符号和数据）");
        }
        const int index = (word[0] - '0') * 10 + (word[1] - '0');
        const std::string_view data = word.substr(7);
        if (index == 11) {
            out.name.assign(GsiText(data));
        } else if (index == 71) {
            out.code.assign(GsiText(data));
        } else if (index >= 81 && index <= 83) {
            const auto value = GsiLength(word[5], word[6], data);
            if (!value) {
                return setBad(out, "字" + std::to_string(index) + "“" + shownWord(word) +
                                       "”不是长度（单位位应为0、1、6、7或8，数据应为数字）");
            }
            if (index == 81) out.numbers[1] = *value, east = true;
            if (index == 82) out.numbers[0] = *value, north = true;
            if (index == 83) out.numbers[2] = *value, out.hasHeight = true;
        } else if (index >= 84 && index <= 86) {
            station = true;
        }
    }
    if (!any) return;
    if (!east || !north) {
        out.hasHeight = false;
        out.skip = station ? ParsedLine::Skip::Station : ParsedLine::Skip::NoCoordinates;
        return;
    }
    if (count_ >= 3 && !out.hasHeight) return setBad(out, "块中没有字83（高程）");
    out.kind = ParsedLine::Kind::Point;
}

namespace {

constexpr std::size_t kSdrField = 16;

std::string_view SdrField(std::string_view record, std::size_t at) {
    if (at >= record.size()) return {};
    std::string_view field = record.substr(at, kSdrField);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    return field;
}

}  // namespace

void LineParser::parseSdr(std::string_view raw, ParsedLine& out) {
    // Records: 2 digits of type, 2 characters of derivation, then 16-character fields. 08KI and 08TP hold a
    // point: its name, two coordinates in the header's order, the elevation and the code.
    std::string_view record = raw;
    while (!record.empty() && (record.back() == ' ' || record.back() == '\t')) record.remove_suffix(1);
    if (record.empty()) return;
    out.data = true;  // never a header
    const std::string_view type = record.substr(0, 2);
    if (type == "00") {
        // The header: a later one that orders the coordinates otherwise than the first cannot be followed.
        const std::string_view units = record.size() >= 6 ? record.substr(record.size() - 6) : std::string_view();
        const bool digits = std::all_of(units.begin(), units.end(), isDigit) && units.size() == 6;
        if (digits && ((units[4] == '2') != layout_.eastFirst)) {
            return setBad(out, "SDR33文件头的坐标顺序与文件开头的不同（本程序按第一个文件头读所有记录）");
        }
        return;
    }
    if (type == "02") {
        out.skip = ParsedLine::Skip::Station;
        return;
    }
    const std::string_view kind = record.substr(0, 4);
    if (kind != "08KI" && kind != "08TP") {
        out.skip = ParsedLine::Skip::OtherRecord;
        return;
    }
    if (record.size() <= 4 + 2 * kSdrField) {
        return setBad(out, "08记录太短：应有点名和两个坐标（每项16个字符）");
    }
    const auto text = [this](std::string_view field, std::string& to) {
        if (IsValidUtf8(field)) {
            to.assign(field);
            return true;
        }
        auto decoded = GbkToUtf8(field);
        if (!decoded) return false;
        to = std::move(*decoded);
        return true;
    };
    if (!text(SdrField(record, 4), out.name) || !text(SdrField(record, 4 + 4 * kSdrField), out.code)) {
        return setBad(out, "含有无效的字节（既不是UTF-8也不是GBK）");
    }
    // A number field is read in the file's bytes; one that is no text is refused without repeating its bytes.
    for (std::size_t at = 4 + kSdrField; at < 4 + 4 * kSdrField; at += kSdrField) {
        if (!IsValidUtf8(SdrField(record, at))) return setBad(out, "坐标或高程含有无效的字节（应为数字）");
    }
    double first = 0, second = 0;
    const char* const firstName = layout_.eastFirst ? "E" : "N";
    const char* const secondName = layout_.eastFirst ? "N" : "E";
    if (!readNumber(SdrField(record, 4 + kSdrField), firstName, first, out)) return;
    if (!readNumber(SdrField(record, 4 + 2 * kSdrField), secondName, second, out)) return;
    const double unit = layout_.metresPerUnit;
    out.numbers[0] = (layout_.eastFirst ? second : first) * unit;
    out.numbers[1] = (layout_.eastFirst ? first : second) * unit;
    const std::string_view elevation = SdrField(record, 4 + 3 * kSdrField);
    if (!elevation.empty()) {
        if (!readNumber(elevation, "高程", out.numbers[2], out)) return;
        out.numbers[2] *= unit;
        out.hasHeight = true;
    } else if (count_ >= 3) {
        return setBad(out, "没有高程");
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

void CountSkipped(ParsedLine::Skip skip, SkippedRecords& skipped) {
    switch (skip) {
        case ParsedLine::Skip::None: break;
        case ParsedLine::Skip::NoCoordinates: ++skipped.noCoordinates; break;
        case ParsedLine::Skip::Station: ++skipped.stations; break;
        case ParsedLine::Skip::OtherRecord: ++skipped.others; break;
    }
}

PointReader::PointReader(std::istream& in, int count, std::function<void(int, const std::string&)> bad,
                         const Stationing* stations, PointLayout layout)
    : lines_(in), parser_(count, stations, layout), count_(count), bad_(std::move(bad)) {}

bool PointReader::next(std::vector<InputPoint>& block, std::size_t most) {
    block.clear();
    for (;;) {
        while (at_ < raw_.lines.size() && block.size() < most) {
            parser_.parse(raw_, raw_.lines[at_++], parsed_);
            if (parsed_.data) {
                const bool first = std::exchange(firstData_, false);
                if (first && parsed_.headerIfFirst) continue;  // a header line
            }
            CountSkipped(parsed_.skip, skipped_);
            if (parsed_.kind == ParsedLine::Kind::Bad) {
                bad_(parsed_.line, parsed_.reason);
            } else if (parsed_.kind == ParsedLine::Kind::Point) {
                InputPoint point;
                point.line = parsed_.line;
                point.name = parsed_.name;
                point.numbers.assign(parsed_.numbers.begin(), parsed_.numbers.begin() + count_);
                point.hasHeight = parsed_.hasHeight;
                point.height = parsed_.numbers[2];
                point.code = parsed_.code;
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
