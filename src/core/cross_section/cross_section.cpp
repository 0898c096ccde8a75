/*
 * Parses a cross-section text table into rows for each side, each row holding a widening and
 * width/crossfall segments, and answers the rise and crossfall at a chainage and signed offset.
 * The constructor checks every non-blank row and resolves its station through Stationing. It keeps
 * left and right rows apart, each side in strictly increasing chainage with the same segment count
 * from row to row. templateAt interpolates linearly between neighbouring rows of a side, and
 * PointOnTemplate walks the segments outward, adding up the rise.
 */
#include "core/cross_section/cross_section.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/numbers.h"

namespace ferolin {
namespace {

// Every parse error carries the table row number, so the message names the row at fault.
[[noreturn]] void refuse(int row, const std::string& why) {
    throw CrossSectionError("横断面表第" + std::to_string(row) + "行：" + why);
}

// Empty text is refused before conversion, so the message says the cell is empty rather than not a
// number.
double number(int row, const std::string& text, const char* what) {
    if (text.empty()) refuse(row, std::string(what) + "为空");
    try {
        return TextToNumber(text);
    } catch (const ConversionError&) {
        refuse(row, std::string(what) + "“" + text.substr(0, 40) + "”不是数字");
    }
}

// t = 0 gives a and t = 1 gives b; templateAt only passes a t in the range 0 to below 1.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

double SideTemplate::width() const {
    double sum = 0;
    for (const CrossSegment& s : segments) sum += s.width;
    return sum;
}

std::vector<std::string> CrossSectionHeaders(int segments) {
    std::vector<std::string> headers = {"里程", "侧", "加宽"};
    // At least one width/slope pair is always listed, so CrossSectionHeaders(0) still gives 5
    // headers.
    for (int i = 1; i <= std::max(segments, 1); ++i) {
        headers.push_back("宽度" + std::to_string(i));
        headers.push_back("横坡" + std::to_string(i));
    }
    return headers;
}

TextTable ExampleCrossSectionTable() {
    const std::vector<std::vector<std::string>> rows = {
        {"81.018", "左", "0", "3.75", "-2", "1.5", "-2", "0.75", "-4"},
        {"131.884", "左", "0", "3.75", "4", "1.5", "4", "0.75", "-4"},
        {"203.755", "左", "0", "3.75", "4", "1.5", "4", "0.75", "-4"},
        {"259.14", "左", "0", "3.75", "-2", "1.5", "-2", "0.75", "-4"},
        {"81.018", "右", "0", "3.75", "-2", "1.5", "-2", "0.75", "-4"},
        {"131.884", "右", "0.4", "3.75", "-4", "1.5", "-4", "0.75", "-4"},
        {"203.755", "右", "0.4", "3.75", "-4", "1.5", "-4", "0.75", "-4"},
        {"259.14", "右", "0", "3.75", "-2", "1.5", "-2", "0.75", "-4"},
    };
    const std::vector<std::string> headers = CrossSectionHeaders(3);
    TextTable table(static_cast<int>(rows.size()) + 1, static_cast<int>(headers.size()));
    for (int c = 0; c < static_cast<int>(headers.size()); ++c)
        table.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            table.setCell(static_cast<int>(r) + 1, static_cast<int>(c), rows[r][c]);
        }
    }
    return table;
}

CrossSection::CrossSection(const TextTable& table, const Stationing& stations) {
    for (int r = 1; r < table.rowCount(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < table.columnCount(); ++c) cells.push_back(TrimmedCell(table.cell(r, c)));
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
        if (cells.empty()) continue;

        Row row;
        row.row = r;
        try {
            row.chainage = stations.chainageOf(cells[0]);
        } catch (const StationError& e) {
            refuse(r, std::string("里程") + e.what());
        }
        if (cells.size() < 2 || (cells[1] != "左" && cells[1] != "右")) {
            refuse(r, "侧应为“左”或“右”");
        }
        const Side side = cells[1] == "左" ? Side::Left : Side::Right;
        row.widening = cells.size() > 2 && !cells[2].empty() ? number(r, cells[2], "加宽") : 0;
        if (!(row.widening >= 0)) refuse(r, "加宽不能为负数");
        if (!(row.widening <= 100)) refuse(r, "加宽超出100米");
        // The cells after the third form width/slope pairs, and an odd cell at the end counts as a
        // pair without a slope. For example, 8 cells give (5 + 1) / 2 = 3 pairs, and the last one
        // is refused below for missing its slope.
        const std::size_t pairs = cells.size() > 3 ? (cells.size() - 3 + 1) / 2 : 0;
        if (pairs == 0) refuse(r, "没有宽度和横坡");
        if (pairs > static_cast<std::size_t>(kMostCrossSegments)) {
            refuse(r, "超过" + std::to_string(kMostCrossSegments) + "段");
        }
        for (std::size_t i = 0; i < pairs; ++i) {
            const std::string n = std::to_string(i + 1);
            const std::string& widthText = cells[3 + 2 * i];
            const std::string slopeText = 4 + 2 * i < cells.size() ? cells[4 + 2 * i] : std::string();
            // Blank cells in the middle of a row survive the trim at the end, so a pair inside a
            // row can be entirely blank.
            if (widthText.empty() && slopeText.empty()) refuse(r, "第" + n + "段的宽度和横坡为空");
            if (slopeText.empty()) refuse(r, "宽度" + n + "没有横坡");
            const double width = number(r, widthText, ("宽度" + n).c_str());
            const double slope = number(r, slopeText, ("横坡" + n).c_str());
            if (!(width > 0)) refuse(r, "宽度" + n + "应大于0");
            if (!(width <= 1000)) refuse(r, "宽度" + n + "超出1000米");
            if (!(std::fabs(slope) <= kSteepestCrossfall)) {
                refuse(r, "横坡" + n + "超出±" + NumberToText(kSteepestCrossfall) + "%");
            }
            row.segments.push_back({width, slope});
        }

        // Each new row is checked only against the last row on its side. That is enough to keep
        // the side strictly increasing and uniform in segment count.
        std::vector<Row>& rows = side == Side::Left ? left_ : right_;
        if (!rows.empty()) {
            const Row& before = rows.back();
            if (row.chainage == before.chainage) {
                refuse(r, "与第" + std::to_string(before.row) + "行同侧同里程");
            }
            if (row.chainage < before.chainage) {
                refuse(r, "里程小于同侧的第" + std::to_string(before.row) + "行（同侧的行应按里程递增）");
            }
            if (row.segments.size() != before.segments.size()) {
                refuse(r, "有" + std::to_string(row.segments.size()) + "段，同侧的第" + std::to_string(before.row) +
                              "行有" + std::to_string(before.segments.size()) + "段（相邻两行段数应相同）");
            }
        }
        rows.push_back(std::move(row));
    }
}

