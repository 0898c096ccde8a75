/*
 * Tests the main window end to end: the example alignment it starts with, its menus, editing the
 * element table, the single-station computation, the two angle converters, filling in the next
 * element, the exit questions, clipboard copy, paste and delete, and Guarded's error reports. Each
 * fixture builds the window set against ScriptedDialogs. Tests queue answers before the action
 * that asks for them and take the shown texts and titles afterwards; TearDown fails on any unused
 * answer. Table row 0 is the header, so a view index in model row r corresponds to table row r+1,
 * while setCell and cell take table rows.
 */
#include "windows/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <new>

#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/errors.h"
#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "support/control.h"
#include "support/scripted_dialogs.h"
#include "ui/guarded.h"
#include "windows/calculators/degrees_to_dms_window.h"
#include "windows/calculators/dms_to_degrees_window.h"
#include "windows/kit/clickable_label.h"
#include "windows/kit/table_grid.h"
#include "windows/window_set.h"
#include "workbook/sheet_model.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook_window.h"

namespace ferolin {
namespace {

using test::control;

using Texts = std::vector<QString>;

class MainWindowTest : public ::testing::Test {
protected:
    // CreateWindows wires every window to the scripted dialogs. form points at the main window it
    // created, which the window set owns.
    void SetUp() override {
        CreateWindows(windows, dialogs);
        form = windows.mainWindow;
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    [[nodiscard]] const TextTable& table() const { return form->ElementTable(); }
    [[nodiscard]] std::string cell(int row, int column) const { return table().cell(row, column); }
    // Asserts the toggle ended up checked, so a call made while editing is already on fails
    // instead of quietly switching editing off.
    void tickEdit() {
        control<QCheckBox>(*form, "editToggle")->click();
        ASSERT_TRUE(control<QCheckBox>(*form, "editToggle")->isChecked());
    }

    test::ScriptedDialogs dialogs;
    Windows windows;  // destroyed before the dialogs it uses
    MainWindow* form = nullptr;
};

TEST_F(MainWindowTest, StartsWithTheExampleAlignmentReadOnly) {
    EXPECT_EQ(form->windowTitle(), "Ferolin");
    EXPECT_EQ(table(), ExampleElementTable());
    TextTableModel& model = control<TableGrid>(*form, "tableGrid")->tableModel();
    // The view model shows table rows 1 to 5 as its rows 0 to 4, so index(4, 6) is the turn cell
    // of the fifth element.
    EXPECT_EQ(model.rowCount(), 5);  // rows 1 to 5; row 0 is the header
    EXPECT_EQ(model.columnCount(), 9);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "   曲线说明");
    EXPECT_EQ(model.headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), "  终点半径");
    EXPECT_EQ(model.data(model.index(4, 6), Qt::DisplayRole).toString(), "左");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    // Expected pixel widths of the nine columns, in column order.
    const int widths[] = {75, 75, 75, 88, 85, 84, 56, 66, 65};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(control<TableGrid>(*form, "tableGrid")->columnWidth(c), widths[c]);

    EXPECT_FALSE(control<QPushButton>(*form, "addRowButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*form, "clearButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*form, "batchButton")->isEnabled());  // the batch
    EXPECT_FALSE(control<QCheckBox>(*form, "editToggle")->isChecked());
    EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), "当前打开文件：示例");
    EXPECT_EQ(control<QLineEdit>(*form, "skewEdit")->text(), "90");
    EXPECT_EQ(control<QLineEdit>(*form, "chainageEdit")->text(), "120");
    EXPECT_TRUE(control<QLineEdit>(*form, "elevationEdit")->isReadOnly());
    // CreateWindows creates all four tool windows up front; they stay hidden until they are asked
    // for.
    for (QWidget* tool : {windows.window("DmsToDegreesWindow"), windows.window("DegreesToDmsWindow"),
                          windows.window("ProfileWindow"), windows.window("VerticalCurveWindow")}) {
        ASSERT_NE(tool, nullptr);
        EXPECT_FALSE(tool->isVisible());
    }
}

