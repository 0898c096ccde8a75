/*
 * Turns an alignment table into a DXF plan drawing. RunPlan checks its arguments first: the output
 * path, the tick and label spacing, the chord tolerance and the side stakes. It then loads the
 * elements, reads the optional measured points into the same PlanOptions, adds the break table,
 * and only then draws with DrawPlan and writes with WriteDxf. Bad point lines are reported and set
 * the exit status instead of stopping the run.
 */
#include "cli/plan_commands.h"

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>

#include "io/input_error.h"
#include "io/point_file.h"
#include "cli/format_option.h"
#include "cli/breaks_option.h"
#include "cli/printable.h"
#include "cli/tables.h"
#include "cli/usage_error.h"
#include "core/alignment/plan_drawing.h"
#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "io/dxf_writer.h"
#include "io/file_error.h"
#include "io/plan_dxf.h"

namespace ferolin::cli {

const char* const kPlanHelp =
    "用法: ferolin-calc plan [--alignment 文件] [--interval N] [--labels M] [--points 文件] -o 文件.dxf\n"
    "\n"
    "把线路平面图写成DXF图形（AutoCAD 2000格式）：北向上，图形x = Y（东），图形y = X（北）。\n"
    "直线、圆曲线、缓和曲线各在自己的图层（直线、圆曲线、缓和曲线）和颜色上：直线为直线段，\n"
    "圆曲线为真圆弧，缓和曲线为多段线，弦线离曲线不超过弦线容差。\n"
    "每N米一个桩号刻度（图层“桩号刻度”），每M米一个K里程标注（图层“桩号标注”），\n"
    "主点ZH、HY、YH、HZ、ZY、YZ（线元类型变化处）和每段曲线中点QZ带刻度、名称和里程（图层“主点”）。\n"
    "\n"
    "选项:\n"
    "  --alignment 文件  线路要素表（默认为程序的示例表）\n"
    "  --interval N      桩号刻度间距，米（默认20）\n"
    "  --labels M        里程标注间距，米（默认100）\n"
    "  --tolerance T     缓和曲线的弦线容差，米（默认0.001，可在0.0001到1之间）\n"
    "  --left L --right R [--skew S]\n"
    "                    在每个刻度处画出左右边桩连线（图层“边桩”），与批量计算相同\n"
    "  --format 格式     --points文件的格式：auto（默认）、xyz、cass、pnezd、penzd、gsi、sdr\n"
    "  --points 文件     "
    "实测点（每行：点名,X,Y，或--format所选的格式），画出到垂足的连线和标注：里程、左/右、边距（图层“实测点”）\n"
    "  --breaks 文件     断链表（见ferolin-calc stationing --help）：标注写桩号（K12+300#2、AK15+260），\n"
    "                    刻度和标注仍在连续里程的整倍数处\n"
    "  -o 文件.dxf       输出的DXF文件（必须给出）\n"
    "标注的写法: 每M米的标注为“+”后三位整数米（K0+000、K0+100），有小数时写出到毫米；\n"
    "主点和实测点的里程写到毫米（ZH K0+081.018）。\n";

namespace {

// True only when both paths exist and stat gives the same device and inode, so different spellings
// of one file match.
bool sameExistingFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Reads the option, or its fallback text when absent, and requires at least kMinPlanInterval; the
// negated test rejects NaN as well.
double positiveOption(const Arguments& args, const char* option, const char* fallback) {
    const double value = NumericOption(option, args.value(option).value_or(fallback));
    if (!(value >= kMinPlanInterval)) {
        throw UsageError(std::string(option) + "的值" + NumberToText(value) + "应不小于0.01米");
    }
    return value;
}

}  // namespace

int RunPlan(const Arguments& args, Streams streams) {
    if (!args.positionals().empty()) {
        throw UsageError("plan命令不接受参数“" + args.positionals().front() + "”（用-o给出输出文件）");
    }
    // -o wins over --output.
    const auto out = args.value("-o") ? args.value("-o") : args.value("--output");
    if (!out) throw UsageError("应用-o给出输出的DXF文件");
    for (const char* input : {"--alignment", "--points"}) {
        const auto file = args.value(input);
        if (file && sameExistingFile(*file, *out)) {
            throw UsageError("输出文件“" + *out + "”就是" + input + "给出的输入文件，不能覆盖它");
        }
    }

    PlanOptions options;
    // The defaults are passed as text so they go through the same parsing and check as given
    // values.
    options.tickInterval = positiveOption(args, "--interval", "20");
    options.labelInterval = positiveOption(args, "--labels", "100");
    options.chordTolerance = NumericOption("--tolerance", args.value("--tolerance").value_or("0.001"));
    // Written negated so a NaN tolerance is refused too.
    if (!(options.chordTolerance >= kMinChordTolerance && options.chordTolerance <= kMaxChordTolerance)) {
        throw UsageError("--tolerance的值" + NumberToText(options.chordTolerance) + "应在0.0001到1之间");
    }
    // Any one of the three options turns side stakes on; the missing ones default to a 0 offset
    // and a 90 skew.
    if (args.value("--left") || args.value("--right") || args.value("--skew")) {
        StakeSettings stakes{NumericOption("--left", args.value("--left").value_or("0")),
                             NumericOption("--right", args.value("--right").value_or("0")),
                             NumericOption("--skew", args.value("--skew").value_or("90"))};
        // A trial computation on a fixed probe point tests the skew before any drawing: a skew
        // whose stake position is not finite is refused as a usage error.
        const SideStakes s = SideStakesAt({0, 0, 0, 360}, stakes.LeftOffset, stakes.RightOffset, stakes.Skew);
        if (!std::isfinite(s.LeftX) || !std::isfinite(s.RightX)) {
            throw UsageError("--skew的值" + NumberToText(stakes.Skew) + "太大，算不出边桩方向");
        }
        options.stakes = stakes;
    }

    const std::optional<PointFormat> format = FormatOption(args);
    const ElementList elements = LoadAlignmentElements(args.value("--alignment"));
    bool bad = false;
    if (const auto file = args.value("--points")) {
        PointFileOptions reading;
        // An unset format lets the reader choose one. Heights are not required, because the plan
        // uses only X and Y.
        reading.format = format;
        reading.heightRequired = false;
        reading.swapBox = AlignmentBox(elements);
        const PointFileRead read = ReadPointFile(
            *file, reading,
            [&](const std::string& message) {
                // A bad line is reported and skipped, and marks the run for status 1; the other
                // points are still drawn.
                streams.err << "ferolin-calc plan: " << Printable("实测" + message) << '\n';
                bad = true;
            },
            [&](InputPoint& p) {
                options.measured.push_back(
                    {p.name.empty() ? "第" + std::to_string(p.line) + "行" : p.name, p.numbers[0], p.numbers[1]});
            });
        const std::vector<std::string> notes = read.notes();
        // The first note is printed only when the format was chosen by the reader and is not plain
        // XYZ; every later note is always printed.
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (i > 0 || (!format && read.chosen.layout.format != PointFormat::Xyz)) {
                streams.err << "ferolin-calc plan: " << Printable(notes[i]) << '\n';
            }
        }
    }

    if (const std::optional<Stationing> breaks = BreaksOption(args, AlignmentRange(elements))) {
        options.stationing = *breaks;
    }
    PlanDrawing plan;
    // Drawing errors become input errors, and nothing is written because WriteDxf comes after.
    try {
        plan = DrawPlan(elements, options);
    } catch (const Error& e) {
        throw InputError("无法画出平面图：" + std::string(e.what()));
    }
    for (const std::string& note : plan.notes) streams.err << "ferolin-calc plan: " << Printable(note) << '\n';
    WriteDxf(*out, PlanToDxf(plan));
    // Status 1 only for rejected point lines; the DXF has been written either way.
    return bad ? 1 : 0;
}

}  // namespace ferolin::cli
