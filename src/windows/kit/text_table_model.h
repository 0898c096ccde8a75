#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>

#include "core/text_table.h"

namespace ferolin {

// A window's table and its Qt view in one: the model owns the TextTable (row 0 the horizontal header, table
// row r is model row r - 1), so the table lives exactly as long as the views that ask for it, and every
// change goes through the model so that the views follow. Reading is free through table().
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TextTableModel(TextTable table, QObject* parent = nullptr);

    [[nodiscard]] const TextTable& table() const noexcept { return table_; }

    // Whether the cells can be typed into (the "修改" toggle); the program itself always writes.
    void setEditable(bool editable);
    [[nodiscard]] bool editable() const noexcept { return editable_; }
    // While locked (a long action works on the table), nothing typed or pasted reaches the table, whatever
    // the edit toggle says. The program's own writes still go through.
    void setLocked(bool locked);
    [[nodiscard]] bool locked() const noexcept { return locked_; }
    // Whether the user may change cells now: editable and not locked.
    [[nodiscard]] bool acceptsTyping() const noexcept { return editable_ && !locked_; }
    // Whether the table changed since it was last opened from or saved to a file (or since it was made): any
    // change counts, typed or written by the program, replace() too (a caller that read the table from a file
    // says so with setModified(false)).
    [[nodiscard]] bool modified() const noexcept { return modified_; }
    void setModified(bool modified) noexcept { modified_ = modified; }

    // The controls besides the grid that change the table (清空, 增加一行, 修改, opening a table file, a
    // fill-in): a long action that locks the table holds them disabled too, with its reason, whichever window
    // runs it. A control that is destroyed drops out by itself.
    void addChangingControls(std::initializer_list<QObject*> controls);
    [[nodiscard]] std::vector<QObject*> changingControls() const;

    // Writes one cell of the table (table coordinates: row 0 is the header). Throws std::out_of_range.
    void setCell(int row, int column, const std::string& text);
    // Appends one empty row at the end.
    void appendRow();
    // Appends `count` empty rows at the end (nothing for 0 or less).
    void appendRows(int count);
    // Empties every cell of rows 1 to the last; the header and the row count stay.
    void clearData();
    // Puts a whole table in place of the current one (a file that was read completely).
    void replace(TextTable table);
    // Runs a change of the whole table. When `change` throws, the views are still brought up to date and the
    // exception goes on.
    void modify(const std::function<void(TextTable&)>& change);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    // Safe for any index: a cell the table does not have is empty. The display text of a number shows it
    // without float noise (ShownCellText); the edit text is the table's, with every digit.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The lock changed: grids close an open cell editor.
    void lockChanged(bool locked);

private:
    [[nodiscard]] bool holds(int tableRow, int column) const noexcept;

    TextTable table_;
    bool editable_ = false;
    bool locked_ = false;
    bool modified_ = false;
    std::vector<QPointer<QObject>> changingControls_;
};

}  // namespace ferolin
