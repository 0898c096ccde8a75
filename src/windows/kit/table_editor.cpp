/*
 * Builds the edit row of a table window around a TableGrid and carries out its actions: adding a
 * row, emptying the data, toggling editing, and opening and saving a table file. Each action that
 * changes the table first checks the model's lock and shows kLockedTable instead of acting. open()
 * settles unsaved changes through keepOrSaveChanges, then openFile reads into a copy, and only a
 * copy holding a data row replaces the model. After a successful open or save, the modified flag
 * is cleared and the label renamed.
 */
#include "windows/kit/table_editor.h"

#include <utility>

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "io/file_error.h"
#include "io/table_file.h"
#include "windows/kit/elided_label.h"
#include "windows/kit/table_grid.h"

namespace ferolin {

const QString TableEditor::kLockedTable = QStringLiteral("计算正在使用这个表格，结束后才能修改");
const QString TableEditor::kSaveChangesQuestion = QStringLiteral("表格已修改，是否保存？");

TableEditor::TableEditor(TableEditorSetup setup, Dialogs& dialogs, QWidget* window, QWidget* controlsParent)
    : QObject(window),
      dialogs_(dialogs),
      window_(window),
      files_(std::move(setup.files)),
      read_(std::move(setup.read)) {
    // The grid owns the table through its model; the controls made below are then registered with
    // that model as the ones that change the table.
    grid = new TableGrid(std::move(setup.table), setup.columnWidths, controlsParent);
    grid->setObjectName("tableGrid");

    addRowButton = new QPushButton(QStringLiteral("增加一行"), controlsParent);
    addRowButton->setObjectName("addRowButton");
    // Both buttons start disabled; editToggled later enables them only while the toggle is
    // checked, together with typing into the grid.
    addRowButton->setEnabled(false);
    clearButton = new QPushButton(QStringLiteral("清空"), controlsParent);
    clearButton->setObjectName("clearButton");
    clearButton->setEnabled(false);
    editToggle = new QCheckBox(QStringLiteral("修改"), controlsParent);
    editToggle->setObjectName("editToggle");
    editToggle->setToolTip(setup.editHint);
    grid->tableModel().addChangingControls({addRowButton, clearButton, editToggle});

    // This placeholder text stays until showCurrentFile names a file that was opened or saved.
    fileLabel = new ElidedLabel(QStringLiteral("当前打开文件：示例"), controlsParent);
    fileLabel->setObjectName("fileLabel");
    QFont lisu;
    // The families are tried in order, so the first one installed is used.
    lisu.setFamilies({QStringLiteral("隶书"), QStringLiteral("LiSu"), QStringLiteral("WenQuanYi Micro Hei")});
    lisu.setPixelSize(16);
    fileLabel->setFont(lisu);
    fileLabel->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    // A long file name is elided in the middle where the window is too narrow for it (the full path is
    // its tooltip) instead of widening the window beyond the screen.
}

const TextTable& TableEditor::table() const { return grid->table(); }

TextTableModel& TableEditor::model() { return grid->tableModel(); }

QHBoxLayout* TableEditor::makeEditRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(addRowButton);
    row->addWidget(clearButton);
    row->addWidget(editToggle);
    row->addSpacing(20);
    row->addWidget(fileLabel, 1);
    return row;
}

void TableEditor::editToggled() {
    const bool on = editToggle->isChecked();
    addRowButton->setEnabled(on);
    clearButton->setEnabled(on);
    grid->setEditable(on);
}

// Returns true after telling the user when a long action has locked the model, so callers stop
// before touching the table.
bool TableEditor::refuseWhileLocked() {
    if (!model().locked()) return false;
    dialogs_.message(window_, kLockedTable);
    return true;
}

void TableEditor::addRow() {
    if (!refuseWhileLocked()) grid->addRow();
}

void TableEditor::clear() {
    if (!refuseWhileLocked()) grid->clear();
}

namespace {

// Whether any row under the header holds something other than blanks.
bool HasDataRow(const TextTable& table) {
    // Row 0 is the header, so the scan starts at row 1; a cell of spaces alone counts as blank,
    // e.g. "  " gives npos and the scan goes on.
    for (int r = 1; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            if (table.cell(r, c).find_first_not_of(' ') != std::string::npos) return true;
        }
    }
    return false;
}

}  // namespace

bool TableEditor::keepOrSaveChanges() {
    // An unmodified table needs no question.
    if (!model().modified()) return true;
    switch (dialogs_.askSaveChanges(window_, window_->windowTitle(), kSaveChangesQuestion)) {
        // Save goes through the save dialog, so cancelling that dialog also returns false and the
        // caller opens nothing; a failing save throws out of this method.
        case SaveChoice::Save: return save();
        case SaveChoice::Discard: return true;
        case SaveChoice::Cancel: break;
    }
    return false;
}

bool TableEditor::open() {
    // The lock is checked before the save question, so a locked table is refused without asking
    // anything.
    if (refuseWhileLocked()) return false;
    if (!keepOrSaveChanges()) return false;
    const auto file = dialogs_.openFile(window_, files_);
    if (!file) return false;
    openFile(*file);
    return true;
}

void TableEditor::openFile(const std::filesystem::path& file) {
    // Works on a copy, so the live table stays as it was when read_ or LoadTableFile throws;
    // without a reader, the copy keeps the header and the column count.
    TextTable loaded = table();
    if (read_) {
        loaded = read_(file);
    } else {
        // Emptying the data rows first keeps old values out of cells the file does not fill, such
        // as those a short line leaves out.
        for (int r = 1; r < loaded.rowCount(); ++r) {
            for (int c = 0; c < loaded.columnCount(); ++c) loaded.setCell(r, c, "");
        }
        LoadTableFile(loaded, file);
    }
    // A file that gives no data row (a binary file, a header alone) is not what the user meant to open:
    // the table stays as it was, and the label keeps naming the file it came from.
    if (!HasDataRow(loaded)) {
        throw FileError("文件“" + FileNameOf(file).toStdString() + "”中没有数据行，表格保持原样。");
    }
    // replace marks the model modified, so the flag is cleared right after: a freshly opened file
    // counts as unchanged.
    model().replace(std::move(loaded));
    model().setModified(false);
    grid->fitColumnsToContents();
    showCurrentFile(file);
}

bool TableEditor::save() {
    const auto file = dialogs_.saveFile(window_, files_);
    if (!file) return false;
    // The flag and the label follow the write, so a throw here leaves both as they were.
    SaveTableFile(table(), *file);
    model().setModified(false);
    showCurrentFile(*file);
    return true;
}

void TableEditor::showCurrentFile(const std::filesystem::path& file) {
    // This is the only place currentFile_ is set, so it names the last file opened or saved
    // successfully.
    currentFile_ = file;
    fileLabel->setText(QStringLiteral("当前打开文件:") + FileNameOf(file));
    fileLabel->setToolTip(QFile::decodeName(QByteArray::fromStdString(file.string())));
}

// These are the same three controls the constructor registered with the model; a new vector is
// built on each call.
std::vector<QObject*> TableEditor::tableChangingControls() const { return {addRowButton, clearButton, editToggle}; }

}  // namespace ferolin
