/*
 * Provides the plot commands that need Qt. profile-plot checks its options and builds the profile
 * plot from the vertical-curve table. It then creates a GUI application and writes the plot as
 * PDF, SVG or PNG. InstallPlotWriters registers the scan report writers, which create the same
 * application object before painting. PlotCommands describes profile-plot, with its value options,
 * flag and help, as an extra command that main passes to RunFerolinCalc.
 */
#include "cli/plot_commands.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "cli/arguments.h"
#include "io/input_error.h"
#include "cli/breaks_option.h"
#include "cli/printable.h"
#include "cli/scan_commands.h"
#include "cli/tables.h"
#include "cli/usage_error.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/profile_plot.h"
#include "io/file_error.h"
#include "plot/profile_sheets.h"
#include "plot/scan_sheets.h"

namespace ferolin::cli {
namespace {

const char* const kProfilePlotHelp =
    "用法: ferolin-calc profile-plot [--profile 文件] [--exaggeration K] [--scale H] [--stations N]\n"
    "                               [--start 里程] [--end 里程] [--percent] -o 文件.pdf|.svg|.png\n"
    "\n"
    "把竖曲线参数表画成纵断面图：变坡点间的坡度线、抛物线竖曲线、每个变坡点的里程、高程、R、T、E，\n"
    "每段坡度的坡度值（‰，给--percent时为%）和坡长，里程轴（K标注）和高程轴。\n"
    "PDF为A3横向图纸，一张放不下时沿里程分成多页；SVG和PNG为整条纵断面的一张图。\n"
    "\n"
    "  --profile 文件      竖曲线参数文件，默认为示例纵断面\n"
    "  --exaggeration K    竖向放大倍数，默认10（高程放不下时该页用较小的倍数，并在图名中注明）\n"
    "  --scale H           横向比例1:H，默认2000\n"
    "  --stations N        每N米标出设计高程\n"
    "  --start、--end      画出的里程范围，默认为全部竖曲线两侧各留出一段\n"
    "  --breaks 文件       断链表（见ferolin-calc stationing --help）：图上的里程写成桩号，\n"
    "                      --start、--end按桩号读；竖曲线表的里程仍为连续里程\n"
    "  -o 文件             输出文件（必须给出），格式由扩展名决定；写完整后才替换已有文件\n";

// Qt's painting needs an application object; the command makes one on the offscreen platform, so that
// it runs without a display. It stays until the process ends.
void EnsureGuiApplication() {
    // Returns at once when any Qt application, GUI or not, already exists, so the writers may call
    // this on every use.
    if (QCoreApplication::instance() != nullptr) return;
    // Static because Qt keeps argc by reference and argv's strings for the application's whole
    // life; locals would dangle after return.
    static int argc = 3;
    static char name[] = "ferolin-calc";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platformOption, platform, nullptr};
    // Qt's own chatter (no runtime folder on a server, font fallbacks) is not the command's output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Only critical and fatal messages reach standard error; warnings and debug output are
        // dropped.
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fputs((text.toStdString() + "\n").c_str(), stderr);
    });
    new QGuiApplication(argc, argv);  // never deleted: Qt's globals outlive the command
}

