/*
 * Makes text fit to show on a terminal. Control bytes, including the C1 controls written as two
 * UTF-8 bytes, become visible escapes, while other UTF-8 sequences are copied whole. Printable
 * also caps a message near kMaxMessageBytes and each “…” quoted part at kMaxQuotedCharacters
 * characters, marking each cut with an ellipsis.
 */
#include "cli/printable.h"

#include <cstdio>

namespace ferolin::cli {
namespace {

constexpr std::string_view kOpen = "“";
constexpr std::string_view kClose = "”";

std::string escaped(unsigned code) {
    switch (code) {
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: break;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, code < 0x80 ? "\\x%02X" : "\\u%04X", code);
    return buffer;
}

// Length of the UTF-8 sequence led by this byte; 1 for a byte that leads none (it is copied as is).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 1;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = sequenceLength(lead);
        // A sequence cut off by the end of the text is taken one byte at a time.
        if (i + length > text.size()) length = 1;
        if (lead < 0x20 || lead == 0x7F) {
            out.append(escaped(lead));
        } else if (lead == 0xC2 && length == 2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out.append(escaped(static_cast<unsigned char>(text[i + 1])));  // C1 controls U+0080..U+009F
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string Printable(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    bool quoted = false;
    std::size_t quotedCharacters = 0;
    bool cut = false;
    std::size_t i = 0;
    while (i < message.size()) {
        // The limit is checked before each step, so the output may pass it by what one step
        // appended before the ellipsis ends it.
        if (out.size() >= kMaxMessageBytes) {
            out.append("…");
            break;
        }
        // Quote marks are matched in pairs: an opening mark inside a quote, or a closing mark
        // outside one, is handled as an ordinary character.
        if (message.substr(i).starts_with(kOpen) && !quoted) {
            quoted = true;
            quotedCharacters = 0;
            cut = false;
            out.append(kOpen);
            i += kOpen.size();
            continue;
        }
        if (message.substr(i).starts_with(kClose) && quoted) {
            quoted = false;
            out.append(kClose);
            i += kClose.size();
            continue;
        }
        const auto lead = static_cast<unsigned char>(message[i]);
        std::size_t length = sequenceLength(lead);
        if (i + length > message.size()) length = 1;
        if (quoted) {
            if (cut) {
                i += length;
                continue;
            }
            // Once kMaxQuotedCharacters characters of a quote are copied, one ellipsis replaces
            // the rest, which is skipped up to the closing mark. An escape counts as one
            // character, and the quote marks count as none.
            if (quotedCharacters == kMaxQuotedCharacters) {
                out.append("…");
                cut = true;
                i += length;
                continue;
            }
            ++quotedCharacters;
        }
        if (lead < 0x20 || lead == 0x7F) {
            out.append(escaped(lead));
        } else if (lead == 0xC2 && length == 2 && static_cast<unsigned char>(message[i + 1]) < 0xA0) {
            out.append(escaped(static_cast<unsigned char>(message[i + 1])));  // C1 controls U+0080..U+009F
        } else {
            out.append(message.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace ferolin::cli
