#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

// ferolin-calc: the computations of the windows on table files, from the command line.
int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = ferolin::cli::RunFerolinCalc(args, {std::cin, std::cout, std::cerr});
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "ferolin-calc: 无法写入标准输出\n";
        return 1;
    }
    return status;
}
