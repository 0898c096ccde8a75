#pragma once

#include <optional>
#include <vector>

#include <QDialog>

#include "core/inverse/inverse_texts.h"
#include "core/tunnel/over_under_break.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ferolin {

class CaptionReset;
class Dialogs;
struct Windows;

// The inverse chainage window: a measured point X, Y gives its chainage on the main window's alignment,
// its offset left or right of the centre line, the centre stake there and the design elevation. The
// tunnel windows show their runs here too.
class InverseWindow : public QDialog {
    Q_OBJECT
public:
    // `windows` must hold the main window (its element table is the alignment searched).
    InverseWindow(Dialogs& dialogs, Windows& windows);

    // The compute button. Does nothing while a long action runs anywhere (no run nested in another's
    // yields). A point text or table cell that is not a number reaches the default error report.
    void computeClicked();
    // One tick of the timer that puts the button's caption back.
    void captionTick();

    // The run of the compute button on the point in pointXEdit and pointYEdit, with the gauge and the busy caption,
    // the main table locked and the inverse and tunnel compute buttons disabled: shows the five results
    // and returns them; none when the table has no elements (the message has been shown and the fields
    // keep their texts). Throws ConversionError for a text or cell that is not a number (nothing has
    // changed then) and ArithmeticError from the integration (the window is back at rest).
    std::optional<InverseTexts> Compute();
    // Shows a run that the one-click tunnel chain made: the point and its five results.
    void ShowRun(const InverseWindowTexts& run);
    // The gauge and the busy caption of a run, this window's or one the tunnel chain makes: StartGauge
    // when a search starts (with its gauge maximum), EndGauge once the run is over; a completed run's
    // caption goes back after a tick, a failed one's at once.
    void StartGauge(int maximum);
    void EndGauge(bool completed);

    QGroupBox* pointGroup = nullptr;
    QLabel* resultsHeading = nullptr;     // heading of the results
    QLineEdit* pointXEdit = nullptr;   // X of the measured point
    QLineEdit* pointYEdit = nullptr;   // Y of the measured point
    QLineEdit* chainageEdit = nullptr;   // chainage
    QLineEdit* offsetEdit = nullptr;   // "左边距=" or "右边距=" and the offset
    QLineEdit* centreXEdit = nullptr;   // centre X
    QLineEdit* centreYEdit = nullptr;   // centre Y
    QLineEdit* elevationEdit = nullptr;   // design elevation
    QProgressBar* progressBar = nullptr;
    QPushButton* computeButton = nullptr;
    QLabel* statusLabel = nullptr;      // the status line: why a result was taken at an element's end
    QTimer* captionTimer = nullptr;     // puts "计算" back one second after a run
    CaptionReset* captionReset = nullptr;

private:
    void showResults(const InverseTexts& texts);
    void stopGauge();

    Dialogs& dialogs_;
    Windows& windows_;
};

// The controls a run of the inverse computation (here or in the tunnel windows) holds disabled: the
// compute buttons of the inverse and tunnel windows that exist and the controls that change the main
// window's element table.
[[nodiscard]] std::vector<QObject*> InverseRunControls(const Windows& windows);

}  // namespace ferolin
