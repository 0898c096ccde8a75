/*
 * Builds the main window and runs its computations on the element table: one station with its
 * stakes and their elevations, a batch run written to a spreadsheet, a stakeout file made from the
 * last batch, an element table written out, and a plan drawing. Other data comes through links_:
 * the stationing with its breaks, the profile and cross-section tables, the measured point, the
 * spreadsheet, the drawing application and the other windows. Long actions share links_.gate: each
 * returns while one runs and holds the controls that could change its input. writeBatch stores
 * lastBatch_ for writeStakeout. Menu items that open windows stay disabled until WindowsCreated
 * finds those windows.
 */
#include "windows/main/main_window.h"

#include <array>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QVBoxLayout>

#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/fill_in.h"
#include "core/alignment/plan_drawing.h"
#include "core/alignment/point.h"
#include "core/alignment/single_station.h"
#include "core/alignment/point_source.h"
#include "core/alignment/stakeout.h"
#include "core/alignment/station.h"
#include "core/cross_section/design_elevation.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/profile.h"
#include "core/rounded_text.h"
#include "core/spreadsheet.h"
#include "core/stationing.h"
#include "core/table_problems.h"
#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "io/plan_dxf.h"
#include "io/point_writers.h"
#include "io/replacement_file.h"
#include "io/table_file.h"
#include "ui/greyed_item_reasons.h"
#include "ui/dialog_report.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "windows/kit/clickable_label.h"
#include "windows/kit/close_applications.h"
#include "windows/kit/cross_section_source.h"
#include "windows/kit/elided_label.h"
#include "windows/kit/station_input.h"
#include "windows/kit/stationing_source.h"
#include "windows/kit/element_table_check.h"
#include "windows/kit/measured_point_source.h"
#include "windows/kit/profile_table_source.h"
#include "windows/kit/window_directory.h"
#include "windows/kit/controls.h"
#include "windows/kit/drawing_target.h"
#include "windows/kit/gauge_run.h"
#include "windows/kit/long_action.h"
#include "windows/kit/menu_item.h"
#include "windows/kit/sheet_output.h"
#include "windows/kit/table_editor.h"
#include "windows/kit/table_grid.h"
#include "windows/main/landxml_actions.h"
#include "windows/main/plan_drawing_dialog.h"
#include "workbook/workbook_window.h"

namespace ferolin {

namespace {

// The hint shown on the file menu, on its title and on both table-file items.
const QString kFileHint = QStringLiteral("*.csv格式可以用Excel直接编辑");

// Two overloads under one name: one turns a std::string into a QString, the other reads a line
// edit's text as a std::string.
QString text(const std::string& s) { return ToQString(s); }

std::string text(const QLineEdit* edit) { return TextOf(edit); }

// The table-file dialog offers *.txt first, so .txt is both the first filter and the default
// extension.
FileDialogOptions elementTableFileOptions() {
    FileDialogOptions o;
    o.filters = {{QStringLiteral("*.txt"), QStringLiteral("*.txt")},
                 {QStringLiteral("*.csv"), QStringLiteral("*.csv")}};
    o.defaultExtension = QStringLiteral("txt");
    o.defaultName = QStringLiteral("平曲线参数");
    return o;
}

}  // namespace

// createControls runs before createMenus, because createMenus registers batchButton and
// stakeoutButton with the gate and the table model's changing controls. ShowReasonsOfGreyedItems
// runs once both exist.
MainWindow::MainWindow(Dialogs& dialogs, const Links& links) : TableWindow(dialogs), dialogs_(dialogs), links_(links) {
    setObjectName("MainWindow");
    setWindowTitle("Ferolin");
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(9);
    setFont(tahoma);
    createControls();
    createMenus();
    ShowReasonsOfGreyedItems(*this);
    prepareAtStart();
    // The window keeps its size hint but is at least 720 wide; it is then centred on the primary
    // screen's free area, and stays where it is when there is no primary screen.
    resize(sizeHint().expandedTo(QSize(720, 0)));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
}

MainWindow::~MainWindow() = default;

const TextTable& MainWindow::ElementTable() const { return table_->table(); }

TextTableModel& MainWindow::ElementTableModel() { return table_->model(); }

// The table editor's own changing controls plus the open-table and fill-in items; ImportLandXml
// and writeBatch hold this list while they run.
std::vector<QObject*> MainWindow::TableChangingControls() const {
    std::vector<QObject*> controls = table_->tableChangingControls();
    controls.insert(controls.end(), {openTableAction, fillInNextElementAction});
    return controls;
}

void MainWindow::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    TableEditorSetup setup;
    setup.table = ExampleElementTable();
    setup.columnWidths = {75, 75, 75, 88, 85, 84, 56, 66, 65};
    setup.editHint = QStringLiteral("选中则可以修改表中数据");
    setup.files = elementTableFileOptions();
    // createTableEditor builds tableGrid, table_ and fileLabel, which the lines below use; it
    // starts filled with the example alignment.
    createTableEditor(std::move(setup), central);
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(12);
    tableGrid->setFont(gridFont);
    tableGrid->setMinimumHeight(180);  // the header and six rows
    layout->addWidget(tableGrid, 1);
    QHBoxLayout* editRow = table_->makeEditRow();
    breakFileLabel = new ElidedLabel(QString(), central);
    breakFileLabel->setObjectName("breakFileLabel");
    // The break-file label copies fileLabel's font and style and stays hidden until
    // showBreakSource gives it text.
    breakFileLabel->setFont(fileLabel->font());
    breakFileLabel->setStyleSheet(fileLabel->styleSheet());
    breakFileLabel->hide();
    editRow->addWidget(breakFileLabel, 1);
    layout->addLayout(editRow);

    auto* groups = new QHBoxLayout;

