/*
 * Helpers for forPoints in the header: naming where a point came from, reading --format, choosing
 * the input layout from the first block of standard input, and opening a CSV row with the point's
 * name.
 */
#include "cli/point_stream.h"

#include "cli/csv_output.h"

namespace ferolin::cli {

std::string pointPlace(const ParsedLine& p) {
    if (p.line == 0) return "点（" + NumberToText(p.numbers[0]) + ", " + NumberToText(p.numbers[1]) + "）";
    return "标准输入第" + std::to_string(p.line) + "行" + (p.name.empty() ? "" : "（" + p.name + "）");
}

std::optional<PointFormat> FormatOption(const Arguments& args) {
    const auto name = args.value("--format");
    if (!name) return std::nullopt;
    bool known = false;
    const auto format = PointFormatNamed(*name, &known);
    if (!known) throw UsageError("--format应为auto、xyz、cass、pnezd、penzd、gsi或sdr，而不是“" + *name + "”");
    return format;
}

// At most 200 lines, leaving out those marked too long, are given to ChoosePointLayout. A UTF-8
// byte order mark on the first line kept is stripped so it does not spoil that line's first field.
PointLayout ChooseInputLayout(const PointInput& input, const RawLines& first, Run& run) {
    std::vector<std::string_view> lines;
    for (const auto& line : first.lines) {
        if (lines.size() >= 200) break;
        if (!line.tooLong) lines.push_back(first.text(line));
    }
    if (!lines.empty() && lines.front().starts_with("\xEF\xBB\xBF")) lines.front().remove_prefix(3);
    const ChosenLayout chosen = ChoosePointLayout(input.format, "", lines);
    // The program's own layout goes without a word, as it always has.
    if (!input.format && chosen.layout.format != PointFormat::Xyz) run.s.err << kProgram << ": " << chosen.said << '\n';
    return chosen.layout;
}

// Starts a row: the point's name when the output has a name column.
void startRow(std::string& row, const ParsedLine& p, bool named) {
    if (!named) return;
    AppendCsvText(row, p.name);
    row.push_back(',');
}

}  // namespace ferolin::cli
