/*
 * Builds the drawing assistant dialog and runs its actions against the workbook and drawing that
 * Windows holds. settings() collects the spin boxes, the remark check box and the stored remark
 * cell into DrawingSettings. The check boxes fill the start cell, the point count and the remark
 * cell from the workbook's active cell or from a downward search. The draw button reads every
 * point first, then draws the chain and the optional remarks while a progress bar runs. Searches
 * and runs hold the button and check boxes through LongAction, and a check box clicked during
 * another long action is put back.
 */
#include "windows/cad_tools/Unit8.h"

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
#include "windows/dialog_report.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/main/Unit1.h"
#include "windows/window_set.h"

namespace ferolin {

namespace {

// The range is set before the value, so the value is clamped to the wanted range rather than to
// the spin box's default 0–99.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

const QString kError = QStringLiteral("错误");
const QString kNote = QStringLiteral("提示");
// Shown whenever the workbook is missing or cannot be read, whatever the actual cause was.
const QString kNoWorkbook = QStringLiteral("错误--未打开Excel");

}  // namespace

TForm8::TForm8(Dialogs& dialogs, Windows& windows) : QDialog(nullptr), dialogs_(dialogs), windows_(windows) {
    setObjectName("TForm8");
    setWindowTitle(QStringLiteral("Quennet绘图助理3.4(客户坐标系绘图版)"));

    GroupBox2 = new QGroupBox(QStringLiteral("设置:       "), this);
    GroupBox2->setObjectName("GroupBox2");
    // The origin fields accept any int. The start cell defaults to row 2, column 1. The count
    // defaults to 2 and cannot go below 2.
    SpinEdit1 = MakeSpin(GroupBox2, "SpinEdit1", INT_MIN, INT_MAX, 0);
    SpinEdit2 = MakeSpin(GroupBox2, "SpinEdit2", INT_MIN, INT_MAX, 0);
    SpinEdit3 = MakeSpin(GroupBox2, "SpinEdit3", 1, 65536, 2);
    SpinEdit4 = MakeSpin(GroupBox2, "SpinEdit4", 1, 65536, 1);
    SpinEdit5 = MakeSpin(GroupBox2, "SpinEdit5", 2, 65536, 2);
    Label1 = MakeLabel(GroupBox2, "Label1", QStringLiteral("原点X："), SpinEdit1);
    Label2 = MakeLabel(GroupBox2, "Label2", QStringLiteral("原点Y："), SpinEdit2);
    Label3 = MakeLabel(GroupBox2, "Label3", QStringLiteral("Excel中起始X位置：  "));
    Label4 = MakeLabel(GroupBox2, "Label4", QStringLiteral("行"), SpinEdit3);
    Label5 = MakeLabel(GroupBox2, "Label5", QStringLiteral("列"), SpinEdit4);
    Label6 = MakeLabel(GroupBox2, "Label6", QStringLiteral("导入坐标个数：    "), SpinEdit5);
    CheckBox1 = new QCheckBox(QStringLiteral("自动搜索坐标数"), GroupBox2);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox2 = new QCheckBox(QStringLiteral("鼠标拾取X位置"), GroupBox2);
    CheckBox2->setObjectName("CheckBox2");
    auto* settings = new QGridLayout(GroupBox2);
    AddLabelled(settings, Label1, 0);
    AddLabelled(settings, Label2, 0, 2);
    settings->addWidget(Label3, 1, 0, 1, 4);
    AddLabelled(settings, Label4, 2);
    AddLabelled(settings, Label5, 2, 2);
    settings->addWidget(CheckBox2, 3, 0, 1, 4);
    AddLabelled(settings, Label6, 4);
    settings->addWidget(CheckBox1, 4, 2, 1, 2);

    GroupBox3 = new QGroupBox(QStringLiteral("备注"), this);
    GroupBox3->setObjectName("GroupBox3");
    // Text height for remarks, 1 to 90000, default 5; it reaches the drawing only through
    // settings().TextHeight.
    SpinEdit6 = MakeSpin(GroupBox3, "SpinEdit6", 1, 90000, 5);
    Label7 = MakeLabel(GroupBox3, "Label7", QStringLiteral("行"));
    Label8 = MakeLabel(GroupBox3, "Label8", QStringLiteral("列"));
    Label9 = MakeLabel(GroupBox3, "Label9", QStringLiteral("字体宽度"), SpinEdit6);
    CheckBox3 = new QCheckBox(QStringLiteral("拾取Excel备注并输出"), GroupBox3);
    CheckBox3->setObjectName("CheckBox3");
    auto* remarks = new QGridLayout(GroupBox3);
    remarks->addWidget(CheckBox3, 0, 0, 1, 2);
    remarks->addWidget(Label7, 1, 0);
    remarks->addWidget(Label8, 1, 1);
    remarks->addWidget(SpinEdit6, 2, 0);
    remarks->addWidget(Label9, 2, 1);

    Button1 = new QPushButton(QStringLiteral("画图"), this);
    Button1->setObjectName("Button1");
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    // An empty bar until a run sets the real range; a range of 0–1 at 0 shows nothing filled.
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(false);
    // Only the bar's highlight colour changes; the rest of the palette is copied from the bar
    // itself.
    QPalette blue = Gauge1->palette();
    blue.setColor(QPalette::Highlight, QColor(0, 0, 255));
    Gauge1->setPalette(blue);

    GroupBox1 = new QGroupBox(QStringLiteral("操作说明"), this);
    GroupBox1->setObjectName("GroupBox1");
    Memo1 = MakeHelpMemo(GroupBox1, "Memo1",
                         {QStringLiteral("操作说明："),
                          QStringLiteral("1. 打开工作簿（Excel），把X、Y坐标放在当前工作表中，"),
                          QStringLiteral("   Y在X右边一列，每点一行；"),
                          QStringLiteral("2. 在“原点X”“原点Y”下的框中输入平移后的原点坐标；"),
                          QStringLiteral("3. 输入X数据的起始行和列；"),
                          QStringLiteral("4. 按“画图”，程序打开CAD图形，按表中坐标画图。")},
                         QColor(204, 255, 204));
    auto* help = new QVBoxLayout(GroupBox1);
    help->addWidget(Memo1);

    auto* layout = new QGridLayout(this);
    layout->addWidget(GroupBox2, 0, 0);
    layout->addWidget(GroupBox3, 1, 0);
    layout->addWidget(Button1, 2, 0);
    layout->addWidget(Gauge1, 3, 0, 1, 2);
    // The help box spans the three rows of the left column; the gauge alone spans both columns
    // under them.
    layout->addWidget(GroupBox1, 0, 1, 3, 1);

    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded(dialogs_, this, [this] { CheckBox1Click(); }));
    connect(CheckBox2, &QCheckBox::clicked, this, Guarded(dialogs_, this, [this] { CheckBox2Click(); }));
    connect(CheckBox3, &QCheckBox::clicked, this, Guarded(dialogs_, this, [this] { CheckBox3Click(); }));

