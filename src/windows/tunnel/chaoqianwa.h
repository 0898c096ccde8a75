#pragma once

#include <QDialog>

#include "core/tunnel/base_point.h"
#include "core/tunnel/section_transform.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ferolin {

class CaptionReset;
class ClickableLabel;
class Dialogs;
struct Windows;

// The manual tunnel window: the base point of the section through a measured point (from the inverse
// chainage window) and the measured point in the section coordinate system.
class Tsuidao : public QDialog {
    Q_OBJECT
public:
    // `windows` gives the inverse window and the picture window (they may be created after this one).
    Tsuidao(Dialogs& dialogs, Windows& windows);

    // The transform: Xn and Yn from the base point, the measured point and the side; "已经计算" for a
    // second. A field that is not a number: "数据输入错误", Xn and Yn keep their texts.
    void Button1Click();
    // LocateBasePoint: runs the inverse window on Xa, Ya and takes its centre stake, elevation and side.
    // Does nothing while a long action runs anywhere. A table without elements: the inverse window's
    // message, and the base point keeps its texts.
    void Button3Click();
    // Empties the eight fields; the side stays.
    void Button2Click();
    void Timer1Timer();
    // Shows the picture of the section coordinate system.
    void Label10Click();

    // Shows the base point and side found for a measured point (the side stays when none is named).
    void ShowBasePoint(const BasePointTexts& basePoint);
    // Shows the measured point in section coordinates.
    void ShowSectionPoint(const SectionPointTexts& point);

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLineEdit* Edit1 = nullptr;  // X0
    QLineEdit* Edit2 = nullptr;  // Y0
    QLineEdit* Edit3 = nullptr;  // Z0
    QLineEdit* Edit4 = nullptr;  // Xa
    QLineEdit* Edit5 = nullptr;  // Ya
    QLineEdit* Edit6 = nullptr;  // Za
    QComboBox* ComboBox1 = nullptr;  // "左侧" or "右侧"
    QPushButton* Button3 = nullptr;
    QLineEdit* Edit7 = nullptr;  // Xn
    QLineEdit* Edit8 = nullptr;  // Yn
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    ClickableLabel* Label10 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QTimer* Timer1 = nullptr;
    CaptionReset* Caption = nullptr;

private:
    Dialogs& dialogs_;
    Windows& windows_;
};

}  // namespace ferolin
