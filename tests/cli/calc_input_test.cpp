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

pid_t start(const std::vector<std::string>& args, int in, int out, int err) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        std::string program = FEROLIN_CALC;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the built ferolin-calc with `input` as its standard input (a file).
Result calc(const std::vector<std::string>& args, const std::string& input) {
    TempFolder io;
    WriteBytes(io / "in", input);
    const int in = ::open((io / "in").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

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
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.rows) + 1);
        EXPECT_EQ(rows.front(), "chainage,elevation");
        if (c.rows > 0) EXPECT_EQ(rows.back(), c.rows == 2 ? "200,286.18" : "300,291.18");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 300);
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
    for (const auto& c : cases) input += c.name + " 100\n";
    const Result r = calc({"elevation"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), std::size(cases) + 1) << r.out;
    EXPECT_EQ(rows[0], "name,chainage,elevation");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(rows[i + 1], std::string(cases[i].written) + ",100,281.18") << cases[i].name;
    }
}

TEST(CalcInput, HelpSaysHowNamesAreWritten) {
    const Result r = calc({"--help"}, "");
    EXPECT_NE(r.out.find("单引号"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ferolin
