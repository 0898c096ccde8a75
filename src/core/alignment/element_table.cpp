#include "core/alignment/element_table.h"

#include "core/numbers.h"

namespace ferolin {

const std::vector<std::string>& ElementHeaders() {
    static const std::vector<std::string> headers = {
        "   曲线说明", "   起点桩号", "   终点桩号",   "       起点X", "       起点Y",
        "   切线角(度)", "     转向", "  起点半径", "  终点半径",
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

Tinput ReadElement(const TextTable& table, int row) {
    Tinput e;
    e.Note = table.cell(row, 0);
    e.StartChainage = TextToNumber(table.cell(row, 1));
    e.EndChainage = TextToNumber(table.cell(row, 2));
    e.StartX = TextToNumber(table.cell(row, 3));
    e.StartY = TextToNumber(table.cell(row, 4));
    e.StartAzimuth = TextToNumber(table.cell(row, 5));
    e.TurnSide = table.cell(row, 6);
    e.StartRadius = TextToNumber(table.cell(row, 7));
    e.EndRadius = TextToNumber(table.cell(row, 8));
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

int ElementIndexAt(const TextTable& table, double chainage) {
    return ElementIndexAt(ReadElements(table), chainage);
}

}  // namespace ferolin
