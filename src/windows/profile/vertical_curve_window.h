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
class LongActionGate;
class Spreadsheet;

// One vertical curve or one straight grade typed into fields, independent of the profile table: the
// curve's parameters, the elevation at one chainage, or a table of elevations into a workbook.
class VerticalCurveWindow : public QDialog {
    Q_OBJECT
public:
    // Writes its batches into `spreadsheet`; everything must outlive the window.
    VerticalCurveWindow(Dialogs& dialogs, LongActionGate& gate, Spreadsheet& spreadsheet);

    // Shows the curve's parameters in curveTypeLabel to externalLabel and curveRangeLabel and returns the curve (its PVI
    // elevation not read yet). Throws ConversionError for a field that is not a number, ArithmeticError
    // for a radius of 0.
    Pvi ShowCurveParameters();

    void showParameters();  // the curve's parameters
    void computeCurve();    // the curve: a batch into a workbook, or one point
    void computeGrade();    // the straight grade: a batch into a workbook, or one point
    void showHelp();        // help

private:
    // Vertical curve.
    QLabel* curveHeading = nullptr;
    QLineEdit* pviChainageEdit = nullptr;    // PVI chainage
    QLineEdit* pviElevationEdit = nullptr;   // PVI elevation
    QLineEdit* gradeInEdit = nullptr;        // grade before, percent
    QLineEdit* gradeOutEdit = nullptr;       // grade after, percent
    QLineEdit* radiusEdit = nullptr;         // radius
    QLineEdit* curveIntervalEdit = nullptr;  // interval, or the chainage of the single point
    QPushButton* parametersButton = nullptr;
    QPushButton* curveButton = nullptr;
    QCheckBox* curveSinglePointToggle = nullptr;
    QLabel* curveTypeLabel = nullptr;      // grade difference and curve type
    QLabel* curveLengthLabel = nullptr;    // length
    QLabel* tangentLengthLabel = nullptr;  // tangent length
    QLabel* externalLabel = nullptr;       // external distance
    QLabel* curveRangeLabel = nullptr;     // chainage range
    QLabel* pviNoteLabel = nullptr;
    // Straight grade.
    QLabel* gradeHeading = nullptr;
    QLineEdit* gradeStartChainageEdit = nullptr;   // start chainage
    QLineEdit* gradeStartElevationEdit = nullptr;  // start elevation
    QLineEdit* gradeEdit = nullptr;                // grade, percent
    QLineEdit* gradeEndChainageEdit = nullptr;     // end chainage
    QLineEdit* gradeIntervalEdit = nullptr;        // interval, or the chainage of the single point
    QPushButton* gradeButton = nullptr;
    QCheckBox* gradeSinglePointToggle = nullptr;
    // Shared.
    QProgressBar* progressBar = nullptr;
    QLabel* singlePointNoteLabel = nullptr;
    ClickableLabel* helpLink = nullptr;

    // Writes the rows of a batch under the header "里程", "高程" into a new workbook, one row per station;
    // `rowAt(chainage)` gives a row's cells.
    template <typename RowAt>
    void writeBatch(double start, double length, double interval, RowAt rowAt);
    void done();

    Dialogs& dialogs_;
    LongActionGate& gate_;
    Spreadsheet& spreadsheet_;
};

}  // namespace ferolin
