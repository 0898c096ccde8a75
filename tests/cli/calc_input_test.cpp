// ferolin-calc on awkward standard input: very long lines, live feeds, names that spreadsheets misread.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/exec_ferolin_calc.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Forks and, in the child, puts the three descriptors on standard input, output and error before
// running ferolin-calc; the parent gets the child's pid. dup2 clears close-on-exec on the copies,
// so only they survive the exec, while the O_CLOEXEC originals close.
pid_t start(const std::vector<std::string>& args, int in, int out, int err) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        test::ExecFerolinCalc(args);
    }
    return child;
}

// Blocks until the child ends and gives its exit code, or −1 when it did not exit normally (for
// example, killed by a signal).
int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the built ferolin-calc with `input` as its standard input (a file).
Result calc(const std::vector<std::string>& args, const std::string& input) {
    // The folder holds the input and the two capture files; they are read back only after the
    // child has ended, so they are complete.
    TempFolder io;
    WriteBytes(io / "in", input);
    const int in = ::open((io / "in").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The parent closes its copies right after the fork, so the child alone holds the files.
    const pid_t child = start(args, in, out, err);
    ::close(in);
    ::close(out);
    ::close(err);
    Result r;
    r.status = waitFor(child);
    r.out = ReadBytes(io / "out");
    r.err = ReadBytes(io / "err");
    return r;
}

// Splits at '\n': a last line without '\n' still counts, an empty text gives no lines, and a '\r'
// stays in its line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// For example, repeated("100\n", 3) is "100\n100\n100\n".
std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

TEST(CalcInput, ALineOverTheLimitCostsOneErrorLineAndNothingElse) {
    struct Case {
        const char* what;
        std::string input;
        int rows;
        const char* says;
    };
    const Case cases[] = {
        {"after 100,000 good lines", repeated("100\n", 100000) + std::string(70000, '1') + "\n200\n300\n", 100002,
         "标准输入第100001行：超过65536字节"},
        {"among the first lines", "100\n" + std::string(70000, 'x') + "\r\n200\n", 2, "标准输入第2行：超过65536字节"},
        {"the last line, without an end", "100\n200\n" + std::string(100000, '\0'), 2, "标准输入第3行：超过65536字节"},
        {"the only line", std::string(100000, '\0'), 0, "标准输入第1行：超过65536字节"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = calc({"elevation"}, c.input);
        EXPECT_EQ(r.status, 1);
        const auto rows = lines(r.out);
        // One more than the rows, for the header.
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.rows) + 1);
        EXPECT_EQ(rows.front(), "chainage,elevation");
        if (c.rows > 0) {
            // Only 2 and 100002 rows occur: in the two-row cases the last point is 200, otherwise
            // 300.
            EXPECT_EQ(rows.back(), c.rows == 2 ? "200,286.18" : "300,291.18");
        }
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 300);
        // The long line is reported once, not once per piece read, so the error text holds exactly
        // one newline.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 300);
    }
}

// Names come back as text a spreadsheet program shows as typed: never run as a formula, never a control
// character that splits a line or drives a terminal.
TEST(CalcInput, PointNamesAreWrittenAsTextThatSpreadsheetsShowAsTyped) {
    const struct {
        std::string name;
        const char* written;
    } cases[] = {
        {"=1+2", "'=1+2"},
        {"+A1", "'+A1"},
        {"-B", "'-B"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"=HYPERLINK(\"x\";\"y\")", "\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\""},
        {"-5", "-5"},
        {"+1.5e3", "+1.5e3"},
        {"-.5", "-.5"},
        {"K1+200", "K1+200"},
        {"a=b", "a=b"},
        {"bell\x07", "bell\\x07"},
        {"\x1B[31mred", "\\x1B[31mred"},
        {"del\x7F", "del\\x7F"},
        {"c1\xC2\x9B", "c1\\u009B"},
        {"=\x1B", "'=\\x1B"},
        {"桩号", "桩号"},
    };
    std::string input;
    // Every point is at chainage 100, so every row must end ",100,281.18", the same elevation at
    // 100 as the other tests imply.
    for (const auto& c : cases) input += c.name + " 100\n";
    const Result r = calc({"elevation"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), std::size(cases) + 1) << r.out;
    // Named points add a name column in front.
    EXPECT_EQ(rows[0], "name,chainage,elevation");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(rows[i + 1], std::string(cases[i].written) + ",100,281.18") << cases[i].name;
    }
}

