#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/spreadsheet.h"

namespace ferolin::test {

// A spreadsheet for window tests: every workbook keeps its cells as the texts written into them, in a
// map, and the order of the writes. close() ends the application: writes fail then, as when the user
// closed the workbook window during a run; refuseStart() makes SpreadsheetOpen fail.
class RecordingSpreadsheet final : public Spreadsheet {
public:
    struct Write {
        int row;
        int column;
        std::string text;
    };
    struct Workbook {
        std::map<std::pair<int, int>, std::string> cells;
        std::vector<Write> writes;
    };

    void close() { running_ = false; }
    void refuseStart() { canStart_ = false; }
    // Runs after every successful write (with the number of writes so far): a test acts in the middle of a run.
    std::function<void(int)> afterWrite;

    WorkbookId SpreadsheetOpen() override {
        if (!running_ && !canStart_) throw Error("电子表格程序无法启动");
        running_ = true;
        workbooks.emplace_back();
        return workbooks.size();
    }
    void SpreadsheetPutCell(WorkbookId workbook, std::string_view text, int row, int column) override {
        ++attempts;
        if (!running_ || workbook == 0 || workbook > workbooks.size()) throw Error("电子表格程序没有运行");
        Workbook& w = workbooks[workbook - 1];
        w.cells[{row, column}] = std::string(text);
        w.writes.push_back({row, column, std::string(text)});
        ++writes_;
        if (afterWrite) afterWrite(writes_);
    }
    void SpreadsheetAttach() override {
        if (!running_) throw Error("电子表格程序没有运行");
    }
    CellValue SpreadsheetGetCell(int, int) override { return {}; }
    std::pair<int, int> SpreadsheetActiveCell() override { return {1, 1}; }

    // The text of a cell of the last workbook ("" when never written).
    [[nodiscard]] std::string cell(int row, int column) const {
        if (workbooks.empty()) return "<no workbook>";
        const auto& cells = workbooks.back().cells;
        const auto it = cells.find({row, column});
        return it == cells.end() ? "" : it->second;
    }
    // Columns 1 to `columns` of a row of the last workbook.
    [[nodiscard]] std::vector<std::string> row(int r, int columns) const {
        std::vector<std::string> texts;
        for (int c = 1; c <= columns; ++c) texts.push_back(cell(r, c));
        return texts;
    }
    // The highest row written in the last workbook (0 when none).
    [[nodiscard]] int lastRow() const {
        int last = 0;
        if (!workbooks.empty()) {
            for (const auto& [at, text] : workbooks.back().cells) last = std::max(last, at.first);
        }
        return last;
    }

    std::vector<Workbook> workbooks;
    int attempts = 0;  // every PutCell call, failed ones included

private:
    bool running_ = false;
    bool canStart_ = true;
    int writes_ = 0;
};

}  // namespace ferolin::test
