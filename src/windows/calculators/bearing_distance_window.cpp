/*
 * Computes point B's coordinates from point A, the distance A to B and the azimuth A to B, redoing
 * the sum on every edit of any of the four input fields. The constructor builds the labelled
 * inputs and a result group, then connects each field's textChanged to a handler that calls
 * PointFromBearing. PointFromBearing reads all four fields as text, hands them to the core
 * calculator and writes its XB and YB texts back. Each handler is wrapped by Guarded together with
 * dialogs_.
 */
#include "windows/calculators/bearing_distance_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "core/calculators/bearing.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"

namespace ferolin {

BearingDistanceWindow::BearingDistanceWindow(Dialogs& dialogs) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("BearingDistanceWindow");
    setWindowTitle(QStringLiteral("由方位角求坐标"));
    auto* layout = new QGridLayout(this);
    const QColor fuchsia(255, 0, 255);
    xaEdit = MakeEdit(this, "xaEdit", QStringLiteral("0"));
    yaEdit = MakeEdit(this, "yaEdit", QStringLiteral("0"));
    // YA gets the same fuchsia text as the YB result field below, so the colour pairs each Y input
    // with its Y output.
    QPalette p = yaEdit->palette();
    p.setColor(QPalette::Text, fuchsia);
    yaEdit->setPalette(p);
    distanceEdit = MakeEdit(this, "distanceEdit", QStringLiteral("100"));
    azimuthEdit = MakeEdit(this, "azimuthEdit", QStringLiteral("45"));
    AddLabelled(layout, MakeLabel(this, "xaLabel", QStringLiteral("点A坐标XA"), xaEdit), 0);
    AddLabelled(layout, MakeLabel(this, "yaLabel", QStringLiteral("YA"), yaEdit), 0, 2);
    AddLabelled(layout, MakeLabel(this, "distanceLabel", QStringLiteral("AB点间距"), distanceEdit), 1);
    AddLabelled(layout, MakeLabel(this, "azimuthLabel", QStringLiteral("A>B方位角"), azimuthEdit), 1, 2);
    layout->addWidget(MakeLabel(this, "degreesUnitLabel", QStringLiteral("度"), azimuthEdit), 1, 4);

    resultGroup = new QGroupBox(QStringLiteral("所求B点坐标"), this);
    resultGroup->setObjectName("resultGroup");
    auto* g = new QGridLayout(resultGroup);
    // These seed texts match the default inputs: with XA=0, YA=0, distance 100 and azimuth 45°,
    // 100·cos 45° = 100·sin 45° ≈ 70.710678. They must be kept in step with the defaults by hand,
    // because no computation runs during construction.
    xbEdit = MakeResultField(resultGroup, "xbEdit", QStringLiteral("70.710678"));
    ybEdit = MakeResultField(resultGroup, "ybEdit", QStringLiteral("70.710678"), fuchsia);
    AddLabelled(g, MakeLabel(resultGroup, "xbLabel", QStringLiteral("XB"), xbEdit), 0);
    AddLabelled(g, MakeLabel(resultGroup, "ybLabel", QStringLiteral("YB"), ybEdit), 0, 2);
    // The result group spans row 2 and all five columns above it, the unit label included.
    layout->addWidget(resultGroup, 2, 0, 1, 5);

    // The connections are made only after every field holds its initial text, so filling the
    // fields does not trigger a recomputation.
    connect(xaEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { xaChanged(); }));
    connect(yaEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { yaChanged(); }));
    connect(distanceEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { distanceChanged(); }));
    connect(azimuthEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { azimuthChanged(); }));
    FixToolWindow(this);
}

void BearingDistanceWindow::PointFromBearing() {
    // The qualified name reaches the free core function; inside the class, an unqualified call
    // would find this member of the same name.
    const BearingPointTexts b =
        ferolin::PointFromBearing(TextOf(xaEdit), TextOf(yaEdit), TextOf(distanceEdit), TextOf(azimuthEdit));
    xbEdit->setText(ToQString(b.XB));
    ybEdit->setText(ToQString(b.YB));
}

// All four handlers do the same thing, recomputing from every field, so the result always reflects
// all current inputs and not only the field that changed.
void BearingDistanceWindow::xaChanged() { PointFromBearing(); }

void BearingDistanceWindow::yaChanged() { PointFromBearing(); }

void BearingDistanceWindow::distanceChanged() { PointFromBearing(); }

void BearingDistanceWindow::azimuthChanged() { PointFromBearing(); }

}  // namespace ferolin
