#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/large_blocks.h"
#include "io/whole_file.h"
#ifdef FEROLIN_WITH_PLOTS
#include "cli/plot_commands.h"
#endif

// ferolin-calc: the computations of the windows on table files, from the command line.
int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // A file of a million elements fills its lists in large pages.
    ferolin::InstallLargeBlockAdvice(&ferolin::AdviseLargePages);
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef FEROLIN_WITH_PLOTS
    ferolin::cli::InstallPlotWriters();
    const std::vector<ferolin::cli::ExtraCommand> extra = ferolin::cli::PlotCommands();
#else
    const std::vector<ferolin::cli::ExtraCommand> extra;
#endif
    const int status = ferolin::cli::RunFerolinCalc(args, {std::cin, std::cout, std::cerr}, extra);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "ferolin-calc: 无法写入标准输出\n";
        return 1;
    }
    return status;
}
