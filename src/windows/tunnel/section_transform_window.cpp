/*
 * Builds the manual tunnel window and turns its typed texts into results. 计算 hands the three base
 * point texts, the three measured point texts and the chosen side to SectionTransformTexts and
 * shows Xn and Yn. 计算基准点 runs the inverse runner on Xa and Ya and passes its result to
 * LocateBasePoint, which gives X0, Y0, Z0 and perhaps a side. The two buttons join the shared gate
 * and the inverse run controls, so other code can hold them during long work. A CaptionReset on 计算
 * briefly swaps its caption to 已经计算 after a successful transform.
 */
#include "windows/tunnel/section_transform_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "ui/guarded.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/clickable_label.h"
#include "windows/kit/control_set.h"
#include "windows/kit/controls.h"
#include "windows/kit/inverse_runner.h"
#include "windows/kit/long_action.h"
#include "windows/kit/window_directory.h"

namespace ferolin {

namespace {

// These two texts are both the combo's items and the test in computeSectionPoint: the point counts
// as left only when the current text equals kLeft, so renaming one item without this constant
// would make every point right.
const QString kLeft = QStringLiteral("左侧");
const QString kRight = QStringLiteral("右侧");

// The lines are broken at a fixed width, not at sentence ends; MakeHelpMemo shows them in the side
// memo in this order.
QStringList helpLines() {
    return {
        QStringLiteral("说明：本程序的计算原理为以隧道断面内某个点（"),
        QStringLiteral("一般位于设计图纸给出隧道断面中线或者行车道中"),
        QStringLiteral("线上并且点的高程为基准高程）为原点建立坐标系"),
        QStringLiteral("，把隧道轮廓线看作是由右侧小里程向左侧大里程"),
        QStringLiteral("前进的平曲线，这样就可以按照计算平曲线坐标的"),
        QStringLiteral("方式处理数据，隧道周边线相当于自建的坐标系中"),
        QStringLiteral("桩坐标，经过此软件转换后的二维坐标，用本人的"),
        QStringLiteral("《Ferolin》软件中的坐标反算里"),
        QStringLiteral("程计算，如果结果是“左边距=0.35”那点就是落在周"),
        QStringLiteral("边线内即欠挖0.35m，如果反推结果为“右边距=0.35”"),
        QStringLiteral("那点就落在周边线外即超挖0.35m，等于0则不超挖"),
        QStringLiteral("也不欠挖，其他的类推。"),
        QStringLiteral("        本软件界面基准点三维坐标(x0,y0,z0)参数为现"),
        QStringLiteral("场实测点三维坐标(xa,ya,za)所在里程的截面对应的"),
        QStringLiteral("设计基准点坐标。用两个点三维坐标经过本软件坐"),
        QStringLiteral("标转换后，即可把实测点坐标转换为自建坐标系中"),
        QStringLiteral("的某点，然后即可按照上面的办法计算出是超挖还"),
        QStringLiteral("是欠挖，用本人软件即可现场计算非常方便。小技"),
        QStringLiteral("巧：同时运行本程序两个副本，一个载入线路平曲"),
        QStringLiteral("线和竖曲线要素，另一个程序载入隧道断面平曲线"),
        QStringLiteral("要素，把第一个程序转换后的坐标复制粘贴到第二"),
        QStringLiteral("个反算里程功能对应的数据框中计算即，即可快速"),
        QStringLiteral("计算超欠挖。"),
    };
}

}  // namespace

SectionTransformWindow::SectionTransformWindow(Dialogs& dialogs, LongActionGate& gate, ControlSet& inverseRunControls,
                                               InverseRunner* inverse, WindowDirectory& windows)
    : QDialog(nullptr), dialogs_(dialogs), gate_(gate), inverse_(inverse), windows_(windows) {
    setObjectName("SectionTransformWindow");
    setWindowTitle(QStringLiteral("隧道超欠挖坐标转换自定义坐标工具"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);

    basePointGroup = new QGroupBox(QStringLiteral("隧道某里程断面基准点三维坐标"), this);
    basePointGroup->setObjectName("basePointGroup");
    auto* g1 = new QGridLayout(basePointGroup);
    baseXEdit = MakeEdit(basePointGroup, "baseXEdit", QStringLiteral("404485.530"));
    baseYEdit = MakeEdit(basePointGroup, "baseYEdit", QStringLiteral("598090.754"));
    baseZEdit = MakeEdit(basePointGroup, "baseZEdit", QStringLiteral("282.180"));
    AddLabelled(g1, MakeLabel(basePointGroup, "baseXLabel", QStringLiteral("X0"), baseXEdit), 0);
    AddLabelled(g1, MakeLabel(basePointGroup, "baseYLabel", QStringLiteral("Y0"), baseYEdit), 1);
    AddLabelled(g1, MakeLabel(basePointGroup, "baseZLabel", QStringLiteral("Z0"), baseZEdit), 2);
    left->addWidget(basePointGroup);

    measuredPointGroup = new QGroupBox(QStringLiteral("某里程断面是否超欠挖实测点三维坐标"), this);
    measuredPointGroup->setObjectName("measuredPointGroup");
    auto* g2 = new QGridLayout(measuredPointGroup);
    pointXEdit = MakeEdit(measuredPointGroup, "pointXEdit", QStringLiteral("404479.331"));
    pointYEdit = MakeEdit(measuredPointGroup, "pointYEdit", QStringLiteral("598094.006"));
    pointZEdit = MakeEdit(measuredPointGroup, "pointZEdit", QStringLiteral("286.753"));
    sideCombo = new QComboBox(measuredPointGroup);
    sideCombo->setObjectName("sideCombo");
    sideCombo->addItems({kLeft, kRight});
    // Index 1 is kRight, the order set just above, so a new window assumes the point lies on the
    // right.
    sideCombo->setCurrentIndex(1);
    // The short and the long hint are the same text.
    sideCombo->setToolTip(QStringLiteral("此点位于线路大里程方向哪侧"));
    sideCombo->setStatusTip(QStringLiteral("此点位于线路大里程方向哪侧"));
    basePointButton = new QPushButton(QStringLiteral("计算基准点"), measuredPointGroup);
    basePointButton->setObjectName("basePointButton");
    // With auto-default off, Enter in a QDialog's field does not press this button.
    basePointButton->setAutoDefault(false);
    basePointButton->setToolTip(
        QStringLiteral("根据实测点计算断面基准点x0,y0,z0坐标，并填入左侧对应位置同时判断实测点在线路位置。"));
    AddLabelled(g2, MakeLabel(measuredPointGroup, "pointXLabel", QStringLiteral("Xa"), pointXEdit), 0);
    AddLabelled(g2, MakeLabel(measuredPointGroup, "pointYLabel", QStringLiteral("Ya"), pointYEdit), 1);
    AddLabelled(g2, MakeLabel(measuredPointGroup, "pointZLabel", QStringLiteral("Za"), pointZEdit), 2);
    AddLabelled(g2, MakeLabel(measuredPointGroup, "sideLabel", QStringLiteral("位于线路位置"), sideCombo), 3);
    g2->addWidget(basePointButton, 4, 0, 1, 2);
    left->addWidget(measuredPointGroup);

    sectionPointGroup = new QGroupBox(QStringLiteral("自定义坐标"), this);
    sectionPointGroup->setObjectName("sectionPointGroup");
    auto* g3 = new QGridLayout(sectionPointGroup);
    // The result fields start empty and only ShowSectionPoint or clearFields change them.
    sectionXEdit = MakeResultField(sectionPointGroup, "sectionXEdit", QString());
    sectionYEdit = MakeResultField(sectionPointGroup, "sectionYEdit", QString());
    AddLabelled(g3, MakeLabel(sectionPointGroup, "sectionXLabel", QStringLiteral("Xn"), sectionXEdit), 0);
    AddLabelled(g3, MakeLabel(sectionPointGroup, "sectionYLabel", QStringLiteral("Yn"), sectionYEdit), 1);
    left->addWidget(sectionPointGroup);

    auto* buttons = new QHBoxLayout;
    computeButton = new QPushButton(QStringLiteral("计算"), this);
    computeButton->setObjectName("computeButton");
    computeButton->setAutoDefault(false);
    computeButton->setToolTip(QStringLiteral("转换坐标"));
    clearButton = new QPushButton(QStringLiteral("清空"), this);
    clearButton->setObjectName("clearButton");
    clearButton->setAutoDefault(false);
    buttons->addWidget(computeButton);
    buttons->addWidget(clearButton);
    left->addLayout(buttons);
    pictureLink = MakeLinkLabel(this, "pictureLink", QStringLiteral("自定义坐标系示意图"));
    left->addWidget(pictureLink);

    helpText = MakeHelpMemo(this, "helpText", helpLines());
    helpText->setToolTip(QStringLiteral("点击此内容，按向下箭头可看隐藏部分内容"));
    layout->addWidget(helpText);

    // The reset is given the button's normal caption; computeSectionPoint shows the temporary text
    // and arms it, and captionTick forwards the timer's ticks to it.
    captionReset = new CaptionReset(computeButton, QStringLiteral("计算"), this);
    captionTimer = captionReset->timer;
    connect(computeButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeSectionPoint(); }));
    connect(clearButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { clearFields(); }));
    connect(basePointButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeBasePoint(); }));
    // Only 计算基准点 waits on the gate; 计算 uses nothing but its own fields, so it stays usable while a
    // long action runs.
    gate_.add({basePointButton});
    // Both buttons join the controls an inverse run holds.
    inverseRunControls.add({computeButton, basePointButton});
    connect(pictureLink, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { showPicture(); }));
    FixToolWindow(this);
}