    sideStakeGroup = new QGroupBox(QStringLiteral("边桩参数"), central);
    sideStakeGroup->setObjectName("sideStakeGroup");
    auto* g1 = new QGridLayout(sideStakeGroup);
    leftOffsetEdit = MakeEdit(sideStakeGroup, "leftOffsetEdit", QStringLiteral("0"));
    leftOffsetEdit->setToolTip(QStringLiteral("输入0则是计算中桩"));
    rightOffsetEdit = MakeEdit(sideStakeGroup, "rightOffsetEdit", QStringLiteral("0"));
    rightOffsetEdit->setToolTip(QStringLiteral("输入0则是计算中桩"));
    skewEdit = MakeEdit(sideStakeGroup, "skewEdit", QStringLiteral("90"));
    skewLabel = MakeLinkLabel(sideStakeGroup, "skewLabel", QStringLiteral("与线路夹角(度)"), skewEdit);
    g1->addWidget(MakeLabel(sideStakeGroup, "leftOffsetLabel", QStringLiteral("左边桩距"), leftOffsetEdit), 0, 0);
    g1->addWidget(leftOffsetEdit, 0, 1);
    g1->addWidget(MakeLabel(sideStakeGroup, "rightOffsetLabel", QStringLiteral("右边桩距"), rightOffsetEdit), 1, 0);
    g1->addWidget(rightOffsetEdit, 1, 1);
    g1->addWidget(skewLabel, 2, 0);
    g1->addWidget(skewEdit, 2, 1);
    g1->setRowStretch(3, 1);
    groups->addWidget(sideStakeGroup);

    singleStationGroup = new QGroupBox(QStringLiteral("单点计算"), central);
    singleStationGroup->setObjectName("singleStationGroup");
    auto* g2 = new QGridLayout(singleStationGroup);
    chainageEdit = MakeEdit(singleStationGroup, "chainageEdit", QStringLiteral("120"));
    chainageEdit->setToolTip(QStringLiteral("回车键直接计算"));
    // Enter in the chainage field does what the button does.
    connect(chainageEdit, &QLineEdit::returnPressed, this, Guarded(dialogs_, this, [this] { computeStation(); }));
    computeButton = new QPushButton(QStringLiteral("计算"), singleStationGroup);
    computeButton->setObjectName("computeButton");
    const QColor blue(Qt::blue);
    const QColor fuchsia(255, 0, 255);
    leftStakeXEdit = MakeResultField(singleStationGroup, "leftStakeXEdit", QStringLiteral("0"), blue);
    leftStakeYEdit = MakeResultField(singleStationGroup, "leftStakeYEdit", QStringLiteral("0"), blue);
    rightStakeXEdit = MakeResultField(singleStationGroup, "rightStakeXEdit", QStringLiteral("0"), fuchsia);
    rightStakeYEdit = MakeResultField(singleStationGroup, "rightStakeYEdit", QStringLiteral("0"), fuchsia);
    tangentAzimuthEdit = MakeResultField(singleStationGroup, "tangentAzimuthEdit");
    g2->addWidget(MakeLabel(singleStationGroup, "chainageLabel", QStringLiteral("所求里程Li"), chainageEdit), 0, 0);
    g2->addWidget(chainageEdit, 0, 1);
    g2->addWidget(computeButton, 0, 2, 1, 2);
    g2->addWidget(MakeLabel(singleStationGroup, "leftStakeXLabel", QStringLiteral("左边桩X"), leftStakeXEdit), 1, 0);
    g2->addWidget(leftStakeXEdit, 1, 1);
    g2->addWidget(MakeLabel(singleStationGroup, "leftStakeYLabel", QStringLiteral("左边桩Y"), leftStakeYEdit), 1, 2);
    g2->addWidget(leftStakeYEdit, 1, 3);
    g2->addWidget(MakeLabel(singleStationGroup, "rightStakeXLabel", QStringLiteral("右边桩X"), rightStakeXEdit), 2, 0);
    g2->addWidget(rightStakeXEdit, 2, 1);
    g2->addWidget(MakeLabel(singleStationGroup, "rightStakeYLabel", QStringLiteral("右边桩Y"), rightStakeYEdit), 2, 2);
    g2->addWidget(rightStakeYEdit, 2, 3);
    g2->addWidget(
        MakeLabel(singleStationGroup, "tangentAzimuthLabel", QStringLiteral("线切角(度分秒)"), tangentAzimuthEdit), 3,
        0);
    g2->addWidget(tangentAzimuthEdit, 3, 1, 1, 3);
    // The stakes' design elevations, from the cross-section table (文件 → 横断面表...); empty without one.
    leftStakeElevationEdit = MakeResultField(singleStationGroup, "leftStakeElevationEdit", QString(), blue);
    rightStakeElevationEdit = MakeResultField(singleStationGroup, "rightStakeElevationEdit", QString(), fuchsia);
    // Both elevation fields start empty; only showStakeElevations fills them, and computeStation
    // clears them first.
    for (QLineEdit* e : {leftStakeElevationEdit, rightStakeElevationEdit}) {
        e->setToolTip(
            QStringLiteral("边桩的设计高程：中桩高程加横断面表各段横坡；没有横断面表或超出边缘时为空，"
                           "原因见状态栏"));
    }
    g2->addWidget(
        MakeLabel(singleStationGroup, "leftStakeElevationLabel", QStringLiteral("左边桩高程"), leftStakeElevationEdit),
        4, 0);
    g2->addWidget(leftStakeElevationEdit, 4, 1);
    g2->addWidget(MakeLabel(singleStationGroup, "rightStakeElevationLabel", QStringLiteral("右边桩高程"),
                            rightStakeElevationEdit),
                  4, 2);
    g2->addWidget(rightStakeElevationEdit, 4, 3);
    groups->addWidget(singleStationGroup, 1);

