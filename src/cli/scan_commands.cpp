/*
 * Runs the tunnel-scan command. It checks the whole command line before any input is read, then
 * loads the alignment, profile, tunnel section and optional break table, reads the point file and
 * passes the points to ComputeScanReport. Bad lines and points that cannot be computed all go
 * through one error callback; any such error makes the exit status 1, though the report is still
 * written. The outputs are written in a fixed order: the CSV summary is staged in a
 * ReplacementFile, then the workbook is written, then the summary is committed, then the PDF and
 * PNG go through writers installed from outside. A failure after the workbook is rethrown with the
 * names of the files already written.
 */
#include "cli/scan_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "cli/breaks_option.h"
#include "cli/csv_output.h"
#include "cli/format_option.h"
#include "io/input_error.h"
#include "io/point_lines.h"
#include "cli/printable.h"
#include "io/point_file.h"
#include "cli/tables.h"
#include "cli/usage_error.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/tunnel/example_section.h"
#include "core/tunnel/scan_report.h"
#include "io/file_error.h"
#include "io/replacement_file.h"
#include "io/scan_report_file.h"

namespace ferolin::cli {

// The defaults this text states (spacing 5, tolerance 0.05, max gap 0.5) are the value_or defaults
// in RunTunnelScan, so the two must change together.
const char* const kTunnelScanHelp =
    "用法: ferolin-calc tunnel-scan 点文件 [--alignment 文件] [--profile 文件] [--section 文件]\n"
    "                               [--spacing 米] [--width 米] [--tolerance 米] [--max-gap 米] [--by-name]\n"
    "                               -o 报告.xlsx [--summary 汇总.csv] [--pdf 报告.pdf]\n"
    "                               [--png-section 里程 --png 断面.png]\n"
    "\n"
    "隧道断面扫描报告：对点文件的每个点做一键超欠挖计算（与tunnel命令相同），按里程分成断面，\n"
    "写出每个断面的点数、最大超挖和最大欠挖（值和点名）、平均、超限比例、超挖和欠挖面积。\n"
    "点文件每行：点名,X,Y,Z（逗号、空格或制表符分隔，GBK或UTF-8，第一行可为列名；点名可省略），\n"
    "或--format所选的格式（CASS、PNEZD、PENZD、GSI、SDR33，见ferolin-calc inverse --help）；点都要有高程。\n"
    "\n"
    "  --alignment 文件   线路平曲线参数文件，默认为示例线路\n"
    "  --profile 文件     竖曲线参数文件，默认为示例竖曲线\n"
    "  --section 文件     隧道断面平曲线参数文件（*.log或*.csv），默认为示例断面\n"
    "  --format 格式      点文件的格式：auto（默认）、xyz、cass、pnezd、penzd、gsi、sdr\n"
    "  --spacing 米       断面间距，默认5：断面在间距的整数倍处\n"
    "  --width 米         断面宽度：里程在断面里程前后此距离内（含前不含后）的点属于该断面，默认为间距的一半\n"
    "  --tolerance 米     超限值，默认0.05：超挖或欠挖大于它的点计入超限比例\n"
    "  --max-gap 米       面积规则的最大间隔，默认0.5（见报告的“选项”表）\n"
    "  --by-name          按点名分断面：点名最后一个“-”之前相同的点为一个断面（不用--spacing和--width）\n"
    "  -o 文件            报告工作簿（.xlsx）：汇总表、每个断面一张表、所用选项\n"
    "  --summary 文件     汇总表另写成CSV（UTF-8带BOM）\n"
    "  --pdf 文件         断面图PDF：A4，每个断面一页（设计轮廓、按超挖/欠挖/限内着色的测点、最大值、图签）\n"
    "  --png-section 里程 与--png一起：把离此里程（米）最近的断面的图写成PNG\n"
    "  --breaks 文件      断链表（见ferolin-calc stationing --help）：断面的桩号（汇总表第一列、工作表名）\n"
    "                     按断链表写出，--png-section按桩号读；断面仍在连续里程的间距整数倍处\n"
    "  --png 文件         该断面图的PNG文件\n"
    "超挖、欠挖和面积为正数；断面没有的值留空。面积只在点沿设计轮廓足够密时计算，否则留空并说明原因。\n"
    "错误的行和算不出的点各在标准错误写一行（列出前100个，其余只计数），其余照常计算。\n"
    "X、Y超出±100000公里或Z超出±10000米的点是错误的行。点文件不是文本、没有点或点都不在断面内时不写出任何文件。\n"
    "依次写出汇总、报告、PDF和PNG；后面的文件写不成时，前面已写出的保留，未写成的文件保持原样。\n";

namespace {

// The prefix of every line this command writes to standard error.
constexpr const char* kProgram = "ferolin-calc tunnel-scan";
// Errors past this count are only counted, and are reported once as a total by countUnlisted.
constexpr std::size_t kMostListedErrors = 100;
// More sections than this make a report worth a word before it is written.
constexpr std::size_t kManySections = 1000;

// A function-local static exists before any SetScanPdfWriter call, whatever the order of static
// initialisation. It stays an empty std::function until a writer is installed, and RunTunnelScan
// refuses --pdf while it is empty.
ScanPdfWriter& PdfWriter() {
    static ScanPdfWriter writer;
    return writer;
}

// This is the PNG counterpart of PdfWriter, on the same terms: it is empty until installed, and
// --png is refused while it is empty.
ScanPngWriter& PngWriter() {
    static ScanPngWriter writer;
    return writer;
}

// The path's last extension is compared after lower-casing, so "a.PDF" matches ".pdf". A name
// without a dot has an empty extension and never matches.
bool HasExtension(const std::string& file, const std::string& extension) {
    std::string e = std::filesystem::path(file).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e == extension;
}

// A later file that cannot be written leaves those written before it: the message says which they are.
[[noreturn]] void RethrowNaming(const std::vector<std::string>& written) {
    // The quoted names are joined with 、 in the order they were written, with no separator before
    // the first.
    std::string done;
    for (const std::string& f : written) done += (done.empty() ? "" : "、") + QuotedFileName(f);
    // A bare throw rethrows the exception currently being handled, so this must only be called
    // from inside a catch block. FileError is caught first so that it keeps its type; any other
    // Error becomes an InputError. Either way, the written files are appended to the message.
    try {
        throw;
    } catch (const FileError& e) {
        throw FileError(std::string(e.what()) + "（已写出" + done + "）");
    } catch (const Error& e) {
        throw InputError(std::string(e.what()) + "（已写出" + done + "）");
    }
}

// A number cell becomes text through NumberToText and a text cell goes through CsvText. Any other
// kind of cell gives an empty field.
std::string cellText(const XlsxCell& cell) {
    switch (cell.kind) {
        case XlsxCell::Kind::Number: return NumberToText(cell.number);
        case XlsxCell::Kind::Text: return CsvText(cell.text);
        default: return {};
    }
}

// This is true only when both paths exist and stat reports the same device and inode. That catches
// two spellings of one file, or a hard link to it. A path that does not exist yet never matches.
bool sameExistingFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

// The writer is moved into the shared static, replacing any earlier one. Passing an empty function
// makes --pdf refused again.
void SetScanPdfWriter(ScanPdfWriter writer) { PdfWriter() = std::move(writer); }

void SetScanPngWriter(ScanPngWriter writer) { PngWriter() = std::move(writer); }

int RunTunnelScan(const Arguments& args, Streams streams) {
    // Every command-line check comes before any table or point is loaded, so a usage error never
    // costs a read.
    if (args.positionals().size() != 1) throw UsageError("应给出一个点文件");
    const std::optional<PointFormat> format = FormatOption(args);
    const std::string pointFile = args.positionals().front();
    // When both -o and --output are given, -o wins.
    const auto output = args.value("-o") ? args.value("-o") : args.value("--output");
    if (!output) throw UsageError("应以-o给出报告文件（.xlsx）");
    // This comparison is exact, so "report.XLSX" is refused here, unlike the PDF and PNG checks.
    if (std::filesystem::path(*output).extension() != ".xlsx") throw UsageError("报告文件应为.xlsx");
    const auto summary = args.value("--summary");
    const auto pdf = args.value("--pdf");
    const auto png = args.value("--png");
    const auto pngSection = args.value("--png-section");
    if (pdf) {
        if (!HasExtension(*pdf, ".pdf")) throw UsageError("--pdf的文件应为.pdf");
        if (!PdfWriter()) throw UsageError("此版本不能写PDF");
    }
    // --png and --png-section must be given together; either one alone is a usage error.
    if (png.has_value() != pngSection.has_value()) throw UsageError("--png-section和--png要一起给出");
    std::optional<double> pngChainage;
    if (png) {
        if (!HasExtension(*png, ".png")) throw UsageError("--png的文件应为.png");
        if (!PngWriter()) throw UsageError("此版本不能写PNG");
        // With a break table it is a station, read once the table is loaded.
        if (!args.value("--breaks")) {
            // Without a break table the value is a plain continuous chainage, and a non-finite
            // value is refused.
            pngChainage = NumericOption("--png-section", *pngSection);
            if (!std::isfinite(*pngChainage)) throw UsageError("--png-section应为里程（米）");
        }
    }
    {
        // Targets are collected in order, so each PDF or PNG path is compared, by name and by file
        // identity, with every target before it.
        std::vector<std::string> targets = {*output};
        if (summary) targets.push_back(*summary);
        for (const auto& t : {pdf, png}) {
            if (!t) continue;
            std::error_code ec;
            if (std::filesystem::is_directory(*t, ec)) throw UsageError("输出文件“" + *t + "”是文件夹");
            for (const std::string& other : targets) {
                if (*t == other || sameExistingFile(*t, other))
                    throw UsageError("两个输出不能写到同一个文件“" + *t + "”");
            }
            targets.push_back(*t);
        }
    }
    // Each output is compared with the point file and each given table file. A target that does
    // not exist yet cannot match, so it passes.
    for (const auto& option : {"--alignment", "--profile", "--section"}) {
        const auto input = args.value(option);
        for (const auto& target : {output, summary, pdf, png}) {
            if (target && (sameExistingFile(*target, pointFile) || (input && sameExistingFile(*target, *input)))) {
                throw UsageError("输出文件“" + *target + "”是输入文件，不能覆盖它");
            }
        }
    }
    // The summary is checked against the report here, because the loop above only compares the PDF
    // and PNG with earlier targets.
    if (summary && (*summary == *output || sameExistingFile(*summary, *output))) {
        throw UsageError("报告和汇总不能写到同一个文件");
    }
    ScanOptions options;
    options.spacing = NumericOption("--spacing", args.value("--spacing").value_or("5"));
    if (const auto w = args.value("--width")) options.width = NumericOption("--width", *w);
    options.tolerance = NumericOption("--tolerance", args.value("--tolerance").value_or("0.05"));
    options.maxGap = NumericOption("--max-gap", args.value("--max-gap").value_or("0.5"));
    options.byNamePrefix = args.flag("--by-name");
    // The comparisons are negated so that NaN fails them too. Spacing is only checked for sections
    // by chainage; with --by-name any spacing passes.
    if (!options.byNamePrefix && !(options.spacing > 0)) throw UsageError("--spacing应大于0");
    // The width must lie in (0, 10 × spacing]; for example, spacing 5 allows widths up to 50.
    // Without --width the field stays unset.
    if (options.width && !(*options.width > 0 && *options.width <= options.spacing * 10)) {
        throw UsageError("--width应大于0且不超过间距的10倍");
    }
    if (!(options.tolerance >= 0)) throw UsageError("--tolerance应不小于0");
    if (!(options.maxGap > 0)) throw UsageError("--max-gap应大于0");

    const ElementList route = LoadAlignmentElements(args.value("--alignment"));
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    const ElementList outline = LoadElementList(args.value("--section"), ExampleSectionTable(), "断面平曲线表");
    const Profile profile(profileTable.table);
    // The break table is checked against the range of the loaded alignment.
    const std::optional<Stationing> breaks = BreaksOption(args, AlignmentRange(route));
    if (breaks) {
        options.stationing = *breaks;
        // With a break table, --png-section is read as a station through the table; pngChainage
        // was deliberately left unset above.
        if (pngSection) pngChainage = ChainageOption("--png-section", *pngSection, breaks);
    }

    // Bad lines and points that cannot be computed, a line each: the first hundred, then how many more.
    std::size_t errors = 0;
    // Every error is counted, but only the first kMostListedErrors are printed. Each goes through
    // Printable, so a value from the file cannot split the line or drive the terminal.
    const auto error = [&](const std::string& message) {
        if (++errors <= kMostListedErrors) streams.err << kProgram << ": " << Printable(message) << '\n';
    };
    // This is called once, after the last possible error and before either throwing or writing.
    const auto countUnlisted = [&] {
        if (errors > kMostListedErrors) {
            streams.err << kProgram << ": 另有" << errors - kMostListedErrors << "个错误未列出\n";
        }
    };
    const std::string quotedPoints = QuotedFileName(pointFile);
    PointFileOptions reading;
    reading.format = format;
    reading.swapBox = AlignmentBox(route);
    PointFileRead read;
    std::vector<ScanPointInput> points = ReadScanPointFile(pointFile, error, nullptr, reading, &read);
    const std::vector<std::string> notes = read.notes();
    // The first note is printed only when the format was detected and is not the plain XYZ layout.
    // Every later note is always printed.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The program's own layout goes without a word, as it always has.
        if (i > 0 || (!format && read.chosen.layout.format != PointFormat::Xyz)) {
            streams.err << kProgram << ": " << Printable(notes[i]) << '\n';
        }
    }
    // Nothing to report writes nothing: the files of an earlier run stay as they were.
    if (points.empty()) {
        countUnlisted();
        // The error total is printed before the throw, so it is not lost.
        throw InputError("点文件" + quotedPoints + "中没有点，未写出报告");
    }

