/*
 * Exercises the drawing tools through their widgets: point picking into a workbook, the two-point
 * azimuth window, and the drawing assistant that draws sheet coordinates. The program's own
 * drawing application takes the picks, and its workbook window holds the cells. PickScript answers
 * picks: its timer waits until the drawing is waiting for a pick, then plays the next scripted
 * step, so steps must be queued before the button that starts picking is clicked. Dialog answers
 * are queued the same way on ScriptedDialogs and checked for use in TearDown. Long actions share
 * windows.longActions, which greys conflicting controls in every window.
 */
#include <cmath>
#include <deque>
#include <functional>
#include <locale>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/thousandths.h"
#include "drawing/drawing_application.h"
#include "drawing/drawing_view.h"
#include "drawing/drawing_window.h"
#include "io/dxf_reader.h"
#include "support/control.h"
#include "support/ezdxf.h"
#include "support/recording_report.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/cad_tools/azimuth_window.h"
#include "windows/cad_tools/drawing_assistant_window.h"
#include "windows/cad_tools/point_picking_window.h"
#include "windows/calculators/bearing_distance_window.h"
#include "windows/inverse/inverse_window.h"
#include "windows/kit/clickable_label.h"
#include "windows/kit/long_action.h"
#include "windows/kit/table_grid.h"
#include "windows/alignment/break_table_window.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook_window.h"

namespace ferolin {
namespace {

using test::control;

using Texts = std::vector<QString>;

// Plays the user's part in the drawing while the code under test waits for picks: each step runs once
// a pick waits (typing, clicking, ESC). A pick nobody scripted is cancelled and fails the test.
class PickScript {
public:
    // The timer starts here, so the script must exist before the click that starts picking; a 1 ms
    // poll lets steps run inside the event loop the picking code spins while it waits.
    explicit PickScript(DrawingApplication& app) : app_(app) {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    // Steps left over mean the code asked for fewer picks than the test scripted.
    ~PickScript() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " pick step(s) not used"; }

    // Types "x,y" (user coordinates) and Enter.
    PickScript& type(const QString& point) {
        steps_.push_back([this, point] {
            // Keys go to the drawing window's command line, the same way a user types a point.
            QTest::keyClicks(app_.window().CommandLine, point);
            QTest::keyClick(app_.window().CommandLine, Qt::Key_Return);
        });
        return *this;
    }
    PickScript& escape() {
        steps_.push_back([this] { QTest::keyClick(app_.window().CommandLine, Qt::Key_Escape); });
        return *this;
    }
    // Any action at all; the drawing waits for a pick while it runs, as with a mouse click or
    // closing the window.
    PickScript& then(std::function<void()> step) {
        steps_.push_back(std::move(step));
        return *this;
    }

private:
    void poll() {
        // Between picks the poll does nothing, so exactly one step runs per pick however often the
        // timer fires.
        if (!app_.window().picking()) return;
        if (steps_.empty()) {
            // An unscripted pick fails the test and is escaped, so the wait ends instead of
            // hanging.
            ADD_FAILURE() << "a pick nobody expected: " << app_.window().PromptLabel->text().toStdString();
            QTest::keyClick(app_.window().CommandLine, Qt::Key_Escape);
            return;
        }
        // The step leaves the queue before it runs, so if running it leads to the next pick, the
        // queue has already moved on.
        const auto step = std::move(steps_.front());
        steps_.pop_front();
        // The prompt is recorded before the step runs, because the step may change it.
        prompts.push_back(app_.window().PromptLabel->text());
        step();
    }

    DrawingApplication& app_;
    QTimer timer_;
    std::deque<std::function<void()>> steps_;

public:
    Texts prompts;  // the prompt of each pick, in order
};

class CadToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        // Every test starts with the drawing running; tests that need it closed close it
        // themselves.
        drawing().Start();
    }
    void TearDown() override {
        // A modified drawing would ask to save when closed, so a Discard answer is queued and any
        // messages shown on closing are dropped before the unused-answer check.
        if (drawing().running() && drawing().window().modified()) {
            dialogs.answerSaveChanges(SaveChoice::Discard);
            drawing().window().close();
            (void)dialogs.takeTexts();
        }
        dialogs.expectAllUsed();
    }
    DrawingApplication& drawing() { return *windows.drawingApplication; }
    workbook::WorkbookWindow& workbook() { return *windows.workbookWindow; }
    // Numbers come back through std::to_string, which prints six decimals (1 as "1.000000"), so
    // tests compare numeric cells through SpreadsheetGetCell instead.
    std::string cellText(int row, int column) {
        const CellValue v = workbook().SpreadsheetGetCell(row, column);
        return v.kind == CellValue::Kind::Number ? std::to_string(v.number) : v.text;
    }

    test::ScriptedDialogs dialogs;
    Windows windows;  // destroyed before the dialogs it uses
};

// ---- Point picking into a workbook

QStringList ListLines(const QListWidget& list) {
    QStringList lines;
    // The lines are collected in widget order, top row first.
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    return lines;
}

