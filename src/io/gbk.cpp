#include "io/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace ferolin {
namespace {

// One iconv descriptor per direction and thread, opened on first use: opening costs far more than
// converting a cell, and saving converts cell by cell.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    struct Result {
        std::string output;
        bool ok = true;
        std::size_t failedAt = 0;  // input offset of the rejected sequence when !ok
    };

    Result convert(std::string_view input) {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        Result result;
        result.output.resize(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t written = 0;
        while (inLeft > 0) {
            char* out = result.output.data() + written;
            std::size_t outLeft = result.output.size() - written;
            const std::size_t rc = iconv(handle_, &in, &inLeft, &out, &outLeft);
            written = result.output.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) {
                result.output.resize(result.output.size() * 2);
                continue;
            }
            // EILSEQ (not valid or not representable) or EINVAL (cut off at the end).
            result.ok = false;
            result.failedAt = input.size() - inLeft;
            break;
        }
        result.output.resize(written);
        return result;
    }

private:
    iconv_t handle_;
};

Converter& toGbk() {
    thread_local Converter converter("CP936", "UTF-8");
    return converter;
}

Converter& fromGbk() {
    thread_local Converter converter("UTF-8", "CP936");
    return converter;
}

// Length of the UTF-8 sequence that starts with this byte, 0 for a byte that cannot start one.
std::size_t sequenceLength(unsigned char lead) noexcept {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// True when the (valid UTF-8) bytes hold a sequence of three or more bytes: a character from U+0800 on.
bool holdsLongSequence(std::string_view bytes) noexcept {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0xE0) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
    auto result = toGbk().convert(utf8);
    if (!result.ok) return std::nullopt;
    return std::move(result.output);
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
    auto result = fromGbk().convert(gbk);
    if (!result.ok) return std::nullopt;
    return std::move(result.output);
}

std::optional<std::size_t> InvalidGbkOffset(std::string_view gbk) {
    const auto result = fromGbk().convert(gbk);
    if (result.ok) return std::nullopt;
    return result.failedAt;
}

bool IsValidUtf8(std::string_view bytes) noexcept {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = sequenceLength(lead);
        if (length == 0 || i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        if (length >= 3) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            if (lead == 0xE0 && second < 0xA0) return false;  // overlong
            if (lead == 0xED && second > 0x9F) return false;  // surrogates
            if (lead == 0xF0 && second < 0x90) return false;  // overlong
            if (lead == 0xF4 && second > 0x8F) return false;  // above U+10FFFF
        }
        i += length;
    }
    return true;
}

std::optional<std::string> FirstCharacterNotInGbk(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t length = sequenceLength(static_cast<unsigned char>(utf8[i]));
        if (length == 0 || i + length > utf8.size()) length = 1;
        const std::string_view character = utf8.substr(i, length);
        if (!toGbk().convert(character).ok) return std::string(character);
        i += length;
    }
    return std::nullopt;
}

std::optional<DecodedText> DecodeFileText(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(bom)) {
        // A file that says it is UTF-8 is taken as such; bytes that are not valid UTF-8 are still
        // rejected rather than turned into something else.
        const std::string_view rest = bytes.substr(bom.size());
        if (!IsValidUtf8(rest)) return std::nullopt;
        return DecodedText{std::string(rest), TextEncoding::Utf8};
    }
    // Without a mark, valid UTF-8 alone proves little: many pairs of GBK bytes are also valid two-byte
    // UTF-8 (圆 is D4 B2, 直 D6 B1, 示 CA BE, 路 C2 B7), so a GBK table whose Chinese text happens to
    // use only such characters would turn into Armenian or Hebrew letters. Chinese text in UTF-8 is made
    // of three-byte sequences, and GBK text of any length is almost never valid UTF-8 with one of them.
    if (IsValidUtf8(bytes) && holdsLongSequence(bytes)) return DecodedText{std::string(bytes), TextEncoding::Utf8};
    auto text = GbkToUtf8(bytes);
    if (!text) return std::nullopt;
    return DecodedText{std::move(*text), TextEncoding::Gbk};
}

std::optional<std::string_view> Utf8FileText(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(bom)) {
        const std::string_view rest = bytes.substr(bom.size());
        if (IsValidUtf8(rest)) return rest;
        return std::nullopt;
    }
    if (IsValidUtf8(bytes) && holdsLongSequence(bytes)) return bytes;
    return std::nullopt;
}

}  // namespace ferolin
