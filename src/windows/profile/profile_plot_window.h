#pragma once

#include <optional>

#include <QMainWindow>
#include <QWidget>

#include "core/profile/profile_plot.h"
#include "plot/profile_sheets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QDoubleSpinBox;

namespace ferolin {

class Dialogs;
class DrawingApplication;
class ProfileTableSource;
class StationingSource;

// The whole profile on screen: the same drawing as the exported sheets, fitted to the widget.
class ProfilePlotView : public QWidget {
    Q_OBJECT
public:
    explicit ProfilePlotView(QWidget* parent);
    void setPlot(const std::optional<ProfilePlot>& plot, const plot::ProfileSheetOptions& options);
    [[nodiscard]] QSize sizeHint() const override { return {1000, 420}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ProfilePlot> plot_;
    plot::ProfileSheetOptions options_;
};

// 纵断面图: the profile table drawn as a profile: the grade line between the PVIs, the vertical curves,
// each PVI's chainage, elevation, R, T and E, each grade's value and length, the elevations of stations
// when asked. It follows the profile table as it changes, and exports the drawing as PDF sheets, SVG
// and PNG.
class ProfilePlotWindow : public QMainWindow {
    Q_OBJECT
public:
    // Draws `profile` and follows it as it changes; draws into `drawing` on request (null: there is none).
    // Everything must outlive the window.
    ProfilePlotWindow(Dialogs& dialogs, ProfileTableSource& profile, StationingSource& stations,
                      DrawingApplication* drawing);
    ~ProfilePlotWindow() override;

    // Draws the profile table as it stands; false (with the reason in the status label) when it cannot.
    bool redraw();
    // Writes the drawing to `file` (.pdf, .svg or .png); false after a message when that fails.
    bool exportTo(const std::filesystem::path& file);
    // Draws the profile into the built-in drawing (the current drawing after a question, or a new one).
    void drawIntoDrawing();
    [[nodiscard]] const std::optional<ProfilePlot>& Plot() const { return plot_; }

private:
    QSpinBox* horizontalScaleSpin = nullptr;     // 1:N
    QDoubleSpinBox* exaggerationSpin = nullptr;  // vertical exaggeration
    QComboBox* gradeUnitCombo = nullptr;         // ‰ or %
    QCheckBox* stationsCheck = nullptr;          // mark the stations' design elevations
    QLineEdit* stationIntervalEdit = nullptr;    // metres between the marked stations
    ProfilePlotView* plotView = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* pdfButton = nullptr;
    QPushButton* svgButton = nullptr;
    QPushButton* pngButton = nullptr;
    QPushButton* drawingButton = nullptr;  // into the built-in drawing

    void createControls();
    void exportAs(const QString& description, const QString& extension);
    [[nodiscard]] plot::ProfileSheetOptions sheetOptions() const;

    Dialogs& dialogs_;
    ProfileTableSource& profile_;
    StationingSource& stations_;  // the break table: the labels are its stations
    DrawingApplication* drawing_;
    std::optional<ProfilePlot> plot_;
};

}  // namespace ferolin
