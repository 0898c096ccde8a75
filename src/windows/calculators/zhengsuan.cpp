/*
 * Builds the dialog that finds point B from point A's coordinates, the distance A to B and the
 * azimuth A to B, and keeps B up to date while the inputs are typed. The constructor lays out four
 * input edits, plus two result fields in a group. It connects each input's textChanged, through
 * Guarded with the window's Dialogs, to its EditNChange handler. All four handlers call
 * PointFromBearing, which hands the four texts to the core calculation and writes the two result
 * texts back. No state is kept between calls beyond the edits themselves.
 */
#include "windows/calculators/zhengsuan.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "core/calculators/bearing.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"

namespace ferolin {

TFormzhengsuan::TFormzhengsuan(Dialogs& dialogs, Windows&) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("TFormzhengsuan");
    setWindowTitle(QStringLiteral("由方位角求坐标"));
    auto* layout = new QGridLayout(this);
    const QColor fuchsia(255, 0, 255);
    Edit1 = MakeEdit(this, "Edit1", QStringLiteral("0"));
    Edit2 = MakeEdit(this, "Edit2", QStringLiteral("0"));
    // The YA input here and the YB result below both get fuchsia text, so the two Y values read as
    // a pair.
    QPalette p = Edit2->palette();
    p.setColor(QPalette::Text, fuchsia);
    Edit2->setPalette(p);
    Edit3 = MakeEdit(this, "Edit3", QStringLiteral("100"));
    Edit4 = MakeEdit(this, "Edit4", QStringLiteral("45"));
    AddLabelled(layout, MakeLabel(this, "Label1", QStringLiteral("点A坐标XA"), Edit1), 0);
    AddLabelled(layout, MakeLabel(this, "Label2", QStringLiteral("YA"), Edit2), 0, 2);
    AddLabelled(layout, MakeLabel(this, "Label3", QStringLiteral("AB点间距"), Edit3), 1);
    AddLabelled(layout, MakeLabel(this, "Label4", QStringLiteral("A>B方位角"), Edit4), 1, 2);
    layout->addWidget(MakeLabel(this, "Label7", QStringLiteral("度"), Edit4), 1, 4);

    GroupBox1 = new QGroupBox(QStringLiteral("所求B点坐标"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto* g = new QGridLayout(GroupBox1);
    // The starting results agree with the starting inputs. A at (0, 0), distance 100 and azimuth
    // 45° give 100·cos 45° = 100·sin 45° ≈ 70.710678 for both XB and YB. The first edit replaces
    // them with the computed texts.
    Edit5 = MakeResultField(GroupBox1, "Edit5", QStringLiteral("70.710678"));
    Edit6 = MakeResultField(GroupBox1, "Edit6", QStringLiteral("70.710678"), fuchsia);
    AddLabelled(g, MakeLabel(GroupBox1, "Label5", QStringLiteral("XB"), Edit5), 0);
    AddLabelled(g, MakeLabel(GroupBox1, "Label6", QStringLiteral("YB"), Edit6), 0, 2);
    layout->addWidget(GroupBox1, 2, 0, 1, 5);

    // Every keystroke in any of the four inputs recomputes B at once; there is nothing to press.
    connect(Edit1, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit1Change(); }));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit2Change(); }));
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit3Change(); }));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit4Change(); }));
    FixToolWindow(this);
}

void TFormzhengsuan::PointFromBearing() {
    // The texts go to the core unparsed, so parsing, rounding and the not-a-number case are all
    // decided there. This method only copies XB and YB back.
    const BearingPointTexts b = ferolin::PointFromBearing(TextOf(Edit1), TextOf(Edit2), TextOf(Edit3), TextOf(Edit4));
    Edit5->setText(ToQString(b.XB));
    Edit6->setText(ToQString(b.YB));
}

void TFormzhengsuan::Edit1Change() {
    PointFromBearing();
}

void TFormzhengsuan::Edit2Change() {
    PointFromBearing();
}

void TFormzhengsuan::Edit3Change() {
    PointFromBearing();
}

void TFormzhengsuan::Edit4Change() {
    PointFromBearing();
}

}  // namespace ferolin
