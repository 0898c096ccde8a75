#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;

namespace ferolin {

class Dialogs;
struct Windows;

// Point B from point A, the distance A to B and the azimuth A to B, recomputed on every change of an
// input field (no compute button).
class BearingDistanceWindow : public QDialog {
    Q_OBJECT
public:
    BearingDistanceWindow(Dialogs& dialogs, Windows& windows);

    // Writes XB and YB (to the thousandth), or "结果无效" in both for an input that is not a number.
    void PointFromBearing();
    void xaChanged();
    void yaChanged();
    void distanceChanged();
    void azimuthChanged();

    QLineEdit* xaEdit = nullptr;  // XA
    QLineEdit* yaEdit = nullptr;  // YA
    QLineEdit* distanceEdit = nullptr;  // distance A to B
    QLineEdit* azimuthEdit = nullptr;  // azimuth A to B, degrees
    QGroupBox* resultGroup = nullptr;
    QLineEdit* xbEdit = nullptr;  // XB
    QLineEdit* ybEdit = nullptr;  // YB

private:
    Dialogs& dialogs_;
};

}  // namespace ferolin
