#include "windows/profile/newshuqu.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/profile/example_profile.h"
#include "io/table_file.h"
#include "support/recording_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/main/Unit1.h"
#include "windows/main/table_grid.h"
#include "windows/profile/shuquxian.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using Texts = std::vector<QString>;
using Cells = std::vector<std::string>;

class ProfileWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        windows.spreadsheet = &sheet;
        form = windows.Form4;
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    void runBatch(const QString& start, const QString& end, const QString& interval) {
        form->Edit3->setText(start);
        form->Edit4->setText(end);
        form->Edit5->setText(interval);
        form->Button4->click();
    }

    test::TempFolder folder;
    test::RecordingSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    Windows windows;
    TForm4* form = nullptr;
};

TEST_F(ProfileWindowTest, StartsWithTheExampleProfileAndItsControls) {
    EXPECT_EQ(form->windowTitle(), "全线路高程计算");
    EXPECT_EQ(form->ProfileTable(), ExampleProfileTable());
    EXPECT_EQ(&windows.profileTable(), &form->ProfileTable());  // every elevation of the program comes from here
    EXPECT_EQ(form->StringGrid1->tableModel().rowCount(), 6);
    EXPECT_EQ(form->StringGrid1->tableModel().columnCount(), 6);
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_EQ(form->Button2->text(), "清空");
    EXPECT_EQ(form->CheckBox1->toolTip(), "选中可以修改表格数据");
    EXPECT_EQ(form->Label6->text(), "当前打开文件：示例");
    EXPECT_EQ(form->Edit1->text(), "3100");
    EXPECT_EQ(form->Button3->text(), "单点计算");
    EXPECT_TRUE(form->Edit2->isReadOnly());
    EXPECT_EQ(form->Edit2->text(), "");
    EXPECT_EQ(form->GroupBox1->title(), "批量计算高程");
    EXPECT_EQ(form->Edit3->text(), "2000");
    EXPECT_EQ(form->Edit4->text(), "6000");
    EXPECT_EQ(form->Edit5->text(), "10");
    EXPECT_EQ(form->Button4->text(), "输出到excel");
    EXPECT_FALSE(form->Gauge1->isVisibleTo(form));
    EXPECT_TRUE(form->Memo1->isReadOnly());
    EXPECT_EQ(form->Memo1->toPlainText().split('\n').size(), 9);
    EXPECT_EQ(form->Memo1->toPlainText().split('\n').first(), "说明：");
    EXPECT_EQ(form->Memo1->toPlainText().split('\n').last(), "算高程。");
    QStringList labels;
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5"}) {
        labels << form->findChild<QLabel*>(name)->text();
    }
    EXPECT_EQ(labels, QStringList({"请输入点计算里程", "所求点高程", "计算里程起点", "计算里程终点", "批量间距"}));
    QStringList items;
    for (QAction* a : form->menuBar()->actions()[0]->menu()->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({"打开竖曲线参数", "保存竖曲线参数", "输出竖曲线要素到Excel", "退出"}));

    // The main window shows it without blocking; 退出 only hides it, with its contents kept.
    EXPECT_TRUE(windows.Form1->qd1->isEnabled());
    EXPECT_TRUE(windows.Form1->N14->isEnabled());
    windows.Form1->qd1->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    form->Edit1->setText("3500");
    form->N4->trigger();
    EXPECT_FALSE(form->isVisible());
    windows.Form1->qd1->trigger();
    EXPECT_EQ(form->Edit1->text(), "3500");
    form->hide();
}

TEST_F(ProfileWindowTest, SinglePoint) {
    form->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"单点高程计算完成"});
    EXPECT_EQ(form->Edit2->text(), "424.78");

    form->Edit1->setText("3830");
    QTest::keyClick(form->Edit1, Qt::Key_Return);  // Enter does what the button does
    EXPECT_EQ(dialogs.takeTexts(), Texts{"单点高程计算完成"});
    EXPECT_EQ(form->Edit2->text(), "396.7825");

    form->Edit1->setText("abc");
    form->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"输入数据错误"});
    EXPECT_EQ(form->Edit2->text(), "396.7825");

    // A faulty table: its message, then 0 like any elevation.
    form->Edit1->setText("3100");
    form->ProfileTableModel().setCell(3, 3, "x");
    form->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"输入数据错误", "单点高程计算完成"}));
    EXPECT_EQ(form->Edit2->text(), "0");
}