    auto* right = new QVBoxLayout;
    batchGroup = new QGroupBox(QStringLiteral("批量计算"), central);
    batchGroup->setObjectName("batchGroup");
    auto* g3 = new QGridLayout(batchGroup);
    batchIntervalEdit = MakeEdit(batchGroup, "batchIntervalEdit", QStringLiteral("10"));
    batchButton = new QPushButton(QStringLiteral("输出到 Excel"), batchGroup);
    batchButton->setObjectName("batchButton");
    g3->addWidget(MakeLabel(batchGroup, "batchIntervalLabel", QStringLiteral("批量计算间距"), batchIntervalEdit), 0, 0);
    g3->addWidget(batchIntervalEdit, 0, 1);
    g3->addWidget(batchButton, 1, 0, 1, 2);
    stakeoutButton = new QPushButton(QStringLiteral("输出放样数据..."), batchGroup);
    stakeoutButton->setObjectName("stakeoutButton");
    stakeoutButton->setToolTip(
        QStringLiteral("把上次批量计算的中桩和边桩写成全站仪放样点文件（CASS、GSI-16、SDR33或CSV）"));
    g3->addWidget(stakeoutButton, 2, 0, 1, 2);
    right->addWidget(batchGroup);
    elevationEdit = MakeResultField(central, "elevationEdit");
    right->addWidget(
        MakeLabel(central, "elevationLabel", QStringLiteral("根据竖曲线要素计算的单点高程"), elevationEdit));
    elevationEdit->setToolTip(QStringLiteral("未输入新竖曲线要素，则调用示例计算"));
    right->addWidget(elevationEdit);
    right->addStretch(1);
    groups->addLayout(right);
    layout->addLayout(groups);

    progressBar = new QProgressBar(central);
    progressBar->setObjectName("progressBar");
    // The bar runs hidden; the LandXML import shows it without a measure, and GaugeRun and
    // DialogReport use it during a batch.
    progressBar->setTextVisible(false);
    progressBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    progressBar->hide();
    layout->addWidget(progressBar);

    connect(computeButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeStation(); }));
    connect(batchButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { writeBatch(); }));
    connect(stakeoutButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { writeStakeout(); }));
    connect(skewLabel, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { enterSkewInDms(); }));
}

void MainWindow::createMenus() {
    // item adds a menu entry through AddMenuItem with dialogs_, so every handler runs the same way
    // as the Guarded buttons.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        return AddMenuItem(dialogs_, this, menu, name, caption, std::move(handler));
    };
    // An item that shows a window: disabled until that window exists (WindowsCreated).
    const auto windowItem = [this, &item](QMenu* menu, const char* name, const QString& caption,
                                          std::string_view className) {
        // The pair stored in windowItems_ lets WindowsCreated enable the item once a window of
        // that class exists.
        QAction* a = item(menu, name, caption, [this, className] { showWindow(className); });
        a->setEnabled(false);
        windowItems_.emplace_back(a, className);
        return a;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->setObjectName("fileMenu");
    file->setToolTipsVisible(true);
    file->menuAction()->setToolTip(kFileHint);
    file->setToolTip(kFileHint);
    openTableAction =
        item(file, "openTableAction", QStringLiteral("打开平曲线参数(*.txt或*.csv)"), [this] { openTable(); });
    openTableAction->setToolTip(kFileHint);
    saveTableAction =
        item(file, "saveTableAction", QStringLiteral("保存平曲线参数(*.txt或*.csv)"), [this] { saveTable(); });
    saveTableAction->setToolTip(kFileHint);
    breakTableAction = windowItem(file, "breakTableAction", QStringLiteral("断链表..."), "BreakTableWindow");
    breakTableAction->setToolTip(QStringLiteral("断链前桩号、断链后桩号、备注；有断链时输入和显示的里程都是桩号"));
    crossSectionTableAction =
        windowItem(file, "crossSectionTableAction", QStringLiteral("横断面表..."), "CrossSectionWindow");
    crossSectionTableAction->setToolTip(
        QStringLiteral("路拱横坡、超高和加宽：各侧各段的宽度和横坡；有横断面表时边桩和反算点有设计高程"));
    importLandXmlAction =
        item(file, "importLandXmlAction", QStringLiteral("导入LandXML..."), [this] { importLandXml(); });
    exportLandXmlAction =
        item(file, "exportLandXmlAction", QStringLiteral("导出LandXML..."), [this] { exportLandXml(); });
    // The LandXML items, and below the batch button, the workbook item and the stakeout button, go
    // to the gate with links_.gate.add.
    links_.gate.add({importLandXmlAction, exportLandXmlAction});
    elementsToWorkbookAction = item(file, "elementsToWorkbookAction", QStringLiteral("输出平曲线要素到Excel"),
                                    [this] { writeElementTable(); });
    links_.gate.add({batchButton, elementsToWorkbookAction, stakeoutButton});
    fillInNextElementAction =
        item(file, "fillInNextElementAction", QStringLiteral("辅助填写平曲部分要素"), [this] { fillInNextElement(); });
    ElementTableModel().addChangingControls({openTableAction, fillInNextElementAction});
    checkElementTableAction =
        item(file, "checkElementTableAction", QStringLiteral("检查线元表"), [this] { checkElementTable(); });
    exitAction = item(file, "exitAction", QStringLiteral("退出"), [this] { exitProgram(); });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("工具"));
    tools->setObjectName("toolsMenu");
    dmsToDegreesAction =
        item(tools, "dmsToDegreesAction", QStringLiteral("度分秒转度"), [this] { showDmsToDegrees(); });
    // This item opens a modal dialog rather than a window, so it is kept out of windowItems_ and
    // enabled on its own in WindowsCreated.
    dmsToDegreesAction->setEnabled(false);
    degreesToDmsAction = windowItem(tools, "degreesToDmsAction", QStringLiteral("度转度分秒"), "DegreesToDmsWindow");
    bearingDistanceAction =
        windowItem(tools, "bearingDistanceAction", QStringLiteral("坐标正算"), "BearingDistanceWindow");
    azimuthAction = windowItem(tools, "azimuthAction", QStringLiteral("坐标反算"), "AzimuthWindow");
    pointPickingAction = windowItem(tools, "pointPickingAction", QStringLiteral("拾取CAD坐标"), "PointPickingWindow");
    drawingAssistantAction =
        windowItem(tools, "drawingAssistantAction", QStringLiteral("绘图助理3.4"), "DrawingAssistantWindow");
    spiralRadiusAction = windowItem(tools, "spiralRadiusAction", QStringLiteral("非完缓求半径R"), "SpiralRadiusWindow");
    triangleAction = windowItem(tools, "triangleAction", QStringLiteral("余弦定理求边角"), "TriangleWindow");
    intersectionAction = windowItem(tools, "intersectionAction", QStringLiteral("交点法"), "IntersectionWindow");
    drawPlanAction = item(tools, "drawPlanAction", QStringLiteral("绘制平面图"), [this] { drawPlan(); });
    item(tools, "drawingAction", QStringLiteral("CAD图形"), [this] {
        // Does nothing when no drawing application is linked.
        if (links_.drawing != nullptr) links_.drawing->StartOrShow();
    });
    // The built-in workbook, started with one empty workbook when it is not running.
    QAction* workbookItem = item(tools, "workbookAction", QStringLiteral("工作簿"), [this] {
        if (links_.workbook != nullptr) links_.workbook->ShowWorkbook();
    });
    // Listed in windowItems_ under "WorkbookWindow", so it is enabled only when that window
    // exists, although its handler calls links_.workbook.
    workbookItem->setEnabled(false);
    windowItems_.emplace_back(workbookItem, "WorkbookWindow");
    // It may add a workbook and make it active: it waits while a long action writes into one.
    links_.gate.add({workbookItem});

    QMenu* profile = menuBar()->addMenu(QStringLiteral("竖曲线"));
    profile->setObjectName("profileMenu");
    verticalCurveAction =
        windowItem(profile, "verticalCurveAction", QStringLiteral("单竖曲线计算"), "VerticalCurveWindow");
    profileAction = windowItem(profile, "profileAction", QStringLiteral("全线纵坡高程计算"), "ProfileWindow");
    profilePlotAction = windowItem(profile, "profilePlotAction", QStringLiteral("纵断面图"), "ProfilePlotWindow");

    QMenu* inverse = menuBar()->addMenu(QStringLiteral("反算里程"));
    inverse->setObjectName("inverseMenu");
    inverseAction = windowItem(inverse, "inverseAction", QStringLiteral("反算里程"), "InverseWindow");

    QMenu* tunnel = menuBar()->addMenu(QStringLiteral("隧道超欠挖计算"));
    tunnel->setObjectName("tunnelMenu");
    sectionTransformAction =
        windowItem(tunnel, "sectionTransformAction", QStringLiteral("手动计算"), "SectionTransformWindow");
    overUnderBreakAction =
        windowItem(tunnel, "overUnderBreakAction", QStringLiteral("一键计算"), "OverUnderBreakWindow");
}

