#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "workbook/sheet.h"

namespace ferolin::workbook {
namespace {

TEST(Sheet, TypedTextBecomesNumberFormulaOrText) {
    Sheet sheet;
    sheet.type({1, 1}, " 12.50 ");
    sheet.type({1, 2}, "1E3");
    sheet.type({1, 3}, "59°1′46.6″");
    sheet.type({1, 4}, "'0012");
    sheet.type({1, 5}, "=A1*2");
    sheet.type({1, 6}, "TRUE");
    EXPECT_EQ(sheet.value({1, 1}), SheetValue::Number(12.5));
    EXPECT_EQ(sheet.value({1, 2}), SheetValue::Number(1000));
    EXPECT_EQ(sheet.value({1, 3}), SheetValue::Text("59°1′46.6″"));
    EXPECT_EQ(sheet.value({1, 4}), SheetValue::Text("0012"));
    EXPECT_EQ(sheet.value({1, 5}), SheetValue::Number(25));
    EXPECT_EQ(sheet.value({1, 6}), SheetValue::Text("TRUE"));
    // What the formula bar shows types the same cell again.
    EXPECT_EQ(sheet.input({1, 1}), "12.5");
    EXPECT_EQ(sheet.input({1, 4}), "'0012");
    EXPECT_EQ(sheet.input({1, 5}), "=A1*2");
    for (int column = 1; column <= 6; ++column) {
        Sheet again;
        again.type({1, 1}, "12.5");
        again.type({1, column}, sheet.input({1, column}));
        EXPECT_EQ(again.value({1, column}), sheet.value({1, column})) << column;
    }
}

TEST(Sheet, FormulasFollowTheCellsTheyRead) {
    Sheet sheet;
    sheet.type({1, 2}, "=A1*2");
    sheet.type({1, 3}, "=B1+1");
    sheet.type({1, 4}, "=SUM(A1:C1)");
    const auto changed = sheet.type({1, 1}, "10");
    EXPECT_EQ(sheet.value({1, 2}), SheetValue::Number(20));
    EXPECT_EQ(sheet.value({1, 3}), SheetValue::Number(21));
    EXPECT_EQ(sheet.value({1, 4}), SheetValue::Number(51));
    EXPECT_EQ(changed.size(), 3u);
    // Replacing a formula stops it from following its old cells.
    sheet.type({1, 2}, "=5");
    sheet.type({1, 1}, "1");
    EXPECT_EQ(sheet.value({1, 2}), SheetValue::Number(5));
    EXPECT_EQ(sheet.value({1, 4}), SheetValue::Number(12));
    sheet.type({1, 1}, "");
    EXPECT_EQ(sheet.value({1, 4}), SheetValue::Number(11));
}

TEST(Sheet, CyclesGiveAnErrorAndEndWhenBroken) {
    Sheet sheet;
    sheet.type({1, 1}, "=A1");
    EXPECT_EQ(sheet.value({1, 1}), SheetValue::Error(kRefError));
    sheet.type({1, 1}, "=B1+1");
    sheet.type({1, 2}, "=C1");
    sheet.type({1, 3}, "=A1");
    sheet.type({1, 4}, "=C1&\"!\"");
    for (int column = 1; column <= 4; ++column) {
        EXPECT_EQ(sheet.value({1, column}), SheetValue::Error(kRefError)) << column;
    }
    sheet.type({1, 3}, "7");
    EXPECT_EQ(sheet.value({1, 2}), SheetValue::Number(7));
    EXPECT_EQ(sheet.value({1, 1}), SheetValue::Number(8));
    EXPECT_EQ(sheet.value({1, 4}), SheetValue::Text("7!"));
    sheet.type({2, 1}, "=SUM(A1:A3)");
    EXPECT_EQ(sheet.value({2, 1}), SheetValue::Error(kRefError));
}

TEST(Sheet, LongChainsRecomputeWithoutRecursion) {
    Sheet sheet;
    constexpr int kRows = 50000;
    sheet.setRecalculation(false);
    for (int row = 2; row <= kRows; ++row) sheet.type({row, 1}, "=A" + std::to_string(row - 1) + "+1");
    sheet.setRecalculation(true);
    EXPECT_EQ(sheet.value({kRows, 1}), SheetValue::Number(kRows - 1));
    sheet.type({1, 1}, "1");
    EXPECT_EQ(sheet.value({kRows, 1}), SheetValue::Number(kRows));
}

TEST(Sheet, ExtentFollowsTheUsedCells) {
    Sheet sheet;
    EXPECT_EQ(sheet.rowCount(), 0);
    sheet.type({3, 5}, "x");
    sheet.type({7, 2}, "y");
    EXPECT_EQ(sheet.rowCount(), 7);
    EXPECT_EQ(sheet.columnCount(), 5);
    EXPECT_EQ(sheet.cellCount(), 2u);
    sheet.type({3, 5}, "");
    EXPECT_EQ(sheet.columnCount(), 2);
    sheet.type({7, 2}, "");
    EXPECT_EQ(sheet.rowCount(), 0);
    EXPECT_EQ(sheet.cellCount(), 0u);
    EXPECT_THROW(sheet.type({0, 1}, "1"), Error);
    EXPECT_THROW(sheet.type({1, kMaxColumns + 1}, "1"), Error);
    sheet.type({kMaxRows, kMaxColumns}, "corner");
    EXPECT_EQ(sheet.value({kMaxRows, kMaxColumns}), SheetValue::Text("corner"));
}

TEST(Sheet, StoredFormulasKeepTheirValueWhereTheyCannotBeComputed) {
    Sheet sheet;
    sheet.setValue({1, 1}, SheetValue::Number(2));
    sheet.setStoredFormula({1, 2}, "HLOOKUP(A1,C1:D9,2,FALSE)", SheetValue::Text("found"));
    sheet.setStoredFormula({1, 3}, "A1*3", SheetValue::Number(999));  // computed again: 6
    sheet.setStoredFormula({1, 4}, "A1:A", SheetValue::Number(4));    // does not parse: kept
    EXPECT_EQ(sheet.value({1, 2}), SheetValue::Text("found"));
    EXPECT_EQ(sheet.value({1, 3}), SheetValue::Number(6));
    EXPECT_EQ(sheet.value({1, 4}), SheetValue::Number(4));
    EXPECT_EQ(sheet.formula({1, 4}), "=A1:A");
}

// A value kept from the file holds only while the formula's inputs are as the file had them: once one
// changes, the formula is computed (an unknown function gives #NAME?), and so are the formulas reading it.
TEST(Sheet, AStoredValueGoesWhenAnInputChanges) {
    for (const bool loadedWithRecalculationOff : {false, true}) {
        Sheet sheet;
        sheet.setRecalculation(!loadedWithRecalculationOff);
        sheet.setValue({7, 2}, SheetValue::Number(42));
        sheet.setStoredFormula({1, 3}, "HLOOKUP(B7,B2:B7,1,FALSE)", SheetValue::Number(42));
        sheet.setStoredFormula({1, 4}, "C1+1", SheetValue::Number(43));
        sheet.setStoredFormula({1, 5}, "HLOOKUP(D1,B2:B7,1,FALSE)", SheetValue::Number(7));
        sheet.setRecalculation(true);
        EXPECT_EQ(sheet.value({1, 3}), SheetValue::Number(42));
        EXPECT_EQ(sheet.value({1, 4}), SheetValue::Number(43));
        EXPECT_EQ(sheet.value({1, 5}), SheetValue::Number(7));
        const auto changed = sheet.type({7, 2}, "5");
        EXPECT_EQ(sheet.value({1, 3}), SheetValue::Error(kNameError));
        EXPECT_EQ(sheet.value({1, 4}), SheetValue::Error(kNameError));
        EXPECT_EQ(sheet.value({1, 5}), SheetValue::Error(kNameError));
        EXPECT_EQ(changed.size(), 3u);
        // And it stays computed: typing the input back does not bring the file's value back.
        sheet.type({7, 2}, "42");
        EXPECT_EQ(sheet.value({1, 3}), SheetValue::Error(kNameError));
    }
}

// Emptying a column of running totals is one edit: every total is computed once, after the column is gone.
TEST(Sheet, ClearingARangeIsOneEdit) {
    Sheet sheet;
    for (int r = 1; r <= 200; ++r) {
        sheet.type({r, 1}, std::to_string(r));
        sheet.type({r, 2}, "=SUM($A$1:A" + std::to_string(r) + ")");
    }
    sheet.type({1, 3}, "=B200");
    const auto changed = sheet.clear({{1, 1}, {kMaxRows, 1}});
    EXPECT_EQ(changed.size(), 401u);  // the 200 cells emptied, the 200 totals and C1, each once
    EXPECT_EQ(sheet.value({200, 2}), SheetValue::Number(0));
    EXPECT_EQ(sheet.value({1, 3}), SheetValue::Number(0));
    EXPECT_EQ(sheet.cellCount(), 201u);
}

// The values a sheet of formulas that read only rows above their own (and column A's numbers) must hold, worked out without the
// sheet: every formula evaluated afresh, row by row, against a plain map of the values before it.
class Reference : public CellSource {
public:
    std::map<CellAddress, std::string> inputs;
    std::map<CellAddress, SheetValue> values;

