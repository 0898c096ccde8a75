/*
 * Exposes a TextTable to Qt views with its header row taken out: view row r is table row r + 1,
 * and table row 0 feeds the horizontal header. The model owns the table and keeps the editable,
 * locked and modified flags. The program's writers (setCell, appendRow, appendRows, clearData,
 * replace, modify) write whatever the flags say and mark the table modified. setData, the views'
 * path, refuses whenever acceptsTyping is false.
 */
#include "windows/kit/text_table_model.h"

#include <utility>

#include "core/shown_number.h"

namespace ferolin {

TextTableModel::TextTableModel(TextTable table, QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(table)) {}

void TextTableModel::setEditable(bool editable) {
    // Each cell's flags depend on editability, so every cell is announced as changed; a table
    // holding only its header has no view rows to announce.
    if (editable_ == editable) return;
    editable_ = editable;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TextTableModel::addChangingControls(std::initializer_list<QObject*> controls) {
    for (QObject* c : controls) {
        // Null controls are skipped; each is held by a QPointer, so one destroyed later drops out
        // of changingControls instead of dangling.
        if (c != nullptr) changingControls_.emplace_back(c);
    }
}

std::vector<QObject*> TextTableModel::changingControls() const {
    std::vector<QObject*> controls;
    for (const QPointer<QObject>& c : changingControls_) {
        if (!c.isNull()) controls.push_back(c);
    }
    return controls;
}

void TextTableModel::setLocked(bool locked) {
    if (locked_ == locked) return;
    locked_ = locked;
    // lockChanged goes out first, and then every cell is refreshed, since each cell's editable
    // flag depends on the lock.
    emit lockChanged(locked);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TextTableModel::setCell(int row, int column, const std::string& text) {
    // The table is marked modified only when the text differs: writing "12" over "12" leaves the
    // flag as it was.
    if (table_.cell(row, column) != text) modified_ = true;
    table_.setCell(row, column, text);
    // Row 0 is shown by headerData, so its change is a header signal; table row r is view row r -
    // 1.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else {
        const QModelIndex i = index(row - 1, column);
        emit dataChanged(i, i);
    }
}

void TextTableModel::appendRow() {
    // The view has one row fewer than the table, so the new table row appears at view index
    // rowCount().
    const int row = rowCount();
    beginInsertRows({}, row, row);
    modified_ = true;
    table_.appendRow();
    endInsertRows();
}

void TextTableModel::appendRows(int count) {
    // A count of zero or less does nothing; paste depends on this, e.g. a 2-row block from table
    // row 1 in a 5-row table asks for 1 + 2 - 5 = -2 rows.
    if (count <= 0) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + count - 1);
    modified_ = true;
    table_.setRowCount(table_.rowCount() + count);
    endInsertRows();
}

void TextTableModel::clearData() {
    for (int r = 1; r < table_.rowCount(); ++r) {
        for (int c = 0; c < table_.columnCount(); ++c) {
            // The table is marked modified only when a non-empty cell is emptied, so clearing an
            // empty table leaves the flag alone.
            if (!table_.cell(r, c).empty()) modified_ = true;
            table_.setCell(r, c, "");
        }
    }
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TextTableModel::replace(TextTable table) {
    // The new table may differ in shape, so the whole model is reset; modified is always set here,
    // and openFile clears it again right after.
    beginResetModel();
    table_ = std::move(table);
    modified_ = true;
    endResetModel();
}

void TextTableModel::modify(const std::function<void(TextTable&)>& change) {
    beginResetModel();
    // modified is set before the change runs, so a change that throws still counts; the reset is
    // ended before rethrowing, so views are never left inside an open reset.
    modified_ = true;
    try {
        change(table_);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

bool TextTableModel::holds(int tableRow, int column) const noexcept {
    // tableRow counts the header: 1 is the first data row, and row 0 is never held.
    return tableRow >= 1 && tableRow < table_.rowCount() && column >= 0 && column < table_.columnCount();
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for children, which a flat table has none of; max keeps a table of zero
    // rows from giving -1.
    return parent.isValid() ? 0 : std::max(0, table_.rowCount() - 1);
}

int TextTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.columnCount(); }

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // A view may ask for a cell while the table is being changed under it (a reset that has begun, a
    // stale index): such a cell is empty rather than a failure in the middle of painting.
    if (!holds(index.row() + 1, index.column())) return QString();
    const std::string& text = table_.cell(index.row() + 1, index.column());
    // Shown without the float noise of a computation; edited and kept with every digit.
    if (role == Qt::DisplayRole) return QString::fromStdString(ShownCellText(text));
    return QString::fromStdString(text);
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        // Header text comes from table row 0, so a table with no rows has none.
        if (section < 0 || section >= table_.columnCount() || table_.rowCount() == 0) return {};
        return QString::fromStdString(table_.cell(0, section));
    }
    // Vertical sections are numbered from 1.
    return section + 1;
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A cell is editable only while acceptsTyping holds, which is why setEditable and setLocked
    // refresh every cell.
    if (acceptsTyping()) f |= Qt::ItemIsEditable;
    return f;
}

bool TextTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !acceptsTyping()) return false;
    // holds rejects a stale index left over from a table that has since shrunk.
    if (!holds(index.row() + 1, index.column())) return false;
    const std::string text = value.toString().toStdString();
    if (table_.cell(index.row() + 1, index.column()) != text) modified_ = true;
    table_.setCell(index.row() + 1, index.column(), text);
    emit dataChanged(index, index);
    return true;
}

}  // namespace ferolin
