#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "core/tunnel/scan_report.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace ferolin {

class Dialogs;
class ElementTableSource;
class LongActionGate;
class OverUnderBreakWindow;
class ProfileTableSource;
class StationingSource;
namespace workbook {
class WorkbookWindow;
}

// 断面扫描报告: a file of measured points (a total station's sections or a scanner's cloud) checked against
// the design outline section by section. The points are read, computed and the workbook report written off
// the window's thread, with a progress bar and 取消; the sections then fill the results table, and the
// report opens in the workbook or goes out as a PDF, one page per section.
class ScanReportDialog : public QDialog {
    Q_OBJECT
public:
    // Checks the points against `route` (the main window's table), `profile` and the section table of
    // `tunnel`, whose child the dialog is; opens the report in `workbook` (null: there is none). Everything must
    // outlive the dialog. With breaks in `stations` the section labels and sheet names are stations.
    ScanReportDialog(Dialogs& dialogs, LongActionGate& gate, ElementTableSource& route, ProfileTableSource& profile,
                     StationingSource& stations, workbook::WorkbookWindow* workbook, OverUnderBreakWindow& tunnel);
    ~ScanReportDialog() override;

    // Reads, computes and writes the report as the fields say. False (after a message) when the input is
    // refused, the run fails or is cancelled; the last finished report then stays shown (the summary line
    // says so), since its workbook is what the disk still holds.
    bool runReport();
    // Stops a run in progress (the 取消 button).
    void cancelRun();
    [[nodiscard]] const std::optional<ScanReport>& Report() const { return report_; }
    // Writes the last report as a PDF, one page per section. False after a message when that fails.
    bool savePdf(const std::filesystem::path& file);

protected:
    // While a run goes on, closing the dialog (Esc, the close button) cancels the run instead.
    void reject() override;

private:
    QLineEdit* pointFileEdit = nullptr;
    QPushButton* pointFileButton = nullptr;
    QComboBox* pointFormatBox = nullptr;  // the point file's format: 自动 or one of PointFormats()
    QLineEdit* spacingEdit = nullptr;     // metres between sections
    QLineEdit* toleranceEdit = nullptr;   // metres
    QLineEdit* reportFileEdit = nullptr;  // the .xlsx report
    QPushButton* reportFileButton = nullptr;
    QPushButton* runButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QProgressBar* progressBar = nullptr;
    QTableWidget* sectionTable = nullptr;
    QLabel* summaryLabel = nullptr;
    QPushButton* openWorkbookButton = nullptr;
    QPushButton* savePdfButton = nullptr;

    void createControls();
    void choosePointFile();
    void chooseReportFile();
    void openInWorkbook();
    void choosePdf();
    void showReport();
    void setIdle(bool idle);
    // Runs work() on a worker thread while the dialog's events go on (only 取消 is left to click), calling
    // tick() every tenth of a second; returns what work() threw.
    std::exception_ptr inBackground(const std::function<void()>& work, const std::function<void()>& tick);
    // The gauge at done of total with its text (`format`); without a total, busy.
    void showStage(const QString& format, std::uintmax_t done, std::uintmax_t total);

    Dialogs& dialogs_;
    LongActionGate& gate_;
    ElementTableSource& route_;
    ProfileTableSource& profile_;
    StationingSource& stations_;
    workbook::WorkbookWindow* workbook_;
    OverUnderBreakWindow& tunnel_;
    std::optional<ScanReport> report_;
    std::filesystem::path writtenReport_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

}  // namespace ferolin
