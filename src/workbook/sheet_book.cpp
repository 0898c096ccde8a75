/*
 * Keeps the sheets of one workbook in heap-allocated NamedSheet objects, so their addresses stay
 * fixed while they belong to the book. Each sheet gets a number on attach, recorded in byId_ and
 * in the sheet itself along with a pointer back to the book. ids_ maps a name's SheetNameKey to
 * that number, and naming_ holds the book keys of formulas that name sheets. Inserting, renaming
 * and removing update ids_ and then relinkNaming, which links the affected formulas again and
 * recomputes them through the first sheet.
 */
#include "workbook/sheet_book.h"

#include <algorithm>

#include "core/errors.h"
#include "workbook/book_keys.h"

namespace ferolin::workbook {

using book_keys::localOf;
using book_keys::sheetOf;

SheetBook::SheetBook(std::vector<NamedSheet> sheets) {
    sheets_.reserve(sheets.size());
    for (NamedSheet& named : sheets) {
        sheets_.push_back(std::make_unique<NamedSheet>(std::move(named)));
        // Every sheet is numbered and findable by name before the next loop joins any formula to
        // the book.
        attach(*sheets_.back());
    }
    std::vector<std::uint64_t> formulas;
    for (const auto& named : sheets_) named->sheet.joinBook(formulas);
    // The gathered formulas are computed once, through the first sheet; a book without formulas
    // skips this.
    if (!formulas.empty()) (void)sheets_.front()->sheet.recalculateKeys(formulas, false);
}

SheetBook::~SheetBook() = default;

void SheetBook::attach(NamedSheet& named) {
    // byId_ starts with one null entry for number 0 (none), so the first sheet attached gets 1,
    // the second 2.
    if (byId_.size() > book_keys::kMostSheets) throw Error("工作簿中的工作表过多");
    const auto id = static_cast<std::uint32_t>(byId_.size());
    byId_.push_back(&named.sheet);
    named.sheet.book_ = this;
    named.sheet.id_ = id;
    // Of two sheets of one name (a file may hold them), references find the first.
    ids_.try_emplace(SheetNameKey(named.name), id);
}

Sheet* SheetBook::sheetNamed(std::string_view name) const {
    const auto it = ids_.find(SheetNameKey(name));
    return it != ids_.end() ? sheetWithId(it->second) : nullptr;
}

int SheetBook::indexOf(std::string_view name) const {
    const Sheet* sheet = sheetNamed(name);
    // The sheet is found by address among the owned sheets; an unknown name skips the loop and
    // gives -1.
    for (std::size_t i = 0; i < sheets_.size() && sheet != nullptr; ++i) {
        if (&sheets_[i]->sheet == sheet) return static_cast<int>(i);
    }
    return -1;
}

void SheetBook::noteNamingFormula(std::uint64_t key, bool names) {
    if (names)
        naming_.insert(key);
    else
        naming_.erase(key);
}

void SheetBook::requireUnused(std::string_view name, const Sheet* except) const {
    const Sheet* other = sheetNamed(name);
    if (other != nullptr && other != except) throw Error("已经有名为“" + std::string(name) + "”的工作表");
}

NamedSheet& SheetBook::insert(int index, std::string_view name) {
    if (index < 0 || index > count()) throw Error("工作表的位置无效");
    requireUnused(name, nullptr);
    const auto at = sheets_.insert(sheets_.begin() + index,
                                   std::make_unique<NamedSheet>(NamedSheet{std::string(name), Sheet(), CellFormats()}));
    attach(**at);
    relinkNaming({SheetNameKey(name)});
    return **at;
}

void SheetBook::rename(int index, std::string_view name) {
    NamedSheet& named = at(index);
    requireUnused(name, &named.sheet);
    const std::string from = SheetNameKey(named.name);
    const std::string to = SheetNameKey(name);
    // The old name is dropped only when it points at this sheet, so another sheet of that name
    // keeps its entry.
    if (const auto it = ids_.find(from); it != ids_.end() && it->second == named.sheet.id_) ids_.erase(it);
    ids_[to] = named.sheet.id_;
    named.name = std::string(name);
    std::vector<std::string> names{from};
    // Both names are relinked: formulas naming the old one lose it, and those naming the new one
    // now find it; a change of case alone gives one key.
    if (to != from) names.push_back(to);
    relinkNaming(names, from, name);
}

void SheetBook::remove(int index) {
    NamedSheet& named = at(index);
    named.sheet.leaveBook();
    const std::string name = SheetNameKey(named.name);
    if (const auto it = ids_.find(name); it != ids_.end() && it->second == named.sheet.id_) ids_.erase(it);
    // The slot is nulled, not erased, so every other sheet keeps its number and sheetWithId gives
    // null for this one.
    byId_[named.sheet.id_] = nullptr;
    sheets_.erase(sheets_.begin() + index);
    // Another sheet of the same name (from a file) takes its place.
    for (const auto& other : sheets_) {
        if (SheetNameKey(other->name) == name) {
            ids_.try_emplace(name, other->sheet.id_);
            break;
        }
    }
    relinkNaming({name});
}

void SheetBook::relinkNaming(const std::vector<std::string>& names, const std::string& renamedFrom,
                             std::string_view renamedTo) {
    // Works on a copy, so naming_ may change while the formulas are relinked.
    const std::vector<std::uint64_t> formulas(naming_.begin(), naming_.end());
    std::vector<std::uint64_t> relinked;
    for (const std::uint64_t key : formulas) {
        Sheet* sheet = sheetWithId(sheetOf(key));
        if (sheet != nullptr && sheet->relinkNaming(localOf(key), names, renamedFrom, renamedTo))
            relinked.push_back(key);
    }
    // A book left with no sheets has no sheet to compute through.
    if (!relinked.empty() && !sheets_.empty()) (void)sheets_.front()->sheet.recalculateKeys(relinked, true);
}

}  // namespace ferolin::workbook
