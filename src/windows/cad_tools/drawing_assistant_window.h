#pragma once

#include <optional>
#include <utility>

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace ferolin {

class Cad;
class Dialogs;
class LongActionGate;
class Spreadsheet;
struct DrawingSettings;

// The drawing assistant: reads points from the active sheet of the workbook (X in one column, Y in the
// next, one point per row), shifts them by an origin and draws them into the drawing as a chain of lines
// in the user coordinate system, with a remark from the sheet at each point on request. It stays on top;
// when the user moves it, the main window follows against its right edge.
class DrawingAssistantWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the points from `spreadsheet` and draws into `cad` (null: nothing to draw into); `companion` (the
    // main window, or null) follows the window when the user moves it. Everything must outlive the window.
    DrawingAssistantWindow(Dialogs& dialogs, LongActionGate& gate, Spreadsheet& spreadsheet, Cad* cad,
                           QWidget* companion);

    void prepareAtStart();
    void drawPoints();                  // draws
    void countFromSheetToggled();       // the number of points from the sheet
    void startFromActiveCellToggled();  // the start cell from the active cell
    void remarksToggled();              // the remark cell from the active cell; remarks drawn
    // The number of consecutive non-zero X cells from the start cell down; a message box and the
    // number reached when the sheet cannot be read.
    int CountCoordinates();
    // The start cell from the workbook's active cell; false (after a message box) when there is none.
    bool ReadActiveCell();
    // The application was deactivated: this window becomes the active one when it comes back.
    void ApplicationDeactivate();

    // The settings as the fields and the remark cell hold them.
    [[nodiscard]] DrawingSettings settings() const;
    [[nodiscard]] int moveCount() const { return moveCount_; }
    [[nodiscard]] std::pair<int, int> remarkCell() const { return {remarkRow_, remarkColumn_}; }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    QGroupBox* settingsGroup = nullptr;
    QLabel* originXLabel = nullptr;
    QSpinBox* originXSpin = nullptr;  // OriginX
    QLabel* originYLabel = nullptr;
    QSpinBox* originYSpin = nullptr;  // OriginY
    QLabel* startCellLabel = nullptr;
    QLabel* startRowLabel = nullptr;
    QSpinBox* startRowSpin = nullptr;  // StartRow
    QLabel* startColumnLabel = nullptr;
    QSpinBox* startColumnSpin = nullptr;  // StartColumn
    QLabel* countLabel = nullptr;
    QSpinBox* countSpin = nullptr;  // Count
    QCheckBox* countFromSheetToggle = nullptr;
    QCheckBox* startFromActiveCellToggle = nullptr;
    QGroupBox* remarkGroup = nullptr;
    QLabel* remarkRowLabel = nullptr;
    QLabel* remarkColumnLabel = nullptr;
    QSpinBox* textHeightSpin = nullptr;  // TextHeight
    QLabel* textHeightLabel = nullptr;
    QCheckBox* remarksToggle = nullptr;
    QPushButton* drawButton = nullptr;
    QProgressBar* progressBar = nullptr;
    QGroupBox* helpGroup = nullptr;
    QPlainTextEdit* helpText = nullptr;

    // The active cell of the workbook, or none after the message box.
    std::optional<std::pair<int, int>> activeCell();
    // Whether another long action runs; a check box clicked meanwhile is put back.
    bool refuseWhileRunning(QCheckBox* box);

    Dialogs& dialogs_;
    LongActionGate& gate_;
    Spreadsheet& spreadsheet_;
    Cad* cad_;
    QPointer<QWidget> companion_;
    int moveCount_ = 0;
    int remarkRow_ = 1;
    int remarkColumn_ = 1;
    bool activateOnReturn_ = false;
};

}  // namespace ferolin
