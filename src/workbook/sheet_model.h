#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>
#include <QTimer>

#include <memory>

#include "workbook/sheet_book.h"

namespace ferolin::workbook {

// The grid of one workbook: a table model over its sheets (each a Sheet with a name and its cells'
// number formats), showing the active one, with column letters and row numbers as headers. It shows the used cells and some empty space beyond them, and grows as cells are written
// further out or the user moves there. Repaints after writes are gathered and done once the event
// loop runs, so that a batch of many writes costs little more than the writes themselves.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetModel(QObject* parent = nullptr);

    // The active sheet's cells and number formats.
    [[nodiscard]] const Sheet& sheet() const { return book_->at(activeIndex()).sheet; }
    [[nodiscard]] const CellFormats& formats() const { return book_->at(activeIndex()).formats; }
    // Replaces every sheet by one with these cells, named "Sheet1" (a file was opened); not a change to be
    // saved.
    void replaceSheet(Sheet sheet);
    // Replaces every sheet (at least one); the first becomes active. Not a change to be saved.
    void replaceSheets(std::vector<NamedSheet> sheets);
    // The same with the sheets of a book whose formulas are computed (see SheetBook).
    void replaceSheets(std::unique_ptr<SheetBook> book);

    // The sheets in the order of their tabs.
    [[nodiscard]] int sheetCount() const noexcept { return book_->count(); }
    [[nodiscard]] const NamedSheet& sheetAt(int index) const { return book_->at(index); }
    [[nodiscard]] int activeSheet() const noexcept { return static_cast<int>(active_); }
    // Shows another sheet (not a change to be saved).
    void setActiveSheet(int index);
    // Keeps the active sheet's current cell, to return there when it is shown again.
    void rememberCurrent(CellAddress address) { book_->at(activeIndex()).current = address; }
    // Why a name cannot be given to the sheet at `index` (-1 for a new sheet): empty, over 31
    // characters, with one of []:*?/\, beginning or ending with an apostrophe, or the name of another
    // sheet (in any case). Empty when it can.
    [[nodiscard]] QString sheetNameProblem(const QString& name, int index) const;
    // A name no sheet has yet: Sheet2, Sheet3 ...
    [[nodiscard]] QString unusedSheetName() const;
    // Adds an empty sheet after the active one and makes it active. Throws Error for a bad name.
    void insertSheet(const QString& name);
    // Throws Error for a bad name. The formulas naming the sheet are rewritten to name it so.
    void renameSheet(int index, const QString& name);
    // Removes a sheet; the last one cannot be removed (Error). The formulas reading it give #REF!.
    void removeSheet(int index);

    // What a cell is edited as: its input (Sheet::input), or for a number shown as a date, the date
    // (2026-12-13, with its time of day when it has one).
    [[nodiscard]] std::string inputText(CellAddress address) const;
    // The text a cell shows: its value, a number in its number format.
    [[nodiscard]] std::string shownText(CellAddress address) const;

    // Types a text into a cell as the user does; a date (2026-12-13, 2026/12/13, also with a time
    // 08:30) becomes its serial number shown as a date. Throws FormulaSyntaxError and Error as Sheet::type.
    void type(CellAddress address, std::string_view text);
    // Types a text; a formula that cannot be read is kept as text instead (for pasted blocks).
    void typeOrKeepAsText(CellAddress address, std::string_view text);
    // Types many cells of the active sheet as one edit (a paste), each as typeOrKeepAsText would: the
    // formulas reading them are computed once, after all are in.
    void typeAll(const std::vector<std::pair<CellAddress, std::string>>& cells);

    // Empties a range as one edit (Sheet::clear).
    void clear(const CellRange& range);

    // Unsaved changes.
    [[nodiscard]] bool isModified() const noexcept { return modified_; }
    void setModified(bool modified);

    // Makes sure rows and columns up to the address (and some beyond) are shown.
    void ensureShown(CellAddress address);

    // For each column (index 0 = column A), the widest text written since the last call; empty where
    // nothing was written. Used to widen columns once after a run of writes.
    [[nodiscard]] std::vector<QString> takeWidestWritten();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Typing into a cell through the grid's editor. A formula that cannot be read is refused
    // (inputRefused) and the cell keeps its content.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The address of a model index.
    [[nodiscard]] static CellAddress addressOf(const QModelIndex& index) {
        return {index.row() + 1, index.column() + 1};
    }

signals:
    void modifiedChanged(bool modified);
    // Sheets were added, renamed, removed or replaced, or another one became active.
    void sheetsChanged();
    // A typed formula could not be read; `reason` says why.
    void inputRefused(const QString& reason);
    // Cells were written (coalesced; emitted once the event loop runs).
    void cellsWritten();

private:
    void changed(CellAddress address, const std::vector<CellAddress>& recomputed);
    // Remembers the text typed into a column when it is the widest yet, for sizing the column.
    void noteWidth(CellAddress address, std::string_view text);
    void flush();

    void resetShown();
    Sheet& mutableSheet() { return book_->at(activeIndex()).sheet; }
    [[nodiscard]] int activeIndex() const noexcept { return static_cast<int>(active_); }
    // Every shown cell may show another value (sheets of the book were added, renamed or removed).
    void repaintAll();

    std::unique_ptr<SheetBook> book_;  // never without a sheet
    std::size_t active_ = 0;
    int shownRows_;
    int shownColumns_;
    bool modified_ = false;
    // Cells changed since the last repaint, as a rectangle (rows and columns from 1; empty when
    // firstRow_ is 0).
    int firstRow_ = 0;
    int lastRow_ = 0;
    int firstColumn_ = 0;
    int lastColumn_ = 0;
    QTimer flushTimer_;
    std::vector<QString> widest_;
    std::vector<std::size_t> widestBytes_;  // the typed length of each of those texts
};

}  // namespace ferolin::workbook
