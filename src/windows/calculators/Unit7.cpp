/*
 * Two cosine-rule calculators sit beside a triangle picture. The upper part takes sides a, b and c
 * and fills in angles A, B and C. The lower part takes a, b and the included angle C and fills in
 * side c. TriangleAngles and ThirdSide do the arithmetic; this file reads the fields as text,
 * writes the results and shows a message after each calculation. Colours pair each input with its
 * result: a and A are fuchsia, c and C are blue, and the side labels are dark red.
 */
#include "windows/calculators/Unit7.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/calculators/triangle.h"
#include "windows/calculators/triangle_picture.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"

namespace ferolin {

namespace {

const QColor kDarkRed(128, 0, 0);
const QColor kFuchsia(255, 0, 255);

// Changes one colour role in a copy of the widget's palette and sets the copy back, so only this
// widget changes.
void setColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

// The default QColor is invalid, so a field given no colour keeps its palette's text colour.
QLineEdit* input(QWidget* parent, const char* name, const QString& text, const QColor& colour = QColor()) {
    QLineEdit* e = MakeEdit(parent, name, text);
    if (colour.isValid()) setColour(e, QPalette::Text, colour);
    return e;
}

QLabel* sideLabel(QWidget* parent, const char* name, const QString& caption, QWidget* field,
                  const QColor& colour = kDarkRed) {
    QLabel* l = MakeLabel(parent, name, caption, field);
    setColour(l, QPalette::WindowText, colour);
    return l;
}

}  // namespace

TForm7::TForm7(Dialogs& dialogs, Windows&) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("TForm7");
    setWindowTitle(QStringLiteral("余弦定理求角度和边   公式c*c=a*a+b*b-2*a*b*cos(C)"));
    auto* layout = new QHBoxLayout(this);
    Image1 = new TrianglePicture(this);
    layout->addWidget(Image1, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    layout->addLayout(right);

    auto* upper = new QGridLayout;
    Edit1 = input(this, "Edit1", QStringLiteral("210"), kFuchsia);
    Edit2 = input(this, "Edit2", QStringLiteral("280"));
    Edit3 = input(this, "Edit3", QStringLiteral("350"), Qt::blue);
    Button1 = new QPushButton(QStringLiteral("计算"), this);
    Button1->setObjectName("Button1");
    Button1->setAutoDefault(false);
    // The result fields stay empty until a calculation is run.
    Edit4 = MakeResultField(this, "Edit4", QString(), kFuchsia);
    Edit5 = MakeResultField(this, "Edit5", QString());
    Edit6 = MakeResultField(this, "Edit6", QString(), Qt::blue);
    AddLabelled(upper, sideLabel(this, "Label1", QStringLiteral("三角边a"), Edit1), 0);
    AddLabelled(upper, sideLabel(this, "Label2", QStringLiteral("三角边b"), Edit2), 1);
    AddLabelled(upper, sideLabel(this, "Label3", QStringLiteral("三角边c"), Edit3), 2);
    upper->addWidget(Button1, 3, 0, 1, 2);
    AddLabelled(upper, MakeLabel(this, "Label4", QStringLiteral("角A（度）"), Edit4), 0, 2);
    AddLabelled(upper, MakeLabel(this, "Label5", QStringLiteral("角B（度）"), Edit5), 1, 2);
    AddLabelled(upper, MakeLabel(this, "Label6", QStringLiteral("角C（度）"), Edit6), 2, 2);
    right->addLayout(upper);

    // A 4-pixel bar with no text that separates the two calculators. Nothing in this file changes
    // its value from 0.
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setTextVisible(false);
    Gauge1->setValue(0);
    Gauge1->setFixedHeight(4);
    right->addWidget(Gauge1);

    auto* lower = new QGridLayout;
    edt1 = input(this, "edt1", QStringLiteral("300"), kFuchsia);
    edt2 = input(this, "edt2", QStringLiteral("400"));
    edt3 = input(this, "edt3", QStringLiteral("90"), Qt::blue);
    btn3 = new QPushButton(QStringLiteral("计算"), this);
    btn3->setObjectName("btn3");
    btn3->setAutoDefault(false);
    edt4 = MakeResultField(this, "edt4", QString(), Qt::blue);
    AddLabelled(lower, sideLabel(this, "lbl1", QStringLiteral("三角边a"), edt1), 0);
    AddLabelled(lower, sideLabel(this, "lbl2", QStringLiteral("三角边b"), edt2), 1);
    AddLabelled(lower, sideLabel(this, "lbl3", QStringLiteral("边c对应的内角C(度)"), edt3, Qt::red), 2);
    lower->addWidget(btn3, 3, 0, 1, 2);
    AddLabelled(lower, MakeLabel(this, "lbl4", QStringLiteral("三角边c="), edt4), 0, 2);
    right->addLayout(lower);

    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    connect(btn3, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { btn3Click(); }));
    FixToolWindow(this);
}

void TForm7::Button1Click() {
    // The default sides 210, 280 and 350 form a right triangle, since 210² + 280² = 350². That
    // gives C = 90, A about 36.87 and B about 53.13.
    const auto angles = TriangleAngles(TextOf(Edit1), TextOf(Edit2), TextOf(Edit3));
    if (!angles) {
        // The results are cleared so that angles from an earlier triangle are not left beside
        // sides that no longer form one.
        for (QLineEdit* e : {Edit4, Edit5, Edit6}) e->clear();
        dialogs_.message(this, QStringLiteral("三边不能构成三角形！"));
        return;
    }
    Edit4->setText(ToQString(angles->A));
    Edit5->setText(ToQString(angles->B));
    Edit6->setText(ToQString(angles->C));
    dialogs_.message(this, QStringLiteral("三角形内角计算完成"));
}

void TForm7::btn3Click() {
    // There is no failure branch: Side and Message are always shown. The defaults 300, 400 and 90
    // give c = √(90000 + 160000 − 0) = 500.
    const ThirdSideAnswer answer = ThirdSide(TextOf(edt1), TextOf(edt2), TextOf(edt3));
    edt4->setText(ToQString(answer.Side));
    dialogs_.message(this, ToQString(answer.Message));
}

}  // namespace ferolin
