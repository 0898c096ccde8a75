/*
 * Builds the main window: the element-table editor at the top, the side-stake inputs, the
 * single-station and batch groups, a hidden progress bar, and the menus. A single station reads
 * the stake edits, the chainage, the element table and the profile table held by Windows, then
 * fills whichever result fields got a value. A batch checks every input before anything is locked.
 * It then locks both tables and their changing controls, writes a header row and one row per
 * planned station into the active spreadsheet, and reports the problems once at the end.
 * Window-showing menu items stay disabled until WindowsCreated runs after every window exists, and
 * closing asks a yes/no question before emitting closed.
 */
#include "windows/main/Unit1.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/fill_in.h"
#include "core/alignment/point.h"
#include "core/alignment/single_station.h"
#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/profile.h"
#include "core/spreadsheet.h"
#include "drawing/drawing_application.h"
#include "io/table_file.h"
#include "windows/calculators/Unit5.h"
#include "windows/clickable_label.h"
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
#include "workbook/workbook_window.h"

namespace ferolin {

namespace {

// The tooltip shared by the file menu, its title action and the open and save items.
const QString kFileHint = QStringLiteral("*.csv格式可以用Excel直接编辑");

// Short local names for the conversions between std::string and Qt text that the handlers use
// throughout.
QString text(const std::string& s) {
    return ToQString(s);
}

std::string text(const QLineEdit* edit) {
    return TextOf(edit);
}

// Dialog options for opening and saving the element table: .txt or .csv, with .txt as the default
// extension.
FileDialogOptions elementTableFileOptions() {
    FileDialogOptions o;
    o.filters = {{QStringLiteral("*.txt"), QStringLiteral("*.txt")}, {QStringLiteral("*.csv"), QStringLiteral("*.csv")}};
    o.defaultExtension = QStringLiteral("txt");
    o.defaultName = QStringLiteral("平曲线参数");
    return o;
}

}  // namespace

// The controls come before the menus, and both come before sizing, so that sizeHint reflects the
// finished layout.
TForm1::TForm1(Dialogs& dialogs, Windows& windows) : dialogs_(dialogs), windows_(windows) {
    setObjectName("TForm1");
    setWindowTitle("Ferolin");
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(9);
    setFont(tahoma);
    createControls();
    createMenus();
    FormCreate();
    // The width is raised to at least 720 and the height comes from the hint.
    resize(sizeHint().expandedTo(QSize(720, 0)));
    // The window is centred on the available desktop, for example a 1920x1040 area and a 720x500
    // window give the position (600, 270). Without a primary screen the window stays where Qt puts
    // it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
}

TForm1::~TForm1() = default;

// The reference points into the editor's model, so it stays valid only while table_ lives and
// shows every later change.
const TextTable& TForm1::ElementTable() const {
    return table_->table();
}

TextTableModel& TForm1::ElementTableModel() {
    return table_->model();
}

// The editor's own controls plus the open-file and fill-in menu items, which also write the table.
std::vector<QObject*> TForm1::TableChangingControls() const {
    std::vector<QObject*> controls = table_->tableChangingControls();
    controls.insert(controls.end(), {N2, N20});
    return controls;
}

void TForm1::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    // The table starts as the example alignment, with nine column widths given in order.
    TableEditorSetup setup;
    setup.table = ExampleElementTable();
    setup.columnWidths = {75, 75, 75, 88, 85, 84, 56, 66, 65};
    setup.clearButtonName = "Button4";
    setup.fileLabelName = "Label11";
    setup.editHint = QStringLiteral("选中则可以修改表中数据");
    setup.files = elementTableFileOptions();
    // The public fields below are aliases of the editor's widgets, so code elsewhere can reach
    // them by the program's names.
    table_ = new TableEditor(std::move(setup), dialogs_, this, central);
    StringGrid1 = table_->grid;
    Button1 = table_->addRowButton;
    Button4 = table_->clearButton;
    CheckBox1 = table_->editToggle;
    Label11 = table_->fileLabel;
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(12);
    StringGrid1->setFont(gridFont);
    StringGrid1->setMinimumHeight(180);  // the header and six rows
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(table_->makeEditRow());

