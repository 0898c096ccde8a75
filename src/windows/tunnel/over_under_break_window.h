#pragma once

#include <optional>
#include <string>
#include <vector>

#include "windows/kit/table_window.h"

#include "core/text_table.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ferolin {

class CaptionReset;
class ClickableLabel;
class ControlSet;
class Dialogs;
class ElementTableSource;
class InverseRunner;
class LongActionGate;
class ProfileTableSource;
class SectionTransformWindow;
class StationingSource;
class TableEditor;
class TableGrid;
class TextTableModel;
class WindowDirectory;
namespace workbook {
class WorkbookWindow;
}

// The one-click tunnel window: the section table (the design outline of the tunnel's standard section,
// written as an alignment in section coordinates) and the over/under-break of a measured point in one
// action, which also shows its steps in the manual tunnel window and the inverse window.
class ScanReportDialog;

class OverUnderBreakWindow : public TableWindow {
    Q_OBJECT
public:
    // What the window asks of the rest of the application; everything must outlive the window.
    struct Links {
        LongActionGate& gate;
        ElementTableSource& route;                     // the route's element table (the main window's)
        ProfileTableSource& profile;                   // the elevations
        StationingSource& stations;                    // the break table: the chainage shown as its station
        ControlSet& inverseRunControls;                // the buttons an inverse run holds; the window adds its own
        InverseRunner* inverse = nullptr;              // shows the chain's inverse steps, or null
        SectionTransformWindow* manual = nullptr;      // shows the chain's section steps, or null
        WindowDirectory& windows;                      // finds the picture window (it may be created later)
        workbook::WorkbookWindow* workbook = nullptr;  // opens the scan report, or null
    };

    OverUnderBreakWindow(Dialogs& dialogs, const Links& links);
    ~OverUnderBreakWindow() override;

    // The section table (row 0 the header), owned by the grid's model; change it only through the model.
    [[nodiscard]] const TextTable& SectionTable() const;
    [[nodiscard]] TextTableModel& SectionTableModel();

    void prepareAtStart();
    // OverUnderBreak: the whole chain on the measured point, the route's table untouched (the run works on
    // a copy). Does nothing while a long action runs anywhere. A text or cell that is not a number:
    // "输入数据错误"; a completed run: "超欠挖计算完成".
    void computeBreak();
    void hideWindow();   // close (hide) the window
    void showPicture();  // the picture of the section coordinate system
    void captionTick();
    void showScanReport();  // the section-by-section report of a point file

private:
    QGroupBox* pointGroup = nullptr;
    QLineEdit* pointXEdit = nullptr;  // Xa
    QLineEdit* pointYEdit = nullptr;  // Ya
    QLineEdit* pointZEdit = nullptr;  // Za
    QPushButton* computeButton = nullptr;
    QLineEdit* breakEdit = nullptr;       // over/under-break
    QLineEdit* sideOffsetEdit = nullptr;  // side and offset from the route's centre line
    QLineEdit* chainageEdit = nullptr;    // route chainage
    ClickableLabel* pictureLink = nullptr;
    QPushButton* scanReportButton = nullptr;       // 断面扫描报告...
    ScanReportDialog* scanReportDialog = nullptr;  // made at the first click
    QPlainTextEdit* helpText = nullptr;
    QAction* openTableAction = nullptr;
    QAction* saveTableAction = nullptr;
    QAction* hideAction = nullptr;
    QTimer* captionTimer = nullptr;
    CaptionReset* captionReset = nullptr;

    void createControls();
    void createMenus();
    void failed(const std::optional<std::string>& reason);
    // Why the run's input fails: the first point field that is not a number, then the route's and the
    // section's tables, else what the computation said.
    [[nodiscard]] std::optional<std::string> inputProblem(const std::string& failure) const;

    Dialogs& dialogs_;
    Links links_;
};

}  // namespace ferolin
