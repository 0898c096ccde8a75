#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;

namespace ferolin {

class Dialogs;

// Point B from point A, the distance A to B and the azimuth A to B, recomputed on every change of an
// input field (no compute button).
class BearingDistanceWindow : public QDialog {
    Q_OBJECT
public:
    explicit BearingDistanceWindow(Dialogs& dialogs);

    // Writes XB and YB (to the thousandth), or "结果无效" in both for an input that is not a number.
    void PointFromBearing();
    void xaChanged();
    void yaChanged();
    void distanceChanged();
    void azimuthChanged();

private:
    QLineEdit* xaEdit = nullptr;        // XA
    QLineEdit* yaEdit = nullptr;        // YA
    QLineEdit* distanceEdit = nullptr;  // distance A to B
    QLineEdit* azimuthEdit = nullptr;   // azimuth A to B, degrees
    QGroupBox* resultGroup = nullptr;
    QLineEdit* xbEdit = nullptr;  // XB
    QLineEdit* ybEdit = nullptr;  // YB

    Dialogs& dialogs_;
};

}  // namespace ferolin
