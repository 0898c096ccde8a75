#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <QMainWindow>

#include "core/text_table.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace ferolin {

class ClickableLabel;
class Dialogs;
class TableEditor;
class TableGrid;
class TextTableModel;
struct Windows;

// The main window: the alignment's element table with its editing controls, the single station with
// side stakes, the batch controls, and the menus that show every other window. Closing it (after the
// exit question) ends the application.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Creates the controls and fills the table with the example alignment. `windows` gives the other
    // windows (they may not exist yet while this one is created); both must outlive this window.
    TForm1(Dialogs& dialogs, Windows& windows);
    ~TForm1() override;

    // Enables the menu items of the windows that exist; called once every window has been created.
    void WindowsCreated();

    // The alignment table (row 0 the header), owned by the grid's model. Read it here; change it only
    // through ElementTableModel(), so that the grid follows and a long action's lock holds.
    [[nodiscard]] const TextTable& ElementTable() const;
    [[nodiscard]] TextTableModel& ElementTableModel();
    // The controls and menu items that change the element table: a long action that reads the table (here or
    // in another window) holds them disabled.
    [[nodiscard]] std::vector<QObject*> TableChangingControls() const;

    // Handlers, named as the user knows the actions.
    void FormCreate();
    void CheckBox1Click();
    void Button1Click();   // adds a row
    void Button4Click();   // empties the table
    void Button3Click();   // single station
    void Button2Click();   // batch of stations into a workbook
    void Excel1Click();    // the element table into a workbook
    void Label3Click();    // skew angle from degrees, minutes and seconds
    void N2Click();        // open the element table
    void N3Click();        // save the element table
    void N4Click();        // exit
    void N6Click();        // the DMS converter as a free tool
    void N20Click();       // next-element fill-in
    // Enter in the chainage field computes the station. Returns whether the key was used.
    bool Edit5KeyDown(QKeyEvent* event);
    // The exit question; true lets the window close.
    bool FormCloseQuery();

    // Controls, named as in the rest of the program (other windows and tests reach them by these names).
    TableGrid* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button4 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label11 = nullptr;
    QGroupBox* GroupBox1 = nullptr;  // 边桩参数
    QGroupBox* GroupBox2 = nullptr;  // 单点计算
    QGroupBox* GroupBox3 = nullptr;  // 批量计算
    QLineEdit* Edit1 = nullptr;  // left offset, metres
    QLineEdit* Edit2 = nullptr;  // right offset, metres
    QLineEdit* Edit3 = nullptr;  // skew angle, degrees
    ClickableLabel* Label3 = nullptr;
    QLineEdit* Edit4 = nullptr;  // batch interval, metres
    QPushButton* Button2 = nullptr;
    QLineEdit* Edit5 = nullptr;  // chainage, metres
    QPushButton* Button3 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* Edit11 = nullptr;  // design elevation
    QProgressBar* Gauge1 = nullptr;

    // Menu items.
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* Excel1 = nullptr;
    QAction* N20 = nullptr;
    QAction* N4 = nullptr;
    QAction* N6 = nullptr;
    QAction* N9 = nullptr;
    QAction* N11 = nullptr;
    QAction* N10 = nullptr;
    QAction* CAD1 = nullptr;
    QAction* N321 = nullptr;
    QAction* N19 = nullptr;
    QAction* N21 = nullptr;
    QAction* N14 = nullptr;
    QAction* qd1 = nullptr;
    QAction* N16 = nullptr;
    QAction* N17 = nullptr;
    QAction* N18 = nullptr;

signals:
    // The window has closed after the exit question was answered Yes: the application ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    // Shows a tool window without blocking, or brings it to the front with its contents unchanged.
    void showWindow(std::string_view className);
    void message(const QString& text);

    Dialogs& dialogs_;
    Windows& windows_;
    TableEditor* table_ = nullptr;  // the grid, its editing controls and files
    // Menu items that show a window, with the class name of that window.
    std::vector<std::pair<QAction*, std::string_view>> windowItems_;
};

}  // namespace ferolin