    auto* groups = new QHBoxLayout;

    GroupBox1 = new QGroupBox(QStringLiteral("边桩参数"), central);
    GroupBox1->setObjectName("GroupBox1");
    auto* g1 = new QGridLayout(GroupBox1);
    Edit1 = MakeEdit(GroupBox1, "Edit1", QStringLiteral("0"));
    Edit1->setToolTip(QStringLiteral("输入0则是计算中桩"));
    Edit2 = MakeEdit(GroupBox1, "Edit2", QStringLiteral("0"));
    Edit2->setToolTip(QStringLiteral("输入0则是计算中桩"));
    Edit3 = MakeEdit(GroupBox1, "Edit3", QStringLiteral("90"));
    Label3 = MakeLinkLabel(GroupBox1, "Label3", QStringLiteral("与线路夹角(度)"), Edit3);
    g1->addWidget(MakeLabel(GroupBox1, "Label1", QStringLiteral("左边桩距"), Edit1), 0, 0);
    g1->addWidget(Edit1, 0, 1);
    g1->addWidget(MakeLabel(GroupBox1, "Label2", QStringLiteral("右边桩距"), Edit2), 1, 0);
    g1->addWidget(Edit2, 1, 1);
    g1->addWidget(Label3, 2, 0);
    g1->addWidget(Edit3, 2, 1);
    g1->setRowStretch(3, 1);
    groups->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("单点计算"), central);
    GroupBox2->setObjectName("GroupBox2");
    auto* g2 = new QGridLayout(GroupBox2);
    Edit5 = MakeEdit(GroupBox2, "Edit5", QStringLiteral("120"));
    Edit5->setToolTip(QStringLiteral("回车键直接计算"));
    // Key presses in the chainage field pass through eventFilter, which lets Enter start the
    // computation.
    Edit5->installEventFilter(this);
    Button3 = new QPushButton(QStringLiteral("计算"), GroupBox2);
    Button3->setObjectName("Button3");
    const QColor blue(Qt::blue);
    const QColor fuchsia(255, 0, 255);
    // The left-stake results are blue, the right-stake results fuchsia, and the angle and
    // elevation fields keep the default look.
    Edit6 = MakeResultField(GroupBox2, "Edit6", QStringLiteral("0"), blue);
    Edit7 = MakeResultField(GroupBox2, "Edit7", QStringLiteral("0"), blue);
    Edit8 = MakeResultField(GroupBox2, "Edit8", QStringLiteral("0"), fuchsia);
    Edit9 = MakeResultField(GroupBox2, "Edit9", QStringLiteral("0"), fuchsia);
    Edit10 = MakeResultField(GroupBox2, "Edit10");
    g2->addWidget(MakeLabel(GroupBox2, "Label5", QStringLiteral("所求里程Li"), Edit5), 0, 0);
    g2->addWidget(Edit5, 0, 1);
    g2->addWidget(Button3, 0, 2, 1, 2);
    g2->addWidget(MakeLabel(GroupBox2, "Label6", QStringLiteral("左边桩X"), Edit6), 1, 0);
    g2->addWidget(Edit6, 1, 1);
    g2->addWidget(MakeLabel(GroupBox2, "Label7", QStringLiteral("左边桩Y"), Edit7), 1, 2);
    g2->addWidget(Edit7, 1, 3);
    g2->addWidget(MakeLabel(GroupBox2, "Label8", QStringLiteral("右边桩X"), Edit8), 2, 0);
    g2->addWidget(Edit8, 2, 1);
    g2->addWidget(MakeLabel(GroupBox2, "Label9", QStringLiteral("右边桩Y"), Edit9), 2, 2);
    g2->addWidget(Edit9, 2, 3);
    g2->addWidget(MakeLabel(GroupBox2, "Label10", QStringLiteral("线切角(度分秒)"), Edit10), 3, 0);
    g2->addWidget(Edit10, 3, 1, 1, 3);
    groups->addWidget(GroupBox2, 1);

    auto* right = new QVBoxLayout;
    GroupBox3 = new QGroupBox(QStringLiteral("批量计算"), central);
    GroupBox3->setObjectName("GroupBox3");
    auto* g3 = new QGridLayout(GroupBox3);
    Edit4 = MakeEdit(GroupBox3, "Edit4", QStringLiteral("10"));
    Button2 = new QPushButton(QStringLiteral("输出到 Excel"), GroupBox3);
    Button2->setObjectName("Button2");
    g3->addWidget(MakeLabel(GroupBox3, "Label4", QStringLiteral("批量计算间距"), Edit4), 0, 0);
    g3->addWidget(Edit4, 0, 1);
    g3->addWidget(Button2, 1, 0, 1, 2);
    right->addWidget(GroupBox3);
    Edit11 = MakeResultField(central, "Edit11");
    right->addWidget(MakeLabel(central, "Label12", QStringLiteral("根据竖曲线要素计算的单点高程"), Edit11));
    Edit11->setToolTip(QStringLiteral("未输入新竖曲线要素，则调用示例计算"));
    right->addWidget(Edit11);
    right->addStretch(1);
    groups->addLayout(right);
    layout->addLayout(groups);

    Gauge1 = new QProgressBar(central);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setTextVisible(false);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    // Hidden until a batch drives it through GaugeRun.
    Gauge1->hide();
    layout->addWidget(Gauge1);

    // Every click handler runs inside Guarded, just as the menu items and the Edit5 key filter do.
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded(dialogs_, this, [this] { CheckBox1Click(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button4Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button3Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button2Click(); }));
    connect(Label3, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { Label3Click(); }));
}

