#include "cli/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <system_error>
#include <iostream>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <sstream>

#include "cli/arguments.h"
#include "cli/breaks_option.h"
#include "cli/csv_output.h"
#include "cli/design_commands.h"
#include "io/input_error.h"
#include "cli/landxml_commands.h"
#include "cli/plan_commands.h"
#include "cli/scan_commands.h"
#include "core/worker_pool.h"
#include "io/point_lines.h"
#include "cli/stationing_command.h"
#include "cli/printable.h"
#include "cli/tables.h"
#include "cli/usage_error.h"
#include "core/alignment/batch.h"
#include "core/alignment/point.h"
#include "core/alignment/single_station.h"
#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/fast/compiled_alignment.h"
#include "core/fast/compiled_inverse.h"
#include "core/inverse/inverse_chainage.h"
#include "core/inverse/inverse_texts.h"
#include "core/rounded_text.h"
#include "core/stationing.h"
#include "core/numbers.h"
#include "core/report.h"
#include "core/tunnel/example_section.h"
#include "core/tunnel/over_under_break.h"
#include "io/file_error.h"
#include "io/replacement_file.h"
#include "io/xlsx_package.h"

namespace ferolin::cli {
namespace {

constexpr const char* kProgram = "ferolin-calc";

const char* const kMainHelp =
    "用法: ferolin-calc 命令 [选项] [参数...]\n"
    "\n"
    "在表格文件上做与窗口相同的计算，结果以CSV（UTF-8，逗号分隔，第一行为列名）写到标准输出。\n"
    "所有表格选项默认使用程序的示例表，不给文件也能运行。表格文件为本程序的格式（GBK或UTF-8）。\n"
    "\n"
    "命令:\n"
    "  point      里程处的中桩坐标和切线方位角\n"
    "  station    单点计算：左右边桩坐标、切线角和高程（与主界面相同）\n"
    "  stations   批量计算：全线按间距输出十列（与“输出到 Excel”相同），可写入.csv或.xlsx\n"
    "  elevation  里程处的设计高程（与全线路高程计算窗口相同）\n"
    "  inverse    由坐标反算里程、边距、中桩坐标和高程\n"
    "  tunnel     一键计算隧道超欠挖\n"
    "  jd         由交点表（交点法）计算直曲表，或生成线元表\n"
    "  check      检查线元表各接头的点位差、方位角差、桩号和半径\n"
    "  stationing 按断链表在桩号和连续里程之间换算\n"
    "\n"
    "  from-landxml  由LandXML文件导入平曲线（和竖曲线）参数表\n"
    "  to-landxml    把平曲线（和竖曲线）参数表写成LandXML 1.2\n"
    "  plan          把线路平面图写成DXF图形（北向上，图形x = Y，y = X）\n"
    "  tunnel-scan   隧道断面扫描报告：点文件按断面计算超欠挖、面积，写成工作簿\n"
    "\n"
    "计算方法（point、station、stations、inverse、tunnel的--method选项）:\n"
    "  fast   默认：精确的线元解析计算（级数求点，反算直接解垂足），快数千倍；\n"
    "  spec   与窗口完全相同的方法（数值积分，反算按步长扫描）。\n"
    "  两者之差不超过窗口方法本身的误差（坐标约1微米，反算里程不到1毫米），远小于输出的毫米位；\n"
    "  只有数值恰在三位小数的舍入边界上时，输出的末位才可能差1。\n"
    "\n"
    "断链（--breaks 断链表文件，point、station、stations、elevation、inverse、tunnel、jd、plan、tunnel-scan、\n"
    "profile-plot）: 表格中的里程是连续里程；给出断链表时输入的里程都按桩号读（K12+345.678、AK1+200，\n"
    "长链重复段内写#1或#2指明前后两处，见ferolin-calc stationing --help），输出保留原有的连续里程列，\n"
    "并在行末加桩号列（CSV列名station，stations命令为“桩号”）。不给--breaks时输出与从前完全相同。\n"
    "\n"
    "每个命令的说明: ferolin-calc 命令 --help\n"
    "点名（输入行中数字前的名称）原样写出，但控制字符按错误信息中的写法转义（如\\t、\\x1B），\n"
    "以=、+、-或@开头而又不是数字的点名前加一个单引号，使电子表格程序把它显示为文字而不当作公式。\n"
    "退出状态: 0 全部算完；1 有输入错误（正确的行照常输出，错误写到标准错误，每条一行）；2 用法错误。\n";

const char* const kPointHelp =
    "用法: ferolin-calc point [--alignment 文件] [里程...]\n"
    "\n"
    "输出列: chainage,x,y,azimuth,azimuth_dms[,station]\n"
    "  x、y、azimuth（度）不取舍；azimuth_dms为度分秒形式（如62度19分16.7秒）。\n"
    "\n"
    "  --alignment 文件   平曲线参数文件（*.txt或*.csv），默认为示例线路\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：输入的里程按桩号读，输出末尾加station列（见ferolin-calc stationing --help）\n"
    "不给里程时从标准输入读取，每行一个里程，前面可加点名（此时输出首列为name）；\n"
    "空行和以#开头的行跳过，第一行若全不是数字则当作列名跳过。\n";

const char* const kStationHelp =
    "用法: ferolin-calc station [--alignment 文件] [--profile 文件] [--left 米] [--right 米] [--skew 度] [里程...]\n"
    "\n"
    "输出列: chainage,left_x,left_y,right_x,right_y,azimuth_dms,elevation[,station]\n"
    "  与主界面单点计算相同：坐标和高程保留三位小数，切线角为度分秒形式。\n"
    "\n"
    "  --alignment 文件   平曲线参数文件，默认为示例线路\n"
    "  --profile 文件     竖曲线参数文件（*.ini或*.csv），默认为示例竖曲线\n"
    "  --left 米          左边桩距，默认0（0即中桩）\n"
    "  --right 米         右边桩距，默认0\n"
    "  --skew 度          边桩线与线路的夹角（度），默认90\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：输入的里程按桩号读，输出末尾加station列（见ferolin-calc stationing --help）\n"
    "不给里程时从标准输入读取，规则同point命令。\n";

const char* const kStationsHelp =
    "用法: ferolin-calc stations [--alignment 文件] [--profile 文件] [--left 米] [--right 米] [--skew 度]\n"
    "                            [--interval 米] [-o 输出.csv|输出.xlsx]\n"
    "\n"
    "从第一个线元的起点起每隔一个间距一个桩，直到不超过最后一个线元终点的最后一个桩，\n"
    "输出与主界面“输出到 Excel”相同的十列、相同的列名和取舍；第2行第10列为简化里程公式。\n"
    "\n"
    "  --alignment、--profile、--left、--right、--skew   同station命令（列名中的边桩距按输入的原样）\n"
    "  --interval 米      批量计算间距，默认10\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：另加第11列“桩号”，为该行里程处的桩号；断链处另加一行，\n"
    "                     桩号列写出断链前后两个桩号（如K12+345.678=K12+300.000）\n"
    "  -o 文件            写入文件而不是标准输出：.csv为UTF-8（带BOM，Excel可直接打开），\n"
    "                     .xlsx为工作簿（公式带计算结果，打开即显示K0+0）；不能是输入的表格文件\n";

const char* const kElevationHelp =
    "用法: ferolin-calc elevation [--profile 文件] [里程...]\n"
    "\n"
    "输出列: chainage,elevation[,station]（不取舍，与全线路高程计算窗口的单点计算相同）\n"
    "  --profile 文件     竖曲线参数文件，默认为示例竖曲线\n"
    "  --breaks 文件      断链表：输入的里程按桩号读，输出末尾加station列（见ferolin-calc stationing --help）\n"
    "不给里程时从标准输入读取，规则同point命令。\n";

const char* const kInverseHelp =
    "用法: ferolin-calc inverse [--alignment 文件] [--profile 文件] [X Y]\n"
    "\n"
    "由坐标反算里程，结果与“由坐标反算里程”窗口相同（三位小数）。\n"
    "输出列: x,y,chainage,side,offset,centre_x,centre_y,elevation[,station]\n"
    "  side为左或右（沿里程增加方向看），offset为边距，centre_x、centre_y为对应中桩坐标，\n"
    "  elevation为对应中桩高程；没有垂足的点在结果各列显示“点不在线路范围内”。\n"
    "  垂足在线元端点外2毫米以内（线元衔接处的空隙）的点取该端点，边距沿法线量取，\n"
    "  这样的行在最后多一列note（列名行不变）：“垂足在线元端点外2毫米以内……”。\n"
    "\n"
    "  --alignment 文件   平曲线参数文件，默认为示例线路\n"
    "  --profile 文件     竖曲线参数文件，默认为示例竖曲线\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：输出末尾加station列，为chainage处的桩号（见ferolin-calc stationing --help）\n"
    "不给X Y时从标准输入读取点，每行两个数（逗号、空格或制表符分隔），前面可加点名\n"
    "（每行三项时第一项为点名，此时输出首列为name）；空行和以#开头的行跳过，\n"
    "第一行若全不是数字则当作列名跳过；每个点输出一行，顺序与输入相同。\n";

const char* const kTunnelHelp =
    "用法: ferolin-calc tunnel [--alignment 文件] [--profile 文件] [--section 文件] [XA YA ZA]\n"
    "\n"
    "一键计算隧道超欠挖，结果与“一键计算隧道超欠挖”窗口的三个结果相同。\n"
    "输出列: xa,ya,za,result,position,chainage[,station]\n"
    "  result为超欠挖（如“欠挖=0.546”），position为实测点相对线路中线的位置和距离，\n"
    "  chainage为实测点对应的中桩里程。\n"
    "\n"
    "  --alignment 文件   线路平曲线参数文件，默认为示例线路\n"
    "  --profile 文件     竖曲线参数文件，默认为示例竖曲线\n"
    "  --section 文件     隧道断面平曲线参数文件（*.log或*.csv），默认为示例断面\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：输出末尾加station列，为chainage处的桩号（见ferolin-calc stationing --help）\n"
    "不给XA YA ZA时从标准输入读取点，每行三个数，前面可加点名（每行四项时第一项为点名）；\n"
    "其余规则同inverse命令。\n";

// Collects what a computation would show as messages, so that the tool can turn them into error lines.
class CollectingReport final : public Report {
public:
    void message(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// The method of --method: true for the fast one (the default), false for the windows' ("spec").
bool fastMethod(const Arguments& args) {
    const std::string method = args.value("--method").value_or("fast");
    if (method == "fast") return true;
    if (method == "spec") return false;
    throw UsageError("--method的值“" + method + "”应为fast或spec");
}

// Counts the bad inputs and writes one line for each to standard error.
class Run {
public:
    explicit Run(Streams streams) : s(streams) {}
    void error(const std::string& message) {
        s.err << kProgram << ": " << Printable(message) << '\n';
        bad_ = true;
    }
    [[nodiscard]] int status() const { return bad_ ? 1 : 0; }
    Streams s;

private:
    bool bad_ = false;
};

// Chainages beyond the profile's ends: their elevation cell stays empty (a 0 would look like a design
// value) and one line at the end says so.
class BeyondProfile {
public:
    void add(const std::string& where) {
        if (count_++ == 0) first_ = where;
    }
    void report(Run& run, const std::string& source) const {
        if (count_ == 0) return;
        run.error("竖曲线要素表" + source + "不包括" + first_ +
                  (count_ > 1 ? "等" + std::to_string(count_) + "个里程" : std::string()) + "，高程留空");
    }

private:
    int count_ = 0;
    std::string first_;
};

// A chainage to compute, with where it came from for messages.
struct ChainageItem {
    std::string name;
    double chainage = 0;
    std::string where;  // "里程120" or "标准输入第5行（里程120）", for messages
};

struct ChainageList {
    std::vector<ChainageItem> items;
    bool named = false;
};

// Points and chainages of standard input are read, computed and written a block at a time, so memory
// holds one block whatever the input's length, and a live feed gets its answers as it sends lines.
constexpr std::size_t kInputBlock = 4096;

// The message for a name read after the output was begun without a name column.
std::string unwrittenName(int line, const std::string& name) {
    return "标准输入第" + std::to_string(line) + "行：点名“" + name +
           "”未写出（前面读到的点都没有点名，输出没有点名列）";
}

// The column of names, decided by the first points read: a name that comes later into a table without
// that column is reported, its row written without it.
class NameColumn {
public:
    template <typename Items>
    void decide(const Items& items) {
        for (const auto& item : items) named = named || !item.name.empty();
    }
    void check(const InputPoint& p, Run& run) const {
        if (!named && !p.name.empty()) run.error(unwrittenName(p.line, p.name));
    }
    bool named = false;
};

// Calls begin(list) once, before anything is written (with list.named set), then each(list) for every
// block of chainages: those of the positional arguments, or of standard input when there are none. With a
// break table they are stations, turned into the continuous chainages they name.
template <typename Begin, typename Each>
void forChainageBlocks(const Arguments& args, Run& run, const std::optional<Stationing>& breaks, Begin&& begin,
                       Each&& each) {
    ChainageList list;
    // Where a chainage came from, for messages: "里程120", or "桩号K12+320#2（连续里程12365.678）".
    const auto place = [&breaks](double chainage) {
        if (!breaks) return "里程" + NumberToText(chainage);
        return "桩号" + breaks->label(chainage) + "（连续里程" + NumberToText(chainage) + "）";
    };
    if (!args.positionals().empty()) {
        for (const auto& text : args.positionals()) {
            try {
                const double chainage = breaks ? breaks->chainageOf(text) : TextToNumber(text);
                list.items.push_back({"", chainage, place(chainage)});
            } catch (const ConversionError& e) {
                run.error(std::string("参数") + e.what());
            } catch (const StationError& e) {
                run.error(std::string("参数") + e.what());
            }
        }
        begin(list);
        each(list);
        return;
    }
    if (&run.s.in == &std::cin && ::isatty(STDIN_FILENO) != 0) {
        run.s.err << kProgram << ": 没有给出里程，从键盘读取：每行一个里程，按Ctrl+D结束\n";
    }
    const auto bad = [&](int line, const std::string& reason) {
        run.error("标准输入第" + std::to_string(line) + "行：" + reason);
    };
    PointReader reader(run.s.in, 1, bad, breaks ? &*breaks : nullptr);
    NameColumn names;
    bool begun = false;
    std::vector<InputPoint> points;
    while (reader.next(points, kInputBlock)) {
        if (!begun) names.decide(points);
        list.named = names.named;
        list.items.clear();
        for (const auto& p : points) {
            if (begun) names.check(p, run);
            list.items.push_back(
                {p.name, p.numbers[0], "标准输入第" + std::to_string(p.line) + "行（" + place(p.numbers[0]) + "）"});
        }
        if (!begun) begin(list);
        begun = true;
        each(list);
        run.s.out.flush();
    }
    if (!begun) {
        list.items.clear();
        begin(list);
    }
}

// A leading name column when the input named its chainages or points (ChainageList or PointList).
template <typename List, typename Item>
std::vector<std::string> withName(const List& list, const Item& item, std::vector<std::string> row) {
    if (list.named) row.insert(row.begin(), CsvText(item.name));
    return row;
}

// Writes the header line, with a leading name column when the input named its chainages or points, and
// a closing station column when there is a break table.
void writeHeader(Run& run, bool named, std::vector<std::string> columns, bool station = false) {
    if (named) columns.insert(columns.begin(), "name");
    if (station) columns.emplace_back("station");
    WriteCsvLine(run.s.out, columns);
}

// The row with the station of `chainage` at its end, when there is a break table.
std::vector<std::string> withStation(const std::optional<Stationing>& breaks, double chainage,
                                     std::vector<std::string> row) {
    if (breaks) row.push_back(breaks->label(chainage));
    return row;
}

// The compiled alignment for the fast method, which takes the elements over (they are then its
// elements()); none for the windows' method.
std::optional<CompiledAlignment> compiledIf(bool fast, ElementList& elements) {
    if (!fast) return std::nullopt;
    return std::optional<CompiledAlignment>(std::in_place, std::move(elements));
}

int runPoint(const Arguments& args, Run& run) {
    const bool fast = fastMethod(args);
    ElementList loaded = LoadAlignmentElements(args.value("--alignment"));
    const std::optional<Stationing> breaks = BreaksOption(args, AlignmentRange(loaded));
    const std::optional<CompiledAlignment> compiled = compiledIf(fast, loaded);
    const ElementList& elements = compiled ? compiled->elements() : loaded;
    const auto begin = [&](const ChainageList& list) {
        writeHeader(run, list.named, {"chainage", "x", "y", "azimuth", "azimuth_dms"}, breaks.has_value());
    };
    forChainageBlocks(args, run, breaks, begin, [&](const ChainageList& list) {
        for (const auto& item : list.items) {
            const int index =
                compiled ? compiled->elementIndexAt(item.chainage) : ElementIndexAt(elements, item.chainage);
            if (index == 0) {
                run.error(item.where + "：所求里程不在复合曲线范围内");
                continue;
            }
            try {
                const StationPoint p =
                    compiled ? compiled->pointOnElement(index, item.chainage)
                             : PointOnElement(elements[static_cast<std::size_t>(index) - 1], item.chainage);
                WriteCsvLine(run.s.out,
                             withName(list, item,
                                      withStation(breaks, item.chainage,
                                                  {NumberToText(item.chainage), NumberToText(p.X), NumberToText(p.Y),
                                                   NumberToText(p.Azimuth), DmsText(p.Azimuth)})));
            } catch (const Error& e) {
                run.error(item.where + "：" + e.what());
            }
        }
    });
    return run.status();
}

StakeSettings stakeSettings(const Arguments& args) {
    const StakeSettings stakes{NumericOption("--left", args.value("--left").value_or("0")),
                               NumericOption("--right", args.value("--right").value_or("0")),
                               NumericOption("--skew", args.value("--skew").value_or("90"))};
    // A skew so large that the stake direction overflows gives no stake at all: refuse it before any
    // station rather than in every row (the offsets are finite, so only the direction can fail).
    for (const double azimuth : {0.0, 360.0}) {
        const SideStakes s = SideStakesAt({0, 0, 0, azimuth}, stakes.LeftOffset, stakes.RightOffset, stakes.Skew);
        if (!std::isfinite(s.LeftX) || !std::isfinite(s.RightX)) {
            throw UsageError("--skew的值" + NumberToText(stakes.Skew) + "太大，算不出边桩方向");
        }
    }
    return stakes;
}

int runStation(const Arguments& args, Run& run) {
    const bool fast = fastMethod(args);
    const StakeSettings stakes = stakeSettings(args);
    ElementList loaded = LoadAlignmentElements(args.value("--alignment"));
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    const Profile profile(profileTable.table);
    const std::optional<Stationing> breaks = BreaksOption(args, AlignmentRange(loaded));
    const std::optional<CompiledAlignment> compiled = compiledIf(fast, loaded);
    const ElementList& elements = compiled ? compiled->elements() : loaded;
    const auto begin = [&](const ChainageList& list) {
        writeHeader(run, list.named, {"chainage", "left_x", "left_y", "right_x", "right_y", "azimuth_dms", "elevation"},
                    breaks.has_value());
    };
    BeyondProfile beyond;
    forChainageBlocks(args, run, breaks, begin, [&](const ChainageList& list) {
        for (const auto& item : list.items) {
            CollectingReport report;
            const SingleStationTexts t =
                SingleStation(elements, profile, stakes.LeftOffset, stakes.RightOffset, stakes.Skew, item.chainage,
                              report, compiled ? &*compiled : nullptr);
            if (t.Outcome == SingleStationOutcome::OutsideAlignment) {
                run.error(item.where + "：所求里程不在复合曲线范围内");
                continue;
            }
            if (t.Outcome == SingleStationOutcome::InputError) {
                run.error(item.where + "：" + t.Failure);
                continue;
            }
            std::string elevationText = *t.Elevation;
            if (!report.messages.empty()) {
                run.error(item.where + "：竖曲线要素表数据错误，无法计算高程");
                elevationText.clear();
            } else if (!profile.Reaches(item.chainage)) {
                beyond.add(item.where);
                elevationText.clear();
            }
            WriteCsvLine(run.s.out, withName(list, item,
                                             withStation(breaks, item.chainage,
                                                         {NumberToText(item.chainage), *t.LeftX, *t.LeftY, *t.RightX,
                                                          *t.RightY, *t.Azimuth, elevationText})));
        }
    });
    beyond.report(run, profileTable.source);
    return run.status();
}

int runElevation(const Arguments& args, Run& run) {
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    const Profile profile(profileTable.table);
    const std::optional<Stationing> breaks = BreaksOption(args);
    const auto begin = [&](const ChainageList& list) {
        writeHeader(run, list.named, {"chainage", "elevation"}, breaks.has_value());
    };
    BeyondProfile beyond;
    forChainageBlocks(args, run, breaks, begin, [&](const ChainageList& list) {
        for (const auto& item : list.items) {
            CollectingReport report;
            const double elevation = profile.ElevationAt(item.chainage, report);
            if (!report.messages.empty()) {
                run.error(item.where + "：竖曲线要素表数据错误，无法计算高程");
                continue;
            }
            std::string elevationText = NumberToText(elevation);
            if (!profile.Reaches(item.chainage)) {
                beyond.add(item.where);
                elevationText.clear();
            }
            WriteCsvLine(
                run.s.out,
                withName(list, item, withStation(breaks, item.chainage, {NumberToText(item.chainage), elevationText})));
        }
    });
    beyond.report(run, profileTable.source);
    return run.status();
}

std::string lowerExtension(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// True when both names lead to one existing file (links and other spellings of a path included).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

int runStations(const Arguments& args, Run& run) {
    if (!args.positionals().empty()) {
        throw UsageError("stations命令不接受参数“" + args.positionals().front() + "”（用--interval给出间距）");
    }
    // "--output F" is the long spelling of "-o F".
    const std::optional<std::string> output = args.value("-o") ? args.value("-o") : args.value("--output");
    const std::string extension = output ? lowerExtension(*output) : "";
    if (output && extension != ".csv" && extension != ".xlsx") {
        throw UsageError("输出文件“" + *output + "”的扩展名应为.csv或.xlsx");
    }
    // Writing the output over an input would destroy the table the run was computed from.
    if (output) {
        for (const char* input : {"--alignment", "--profile"}) {
            const auto file = args.value(input);
            if (file && sameFile(*file, *output)) {
                throw UsageError("输出文件“" + *output + "”就是" + input + "给出的输入文件，不能覆盖它");
            }
        }
    }
    const std::string leftText = args.value("--left").value_or("0");
    const std::string rightText = args.value("--right").value_or("0");
    const StakeSettings stakes = stakeSettings(args);
    const double interval = NumericOption("--interval", args.value("--interval").value_or("10"));

    ElementList loaded = LoadAlignmentElements(args.value("--alignment"));
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    const Profile profile(profileTable.table);
    const std::optional<Stationing> breaks = BreaksOption(args, AlignmentRange(loaded));
    const std::optional<CompiledAlignment> compiled = compiledIf(fastMethod(args), loaded);
    const ElementList& elements = compiled ? compiled->elements() : loaded;
    BatchPlan plan;
    try {
        plan = PlanBatch(elements, interval);
        if (plan.empty()) throw Error("批量计算的桩数小于1（间距的方向与线路相反）");
    } catch (const Error& e) {
        throw InputError(std::string("无法批量计算：") + e.what());
    }

    const BatchRows rows(plan, breaks ? *breaks : Stationing());
    // With a break table the rows close with the station (both stations at a break).
    std::vector<std::string> headers;
    for (const std::string& header : BatchHeaders(leftText, rightText)) headers.push_back(header);
    if (breaks) headers.emplace_back("桩号");
    const auto withStationCell = [&](std::int64_t i, const BatchCells& cells) {
        std::vector<std::string> line(cells.begin(), cells.end());
        if (breaks) line.push_back(breaks->labelWithBreak(rows.chainage(i)));
        return line;
    };

    // One station's row; what went wrong on the way is put in `messages`, and `beyondProfile` tells
    // whether its elevation was left empty because the profile does not reach it.
    const auto computeRow = [&](std::int64_t i, std::vector<std::string>& messages, bool& beyondProfile) {
        const double chainage = rows.chainage(i);
        CollectingReport report;
        try {
            BatchCells cells =
                BatchRow(elements, profile, stakes, chainage, i, report, compiled ? &*compiled : nullptr);
            if (report.messages.empty() && !profile.Reaches(chainage)) {
                beyondProfile = true;
                cells[8].clear();
            }
            for (const auto& message : report.messages) {
                if (message == "输入数据错误") {
                    cells[8].clear();
                    messages.push_back("里程" + NumberToText(chainage) + "：竖曲线要素表数据错误，无法计算高程");
                } else {
                    messages.push_back("里程" + NumberToText(chainage) + "：" + message + "（该行只输出里程和高程）");
                }
            }
            return cells;
        } catch (const Error& e) {
            messages.push_back("里程" + NumberToText(chainage) + "：" + e.what());
            BatchCells cells;
            cells[0] = cells[7] = NumberToText(chainage);
            return cells;
        }
    };
    BeyondProfile beyond;

    if (output && extension == ".xlsx") {
        // The workbook's rows are computed, rendered and compressed on every core and written in order;
        // the messages follow in the order of the rows once the file is in place.
        std::mutex lock;
        std::map<std::int64_t, std::vector<std::string>> messages;
        std::set<std::int64_t> beyondRows;
        ParallelXlsxWriter book(*output);
        const auto rowCount = static_cast<std::size_t>(rows.count()) + 1;
        book.addSheet("Sheet1", rowCount, [&](std::size_t row, std::vector<XlsxCell>& line) {
            if (row == 0) {
                for (const std::string& header : headers)
                    line.push_back(XlsxCell::Plain(header));  // text whatever was typed
                return;
            }
            const auto i = static_cast<std::int64_t>(row) - 1;
            std::vector<std::string> rowMessages;
            bool beyondProfile = false;
            const std::vector<std::string> cells = withStationCell(i, computeRow(i, rowMessages, beyondProfile));
            if (!rowMessages.empty() || beyondProfile) {
                const std::lock_guard<std::mutex> guard(lock);
                if (!rowMessages.empty()) messages[i] = std::move(rowMessages);
                if (beyondProfile) beyondRows.insert(i);
            }
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (i == 0 && c == 9 && !cells[c].empty()) {
                    // The label is cached with the formula, so every program shows it at once.
                    line.push_back(XlsxCell::FormulaWithText(cells[c], FormulaStationText(plan.chainage(0))));
                } else {
                    line.push_back(XlsxCell::Typed(cells[c]));
                }
            }
        });
        book.commit();
        for (const auto& [i, list] : messages) {
            for (const std::string& message : list) run.error(message);
        }
        for (const std::int64_t i : beyondRows) beyond.add("里程" + NumberToText(rows.chainage(i)));
        beyond.report(run, profileTable.source);
        return run.status();
    }

    // CSV rows go out as they are computed, to the file or standard output; nothing holds the whole
    // table. A file replaces the old one only once it is complete.
    std::optional<ReplacementFile> csvFile;
    if (output) {
        csvFile.emplace(*output);
        csvFile->write("\xEF\xBB\xBF");  // spreadsheet programs read UTF-8 CSV correctly only with the mark
    }
    std::ostringstream csv;
    const auto flushCsv = [&] {
        if (csvFile)
            csvFile->write(csv.str());
        else
            run.s.out << csv.str();
        csv.str({});
    };
    const auto emit = [&](const std::vector<std::string>& cells) {
        WriteCsvLine(csv, cells);
        if (csv.tellp() > 1 << 16) flushCsv();
    };
    emit(headers);
    for (std::int64_t i = 0; i < rows.count(); ++i) {
        std::vector<std::string> messages;
        bool beyondProfile = false;
        const BatchCells cells = computeRow(i, messages, beyondProfile);
        for (const std::string& message : messages) run.error(message);
        if (beyondProfile) beyond.add("里程" + NumberToText(rows.chainage(i)));
        emit(withStationCell(i, cells));
    }
    beyond.report(run, profileTable.source);
    flushCsv();
    if (csvFile) csvFile->commit();
    return run.status();
}

// Measured points of standard input are read a block at a time; each block is cut into chunks of
// lines that the workers parse, compute and format, and the chunks are written in input order.
constexpr std::size_t kPointBlock = 8192;
constexpr std::size_t kPointChunk = 128;

// The CSV rows and the messages of a chunk of input lines, each in input order. Each on cache lines of
// its own, so that workers filling neighbouring chunks do not contend for them.
struct alignas(64) ChunkOutput {
    std::string rows;
    std::vector<std::string> errors;
};

std::string pointPlace(const ParsedLine& p) {
    if (p.line == 0) return "点（" + NumberToText(p.numbers[0]) + ", " + NumberToText(p.numbers[1]) + "）";
    return "标准输入第" + std::to_string(p.line) + "行" + (p.name.empty() ? "" : "（" + p.name + "）");
}

// Calls begin(named) once, before anything is written (named: the output has a name column), then
// compute(point, named, output) for every measured point, on every processor: the positional arguments
// (exactly `count` numbers), or standard input. compute appends the point's row and messages to the
// output of its chunk; it must leave nothing of a row it did not finish.
template <typename Begin, typename Compute>
void forPoints(const Arguments& args, int count, Run& run, Begin&& begin, Compute&& compute) {
    const auto write = [&run](const ChunkOutput& output) {
        for (const auto& message : output.errors) run.error(message);
        run.s.out.write(output.rows.data(), static_cast<std::streamsize>(output.rows.size()));
    };
    const auto& given = args.positionals();
    if (!given.empty()) {
        if (static_cast<int>(given.size()) != count) {
            throw UsageError("应给出" + std::to_string(count) + "个坐标，或者不给而从标准输入读取点");
        }
        ParsedLine point;
        point.kind = ParsedLine::Kind::Point;
        for (std::size_t i = 0; i < given.size(); ++i) {
            try {
                point.numbers[i] = TextToNumber(given[i]);
            } catch (const ConversionError& e) {
                run.error(std::string("参数") + e.what());
                begin(false);
                return;
            }
        }
        begin(false);
        ChunkOutput output;
        compute(point, false, output);
        write(output);
        return;
    }
    if (&run.s.in == &std::cin && ::isatty(STDIN_FILENO) != 0) {
        run.s.err << kProgram << ": 没有给出坐标，从键盘读取：每行一个点，按Ctrl+D结束\n";
    }
    WorkerPool pool(ProcessorCount());
    // One parser a worker, each on cache lines of its own.
    struct alignas(64) WorkerParser {
        LineParser parser;
    };
    std::vector<WorkerParser> parsers(static_cast<std::size_t>(pool.size()), WorkerParser{LineParser(count)});
    LineReader reader(run.s.in);
    std::array<RawLines, 2> blocks;
    std::size_t current = 0;
    std::vector<ParsedLine> parsed;
    std::vector<ChunkOutput> outputs;
    bool firstPending = true;  // the input's first data line, perhaps a header, not yet seen
    bool begun = false;
    bool named = false;
    for (bool more = reader.next(blocks[0], kPointBlock); more; current = 1 - current) {
        const RawLines& raw = blocks[current];
        // The next block is read by a thread of its own while the workers work on this one; where no
        // thread can be started, it is read after.
        RawLines& following = blocks[1 - current];
        std::future<bool> ahead;
        try {
            ahead =
                std::async(std::launch::async, [&reader, &following] { return reader.next(following, kPointBlock); });
        } catch (const std::system_error&) {}
        const std::size_t lines = raw.lines.size();
        if (parsed.size() < lines) parsed.resize(lines);
        const std::size_t chunks = (lines + kPointChunk - 1) / kPointChunk;
        if (outputs.size() < chunks) outputs.resize(chunks);
        const auto parseChunk = [&](std::size_t c, int worker) {
            for (std::size_t i = c * kPointChunk; i < std::min(lines, (c + 1) * kPointChunk); ++i) {
                parsers[static_cast<std::size_t>(worker)].parser.parse(raw, raw.lines[i], parsed[i]);
            }
        };
        const auto computeChunk = [&](std::size_t c, int) {
            ChunkOutput& output = outputs[c];
            output.rows.clear();
            output.errors.clear();
            for (std::size_t i = c * kPointChunk; i < std::min(lines, (c + 1) * kPointChunk); ++i) {
                const ParsedLine& p = parsed[i];
                if (p.kind == ParsedLine::Kind::Bad) {
                    output.errors.push_back("标准输入第" + std::to_string(p.line) + "行：" + p.reason);
                } else if (p.kind == ParsedLine::Kind::Point) {
                    if (!named && !p.name.empty()) output.errors.push_back(unwrittenName(p.line, p.name));
                    compute(p, named, output);
                }
            }
        };
        if (!firstPending && begun) {
            pool.run(chunks, [&](std::size_t c, int worker) {
                parseChunk(c, worker);
                computeChunk(c, worker);
            });
        } else {
            pool.run(chunks, parseChunk);
            for (std::size_t i = 0; firstPending && i < lines; ++i) {
                if (!parsed[i].data) continue;
                if (parsed[i].headerIfFirst) parsed[i].kind = ParsedLine::Kind::Nothing;
                firstPending = false;
            }
            // The name column is decided by the first block that holds points.
            if (!begun) {
                bool anyPoint = false;
                for (std::size_t i = 0; i < lines; ++i) {
                    if (parsed[i].kind != ParsedLine::Kind::Point) continue;
                    anyPoint = true;
                    named = named || !parsed[i].name.empty();
                }
                if (anyPoint) {
                    begin(named);
                    begun = true;
                }
            }
            pool.run(chunks, computeChunk);
        }
        for (std::size_t c = 0; c < chunks; ++c) write(outputs[c]);
        run.s.out.flush();
        more = ahead.valid() ? ahead.get() : reader.next(following, kPointBlock);
    }
    if (!begun) begin(false);
}

// Starts a row: the point's name when the output has a name column.
void startRow(std::string& row, const ParsedLine& p, bool named) {
    if (!named) return;
    AppendCsvText(row, p.name);
    row.push_back(',');
}

int runInverse(const Arguments& args, Run& run) {
    const bool fast = fastMethod(args);
    ElementList loaded = LoadAlignmentElements(args.value("--alignment"));
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    const Profile profile(profileTable.table);
    const std::optional<Stationing> breaks = BreaksOption(args, AlignmentRange(loaded));
    // Compiled once, before the workers start; shared by them.
    const std::optional<CompiledAlignment> compiled = compiledIf(fast, loaded);
    const ElementList& elements = compiled ? compiled->elements() : loaded;
    const auto begin = [&](bool named) {
        writeHeader(run, named, {"x", "y", "chainage", "side", "offset", "centre_x", "centre_y", "elevation"},
                    breaks.has_value());
    };
    forPoints(args, 2, run, begin, [&](const ParsedLine& p, bool named, ChunkOutput& output) {
        const double x = p.numbers[0];
        const double y = p.numbers[1];
        std::string& row = output.rows;
        const std::size_t rowStart = row.size();
        try {
            CollectingReport report;
            const InverseResult result = compiled ? compiled->inverse(x, y) : InverseChainage(elements, x, y, report);
            startRow(row, p, named);
            row.append(NumberToText(x));
            row.push_back(',');
            row.append(NumberToText(y));
            if (!result.Found) {
                for (int i = 0; i < (breaks ? 7 : 6); ++i) row.append(",").append(kPointOutsideAlignment);
            } else {
                const double elevation = profile.ElevationAt(result.Chainage, report);
                row.push_back(',');
                row.append(Round3Text(result.Chainage));
                row.append(result.Side == Side::Left ? ",左," : ",右,");
                row.append(Round3Text(result.Offset));
                row.push_back(',');
                row.append(Round3Text(result.CentreX));
                row.push_back(',');
                row.append(Round3Text(result.CentreY));
                row.push_back(',');
                if (report.messages.empty()) {
                    row.append(Round3Text(elevation));
                } else {
                    output.errors.push_back(pointPlace(p) + "：竖曲线要素表数据错误，无法计算高程");
                }
                // The station of the chainage as shown, so that a point at a break reads the same in both.
                if (breaks) row.append(",").append(breaks->label(Round3(result.Chainage)));
                // Only a clamped foot's row has the trailing note: every other row stays as it always was.
                if (result.Clamped) row.append(",").append(kClampedFootNote);
            }
            row.push_back('\n');
        } catch (const Error& e) {
            row.resize(rowStart);
            output.errors.push_back(pointPlace(p) + "：" + e.what());
        }
    });
    return run.status();
}

int runTunnel(const Arguments& args, Run& run) {
    const bool fast = fastMethod(args);
    // Both tables are read and checked once for the run.
    ElementList loadedRoute = LoadAlignmentElements(args.value("--alignment"));
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    ElementList loadedOutline = LoadElementList(args.value("--section"), ExampleSectionTable(), "断面平曲线表");
    const Profile profile(profileTable.table);
    const std::optional<Stationing> breaks = BreaksOption(args, AlignmentRange(loadedRoute));
    const CompiledInverse compiled;
    const SearchInverse search;
    const InverseMethod& method = fast ? static_cast<const InverseMethod&>(compiled) : search;
    // The fast method compiles both lines now, and every point passes the compiled lines' own lists,
    // which it finds without comparing them.
    std::shared_ptr<const CompiledAlignment> compiledRoute;
    std::shared_ptr<const CompiledAlignment> compiledOutline;
    if (fast) {
        compiledRoute = compiled.Compiled(loadedRoute);
        compiledOutline = compiled.Compiled(loadedOutline);
        ElementList().swap(loadedRoute);  // the compiled copies hold them now
        ElementList().swap(loadedOutline);
    }
    const ElementList& route = fast ? compiledRoute->elements() : loadedRoute;
    const ElementList& outline = fast ? compiledOutline->elements() : loadedOutline;
    const auto begin = [&](bool named) {
        writeHeader(run, named, {"xa", "ya", "za", "result", "position", "chainage"}, breaks.has_value());
    };
    forPoints(args, 3, run, begin, [&](const ParsedLine& p, bool named, ChunkOutput& output) {
        const std::string xa = NumberToText(p.numbers[0]);
        const std::string ya = NumberToText(p.numbers[1]);
        const std::string za = NumberToText(p.numbers[2]);
        try {
            CollectingReport report;
            const OverUnderBreakRun result = OverUnderBreak(xa, ya, za, route, outline, profile, report, method);
            if (result.Outcome != OverUnderBreakOutcome::Completed) {
                output.errors.push_back(pointPlace(p) + "：数据输入错误（无法换算到断面坐标）");
            } else if (!report.messages.empty()) {
                // Only a profile that fails where it is evaluated can speak here: the base point then
                // has no valid elevation, and neither has the result.
                output.errors.push_back(pointPlace(p) + "：竖曲线要素表数据错误，无法计算基准点高程");
            } else {
                std::string& row = output.rows;
                startRow(row, p, named);
                for (const std::string* field : {&xa, &ya, &za, &result.Break, &result.Position, &result.Chainage}) {
                    if (field != &xa) row.push_back(',');
                    AppendCsvField(row, *field);
                }
                if (breaks) {
                    // The chain writes the chainage as a number; a cell it left empty stays empty here too.
                    std::string station;
                    try {
                        if (!result.Chainage.empty()) station = breaks->label(TextToNumber(result.Chainage));
                    } catch (const ConversionError&) {}
                    row.push_back(',');
                    AppendCsvField(row, station);
                }
                row.push_back('\n');
            }
        } catch (const Error& e) {
            output.errors.push_back(pointPlace(p) + "：" + e.what());
        }
    });
    return run.status();
}

using Command = std::function<int(const Arguments&, Run&)>;

struct CommandSpec {
    std::vector<std::string> options;
    Command run;
    const char* help;                     // what --help prints
    std::vector<std::string> flags = {};  // options without a value
};

const std::map<std::string, CommandSpec>& commands() {
    static const std::map<std::string, CommandSpec> table = {
        {"point", {{"--alignment", "--method", "--breaks"}, runPoint, kPointHelp}},
        {"station",
         {{"--alignment", "--profile", "--left", "--right", "--skew", "--method", "--breaks"},
          runStation,
          kStationHelp}},
        {"stations",
         {{"--alignment", "--profile", "--left", "--right", "--skew", "--interval", "-o", "--output", "--method",
           "--breaks"},
          runStations,
          kStationsHelp}},
        {"elevation", {{"--profile", "--breaks"}, runElevation, kElevationHelp}},
        {"inverse", {{"--alignment", "--profile", "--method", "--breaks"}, runInverse, kInverseHelp}},
        {"tunnel", {{"--alignment", "--profile", "--section", "--method", "--breaks"}, runTunnel, kTunnelHelp}},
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
            name.resize(std::max<std::size_t>(name.size() + 2, 15), ' ');
            lines += name + c.summary + "\n";
        }
        const std::string anchor = "\n计算方法";
        const std::size_t at = text.find(anchor);
        text.insert(at == std::string::npos ? text.size() : at, lines);
        return text;
    };
    if (args.empty()) {
        streams.err << mainHelp();
        return 2;
    }
    const std::string& name = args.front();
    if (name == "--help" || name == "-h" || name == "help") {
        streams.out << mainHelp();
        return 0;
    }
    std::map<std::string, CommandSpec> added;
    for (const ExtraCommand& c : extra) {
        added.emplace(c.name, CommandSpec{c.options, [&c](const Arguments& a, Run& r) { return c.run(a, r.s); }, c.help,
                                          c.flags});
    }
    const CommandSpec* spec = nullptr;
    if (const auto own = commands().find(name); own != commands().end()) spec = &own->second;
    if (const auto more = added.find(name); spec == nullptr && more != added.end()) spec = &more->second;
    if (spec == nullptr) {
        streams.err << kProgram << ": " << Printable("未知的命令“" + name + "”")
                    << "（可用: point, station, stations, elevation, inverse, "
                    << "tunnel, jd, check, stationing, from-landxml, to-landxml, plan, tunnel-scan";
        for (const ExtraCommand& c : extra) streams.err << ", " << c.name;
        streams.err << "；说明见 ferolin-calc --help）\n";
        return 2;
    }
    try {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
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