// Each window item is enabled only when a window of its class is found; this is the only place in
// this file that enables them.
void MainWindow::WindowsCreated() {
    for (const auto& [action, className] : windowItems_) {
        action->setEnabled(links_.windows.window(className) != nullptr);
    }
    dmsToDegreesAction->setEnabled(dmsToDegreesWindow() != nullptr);
}

// Null both when no "DmsToDegreesWindow" exists and when the window found is not a QDialog.
QDialog* MainWindow::dmsToDegreesWindow() const {
    return qobject_cast<QDialog*>(links_.windows.window("DmsToDegreesWindow"));
}

void MainWindow::showSource(const QString& description) {
    fileLabel->setText(QStringLiteral("当前打开文件：") + description);
    fileLabel->setToolTip(QString());
}

void MainWindow::setSkewDegrees(const QString& degrees) { skewEdit->setText(degrees); }

// An empty text hides the label, so the edit row shows only the main file label.
void MainWindow::showBreakSource(const QString& text) {
    breakFileLabel->setText(text);
    breakFileLabel->setVisible(!text.isEmpty());
}

void MainWindow::prepareAtStart() {
    // The table is the example alignment from construction on; nothing else to fill.
}

void MainWindow::checkElementTable() {
    // nullopt returns without any change to the status line or the shown windows.
    const std::optional<bool> holds = links_.check.checkNow();
    if (!holds) return;  // the table could not be checked (its message was shown), or there is no check
    if (*holds) {
        const std::size_t joints = links_.check.jointCount();
        statusBar()->showMessage(QStringLiteral("线元表检查：%1个接头全部在限差内").arg(joints));
    } else {
        // A table that fails the check leaves the status line empty; the joint window shown next
        // has the details.
        statusBar()->clearMessage();
    }
    showWindow("JointCheckWindow");
}

void MainWindow::importLandXml() { ImportLandXml(landXmlTarget()); }

void MainWindow::exportLandXml() { ExportLandXml(landXmlTarget()); }

// The target refers to this window's members and to links_; ImportLandXml and ExportLandXml use it
// only while they run. This window serves as the element-table source.
LandXmlTarget MainWindow::landXmlTarget() {
    return LandXmlTarget{
        this,
        dialogs_,
        links_.gate,
        *this,
        links_.profile,
        progressBar,
        {importLandXmlAction, exportLandXmlAction},
        [this](const std::filesystem::path& file, const std::string& alignmentName) {
            // Columns are refitted to the imported rows; the alignment's name is added in brackets
            // only when it is not empty, and the tooltip shows the full path.
            tableGrid->fitColumnsToContents();
            fileLabel->setText(QStringLiteral("当前打开文件：") + FileNameOf(file) +
                               (alignmentName.empty()
                                    ? QString()
                                    : QStringLiteral("（") + ToQString(alignmentName) + QStringLiteral("）")));
            fileLabel->setToolTip(ToQString(file.string()));
        }};
}

