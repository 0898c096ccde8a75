/*
 * Picks points from the drawing in a run, labels each with a station, lists them newest first and
 * writes them to a workbook. The drawing and the spreadsheet are looked up through Windows each
 * time they are used, not kept by the window. Button1Click holds a LongAction for the whole run,
 * and points_ must stay in the same order as ListBox1's rows, because N1Click removes the same
 * index from both. Button2Click writes PickedPointSheet's rows cell by cell, with no chainage
 * column.
 */
#include "windows/cad_tools/shiqu.h"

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
#include "drawing/drawing_application.h"
#include "windows/cad_tools/field_look.h"
#include "windows/clickable_label.h"
#include "windows/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/window_set.h"

namespace ferolin {

TFormshiqu::TFormshiqu(Dialogs& dialogs, Windows& windows) : QDialog(nullptr), dialogs_(dialogs), windows_(windows) {
    setObjectName("TFormshiqu");
    setWindowTitle(QStringLiteral("批量拾取坐标到excel"));

    Edit1 = MakeResultField(this, "Edit1");
    Edit2 = MakeResultField(this, "Edit2", QStringLiteral("0"), kFuchsia);
    Edit3 = MakeEdit(this, "Edit3", QStringLiteral("K0+"));
    Edit4 = MakeEdit(this, "Edit4", QStringLiteral("100"));
    UseLargeFont({Edit1, Edit2, Edit3, Edit4});
    ShowTextIn(Edit4, kFuchsia);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("点坐标X"), Edit1);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Y"), Edit2);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("桩号前缀，如K0+"), Edit3);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("桩号"), Edit4);

    Button1 = new QPushButton(QStringLiteral("批量拾取点..."), this);
    Button1->setObjectName("Button1");
    CheckBox1 = new QCheckBox(QStringLiteral("XY互换"), this);
    CheckBox1->setObjectName("CheckBox1");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    // A right click on the list shows its actions, which here is only N1 for deleting a point.
    ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    N1 = new QAction(QStringLiteral("删除选中记录"), ListBox1);
    N1->setObjectName("N1");
    ListBox1->addAction(N1);
    Button2 = new QPushButton(QStringLiteral("输出到excel"), this);
    Button2->setObjectName("Button2");
    Label5 = MakeLabel(this, "Label5", QStringLiteral("拾取坐标时，按ESC键结束。"));
    Label7 = MakeLinkLabel(this, "Label7", QStringLiteral("帮助及捐赠"));

    auto* layout = new QGridLayout(this);
    AddLabelled(layout, Label1, 0);
    AddLabelled(layout, Label2, 0, 2);
    AddLabelled(layout, Label3, 1);
    AddLabelled(layout, Label4, 1, 2);
    layout->addWidget(Button1, 2, 0, 1, 2);
    layout->addWidget(CheckBox1, 2, 2, 1, 2);
    layout->addWidget(ListBox1, 3, 0, 1, 4);
    layout->addWidget(Button2, 4, 0, 1, 2);
    layout->addWidget(Label5, 4, 2, 1, 2);
    layout->addWidget(Label7, 5, 3, Qt::AlignRight);
    ListBox1->setMinimumHeight(160);

    connect(Button1, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { Button2Click(); }));
    connect(N1, &QAction::triggered, this, Guarded(dialogs_, this, [this] { N1Click(); }));
    connect(Label7, &ClickableLabel::clicked, this, Guarded(dialogs_, this, [this] { Label7Click(); }));
    FixToolWindow(this);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // FormCreate clears points_, which matches the list widget, also empty at this point.
    FormCreate();
}

void TFormshiqu::FormCreate() {
    points_ = {};
}

void TFormshiqu::Button1Click() {
    // LongAction::Running() is a global check: while any long action runs, a click does nothing.
    if (LongAction::Running()) return;
    // A run waits in the drawing's event loop for each pick: nothing may start another run or change
    // the list meanwhile.
    const LongAction hold({Button1, Button2, N1}, {});
    for (;;) {
        // n is the 1-based number of the next point. With 2 points kept, the prompt and the
        // offered label use 3.
        const std::size_t n = points_.size() + 1;
        PickedPoint p;
        // windows_.Drawing is read again for every pick. When it is null, p keeps its default
        // value and the run ends through the failure branch.
        if (windows_.Drawing != nullptr) p = CadPickPoint(*windows_.Drawing, PickPrompt(n));
        if (!p.ok) {
            // The input dialog and the messages are owned by this window, so they show in front of it
            // while it stays on top.
            dialogs_.message(this, QStringLiteral("拾取点失败,请检查是否打开AutoCAD或者你已取消拾取点"));
            return;
        }
        // The swap comes before the fields are set, and the stored values are read back from those
        // fields. The list and the sheet therefore get the swapped text.
        if (CheckBox1->isChecked()) std::swap(p.x, p.y);
        Edit1->setText(ToQString(NumberToText(p.x)));
        Edit2->setText(ToQString(NumberToText(p.y)));
        // A base number that is not a number reaches the error report: the point is shown, not stored.
        const QString offered = ToQString(DefaultStationLabel(TextOf(Edit3), TextOf(Edit4), n));
        // When inputText returns no value, the offered label is kept and the point is still
        // stored.
        const QString label =
            dialogs_.inputText(this, QStringLiteral("请输入拾取点的桩号"), QStringLiteral("请输入桩号"), offered)
                .value_or(offered);
        // Row 0 matches insertNewest, so list row i and points_ index i are the same point.
        ListBox1->insertItem(0, ToQString(PickListLine(label.toStdString(), TextOf(Edit1), TextOf(Edit2))));
        setWindowTitle(label + QStringLiteral("拾取成功"));
        points_.insertNewest(label.toStdString(), TextOf(Edit1), TextOf(Edit2));
    }
}

void TFormshiqu::Button2Click() {
    // With no spreadsheet the click does nothing and shows no message.
    if (windows_.spreadsheet == nullptr) return;
    Spreadsheet& sheet = *windows_.spreadsheet;
    sheet.SpreadsheetOpen();
    const std::vector<PickedRow> rows = PickedPointSheet(points_);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            try {
                // Indexes become 1-based: the title row goes to row 1. A failed cell reports an
                // error and writing goes on.
                sheet.SpreadsheetPutCell(rows[r][c], static_cast<int>(r) + 1, static_cast<int>(c) + 1);
            } catch (const Error&) {
                dialogs_.messageBox(this, QStringLiteral("错误"), QStringLiteral("错误--写入Excel数据出错"));
            }
        }
    }
    // The completion message appears even after cell errors.
    dialogs_.message(this, QStringLiteral("坐标输出完成！！！"));
}

void TFormshiqu::N1Click() {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) return;
    // Only the first selected row is deleted. That row number is also its index in points_.
    const int i = ListBox1->row(selected.front());
    delete ListBox1->takeItem(i);
    points_.remove(i);
}

void TFormshiqu::Label7Click() {
    dialogs_.message(this, QStringLiteral("限于软件内容不提供帮助，请参考相关资料"));
}

}  // namespace ferolin
