#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ferolin::bench {

// Runs the built ferolin-calc (FEROLIN_CALC) with `args` as a process of its own, its standard input
// from `input` (/dev/null when empty) and its output on /dev/null: its peak memory (MB) and wall
// seconds. With `processors` above 0 it may run only on that many of the processors this process may
// use, from the `skip`-th on. Throws when it does not end with status 0.
inline std::pair<double, double> RunCalcProcess(const std::vector<std::string>& args, const std::string& input = "",
                                                int processors = 0, int skip = 0) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int in = input.empty() ? null : ::open(input.c_str(), O_RDONLY);
        if (in < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(null, 1);
        if (processors > 0) {
            cpu_set_t allowed, chosen;
            CPU_ZERO(&chosen);
            if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
                int seen = 0, taken = 0;
                for (int cpu = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu) {
                    if (CPU_ISSET(cpu, &allowed) && seen++ >= skip) CPU_SET(cpu, &chosen), ++taken;
                }
                ::sched_setaffinity(0, sizeof chosen, &chosen);
            }
        }
        std::vector<char*> argv;
        std::string program = FEROLIN_CALC;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ferolin-calc " + args.front() + " failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {static_cast<double>(usage.ru_maxrss) / 1024, seconds};
}

}  // namespace ferolin::bench
