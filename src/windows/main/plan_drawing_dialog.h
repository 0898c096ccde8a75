#pragma once

#include <QDialog>
#include <QString>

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

    // What the user chose, the intervals and the tolerance as typed.
    struct Choices {
        QString tickInterval;        // metres
        QString labelInterval;       // metres
        QString tolerance;           // millimetres
        bool stakes = false;         // draw the side stakes
        bool measuredPoint = false;  // mark the inverse window's measured point
    };
    [[nodiscard]] Choices choices() const;

private:
    QLineEdit* tickIntervalEdit = nullptr;   // metres
    QLineEdit* labelIntervalEdit = nullptr;  // metres
    QLineEdit* toleranceEdit = nullptr;      // millimetres
    QCheckBox* stakesCheck = nullptr;
    QCheckBox* measuredPointCheck = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

}  // namespace ferolin
