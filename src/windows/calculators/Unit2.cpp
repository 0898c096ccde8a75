#include "windows/calculators/Unit2.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/calculators/dms.h"
#include "windows/guarded.h"

namespace ferolin {

TForm2::TForm2(Dialogs& dialogs, Windows&) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("TForm2");
    setWindowTitle(QStringLiteral("度转度分秒"));
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1 = new QLineEdit(QStringLiteral("56.896"), this);
    Edit1->setObjectName("Edit1");
    Edit2 = new QLineEdit(QStringLiteral("56度53分45.6秒"), this);
    Edit2->setObjectName("Edit2");
    Edit2->setReadOnly(true);
    Edit1->setFixedWidth(110);
    Edit2->setFixedWidth(150);
    auto* label1 = new QLabel(QStringLiteral("度"), this);
    label1->setObjectName("Label1");
    auto* label2 = new QLabel(QStringLiteral("度分秒"), this);
    label2->setObjectName("Label2");
    layout->addWidget(Edit1, 0, 0);
    layout->addWidget(label1, 0, 1);
    layout->addWidget(Edit2, 0, 2);
    layout->addWidget(label2, 0, 3);
    connect(Edit1, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit1Change(); }));
}

void TForm2::Edit1Change() {
    Edit2->setText(QString::fromStdString(DegreesToDmsText(Edit1->text().toStdString())));
}

}  // namespace ferolin
