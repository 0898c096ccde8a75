#pragma once

#include <unistd.h>

#include <string>
#include <vector>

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

}  // namespace ferolin::test
