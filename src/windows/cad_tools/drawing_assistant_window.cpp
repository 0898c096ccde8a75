/*
 * A dialog that draws a chain of points from the workbook's active sheet into the drawing. The
 * points are shifted by an origin and may carry a remark at each point. Spin boxes and toggles
 * hold the settings. settings() snapshots them together with remarkRow_ and remarkColumn_, which
 * only remarksToggled sets. drawPoints compares the requested count with CountCoordinates, reads
 * every point, then draws the chain and optional remarks under one hold of the shared gate. The
 * three toggles fill fields from the sheet, and each is put back while another long action runs.
 * moveEvent counts moves so that only user moves drag the companion window along.
 */
#include "windows/cad_tools/drawing_assistant_window.h"

#include <climits>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/cad_tools/drawing_assistant.h"
#include "core/errors.h"
#include "core/spreadsheet.h"
#include "drawing/drawing_application.h"
#include "ui/dialog_report.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"

namespace ferolin {

namespace {

// The range is set before the value because setValue clamps to the current range; reversed, a
// value outside the spin box's starting range would be cut.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

const QString kError = QStringLiteral("错误");
const QString kNote = QStringLiteral("提示");
const QString kNoWorkbook = QStringLiteral("错误--未打开Excel");

}  // namespace

DrawingAssistantWindow::DrawingAssistantWindow(Dialogs& dialogs, LongActionGate& gate, Spreadsheet& spreadsheet,
                                               Cad* cad, QWidget* companion)
    : QDialog(nullptr), dialogs_(dialogs), gate_(gate), spreadsheet_(spreadsheet), cad_(cad), companion_(companion) {
    setObjectName("DrawingAssistantWindow");
    setWindowTitle(QStringLiteral("Quennet绘图助理3.4(客户坐标系绘图版)"));

    settingsGroup = new QGroupBox(QStringLiteral("设置:       "), this);
    settingsGroup->setObjectName("settingsGroup");
    // The origin accepts any int, negative included.
    originXSpin = MakeSpin(settingsGroup, "originXSpin", INT_MIN, INT_MAX, 0);
    originYSpin = MakeSpin(settingsGroup, "originYSpin", INT_MIN, INT_MAX, 0);
    startRowSpin = MakeSpin(settingsGroup, "startRowSpin", 1, 65536, 2);
    startColumnSpin = MakeSpin(settingsGroup, "startColumnSpin", 1, 65536, 1);
    // The minimum of 2 is the smallest chain that makes a line. Automatic counts below 2 are
    // clamped up to it when written here.
    countSpin = MakeSpin(settingsGroup, "countSpin", 2, 65536, 2);
    originXLabel = MakeLabel(settingsGroup, "originXLabel", QStringLiteral("原点X："), originXSpin);
    originYLabel = MakeLabel(settingsGroup, "originYLabel", QStringLiteral("原点Y："), originYSpin);
    startCellLabel = MakeLabel(settingsGroup, "startCellLabel", QStringLiteral("Excel中起始X位置：  "));
    startRowLabel = MakeLabel(settingsGroup, "startRowLabel", QStringLiteral("行"), startRowSpin);
    startColumnLabel = MakeLabel(settingsGroup, "startColumnLabel", QStringLiteral("列"), startColumnSpin);
    countLabel = MakeLabel(settingsGroup, "countLabel", QStringLiteral("导入坐标个数：    "), countSpin);
    countFromSheetToggle = new QCheckBox(QStringLiteral("自动搜索坐标数"), settingsGroup);
    countFromSheetToggle->setObjectName("countFromSheetToggle");
    startFromActiveCellToggle = new QCheckBox(QStringLiteral("鼠标拾取X位置"), settingsGroup);
    startFromActiveCellToggle->setObjectName("startFromActiveCellToggle");
    auto* settings = new QGridLayout(settingsGroup);
    AddLabelled(settings, originXLabel, 0);
    AddLabelled(settings, originYLabel, 0, 2);
    settings->addWidget(startCellLabel, 1, 0, 1, 4);
    AddLabelled(settings, startRowLabel, 2);
    AddLabelled(settings, startColumnLabel, 2, 2);
    settings->addWidget(startFromActiveCellToggle, 3, 0, 1, 4);
    AddLabelled(settings, countLabel, 4);
    settings->addWidget(countFromSheetToggle, 4, 2, 1, 2);

    remarkGroup = new QGroupBox(QStringLiteral("备注"), this);
    remarkGroup->setObjectName("remarkGroup");
    textHeightSpin = MakeSpin(remarkGroup, "textHeightSpin", 1, 90000, 5);
    remarkRowLabel = MakeLabel(remarkGroup, "remarkRowLabel", QStringLiteral("行"));
    remarkColumnLabel = MakeLabel(remarkGroup, "remarkColumnLabel", QStringLiteral("列"));
    textHeightLabel = MakeLabel(remarkGroup, "textHeightLabel", QStringLiteral("字体宽度"), textHeightSpin);
    remarksToggle = new QCheckBox(QStringLiteral("拾取Excel备注并输出"), remarkGroup);
    remarksToggle->setObjectName("remarksToggle");
    auto* remarks = new QGridLayout(remarkGroup);
    remarks->addWidget(remarksToggle, 0, 0, 1, 2);
    remarks->addWidget(remarkRowLabel, 1, 0);
    remarks->addWidget(remarkColumnLabel, 1, 1);
    remarks->addWidget(textHeightSpin, 2, 0);
    remarks->addWidget(textHeightLabel, 2, 1);

    drawButton = new QPushButton(QStringLiteral("画图"), this);
    drawButton->setObjectName("drawButton");
    progressBar = new QProgressBar(this);
    progressBar->setObjectName("progressBar");
    // A 0..1 range at 0 shows an empty bar until drawPoints sets a range from the point count.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    QPalette blue = progressBar->palette();
    blue.setColor(QPalette::Highlight, QColor(0, 0, 255));
    progressBar->setPalette(blue);

    helpGroup = new QGroupBox(QStringLiteral("操作说明"), this);
    helpGroup->setObjectName("helpGroup");
    helpText = MakeHelpMemo(
        helpGroup, "helpText",
        {QStringLiteral("操作说明："), QStringLiteral("1. 打开工作簿（Excel），把X、Y坐标放在当前工作表中，"),
         QStringLiteral("   Y在X右边一列，每点一行；"),
         QStringLiteral("2. 在“原点X”“原点Y”下的框中输入平移后的原点坐标；"),
         QStringLiteral("3. 输入X数据的起始行和列；"),
         QStringLiteral("4. 按“画图”，程序打开CAD图形，按表中坐标画图。")},
        QColor(204, 255, 204));
    auto* help = new QVBoxLayout(helpGroup);
    help->addWidget(helpText);

    auto* layout = new QGridLayout(this);
    layout->addWidget(settingsGroup, 0, 0);
    layout->addWidget(remarkGroup, 1, 0);
    layout->addWidget(drawButton, 2, 0);
    layout->addWidget(progressBar, 3, 0, 1, 2);
    layout->addWidget(helpGroup, 0, 1, 3, 1);

    connect(drawButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { drawPoints(); }));
    connect(countFromSheetToggle, &QCheckBox::clicked, this,
            Guarded(dialogs_, this, [this] { countFromSheetToggled(); }));
    connect(startFromActiveCellToggle, &QCheckBox::clicked, this,
            Guarded(dialogs_, this, [this] { startFromActiveCellToggled(); }));
    connect(remarksToggle, &QCheckBox::clicked, this, Guarded(dialogs_, this, [this] { remarksToggled(); }));
    gate_.add({drawButton, countFromSheetToggle, startFromActiveCellToggle, remarksToggle});

