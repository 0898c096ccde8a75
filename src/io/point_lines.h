#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/stationing.h"
#include "io/point_formats.h"

namespace ferolin {

// The longest input line read, bytes: far more than any list of numbers and a name.
inline constexpr std::size_t kMaxInputLine = 65536;

// One input line of numbers, optionally led by a point name.
struct InputPoint {
    int line = 0;                 // line number in the input, from 1
    std::string name;             // empty when the line has none
    std::vector<double> numbers;  // exactly the count asked for
    bool hasHeight = false;       // numbers[2] is a height given by the line (count 2 leaves it out)
    double height = 0;
    std::string code;
};

// The most numbers a line of input holds (a point's X, Y and Z).
inline constexpr int kMostInputNumbers = 3;

// Lines of input as they were read, a block at a time: their bytes one after another.
struct RawLines {
    struct Line {
        std::size_t begin = 0;  // in bytes
        std::size_t size = 0;
        int number = 0;        // from 1
        bool tooLong = false;  // over kMaxInputLine bytes: skipped, not kept
    };
    std::string bytes;
    std::vector<Line> lines;

    [[nodiscard]] std::string_view text(const Line& line) const { return {bytes.data() + line.begin, line.size}; }
};

// Cuts the input into lines (LF, CR or CRLF; the last may have no end), a block at a time, without
// looking into them: the cheap part of reading, done by one thread.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}

    // Replaces `block` with the next lines: at most `most`, and fewer when the input has no more bytes
    // waiting after a complete line (a pipe whose writer paused), so those can be answered at once;
    // paused() then says so. False only at the end of the input with no line read. Throws InputError
    // for a failing read (standard input closed, a folder, a device error) and for a line of many
    // megabytes (/dev/zero).
    bool next(RawLines& block, std::size_t most);
    [[nodiscard]] bool paused() const { return paused_; }

private:
    bool fill();

    std::istream& in_;
    std::string buffer_;       // bytes read and not yet cut into lines
    std::size_t at_ = 0;       // where the next line begins in buffer_
    std::size_t skipped_ = 0;  // bytes of an overlong line dropped so far
    bool afterCr_ = false;     // the last line ended in CR: an LF that follows belongs to it
    bool ended_ = false;
    bool paused_ = false;
    int lineNumber_ = 0;
};

// One line of input understood: a point, a bad line with its reason, or nothing (blank, a comment).
struct ParsedLine {
    enum class Kind { Nothing, Point, Bad };
    Kind kind = Kind::Nothing;
    int line = 0;
    // Not blank and not a comment: the first such line of the input may be a header.
    bool data = false;
    // None of its fields is written as a number: a header when it is the input's first data line.
    bool headerIfFirst = false;
    std::string name;                                 // empty when the line has none
    std::array<double, kMostInputNumbers> numbers{};  // the first `count` hold the line's numbers
    // numbers[2] holds a height the line gives: always for count 3, and where a layout's optional H is given.
    bool hasHeight = false;
    std::string code;    // the point code of layouts that have one, empty otherwise
    std::string reason;  // why a bad line is bad
    // What an instrument record without a point was (GSI blocks and SDR33 records): counted, not reported.
    enum class Skip : unsigned char { None, NoCoordinates, Station, OtherRecord };
    Skip skip = Skip::None;
};

// Understands lines of `count` numbers as ReadInputPoints describes, one at a time and independently of
// the other lines, so that many threads can each use one. Count 2 asks for X and Y, count 3 for X, Y and the
// height; numbers[0] is then always the northing X and numbers[1] the easting Y, whatever the layout's order.
// Layouts other than Xyz (point_formats.h) read their own fields: the delimited ones keep empty fields in
// place (a comma, a full-width comma or a tab ends a field; blanks around a field are trimmed, and a run of
// blanks between two fields separates them); GSI reads a block of words a line, SDR33 fixed 16-character
// fields of the raw bytes (so fields may touch, and a GBK name stays whole). (Whether the first data line is a header is
// left to the caller: ParsedLine::headerIfFirst.)
// With `stations` (count 1) a line holds one station text of that break table instead of a number, led by an
// optional name; the chainage it names goes into numbers[0], and a station that names none or several
// places makes a bad line with the reason.
class LineParser {
public:
    explicit LineParser(int count, const Stationing* stations = nullptr, PointLayout layout = {})
        : count_(count), stations_(stations), layout_(layout) {}
    void parse(const RawLines& block, const RawLines::Line& line, ParsedLine& out);
    [[nodiscard]] const PointLayout& layout() const noexcept { return layout_; }

private:
    void parseStation(std::string_view text, ParsedLine& out);
    void parseXyz(std::string_view text, ParsedLine& out);
    void parseColumns(std::string_view text, ParsedLine& out);
    void parseGsi(std::string_view text, ParsedLine& out);
    void parseSdr(std::string_view raw, ParsedLine& out);

    int count_;
    const Stationing* stations_;
    PointLayout layout_;
    std::string decoded_;
    std::vector<std::string_view> tokens_;
    std::vector<std::optional<double>> parsed_;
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
    // With `stations` the lines hold station texts, as LineParser reads them.
    PointReader(std::istream& in, int count, std::function<void(int, const std::string&)> bad,
                const Stationing* stations = nullptr, PointLayout layout = {});

    // Replaces `block` with the next points: at most `most`, and fewer when the input has no more bytes
    // waiting after a complete line (a pipe whose writer paused), so those can be answered at once.
    // Bad lines on the way are passed to `bad`. False only at the end of the input with no point read.
    // Throws InputError as ReadInputPoints does.
    bool next(std::vector<InputPoint>& block, std::size_t most);
    // What the instrument records that held no point were, so far.
    [[nodiscard]] const SkippedRecords& skipped() const noexcept { return skipped_; }

private:
    LineReader lines_;
    LineParser parser_;
    int count_;
    std::function<void(int, const std::string&)> bad_;
    RawLines raw_;
    std::size_t at_ = 0;
    ParsedLine parsed_;
    bool firstData_ = true;
    SkippedRecords skipped_;
};

// Adds a skipped record to the tally.
void CountSkipped(ParsedLine::Skip skip, SkippedRecords& skipped);

}  // namespace ferolin
