#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include <QObject>
#include <QString>

#include "core/text_table.h"
#include "ui/dialogs.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace ferolin {

class TableGrid;
class TextTableModel;

// What makes one table window's table: the element, profile and section windows differ only in these.
struct TableEditorSetup {
    TextTable table{1, 1};          // the contents at start (row 0 the header)
    std::vector<int> columnWidths;  // pixels
    QString editHint;               // the hint of the "修改" toggle
    FileDialogOptions files;        // what the open and save dialogs offer
    // Reads a file chosen to open into a whole table (row 0 the header), throwing to refuse it; null: the
    // file is read into the shape of the table as it stands (LoadTableFile).
    std::function<TextTable(const std::filesystem::path&)> read = {};
};

// The table of a table window with everything around it: the grid (tableGrid, owning the table), "增加一行"
// (addRowButton), "清空" (clearButton), the "修改" toggle (editToggle) and the current-file label (fileLabel), and opening and saving the
// table file. The window lays the controls out, connects them to its handlers (named as it names them) and
// calls the actions below from those handlers.
class TableEditor : public QObject {
    Q_OBJECT
public:
    // Creates the controls as children of `controlsParent`; the dialogs are shown over `window`. Both must
    // outlive the editor (make it a child of the window).
    TableEditor(TableEditorSetup setup, Dialogs& dialogs, QWidget* window, QWidget* controlsParent);

    [[nodiscard]] const TextTable& table() const;
    [[nodiscard]] TextTableModel& model();

    // The row under the grid: add row, clear, the toggle and the current-file label.
    [[nodiscard]] QHBoxLayout* makeEditRow();

    // The "修改" toggle was clicked: the buttons and typing into the grid follow it.
    void editToggled();
    // While a long action locks the table, adding a row, emptying it and opening a file are refused with
    // this message (their controls are held disabled then; a key or a script may still reach them).
    static const QString kLockedTable;
    // Asked before a file replaces a table changed since it was opened or saved (保存, 不保存, 取消).
    static const QString kSaveChangesQuestion;
    // Adds one empty row at the end.
    void addRow();
    // Empties every cell of rows 1 to the last; the header and the row count stay.
    void clear();
    // Asks for a file and reads it into the table; a table changed since it was opened or saved is asked
    // about first (kSaveChangesQuestion: 保存 saves it through the save dialog, 取消 or a cancelled save
    // keeps it and opens nothing). The file is read into a copy whose data rows are emptied
    // (the header stays, for an empty file or short lines); only a file read completely replaces the table,
    // so a file that cannot be read leaves the table as it was. Throws the file's error (the window's
    // error report shows it). A file that gives no data row at all (a binary file, a header alone) leaves
    // the table and the label as they were: "文件“name”中没有数据行，表格保持原样。". Returns whether a file
    // was opened.
    bool open();
    // Reads `file` into the table as open() does once a file is chosen. Throws as open() does.
    void openFile(const std::filesystem::path& file);
    // Asks for a file and writes the table to it (atomically). Throws the file's error. Returns whether it
    // was saved.
    bool save();
    // "当前打开文件:" and the file's name in the label; the full path as its tooltip.
    void showCurrentFile(const std::filesystem::path& file);
    // The file last opened or saved; empty while there is none.
    [[nodiscard]] const std::filesystem::path& currentFile() const noexcept { return currentFile_; }

    // The controls that change the table, for a LongAction to hold while a computation reads the table.
    [[nodiscard]] std::vector<QObject*> tableChangingControls() const;

    TableGrid* grid = nullptr;
    QPushButton* addRowButton = nullptr;
    QPushButton* clearButton = nullptr;
    QCheckBox* editToggle = nullptr;
    QLabel* fileLabel = nullptr;

private:
    bool refuseWhileLocked();
    // True when the table may be replaced: unchanged, saved, or the changes given up.
    bool keepOrSaveChanges();

    Dialogs& dialogs_;
    QWidget* window_;
    FileDialogOptions files_;
    std::function<TextTable(const std::filesystem::path&)> read_;
    std::filesystem::path currentFile_;
};

}  // namespace ferolin