TEST_F(CadToolsTest, PickingOffersNumberedLabelsAndADeleteGivesTheNumberBack) {
    PointPickingWindow& w = *windows.pointPickingWindow;
    EXPECT_EQ(w.windowTitle(), "批量拾取坐标到excel");
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    {
        PickScript script(drawing());
        // Two picks, then ESC at the third; each pick is followed by a label prompt, and
        // cancelling it keeps the label offered.
        script.type("10,20").type("30.5,-40").escape();
        dialogs.answerInput(std::nullopt);  // cancelled: the label offered
        dialogs.answerInput(std::nullopt);
        control<QPushButton>(w, "pickButton")->click();
        // Picks are numbered from the list size plus one, and the escaped third pick still had its
        // prompt.
        EXPECT_EQ(script.prompts, (Texts{"请你拾取第1点:", "请你拾取第2点:", "请你拾取第3点:"}));
    }
    EXPECT_EQ(dialogs.takeTexts(), Texts{"拾取点失败,请检查是否打开AutoCAD或者你已取消拾取点"});
    // The list shows the newest point first; each label counts on from the last, K0+101 then
    // K0+102.
    EXPECT_EQ(ListLines(*control<QListWidget>(w, "pointList")),
              (QStringList{"K0+102 x=30.5 y=-40", "K0+101 x=10 y=20"}));
    EXPECT_EQ(w.points().LabelList, (std::vector<std::string>{"K0+102", "K0+101"}));
    EXPECT_EQ(w.windowTitle(), "K0+102拾取成功");
    EXPECT_EQ(control<QLineEdit>(w, "pickedXEdit")->text(), "30.5") << "the cancelled pick keeps the last point";
    EXPECT_EQ(control<QLineEdit>(w, "pickedYEdit")->text(), "-40");
    EXPECT_TRUE(control<QPushButton>(w, "pickButton")->isEnabled());

    w.deletePoint();  // nothing selected: nothing deleted
    EXPECT_EQ(w.points().size(), 2U);
    // Row 0 is the newest point, K0+102.
    control<QListWidget>(w, "pointList")->setCurrentRow(0);
    control<QAction>(w, "deletePointAction")->trigger();
    EXPECT_EQ(ListLines(*control<QListWidget>(w, "pointList")), QStringList{"K0+101 x=10 y=20"});
    EXPECT_EQ(w.points().XList, std::vector<std::string>{"10"});
    {
        PickScript script(drawing());
        script.type("1,2").escape();
        dialogs.answerInput(std::nullopt);
        control<QPushButton>(w, "pickButton")->click();
        // With one point left, the next pick is numbered 2 again and its label K0+102 is handed
        // out again.
        EXPECT_EQ(script.prompts.front(), "请你拾取第2点:");
    }
    (void)dialogs.takeTexts();
    EXPECT_EQ(w.points().LabelList, (std::vector<std::string>{"K0+102", "K0+101"}));
}

TEST_F(CadToolsTest, PickingTakesTheTypedLabelAFractionalBaseAndTheSwap) {
    PointPickingWindow& w = *windows.pointPickingWindow;
    // A base of 100.5 makes the first label K0+101.5, the base plus one.
    control<QLineEdit>(w, "stationNumberEdit")->setText("100.5");
    control<QCheckBox>(w, "swapXYToggle")->setChecked(true);
    drawing().window().setUcs({1000, 2000, 0});  // the picks are in user coordinates
    {
        PickScript script(drawing());
        script.type("10,20").type("7,8").escape();
        dialogs.answerInput(std::nullopt);
        // The second pick's label is a free text instead of the offered station.
        dialogs.answerInput(QStringLiteral("桥头"));
        control<QPushButton>(w, "pickButton")->click();
    }
    (void)dialogs.takeTexts();
    EXPECT_EQ(w.points().LabelList, (std::vector<std::string>{"桥头", "K0+101.5"}));
    // With the swap on, the typed (10, 20) is stored as X 20, Y 10; the lists hold the newest
    // point first.
    EXPECT_EQ(w.points().XList, (std::vector<std::string>{"8", "20"}));
    EXPECT_EQ(w.points().YList, (std::vector<std::string>{"7", "10"}));
    EXPECT_EQ(control<QLineEdit>(w, "pickedXEdit")->text(), "8");
    EXPECT_EQ(control<QLineEdit>(w, "pickedYEdit")->text(), "7");
}

TEST_F(CadToolsTest, AClickOnTheViewPicksTheLineEndNearIt) {
    PointPickingWindow& w = *windows.pointPickingWindow;
    // Coordinates far from the origin, so the snapped end must come back exact to the thousandth.
    drawing().AddLine({500123.456, 3012345.678, 0}, {500223.5, 3012400.25, 0});
    drawing().ZoomExtents();
    {
        PickScript script(drawing());
        script
            .then([this] {
                DrawingWindow& d = drawing().window();
                // A click 3 px right of and 2 px above the line's start (widget y grows downward)
                // must snap to the exact endpoint, not the clicked position.
                const QPoint near = d.View->viewPointOf({500123.456, 3012345.678}) + QPoint(3, -2);
                QTest::mouseClick(d.View->viewport(), Qt::LeftButton, {}, near);
            })
            .escape();
        dialogs.answerInput(std::nullopt);
        control<QPushButton>(w, "pickButton")->click();
    }
    (void)dialogs.takeTexts();
    EXPECT_EQ(w.points().XList, std::vector<std::string>{"500123.456"});
    EXPECT_EQ(w.points().YList, std::vector<std::string>{"3012345.678"});
}

TEST_F(CadToolsTest, AFailedPickLeavesTheListsAndFields) {
    PointPickingWindow& w = *windows.pointPickingWindow;
    {
        PickScript script(drawing());
        script.type("1,2").then([this] { drawing().window().close(); });  // the drawing closed mid-pick
        dialogs.answerInput(std::nullopt);
        control<QPushButton>(w, "pickButton")->click();
    }
    EXPECT_EQ(dialogs.takeTexts(), Texts{"拾取点失败,请检查是否打开AutoCAD或者你已取消拾取点"});
    // The point picked before the drawing closed is kept, and so are its fields.
    EXPECT_EQ(w.points().size(), 1U);
    EXPECT_EQ(control<QLineEdit>(w, "pickedXEdit")->text(), "1");
    // No drawing running: the pick fails at once, and nothing is started.
    w.pickPoints();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"拾取点失败,请检查是否打开AutoCAD或者你已取消拾取点"});
    EXPECT_FALSE(drawing().running());
    EXPECT_EQ(w.points().size(), 1U);
    // Restarted so the rest of the test and TearDown find the drawing as SetUp left it.
    drawing().Start();
}

TEST_F(CadToolsTest, ABaseThatIsNotANumberShowsThePointAndKeepsItOut) {
    PointPickingWindow& w = *windows.pointPickingWindow;
    // Letter O, not zero: the base does not parse.
    control<QLineEdit>(w, "stationNumberEdit")->setText("1OO");
    {
        PickScript script(drawing());
        // Only one pick is scripted, because the bad base ends picking after the first point,
        // which still reaches the pick fields.
        script.type("5,6");
        control<QPushButton>(w, "pickButton")->click();
    }
    const Texts shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_TRUE(shown[0].contains("1OO")) << shown[0].toStdString();
    EXPECT_EQ(control<QLineEdit>(w, "pickedXEdit")->text(), "5");
    EXPECT_EQ(w.points().size(), 0U);
    EXPECT_TRUE(control<QPushButton>(w, "pickButton")->isEnabled());
}

