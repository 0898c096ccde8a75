/*
 * Converts DXF text values between their in-file form and plain UTF-8. Reading expands \U+XXXX
 * escapes, TEXT control codes such as %%d and MTEXT formatting codes. Writing escapes percent
 * signs or MTEXT specials, then converts to GBK, using \U+XXXX for characters GBK cannot hold.
 * Each function works on its own over a string_view and returns a new string. Small helpers encode
 * and decode single UTF-8 characters and read hex digits, and ToGbkWithEscapes produces the \U+
 * form that DecodeUnicodeEscapes reads back.
 */
#include "io/dxf_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "io/gbk.h"

namespace ferolin::dxf {
namespace {

// Encodes one code point as 1 to 4 UTF-8 bytes, chosen by its size; e.g. U+2300 is below 0x10000,
// so it becomes E2 8C 80.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads hex digits most significant first, shifting four bits per digit. Any non-hex digit gives
// no result, so "00G0" fails while "00b0" gives 0xB0; an empty view gives 0.
std::optional<char32_t> hexValue(std::string_view digits) {
    char32_t value = 0;
    for (char d : digits) {
        value <<= 4;
        if (d >= '0' && d <= '9')
            value |= static_cast<char32_t>(d - '0');
        else if (d >= 'A' && d <= 'F')
            value |= static_cast<char32_t>(d - 'A' + 10);
        else if (d >= 'a' && d <= 'f')
            value |= static_cast<char32_t>(d - 'a' + 10);
        else
            return std::nullopt;
    }
    return value;
}

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Rebuilds a code point from a sequence whose length the caller chose from its lead byte; any size
// other than 2, 3 or 4 returns the first byte as is.
char32_t decodeUtf8(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    switch (s.size()) {
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        default: return b(0);
    }
}

}  // namespace

std::string DecodeUnicodeEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs six characters after the backslash (U, +, four digits), so "\U+00B" at the end of
        // the text is copied unchanged.
        if (text[i] == '\\' && i + 6 < text.size() && (text[i + 1] == 'U' || text[i + 1] == 'u') &&
            text[i + 2] == '+') {
            // Zero and surrogate values (D800 to DFFF) are not encoded, so such an escape is
            // copied literally; e.g. "\U+00B0" becomes U+00B0 as the bytes C2 B0.
            if (const auto c = hexValue(text.substr(i + 3, 4)); c && *c != 0 && !(*c >= 0xD800 && *c < 0xE000)) {
                appendUtf8(out, *c);
                // Together with the loop's ++i this skips all seven characters of the escape.
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string DecodeTextControlCodes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // "%%" needs a following code character, so a lone "%" or a trailing "%%" is copied as is.
        if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
            const char code = text[i + 2];
            switch (code) {
                case '%':
                    out += '%';
                    i += 3;
                    continue;
                case 'c':
                case 'C':
                    out += "\u2300";
                    i += 3;
                    continue;
                case 'd':
                case 'D':
                    out += "\u00B0";
                    i += 3;
                    continue;
                case 'p':
                case 'P':
                    out += "\u00B1";
                    i += 3;
                    continue;
                case 'u':
                case 'U':
                case 'o':
                case 'O':
                case 'k':
                // These switches only change how the text looks, so they are dropped without
                // output.
                case 'K': i += 3; continue;
                default: break;
            }
            // Reads up to three decimal digits as a code point: "%%176" gives 176, written as
            // U+00B0 in UTF-8. A fourth digit stays text, and a value of 0 leaves the whole
            // sequence as literal text.
            if (code >= '0' && code <= '9') {
                std::size_t end = i + 2;
                char32_t value = 0;
                while (end < text.size() && end < i + 5 && text[end] >= '0' && text[end] <= '9') {
                    value = value * 10 + static_cast<char32_t>(text[end] - '0');
                    ++end;
                }
                if (value > 0) {
                    appendUtf8(out, value);
                    i = end;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

std::string MTextToPlain(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const auto skipPast = [&](char terminator) {
        const std::size_t end = text.find(terminator, i);
        i = end == std::string_view::npos ? text.size() : end + 1;
    };
    while (i < text.size()) {
        const char c = text[i];
        // Grouping braces carry no text; escaped braces are handled below as codes.
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        // A backslash that is the last character has no code and is kept.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        const char code = text[i + 1];
        // i now points past the code; each case below consumes its value from there.
        i += 2;
        switch (code) {
            case 'P':
            case 'X': out += '\n'; break;
            case '~': out += ' '; break;
            case '\\':
            case '{':
            case '}': out += code; break;
            case 'S': {  // stacked text up to ';': numerator^denominator, / or #
                const std::size_t end = text.find(';', i);
                // Without a ';' the stack runs to the end of the text; e.g. "\S1^2;" yields "1/2"
                // and "\S3#4;" yields "3/4".
                std::string_view stack = text.substr(i, end == std::string_view::npos ? text.npos : end - i);
                for (char s : stack) out += (s == '^' || s == '#') ? '/' : s;
                i = end == std::string_view::npos ? text.size() : end + 1;
                break;
            }
            // Codes that take a value up to ';': font, height, colour, width, tracking, oblique, alignment.
            case 'f':
            case 'F':
            case 'H':
            case 'h':
            case 'C':
            case 'c':
            case 'W':
            case 'w':
            case 'T':
            case 't':
            case 'Q':
            case 'q':
            case 'A':
            case 'a':
            // skipPast drops everything up to and including the ';', or the rest of the text when
            // there is none.
            case 'p': skipPast(';'); break;
            // Switches without a value: underline, overline, strike-through.
            case 'L':
            case 'l':
            case 'O':
            case 'o':
            case 'K':
            case 'k': break;
            // Unknown codes are kept with their backslash, so "\U+00B0" passes through unchanged.
            default:
                out += '\\';
                out += code;
                break;
        }
    }
    return out;
}

std::string EscapeTextValue(std::string_view text) {
    // Text without "%%" is returned unchanged, since a lone percent sign is not a control code.
    // Otherwise every '%' becomes "%%%", which DecodeTextControlCodes turns back into one '%':
    // "a%%d" becomes "a%%%%%%d" and decodes to "a%%d".
    if (text.find("%%") == std::string_view::npos) return std::string(text);
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%%%";
        else
            out += c;
    }
    return out;
}

// Escapes the three characters MTextToPlain treats specially and writes line breaks as \P, so
// MTextToPlain gives the text back.
std::string EscapeMTextValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '{': out += "\\{"; break;
            case '}': out += "\\}"; break;
            case '\n': out += "\\P"; break;
            default: out += c;
        }
    }
    return out;
}

std::string ToGbkWithEscapes(std::string_view utf8) {
    // Fast path: when every character fits GBK, the whole text converts in one call.
    if (auto whole = Utf8ToGbk(utf8)) return *whole;
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Clamped so that a sequence cut off at the end is taken as the bytes that remain.
        std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        const std::string_view character = utf8.substr(i, n);
        // Converts one character at a time so that only the characters GBK rejects become escapes;
        // e.g. U+1F600 is above 0xFFFF and becomes "\U+FFFD".
        if (auto gbk = Utf8ToGbk(character)) {
            out += *gbk;
        } else {
            char32_t c = decodeUtf8(character);
            if (c > 0xFFFF) c = 0xFFFD;  // \U+ takes four digits: no room for characters beyond the BMP
            char escape[16];
            // %04X pads to the four digits DecodeUnicodeEscapes expects; the value is at most
            // 0xFFFF, so the 16-byte buffer holds it.
            std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(c));
            out += escape;
        }
        i += n;
    }
    return out;
}

}  // namespace ferolin::dxf
