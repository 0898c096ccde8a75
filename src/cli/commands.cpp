/*
 * Dispatches a ferolin-calc command line. The first argument picks a command from a static table
 * of built-in commands, or from the extra commands the caller passes in. The rest of the arguments
 * are parsed against that command's value options and flags, and then the command runs. Help and
 * unknown names are handled before any parsing. Errors thrown while parsing or running become
 * messages on the error stream, with status 2 for usage errors and 1 for the rest.
 */
#include "cli/commands.h"

#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "cli/alignment_commands.h"
#include "cli/arguments.h"
#include "cli/command_run.h"
#include "cli/design_commands.h"
#include "cli/help_texts.h"
#include "cli/inverse_commands.h"
#include "cli/landxml_commands.h"
#include "cli/plan_commands.h"
#include "cli/points_commands.h"
#include "cli/printable.h"
#include "cli/scan_commands.h"
#include "cli/stationing_command.h"
#include "cli/usage_error.h"
#include "io/file_error.h"
#include "io/input_error.h"

namespace ferolin::cli {
namespace {

using Command = std::function<int(const Arguments&, Run&)>;

// One command's entry: options take a value and flags do not, and both lists are handed to the
// Arguments parser.
struct CommandSpec {
    std::vector<std::string> options;
    Command run;
    const char* help;                     // what --help prints
    std::vector<std::string> flags = {};  // options without a value
};

// Built once, on the first call, as a function-local static; lookups go by the exact command name.
const std::map<std::string, CommandSpec>& commands() {
    static const std::map<std::string, CommandSpec> table = {
        {"point", {{"--alignment", "--method", "--breaks"}, RunPoint, kPointHelp}},
        {"station",
         {{"--alignment", "--profile", "--left", "--right", "--skew", "--method", "--breaks", "--cross", "--layer"},
          RunStation,
          kStationHelp}},
        {"stations",
         {{"--alignment", "--profile", "--left", "--right", "--skew", "--interval", "-o", "--output", "--method",
           "--breaks", "--cross", "--layer", "--stakeout"},
          RunStations,
          kStationsHelp}},
        {"elevation", {{"--profile", "--breaks"}, RunElevation, kElevationHelp}},
        {"section", {{"--profile", "--breaks", "--cross", "--layer"}, RunSection, kSectionHelp}},
        // Point files converted between the formats of instruments and survey programs (points_commands.h).
        {"points", {kPointsOptions, RunPoints, kPointsHelp}},
        {"inverse",
         {{"--alignment", "--profile", "--method", "--breaks", "--cross", "--layer", "--format"},
          RunInverse,
          kInverseHelp}},
        {"tunnel",
         {{"--alignment", "--profile", "--section", "--method", "--breaks", "--format"}, RunTunnel, kTunnelHelp}},
        // Stations and continuous chainages through a break table (stationing_command.h).
        {"stationing",
         {kStationingOptions, [](const Arguments& a, Run& r) { return RunStationing(a, r.s); }, kStationingHelp,
          kStationingFlags}},
        // Design data: the JD table and the element-table check (design_commands.h).
        {"jd", {kJdOptions, [](const Arguments& a, Run& r) { return RunJd(a, r.s); }, kJdHelp, kJdFlags}},
        {"check", {kCheckOptions, [](const Arguments& a, Run& r) { return RunCheck(a, r.s); }, kCheckHelp}},
        // The LandXML exchange lives in landxml_commands.cpp.
        {"from-landxml",
         {kFromLandXmlOptions, [](const Arguments& a, Run& run) { return RunFromLandXml(a, run.s); }, kFromLandXmlHelp,
          kFromLandXmlFlags}},
        {"to-landxml",
         {kToLandXmlOptions, [](const Arguments& a, Run& run) { return RunToLandXml(a, run.s); }, kToLandXmlHelp}},
        // The plan drawing lives in plan_commands.cpp.
        {"plan", {kPlanOptions, [](const Arguments& a, Run& run) { return RunPlan(a, run.s); }, kPlanHelp}},
        // The section-by-section scan report lives in scan_commands.cpp.
        {"tunnel-scan",
         {kTunnelScanOptions, [](const Arguments& a, Run& run) { return RunTunnelScan(a, run.s); }, kTunnelScanHelp,
          kTunnelScanFlags}},
    };
    return table;
}

}  // namespace

int RunFerolinCalc(const std::vector<std::string>& args, Streams streams) { return RunFerolinCalc(args, streams, {}); }

int RunFerolinCalc(const std::vector<std::string>& args, Streams streams, const std::vector<ExtraCommand>& extra) {
    Run run(streams);
    const auto mainHelp = [&] {
        std::string text = kMainHelp;
        if (extra.empty()) return text;
        std::string lines = "\n";
        for (const ExtraCommand& c : extra) {
            std::string name = "  " + c.name;
            // Pads each extra name to at least 15 characters: "plot" becomes "  plot" plus nine
            // spaces, while a 14-letter name gets its two-space indent and then two more spaces.
            name.resize(std::max<std::size_t>(name.size() + 2, 15), ' ');
            lines += name + c.summary + "\n";
        }
        // The lines go just before the heading of the computing methods, so they follow the
        // built-in list after a blank line; if that heading is missing they are appended at the
        // end.
        const std::string anchor = "\n计算方法";
        const std::size_t at = text.find(anchor);
        text.insert(at == std::string::npos ? text.size() : at, lines);
        return text;
    };
    // With no command, the help goes to the error stream with status 2, unlike a requested help,
    // which goes to standard output with status 0.
    if (args.empty()) {
        streams.err << mainHelp();
        return 2;
    }
    const std::string& name = args.front();
    if (name == "--help" || name == "-h" || name == "help") {
        streams.out << mainHelp();
        return 0;
    }
    // These specs live only for this call; each lambda holds a reference into extra, which
    // outlives them.
    std::map<std::string, CommandSpec> added;
    for (const ExtraCommand& c : extra) {
        added.emplace(c.name, CommandSpec{c.options, [&c](const Arguments& a, Run& r) { return c.run(a, r.s); }, c.help,
                                          c.flags});
    }
    const CommandSpec* spec = nullptr;
    // A built-in command wins over an extra command of the same name, and among extras sharing one
    // name, emplace keeps the first.
    if (const auto own = commands().find(name); own != commands().end()) spec = &own->second;
    if (const auto more = added.find(name); spec == nullptr && more != added.end()) spec = &more->second;
    if (spec == nullptr) {
        streams.err << kProgram << ": " << Printable("未知的命令“" + name + "”")
                    << "（可用: point, station, stations, elevation, inverse, "
                    << "tunnel, section, jd, check, stationing, from-landxml, to-landxml, plan, tunnel-scan, points";
        // The list of built-in names above is written by hand, so a new built-in command must be
        // added there as well as to the table.
        for (const ExtraCommand& c : extra) streams.err << ", " << c.name;
        streams.err << "；说明见 ferolin-calc --help）\n";
        return 2;
    }
    try {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        // Parsing sits inside the try so that its errors are reported in the same way as the
        // command's own.
        const Arguments parsed(rest, spec->options, spec->flags);
        if (parsed.help()) {
            streams.out << spec->help;
            return 0;
        }
        return spec->run(parsed, run);
    } catch (const UsageError& e) {
        streams.err << kProgram << " " << name << ": " << Printable(e.what()) << "（说明见 ferolin-calc " << name
                    << " --help）\n";
        return 2;
    } catch (const InputError& e) {
        run.error(e.what());
    } catch (const FileError& e) {
        run.error(e.what());
    } catch (const std::bad_alloc&) {
        run.error("内存不足，无法完成（请减少一次处理的数据，或关闭其他程序后再试）");
    } catch (const std::exception& e) {
        run.error(std::string("内部错误：") + e.what());
    }
    return 1;
}

}  // namespace ferolin::cli