TEST_F(MainWindowTest, RowsAreDrawnInTheirRowColours) {
    // Rows 1 and 5 are expected to have red text on the palette's tooltip background, and row 2
    // green text on white.
    const QColor tooltip = QApplication::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(CellStyleForRow(1).background, tooltip);
    EXPECT_EQ(CellStyleForRow(1).text, QColor(255, 0, 0));
    EXPECT_EQ(CellStyleForRow(5).text, QColor(255, 0, 0));
    EXPECT_EQ(CellStyleForRow(2).background, QColor(Qt::white));
    EXPECT_EQ(CellStyleForRow(2).text, QColor(0, 128, 0));

    // The painted grid shows them: the corner of a cell carries its row's background.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    TableGrid* grid = control<TableGrid>(*form, "tableGrid");
    // Clearing the selection and the current cell keeps highlight colours off the pixels being
    // sampled.
    grid->clearSelection();
    grid->setCurrentIndex({});
    const QImage image = grid->viewport()->grab().toImage();
    for (int row = 1; row <= 4; ++row) {
        const QRect r = grid->visualRect(grid->tableModel().index(row - 1, 1));
        // Samples three pixels inside each cell's top-left corner, clear of the gridline. View row
        // row-1 is table row row.
        EXPECT_EQ(QColor(image.pixel(r.topLeft() + QPoint(3, 3))), CellStyleForRow(row).background) << row;
    }
    form->hide();
}

TEST_F(MainWindowTest, MenusListEveryWindowInOrder) {
    QStringList menus;
    for (QAction* a : form->menuBar()->actions()) menus << a->text();
    // Menus and items are compared as whole ordered lists, so adding, removing or reordering any
    // entry fails the test.
    EXPECT_EQ(menus, QStringList({"文件", "工具", "竖曲线", "反算里程", "隧道超欠挖计算"}));
    QStringList items;
    for (QAction* a : form->menuBar()->actions()[1]->menu()->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({"度分秒转度", "度转度分秒", "坐标正算", "坐标反算", "拾取CAD坐标", "绘图助理3.4",
                                  "非完缓求半径R", "余弦定理求边角", "交点法", "绘制平面图", "CAD图形", "工作簿"}));
    QStringList fileItems;
    for (QAction* a : form->menuBar()->actions()[0]->menu()->actions()) fileItems << a->text();
    EXPECT_EQ(fileItems, QStringList({"打开平曲线参数(*.txt或*.csv)", "保存平曲线参数(*.txt或*.csv)", "断链表...",
                                      "横断面表...", "导入LandXML...", "导出LandXML...", "输出平曲线要素到Excel",
                                      "辅助填写平曲部分要素", "检查线元表", "退出"}));
    // Items of the windows that exist work; the others wait for their windows.
    EXPECT_TRUE(control<QAction>(*form, "dmsToDegreesAction")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "degreesToDmsAction")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "bearingDistanceAction")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "overUnderBreakAction")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "azimuthAction")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "pointPickingAction")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "drawingAssistantAction")->isEnabled());

    control<QAction>(*form, "degreesToDmsAction")->trigger();  // not modal: the window simply shows
    EXPECT_TRUE(windows.degreesToDmsWindow->isVisible());
    EXPECT_FALSE(windows.degreesToDmsWindow->isModal());
    control<QLineEdit>(*windows.degreesToDmsWindow, "degreesEdit")->setText("1.5");
    windows.degreesToDmsWindow->close();
    control<QAction>(*form, "degreesToDmsAction")->trigger();  // shown again with its contents
    EXPECT_EQ(control<QLineEdit>(*windows.degreesToDmsWindow, "degreesEdit")->text(), "1.5");
    windows.degreesToDmsWindow->close();
}

