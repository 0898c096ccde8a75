/*
 * Solves the unknown end radius of a spiral from its length Ls, its parameter A and the known
 * radius at the other end. The constructor stacks bold, dark-red labelled fields in a column, with
 * a radio group that picks which radius is unknown, a compute button and a result field, and
 * places a help memo to their right. The radio handlers only change the caption and colour of the
 * known-radius field. Button1Click passes the three inputs and the radio choice to
 * SpiralEndRadius, then shows whatever label, value and message it returns.
 */
#include "windows/calculators/huanheR.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/calculators/spiral_radius.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"

namespace ferolin {

namespace {

// Used for every field, label, the radio group and the button, and for the known-radius caption
// when R小 is the expected input.
const QColor kDarkRed(128, 0, 0);

// The help text restates the rule Ls = A²/R小 − A²/R大. With the defaults Ls=384, A=240 and R小=100,
// A² = 57600 and 57600/100 = 576, so R大 = 57600/(576 − 384) = 300.
QStringList helpLines() {
    return {
        QStringLiteral("说明："),
        QStringLiteral("本程序的计算原理是根据公式，"),
        QStringLiteral("Ls=A*A/R小 - A*A/R大。计算非"),
        QStringLiteral("完整、完整缓和曲线两端的半"),
        QStringLiteral("径，R小表示Ls小半径端，R大"),
        QStringLiteral("表示Ls大半径端。R小、Ls、"),
        QStringLiteral("A不可以为0，R大可以输入0，若"),
        QStringLiteral("R大=0则表示无穷大，此时曲线"),
        QStringLiteral("为完整的缓和曲线或者求出R大"),
        QStringLiteral("的绝对数值为非常大比如超过1"),
        QStringLiteral("亿，此时也可以视为完整缓和"),
        QStringLiteral("曲线。"),
        QStringLiteral("       本工具配合Ferolin主程序计算非完"),
        QStringLiteral("整缓和曲线两端半径参数，验证"),
        QStringLiteral("缓和曲线是否完整非常方便。"),
    };
}

// Three colour roles are set so that one helper can colour labels (WindowText), line edits (Text)
// and buttons or radio buttons (ButtonText).
void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

}  // namespace

TforR::TforR(Dialogs& dialogs, Windows&) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("TforR");
    setWindowTitle(QStringLiteral("完整及非完整缓和曲线半径计算工具"));
    auto* layout = new QHBoxLayout(this);
    auto* fields = new QVBoxLayout;
    layout->addLayout(fields);

    QFont bold = font();
    bold.setBold(true);
    // Creates either a read-only result field or an input field, with a label tied to it. It gives
    // both the same bold dark-red style and adds the label before the field, so each caption sits
    // above its field. The label is written through the reference so that the caller's member is
    // filled in.
    const auto labelled = [&](const char* name, const char* labelName, const QString& caption, const QString& text,
                              bool result, QLabel*& label) {
        QLineEdit* e = result ? MakeResultField(this, name, text) : MakeEdit(this, name, text);
        label = MakeLabel(this, labelName, caption, e);
        for (QWidget* w : {static_cast<QWidget*>(e), static_cast<QWidget*>(label)}) {
            w->setFont(bold);
            setTextColour(w, kDarkRed);
        }
        fields->addWidget(label);
        fields->addWidget(e);
        return e;
    };
    LabeledEdit1 = labelled("LabeledEdit1", "LabeledEdit1Label", QStringLiteral("缓和曲线长Ls"),
                            QStringLiteral("384"), false, LabeledEdit1Label);
    LabeledEdit2 = labelled("LabeledEdit2", "LabeledEdit2Label", QStringLiteral("缓和曲线参数A"),
                            QStringLiteral("240"), false, LabeledEdit2Label);

    RadioGroup1 = new QGroupBox(QStringLiteral("求R大或者R小曲线半径"), this);
    RadioGroup1->setObjectName("RadioGroup1");
    auto* radios = new QVBoxLayout(RadioGroup1);
    RadioButton1 = new QRadioButton(QStringLiteral("求R大半径"), RadioGroup1);
    RadioButton1->setObjectName("RadioButton1");
    // R大 is the unknown at start, which matches the initial caption asking for R小 on the
    // known-radius field; if one of these changes, the other must change with it.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("求R小半径"), RadioGroup1);
    RadioButton2->setObjectName("RadioButton2");
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    for (QWidget* w : {static_cast<QWidget*>(RadioGroup1), static_cast<QWidget*>(RadioButton1),
                       static_cast<QWidget*>(RadioButton2)}) {
        w->setFont(bold);
        setTextColour(w, kDarkRed);
    }
    fields->addWidget(RadioGroup1);

    LabeledEdit3 = labelled("LabeledEdit3", "LabeledEdit3Label", QStringLiteral("请输入R小半径"),
                            QStringLiteral("100"), false, LabeledEdit3Label);
    Button1 = new QPushButton(QStringLiteral("计算"), this);
    Button1->setObjectName("Button1");
    // With autoDefault off, pressing Enter in a field does not trigger the computation.
    Button1->setAutoDefault(false);
    Button1->setFont(bold);
    setTextColour(Button1, kDarkRed);
    fields->addWidget(Button1);
    LabeledEdit5 = labelled("LabeledEdit5", "LabeledEdit5Label", QStringLiteral("结果显示"), QString(), true,
                            LabeledEdit5Label);
    // The stretch keeps the fields packed at the top when the help memo is taller than they are.
    fields->addStretch(1);

    Memo1 = MakeHelpMemo(this, "Memo1", helpLines(), QColor(204, 255, 204));
    layout->addWidget(Memo1);

    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    // Only user clicks are connected; setChecked does not emit clicked, so setting the radios from
    // code leaves the caption unchanged.
    connect(RadioButton1, &QRadioButton::clicked, this, Guarded(dialogs_, this, [this] { RadioButton1Click(); }));
    connect(RadioButton2, &QRadioButton::clicked, this, Guarded(dialogs_, this, [this] { RadioButton2Click(); }));
    FixToolWindow(this);
    // This is set during construction, before the window is shown, so the flag change does not
    // hide a visible window.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// isChecked() true means R大 is the unknown. The label and the value are each overwritten only when
// the answer carries them, so a refusal leaves the last result on screen; the message is shown in
// every case.
void TforR::Button1Click() {
    const SpiralRadiusAnswer answer = SpiralEndRadius(TextOf(LabeledEdit1), TextOf(LabeledEdit2),
                                                      TextOf(LabeledEdit3), RadioButton1->isChecked());
    if (answer.Label) LabeledEdit5Label->setText(ToQString(*answer.Label));
    if (answer.Value) LabeledEdit5->setText(ToQString(*answer.Value));
    dialogs_.message(this, ToQString(answer.Message));
}

// Dark red for the R小 prompt and blue for the R大 prompt (below) let the user see which radius the
// field expects.
void TforR::RadioButton1Click() {
    LabeledEdit3Label->setText(QStringLiteral("请输入R小半径"));
    setTextColour(LabeledEdit3Label, kDarkRed);
}

void TforR::RadioButton2Click() {
    LabeledEdit3Label->setText(QStringLiteral("请输入R大半径"));
    setTextColour(LabeledEdit3Label, Qt::blue);
}

}  // namespace ferolin