    // A dialog border: fixed size, a close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // With SetFixedSize the window takes the layout's size hint and cannot be resized; adjustSize
    // applies that size before centring.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    CentreOnDesktop(this);
    // Runs after centring, so moveCount_ starts at 1 whatever moves centring caused.
    prepareAtStart();
}

void DrawingAssistantWindow::prepareAtStart() {
    // Placing the window at its start counts as its first move; the move delivered when it is first
    // shown is the second. From the third on, the user moves it and the main window follows.
    moveCount_ = 1;
    // Bound once for the life of the program, whether the window is shown or not.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            Guarded(dialogs_, this, [this](Qt::ApplicationState state) {
                // Leaving the application only raises the window and notes it. The actual
                // activation waits for the return below.
                if (state == Qt::ApplicationInactive) {
                    ApplicationDeactivate();
                } else if (state == Qt::ApplicationActive && activateOnReturn_) {
                    activateOnReturn_ = false;
                    // The window may have been hidden while the application was away; the flag is
                    // cleared either way, so the activation is tried only once.
                    if (isVisible()) activateWindow();
                }
            }));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void DrawingAssistantWindow::ApplicationDeactivate() {
    // Taking the focus back from the program the user switched to would fight the user; the window is
    // made active when the application is active again. A hidden window cannot be the active one.
    if (!isVisible()) return;
    // raise keeps the window above its siblings without taking the focus from the program now in
    // front.
    raise();
    activateOnReturn_ = true;
}

void DrawingAssistantWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // The first two counts are the start placement and the first show (see prepareAtStart), so the
    // companion follows only from the third move on.
    ++moveCount_;
    if (moveCount_ >= 3 && companion_ != nullptr) {
        const QRect frame = frameGeometry();
        // The companion's top-left goes to this window's top-right. For example, a frame at x=100,
        // y=50 and 400 wide puts it at (500, 50). Because companion_ is a QPointer, a deleted
        // companion reads as null and is skipped.
        companion_->move(frame.x() + frame.width(), frame.y());
    }
}

DrawingSettings DrawingAssistantWindow::settings() const {
    DrawingSettings s;
    s.OriginX = originXSpin->value();
    s.OriginY = originYSpin->value();
    s.StartRow = startRowSpin->value();
    s.StartColumn = startColumnSpin->value();
    s.Count = countSpin->value();
    s.TextHeight = textHeightSpin->value();
    s.Remarks = remarksToggle->isChecked();
    // The remark cell comes from the members, which stay (1,1) until remarksToggled sets them; the
    // row and column labels only display them.
    s.RemarkRow = remarkRow_;
    s.RemarkColumn = remarkColumn_;
    return s;
}

// The search starts at the start row and column currently in the spin boxes, not at the cell
// settings() snapshots.
int DrawingAssistantWindow::CountCoordinates() {
    // The search lets the event loop run once per cell: nothing here may start another run meanwhile.
    const LongAction hold(gate_, QStringLiteral("搜索坐标"),
                          {drawButton, countFromSheetToggle, startFromActiveCellToggle, remarksToggle}, {});
    DialogReport report(dialogs_, this);
    const CoordinateCount c =
        ferolin::CountCoordinates(spreadsheet_, startRowSpin->value(), startColumnSpin->value(), report);
    // On failure the count reached so far is still returned, so callers compare against a partial
    // number after the message box.
    if (c.failed) dialogs_.messageBox(this, kError, kNoWorkbook);
    return c.count;
}

std::optional<std::pair<int, int>> DrawingAssistantWindow::activeCell() {
    try {
        // The workbook is attached before every read, so a workbook opened after the window was
        // built is found. Any Error from either call becomes one message box and no cell.
        spreadsheet_.SpreadsheetAttach();
        return spreadsheet_.SpreadsheetActiveCell();
    } catch (const Error&) {
        dialogs_.messageBox(this, kError, kNoWorkbook);
        return std::nullopt;
    }
}

bool DrawingAssistantWindow::ReadActiveCell() {
    const auto cell = activeCell();
    if (!cell) return false;
    // The values are clamped to the spin box ranges of 1..65536.
    startRowSpin->setValue(cell->first);
    startColumnSpin->setValue(cell->second);
    return true;
}

bool DrawingAssistantWindow::refuseWhileRunning(QCheckBox* box) {
    if (!gate_.running()) return false;
    // clicked is emitted after the box has already toggled, so flipping it restores the state from
    // before the click. setChecked does not emit clicked, so this does not call back into the
    // handler.
    box->setChecked(!box->isChecked());
    return true;
}

void DrawingAssistantWindow::countFromSheetToggled() {
    if (refuseWhileRunning(countFromSheetToggle)) return;
    if (countFromSheetToggle->isChecked()) {
        // While the search result is shown the count is not editable; unchecking gives the field
        // back.
        countSpin->setEnabled(false);
        // A sheet with 0 or 1 coordinates still shows 2 here because of the spin box minimum.
        countSpin->setValue(CountCoordinates());
        countFromSheetToggle->setText(QStringLiteral("搜索坐标数完毕"));
    } else {
        countSpin->setEnabled(true);
        countFromSheetToggle->setText(QStringLiteral("自动搜索坐标数"));
    }
}

