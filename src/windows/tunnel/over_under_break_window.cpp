/*
 * Builds the one-click over/under-break window on TableWindow: a section table editor, one
 * measured point with three result fields, a button to the scan report dialog and a help memo.
 * computeBreak is the main path. It reads the stationing first. It then holds the route's
 * controls, every inverse-run control and the section's controls in a LongAction on the shared
 * gate. It runs OverUnderBreak on copies of the route and section tables and the profile, and
 * moves the inverse window's gauge during the run. After the hold ends, the run's parts go to the
 * manual window, the inverse window and this window's fields, with the chainage relabelled by
 * station when the stationing has breaks.
 */
#include "windows/tunnel/over_under_break_window.h"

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
#include "core/numbers.h"
#include "core/profile/profile.h"
#include "core/stationing.h"
#include "core/table_problems.h"
#include "core/tunnel/example_section.h"
#include "core/tunnel/over_under_break.h"
#include "ui/greyed_item_reasons.h"
#include "ui/dialog_report.h"
#include "ui/guarded.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/clickable_label.h"
#include "windows/kit/control_set.h"
#include "windows/kit/controls.h"
#include "windows/kit/element_table_source.h"
#include "windows/kit/inverse_runner.h"
#include "windows/kit/long_action.h"
#include "windows/kit/station_input.h"
#include "windows/kit/stationing_source.h"
#include "windows/kit/profile_table_source.h"
#include "windows/kit/window_directory.h"
#include "windows/kit/table_editor.h"
#include "windows/kit/table_grid.h"
#include "windows/tunnel/scan_report_dialog.h"
#include "windows/tunnel/section_transform_window.h"

namespace ferolin {

namespace {

// Settings for the table editor's open and save dialogs: .log and .csv filters, .log as the
// default extension, and a default file name.
FileDialogOptions sectionFileOptions() {
    FileDialogOptions o;
    o.filters = {{QStringLiteral("*.log"), QStringLiteral("*.log")},
                 {QStringLiteral("*.csv"), QStringLiteral("*.csv")}};
    o.defaultExtension = QStringLiteral("log");
    o.defaultName = QStringLiteral("隧道断面平曲线");
    return o;
}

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

// links_ supplies every outside object this window reaches: the gate, route, profile, stationing,
// workbook, the manual and inverse windows, and the window directory.
OverUnderBreakWindow::OverUnderBreakWindow(Dialogs& dialogs, const Links& links)
    : TableWindow(dialogs), dialogs_(dialogs), links_(links) {
    setObjectName("OverUnderBreakWindow");
    setWindowTitle(QStringLiteral("一键计算隧道超欠挖------表格中数据为隧道标准断面平曲线参数"));
    createControls();
    createMenus();
    // Called after createControls and createMenus, so every control and menu action exists by
    // then.
    ShowReasonsOfGreyedItems(*this);
    prepareAtStart();
    resize(sizeHint());
    CentreOnDesktop(this);
}

OverUnderBreakWindow::~OverUnderBreakWindow() = default;

const TextTable& OverUnderBreakWindow::SectionTable() const { return table_->table(); }

TextTableModel& OverUnderBreakWindow::SectionTableModel() { return table_->model(); }

void OverUnderBreakWindow::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    TableEditorSetup setup;
    setup.table = ExampleSectionTable();
    setup.columnWidths = {86, 80, 71, 89, 83, 82, 60, 66, 67};
    setup.editHint = QStringLiteral("选中则可修改表格中数据");
    setup.files = sectionFileOptions();
    // Fills the inherited editor members used below: tableGrid, fileLabel and the add, clear and
    // edit controls.
    createTableEditor(std::move(setup), central);
    tableGrid->setMinimumHeight(180);  // the header and six rows
    tableGrid->setMinimumWidth(720);
    layout->addWidget(fileLabel);
    layout->addWidget(tableGrid, 1);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(addRowButton);
    editRow->addWidget(clearButton);
    editRow->addWidget(editToggle);
    editRow->addStretch(1);
    layout->addLayout(editRow);

