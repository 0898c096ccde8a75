#pragma once

#include <string>
#include <string_view>

namespace ferolin::cli {

// The most characters of a quoted value that a message shows.
inline constexpr std::size_t kMaxQuotedCharacters = 60;
// The most bytes of a whole message, whatever its values held (a value with a ” of its own would
// otherwise end the quote early and escape the cut above).
inline constexpr std::size_t kMaxMessageBytes = 480;

// A message made safe for a terminal and short enough to read: every text between “ and ” is cut to
// kMaxQuotedCharacters characters (then "…"), and control characters anywhere are shown escaped
// ("\n", "\t", "\x1B", "\u009B"), so a value cannot split the line or drive the terminal. A message
// longer than kMaxMessageBytes is cut there (then "…").
[[nodiscard]] std::string Printable(std::string_view message);

// The text with its control characters escaped as Printable() escapes them, nothing cut.
[[nodiscard]] std::string EscapeControls(std::string_view text);

}  // namespace ferolin::cli