    // Numbers first, then column A's formulas (which read nothing), then the rest row by row.
    void compute() {
        values.clear();
        for (const auto& [a, text] : inputs) {
            if (text.front() != '=') values[a] = SheetValue::Number(std::stod(text));
        }
        for (const bool columnA : {true, false}) {
            for (const auto& [a, text] : inputs) {
                if (text.front() == '=' && (a.column == 1) == columnA)
                    values[a] = Formula::Parse(text.substr(1)).evaluate(*this);
            }
        }
    }
    SheetValue valueAt(CellAddress a) const override {
        const auto it = values.find(a);
        return it != values.end() ? it->second : SheetValue{};
    }
    void forEachIn(const CellRange& range, const std::function<void(const SheetValue&)>& visit) const override {
        for (const auto& [a, v] : values) {
            if (range.contains(a)) visit(v);
        }
    }
};

// Random edits of a sheet whose formulas read cells, rectangles and long stretches of a column: after
// every edit (a cell typed, a paste of many, a range emptied, a formula typed over another) each cell holds
// what evaluating everything afresh gives.
TEST(SheetRecalculation, EveryEditLeavesWhatAFreshEvaluationGives) {
    std::mt19937 random(2026);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    constexpr int kColumnRows = 1500;  // a long column, so that sums of it use the block totals
    Sheet sheet;
    Reference reference;
    const auto typeBoth = [&](CellAddress a, const std::string& text) {
        sheet.type(a, text);
        if (text.empty())
            reference.inputs.erase(a);
        else
            reference.inputs[a] = text;
    };
    const auto randomFormula = [&](int row) {
        // Reads only rows above `row`, so that no cycle arises.
        const int top = pick(1, row - 1);
        const int bottom = pick(top, row - 1);
        const int left = pick(1, 5);
        const int right = pick(left, 6);
        const CellRange box{{top, left}, {bottom, right}};
        switch (pick(0, 3)) {
            case 0: return "=SUM(" + AddressText(box.first) + ":" + AddressText(box.last) + ")";
            case 1:
                return "=" + AddressText({pick(1, row - 1), pick(1, 6)}) + "*2+SUM(A1:A" + std::to_string(bottom) + ")";
            case 2: return "=SUM($A$1:A" + std::to_string(pick(1, kColumnRows)) + ")+" + AddressText({top, right});
            default:
                return "=SUM(B" + std::to_string(top) + ":B" + std::to_string(bottom) + ")-C" + std::to_string(top);
        }
    };
    for (int r = 1; r <= kColumnRows; ++r) typeBoth({r, 1}, std::to_string(pick(-50, 50)));
    for (int r = 2; r <= 60; ++r) {
        for (int c = 2; c <= 6; ++c) typeBoth({r, c}, pick(0, 2) == 0 ? std::to_string(pick(0, 9)) : randomFormula(r));
    }
    // The long column's totals sit in column H, below everything they read.
    for (int r = 1; r <= 40; ++r) typeBoth({kColumnRows + r, 8}, randomFormula(kColumnRows + 1));

    const auto check = [&](int step) {
        reference.compute();
        ASSERT_EQ(sheet.cellCount(), reference.values.size()) << "step " << step;
        for (const auto& [a, v] : reference.values) {
            ASSERT_EQ(sheet.value(a), v) << AddressText(a) << " after step " << step;
        }
    };
    check(0);
    for (int step = 1; step <= 60; ++step) {
        switch (step % 4) {
            case 0: {  // a paste
                std::vector<std::pair<CellAddress, std::string>> block;
                const int top = pick(1, kColumnRows - 20);
                for (int r = top; r < top + 20; ++r) block.push_back({{r, 1}, std::to_string(pick(-9, 9))});
                sheet.typeAll(block);
                for (const auto& [a, text] : block) reference.inputs[a] = text;
                break;
            }
            case 1: {  // a range emptied
                const int top = pick(1, 50);
                const CellRange range{{top, pick(1, 3)}, {top + pick(0, 300), pick(3, 6)}};
                sheet.clear(range);
                std::erase_if(reference.inputs, [&](const auto& entry) { return range.contains(entry.first); });
                break;
            }
            case 2: {  // a formula typed over another, or over a number
                const int r = pick(2, 60);
                typeBoth({r, pick(2, 6)}, randomFormula(r));
                break;
            }
            default: typeBoth({pick(1, kColumnRows), 1}, std::to_string(pick(-50, 50)));
        }
        check(step);
    }
    // An error value in the long column is what its sums give.
    typeBoth({700, 1}, "=1/0");
    sheet.type({kColumnRows + 50, 8}, "=SUM(A1:A1500)");
    EXPECT_EQ(sheet.value({kColumnRows + 50, 8}), SheetValue::Error(kDivZeroError));
    sheet.type({kColumnRows + 50, 8}, "");
    check(61);
}

TEST(SheetRecalculation, CyclesThroughRangesGiveAnErrorUntilBroken) {
    Sheet sheet;
    for (int r = 1; r <= 600; ++r) sheet.type({r, 1}, "1");
    sheet.type({300, 1}, "=SUM(A1:A600)");  // reads itself through the range
    sheet.type({1, 2}, "=A300+1");
    EXPECT_EQ(sheet.value({300, 1}), SheetValue::Error(kRefError));
    EXPECT_EQ(sheet.value({1, 2}), SheetValue::Error(kRefError));
    sheet.type({300, 1}, "=SUM(A1:A299)");
    EXPECT_EQ(sheet.value({300, 1}), SheetValue::Number(299));
    EXPECT_EQ(sheet.value({1, 2}), SheetValue::Number(300));
}

// Running totals read by running totals: an edit of the first cell recomputes every total once, and
// the index over the ranges stays right after formulas are typed over again and again (its stale
// entries are swept out on the way).
TEST(SheetRecalculation, RunningTotalsOfRunningTotals) {
    constexpr int kRows = 3000;
    Sheet sheet;
    sheet.setRecalculation(false);
    for (int r = 1; r <= kRows; ++r) {
        sheet.type({r, 1}, "1");
        sheet.type({r, 2}, "=SUM($A$1:A" + std::to_string(r) + ")");
        sheet.type({r, 3}, "=SUM($B$1:B" + std::to_string(r) + ")");
    }
    sheet.setRecalculation(true);
    const auto triangle = [](double n) { return n * (n + 1) / 2; };
    EXPECT_EQ(sheet.value({kRows, 3}), SheetValue::Number(triangle(kRows)));
    const auto changed = sheet.type({1, 1}, "2");
    EXPECT_EQ(changed.size(), 2u * kRows);
    EXPECT_EQ(sheet.value({kRows, 2}), SheetValue::Number(kRows + 1));
    EXPECT_EQ(sheet.value({kRows, 3}), SheetValue::Number(triangle(kRows) + kRows));
    for (int round = 0; round < 4; ++round) {
        std::vector<std::pair<CellAddress, std::string>> downwards;
        std::vector<std::pair<CellAddress, std::string>> upwards;
        for (int r = 1; r <= kRows; ++r) {
            downwards.push_back({{r, 2}, "=SUM(A" + std::to_string(r) + ":$A$" + std::to_string(kRows) + ")"});
            upwards.push_back({{r, 2}, "=SUM($A$1:A" + std::to_string(r) + ")"});
        }
        sheet.typeAll(downwards);
        EXPECT_EQ(sheet.value({kRows, 2}), SheetValue::Number(1));
        sheet.typeAll(upwards);
    }
    sheet.type({kRows, 1}, "5");
    EXPECT_EQ(sheet.value({kRows, 2}), SheetValue::Number(kRows + 5));
    EXPECT_EQ(sheet.value({kRows, 3}), SheetValue::Number(triangle(kRows) + kRows + 4));
}

TEST(SheetRecalculation, APasteIsOneEditAndKeepsUnreadableFormulasAsText) {
    Sheet sheet;
    sheet.type({1, 3}, "=SUM(A1:B3)");
    std::vector<std::pair<CellAddress, std::string>> block;
    for (int r = 1; r <= 3; ++r) block.push_back({{r, 1}, std::to_string(r)});
    block.push_back({{1, 2}, "=A1+A2"});
    block.push_back({{2, 2}, "=(1+"});
    const auto changed = sheet.typeAll(block);
    EXPECT_EQ(sheet.value({1, 3}), SheetValue::Number(9));
    EXPECT_EQ(sheet.value({2, 2}), SheetValue::Text("=(1+"));
    EXPECT_EQ(std::count(changed.begin(), changed.end(), CellAddress{1, 3}), 1);
    EXPECT_THROW(sheet.typeAll({{{1, 1}, "7"}, {{0, 1}, "8"}}), Error);
    EXPECT_EQ(sheet.value({1, 1}), SheetValue::Number(1));  // nothing typed
}

TEST(CellAddress, LettersAndParsing) {
    EXPECT_EQ(ColumnName(1), "A");
    EXPECT_EQ(ColumnName(26), "Z");
    EXPECT_EQ(ColumnName(27), "AA");
    EXPECT_EQ(ColumnName(kMaxColumns), "XFD");
    EXPECT_EQ(ParseAddress("$j$2"), (CellAddress{2, 10}));
    EXPECT_EQ(ParseAddress("XFD1048576"), (CellAddress{kMaxRows, kMaxColumns}));
    for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "A1B", " A1", "A-1"}) {
        EXPECT_FALSE(ParseAddress(bad).has_value()) << bad;
    }
}

