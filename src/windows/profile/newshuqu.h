#pragma once

#include <vector>

#include <QMainWindow>

#include "core/text_table.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ferolin {

class Dialogs;
class TableEditor;
class TableGrid;
class TextTableModel;
struct Windows;

// The whole-line profile: the profile table (the PVIs every elevation of the program comes from) with its
// editing controls and files, the elevation at one chainage, a batch of elevations into a workbook and the
// export of the PVI table.
class TForm4 : public QMainWindow {
    Q_OBJECT
public:
    // Creates the controls and fills the table with the example profile. Both must outlive the window.
    TForm4(Dialogs& dialogs, Windows& windows);
    ~TForm4() override;

    // The profile table (row 0 the header), owned by the grid's model. Read it here; change it only through
    // ProfileTableModel(), so that the grid follows and a long action's lock holds.
    [[nodiscard]] const TextTable& ProfileTable() const;
    [[nodiscard]] TextTableModel& ProfileTableModel();
    // The controls and menu items that change the profile table.
    [[nodiscard]] std::vector<QObject*> TableChangingControls() const;

    void FormCreate();
    void Button1Click();  // adds a row
    void Button2Click();  // empties the table
    void CheckBox1Click();
    void Button3Click();  // elevation at one chainage
    bool Edit1KeyDown(QKeyEvent* event);  // Enter computes; returns whether the key was used
    void Button4Click();  // batch of elevations into a workbook
    void N2Click();       // open
    void N3Click();       // save
    void N5Click();       // the PVI table into a workbook
    void N4Click();       // hide

    TableGrid* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label6 = nullptr;  // current file
    QLineEdit* Edit1 = nullptr;  // chainage of the single point, metres
    QPushButton* Button3 = nullptr;
    QLineEdit* Edit2 = nullptr;  // its elevation
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit3 = nullptr;  // batch start chainage
    QLineEdit* Edit4 = nullptr;  // batch end chainage
    QLineEdit* Edit5 = nullptr;  // batch interval
    QPushButton* Button4 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N5 = nullptr;
    QAction* N4 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    void message(const QString& text);

    Dialogs& dialogs_;
    Windows& windows_;
    TableEditor* table_ = nullptr;
};

}  // namespace ferolin
