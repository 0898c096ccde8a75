#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferolin {

// Text in memory is UTF-8; the program's files are GBK (code page 936). These are the conversions at
// the file boundary, done with iconv "CP936", which rejects invalid input instead of guessing.

// UTF-8 text as GBK bytes; no result when the text holds a character that GBK cannot hold or is not
// valid UTF-8.
[[nodiscard]] std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// GBK bytes as UTF-8 text; no result when the bytes are not valid GBK (a stray or cut-off lead byte).
[[nodiscard]] std::optional<std::string> GbkToUtf8(std::string_view gbk);

// The offset of the first byte at which GBK decoding fails; no result when all bytes are valid GBK.
[[nodiscard]] std::optional<std::size_t> InvalidGbkOffset(std::string_view gbk);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
[[nodiscard]] bool IsValidUtf8(std::string_view bytes) noexcept;

// The first character of UTF-8 text that GBK cannot hold; no result when all can be held.
[[nodiscard]] std::optional<std::string> FirstCharacterNotInGbk(std::string_view utf8);

// How the bytes of a text file were understood.
enum class TextEncoding { Gbk, Utf8 };

struct DecodedText {
    std::string text;  // UTF-8, without a byte-order mark
    TextEncoding encoding = TextEncoding::Gbk;
};

// The text of a file read whole: UTF-8 when it starts with the UTF-8 byte-order mark (dropped), or when
// it is valid UTF-8 throughout and holds at least one character of three or more bytes, as Chinese
// text does (spreadsheet programs save CSV that way); GBK otherwise, also for valid UTF-8 made only of
// two-byte characters, which is what GBK text such as 圆 (D4 B2) looks like. No result when GBK
// decoding fails.
[[nodiscard]] std::optional<DecodedText> DecodeFileText(std::string_view bytes);

// The text DecodeFileText gives for bytes it reads as UTF-8, as a view of them (without the byte-order
// mark), so that a large file need not be copied; none for bytes it reads as GBK or refuses.
[[nodiscard]] std::optional<std::string_view> Utf8FileText(std::string_view bytes);

}  // namespace ferolin