// Heap bytes in use (glibc); 0 where the allocator does not say, which makes the checks below pass.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A cell costs about the same wherever it lies: nothing is kept for the empty columns or rows before it.
TEST(SheetStorage, CellsCostTheSameWhereverTheyLie) {
    const struct {
        const char* name;
        int cells;
        CellAddress first;
        int rowStep;
        int columnStep;
        std::size_t maxBytesPerCell;
    } cases[] = {
        {"one cell in XFD1048576", 1, {kMaxRows, kMaxColumns}, 0, 0, 4096},
        {"1,000 cells down column XFD", 1000, {1, kMaxColumns}, 1, 0, 200},
        {"1,000 cells along row 1048576", 1000, {kMaxRows, 15000}, 0, 1, 200},
        {"100,000 numbers in ten columns", 100000, {1, 1}, 0, 0, 48},
    };
    for (const auto& c : cases) {
        const std::size_t before = HeapInUse();
        Sheet sheet;
        for (int i = 0; i < c.cells; ++i) {
            const CellAddress a = c.rowStep == 0 && c.columnStep == 0 && c.cells > 1
                                      ? CellAddress{1 + i / 10, 1 + i % 10}
                                      : CellAddress{c.first.row + i * c.rowStep, c.first.column + i * c.columnStep};
            sheet.setValue(a, SheetValue::Number(i + 0.5));
        }
        const std::size_t after = HeapInUse();
        EXPECT_EQ(sheet.cellCount(), static_cast<std::size_t>(c.cells)) << c.name;
        if (after > before) {
            EXPECT_LE((after - before) / static_cast<std::size_t>(c.cells), c.maxBytesPerCell) << c.name;
        }
    }
}