// A class with no window is ignored; otherwise the window is shown, raised and activated in that
// order.
void MainWindow::showWindow(std::string_view className) {
    QWidget* w = links_.windows.window(className);
    if (w == nullptr) return;
    w->show();
    w->raise();
    w->activateWindow();
}

void MainWindow::message(const QString& text) { dialogs_.message(this, text); }

void MainWindow::computeStation() {
    // The results of the last station go: a station that fails shows only what it computed itself.
    for (QLineEdit* edit : {elevationEdit, tangentAzimuthEdit, rightStakeXEdit, rightStakeYEdit, leftStakeXEdit,
                            leftStakeYEdit, leftStakeElevationEdit, rightStakeElevationEdit}) {
        edit->clear();
    }
    DialogReport report(dialogs_, this);
    // With breaks the field holds a station: it is read first (a question where it names two places),
    // and the computation runs on its continuous chainage.
    std::string chainageText = text(chainageEdit);
    const QLineEdit* chainageField = chainageEdit;
    std::optional<double> continuous;
    Stationing stations;
    try {
        stations = links_.stations.stationing();
        if (stations.hasBreaks()) {
            // With breaks the field holds a station and not a number. A null chainageField makes
            // inputProblem skip the number check on it, and the computation gets the exact text of
            // the continuous chainage instead.
            chainageField = nullptr;
            continuous = AskChainageOf(dialogs_, this, stations, chainageText);
            if (!continuous) return;  // the question was cancelled: nothing computed, nothing changed
            chainageText = NumberToExactText(*continuous);
            statusBar()->showMessage(StationAndChainage(stations, *continuous));
        }
    } catch (const StationError& e) {
        message(WithReason(QStringLiteral("数据输入错误或者不完整"), std::string("所求里程Li：") + e.what()));
        return;
    }
    try {
        // The profile is built from the profile table as it stands now; SingleStation gets this
        // one for this station only.
        const Profile profile(links_.profile.ProfileTable());
        const SingleStationTexts t = SingleStation(text(leftOffsetEdit), text(rightOffsetEdit), text(skewEdit),
                                                   chainageText, ElementTable(), profile, report);
        // What was computed is shown, also when a later step failed.
        const std::pair<QLineEdit*, const std::optional<std::string>*> fields[] = {
            {elevationEdit, &t.Elevation}, {tangentAzimuthEdit, &t.Azimuth}, {rightStakeXEdit, &t.RightX},
            {rightStakeYEdit, &t.RightY},  {leftStakeXEdit, &t.LeftX},       {leftStakeYEdit, &t.LeftY},
        };
        for (const auto& [edit, value] : fields) {
            // Each field is filled only when its optional has a value, so a station that fails
            // part way still shows its earlier results.
            if (*value) edit->setText(text(**value));
        }
        if (t.Outcome == SingleStationOutcome::OutsideAlignment) {
            message(QStringLiteral("所求里程不在复合曲线范围内"));
            return;
        }
        if (t.Outcome == SingleStationOutcome::InputError) {
            message(WithReason(QStringLiteral("数据输入错误或者不完整"),
                               inputProblem("所求里程Li", chainageField, t.Failure)));
            return;
        }
        // Stake elevations are computed only when the station succeeded. The chainage is the
        // continuous one with breaks, else the field's text, which SingleStation has just read as
        // a number.
        showStakeElevations(stations, continuous ? *continuous : TextToNumber(chainageText), profile);
    } catch (const Error& e) {
        message(
            WithReason(QStringLiteral("数据输入错误或者不完整"), inputProblem("所求里程Li", chainageField, e.what())));
        return;
    } catch (const std::bad_alloc&) {
        message(WithReason(QStringLiteral("数据输入错误或者不完整"), std::string("内存不足")));
        return;
    }
    message(QStringLiteral("计算完成"));
}

void MainWindow::showStakeElevations(const Stationing& stations, double chainage, const Profile& profile) {
    // An empty section, meaning no cross-section table, leaves both elevation fields empty and
    // shows only the notes gathered so far.
    CrossSection section;
    QStringList notes;
    if (stations.hasBreaks()) notes << StationAndChainage(stations, chainage);
    const auto showNotes = [&] {
        // A note of the last station's stakes goes with it; other notes stay until the stakes have one.
        if (!notes.isEmpty()) {
            statusBar()->showMessage(notes.join(QStringLiteral("；")));
        } else if (stakeNotesShown_) {
            statusBar()->clearMessage();
        }
        stakeNotesShown_ = !notes.isEmpty();
    };
    try {
        section = links_.crossSection.crossSection(stations);
    } catch (const CrossSectionError& e) {
        notes << QStringLiteral("横断面表有误，边桩没有设计高程：") + text(e.what());
        showNotes();
        return;
    }
    if (section.empty()) {
        showNotes();
        return;
    }
    // The station computed, so every field it read is a number and the table reads.
    StakeSettings stakes;
    stakes.LeftOffset = TextToNumber(text(leftOffsetEdit));
    stakes.RightOffset = TextToNumber(text(rightOffsetEdit));
    stakes.Skew = TextToNumber(text(skewEdit));
    const ElementList elements = ReadElements(ElementTable());
    const std::array<std::optional<DesignElevation>, 2> found =
        StakeDesignElevations(section, profile, elements, IntegratedPoints(elements), stakes, chainage);
    // The left offset goes to problem() negated and the right one as entered; a missing result
    // means the stake's foot falls outside the alignment.
    const double offsets[2] = {-stakes.LeftOffset, stakes.RightOffset};
    QLineEdit* const edits[2] = {leftStakeElevationEdit, rightStakeElevationEdit};
    for (int i = 0; i < 2; ++i) {
        const QString stake = i == 0 ? QStringLiteral("左边桩高程：") : QStringLiteral("右边桩高程：");
        if (!found[i]) {
            notes << stake + QStringLiteral("边桩的垂足不在线路范围内");
        } else if (!found[i]->found()) {
            notes << stake + text(found[i]->problem(offsets[i]));
        } else {
            edits[i]->setText(text(Round3Text(found[i]->elevation)));
        }
    }
    showNotes();
}

