/*
 * Builds the one-click over/under-break window around a TableEditor that owns the section table,
 * plus fields for one measured point and a help memo. Button3Click is the main path. It copies the
 * point into the manual tunnel window and holds the controls that change the route or section in a
 * LongAction. It then runs OverUnderBreak on copies of the route and section tables and the
 * profile. Once the hold has ended, it spreads the run's parts to the manual window, the inverse
 * window and this window's three result fields. CaptionReset drives the compute button's caption:
 * shown before the run, then cancelled on failure or armed on completion.
 */
#include "windows/tunnel/Unit6.h"

#include <new>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/profile/profile.h"
#include "core/tunnel/example_section.h"
#include "core/tunnel/over_under_break.h"
#include "windows/clickable_label.h"
#include "windows/dialog_report.h"
#include "windows/guarded.h"
#include "windows/inverse/Unit3.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/kit/table_editor.h"
#include "windows/main/Unit1.h"
#include "windows/main/table_grid.h"
#include "windows/tunnel/chaoqianwa.h"
#include "windows/tunnel/chaoqianwafutu.h"
#include "windows/window_set.h"

namespace ferolin {

namespace {

// Settings for the table editor's open and save dialogs: .log and .csv filters, .log as the
// default extension, and a default file name.
FileDialogOptions sectionFileOptions() {
    FileDialogOptions o;
    o.filters = {{QStringLiteral("*.log"), QStringLiteral("*.log")}, {QStringLiteral("*.csv"), QStringLiteral("*.csv")}};
    o.defaultExtension = QStringLiteral("log");
    o.defaultName = QStringLiteral("隧道断面平曲线");
    return o;
}

// Help text for Memo1, one string per visual line.
QStringList helpLines() {
    return {
        QStringLiteral("说明：一键计算隧道内实测点是否超"),
        QStringLiteral("欠挖，输入隧道内实测点后点击计"),
        QStringLiteral("算即可显示结果。把隧道断面当作从"),
        QStringLiteral("右侧向左侧看作平曲线，详细见本菜"),
        QStringLiteral("单下\"手动计算\"说明。"),
        QStringLiteral("注意："),
        QStringLiteral("计算前要打开正确的\"线路平曲线\"、"),
        QStringLiteral("\"竖曲线\"、\"隧道断面平曲线\"的参数"),
        QStringLiteral("文件。"),
    };
}

}  // namespace

// createControls makes table_ and Caption, which the menu handlers and Button3Click use, before
// createMenus runs. Sizing and centring come last so the size hint counts every control.
TForm6::TForm6(Dialogs& dialogs, Windows& windows) : dialogs_(dialogs), windows_(windows) {
    setObjectName("TForm6");
    setWindowTitle(QStringLiteral("一键计算隧道超欠挖------表格中数据为隧道标准断面平曲线参数"));
    createControls();
    createMenus();
    FormCreate();
    resize(sizeHint());
    CentreOnDesktop(this);
}

TForm6::~TForm6() = default;

// Forwards to table_, so it relies on createControls having run; the constructor ensures that
// before any caller can reach it.
const TextTable& TForm6::SectionTable() const {
    return table_->table();
}

TextTableModel& TForm6::SectionTableModel() {
    return table_->model();
}

void TForm6::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    // The grid and its add-row, clear and edit-toggle controls are created by the TableEditor from
    // this setup.
    TableEditorSetup setup;
    // Starts with the example section, so a fresh window holds a usable section table without
    // opening a file.
    setup.table = ExampleSectionTable();
    setup.columnWidths = {86, 80, 71, 89, 83, 82, 60, 66, 67};
    setup.clearButtonName = "Button2";
    setup.fileLabelName = "Label8";
    setup.editHint = QStringLiteral("选中则可修改表格中数据");
    setup.files = sectionFileOptions();
    table_ = new TableEditor(std::move(setup), dialogs_, this, central);
    // The public members only alias the editor's widgets; this function places them in the layout,
    // the editor does not.
    StringGrid1 = table_->grid;
    Button1 = table_->addRowButton;
    Button2 = table_->clearButton;
    CheckBox1 = table_->editToggle;
    Label8 = table_->fileLabel;
    StringGrid1->setMinimumHeight(180);  // the header and six rows
    StringGrid1->setMinimumWidth(720);
    layout->addWidget(Label8);
    layout->addWidget(StringGrid1, 1);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(Button1);
    editRow->addWidget(Button2);
    editRow->addWidget(CheckBox1);
    editRow->addStretch(1);
    layout->addLayout(editRow);

