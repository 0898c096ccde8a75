#pragma once

#include <optional>
#include <vector>

#include <QMainWindow>

#include "core/alignment/joint_check.h"
#include "windows/kit/element_table_check.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ferolin {

class Dialogs;
class ElementTableSource;

// The check of the main window's element table, joint by joint: the gap and the kink between the computed
// end of each element and the typed start of the next, the chainage step and the radii on both sides.
// Rows past a tolerance are coloured; the tolerances are fields.
class JointCheckWindow : public QMainWindow, public ElementTableCheck {
    Q_OBJECT
public:
    // Checks `elements` (the main window's table); both must outlive the window.
    JointCheckWindow(Dialogs& dialogs, ElementTableSource& elements);
    ~JointCheckWindow() override;

    // Checks the main window's element table as it stands and shows the report. Returns whether every
    // joint holds, or nothing when the table or a tolerance cannot be read (a message says why; the last
    // report is cleared, so no old report stands for the table).
    std::optional<bool> checkNow() override;
    [[nodiscard]] const std::vector<JointCheck>& Joints() const { return joints_; }
    [[nodiscard]] std::size_t jointCount() const override { return joints_.size(); }

private:
    QLineEdit* gapEdit = nullptr;     // millimetres
    QLineEdit* kinkEdit = nullptr;    // arc seconds
    QLineEdit* radiusEdit = nullptr;  // metres
    QPushButton* checkButton = nullptr;
    QTableWidget* jointTable = nullptr;
    QLabel* summaryLabel = nullptr;

    void createControls();
    void showJoints(const std::vector<JointCheck>& joints);

    Dialogs& dialogs_;
    ElementTableSource& elements_;
    std::vector<JointCheck> joints_;
};

}  // namespace ferolin
