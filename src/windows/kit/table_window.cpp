/*
 * Base of the table windows: createTableEditor makes the TableEditor over this window, copies its
 * five controls into the window's own members for layout, and connects the toggle and both buttons
 * to the handlers, each wrapped by Guarded. The handlers, openTable and saveTable only forward to
 * the editor, so createTableEditor must run before any of them is called.
 */
#include "windows/kit/table_window.h"

#include <QCheckBox>
#include <QPushButton>

#include "ui/guarded.h"

namespace ferolin {

// With no parent, the window is top-level.
TableWindow::TableWindow(Dialogs& dialogs) : QMainWindow(nullptr), editorDialogs_(dialogs) {}

void TableWindow::createTableEditor(TableEditorSetup setup, QWidget* controlsParent) {
    table_ = new TableEditor(std::move(setup), editorDialogs_, this, controlsParent);
    tableGrid = table_->grid;
    addRowButton = table_->addRowButton;
    clearButton = table_->clearButton;
    editToggle = table_->editToggle;
    fileLabel = table_->fileLabel;
    connect(editToggle, &QCheckBox::clicked, this, Guarded(editorDialogs_, this, [this] { toggleEditing(); }));
    connect(addRowButton, &QPushButton::clicked, this, Guarded(editorDialogs_, this, [this] { addRow(); }));
    connect(clearButton, &QPushButton::clicked, this, Guarded(editorDialogs_, this, [this] { clearTable(); }));
}

void TableWindow::toggleEditing() { table_->editToggled(); }

void TableWindow::addRow() { table_->addRow(); }

void TableWindow::clearTable() { table_->clear(); }

bool TableWindow::openTable() { return table_->open(); }

bool TableWindow::saveTable() { return table_->save(); }

}  // namespace ferolin
