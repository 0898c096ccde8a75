#pragma once

#include <QDialog>

#include "core/profile/profile.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ferolin {

class ClickableLabel;
class Dialogs;
struct Windows;

// One vertical curve or one straight grade typed into fields, independent of the profile table: the
// curve's parameters, the elevation at one chainage, or a table of elevations into a workbook.
class TFormshuquxian : public QDialog {
    Q_OBJECT
public:
    TFormshuquxian(Dialogs& dialogs, Windows& windows);

    // Shows the curve's parameters in Label8 to Label11 and Label21 and returns the curve (its PVI
    // elevation not read yet). Throws ConversionError for a field that is not a number, ArithmeticError
    // for a radius of 0.
    Tnewinput ShowCurveParameters();

    void Button1Click();  // the curve's parameters
    void Button2Click();  // the curve: a batch into a workbook, or one point
    void Button3Click();  // the straight grade: a batch into a workbook, or one point
    void Label19Click();  // help

    // Vertical curve.
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // PVI chainage
    QLineEdit* Edit2 = nullptr;  // PVI elevation
    QLineEdit* Edit3 = nullptr;  // grade before, percent
    QLineEdit* Edit4 = nullptr;  // grade after, percent
    QLineEdit* Edit5 = nullptr;  // radius
    QLineEdit* Edit6 = nullptr;  // interval, or the chainage of the single point
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label8 = nullptr;   // grade difference and curve type
    QLabel* Label9 = nullptr;   // length
    QLabel* Label10 = nullptr;  // tangent length
    QLabel* Label11 = nullptr;  // external distance
    QLabel* Label21 = nullptr;  // chainage range
    QLabel* Label12 = nullptr;
    // Straight grade.
    QLabel* Label13 = nullptr;
    QLineEdit* Edit7 = nullptr;   // start chainage
    QLineEdit* Edit8 = nullptr;   // start elevation
    QLineEdit* Edit9 = nullptr;   // grade, percent
    QLineEdit* Edit10 = nullptr;  // end chainage
    QLineEdit* Edit11 = nullptr;  // interval, or the chainage of the single point
    QPushButton* Button3 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    // Shared.
    QProgressBar* Gauge1 = nullptr;
    QLabel* Label20 = nullptr;
    ClickableLabel* Label19 = nullptr;

private:
    // Writes the rows of a batch under the header "里程", "高程" into a new workbook, one row per station;
    // `rowAt(chainage)` gives a row's cells.
    template <typename RowAt>
    void writeBatch(double start, double length, double interval, RowAt rowAt);
    void done();

    Dialogs& dialogs_;
    Windows& windows_;
};

}  // namespace ferolin
