/*
 * Runs the whole-line profile window: a table editor holding the PVI table, which starts as the
 * example profile, plus a single-point elevation, a batch of elevations written to a workbook, the
 * PVI table written to a workbook, and conversion of PVI stations to continuous chainage. Each
 * computation reads the stationing from StationingSource when it runs and reads the table through
 * ProfileTable(). Changes go through ProfileTableModel(), so views following the model see them.
 * The batch is a long action: it checks the gate and holds the table-changing controls and the
 * model for the whole run. Station conversion refuses while the model is locked.
 */
#include "windows/profile/profile_window.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/elevation_batch.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "core/spreadsheet.h"
#include "core/batch_plan.h"
#include "core/stationing.h"
#include "ui/greyed_item_reasons.h"
#include "ui/dialog_report.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/gauge_run.h"
#include "windows/kit/long_action.h"
#include "windows/kit/menu_item.h"
#include "windows/kit/sheet_output.h"
#include "windows/kit/station_input.h"
#include "windows/kit/stationing_source.h"
#include "windows/kit/text_table_model.h"
#include "windows/kit/table_editor.h"
#include "windows/kit/table_grid.h"

namespace ferolin {

namespace {

// Two file types are offered; .ini is listed first and is the default extension.
FileDialogOptions profileFileOptions() {
    FileDialogOptions o;
    o.filters = {{QStringLiteral("*.ini"), QStringLiteral("*.ini")},
                 {QStringLiteral("*.csv"), QStringLiteral("*.csv")}};
    o.defaultExtension = QStringLiteral("ini");
    o.defaultName = QStringLiteral("竖曲线参数");
    return o;
}

// Each entry is one line of the read-only help box; createControls joins them with newlines.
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

// Whether a cell already reads as `value`.
bool holdsNumber(const std::string& text, double value) {
    // Lets the conversion count only rows whose value really changes; text that is not a number
    // counts as changed.
    try {
        return TextToNumber(text) == value;
    } catch (const ConversionError&) {
        return false;
    }
}

}  // namespace

// createControls must come first: it creates the table editor, and createMenus uses
// ProfileTableModel() and registers batchButton with the gate. The greyed-item reasons are set up
// once both controls and menus exist.
ProfileWindow::ProfileWindow(Dialogs& dialogs, LongActionGate& gate, Spreadsheet& spreadsheet,
                             StationingSource& stations)
    : TableWindow(dialogs), dialogs_(dialogs), gate_(gate), spreadsheet_(spreadsheet), stations_(stations) {
    setObjectName("ProfileWindow");
    setWindowTitle(QStringLiteral("全线路高程计算"));
    createControls();
    createMenus();
    ShowReasonsOfGreyedItems(*this);
    prepareAtStart();
}

ProfileWindow::~ProfileWindow() = default;

const TextTable& ProfileWindow::ProfileTable() const { return table_->table(); }

TextTableModel& ProfileWindow::ProfileTableModel() { return table_->model(); }

// The editor's own controls plus the two menu items that rewrite cells. Saving and workbook output
// only read the table, so they are left out.
std::vector<QObject*> ProfileWindow::TableChangingControls() const {
    std::vector<QObject*> controls = table_->tableChangingControls();
    controls.push_back(openTableAction);
    controls.push_back(convertStationsAction);
    return controls;
}

void ProfileWindow::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    TableEditorSetup setup;
    // Six column widths for the example table's columns; convertStations later rewrites column 4.
    setup.table = ExampleProfileTable();
    setup.columnWidths = {120, 100, 100, 90, 100, 100};
    setup.editHint = QStringLiteral("选中可以修改表格数据");
    setup.files = profileFileOptions();
    // tableGrid and table_ are used only after this call.
    createTableEditor(std::move(setup), central);
    // The header row in sky blue.
    QPalette header = tableGrid->horizontalHeader()->palette();
    header.setColor(QPalette::Button, QColor(0xA6, 0xCA, 0xF0));
    tableGrid->horizontalHeader()->setPalette(header);
    tableGrid->setMinimumSize(620, 200);
    layout->addWidget(tableGrid, 1);
    layout->addLayout(table_->makeEditRow());

