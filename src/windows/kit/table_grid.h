#pragma once

#include <vector>

#include <QColor>
#include <QTableView>

#include "core/text_table.h"
#include "windows/kit/text_table_model.h"

namespace ferolin {

// The colours of a data row of the three table grids: odd table rows (1, 3, ...) red on the system's
// tooltip background, even rows green (0, 128, 0) on white. Row 0, the header, keeps the grid's own look.
struct CellStyle {
    QColor background;
    QColor text;
};
[[nodiscard]] CellStyle CellStyleForRow(int tableRow);

// The table grid shared by the element, profile and section windows: a view over the window's
// TextTable with the cell style above, the edit toggle, add row and clear, and what users of a table
// expect besides: Ctrl+C copies the selected cells as tab-separated text; while editable, Ctrl+V pastes
// a tab-separated block from the current cell on (adding rows as needed) and Delete empties the
// selected cells.
class TableGrid : public QTableView {
    Q_OBJECT
public:
    // A grid that owns `table` through its model, so the table lives as long as the grid and no view can
    // outlive its data; read-only at first. Column widths in pixels.
    TableGrid(TextTable table, const std::vector<int>& columnWidths, QWidget* parent = nullptr);

    [[nodiscard]] TextTableModel& tableModel() noexcept { return *model_; }
    [[nodiscard]] const TextTable& table() const noexcept { return model_->table(); }

    // The edit toggle: whether the user may type into the cells (the program always writes).
    void setEditable(bool editable);
    [[nodiscard]] bool editable() const noexcept { return model_->editable(); }
    // Adds one empty row at the end.
    void addRow();
    // Empties every cell of rows 1 to the last; the header and the row count stay.
    void clear();

    // Copies the selected cells (their bounding block) to the clipboard as tab-separated text.
    void copySelection();
    // Pastes the clipboard's tab-separated text from the current cell on; does nothing unless the table
    // accepts typing (editable and not locked by a long action).
    void paste();
    // Empties the selected cells; does nothing unless the table accepts typing.
    void deleteSelection();

    // Widens each column to its contents (the first thousand rows are measured, as they are shown), never
    // narrower than the width it was made with: at start and whenever another table replaced the table.
    void fitColumnsToContents();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Keeps what was typed into an open cell editor and closes it.
    void finishEditing();

    TextTableModel* model_;  // a child of the grid
    std::vector<int> baseWidths_;
};

}  // namespace ferolin