void SectionTransformWindow::computeSectionPoint() {
    try {
        // The side flag is true only for 左侧; a text that fails to parse throws Error before
        // ShowSectionPoint runs, so Xn and Yn keep their last texts.
        ShowSectionPoint(SectionTransformTexts(TextOf(baseXEdit), TextOf(baseYEdit), TextOf(baseZEdit),
                                               TextOf(pointXEdit), TextOf(pointYEdit), TextOf(pointZEdit),
                                               sideCombo->currentText() == kLeft));
    } catch (const Error&) {
        // Cancelling drops any pending caption swap, so 已经计算 from an earlier success does not
        // remain beside the error.
        captionReset->cancel();
        dialogs_.message(this, QStringLiteral("数据输入错误"));
        return;
    }
    // Show first, then arm: the timer that restores 计算 starts only after the new caption is up.
    captionReset->show(QStringLiteral("已经计算"));
    captionReset->arm();
}

void SectionTransformWindow::computeBasePoint() {
    // The gate is checked here as well as through the disabled button, so a call made from code
    // rather than a click also does nothing during a long action.
    if (gate_.running() || inverse_ == nullptr) return;
    // Without elements there is no base point: the fields keep theirs rather than take the inverse
    // window's texts of some earlier point.
    if (const auto route = inverse_->ComputeAt(pointXEdit->text(), pointYEdit->text())) {
        ShowBasePoint(LocateBasePoint(*route));
    }
}