void TForm1::createMenus() {
    // Creates a named action in `menu` and routes its trigger through Guarded. The action is
    // returned so callers can keep it or disable it.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, Guarded(dialogs_, this, handler));
        return a;
    };
    // An item that shows a window: disabled until that window exists (WindowsCreated).
    const auto windowItem = [this, &item](QMenu* menu, const char* name, const QString& caption,
                                          std::string_view className) {
        // Only the string_view is stored, both in this lambda and in windowItems_, so className
        // must outlive the action; the string literals passed below do.
        QAction* a = item(menu, name, caption, [this, className] { showWindow(className); });
        a->setEnabled(false);
        // Recorded so that WindowsCreated can enable the item once its window exists.
        windowItems_.emplace_back(a, className);
        return a;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->setObjectName("N1");
    // Without this, a menu does not show the tooltips of its actions.
    file->setToolTipsVisible(true);
    file->menuAction()->setToolTip(kFileHint);
    file->setToolTip(kFileHint);
    N2 = item(file, "N2", QStringLiteral("打开平曲线参数(*.txt或*.csv)"), [this] { N2Click(); });
    N2->setToolTip(kFileHint);
    N3 = item(file, "N3", QStringLiteral("保存平曲线参数(*.txt或*.csv)"), [this] { N3Click(); });
    N3->setToolTip(kFileHint);
    Excel1 = item(file, "Excel1", QStringLiteral("输出平曲线要素到Excel"), [this] { Excel1Click(); });
    N20 = item(file, "N20", QStringLiteral("辅助填写平曲部分要素"), [this] { N20Click(); });
    N4 = item(file, "N4", QStringLiteral("退出"), [this] { N4Click(); });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("工具"));
    tools->setObjectName("N5");
    N6 = item(tools, "N6", QStringLiteral("度分秒转度"), [this] { N6Click(); });
    // Opens the converter modally rather than showing a window, so it is not in windowItems_;
    // WindowsCreated enables it when Form5 exists.
    N6->setEnabled(false);
    N9 = windowItem(tools, "N9", QStringLiteral("度转度分秒"), "TForm2");
    N11 = windowItem(tools, "N11", QStringLiteral("坐标正算"), "TFormzhengsuan");
    N10 = windowItem(tools, "N10", QStringLiteral("坐标反算"), "TFormfansuan");
    CAD1 = windowItem(tools, "CAD1", QStringLiteral("拾取CAD坐标"), "TFormshiqu");
    N321 = windowItem(tools, "N321", QStringLiteral("绘图助理3.4"), "TForm8");
    N19 = windowItem(tools, "N19", QStringLiteral("非完缓求半径R"), "TforR");
    N21 = windowItem(tools, "N21", QStringLiteral("余弦定理求边角"), "TForm7");
    // Enabled from the start and not tracked; it does nothing while windows_.Drawing is null.
    item(tools, "DrawingItem", QStringLiteral("CAD图形"), [this] {
        if (windows_.Drawing != nullptr) windows_.Drawing->StartOrShow();
    });
    // The built-in workbook, started with one empty workbook when it is not running.
    QAction* workbookItem = item(tools, "Workbook1", QStringLiteral("工作簿"), [this] {
        if (windows_.Workbook != nullptr) windows_.Workbook->ShowWorkbook();
    });
    // Tracked under "WorkbookWindow", so it is enabled only when windows_.window finds that name.
    workbookItem->setEnabled(false);
    windowItems_.emplace_back(workbookItem, "WorkbookWindow");

    QMenu* profile = menuBar()->addMenu(QStringLiteral("竖曲线"));
    profile->setObjectName("N13");
    N14 = windowItem(profile, "N14", QStringLiteral("单竖曲线计算"), "TFormshuquxian");
    qd1 = windowItem(profile, "qd1", QStringLiteral("全线纵坡高程计算"), "TForm4");

    QMenu* inverse = menuBar()->addMenu(QStringLiteral("反算里程"));
    inverse->setObjectName("N15");
    N16 = windowItem(inverse, "N16", QStringLiteral("反算里程"), "TForm3");

    QMenu* tunnel = menuBar()->addMenu(QStringLiteral("隧道超欠挖计算"));
    tunnel->setObjectName("N12");
    N17 = windowItem(tunnel, "N17", QStringLiteral("手动计算"), "Tsuidao");
    N18 = windowItem(tunnel, "N18", QStringLiteral("一键计算"), "TForm6");
}