    auto* lower = new QHBoxLayout;
    GroupBox1 = new QGroupBox(QStringLiteral("实测点坐标"), central);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setToolTip(QStringLiteral("输入需要计算的超欠挖点坐标"));
    auto* g = new QGridLayout(GroupBox1);
    // Prefilled texts of a measured point.
    Edit1 = MakeEdit(GroupBox1, "Edit1", QStringLiteral("404481.28"));
    Edit2 = MakeEdit(GroupBox1, "Edit2", QStringLiteral("598092.984"));
    Edit3 = MakeEdit(GroupBox1, "Edit3", QStringLiteral("289.575"));
    Button3 = new QPushButton(QStringLiteral("计算"), GroupBox1);
    Button3->setObjectName("Button3");
    // Result fields: written only by Button3Click.
    Edit4 = MakeResultField(GroupBox1, "Edit4", QString());
    Edit5 = MakeResultField(GroupBox1, "Edit5", QString());
    Edit5->setToolTip(QStringLiteral("实测点位于大里程方向的位置和距离"));
    Edit6 = MakeResultField(GroupBox1, "Edit6", QString());
    Edit6->setToolTip(QStringLiteral("实测点对应的中桩里程"));
    AddLabelled(g, MakeLabel(GroupBox1, "Label1", QStringLiteral("Xa"), Edit1), 0);
    AddLabelled(g, MakeLabel(GroupBox1, "Label2", QStringLiteral("Ya"), Edit2), 1);
    AddLabelled(g, MakeLabel(GroupBox1, "Label3", QStringLiteral("Za"), Edit3), 2);
    // The input pairs take columns 0 and 1 with the button spanning both in row 3; the results and
    // the picture link take columns 2 and 3 beside them.
    g->addWidget(Button3, 3, 0, 1, 2);
    QLabel* label5 = MakeLabel(GroupBox1, "Label5", QStringLiteral("实测点位置"), Edit5);
    label5->setToolTip(Edit5->toolTip());
    QLabel* label6 = MakeLabel(GroupBox1, "Label6", QStringLiteral("实测点里程"), Edit6);
    label6->setToolTip(Edit6->toolTip());
    AddLabelled(g, MakeLabel(GroupBox1, "Label4", QStringLiteral("超欠挖"), Edit4), 0, 2);
    g->addWidget(label5, 1, 2);
    g->addWidget(Edit5, 1, 3);
    g->addWidget(label6, 2, 2);
    g->addWidget(Edit6, 2, 3);
    Label7 = MakeLinkLabel(GroupBox1, "Label7", QStringLiteral("隧道断面自定义坐标系示意图"));
    g->addWidget(Label7, 3, 2, 1, 2);
    lower->addWidget(GroupBox1, 1);
    Memo1 = MakeHelpMemo(central, "Memo1", helpLines());
    Memo1->setToolTip(QStringLiteral("点击此内容，按向下箭头可看隐藏部分内容"));
    lower->addWidget(Memo1);
    layout->addLayout(lower);

    // CaptionReset owns the timer that restores the compute button's caption; Timer1 only aliases
    // it for the public interface.
    Caption = new CaptionReset(Button3, QStringLiteral("计算"), this);
    Timer1 = Caption->Timer1;
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded(dialogs_, this, [this] { CheckBox1Click(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button3Click(); }));
    connect(Label7, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { Label7Click(); }));
}

void TForm6::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->setObjectName("N1");
    // Adds one File-menu action with its object name and a Guarded handler, and returns it so the
    // caller can keep the pointer.
    const auto item = [this, file](const char* name, const QString& caption, auto handler) {
        QAction* a = file->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, Guarded(dialogs_, this, handler));
        return a;
    };
    // N2 is kept because Button3Click puts it among the controls the LongAction holds during a
    // run.
    N2 = item("N2", QStringLiteral("打开断面平曲线"), [this] { N2Click(); });
    N3 = item("N3", QStringLiteral("保存断面平曲线"), [this] { N3Click(); });
    N4 = item("N4", QStringLiteral("退出"), [this] { N4Click(); });
}

