#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace ferolin::cli {

// The longest input line read, bytes: far more than any list of numbers and a name.
inline constexpr std::size_t kMaxInputLine = 65536;

// One input line of numbers, optionally led by a point name.
struct InputPoint {
    int line = 0;                // line number in the input, from 1
    std::string name;            // empty when the line has none
    std::vector<double> numbers; // exactly the count asked for
};

// Reads lines of `count` numbers separated by commas (also "，"), blanks or tabs, each line optionally
// led by a point name (then it holds count + 1 fields, and the first is the name even when it looks
// like a number, as survey point numbers do). Blank lines and lines starting with # are skipped, and
// so is a first line of non-numbers (a header). GBK lines are understood as well as UTF-8.
// Lines end in LF, CR or CRLF. A bad line is passed to `bad` (line number and reason) and skipped; the
// others are returned in order. A field written as a number counts as one even when no double holds it
// (1e400 is refused as out of range, nan as not a number; neither is taken for a name or a header).
// A line over kMaxInputLine bytes is a bad line (skipped, not kept). Throws InputError when the input
// cannot be read (closed, a folder, a device error) and for a line of many megabytes (/dev/zero).
[[nodiscard]] std::vector<InputPoint> ReadInputPoints(std::istream& in, int count,
                                                      const std::function<void(int, const std::string&)>& bad);

// The same reading, a block at a time, for input of any length and for a live feed.
class PointReader {
public:
    PointReader(std::istream& in, int count, std::function<void(int, const std::string&)> bad);

    // Replaces `block` with the next points: at most `most`, and fewer when the input has no more bytes
    // waiting after a complete line (a pipe whose writer paused), so those can be answered at once.
    // Bad lines on the way are passed to `bad`. False only at the end of the input with no point read.
    // Throws InputError as ReadInputPoints does.
    bool next(std::vector<InputPoint>& block, std::size_t most);

private:
    [[nodiscard]] bool nothingWaiting() const;
    std::optional<InputPoint> parse();

    std::istream& in_;
    int count_;
    std::function<void(int, const std::string&)> bad_;
    std::string line_;
    int lineNumber_ = 0;
    bool firstData_ = true;
    bool ended_ = false;
};

}  // namespace ferolin::cli