std::optional<std::string> MainWindow::inputProblem(const char* fieldName, const QLineEdit* field,
                                                    const std::string& failure) const {
    // The first problem found wins, in this order: the three stake fields, then the named field
    // when one is given, then the element table, then the failure text. All clear and an empty
    // failure give nullopt.
    std::optional<std::string> reason =
        NumberFieldProblem({{"左边桩距", leftOffsetEdit}, {"右边桩距", rightOffsetEdit}, {"与线路夹角(度)", skewEdit}});
    if (!reason && field != nullptr) reason = NumberFieldProblem({{fieldName, field}});
    if (!reason) reason = ElementTableProblem(ElementTable());
    if (!reason && !failure.empty()) reason = failure;
    return reason;
}

void MainWindow::writeBatch() {
    // One long action at a time: another one runs now.
    if (links_.gate.running()) return;
    const std::string leftText = text(leftOffsetEdit);
    const std::string rightText = text(rightOffsetEdit);
    StakeSettings stakes;
    ElementList elements;
    BatchPlan plan;
    Stationing stations;
    CrossSection section;
    try {
        // Stationing and cross-section errors are reported before any number is read, each with
        // its own text and without inputProblem.
        stations = links_.stations.stationing();
        section = links_.crossSection.crossSection(stations);
    } catch (const StationError& e) {
        message(WithReason(QStringLiteral("数据输入错误"), std::string(e.what())));
        return;
    } catch (const CrossSectionError& e) {
        message(WithReason(QStringLiteral("数据输入错误"), std::string(e.what())));
        return;
    }
    try {
        stakes.LeftOffset = TextToNumber(leftText);
        stakes.RightOffset = TextToNumber(rightText);
        stakes.Skew = TextToNumber(text(skewEdit));
        const double interval = TextToNumber(text(batchIntervalEdit));
        elements = ReadElements(ElementTable());
        plan = PlanBatch(elements, interval);
    } catch (const Error& e) {
        message(WithReason(QStringLiteral("数据输入错误"), inputProblem("批量计算间距", batchIntervalEdit, e.what())));
        return;
    }
    // The profile is read once, so every row of the run uses the same table.
    const Profile profile(links_.profile.ProfileTable());  // both tables as they stand now serve the whole run

    std::vector<QObject*> held = TableChangingControls();
    const std::vector<QObject*> profileControls = links_.profile.TableChangingControls();
    held.insert(held.end(), profileControls.begin(), profileControls.end());
    held.insert(held.end(), {batchButton, elementsToWorkbookAction});
    // The held controls cover both tables, so neither can change while rows are written; the batch
    // button and the element-table item are held too.
    LongAction busy(links_.gate, QStringLiteral("批量计算坐标"), held,
                    {&ElementTableModel(), links_.profile.ProfileTableModel()});
    Spreadsheet& sheet = links_.spreadsheet;
    // The run writes into the workbook it adds here, whichever workbook becomes active meanwhile.
    Spreadsheet::WorkbookId workbook = 0;
    try {
        workbook = sheet.SpreadsheetOpen();
    } catch (const Error&) {
        message(QStringLiteral("数据输入错误"));
        return;
    }
    SheetOutput out(sheet, workbook, dialogs_, this);
    // With breaks each row closes with its station, and each break between two stations has a row of
    // its own with both stations.
    const bool withStations = stations.hasBreaks();
    std::vector<std::string> headers;
    for (const std::string& header : BatchHeaders(leftText, rightText)) headers.push_back(header);
    if (withStations) headers.emplace_back("桩号");
    // With a cross-section table the stakes' design elevations close each row.
    const bool withElevations = !section.empty();
    // Elevations follow the batch columns: with breaks the station takes column kBatchColumns+1,
    // so elevations start at kBatchColumns+2; without breaks they start at kBatchColumns+1.
    const int firstElevationColumn = kBatchColumns + (withStations ? 2 : 1);
    if (withElevations) headers.insert(headers.end(), {"左边桩高程", "右边桩高程"});
    // The header row goes to row 1 before the plan is checked, so an empty plan still leaves the
    // header in the new workbook.
    if (!out.putRow(headers, 1)) return;
    if (plan.empty()) {
        message(QStringLiteral("数据输入错误"));
        return;
    }
    const BatchRows rows(plan, stations);

    GaugeRun gauge(progressBar, rows.count());
    DialogReport report(dialogs_, this, progressBar);
    std::int64_t gaps = 0;
    bool elevationFailed = false;
    const IntegratedPoints points(elements);
    std::int64_t stakesWithout = 0;  // stakes without a design elevation, and why the first one has none
    QString firstWithout;
    // Each row goes out azimuth first, then the right stake, the left stake, the chainages and the elevation.
    static constexpr int kColumnOrder[] = {6, 7, 4, 5, 2, 3, 1, 8, 9};
    try {
        for (std::int64_t i = 0; i < rows.count(); ++i) {
            report.yield();
            const double chainage = rows.chainage(i);
            const BatchStation station = ComputeBatchStation(elements, profile, stakes, chainage, i);
            gaps += station.outsideAlignment ? 1 : 0;
            elevationFailed = elevationFailed || station.elevationFailed;
            // Data starts below the header: station 0 goes to row 2 and station i to row i+2.
            const int row = static_cast<int>(i + 2);
            for (int column : kColumnOrder) out.put(station.cells[static_cast<std::size_t>(column - 1)], row, column);
            if (withStations) out.put(stations.labelWithBreak(chainage), row, kBatchColumns + 1);
            if (withElevations) {
                const std::array<std::optional<DesignElevation>, 2> found =
                    StakeDesignElevations(section, profile, elements, points, stakes, chainage);
                const double offsets[2] = {-stakes.LeftOffset, stakes.RightOffset};
                for (int side = 0; side < 2; ++side) {
                    const std::optional<DesignElevation>& d = found[static_cast<std::size_t>(side)];
                    if (d && d->found()) {
                        out.put(Round3Text(d->elevation), row, firstElevationColumn + side);
                        continue;
                    }
                    // Every stake without an elevation is counted, but only the first is
                    // described; the counter's old value is 0 just once.
                    if (stakesWithout++ > 0) continue;
                    firstWithout = QStringLiteral("里程") +
                                   text(withStations ? stations.labelWithBreak(chainage) : NumberToText(chainage)) +
                                   (side == 0 ? QStringLiteral("左边桩：") : QStringLiteral("右边桩：")) +
                                   (d ? text(d->problem(offsets[side])) : QStringLiteral("垂足不在线路范围内"));
                }
            }
            // The run stops at the first write that fails; out has already reported it, and
            // lastBatch_ keeps the run before.
            if (out.failed()) return;
            gauge.at(i);
        }
    } catch (const Error&) {
        message(QStringLiteral("数据输入错误"));
        return;
    }
    if (!out.put(kStationLabelFormula, 2, 10)) return;
    // Stakes beyond the template's edge are many in a run: the status line counts them and names the first.
    if (stakesWithout > 0) {
        statusBar()->showMessage(
            QStringLiteral("%1个边桩没有设计高程（第一个：%2）").arg(stakesWithout).arg(firstWithout));
    }
    // What went wrong with single stations is told once for the run, not once per station.
    if (gaps > 0) message(text(GapStationsMessage(gaps)));
    if (elevationFailed) message(QStringLiteral("输入数据错误"));
    // Stored only when the run reaches its end, for writeStakeout; every early return leaves the
    // last complete batch in place.
    lastBatch_ = BatchRun{std::move(elements), links_.profile.ProfileTable(), stakes, plan};
    message(QStringLiteral("坐标计算完成"));
}

