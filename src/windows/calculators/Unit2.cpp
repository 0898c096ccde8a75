/*
 * Converts decimal degrees typed in the first field into degrees-minutes-seconds text in the
 * second field, on every text change, through DegreesToDmsText.
 */
#include "windows/calculators/Unit2.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/calculators/dms.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"

namespace ferolin {

TForm2::TForm2(Dialogs& dialogs, Windows&) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("TForm2");
    setWindowTitle(QStringLiteral("度转度分秒"));
    auto* layout = new QGridLayout(this);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1 = MakeEdit(this, "Edit1", QStringLiteral("56.896"));
    // The starting result is written out by hand because no change signal is connected yet. It
    // matches 56.896: 0.896 × 60 gives 53.76 minutes, and 0.76 × 60 gives 45.6 seconds.
    Edit2 = MakeResultField(this, "Edit2", QStringLiteral("56度53分45.6秒"));
    Edit1->setFixedWidth(110);
    Edit2->setFixedWidth(150);
    // Each unit label follows its field and names it.
    layout->addWidget(Edit1, 0, 0);
    layout->addWidget(MakeLabel(this, "Label1", QStringLiteral("度"), Edit1), 0, 1);
    layout->addWidget(Edit2, 0, 2);
    layout->addWidget(MakeLabel(this, "Label2", QStringLiteral("度分秒"), Edit2), 0, 3);
    connect(Edit1, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit1Change(); }));
}

void TForm2::Edit1Change() {
    Edit2->setText(ToQString(DegreesToDmsText(TextOf(Edit1))));
}

}  // namespace ferolin
