#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;

namespace ferolin {

// The choices for drawing the plan of the element table: the tick and label intervals, the chord
// tolerance of the spirals, and the optional layers (side stakes, the inverse window's measured point).
class PlanDrawingDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlanDrawingDialog(QWidget* parent);

    QLineEdit* tickIntervalEdit = nullptr;   // metres
    QLineEdit* labelIntervalEdit = nullptr;  // metres
    QLineEdit* toleranceEdit = nullptr;      // millimetres
    QCheckBox* stakesCheck = nullptr;
    QCheckBox* measuredPointCheck = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

}  // namespace ferolin
