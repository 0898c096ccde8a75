/*
 * Turns a decimal-degree text into a degrees-minutes-seconds text while the user types, with one
 * input field and one read-only result field.
 */
#include "windows/calculators/degrees_to_dms_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/calculators/dms.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"

namespace ferolin {

DegreesToDmsWindow::DegreesToDmsWindow(Dialogs& dialogs) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("DegreesToDmsWindow");
    setWindowTitle(QStringLiteral("度转度分秒"));
    auto* layout = new QGridLayout(this);
    // SetFixedSize locks the window to the size the layout asks for, so the window cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    degreesEdit = MakeEdit(this, "degreesEdit", QStringLiteral("56.896"));
    // The seed text matches the default input: 0.896° × 60 = 53.76′, and 0.76′ × 60 = 45.6″.
    dmsEdit = MakeResultField(this, "dmsEdit", QStringLiteral("56度53分45.6秒"));
    degreesEdit->setFixedWidth(110);
    dmsEdit->setFixedWidth(150);
    // Each unit label follows its field and names it.
    layout->addWidget(degreesEdit, 0, 0);
    layout->addWidget(MakeLabel(this, "degreesLabel", QStringLiteral("度"), degreesEdit), 0, 1);
    layout->addWidget(dmsEdit, 0, 2);
    layout->addWidget(MakeLabel(this, "dmsLabel", QStringLiteral("度分秒"), dmsEdit), 0, 3);
    connect(degreesEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { degreesChanged(); }));
}

// The whole text is passed through unparsed; the core function decides what counts as invalid
// input.
void DegreesToDmsWindow::degreesChanged() { dmsEdit->setText(ToQString(DegreesToDmsText(TextOf(degreesEdit)))); }

}  // namespace ferolin
