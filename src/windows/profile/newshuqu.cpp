/*
 * Runs a profile-elevation window whose editable table starts as the example profile, held by a
 * TableEditor. From that table it computes the elevation at one chainage, writes a batch of
 * chainages row by row into the active spreadsheet, and exports the table itself. Each button and
 * menu handler runs wrapped in Guarded with the dialogs. The table is read through ProfileTable()
 * and changed only through the editor's model. The batch and the export return at once while a
 * LongAction is running, and the batch keeps the table-changing controls held for the whole run.
 */
#include "windows/profile/newshuqu.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/elevation_batch.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "core/spreadsheet.h"
#include "core/station_plan.h"
#include "windows/dialog_report.h"
#include "windows/dialogs.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/gauge_run.h"
#include "windows/kit/long_action.h"
#include "windows/kit/sheet_output.h"
#include "windows/kit/table_editor.h"
#include "windows/main/table_grid.h"
#include "windows/window_set.h"

namespace ferolin {

namespace {

// Used by the table editor's open and save dialogs: .ini or .csv, with .ini as the default
// extension.
FileDialogOptions profileFileOptions() {
    FileDialogOptions o;
    o.filters = {{QStringLiteral("*.ini"), QStringLiteral("*.ini")}, {QStringLiteral("*.csv"), QStringLiteral("*.csv")}};
    o.defaultExtension = QStringLiteral("ini");
    o.defaultName = QStringLiteral("竖曲线参数");
    return o;
}

// createControls turns each entry into one line of the read-only Memo1, which is fixed at 190
// pixels wide.
const char* const kHelp[] = {
    "说明：",
    "上坡为正，如5%则输入5",
    "下坡为负，如-4%则输入",
    "-4，即只输入%之前的数。",
    "注意：在主界面计算的三维",
    "坐标的高程，如未在此界面",
    "输入或打开新的竖曲线要素",
    "参数，则调用默认的示例计",
    "算高程。",
};

}  // namespace

// createMenus must run before anything calls TableChangingControls, because that list includes N2,
// which is only set there.
TForm4::TForm4(Dialogs& dialogs, Windows& windows) : QMainWindow(nullptr), dialogs_(dialogs), windows_(windows) {
    setObjectName("TForm4");
    setWindowTitle(QStringLiteral("全线路高程计算"));
    createControls();
    createMenus();
    FormCreate();
}

TForm4::~TForm4() = default;

const TextTable& TForm4::ProfileTable() const {
    return table_->table();
}

TextTableModel& TForm4::ProfileTableModel() {
    return table_->model();
}

// N2 (open a file) replaces the whole table, so it is held together with the editor's own
// controls.
std::vector<QObject*> TForm4::TableChangingControls() const {
    std::vector<QObject*> controls = table_->tableChangingControls();
    controls.push_back(N2);
    return controls;
}

void TForm4::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    // The setup is moved into the TableEditor, which then owns the grid, the edit row and the file
    // handling; the names given here become the object names of its clear button and file label.
    TableEditorSetup setup;
    setup.table = ExampleProfileTable();
    setup.columnWidths = {120, 100, 100, 90, 100, 100};
    setup.clearButtonName = "Button2";
    setup.fileLabelName = "Label6";
    setup.editHint = QStringLiteral("选中可以修改表格数据");
    setup.files = profileFileOptions();
    table_ = new TableEditor(std::move(setup), dialogs_, this, central);
    // These members are the editor's own widgets under this window's names; the handlers connected
    // below forward straight back to table_.
    StringGrid1 = table_->grid;
    Button1 = table_->addRowButton;
    Button2 = table_->clearButton;
    CheckBox1 = table_->editToggle;
    Label6 = table_->fileLabel;
    // The header row in sky blue.
    QPalette header = StringGrid1->horizontalHeader()->palette();
    header.setColor(QPalette::Button, QColor(0xA6, 0xCA, 0xF0));
    StringGrid1->horizontalHeader()->setPalette(header);
    StringGrid1->setMinimumSize(620, 200);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(table_->makeEditRow());

