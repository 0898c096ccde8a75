#pragma once

#include <QDialog>

class QLineEdit;

namespace ferolin {

class Dialogs;

// The user coordinate system: its origin in world coordinates and the angle of its x axis from the
// world's x axis, counter-clockwise in degrees.
struct Ucs {
    double originX = 0;
    double originY = 0;
    double rotationDegrees = 0;
};

// A small dialog that sets the user coordinate system; "世界坐标系" puts back the world system.
class UcsDialog : public QDialog {
    Q_OBJECT
public:
    UcsDialog(Dialogs& dialogs, const Ucs& ucs, QWidget* parent = nullptr);

    // The system typed in; valid after the dialog was accepted.
    [[nodiscard]] const Ucs& ucs() const { return ucs_; }

    QLineEdit* OriginXEdit = nullptr;
    QLineEdit* OriginYEdit = nullptr;
    QLineEdit* RotationEdit = nullptr;

    void accept() override;

private:
    Dialogs& dialogs_;
    Ucs ucs_;
};

}  // namespace ferolin