void DrawingAssistantWindow::startFromActiveCellToggled() {
    if (refuseWhileRunning(startFromActiveCellToggle)) return;
    if (!startFromActiveCellToggle->isChecked()) {
        startRowSpin->setEnabled(true);
        startColumnSpin->setEnabled(true);
        startFromActiveCellToggle->setText(QStringLiteral("自动拾取X位置"));
        return;
    }
    // The start fields stay disabled even when no active cell is found; they keep the values they
    // held.
    startRowSpin->setEnabled(false);
    startColumnSpin->setEnabled(false);
    ReadActiveCell();
    startFromActiveCellToggle->setText(QStringLiteral("拾取X位置完毕"));
    // Counts again from the new start cell. If the typed count is larger, the count toggle is
    // checked and its handler is called by hand, since setChecked emits no clicked; that handler
    // searches a second time.
    if (countSpin->value() > CountCoordinates()) {
        dialogs_.messageBox(this, kNote, QStringLiteral("输入坐标数大于自动搜索坐标数，\n坐标数自动改为自动搜索个数"));
        countFromSheetToggle->setChecked(true);
        countFromSheetToggled();
    }
}

void DrawingAssistantWindow::remarksToggled() {
    if (refuseWhileRunning(remarksToggle)) return;
    if (!remarksToggle->isChecked()) {
        remarksToggle->setText(QStringLiteral("拾取Excel备注并输出"));
        return;
    }
    // The remark cell is the active cell; the start cell stays as it is. When there is no active
    // cell, the remarks start at the start cell.
    const auto cell = activeCell();
    // When no active cell is found, the remark cell falls back to the current start cell, after
    // activeCell's message box.
    remarkRow_ = cell ? cell->first : startRowSpin->value();
    remarkColumn_ = cell ? cell->second : startColumnSpin->value();
    remarkRowLabel->setText(QStringLiteral("行:") + QString::number(remarkRow_));
    remarkColumnLabel->setText(QStringLiteral("列:") + QString::number(remarkColumn_));
    remarksToggle->setText(QStringLiteral("拾取Excel备注完毕"));
}

void DrawingAssistantWindow::drawPoints() {
    // A click during another long action does nothing.
    if (gate_.running()) return;
    // The run lets the event loop run once per line and text; only this window's settings feed it and
    // they are read once, so only what would start another run is held.
    const LongAction hold(gate_, QStringLiteral("画图"),
                          {drawButton, countFromSheetToggle, startFromActiveCellToggle, remarksToggle}, {});
    // The settings are read once here; changes made to the fields during the run do not affect it.
    const DrawingSettings s = settings();
    // The count check runs CountCoordinates inside this hold. A shortfall, including a search that
    // failed to read the sheet, ends the run before anything is drawn.
    if (s.Count > CountCoordinates()) {
        dialogs_.messageBox(this, kNote, QStringLiteral("输入坐标数大于自动搜索坐标数，\n程序自动退出计算"));
        return;
    }
    try {
        // A missing drawing is turned into an Error so that it reaches the same message box as
        // every other failure below.
        if (cad_ == nullptr) throw Error("没有工作簿或CAD图形");
        spreadsheet_.SpreadsheetAttach();
        const int n = s.Count;
        // The bar's maximum is the point count minus two, with a floor of 1. For example, 5 points
        // give 0..3 and 2 points give 0..1.
        progressBar->setRange(0, n - 2 > 0 ? n - 2 : 1);
        if (n <= 1) {
            dialogs_.messageBox(this, kError, QStringLiteral("Excel中的数据可能过少"));
            return;
        }
        // Every cell is read before anything is drawn: a bad cell draws nothing.
        const std::vector<DrawingPoint> points = ReadDrawingPoints(spreadsheet_, s);
        Cad& cad = *cad_;
        // The drawing is attached or started only after all cells have been read, so a bad sheet
        // never starts it.
        AttachOrStartCad(cad);
        DialogReport report(dialogs_, this, progressBar);
        // The bar is reset before each phase, the chain and then the remarks, and once more after
        // the final message.
        progressBar->setValue(0);
        DrawPointChain(cad, points, report);
        progressBar->setValue(0);
        if (s.Remarks) DrawRemarks(cad, points, s.TextHeight, report);
        // ZoomExtents fits the view to the drawing's contents once everything is drawn.
        cad.ZoomExtents();
        dialogs_.messageBox(this, kNote, QStringLiteral("绘图完毕"));
        progressBar->setValue(0);
    } catch (const Error&) {
        dialogs_.messageBox(this, kError, QStringLiteral("意外错误:请将AutoCAD设置为画图状态，请重新操作"));
    }
}

}  // namespace ferolin
