/*
 * Builds a fixed-size dialog with a vertical-curve column, a straight-grade column and a vertical
 * progress bar, and connects its buttons to the handlers below. Grades are typed in percent and
 * become fractions when read. computeCurve goes through ShowCurveParameters, which fills the five
 * result labels, then either reports one chainage's elevation or passes a start, length and
 * interval to writeBatch. computeGrade does the same from the grade fields. writeBatch writes a
 * header and one row per station into the spreadsheet given at construction, and both handlers
 * return at once while the shared gate reports a running action.
 */
#include "windows/profile/vertical_curve_window.h"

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
#include "core/batch_plan.h"
#include "ui/dialog_report.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "windows/kit/clickable_label.h"
#include "windows/kit/controls.h"
#include "windows/kit/gauge_run.h"
#include "windows/kit/long_action.h"
#include "windows/kit/sheet_output.h"

namespace ferolin {

namespace {

// Shown as tooltips: a station written K3+030 is typed as the plain chainage 3030, and a grade is
// typed in percent with its sign, 5 for +5% and -4 for -4%.
const QString kChainageHint = QStringLiteral("K3+030,则输 3030");
const QString kGradeHint = QStringLiteral("上坡为正,下坡为负,如5%,则输 5,-4%,则输 -4");

// Reads the edit's text at the moment of the call, so each handler works on the fields as they are
// when clicked; nothing is kept between clicks.
double number(const QLineEdit* edit) { return TextToNumber(TextOf(edit)); }

}  // namespace

VerticalCurveWindow::VerticalCurveWindow(Dialogs& dialogs, LongActionGate& gate, Spreadsheet& spreadsheet)
    : QDialog(nullptr), dialogs_(dialogs), gate_(gate), spreadsheet_(spreadsheet) {
    setObjectName("VerticalCurveWindow");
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
    curveHeading = MakeLabel(this, "curveHeading", QStringLiteral("纵坡为圆曲线或者抛物线"));
    curve->addWidget(curveHeading, 0, 0, 1, 2);
    // Builds one labelled field: the caption label goes in column 0, and the edit with its default
    // text goes in column 1. A tooltip is set only when a hint is given, and the edit is returned
    // so the caller can store it in its member.
    const auto field = [this](QGridLayout* grid, int row, const char* labelName, const QString& caption,
                              const char* editName, const QString& text, const QString& hint = QString()) {
        QLineEdit* edit = MakeEdit(this, editName, text);
        if (!hint.isEmpty()) edit->setToolTip(hint);
        grid->addWidget(MakeLabel(this, labelName, caption, edit), row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    pviChainageEdit = field(curve, 1, "pviChainageLabel", QStringLiteral("变坡点里程"), "pviChainageEdit",
                            QStringLiteral("3030"), kChainageHint);
    pviElevationEdit = field(curve, 2, "pviElevationLabel", QStringLiteral("变坡点高程"), "pviElevationEdit",
                             QStringLiteral("427.68"));
    gradeInEdit =
        field(curve, 3, "gradeInLabel", QStringLiteral("前坡坡度i1%"), "gradeInEdit", QStringLiteral("5"), kGradeHint);
    gradeOutEdit = field(curve, 4, "gradeOutLabel", QStringLiteral("后坡坡度 i2%"), "gradeOutEdit",
                         QStringLiteral("-4"), kGradeHint);
    radiusEdit = field(curve, 5, "radiusLabel", QStringLiteral("曲线半径R"), "radiusEdit", QStringLiteral("2000"));
    // With curveSinglePointToggle checked, this field holds the chainage of the single point
    // instead of the interval, as computeCurve reads it.
    curveIntervalEdit = field(curve, 6, "curveIntervalLabel", QStringLiteral("批量计算间距"), "curveIntervalEdit",
                              QStringLiteral("10"));
    parametersButton = new QPushButton(QStringLiteral("显示参数"), this);
    parametersButton->setObjectName("parametersButton");
    curveButton = new QPushButton(QStringLiteral("输出到Excel"), this);
    curveButton->setObjectName("curveButton");
    curveSinglePointToggle = new QCheckBox(QStringLiteral("单点计算"), this);
    curveSinglePointToggle->setObjectName("curveSinglePointToggle");
    curveSinglePointToggle->setToolTip(QStringLiteral("选中可单点计算"));
    auto* curveButtons = new QHBoxLayout;
    curveButtons->addWidget(parametersButton);
    curveButtons->addWidget(curveButton);
    curveButtons->addWidget(curveSinglePointToggle);
    curve->addLayout(curveButtons, 7, 0, 1, 2);
    curveTypeLabel = MakeLabel(this, "curveTypeLabel", QStringLiteral("1、坡型"));
    curveLengthLabel = MakeLabel(this, "curveLengthLabel", QStringLiteral("2、曲线长"));
    tangentLengthLabel = MakeLabel(this, "tangentLengthLabel", QStringLiteral("3、切线长"));
    externalLabel = MakeLabel(this, "externalLabel", QStringLiteral("4、外距"));
    curveRangeLabel = MakeLabel(this, "curveRangeLabel", QStringLiteral("5、曲线里程区间"));
    // The five result labels take rows 8 to 12, below the button row 7, and are selectable so
    // their values can be copied; the note then takes row 13, the value `row` holds after the
    // loop.
    int row = 8;
    for (QLabel* l : {curveTypeLabel, curveLengthLabel, tangentLengthLabel, externalLabel, curveRangeLabel}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        curve->addWidget(l, row++, 0, 1, 2);
    }
    pviNoteLabel = MakeLabel(this, "pviNoteLabel", QStringLiteral("变坡点指切线交点,高程里程也是指此点。"));
    curve->addWidget(pviNoteLabel, row, 0, 1, 2);
    layout->addLayout(curve);

    // The straight grade.
    auto* grade = new QGridLayout;
    gradeHeading = MakeLabel(this, "gradeHeading", QStringLiteral("单向直线坡"));
    grade->addWidget(gradeHeading, 0, 0, 1, 2);
    gradeStartChainageEdit = field(grade, 1, "gradeStartChainageLabel", QStringLiteral("直线起点里程"),
                                   "gradeStartChainageEdit", QStringLiteral("3030"), kChainageHint);
    gradeStartElevationEdit = field(grade, 2, "gradeStartElevationLabel", QStringLiteral("直线起点高程"),
                                    "gradeStartElevationEdit", QStringLiteral("427.68"));
    gradeEdit =
        field(grade, 3, "gradeLabel", QStringLiteral("直线斜率i%"), "gradeEdit", QStringLiteral("5"), kGradeHint);
    gradeEndChainageEdit = field(grade, 4, "gradeEndChainageLabel", QStringLiteral("直线结束里程"),
                                 "gradeEndChainageEdit", QStringLiteral("4030"));
    gradeIntervalEdit = field(grade, 5, "gradeIntervalLabel", QStringLiteral("批量计算间距"), "gradeIntervalEdit",
                              QStringLiteral("10"));
    gradeButton = new QPushButton(QStringLiteral("输出到Excel"), this);
    gradeButton->setObjectName("gradeButton");
    gradeSinglePointToggle = new QCheckBox(QStringLiteral("单点计算"), this);
    gradeSinglePointToggle->setObjectName("gradeSinglePointToggle");
    gradeSinglePointToggle->setToolTip(QStringLiteral("选中可单点计算"));
    auto* gradeButtons = new QHBoxLayout;
    gradeButtons->addWidget(gradeButton);
    gradeButtons->addWidget(gradeSinglePointToggle);
    grade->addLayout(gradeButtons, 6, 0, 1, 2);
    singlePointNoteLabel =
        MakeLabel(this, "singlePointNoteLabel", QStringLiteral("单点计算时请在 \"批量计算间距\" 输入所求里程"));
    singlePointNoteLabel->setWordWrap(true);
    grade->addWidget(singlePointNoteLabel, 7, 0, 1, 2);
    helpLink = MakeLinkLabel(this, "helpLink", QStringLiteral("帮助"));
    grade->addWidget(helpLink, 8, 0);
    // Stretching the empty row 9 keeps the shorter grade column packed at the top beside the
    // taller curve column.
    grade->setRowStretch(9, 1);
    layout->addLayout(grade);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName("progressBar");
    progressBar->setOrientation(Qt::Vertical);
    progressBar->setTextVisible(false);
    progressBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    progressBar->setValue(0);
    layout->addWidget(progressBar);

    connect(parametersButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { showParameters(); }));
    connect(curveButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeCurve(); }));
    connect(gradeButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeGrade(); }));
    // Only the two output buttons are registered with the gate; parametersButton is not, and it
    // appears only in writeBatch's long action.
    gate_.add({curveButton, gradeButton});
    connect(helpLink, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { showHelp(); }));

    // The size comes first, because width() and height() are final only after adjustSize; with no
    // primary screen the window is not moved.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