    auto* lower = new QHBoxLayout;
    pointGroup = new QGroupBox(QStringLiteral("实测点坐标"), central);
    pointGroup->setObjectName("pointGroup");
    pointGroup->setToolTip(QStringLiteral("输入需要计算的超欠挖点坐标"));
    auto* g = new QGridLayout(pointGroup);
    pointXEdit = MakeEdit(pointGroup, "pointXEdit", QStringLiteral("404481.28"));
    pointYEdit = MakeEdit(pointGroup, "pointYEdit", QStringLiteral("598092.984"));
    pointZEdit = MakeEdit(pointGroup, "pointZEdit", QStringLiteral("289.575"));
    computeButton = new QPushButton(QStringLiteral("计算"), pointGroup);
    computeButton->setObjectName("computeButton");
    breakEdit = MakeResultField(pointGroup, "breakEdit", QString());
    sideOffsetEdit = MakeResultField(pointGroup, "sideOffsetEdit", QString());
    sideOffsetEdit->setToolTip(QStringLiteral("实测点位于大里程方向的位置和距离"));
    chainageEdit = MakeResultField(pointGroup, "chainageEdit", QString());
    chainageEdit->setToolTip(QStringLiteral("实测点对应的中桩里程"));
    AddLabelled(g, MakeLabel(pointGroup, "pointXLabel", QStringLiteral("Xa"), pointXEdit), 0);
    AddLabelled(g, MakeLabel(pointGroup, "pointYLabel", QStringLiteral("Ya"), pointYEdit), 1);
    AddLabelled(g, MakeLabel(pointGroup, "pointZLabel", QStringLiteral("Za"), pointZEdit), 2);
    g->addWidget(computeButton, 3, 0, 1, 2);
    QLabel* label5 = MakeLabel(pointGroup, "sideOffsetLabel", QStringLiteral("实测点位置"), sideOffsetEdit);
    label5->setToolTip(sideOffsetEdit->toolTip());
    QLabel* label6 = MakeLabel(pointGroup, "chainageLabel", QStringLiteral("实测点里程"), chainageEdit);
    label6->setToolTip(chainageEdit->toolTip());
    AddLabelled(g, MakeLabel(pointGroup, "breakLabel", QStringLiteral("超欠挖"), breakEdit), 0, 2);
    g->addWidget(label5, 1, 2);
    g->addWidget(sideOffsetEdit, 1, 3);
    g->addWidget(label6, 2, 2);
    g->addWidget(chainageEdit, 2, 3);
    pictureLink = MakeLinkLabel(pointGroup, "pictureLink", QStringLiteral("隧道断面自定义坐标系示意图"));
    g->addWidget(pictureLink, 3, 2, 1, 2);
    scanReportButton = new QPushButton(QStringLiteral("断面扫描报告..."), pointGroup);
    scanReportButton->setObjectName("scanReportButton");
    scanReportButton->setToolTip(
        QStringLiteral("点文件（全站仪断面或扫描点云）逐断面计算超欠挖、面积，写成工作簿和PDF报告"));
    // The scan report button spans all four grid columns in its own row under the inputs and
    // results.
    g->addWidget(scanReportButton, 4, 0, 1, 4);
    lower->addWidget(pointGroup, 1);
    helpText = MakeHelpMemo(central, "helpText", helpLines());
    helpText->setToolTip(QStringLiteral("点击此内容，按向下箭头可看隐藏部分内容"));
    lower->addWidget(helpText);
    layout->addLayout(lower);

    // CaptionReset owns the timer that restores the compute button's caption; captionTimer only
    // aliases it.
    captionReset = new CaptionReset(computeButton, QStringLiteral("计算"), this);
    captionTimer = captionReset->timer;
    connect(computeButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeBreak(); }));
    connect(scanReportButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { showScanReport(); }));
    // computeBreak later collects inverseRunControls into its hold, so the compute button is held
    // along with every other inverse-run control.
    links_.gate.add({computeButton});
    links_.inverseRunControls.add({computeButton});
    connect(pictureLink, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { showPicture(); }));
}

