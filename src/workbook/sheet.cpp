#include "workbook/sheet.h"

#include <algorithm>

#include "core/errors.h"
#include "core/numbers.h"
#include "workbook/book_keys.h"
#include "workbook/sheet_book.h"

namespace ferolin::workbook {

struct Sheet::FormulaCell {
    std::string text;               // without "="
    std::optional<Formula> parsed;  // none: a formula from a file that does not parse
    bool keepsStoredValue = false;  // computed elsewhere: keep the value the file gave
    std::uint64_t link = 0;         // its entries in the range index carry this
    std::size_t rangeEntries = 0;   // and there are this many of them (references to its own sheet)
    // For a formula naming sheets: per reference, the sheet it was linked into (kNoSheet: none of that
    // name) and its entries in that sheet's range index.
    struct Target {
        std::uint32_t sheet = 0;
        std::uint32_t entries = 0;
    };
    std::vector<Target> targets;
    [[nodiscard]] bool evaluates() const { return parsed.has_value() && !keepsStoredValue; }
    // A formula that parses is linked to the cells it reads even when it keeps a stored value: once one
    // of them changes, the stored value no longer follows from them and the formula is computed.
    [[nodiscard]] bool links() const { return parsed.has_value(); }
};

namespace {

using book_keys::addressOf;
using book_keys::keyOf;
using book_keys::kNoSheet;
using book_keys::localOf;
using book_keys::sheetOf;
using book_keys::withSheet;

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

std::vector<CellAddress> Sheet::typeAll(const std::vector<std::pair<CellAddress, std::string>>& cells) {
    for (const auto& [address, text] : cells) requireOnSheet(address);
    const bool recalculating = recalculation_;
    recalculation_ = false;
    std::vector<CellAddress> typed;
    typed.reserve(cells.size());
    try {
        for (const auto& [address, text] : cells) {
            try {
                (void)type(address, text);
            } catch (const FormulaSyntaxError&) {
                (void)put(address, SheetValue::Text(text), nullptr);
            }
            typed.push_back(address);
        }
    } catch (...) {
        recalculation_ = recalculating;
        if (recalculation_) (void)recalculate(typed);
        throw;
    }
    recalculation_ = recalculating;
    if (!recalculation_) return typed;
    std::vector<CellAddress> changed = recalculate(typed);
    changed.insert(changed.end(), typed.begin(), typed.end());
    return changed;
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

Sheet* Sheet::sheetWithId(std::uint32_t id) const {
    if (id == id_) return const_cast<Sheet*>(this);
    return book_ != nullptr ? book_->sheetWithId(id) : nullptr;
}

const CellSource* Sheet::sheetNamed(std::string_view name) const {
    if (book_ == nullptr) return nullptr;
    return book_->sheetNamed(name);
}

SheetValue Sheet::Cell::value() const {
    switch (kind) {
        case SheetValue::Kind::Empty: return {};
        case SheetValue::Kind::Number: return SheetValue::Number(number);
        case SheetValue::Kind::Boolean: return SheetValue::Boolean(number != 0);
        case SheetValue::Kind::Text:
            return SheetValue::Text(extra ? std::string_view(extra->text) : std::string_view());
        case SheetValue::Kind::Error:
            return SheetValue::Error(extra ? std::string_view(extra->text) : std::string_view());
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
        if (extra->formula)
            std::string().swap(extra->text);
        else
            extra.reset();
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
            columns.insert(std::lower_bound(columns.begin(), columns.end(), static_cast<int>(cell.column)),
                           cell.column);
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

namespace {

constexpr int kBlockRows = 256;

}  // namespace

void Sheet::valueChanged(CellAddress address) {
    if (blockTotals_.empty()) return;
    const auto column = blockTotals_.find(address.column);
    if (column == blockTotals_.end()) return;
    const auto block = static_cast<std::size_t>((address.row - 1) / kBlockRows);
    if (block < column->second.size()) column->second[block].known = false;
}

// The head and tail of the range are visited cell by cell, the whole blocks between them (of rows
// 256k+1 .. 256k+256) come from their totals. A block with an error value in it is visited, so that the
// error found first is the one row by row. The sum is the same as one cell by cell up to the order
// of the additions.
std::optional<CellSource::ColumnTotal> Sheet::columnTotal(const CellRange& range) const {
    const int column = range.first.column;
    const int firstRow = std::max(1, range.first.row);
    const int lastRow = std::min(kMaxRows, range.last.row);
    if (lastRow - firstRow + 1 < 2 * kBlockRows || column != range.last.column) return std::nullopt;
    ColumnTotal total;
    const auto visit = [&](int from, int to) {
        for (auto row = rowAt(rows_, from); row != rows_.end() && row->row <= to; ++row) {
            const auto cell = cellAt(row->cells, column);
            if (cell == row->cells.end() || cell->column != column) continue;
            if (cell->kind == SheetValue::Kind::Number)
                total.sum += cell->number;
            else if (cell->kind == SheetValue::Kind::Error && total.firstError.isEmpty())
                total.firstError = cell->value();
        }
    };
    const int firstBlock = (firstRow - 1 + kBlockRows - 1) / kBlockRows;  // the first block wholly inside
    const int endBlock = lastRow / kBlockRows;                            // one past the last one
    visit(firstRow, firstBlock * kBlockRows);
    std::vector<BlockTotal>& blocks = blockTotals_[column];
    if (blocks.size() < static_cast<std::size_t>(endBlock)) blocks.resize(static_cast<std::size_t>(endBlock));
    for (int block = firstBlock; block < endBlock && total.firstError.isEmpty(); ++block) {
        const int from = block * kBlockRows + 1;
        const int to = from + kBlockRows - 1;
        BlockTotal& known = blocks[static_cast<std::size_t>(block)];
        if (!known.known) {
            ColumnTotal part;
            std::swap(part, total);
            visit(from, to);
            std::swap(part, total);
            known = {part.sum, true, part.firstError.isError()};
        }
        if (known.hasError)
            visit(from, to);
        else
            total.sum += known.sum;
    }
    if (total.firstError.isEmpty()) visit(endBlock * kBlockRows + 1, lastRow);
    return total;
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
    valueChanged(address);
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
    if (staleRangeEntries_ > 100000 && staleRangeEntries_ > rangeReaders_.entryCount() / 2) compactRangeReaders();
    if (!recalculation_) return {};
    std::vector<CellAddress> changed = recalculate({address}, inputsChanged);
    std::erase(changed, address);
    return changed;
}

// A reference to the formula's own sheet is recorded under the formula's key; one to another sheet of the
// book in that sheet's index, under the key with this sheet's number.
void Sheet::link(CellAddress address, FormulaCell& formula) {
    if (!formula.links()) return;
    const std::uint64_t reader = keyOf(address);
    formula.link = nextLink_++;
    formula.rangeEntries = 0;
    formula.targets.clear();
    const bool namesSheets = formula.parsed->namesSheets();
    for (const Formula::Reference& reference : formula.parsed->references()) {
        Sheet* target = this;
        if (!reference.sheet.empty()) target = book_ != nullptr ? book_->sheetNamed(reference.sheet) : nullptr;
        const std::uint64_t key = target == this ? reader : withSheet(id_, reader);
        std::size_t entries = 0;
        if (target != nullptr) {
            if (reference.range.isSingleCell())
                target->readers_[keyOf(reference.range.first)].push_back(key);
            else
                entries = target->rangeReaders_.add(reference.range, key, formula.link);
        }
        if (namesSheets)
            formula.targets.push_back(
                {target != nullptr ? target->id_ : kNoSheet, static_cast<std::uint32_t>(entries)});
        else
            formula.rangeEntries += entries;
    }
    if (namesSheets && book_ != nullptr) book_->noteNamingFormula(withSheet(id_, reader), true);
}

// Entries of a formula's ranges stay in the index when it goes (a formula typed over it gets a new link,
// so they no longer count); they are swept out once they make up most of the index.
void Sheet::unlink(CellAddress address, const FormulaCell& formula) {
    if (!formula.links()) return;
    const std::uint64_t reader = keyOf(address);
    const auto& references = formula.parsed->references();
    const bool namesSheets = !formula.targets.empty();
    for (std::size_t i = 0; i < references.size(); ++i) {
        Sheet* target = this;
        if (namesSheets && !references[i].sheet.empty()) {
            target = formula.targets[i].sheet == kNoSheet ? nullptr : sheetWithId(formula.targets[i].sheet);
        }
        if (target == nullptr) continue;
        if (!references[i].range.isSingleCell()) {
            if (namesSheets) target->staleRangeEntries_ += formula.targets[i].entries;
            continue;
        }
        const std::uint64_t key = target == this ? reader : withSheet(id_, reader);
        const auto it = target->readers_.find(keyOf(references[i].range.first));
        if (it == target->readers_.end()) continue;
        auto& list = it->second;
        if (const auto one = std::find(list.begin(), list.end(), key); one != list.end()) list.erase(one);
        if (list.empty()) target->readers_.erase(it);
    }
    if (!namesSheets) staleRangeEntries_ += formula.rangeEntries;
    if (namesSheets && book_ != nullptr) book_->noteNamingFormula(withSheet(id_, reader), false);
}

void Sheet::joinBook(std::vector<std::uint64_t>& toCompute) {
    recalculation_ = true;
    for (const Row& row : rows_) {
        for (const Cell& cell : row.cells) {
            FormulaCell* f = cell.formula();
            if (f == nullptr) continue;
            const CellAddress a{row.row, cell.column};
            if (f->links() && f->parsed->namesSheets()) {
                unlink(a, *f);
                link(a, *f);
            }
            if (f->evaluates()) toCompute.push_back(withSheet(id_, keyOf(a)));
        }
    }
}

void Sheet::leaveBook() {
    for (const Row& row : rows_) {
        for (const Cell& cell : row.cells) {
            if (const FormulaCell* f = cell.formula(); f != nullptr && !f->targets.empty()) {
                unlink({row.row, cell.column}, *f);
            }
        }
    }
}

bool Sheet::relinkNaming(std::uint64_t key, const std::vector<std::string>& names, const std::string& renamedFrom,
                         std::string_view renamedTo) {
    const CellAddress a = addressOf(key);
    Cell* cell = findMutable(a);
    FormulaCell* f = cell != nullptr ? cell->formula() : nullptr;
    if (f == nullptr || !f->links()) return false;
    const auto& references = f->parsed->references();
    const bool names_ = std::any_of(references.begin(), references.end(), [&](const Formula::Reference& r) {
        return !r.sheet.empty() && std::find(names.begin(), names.end(), SheetNameKey(r.sheet)) != names.end();
    });
    if (!names_) return false;
    unlink(a, *f);
    if (!renamedFrom.empty()) {
        // The names are replaced from the last one back, so that the places of the others hold.
        std::vector<std::pair<std::size_t, std::size_t>> places;
        for (const Formula::Reference& r : references) {
            if (!r.sheet.empty() && SheetNameKey(r.sheet) == renamedFrom)
                places.emplace_back(r.sheetStart, r.sheetLength);
        }
        std::sort(places.begin(), places.end());
        std::string text = f->text;
        const std::string prefix = SheetReferencePrefix(renamedTo);
        for (auto place = places.rbegin(); place != places.rend(); ++place)
            text.replace(place->first, place->second, prefix);
        try {
            Formula parsed = Formula::Parse(text);
            f->parsed = std::move(parsed);
            f->text = std::move(text);
        } catch (const FormulaSyntaxError&) {
            // Cannot happen for a name a sheet may have; the formula keeps its old text then.
        }
    }
    link(a, *f);
    return true;
}

bool Sheet::isCurrent(const RangeReaders::Entry& entry) const {
    const Sheet* sheet = sheetOf(entry.reader) == 0 ? this : sheetWithId(sheetOf(entry.reader));
    if (sheet == nullptr) return false;
    const Cell* cell = sheet->find(addressOf(localOf(entry.reader)));
    return cell != nullptr && cell->formula() != nullptr && cell->formula()->link == entry.link;
}

void Sheet::compactRangeReaders() {
    rangeReaders_.removeIf([this](const RangeReaders::Entry& entry) { return !isCurrent(entry); });
    staleRangeEntries_ = 0;
}

// Finds every formula that depends on the changed cells (and the changed cells that are formulas), then
// evaluates them so that each one comes after the formulas it reads. The graph walked holds the cells and
// the range index's nodes: a cell leads to the nodes holding it, a node to the formulas reading it, so a
// range read by many formulas is one step, not one per pair of cell and formula. Formulas left over are
// on a cycle, or read one: they get #REF!. Nothing here recurses, so a chain of any length cannot exhaust
// the stack.
std::vector<CellAddress> Sheet::recalculate(const std::vector<CellAddress>& changed, bool inputsChanged) {
    std::vector<std::uint64_t> keys;
    keys.reserve(changed.size());
    for (const CellAddress a : changed) keys.push_back(withSheet(id_, keyOf(a)));
    const std::vector<std::uint64_t> evaluated = recalculateKeys(keys, inputsChanged);
    std::vector<CellAddress> here;
    here.reserve(evaluated.size());
    for (const std::uint64_t key : evaluated) {
        if (sheetOf(key) == id_) here.push_back(addressOf(localOf(key)));
    }
    return here;
}

// The vertices are book keys: a cell of a sheet, or a node of a sheet's range index.
std::vector<std::uint64_t> Sheet::recalculateKeys(const std::vector<std::uint64_t>& changed, bool inputsChanged) {
    // The vertices met, numbered in the order met; the edges as pairs of numbers.
    std::vector<std::uint64_t> vertices;
    std::vector<char> pending;  // a formula to evaluate or a node to pass
    std::unordered_map<std::uint64_t, std::uint32_t> number;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    std::vector<std::uint32_t> queue;
    const auto meet = [&](std::uint64_t key, bool isPending) {
        const auto [it, isNew] = number.try_emplace(key, static_cast<std::uint32_t>(vertices.size()));
        if (isNew) {
            vertices.push_back(key);
            pending.push_back(isPending ? 1 : 0);
            queue.push_back(it->second);
        } else if (isPending) {
            pending[it->second] = 1;
        }
        return it->second;
    };
    // The formula a book key names, or null.
    const auto formulaAt = [this](std::uint64_t key) -> FormulaCell* {
        const Sheet* sheet = sheetWithId(sheetOf(key));
        if (sheet == nullptr) return nullptr;
        const Cell* cell = sheet->find(addressOf(localOf(key)));
        return cell != nullptr ? cell->formula() : nullptr;
    };
    number.reserve(changed.size() * 2);
    for (const std::uint64_t key : changed) {
        const FormulaCell* formula = formulaAt(key);
        (void)meet(key, formula != nullptr && formula->evaluates());
    }
    const auto reachReader = [&](std::uint32_t from, std::uint64_t reader) {
        // Computing the sheet after an open changes no input: formulas keeping the file's value stay.
        if (!inputsChanged) {
            const FormulaCell* formula = formulaAt(reader);
            if (formula == nullptr || !formula->evaluates()) return;
        }
        edges.emplace_back(from, meet(reader, true));
    };
    while (!queue.empty()) {
        const std::uint32_t x = queue.back();
        queue.pop_back();
        const std::uint64_t key = vertices[x];
        const std::uint32_t id = sheetOf(key);
        const Sheet* sheet = sheetWithId(id);
        if (sheet == nullptr) continue;
        // A reader recorded without a sheet's number is on the sheet of the index.
        const auto bookKey = [id](std::uint64_t reader) {
            return sheetOf(reader) == 0 ? withSheet(id, reader) : reader;
        };
        if ((key & RangeReaders::kNodeTag) != 0) {
            for (const RangeReaders::Entry& entry : sheet->rangeReaders_.readersOf(localOf(key))) {
                if (sheet->isCurrent(entry)) reachReader(x, bookKey(entry.reader));
            }
            continue;
        }
        if (const auto it = sheet->readers_.find(localOf(key)); it != sheet->readers_.end()) {
            for (const std::uint64_t reader : it->second) reachReader(x, bookKey(reader));
        }
        sheet->rangeReaders_.forEachNodeContaining(addressOf(localOf(key)), [&](std::uint64_t node) {
            edges.emplace_back(x, meet(withSheet(id, node), true));
        });
    }
    number = {};
    const std::size_t count = vertices.size();
    if (std::find(pending.begin(), pending.end(), 1) == pending.end()) return {};

    // The edges by their start (counting sort), and how many pending vertices each vertex waits for.
    std::vector<std::uint32_t> firstEdge(count + 1, 0);
    std::vector<std::uint32_t> waiting(count, 0);
    for (const auto& [from, to] : edges) {
        ++firstEdge[from + 1];
        if (pending[from] != 0) ++waiting[to];
    }
    for (std::size_t v = 0; v < count; ++v) firstEdge[v + 1] += firstEdge[v];
    std::vector<std::uint32_t> targets(edges.size());
    {
        std::vector<std::uint32_t> next(firstEdge.begin(), firstEdge.end() - 1);
        for (const auto& [from, to] : edges) targets[next[from]++] = to;
    }
    edges = {};

    // A formula's cell with the sheet it lies on (a formula cell met above, so both exist).
    const auto cellOf = [this](std::uint64_t key) -> std::pair<Sheet*, Cell*> {
        Sheet* sheet = sheetWithId(sheetOf(key));
        if (sheet == nullptr) return {nullptr, nullptr};
        Cell* cell = sheet->findMutable(addressOf(localOf(key)));
        if (cell == nullptr || cell->formula() == nullptr || !cell->formula()->parsed) return {nullptr, nullptr};
        return {sheet, cell};
    };
    std::vector<std::uint32_t> ready;
    for (std::uint32_t v = 0; v < count; ++v) {
        if (pending[v] != 0 && waiting[v] == 0) ready.push_back(v);
    }
    std::vector<std::uint64_t> evaluated;
    while (!ready.empty()) {
        const std::uint32_t v = ready.back();
        ready.pop_back();
        pending[v] = 0;
        if ((vertices[v] & RangeReaders::kNodeTag) == 0) {
            if (const auto [sheet, cell] = cellOf(vertices[v]); cell != nullptr) {
                cell->formula()->keepsStoredValue = false;
                cell->setValue(cell->formula()->parsed->evaluate(*sheet));
                sheet->valueChanged(addressOf(localOf(vertices[v])));
                evaluated.push_back(vertices[v]);
            }
        }
        for (std::uint32_t e = firstEdge[v]; e < firstEdge[v + 1]; ++e) {
            if (--waiting[targets[e]] == 0) ready.push_back(targets[e]);
        }
    }
    // What is still pending waits for itself: a cycle, or a formula reading one.
    for (std::uint32_t v = 0; v < count; ++v) {
        if (pending[v] == 0 || (vertices[v] & RangeReaders::kNodeTag) != 0) continue;
        if (const auto [sheet, cell] = cellOf(vertices[v]); cell != nullptr) {
            cell->setValue(SheetValue::Error(kRefError));
            sheet->valueChanged(addressOf(localOf(vertices[v])));
            evaluated.push_back(vertices[v]);
        }
    }
    return evaluated;
}

}  // namespace ferolin::workbook