    auto* lower = new QHBoxLayout;
    auto* single = new QGridLayout;
    Edit1 = MakeEdit(central, "Edit1", QStringLiteral("3100"));
    Edit1->setStyleSheet(QStringLiteral("color: blue;"));
    // This lets eventFilter see Edit1's key presses, so that Enter computes the single point.
    Edit1->installEventFilter(this);
    Button3 = new QPushButton(QStringLiteral("单点计算"), central);
    Button3->setObjectName("Button3");
    Edit2 = MakeResultField(central, "Edit2", QString(), QColor(255, 0, 255));
    single->addWidget(MakeLabel(central, "Label1", QStringLiteral("请输入点计算里程"), Edit1), 0, 0, 1, 2);
    single->addWidget(Edit1, 1, 0);
    single->addWidget(Button3, 1, 1);
    single->addWidget(MakeLabel(central, "Label2", QStringLiteral("所求点高程"), Edit2), 2, 0, 1, 2);
    single->addWidget(Edit2, 3, 0, 1, 2);
    single->setRowStretch(4, 1);
    lower->addLayout(single);

    GroupBox1 = new QGroupBox(QStringLiteral("批量计算高程"), central);
    GroupBox1->setObjectName("GroupBox1");
    auto* batch = new QGridLayout(GroupBox1);
    Edit3 = MakeEdit(GroupBox1, "Edit3", QStringLiteral("2000"));
    Edit4 = MakeEdit(GroupBox1, "Edit4", QStringLiteral("6000"));
    Edit5 = MakeEdit(GroupBox1, "Edit5", QStringLiteral("10"));
    batch->addWidget(MakeLabel(GroupBox1, "Label3", QStringLiteral("计算里程起点"), Edit3), 0, 0);
    batch->addWidget(Edit3, 0, 1);
    batch->addWidget(MakeLabel(GroupBox1, "Label4", QStringLiteral("计算里程终点"), Edit4), 1, 0);
    batch->addWidget(Edit4, 1, 1);
    batch->addWidget(MakeLabel(GroupBox1, "Label5", QStringLiteral("批量间距"), Edit5), 2, 0);
    batch->addWidget(Edit5, 2, 1);
    Button4 = new QPushButton(QStringLiteral("输出到excel"), GroupBox1);
    Button4->setObjectName("Button4");
    batch->addWidget(Button4, 3, 0, 1, 2);
    lower->addWidget(GroupBox1);

    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    QStringList help;
    for (const char* line : kHelp) help << QString::fromUtf8(line);
    Memo1->setPlainText(help.join('\n'));
    Memo1->setFixedWidth(190);
    lower->addWidget(Memo1);
    layout->addLayout(lower);

    Gauge1 = new QProgressBar(central);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setTextVisible(false);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    Gauge1->setValue(0);
    Gauge1->hide();
    layout->addWidget(Gauge1);

    // Each slot runs through Guarded, so an exception thrown by a handler goes to the dialogs
    // instead of escaping into Qt's event loop.
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded(dialogs_, this, [this] { CheckBox1Click(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button4Click(); }));
}

void TForm4::createMenus() {
    // Adds a menu action, gives it the object name and connects it through Guarded; the action is
    // returned so that N2 can be kept for TableChangingControls.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, Guarded(dialogs_, this, handler));
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->setObjectName("N1");
    N2 = item(file, "N2", QStringLiteral("打开竖曲线参数"), [this] { N2Click(); });
    N3 = item(file, "N3", QStringLiteral("保存竖曲线参数"), [this] { N3Click(); });
    N5 = item(file, "N5", QStringLiteral("输出竖曲线要素到Excel"), [this] { N5Click(); });
    N4 = item(file, "N4", QStringLiteral("退出"), [this] { N4Click(); });
}

void TForm4::FormCreate() {
    // The table is the example profile from construction on; nothing else to fill.
}

void TForm4::message(const QString& text) {
    dialogs_.message(this, text);
}

void TForm4::CheckBox1Click() {
    table_->editToggled();
}

void TForm4::Button1Click() {
    table_->addRow();
}

void TForm4::Button2Click() {
    table_->clear();
}

void TForm4::N2Click() {
    table_->open();
}

void TForm4::N3Click() {
    table_->save();
}

// hide() only hides the window; the window and its table stay alive and can be shown again.
void TForm4::N4Click() {
    hide();
}