void TForm6::FormCreate() {
    // The table holds the example section from construction on; editing stays off until "修改" is ticked.
}

void TForm6::CheckBox1Click() {
    table_->editToggled();
}

void TForm6::Button1Click() {
    table_->addRow();
}

void TForm6::Button2Click() {
    table_->clear();
}

// Returns at once while any LongAction runs, so a second click cannot start a nested run.
void TForm6::Button3Click() {
    if (LongAction::Running()) return;
    // Either window may be null; every use below checks first.
    Tsuidao* manual = windows_.suidao;
    TForm3* inverse = windows_.Form3;
    Caption->show(QStringLiteral("正在计算"));
    if (manual != nullptr) {
        // The point reaches the manual window before the run, so that window shows the inputs even
        // when the run fails.
        manual->Edit4->setText(Edit1->text());
        manual->Edit5->setText(Edit2->text());
        manual->Edit6->setText(Edit3->text());
    }

    // Declared outside the try so the result outlives the hold and the table copies; the other
    // windows are updated only after the hold has ended.
    OverUnderBreakRun run;
    try {
        std::vector<QObject*> held = InverseRunControls(windows_);
        const std::vector<QObject*> sectionControls = table_->tableChangingControls();
        held.insert(held.end(), sectionControls.begin(), sectionControls.end());
        held.push_back(N2);
        // The hold lives until the end of the try block, covering the copies and the run but not
        // the display of results below.
        const LongAction hold(held, {&windows_.Form1->ElementTableModel(), &SectionTableModel()});
        // The section-side run needs the section in place of the route: it goes into a copy of the route's
        // table, so the main window's grid never shows the section nor loses a cell, however the run ends.
        TextTable route = windows_.Form1->ElementTable();
        // Section and profile are taken as local values, so the run works on a fixed snapshot of
        // both.
        const TextTable section = SectionTable();
        const Profile profile(windows_.profileTable());
        DialogReport report(dialogs_, this);
        // The field texts go in unparsed; OverUnderBreak converts them, and a conversion failure
        // arrives here as an Error.
        run = OverUnderBreak(TextOf(Edit1), TextOf(Edit2), TextOf(Edit3), route, section, profile, report);
    } catch (const Error&) {
        failed();
        return;
    } catch (const std::bad_alloc&) {
        failed();
        return;
    }

    // Only the parts the run produced are shown; a chain that stopped early leaves the other
    // windows' missing parts as they were.
    if (manual != nullptr) {
        if (run.BasePoint) manual->ShowBasePoint(*run.BasePoint);
        if (run.Section) manual->ShowSectionPoint(*run.Section);
    }
    if (inverse != nullptr && run.Inverse) inverse->ShowRun(*run.Inverse);
    // The three result texts are written whatever the outcome, so a stopped run still shows what
    // it reached.
    Edit4->setText(ToQString(run.Break));
    Edit5->setText(ToQString(run.Position));
    Edit6->setText(ToQString(run.Chainage));
    if (run.Outcome != OverUnderBreakOutcome::Completed) {
        // The chain stopped at a step that reported its own failure: no result to confirm.
        Caption->cancel();
        return;
    }
    Caption->arm();
    dialogs_.message(this, QStringLiteral("超欠挖计算完成"));
}

// Shared failure path: cancels the "正在计算" caption, then shows one message that does not depend on
// which Error was thrown.
void TForm6::failed() {
    Caption->cancel();
    dialogs_.message(this, QStringLiteral("输入数据错误"));
}

void TForm6::N2Click() {
    table_->open();
}

void TForm6::N3Click() {
    table_->save();
}

void TForm6::N4Click() {
    close();
}

void TForm6::Label7Click() {
    // Shown without blocking, so this window stays usable while the picture is open.
    ShowWithoutBlocking(windows_.suidaofutu);
}

// Forwards to CaptionReset, which does the caption timing.
void TForm6::Timer1Timer() {
    Caption->Timer1Timer();
}

}  // namespace ferolin