TEST_F(CadToolsTest, OutputWritesThePointsOldestFirst) {
    PointPickingWindow& w = *windows.pointPickingWindow;
    control<QPushButton>(w, "toWorkbookButton")->click();  // empty lists: the header row only
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标输出完成！！！"});
    EXPECT_EQ(cellText(1, 1), "桩号");
    EXPECT_EQ(cellText(1, 3), "Y坐标");
    EXPECT_EQ(workbook().SpreadsheetGetCell(2, 1).kind, CellValue::Kind::Empty);
    {
        PickScript script(drawing());
        script.type("1,10").type("2,20").type("3,30").escape();
        // Labels are answered in pick order: P1 for the first point.
        for (const char* label : {"P1", "P2", "P3"}) dialogs.answerInput(QString(label));
        control<QPushButton>(w, "pickButton")->click();
    }
    (void)dialogs.takeTexts();
    EXPECT_EQ(ListLines(*control<QListWidget>(w, "pointList")),
              (QStringList{"P3 x=3 y=30", "P2 x=2 y=20", "P1 x=1 y=10"}));
    control<QPushButton>(w, "toWorkbookButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标输出完成！！！"});
    EXPECT_EQ(workbook().workbookCount(), 2) << "each output goes into a new workbook";
    // Rows 2 to 4 hold P1 to P3, oldest first, the reverse of the list; the columns are label, X
    // and Y.
    EXPECT_EQ(cellText(2, 1), "P1");
    EXPECT_EQ(workbook().SpreadsheetGetCell(2, 2).number, 1);
    EXPECT_EQ(cellText(4, 1), "P3");
    EXPECT_EQ(workbook().SpreadsheetGetCell(4, 3).number, 30);
}

// With a break table (a 长链 at continuous 150: K0+150 = K0+100), a label that is a station of one place
// gets its continuous chainage in a fourth column; a free label, a station of two places and a skipped
// one get none.
TEST_F(CadToolsTest, WithBreaksTheOutputAddsTheContinuousChainageOfEachStation) {
    TextTableModel& breaks = control<TableGrid>(*windows.breakTableWindow, "tableGrid")->tableModel();
    // Row 1 is the first data row below the header; setting its cells loads the break without a
    // file.
    breaks.setCell(1, 0, "K0+150");
    breaks.setCell(1, 1, "K0+100");
    PointPickingWindow& w = *windows.pointPickingWindow;
    {
        PickScript script(drawing());
        script.type("1,10").type("2,20").type("3,30").type("4,40").escape();
        // Worked examples: K0+200 lies past the break, 200 + 50 = 250; K0+120#2 names the second
        // pass, 120 + 50 = 170; plain K0+120 has two places and P1 is no station, so both leave
        // the fourth cell empty.
        for (const char* label : {"K0+200", "K0+120#2", "K0+120", "P1"}) dialogs.answerInput(QString(label));
        control<QPushButton>(w, "pickButton")->click();
    }
    (void)dialogs.takeTexts();
    control<QPushButton>(w, "toWorkbookButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标输出完成！！！"});
    EXPECT_EQ(cellText(1, 4), "里程");
    // Rows 2 to 5 follow pick order, oldest first.
    EXPECT_EQ(workbook().SpreadsheetGetCell(2, 4).number, 250);
    EXPECT_EQ(workbook().SpreadsheetGetCell(3, 4).number, 170);
    EXPECT_EQ(workbook().SpreadsheetGetCell(4, 4).kind, CellValue::Kind::Empty);
    EXPECT_EQ(workbook().SpreadsheetGetCell(5, 4).kind, CellValue::Kind::Empty);
}

// While another long action runs (a batch writing into the active workbook), the output is refused with
// a message: a new workbook opened now would take the rest of the batch's rows.
TEST_F(CadToolsTest, OutputWaitsForARunningBatch) {
    PointPickingWindow& w = *windows.pointPickingWindow;
    // workbookCount is read only while the workbook runs; otherwise 0 stands for none open, on
    // both sides of the comparison.
    const int before = workbook().isRunning() ? workbook().workbookCount() : 0;
    {
        // Holding the LongAction for this scope marks a batch as running; leaving the scope ends
        // it and enables the button again.
        const LongAction batch(windows.longActions, QStringLiteral("批量计算坐标"), {}, {});
        EXPECT_FALSE(control<QPushButton>(w, "toWorkbookButton")->isEnabled());
        EXPECT_EQ(control<QPushButton>(w, "toWorkbookButton")->toolTip(), "批量计算坐标正在进行，结束后才能使用");
        w.writePoints();  // as a shortcut or a script might, past the greyed button
        EXPECT_EQ(dialogs.takeTexts(), Texts{"另一项计算正在进行，请等它结束后再试"});
        EXPECT_EQ(workbook().isRunning() ? workbook().workbookCount() : 0, before) << "no workbook opened";
    }
    ASSERT_TRUE(control<QPushButton>(w, "toWorkbookButton")->isEnabled());
    control<QPushButton>(w, "toWorkbookButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标输出完成！！！"});
}