// Reads only the chainage, both grades and the radius, so the labels are computed without the PVI
// elevation. Grades become fractions: 5 becomes 0.05, and -4 becomes -0.04.
Pvi VerticalCurveWindow::ShowCurveParameters() {
    Pvi pvi;
    pvi.PviChainage = number(pviChainageEdit);
    pvi.GradeBefore = number(gradeInEdit) * 0.01;
    pvi.GradeAfter = number(gradeOutEdit) * 0.01;
    pvi.Radius = number(radiusEdit);
    const CurveParameterTexts texts = CurveParameterLabels(ComputeCurveParameters(pvi));
    curveTypeLabel->setText(ToQString(texts.Type));
    curveLengthLabel->setText(ToQString(texts.Length));
    tangentLengthLabel->setText(ToQString(texts.Tangent));
    externalLabel->setText(ToQString(texts.External));
    curveRangeLabel->setText(ToQString(texts.Range));
    return pvi;
}

// The returned curve is discarded; only the labels change.
void VerticalCurveWindow::showParameters() { (void)ShowCurveParameters(); }

// Shared ending for a single point and a finished batch: the message comes first, then the bar
// goes back to 0 so the next run starts empty.
void VerticalCurveWindow::done() {
    dialogs_.messageBox(this, QStringLiteral("提示"), QStringLiteral("坐标计算完成"));
    progressBar->setValue(0);
}

