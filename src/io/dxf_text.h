#pragma once

#include <string>
#include <string_view>

// Text conventions inside DXF files, shared by the reader and the writer.
namespace ferolin::dxf {

// \U+XXXX escapes (any character in any code page) replaced by the character; UTF-8 in and out.
[[nodiscard]] std::string DecodeUnicodeEscapes(std::string_view text);

// A TEXT value as shown: %%c, %%d, %%p become ⌀, °, ±; %%% a percent sign; %%nnn the character nnn;
// the underline and overline switches (%%u, %%o) are dropped.
[[nodiscard]] std::string DecodeTextControlCodes(std::string_view text);

// An MTEXT value as plain text: paragraphs (\P) become '\n', formatting codes and braces are dropped,
// stacked fractions (\Sa^b;) become a/b, escaped \\ \{ \} become the character.
[[nodiscard]] std::string MTextToPlain(std::string_view text);

// The inverse of DecodeTextControlCodes for a single-line text.
[[nodiscard]] std::string EscapeTextValue(std::string_view text);

// A plain text (lines separated by '\n') as an MTEXT value.
[[nodiscard]] std::string EscapeMTextValue(std::string_view text);

// UTF-8 text as GBK bytes for a file of code page ANSI_936; characters that GBK cannot hold become \U+XXXX.
[[nodiscard]] std::string ToGbkWithEscapes(std::string_view utf8);

}  // namespace ferolin::dxf
