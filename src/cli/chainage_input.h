#pragma once

#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_run.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/stationing.h"
#include "io/point_lines.h"

namespace ferolin::cli {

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
std::string unwrittenName(int line, const std::string& name);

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

}  // namespace ferolin::cli
