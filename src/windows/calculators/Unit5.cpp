#include "windows/calculators/Unit5.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/calculators/dms.h"
#include "windows/guarded.h"
#include "windows/main/Unit1.h"
#include "windows/window_set.h"

namespace ferolin {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

TForm5::TForm5(Dialogs& dialogs, Windows& windows) : QDialog(nullptr), dialogs_(dialogs), windows_(windows) {
    setObjectName("TForm5");
    setWindowTitle(QStringLiteral("度分秒转换工具"));
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1 = new QLineEdit(QStringLiteral("90"), this);
    Edit1->setObjectName("Edit1");
    Edit2 = new QLineEdit(QStringLiteral("0"), this);
    Edit2->setObjectName("Edit2");
    Edit3 = new QLineEdit(QStringLiteral("0"), this);
    Edit3->setObjectName("Edit3");
    Edit4 = new QLineEdit(QStringLiteral("90"), this);
    Edit4->setObjectName("Edit4");
    Edit4->setReadOnly(true);
    Button1 = new QPushButton(QStringLiteral("完成并关闭  "), this);
    Button1->setObjectName("Button1");
    Button1->setAutoDefault(false);
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->setFixedWidth(90);
    layout->addWidget(Edit1, 0, 0);
    layout->addWidget(label(this, "Label1", QStringLiteral("度")), 0, 1);
    layout->addWidget(Edit2, 0, 2);
    layout->addWidget(label(this, "Label2", QStringLiteral("分")), 0, 3);
    layout->addWidget(Edit3, 0, 4);
    layout->addWidget(label(this, "Label3", QStringLiteral("秒")), 0, 5);
    layout->addWidget(label(this, "Label4", QStringLiteral("=")), 0, 6);
    layout->addWidget(Edit4, 0, 7);
    layout->addWidget(label(this, "Label5", QStringLiteral("度")), 0, 8);
    layout->addWidget(Button1, 1, 7, 1, 2);

    connect(Edit1, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit1Change(); }));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit2Change(); }));
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit3Change(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    FormCreate();
}

void TForm5::FormCreate() {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

QString TForm5::DmsToDegrees() const {
    return QString::fromStdString(ferolin::DmsToDegrees(Edit1->text().toStdString(), Edit2->text().toStdString(),
                                                        Edit3->text().toStdString()));
}

void TForm5::Edit1Change() {
    Edit4->setText(DmsToDegrees());
}

void TForm5::Edit2Change() {
    Edit4->setText(DmsToDegrees());
}

void TForm5::Edit3Change() {
    Edit4->setText(DmsToDegrees());
}

void TForm5::Button1Click() {
    if (windows_.Form1 != nullptr) windows_.Form1->Edit3->setText(Edit4->text());
    accept();
}

}  // namespace ferolin
