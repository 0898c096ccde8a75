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
class SectionTransformWindow : public QDialog {
    Q_OBJECT
public:
    // `windows` gives the inverse window and the picture window (they may be created after this one).
    SectionTransformWindow(Dialogs& dialogs, Windows& windows);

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
    // Shows the measured point in section coordinates.
    void ShowSectionPoint(const SectionPointTexts& point);

    QGroupBox* basePointGroup = nullptr;
    QGroupBox* measuredPointGroup = nullptr;
    QGroupBox* sectionPointGroup = nullptr;
    QLineEdit* baseXEdit = nullptr;  // X0
    QLineEdit* baseYEdit = nullptr;  // Y0
    QLineEdit* baseZEdit = nullptr;  // Z0
    QLineEdit* pointXEdit = nullptr;  // Xa
    QLineEdit* pointYEdit = nullptr;  // Ya
    QLineEdit* pointZEdit = nullptr;  // Za
    QComboBox* sideCombo = nullptr;  // "左侧" or "右侧"
    QPushButton* basePointButton = nullptr;
    QLineEdit* sectionXEdit = nullptr;  // Xn
    QLineEdit* sectionYEdit = nullptr;  // Yn
    QPushButton* computeButton = nullptr;
    QPushButton* clearButton = nullptr;
    ClickableLabel* pictureLink = nullptr;
    QPlainTextEdit* helpText = nullptr;
    QTimer* captionTimer = nullptr;
    CaptionReset* captionReset = nullptr;

private:
    Dialogs& dialogs_;
    Windows& windows_;
};

}  // namespace ferolin