void MainWindow::writeStakeout() {
    if (links_.gate.running()) return;
    if (!lastBatch_) {
        message(QStringLiteral("请先做一次批量计算（输出到 Excel），再输出它的放样数据"));
        return;
    }
    FileDialogOptions o;
    o.title = QStringLiteral("输出放样数据");
    o.filters = {{QStringLiteral("CASS坐标文件 (*.dat)"), QStringLiteral("*.dat")},
                 {QStringLiteral("Leica GSI-16 (*.gsi)"), QStringLiteral("*.gsi")},
                 {QStringLiteral("Sokkia SDR33 (*.sdr)"), QStringLiteral("*.sdr")},
                 {QStringLiteral("CSV (*.csv)"), QStringLiteral("*.csv")}};
    o.defaultExtension = QStringLiteral("dat");
    o.defaultName = QStringLiteral("放样数据");
    // The result is dropped because WriteStakeoutFile shows its own message either way.
    if (const auto file = dialogs_.saveFile(this, o)) (void)WriteStakeoutFile(*file);
}

bool MainWindow::WriteStakeoutFile(const std::filesystem::path& file) {
    if (links_.gate.running() || !lastBatch_) return false;
    std::string extension = file.extension().string();
    // The extension is lowercased first, so ".DAT" and ".dat" both choose CASS; any other
    // extension is refused before the gate is taken.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::optional<PointTarget> target = extension == ".dat"   ? std::optional(PointTarget::Cass)
                                              : extension == ".gsi" ? std::optional(PointTarget::Gsi16)
                                              : extension == ".sdr" ? std::optional(PointTarget::Sdr)
                                              : extension == ".csv" ? std::optional(PointTarget::Csv)
                                                                    : std::nullopt;
    if (!target) {
        message(QStringLiteral("放样数据文件的扩展名应为.dat（CASS）、.gsi（GSI-16）、.sdr（SDR33）或.csv"));
        return false;
    }
    const LongAction busy(links_.gate, QStringLiteral("输出放样数据"), std::vector<QObject*>{stakeoutButton}, {});
    try {
        // The stakeout uses the stored batch's profile, elements, stakes and plan, not the tables
        // as they stand now.
        const Profile profile(lastBatch_->profile);
        const StakeoutList list =
            StakeoutPoints(lastBatch_->elements, profile, lastBatch_->stakes, lastBatch_->plan, nullptr);
        std::vector<OutputPoint> points;
        points.reserve(list.points.size());
        for (const StakeoutPoint& p : list.points) points.push_back({p.name, p.x, p.y, p.elevation, {}});
        const std::string bytes = PointFileBytes(*target, points);
        ReplacementFile out(file);
        // Only CSV gets these bytes written ahead of the point data.
        if (*target == PointTarget::Csv) out.write("\xEF\xBB\xBF");
        out.write(bytes);
        // commit is the last step; an exception from PointFileBytes or a write skips it and lands
        // in the catch below with its text.
        out.commit();
        QString done = QStringLiteral("放样数据已写出：%1个点").arg(list.points.size());
        for (const std::string& note : list.notes()) done += QStringLiteral("\n") + text(note);
        message(done);
        return true;
    } catch (const std::exception& e) {
        message(QStringLiteral("放样数据未能写出：") + QString::fromStdString(e.what()));
        return false;
    }
}