void TForm1::WindowsCreated() {
    // Each item is set both ways, so a second call brings every item up to date again.
    for (const auto& [action, className] : windowItems_) action->setEnabled(windows_.window(className) != nullptr);
    N6->setEnabled(windows_.Form5 != nullptr);
}

void TForm1::FormCreate() {
    // The table is the example alignment from construction on; nothing else to fill.
}

void TForm1::showWindow(std::string_view className) {
    QWidget* w = windows_.window(className);
    // A missing window is ignored quietly.
    if (w == nullptr) return;
    w->show();
    w->raise();
    w->activateWindow();
}

void TForm1::message(const QString& text) {
    dialogs_.message(this, text);
}

void TForm1::CheckBox1Click() {
    table_->editToggled();
}

void TForm1::Button1Click() {
    table_->addRow();
}

void TForm1::Button4Click() {
    table_->clear();
}

void TForm1::Button3Click() {
    // Collects the messages that SingleStation reports while it computes.
    DialogReport report(dialogs_, this);
    try {
        // The profile is built from the profile table as it stands at this click, so recent edits
        // count.
        const Profile profile(windows_.profileTable());
        const SingleStationTexts t =
            SingleStation(text(Edit1), text(Edit2), text(Edit3), text(Edit5), ElementTable(), profile, report);
        // What was computed is shown, also when a later step failed.
        const std::pair<QLineEdit*, const std::optional<std::string>*> fields[] = {
            {Edit11, &t.Elevation}, {Edit10, &t.Azimuth}, {Edit8, &t.RightX},
            {Edit9, &t.RightY},     {Edit6, &t.LeftX},     {Edit7, &t.LeftY},
        };
        for (const auto& [edit, value] : fields) {
            // A field with no value keeps what it showed before.
            if (*value) edit->setText(text(**value));
        }
        // OutsideAlignment is checked before InputError, and both return without the completion
        // message.
        if (t.Outcome == SingleStationOutcome::OutsideAlignment) {
            message(QStringLiteral("所求里程不在复合曲线范围内"));
            return;
        }
        if (t.Outcome == SingleStationOutcome::InputError) {
            message(QStringLiteral("数据输入错误或者不完整"));
            return;
        }
    } catch (const Error&) {
        message(QStringLiteral("数据输入错误或者不完整"));
        return;
    } catch (const std::bad_alloc&) {
        message(QStringLiteral("数据输入错误或者不完整"));
        return;
    }
    message(QStringLiteral("计算完成"));
}

