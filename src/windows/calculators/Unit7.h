#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ferolin {

class Dialogs;
class TrianglePicture;
struct Windows;

// A triangle by the law of cosines, c² = a² + b² - 2ab cos C: the three angles from the three sides, and
// the third side from two sides and the angle between them.
class TForm7 : public QDialog {
    Q_OBJECT
public:
    TForm7(Dialogs& dialogs, Windows& windows);

    // The angles A, B, C in degrees from sides a, b, c; "三边不能构成三角形！" when they form none. A side
    // that is not a number reaches the default error report.
    void Button1Click();
    // Side c from sides a, b and the angle C; "数据错误！" when the square comes out negative.
    void btn3Click();

    TrianglePicture* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // side a
    QLineEdit* Edit2 = nullptr;  // side b
    QLineEdit* Edit3 = nullptr;  // side c
    QPushButton* Button1 = nullptr;
    QLineEdit* Edit4 = nullptr;  // angle A, degrees
    QLineEdit* Edit5 = nullptr;  // angle B
    QLineEdit* Edit6 = nullptr;  // angle C
    QProgressBar* Gauge1 = nullptr;  // a divider between the two computations
    QLineEdit* edt1 = nullptr;  // side a
    QLineEdit* edt2 = nullptr;  // side b
    QLineEdit* edt3 = nullptr;  // angle C between a and b, degrees
    QPushButton* btn3 = nullptr;
    QLineEdit* edt4 = nullptr;  // side c

private:
    Dialogs& dialogs_;
};

}  // namespace ferolin
