/*
 * Converts degree, minute and second fields into decimal degrees while the user types, and shows
 * the result in a read-only field. The apply button emits resultApplied with the displayed text
 * and then accepts the dialog. prepareAtStart runs at the end of the constructor to keep the
 * window above the others.
 */
#include "windows/calculators/dms_to_degrees_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/calculators/dms.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"

namespace ferolin {

DmsToDegreesWindow::DmsToDegreesWindow(Dialogs& dialogs) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("DmsToDegreesWindow");
    setWindowTitle(QStringLiteral("度分秒转换工具"));
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    degreesEdit = MakeEdit(this, "degreesEdit", QStringLiteral("90"));
    minutesEdit = MakeEdit(this, "minutesEdit", QStringLiteral("0"));
    secondsEdit = MakeEdit(this, "secondsEdit", QStringLiteral("0"));
    // The seed value matches the defaults of 90°, 0′ and 0″.
    resultEdit = MakeResultField(this, "resultEdit", QStringLiteral("90"));
    applyButton = new QPushButton(QStringLiteral("完成并关闭  "), this);
    applyButton->setObjectName("applyButton");
    // With autoDefault off, pressing Enter in a field does not press this button, so the dialog is
    // not closed halfway through typing.
    applyButton->setAutoDefault(false);
    for (QLineEdit* e : {degreesEdit, minutesEdit, secondsEdit, resultEdit}) e->setFixedWidth(90);
    layout->addWidget(degreesEdit, 0, 0);
    // Each unit label follows its field and names it.
    layout->addWidget(MakeLabel(this, "degreesLabel", QStringLiteral("度"), degreesEdit), 0, 1);
    layout->addWidget(minutesEdit, 0, 2);
    layout->addWidget(MakeLabel(this, "minutesLabel", QStringLiteral("分"), minutesEdit), 0, 3);
    layout->addWidget(secondsEdit, 0, 4);
    layout->addWidget(MakeLabel(this, "secondsLabel", QStringLiteral("秒"), secondsEdit), 0, 5);
    layout->addWidget(MakeLabel(this, "equalsLabel", QStringLiteral("=")), 0, 6);
    layout->addWidget(resultEdit, 0, 7);
    layout->addWidget(MakeLabel(this, "resultLabel", QStringLiteral("度"), resultEdit), 0, 8);
    layout->addWidget(applyButton, 1, 7, 1, 2);

    connect(degreesEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { degreesChanged(); }));
    connect(minutesEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { minutesChanged(); }));
    connect(secondsEdit, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { secondsChanged(); }));
    connect(applyButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { applyToSkew(); }));
    // This must run before the window is shown: changing window flags on a visible widget hides it
    // until it is shown again.
    prepareAtStart();
}

void DmsToDegreesWindow::prepareAtStart() { setWindowFlag(Qt::WindowStaysOnTopHint, true); }

// The qualified call reaches the free core function rather than this member of the same name; its
// result is returned as it comes, without rounding.
QString DmsToDegreesWindow::DmsToDegrees() const {
    return ToQString(ferolin::DmsToDegrees(TextOf(degreesEdit), TextOf(minutesEdit), TextOf(secondsEdit)));
}

// Each of the three handlers recomputes from all three fields, so the result follows whichever
// field changed.
void DmsToDegreesWindow::degreesChanged() { resultEdit->setText(DmsToDegrees()); }

void DmsToDegreesWindow::minutesChanged() { resultEdit->setText(DmsToDegrees()); }

void DmsToDegreesWindow::secondsChanged() { resultEdit->setText(DmsToDegrees()); }

// The signal is emitted before accept(), so receivers get the text while the dialog is still open.
// That text is whatever is shown, which may be the invalid-input text and not a number.
void DmsToDegreesWindow::applyToSkew() {
    emit resultApplied(resultEdit->text());
    accept();
}

}  // namespace ferolin