    // A dialog border: fixed size, a close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized and grows or
    // shrinks only with its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    // Centring moves the still-hidden dialog before FormCreate sets moveCount_ to 1, so that move
    // is overwritten and does not count.
    CentreOnDesktop(this);
    FormCreate();
}

void TForm8::FormCreate() {
    // Placing the window at its start counts as its first move; the move delivered when it is first
    // shown is the second. From the third on, the user moves it and the main window follows.
    moveCount_ = 1;
    // Bound once for the life of the program, whether the window is shown or not.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            Guarded(dialogs_, this, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationInactive) {
                    ApplicationDeactivate();
                } else if (state == Qt::ApplicationActive && activateOnReturn_) {
                    activateOnReturn_ = false;
                    if (isVisible()) activateWindow();
                }
            }));
    // Set while the dialog is still hidden; changing window flags on a shown widget hides it until
    // it is shown again.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void TForm8::ApplicationDeactivate() {
    // Taking the focus back from the program the user switched to would fight the user; the window is
    // made active when the application is active again. A hidden window cannot be the active one.
    if (!isVisible()) return;
    // Raising keeps it above the other windows without taking the focus from the program the user
    // switched to.
    raise();
    activateOnReturn_ = true;
}

void TForm8::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    ++moveCount_;
    // For example, a frame at x=100 with width 400 puts the main window's left edge at x=500, top
    // aligned at the same y.
    if (moveCount_ >= 3 && windows_.Form1 != nullptr) {
        const QRect frame = frameGeometry();
        windows_.Form1->move(frame.x() + frame.width(), frame.y());
    }
}

