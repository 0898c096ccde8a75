/*
 * Applies the law of cosines twice in one window, with a fixed triangle picture on the left. The
 * upper grid turns sides a, b and c into the angles A, B and C, and the lower grid turns sides a
 * and b with the included angle C into side c. A thin divider separates the two grids. Each
 * compute button runs a handler wrapped by Guarded with dialogs_; the handler passes the field
 * texts to the core calculator, writes its results and reports through dialogs_.message.
 */
#include "windows/calculators/triangle_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/calculators/triangle.h"
#include "ui/guarded.h"
#include "windows/calculators/triangle_picture.h"
#include "windows/kit/controls.h"

namespace ferolin {

namespace {

// Fuchsia marks side a and angle A and blue marks side c and angle C, in both grids, so matching
// colours pair each side with its opposite angle.
const QColor kDarkRed(128, 0, 0);
const QColor kFuchsia(255, 0, 255);

// Changes a single palette role and leaves the widget's other colours as they are.
void setColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

// The default QColor() is invalid, so an input made without a colour keeps the normal palette
// text.
QLineEdit* input(QWidget* parent, const char* name, const QString& text, const QColor& colour = QColor()) {
    QLineEdit* e = MakeEdit(parent, name, text);
    if (colour.isValid()) setColour(e, QPalette::Text, colour);
    return e;
}

// Captions are dark red unless the caller asks otherwise; the included-angle caption passes red.
QLabel* sideLabel(QWidget* parent, const char* name, const QString& caption, QWidget* field,
                  const QColor& colour = kDarkRed) {
    QLabel* l = MakeLabel(parent, name, caption, field);
    setColour(l, QPalette::WindowText, colour);
    return l;
}

}  // namespace

TriangleWindow::TriangleWindow(Dialogs& dialogs) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("TriangleWindow");
    setWindowTitle(QStringLiteral("余弦定理求角度和边   公式c*c=a*a+b*b-2*a*b*cos(C)"));
    auto* layout = new QHBoxLayout(this);
    picture = new TrianglePicture(this);
    picture->setObjectName("picture");
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    layout->addLayout(right);

    auto* upper = new QGridLayout;
    // The defaults form a right triangle: 210² + 280² = 44100 + 78400 = 122500 = 350², so C = 90°.
    // A = acos((280² + 350² − 210²)/(2·280·350)) = acos(156800/196000) = acos(0.8) ≈ 36.87°, and B
    // ≈ 53.13°.
    sideAEdit = input(this, "sideAEdit", QStringLiteral("210"), kFuchsia);
    sideBEdit = input(this, "sideBEdit", QStringLiteral("280"));
    sideCEdit = input(this, "sideCEdit", QStringLiteral("350"), Qt::blue);
    anglesButton = new QPushButton(QStringLiteral("计算"), this);
    anglesButton->setObjectName("anglesButton");
    anglesButton->setAutoDefault(false);
    angleAEdit = MakeResultField(this, "angleAEdit", QString(), kFuchsia);
    angleBEdit = MakeResultField(this, "angleBEdit", QString());
    angleCEdit = MakeResultField(this, "angleCEdit", QString(), Qt::blue);
    AddLabelled(upper, sideLabel(this, "sideALabel", QStringLiteral("三角边a"), sideAEdit), 0);
    AddLabelled(upper, sideLabel(this, "sideBLabel", QStringLiteral("三角边b"), sideBEdit), 1);
    AddLabelled(upper, sideLabel(this, "sideCLabel", QStringLiteral("三角边c"), sideCEdit), 2);
    upper->addWidget(anglesButton, 3, 0, 1, 2);
    AddLabelled(upper, MakeLabel(this, "angleALabel", QStringLiteral("角A（度）"), angleAEdit), 0, 2);
    AddLabelled(upper, MakeLabel(this, "angleBLabel", QStringLiteral("角B（度）"), angleBEdit), 1, 2);
    AddLabelled(upper, MakeLabel(this, "angleCLabel", QStringLiteral("角C（度）"), angleCEdit), 2, 2);
    right->addLayout(upper);

    // A textless progress bar held at 0 and 4 px tall works only as a horizontal rule between the
    // two grids.
    divider = new QProgressBar(this);
    divider->setObjectName("divider");
    divider->setTextVisible(false);
    divider->setValue(0);
    divider->setFixedHeight(4);
    right->addWidget(divider);

    auto* lower = new QGridLayout;
    // With these defaults the third side is √(300² + 400² − 2·300·400·cos 90°) = √250000 = 500.
    twoSidesAEdit = input(this, "twoSidesAEdit", QStringLiteral("300"), kFuchsia);
    twoSidesBEdit = input(this, "twoSidesBEdit", QStringLiteral("400"));
    includedAngleEdit = input(this, "includedAngleEdit", QStringLiteral("90"), Qt::blue);
    thirdSideButton = new QPushButton(QStringLiteral("计算"), this);
    thirdSideButton->setObjectName("thirdSideButton");
    thirdSideButton->setAutoDefault(false);
    thirdSideEdit = MakeResultField(this, "thirdSideEdit", QString(), Qt::blue);
    AddLabelled(lower, sideLabel(this, "twoSidesALabel", QStringLiteral("三角边a"), twoSidesAEdit), 0);
    AddLabelled(lower, sideLabel(this, "twoSidesBLabel", QStringLiteral("三角边b"), twoSidesBEdit), 1);
    AddLabelled(lower,
                sideLabel(this, "includedAngleLabel", QStringLiteral("边c对应的内角C(度)"), includedAngleEdit, Qt::red),
                2);
    lower->addWidget(thirdSideButton, 3, 0, 1, 2);
    AddLabelled(lower, MakeLabel(this, "thirdSideLabel", QStringLiteral("三角边c="), thirdSideEdit), 0, 2);
    right->addLayout(lower);

    connect(anglesButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeAngles(); }));
    connect(thirdSideButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeThirdSide(); }));
    FixToolWindow(this);
}

// An empty result means the three sides form no triangle. All three angle fields are then cleared
// so that angles from an earlier run do not stand beside the error message.
void TriangleWindow::computeAngles() {
    const auto angles = TriangleAngles(TextOf(sideAEdit), TextOf(sideBEdit), TextOf(sideCEdit));
    if (!angles) {
        for (QLineEdit* e : {angleAEdit, angleBEdit, angleCEdit}) e->clear();
        dialogs_.message(this, QStringLiteral("三边不能构成三角形！"));
        return;
    }
    angleAEdit->setText(ToQString(angles->A));
    angleBEdit->setText(ToQString(angles->B));
    angleCEdit->setText(ToQString(angles->C));
    dialogs_.message(this, QStringLiteral("三角形内角计算完成"));
}

// The side text is written even when the answer is an error, and the answer's own message is shown
// in every case.
void TriangleWindow::computeThirdSide() {
    const ThirdSideAnswer answer = ThirdSide(TextOf(twoSidesAEdit), TextOf(twoSidesBEdit), TextOf(includedAngleEdit));
    thirdSideEdit->setText(ToQString(answer.Side));
    dialogs_.message(this, ToQString(answer.Message));
}

}  // namespace ferolin
