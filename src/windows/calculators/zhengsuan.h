#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;

namespace ferolin {

class Dialogs;
struct Windows;

// Point B from point A, the distance A to B and the azimuth A to B, recomputed on every change of an
// input field (no compute button).
class TFormzhengsuan : public QDialog {
    Q_OBJECT
public:
    TFormzhengsuan(Dialogs& dialogs, Windows& windows);

    // Writes XB and YB (to the thousandth), or "结果无效" in both for an input that is not a number.
    void PointFromBearing();
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();

    QLineEdit* Edit1 = nullptr;  // XA
    QLineEdit* Edit2 = nullptr;  // YA
    QLineEdit* Edit3 = nullptr;  // distance A to B
    QLineEdit* Edit4 = nullptr;  // azimuth A to B, degrees
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit5 = nullptr;  // XB
    QLineEdit* Edit6 = nullptr;  // YB

private:
    Dialogs& dialogs_;
};

}  // namespace ferolin
