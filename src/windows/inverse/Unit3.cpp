/*
 * Builds the inverse window that finds, for a point's X and Y, its chainage, side offset,
 * centre-line point and elevation against the main window's element table and the profile table.
 * Button1 calls Compute unless a LongAction is already running. Compute holds, for the whole call,
 * the controls that could change the table or start another run. It then runs RunInverse with a
 * callback that reveals the gauge and the running caption once the search begins. On success the
 * results are written and the caption armed; on an exception the gauge and caption are put back
 * before it propagates.
 */
#include "windows/inverse/Unit3.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/profile/profile.h"
#include "windows/dialog_report.h"
#include "windows/guarded.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/main/Unit1.h"
#include "windows/tunnel/Unit6.h"
#include "windows/tunnel/chaoqianwa.h"
#include "windows/window_set.h"

namespace ferolin {

TForm3::TForm3(Dialogs& dialogs, Windows& windows) : QDialog(nullptr), dialogs_(dialogs), windows_(windows) {
    setObjectName("TForm3");
    setWindowTitle(QStringLiteral("由坐标反算里程"));
    auto* outer = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("所求点情况"), this);
    GroupBox1->setObjectName("GroupBox1");
    outer->addWidget(GroupBox1);
    auto* grid = new QGridLayout(GroupBox1);

    const QString notComputed = QStringLiteral("未计算");
    Edit1 = MakeEdit(GroupBox1, "Edit1", QStringLiteral("404491.729"));
    Edit2 = MakeEdit(GroupBox1, "Edit2", QStringLiteral("598087.503"));
    Edit3 = MakeResultField(GroupBox1, "Edit3", notComputed);
    Edit4 = MakeResultField(GroupBox1, "Edit4", notComputed);
    Edit5 = MakeResultField(GroupBox1, "Edit5", notComputed);
    Edit6 = MakeResultField(GroupBox1, "Edit6", notComputed);
    Edit7 = MakeResultField(GroupBox1, "Edit7", notComputed);
    // All seven fields, inputs and results alike, get the same minimum width of 150 pixels.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7}) e->setMinimumWidth(150);
    AddLabelled(grid, MakeLabel(GroupBox1, "Label1", QStringLiteral("X坐标"), Edit1), 0);
    AddLabelled(grid, MakeLabel(GroupBox1, "Label2", QStringLiteral("Y坐标"), Edit2), 1);
    Label3 = MakeLabel(GroupBox1, "Label3", QStringLiteral("下面显示反算结果"));
    grid->addWidget(Label3, 2, 0, 1, 2);
    AddLabelled(grid, MakeLabel(GroupBox1, "Label4", QStringLiteral("里程"), Edit3), 3);
    AddLabelled(grid, MakeLabel(GroupBox1, "Label5", QStringLiteral("边距"), Edit4), 4);
    AddLabelled(grid, MakeLabel(GroupBox1, "Label6", QStringLiteral("对应中桩X坐标"), Edit5), 5);
    AddLabelled(grid, MakeLabel(GroupBox1, "Label7", QStringLiteral("对应中桩Y坐标"), Edit6), 6);
    AddLabelled(grid, MakeLabel(GroupBox1, "Label8", QStringLiteral("对应中桩高程"), Edit7), 7);

    Gauge1 = new QProgressBar(GroupBox1);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setTextVisible(false);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    Gauge1->setValue(0);
    // Hidden, the gauge keeps its room, so the window does not change size during a run.
    QSizePolicy keep = Gauge1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Gauge1->setSizePolicy(keep);
    Gauge1->hide();
    grid->addWidget(Gauge1, 8, 0, 1, 2);
    Button1 = new QPushButton(QStringLiteral("计算"), GroupBox1);
    Button1->setObjectName("Button1");
    Button1->setAutoDefault(false);
    grid->addWidget(Button1, 9, 0, 1, 2);

    // Timer1 points at the timer owned by Caption; it is not a separate timer.
    Caption = new CaptionReset(Button1, QStringLiteral("计算"), this);
    Timer1 = Caption->Timer1;
    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    FixToolWindow(this);
}

void TForm3::Button1Click() {
    // A click while any LongAction is running does nothing, and the texts Compute returns are
    // dropped here.
    if (LongAction::Running()) return;
    (void)Compute();
}

void TForm3::Timer1Timer() {
    Caption->Timer1Timer();
}

std::optional<InverseTexts> TForm3::Compute() {
    TForm1& main = *windows_.Form1;
    // hold lives until Compute returns or throws, so the listed controls and the element table
    // model stay held through the search and the writing of the results.
    const LongAction hold(InverseRunControls(windows_), {&main.ElementTableModel()});
    const Profile profile(windows_.profileTable());
    DialogReport report(dialogs_, this, Gauge1);
    bool started = false;
    // RunInverse calls this once the run begins, passing the gauge's maximum. Until then started
    // stays false, so a failure before this point leaves the gauge and the caption untouched.
    const auto starting = [&](int maximum) {
        started = true;
        Gauge1->setRange(0, maximum);
        Gauge1->setValue(0);
        Gauge1->show();
        Caption->show(QStringLiteral("正在计算"));
    };
    std::optional<InverseTexts> texts;
    try {
        // The table is read at the start of the run; the lock keeps the grid as it was read.
        texts = RunInverse(TextOf(Edit1), TextOf(Edit2), main.ElementTable(), profile, report, starting);
    } catch (...) {
        // A failure during the search: no result, and the window at rest again (not left "正在计算").
        if (started) {
            stopGauge();
            Caption->cancel();
        }
        throw;
    }
    // Without texts, nothing is written and the caption is not armed.
    if (!texts) return std::nullopt;
    showResults(*texts);
    Caption->arm();
    stopGauge();
    return texts;
}

// Shows a finished run's inputs and results without computing, so no gauge, caption or hold is
// involved.
void TForm3::ShowRun(const InverseWindowTexts& run) {
    Edit1->setText(ToQString(run.X));
    Edit2->setText(ToQString(run.Y));
    showResults(run.Results);
}

void TForm3::showResults(const InverseTexts& texts) {
    Edit3->setText(ToQString(texts.Chainage));
    Edit4->setText(ToQString(texts.SideOffset));
    Edit5->setText(ToQString(texts.CentreX));
    Edit6->setText(ToQString(texts.CentreY));
    Edit7->setText(ToQString(texts.Elevation));
}

// Leaves the gauge at zero and hidden; hidden, it still keeps its room in the grid.
void TForm3::stopGauge() {
    Gauge1->setValue(Gauge1->maximum());
    Gauge1->setValue(0);
    Gauge1->hide();
}

// Collects the controls a run must hold from whichever windows exist; a null window adds nothing.
std::vector<QObject*> InverseRunControls(const Windows& windows) {
    std::vector<QObject*> controls;
    // Form1's list is assigned first and everything else is appended after it, so this step has to
    // stay first or the earlier entries would be overwritten.
    if (windows.Form1 != nullptr) controls = windows.Form1->TableChangingControls();
    if (windows.Form3 != nullptr) controls.push_back(windows.Form3->Button1);
    if (windows.suidao != nullptr) controls.insert(controls.end(), {windows.suidao->Button1, windows.suidao->Button3});
    if (windows.Form6 != nullptr) controls.push_back(windows.Form6->Button3);
    return controls;
}

}  // namespace ferolin
