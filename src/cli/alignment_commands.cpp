/*
 * Runs the command-line commands that compute along an alignment: the point, stakes and elevation
 * of each chainage asked for, the breakpoints of a cross-section, and a batch of stations at an
 * interval. Each command loads its tables first, then an optional break table and, when the fast
 * method is chosen, a compiled alignment whose element list replaces the loaded one.
 * forChainageBlocks walks the chainage lists, calling `begin` once per list for its header and the
 * body for its items; each item's failure goes to run.error and the loop goes on. RunStations
 * writes its planned rows as stakeout points, as a workbook built row by row on a worker pool, or
 * as CSV streamed to a file or standard output. Elevations the profile does not reach are left
 * blank and their places are gathered in a BeyondProfile that reports them once at the end; every
 * command returns run.status().
 */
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
#include "cli/cross_option.h"
#include "cli/csv_output.h"
#include "cli/help_texts.h"
#include "cli/points_commands.h"
#include "cli/tables.h"
#include "cli/usage_error.h"
#include "core/alignment/batch.h"
#include "core/alignment/point.h"
#include "core/alignment/point_source.h"
#include "core/alignment/single_station.h"
#include "core/alignment/station.h"
#include "core/cross_section/design_elevation.h"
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
    // The compiled alignment exists only in fast mode, and every later lookup branches on whether
    // it holds a value, so both methods share one loop.
    const std::optional<CompiledAlignment> compiled = compiledIf(fast, loaded);
    // A reference into either `compiled` or `loaded`, so both locals must outlive every use of
    // `elements`.
    const ElementList& elements = compiled ? compiled->elements() : loaded;
    const auto begin = [&](const ChainageList& list) {
        // withStation below gets the same `breaks`, so the header and each row agree on whether a
        // break table was given.
        writeHeader(run, list.named, {"chainage", "x", "y", "azimuth", "azimuth_dms"}, breaks.has_value());
    };
    forChainageBlocks(args, run, breaks, begin, [&](const ChainageList& list) {
        for (const auto& item : list.items) {
            // Element indexes are 1-based here: 0 means no element holds the chainage, and the
            // element is read at index - 1.
            const int index =
                compiled ? compiled->elementIndexAt(item.chainage) : ElementIndexAt(elements, item.chainage);
            if (index == 0) {
                run.error(item.where + "：所求里程不在复合曲线范围内");
                continue;
            }
            // An Error for one chainage is reported with that item's place, and the remaining
            // items are still computed.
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
    // Unset options fall back to offsets of 0 and a skew of 90.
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
    // The skew is checked before the tables load, so a bad --skew is refused even when the files
    // are also wrong.
    const StakeSettings stakes = stakeSettings(args);
    ElementList loaded = LoadAlignmentElements(args.value("--alignment"));
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    const Profile profile(profileTable.table);
    const std::optional<Stationing> breaks = BreaksOption(args, AlignmentRange(loaded));
    const std::optional<CompiledAlignment> compiled = compiledIf(fast, loaded);
    const ElementList& elements = compiled ? compiled->elements() : loaded;
    const std::optional<CrossOptions> cross = CrossOption(args, breaks);
    const IntegratedPoints integrated(elements);
    // The integrated source is built in both modes; it is the one used only when no compiled
    // alignment exists.
    const PointSource& points = compiled ? static_cast<const PointSource&>(*compiled) : integrated;
    const auto begin = [&](const ChainageList& list) {
        std::vector<std::string> columns = {"chainage", "left_x",      "left_y",   "right_x",
                                            "right_y",  "azimuth_dms", "elevation"};
        // The column order must match the row built below: the station follows the elevation, and
        // the two stake elevations close the row.
        if (breaks) columns.emplace_back("station");
        if (cross) columns.insert(columns.end(), {"left_elevation", "right_elevation"});
        writeHeader(run, list.named, columns);
    };
    BeyondProfile beyond;
    forChainageBlocks(args, run, breaks, begin, [&](const ChainageList& list) {
        for (const auto& item : list.items) {
            // A fresh report for each chainage, so a profile message from one station cannot blank
            // the elevation of the next.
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
            // Here the row is still written with its coordinates and only the elevation is
            // blanked, unlike RunElevation, which drops the whole row on a profile error.
            if (!report.messages.empty()) {
                run.error(item.where + "：竖曲线要素表数据错误，无法计算高程");
                elevationText.clear();
            } else if (!profile.Reaches(item.chainage)) {
                // Chainages beyond the profile are not errors one by one; they are gathered and
                // reported once, naming the profile's source.
                beyond.add(item.where);
                elevationText.clear();
            }
            std::vector<std::string> row = withName(list, item,
                                                    withStation(breaks, item.chainage,
                                                                {NumberToText(item.chainage), *t.LeftX, *t.LeftY,
                                                                 *t.RightX, *t.RightY, *t.Azimuth, elevationText}));
            if (cross) {
                // The stakes' design elevations close the row, after the station.
                std::vector<std::string> problems;
                // Problems with the stake elevations are reported after the row's cells are added,
                // so the row keeps its full width.
                const std::array<std::string, 2> stakesElevation =
                    StakeElevationTexts(*cross, profile, elements, points, stakes, item.chainage, problems);
                row.insert(row.end(), stakesElevation.begin(), stakesElevation.end());
                for (const std::string& problem : problems) run.error(item.where + "：" + problem);
            }
            WriteCsvLine(run.s.out, row);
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
            // The profile reports a data error through `report` rather than by throwing, so the
            // report must be checked before the value is used.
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

int RunSection(const Arguments& args, Run& run) {
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    const Profile profile(profileTable.table);
    const std::optional<Stationing> breaks = BreaksOption(args);
    // Refused before CrossOption, so `cross` holds a value wherever the loop reads cross->section.
    if (!args.value("--cross")) throw UsageError("section命令须给出--cross 横断面表");
    const std::optional<CrossOptions> cross = CrossOption(args, breaks);
    const auto begin = [&](const ChainageList& list) {
        writeHeader(run, list.named, {"chainage", "offset", "elevation", "crossfall"}, breaks.has_value());
    };
    forChainageBlocks(args, run, breaks, begin, [&](const ChainageList& list) {
        for (const auto& item : list.items) {
            // The breakpoints from the left edge to the right one; the crossfall is that of the segment
            // outwards from each (the centre line's: the right side's first).
            std::vector<std::pair<double, double>> points;  // offset, crossfall
            // Example: a left side of widths 3 and 1 with slopes 2 and 4 gives (0,2), (-3,4),
            // (-4,4); reversed without its centre point, this adds (-4,4) and (-3,4), then the
            // right side adds its own centre point and breakpoints.
            for (const Side side : {Side::Left, Side::Right}) {
                if (!cross->section.has(side)) continue;
                const SideTemplate t = cross->section.templateAt(item.chainage, side);
                const double sign = side == Side::Left ? -1 : 1;
                std::vector<std::pair<double, double>> sidePoints = {{0, t.segments.front().slopePercent}};
                double at = 0;
                for (std::size_t i = 0; i < t.segments.size(); ++i) {
                    at += t.segments[i].width;
                    const double outward =
                        i + 1 < t.segments.size() ? t.segments[i + 1].slopePercent : t.segments[i].slopePercent;
                    sidePoints.emplace_back(sign * at, outward);
                }
                if (side == Side::Left) {
                    points.insert(points.end(), sidePoints.rbegin(), sidePoints.rend() - 1);
                    // With no right side, the left's centre point closes the row of points, so the
                    // centre line is still written.
                    if (!cross->section.has(Side::Right)) points.push_back(sidePoints.front());
                } else {
                    points.insert(points.end(), sidePoints.begin(), sidePoints.end());
                }
            }
            for (const auto& [offset, crossfall] : points) {
                const DesignElevation d =
                    DesignElevationAt(cross->section, profile, item.chainage, offset, cross->layerDepth);
                // The first offset without a design elevation ends this chainage's points; the
                // next chainage is still computed.
                if (!d.found()) {
                    run.error(item.where + "：" + d.problem(offset));
                    break;
                }
                WriteCsvLine(run.s.out, withName(list, item,
                                                 withStation(breaks, item.chainage,
                                                             {NumberToText(item.chainage), Round3Text(offset),
                                                              Round3Text(d.elevation), Round3Text(crossfall)})));
            }
        }
    });
    return run.status();
}

// Lower-cased so "OUT.XLSX" matches ".xlsx"; a name with no extension gives "".
std::string lowerExtension(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// True when both names lead to one existing file (links and other spellings of a path included).
bool sameFile(const std::string& a, const std::string& b) {
    // A failed stat, for instance for an output file that does not exist yet, makes the names
    // count as different.
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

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
        // With --stakeout any extension is accepted, since the target decides the format; without
        // it only .csv and .xlsx pass the check below.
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
    // The texts are kept as typed for the column headers, while stakeSettings parses the same
    // options into numbers.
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
        // An empty plan and any Error from planning both become one InputError that names the
        // batch.
        plan = PlanBatch(elements, interval);
        if (plan.empty()) throw Error("批量计算的桩数小于1（间距的方向与线路相反）");
    } catch (const Error& e) {
        throw InputError(std::string("无法批量计算：") + e.what());
    }

    // The stakeout returns here; the table headers, cross-section option and row lambdas below are
    // not used by it.
    if (stakeout) {
        return WriteStakeout(run, *output, *stakeout, elements, profile, stakes, plan, breaks ? &*breaks : nullptr,
                             compiled ? &*compiled : nullptr);
    }

    // Without a break table the rows are given a default Stationing.
    const BatchRows rows(plan, breaks ? *breaks : Stationing());
    // With a break table the rows close with the station (both stations at a break).
    std::vector<std::string> headers;
    for (const std::string& header : BatchHeaders(leftText, rightText)) headers.push_back(header);
    if (breaks) headers.emplace_back("桩号");
    const std::optional<CrossOptions> cross = CrossOption(args, breaks);
    if (cross) headers.insert(headers.end(), {"左边桩高程", "右边桩高程"});
    const IntegratedPoints integrated(elements);
    const PointSource& points = compiled ? static_cast<const PointSource&>(*compiled) : integrated;
    // The closing cells: the station (both at a break), then the stakes' design elevations.
    const auto withClosingCells = [&](std::int64_t i, const BatchCells& cells, std::vector<std::string>& messages) {
        // The line starts with the batch cells, then the station with any break, then the two
        // stake elevations, the same order as `headers`.
        std::vector<std::string> line(cells.begin(), cells.end());
        const double chainage = rows.chainage(i);
        if (breaks) line.push_back(breaks->labelWithBreak(chainage));
        if (cross) {
            std::vector<std::string> problems;
            try {
                const std::array<std::string, 2> elevations =
                    StakeElevationTexts(*cross, profile, elements, points, stakes, chainage, problems);
                line.insert(line.end(), elevations.begin(), elevations.end());
            } catch (const Error& e) {
                problems.emplace_back(e.what());
                // Two empty cells keep the line as wide as the headers when the stake elevations
                // throw.
                line.insert(line.end(), 2, std::string());
            }
            for (const std::string& problem : problems) {
                messages.push_back("里程" + NumberToText(chainage) + "：" + problem);
            }
        }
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
            // Index 8 is the cell blanked when the elevation cannot be given; a profile error
            // blanks it in the loop below instead.
            if (report.messages.empty() && !profile.Reaches(chainage)) {
                beyondProfile = true;
                cells[8].clear();
            }
            for (const auto& message : report.messages) {
                // This one message means the profile's data is wrong; any other message is passed
                // on with a note that the row keeps only its chainage and elevation.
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
            // After an Error the row is all empty except cells 0 and 7, which hold the chainage,
            // so the file still has one line per station.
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
        // Keyed by row index, so whatever order the workers finish in, the messages and
        // out-of-profile places come out in row order.
        std::map<std::int64_t, std::vector<std::string>> messages;
        std::set<std::int64_t> beyondRows;
        ParallelXlsxWriter book(*output);
        // One more row than stations, for the header.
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
            const std::vector<std::string> cells =
                withClosingCells(i, computeRow(i, rowMessages, beyondProfile), rowMessages);
            if (!rowMessages.empty() || beyondProfile) {
                // Taken only when the row has something to record, so most rows never contend for
                // the lock.
                const std::lock_guard<std::mutex> guard(lock);
                if (!rowMessages.empty()) messages[i] = std::move(rowMessages);
                if (beyondProfile) beyondRows.insert(i);
            }
            for (std::size_t c = 0; c < cells.size(); ++c) {
                // In the first data row a non-empty cell 9 is written as a formula, with the text
                // for the plan's first chainage as its cached value.
                if (i == 0 && c == 9 && !cells[c].empty()) {
                    // The label is cached with the formula, so every program shows it at once.
                    line.push_back(XlsxCell::FormulaWithText(cells[c], FormulaStationText(plan.chainage(0))));
                } else {
                    line.push_back(XlsxCell::Typed(cells[c]));
                }
            }
        });
        // Committed before any message is reported, so the messages follow once the file is in
        // place, as the comment above says.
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
        // Written once, before the header, at the very start of the file; standard output gets no
        // mark.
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
        // The buffer goes out once it passes 65536 bytes (1 << 16), so memory stays bounded
        // whatever the number of stations.
        if (csv.tellp() > 1 << 16) flushCsv();
    };
    emit(headers);
    for (std::int64_t i = 0; i < rows.count(); ++i) {
        std::vector<std::string> messages;
        bool beyondProfile = false;
        const std::vector<std::string> cells = withClosingCells(i, computeRow(i, messages, beyondProfile), messages);
        for (const std::string& message : messages) run.error(message);
        if (beyondProfile) beyond.add("里程" + NumberToText(rows.chainage(i)));
        emit(cells);
    }
    beyond.report(run, profileTable.source);
    // The last partial buffer must be written before commit, or the committed file would lack its
    // final rows.
    flushCsv();
    if (csvFile) csvFile->commit();
    return run.status();
}

}  // namespace ferolin::cli
