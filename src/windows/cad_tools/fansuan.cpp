/*
 * A dialog that computes the azimuth and distance from point A (Edit1, Edit2) to point B (Edit3,
 * Edit4) and draws a bearing figure in its lower left corner. Every edit of those four fields
 * calls UpdateAzimuth. UpdateAzimuth writes the degrees, d-m-s and distance texts to Edit5 to
 * Edit7 and stores the whole-degree figure, or an invalid mark, for paintEvent. Button1 and
 * Button2 pick a point in whatever drawing windows_.Drawing names at that moment. They hold a
 * LongAction during the pick and then write the rounded coordinates into the fields, which
 * triggers the recomputation.
 */
#include "windows/cad_tools/fansuan.h"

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
#include "windows/cad_tools/field_look.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/window_set.h"

namespace ferolin {

namespace {

// The corner of the client area the bearing figure takes (it is centred 35 pixels from the left and
// bottom edges, radius 35, and "无效图形" is written right of its centre): no control may sit there.
constexpr int kFigureWidth = 110;
constexpr int kFigureHeight = 80;

}  // namespace

TFormfansuan::TFormfansuan(Dialogs& dialogs, Windows& windows)
    : QDialog(nullptr), dialogs_(dialogs), windows_(windows) {
    setObjectName("TFormfansuan");
    setWindowTitle(QStringLiteral("方位角计算"));

    // A(0,0) and B(100,100) give the prefilled results: 45 degrees, 45-0-0, and √(100²+100²) ≈
    // 141.421. The texts are set before any connection, so no recomputation runs at construction
    // and the corner stays blank until the first edit.
    Edit1 = MakeEdit(this, "Edit1", QStringLiteral("0"));
    Edit2 = MakeEdit(this, "Edit2", QStringLiteral("0"));
    Edit3 = MakeEdit(this, "Edit3", QStringLiteral("100"));
    Edit4 = MakeEdit(this, "Edit4", QStringLiteral("100"));
    Edit5 = MakeResultField(this, "Edit5", QStringLiteral("45"));
    Edit6 = MakeResultField(this, "Edit6", QStringLiteral("45-0-0"));
    Edit7 = MakeResultField(this, "Edit7", QStringLiteral("AB间距=141.421"));
    UseLargeFont({Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7});
    ShowTextIn(Edit2, kFuchsia);
    ShowTextIn(Edit4, kFuchsia);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("点A坐标XA"), Edit1);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("YA"), Edit2);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("点B的坐标XB"), Edit3);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("YB"), Edit4);
    Button1 = new QPushButton(QStringLiteral("拾取A点..."), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("拾取B点..."), this);
    Button2->setObjectName("Button2");
    CheckBox1 = new QCheckBox(QStringLiteral("XY坐标互换"), this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setToolTip(QStringLiteral("如果XY需要互换，请在拾取坐标之前选择"));
    Label5 = MakeLabel(this, "Label5", QStringLiteral("A＞B方位角："), Edit5);
    Label6 = MakeLabel(this, "Label6", QStringLiteral("度"), Edit5);
    Label7 = MakeLabel(this, "Label7", QStringLiteral("度、分、秒"), Edit6);
    // The distance field says what it holds in its own text; this label, never shown, names it for
    // accessibility tools.
    QLabel* distanceName = MakeLabel(this, "Edit7Name", QStringLiteral("AB间距"), Edit7);
    distanceName->hide();

    auto* layout = new QVBoxLayout(this);
    auto* points = new QGridLayout;
    AddLabelled(points, Label1, 0);
    AddLabelled(points, Label2, 0, 2);
    points->addWidget(Button1, 0, 4);
    AddLabelled(points, Label3, 1);
    AddLabelled(points, Label4, 1, 2);
    points->addWidget(Button2, 1, 4);
    points->addWidget(CheckBox1, 2, 0, 1, 5);
    layout->addLayout(points);

    auto* bottom = new QHBoxLayout;
    auto* figureCorner = new QWidget(this);  // left empty: the figure is drawn on the window beneath it
    figureCorner->setObjectName("FigureCorner");
    figureCorner->setFixedSize(kFigureWidth, kFigureHeight);
    // The empty corner sits at the bottom because the figure is measured from the window's bottom
    // edge.
    bottom->addWidget(figureCorner, 0, Qt::AlignBottom);
    auto* results = new QGridLayout;
    AddLabelled(results, Label5, 0);
    results->addWidget(Label6, 0, 2);
    results->addWidget(Edit6, 1, 1);
    results->addWidget(Label7, 1, 2);
    results->addWidget(Edit7, 2, 1);
    bottom->addLayout(results);
    layout->addLayout(bottom);
    // A zero bottom margin lets the corner reach the bottom edge; the figure's centre lies 35
    // pixels above it.
    layout->setContentsMargins(11, 11, 11, 0);

    connect(Edit1, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit1Change(); }));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit2Change(); }));
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit3Change(); }));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit4Change(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button2Click(); }));
    FixToolWindow(this);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Runs after every edit, including those made by a pick. Only FigureDegrees is optional, and its
