/*
 * Finds the missing end radius of a spiral from its length Ls, its parameter A and the known end
 * radius, using Ls = A²/R小 − A²/R大. The constructor lays out bold, dark-red labelled fields in one
 * column: two radio buttons pick the unknown radius, and then come the known radius, a compute
 * button and the result. A help memo sits to the right. Switching the radio buttons only relabels
 * and recolours the known-radius caption. computeRadius sends the inputs and the choice to
 * SpiralEndRadius and shows its optional label, optional value and message.
 */
#include "windows/calculators/spiral_radius_window.h"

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
#include "ui/guarded.h"
#include "windows/kit/controls.h"

namespace ferolin {

namespace {

// The shared colour for every field, caption, radio control and the compute button, and for the
// known-radius caption while R小 is being asked for.
const QColor kDarkRed(128, 0, 0);

// The help text says a zero R大 stands for an infinite radius. Solving for R小 with R大=0 then leaves
// R小 = A²/Ls; with the defaults, 57600/384 = 150.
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

// Colours three palette roles at once, so the same call works for captions (WindowText), line
// edits (Text) and buttons (ButtonText).
void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

}  // namespace

SpiralRadiusWindow::SpiralRadiusWindow(Dialogs& dialogs) : QDialog(nullptr), dialogs_(dialogs) {
    setObjectName("SpiralRadiusWindow");
    setWindowTitle(QStringLiteral("完整及非完整缓和曲线半径计算工具"));
    auto* layout = new QHBoxLayout(this);
    auto* fields = new QVBoxLayout;
    layout->addLayout(fields);

    QFont bold = font();
    bold.setBold(true);
    // Builds one captioned field, which is read-only when result is true. It styles the field and
    // its caption alike and appends the caption before the field, so each caption appears above
    // its field. The caption is handed back through the reference to fill the matching member.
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
    lengthEdit = labelled("lengthEdit", "lengthLabel", QStringLiteral("缓和曲线长Ls"), QStringLiteral("384"), false,
                          lengthLabel);
    parameterEdit = labelled("parameterEdit", "parameterLabel", QStringLiteral("缓和曲线参数A"), QStringLiteral("240"),
                             false, parameterLabel);

    unknownGroup = new QGroupBox(QStringLiteral("求R大或者R小曲线半径"), this);
    unknownGroup->setObjectName("unknownGroup");
    auto* radios = new QVBoxLayout(unknownGroup);
    solveLargeRadiusButton = new QRadioButton(QStringLiteral("求R大半径"), unknownGroup);
    solveLargeRadiusButton->setObjectName("solveLargeRadiusButton");
    // The large radius starts as the unknown; this agrees with the "请输入R小半径" caption that
    // knownRadiusEdit is given below, so the two must be changed together.
    solveLargeRadiusButton->setChecked(true);
    solveSmallRadiusButton = new QRadioButton(QStringLiteral("求R小半径"), unknownGroup);
    solveSmallRadiusButton->setObjectName("solveSmallRadiusButton");
    radios->addWidget(solveLargeRadiusButton);
    radios->addWidget(solveSmallRadiusButton);
    for (QWidget* w : {static_cast<QWidget*>(unknownGroup), static_cast<QWidget*>(solveLargeRadiusButton),
                       static_cast<QWidget*>(solveSmallRadiusButton)}) {
        w->setFont(bold);
        setTextColour(w, kDarkRed);
    }
    fields->addWidget(unknownGroup);

    knownRadiusEdit = labelled("knownRadiusEdit", "knownRadiusLabel", QStringLiteral("请输入R小半径"),
                               QStringLiteral("100"), false, knownRadiusLabel);
    computeButton = new QPushButton(QStringLiteral("计算"), this);
    computeButton->setObjectName("computeButton");
    // With autoDefault off, Enter in an input field does not run the computation.
    computeButton->setAutoDefault(false);
    computeButton->setFont(bold);
    setTextColour(computeButton, kDarkRed);
    fields->addWidget(computeButton);
    resultEdit = labelled("resultEdit", "resultLabel", QStringLiteral("结果显示"), QString(), true, resultLabel);
    // The stretch absorbs spare height so the fields stay together at the top beside the taller
    // help memo.
    fields->addStretch(1);

    helpText = MakeHelpMemo(this, "helpText", helpLines(), QColor(204, 255, 204));
    layout->addWidget(helpText);

    connect(computeButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeRadius(); }));
    // Connected to clicked, which only user action emits; setChecked from code does not relabel
    // the known-radius field.
    connect(solveLargeRadiusButton, &QRadioButton::clicked, this,
            Guarded(dialogs_, this, [this] { solveForLargeRadius(); }));
    connect(solveSmallRadiusButton, &QRadioButton::clicked, this,
            Guarded(dialogs_, this, [this] { solveForSmallRadius(); }));
    FixToolWindow(this);
    // This is applied before the first show, so the flag change does not hide a visible window.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// The fourth argument is true when R大 is the unknown. The label and value are written only when
// present in the answer, so after a refusal the previous result stays visible; the message always
// appears.
void SpiralRadiusWindow::computeRadius() {
    const SpiralRadiusAnswer answer = SpiralEndRadius(TextOf(lengthEdit), TextOf(parameterEdit),
                                                      TextOf(knownRadiusEdit), solveLargeRadiusButton->isChecked());
    if (answer.Label) resultLabel->setText(ToQString(*answer.Label));
    if (answer.Value) resultEdit->setText(ToQString(*answer.Value));
    dialogs_.message(this, ToQString(answer.Message));
}

void SpiralRadiusWindow::solveForLargeRadius() {
    knownRadiusLabel->setText(QStringLiteral("请输入R小半径"));
    setTextColour(knownRadiusLabel, kDarkRed);
}

// Blue here, against dark red for the R小 prompt, marks which radius the field now expects.
void SpiralRadiusWindow::solveForSmallRadius() {
    knownRadiusLabel->setText(QStringLiteral("请输入R大半径"));
    setTextColour(knownRadiusLabel, Qt::blue);
}

}  // namespace ferolin