int RunProfilePlot(const Arguments& args, Streams streams) {
    if (!args.positionals().empty()) throw UsageError("profile-plot不接受文件以外的参数");
    const std::optional<std::string> out = args.value("-o") ? args.value("-o") : args.value("--output");
    if (!out) throw UsageError("应给出输出文件（-o 文件.pdf、.svg或.png）");
    plot::ProfileSheetOptions sheet;
    if (const auto v = args.value("--exaggeration")) sheet.exaggeration = NumericOption("--exaggeration", *v);
    if (const auto v = args.value("--scale")) sheet.horizontalScale = NumericOption("--scale", *v);
    // The negated tests also reject NaN; infinities are checked separately.
    if (!(sheet.exaggeration > 0) || !(sheet.horizontalScale > 0) || !std::isfinite(sheet.exaggeration) ||
        !std::isfinite(sheet.horizontalScale))
        throw UsageError("--exaggeration和--scale必须是正数");
    ProfilePlotOptions options;
    options.gradeInPercent = args.flag("--percent");
    const std::optional<Stationing> breaks = BreaksOption(args);
    if (breaks) options.stationing = *breaks;
    // With a break table, --start and --end are read as stations through it; otherwise they are
    // read as plain chainages.
    if (const auto v = args.value("--start")) {
        options.start = breaks ? ChainageOption("--start", *v, breaks) : NumericOption("--start", *v);
    }
    if (const auto v = args.value("--end")) {
        options.end = breaks ? ChainageOption("--end", *v, breaks) : NumericOption("--end", *v);
    }
    // Checked whenever either bound is given; the negated test also fails when a bound is NaN.
    if ((args.value("--start") || args.value("--end")) && !(options.start < options.end))
        throw UsageError("--start和--end要同时给出，且起点小于终点");
    const SourceTable profile = LoadProfile(args.value("--profile"));
    ProfilePlot plot;
    try {
        plot = BuildProfilePlot(profile.table, options);  // the stretch first, no stations yet
        if (const auto v = args.value("--stations")) {
            const double step = NumericOption("--stations", *v);
            if (!(step > 0) || !std::isfinite(step)) throw UsageError("--stations必须是正数");
            // The station count is checked before any station is made, so a tiny step is refused
            // instead of filling memory.
            const double count = std::floor((plot.end - plot.start) / step);
            if (count > 1e6) throw UsageError("--stations的间距太小（超过一百万个桩号）");
            // Counted in whole steps: a chainage stepped on stops advancing where the step falls below the
            // spacing of doubles.
            const double first = std::ceil(plot.start / step);
            // Example: start 1234.5, end 1500, step 100 gives first = 13 and steps = 15 - 13 = 2,
            // so the stations are 1300, 1400 and 1500.
            const double steps = std::min(std::floor(plot.end / step) - first, 1e6);
            for (long k = 0; k <= static_cast<long>(steps); ++k) {
                options.stations.push_back((first + static_cast<double>(k)) * step);
            }
            // The computed stretch is fixed into the options so that the rebuild with stations
            // covers exactly the same range as the first build.
            options.start = plot.start;
            options.end = plot.end;
            plot = BuildProfilePlot(profile.table, options);
        }
    } catch (const Error& e) {
        // Errors from the profile table are prefixed with its source.
        throw InputError(profile.source + "：" + e.what());
    }
    // Created only after every check and build, so a bad option or table fails without starting
    // Qt.
    EnsureGuiApplication();
    int pages = 0;
    try {
        pages = plot::WriteProfilePlot(*out, plot, sheet);
    } catch (const FileError&) {
        throw;
    } catch (const Error& e) {
        throw InputError(e.what());
    }
    // The confirmation goes to standard error, so standard output stays empty.
    streams.err << Printable("纵断面图已写入" + *out) << "（" << pages << "页）\n";
    return 0;
}

}  // namespace

void InstallPlotWriters() {
    // Registered as callbacks so the scan commands can write PDF and PNG reports only in builds
    // with plots, and Qt starts only when one is actually written.
    SetScanPdfWriter([](const std::filesystem::path& file, const ScanReport& report, double tolerance) {
        EnsureGuiApplication();
        return plot::WriteScanReportPdf(file, report, plot::ScanPdfOptions{tolerance});
    });
    SetScanPngWriter([](const std::filesystem::path& file, const ScanSection& section, double tolerance) {
        EnsureGuiApplication();
        plot::WriteScanSectionPng(file, section, plot::ScanPdfOptions{tolerance});
    });
}

std::vector<ExtraCommand> PlotCommands() {
    // Lists every value option RunProfilePlot reads; --percent, which takes no value, is given
    // separately in the last list.
    return {{"profile-plot",
             {"--profile", "--exaggeration", "--scale", "--stations", "--start", "--end", "-o", "--output", "--breaks"},
             RunProfilePlot,
             kProfilePlotHelp,
             "纵断面图：竖曲线参数表画成PDF、SVG或PNG",
             {"--percent"}}};
}

}  // namespace ferolin::cli