DrawingSettings TForm8::settings() const {
    DrawingSettings s;
    s.OriginX = SpinEdit1->value();
    s.OriginY = SpinEdit2->value();
    s.StartRow = SpinEdit3->value();
    s.StartColumn = SpinEdit4->value();
    s.Count = SpinEdit5->value();
    s.TextHeight = SpinEdit6->value();
    s.Remarks = CheckBox3->isChecked();
    // The remark cell comes from the last CheckBox3Click, not from a field, and is 1,1 until then.
    s.RemarkRow = remarkRow_;
    s.RemarkColumn = remarkColumn_;
    return s;
}

int TForm8::CountCoordinates() {
    // A missing workbook gives a count of 0, which makes any count the user typed look too large
    // to the callers.
    if (windows_.spreadsheet == nullptr) {
        dialogs_.messageBox(this, kError, kNoWorkbook);
        return 0;
    }
    // The search lets the event loop run once per cell: nothing here may start another run meanwhile.
    const LongAction hold({Button1, CheckBox1, CheckBox2, CheckBox3}, {});
    DialogReport report(dialogs_, this);
    const CoordinateCount c =
        ferolin::CountCoordinates(*windows_.spreadsheet, SpinEdit3->value(), SpinEdit4->value(), report);
    // On failure the count reached before the failure is still returned, after the message.
    if (c.failed) dialogs_.messageBox(this, kError, kNoWorkbook);
    return c.count;
}

std::optional<std::pair<int, int>> TForm8::activeCell() {
    try {
        if (windows_.spreadsheet == nullptr) throw Error("没有工作簿");
        // Attach comes first so the active cell is read from the workbook as it is now.
        windows_.spreadsheet->SpreadsheetAttach();
        return windows_.spreadsheet->SpreadsheetActiveCell();
    } catch (const Error&) {
        dialogs_.messageBox(this, kError, kNoWorkbook);
        return std::nullopt;
    }
}

bool TForm8::ReadActiveCell() {
    const auto cell = activeCell();
    if (!cell) return false;
    // The pair is row first, column second, matching SpinEdit3 for the row and SpinEdit4 for the
    // column.
    SpinEdit3->setValue(cell->first);
    SpinEdit4->setValue(cell->second);
    return true;
}

bool TForm8::refuseWhileRunning(QCheckBox* box) {
    if (!LongAction::Running()) return false;
    // The click has already toggled the box, so toggling again restores its state before the
    // click, e.g. checked, clicked to unchecked, set back to checked.
    box->setChecked(!box->isChecked());
    return true;
}

void TForm8::CheckBox1Click() {
    if (refuseWhileRunning(CheckBox1)) return;
    if (CheckBox1->isChecked()) {
        SpinEdit5->setEnabled(false);
        // The search starts from the start cell's row and column; the count field stays locked
        // while the box is ticked.
        SpinEdit5->setValue(CountCoordinates());
        CheckBox1->setText(QStringLiteral("搜索坐标数完毕"));
    } else {
        SpinEdit5->setEnabled(true);
        CheckBox1->setText(QStringLiteral("自动搜索坐标数"));
    }
}

