#pragma once

#include <vector>

#include <QMainWindow>

#include "core/text_table.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ferolin {

class CaptionReset;
class ClickableLabel;
class Dialogs;
class TableEditor;
class TableGrid;
class TextTableModel;
struct Windows;

// The one-click tunnel window: the section table (the design outline of the tunnel's standard section,
// written as an alignment in section coordinates) and the over/under-break of a measured point in one
// action, which also shows its steps in the manual tunnel window and the inverse window.
class TForm6 : public QMainWindow {
    Q_OBJECT
public:
    // `windows` must hold the main window; the manual tunnel, inverse and picture windows are shown the
    // run when they exist.
    TForm6(Dialogs& dialogs, Windows& windows);
    ~TForm6() override;

    // The section table (row 0 the header), owned by the grid's model; change it only through the model.
    [[nodiscard]] const TextTable& SectionTable() const;
    [[nodiscard]] TextTableModel& SectionTableModel();

    void FormCreate();
    void CheckBox1Click();
    void Button1Click();  // adds a row
    void Button2Click();  // empties the table
    // OverUnderBreak: the whole chain on the measured point, the route's table untouched (the run works on
    // a copy). Does nothing while a long action runs anywhere. A text or cell that is not a number:
    // "输入数据错误"; a completed run: "超欠挖计算完成".
    void Button3Click();
    void N2Click();  // open a section file
    void N3Click();  // save the section table
    void N4Click();  // close (hide) the window
    void Label7Click();  // the picture of the section coordinate system
    void Timer1Timer();

    TableGrid* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label8 = nullptr;  // current file
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // Xa
    QLineEdit* Edit2 = nullptr;  // Ya
    QLineEdit* Edit3 = nullptr;  // Za
    QPushButton* Button3 = nullptr;
    QLineEdit* Edit4 = nullptr;  // over/under-break
    QLineEdit* Edit5 = nullptr;  // side and offset from the route's centre line
    QLineEdit* Edit6 = nullptr;  // route chainage
    ClickableLabel* Label7 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QTimer* Timer1 = nullptr;
    CaptionReset* Caption = nullptr;

private:
    void createControls();
    void createMenus();
    void failed();

    Dialogs& dialogs_;
    Windows& windows_;
    TableEditor* table_ = nullptr;
};

}  // namespace ferolin