    ScanReport report;
    try {
        // Core errors from the computation are rethrown as InputError, so they reach the user as
        // input problems.
        report = ComputeScanReport(points, route, outline, profile, options);
    } catch (const Error& e) {
        throw InputError(e.what());
    }
    // Swapping with an empty vector releases the points' memory before the output files are built.
    std::vector<ScanPointInput>().swap(points);
    // Each per-point message of the report becomes one error line naming the point file, and
    // counts towards the exit status.
    for (const std::string& message : report.messages) error("点文件" + quotedPoints + message);
    countUnlisted();
    // Throwing here, before any output, leaves the files of an earlier run untouched.
    if (report.sections.empty()) throw InputError("点文件" + quotedPoints + "的点没有断面，未写出报告");
    if (report.sections.size() > kManySections) {
        // Not an error: the report is written, but one sheet a section makes a workbook that opens slowly.
        streams.err << kProgram << ": 报告有" << report.sections.size() << "个断面，工作簿将有"
                    << report.sections.size() + 2 << "张工作表，文件较大，在电子表格程序中打开会很慢"
                    << (options.byNamePrefix ? "（请检查点名：--by-name按点名最后一个“-”之前的部分分断面）" : "")
                    << '\n';
    }
    // Any listed or unlisted error gives status 1, even though every file is written.
    const bool bad = errors > 0;

