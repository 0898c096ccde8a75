/*
 * A dialog that computes the azimuth and distance from point A to point B and draws a small
 * bearing figure in its lower left corner. Any edit to one of the four coordinate fields calls
 * UpdateAzimuth. UpdateAzimuth passes the four texts to the free calculator, writes the three
 * result fields and stores the whole-degree figure in figure_ (or sets invalid_) for paintEvent to
 * draw. The pick buttons call pick, which holds the gate while CadPickPoint waits in the drawing.
 * pick then writes the rounded coordinates into a pair of fields, and those fields' change signals
 * drive the recomputation.
 */
#include "windows/cad_tools/azimuth_window.h"

#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/cad.h"
#include "core/calculators/azimuth.h"
#include "core/numbers.h"
#include "core/thousandths.h"
#include "drawing/drawing_application.h"
#include "ui/guarded.h"
#include "windows/cad_tools/field_look.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"

namespace ferolin {

namespace {

// The corner of the client area the bearing figure takes (it is centred 35 pixels from the left and
// bottom edges, radius 35, and "无效图形" is written right of its centre): no control may sit there.
constexpr int kFigureWidth = 110;
constexpr int kFigureHeight = 80;

}  // namespace

AzimuthWindow::AzimuthWindow(Dialogs& dialogs, LongActionGate& gate, Cad* cad)
    : QDialog(nullptr), dialogs_(dialogs), gate_(gate), cad_(cad) {
    setObjectName("AzimuthWindow");
    setWindowTitle(QStringLiteral("方位角计算"));

    // The starting points A(0,0) and B(100,100) match the prefilled results: 45 degrees, 45-0-0,
    // and a distance of √(100²+100²) ≈ 141.421. These texts are set before the connections below,
    // so nothing is recomputed at construction and figure_ stays empty until the first edit.
    xaEdit = MakeEdit(this, "xaEdit", QStringLiteral("0"));
    yaEdit = MakeEdit(this, "yaEdit", QStringLiteral("0"));
    xbEdit = MakeEdit(this, "xbEdit", QStringLiteral("100"));
    ybEdit = MakeEdit(this, "ybEdit", QStringLiteral("100"));
    azimuthEdit = MakeResultField(this, "azimuthEdit", QStringLiteral("45"));
    azimuthDmsEdit = MakeResultField(this, "azimuthDmsEdit", QStringLiteral("45-0-0"));
    distanceEdit = MakeResultField(this, "distanceEdit", QStringLiteral("AB间距=141.421"));
    UseLargeFont({xaEdit, yaEdit, xbEdit, ybEdit, azimuthEdit, azimuthDmsEdit, distanceEdit});
    ShowTextIn(yaEdit, kFuchsia);
    ShowTextIn(ybEdit, kFuchsia);

    xaLabel = MakeLabel(this, "xaLabel", QStringLiteral("点A坐标XA"), xaEdit);
    yaLabel = MakeLabel(this, "yaLabel", QStringLiteral("YA"), yaEdit);
    xbLabel = MakeLabel(this, "xbLabel", QStringLiteral("点B的坐标XB"), xbEdit);
    ybLabel = MakeLabel(this, "ybLabel", QStringLiteral("YB"), ybEdit);
    pickAButton = new QPushButton(QStringLiteral("拾取A点..."), this);
    pickAButton->setObjectName("pickAButton");
    pickBButton = new QPushButton(QStringLiteral("拾取B点..."), this);
    pickBButton->setObjectName("pickBButton");
    swapXYToggle = new QCheckBox(QStringLiteral("XY坐标互换"), this);
    swapXYToggle->setObjectName("swapXYToggle");
    swapXYToggle->setToolTip(QStringLiteral("如果XY需要互换，请在拾取坐标之前选择"));
    azimuthLabel = MakeLabel(this, "azimuthLabel", QStringLiteral("A＞B方位角："), azimuthEdit);
    degreesUnitLabel = MakeLabel(this, "degreesUnitLabel", QStringLiteral("度"), azimuthEdit);
    azimuthDmsLabel = MakeLabel(this, "azimuthDmsLabel", QStringLiteral("度、分、秒"), azimuthDmsEdit);
    // The distance field says what it holds in its own text; this label, never shown, names it for
    // accessibility tools.
    QLabel* distanceName = MakeLabel(this, "distanceLabel", QStringLiteral("AB间距"), distanceEdit);
    distanceName->hide();

    auto* layout = new QVBoxLayout(this);
    auto* points = new QGridLayout;
    AddLabelled(points, xaLabel, 0);
    AddLabelled(points, yaLabel, 0, 2);
    points->addWidget(pickAButton, 0, 4);
    AddLabelled(points, xbLabel, 1);
    AddLabelled(points, ybLabel, 1, 2);
    points->addWidget(pickBButton, 1, 4);
    points->addWidget(swapXYToggle, 2, 0, 1, 5);
    layout->addLayout(points);

    auto* bottom = new QHBoxLayout;
    auto* figureCorner = new QWidget(this);  // left empty: the figure is drawn on the window beneath it
    figureCorner->setObjectName("FigureCorner");
    figureCorner->setFixedSize(kFigureWidth, kFigureHeight);
    // Bottom alignment keeps the empty corner where paintEvent draws, since the figure is placed
    // relative to the window's bottom edge.
    bottom->addWidget(figureCorner, 0, Qt::AlignBottom);
    auto* results = new QGridLayout;
    AddLabelled(results, azimuthLabel, 0);
    results->addWidget(degreesUnitLabel, 0, 2);
    results->addWidget(azimuthDmsEdit, 1, 1);
    results->addWidget(azimuthDmsLabel, 1, 2);
    results->addWidget(distanceEdit, 2, 1);
    bottom->addLayout(results);
    layout->addLayout(bottom);
    // The zero bottom margin lets the corner reach the bottom edge; the figure's centre lies 35
    // pixels above that edge.
    layout->setContentsMargins(11, 11, 11, 0);

    connect(xaEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { xaChanged(); }));
    connect(yaEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { yaChanged(); }));
    connect(xbEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { xbChanged(); }));
    connect(ybEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { ybChanged(); }));
    connect(pickAButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { pickA(); }));
    connect(pickBButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { pickB(); }));
    gate_.add({pickAButton, pickBButton});
    FixToolWindow(this);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Runs after every edit of a coordinate field, including the edits pick makes. Of the calculator's
