#include "cli/inverse_commands.h"

#include <memory>
#include <optional>
#include <string>

#include "cli/breaks_option.h"
#include "cli/command_run.h"
#include "cli/cross_option.h"
#include "cli/point_stream.h"
#include "cli/tables.h"
#include "core/cross_section/design_elevation.h"
#include "core/errors.h"
#include "core/fast/compiled_alignment.h"
#include "core/fast/compiled_inverse.h"
#include "core/inverse/inverse_chainage.h"
#include "core/inverse/inverse_texts.h"
#include "core/numbers.h"
#include "core/rounded_text.h"
#include "core/stationing.h"
#include "core/tunnel/example_section.h"
#include "core/tunnel/over_under_break.h"

namespace ferolin::cli {

int RunInverse(const Arguments& args, Run& run) {
    const bool fast = fastMethod(args);
    PointInput input{FormatOption(args), std::nullopt};
    ElementList loaded = LoadAlignmentElements(args.value("--alignment"));
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    const Profile profile(profileTable.table);
    const std::optional<Stationing> breaks = BreaksOption(args, AlignmentRange(loaded));
    input.box = AlignmentBox(loaded);
    // Compiled once, before the workers start; shared by them.
    const std::optional<CompiledAlignment> compiled = compiledIf(fast, loaded);
    const ElementList& elements = compiled ? compiled->elements() : loaded;
    // With a cross-section each point has its measured Z, and the row closes with its design elevation,
    // the fill (design - measured: positive fill, negative cut) and the crossfall there.
    const std::optional<CrossOptions> cross = CrossOption(args, breaks);
    const auto begin = [&](bool named) {
        std::vector<std::string> columns = {"x",      "y",        "chainage", "side",
                                            "offset", "centre_x", "centre_y", "elevation"};
        if (cross) columns.insert(columns.begin() + 2, "z");
        if (breaks) columns.emplace_back("station");
        if (cross) columns.insert(columns.end(), {"design_elevation", "fill", "crossfall"});
        writeHeader(run, named, columns);
    };
    forPoints(args, cross ? 3 : 2, run, input, begin, [&](const ParsedLine& p, bool named, ChunkOutput& output) {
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
            if (cross) row.append(",").append(NumberToText(p.numbers[2]));
            if (!result.Found) {
                const int columns = 6 + (breaks ? 1 : 0) + (cross ? 3 : 0);
                for (int i = 0; i < columns; ++i) row.append(",").append(kPointOutsideAlignment);
            } else {
                const InverseNumberTexts numbers = InverseResultNumbers(result, profile, report);
                row.push_back(',');
                row.append(numbers.Chainage);
                row.append(result.Side == Side::Left ? ",左," : ",右,");
                row.append(numbers.Offset);
                row.push_back(',');
                row.append(numbers.CentreX);
                row.push_back(',');
                row.append(numbers.CentreY);
                row.push_back(',');
                if (report.messages.empty()) {
                    row.append(numbers.Elevation);
                } else {
                    output.errors.push_back(pointPlace(p) + "：竖曲线要素表数据错误，无法计算高程");
                }
                // The station of the chainage as shown, so that a point at a break reads the same in both.
                if (breaks) row.append(",").append(breaks->label(Round3(result.Chainage)));
                if (cross) {
                    const double signedOffset = result.Side == Side::Left ? -result.Offset : result.Offset;
                    const DesignElevation design =
                        DesignElevationAt(cross->section, profile, result.Chainage, signedOffset, cross->layerDepth);
                    if (design.found()) {
                        row.append(",").append(Round3Text(design.elevation));
                        row.append(",").append(Round3Text(design.elevation - p.numbers[2]));
                        row.append(",").append(Round3Text(design.crossfallPercent));
                    } else {
                        row.append(",,,");
                        output.errors.push_back(pointPlace(p) + "：" + design.problem(signedOffset) + "，无设计高程");
                    }
                }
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

int RunTunnel(const Arguments& args, Run& run) {
    const bool fast = fastMethod(args);
    PointInput input{FormatOption(args), std::nullopt};
    // Both tables are read and checked once for the run.
    ElementList loadedRoute = LoadAlignmentElements(args.value("--alignment"));
    const SourceTable profileTable = LoadProfile(args.value("--profile"));
    ElementList loadedOutline = LoadElementList(args.value("--section"), ExampleSectionTable(), "断面平曲线表");
    input.box = AlignmentBox(loadedRoute);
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
    forPoints(args, 3, run, input, begin, [&](const ParsedLine& p, bool named, ChunkOutput& output) {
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

}  // namespace ferolin::cli