// Reads from `fd` until `lines` lines came or `seconds` passed without them; what came.
std::string readLines(int fd, std::size_t lines, int seconds) {
    // Stops on enough newlines, on the deadline, on a poll timeout or error, or on end of file or
    // a read error. Newlines are counted over all text so far, so a line split across reads counts
    // once, when complete.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < lines) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        // Each wait is only the time left, so the whole call never exceeds `seconds`.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// A feed that stays open gets the answers for the lines it sent, before it ends.
TEST(CalcInput, ALiveFeedGetsItsAnswersBeforeItEnds) {
    // Pipes keep standard input open, so a program that waited for the end of input, or held its
    // output back, would let readLines time out and give too few lines.
    const struct {
        std::vector<std::string> args;
        std::string first;   // sent, and answered while the feed stays open
        std::size_t rows;    // rows for `first`, the header included
        std::string second;  // sent afterwards, answered before the end
    } cases[] = {
        {{"elevation"}, "P1 100\nP2 200\n", 3, "P3 300\n"},
        {{"point"}, "120\n", 2, "130\n"},
        {{"station"}, "120\n", 2, "130\n"},
        {{"inverse"}, "404485.53 598090.75\n404490 598100\n", 3, "404500 598110\n"},
        {{"tunnel"}, "404485.53 598090.75 280\n", 2, "404490 598100 281\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        int in[2];
        int out[2];
        // Close-on-exec keeps the child from inheriting in[1]; otherwise it would never see the
        // end of its input.
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        TempFolder folder;
        const int err = ::open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Once the parent has closed the child's ends, out[0] reaches end of file exactly when the
        // child is done.
        const pid_t child = start(c.args, in[0], out[1], err);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err);
        ASSERT_EQ(::write(in[1], c.first.data(), c.first.size()), static_cast<ssize_t>(c.first.size()));
        // For example, elevation with two points expects the header plus two rows, 3 lines.
        const std::string answered = readLines(out[0], c.rows, 10);
        EXPECT_EQ(lines(answered).size(), c.rows) << answered;
        ASSERT_EQ(::write(in[1], c.second.data(), c.second.size()), static_cast<ssize_t>(c.second.size()));
        const std::string more = readLines(out[0], 1, 10);
        EXPECT_EQ(lines(more).size(), 1u) << more;
        ::close(in[1]);
        // After the input closes, readLines must meet end of file at once: every answer came
        // before the end, and nothing follows.
        const std::string rest = readLines(out[0], 1, 10);
        ::close(out[0]);
        EXPECT_EQ(rest, "");
        EXPECT_EQ(waitFor(child), 0) << ReadBytes(folder / "err");
    }
}

// The name column is decided by the first points read; a name that comes only later is not lost
// silently.
TEST(CalcInput, ANameAfterTheFirstBlockOfUnnamedPointsIsReported) {
    const Result r = calc({"elevation"}, repeated("100\n", 5000) + "P9 200\n");
    EXPECT_EQ(r.status, 1);
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 5002u);
    EXPECT_EQ(rows.front(), "chainage,elevation");
    EXPECT_EQ(rows.back(), "200,286.18");
    EXPECT_NE(r.err.find("标准输入第5001行：点名“P9”未写出"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Points read across many blocks and chunks, worked on by every processor, come back in input order:
// a header, CRLF endings, comments and blank lines skipped, bad lines reported in order by their line.
TEST(CalcInput, InversePointsAcrossBlocksKeepTheirOrderAndLineNumbers) {
    std::string input = "点名,X,Y\r\n";
    std::vector<std::string> expectedStarts;
    std::vector<int> badLines;
    int line = 1;
    for (int i = 1; i <= 20000; ++i) {
        ++line;
        const std::string x = std::to_string(404470 + i % 100) + ".5";
        // Checked first; no i up to 20000 is a multiple of both 1000 and 777.
        if (i % 1000 == 0) {
            input += "P" + std::to_string(i) + "," + x + ",abc\r\n";
            badLines.push_back(line);
        } else if (i % 777 == 0) {
            input += i % 2 == 0 ? "# 注释\r\n" : "\r\n";
        } else {
            input += "P" + std::to_string(i) + "," + x + ",598100.25\r\n";
            expectedStarts.push_back("P" + std::to_string(i) + "," + x + ",598100.25,");
        }
    }
    const Result r = calc({"inverse"}, input);
    EXPECT_EQ(r.status, 1);
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), expectedStarts.size() + 1);
    EXPECT_EQ(rows.front(), "name,x,y,chainage,side,offset,centre_x,centre_y,elevation");
    for (std::size_t k = 0; k < expectedStarts.size(); ++k) {
        // Each row echoes the input name, X and Y, then six more fields: 9 columns, 8 commas, as
        // the header has.
        ASSERT_TRUE(rows[k + 1].starts_with(expectedStarts[k])) << rows[k + 1] << " / " << expectedStarts[k];
        ASSERT_EQ(std::count(rows[k + 1].begin(), rows[k + 1].end(), ','), 8) << rows[k + 1];
    }
    const auto messages = lines(r.err);
    // One message per bad line, in input order; comments and blank lines give none.
    ASSERT_EQ(messages.size(), badLines.size()) << r.err.substr(0, 400);
    for (std::size_t k = 0; k < badLines.size(); ++k) {
        EXPECT_NE(messages[k].find("标准输入第" + std::to_string(badLines[k]) + "行"), std::string::npos)
            << messages[k];
    }
}

TEST(CalcInput, HelpSaysHowNamesAreWritten) {
    // Empty input; the help text must contain the word for single quotes, the apostrophe put in
    // front of names.
    const Result r = calc({"--help"}, "");
    EXPECT_NE(r.out.find("单引号"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ferolin
