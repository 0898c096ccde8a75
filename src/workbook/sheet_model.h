#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>
#include <QTimer>

#include "workbook/sheet.h"

namespace ferolin::workbook {

// The grid of one workbook: a table model over its Sheet, with column letters and row numbers as
// headers. It shows the used cells and some empty space beyond them, and grows as cells are written
// further out or the user moves there. Repaints after writes are gathered and done once the event
// loop runs, so that a batch of many writes costs little more than the writes themselves.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetModel(QObject* parent = nullptr);

    [[nodiscard]] const Sheet& sheet() const noexcept { return sheet_; }
    // Replaces every cell (a file was opened); not a change to be saved.
    void replaceSheet(Sheet sheet);

    // Types a text into a cell as the user does. Throws FormulaSyntaxError and Error as Sheet::type.
    void type(CellAddress address, std::string_view text);
    // Types a text; a formula that cannot be read is kept as text instead (for pasted blocks).
    void typeOrKeepAsText(CellAddress address, std::string_view text);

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
    // A typed formula could not be read; `reason` says why.
    void inputRefused(const QString& reason);
    // Cells were written (coalesced; emitted once the event loop runs).
    void cellsWritten();

private:
    void changed(CellAddress address, const std::vector<CellAddress>& recomputed);
    void flush();

    Sheet sheet_;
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