void SectionTransformWindow::clearFields() {
    // The side combo is not in this list, so clearing keeps the chosen side.
    for (QLineEdit* e :
         {baseXEdit, baseYEdit, baseZEdit, pointXEdit, pointYEdit, pointZEdit, sectionXEdit, sectionYEdit})
        e->clear();
}

void SectionTransformWindow::captionTick() { captionReset->tick(); }

// The picture window is found by the object name its own constructor sets, looked up at each click
// rather than stored.
void SectionTransformWindow::showPicture() { ShowWithoutBlocking(windows_.window("SectionPictureWindow")); }

void SectionTransformWindow::ShowBasePoint(const BasePointTexts& basePoint) {
    baseXEdit->setText(ToQString(basePoint.X0));
    baseYEdit->setText(ToQString(basePoint.Y0));
    baseZEdit->setText(ToQString(basePoint.Z0));
    // An empty SideLeft leaves the combo alone; true selects index 0 (左侧) and false index 1 (右侧),
    // matching the item order of the constructor.
    if (basePoint.SideLeft) sideCombo->setCurrentIndex(*basePoint.SideLeft ? 0 : 1);
}

void SectionTransformWindow::ShowMeasuredPoint(const QString& x, const QString& y, const QString& z) {
    pointXEdit->setText(x);
    pointYEdit->setText(y);
    pointZEdit->setText(z);
}

void SectionTransformWindow::ShowSectionPoint(const SectionPointTexts& point) {
    sectionXEdit->setText(ToQString(point.Xn));
    sectionYEdit->setText(ToQString(point.Yn));
}

}  // namespace ferolin
