#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/csv_output.h"
#include "cli/printable.h"
#include "cli/usage_error.h"
#include "core/alignment/element_table.h"
#include "core/fast/compiled_alignment.h"
#include "core/report.h"
#include "core/stationing.h"

// What every command of ferolin-calc's own shares: its run (streams and status), its messages, its
// header and its method.
namespace ferolin::cli {

inline constexpr const char* kProgram = "ferolin-calc";

// Collects what a computation would show as messages, so that the tool can turn them into error lines.
class CollectingReport final : public Report {
public:
    void message(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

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

// The method of --method: true for the fast one (the default), false for the windows' ("spec").
bool fastMethod(const Arguments& args);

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

// A leading name column when the input named its chainages or points (ChainageList or PointList).
template <typename List, typename Item>
std::vector<std::string> withName(const List& list, const Item& item, std::vector<std::string> row) {
    if (list.named) row.insert(row.begin(), CsvText(item.name));
    return row;
}

// Writes the header line, with a leading name column when the input named its chainages or points, and
// a closing station column when there is a break table.
void writeHeader(Run& run, bool named, std::vector<std::string> columns, bool station = false);

// The row with the station of `chainage` at its end, when there is a break table.
std::vector<std::string> withStation(const std::optional<Stationing>& breaks, double chainage,
                                     std::vector<std::string> row);

// The compiled alignment for the fast method, which takes the elements over (they are then its
// elements()); none for the windows' method.
std::optional<CompiledAlignment> compiledIf(bool fast, ElementList& elements);

}  // namespace ferolin::cli