void OverUnderBreakWindow::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->setObjectName("fileMenu");
    const auto item = [this, file](const char* name, const QString& caption, auto handler) {
        QAction* a = file->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, Guarded(dialogs_, this, handler));
        return a;
    };
    openTableAction = item("openTableAction", QStringLiteral("打开断面平曲线"), [this] { openTable(); });
    // The open action is registered with the section model as a control that changes it;
    // computeBreak also holds it explicitly.
    SectionTableModel().addChangingControls({openTableAction});
    saveTableAction = item("saveTableAction", QStringLiteral("保存断面平曲线"), [this] { saveTable(); });
    hideAction = item("hideAction", QStringLiteral("退出"), [this] { hideWindow(); });
}

// Created on first use and then kept, so later clicks show and raise the same dialog with whatever
// it holds.
void OverUnderBreakWindow::showScanReport() {
    if (scanReportDialog == nullptr) {
        scanReportDialog = new ScanReportDialog(dialogs_, links_.gate, links_.route, links_.profile, links_.stations,
                                                links_.workbook, *this);
    }
    scanReportDialog->show();
    scanReportDialog->raise();
    scanReportDialog->activateWindow();
}

void OverUnderBreakWindow::prepareAtStart() {
    // The table holds the example section from construction on; editing stays off until "修改" is ticked.
}

