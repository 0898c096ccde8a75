#pragma once

#include <QDialog>

#include "core/cad_tools/point_picking.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ferolin {

class ClickableLabel;
class Dialogs;
struct Windows;

// Picks points in the drawing one after the other, asks for a station label for each, keeps them in a
// list (newest first) and writes them to a new workbook as station label, X, Y (oldest first).
class TFormshiqu : public QDialog {
    Q_OBJECT
public:
    TFormshiqu(Dialogs& dialogs, Windows& windows);

    void FormCreate();
    void Button1Click();  // a picking run: picks until a pick fails or is cancelled (ESC)
    void Button2Click();  // writes the list to a new workbook
    void N1Click();       // deletes the selected point
    void Label7Click();

    // The points kept, newest first (LabelList, XList, YList).
    [[nodiscard]] const PickedPoints& points() const { return points_; }

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // X of the last pick
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;  // Y of the last pick
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr;  // station label prefix
    QLabel* Label4 = nullptr;
    QLineEdit* Edit4 = nullptr;  // station base number
    QPushButton* Button1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // swap X and Y
    QListWidget* ListBox1 = nullptr;
    QAction* N1 = nullptr;  // the list's pop-up menu item
    QPushButton* Button2 = nullptr;
    QLabel* Label5 = nullptr;
    ClickableLabel* Label7 = nullptr;

private:
    Dialogs& dialogs_;
    Windows& windows_;
    PickedPoints points_;
};

}  // namespace ferolin
