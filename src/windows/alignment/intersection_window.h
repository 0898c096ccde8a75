#pragma once

#include <optional>
#include <vector>

#include "windows/kit/table_window.h"

#include "core/alignment/intersection_points.h"
#include "core/stationing.h"
#include "core/text_table.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ferolin {

class Dialogs;
class ElementTableSource;
class LongActionGate;
class Spreadsheet;
class StationingSource;
class TableEditor;
class TableGrid;
class TextTableModel;

// The alignment as a design drawing gives it: the intersection-point table (start point, JDs with radius
// and spiral lengths, end point) on the shared table editor, the start chainage, the curve table computed
// from them, the element table generated for the main window and the curve table written into a workbook.
class IntersectionWindow : public TableWindow {
    Q_OBJECT
public:
    // Creates the controls and fills the table with a small example. Generates into `elements` (the main
    // window's table) and writes the curve table into `spreadsheet`. With breaks in `stations` the start is
    // typed as a station and the main points are shown as stations. Everything must outlive the window.
    IntersectionWindow(Dialogs& dialogs, LongActionGate& gate, ElementTableSource& elements, Spreadsheet& spreadsheet,
                       StationingSource& stations);
    ~IntersectionWindow() override;

    // The intersection-point table (row 0 the header), owned by the grid's model.
    [[nodiscard]] const TextTable& PointTable() const;
    [[nodiscard]] TextTableModel& PointTableModel();
    // The curve table last computed, if the table has not been computed or failed since.
    [[nodiscard]] const std::optional<CurveTable>& LastCurveTable() const { return curves_; }

    void computeCurveTable();     // "计算": the curve table into the lower grid
    void generateElementTable();  // "生成线元表": the main window's element table
    void writeCurveTable();       // "输出直曲表到Excel"
    void hideWindow();
    // Opens a JD table file; the curve table computed from the table it replaces is cleared.
    void openPointTable();

private:
    QLineEdit* startChainageEdit = nullptr;  // chainage of the start point, metres
    QPushButton* computeButton = nullptr;
    QPushButton* generateButton = nullptr;
    QPushButton* curveTableToWorkbookButton = nullptr;
    TableGrid* curveGrid = nullptr;  // the curve table, read-only
    QLabel* resultLabel = nullptr;   // one line: what the last computation gave
    QAction* openTableAction = nullptr;
    QAction* saveTableAction = nullptr;
    QAction* curveTableToWorkbookAction = nullptr;
    QAction* hideAction = nullptr;

    void createControls();
    void createMenus();
    void message(const QString& text);
    struct Input {
        IntersectionTable points;
        double start = 0;     // chainage of the start point
        Stationing stations;  // the break table, for the stations shown
    };
    // The points and the start chainage as they stand; a message and nothing when a cell or the field
    // is not a number (with breaks: not a station of the table), or the question which place was cancelled.
    [[nodiscard]] std::optional<Input> readInput();
    // Their curve table; a message and nothing when they cannot be read or give no alignment.
    [[nodiscard]] std::optional<CurveTable> computed();
    // The curve table as texts, its chainages as the stations of the last input read.
    [[nodiscard]] std::vector<std::vector<std::string>> curveTexts(const CurveTable& curves) const;

    Dialogs& dialogs_;
    LongActionGate& gate_;
    ElementTableSource& elements_;
    Spreadsheet& spreadsheet_;
    StationingSource& stations_;
    std::optional<CurveTable> curves_;
    Stationing curveStations_;  // the break table of the last input read
};

// A small example: a start point, two JDs (equal spirals, then unequal ones) and an end point.
[[nodiscard]] TextTable ExampleIntersectionTable();

}  // namespace ferolin
