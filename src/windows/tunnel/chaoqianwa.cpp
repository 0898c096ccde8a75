/*
 * Builds the manual tunnel dialog: fields for a section base point and a measured point, a side
 * choice, and two result fields for the point in section coordinates. Button3 fills the base point
 * by running the inverse window on the measured Xa and Ya. Button1 then turns the base point, the
 * measured point and the side into Xn and Yn through SectionTransformTexts. The one-click window
 * also writes into this dialog through its public fields, ShowBasePoint and ShowSectionPoint, so
 * their meaning must stay fixed. CaptionReset restores Button1's caption after a successful
 * transform.
 */
#include "windows/tunnel/chaoqianwa.h"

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
#include "windows/clickable_label.h"
#include "windows/guarded.h"
#include "windows/inverse/Unit3.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/tunnel/chaoqianwafutu.h"
#include "windows/window_set.h"

namespace ferolin {

namespace {

// The combo box's item texts; Button1Click compares the current text with kLeft to pick the side,
// so the items and this constant must match.
const QString kLeft = QStringLiteral("左侧");
const QString kRight = QStringLiteral("右侧");

// Help text for Memo1, one string per visual line.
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

// The null parent makes the dialog a top-level window. windows_ is read only at click time, which
// lets the inverse and picture windows be created after this one.
Tsuidao::Tsuidao(Dialogs& dialogs, Windows& windows) : QDialog(nullptr), dialogs_(dialogs), windows_(windows) {
    setObjectName("Tsuidao");
    setWindowTitle(QStringLiteral("隧道超欠挖坐标转换自定义坐标工具"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);

    GroupBox1 = new QGroupBox(QStringLiteral("隧道某里程断面基准点三维坐标"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto* g1 = new QGridLayout(GroupBox1);
    Edit1 = MakeEdit(GroupBox1, "Edit1", QStringLiteral("404485.530"));
    Edit2 = MakeEdit(GroupBox1, "Edit2", QStringLiteral("598090.754"));
    Edit3 = MakeEdit(GroupBox1, "Edit3", QStringLiteral("282.180"));
    AddLabelled(g1, MakeLabel(GroupBox1, "Label1", QStringLiteral("X0"), Edit1), 0);
    AddLabelled(g1, MakeLabel(GroupBox1, "Label2", QStringLiteral("Y0"), Edit2), 1);
    AddLabelled(g1, MakeLabel(GroupBox1, "Label3", QStringLiteral("Z0"), Edit3), 2);
    left->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("某里程断面是否超欠挖实测点三维坐标"), this);
    GroupBox2->setObjectName("GroupBox2");
    auto* g2 = new QGridLayout(GroupBox2);
    Edit4 = MakeEdit(GroupBox2, "Edit4", QStringLiteral("404479.331"));
    Edit5 = MakeEdit(GroupBox2, "Edit5", QStringLiteral("598094.006"));
    Edit6 = MakeEdit(GroupBox2, "Edit6", QStringLiteral("286.753"));
    ComboBox1 = new QComboBox(GroupBox2);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({kLeft, kRight});
    // Index 1, the right side, is the default.
    ComboBox1->setCurrentIndex(1);
    // The short and the long hint are the same text.
    ComboBox1->setToolTip(QStringLiteral("此点位于线路大里程方向哪侧"));
    ComboBox1->setStatusTip(QStringLiteral("此点位于线路大里程方向哪侧"));
    Button3 = new QPushButton(QStringLiteral("计算基准点"), GroupBox2);
    Button3->setObjectName("Button3");
    // With auto-default off, Enter in a field does not press this button.
    Button3->setAutoDefault(false);
    Button3->setToolTip(QStringLiteral(
        "根据实测点计算断面基准点x0,y0,z0坐标，并填入左侧对应位置同时判断实测点在线路位置。"));
    AddLabelled(g2, MakeLabel(GroupBox2, "Label4", QStringLiteral("Xa"), Edit4), 0);
    AddLabelled(g2, MakeLabel(GroupBox2, "Label5", QStringLiteral("Ya"), Edit5), 1);
    AddLabelled(g2, MakeLabel(GroupBox2, "Label6", QStringLiteral("Za"), Edit6), 2);
    AddLabelled(g2, MakeLabel(GroupBox2, "Label7", QStringLiteral("位于线路位置"), ComboBox1), 3);
    g2->addWidget(Button3, 4, 0, 1, 2);
    left->addWidget(GroupBox2);

    GroupBox3 = new QGroupBox(QStringLiteral("自定义坐标"), this);
    GroupBox3->setObjectName("GroupBox3");
    auto* g3 = new QGridLayout(GroupBox3);
    // Result fields: written only by ShowSectionPoint.
    Edit7 = MakeResultField(GroupBox3, "Edit7", QString());
    Edit8 = MakeResultField(GroupBox3, "Edit8", QString());
    AddLabelled(g3, MakeLabel(GroupBox3, "Label8", QStringLiteral("Xn"), Edit7), 0);
    AddLabelled(g3, MakeLabel(GroupBox3, "Label9", QStringLiteral("Yn"), Edit8), 1);
    left->addWidget(GroupBox3);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("计算"), this);
    Button1->setObjectName("Button1");
    Button1->setAutoDefault(false);
    Button1->setToolTip(QStringLiteral("转换坐标"));
    Button2 = new QPushButton(QStringLiteral("清空"), this);
    Button2->setObjectName("Button2");
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    left->addLayout(buttons);
    Label10 = MakeLinkLabel(this, "Label10", QStringLiteral("自定义坐标系示意图"));
    left->addWidget(Label10);

    Memo1 = MakeHelpMemo(this, "Memo1", helpLines());
    Memo1->setToolTip(QStringLiteral("点击此内容，按向下箭头可看隐藏部分内容"));
    layout->addWidget(Memo1);

    // CaptionReset restores Button1's caption after "已经计算"; Timer1 only aliases its timer.
    Caption = new CaptionReset(Button1, QStringLiteral("计算"), this);
    Timer1 = Caption->Timer1;
    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button3Click(); }));
    connect(Label10, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { Label10Click(); }));
    FixToolWindow(this);
}

