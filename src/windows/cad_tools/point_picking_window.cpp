/*
 * A window that picks points from the drawing in a run, labels each with a station, lists them
 * newest first and writes them to a newly opened workbook. The constructor builds and lays out the
 * controls, routes every handler through Guarded and registers the pick and write buttons with the
 * shared LongActionGate. pickPoints holds a LongAction for its whole run, so the gate reports it
 * as running and the write button refuses to start. points_ is shared by pickPoints, deletePoint
 * and writePoints, and its order must match pointList's rows, because deletePoint removes the same
 * index from both. writePoints reads the stationing before opening the workbook, then writes the
 * rows from PickedPointSheet and adds a chainage column when the stationing has breaks.
 */
#include "windows/cad_tools/point_picking_window.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/cad.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/spreadsheet.h"
#include "core/stationing.h"
#include "drawing/drawing_application.h"
#include "ui/guarded.h"
#include "windows/cad_tools/field_look.h"
#include "windows/kit/clickable_label.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/kit/stationing_source.h"

namespace ferolin {

PointPickingWindow::PointPickingWindow(Dialogs& dialogs, LongActionGate& gate, Spreadsheet& spreadsheet,
                                       StationingSource& stations, Cad* cad)
    : QDialog(nullptr), dialogs_(dialogs), gate_(gate), spreadsheet_(spreadsheet), stations_(stations), cad_(cad) {
    setObjectName("PointPickingWindow");
    setWindowTitle(QStringLiteral("批量拾取坐标到excel"));

    pickedXEdit = MakeResultField(this, "pickedXEdit");
    pickedYEdit = MakeResultField(this, "pickedYEdit", QStringLiteral("0"), kFuchsia);
    prefixEdit = MakeEdit(this, "prefixEdit", QStringLiteral("K0+"));
    stationNumberEdit = MakeEdit(this, "stationNumberEdit", QStringLiteral("100"));
    UseLargeFont({pickedXEdit, pickedYEdit, prefixEdit, stationNumberEdit});
    ShowTextIn(stationNumberEdit, kFuchsia);
    pickedXLabel = MakeLabel(this, "pickedXLabel", QStringLiteral("点坐标X"), pickedXEdit);
    pickedYLabel = MakeLabel(this, "pickedYLabel", QStringLiteral("Y"), pickedYEdit);
    prefixLabel = MakeLabel(this, "prefixLabel", QStringLiteral("桩号前缀，如K0+"), prefixEdit);
    stationNumberLabel = MakeLabel(this, "stationNumberLabel", QStringLiteral("桩号"), stationNumberEdit);

    pickButton = new QPushButton(QStringLiteral("批量拾取点..."), this);
    pickButton->setObjectName("pickButton");
    swapXYToggle = new QCheckBox(QStringLiteral("XY互换"), this);
    swapXYToggle->setObjectName("swapXYToggle");
    pointList = new QListWidget(this);
    pointList->setObjectName("pointList");
    // With this policy a right click on the list shows the actions added to it, which here is only
    // the delete item.
    pointList->setContextMenuPolicy(Qt::ActionsContextMenu);
    deletePointAction = new QAction(QStringLiteral("删除选中记录"), pointList);
    deletePointAction->setObjectName("deletePointAction");
    pointList->addAction(deletePointAction);
    toWorkbookButton = new QPushButton(QStringLiteral("输出到excel"), this);
    toWorkbookButton->setObjectName("toWorkbookButton");
    escapeHintLabel = MakeLabel(this, "escapeHintLabel", QStringLiteral("拾取坐标时，按ESC键结束。"));
    helpLink = MakeLinkLabel(this, "helpLink", QStringLiteral("帮助及捐赠"));

    auto* layout = new QGridLayout(this);
    AddLabelled(layout, pickedXLabel, 0);
    AddLabelled(layout, pickedYLabel, 0, 2);
    AddLabelled(layout, prefixLabel, 1);
    AddLabelled(layout, stationNumberLabel, 1, 2);
    layout->addWidget(pickButton, 2, 0, 1, 2);
    layout->addWidget(swapXYToggle, 2, 2, 1, 2);
    layout->addWidget(pointList, 3, 0, 1, 4);
    layout->addWidget(toWorkbookButton, 4, 0, 1, 2);
    layout->addWidget(escapeHintLabel, 4, 2, 1, 2);
    layout->addWidget(helpLink, 5, 3, Qt::AlignRight);
    pointList->setMinimumHeight(160);

    connect(pickButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { pickPoints(); }));
    connect(toWorkbookButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { writePoints(); }));
    gate_.add({pickButton, toWorkbookButton});
    connect(deletePointAction, &QAction::triggered, this, Guarded(dialogs_, this, [this] { deletePoint(); }));
    connect(helpLink, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { showHelp(); }));
    FixToolWindow(this);
    // This is set in the constructor, before the window is first shown. The messages and the label
    // dialog are given this window as their owner so they appear in front of it.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    prepareAtStart();
}

// Empties the point store. The constructor calls it last, after the list widget exists and is also
// empty, so the two start out matching.
void PointPickingWindow::prepareAtStart() { points_ = {}; }