bool CrossSection::has(Side side) const { return !rowsOf(side).empty(); }

SideTemplate CrossSection::templateAt(double chainage, Side side) const {
    const std::vector<Row>& rows = rowsOf(side);
    if (rows.empty()) {
        throw CrossSectionError(std::string("横断面表没有") + (side == Side::Left ? "左" : "右") + "侧");
    }
    // The last row at or before the chainage, and the one after it.
    std::size_t after = 0;
    while (after < rows.size() && rows[after].chainage <= chainage) ++after;
    // The widening is added to the width of the first segment, so the innermost segment carries
    // it: a widening of 0.4 on 3.75 gives 4.15.
    const auto of = [](double widening, std::vector<CrossSegment> segments) {
        SideTemplate t;
        t.widening = widening;
        t.segments = std::move(segments);
        t.segments.front().width += widening;
        return t;
    };
    // Before the first row or after the last row of the side, the nearest row applies unchanged;
    // there is no extrapolation.
    if (after == 0) return of(rows.front().widening, rows.front().segments);
    if (after == rows.size()) return of(rows.back().widening, rows.back().segments);
    const Row& a = rows[after - 1];
    const Row& b = rows[after];
    // The constructor makes b.chainage strictly greater than a.chainage, so the divisor is never
    // zero. For example, rows at 100 and 200 with chainage 150 give t = 0.5.
    const double t = (chainage - a.chainage) / (b.chainage - a.chainage);
    std::vector<CrossSegment> segments(a.segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        segments[i] = {lerp(a.segments[i].width, b.segments[i].width, t),
                       lerp(a.segments[i].slopePercent, b.segments[i].slopePercent, t)};
    }
    return of(lerp(a.widening, b.widening, t), std::move(segments));
}

std::optional<CrossPoint> PointOnTemplate(const SideTemplate& side, double distance) {
    if (side.segments.empty() || !(distance >= 0)) return std::nullopt;
    double rise = 0;
    double from = 0;
    for (const CrossSegment& s : side.segments) {
        const double to = from + s.width;
        // Inside a segment the rise is the total of the earlier segments plus the part of this
        // one. For example, 3.75 at -2% then 1.5 at -2% give -0.075 at offset 3.75 and -0.09 at
        // offset 4.5.
        if (distance <= to) return CrossPoint{rise + (distance - from) * s.slopePercent / 100, s.slopePercent};
        rise += s.width * s.slopePercent / 100;
        from = to;
    }
    // An offset just beyond the outer edge, up to kEdgeTolerance, takes the edge rise and the
    // outer slope; anything further out gives none.
    if (distance <= from + kEdgeTolerance) return CrossPoint{rise, side.segments.back().slopePercent};
    return std::nullopt;
}

std::optional<CrossPoint> CrossSection::pointAt(double chainage, double signedOffset) const {
    if (signedOffset == 0) {
        // The centre line needs no side: its crossfall is that of whichever side has a row, the right first.
        if (has(Side::Right)) return PointOnTemplate(templateAt(chainage, Side::Right), 0);
        if (has(Side::Left)) return PointOnTemplate(templateAt(chainage, Side::Left), 0);
        // With no rows on either side, the centre line gets a default CrossPoint.
        return CrossPoint{};
    }
    // A negative offset lies on the left; its absolute value is the distance along that side's
    // template.
    const Side side = signedOffset < 0 ? Side::Left : Side::Right;
    return PointOnTemplate(templateAt(chainage, side), std::fabs(signedOffset));
}

}  // namespace ferolin