// results only FigureDegrees is optional, and its absence marks the input as invalid.
void AzimuthWindow::UpdateAzimuth() {
    const AzimuthTexts t = ferolin::UpdateAzimuth(TextOf(xaEdit), TextOf(yaEdit), TextOf(xbEdit), TextOf(ybEdit));
    azimuthEdit->setText(ToQString(t.Degrees));
    azimuthDmsEdit->setText(ToQString(t.Dms));
    distanceEdit->setText(ToQString(t.Distance));
    // A valid result replaces the figure and clears the mark. An invalid one keeps the previous
    // figure_, so paintEvent draws the old figure with the mark on top.
    if (t.FigureDegrees) {
        DrawAzimuthFigure(*t.FigureDegrees);
    } else {
        invalid_ = true;  // written over whatever figure is there
        update();
    }
}

void AzimuthWindow::DrawAzimuthFigure(int degrees) {
    figure_ = degrees;
    invalid_ = false;
    update();
}

void AzimuthWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Before the first edit neither flag is set, and only the dialog itself is painted.
    if (!figure_ && !invalid_) return;
    QPainter painter(this);
    const int h = height();
    if (figure_) {
        // BearingFigure receives the height because the figure is anchored to the bottom edge;
        // when the window is resized, the figure moves with that edge.
        for (const PixelLine& l : BearingFigure(*figure_, h)) painter.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
    if (invalid_) {
        // The text box starts at the figure's centre, 35 in and 35 up, and runs to the right edge.
        // For example, with a height of 200 its top is at y=165.
        painter.drawText(QRect(35, h - 35, width() - 35, 35), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("无效图形"));
    }
}

// Each of the four handlers recomputes everything; they differ only in which field fired.
void AzimuthWindow::xaChanged() { UpdateAzimuth(); }

void AzimuthWindow::yaChanged() { UpdateAzimuth(); }

void AzimuthWindow::xbChanged() { UpdateAzimuth(); }

void AzimuthWindow::ybChanged() { UpdateAzimuth(); }

void AzimuthWindow::pickA() { pick(true, xaEdit, yaEdit); }

void AzimuthWindow::pickB() { pick(false, xbEdit, ybEdit); }

// Fills one pair of fields from a point picked in the drawing. The recomputation comes from those
// fields' own change signals.
void AzimuthWindow::pick(bool first, QLineEdit* xField, QLineEdit* yField) {
    // A click while the gate reports another long action running is ignored.
    if (gate_.running()) return;
    // With no drawing, p keeps its default value and is reported below as a failed pick.
    PickedPoint p;
    {
        // The pick waits in the drawing's own event loop: no second pick meanwhile.
        const LongAction hold(gate_, QStringLiteral("拾取点"), {pickAButton, pickBButton}, {});
        if (cad_ != nullptr) {
            p = CadPickPoint(*cad_, first ? "请你拾取第一点:" : "请你拾取第二点:");
        }
    }
    if (!p.ok) {
        // A cancelled pick keeps the coordinates the fields hold.
        dialogs_.message(this, first ? QStringLiteral("拾取第一点失败,请检查是否打开AutoCAD")
                                     : QStringLiteral("拾取第二点失败,请检查是否打开AutoCAD"));
        return;
    }
    dialogs_.message(this, first ? QStringLiteral("拾取第一点成功") : QStringLiteral("拾取第二点成功"));
    // Each setText fires textChanged, so the results are recomputed once per written coordinate.
    // The first recomputation pairs the new X with the old Y.
    xField->setText(ToQString(NumberToText(RoundThousandthsHalfEven(p.x))));
    yField->setText(ToQString(NumberToText(RoundThousandthsHalfEven(p.y))));
    // The swap exchanges the texts already written, which fires two more recomputations; the last
    // one sees the swapped pair. The box is read only here, so checking it after a pick leaves the
    // fields as they are.
    if (swapXYToggle->isChecked()) {
        const QString x = xField->text();
        xField->setText(yField->text());
        yField->setText(x);
    }
}

}  // namespace ferolin