// While any long action runs, whatever would start another one or write into a workbook is greyed with
// the reason as its tooltip, in every window; what does not conflict stays usable.
TEST_F(CadToolsTest, EveryConflictingControlWaitsGreyedWithItsReason) {
    MainWindow& main = *windows.mainWindow;
    const auto heldBy = [](const QWidget* control, const QString& what) {
        // The tooltip must be exactly LongAction::Reason for the action holding the control.
        return !control->isEnabled() && control->toolTip() == LongAction::Reason(what);
    };
    // One control from each window that starts a long action or writes into a workbook, the count
    // toggle among them.
    const std::vector<QWidget*> starters = {control<QPushButton>(main, "batchButton"),
                                            control<QPushButton>(*windows.inverseWindow, "computeButton"),
                                            control<QPushButton>(*windows.pointPickingWindow, "toWorkbookButton"),
                                            control<QPushButton>(*windows.drawingAssistantWindow, "drawButton"),
                                            control<QCheckBox>(*windows.drawingAssistantWindow, "countFromSheetToggle"),
                                            control<QPushButton>(*windows.azimuthWindow, "pickAButton")};
    int checks = 0;
    {
        PickScript script(drawing());
        // Runs at the only pick, while the pick action holds the controls.
        script.then([&] {
            for (QWidget* c : starters) EXPECT_TRUE(heldBy(c, "拾取点")) << c->objectName().toStdString();
            EXPECT_TRUE(control<QPushButton>(main, "computeButton")->isEnabled())
                << "one station reads nothing a pick changes";
            ++checks;
        });
        script.escape();
        control<QPushButton>(*windows.pointPickingWindow, "pickButton")->click();
    }
    EXPECT_EQ(dialogs.takeTexts(), Texts{"拾取点失败,请检查是否打开AutoCAD或者你已取消拾取点"});

    // During the main window's batch, probed from the event loop its progress lets run.
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The timer also fires before and after the batch; only ticks during it check anything.
        if (!windows.longActions.running()) return;
        EXPECT_TRUE(heldBy(control<QPushButton>(*windows.pointPickingWindow, "pickButton"), "批量计算坐标"));
        EXPECT_TRUE(heldBy(control<QPushButton>(*windows.inverseWindow, "computeButton"), "批量计算坐标"));
        // The add-row button is greyed with no check of its tooltip.
        EXPECT_FALSE(control<QPushButton>(main, "addRowButton")->isEnabled()) << "the table the batch reads";
        ++checks;
    });
    probe.start();
    // stakes on both sides: enough rows for the event loop to run
    control<QLineEdit>(main, "leftOffsetEdit")->setText("1");
    control<QLineEdit>(main, "batchIntervalEdit")->setText("1");
    control<QPushButton>(main, "batchButton")->click();
    probe.stop();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    // The pick step counts once, and its use is checked when the script goes out of scope, so this
    // also needs at least one probe tick inside the batch.
    EXPECT_GE(checks, 2);
    for (QWidget* c : starters) {
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
        // Once the actions end, no control keeps a waiting reason as its tooltip.
        EXPECT_FALSE(c->toolTip().contains("正在进行"));
    }
}

// A spreadsheet whose cell writes all fail.
class RefusingSheet : public Spreadsheet {
public:
    int opens = 0;
    // Each open returns a new id and counts the opens.
    WorkbookId SpreadsheetOpen() override { return static_cast<WorkbookId>(++opens); }
    void SpreadsheetPutCell(WorkbookId, std::string_view, int, int) override { throw Error("写入失败"); }
    void SpreadsheetAttach() override { throw Error("没有运行"); }
    CellValue SpreadsheetGetCell(int, int) override { throw Error("没有运行"); }
    std::pair<int, int> SpreadsheetActiveCell() override { throw Error("没有运行"); }
};

TEST_F(CadToolsTest, EachFailedCellWriteHasItsBoxAndTheOutputGoesOn) {
    RefusingSheet sheet;
    windows.spreadsheet = &sheet;
    // Even with no points the header row is written; each of its three cells fails with its own
    // error box, and the completion message still follows.
    windows.pointPickingWindow->writePoints();
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"错误--写入Excel数据出错", "错误--写入Excel数据出错",
                                          "错误--写入Excel数据出错", "坐标输出完成！！！"}));
    EXPECT_EQ(dialogs.takeTitles(), (Texts{"错误", "错误", "错误"}));
    // The failed writes open no further workbook.
    EXPECT_EQ(sheet.opens, 1);

    emit control<ClickableLabel>(*windows.pointPickingWindow, "helpLink")->clicked();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"限于软件内容不提供帮助，请参考相关资料"});
}

// ---- Azimuth between two points

bool DarkAt(const QImage& image, int x, int y) { return image.pixelColor(x, y).lightness() < 128; }

TEST_F(CadToolsTest, AzimuthFollowsEveryChange) {
    AzimuthWindow& w = *windows.azimuthWindow;
    EXPECT_EQ(w.windowTitle(), "方位角计算");
    // A is at the origin, as the cases below show, so the default B (100, 100) gives 45 degrees
    // and 100·√2 = 141.421.
    EXPECT_EQ(control<QLineEdit>(w, "azimuthEdit")->text(), "45");
    EXPECT_EQ(control<QLineEdit>(w, "azimuthDmsEdit")->text(), "45-0-0");
    EXPECT_EQ(control<QLineEdit>(w, "distanceEdit")->text(), "AB间距=141.421");
    EXPECT_FALSE(w.figureDegrees().has_value()) << "no figure until a field changes";
    struct Case {
        const char *xb, *yb, *degrees, *dms, *distance;
    };
    // x points north and y east: B (-100, 0) is due south, 180, and (0, -100) is due west, 270. B
    // (1000000, -0.1745…) lies 1e-5 degrees short of 360, 0.036 seconds, so the DMS rounds up to
    // 360-0-0; its decimal text is not checked.
    const Case cases[] = {
        {"100", "100", "45", "45-0-0", "AB间距=141.421"},
        {"-100", "0", "180", "180-0-0", "AB间距=100"},
        {"0", "-100", "270", "270-0-0", "AB间距=100"},
        {"-100", "-100", "225", "225-0-0", "AB间距=141.421"},
        {"1000000", "-0.174532925199", nullptr, "360-0-0", "AB间距=1000000"},
        {"0", "0", "无效的输入", "无效的输入", "无效的输入"},
        {"abc", "0", "无效的输入", "无效的输入", "无效的输入"},
    };
    for (const Case& c : cases) {
        control<QLineEdit>(w, "xbEdit")->setText(c.xb);
        control<QLineEdit>(w, "ybEdit")->setText(c.yb);
        if (c.degrees != nullptr) {
            EXPECT_EQ(control<QLineEdit>(w, "azimuthEdit")->text(), c.degrees) << c.xb << "," << c.yb;
        }
        EXPECT_EQ(control<QLineEdit>(w, "azimuthDmsEdit")->text(), c.dms) << c.xb << "," << c.yb;
        EXPECT_EQ(control<QLineEdit>(w, "distanceEdit")->text(), c.distance) << c.xb << "," << c.yb;
    }
    // The last case, being invalid, leaves the figure marked invalid.
    EXPECT_TRUE(w.figureInvalid());
    control<QLineEdit>(w, "xbEdit")->setText("-100");  // the next valid change restores the results
    EXPECT_EQ(control<QLineEdit>(w, "azimuthEdit")->text(), "180");
    EXPECT_EQ(w.figureDegrees(), 180);
    EXPECT_FALSE(w.figureInvalid());
}