void TForm1::Button2Click() {
    // Another batch writes into the active workbook now: a new workbook would take its cells.
    if (LongAction::Running()) return;
    // The offset texts are read once, and the same texts go into the header row, so the headers
    // match the numbers that were used.
    const std::string leftText = text(Edit1);
    const std::string rightText = text(Edit2);
    StakeSettings stakes;
    ElementList elements;
    BatchPlan plan;
    // All parsing and planning happen before anything is locked or opened, so bad input leaves the
    // tables unlocked and the workbook untouched.
    try {
        stakes.LeftOffset = TextToNumber(leftText);
        stakes.RightOffset = TextToNumber(rightText);
        stakes.Skew = TextToNumber(text(Edit3));
        const double interval = TextToNumber(text(Edit4));
        elements = ReadElements(ElementTable());
        plan = PlanBatch(elements, interval);
    } catch (const Error&) {
        message(QStringLiteral("数据输入错误"));
        return;
    }
    const Profile profile(windows_.profileTable());  // both tables as they stand now serve the whole run

    // Held during the run: the element-table controls, the profile-table controls, this button and
    // Excel1. busy also locks both table models while the stations are written.
    std::vector<QObject*> held = TableChangingControls();
    const std::vector<QObject*> profileControls = windows_.profileTableChangingControls();
    held.insert(held.end(), profileControls.begin(), profileControls.end());
    held.insert(held.end(), {Button2, Excel1});
    LongAction busy(held, {&ElementTableModel(), windows_.profileTableModel()});
    Spreadsheet& sheet = windows_.activeSpreadsheet();
    try {
        // If the spreadsheet cannot be opened, the run ends with the input message and writes
        // nothing.
        sheet.SpreadsheetOpen();
    } catch (const Error&) {
        message(QStringLiteral("数据输入错误"));
        return;
    }
    SheetOutput out(sheet, dialogs_, this);
    // The header row is written before the empty-plan check, so an empty plan leaves the headers
    // in row 1 and then reports bad input.
    if (!out.putRow(BatchHeaders(leftText, rightText), 1)) return;
    if (plan.empty()) {
        message(QStringLiteral("数据输入错误"));
        return;
    }

    // The progress bar runs from 0 to plan.Count.
    GaugeRun gauge(Gauge1, plan.Count);
    DialogReport report(dialogs_, this, Gauge1);
    std::int64_t gaps = 0;
    bool elevationFailed = false;
    // Each row goes out azimuth first, then the right stake, the left stake, the chainages and the elevation.
    static constexpr int kColumnOrder[] = {6, 7, 4, 5, 2, 3, 1, 8, 9};
    try {
        // Station i goes to sheet row i + 2, so station 0 lands in row 2, under the header in row
        // 1.
        for (std::int64_t i = 0; i < plan.Count; ++i) {
            report.yield();
            const BatchStation station = ComputeBatchStation(elements, profile, stakes, plan.chainage(i), i);
            // Gaps are counted and an elevation failure is latched, so that each is told only once
            // after the loop.
            gaps += station.outsideAlignment ? 1 : 0;
            elevationFailed = elevationFailed || station.elevationFailed;
            const int row = static_cast<int>(i + 2);
            // Sheet columns are 1-based and cells is 0-based. For example, column 6 receives
            // cells[5] and is written first.
            for (int column : kColumnOrder) out.put(station.cells[static_cast<std::size_t>(column - 1)], row, column);
            // The run stops at the first failed write, without the closing messages.
            if (out.failed()) return;
            gauge.at(i);
        }
    } catch (const Error&) {
        message(QStringLiteral("数据输入错误"));
        return;
    }
    // After all the rows, one formula goes into row 2, column 10.
    if (!out.put(kStationLabelFormula, 2, 10)) return;
    // What went wrong with single stations is told once for the run, not once per station.
    if (gaps > 0) message(text(GapStationsMessage(gaps)));
    // Shown once, however many stations failed their elevation.
    if (elevationFailed) message(QStringLiteral("输入数据错误"));
    message(QStringLiteral("坐标计算完成"));
}

