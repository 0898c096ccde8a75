#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <future>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/arguments.h"
#include "cli/chainage_input.h"
#include "cli/command_run.h"
#include "cli/format_option.h"
#include "cli/usage_error.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/worker_pool.h"
#include "io/input_error.h"
#include "io/point_formats.h"
#include "io/point_lines.h"

namespace ferolin::cli {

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

// Where a point came from, for messages.
std::string pointPlace(const ParsedLine& p);

// How measured points are read from standard input: the format of --format (nullopt: auto) and the alignment
// the northing/easting check compares the first block with.
struct PointInput {
    std::optional<PointFormat> format;
    std::optional<CoordinateBox> box;
};

// Chooses the layout of standard input by its first block and says a choice that is not the program's own
// layout on standard error.
PointLayout ChooseInputLayout(const PointInput& input, const RawLines& first, Run& run);

// Calls begin(named) once, before anything is written (named: the output has a name column), then
// compute(point, named, output) for every measured point, on every processor: the positional arguments
// (exactly `count` numbers), or standard input. compute appends the point's row and messages to the
// output of its chunk; it must leave nothing of a row it did not finish.
template <typename Begin, typename Compute>
void forPoints(const Arguments& args, int count, Run& run, const PointInput& input, Begin&& begin, Compute&& compute) {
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
    LineReader reader(run.s.in);
    std::array<RawLines, 2> blocks;
    bool more = reader.next(blocks[0], kPointBlock);
    const PointLayout layout = ChooseInputLayout(input, blocks[0], run);
    // One parser a worker, each on cache lines of its own.
    struct alignas(64) WorkerParser {
        LineParser parser;
    };
    std::vector<WorkerParser> parsers(static_cast<std::size_t>(pool.size()),
                                      WorkerParser{LineParser(count, nullptr, layout)});
    std::size_t current = 0;
    std::vector<ParsedLine> parsed;
    std::vector<ChunkOutput> outputs;
    SkippedRecords skipped;
    bool firstPending = true;  // the input's first data line, perhaps a header, not yet seen
    bool begun = false;
    bool named = false;
    for (; more; current = 1 - current) {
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
                    // The order of the coordinates is judged on the first block, before anything is written.
                    if (input.box) {
                        SwapCheck check(*input.box, layout.format);
                        for (std::size_t i = 0; i < lines; ++i) {
                            if (parsed[i].kind == ParsedLine::Kind::Point)
                                check.add(parsed[i].numbers[0], parsed[i].numbers[1]);
                        }
                        if (auto refusal = check.refusal()) throw InputError("标准输入：" + *refusal);
                    }
                    begin(named);
                    begun = true;
                }
            }
            pool.run(chunks, computeChunk);
        }
        for (std::size_t c = 0; c < chunks; ++c) write(outputs[c]);
        run.s.out.flush();
        if (layout.format == PointFormat::Gsi || layout.format == PointFormat::Sdr) {
            for (std::size_t i = 0; i < lines; ++i) CountSkipped(parsed[i].skip, skipped);
        }
        more = ahead.valid() ? ahead.get() : reader.next(following, kPointBlock);
    }
    if (!begun) begin(false);
    if (skipped.any()) run.s.err << kProgram << ": " << SkippedNote(layout.format, skipped) << '\n';
}

// Starts a row: the point's name when the output has a name column.
void startRow(std::string& row, const ParsedLine& p, bool named);

}  // namespace ferolin::cli
