#include "windows/main/plan_drawing_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/alignment/element_table.h"
#include "core/alignment/plan_drawing.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/table_problems.h"
#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "io/plan_dxf.h"
#include "ui/dialogs.h"
#include "windows/inverse/inverse_window.h"
#include "windows/kit/controls.h"
#include "windows/kit/drawing_target.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"

namespace ferolin {

PlanDrawingDialog::PlanDrawingDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PlanDrawingDialog");
    setWindowTitle(QStringLiteral("绘制平面图"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    tickIntervalEdit = MakeEdit(this, "tickIntervalEdit", QStringLiteral("20"));
    labelIntervalEdit = MakeEdit(this, "labelIntervalEdit", QStringLiteral("100"));
    toleranceEdit = MakeEdit(this, "toleranceEdit", QStringLiteral("1"));
    form->addRow(MakeLabel(this, "tickIntervalLabel", QStringLiteral("桩号刻度间距(米)(&T)"), tickIntervalEdit),
                 tickIntervalEdit);
    form->addRow(MakeLabel(this, "labelIntervalLabel", QStringLiteral("里程标注间距(米)(&L)"), labelIntervalEdit),
                 labelIntervalEdit);
    form->addRow(MakeLabel(this, "toleranceLabel", QStringLiteral("缓和曲线弦高限差(毫米)(&C)"), toleranceEdit),
                 toleranceEdit);
    layout->addLayout(form);
    stakesCheck = new QCheckBox(QStringLiteral("画边桩线（主界面的左右边桩距和夹角）(&S)"), this);
    stakesCheck->setObjectName("stakesCheck");
    measuredPointCheck = new QCheckBox(QStringLiteral("画反算里程窗口的实测点(&P)"), this);
    measuredPointCheck->setObjectName("measuredPointCheck");
    layout->addWidget(stakesCheck);
    layout->addWidget(measuredPointCheck);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttons");
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("绘制"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName("drawButton");
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The main window's 工具 → 绘制平面图, beside the dialog it asks through.
void MainWindow::drawPlan() {
    if (windows_.drawingApplication == nullptr) return;
    ElementList elements;
    try {
        elements = ReadElements(ElementTable());
    } catch (const Error& e) {
        message(WithReason(QStringLiteral("数据输入错误"), ElementTableProblem(ElementTable()).value_or(e.what())));
        return;
    }
    PlanDrawingDialog dialog(this);
    dialogs_.showModal(dialog);
    if (dialog.result() != QDialog::Accepted) return;

    PlanOptions options;
    const auto number = [](QLineEdit* edit) { return TextToNumber(edit->text().toStdString()); };
    try {
        options.tickInterval = number(dialog.tickIntervalEdit);
        options.labelInterval = number(dialog.labelIntervalEdit);
        options.chordTolerance = number(dialog.toleranceEdit) / 1000.0;
    } catch (const Error&) {
        message(QStringLiteral("绘制平面图：间距和限差必须是数字"));
        return;
    }
    if (dialog.stakesCheck->isChecked()) {
        try {
            StakeSettings stakes;
            stakes.LeftOffset = number(leftOffsetEdit);
            stakes.RightOffset = number(rightOffsetEdit);
            stakes.Skew = number(skewEdit);
            options.stakes = stakes;
        } catch (const Error&) {
            message(QStringLiteral("绘制平面图：左右边桩距和与线路夹角必须是数字"));
            return;
        }
    }
    if (dialog.measuredPointCheck->isChecked()) {
        const InverseWindow* inverse = windows_.inverseWindow;
        try {
            if (inverse == nullptr) throw Error("no inverse window");
            options.measured.push_back({"实测点", number(inverse->pointXEdit), number(inverse->pointYEdit)});
        } catch (const Error&) {
            message(QStringLiteral("绘制平面图：反算里程窗口的实测点X、Y必须是数字"));
            return;
        }
    }
    PlanDrawing plan;
    try {
        plan = DrawPlan(elements, options);
    } catch (const Error& e) {
        message(QStringLiteral("绘制平面图：") + QString::fromStdString(e.what()));
        return;
    }

    DrawingWindow* drawing = DrawingToDrawInto(dialogs_, this, windows_.drawingApplication,
                                               QStringLiteral("绘制平面图"), QStringLiteral("平面图"));
    if (drawing == nullptr) return;  // the user kept the open drawing after all
    drawing->addEntities([&](DxfDrawing& d) { AddPlan(d, plan); });
    QString done = QStringLiteral("平面图已画入CAD图形：%1个图元")
                       .arg(plan.lines.size() + plan.arcs.size() + plan.polylines.size() + plan.texts.size());
    for (const std::string& note : plan.notes) done += QStringLiteral("；") + QString::fromStdString(note);
    statusBar()->showMessage(done);
}

}  // namespace ferolin
