/*
 * Builds a fixed-size dialog with two input columns, a vertical curve and a straight grade, plus a
 * vertical progress bar, and connects its buttons to the handlers below. Each handler reads the
 * fields when clicked, and grades typed in percent become fractions before use. The curve path
 * goes through ShowCurveParameters, which fills the five result labels. It then either checks one
 * chainage against the curve's range or hands a start, length and interval to writeBatch. The
 * grade path does the same from its own fields. writeBatch plans the stations and writes a header
 * and one row per station into the active spreadsheet while the gauge advances.
 */
#include "windows/profile/shuquxian.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/elevation_batch.h"
#include "core/spreadsheet.h"
#include "core/station_plan.h"
#include "windows/clickable_label.h"
#include "windows/dialog_report.h"
#include "windows/dialogs.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/gauge_run.h"
#include "windows/kit/long_action.h"
#include "windows/kit/sheet_output.h"
#include "windows/window_set.h"

namespace ferolin {

namespace {

// Shown as tooltips: a station written K3+030 is typed as the plain chainage 3030, and a grade is
// typed in percent with its sign, 5 for +5% and -4 for -4%.
const QString kChainageHint = QStringLiteral("K3+030,则输 3030");
const QString kGradeHint = QStringLiteral("上坡为正,下坡为负,如5%,则输 5,-4%,则输 -4");

// Reads the edit's text at the moment of the call, so each handler works on what the fields hold
// when clicked; nothing is kept between clicks.
double number(const QLineEdit* edit) {
    return TextToNumber(TextOf(edit));
}

}  // namespace

TFormshuquxian::TFormshuquxian(Dialogs& dialogs, Windows& windows)
    : QDialog(nullptr), dialogs_(dialogs), windows_(windows) {
    setObjectName("TFormshuquxian");
    setWindowTitle(QStringLiteral("竖曲线高程计算"));
    // A fixed border with minimise and close buttons only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    // SetFixedSize holds the dialog at its layout's size hint, so together with the flags above
    // the window cannot be resized.
    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The vertical curve.
    auto* curve = new QGridLayout;
    Label1 = MakeLabel(this, "Label1", QStringLiteral("纵坡为圆曲线或者抛物线"));
    curve->addWidget(Label1, 0, 0, 1, 2);
    // Builds one labelled field: the caption label goes in column 0, and the edit with its default
    // text goes in column 1. A tooltip is set only when a hint is given, and the edit is returned
    // so the caller can keep it in its member.
    const auto field = [this](QGridLayout* grid, int row, const char* labelName, const QString& caption,
                              const char* editName, const QString& text, const QString& hint = QString()) {
        QLineEdit* edit = MakeEdit(this, editName, text);
        if (!hint.isEmpty()) edit->setToolTip(hint);
        grid->addWidget(MakeLabel(this, labelName, caption, edit), row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    Edit1 = field(curve, 1, "Label2", QStringLiteral("变坡点里程"), "Edit1", QStringLiteral("3030"), kChainageHint);
    Edit2 = field(curve, 2, "Label3", QStringLiteral("变坡点高程"), "Edit2", QStringLiteral("427.68"));
    Edit3 = field(curve, 3, "Label4", QStringLiteral("前坡坡度i1%"), "Edit3", QStringLiteral("5"), kGradeHint);
    Edit4 = field(curve, 4, "Label5", QStringLiteral("后坡坡度 i2%"), "Edit4", QStringLiteral("-4"), kGradeHint);
    Edit5 = field(curve, 5, "Label6", QStringLiteral("曲线半径R"), "Edit5", QStringLiteral("2000"));
    // With CheckBox1 checked, this same field holds the chainage of the single point instead of
    // the interval, as Button2Click reads it.
    Edit6 = field(curve, 6, "Label7", QStringLiteral("批量计算间距"), "Edit6", QStringLiteral("10"));
    Button1 = new QPushButton(QStringLiteral("显示参数"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("输出到Excel"), this);
    Button2->setObjectName("Button2");
    CheckBox1 = new QCheckBox(QStringLiteral("单点计算"), this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setToolTip(QStringLiteral("选中可单点计算"));
    auto* curveButtons = new QHBoxLayout;
    curveButtons->addWidget(Button1);
    curveButtons->addWidget(Button2);
    curveButtons->addWidget(CheckBox1);
    curve->addLayout(curveButtons, 7, 0, 1, 2);
    Label8 = MakeLabel(this, "Label8", QStringLiteral("1、坡型"));
    Label9 = MakeLabel(this, "Label9", QStringLiteral("2、曲线长"));
    Label10 = MakeLabel(this, "Label10", QStringLiteral("3、切线长"));
    Label11 = MakeLabel(this, "Label11", QStringLiteral("4、外距"));
    Label21 = MakeLabel(this, "Label21", QStringLiteral("5、曲线里程区间"));
    // The five result labels take rows 8 to 12, below the button row 7, and are made selectable so
    // their values can be copied; the note goes on row 13, the value `row` holds after the loop.
    int row = 8;
    for (QLabel* l : {Label8, Label9, Label10, Label11, Label21}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        curve->addWidget(l, row++, 0, 1, 2);
    }
    Label12 = MakeLabel(this, "Label12", QStringLiteral("变坡点指切线交点,高程里程也是指此点。"));
    curve->addWidget(Label12, row, 0, 1, 2);
    layout->addLayout(curve);

    // The straight grade.
    auto* grade = new QGridLayout;
    Label13 = MakeLabel(this, "Label13", QStringLiteral("单向直线坡"));
    grade->addWidget(Label13, 0, 0, 1, 2);
    Edit7 = field(grade, 1, "Label14", QStringLiteral("直线起点里程"), "Edit7", QStringLiteral("3030"), kChainageHint);
    Edit8 = field(grade, 2, "Label15", QStringLiteral("直线起点高程"), "Edit8", QStringLiteral("427.68"));
    Edit9 = field(grade, 3, "Label16", QStringLiteral("直线斜率i%"), "Edit9", QStringLiteral("5"), kGradeHint);
    Edit10 = field(grade, 4, "Label17", QStringLiteral("直线结束里程"), "Edit10", QStringLiteral("4030"));
    Edit11 = field(grade, 5, "Label18", QStringLiteral("批量计算间距"), "Edit11", QStringLiteral("10"));
    Button3 = new QPushButton(QStringLiteral("输出到Excel"), this);
    Button3->setObjectName("Button3");
    CheckBox2 = new QCheckBox(QStringLiteral("单点计算"), this);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setToolTip(QStringLiteral("选中可单点计算"));
    auto* gradeButtons = new QHBoxLayout;
    gradeButtons->addWidget(Button3);
    gradeButtons->addWidget(CheckBox2);
    grade->addLayout(gradeButtons, 6, 0, 1, 2);
    Label20 = MakeLabel(this, "Label20", QStringLiteral("单点计算时请在 \"批量计算间距\" 输入所求里程"));
    Label20->setWordWrap(true);
    grade->addWidget(Label20, 7, 0, 1, 2);
    Label19 = MakeLinkLabel(this, "Label19", QStringLiteral("帮助"));
    grade->addWidget(Label19, 8, 0);
    // Stretching the empty row 9 keeps the shorter grade column packed at the top beside the
    // taller curve column.
    grade->setRowStretch(9, 1);
    layout->addLayout(grade);

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setOrientation(Qt::Vertical);
    Gauge1->setTextVisible(false);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    Gauge1->setValue(0);
    layout->addWidget(Gauge1);

    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button3Click(); }));
    connect(Label19, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { Label19Click(); }));

    // The size comes first, because width() and height() are final only after adjustSize; with no
    // primary screen the window is not moved.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

// Reads only the chainage, both grades and the radius, so the labels are computed without the PVI
// elevation. Grades become fractions here: 5 becomes 0.05, and -4 becomes -0.04.
Tnewinput TFormshuquxian::ShowCurveParameters() {
    Tnewinput pvi;
    pvi.PviChainage = number(Edit1);
    pvi.GradeBefore = number(Edit3) * 0.01;
    pvi.GradeAfter = number(Edit4) * 0.01;
    pvi.Radius = number(Edit5);
    const CurveParameterTexts texts = CurveParameterLabels(ComputeCurveParameters(pvi));
    Label8->setText(ToQString(texts.Type));
    Label9->setText(ToQString(texts.Length));
    Label10->setText(ToQString(texts.Tangent));
    Label11->setText(ToQString(texts.External));
    Label21->setText(ToQString(texts.Range));
    return pvi;
}

void TFormshuquxian::Button1Click() {
    (void)ShowCurveParameters();
}

// Shared ending for a single point and a finished batch: the message comes first, then the gauge
// goes back to 0 so the next run starts empty.
void TFormshuquxian::done() {
    dialogs_.messageBox(this, QStringLiteral("提示"), QStringLiteral("坐标计算完成"));
    Gauge1->setValue(0);
}

template <typename RowAt>
void TFormshuquxian::writeBatch(double start, double length, double interval, RowAt rowAt) {
    // A failure of the plan (an interval of 0) goes to the error report before any workbook.
    const BatchPlan plan = PlanStations(start, length, interval);
    // The plan already succeeded when this runs. busy is a local, so it covers everything from
    // here to any return or throw; the three buttons are passed to it.
    LongAction busy({Button1, Button2, Button3}, {});
    Spreadsheet& sheet = windows_.activeSpreadsheet();
    sheet.SpreadsheetOpen();
    SheetOutput out(sheet, dialogs_, this, SheetOutput::Failure::ErrorBox);
    // The header takes row 1. A failed write ends the batch at once without done(); SheetOutput
    // was built with the ErrorBox failure mode.
    if (!out.putRow(ElevationHeaders(), 1)) return;
    // An empty plan is reported only after the header row is already in the workbook.
    if (plan.empty()) throw Error("批量计算的桩数小于1：间距的正负与计算方向相反");
    GaugeRun gauge(Gauge1, plan.Count, GaugeRun::After::Stay);
    DialogReport report(dialogs_, this, Gauge1);
    // Station i goes to row i + 2, under the header: station 0 lands in row 2 and the last station
    // in row Count + 1. report.yield() runs before each row, and the gauge moves only after that
    // row is written.
    for (std::int64_t i = 0; i < plan.Count; ++i) {
        report.yield();
        if (!out.putRow(rowAt(plan.chainage(i)), static_cast<int>(i + 2))) return;
        gauge.at(i);
    }
    done();
}

void TFormshuquxian::Button2Click() {
    // Another batch writes into the active workbook now: a new workbook would take its cells.
    if (LongAction::Running()) return;
    // Refreshes the labels and returns the curve. The elevation is added afterwards because
    // ShowCurveParameters does not read it, and the curve's parameters are computed again here
    // with it set.
    Tnewinput pvi = ShowCurveParameters();
    pvi.PviElevation = number(Edit2);
    const double s = number(Edit6);
    const CurveParameters curve = ComputeCurveParameters(pvi);
    // In single-point mode s is a chainage, accepted when Start <= s <= End, both ends included.
    // For example, with Start 2940 and End 3120, 3000 is computed and 3130 is refused.
    if (CheckBox1->isChecked()) {
        if (s < curve.Start || s > curve.End) {
            dialogs_.message(this, QStringLiteral("所求里程不在曲线范围之内"));
            return;
        }
        dialogs_.message(this, ToQString(PointElevationMessage(CurveRowAt(pvi, s))));
        done();
        return;
    }
    // From the curve's start over its length: the end is a station only when the length is a whole
    // number of intervals.
    writeBatch(curve.Start, curve.Length, s, [&pvi](double x) { return CurveRowAt(pvi, x); });
}

void TFormshuquxian::Button3Click() {
    if (LongAction::Running()) return;
    // a and b are the start chainage and elevation, g is the grade as a fraction, e is the end
    // chainage, and s is the interval or, when CheckBox2 is checked, the point's chainage.
    const double a = number(Edit7);
    const double b = number(Edit8);
    const double g = number(Edit9) * 0.01;
    const double e = number(Edit10);
    const double s = number(Edit11);
    if (CheckBox2->isChecked()) {
        // Both ends are included; when e is below a, no chainage passes.
        if (s < a || s > e) {
            dialogs_.message(this, QStringLiteral("所求里程不在此单向坡度范围内"));
            return;
        }
        dialogs_.message(this, ToQString(PointElevationMessage(GradeRowAt(a, b, g, s))));
        done();
        return;
    }
    // The batch runs from a over e - a; the defaults 3030 and 4030 give a length of 1000 at an
    // interval of 10.
    writeBatch(a, e - a, s, [a, b, g](double x) { return GradeRowAt(a, b, g, x); });
}

// Shows a fixed message only.
void TFormshuquxian::Label19Click() {
    dialogs_.message(this, QStringLiteral("请参考相关资料"));
}

}  // namespace ferolin