void PointPickingWindow::pickPoints() {
    // A click while any gated action is running does nothing. writePoints shows a message in the
    // same case.
    if (gate_.running()) return;
    // A run waits in the drawing's event loop for each pick: nothing may start another run or change
    // the list meanwhile.
    const LongAction hold(gate_, QStringLiteral("拾取点"), {pickButton, toWorkbookButton, deletePointAction}, {});
    // The loop ends only when a pick fails or is cancelled, or when an exception leaves the
    // function. `hold` is a local, so in every case it lasts until the function exits.
    for (;;) {
        // n is the 1-based number of the point about to be picked. With 3 points kept, the prompt
        // and the offered label use 4.
        const std::size_t n = points_.size() + 1;
        PickedPoint p;
        // With no drawing, p keeps its default value and the failure branch below runs, so a
        // default PickedPoint must have ok false.
        if (cad_ != nullptr) p = CadPickPoint(*cad_, PickPrompt(n));
        if (!p.ok) {
            // The input dialog and the messages are owned by this window, so they show in front of it
            // while it stays on top.
            dialogs_.message(this, QStringLiteral("拾取点失败,请检查是否打开AutoCAD或者你已取消拾取点"));
            return;
        }
        // The swap happens before anything is shown or stored, so the fields, the list and the
        // workbook all hold the swapped values.
        if (swapXYToggle->isChecked()) std::swap(p.x, p.y);
        // The stored X and Y are read back from these fields, so points_ keeps exactly the text
        // NumberToText produced.
        pickedXEdit->setText(ToQString(NumberToText(p.x)));
        pickedYEdit->setText(ToQString(NumberToText(p.y)));
        // A base number that is not a number reaches the error report: the point is shown, not stored.
        const QString offered = ToQString(DefaultStationLabel(TextOf(prefixEdit), TextOf(stationNumberEdit), n));
        // When inputText returns no value, the offered label is used. The point is still kept and
        // the run goes on to the next pick.
        const QString label =
            dialogs_.inputText(this, QStringLiteral("请输入拾取点的桩号"), QStringLiteral("请输入桩号"), offered)
                .value_or(offered);
        // Inserting at row 0 mirrors insertNewest below, so list row i and index i in points_ name
        // the same point.
        pointList->insertItem(0,
                              ToQString(PickListLine(label.toStdString(), TextOf(pickedXEdit), TextOf(pickedYEdit))));
        setWindowTitle(label + QStringLiteral("拾取成功"));
        points_.insertNewest(label.toStdString(), TextOf(pickedXEdit), TextOf(pickedYEdit));
    }
}

void PointPickingWindow::writePoints() {
    // A batch or a pick elsewhere may be writing into the active workbook: a new one opened now would take
    // the rest of its rows.
    if (gate_.running()) {
        dialogs_.messageBox(this, QStringLiteral("提示"), QStringLiteral("另一项计算正在进行，请等它结束后再试"));
        return;
    }
    // The stationing is read before a workbook is opened. A faulty break table therefore stops the
    // export with a message and leaves no empty workbook behind.
    Stationing stations;
    try {
        stations = stations_.stationing();
    } catch (const StationError& e) {
        dialogs_.messageBox(this, QStringLiteral("错误"), QStringLiteral("断链表有误：") + ToQString(e.what()));
        return;
    }
    Spreadsheet& sheet = spreadsheet_;
    const Spreadsheet::WorkbookId workbook = sheet.SpreadsheetOpen();
    std::vector<std::vector<std::string>> rows;
    // The rows are copied into string vectors so that a chainage column can be appended to each
    // one.
    for (const PickedRow& row : PickedPointSheet(points_)) rows.emplace_back(row.begin(), row.end());
    if (stations.hasBreaks()) {
        // The labels are stations on the site's pegs; the continuous chainage beside each one that names a
        // single place (an empty cell for a free label, a skipped station or one of a 长链's two places).
        rows.front().emplace_back("里程");
        // Row 0 holds the column titles, so data rows start at 1. Each data row's first cell is
        // its station label.
        for (std::size_t r = 1; r < rows.size(); ++r) {
            std::string chainage;
            try {
                const std::vector<double> places = stations.chainagesOf(rows[r].front());
                if (places.size() == 1) chainage = NumberToText(Round3(places.front()));
            } catch (const StationError&) {}
            // The cell is appended even when it is empty, so every data row is as wide as the
            // title row.
            rows[r].push_back(chainage);
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            try {
                // Row and column indexes become 1-based here: rows[0][0] goes to cell (1, 1). A
                // failed cell shows a message and writing continues with the next cell.
                sheet.SpreadsheetPutCell(workbook, rows[r][c], static_cast<int>(r) + 1, static_cast<int>(c) + 1);
            } catch (const Error&) {
                dialogs_.messageBox(this, QStringLiteral("错误"), QStringLiteral("错误--写入Excel数据出错"));
            }
        }
    }
    // This is shown after the loop whether or not any cell failed.
    dialogs_.message(this, QStringLiteral("坐标输出完成！！！"));
}

void PointPickingWindow::deletePoint() {
    const QList<QListWidgetItem*> selected = pointList->selectedItems();
    if (selected.isEmpty()) return;
    // Only the first selected item is removed. Its row is also its index in points_, because both
    // are ordered newest first.
    const int i = pointList->row(selected.front());
    delete pointList->takeItem(i);
    points_.remove(i);
}

void PointPickingWindow::showHelp() {
    dialogs_.message(this, QStringLiteral("限于软件内容不提供帮助，请参考相关资料"));
}

}  // namespace ferolin
