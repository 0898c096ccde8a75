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
class Dialogs;
class TableEditor;
class TableGrid;
class TextTableModel;
struct Windows;

// The one-click tunnel window: the section table (the design outline of the tunnel's standard section,
// written as an alignment in section coordinates) and the over/under-break of a measured point in one
// action, which also shows its steps in the manual tunnel window and the inverse window.
class ScanReportDialog;

class OverUnderBreakWindow : public TableWindow {
    Q_OBJECT
public:
    // `windows` must hold the main window; the manual tunnel, inverse and picture windows are shown the
    // run when they exist.
    OverUnderBreakWindow(Dialogs& dialogs, Windows& windows);
    ~OverUnderBreakWindow() override;

    // The section table (row 0 the header), owned by the grid's model; change it only through the model.
    [[nodiscard]] const TextTable& SectionTable() const;
    [[nodiscard]] TextTableModel& SectionTableModel();

    void prepareAtStart();
    // OverUnderBreak: the whole chain on the measured point, the route's table untouched (the run works on
    // a copy). Does nothing while a long action runs anywhere. A text or cell that is not a number:
    // "输入数据错误"; a completed run: "超欠挖计算完成".
    void computeBreak();
    void hideWindow();  // close (hide) the window
    void showPicture();  // the picture of the section coordinate system
    void captionTick();
    void showScanReport();  // the section-by-section report of a point file

    QGroupBox* pointGroup = nullptr;
    QLineEdit* pointXEdit = nullptr;  // Xa
    QLineEdit* pointYEdit = nullptr;  // Ya
    QLineEdit* pointZEdit = nullptr;  // Za
    QPushButton* computeButton = nullptr;
    QLineEdit* breakEdit = nullptr;  // over/under-break
    QLineEdit* sideOffsetEdit = nullptr;  // side and offset from the route's centre line
    QLineEdit* chainageEdit = nullptr;  // route chainage
    ClickableLabel* pictureLink = nullptr;
    QPushButton* scanReportButton = nullptr;  // 断面扫描报告...
    ScanReportDialog* scanReportDialog = nullptr;  // made at the first click
    QPlainTextEdit* helpText = nullptr;
    QAction* openTableAction = nullptr;
    QAction* saveTableAction = nullptr;
    QAction* hideAction = nullptr;
    QTimer* captionTimer = nullptr;
    CaptionReset* captionReset = nullptr;

private:
    void createControls();
    void createMenus();
    void failed(const std::optional<std::string>& reason);
    // Why the run's input fails: the first point field that is not a number, then the route's and the
    // section's tables, else what the computation said.
    [[nodiscard]] std::optional<std::string> inputProblem(const std::string& failure) const;

    Dialogs& dialogs_;
    Windows& windows_;
};

}  // namespace ferolin
