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
class ControlSet;
class Dialogs;
class InverseRunner;
class LongActionGate;
class WindowDirectory;

// The manual tunnel window: the base point of the section through a measured point (from the inverse
// chainage window) and the measured point in the section coordinate system.
class SectionTransformWindow : public QDialog {
    Q_OBJECT
public:
    // Locates base points through `inverse` (null: 计算基准点 does nothing) and finds the picture window in
    // `windows` (it may be created after this one); adds its compute buttons to `inverseRunControls`, the
    // buttons an inverse run holds. Everything must outlive the window.
    SectionTransformWindow(Dialogs& dialogs, LongActionGate& gate, ControlSet& inverseRunControls,
                           InverseRunner* inverse, WindowDirectory& windows);

    // The transform: Xn and Yn from the base point, the measured point and the side; "已经计算" for a
    // second. A field that is not a number: "数据输入错误", Xn and Yn keep their texts.
    void computeSectionPoint();
    // LocateBasePoint: runs the inverse window on Xa, Ya and takes its centre stake, elevation and side.
    // Does nothing while a long action runs anywhere. A table without elements: the inverse window's
    // message, and the base point keeps its texts.
    void computeBasePoint();
    // Empties the eight fields; the side stays.
    void clearFields();
    void captionTick();
    // Shows the picture of the section coordinate system.
    void showPicture();

    // Shows the base point and side found for a measured point (the side stays when none is named).
    void ShowBasePoint(const BasePointTexts& basePoint);
    // Shows the measured point Xa, Ya, Za (texts as typed) that the one-click chain works on.
    void ShowMeasuredPoint(const QString& x, const QString& y, const QString& z);
    // Shows the measured point in section coordinates.
    void ShowSectionPoint(const SectionPointTexts& point);

private:
    QGroupBox* basePointGroup = nullptr;
    QGroupBox* measuredPointGroup = nullptr;
    QGroupBox* sectionPointGroup = nullptr;
    QLineEdit* baseXEdit = nullptr;   // X0
    QLineEdit* baseYEdit = nullptr;   // Y0
    QLineEdit* baseZEdit = nullptr;   // Z0
    QLineEdit* pointXEdit = nullptr;  // Xa
    QLineEdit* pointYEdit = nullptr;  // Ya
    QLineEdit* pointZEdit = nullptr;  // Za
    QComboBox* sideCombo = nullptr;   // "左侧" or "右侧"
    QPushButton* basePointButton = nullptr;
    QLineEdit* sectionXEdit = nullptr;  // Xn
    QLineEdit* sectionYEdit = nullptr;  // Yn
    QPushButton* computeButton = nullptr;
    QPushButton* clearButton = nullptr;
    ClickableLabel* pictureLink = nullptr;
    QPlainTextEdit* helpText = nullptr;
    QTimer* captionTimer = nullptr;
    CaptionReset* captionReset = nullptr;

    Dialogs& dialogs_;
    LongActionGate& gate_;
    InverseRunner* inverse_;
    WindowDirectory& windows_;
};

}  // namespace ferolin
