/*
 * Connects the break table to the command line: it reads the --breaks file and checks it against
 * the alignment's span, and it turns typed chainages through the table. File and table errors
 * become InputError; a bad station typed for an option becomes UsageError.
 */
#include "cli/breaks_option.h"

#include "io/input_error.h"
#include "cli/usage_error.h"
#include "io/break_file.h"
#include "io/file_error.h"

namespace ferolin::cli {

const char* const kBreaksOptionHelp =
    "  --breaks 文件      断链表文件（列：断链前桩号,断链后桩号,备注；GBK或UTF-8）。给出时输入的里程都是桩号\n"
    "                     （K12+345.678、AK1+200或米数），长链重复段内的第二处写K12+320#2；\n"
    "                     输出的里程列仍为连续里程，另加桩号列（列名见上）\n";

std::optional<Stationing> BreaksOption(const Arguments& args, std::optional<ChainageRange> alignment) {
    const std::optional<std::string> file = args.value("--breaks");
    if (!file) return std::nullopt;
    // FileError and StationError both become InputError with the same message text.
    try {
        return ReadBreakFile(*file, alignment);
    } catch (const FileError& e) {
        throw InputError(e.what());
    } catch (const StationError& e) {
        throw InputError(e.what());
    }
}

ChainageRange AlignmentRange(const ElementList& elements) {
    // An empty element list gives a default range rather than reading front() or back().
    if (elements.empty()) return {};
    return {elements.front().StartChainage, elements.back().EndChainage};
}

double ChainageOption(const std::string& option, const std::string& text, const std::optional<Stationing>& breaks) {
    try {
        // Without a table, a default Stationing still parses the text, so metres and "K1+200.5"
        // are accepted.
        return (breaks ? *breaks : Stationing()).chainageOf(text);
    } catch (const StationError& e) {
        throw UsageError("选项“" + option + "”的值：" + e.what());
    }
}

}  // namespace ferolin::cli
