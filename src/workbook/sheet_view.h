#pragma once

#include <filesystem>

#include <QString>
#include <QTableView>

class QComboBox;
class QTabBar;

#include "workbook/sheet_model.h"

namespace ferolin::workbook {

// The grid of one workbook (one tab of the workbook window): the cells of its active sheet with column
// letters and row numbers, and a tab for each sheet beside the horizontal scroll bar (a click shows
// that sheet). A workbook of more than kMaxSheetTabs sheets shows that many tabs around the active sheet
// and a list of every sheet before them (SheetList), so that its tabs cost the same whatever the count.
// Typing replaces a cell, F2 or a double click edits it; Enter moves down and Tab right; Delete empties
// the selected cells; Ctrl+C copies them as tab-separated text (what other programs paste), Ctrl+V
// pastes such a block from the current cell on.
class SheetView : public QTableView {
    Q_OBJECT
public:
    explicit SheetView(QWidget* parent = nullptr);

    [[nodiscard]] SheetModel& sheetModel() const noexcept { return *model_; }
    [[nodiscard]] QTabBar* sheetTabs() const noexcept { return sheetTabs_; }
    [[nodiscard]] QComboBox* sheetList() const noexcept { return sheetList_; }
    // The most sheet tabs shown at once, and the sheet of the first tab shown.
    static constexpr int kMaxSheetTabs = 100;
    [[nodiscard]] int firstTabSheet() const noexcept { return firstTabSheet_; }

    // The current cell (A1 when none).
    [[nodiscard]] CellAddress currentAddress() const;
    void setCurrentAddress(CellAddress address);

    // The most cells a copy takes: beyond it the copy is refused (Error) instead of building the text.
    static constexpr long long kMaxCopiedCells = 10'000'000;
    // The selected cells' shown texts as tab-separated text, the rectangle around the selection. Throws
    // Error when the rectangle holds more than kMaxCopiedCells cells.
    [[nodiscard]] QString selectionText() const;
    void copySelection();
    // Types the tab-separated block from the clipboard into the cells from the current one on.
    void pasteClipboard();
    void pasteText(const QString& text);
    // Empties the selected cells; costs what the selection holds, not its size.
    void deleteSelection();
    // Widens the columns to the texts written into them since the last call (never narrows).
    void widenColumnsToWrittenTexts();

    // The file the workbook was opened from or saved to (empty until then) and its name on the tab.
    std::filesystem::path file;
    QString name;
    // The file held more rows or columns than a sheet does: saving over it asks first.
    bool truncatedOnOpen = false;
    // When the file was last written, as it was opened or saved here (to see whether it changed since).
    std::filesystem::file_time_type fileTime{};

signals:
    void currentCellChanged();
    // A sheet tab was double-clicked, after that sheet became the active one (the window renames it).
    void sheetRenameRequested();
    // A key's action failed; `reason` says why (the window shows it).
    void actionFailed(const QString& reason);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Repaints the changed ranges and tells accessibility tools of the first cell of each, as ranges: the
    // grid's own version lists every selected cell to find the first one, billions for a whole sheet.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void handleKey(QKeyEvent* event);
    void moveBy(int rows, int columns);
    void showSheetTabs();

    SheetModel* model_;
    QTabBar* sheetTabs_;
    QComboBox* sheetList_;
    int firstTabSheet_ = 0;
    bool showingTabs_ = false;
};

}  // namespace ferolin::workbook
