#include "io/point_lines.h"

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ferolin {
namespace {

// Input that arrives a byte at a time with nothing waiting in between, as from a slow pipe.
class ByteAtATime : public std::streambuf {
public:
    explicit ByteAtATime(std::string bytes) : bytes_(std::move(bytes)) {}

protected:
    int_type underflow() override {
        if (at_ >= bytes_.size()) return traits_type::eof();
        current_ = bytes_[at_++];
        setg(&current_, &current_, &current_ + 1);
        return traits_type::to_int_type(current_);
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
    char current_ = 0;
};

struct ReadLines {
    std::vector<std::string> texts;
    std::vector<int> numbers;
    std::vector<bool> tooLong;
    int pausedBlocks = 0;
};

ReadLines readAll(std::istream& in) {
    LineReader reader(in);
    RawLines block;
    ReadLines all;
    while (reader.next(block, 1000)) {
        for (const auto& line : block.lines) {
            all.texts.emplace_back(block.text(line));
            all.numbers.push_back(line.number);
            all.tooLong.push_back(line.tooLong);
        }
        all.pausedBlocks += reader.paused() ? 1 : 0;
    }
    return all;
}

// The same lines whether the bytes come all at once or one at a time, a CR and its LF split between
// two reads included; with bytes coming one at a time each complete line is handed over at once.
TEST(LineReader, CutsLinesTheSameWhateverTheReadsDeliver) {
    const std::string input = "a\rb\r\n\nc,1\r\n" + std::string(70000, 'x') + "\nd";
    const std::vector<std::string> expected = {"a", "b", "", "c,1", "", "d"};
    std::istringstream whole(input);
    const ReadLines atOnce = readAll(whole);
    ByteAtATime slow(input);
    std::istream slowStream(&slow);
    const ReadLines byBytes = readAll(slowStream);
    for (const ReadLines* read : {&atOnce, &byBytes}) {
        EXPECT_EQ(read->texts, expected);
        EXPECT_EQ(read->numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(read->tooLong, (std::vector<bool>{false, false, false, false, true, false}));
    }
    EXPECT_LE(atOnce.pausedBlocks, 1);  // at most where the bytes ran out before the end was known
    EXPECT_GE(byBytes.pausedBlocks, 4);
}

}  // namespace
}  // namespace ferolin