TEST(SheetStorage, FindsCellsAndUsedColumnsOfASparseSheet) {
    Sheet sheet;
    sheet.type({kMaxRows, kMaxColumns}, "=XFD1+1");
    sheet.type({1, kMaxColumns}, "41");
    sheet.type({5, 3}, "text");
    EXPECT_EQ(sheet.rowCount(), kMaxRows);
    EXPECT_EQ(sheet.columnCount(), kMaxColumns);
    EXPECT_EQ(sheet.value({kMaxRows, kMaxColumns}), SheetValue::Number(42));
    EXPECT_EQ(sheet.usedColumns(10), (std::vector<int>{3, kMaxColumns}));
    EXPECT_EQ(sheet.usedColumns(1), (std::vector<int>{3}));
    sheet.type({2, kMaxColumns - 1}, "x");
    EXPECT_EQ(sheet.usedColumns(2), (std::vector<int>{3, kMaxColumns - 1}));
    // Emptying the far cells gives the extent back.
    sheet.type({kMaxRows, kMaxColumns}, "");
    sheet.type({1, kMaxColumns}, "");
    sheet.type({2, kMaxColumns - 1}, "");
    EXPECT_EQ(sheet.rowCount(), 5);
    EXPECT_EQ(sheet.columnCount(), 3);
    EXPECT_EQ(sheet.cellCount(), 1u);
    // A range over the whole sheet visits what is there only.
    sheet.type({1, 1}, "=SUM(A2:XFD1048576)&\"\"");
    sheet.type({1000, 16000}, "2");
    EXPECT_EQ(sheet.value({1, 1}), SheetValue::Text("2"));
}

}  // namespace
}  // namespace ferolin::workbook
