/*
 * Builds the dialog that collects the plan-drawing settings: three text fields (tick interval,
 * label interval and spiral chord tolerance, with defaults 20, 100 and 1) and two check boxes for
 * the optional side-stake and measured-point layers. The Draw and Cancel buttons close it through
 * accept and reject. choices() reads the fields back as raw text together with the boxes' states,
 * so parsing and checking the numbers is left to whoever reads them.
 */
#include "windows/main/plan_drawing_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "windows/kit/controls.h"

namespace ferolin {

PlanDrawingDialog::PlanDrawingDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PlanDrawingDialog");
    setWindowTitle(QStringLiteral("绘制平面图"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The defaults are the text the fields start with: a 20 m tick interval, a 100 m label
    // interval and a 1 mm chord tolerance.
    tickIntervalEdit = MakeEdit(this, "tickIntervalEdit", QStringLiteral("20"));
    labelIntervalEdit = MakeEdit(this, "labelIntervalEdit", QStringLiteral("100"));
    toleranceEdit = MakeEdit(this, "toleranceEdit", QStringLiteral("1"));
    // The "(&T)", "(&L)" and "(&C)" suffixes are Qt mnemonics, so Alt plus that letter reaches the
    // field.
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
    // The Ok and Cancel roles are kept and only renamed, so accepted and rejected still fire from
    // them.
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttons");
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("绘制"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName("drawButton");
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    layout->addWidget(buttons);
    // Ok ends exec() with Accepted and Cancel with Rejected; the caller tells the two apart by
    // that result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Positional aggregate initialisation: the order must follow Choices' fields, and swapping the two
// interval QStrings there would still compile.
PlanDrawingDialog::Choices PlanDrawingDialog::choices() const {
    return {tickIntervalEdit->text(), labelIntervalEdit->text(), toleranceEdit->text(), stakesCheck->isChecked(),
            measuredPointCheck->isChecked()};
}

}  // namespace ferolin
