#include "workbook/sheet.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin::workbook {

struct Sheet::FormulaCell {
    std::string text;               // without "="
    std::optional<Formula> parsed;  // none: a formula from a file that does not parse
    bool keepsStoredValue = false;  // computed elsewhere: keep the value the file gave
    [[nodiscard]] bool evaluates() const { return parsed.has_value() && !keepsStoredValue; }
    // A formula that parses is linked to the cells it reads even when it keeps a stored value: once one
    // of them changes, the stored value no longer follows from them and the formula is computed.
    [[nodiscard]] bool links() const { return parsed.has_value(); }
};

namespace {

std::uint64_t keyOf(CellAddress a) {
    return (static_cast<std::uint64_t>(a.row) << 16) | static_cast<std::uint64_t>(a.column);
}
CellAddress addressOf(std::uint64_t key) {
    return {static_cast<int>(key >> 16), static_cast<int>(key & 0xFFFF)};
}

void requireOnSheet(CellAddress a) {
    if (!IsOnSheet(a)) {
        throw Error("单元格（第" + std::to_string(a.row) + "行第" + std::to_string(a.column) + "列）不在工作表范围内");
    }
}

bool readsAsNumber(std::string_view text) {
    try {
        (void)TextToNumber(text);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

}  // namespace

Sheet::Sheet() = default;
Sheet::~Sheet() = default;
Sheet::Sheet(Sheet&&) noexcept = default;
Sheet& Sheet::operator=(Sheet&&) noexcept = default;

std::vector<CellAddress> Sheet::type(CellAddress address, std::string_view text) {
    requireOnSheet(address);
    if (text.empty()) return put(address, {}, nullptr);
    if (text.front() == '=') {
        auto formula = std::make_unique<FormulaCell>();
        formula->parsed = Formula::Parse(text.substr(1));
        formula->text = std::string(text.substr(1));
        return put(address, SheetValue::Number(0), std::move(formula));
    }
    if (text.front() == '\'') return put(address, SheetValue::Text(text.substr(1)), nullptr);
    try {
        return put(address, SheetValue::Number(TextToNumber(text)), nullptr);
    } catch (const ConversionError&) {
        return put(address, SheetValue::Text(text), nullptr);
    }
}

std::vector<CellAddress> Sheet::setValue(CellAddress address, SheetValue value) {
    requireOnSheet(address);
    return put(address, std::move(value), nullptr);
}

std::vector<CellAddress> Sheet::setStoredFormula(CellAddress address, std::string_view formula, SheetValue stored) {
    requireOnSheet(address);
    auto cell = std::make_unique<FormulaCell>();
    cell->text = std::string(formula);
    try {
        cell->parsed = Formula::Parse(formula);
        cell->keepsStoredValue = !cell->parsed->isFullySupported();
    } catch (const FormulaSyntaxError&) {
        cell->keepsStoredValue = true;
    }
    if (stored.isEmpty()) stored = SheetValue::Number(0);
    // What a file holds arrives as it was computed together: no edit that would void a kept value.
    return put(address, std::move(stored), std::move(cell), false);
}

void Sheet::setRecalculation(bool on) {
    const bool wasOff = !recalculation_;
    recalculation_ = on;
    if (!on || !wasOff) return;
    std::vector<CellAddress> formulas;
    for (const Row& row : rows_) {
        for (const Cell& cell : row.cells) {
            if (const FormulaCell* f = cell.formula(); f != nullptr && f->evaluates()) {
                formulas.push_back({row.row, cell.column});
            }
        }
    }
    (void)recalculate(formulas, false);
}

SheetValue Sheet::Cell::value() const {
    switch (kind) {
        case SheetValue::Kind::Empty: return {};
        case SheetValue::Kind::Number: return SheetValue::Number(number);
        case SheetValue::Kind::Boolean: return SheetValue::Boolean(number != 0);
        case SheetValue::Kind::Text: return SheetValue::Text(extra ? std::string_view(extra->text) : std::string_view());
        case SheetValue::Kind::Error: return SheetValue::Error(extra ? std::string_view(extra->text) : std::string_view());
    }
    return {};
}

void Sheet::Cell::setValue(SheetValue v) {
    kind = v.kind;
    number = v.number;
    if (v.kind == SheetValue::Kind::Text || v.kind == SheetValue::Kind::Error) {
        if (!extra) extra = std::make_unique<Extra>();
        extra->text = std::move(v.text);
    } else if (extra) {
        if (extra->formula) std::string().swap(extra->text);
        else extra.reset();
    }
}

namespace {

template <typename Rows>
auto rowAt(Rows& rows, int row) {
    return std::lower_bound(rows.begin(), rows.end(), row, [](const auto& r, int wanted) { return r.row < wanted; });
}
template <typename Cells>
auto cellAt(Cells& cells, int column) {
    return std::lower_bound(cells.begin(), cells.end(), column,
                            [](const auto& c, int wanted) { return static_cast<int>(c.column) < wanted; });
}

}  // namespace

const Sheet::Cell* Sheet::find(CellAddress a) const {
    const auto row = rowAt(rows_, a.row);
    if (row == rows_.end() || row->row != a.row) return nullptr;
    const auto cell = cellAt(row->cells, a.column);
    if (cell == row->cells.end() || cell->column != a.column) return nullptr;
    return &*cell;
}

Sheet::Cell* Sheet::findMutable(CellAddress a) { return const_cast<Cell*>(find(a)); }

Sheet::Cell& Sheet::cellFor(CellAddress a) {
    auto row = rowAt(rows_, a.row);
    if (row == rows_.end() || row->row != a.row) row = rows_.insert(row, Row{a.row, {}});
    auto cell = cellAt(row->cells, a.column);
    if (cell == row->cells.end() || cell->column != a.column) {
        cell = row->cells.insert(cell, Cell{});
        cell->column = static_cast<std::uint16_t>(a.column);
        if (!columnCountStale_) columnCount_ = std::max(columnCount_, a.column);
    }
    return *cell;
}

void Sheet::remove(CellAddress a) {
    const auto row = rowAt(rows_, a.row);
    if (row == rows_.end() || row->row != a.row) return;
    const auto cell = cellAt(row->cells, a.column);
    if (cell == row->cells.end() || cell->column != a.column) return;
    row->cells.erase(cell);
    if (a.column == columnCount_) columnCountStale_ = true;
    if (row->cells.empty()) rows_.erase(row);
}

SheetValue Sheet::value(CellAddress address) const {
    const Cell* cell = find(address);
    return cell != nullptr ? cell->value() : SheetValue{};
}

std::optional<std::string> Sheet::formula(CellAddress address) const {
    const Cell* cell = find(address);
    if (cell == nullptr || cell->formula() == nullptr) return std::nullopt;
    return "=" + cell->formula()->text;
}

std::string Sheet::input(CellAddress address) const {
    const Cell* cell = find(address);
    if (cell == nullptr) return {};
    if (const FormulaCell* f = cell->formula()) return "=" + f->text;
    const SheetValue v = cell->value();
    if (v.kind == SheetValue::Kind::Text &&
        (v.text.empty() || v.text.front() == '=' || v.text.front() == '\'' || readsAsNumber(v.text))) {
        return "'" + v.text;
    }
    return DisplayText(v);
}

int Sheet::columnCount() const {
    if (columnCountStale_) {
        columnCount_ = 0;
        for (const Row& row : rows_) columnCount_ = std::max(columnCount_, static_cast<int>(row.cells.back().column));
        columnCountStale_ = false;
    }
    return columnCount_;
}

std::vector<int> Sheet::usedColumns(std::size_t limit) const {
    std::vector<int> columns;
    for (const Row& row : rows_) {
        for (const Cell& cell : row.cells) {
            const auto at = std::lower_bound(columns.begin(), columns.end(), static_cast<int>(cell.column));
            if (at != columns.end() && *at == cell.column) continue;
            if (columns.size() == limit) {
                if (at == columns.end()) break;  // later than every kept one: the rest of the row is too
                columns.pop_back();
            }
            columns.insert(std::lower_bound(columns.begin(), columns.end(), static_cast<int>(cell.column)), cell.column);
        }
    }
    return columns;
}

void Sheet::forEachCell(
    const std::function<void(CellAddress, const SheetValue&, const std::string* formula)>& visit) const {
    for (const Row& row : rows_) {
        for (const Cell& cell : row.cells) {
            std::string text;
            if (const FormulaCell* f = cell.formula()) text = "=" + f->text;
            visit({row.row, cell.column}, cell.value(), cell.formula() != nullptr ? &text : nullptr);
        }
    }
}

void Sheet::forEachIn(const CellRange& range, const std::function<void(const SheetValue&)>& visit) const {
    for (auto row = rowAt(rows_, range.first.row); row != rows_.end() && row->row <= range.last.row; ++row) {
        for (auto cell = cellAt(row->cells, range.first.column);
             cell != row->cells.end() && cell->column <= range.last.column; ++cell) {
            if (cell->kind != SheetValue::Kind::Empty) visit(cell->value());
        }
    }
}

std::vector<CellAddress> Sheet::cellsIn(const CellRange& range) const {
    std::vector<CellAddress> cells;
    for (auto row = rowAt(rows_, range.first.row); row != rows_.end() && row->row <= range.last.row; ++row) {
        for (auto cell = cellAt(row->cells, range.first.column);
             cell != row->cells.end() && cell->column <= range.last.column; ++cell) {
            cells.push_back({row->row, cell->column});
        }
    }
    return cells;
}

std::vector<CellAddress> Sheet::clear(const CellRange& range) {
    const std::vector<CellAddress> cells = cellsIn(range);
    const bool recalculating = recalculation_;
    recalculation_ = false;
    for (const CellAddress a : cells) (void)put(a, {}, nullptr);
    recalculation_ = recalculating;
    if (!recalculation_) return cells;
    std::vector<CellAddress> changed = recalculate(cells);
    changed.insert(changed.end(), cells.begin(), cells.end());
    return changed;
}

std::vector<CellAddress> Sheet::put(CellAddress address, SheetValue value, std::unique_ptr<FormulaCell> formula,
                                    bool inputsChanged) {
    const bool wasUsed = find(address) != nullptr;
    const bool willBeUsed = !value.isEmpty() || formula;
    if (!wasUsed && !willBeUsed) return {};
    if (wasUsed) {
        Cell& cell = *findMutable(address);
        if (const FormulaCell* old = cell.formula()) unlink(address, *old);
    }
    if (willBeUsed) {
        Cell& cell = cellFor(address);
        if (cell.extra) cell.extra->formula.reset();
        cell.setValue(std::move(value));
        if (formula) {
            if (!cell.extra) cell.extra = std::make_unique<Extra>();
            cell.extra->formula = std::move(formula);
            link(address, *cell.extra->formula);
        } else if (cell.extra && cell.extra->text.empty() && cell.kind != SheetValue::Kind::Text &&
                   cell.kind != SheetValue::Kind::Error) {
            cell.extra.reset();
        }
        if (!wasUsed) ++cellCount_;
    } else {
        remove(address);
        --cellCount_;
    }
    if (!recalculation_) return {};
    std::vector<CellAddress> changed = recalculate({address}, inputsChanged);
    std::erase(changed, address);
    return changed;
}

void Sheet::link(CellAddress address, const FormulaCell& formula) {
    if (!formula.links()) return;
    const std::uint64_t reader = keyOf(address);
    for (const CellRange& range : formula.parsed->references()) {
        if (range.isSingleCell()) readers_[keyOf(range.first)].push_back(reader);
        else rangeReaders_.emplace_back(range, reader);
    }
}

void Sheet::unlink(CellAddress address, const FormulaCell& formula) {
    if (!formula.links()) return;
    const std::uint64_t reader = keyOf(address);
    bool hasRanges = false;
    for (const CellRange& range : formula.parsed->references()) {
        if (!range.isSingleCell()) {
            hasRanges = true;
            continue;
        }
        const auto it = readers_.find(keyOf(range.first));
        if (it == readers_.end()) continue;
        auto& list = it->second;
        if (const auto one = std::find(list.begin(), list.end(), reader); one != list.end()) list.erase(one);
        if (list.empty()) readers_.erase(it);
    }
    if (hasRanges) std::erase_if(rangeReaders_, [&](const auto& entry) { return entry.second == reader; });
}

// Finds every formula that depends on the changed cells (and the changed cells that are formulas), then
// evaluates them so that each one comes after the formulas it reads. Formulas left over are on a cycle,
// or read one: they get #REF!. Nothing here recurses, so a chain of any length cannot exhaust the stack.
std::vector<CellAddress> Sheet::recalculate(const std::vector<CellAddress>& changed, bool inputsChanged) {
    std::unordered_set<std::uint64_t> seen;
    std::unordered_set<std::uint64_t> toEvaluate;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> edges;
    std::deque<std::uint64_t> queue;
    for (const CellAddress a : changed) {
        const std::uint64_t k = keyOf(a);
        if (!seen.insert(k).second) continue;
        queue.push_back(k);
        const Cell* cell = find(a);
        if (cell != nullptr && cell->formula() != nullptr && cell->formula()->evaluates()) toEvaluate.insert(k);
    }
    while (!queue.empty()) {
        const std::uint64_t x = queue.front();
        queue.pop_front();
        std::vector<std::uint64_t> readers;
        if (const auto it = readers_.find(x); it != readers_.end()) readers = it->second;
        if (!rangeReaders_.empty()) {
            const CellAddress a = addressOf(x);
            for (const auto& [range, reader] : rangeReaders_) {
                if (range.contains(a)) readers.push_back(reader);
            }
        }
        for (const std::uint64_t d : readers) {
            // Computing the sheet after an open changes no input: formulas keeping the file's value stay.
            if (!inputsChanged && !findMutable(addressOf(d))->formula()->evaluates()) continue;
            edges[x].push_back(d);
            toEvaluate.insert(d);
            if (seen.insert(d).second) queue.push_back(d);
        }
    }
    if (toEvaluate.empty()) return {};

    std::unordered_map<std::uint64_t, int> waiting;
    for (const std::uint64_t k : toEvaluate) waiting[k] = 0;
    for (const auto& [from, targets] : edges) {
        if (!toEvaluate.contains(from)) continue;
        for (const std::uint64_t t : targets) ++waiting[t];
    }
    std::vector<std::uint64_t> ready;
    for (const auto& [k, count] : waiting) {
        if (count == 0) ready.push_back(k);
    }
    std::vector<CellAddress> evaluated;
    evaluated.reserve(toEvaluate.size());
    while (!ready.empty()) {
        const std::uint64_t k = ready.back();
        ready.pop_back();
        const CellAddress a = addressOf(k);
        Cell& cell = *findMutable(a);
        cell.formula()->keepsStoredValue = false;
        cell.setValue(cell.formula()->parsed->evaluate(*this));
        evaluated.push_back(a);
        waiting.erase(k);
        if (const auto it = edges.find(k); it != edges.end()) {
            for (const std::uint64_t t : it->second) {
                if (--waiting[t] == 0) ready.push_back(t);
            }
        }
    }
    for (const auto& [k, count] : waiting) {
        const CellAddress a = addressOf(k);
        findMutable(a)->setValue(SheetValue::Error(kRefError));
        evaluated.push_back(a);
    }
    return evaluated;
}

}  // namespace ferolin::workbook