    // These are the rows of the options sheet, in display order. Table files that were not given
    // show the example's name.
    std::vector<std::pair<std::string, std::string>> settings = {
        {"点文件", pointFile},
        {"线路平曲线", args.value("--alignment").value_or("示例线路")},
        {"竖曲线", args.value("--profile").value_or("示例竖曲线")},
        {"断面", args.value("--section").value_or("示例断面")},
    };
    if (const auto file = args.value("--breaks")) settings.emplace_back("断链表", *file);
    settings.insert(settings.end(), {
                                        {"分断面", options.byNamePrefix ? "按点名前缀" : "按里程"},
                                    });
    if (!options.byNamePrefix) {
        settings.emplace_back("断面间距（米）", NumberToText(options.spacing));
        // The width is read from the report's options, which is set even when --width was not
        // given.
        settings.emplace_back("断面宽度（米，前后各）", NumberToText(*report.options.width));
    }
    settings.emplace_back("超限值（米）", NumberToText(options.tolerance));
    settings.emplace_back("面积最大间隔（米）", NumberToText(options.maxGap));
    settings.emplace_back("读入点数", std::to_string(report.pointsRead));
    settings.emplace_back("不在线路范围内的点", std::to_string(report.outsideRoute));
    settings.emplace_back("不在断面宽度内的点", std::to_string(report.outsideSections));
    settings.emplace_back("断面数", std::to_string(report.sections.size()));
    // Volumes need at least two sections and run between the chainages of the first and last one.
    // A volume that cannot be computed shows its reason instead of a number.
    if (report.sections.size() >= 2) {
        const ScanVolume v =
            ScanVolumes(report.sections, report.sections.front().chainage, report.sections.back().chainage);
        settings.emplace_back("超挖方量（立方米，平均断面法）", v.over ? NumberToText(Round3(*v.over)) : v.reason);
        settings.emplace_back("欠挖方量（立方米，平均断面法）", v.under ? NumberToText(Round3(*v.under)) : v.reason);
    }

