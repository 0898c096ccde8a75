#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ferolin {

class Dialogs;
class TrianglePicture;

// A triangle by the law of cosines, c² = a² + b² - 2ab cos C: the three angles from the three sides, and
// the third side from two sides and the angle between them.
class TriangleWindow : public QDialog {
    Q_OBJECT
public:
    explicit TriangleWindow(Dialogs& dialogs);

    // The angles A, B, C in degrees from sides a, b, c; "三边不能构成三角形！" when they form none. A side
    // that is not a number reaches the default error report.
    void computeAngles();
    // Side c from sides a, b and the angle C; "数据错误！" when the square comes out negative.
    void computeThirdSide();

private:
    TrianglePicture* picture = nullptr;
    QLineEdit* sideAEdit = nullptr;  // side a
    QLineEdit* sideBEdit = nullptr;  // side b
    QLineEdit* sideCEdit = nullptr;  // side c
    QPushButton* anglesButton = nullptr;
    QLineEdit* angleAEdit = nullptr;         // angle A, degrees
    QLineEdit* angleBEdit = nullptr;         // angle B
    QLineEdit* angleCEdit = nullptr;         // angle C
    QProgressBar* divider = nullptr;         // a divider between the two computations
    QLineEdit* twoSidesAEdit = nullptr;      // side a
    QLineEdit* twoSidesBEdit = nullptr;      // side b
    QLineEdit* includedAngleEdit = nullptr;  // angle C between a and b, degrees
    QPushButton* thirdSideButton = nullptr;
    QLineEdit* thirdSideEdit = nullptr;  // side c

    Dialogs& dialogs_;
};

}  // namespace ferolin