    auto* lower = new QHBoxLayout;
    auto* single = new QGridLayout;
    chainageEdit = MakeEdit(central, "chainageEdit", QStringLiteral("3100"));
    chainageEdit->setStyleSheet(QStringLiteral("color: blue;"));
    // Enter in the chainage field does what the button does.
    connect(chainageEdit, &QLineEdit::returnPressed, this, Guarded(dialogs_, this, [this] { computeElevation(); }));
    computeButton = new QPushButton(QStringLiteral("单点计算"), central);
    computeButton->setObjectName("computeButton");
    elevationEdit = MakeResultField(central, "elevationEdit", QString(), QColor(255, 0, 255));
    single->addWidget(MakeLabel(central, "chainageLabel", QStringLiteral("请输入点计算里程"), chainageEdit), 0, 0, 1,
                      2);
    single->addWidget(chainageEdit, 1, 0);
    single->addWidget(computeButton, 1, 1);
    single->addWidget(MakeLabel(central, "elevationLabel", QStringLiteral("所求点高程"), elevationEdit), 2, 0, 1, 2);
    single->addWidget(elevationEdit, 3, 0, 1, 2);
    // The empty stretch row keeps the single-point controls at the top of their column.
    single->setRowStretch(4, 1);
    lower->addLayout(single);

    batchGroup = new QGroupBox(QStringLiteral("批量计算高程"), central);
    batchGroup->setObjectName("batchGroup");
    auto* batch = new QGridLayout(batchGroup);
    batchStartEdit = MakeEdit(batchGroup, "batchStartEdit", QStringLiteral("2000"));
    batchEndEdit = MakeEdit(batchGroup, "batchEndEdit", QStringLiteral("6000"));
    batchIntervalEdit = MakeEdit(batchGroup, "batchIntervalEdit", QStringLiteral("10"));
    batch->addWidget(MakeLabel(batchGroup, "batchStartLabel", QStringLiteral("计算里程起点"), batchStartEdit), 0, 0);
    batch->addWidget(batchStartEdit, 0, 1);
    batch->addWidget(MakeLabel(batchGroup, "batchEndLabel", QStringLiteral("计算里程终点"), batchEndEdit), 1, 0);
    batch->addWidget(batchEndEdit, 1, 1);
    batch->addWidget(MakeLabel(batchGroup, "batchIntervalLabel", QStringLiteral("批量间距"), batchIntervalEdit), 2, 0);
    batch->addWidget(batchIntervalEdit, 2, 1);
    batchButton = new QPushButton(QStringLiteral("输出到excel"), batchGroup);
    batchButton->setObjectName("batchButton");
    batch->addWidget(batchButton, 3, 0, 1, 2);
    lower->addWidget(batchGroup);

    helpText = new QPlainTextEdit(central);
    helpText->setObjectName("helpText");
    helpText->setReadOnly(true);
    QStringList help;
    for (const char* line : kHelp) help << QString::fromUtf8(line);
    helpText->setPlainText(help.join('\n'));
    helpText->setFixedWidth(190);
    lower->addWidget(helpText);
    layout->addLayout(lower);

    progressBar = new QProgressBar(central);
    progressBar->setObjectName("progressBar");
    progressBar->setTextVisible(false);
    progressBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    progressBar->setValue(0);
    // The progress bar starts hidden and at 0.
    progressBar->hide();
    layout->addWidget(progressBar);

    connect(computeButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeElevation(); }));
    connect(batchButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { writeBatch(); }));
}

void ProfileWindow::createMenus() {
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        return AddMenuItem(dialogs_, this, menu, name, caption, std::move(handler));
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->setObjectName("fileMenu");
    openTableAction = item(file, "openTableAction", QStringLiteral("打开竖曲线参数"), [this] { openTable(); });
    // Opening a file replaces the table, so the model counts it among the controls that change the
    // table.
    ProfileTableModel().addChangingControls({openTableAction});
    saveTableAction = item(file, "saveTableAction", QStringLiteral("保存竖曲线参数"), [this] { saveTable(); });
    pviTableToWorkbookAction =
        item(file, "pviTableToWorkbookAction", QStringLiteral("输出竖曲线要素到Excel"), [this] { writePviTable(); });
    convertStationsAction = item(file, "convertStationsAction", QStringLiteral("变坡点桩号换算为连续里程..."),
                                 [this] { convertStations(); });
    convertStationsAction->setToolTip(QStringLiteral("按断链表把表中的变坡点桩号换算为连续里程（先询问）"));
    // Both workbook outputs are registered with the gate; writeBatch and writePviTable also return
    // at once while the gate is running.
    gate_.add({batchButton, pviTableToWorkbookAction});
    hideAction = item(file, "hideAction", QStringLiteral("退出"), [this] { hideWindow(); });
}

