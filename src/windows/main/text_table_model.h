#pragma once

#include <functional>

#include <QAbstractTableModel>

#include "core/text_table.h"

namespace ferolin {

// The Qt view of a TextTable, without a copy: row 0 of the table is the horizontal header, table row r is
// model row r - 1. Every change of the table goes through this model so that the views follow.
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The model reads and writes `table`, which must outlive it.
    explicit TextTableModel(TextTable& table, QObject* parent = nullptr);

    [[nodiscard]] const TextTable& table() const noexcept { return table_; }

    // Whether the cells can be typed into (the "修改" toggle); the program itself always writes.
    void setEditable(bool editable);
    [[nodiscard]] bool editable() const noexcept { return editable_; }

    // Writes one cell of the table (table coordinates: row 0 is the header). Throws std::out_of_range.
    void setCell(int row, int column, const std::string& text);
    // Appends one empty row at the end.
    void appendRow();
    // Empties every cell of rows 1 to the last; the header and the row count stay.
    void clearData();
    // Runs a change of the whole table (a file load, a table swap). When `change` throws, the views are
    // still brought up to date and the exception goes on.
    void modify(const std::function<void(TextTable&)>& change);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    TextTable& table_;
    bool editable_ = false;
};

}  // namespace ferolin
