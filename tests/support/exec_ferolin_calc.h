#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace ferolin::test {

// In a forked child of a test built with FEROLIN_CALC (the path of the built program) whose standard streams are set up: replaces it with the built ferolin-calc run with
// `args`; exits with 127 when it cannot start.
[[noreturn]] inline void ExecFerolinCalc(const std::vector<std::string>& args) {
    std::string program = FEROLIN_CALC;
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// What a run of the built program gave: its exit status (-1 when it did not exit), its standard output
// and standard error.
struct CalcRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built ferolin-calc with `args`; standard input from `input` when given, closed otherwise.
inline CalcRun RunFerolinCalcProgram(const std::vector<std::string>& args, const std::filesystem::path& input = {}) {
    TempFolder io;
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input.empty()) {
            ::close(0);
        } else {
            ::dup2(::open(input.c_str(), O_RDONLY), 0);
        }
        ::dup2(out, 1);
        ::dup2(err, 2);
        ExecFerolinCalc(args);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(io / "out"), ReadBytes(io / "err")};
}

}  // namespace ferolin::test