template <typename RowAt>
void VerticalCurveWindow::writeBatch(double start, double length, double interval, RowAt rowAt) {
    // A failure of the plan (an interval of 0) goes to the error report before any workbook.
    const BatchPlan plan = PlanStations(start, length, interval);
    // The plan already succeeded here. busy is a local, so the long action, registered with gate_
    // under its title, lasts until any return or throw below; the three buttons are passed to it.
    LongAction busy(gate_, QStringLiteral("竖曲线批量计算"), {parametersButton, curveButton, gradeButton}, {});
    Spreadsheet& sheet = spreadsheet_;
    // The spreadsheet is opened only now, after the plan and the long action exist, and the result
    // of SpreadsheetOpen() goes to the output together with the spreadsheet.
    SheetOutput out(sheet, sheet.SpreadsheetOpen(), dialogs_, this, SheetOutput::Failure::ErrorBox);
    // The header takes row 1. A failed write ends the batch at once without done(), and the output
    // was built with the ErrorBox failure mode.
    if (!out.putRow(ElevationHeaders(), 1)) return;
    // An empty plan is reported only after the header row is already in the workbook.
    if (plan.empty()) throw Error("批量计算的桩数小于1：间距的正负与计算方向相反");
    GaugeRun gauge(progressBar, plan.Count, GaugeRun::After::Stay);
    DialogReport report(dialogs_, this, progressBar);
    // Station i goes to row i + 2, under the header: station 0 lands in row 2 and the last station
    // in row Count + 1. report.yield() runs before each row, and the bar moves only after that row
    // is written.
    for (std::int64_t i = 0; i < plan.Count; ++i) {
        report.yield();
        if (!out.putRow(rowAt(plan.chainage(i)), static_cast<int>(i + 2))) return;
        gauge.at(i);
    }
    done();
}

void VerticalCurveWindow::computeCurve() {
    // One long action at a time: another one runs now.
    if (gate_.running()) return;
    // Refreshes the labels and returns the curve. The elevation is added afterwards because
    // ShowCurveParameters does not read it, and the parameters are computed again with it set.
    Pvi pvi = ShowCurveParameters();
    pvi.PviElevation = number(pviElevationEdit);
    const double s = number(curveIntervalEdit);
    const CurveParameters curve = ComputeCurveParameters(pvi);
    // In single-point mode s is a chainage, accepted when Start <= s <= End, both ends included.
    // For example, with Start 2940 and End 3120, 3000 is computed and 3130 is refused with a
    // message.
    if (curveSinglePointToggle->isChecked()) {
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

void VerticalCurveWindow::computeGrade() {
    // Same gate check as computeCurve, so a click during a running long action does nothing.
    if (gate_.running()) return;
    // a and b are the start chainage and elevation, g is the grade as a fraction, e is the end
    // chainage, and s is the interval or, when gradeSinglePointToggle is checked, the point's
    // chainage.
    const double a = number(gradeStartChainageEdit);
    const double b = number(gradeStartElevationEdit);
    const double g = number(gradeEdit) * 0.01;
    const double e = number(gradeEndChainageEdit);
    const double s = number(gradeIntervalEdit);
    if (gradeSinglePointToggle->isChecked()) {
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
    // interval of 10. The lambda copies a, b and g.
    writeBatch(a, e - a, s, [a, b, g](double x) { return GradeRowAt(a, b, g, x); });
}

// Shows a fixed message only.
void VerticalCurveWindow::showHelp() { dialogs_.message(this, QStringLiteral("请参考相关资料")); }

}  // namespace ferolin