// absence marks the input as invalid.
void TFormfansuan::UpdateAzimuth() {
    const AzimuthTexts t = ferolin::UpdateAzimuth(TextOf(Edit1), TextOf(Edit2), TextOf(Edit3), TextOf(Edit4));
    Edit5->setText(ToQString(t.Degrees));
    Edit6->setText(ToQString(t.Dms));
    Edit7->setText(ToQString(t.Distance));
    // A valid result replaces the figure and clears the mark. An invalid one keeps the old
    // figure_, which paintEvent draws with the mark on top.
    if (t.FigureDegrees) {
        DrawAzimuthFigure(*t.FigureDegrees);
    } else {
        invalid_ = true;  // written over whatever figure is there
        update();
    }
}

void TFormfansuan::DrawAzimuthFigure(int degrees) {
    figure_ = degrees;
    invalid_ = false;
    update();
}

void TFormfansuan::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Before the first edit nothing is drawn beyond the dialog itself.
    if (!figure_ && !invalid_) return;
    QPainter painter(this);
    const int h = height();
    if (figure_) {
        // The height is passed because the figure is anchored to the bottom edge and moves with it
        // on resize.
        for (const PixelLine& l : BearingFigure(*figure_, h)) painter.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
    if (invalid_) {
        // The text box starts at the figure's centre, 35 in and 35 up, and runs to the right edge.
        // For example, with a height of 200 its top is at y=165.
        painter.drawText(QRect(35, h - 35, width() - 35, 35), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("无效图形"));
    }
}

// Each coordinate field recomputes everything; the four handlers differ only in which field fired.
void TFormfansuan::Edit1Change() {
    UpdateAzimuth();
}

void TFormfansuan::Edit2Change() {
    UpdateAzimuth();
}

void TFormfansuan::Edit3Change() {
    UpdateAzimuth();
}

void TFormfansuan::Edit4Change() {
    UpdateAzimuth();
}

// Button1 fills the A pair, Button2 the B pair.
void TFormfansuan::Button1Click() {
    pick(true, Edit1, Edit2);
}

void TFormfansuan::Button2Click() {
    pick(false, Edit3, Edit4);
}

void TFormfansuan::pick(bool first, QLineEdit* xField, QLineEdit* yField) {
    // A click during any running long action is ignored.
    if (LongAction::Running()) return;
    PickedPoint p;
    {
        // The pick waits in the drawing's own event loop: no second pick meanwhile.
        const LongAction hold({Button1, Button2}, {});
        // The drawing is looked up at each pick, so one opened after this window was built is
        // used. With none, p stays at its default and is reported as a failed pick.
        if (windows_.Drawing != nullptr) {
            p = CadPickPoint(*windows_.Drawing, first ? "请你拾取第一点:" : "请你拾取第二点:");
        }
    }
    if (!p.ok) {
        // A cancelled pick keeps the coordinates the fields hold.
        dialogs_.message(this, first ? QStringLiteral("拾取第一点失败,请检查是否打开AutoCAD")
                                     : QStringLiteral("拾取第二点失败,请检查是否打开AutoCAD"));
        return;
    }
    dialogs_.message(this, first ? QStringLiteral("拾取第一点成功") : QStringLiteral("拾取第二点成功"));
    // Each setText fires textChanged and recomputes, the first time with the new X and the old Y.
    xField->setText(ToQString(NumberToText(RoundThousandthsHalfEven(p.x))));
    yField->setText(ToQString(NumberToText(RoundThousandthsHalfEven(p.y))));
    // The swap exchanges the texts already written and fires two more recomputations, the last
    // with the swapped pair. The box is read only here, so checking it after a pick leaves the
    // fields unchanged.
    if (CheckBox1->isChecked()) {
        const QString x = xField->text();
        xField->setText(yField->text());
        yField->setText(x);
    }
}

}  // namespace ferolin
