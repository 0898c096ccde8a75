/*
 * Runs the points command and the stakeout writer of stations. RunPoints checks its options and
 * reads the whole point file through ReadPointFile into OutputPoint records. It then reports the
 * reader's notes and turns the points into the target's bytes with PointFileBytes. WriteStakeout
 * computes the stakes and writes them the same way. Both write through writeFile, which uses a
 * ReplacementFile committed only after every byte is written. Both return the run's status, so
 * errors reported on the way still decide it.
 */
#include "cli/points_commands.h"

#include <sys/stat.h>

#include "cli/point_stream.h"
#include "cli/printable.h"
#include "cli/usage_error.h"
#include "core/alignment/stakeout.h"
#include "core/errors.h"
#include "io/file_error.h"
#include "io/input_error.h"
#include "io/point_file.h"
#include "io/replacement_file.h"

namespace ferolin::cli {

const char* const kPointsHelp =
    "用法: ferolin-calc points 点文件 [--format 格式] --to cass|gsi16|sdr|csv [-o 输出文件]\n"
    "\n"
    "把点文件转换为仪器或成图软件的格式，写到-o给出的文件（不给时写到标准输出）。\n"
    "  --format 格式  输入的格式：auto（默认：按扩展名.dat、.gsi、.sdr，再按内容）、xyz（点名,X,Y[,H][,编码]）、\n"
    "                 cass（点名,编码,Y,X[,H]）、pnezd、penzd、gsi（GSI-8或GSI-16）、sdr（SDR33）\n"
    "  --to 格式      输出的格式：cass（GBK，坐标到毫米）、gsi16（0.1毫米）、sdr（SDR33，N-E-Z文件头，0.1毫米）、\n"
    "                 csv（UTF-8，列名name,x,y,h,code，x为北坐标，数值不取舍）\n"
    "  -o 文件        输出文件；写完才替换已有的同名文件，不能是输入文件\n"
    "X为北坐标、Y为东坐标。点名原样保留（如14.10、K12+340）；点名放不进目标格式的字段时（GSI-16和SDR33\n"
    "最多16个字符，GSI只能是ASCII，分隔符）不写出文件并说明是哪个点名。错误的行在标准错误写一行，其余照常转换。\n";

namespace {

// Two paths name the same file when both exist and share device and inode, which also catches a
// link or another spelling of the input path. If either stat fails the answer is false, so an
// output file that does not exist yet passes.
bool sameExistingFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

PointTarget targetOption(const std::string& option, const std::string& name) {
    const auto target = PointTargetNamed(name);
    if (!target) throw UsageError(option + "应为cass、gsi16、sdr或csv，而不是“" + name + "”");
    return *target;
}

void writeFile(const std::string& output, PointTarget target, const std::string& bytes) {
    ReplacementFile file(output);
    // Spreadsheet programs read UTF-8 CSV correctly only with the mark.
    if (target == PointTarget::Csv) file.write("\xEF\xBB\xBF");
    file.write(bytes);
    file.commit();
}

}  // namespace

// stations --stakeout accepts the same target names as --to; only the option named in the message
// differs.
PointTarget StakeoutTarget(const std::string& name) { return targetOption("--stakeout", name); }

int RunPoints(const Arguments& args, Run& run) {
    if (args.positionals().size() != 1) throw UsageError("应给出一个点文件");
    const std::string input = args.positionals().front();
    const auto to = args.value("--to");
    if (!to) throw UsageError("应以--to给出输出的格式（cass、gsi16、sdr或csv）");
    const PointTarget target = targetOption("--to", *to);
    const std::optional<PointFormat> format = FormatOption(args);
    // When both -o and --output are given, -o wins.
    const auto output = args.value("-o") ? args.value("-o") : args.value("--output");
    // Equal strings are refused before any stat, so the same name is refused even when no such
    // file exists yet.
    if (output && (*output == input || sameExistingFile(*output, input))) {
        throw UsageError("输出文件“" + *output + "”是输入文件，不能覆盖它");
    }
    PointFileOptions reading;
    reading.format = format;
    reading.heightRequired = false;
    std::vector<OutputPoint> points;
    const PointFileRead read = ReadPointFile(
        input, reading, [&](const std::string& message) { run.error(message); },
        [&](InputPoint& p) {
            // The height stays empty unless the line had one, so a point read without a height
            // keeps none.
            OutputPoint out{std::move(p.name), p.numbers[0], p.numbers[1], std::nullopt, std::move(p.code)};
            if (p.hasHeight) out.h = p.height;
            points.push_back(std::move(out));
        });
    const std::vector<std::string> notes = read.notes();
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The first note is printed only when --format was not given, while every later note is
        // always printed.
        if (i > 0 || !format) run.s.err << kProgram << ": " << Printable(notes[i]) << '\n';
    }
    // An empty result is an error, so no empty file is written or replaces an existing output.
    if (points.empty()) throw InputError("点文件" + QuotedFileName(input) + "中没有点，未写出");
    const std::string bytes = PointFileBytes(target, points);
    if (output) {
        writeFile(*output, target, bytes);
    } else {
        run.s.out << bytes;
    }
    return run.status();
}

int WriteStakeout(Run& run, const std::string& output, PointTarget target, const ElementList& elements,
                  const Profile& profile, const StakeSettings& stakes, const BatchPlan& plan, const Stationing* breaks,
                  const PointSource* points) {
    StakeoutList list;
    try {
        list = StakeoutPoints(elements, profile, stakes, plan, breaks, points);
    } catch (const Error& e) {
        throw InputError(std::string("无法计算放样点：") + e.what());
    }
    std::vector<OutputPoint> out;
    out.reserve(list.points.size());
    // Stakes carry no code, so the code field is left empty.
    for (const StakeoutPoint& p : list.points) out.push_back({p.name, p.x, p.y, p.elevation, {}});
    const std::string bytes = PointFileBytes(target, out);
    writeFile(output, target, bytes);
    for (const std::string& note : list.notes()) run.s.err << kProgram << ": " << note << '\n';
    return run.status();
}

}  // namespace ferolin::cli
