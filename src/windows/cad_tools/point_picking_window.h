#pragma once

#include <QDialog>

#include "core/cad_tools/point_picking.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ferolin {

class ClickableLabel;
class Cad;
class Dialogs;
class LongActionGate;
class Spreadsheet;
class StationingSource;

// Picks points in the drawing one after the other, asks for a station label for each, keeps them in a
// list (newest first) and writes them to a new workbook as station label, X, Y (oldest first).
class PointPickingWindow : public QDialog {
    Q_OBJECT
public:
    // Picks in `cad` (null: every pick fails) and writes the points into `spreadsheet`; with breaks in
    // `stations` the sheet gains the continuous chainage of each label that is a station of one place.
    // Everything must outlive the window.
    PointPickingWindow(Dialogs& dialogs, LongActionGate& gate, Spreadsheet& spreadsheet, StationingSource& stations,
                       Cad* cad);

    void prepareAtStart();
    void pickPoints();   // a picking run: picks until a pick fails or is cancelled (ESC)
    void writePoints();  // writes the list to a new workbook
    void deletePoint();  // deletes the selected point
    void showHelp();

    // The points kept, newest first (LabelList, XList, YList).
    [[nodiscard]] const PickedPoints& points() const { return points_; }

private:
    QLabel* pickedXLabel = nullptr;
    QLineEdit* pickedXEdit = nullptr;  // X of the last pick
    QLabel* pickedYLabel = nullptr;
    QLineEdit* pickedYEdit = nullptr;  // Y of the last pick
    QLabel* prefixLabel = nullptr;
    QLineEdit* prefixEdit = nullptr;  // station label prefix
    QLabel* stationNumberLabel = nullptr;
    QLineEdit* stationNumberEdit = nullptr;  // station base number
    QPushButton* pickButton = nullptr;
    QCheckBox* swapXYToggle = nullptr;  // swap X and Y
    QListWidget* pointList = nullptr;
    QAction* deletePointAction = nullptr;  // the list's pop-up menu item
    QPushButton* toWorkbookButton = nullptr;
    QLabel* escapeHintLabel = nullptr;
    ClickableLabel* helpLink = nullptr;

    Dialogs& dialogs_;
    LongActionGate& gate_;
    Spreadsheet& spreadsheet_;
    StationingSource& stations_;
    Cad* cad_;
    PickedPoints points_;
};

}  // namespace ferolin
