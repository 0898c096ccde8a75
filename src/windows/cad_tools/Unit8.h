#pragma once

#include <optional>
#include <utility>

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace ferolin {

class Dialogs;
struct DrawingSettings;
struct Windows;

// The drawing assistant: reads points from the active sheet of the workbook (X in one column, Y in the
// next, one point per row), shifts them by an origin and draws them into the drawing as a chain of lines
// in the user coordinate system, with a remark from the sheet at each point on request. It stays on top;
// when the user moves it, the main window follows against its right edge.
class TForm8 : public QDialog {
    Q_OBJECT
public:
    TForm8(Dialogs& dialogs, Windows& windows);

    void FormCreate();
    void Button1Click();    // draws
    void CheckBox1Click();  // the number of points from the sheet
    void CheckBox2Click();  // the start cell from the active cell
    void CheckBox3Click();  // the remark cell from the active cell; remarks drawn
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

    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;  // OriginX
    QLabel* Label2 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;  // OriginY
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;  // StartRow
    QLabel* Label5 = nullptr;
    QSpinBox* SpinEdit4 = nullptr;  // StartColumn
    QLabel* Label6 = nullptr;
    QSpinBox* SpinEdit5 = nullptr;  // Count
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QSpinBox* SpinEdit6 = nullptr;  // TextHeight
    QLabel* Label9 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QPushButton* Button1 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    // The active cell of the workbook, or none after the message box.
    std::optional<std::pair<int, int>> activeCell();
    // Whether another long action runs; a check box clicked meanwhile is put back.
    bool refuseWhileRunning(QCheckBox* box);

    Dialogs& dialogs_;
    Windows& windows_;
    int moveCount_ = 0;
    int remarkRow_ = 1;
    int remarkColumn_ = 1;
    bool activateOnReturn_ = false;
};

}  // namespace ferolin