void TForm8::CheckBox2Click() {
    if (refuseWhileRunning(CheckBox2)) return;
    if (!CheckBox2->isChecked()) {
        SpinEdit3->setEnabled(true);
        SpinEdit4->setEnabled(true);
        CheckBox2->setText(QStringLiteral("自动拾取X位置"));
        return;
    }
    SpinEdit3->setEnabled(false);
    SpinEdit4->setEnabled(false);
    // When there is no active cell, the message has been shown and the start fields keep their
    // values, though they are now disabled.
    ReadActiveCell();
    CheckBox2->setText(QStringLiteral("拾取X位置完毕"));
    // For example, a typed count of 10 with 7 found ticks CheckBox1 and runs its handler, which
    // searches again and sets the count to 7.
    if (SpinEdit5->value() > CountCoordinates()) {
        dialogs_.messageBox(this, kNote, QStringLiteral("输入坐标数大于自动搜索坐标数，\n坐标数自动改为自动搜索个数"));
        CheckBox1->setChecked(true);
        CheckBox1Click();
    }
}

void TForm8::CheckBox3Click() {
    if (refuseWhileRunning(CheckBox3)) return;
    if (!CheckBox3->isChecked()) {
        CheckBox3->setText(QStringLiteral("拾取Excel备注并输出"));
        return;
    }
    // The remark cell is the active cell; the start cell stays as it is. When there is no active
    // cell, the remarks start at the start cell.
    const auto cell = activeCell();
    // Without an active cell the remark cell falls back to the start cell, e.g. row 2, column 1
    // with the defaults.
    remarkRow_ = cell ? cell->first : SpinEdit3->value();
    remarkColumn_ = cell ? cell->second : SpinEdit4->value();
    Label7->setText(QStringLiteral("行:") + QString::number(remarkRow_));
    Label8->setText(QStringLiteral("列:") + QString::number(remarkColumn_));
    CheckBox3->setText(QStringLiteral("拾取Excel备注完毕"));
}

void TForm8::Button1Click() {
    // A click while another long action runs is dropped without a message.
    if (LongAction::Running()) return;
    // The run lets the event loop run once per line and text; only this window's settings feed it and
    // they are read once, so only what would start another run is held.
    const LongAction hold({Button1, CheckBox1, CheckBox2, CheckBox3}, {});
    const DrawingSettings s = settings();
    // The check runs before the workbook test below; with no workbook, CountCoordinates has
    // already shown its error, returns 0, and this note follows too.
    if (s.Count > CountCoordinates()) {
        dialogs_.messageBox(this, kNote, QStringLiteral("输入坐标数大于自动搜索坐标数，\n程序自动退出计算"));
        return;
    }
    try {
        if (windows_.spreadsheet == nullptr || windows_.Drawing == nullptr) throw Error("没有工作簿或CAD图形");
        windows_.spreadsheet->SpreadsheetAttach();
        const int n = s.Count;
        // For example, n=10 gives a range of 0–8, and n of 2 or less gives 0–1, so the range is
        // never empty.
        Gauge1->setRange(0, n - 2 > 0 ? n - 2 : 1);
        if (n <= 1) {
            dialogs_.messageBox(this, kError, QStringLiteral("Excel中的数据可能过少"));
            return;
        }
        // Every cell is read before anything is drawn: a bad cell draws nothing.
        const std::vector<DrawingPoint> points = ReadDrawingPoints(*windows_.spreadsheet, s);
        Cad& cad = *windows_.Drawing;
        // Runs after every cell has been read, so a bad sheet never starts or touches the drawing.
        AttachOrStartCad(cad);
        DialogReport report(dialogs_, this, Gauge1);
        Gauge1->setValue(0);
        DrawPointChain(cad, points, report);
        // The bar is reset between passes so the remark pass fills it again from empty.
        Gauge1->setValue(0);
        if (s.Remarks) DrawRemarks(cad, points, s.TextHeight, report);
        cad.ZoomExtents();
        dialogs_.messageBox(this, kNote, QStringLiteral("绘图完毕"));
        Gauge1->setValue(0);
    } catch (const Error&) {
        // Any Error from attaching, reading or drawing ends the run with this single message.
        dialogs_.messageBox(this, kError, QStringLiteral("意外错误:请将AutoCAD设置为画图状态，请重新操作"));
    }
}

}  // namespace ferolin
