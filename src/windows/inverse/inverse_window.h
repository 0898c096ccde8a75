#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <vector>

#include <QDialog>

#include "core/inverse/inverse_texts.h"
#include "core/tunnel/over_under_break.h"
#include "windows/kit/inverse_runner.h"
#include "windows/kit/measured_point_source.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ferolin {

class CaptionReset;
class ControlSet;
class CrossSectionPicture;
class CrossSectionSource;
class Dialogs;
class ElementTableSource;
class LongActionGate;
class Profile;
class ProfileTableSource;
class Spreadsheet;
class Stationing;
class StationingSource;

// The inverse chainage window: a measured point X, Y gives its chainage on the main window's alignment,
// its offset left or right of the centre line, the centre stake there and the design elevation. The
// tunnel windows show their runs here too. "批量反算..." does the same for every point of a point file (any
// format), off the window's thread with the gauge and 取消, and writes a row a point into a new workbook.
class InverseWindow : public QDialog, public InverseRunner, public MeasuredPointSource {
    Q_OBJECT
public:
    // Searches `route` (the main window's element table) and takes the elevations from `profile`. A run holds
    // the route's changing controls and `runControls` (to which the window adds its compute button). With
    // breaks in `stations` the chainage is shown as its station, and the continuous chainage beneath it.
    // With a cross-section table in `crossSection` the point gets the design elevation at its offset, the
    // crossfall there and, with its measured Z, 填挖 (design - measured), and a picture of the section.
    // Everything must outlive the window.
    // The batch writes into `sheet`.
    InverseWindow(Dialogs& dialogs, LongActionGate& gate, ElementTableSource& route, ProfileTableSource& profile,
                  ControlSet& runControls, StationingSource& stations, Spreadsheet& sheet,
                  CrossSectionSource& crossSection);

    // The compute button. Does nothing while a long action runs anywhere (no run nested in another's
    // yields). A point text or table cell that is not a number reaches the default error report.
    void computeClicked();
    // One tick of the timer that puts the button's caption back.
    void captionTick();

    // The run of the compute button on the point in pointXEdit and pointYEdit, with the gauge and the busy caption,
    // the main table locked and the inverse and tunnel compute buttons disabled: shows the five results
    // and returns them; none when the table has no elements (the message has been shown and the fields
    // keep their texts), and none when the break table is refused (its message has been shown). The
    // texts returned keep the continuous chainage. Throws ConversionError for a text or cell that is not a number (nothing has
    // changed then) and ArithmeticError from the integration (the window is back at rest).
    std::optional<InverseTexts> Compute();
    // Puts the point into pointXEdit and pointYEdit (and empties pointZEdit: a height typed for another
    // point says nothing about this one), then Compute().
    std::optional<InverseTexts> ComputeAt(const QString& x, const QString& y) override;
    // Shows a run that the one-click tunnel chain made: the point and its five results.
    void ShowRun(const InverseWindowTexts& run) override;
    // The gauge and the busy caption of a run, this window's or one the tunnel chain makes: StartGauge
    // when a search starts (with its gauge maximum), EndGauge once the run is over; a completed run's
    // caption goes back after a tick, a failed one's at once.
    void StartGauge(int maximum) override;
    void EndGauge(bool completed) override;
    // A report whose messages show over `parent` and whose steps move this window's gauge.
    [[nodiscard]] DialogReport GaugeReport(QWidget* parent) override;

    // "批量反算...": asks for a point file, then BatchInverse.
    void batchClicked();
    // Reads `file` in the format of batchFormatBox and inverts every point off the window's thread (the gauge
    // moves, 取消 stops it, the route and every run are held), then writes the rows into a new workbook: the
    // headers of BatchInverseHeaders and one row a point, points without a foot with the reason. Bad lines and
    // a refused file are shown afterwards. False when nothing was written (refused, failed or cancelled).
    bool BatchInverse(const std::filesystem::path& file);
    // Stops a batch in progress (the 取消 button).
    void cancelBatch();

    // The measured point of pointXEdit and pointYEdit, or none when either is not a number.
    [[nodiscard]] std::optional<MeasuredPoint> measuredPoint() const override;

private:
    QGroupBox* pointGroup = nullptr;
    QLabel* resultsHeading = nullptr;    // heading of the results
    QLineEdit* pointXEdit = nullptr;     // X of the measured point
    QLineEdit* pointYEdit = nullptr;     // Y of the measured point
    QLineEdit* chainageEdit = nullptr;   // chainage
    QLineEdit* offsetEdit = nullptr;     // "左边距=" or "右边距=" and the offset
    QLineEdit* centreXEdit = nullptr;    // centre X
    QLineEdit* centreYEdit = nullptr;    // centre Y
    QLineEdit* elevationEdit = nullptr;  // design elevation
    QProgressBar* progressBar = nullptr;
    QPushButton* computeButton = nullptr;
    QGroupBox* designGroup = nullptr;          // the point on the cross-section
    QLineEdit* pointZEdit = nullptr;           // measured elevation Z of the point; may be empty
    QLineEdit* designElevationEdit = nullptr;  // design elevation at the point's offset (横断面表)
    QLineEdit* crossfallEdit = nullptr;        // crossfall there, percent
    QLineEdit* fillEdit = nullptr;             // 填挖 = design - measured: positive 填, negative 挖
    CrossSectionPicture* crossSectionPicture = nullptr;
    QLabel* statusLabel = nullptr;        // the status line: why a result was taken at an element's end
    QGroupBox* batchGroup = nullptr;      // 批量反算
    QComboBox* batchFormatBox = nullptr;  // the point file's format: 自动 or one of PointFormats()
    QPushButton* batchButton = nullptr;   // 批量反算...
    QPushButton* batchCancelButton = nullptr;
    QLabel* batchStatusLabel = nullptr;  // the format chosen, the progress, the outcome
    QTimer* captionTimer = nullptr;      // puts "计算" back one second after a run
    CaptionReset* captionReset = nullptr;

    // Shows the texts; with breaks the chainage as its station, and the continuous chainage in the status line.
    void showResults(const InverseTexts& texts, const Stationing& stations);
    void stopGauge();
    void setBatchIdle(bool idle);
    void createDesignGroup();
    // Shows the design elevation, crossfall and 填挖 of the point whose foot is `foot` (none for a point
    // off the line), with the picture; says on the status line why any of them is missing.
    void showDesignElevation(const std::optional<InverseResult>& foot, const Profile& profile,
                             const Stationing& stations);
    // Empties the design fields and the picture, `why` in its place.
    void clearDesignElevation(const QString& why);

    Dialogs& dialogs_;
    LongActionGate& gate_;
    ElementTableSource& route_;
    ProfileTableSource& profile_;
    ControlSet& runControls_;
    StationingSource& stations_;
    Spreadsheet& sheet_;
    std::atomic<bool> batchCancel_{false};
    bool batchRunning_ = false;
    CrossSectionSource& crossSection_;
};

}  // namespace ferolin
