/*
 * Implements the two LandXML exchange commands. RunFromLandXml checks that no output path is the
 * input file or another output, then imports one alignment through ImportLandXml. It prints the
 * reader's notes to standard error and writes the break table, the profile table and last the
 * element table (to -o or standard output). RunToLandXml checks its inputs against the -o file,
 * loads the element table (or the built-in example), the optional profile and break table, and
 * hands them to WriteLandXml. Both report every failure by throwing and otherwise return 0.
 */
#include "cli/landxml_commands.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>

#include "io/input_error.h"
#include "cli/breaks_option.h"
#include "cli/printable.h"
#include "cli/tables.h"
#include "core/alignment/example_alignment.h"
#include "cli/usage_error.h"
#include "io/break_file.h"
#include "io/file_error.h"
#include "io/landxml_reader.h"
#include "io/landxml_writer.h"
#include "io/table_file.h"

namespace ferolin::cli {

const char* const kFromLandXmlHelp =
    "用法: ferolin-calc from-landxml 文件.xml [--name 线路名] [-o 平曲线表] [--profile-out 竖曲线表]\n"
    "                                 [--breaks-out 断链表]\n"
    "\n"
    "读取LandXML（1.1、1.2及Inframodel等同结构的文件）中一条线路的平面线形（Line、Curve、回旋线Spiral），\n"
    "写成本程序的平曲线参数表格式（GBK，与“保存”相同；写到标准输出时为UTF-8）；给出--profile-"
    "out时把纵断面（PVI、ParaCurve、\n"
    "CircCurve）写成竖曲线参数表。单位换算、终点核对的最大差、里程不连续和断链等说明写到标准错误。\n"
    "\n"
    "  --name 线路名       文件有多条线路时要导入的线路（Alignment的name）；只有一条时可不给\n"
    "  -o 文件             平曲线参数表写入此文件，不给则写到标准输出\n"
    "  --profile-out 文件  竖曲线参数表写入此文件（线路没有纵断面时报错，什么也不写）\n"
    "  --breaks-out 文件   按文件中的断链（StaEquation）建立断链表写入此文件（列：断链前桩号,断链后桩号,备注）；\n"
    "                      某处显示的桩号 = 其前最后一个断链的staAhead + (内部里程 - staInternal)，\n"
    "                      断链前桩号取由前一段推得的桩号（staBack与之不符时说明）；不改变桩号的断链\n"
    "                      （如公里桩）只说明不列入；没有断链时只写列名。线元表的里程仍为连续里程\n"
    "  --accept-gaps       算出的线元终点与文件的终点相差超过10 mm时仍然导入，差值列在说明中（不给时拒绝导入）\n"
    "导入失败时不写任何文件。\n";

const char* const kToLandXmlHelp =
    "用法: ferolin-calc to-landxml [--alignment 文件] [--profile 文件] [--breaks 文件] [--name 线路名] -o 文件.xml\n"
    "\n"
    "把平曲线参数表（和给出的竖曲线参数表）写成LandXML 1.2：公制、米、十进制度，一条线路，\n"
    "线元为Line、Curve和Spiral（回旋线），纵断面为PVI和ParaCurve。\n"
    "\n"
    "  --alignment 文件   平曲线参数文件，默认为示例线路\n"
    "  --profile 文件     竖曲线参数文件；不给则不写纵断面\n"
    "  --breaks 文件      断链表文件：每个断链写成一个StaEquation（staInternal为连续里程，staBack、staAhead为\n"
    "                     断链前后桩号的米数，备注写入desc；LandXML的桩号没有冠号）\n"
    "  --name 线路名      写入的线路名，默认为平曲线文件名（不含扩展名）\n"
    "  -o 文件            输出的LandXML文件（必须给出）；写完整后才替换已有文件\n";

namespace {

// The output file comes from -o, falling back to --output, so -o wins when both are given.
std::optional<std::string> output(const Arguments& args) {
    return args.value("-o") ? args.value("-o") : args.value("--output");
}

// True only when both paths exist and stat reports the same device and inode, so two spellings of
// one file (relative and absolute, or a hard link) compare equal. A path that does not exist yet
// never matches, which is why the checks between two outputs also compare the strings.
bool sameExistingFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

int RunFromLandXml(const Arguments& args, Streams streams) {
    // Exactly one positional, the LandXML file; none or two are a usage error.
    if (args.positionals().size() != 1) throw UsageError("应给出一个LandXML文件");
    const std::string file = args.positionals().front();
    const auto out = output(args);
    const auto profileOut = args.value("--profile-out");
    const auto breaksOut = args.value("--breaks-out");
    // Every output is checked against the input before anything is read, so an -o that names the
    // LandXML file is refused before that file can be overwritten.
    for (const auto& target : {out, profileOut, breaksOut}) {
        if (target && sameExistingFile(*target, file)) {
            throw UsageError("输出文件“" + *target + "”就是输入的LandXML文件，不能覆盖它");
        }
    }
    // Two new files cannot be told apart by stat, so the strings are compared too: for example, -o
    // a.csv --profile-out a.csv is refused even when a.csv does not exist yet.
    if (out && profileOut && (*out == *profileOut || sameExistingFile(*out, *profileOut))) {
        throw UsageError("平曲线表和竖曲线表不能写到同一个文件“" + *out + "”");
    }
    for (const auto& other : {out, profileOut}) {
        if (breaksOut && other && (*breaksOut == *other || sameExistingFile(*breaksOut, *other))) {
            throw UsageError("断链表不能与其他表写到同一个文件“" + *breaksOut + "”");
        }
    }
    LandXmlImportOptions options;
    options.acceptGaps = args.flag("--accept-gaps");
    // Only the gap error is caught, and only to add the hint about --accept-gaps; the lambda lets
    // the result stay const.
    const LandXmlImport imported = [&] {
        try {
            return ImportLandXml(file, args.value("--name").value_or(""), options);
        } catch (const LandXmlGapError& e) {
            throw InputError(std::string(e.what()) + "。确认无误时可加--accept-gaps导入并列出这些差值");
        }
    }();
    // A refused profile and an absent one both stop the run before any file is written. The
    // refusal is tested first, because the next check would otherwise report it as a missing
    // profile and lose the reason.
    if (profileOut && !imported.profile && !imported.profileRefusal.empty()) {
        throw InputError("LandXML文件" + QuotedFileName(file) + "中的线路“" + imported.name + "”的纵断面未能导入（" +
                         imported.profileRefusal + "），未写入任何文件");
    }
    if (profileOut && !imported.profile) {
        throw InputError("LandXML文件" + QuotedFileName(file) + "中的线路“" + imported.name +
                         "”没有纵断面（Profile/ProfAlign），未写入任何文件");
    }
    for (const std::string& note : imported.notes) {
        streams.err << "ferolin-calc from-landxml: " << Printable(note) << '\n';
    }
    // The break table and the profile first: when they cannot be written, the element table is not
    // written either.
    if (breaksOut) {
        // The count in the note comes from imported.breaks, so it can be 0.
        SaveBreakFile(imported.breaks, *breaksOut);
        streams.err << "ferolin-calc from-landxml: "
                    << Printable("断链表已写入" + *breaksOut + "（" + std::to_string(imported.breaks.size()) + "行）")
                    << '\n';
    }
    if (profileOut) SaveTableFile(*imported.profile, *profileOut);
    // Without -o the element table goes to standard output; the profile and break tables are
    // written only to named files.
    if (out) {
        SaveTableFile(imported.elements, *out);
    } else {
        WriteTableText(streams.out, imported.elements);
    }
    return 0;
}

// Takes no streams: success is silent and every failure is thrown.
int RunToLandXml(const Arguments& args, Streams) {
    if (!args.positionals().empty()) {
        throw UsageError("to-landxml命令不接受参数“" + args.positionals().front() + "”（用-o给出输出文件）");
    }
    const auto out = output(args);
    if (!out) throw UsageError("应用-o给出输出的LandXML文件");
    // Only the inputs actually given are checked; an absent one uses the built-in example or is
    // skipped.
    for (const char* input : {"--alignment", "--profile", "--breaks"}) {
        const auto file = args.value(input);
        if (file && sameExistingFile(*file, *out)) {
            throw UsageError("输出文件“" + *out + "”就是" + input + "给出的输入文件，不能覆盖它");
        }
    }
    // Without --alignment the example table is used; its source is kept to prefix error messages.
    const SourceTable alignment = LoadElementTable(args.value("--alignment"), ExampleElementTable(), "线路要素表");
    std::optional<Stationing> breaks;
    // The break table needs the alignment's range, so the elements are read here. Any error from
    // the table or the break file is reported under the alignment table's source.
    if (args.value("--breaks")) {
        try {
            breaks = BreaksOption(args, AlignmentRange(ReadElements(alignment.table)));
        } catch (const Error& e) {
            throw InputError("线路要素表" + alignment.source + "：" + e.what());
        }
    }
    std::optional<SourceTable> profile;
    if (args.value("--profile")) profile = LoadProfile(args.value("--profile"));
    // --name wins. Otherwise the alignment file's stem is used (roads/main.csv gives main), and a
    // fixed name is used for the example table.
    const std::string name = args.value("--name").value_or(
        args.value("--alignment") ? std::filesystem::path(*args.value("--alignment")).stem().string() : "示例线路");
    try {
        WriteLandXml(*out, alignment.table, profile ? &profile->table : nullptr, name, breaks ? &*breaks : nullptr);
    } catch (const FileError&) {
        throw;
    } catch (const Error& e) {
        throw InputError("无法写出LandXML：" + std::string(e.what()));
    }
    return 0;
}

}  // namespace ferolin::cli
