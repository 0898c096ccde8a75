#include "cli/command_run.h"

#include <utility>

namespace ferolin::cli {

// The method of --method: true for the fast one (the default), false for the windows' ("spec").
bool fastMethod(const Arguments& args) {
    const std::string method = args.value("--method").value_or("fast");
    if (method == "fast") return true;
    if (method == "spec") return false;
    throw UsageError("--method的值“" + method + "”应为fast或spec");
}

// Writes the header line, with a leading name column when the input named its chainages or points, and
// a closing station column when there is a break table.
void writeHeader(Run& run, bool named, std::vector<std::string> columns, bool station) {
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

}  // namespace ferolin::cli
