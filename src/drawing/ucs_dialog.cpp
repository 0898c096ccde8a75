/*
 * Shows the given user coordinate system as three editable numbers with OK, Cancel and a button
 * that resets the fields to the world system. Only accept() turns the text into a Ucs: the fields
 * must all parse and be finite before ucs_ changes and the dialog closes, so ucs() is meant to be
 * read after an accepted exec().
 */
#include "drawing/ucs_dialog.h"

#include <cmath>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/errors.h"
#include "core/numbers.h"
#include "ui/dialogs.h"

namespace ferolin {
namespace {

QString numberText(double value) { return QString::fromStdString(NumberToText(value)); }

}  // namespace

UcsDialog::UcsDialog(Dialogs& dialogs, const Ucs& ucs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), ucs_(ucs) {
    setObjectName("UcsDialog");
    setWindowTitle(QStringLiteral("用户坐标系"));
    auto* form = new QFormLayout(this);
    // Each field gets an object name and a label whose buddy is the edit, so the & mnemonic in the
    // caption focuses that edit; the edit is returned to be kept in the public member.
    const auto field = [&](const char* name, const QString& caption, double value) {
        auto* edit = new QLineEdit(numberText(value), this);
        edit->setObjectName(name);
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        return edit;
    };
    OriginXEdit = field("OriginXEdit", QStringLiteral("原点 &X："), ucs.originX);
    OriginYEdit = field("OriginYEdit", QStringLiteral("原点 &Y："), ucs.originY);
    RotationEdit = field("RotationEdit", QStringLiteral("X轴转角(度，逆时针)(&R)："), ucs.rotationDegrees);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* world = buttons->addButton(QStringLiteral("世界坐标系"), QDialogButtonBox::ResetRole);
    world->setObjectName("WorldButton");
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &UcsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &UcsDialog::reject);
    // Only the texts change here; nothing is stored until OK, so Cancel after this keeps the
    // earlier system.
    connect(world, &QPushButton::clicked, this, [this] {
        OriginXEdit->setText("0");
        OriginYEdit->setText("0");
        RotationEdit->setText("0");
    });
}

void UcsDialog::accept() {
    try {
        const Ucs typed{TextToNumber(OriginXEdit->text().toStdString()),
                        TextToNumber(OriginYEdit->text().toStdString()),
                        TextToNumber(RotationEdit->text().toStdString())};
        // A value that parses but is infinite or NaN is refused by throwing into the same handler
        // as unparsable text.
        if (!std::isfinite(typed.originX) || !std::isfinite(typed.originY) || !std::isfinite(typed.rotationDegrees)) {
            throw ConversionError("");
        }
        // Assigned only after all three values are checked, so a refused input leaves the earlier
        // system whole.
        ucs_ = typed;
    } catch (const Error&) {
        dialogs_.messageBox(this, QStringLiteral("错误"), QStringLiteral("输入数据错误"));
        // Returning without QDialog::accept keeps the dialog open for the user to correct the
        // fields.
        return;
    }
    QDialog::accept();
}

}  // namespace ferolin