// A chainage that is not a number leaves Edit2 unchanged. Otherwise a fresh Profile is built from
// the table as it stands, so earlier edits always count: for example, the default 3100 shows the
// elevation at chainage 3100.
void TForm4::Button3Click() {
    double chainage = 0;
    try {
        chainage = TextToNumber(TextOf(Edit1));
    } catch (const Error&) {
        message(QStringLiteral("输入数据错误"));
        return;
    }
    // A faulty table has shown its message by now and gives 0, which is shown like any elevation.
    DialogReport report(dialogs_, this);
    const double elevation = Profile(ProfileTable()).ElevationAt(chainage, report);
    Edit2->setText(ToQString(NumberToText(elevation)));
    message(QStringLiteral("单点高程计算完成"));
}

// Only Return and keypad Enter are taken; false lets every other key through to the edit as usual.
bool TForm4::Edit1KeyDown(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    Button3Click();
    return true;
}

// used is set only when Edit1KeyDown returns, so any case that does not set it hands the key on to
// the base class.
bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        bool used = false;
        RunGuarded(dialogs_, this, [&] { used = Edit1KeyDown(static_cast<QKeyEvent*>(event)); });
        if (used) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// An empty plan is reported only after the sheet has been opened and the header row written.
void TForm4::Button4Click() {
    // Another batch writes into the active workbook now: a new workbook would take its cells.
    if (LongAction::Running()) return;
    BatchPlan plan;
    try {
        const double start = TextToNumber(TextOf(Edit3));
        const double end = TextToNumber(TextOf(Edit4));
        const double interval = TextToNumber(TextOf(Edit5));
        // The plan gets a start and a length, not an end: the defaults 2000, 6000 and 10 give
        // PlanStations(2000, 4000, 10).
        plan = PlanStations(start, end - start, interval);
    } catch (const Error&) {
        message(QStringLiteral("输入数据错误"));
        return;
    }
    const Profile profile(ProfileTable());  // the table as it stands now serves the whole run

    // Besides the table controls, the batch button and the export item are held so that neither
    // can start a second write while this one runs. busy releases them on every return path below.
    std::vector<QObject*> held = TableChangingControls();
    held.insert(held.end(), {Button4, N5});
    LongAction busy(held, {&ProfileTableModel()});
    Spreadsheet& sheet = windows_.activeSpreadsheet();
    try {
        sheet.SpreadsheetOpen();
    } catch (const Error&) {
        message(QStringLiteral("输入数据错误"));
        return;
    }
    SheetOutput out(sheet, dialogs_, this);
    // A false from putRow ends the run with no further message from this function.
    if (!out.putRow(ElevationHeaders(), 1)) return;
    if (plan.empty()) {
        message(QStringLiteral("输入数据错误"));
        return;
    }

    // Row d goes to sheet row d + 2 under the header in row 1, so d = 0 fills row 2 with
    // plan.chainage(0).
    GaugeRun gauge(Gauge1, plan.Count);
    DialogReport report(dialogs_, this, Gauge1);
    bool elevationFailed = false;
    for (std::int64_t d = 0; d < plan.Count; ++d) {
        // yield runs before each row's computation, so the window keeps responding during a long
        // run.
        report.yield();
        const ProfileBatchRow row = ProfileRowAt(profile, plan.chainage(d));
        elevationFailed = elevationFailed || row.failed;
        if (!out.putRow(row.cells, static_cast<int>(d + 2))) return;
        gauge.at(d);
    }
    // A faulty profile is told once for the run; its rows have no elevation rather than a wrong 0.
    if (elevationFailed) message(QStringLiteral("输入数据错误"));
    message(QStringLiteral("批量计算高程完成"));
}

// The table is copied by value before writing, so it takes no lock. SpreadsheetOpen is not caught
// here, unlike in Button4Click, so its Error goes to the menu item's Guarded wrapper.
void TForm4::N5Click() {
    if (LongAction::Running()) return;
    const TextTable table = ProfileTable();
    Spreadsheet& sheet = windows_.activeSpreadsheet();
    sheet.SpreadsheetOpen();  // an application that can be neither reached nor started: the error report
    SheetOutput out(sheet, dialogs_, this);
    // Row 1 gets a six-cell title, one character per cell, and the table follows from row 2 with
    // its header row.
    if (!out.putRow(std::vector<std::string>{"竖", "曲", "线", "要", "素", "表"}, 1)) return;
    if (!out.putTable(table, 2)) return;
    message(QStringLiteral("竖曲线要素表输出完成！"));
}

}  // namespace ferolin
