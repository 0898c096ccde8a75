#include "windows/kit/table_editor.h"

#include <utility>

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "io/table_file.h"
#include "windows/kit/table_grid.h"

namespace ferolin {

TableEditor::TableEditor(TableEditorSetup setup, Dialogs& dialogs, QWidget* window, QWidget* controlsParent)
    : QObject(window), dialogs_(dialogs), window_(window), files_(std::move(setup.files)) {
    grid = new TableGrid(std::move(setup.table), setup.columnWidths, controlsParent);
    grid->setObjectName("tableGrid");

    addRowButton = new QPushButton(QStringLiteral("增加一行"), controlsParent);
    addRowButton->setObjectName("addRowButton");
    addRowButton->setEnabled(false);
    clearButton = new QPushButton(QStringLiteral("清空"), controlsParent);
    clearButton->setObjectName("clearButton");
    clearButton->setEnabled(false);
    editToggle = new QCheckBox(QStringLiteral("修改"), controlsParent);
    editToggle->setObjectName("editToggle");
    editToggle->setToolTip(setup.editHint);

    fileLabel = new QLabel(QStringLiteral("当前打开文件：示例"), controlsParent);
    fileLabel->setObjectName("fileLabel");
    QFont lisu;
    lisu.setFamilies({QStringLiteral("隶书"), QStringLiteral("LiSu"), QStringLiteral("WenQuanYi Micro Hei")});
    lisu.setPixelSize(16);
    fileLabel->setFont(lisu);
    fileLabel->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    // A long file name is cut off at the window's edge (the full path is its tooltip) instead of widening
    // the window beyond the screen.
    fileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileLabel->setMinimumWidth(fileLabel->sizeHint().width());
}

const TextTable& TableEditor::table() const {
    return grid->table();
}

TextTableModel& TableEditor::model() {
    return grid->tableModel();
}

QHBoxLayout* TableEditor::makeEditRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(addRowButton);
    row->addWidget(clearButton);
    row->addWidget(editToggle);
    row->addSpacing(20);
    row->addWidget(fileLabel);
    row->addStretch(1);
    return row;
}

void TableEditor::editToggled() {
    const bool on = editToggle->isChecked();
    addRowButton->setEnabled(on);
    clearButton->setEnabled(on);
    grid->setEditable(on);
}

void TableEditor::addRow() {
    grid->addRow();
}

void TableEditor::clear() {
    grid->clear();
}

bool TableEditor::open() {
    if (model().locked()) return false;  // a computation reads the table now
    const auto file = dialogs_.openFile(window_, files_);
    if (!file) return false;
    TextTable loaded = table();
    for (int r = 1; r < loaded.rowCount(); ++r) {
        for (int c = 0; c < loaded.columnCount(); ++c) loaded.setCell(r, c, "");
    }
    LoadTableFile(loaded, *file);
    model().replace(std::move(loaded));
    showCurrentFile(*file);
    return true;
}

bool TableEditor::save() {
    const auto file = dialogs_.saveFile(window_, files_);
    if (!file) return false;
    SaveTableFile(table(), *file);
    showCurrentFile(*file);
    return true;
}

void TableEditor::showCurrentFile(const std::filesystem::path& file) {
    fileLabel->setText(QStringLiteral("当前打开文件:") + FileNameOf(file));
    fileLabel->setToolTip(QFile::decodeName(QByteArray::fromStdString(file.string())));
}

std::vector<QObject*> TableEditor::tableChangingControls() const {
    return {addRowButton, clearButton, editToggle};
}

}  // namespace ferolin