// All six coordinates go in as text and are parsed by SectionTransformTexts; the side goes in as a
// bool that is true only when the combo box shows kLeft.
void Tsuidao::Button1Click() {
    try {
        ShowSectionPoint(SectionTransformTexts(TextOf(Edit1), TextOf(Edit2), TextOf(Edit3), TextOf(Edit4),
                                               TextOf(Edit5), TextOf(Edit6), ComboBox1->currentText() == kLeft));
    } catch (const Error&) {
        Caption->cancel();
        dialogs_.message(this, QStringLiteral("数据输入错误"));
        return;
    }
    // Reached only after a successful transform, so a failed one never shows "已经计算".
    Caption->show(QStringLiteral("已经计算"));
    Caption->arm();
}

// Does nothing, without a message, when there is no inverse window.
void Tsuidao::Button3Click() {
    if (LongAction::Running() || windows_.Form3 == nullptr) return;
    TForm3& inverse = *windows_.Form3;
    // Only Xa and Ya are copied into the inverse window's fields; Za is not used here.
    inverse.Edit1->setText(Edit4->text());
    inverse.Edit2->setText(Edit5->text());
    // Without elements there is no base point: the fields keep theirs rather than take the inverse
    // window's texts of some earlier point.
    if (const auto route = inverse.Compute()) ShowBasePoint(LocateBasePoint(*route));
}

void Tsuidao::Button2Click() {
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) e->clear();
}

// Forwards to CaptionReset, which does the caption timing.
void Tsuidao::Timer1Timer() {
    Caption->Timer1Timer();
}

void Tsuidao::Label10Click() {
    ShowWithoutBlocking(windows_.suidaofutu);
}

// Called by Button3Click and by the one-click window after its run. The side index follows the
// order of the items added in the constructor: 0 for left, 1 for right.
void Tsuidao::ShowBasePoint(const BasePointTexts& basePoint) {
    Edit1->setText(ToQString(basePoint.X0));
    Edit2->setText(ToQString(basePoint.Y0));
    Edit3->setText(ToQString(basePoint.Z0));
    if (basePoint.SideLeft) ComboBox1->setCurrentIndex(*basePoint.SideLeft ? 0 : 1);
}

// Called by Button1Click and by the one-click window after its run.
void Tsuidao::ShowSectionPoint(const SectionPointTexts& point) {
    Edit7->setText(ToQString(point.Xn));
    Edit8->setText(ToQString(point.Yn));
}

}  // namespace ferolin
