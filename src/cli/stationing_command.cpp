/*
 * Converts between stations and continuous chainages through a break table and writes CSV to
 * standard output: stations to chainages by default, or chainages to stations with --to-station.
 * Values come from the command-line arguments when any are given, otherwise from standard input
 * one line at a time. A value that fails to convert writes one line to standard error and sets the
 * exit status to 1, while the other values are still converted.
 */
#include "cli/stationing_command.h"

#include <string>
#include <vector>

#include "cli/breaks_option.h"
#include "cli/csv_output.h"
#include "io/point_lines.h"
#include "cli/printable.h"
#include "cli/tables.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/stationing.h"

namespace ferolin::cli {

const std::vector<std::string> kStationingOptions = {"--breaks", "--alignment"};
const std::vector<std::string> kStationingFlags = {"--to-station"};
const char* const kStationingHelp =
    "用法: ferolin-calc stationing [--breaks 断链表文件] [--alignment 文件] [--to-station] [桩号或里程...]\n"
    "\n"
    "按断链表在桩号和连续里程之间换算（线元表和竖曲线表中的里程都是连续里程）。\n"
    "默认把桩号换算为连续里程，输出列: input,chainage,station\n"
    "  input为输入的桩号，chainage为连续里程，station为该处桩号的统一写法。\n"
    "给--to-station时把连续里程换算为桩号，输出列: chainage,station\n"
    "\n"
    "桩号写法: K12+345.678、AK1+200、k0+050.5（冠号不分大小写），或米数（12345.678，冠号不限）；\n"
    "  “+”后为三位整数米和小数，输出保留三位小数；零点以前的桩号写作K-0+053.437。\n"
    "长链（断链前桩号大于断链后桩号）使一段桩号出现两次：冠号相同时同一桩号有两处，\n"
    "  写K12+320#1指前一处（断链之前），K12+320#2指后一处（断链之后）；不写时拒绝换算，并列出两处的连续里程。\n"
    "  输出的station列在这样的桩号后总带#1或#2，读回即得同一里程。\n"
    "短链（断链后桩号大于断链前桩号）跳过的桩号不存在，拒绝换算。\n"
    "断链处的桩号为断链后桩号。\n"
    "\n"
    "  --breaks 文件      断链表文件：列为断链前桩号,断链后桩号,备注（GBK或UTF-8，第一行为列名），\n"
    "                     按里程顺序；第一个断链以前的桩号即连续里程。不给时没有断链（冠号K）\n"
    "  --alignment 文件   平曲线参数文件：给出时检查每个断链都在线路范围之内\n"
    "  --to-station       把连续里程换算为桩号\n"
    "不给参数时从标准输入读取，每行一个；空行和以#开头的行跳过。\n";

namespace {

// The prefix of each error line on standard error.
constexpr const char* kProgram = "ferolin-calc";

// Spaces, tabs and carriage returns are stripped from both ends, so CRLF input and indented values
// read the same. For example, " K1+200\r" becomes "K1+200", and all-blank text gives an empty
// string.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

int RunStationing(const Arguments& args, Streams streams) {
    const std::optional<std::string> alignmentFile = args.value("--alignment");
    // With --alignment, the breaks are checked against the alignment's range. Without --breaks, a
    // default Stationing is used.
    const std::optional<Stationing> loaded =
        alignmentFile ? BreaksOption(args, AlignmentRange(LoadAlignmentElements(alignmentFile))) : BreaksOption(args);
    const Stationing stations = loaded ? *loaded : Stationing();
    const bool toStation = args.flag("--to-station");
    bool bad = false;
    // The place and the message are escaped together, and any error makes the final status 1.
    const auto error = [&](const std::string& where, const std::string& message) {
        streams.err << kProgram << ": " << Printable(where + message) << '\n';
        bad = true;
    };
    // The header is written first, even if no value follows.
    WriteCsvLine(streams.out, toStation ? std::vector<std::string>{"chainage", "station"}
                                        : std::vector<std::string>{"input", "chainage", "station"});
    // A value that throws an Error gets no output row; its reason goes to standard error and the
    // next value is still converted.
    const auto convert = [&](const std::string& text, const std::string& where) {
        try {
            if (toStation) {
                const double chainage = TextToNumber(text);
                WriteCsvLine(streams.out, {NumberToText(chainage), stations.label(chainage)});
            } else {
                const double chainage = stations.chainageOf(text);
                // The input is echoed back through CsvText, so a station such as K12+320#1 keeps
                // its form beside the chainage.
                WriteCsvLine(streams.out, {CsvText(text), NumberToText(chainage), stations.label(chainage)});
            }
        } catch (const Error& e) {
            error(where, e.what());
        }
    };
    // When any argument is given, standard input is not read at all.
    if (!args.positionals().empty()) {
        for (const std::string& text : args.positionals()) convert(text, "参数");
        return bad ? 1 : 0;
    }
    LineReader reader(streams.in);
    RawLines block;
    // A line longer than the reader's 4096 limit comes back marked tooLong and is reported and
    // skipped.
    while (reader.next(block, 4096)) {
        for (const RawLines::Line& line : block.lines) {
            const std::string where = "标准输入第" + std::to_string(line.number) + "行：";
            if (line.tooLong) {
                error(where, "太长，跳过");
                continue;
            }
            std::string text(block.text(line));
            // The byte order mark is removed only from the first line, where an editor may have
            // placed it.
            if (line.number == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
            text = trimmed(text);
            if (text.empty() || text.starts_with("#")) continue;
            convert(text, where);
        }
        // Output is flushed after each block, so piped results appear while input is still
        // arriving.
        streams.out.flush();
    }
    return bad ? 1 : 0;
}

}  // namespace ferolin::cli