    // The summary first: when the report cannot be written, neither is kept.
    std::optional<ReplacementFile> csvFile;
    if (summary) {
        csvFile.emplace(*summary);
        std::ostringstream csv;
        // This is the UTF-8 byte order mark the help text promises for the summary.
        csv << "\xEF\xBB\xBF";
        WriteCsvLine(csv, ScanSummaryHeaders());
        for (const ScanSection& s : report.sections) {
            std::vector<std::string> fields;
            for (const XlsxCell& cell : ScanSummaryRow(s)) fields.push_back(cellText(cell));
            WriteCsvLine(csv, fields);
        }
        // The CSV is only staged here. It replaces the old summary only on commit, after the
        // workbook has been written.
        csvFile->write(csv.str());
    }
    WriteScanReportXlsx(*output, report, settings);
    if (csvFile) csvFile->commit();
    // This lists the files in write order, so that a later failure can name them.
    std::vector<std::string> written = {*output};
    if (summary) written.push_back(*summary);
    if (pdf) {
        // The page count the writer returns is not used. Any Error it throws is rethrown naming
        // the files written so far.
        try {
            (void)PdfWriter()(*pdf, report, options.tolerance);
        } catch (const Error&) {
            RethrowNaming(written);
        }
        written.push_back(*pdf);
    }
    if (png) {
        // This picks the section whose chainage is nearest pngChainage. On a tie the earlier
        // section stays, because only a strictly smaller distance replaces it. For example,
        // sections at 100 and 110 with --png-section 105 give the one at 100.
        const ScanSection* nearest = nullptr;
        for (const ScanSection& s : report.sections) {
            if (nearest == nullptr ||
                std::abs(s.chainage - *pngChainage) < std::abs(nearest->chainage - *pngChainage)) {
                nearest = &s;
            }
        }
        try {
            // This is thrown inside the try so that its message also names the files already
            // written.
            if (nearest == nullptr) throw Error("没有断面，不能写PNG");
            PngWriter()(*png, *nearest, options.tolerance);
        } catch (const Error&) {
            RethrowNaming(written);
        }
    }
    return bad ? 1 : 0;
}

}  // namespace ferolin::cli
