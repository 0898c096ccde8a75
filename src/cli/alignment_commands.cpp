#include "cli/alignment_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/breaks_option.h"
#include "cli/chainage_input.h"
#include "cli/command_run.h"
#include "cli/csv_output.h"
#include "cli/help_texts.h"
#include "cli/points_commands.h"
#include "cli/tables.h"
#include "cli/usage_error.h"
#include "core/alignment/batch.h"
#include "core/alignment/point.h"
#include "core/alignment/single_station.h"
#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/fast/compiled_alignment.h"
#include "core/numbers.h"
#include "core/report.h"
#include "core/rounded_text.h"
#include "core/stationing.h"
#include "core/worker_pool.h"
#include "io/file_error.h"
#include "io/input_error.h"
#include "io/replacement_file.h"
#include "io/xlsx_package.h"

namespace ferolin::cli {

int RunPoint(const Arguments& args, Run& run) {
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

int RunStation(const Arguments& args, Run& run) {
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

int RunElevation(const Arguments& args, Run& run) {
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

// The rows of a batch: the stations of the plan and, with a break table, each break within their
// stretch that is not a station already, in chainage order. Row i is computed from i alone, so the
// workers of a workbook can take rows in any order.
class BatchRows {
public:
    BatchRows(const BatchPlan& plan, const std::optional<Stationing>& breaks) : plan_(plan) {
        if (!breaks || plan.empty() || !(plan.Interval > 0)) return;
        const double last = plan.chainage(plan.Count - 1);
        for (const Stationing::Break& b : breaks->breaks()) {
            if (b.chainage <= plan.Start || b.chainage > last) continue;
            // The plan's stations below the break: the first at or above it is found from its index.
            auto below = static_cast<std::int64_t>(std::floor((b.chainage - plan.Start) / plan.Interval));
            below = std::clamp<std::int64_t>(below, 0, plan.Count - 1);
            while (below > 0 && plan.chainage(below) >= b.chainage) --below;
            while (below + 1 < plan.Count && plan.chainage(below + 1) < b.chainage) ++below;
            const std::int64_t following = below + 1;  // the first station not below the break
            if (following < plan.Count && std::abs(plan.chainage(following) - b.chainage) < 1e-9) continue;
            extra_.push_back({following + static_cast<std::int64_t>(extra_.size()), b.chainage});
        }
    }
    [[nodiscard]] std::int64_t count() const { return plan_.Count + static_cast<std::int64_t>(extra_.size()); }
    [[nodiscard]] double chainage(std::int64_t row) const {
        const auto after = std::upper_bound(extra_.begin(), extra_.end(), row,
                                            [](std::int64_t r, const Extra& e) { return r < e.row; });
        if (after != extra_.begin() && std::prev(after)->row == row) return std::prev(after)->chainage;
        return plan_.chainage(row - static_cast<std::int64_t>(after - extra_.begin()));
    }

private:
    struct Extra {
        std::int64_t row;
        double chainage;
    };
    const BatchPlan& plan_;
    std::vector<Extra> extra_;
};

int RunStations(const Arguments& args, Run& run) {
    if (!args.positionals().empty()) {
        throw UsageError("stations命令不接受参数“" + args.positionals().front() + "”（用--interval给出间距）");
    }
    // "--output F" is the long spelling of "-o F".
    const std::optional<std::string> output = args.value("-o") ? args.value("-o") : args.value("--output");
    const std::string extension = output ? lowerExtension(*output) : "";
    // --stakeout writes the stakes as points for an instrument instead of the table.
    std::optional<PointTarget> stakeout;
    if (const auto name = args.value("--stakeout")) {
        stakeout = StakeoutTarget(*name);
        if (!output) throw UsageError("--stakeout应以-o给出输出文件");
    }
    if (output && !stakeout && extension != ".csv" && extension != ".xlsx") {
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

    if (stakeout) {
        return WriteStakeout(run, *output, *stakeout, elements, profile, stakes, plan, breaks ? &*breaks : nullptr,
                             compiled ? &*compiled : nullptr);
    }

    const BatchRows rows(plan, breaks);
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

}  // namespace ferolin::cli
