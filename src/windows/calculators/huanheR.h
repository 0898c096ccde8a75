#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ferolin {

class Dialogs;
struct Windows;

// The missing end radius of a spiral from its length Ls, its parameter A and the other end radius:
// Ls = A²/R小 - A²/R大, a radius of 0 being infinite. Stays above the other windows.
class TforR : public QDialog {
    Q_OBJECT
public:
    TforR(Dialogs& dialogs, Windows& windows);

    // Solves for the radius the radio buttons choose; "计算完成", or the refusal of a zero radius R小,
    // Ls or A. A field that is not a number and a division by zero reach the default error report.
    void Button1Click();
    void RadioButton1Click();  // solve for R大: the known radius is R小
    void RadioButton2Click();  // solve for R小: the known radius is R大

    // Each edit with its label above it (the label names the field).
    QLineEdit* LabeledEdit1 = nullptr;  // Ls
    QLabel* LabeledEdit1Label = nullptr;
    QLineEdit* LabeledEdit2 = nullptr;  // A
    QLabel* LabeledEdit2Label = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* LabeledEdit3 = nullptr;  // the known radius
    QLabel* LabeledEdit3Label = nullptr;
    QPushButton* Button1 = nullptr;
    QLineEdit* LabeledEdit5 = nullptr;  // the result
    QLabel* LabeledEdit5Label = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

private:
    Dialogs& dialogs_;
};

}  // namespace ferolin