TEST_F(CadToolsTest, TheBearingFigureIsDrawnInTheLowerLeftCorner) {
    AzimuthWindow& w = *windows.azimuthWindow;
    const int h = w.height();
    // Grabbed before any change, while figureDegrees still has no value.
    const QImage blank = w.grab().toImage();
    EXPECT_FALSE(DarkAt(blank, 35, h - 50)) << "nothing drawn at start";

    control<QLineEdit>(w, "ybEdit")->setText("0");  // B (100, 0): due north
    control<QLineEdit>(w, "xbEdit")->setText("0");  // A equal to B: invalid, written over the north figure
    ASSERT_TRUE(w.figureInvalid());
    QImage image = w.grab().toImage();
    bool text = false;
    // Scans a band near the lower left for any dark pixel of the invalid-figure text.
    for (int x = 40; x < 100 && !text; ++x) {
        for (int y = h - 33; y < h - 15 && !text; ++y) text = DarkAt(image, x, y);
    }
    EXPECT_TRUE(text) << "无效图形";

    control<QLineEdit>(w, "xbEdit")->setText("0");
    control<QLineEdit>(w, "ybEdit")->setText("100");  // due east: north line, quarter arc, east line
    ASSERT_EQ(w.figureDegrees(), 90);
    image = w.grab().toImage();
    // Pixel positions are taken from the bottom edge, because the figure sits in the lower left
    // corner.
    EXPECT_TRUE(DarkAt(image, 35, h - 50)) << "north line";
    EXPECT_TRUE(DarkAt(image, 55, h - 35)) << "direction line";
    EXPECT_TRUE(DarkAt(image, 60, h - 60)) << "arc at 45 degrees";
    EXPECT_FALSE(DarkAt(image, 10, h - 60)) << "no arc west of north";
}

