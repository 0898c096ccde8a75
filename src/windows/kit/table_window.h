#pragma once

#include <QMainWindow>

#include "windows/kit/table_editor.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ferolin {

class Dialogs;
class TableGrid;

// A window built around one table the user edits (the element table, the profile table, the section
// table, the intersection points): the table editor with its controls under their own names, and the
// editing handlers every such window has.
class TableWindow : public QMainWindow {
    Q_OBJECT
public:
    void toggleEditing();  // the "修改" toggle
    void addRow();         // adds a row
    void clearTable();     // empties the table
    bool openTable();      // opens a table file; whether one was opened
    bool saveTable();      // saves the table; whether it was saved

protected:
    explicit TableWindow(Dialogs& dialogs);

    // The table editor's controls, for the window to lay out; each one's object name is its member name.
    TableGrid* tableGrid = nullptr;
    QPushButton* addRowButton = nullptr;
    QPushButton* clearButton = nullptr;
    QCheckBox* editToggle = nullptr;
    QLabel* fileLabel = nullptr;  // current file

    // Makes the table editor, its controls parented to `controlsParent`, and connects the edit row's
    // toggle and buttons to the handlers above.
    void createTableEditor(TableEditorSetup setup, QWidget* controlsParent);

    TableEditor* table_ = nullptr;

private:
    Dialogs& editorDialogs_;
};

}  // namespace ferolin
