/*
 * Turns a list of points into the complete bytes of one of four point-file formats, and maps the
 * formats to and from their short names. PointFileBytes first checks every point (name and code
 * through NameRefusal, finite coordinates) and throws on the first one that fails, so no text is
 * built for a list that cannot be written whole. It then builds the file in the chosen format.
 * GSI-16 and SDR33 lines are put together from the padded 16-character fields that the helpers
 * below make.
 */
#include "io/point_writers.h"

#include <cmath>
#include <cstdint>

#include "core/numbers.h"
#include "io/gbk.h"
#include "io/input_error.h"

namespace ferolin {
namespace {

// The width of a GSI-16 data field and of an SDR33 field, and so also the longest name either
// format takes.
constexpr std::size_t kInstrumentField = 16;

// The numbers of the files: rounded to the format's unit, without a sign on a zero.
std::string rounded(double value, int decimals) {
    // A value that rounds to zero, negative zero included, is written as 0.0, so a small negative
    // number never comes out with a minus sign.
    const double r = RoundTo(decimals, value);
    return NumberToText(r == 0 ? 0.0 : r);
}

// Quotes, CR and LF count as separators as well as commas, blanks and tabs; the full-width comma
// is looked for as its UTF-8 byte sequence.
bool hasSeparator(std::string_view text) {
    return text.find_first_of(",\t \"\r\n") != std::string_view::npos || text.find("，") != std::string_view::npos;
}

bool isPrintableAscii(std::string_view text) {
    for (const char c : text) {
        // Bytes of 0x80 and above fail here whether char is signed (negative, so at most ' ') or
        // unsigned (above '~'), so any non-ASCII name is refused.
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

// A GSI-16 word: index, four characters of information, the sign and 16 characters of data.
std::string gsiWord(std::string_view index, std::string_view info, char sign, std::string_view data) {
    // Needs data.size() ≤ 16: NameRefusal keeps names and codes that short, and gsiLength keeps
    // digits under 17. For example "81" + "..06" + '+' + "1234567" gives
    // "81..06+0000000001234567", 23 characters.
    std::string word(index);
    word.append(info);
    word.push_back(sign);
    word.append(kInstrumentField - data.size(), '0');
    word.append(data);
    return word;
}

std::string gsiLength(std::string_view index, double metres, const std::string& name) {
    // Metres become whole units of 0.1 mm, e.g. 123.45678 rounds to 123.4568 and becomes 1234568;
    // the bound keeps the digits within the 16 of the field, and the negated test also refuses
    // NaN.
    const double tenths = std::round(RoundTo(4, metres) * 1e4);
    if (!(std::fabs(tenths) < 1e16))
        throw InputError("点“" + name + "”的坐标" + NumberToText(metres) + "超出GSI-16的16位");
    const auto digits = static_cast<std::int64_t>(std::fabs(tenths));
    // The unit digit 6: the last digit is 0.1 mm.
    return gsiWord(index, "..06", tenths < 0 ? '-' : '+', std::to_string(digits));
}

// Neither pad shortens a text already at or past the width.
std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Four decimals is 0.1 mm. The length is checked before the padding, which right-aligns the number
// with leading blanks in its field.
std::string sdrNumber(double value, const std::string& name) {
    std::string text = rounded(value, 4);
    if (text.size() > kInstrumentField) {
        throw InputError("点“" + name + "”的坐标" + text + "超出SDR33的16个字符");
    }
    return padLeft(text, kInstrumentField);
}

}  // namespace

std::optional<PointTarget> PointTargetNamed(std::string_view name) {
    if (name == "cass") return PointTarget::Cass;
    if (name == "gsi16") return PointTarget::Gsi16;
    if (name == "sdr") return PointTarget::Sdr;
    if (name == "csv") return PointTarget::Csv;
    return std::nullopt;
}

std::string_view PointTargetName(PointTarget target) {
    switch (target) {
        case PointTarget::Cass: return "cass";
        case PointTarget::Gsi16: return "gsi16";
        case PointTarget::Sdr: return "sdr";
        case PointTarget::Csv: return "csv";
    }
    // Reached only for a value outside the named enumerators.
    return "csv";
}

std::optional<std::string> NameRefusal(PointTarget target, std::string_view name) {
    const std::string quoted = "“" + std::string(name) + "”";
    switch (target) {
        case PointTarget::Cass:
        case PointTarget::Csv:
            // Cass and Csv share the separator rule, because either one would split the line's
            // fields; only Cass must also be encodable in GBK.
            if (hasSeparator(name)) return quoted + "含有分隔符（逗号、空格、制表符或引号）";
            if (target == PointTarget::Cass && FirstCharacterNotInGbk(name)) {
                return quoted + "含有GBK编码之外的字符“" + *FirstCharacterNotInGbk(name) + "”";
            }
            return std::nullopt;
        case PointTarget::Gsi16:
            if (!isPrintableAscii(name)) return quoted + "含有GSI不能写的字符（只能是ASCII字母、数字和符号）";
            if (name.size() > kInstrumentField) return quoted + "超过GSI-16的16个字符";
            // The reader drops the zeros that pad a GSI id on the left, as instruments write them.
            if (name.size() > 1 && name.front() == '0') return quoted + "以0开头，GSI中前面的0读回时会丢掉";
            return std::nullopt;
        case PointTarget::Sdr: {
            // SDR33 fields hold raw GBK bytes, so the 16-character limit counts encoded bytes: a
            // Chinese character counts as two.
            const auto gbk = Utf8ToGbk(name);
            if (!gbk) return quoted + "含有GBK编码之外的字符";
            if (gbk->size() > kInstrumentField) return quoted + "超过SDR33的16个字符（GBK编码的字节）";
            if (name.find_first_of("\t\r\n") != std::string_view::npos) return quoted + "含有控制字符";
            // The fields are padded with spaces and trailing spaces are cut from each line, so a
            // name's own edge spaces could not be told from the padding.
            if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) return quoted + "首尾有空格";
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string PointFileBytes(PointTarget target, const std::vector<OutputPoint>& points) {
    for (const OutputPoint& p : points) {
        // Only Csv may hold a point with an empty name.
        if (p.name.empty() && target != PointTarget::Csv)
            throw InputError("有点没有点名，不能写入" + std::string(PointTargetName(target)));
        if (auto reason = NameRefusal(target, p.name)) {
            throw InputError("点名" + *reason + "，不能写入" + std::string(PointTargetName(target)) + "文件");
        }
        // An empty code is never refused; it simply leaves the code field out or empty.
        if (auto reason = NameRefusal(target, p.code); reason && !p.code.empty()) {
            throw InputError("点“" + p.name + "”的编码" + *reason + "，不能写入" +
                             std::string(PointTargetName(target)) + "文件");
        }
        // The height is checked only when the point has one.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || (p.h && !std::isfinite(*p.h))) {
            throw InputError("点“" + p.name + "”的坐标不是有限的数");
        }
    }
    std::string out;
    switch (target) {
        case PointTarget::Csv:
            // Csv writes full-precision numbers and an empty h field for a point without a height.
            out = "name,x,y,h,code\n";
            for (const OutputPoint& p : points) {
                out += p.name + "," + NumberToText(p.x) + "," + NumberToText(p.y) + "," +
                       (p.h ? NumberToText(*p.h) : "") + "," + p.code + "\n";
            }
            return out;
        case PointTarget::Cass:
            for (const OutputPoint& p : points) {
                // Cass puts Y (easting) before X. The code field stays even when empty (e.g.
                // "P1,,…"). The dereference below relies on the checks above having found every
                // name and code encodable in GBK.
                std::string line = p.name + "," + p.code + "," + rounded(p.y, 3) + "," + rounded(p.x, 3);
                if (p.h) line += "," + rounded(*p.h, 3);
                out += *Utf8ToGbk(line) + "\r\n";
            }
            return out;
        case PointTarget::Gsi16: {
            std::size_t block = 0;
            for (const OutputPoint& p : points) {
                // Block numbers run 1 to 9999 and then start again at 1. They are zero-padded to
                // four characters: the first point gets "0001".
                const std::string counter = std::to_string(block++ % 9999 + 1);
                std::string line =
                    "*" + gsiWord("11", std::string(4 - counter.size(), '0') + counter, '+', p.name) + " ";
                if (!p.code.empty()) line += gsiWord("71", "....", '+', p.code) + " ";
                // Word 81 takes the easting y and 82 the northing x.
                line += gsiLength("81", p.y, p.name) + " " + gsiLength("82", p.x, p.name) + " ";
                if (p.h) line += gsiLength("83", *p.h, p.name) + " ";
                out += line + "\r\n";
            }
            return out;
        }
        case PointTarget::Sdr:
            // The header: version, date, and the units angle, distance (1 metres), pressure, temperature,
            // coordinate order (1 N-E-Z), angle direction.
            out = "00NM" + padRight("SDR33 V04-04.02", kInstrumentField) +
                  padRight("01-Jan-00 00:00", kInstrumentField) + "111111\r\n";
            for (const OutputPoint& p : points) {
                // A point with no height still gets 16 blanks in the height field, so the code
                // stays in its column. The trim below then drops those blanks and the name padding
                // when nothing follows them.
                std::string line = "08KI" + padRight(*Utf8ToGbk(p.name), kInstrumentField) + sdrNumber(p.x, p.name) +
                                   sdrNumber(p.y, p.name) +
                                   (p.h ? sdrNumber(*p.h, p.name) : std::string(kInstrumentField, ' ')) +
                                   *Utf8ToGbk(p.code);
                while (!line.empty() && line.back() == ' ') line.pop_back();
                out += line + "\r\n";
            }
            return out;
    }
    return out;
}

}  // namespace ferolin
