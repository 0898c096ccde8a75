/*
 * Implements two commands on design data. jd reads an intersection table; with --elements it
 * writes an element table to a file or to standard output, and otherwise it writes the curve table
 * as CSV, adding station columns when a break table is given. check loads an element table,
 * falling back to the example one, and tests each joint against the gap, kink and radius
 * tolerances. It writes one CSV row per joint and returns 1 when any joint is marked.
 */
#include "cli/design_commands.h"

#include <sys/stat.h>

#include <cmath>
#include <ostream>

#include "cli/breaks_option.h"
#include "cli/csv_output.h"
#include "io/input_error.h"
#include "cli/printable.h"
#include "cli/tables.h"
#include "core/alignment/example_alignment.h"
#include "cli/usage_error.h"
#include "core/alignment/intersection_points.h"
#include "core/alignment/joint_check.h"
#include "core/numbers.h"
#include "io/file_error.h"
#include "io/intersection_file.h"
#include "io/table_file.h"

namespace ferolin::cli {

// The value options of jd, where -o and --output are the same option; --elements is its only flag.
const std::vector<std::string> kJdOptions = {"--start", "-o", "--output", "--breaks"};
const std::vector<std::string> kJdFlags = {"--elements"};
const char* const kJdHelp =
    "用法: ferolin-calc jd 交点表文件 [--start 里程]\n"
    "      ferolin-calc jd 交点表文件 --elements [-o 线元表文件]\n"
    "\n"
    "由交点表（交点法）计算直曲表，或生成线元表。\n"
    "交点表为本程序的表格文件（GBK或UTF-8的CSV，第一行为列名），列为：\n"
    "  交点号,X,Y,半径,第一缓和曲线长,第二缓和曲线长\n"
    "  第一行数据为起点，最后一行为终点（其半径和缓和曲线长为空或0），X为北坐标，Y为东坐标。\n"
    "\n"
    "输出列（每个交点一行）:\n"
    "  jd,x,y,chainage,turn,deflection,deflection_dms,radius,ls1,ls2,t1,t2,length,external,j,zh,hy,qz,yh,hz\n"
    "  chainage为交点桩号；turn为左或右；deflection为转角（度），deflection_dms为度分秒形式；\n"
    "  t1、t2为切线长，length为曲线长，external为外距（交点沿转角平分线到曲线），j为切曲差；\n"
    "  zh、hy、qz、yh、hz为主点桩号，没有缓和曲线时zh、hz即ZY、YZ，hy（或yh）留空。\n"
    "  给--breaks时各里程列仍为连续里程，末尾另加station,zh_station,hy_station,qz_station,yh_station,\n"
    "  hz_station列，为交点和各主点的桩号（三位小数）。\n"
    "  数值不取舍（与point命令相同）；缓和曲线的p、q按精确的回旋线计算。\n"
    "\n"
    "  --start 里程       起点桩号（米，或K1+200的形式；给--breaks时按断链表换算为连续里程），默认0\n"
    "  --breaks 文件      断链表文件（见ferolin-calc stationing --help）\n"
    "  --elements         输出线元表（本程序的平曲线参数表格式，全精度数值），可作其他命令的--alignment\n"
    "  -o 文件            与--elements同用：写入表格文件（GBK），不给时以UTF-8写到标准输出\n";

const std::vector<std::string> kCheckOptions = {"--alignment", "--gap", "--kink", "--radius"};
const char* const kCheckHelp =
    "用法: ferolin-calc check [--alignment 文件] [--gap 毫米] [--kink 秒] [--radius 米]\n"
    "\n"
    "检查线元表每个接头：上一线元算到终点的坐标和方位角与下一线元输入的起点之差，桩号是否连续，\n"
    "接头两侧的半径。\n"
    "输出列: joint,from,to,gap_mm,kink_seconds,chainage_mm,end_radius,start_radius,curvature,marked\n"
    "  joint为两个线元的行号（如2-3）；from、to为曲线说明；gap_mm为点位差（毫米），kink_seconds为\n"
    "  方位角差（秒），chainage_mm为桩号差（毫米）；end_radius、start_radius为接头两侧的半径\n"
    "  （0为无穷大，左转为负）；curvature在曲率突变处为“突变”；marked列出超限的项目。\n"
    "  曲率突变只在两侧都是曲线且半径不同时标记（直线接圆曲线等设计中的突变只显示）。\n"
    "\n"
    "  --alignment 文件   平曲线参数文件，默认为示例线路\n"
    "  --gap 毫米         点位差和桩号差的限差，默认2\n"
    "  --kink 秒          方位角差的限差，默认1\n"
    "  --radius 米        接头两侧半径差的限差，默认0.001\n"
    "退出状态: 0 全部接头合格；1 有超限的接头（或输入错误）。\n";

namespace {

constexpr const char* kProgram = "ferolin-calc";

// Two paths name one file when stat gives the same device and inode; if either cannot be stat'ed,
// as with an output not yet created, they count as different.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Used for the HY and YH columns, which stay empty on a curve without the matching spiral.
std::string chainageOrEmpty(bool present, double chainage) { return present ? NumberToText(chainage) : ""; }

}  // namespace

int RunJd(const Arguments& args, Streams streams) {
    if (args.positionals().size() != 1) throw UsageError("应给出一个交点表文件");
    const std::string file = args.positionals().front();
    const std::optional<Stationing> breaks = BreaksOption(args);
    // --start defaults to 0 and, with --breaks, is read as a station and converted to a continuous
    // chainage.
    const double start = ChainageOption("--start", args.value("--start").value_or("0"), breaks);
    // -o wins when both -o and --output are given.
    const std::optional<std::string> output = args.value("-o") ? args.value("-o") : args.value("--output");
    const bool elements = args.flag("--elements");
    if (output && !elements) throw UsageError("-o只与--elements同用（直曲表写到标准输出）");
    // Checked before anything is read, so an input table is never overwritten by its own element
    // table.
    if (output && sameFile(file, *output)) {
        throw UsageError("输出文件“" + *output + "”就是输入的交点表，不能覆盖它");
    }
    // The immediately called lambda keeps the table const while rewording a read error with the
    // file's quoted name.
    const IntersectionTable points = [&] {
        try {
            return ReadIntersectionFile(file);
        } catch (const IntersectionError& e) {
            throw InputError("交点表" + QuotedFileName(file) + "：" + e.what());
        }
    }();
    // Errors from the computations below are reworded in the same way as read errors.
    try {
        if (elements) {
            const TextTable table = ElementTableFromIntersections(points, start);
            if (output) {
                SaveTableFile(table, *output);
            } else {
                WriteTableText(streams.out, table);
            }
            return 0;
        }
        const CurveTable curves = ComputeCurveTable(points, start);
        std::vector<std::string> header = {"jd",     "x",   "y",   "chainage", "turn", "deflection", "deflection_dms",
                                           "radius", "ls1", "ls2", "t1",       "t2",   "length",     "external",
                                           "j",      "zh",  "hy",  "qz",       "yh",   "hz"};
        if (breaks)
            header.insert(header.end(),
                          {"station", "zh_station", "hy_station", "qz_station", "yh_station", "hz_station"});
        WriteCsvLine(streams.out, header);
        // Only called when breaks is set; it gives an empty station where the main point does not
        // exist.
        const auto station = [&](bool present, double chainage) {
            return present ? breaks->label(chainage) : std::string();
        };
        for (const CurveRow& r : curves.Rows) {
            // The name is user text, so it goes through CsvText; the numbers are written
            // unrounded, and HY or YH stays empty when Spiral1 or Spiral2 is not positive.
            std::vector<std::string> row = {CsvText(r.Name),
                                            NumberToText(r.X),
                                            NumberToText(r.Y),
                                            NumberToText(r.Chainage),
                                            r.TurnsLeft ? "左" : "右",
                                            NumberToText(r.Deflection),
                                            DmsText(r.Deflection),
                                            NumberToText(r.Radius),
                                            NumberToText(r.Spiral1),
                                            NumberToText(r.Spiral2),
                                            NumberToText(r.T1),
                                            NumberToText(r.T2),
                                            NumberToText(r.Length),
                                            NumberToText(r.External),
                                            NumberToText(r.J),
                                            NumberToText(r.ZH),
                                            chainageOrEmpty(r.Spiral1 > 0, r.HY),
                                            NumberToText(r.QZ),
                                            chainageOrEmpty(r.Spiral2 > 0, r.YH),
                                            NumberToText(r.HZ)};
            if (breaks) {
                row.insert(row.end(), {station(true, r.Chainage), station(true, r.ZH), station(r.Spiral1 > 0, r.HY),
                                       station(true, r.QZ), station(r.Spiral2 > 0, r.YH), station(true, r.HZ)});
            }
            WriteCsvLine(streams.out, row);
        }
        return 0;
    } catch (const IntersectionError& e) {
        throw InputError("交点表" + QuotedFileName(file) + "：" + e.what());
    }
}

int RunCheck(const Arguments& args, Streams streams) {
    // The element table comes only from --alignment, so any positional argument is refused with a
    // hint.
    if (!args.positionals().empty()) {
        throw UsageError("check命令不接受参数“" + args.positionals().front() + "”（用--alignment给出线元表）");
    }
    JointTolerances tolerances;
    // The defaults go through NumericOption as text, the same way as given values: 2 mm, 1 second
    // and 0.001 m.
    tolerances.GapMillimetres = NumericOption("--gap", args.value("--gap").value_or("2"));
    tolerances.KinkSeconds = NumericOption("--kink", args.value("--kink").value_or("1"));
    tolerances.RadiusMetres = NumericOption("--radius", args.value("--radius").value_or("0.001"));
    // Without --alignment the example element table is used; alignment.source is placed in error
    // messages after the table's label.
    const SourceTable alignment = LoadElementTable(args.value("--alignment"), ExampleElementTable(), "线路要素表");
    const ElementList elements = ReadElements(alignment.table);
    std::vector<JointCheck> joints;
    // A failure of the joint check becomes an InputError naming the table.
    try {
        joints = CheckJoints(elements, tolerances);
    } catch (const Error& e) {
        throw InputError("线路要素表" + alignment.source + "：" + e.what());
    }
    WriteCsvLine(streams.out, {"joint", "from", "to", "gap_mm", "kink_seconds", "chainage_mm", "end_radius",
                               "start_radius", "curvature", "marked"});
    int marked = 0;
    for (const JointCheck& j : joints) {
        std::string marks;
        // Appends each exceeded item, separated by a full-width semicolon, so a joint over two
        // limits gets both names.
        const auto add = [&](bool on, const char* what) {
            if (on) marks += (marks.empty() ? "" : "；") + std::string(what);
        };
        add(j.GapMarked, "点位差");
        add(j.KinkMarked, "方位角差");
        add(j.ChainageMarked, "桩号不连续");
        add(j.CurvatureMarked, "半径不同");
        if (j.Marked()) ++marked;
        // Row numbers the joint's first element counting from 1, so elements[Row-1] and
        // elements[Row] are its two sides: Row 2 gives joint 2-3 with the notes of elements[1] and
        // elements[2].
        const auto index = static_cast<std::size_t>(j.Row);
        // The three differences are rounded to 3 decimals, while the radii are written unrounded.
        WriteCsvLine(streams.out,
                     {std::to_string(j.Row) + "-" + std::to_string(j.Row + 1), CsvText(elements[index - 1].Note),
                      CsvText(elements[index].Note), NumberToText(RoundTo(3, j.GapMillimetres)),
                      NumberToText(RoundTo(3, j.KinkSeconds)), NumberToText(RoundTo(3, j.ChainageMillimetres)),
                      NumberToText(j.EndRadius), NumberToText(j.StartRadius), j.CurvatureChanges ? "突变" : "", marks});
    }
    // The count of marked joints goes to the error stream, and status 1 tells a script that some
    // joint failed; by then the report on standard output is already complete.
    if (marked > 0) {
        streams.err << kProgram << ": "
                    << Printable("线路要素表" + alignment.source + "有" + std::to_string(marked) + "个接头超限")
                    << '\n';
        return 1;
    }
    return 0;
}

}  // namespace ferolin::cli