TEST_F(MainWindowTest, EditToggleAddRowAndClear) {
    tickEdit();
    EXPECT_TRUE(control<QPushButton>(*form, "addRowButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*form, "clearButton")->isEnabled());
    TextTableModel& model = control<TableGrid>(*form, "tableGrid")->tableModel();
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    control<QPushButton>(*form, "clearButton")->click();
    // Clear keeps the header text and the six rows (header plus five data rows), with every data
    // cell emptied.
    EXPECT_EQ(table().rowCount(), 6);
    EXPECT_EQ(cell(0, 1), "   起点桩号");
    for (int r = 1; r < 6; ++r) {
        for (int c = 0; c < 9; ++c) EXPECT_EQ(cell(r, c), "");
    }
    control<QPushButton>(*form, "addRowButton")->click();
    // The table grows to 7 rows while the view shows 6, because the view leaves out the header.
    EXPECT_EQ(table().rowCount(), 7);
    EXPECT_EQ(model.rowCount(), 6);

    // A second click switches editing off again, which disables both buttons and makes the cells
    // read-only.
    control<QCheckBox>(*form, "editToggle")->click();
    EXPECT_FALSE(control<QPushButton>(*form, "addRowButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*form, "clearButton")->isEnabled());
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

// One station's inputs (left and right offsets, skew angle, chainage) and the expected texts of
// its six result fields. The results are compared as strings, so their formatting (three decimals,
// azimuth in 度分秒) is part of what is checked.
struct StationCase {
    const char *left, *right, *skew, *chainage;
    const char *leftX, *leftY, *rightX, *rightY, *azimuth, *elevation;
};

TEST_F(MainWindowTest, SingleStation) {
    // With zero offsets both stakes fall on the centre line at the same point; 5 m on each side at
    // 90 degrees places them on either side of it; a 75 degree skew with unequal offsets moves
    // both. Azimuth and elevation depend only on the chainage, so they are the same in all three
    // cases.
    const StationCase cases[] = {
        {"0", "0", "90", "120", "404485.53", "598090.754", "404485.53", "598090.754", "62度19分16.7秒", "282.18"},
        {"5", "5", "90", "120", "404489.958", "598088.432", "404481.103", "598093.077", "62度19分16.7秒", "282.18"},
        {"5", "7.5", "75", "120", "404489.206", "598087.365", "404480.017", "598095.839", "62度19分16.7秒", "282.18"},
    };
    for (const auto& c : cases) {
        control<QLineEdit>(*form, "leftOffsetEdit")->setText(c.left);
        control<QLineEdit>(*form, "rightOffsetEdit")->setText(c.right);
        control<QLineEdit>(*form, "skewEdit")->setText(c.skew);
        control<QLineEdit>(*form, "chainageEdit")->setText(c.chainage);
        control<QPushButton>(*form, "computeButton")->click();
        // Each successful computation shows exactly one message, 计算完成, and takeTexts consumes it.
        EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
        EXPECT_EQ(control<QLineEdit>(*form, "leftStakeXEdit")->text(), c.leftX);
        EXPECT_EQ(control<QLineEdit>(*form, "leftStakeYEdit")->text(), c.leftY);
        EXPECT_EQ(control<QLineEdit>(*form, "rightStakeXEdit")->text(), c.rightX);
        EXPECT_EQ(control<QLineEdit>(*form, "rightStakeYEdit")->text(), c.rightY);
        EXPECT_EQ(control<QLineEdit>(*form, "tangentAzimuthEdit")->text(), c.azimuth);
        EXPECT_EQ(control<QLineEdit>(*form, "elevationEdit")->text(), c.elevation);
    }
}

TEST_F(MainWindowTest, EnterInTheChainageFieldComputesLikeTheButton) {
    control<QLineEdit>(*form, "leftOffsetEdit")->setText("5");
    control<QLineEdit>(*form, "rightOffsetEdit")->setText("5");
    // Skew and chainage keep their starting values, 90 and 120, so with 5 m offsets the results
    // must equal the second case of SingleStation.
    QTest::keyClick(control<QLineEdit>(*form, "chainageEdit"), Qt::Key_Return);
    EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
    EXPECT_EQ(control<QLineEdit>(*form, "rightStakeXEdit")->text(), "404481.103");
    EXPECT_EQ(control<QLineEdit>(*form, "leftStakeYEdit")->text(), "598088.432");
    // Other keys are typed as usual.
    QTest::keyClick(control<QLineEdit>(*form, "chainageEdit"), Qt::Key_5);
    // The key press appends 5 to 120, giving 1205, and triggers no computation and no message.
    EXPECT_EQ(control<QLineEdit>(*form, "chainageEdit")->text(), "1205");
    EXPECT_TRUE(dialogs.takeTexts().empty());
}

// A station that fails shows no result: the fields of the station before it are emptied, so that no
// coordinate stands next to the error as if it were the failed station's.
TEST_F(MainWindowTest, SingleStationFailuresLeaveNoResultOfThePreviousStation) {
    // Collects all six result fields into one list so that each failure can be checked against all
    // of them at once.
    const auto outputs = [this] {
        return QStringList{control<QLineEdit>(*form, "leftStakeXEdit")->text(),
                           control<QLineEdit>(*form, "leftStakeYEdit")->text(),
                           control<QLineEdit>(*form, "rightStakeXEdit")->text(),
                           control<QLineEdit>(*form, "rightStakeYEdit")->text(),
                           control<QLineEdit>(*form, "tangentAzimuthEdit")->text(),
                           control<QLineEdit>(*form, "elevationEdit")->text()};
    };
    const QStringList before{"", "", "", "", "", ""};
    // Computes a good station first, so the result fields hold values before each failing case;
    // without this, emptying them could not be observed.
    const auto computeGoodStation = [this] {
        control<QLineEdit>(*form, "skewEdit")->setText("90");
        control<QLineEdit>(*form, "chainageEdit")->setText("120");
        control<QPushButton>(*form, "computeButton")->click();
        EXPECT_EQ(dialogs.takeTexts(), Texts{"计算完成"});
        EXPECT_EQ(control<QLineEdit>(*form, "leftStakeXEdit")->text(), "404485.53");
    };
    struct Case {
        const char* skew;
        const char* chainage;
        const char* message;
    };
    // The failing cases are a chainage past the end of the alignment, an empty skew, and a
    // chainage that has the letter O where a zero belongs.
    const Case cases[] = {
        {"90", "357.15", "所求里程不在复合曲线范围内"},
        // The fixed message, and under it the field that is at fault.
        {"", "120", "数据输入错误或者不完整\n与线路夹角(度)：“”不是有效的数字"},
        {"90", "12O", "数据输入错误或者不完整\n所求里程Li：“12O”不是有效的数字"},
    };
    for (const auto& c : cases) {
        computeGoodStation();
        control<QLineEdit>(*form, "skewEdit")->setText(c.skew);
        control<QLineEdit>(*form, "chainageEdit")->setText(c.chainage);
        control<QPushButton>(*form, "computeButton")->click();
        EXPECT_EQ(dialogs.takeTexts(), Texts{c.message}) << c.chainage;
        EXPECT_EQ(outputs(), before);
    }
    // A letter in any counted element fails the station, even one in another element.
    computeGoodStation();
    control<QLineEdit>(*form, "skewEdit")->setText("90");
    control<QLineEdit>(*form, "chainageEdit")->setText("10");
    // Chainage 10 lies in the first element, yet a bad start X in table row 5 still fails the
    // station. The message reports the row and column one-based, with the column name after them.
    control<TableGrid>(*form, "tableGrid")->tableModel().setCell(4, 3, "x");
    control<QPushButton>(*form, "computeButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"数据输入错误或者不完整\n第5行第4列（起点X）：“x”不是有效的数字"});
    EXPECT_EQ(outputs(), before);
    // An element beyond the program's limits is named by its row.
    control<TableGrid>(*form, "tableGrid")->tableModel().setCell(4, 3, "1e9");
    control<QPushButton>(*form, "computeButton")->click();
    const Texts limit = dialogs.takeTexts();
    ASSERT_EQ(limit.size(), 1U);
    EXPECT_TRUE(limit[0].startsWith("数据输入错误或者不完整\n第5行：")) << limit[0].toStdString();
    EXPECT_EQ(outputs(), before);
}

TEST_F(MainWindowTest, MalformedProfileGivesElevationZeroAndTheStationGoesOn) {
    // A letter in the profile table gives 输入数据错误 first. The station then goes on, with elevation
    // 0, and still produces its coordinates.
    windows.profileTableModel()->setCell(1, 4, "abc");
    control<QPushButton>(*form, "computeButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"输入数据错误", "计算完成"}));
    EXPECT_EQ(control<QLineEdit>(*form, "elevationEdit")->text(), "0");
    EXPECT_EQ(control<QLineEdit>(*form, "leftStakeXEdit")->text(), "404485.53");
}

// The converter as the user finishes it: types degrees, minutes and seconds, then presses the button.
test::ScriptedDialogs::ModalScript finishConverter(QString d, QString m, QString s, QString* shown = nullptr) {
    // The returned script runs when the converter opens modally. It fills the three fields,
    // optionally records the result field, then presses apply. It captures by value, so the
    // pointer must still be valid when the dialog opens.
    return [=](QDialog& window) {
        auto& converter = dynamic_cast<DmsToDegreesWindow&>(window);
        control<QLineEdit>(converter, "degreesEdit")->setText(d);
        control<QLineEdit>(converter, "minutesEdit")->setText(m);
        control<QLineEdit>(converter, "secondsEdit")->setText(s);
        // The result is read before apply, so it shows what the converter computed live from the
        // typing.
        if (shown != nullptr) *shown = control<QLineEdit>(converter, "resultEdit")->text();
        QTest::mouseClick(control<QPushButton>(converter, "applyButton"), Qt::LeftButton);
    };
}

TEST_F(MainWindowTest, ConverterFromTheLabelSetsTheSkewAngle) {
    QString shown;
    // The answer is queued before the click because the label opens the converter modally. 56 +
    // 53/60 + 45.6/3600 = 56.896.
    dialogs.answerModal(finishConverter("56", "53", "45.6", &shown));
    QTest::mouseClick(control<ClickableLabel>(*form, "skewLabel"), Qt::LeftButton);
    EXPECT_EQ(shown, "56.896");
    EXPECT_EQ(control<QLineEdit>(*form, "skewEdit")->text(), "56.896");

    // An invalid result is handed over as it stands.
    dialogs.answerModal(finishConverter("30", "", "0", &shown));
    // Calls enterSkewInDms directly instead of clicking the label. With minutes left empty the
    // converter's text is 无效的输入, and that text goes into the skew field unchanged.
    form->enterSkewInDms();
    EXPECT_EQ(shown, "无效的输入");
    EXPECT_EQ(control<QLineEdit>(*form, "skewEdit")->text(), "无效的输入");

    // Closed with its close box, the converter hands nothing over.
    dialogs.answerModal([](QDialog& window) {
        control<QLineEdit>(dynamic_cast<DmsToDegreesWindow&>(window), "degreesEdit")->setText("1");
        window.reject();
    });
    form->enterSkewInDms();
    EXPECT_EQ(control<QLineEdit>(*form, "skewEdit")->text(), "无效的输入");
}

TEST_F(MainWindowTest, ConverterFromTheMenuLeavesTheSkewAngle) {
    control<QLineEdit>(*form, "skewEdit")->setText("75");
    dialogs.answerModal(finishConverter("56", "53", "45.6"));
    // The menu opens the same converter, but its result is not copied into the skew field.
    control<QAction>(*form, "dmsToDegreesAction")->trigger();
    EXPECT_EQ(control<QLineEdit>(*form, "skewEdit")->text(), "75");
    EXPECT_EQ(control<QLineEdit>(*windows.dmsToDegreesWindow, "resultEdit")->text(),
              "56.896");  // the converter keeps its fields
}

TEST_F(MainWindowTest, ConvertersComputeOnEveryChange) {
    struct Case {
        const char *d, *m, *s, *result;
    };
    // 90 minutes carry into the degrees: 30 + 90/60 = 31.5. On a negative degree the minutes are
    // added: -10 + 30/60 = -9.5. Very large values and a letter give 无效的输入.
    const Case dms[] = {
        {"56", "53", "45.6", "56.896"}, {"30", "90", "0", "31.5"},
        {"-10", "30", "0", "-9.5"},     {"1.79E308", "1.79E308", "0", "无效的输入"},
        {"a", "0", "0", "无效的输入"},
    };
    DmsToDegreesWindow& toDegrees = *windows.dmsToDegreesWindow;
    // Before any typing, the result field shows 90.
    EXPECT_EQ(control<QLineEdit>(toDegrees, "resultEdit")->text(), "90");
    // The converter is expected to stay above other windows.
    EXPECT_TRUE(toDegrees.windowFlags() & Qt::WindowStaysOnTopHint);
    for (const auto& c : dms) {
        control<QLineEdit>(toDegrees, "degreesEdit")->setText(c.d);
        control<QLineEdit>(toDegrees, "minutesEdit")->setText(c.m);
        control<QLineEdit>(toDegrees, "secondsEdit")->setText(c.s);
        EXPECT_EQ(control<QLineEdit>(toDegrees, "resultEdit")->text(), c.result) << c.d << " " << c.m << " " << c.s;
    }
    // Typing recomputes, as does every other change.
    control<QLineEdit>(toDegrees, "degreesEdit")->clear();
    // keyClicks types one character at a time, and each change recomputes, ending at 12 once the
    // other fields are 0.
    QTest::keyClicks(control<QLineEdit>(toDegrees, "degreesEdit"), "12");
    control<QLineEdit>(toDegrees, "minutesEdit")->setText("0");
    control<QLineEdit>(toDegrees, "secondsEdit")->setText("0");
    EXPECT_EQ(control<QLineEdit>(toDegrees, "resultEdit")->text(), "12");

    // 0.99999 degrees is 59 minutes and about 59.96 seconds. Rounded, the seconds carry into the
    // minutes and then into the degrees, giving 1度0分0秒.
    const std::pair<const char*, const char*> toDms[] = {{"56.896", "56度53分45.6秒"},
                                                         {"1.5", "1度30分0秒"},
                                                         {"0.99999", "1度0分0秒"},
                                                         {"abc", "无效输入"},
                                                         {"", "无效输入"}};
    DegreesToDmsWindow& fromDegrees = *windows.degreesToDmsWindow;
    EXPECT_EQ(control<QLineEdit>(fromDegrees, "dmsEdit")->text(), "56度53分45.6秒");
    for (const auto& [in, out] : toDms) {
        control<QLineEdit>(fromDegrees, "degreesEdit")->setText(in);
        EXPECT_EQ(control<QLineEdit>(fromDegrees, "dmsEdit")->text(), out) << in;
    }
}

TEST_F(MainWindowTest, FillInContinuesTheLastElement) {
    // Writes a new row 6 that starts where the last element ends: chainage 357.14, the end point's
    // X and Y, and the tangent azimuth there. The other columns are left for the user.
    control<QAction>(*form, "fillInNextElementAction")->trigger();
    ASSERT_EQ(table().rowCount(), 7);
    EXPECT_EQ(cell(6, 1), "357.14");
    EXPECT_EQ(cell(6, 3), "404535.282");
    EXPECT_EQ(cell(6, 4), "598320.827");
    EXPECT_EQ(cell(6, 5), "69.0281119");
    for (int c : {0, 2, 6, 7, 8}) EXPECT_EQ(cell(6, c), "");
    EXPECT_EQ(control<TableGrid>(*form, "tableGrid")->tableModel().rowCount(), 6);  // the view follows

    const TextTable once = table();
    // row 6 has no end chainage yet: the same row is written again
    control<QAction>(*form, "fillInNextElementAction")->trigger();
    EXPECT_EQ(table(), once);

    // The user completes row 6 as a straight of 42.86 m; the fill-in then starts row 7 at its end.
    TextTableModel& model = control<TableGrid>(*form, "tableGrid")->tableModel();
    // End chainage 400, turn 无 and radii 0 make row 6 a straight of 400 − 357.14 = 42.86 m.
    model.setCell(6, 2, "400");
    model.setCell(6, 6, "无");
    model.setCell(6, 7, "0");
    model.setCell(6, 8, "0");
    control<QAction>(*form, "fillInNextElementAction")->trigger();
    ASSERT_EQ(table().rowCount(), 8);
    EXPECT_EQ(cell(7, 1), "400");
    EXPECT_EQ(cell(7, 5), "69.0281119");  // a straight keeps its azimuth
}

TEST_F(MainWindowTest, FillInWritesEvenWhileTheTableIsReadOnlyAndKeepsNotes) {
    TextTableModel& model = control<TableGrid>(*form, "tableGrid")->tableModel();
    // appendRow adds an empty row 6 while editing is still off. The fill-in reuses that trailing
    // row instead of appending another, and writes only its own columns, so the note in column 0
    // and the turn in column 6 survive.
    model.appendRow();
    model.setCell(6, 0, "6下一段");
    model.setCell(6, 6, "右");
    control<QAction>(*form, "fillInNextElementAction")->trigger();
    EXPECT_EQ(table().rowCount(), 7);  // there was a free row already
    EXPECT_EQ(cell(6, 0), "6下一段");
    EXPECT_EQ(cell(6, 6), "右");
    EXPECT_EQ(cell(6, 1), "357.14");
}

TEST_F(MainWindowTest, FillInFailures) {
    TextTableModel& model = control<TableGrid>(*form, "tableGrid")->tableModel();
    // A letter in the last end chainage: the message; the row added before the failure stays.
    model.setCell(5, 2, "357.1a");
    control<QAction>(*form, "fillInNextElementAction")->trigger();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"数据错误或者不完整!"});
    // The row appended before the parse failed remains, empty, so the table has 7 rows.
    EXPECT_EQ(table().rowCount(), 7);
    EXPECT_EQ(cell(6, 1), "");

    // The last end chainage lies in no element: the message of the point computation, nothing written.
    model.setCell(5, 2, "-5");
    control<QAction>(*form, "fillInNextElementAction")->trigger();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"所求里程超出曲线起止里程范围"});
    EXPECT_EQ(table().rowCount(), 7);
    for (int c = 0; c < 9; ++c) EXPECT_EQ(cell(6, c), "");

    // An empty table: nothing at all.
    control<TableGrid>(*form, "tableGrid")->clear();
    const TextTable cleared = table();
    control<QAction>(*form, "fillInNextElementAction")->trigger();
    EXPECT_EQ(table(), cleared);
}

TEST_F(MainWindowTest, ExitQuestion) {
    form->show();
    // The spy counts closed signals. The count must stay 0 while exit is refused.
    QSignalSpy closed(form, &MainWindow::closed);
    tickEdit();
    control<TableGrid>(*form, "tableGrid")->tableModel().setCell(2, 0, "改过");
    const TextTable before = table();

    // Answering no makes close return false; the window stays shown, and the edited cell and the
    // edit mode both survive.
    dialogs.answerYesNo(false);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(dialogs.takeTitles(), Texts{"提示"});
    EXPECT_EQ(dialogs.takeTexts(), Texts{"您确认退出程序吗，请别忘记保存数据!"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(table(), before);
    EXPECT_TRUE(control<QCheckBox>(*form, "editToggle")->isChecked());

    dialogs.answerYesNo(true);
    control<QAction>(*form, "exitAction")->trigger();  // 退出 asks the same question
    EXPECT_EQ(dialogs.takeTexts(), Texts{"您确认退出程序吗，请别忘记保存数据!"});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(closed.count(), 1);
}

// 退出 asks about the changed workbook and the unsaved drawing before anything closes; 取消 at any question
// keeps the program, the main window shown, the workbook and the drawing as they were.
TEST_F(MainWindowTest, CancellingAnyExitQuestionKeepsEveryWindowAndDocument) {
    // An unsaved cell in the workbook and an unsaved line in the drawing make exit ask three
    // questions in order: exit, workbook, drawing.
    form->show();
    QSignalSpy closed(form, &MainWindow::closed);
    workbook::WorkbookWindow& book = *windows.workbookWindow;
    book.SpreadsheetOpen();
    book.SpreadsheetPutCell("123", 1, 1);
    windows.drawingApplication->Start();
    windows.drawingApplication->AddLine({0, 0, 0}, {1, 1, 0});
    const Texts questions{"您确认退出程序吗，请别忘记保存数据!", "是否保存对“工作簿1”的更改？",
                          "图形已修改，是否保存？"};

    struct Case {
        const char* name;
        std::vector<SaveChoice> answers;  // after 是(Y) to the exit question
    };
    for (const Case& c : {Case{"cancel at the workbook", {SaveChoice::Cancel}},
                          Case{"workbook 不保存, cancel at the drawing", {SaveChoice::Discard, SaveChoice::Cancel}}}) {
        SCOPED_TRACE(c.name);
        dialogs.answerYesNo(true);
        for (SaveChoice a : c.answers) dialogs.answerSaveChanges(a);
        control<QAction>(*form, "exitAction")->trigger();
        // The shown texts are a prefix of questions: the exit question plus one per save answer
        // queued. For example, two answers give the first three texts.
        EXPECT_EQ(dialogs.takeTexts(), Texts(questions.begin(), questions.begin() + 1 + c.answers.size()));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(closed.count(), 0);
        // After a cancel nothing has closed: the workbook still runs with its modified cell, and
        // the drawing still runs with its line.
        EXPECT_TRUE(book.isRunning());
        ASSERT_EQ(book.workbookCount(), 1);
        EXPECT_EQ(book.SpreadsheetGetCell(1, 1).number, 123);
        EXPECT_TRUE(book.activeWorkbook()->sheetModel().isModified());
        EXPECT_TRUE(windows.drawingApplication->running());
        EXPECT_EQ(windows.drawingApplication->window().drawing().lines.size(), 1u);
    }

    // Discarding at both save questions lets everything close, and closed is emitted once.
    dialogs.answerYesNo(true);
    dialogs.answerSaveChanges(SaveChoice::Discard);
    dialogs.answerSaveChanges(SaveChoice::Discard);
    control<QAction>(*form, "exitAction")->trigger();
    EXPECT_EQ(dialogs.takeTexts(), questions);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(book.isRunning());
    EXPECT_FALSE(windows.drawingApplication->running());
}

TEST_F(MainWindowTest, PastesATabSeparatedBlockFromTheCurrentCell) {
    TableGrid* grid = control<TableGrid>(*form, "tableGrid");
    // Three rows of four tab-separated cells with CRLF line ends. The trailing line end adds no
    // fourth row.
    QApplication::clipboard()->setText("a\tb\tc\td\r\ne\tf\tg\th\r\ni\tj\tk\tl\r\n");
    grid->setCurrentIndex(grid->tableModel().index(3, 6));  // table row 4, column 6

    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);  // read-only: nothing
    EXPECT_EQ(table(), ExampleElementTable());

    tickEdit();
    // The current cell is set again after tickEdit; the paste starts at the current cell.
    grid->setCurrentIndex(grid->tableModel().index(3, 6));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(table().rowCount(), 7);  // rows 4 to 6: one row added
    EXPECT_EQ(cell(4, 6), "a");
    EXPECT_EQ(cell(4, 8), "c");  // "d" falls beyond the last column
    EXPECT_EQ(cell(5, 7), "f");
    EXPECT_EQ(cell(6, 6), "i");
    EXPECT_EQ(cell(6, 8), "k");
    EXPECT_EQ(cell(4, 5), "80.472444");  // cells left of the block keep their texts
    EXPECT_EQ(cell(6, 0), "");

    // A block that fits replaces exactly its 3 x 4 cells and is selected afterwards.
    QApplication::clipboard()->setText("1\t2\t3\t4\n5\t6\t7\t8\n9\t10\t11\t12");
    // View row 0, column 1 puts the block at table rows 1 to 3, columns 1 to 4, so columns 0 and 5
    // keep their texts.
    grid->setCurrentIndex(grid->tableModel().index(0, 1));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(table().rowCount(), 7);
    EXPECT_EQ(cell(1, 0), "1示例直线");
    EXPECT_EQ(cell(1, 1), "1");
    EXPECT_EQ(cell(2, 2), "6");
    EXPECT_EQ(cell(3, 4), "12");
    EXPECT_EQ(cell(3, 5), "64.634194");
    // 3 × 4 = 12 selected indexes.
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 12);
}

TEST_F(MainWindowTest, SwitchingEditingOffKeepsWhatWasBeingTyped) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    tickEdit();
    TableGrid* grid = control<TableGrid>(*form, "tableGrid");
    grid->setFocus();
    grid->setCurrentIndex(grid->tableModel().index(0, 0));
    QTest::keyClick(grid, Qt::Key_A);  // typing opens the editor
    const auto editorOpen = [grid] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && grid->viewport()->isAncestorOf(focus);
    };
    ASSERT_TRUE(editorOpen());
    // Types into the open editor, which holds the focus.
    QTest::keyClicks(QApplication::focusWidget(), "bc");
    // Switching editing off commits the editor's text to the table before closing the editor, so
    // the typed text is not lost.
    grid->setEditable(false);
    EXPECT_EQ(cell(1, 0), "abc");
    EXPECT_FALSE(editorOpen());
    form->hide();
}

TEST_F(MainWindowTest, AnActionStartedWhileACellIsBeingTypedUsesWhatIsOnScreen) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    tickEdit();
    TableGrid* grid = control<TableGrid>(*form, "tableGrid");
    grid->setFocus();
    // Row 2's start chainage becomes 90 while its editor is still open (no Enter): the station at 85
    // then lies in no element and the single station must say so.
    grid->setCurrentIndex(grid->tableModel().index(1, 1));
    QTest::keyClick(grid, Qt::Key_9);
    QTest::keyClicks(QApplication::focusWidget(), "0");
    // cell already reads 90 while the editor is still open, and the computation below must use
    // that value.
    EXPECT_EQ(cell(2, 1), "90");
    control<QLineEdit>(*form, "chainageEdit")->setText("85");
    control<QPushButton>(*form, "computeButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"所求里程不在复合曲线范围内"});
    form->hide();
}

TEST_F(MainWindowTest, CopiesAndDeletesTheSelectedCells) {
    TableGrid* grid = control<TableGrid>(*form, "tableGrid");
    TextTableModel& model = grid->tableModel();
    // Selects table rows 1 and 2, columns 1 and 2.
    grid->selectionModel()->select(QItemSelection(model.index(0, 1), model.index(1, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // Copy writes rows of tab-separated cells, each row ending in a newline, the last one
    // included.
    EXPECT_EQ(QApplication::clipboard()->text(), "0\t81.018\n81.018\t131.884\n");

    QTest::keyClick(grid, Qt::Key_Delete);  // read-only: nothing
    EXPECT_EQ(cell(1, 1), "0");
    tickEdit();
    // The selection is made again after tickEdit, before Delete.
    grid->selectionModel()->select(QItemSelection(model.index(0, 1), model.index(1, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid, Qt::Key_Delete);
    for (int r : {1, 2}) {
        for (int c : {1, 2}) EXPECT_EQ(cell(r, c), "");
    }
    // Cells outside the selection keep their texts.
    EXPECT_EQ(cell(1, 3), "404424.426");
}

TEST(Guarded, ShowsAnUncaughtFailureInTheErrorReport) {
    test::ScriptedDialogs dialogs;
    QPushButton button;
    // Guarded wraps the slot so that an exception thrown inside it is caught and its what() text
    // is shown through the dialogs.
    QObject::connect(&button, &QPushButton::clicked, &button,
                     Guarded(dialogs, &button, [] { throw ConversionError("abc"); }));
    button.click();
    const Texts shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QString::fromUtf8(ConversionError("abc").what()));
    dialogs.expectAllUsed();
}

TEST(Guarded, RunningOutOfMemoryIsSaidInWords) {
    test::ScriptedDialogs dialogs;
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button,
                     Guarded(dialogs, &button, [] { throw std::bad_alloc(); }));
    button.click();
    const Texts shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    // For std::bad_alloc the message must begin with 内存不足; only that start is checked.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("内存不足"))) << shown[0].toStdString();
    dialogs.expectAllUsed();
}

}  // namespace
}  // namespace ferolin