// Returns at once while the shared gate reports a running action.
void OverUnderBreakWindow::computeBreak() {
    if (links_.gate.running()) return;
    SectionTransformWindow* manual = links_.manual;
    InverseRunner* inverse = links_.inverse;
    captionReset->show(QStringLiteral("正在计算"));
    if (manual != nullptr) {
        // The point reaches the manual window as raw texts before the run, so that window shows
        // them even when the run fails.
        manual->ShowMeasuredPoint(pointXEdit->text(), pointYEdit->text(), pointZEdit->text());
    }

    // Read before the hold: a StationError gives its own message and the chain never starts.
    Stationing stations;
    try {
        stations = links_.stations.stationing();
    } catch (const StationError& e) {
        failed(std::string(e.what()));
        return;
    }
    OverUnderBreakRun run;
    // Set by the starting callback; on every exit path, only a gauge that was started gets ended.
    bool gaugeStarted = false;
    try {
        // An inverse run's controls (the route's and every compute button), and what changes the section.
        std::vector<QObject*> held = links_.route.TableChangingControls();
        const std::vector<QObject*> buttons = links_.inverseRunControls.controls();
        held.insert(held.end(), buttons.begin(), buttons.end());
        const std::vector<QObject*> sectionControls = table_->tableChangingControls();
        held.insert(held.end(), sectionControls.begin(), sectionControls.end());
        held.push_back(openTableAction);
        // The hold ends with the try block, before any result is shown below.
        const LongAction hold(links_.gate, QStringLiteral("超欠挖计算"), held,
                              {&links_.route.ElementTableModel(), &SectionTableModel()});
        // The section-side run needs the section in place of the route: it goes into a copy of the route's
        // table, so the main window's grid never shows the section nor loses a cell, however the run ends.
        TextTable route = links_.route.ElementTable();
        const TextTable section = SectionTable();
        const Profile profile(links_.profile.ProfileTable());
        // The chain's two searches move the inverse window's gauge and caption, as its own run does.
        DialogReport report = inverse != nullptr ? inverse->GaugeReport(this) : DialogReport(dialogs_, this);
        // Called by OverUnderBreak with the gauge's maximum; it records the start and passes the
        // maximum on to the inverse window when there is one.
        const InverseStarting starting = [&](int maximum) {
            gaugeStarted = true;
            if (inverse != nullptr) inverse->StartGauge(maximum);
        };
        run = OverUnderBreak(TextOf(pointXEdit), TextOf(pointYEdit), TextOf(pointZEdit), route, section, profile,
                             report, starting);
    } catch (const Error& e) {
        // Ends the gauge as failed before the message, so the inverse window is not left mid-run.
        if (gaugeStarted && inverse != nullptr) inverse->EndGauge(false);
        // inputProblem tries to name the bad field or table before falling back to the error's own
        // text.
        failed(inputProblem(e.what()));
        return;
    } catch (const std::bad_alloc&) {
        if (gaugeStarted && inverse != nullptr) inverse->EndGauge(false);
        failed(std::string("内存不足"));
        return;
    }
    // A completed run ends the gauge as successful; a chain that stopped ends it as failed.
    if (gaugeStarted && inverse != nullptr) inverse->EndGauge(run.Outcome == OverUnderBreakOutcome::Completed);

    if (manual != nullptr) {
        if (run.BasePoint) manual->ShowBasePoint(*run.BasePoint);
        if (run.Section) manual->ShowSectionPoint(*run.Section);
    }
    if (inverse != nullptr && run.Inverse) inverse->ShowRun(*run.Inverse);
    // The three texts are written whatever the outcome, so a stopped run still shows what it
    // reached.
    breakEdit->setText(ToQString(run.Break));
    sideOffsetEdit->setText(ToQString(run.Position));
    chainageEdit->setText(ToQString(run.Chainage));
    // With breaks, run.Chainage holds the continuous chainage. It is parsed, the field shows
    // stations.label of that number, and the tooltip pairs the station with the continuous value.
    // Without breaks, both the text and the tooltip stay as they are.
    if (stations.hasBreaks()) {
        // The station, and the continuous chainage it stands for in the field's tooltip.
        try {
            const double continuous = TextToNumber(run.Chainage);
            chainageEdit->setText(ToQString(stations.label(continuous)));
            chainageEdit->setToolTip(StationAndChainage(stations, continuous));
        } catch (const ConversionError&) {
            // No chainage (the chain stopped before it): the text stays as the chain wrote it.
        }
    }
    if (run.Outcome != OverUnderBreakOutcome::Completed) {
        // The chain stopped at a step that reported its own failure: no result to confirm.
        captionReset->cancel();
        return;
    }
    captionReset->arm();
    dialogs_.message(this, QStringLiteral("超欠挖计算完成"));
}

// Cancels the "正在计算" caption, then shows the generic message combined with the reason by
// WithReason.
void OverUnderBreakWindow::failed(const std::optional<std::string>& reason) {
    captionReset->cancel();
    dialogs_.message(this, WithReason(QStringLiteral("输入数据错误"), reason));
}

// Checks in order: the three point fields, then the route's element table, then the section table,
// with each table problem prefixed by that table's name. Only when none is found does the thrown
// error's text become the reason, and an empty text gives no reason.
std::optional<std::string> OverUnderBreakWindow::inputProblem(const std::string& failure) const {
    std::optional<std::string> reason =
        NumberFieldProblem({{"Xa", pointXEdit}, {"Ya", pointYEdit}, {"Za", pointZEdit}});
    if (reason) return reason;
    if (auto p = ElementTableProblem(links_.route.ElementTable())) return "线路平曲线" + *p;
    if (auto p = ElementTableProblem(SectionTable())) return "隧道断面平曲线" + *p;
    if (!failure.empty()) return failure;
    return std::nullopt;
}

void OverUnderBreakWindow::hideWindow() { close(); }

// The picture window is looked up by name at click time, and whatever the lookup returns goes to
// ShowWithoutBlocking.
void OverUnderBreakWindow::showPicture() { ShowWithoutBlocking(links_.windows.window("SectionPictureWindow")); }

// Forwards each timer tick to CaptionReset.
void OverUnderBreakWindow::captionTick() { captionReset->tick(); }

}  // namespace ferolin
