#include "core/alignment/element_table.h"

#include <cmath>
#include <numbers>

#include "core/numbers.h"

namespace ferolin {
namespace {

// The angle the element turns through in all, radians: the integral of |curvature| over its length,
// with the curvature linear from 1/startRadius to 1/endRadius (a radius of 0 is a straight end).
// Where the curvature changes sign inside the element, both sides count.
double totalTurn(const Element& e) {
    const double length = std::fabs(e.EndChainage - e.StartChainage);
    const double k0 = e.StartRadius == 0 ? 0 : 1 / e.StartRadius;
    const double k1 = e.EndRadius == 0 ? 0 : 1 / e.EndRadius;
    if (length == 0) return 0;
    if ((k0 >= 0 && k1 >= 0) || (k0 <= 0 && k1 <= 0)) return length * (std::fabs(k0) + std::fabs(k1)) / 2;
    return length * (k0 * k0 + k1 * k1) / (2 * (std::fabs(k0) + std::fabs(k1)));
}

}  // namespace

std::optional<std::string> ElementLimitViolation(const Element& e) {
    if (std::fabs(e.StartChainage) > kMaxChainage) return "起点桩号" + NumberToText(e.StartChainage) + "超出±10000公里";
    if (std::fabs(e.EndChainage) > kMaxChainage) return "终点桩号" + NumberToText(e.EndChainage) + "超出±10000公里";
    if (std::fabs(e.StartX) > kMaxCoordinate) return "起点X " + NumberToText(e.StartX) + "超出±100000公里";
    if (std::fabs(e.StartY) > kMaxCoordinate) return "起点Y " + NumberToText(e.StartY) + "超出±100000公里";
    if (std::fabs(e.StartAzimuth) > kMaxStartAzimuth) {
        return "切线角" + NumberToText(e.StartAzimuth) + "度超出±720度";
    }
    const double turn = totalTurn(e) * 180 / std::numbers::pi;
    if (!(turn <= kMaxTurnDegrees)) {
        return "线元转过" + (std::isfinite(turn) ? NumberToText(std::round(turn)) : std::string("无穷多")) +
               "度，超过一整圈（360度）；请检查半径和起终点桩号";
    }
    const double length = std::fabs(e.EndChainage - e.StartChainage);
    if (e.StartRadius != e.EndRadius && length > kMaxSpiralLength) {
        return "缓和曲线长" + NumberToText(length) + "米，超过1500米；请检查起终点桩号和半径";
    }
    if ((e.StartRadius != 0 || e.EndRadius != 0) && length > kMaxCurvedLength) {
        return "曲线长" + NumberToText(length) + "米，超过100公里（直线的半径应为0）；请检查起终点桩号和半径";
    }
    return std::nullopt;
}

const std::vector<std::string>& ElementHeaders() {
    static const std::vector<std::string> headers = {
        "   曲线说明",   "   起点桩号", "   终点桩号", "       起点X", "       起点Y",
        "   切线角(度)", "     转向",   "  起点半径",  "  终点半径",
    };
    return headers;
}

int CountElements(const TextTable& table) {
    int count = 0;
    for (int row = 1; row < table.rowCount(); ++row) {
        // A file's empty field loads as one blank, so one blank ends the table like an empty cell;
        // two blanks are data (and fail when parsed).
        const std::string& end = table.cell(row, 2);
        if (end.empty() || end == " ") break;
        ++count;
    }
    return count;
}

namespace {

// One element from its nine cells, cell(column) giving each; the number cells in column order.
template <typename Cell>
Element parseElement(Cell&& cell) {
    Element e;
    e.Note = cell(0);
    e.StartChainage = TextToNumber(cell(1));
    e.EndChainage = TextToNumber(cell(2));
    e.StartX = TextToNumber(cell(3));
    e.StartY = TextToNumber(cell(4));
    e.StartAzimuth = TextToNumber(cell(5));
    e.TurnSide = cell(6);
    e.StartRadius = TextToNumber(cell(7));
    e.EndRadius = TextToNumber(cell(8));
    return e;
}

}  // namespace

Element ElementFromCells(const std::vector<std::string>& cells) {
    return parseElement(
        [&cells](int column) -> const std::string& { return cells.at(static_cast<std::size_t>(column)); });
}

Element ReadElement(const TextTable& table, int row) {
    Element e = parseElement([&table, row](int column) -> const std::string& { return table.cell(row, column); });
    if (auto violation = ElementLimitViolation(e)) {
        throw ElementLimitError(row, *violation);
    }
    return e;
}

ElementList ReadElements(const TextTable& table) {
    const int n = CountElements(table);
    ElementList elements;
    elements.reserve(static_cast<std::size_t>(n));
    for (int row = 1; row <= n; ++row) elements.push_back(ReadElement(table, row));
    return elements;
}

int ElementIndexAt(const ElementList& elements, double chainage) {
    // Closed intervals and no early exit: on a shared boundary, or where rows overlap, the later row wins.
    int result = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (chainage >= elements[i].StartChainage && chainage <= elements[i].EndChainage) {
            result = static_cast<int>(i) + 1;
        }
    }
    return result;
}

int ElementIndexAt(const TextTable& table, double chainage) { return ElementIndexAt(ReadElements(table), chainage); }

}  // namespace ferolin
