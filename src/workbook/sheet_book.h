#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "workbook/named_sheet.h"

namespace ferolin::workbook {

// The sheets of one workbook, in the order of their tabs, whose formulas read one another's cells
// (Sheet2!A1, '名称 带空格'!A1:B9). A sheet is found by its name without regard to the case of A-Z, as
// spreadsheet programs find it. An edit on one sheet recomputes the formulas of every sheet that read the
// changed cells, and what reads them, each once (Sheet::type); a cycle through several sheets gives #REF!
// in each of its cells. A reference to a sheet the book does not have gives #REF!; once a sheet of that
// name is added, the reference reads it. Renaming a sheet rewrites the references to it; removing one
// leaves them giving #REF!. The sheets stay where they are in memory while they belong to the book.
class SheetBook {
public:
    SheetBook() = default;
    // Takes the sheets (their formulas computed or not) and computes every formula of the book once, in
    // the order they read one another; formulas keeping a stored value (Sheet::setStoredFormula) keep it.
    explicit SheetBook(std::vector<NamedSheet> sheets);
    SheetBook(const SheetBook&) = delete;
    SheetBook& operator=(const SheetBook&) = delete;
    ~SheetBook();

    [[nodiscard]] int count() const noexcept { return static_cast<int>(sheets_.size()); }
    [[nodiscard]] NamedSheet& at(int index) { return *sheets_.at(static_cast<std::size_t>(index)); }
    [[nodiscard]] const NamedSheet& at(int index) const { return *sheets_.at(static_cast<std::size_t>(index)); }
    // The index of the sheet of that name, -1 for none.
    [[nodiscard]] int indexOf(std::string_view name) const;

    // Adds an empty sheet at `index` (0 to count()). Throws Error when another sheet has the name.
    NamedSheet& insert(int index, std::string_view name);
    // Gives a sheet a new name and rewrites every formula naming it to name it so. Throws Error when
    // another sheet has the name.
    void rename(int index, std::string_view name);
    // Removes a sheet; the formulas that read it give #REF!.
    void remove(int index);

private:
    friend class Sheet;
    Sheet* sheetNamed(std::string_view name) const;
    Sheet* sheetWithId(std::uint32_t id) const { return id < byId_.size() ? byId_[id] : nullptr; }
    // A formula naming sheets was linked (true) or unlinked (false), by its book key.
    void noteNamingFormula(std::uint64_t key, bool names);
    void attach(NamedSheet& named);
    // Links again every formula naming one of the sheets (by SheetNameKey), renaming `renamedFrom` to
    // `renamedTo` in their texts when given, and computes them and what reads them.
    void relinkNaming(const std::vector<std::string>& names, const std::string& renamedFrom = {},
                      std::string_view renamedTo = {});
    void requireUnused(std::string_view name, const Sheet* except) const;

    std::vector<std::unique_ptr<NamedSheet>> sheets_;
    std::unordered_map<std::string, std::uint32_t> ids_;  // by SheetNameKey
    std::vector<Sheet*> byId_{nullptr};                   // by number; null for a sheet removed (0: none)
    std::unordered_set<std::uint64_t> naming_;            // the formulas naming sheets, by book key
};

}  // namespace ferolin::workbook