TEST_F(ProfileWindowTest, BatchRows) {
    struct Case {
        QString start, end, interval;
        int rows;
        Cells first, last;
    };
    const Case cases[] = {
        {"2000", "6000", "10", 401, {"2000", "376.18"}, {"6000", "396.43"}},
        {"2000", "2015", "10", 2, {"2000", "376.18"}, {"2010", "376.68"}},  // 2015 is not a station
        {"2000", "2000", "10", 1, {"2000", "376.18"}, {"2000", "376.18"}},
        {"6000", "2000", "-10", 401, {"6000", "396.43"}, {"2000", "376.18"}},
    };
    for (const Case& c : cases) {
        runBatch(c.start, c.end, c.interval);
        const std::string what = (c.start + " " + c.end + " " + c.interval).toStdString();
        EXPECT_EQ(dialogs.takeTexts(), Texts{"批量计算高程完成"}) << what;
        EXPECT_EQ(sheet.row(1, 2), (Cells{"里程", "高程"})) << what;
        EXPECT_EQ(sheet.lastRow(), c.rows + 1) << what;
        EXPECT_EQ(sheet.row(2, 2), c.first) << what;
        EXPECT_EQ(sheet.row(c.rows + 1, 2), c.last) << what;
        EXPECT_FALSE(form->Gauge1->isVisibleTo(form));
    }
    EXPECT_EQ(sheet.workbooks.size(), 4u);
    runBatch("2000", "6000", "10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"批量计算高程完成"});
    EXPECT_EQ(sheet.row(112, 2), (Cells{"3100", "424.78"}));
}

TEST_F(ProfileWindowTest, BatchFailures) {
    // A count below 1: the new workbook keeps its header.
    runBatch("6000", "2000", "10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"输入数据错误"});
    ASSERT_EQ(sheet.workbooks.size(), 1u);
    EXPECT_EQ(sheet.lastRow(), 1);
    // Bad numbers and an interval of 0: no workbook.
    for (const auto& [start, interval] : {std::pair<QString, QString>{"2000", "0"}, {"x", "10"}, {"2000", ""}}) {
        runBatch(start, "6000", interval);
        EXPECT_EQ(dialogs.takeTexts(), Texts{"输入数据错误"});
    }
    EXPECT_EQ(sheet.workbooks.size(), 1u);
    sheet.close();
    sheet.refuseStart();
    runBatch("2000", "6000", "10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"输入数据错误"});
}

TEST_F(ProfileWindowTest, AFaultyProfileIsToldOnceAndItsElevationsStayEmpty) {
    form->ProfileTableModel().setCell(2, 5, "abc");
    runBatch("2000", "6000", "10");
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"输入数据错误", "批量计算高程完成"}));
    EXPECT_EQ(sheet.lastRow(), 402);
    EXPECT_EQ(sheet.row(2, 2), (Cells{"2000", ""}));
    EXPECT_EQ(sheet.row(402, 2), (Cells{"6000", ""}));
}

TEST_F(ProfileWindowTest, AClosedWorkbookStopsTheBatchAfterOneMessage) {
    sheet.afterWrite = [&](int writes) {
        if (writes == 2) {
            EXPECT_FALSE(form->Button4->isEnabled());
            EXPECT_FALSE(form->N2->isEnabled());
            EXPECT_TRUE(form->ProfileTableModel().locked());
        }
        if (writes == 11) sheet.close();
    };
    runBatch("2000", "6000", "10");
    EXPECT_EQ(dialogs.takeTexts(), Texts{"错误--写入Excel数据出错"});
    EXPECT_EQ(sheet.attempts, 12);
    EXPECT_TRUE(form->Button4->isEnabled());
    EXPECT_FALSE(form->ProfileTableModel().locked());
}

TEST_F(ProfileWindowTest, PviTableExport) {
    form->N5->trigger();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"竖曲线要素表输出完成！"});
    EXPECT_EQ(sheet.row(1, 6), (Cells{"竖", "曲", "线", "要", "素", "表"}));
    EXPECT_EQ(sheet.row(2, 6), (Cells{"   竖曲线要素说明", "   前坡坡度i1%", "   后坡坡度i2%", "   曲线半径R",
                                      "   变坡点里程", "   变坡点高程"}));
    EXPECT_EQ(sheet.row(3, 6), (Cells{"竖曲线要素1", "5", "-4", "2000", "3030", "427.68"}));
    for (int r = 6; r <= 8; ++r) EXPECT_EQ(sheet.row(r, 6), Cells(6, "")) << r;
    EXPECT_EQ(sheet.workbooks[0].writes.size(), 6u + 7u * 6u);  // the empty rows are written too
    EXPECT_EQ(sheet.lastRow(), 8);
}

TEST_F(ProfileWindowTest, FilesAndTheirLabelAndTheElevationsOfTheOtherWindows) {
    TextTable changed = ExampleProfileTable();
    changed.setCell(1, 5, "437.68");  // PVI 1 ten metres higher
    const auto file = folder / "a.csv";
    SaveTableFile(changed, file);
    dialogs.answerOpenFile(file);
    form->N2->trigger();
    EXPECT_EQ(dialogs.lastFileOptions().defaultExtension, "ini");
    EXPECT_EQ(dialogs.lastFileOptions().defaultName, "竖曲线参数");
    ASSERT_EQ(dialogs.lastFileOptions().filters.size(), 2u);
    EXPECT_EQ(dialogs.lastFileOptions().filters[1].pattern, "*.csv");
    EXPECT_EQ(form->Label6->text(), "当前打开文件:a.csv");
    EXPECT_EQ(form->ProfileTable().cell(1, 5), "437.68");

    // The main window's station takes its elevation from this table now.
    windows.Form1->Edit5->setText("120");
    windows.Form1->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    EXPECT_EQ(windows.Form1->Edit11->text(), "292.18");

    const auto saved = folder / "b.ini";
    dialogs.answerSaveFile(saved);
    form->N3->trigger();
    EXPECT_EQ(form->Label6->text(), "当前打开文件:b.ini");
    TextTable back(1, 6);
    LoadTableFile(back, saved);
    EXPECT_EQ(back.cell(1, 5), "437.68");
}

TEST_F(ProfileWindowTest, EditToggleAddRowAndClear) {
    form->CheckBox1->click();
    EXPECT_TRUE(form->Button1->isEnabled());
    form->Button1->click();
    EXPECT_EQ(form->ProfileTable().rowCount(), 8);
    form->Button2->click();
    EXPECT_EQ(form->ProfileTable().cell(1, 4), "");
    EXPECT_EQ(form->ProfileTable().cell(0, 4), "   变坡点里程");
    EXPECT_EQ(form->ProfileTable().rowCount(), 8);
}

}  // namespace
}  // namespace ferolin