void MainWindow::writeElementTable() {
    // One long action at a time: another one runs now.
    if (links_.gate.running()) return;
    const TextTable table = ElementTable();
    Spreadsheet& sheet = links_.spreadsheet;
    // An application that can be neither reached nor started: the error report.
    SheetOutput out(sheet, sheet.SpreadsheetOpen(), dialogs_, this);
    if (!out.putRow(std::vector<std::string>{"线", "元", "要", "素", "表"}, 1, 3)) return;
    if (!out.putTable(table, 2)) return;
    message(QStringLiteral("线元要素表输出完毕！"));
}

void MainWindow::enterSkewInDms() {
    QDialog* converter = dmsToDegreesWindow();
    if (converter == nullptr) return;
    // Reached from the skew label: unlike the menu item, the converter's result is left in the
    // skew field.
    dialogs_.showModal(*converter);
}

void MainWindow::showDmsToDegrees() {
    QDialog* converter = dmsToDegreesWindow();
    if (converter == nullptr) return;
    // From the menu the converter is a plain calculator: the skew angle is put back whatever it did.
    const QString skew = skewEdit->text();
    // The destructor puts the saved text back when showModal returns, and also when it throws, so
    // the skew field always ends as it was before.
    struct Restore {
        QLineEdit* edit;
        const QString& text;
        ~Restore() { edit->setText(text); }
    } restore{skewEdit, skew};
    dialogs_.showModal(*converter);
}

void MainWindow::fillInNextElement() {
    const int n = CountElements(ElementTable());
    if (n == 0) return;
    // The table holds one more row than elements, so when no empty row follows the last element
    // one is added. With 3 elements and 4 rows, a fifth row is added and row 4 is filled.
    if (ElementTable().rowCount() == n + 1) tableGrid->addRow();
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
    TextTableModel& model = tableGrid->tableModel();
    // Only the start cells of the next row are written: columns 1, 3, 4 and 5.
    model.setCell(n + 1, 1, start->StartChainage);
    model.setCell(n + 1, 3, start->StartX);
    model.setCell(n + 1, 4, start->StartY);
    model.setCell(n + 1, 5, start->StartAzimuth);
}

void MainWindow::drawPlan() {
    if (links_.drawing == nullptr) return;
    ElementList elements;
    try {
        // The elements are read first, so a bad table is reported before the dialog opens; the
        // table's own problem text is preferred over the exception's.
        elements = ReadElements(ElementTable());
    } catch (const Error& e) {
        message(WithReason(QStringLiteral("数据输入错误"), ElementTableProblem(ElementTable()).value_or(e.what())));
        return;
    }
    PlanDrawingDialog dialog(this);
    dialogs_.showModal(dialog);
    if (dialog.result() != QDialog::Accepted) return;

    const PlanDrawingDialog::Choices chosen = dialog.choices();
    PlanOptions options;
    const auto number = [](const QString& text) { return TextToNumber(text.toStdString()); };
    try {
        options.tickInterval = number(chosen.tickInterval);
        options.labelInterval = number(chosen.labelInterval);
        // The tolerance from the dialog is divided by 1000 before use, so an entry of 5 becomes
        // 0.005.
        options.chordTolerance = number(chosen.tolerance) / 1000.0;
    } catch (const Error&) {
        message(QStringLiteral("绘制平面图：间距和限差必须是数字"));
        return;
    }
    // The stake fields are read only when stakes are chosen; otherwise a bad stake field does not
    // stop the drawing.
    if (chosen.stakes) {
        try {
            StakeSettings stakes;
            stakes.LeftOffset = number(leftOffsetEdit->text());
            stakes.RightOffset = number(rightOffsetEdit->text());
            stakes.Skew = number(skewEdit->text());
            options.stakes = stakes;
        } catch (const Error&) {
            message(QStringLiteral("绘制平面图：左右边桩距和与线路夹角必须是数字"));
            return;
        }
    }
    if (chosen.measuredPoint) {
        const std::optional<MeasuredPoint> point = links_.measuredPoint.measuredPoint();
        if (!point) {
            message(QStringLiteral("绘制平面图：反算里程窗口的实测点X、Y必须是数字"));
            return;
        }
        options.measured.push_back({"实测点", point->x, point->y});
    }
    try {
        options.stationing = links_.stations.stationing();
    } catch (const StationError& e) {
        message(QStringLiteral("绘制平面图：") + QString::fromStdString(e.what()));
        return;
    }
    PlanDrawing plan;
    try {
        plan = DrawPlan(elements, options);
    } catch (const Error& e) {
        message(QStringLiteral("绘制平面图：") + QString::fromStdString(e.what()));
        return;
    }

    DrawingWindow* drawing =
        DrawingToDrawInto(dialogs_, this, links_.drawing, QStringLiteral("绘制平面图"), QStringLiteral("平面图"));
    // A null window ends here with nothing drawn.
    if (drawing == nullptr) return;  // the user kept the open drawing after all
    drawing->addEntities([&](DxfDrawing& d) { AddPlan(d, plan); });
    QString done = QStringLiteral("平面图已画入CAD图形：%1个图元")
                       .arg(plan.lines.size() + plan.arcs.size() + plan.polylines.size() + plan.texts.size());
    for (const std::string& note : plan.notes) done += QStringLiteral("；") + QString::fromStdString(note);
    statusBar()->showMessage(done);
}

void MainWindow::exitProgram() { close(); }

bool MainWindow::confirmExit() {
    return dialogs_.askYesNo(this, QStringLiteral("提示"), QStringLiteral("您确认退出程序吗，请别忘记保存数据!"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    // The other applications' questions come before this window closes: cancelling one keeps the
    // program, this window shown, every document as it was.
    RunGuarded(dialogs_, this, [&] { canClose = confirmExit() && CloseApplications(links_.workbook, links_.drawing); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // closed is emitted only after the event is accepted, never for a close that was cancelled.
    emit closed();
}

}  // namespace ferolin