TEST_F(CadToolsTest, PicksFillTheFieldsToTheThousandth) {
    AzimuthWindow& w = *windows.azimuthWindow;
    {
        PickScript script(drawing());
        // Both picks are queued together; the second button's pick takes the second step.
        script.type("0.0625,-3.0004").type("100.0005,100");
        control<QPushButton>(w, "pickAButton")->click();
        EXPECT_EQ(dialogs.takeTexts(), Texts{"拾取第一点成功"});
        // The swap applies only to the second pick, made after it is turned on.
        control<QCheckBox>(w, "swapXYToggle")->setChecked(true);
        control<QPushButton>(w, "pickBButton")->click();
        EXPECT_EQ(dialogs.takeTexts(), Texts{"拾取第二点成功"});
        EXPECT_EQ(script.prompts, (Texts{"请你拾取第一点:", "请你拾取第二点:"}));
    }
    EXPECT_EQ(control<QLineEdit>(w, "xaEdit")->text(), "0.062");  // halves to even
    EXPECT_EQ(control<QLineEdit>(w, "yaEdit")->text(), "-3");
    // With the swap, the typed (100.0005, 100) becomes X 100, Y 100.0005, and Y rounds to 100.
    EXPECT_EQ(control<QLineEdit>(w, "xbEdit")->text(), "100") << "swapped";
    EXPECT_EQ(control<QLineEdit>(w, "ybEdit")->text(), "100");
    // The distance comes from the rounded fields, (100 − 0.062, 100 + 3), not from the raw picks.
    EXPECT_EQ(
        control<QLineEdit>(w, "distanceEdit")->text(),
        "AB间距=" + QString::fromStdString(NumberToText(RoundThousandthsHalfEven(std::hypot(100 - 0.062, 100 + 3)))));
    {
        PickScript script(drawing());
        script.escape();
        control<QPushButton>(w, "pickBButton")->click();
    }
    EXPECT_EQ(dialogs.takeTexts(), Texts{"拾取第二点失败,请检查是否打开AutoCAD"});
    // A cancelled second pick leaves B's fields as they were and frees both buttons again.
    EXPECT_EQ(control<QLineEdit>(w, "xbEdit")->text(), "100") << "a cancelled pick keeps the coordinates";
    EXPECT_EQ(control<QLineEdit>(w, "ybEdit")->text(), "100");
    EXPECT_TRUE(control<QPushButton>(w, "pickAButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(w, "pickBButton")->isEnabled());
}

// ---- Drawing assistant

class DrawingAssistantTest : public CadToolsTest {
protected:
    void SetUp() override {
        CadToolsTest::SetUp();
        // Opens a workbook for put and selectCell to write into.
        workbook().SpreadsheetOpen();
    }
    // The text comes first, then the row and column.
    void put(int row, int column, const char* text) { workbook().SpreadsheetPutCell(text, row, column); }
    void selectCell(int row, int column) { workbook().activeWorkbook()->setCurrentAddress({row, column}); }
    [[nodiscard]] const DxfDrawing& drawn() { return drawing().window().drawing(); }
    DrawingAssistantWindow& w() { return *windows.drawingAssistantWindow; }
};

TEST_F(DrawingAssistantTest, DefaultsAndLook) {
    EXPECT_EQ(w().windowTitle(), "Quennet绘图助理3.4(客户坐标系绘图版)");
    EXPECT_TRUE(w().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The start row defaults to 2, below a header row.
    EXPECT_EQ(control<QSpinBox>(w(), "startRowSpin")->value(), 2);
    EXPECT_EQ(control<QSpinBox>(w(), "countSpin")->minimum(), 2);
    EXPECT_EQ(control<QSpinBox>(w(), "textHeightSpin")->maximum(), 90000);
    EXPECT_FALSE(control<QCheckBox>(w(), "countFromSheetToggle")->isChecked() ||
                 control<QCheckBox>(w(), "startFromActiveCellToggle")->isChecked() ||
                 control<QCheckBox>(w(), "remarksToggle")->isChecked());
    EXPECT_TRUE(control<QPlainTextEdit>(w(), "helpText")->toPlainText().startsWith("操作说明："));
}

TEST_F(DrawingAssistantTest, TwoRowsGiveOneLineAndWithRemarksTwoTexts) {
    put(2, 1, "10");
    put(2, 2, "20");
    put(3, 1, "30");
    put(3, 2, "40");
    put(2, 5, "起点");
    put(3, 5, "终点");
    // The active cell sets where the remarks start: row 2, column 5.
    selectCell(2, 5);
    control<QCheckBox>(w(), "remarksToggle")->click();
    EXPECT_EQ(control<QLabel>(w(), "remarkRowLabel")->text(), "行:2");
    EXPECT_EQ(control<QLabel>(w(), "remarkColumnLabel")->text(), "列:5");
    EXPECT_EQ(control<QCheckBox>(w(), "remarksToggle")->text(), "拾取Excel备注完毕");
    EXPECT_EQ(control<QSpinBox>(w(), "startColumnSpin")->value(), 1) << "the start cell stays";
    control<QSpinBox>(w(), "textHeightSpin")->setValue(3);
    control<QPushButton>(w(), "drawButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"绘图完毕"});
    EXPECT_EQ(dialogs.takeTitles(), Texts{"提示"});
    // Two points give one line; with remarks on, each point gets its own text.
    ASSERT_EQ(drawn().lines.size(), 1U);
    EXPECT_EQ(drawn().lines[0].start, (CadPoint{10, 20, 0}));
    EXPECT_EQ(drawn().lines[0].end, (CadPoint{30, 40, 0}));
    ASSERT_EQ(drawn().texts.size(), 2U);
    EXPECT_EQ(drawn().texts[1].text, "终点");
    EXPECT_EQ(drawn().texts[1].height, 3);
    // The progress bar is back at 0 after the run.
    EXPECT_EQ(control<QProgressBar>(w(), "progressBar")->value(), 0);
    EXPECT_TRUE(control<QPushButton>(w(), "drawButton")->isEnabled());
}

TEST_F(DrawingAssistantTest, TheCountSearchStopsAtZeroAndACountAboveItDrawsNothing) {
    put(2, 1, "0.5");
    put(3, 1, "-0.25");
    put(4, 1, "7");
    put(5, 1, "0");
    put(6, 1, "8");
    // The search counts down column 1 from row 2 until it meets a zero: 0.5, -0.25 and 7 count, so
    // the 8 below the zero is never reached.
    control<QCheckBox>(w(), "countFromSheetToggle")->click();
    EXPECT_EQ(control<QSpinBox>(w(), "countSpin")->value(), 3);
    // While the count comes from the sheet, the spin box is greyed.
    EXPECT_FALSE(control<QSpinBox>(w(), "countSpin")->isEnabled());
    EXPECT_EQ(control<QCheckBox>(w(), "countFromSheetToggle")->text(), "搜索坐标数完毕");
    // A second click turns the search off and frees the count again.
    control<QCheckBox>(w(), "countFromSheetToggle")->click();
    EXPECT_TRUE(control<QSpinBox>(w(), "countSpin")->isEnabled());
    EXPECT_EQ(control<QCheckBox>(w(), "countFromSheetToggle")->text(), "自动搜索坐标数");

    control<QSpinBox>(w(), "countSpin")->setValue(4);
    // A count above the three found is refused before anything is drawn.
    control<QPushButton>(w(), "drawButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"输入坐标数大于自动搜索坐标数，\n程序自动退出计算"});
    EXPECT_EQ(dialogs.takeTitles(), Texts{"提示"});
    EXPECT_TRUE(drawn().empty());

    control<QSpinBox>(w(), "countSpin")->setValue(2);  // below the number found: only the first two points
    control<QPushButton>(w(), "drawButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"绘图完毕"});
    ASSERT_EQ(drawn().lines.size(), 1U);
    // The end point is (-0.25, 0), because column 2 was left empty.
    EXPECT_EQ(drawn().lines[0].end, (CadPoint{-0.25, 0, 0}));
}

TEST_F(DrawingAssistantTest, TheOriginIsSubtractedInTheUserSystem) {
    put(2, 1, "3123.4");
    put(2, 2, "567.8");
    put(3, 1, "3000");
    put(3, 2, "500");
    // Worked example: (3123.4 − 3000, 567.8 − 500) = (123.4, 67.8) in the user system, which the
    // UCS at (100000, 200000) puts at world x 100123.4; the second point is the origin itself,
    // user (0, 0).
    control<QSpinBox>(w(), "originXSpin")->setValue(3000);
    control<QSpinBox>(w(), "originYSpin")->setValue(500);
    drawing().window().setUcs({100000, 200000, 0});
    control<QPushButton>(w(), "drawButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"绘图完毕"});
    ASSERT_EQ(drawn().lines.size(), 1U);
    const CadPoint user = drawing().window().worldToUser(drawn().lines[0].start);
    EXPECT_NEAR(user.x, 123.4, 1e-6);
    EXPECT_NEAR(user.y, 67.8, 1e-6);
    EXPECT_NEAR(drawn().lines[0].start.x, 100123.4, 1e-6);
    EXPECT_EQ(drawing().window().worldToUser(drawn().lines[0].end), (CadPoint{0, 0, 0}));
}

TEST_F(DrawingAssistantTest, RemarksComeFromTheirOwnRowsWhateverTheStartRow) {
    // X in column 3 and Y in column 4, rows 10 to 12.
    for (int r = 10; r <= 12; ++r) {
        put(r, 3, std::to_string(r * 10).c_str());
        put(r, 4, "1");
    }
    put(30, 1, "甲");
    put(31, 1, "5.5");
    put(32, 1, "丙");
    selectCell(10, 3);
    // the start cell from the active cell; the count 2 stays within 3
    control<QCheckBox>(w(), "startFromActiveCellToggle")->click();
    EXPECT_EQ(control<QSpinBox>(w(), "startRowSpin")->value(), 10);
    EXPECT_EQ(control<QSpinBox>(w(), "startColumnSpin")->value(), 3);
    EXPECT_FALSE(control<QSpinBox>(w(), "startRowSpin")->isEnabled());
    EXPECT_EQ(control<QCheckBox>(w(), "startFromActiveCellToggle")->text(), "拾取X位置完毕");
    control<QSpinBox>(w(), "countSpin")->setValue(3);
    // The remarks start at row 30 even though the points start at row 10; point k takes remark row
    // 30 + k.
    selectCell(30, 1);
    control<QCheckBox>(w(), "remarksToggle")->click();
    control<QPushButton>(w(), "drawButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"绘图完毕"});
    ASSERT_EQ(drawn().texts.size(), 3U);
    EXPECT_EQ(drawn().texts[0].text, "甲");
    // A number cell used as a remark is written as its text, 5.5.
    EXPECT_EQ(drawn().texts[1].text, "5.5");
    // Texts sit at their points: the third is row 12, (120, 1).
    EXPECT_EQ(drawn().texts[2].position, (CadPoint{120, 1, 0}));

    control<QCheckBox>(w(), "startFromActiveCellToggle")->click();
    EXPECT_TRUE(control<QSpinBox>(w(), "startRowSpin")->isEnabled());
    EXPECT_EQ(control<QCheckBox>(w(), "startFromActiveCellToggle")->text(), "自动拾取X位置");
}

TEST_F(DrawingAssistantTest, AStartCellBelowTooFewPointsTakesTheCountFound) {
    // Starting at row 5, column 2, only rows 5 and 6 hold an X, so the search finds 2 points where
    // 9 were asked.
    put(5, 2, "1");
    put(5, 3, "1");
    put(6, 2, "2");
    control<QSpinBox>(w(), "countSpin")->setValue(9);
    selectCell(5, 2);
    control<QCheckBox>(w(), "startFromActiveCellToggle")->click();
    // Rather than refusing, the toggle lowers the count to the number found and turns on the count
    // search.
    EXPECT_EQ(dialogs.takeTexts(), Texts{"输入坐标数大于自动搜索坐标数，\n坐标数自动改为自动搜索个数"});
    EXPECT_TRUE(control<QCheckBox>(w(), "countFromSheetToggle")->isChecked());
    EXPECT_EQ(control<QSpinBox>(w(), "countSpin")->value(), 2);
    EXPECT_FALSE(control<QSpinBox>(w(), "countSpin")->isEnabled());
}

TEST_F(DrawingAssistantTest, BadCellsDrawNothing) {
    put(2, 1, "10");
    put(2, 2, "20");
    put(3, 1, "30");
    put(3, 2, "北");  // a text where a number belongs
    put(4, 1, "50");
    put(4, 2, "60");
    control<QSpinBox>(w(), "countSpin")->setValue(3);
    control<QPushButton>(w(), "drawButton")->click();
    // The bad cell is found before anything is drawn, so the error leaves the drawing empty.
    EXPECT_EQ(dialogs.takeTexts(), Texts{"意外错误:请将AutoCAD设置为画图状态，请重新操作"});
    EXPECT_EQ(dialogs.takeTitles(), Texts{"错误"});
    EXPECT_TRUE(drawn().empty()) << "not even the first line";
    // The draw button is usable again after the error.
    EXPECT_TRUE(control<QPushButton>(w(), "drawButton")->isEnabled());

    put(3, 2, "40");
    put(3, 1, "=\"x\"");  // a formula giving a text ends the count: the count is then too large
    control<QPushButton>(w(), "drawButton")->click();
    // This run shows two messages: one box, then the count refusal, since the search stops before
    // the point count.
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"错误--未打开Excel", "输入坐标数大于自动搜索坐标数，\n程序自动退出计算"}));
    EXPECT_TRUE(drawn().empty());
}

TEST_F(DrawingAssistantTest, NoWorkbookRunning) {
    workbook().close();  // the only workbook has no changes: nothing asked
    ASSERT_FALSE(workbook().isRunning());
    control<QPushButton>(w(), "drawButton")->click();
    // With no workbook, the search reports that and finds no points, so the count is refused as
    // well.
    EXPECT_EQ(dialogs.takeTexts(), (Texts{"错误--未打开Excel", "输入坐标数大于自动搜索坐标数，\n程序自动退出计算"}));
    control<QCheckBox>(w(), "remarksToggle")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"错误--未打开Excel"});
    // The remark position falls back to the start cell's row.
    EXPECT_EQ(control<QLabel>(w(), "remarkRowLabel")->text(), "行:2") << "the remarks start at the start cell";
    EXPECT_TRUE(drawn().empty());
}

TEST_F(DrawingAssistantTest, TheDrawingIsStartedWhenItIsNotRunning) {
    put(2, 1, "1");
    put(2, 2, "1");
    put(3, 1, "2");
    put(3, 2, "2");
    drawing().window().close();
    ASSERT_FALSE(drawing().running());
    // Clicking draw starts the drawing first, then draws into it.
    control<QPushButton>(w(), "drawButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"绘图完毕"});
    EXPECT_TRUE(drawing().running());
    EXPECT_EQ(drawn().lines.size(), 1U);
}

TEST_F(DrawingAssistantTest, TheRunButtonWaitsForTheRunToEnd) {
    for (int r = 2; r <= 6; ++r) {
        put(r, 1, std::to_string(r).c_str());
        put(r, 2, "0");
    }
    control<QSpinBox>(w(), "countSpin")->setValue(5);
    int clicksDuringRun = 0;
    bool disabledDuringRun = false;
    QTimer probe;
    probe.setInterval(0);
    // The timer fires from the event loop that drawPoints keeps running; each tick records whether
    // the button is greyed, then clicks it anyway.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!control<QPushButton>(w(), "drawButton")->isEnabled()) disabledDuringRun = true;
        control<QPushButton>(w(), "drawButton")->click();  // refused while the run is on
        ++clicksDuringRun;
    });
    probe.start();
    w().drawPoints();
    probe.stop();
    EXPECT_GT(clicksDuringRun, 0);
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_EQ(dialogs.takeTexts(), Texts{"绘图完毕"});
    // Five points give four lines: none of the clicks during the run drew anything.
    EXPECT_EQ(drawn().lines.size(), 4U);
    EXPECT_TRUE(control<QPushButton>(w(), "drawButton")->isEnabled());
}

TEST_F(DrawingAssistantTest, TheMainWindowFollowsTheMovedWindow) {
    MainWindow& main = *windows.mainWindow;
    main.show();
    const QPoint mainAt = main.pos();
    w().show();
    QApplication::processEvents();
    // Only a move made after showing drags the main window along.
    EXPECT_EQ(main.pos(), mainAt) << "creating and placing the window leaves the main window alone";
    w().move(w().pos() + QPoint(-40, 25));
    QApplication::processEvents();
    const QRect frame = w().frameGeometry();
    // The main window sits against the assistant frame's right edge, with the same top.
    EXPECT_EQ(main.pos(), QPoint(frame.x() + frame.width(), frame.y()));
    w().hide();
    main.hide();
}

TEST_F(DrawingAssistantTest, TheWindowIsActiveWhenTheApplicationComesBack) {
    w().show();
    windows.bearingDistanceWindow->show();
    windows.bearingDistanceWindow->activateWindow();
    QApplication::processEvents();
    // A state change to inactive and back makes the visible assistant take activation from
    // whichever window was active.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w());

    // Hidden, it takes nothing over.
    w().hide();
    windows.bearingDistanceWindow->activateWindow();
    QApplication::processEvents();
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QApplication::processEvents();
    EXPECT_NE(QApplication::activeWindow(), &w());
    windows.bearingDistanceWindow->hide();
}

// The main window's batch (its defaults: every 10 m, stakes at offset 0) into the workbook, drawn by
// the drawing assistant, saved as DXF and read back: every station where the alignment puts it.
TEST_F(DrawingAssistantTest, ABatchOfStationsDrawnAndSavedAsDxf) {
    // The batch fills the workbook that the assistant then reads.
    control<QPushButton>(*windows.mainWindow, "batchButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"坐标计算完成"});
    const ElementList elements = ReadElements(ExampleElementTable());
    // The same plan the batch used gives every station its expected position.
    const BatchPlan plan = PlanBatch(elements, 10);
    test::RecordingReport report;
    std::vector<StationPoint> stations;
    for (std::int64_t i = 0; i < plan.Count; ++i) {
        stations.push_back(PointAtChainage(elements, plan.chainage(i), report).value());
    }
    // The left stakes (offset 0: the centre line) from B2 on, the chainages as remarks from A2 on.
    selectCell(2, 2);
    control<QCheckBox>(w(), "startFromActiveCellToggle")->click();
    // The count search finds exactly one row per batch station.
    control<QCheckBox>(w(), "countFromSheetToggle")->click();
    EXPECT_EQ(control<QSpinBox>(w(), "countSpin")->value(), plan.Count);
    selectCell(2, 1);
    control<QCheckBox>(w(), "remarksToggle")->click();
    // The UCS origin and the subtracted origin are equal, so sheet − origin + UCS origin leaves
    // world coordinates equal to the sheet's.
    drawing().window().setUcs({404000, 597000, 0});
    control<QSpinBox>(w(), "originXSpin")->setValue(404000);  // the sheet's coordinates shifted into the user system
    control<QSpinBox>(w(), "originYSpin")->setValue(597000);
    control<QPushButton>(w(), "drawButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), Texts{"绘图完毕"});

    test::TempFolder folder;
    const std::filesystem::path file = folder / "stations.dxf";
    dialogs.answerSaveFile(file);
    ASSERT_TRUE(drawing().window().saveAs());
    const DxfReadResult read = ReadDxf(file);
    // One line joins each pair of consecutive stations, and each station gets one text.
    ASSERT_EQ(read.drawing.lines.size(), stations.size() - 1);
    ASSERT_EQ(read.drawing.texts.size(), stations.size());
    for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
        EXPECT_NEAR(read.drawing.lines[i].start.x, stations[i].X, 1e-3) << i;
        EXPECT_NEAR(read.drawing.lines[i].start.y, stations[i].Y, 1e-3) << i;
        EXPECT_NEAR(read.drawing.lines[i].end.x, stations[i + 1].X, 1e-3) << i;
        EXPECT_NEAR(read.drawing.lines[i].end.y, stations[i + 1].Y, 1e-3) << i;
    }
    // Text 12 is the 13th station, at 12 × 10 = 120 m.
    EXPECT_EQ(read.drawing.texts[12].text, "120");

    // A second reader checks the saved file when it is available; without it, the test notes its
    // absence and ends here.
    const std::optional<std::string> dump = test::RunEzdxf(test::kEzdxfDumpLinesAndTexts, file);
    if (!dump) {
        test::NoteEzdxfMissing();
        return;
    }
    std::istringstream in(*dump);
    std::string line;
    std::getline(in, line);  // version and code page
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());  // Python writes a decimal point
        std::string kind, layer;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        fields >> kind >> layer >> x1 >> y1 >> x2 >> y2;
        // Only LINE rows are compared, in drawing order; text rows are skipped.
        if (kind != "LINE") continue;
        // More lines than station pairs would index past the stations, so the test stops there.
        ASSERT_LT(lines + 1, stations.size());
        EXPECT_NEAR(x1, stations[lines].X, 1e-3) << lines;
        EXPECT_NEAR(y1, stations[lines].Y, 1e-3) << lines;
        EXPECT_NEAR(x2, stations[lines + 1].X, 1e-3) << lines;
        EXPECT_NEAR(y2, stations[lines + 1].Y, 1e-3) << lines;
        ++lines;
    }
    EXPECT_EQ(lines, stations.size() - 1);
}

}  // namespace
}  // namespace ferolin