void ProfileWindow::showSource(const std::filesystem::path& file) {
    fileLabel->setText(QStringLiteral("当前打开文件：") + FileNameOf(file));
    fileLabel->setToolTip(ToQString(file.string()));
}

void ProfileWindow::prepareAtStart() {
    // The table is the example profile from construction on; nothing else to fill.
}

void ProfileWindow::message(const QString& text) { dialogs_.message(this, text); }

void ProfileWindow::hideWindow() { hide(); }

void ProfileWindow::computeElevation() {
    double chainage = 0;
    Stationing stations;
    try {
        stations = stations_.stationing();
        // An empty result means the user cancelled the question about which place a station means;
        // nothing is computed then.
        const std::optional<double> typed = TypedChainage(dialogs_, this, stations, TextOf(chainageEdit));
        if (!typed) return;  // the question which place was cancelled
        chainage = *typed;
    } catch (const StationError& e) {
        message(WithReason(QStringLiteral("输入数据错误"), std::string(e.what())));
        return;
    } catch (const Error&) {
        message(QStringLiteral("输入数据错误"));
        return;
    }
    // The status bar shows the station next to the continuous chainage only when the break table
    // has breaks.
    if (stations.hasBreaks()) statusBar()->showMessage(StationAndChainage(stations, chainage));
    // A faulty table has shown its message by now and gives 0, which is shown like any elevation.
    DialogReport report(dialogs_, this);
    // The Profile is built from the table on each call, so the latest edits are used.
    const double elevation = Profile(ProfileTable()).ElevationAt(chainage, report);
    elevationEdit->setText(ToQString(NumberToText(elevation)));
    message(QStringLiteral("单点高程计算完成"));
}

void ProfileWindow::writeBatch() {
    // One long action at a time: another one runs now.
    if (gate_.running()) return;
    BatchPlan plan;
    Stationing stations;
    try {
        // With breaks the ends are stations; the batch steps in continuous chainage between them.
        stations = stations_.stationing();
        const std::optional<double> start = TypedChainage(dialogs_, this, stations, TextOf(batchStartEdit));
        if (!start) return;
        const std::optional<double> end = TypedChainage(dialogs_, this, stations, TextOf(batchEndEdit));
        if (!end) return;
        const double interval = TextToNumber(TextOf(batchIntervalEdit));
        // The plan takes a start and a signed length: start 2000 and end 6000 give 4000, stepped
        // by the interval.
        plan = PlanStations(*start, *end - *start, interval);
    } catch (const StationError& e) {
        message(WithReason(QStringLiteral("输入数据错误"), std::string(e.what())));
        return;
    } catch (const Error&) {
        message(QStringLiteral("输入数据错误"));
        return;
    }
    // Built before the controls are held; later edits cannot reach this run either way.
    const Profile profile(ProfileTable());  // the table as it stands now serves the whole run

    std::vector<QObject*> held = TableChangingControls();
    held.insert(held.end(), {batchButton, pviTableToWorkbookAction});
    // Lives until the function returns by any path, holding the batch button, the PVI output item,
    // the table-changing controls and the model for the whole run.
    LongAction busy(gate_, QStringLiteral("批量计算高程"), held, {&ProfileTableModel()});
    Spreadsheet& sheet = spreadsheet_;
    Spreadsheet::WorkbookId workbook = 0;
    try {
        workbook = sheet.SpreadsheetOpen();
    } catch (const Error&) {
        // A workbook that cannot be opened gets the same input-error message as bad fields.
        message(QStringLiteral("输入数据错误"));
        return;
    }
    SheetOutput out(sheet, workbook, dialogs_, this);
    // With breaks the rows close with their station, and each break between two rows has its own row.
    const bool withStations = stations.hasBreaks();
    std::vector<std::string> headers;
    for (const std::string& header : ElevationHeaders()) headers.push_back(header);
    if (withStations) headers.emplace_back("桩号");
    // The header row is written before the empty-plan check, so an empty plan still leaves a
    // workbook with headers.
    if (!out.putRow(headers, 1)) return;
    if (plan.empty()) {
        message(QStringLiteral("输入数据错误"));
        return;
    }
    // With breaks, the row count includes the extra break rows, so rows.count() can exceed the
    // plan's station count.
    const BatchRows rows(plan, stations);

    GaugeRun gauge(progressBar, rows.count());
    DialogReport report(dialogs_, this, progressBar);
    bool elevationFailed = false;
    for (std::int64_t d = 0; d < rows.count(); ++d) {
        // Called for each row before computing, so events are handled and the progress bar updates
        // during a long run.
        report.yield();
        const double chainage = rows.chainage(d);
        const ProfileBatchRow row = ProfileRowAt(profile, chainage);
        elevationFailed = elevationFailed || row.failed;
        std::vector<std::string> cells(row.cells.begin(), row.cells.end());
        if (withStations) cells.push_back(stations.labelWithBreak(chainage));
        // Data rows start at 2 under the header: row d goes to sheet row d + 2. A failed write
        // stops the run without the completion message.
        if (!out.putRow(cells, static_cast<int>(d + 2))) return;
        gauge.at(d);
    }
    // A faulty profile is told once for the run; its rows have no elevation rather than a wrong 0.
    if (elevationFailed) message(QStringLiteral("输入数据错误"));
    message(QStringLiteral("批量计算高程完成"));
}

