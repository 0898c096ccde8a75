/*
 * Converts degrees, minutes and seconds in three fields into decimal degrees in a fourth,
 * recomputed whenever any of the three changes. The button copies the result text into
 * windows_.Form1's Edit3 and closes the dialog with accept.
 */
#include "windows/calculators/Unit5.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/calculators/dms.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"
#include "windows/main/Unit1.h"
#include "windows/window_set.h"

namespace ferolin {

TForm5::TForm5(Dialogs& dialogs, Windows& windows) : QDialog(nullptr), dialogs_(dialogs), windows_(windows) {
    setObjectName("TForm5");
    setWindowTitle(QStringLiteral("度分秒转换工具"));
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1 = MakeEdit(this, "Edit1", QStringLiteral("90"));
    Edit2 = MakeEdit(this, "Edit2", QStringLiteral("0"));
    Edit3 = MakeEdit(this, "Edit3", QStringLiteral("0"));
    // The starting result 90 is written out by hand to match the inputs 90, 0 and 0, because the
    // signals are connected only later.
    Edit4 = MakeResultField(this, "Edit4", QStringLiteral("90"));
    Button1 = new QPushButton(QStringLiteral("完成并关闭  "), this);
    Button1->setObjectName("Button1");
    // Without auto-default the button does not become the dialog's default, so pressing Enter in a
    // field does not close the window.
    Button1->setAutoDefault(false);
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->setFixedWidth(90);
    layout->addWidget(Edit1, 0, 0);
    // Each unit label follows its field and names it.
    layout->addWidget(MakeLabel(this, "Label1", QStringLiteral("度"), Edit1), 0, 1);
    layout->addWidget(Edit2, 0, 2);
    layout->addWidget(MakeLabel(this, "Label2", QStringLiteral("分"), Edit2), 0, 3);
    layout->addWidget(Edit3, 0, 4);
    layout->addWidget(MakeLabel(this, "Label3", QStringLiteral("秒"), Edit3), 0, 5);
    layout->addWidget(MakeLabel(this, "Label4", QStringLiteral("=")), 0, 6);
    layout->addWidget(Edit4, 0, 7);
    layout->addWidget(MakeLabel(this, "Label5", QStringLiteral("度"), Edit4), 0, 8);
    layout->addWidget(Button1, 1, 7, 1, 2);

    // All three inputs recompute the same result. The result field itself is not watched.
    connect(Edit1, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit1Change(); }));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit2Change(); }));
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(dialogs_, this, [this] { Edit3Change(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    FormCreate();
}

void TForm5::FormCreate() {
    // Changing window flags hides a widget that is visible, so this is done from the constructor,
    // before the window is shown.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// The member has the same name as the free function, so the call qualifies it with ferolin:: to
// reach the conversion instead of calling itself.
QString TForm5::DmsToDegrees() const {
    return ToQString(ferolin::DmsToDegrees(TextOf(Edit1), TextOf(Edit2), TextOf(Edit3)));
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
    // The result text is copied as it stands, including the invalid-input text. With no main
    // window the dialog only closes.
    if (windows_.Form1 != nullptr) windows_.Form1->Edit3->setText(Edit4->text());
    accept();
}

}  // namespace ferolin
