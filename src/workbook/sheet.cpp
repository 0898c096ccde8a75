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

const SheetValue kEmpty;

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
    return put(address, std::move(stored), std::move(cell));
}

void Sheet::setRecalculation(bool on) {
    const bool wasOff = !recalculation_;
    recalculation_ = on;
    if (!on || !wasOff) return;
    std::vector<CellAddress> formulas;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        for (std::size_t c = 0; c < rows_[r].size(); ++c) {
            const Cell& cell = rows_[r][c];
            if (cell.formula && cell.formula->evaluates()) {
                formulas.push_back({static_cast<int>(r + 1), static_cast<int>(c + 1)});
            }
        }
    }
    (void)recalculate(formulas);
}

const Sheet::Cell* Sheet::find(CellAddress a) const {
    if (a.row < 1 || a.column < 1 || static_cast<std::size_t>(a.row) > rows_.size()) return nullptr;
    const auto& row = rows_[static_cast<std::size_t>(a.row - 1)];
    if (static_cast<std::size_t>(a.column) > row.size()) return nullptr;
    return &row[static_cast<std::size_t>(a.column - 1)];
}

Sheet::Cell& Sheet::cellFor(CellAddress a) {
    if (static_cast<std::size_t>(a.row) > rows_.size()) rows_.resize(static_cast<std::size_t>(a.row));
    auto& row = rows_[static_cast<std::size_t>(a.row - 1)];
    if (static_cast<std::size_t>(a.column) > row.size()) {
        row.resize(static_cast<std::size_t>(a.column));
        if (!columnCountStale_) columnCount_ = std::max(columnCount_, a.column);
    }
    return row[static_cast<std::size_t>(a.column - 1)];
}

const SheetValue& Sheet::value(CellAddress address) const {
    const Cell* cell = find(address);
    return cell != nullptr ? cell->value : kEmpty;
}

std::optional<std::string> Sheet::formula(CellAddress address) const {
    const Cell* cell = find(address);
    if (cell == nullptr || !cell->formula) return std::nullopt;
    return "=" + cell->formula->text;
}

std::string Sheet::input(CellAddress address) const {
    const Cell* cell = find(address);
    if (cell == nullptr) return {};
    if (cell->formula) return "=" + cell->formula->text;
    const SheetValue& v = cell->value;
    if (v.kind == SheetValue::Kind::Text &&
        (v.text.empty() || v.text.front() == '=' || v.text.front() == '\'' || readsAsNumber(v.text))) {
        return "'" + v.text;
    }
    return DisplayText(v);
}

int Sheet::columnCount() const {
    if (columnCountStale_) {
        columnCount_ = 0;
        for (const auto& row : rows_) columnCount_ = std::max(columnCount_, static_cast<int>(row.size()));
        columnCountStale_ = false;
    }
    return columnCount_;
}

void Sheet::forEachCell(
    const std::function<void(CellAddress, const SheetValue&, const std::string* formula)>& visit) const {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        for (std::size_t c = 0; c < rows_[r].size(); ++c) {
            const Cell& cell = rows_[r][c];
            if (cell.value.isEmpty() && !cell.formula) continue;
            std::string text;
            if (cell.formula) text = "=" + cell.formula->text;
            visit({static_cast<int>(r + 1), static_cast<int>(c + 1)}, cell.value, cell.formula ? &text : nullptr);
        }
    }
}

void Sheet::forEachIn(const CellRange& range, const std::function<void(const SheetValue&)>& visit) const {
    const int lastRow = std::min(range.last.row, rowCount());
    for (int r = range.first.row; r <= lastRow; ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r - 1)];
        const int lastColumn = std::min(range.last.column, static_cast<int>(row.size()));
        for (int c = range.first.column; c <= lastColumn; ++c) {
            const SheetValue& v = row[static_cast<std::size_t>(c - 1)].value;
            if (!v.isEmpty()) visit(v);
        }
    }
}

std::vector<CellAddress> Sheet::put(CellAddress address, SheetValue value, std::unique_ptr<FormulaCell> formula) {
    const Cell* existing = find(address);
    const bool wasUsed = existing != nullptr && (!existing->value.isEmpty() || existing->formula);
    const bool willBeUsed = !value.isEmpty() || formula;
    if (!wasUsed && !willBeUsed) return {};
    Cell& cell = cellFor(address);
    if (cell.formula) unlink(address, *cell.formula);
    cell.value = std::move(value);
    cell.formula = std::move(formula);
    if (cell.formula) link(address, *cell.formula);
    if (wasUsed && !willBeUsed) {
        --cellCount_;
        removeEmptyTail(address);
    } else if (!wasUsed) {
        ++cellCount_;
    }
    if (!recalculation_) return {};
    std::vector<CellAddress> changed = recalculate({address});
    std::erase(changed, address);
    return changed;
}

void Sheet::removeEmptyTail(CellAddress address) {
    auto& row = rows_[static_cast<std::size_t>(address.row - 1)];
    const int before = static_cast<int>(row.size());
    while (!row.empty() && row.back().value.isEmpty() && !row.back().formula) row.pop_back();
    if (before == columnCount_ && static_cast<int>(row.size()) < before) columnCountStale_ = true;
    while (!rows_.empty() && rows_.back().empty()) rows_.pop_back();
}

void Sheet::link(CellAddress address, const FormulaCell& formula) {
    if (!formula.evaluates()) return;
    const std::uint64_t reader = keyOf(address);
    for (const CellRange& range : formula.parsed->references()) {
        if (range.isSingleCell()) readers_[keyOf(range.first)].push_back(reader);
        else rangeReaders_.emplace_back(range, reader);
    }
}

void Sheet::unlink(CellAddress address, const FormulaCell& formula) {
    if (!formula.evaluates()) return;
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
std::vector<CellAddress> Sheet::recalculate(const std::vector<CellAddress>& changed) {
    std::unordered_set<std::uint64_t> seen;
    std::unordered_set<std::uint64_t> toEvaluate;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> edges;
    std::deque<std::uint64_t> queue;
    for (const CellAddress a : changed) {
        const std::uint64_t k = keyOf(a);
        if (!seen.insert(k).second) continue;
        queue.push_back(k);
        const Cell* cell = find(a);
        if (cell != nullptr && cell->formula && cell->formula->evaluates()) toEvaluate.insert(k);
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
        Cell& cell = rows_[static_cast<std::size_t>(a.row - 1)][static_cast<std::size_t>(a.column - 1)];
        cell.value = cell.formula->parsed->evaluate(*this);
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
        rows_[static_cast<std::size_t>(a.row - 1)][static_cast<std::size_t>(a.column - 1)].value =
            SheetValue::Error(kRefError);
        evaluated.push_back(a);
    }
    return evaluated;
}

}  // namespace ferolin::workbook