void ProfileWindow::writePviTable() {
    if (gate_.running()) return;
    // The table is copied, so the output reads one fixed version even though no controls are held
    // here.
    const TextTable table = ProfileTable();
    Spreadsheet& sheet = spreadsheet_;
    // An application that can be neither reached nor started: the error report.
    SheetOutput out(sheet, sheet.SpreadsheetOpen(), dialogs_, this);
    // The title is split one character per cell across the first row; the table follows from row
    // 2.
    if (!out.putRow(std::vector<std::string>{"竖", "曲", "线", "要", "素", "表"}, 1)) return;
    if (!out.putTable(table, 2)) return;
    message(QStringLiteral("竖曲线要素表输出完成！"));
}

void ProfileWindow::convertStations() {
    // A locked model means a long action is reading the table, so the table is left as it is.
    if (ProfileTableModel().locked()) return;  // a computation reads the table now
    Stationing stations;
    try {
        stations = stations_.stationing();
    } catch (const StationError& e) {
        message(WithReason(QStringLiteral("无法换算变坡点桩号"), std::string(e.what())));
        return;
    }
    if (!stations.hasBreaks()) {
        message(QStringLiteral("断链表中没有断链：桩号即连续里程，无需换算（文件→断链表...）"));
        return;
    }
    const TextTable& table = ProfileTable();
    // PVIs are taken to occupy rows 1 to pvis under the header; column 4 holds their station.
    const int pvis = CountPvis(table);
    if (pvis == 0) {
        message(QStringLiteral("竖曲线表中没有变坡点"));
        return;
    }
    constexpr int kChainageColumn = 4;
    std::vector<std::string> converted;
    QString changes;
    int changed = 0;
    // Every row is converted and kept aside before anything is written. An error or cancel at any
    // row returns with the table untouched.
    for (int row = 1; row <= pvis; ++row) {
        const std::string& station = table.cell(row, kChainageColumn);
        std::optional<double> chainage;
        try {
            chainage = AskChainageOf(dialogs_, this, stations, station);
        } catch (const StationError& e) {
            message(QStringLiteral("竖曲线表第%1行的变坡点里程无法换算，表格未改动：").arg(row) + ToQString(e.what()));
            return;
        }
        if (!chainage) return;  // cancelled: nothing changes
        // The exact value goes into the table, while the preview shows it rounded to three
        // decimals.
        converted.push_back(NumberToExactText(*chainage));
        if (!holdsNumber(station, *chainage)) ++changed;
        // The preview lists at most 12 rows: 20 PVIs give 12 lines and then a line with the total
        // of 20.
        if (row <= 12) {
            changes += QStringLiteral("\n第%1行：%2 → %3")
                           .arg(row)
                           .arg(ToQString(station), ToQString(NumberToText(Round3(*chainage))));
        }
    }
    if (pvis > 12) changes += QStringLiteral("\n……（共%1行）").arg(pvis);
    const QString question =
        QStringLiteral("按断链表把竖曲线表的%1个变坡点里程从桩号换算为连续里程（其中%2个数值改变）：")
            .arg(pvis)
            .arg(changed) +
        changes + QStringLiteral("\n换算后表中为连续里程，请勿再次换算。是否换算？");
    if (!dialogs_.askYesNo(this, QStringLiteral("变坡点桩号换算"), question)) return;
    // All converted values are written in one modify call, after the user agrees.
    ProfileTableModel().modify([&](TextTable& t) {
        for (int row = 1; row <= pvis; ++row) {
            t.setCell(row, kChainageColumn, converted[static_cast<std::size_t>(row - 1)]);
        }
    });
    statusBar()->showMessage(QStringLiteral("已将%1个变坡点桩号换算为连续里程").arg(pvis));
}

}  // namespace ferolin