void TForm1::Excel1Click() {
    // Another batch writes into the active workbook now: a new workbook would take its cells.
    if (LongAction::Running()) return;
    // A copy, so whatever is written is the table as it was at this click.
    const TextTable table = ElementTable();
    Spreadsheet& sheet = windows_.activeSpreadsheet();
    sheet.SpreadsheetOpen();  // an application that can be neither reached nor started: the error report
    SheetOutput out(sheet, dialogs_, this);
    if (!out.putRow(std::vector<std::string>{"线", "元", "要", "素", "表"}, 1, 3)) return;
    // The table goes in from row 2, under the title row.
    if (!out.putTable(table, 2)) return;
    message(QStringLiteral("线元要素表输出完毕！"));
}

bool TForm1::Edit5KeyDown(QKeyEvent* event) {
    // Both the main Return key and the keypad Enter count; any other key goes on to the edit.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    Button3Click();
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit5 && event->type() == QEvent::KeyPress) {
        bool used = false;
        // If the handler throws, used stays false and the event goes on to the base filter.
        RunGuarded(dialogs_, this, [&] { used = Edit5KeyDown(static_cast<QKeyEvent*>(event)); });
        if (used) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Label3Click() {
    // Without the converter window, nothing happens.
    if (windows_.Form5 == nullptr) return;
    dialogs_.showModal(*windows_.Form5);
}

void TForm1::N6Click() {
    if (windows_.Form5 == nullptr) return;
    // From the menu the converter is a plain calculator: the skew angle is put back whatever it did.
    const QString skew = Edit3->text();
    // The destructor puts the skew text back even when showModal throws. skew is declared before
    // restore, so the reference outlives it.
    struct Restore {
        QLineEdit* edit;
        const QString& text;
        ~Restore() { edit->setText(text); }
    } restore{Edit3, skew};
    dialogs_.showModal(*windows_.Form5);
}

void TForm1::N20Click() {
    // n is the number of elements; with no elements there is nothing to continue from.
    const int n = CountElements(ElementTable());
    if (n == 0) return;
    // With exactly n + 1 rows (the header plus n elements), a row is added so that row n + 1
    // exists. For example, 3 elements in 4 rows gain a fifth row.
    if (ElementTable().rowCount() == n + 1) StringGrid1->addRow();
    DialogReport report(dialogs_, this);
    std::optional<ElementStart> start;
    try {
        start = NextElementStart(ElementTable(), report);
    } catch (const Error&) {
        message(QStringLiteral("数据错误或者不完整!"));
        return;
    }
    // No start: the last end chainage lies in no element; the message has been shown, nothing is written.
    if (!start) return;
    // These are program writes in table coordinates, so they go through whatever the edit toggle
    // says. N20 is among the changing controls, so a long action keeps it disabled.
    TextTableModel& model = StringGrid1->tableModel();
    // Only columns 1, 3, 4 and 5 of the new row are filled; the other cells keep their contents.
    model.setCell(n + 1, 1, start->StartChainage);
    model.setCell(n + 1, 3, start->StartX);
    model.setCell(n + 1, 4, start->StartY);
    model.setCell(n + 1, 5, start->StartAzimuth);
}

void TForm1::N2Click() {
    table_->open();
}

void TForm1::N3Click() {
    table_->save();
}

void TForm1::N4Click() {
    close();
}

bool TForm1::FormCloseQuery() {
    // Yes lets the window close.
    return dialogs_.askYesNo(this, QStringLiteral("提示"), QStringLiteral("您确认退出程序吗，请别忘记保存数据!"));
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    // If the question throws, canClose stays false and the window stays open.
    RunGuarded(dialogs_, this, [&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // Emitted only after the close has been accepted.
    emit closed();
}

}  // namespace ferolin
