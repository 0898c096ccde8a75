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

// The missing end radius of a spiral from its length Ls, its parameter A and the other end radius:
// Ls = A²/R小 - A²/R大, a radius of 0 being infinite. Stays above the other windows.
class SpiralRadiusWindow : public QDialog {
    Q_OBJECT
public:
    explicit SpiralRadiusWindow(Dialogs& dialogs);

    // Solves for the radius the radio buttons choose; "计算完成", or the refusal of a zero radius R小,
    // Ls or A. A field that is not a number and a division by zero reach the default error report.
    void computeRadius();
    void solveForLargeRadius();  // solve for R大: the known radius is R小
    void solveForSmallRadius();  // solve for R小: the known radius is R大

private:
    // Each edit with its label above it (the label names the field).
    QLineEdit* lengthEdit = nullptr;  // Ls
    QLabel* lengthLabel = nullptr;
    QLineEdit* parameterEdit = nullptr;  // A
    QLabel* parameterLabel = nullptr;
    QGroupBox* unknownGroup = nullptr;
    QRadioButton* solveLargeRadiusButton = nullptr;
    QRadioButton* solveSmallRadiusButton = nullptr;
    QLineEdit* knownRadiusEdit = nullptr;  // the known radius
    QLabel* knownRadiusLabel = nullptr;
    QPushButton* computeButton = nullptr;
    QLineEdit* resultEdit = nullptr;  // the result
    QLabel* resultLabel = nullptr;
    QPlainTextEdit* helpText = nullptr;

    Dialogs& dialogs_;
};

}  // namespace ferolin
