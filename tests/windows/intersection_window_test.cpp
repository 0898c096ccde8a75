/*
 * Tests the intersection window, which computes a curve table from its point table, refuses bad
 * input, generates an element table into the main window and writes the curve table to the
 * workbook. The last test covers the joint check window that the main window opens. The fixture
 * builds the whole window set over scripted dialogs and a recording spreadsheet, and reaches
 * widgets through test::control by their names. Most checks rebuild the expected result with the
 * core functions on the same table and start chainage 0, and compare the window's output to it.
 */
#include "windows/alignment/intersection_window.h"

#include <cmath>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/numbers.h"
#include "io/table_file.h"
#include "support/control.h"
#include "support/recording_report.h"
#include "support/recording_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/alignment/joint_check_window.h"
#include "windows/kit/long_action.h"
#include "windows/kit/table_grid.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

// Each test gets a fresh window set, so nothing computed or answered in one test reaches another.
class IntersectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The windows are created first and the spreadsheet pointer is set after, so workbook
        // output from any window lands in the recording sheet.
        CreateWindows(windows, dialogs);
        windows.spreadsheet = &sheet;
        form = windows.intersectionWindow;
        main = windows.mainWindow;
    }
    // Every answer queued with answerYesNo, answerOpenFile and similar calls must be consumed by
    // the test, so a dialog that never appeared fails it.
    void TearDown() override { dialogs.expectAllUsed(); }

    // The grid's text at a table cell.
    static std::string gridCell(TableGrid* grid, int row, int column) { return grid->table().cell(row, column); }

    // Declared before windows, so members are destroyed in reverse order and the sheet and dialogs
    // outlive the windows that point at them.
    test::RecordingSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    Windows windows;
    // Non-owning pointers into the window set, valid from SetUp until the fixture is destroyed.
    IntersectionWindow* form = nullptr;
    MainWindow* main = nullptr;
};

TEST_F(IntersectionWindowTest, ComputesTheCurveTableOfItsPoints) {
    EXPECT_EQ(form->windowTitle(), "交点法");
    EXPECT_TRUE(control<QAction>(*main, "intersectionAction")->isEnabled());
    control<QPushButton>(*form, "computeButton")->click();
    // The expected texts come from the core chain on the example table at start chainage 0, with
    // no window involved, so the grid must match the core cell for cell.
    const auto expected = CurveTableTexts(ComputeCurveTable(ReadIntersectionTable(ExampleIntersectionTable()), 0));
    ASSERT_EQ(control<TableGrid>(*form, "curveGrid")->table().rowCount(), static_cast<int>(expected.size()));
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            // The streamed row and column name the failing cell.
            EXPECT_EQ(gridCell(control<TableGrid>(*form, "curveGrid"), static_cast<int>(r), static_cast<int>(c)),
                      expected[r][c])
                << r << "," << c;
        }
    }
    ASSERT_TRUE(form->LastCurveTable().has_value());
    // The example table yields two curve rows, which the result label reports as "2个交点".
    EXPECT_EQ(form->LastCurveTable()->Rows.size(), 2u);
    EXPECT_TRUE(control<QLabel>(*form, "resultLabel")->text().startsWith("2个交点"))
        << control<QLabel>(*form, "resultLabel")->text().toStdString();

    // A start chainage moves every main point by as much.
    const double zh = form->LastCurveTable()->Rows[0].ZH;
    control<QLineEdit>(*form, "startChainageEdit")->setText("1000");
    control<QPushButton>(*form, "computeButton")->click();
    // Each main point moves by exactly the start chainage: a ZH of 120.5 becomes 1120.5 once 1000
    // is entered, within 1e-9.
    EXPECT_NEAR(form->LastCurveTable()->Rows[0].ZH, zh + 1000, 1e-9);
}

// A JD file opened after a computation: the curve table and its line of the points it replaced go.
TEST_F(IntersectionWindowTest, OpeningAJdFileClearsTheCurveTableOfThePreviousPoints) {
    // Taken before any computation, so the later check compares against the grid's own empty
    // state, whatever fixed rows that keeps.
    const int emptyRows = control<TableGrid>(*form, "curveGrid")->table().rowCount();
    control<QPushButton>(*form, "computeButton")->click();
    ASSERT_GT(control<TableGrid>(*form, "curveGrid")->table().rowCount(), emptyRows);
    ASSERT_TRUE(form->LastCurveTable().has_value());
    const test::TempFolder folder;
    TextTable points = ExampleIntersectionTable();
    // One changed cell makes the loaded table distinguishable from the example already in the
    // window.
    points.setCell(2, 4, "150");
    SaveTableFile(points, folder / "jd.csv");
    // The answer is queued before the action is triggered so that the open-file dialog the action
    // shows can consume it.
    dialogs.answerOpenFile(folder / "jd.csv");
    control<QAction>(*form, "openTableAction")->trigger();
    EXPECT_EQ(form->PointTable().cell(2, 4), "150");
    EXPECT_FALSE(form->LastCurveTable().has_value());
    EXPECT_EQ(control<TableGrid>(*form, "curveGrid")->table().rowCount(), emptyRows);
    EXPECT_TRUE(control<QLabel>(*form, "resultLabel")->text().isEmpty());
}

TEST_F(IntersectionWindowTest, RefusalsNameThePointAndEmptyTheCurveTable) {
    control<QPushButton>(*form, "computeButton")->click();
    form->PointTableModel().setCell(2, 3, "abc");  // JD1's radius
    control<QPushButton>(*form, "computeButton")->click();
    // takeTexts returns, and removes, every message shown since the last call, so exactly one
    // refusal is expected here.
    auto texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith("交点表无法计算\nJD1")) << texts[0].toStdString();
    EXPECT_FALSE(form->LastCurveTable().has_value());
    // After a refusal the grid holds a single row and no curve table is kept.
    EXPECT_EQ(control<TableGrid>(*form, "curveGrid")->table().rowCount(), 1);

    // Spirals too long for the deflection.
    form->PointTableModel().setCell(2, 3, "600");
    // With a radius of 600 and both 900 cells, the third column setting from the previous step no
    // longer applies, so only the spiral lengths can cause this refusal.
    form->PointTableModel().setCell(2, 4, "900");
    form->PointTableModel().setCell(2, 5, "900");
    control<QPushButton>(*form, "computeButton")->click();
    texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains("JD1")) << texts[0].toStdString();

    // The letter O in place of zeros makes the start chainage unreadable, so the refusal names the
    // 起点里程 field rather than a point.
    control<QLineEdit>(*form, "startChainageEdit")->setText("K1+2OO");
    control<QPushButton>(*form, "computeButton")->click();
    texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith("输入数据错误\n起点里程")) << texts[0].toStdString();
}

// The generated table goes into the main window only after a yes; its main points then come out of the
// main window's own station computation where the curve table puts them.
TEST_F(IntersectionWindowTest, GeneratedElementsReplaceTheMainTableAfterAQuestion) {
    const TextTable before = main->ElementTable();
    // Answering no to the question must leave the main table unchanged; the question itself counts
    // as the one message.
    dialogs.answerYesNo(false);
    control<QPushButton>(*form, "generateButton")->click();
    auto texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith("用交点表生成的")) << texts[0].toStdString();
    EXPECT_EQ(main->ElementTable(), before);

    // After a yes, two messages are expected: the same question and the "已生成" confirmation.
    dialogs.answerYesNo(true);
    control<QPushButton>(*form, "generateButton")->click();
    texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[1].startsWith("已生成")) << texts[1].toStdString();
    // The main table must equal what the core builds from the window's own point table at start
    // chainage 0.
    EXPECT_EQ(main->ElementTable(), ElementTableFromIntersections(ReadIntersectionTable(form->PointTable()), 0));
    EXPECT_TRUE(control<QLabel>(*main, "fileLabel")->text().contains("交点法生成"));

    const CurveTable curves = ComputeCurveTable(ReadIntersectionTable(form->PointTable()), 0);
    const ElementList elements = ReadElements(main->ElementTable());
    for (const CurveRow& row : curves.Rows) {
        // The five main points of each curve, paired with the chainage at which the curve table
        // places them.
        const std::pair<double, PlanPoint> points[] = {{row.ZH, row.ZHPoint},
                                                       {row.HY, row.HYPoint},
                                                       {row.QZ, row.QZPoint},
                                                       {row.YH, row.YHPoint},
                                                       {row.HZ, row.HZPoint}};
        for (const auto& [chainage, expected] : points) {
            // A fresh report per lookup keeps one point's messages from mixing with the next.
            test::RecordingReport report;
            // The main window's elements are walked independently of the curve table; agreement
            // within 2e-5 in X and Y shows that the generated elements reproduce the curves.
            const auto p = PointAtChainage(elements, chainage, report);
            ASSERT_TRUE(p.has_value()) << row.Name << " " << chainage;
            EXPECT_NEAR(p->X, expected.X, 2e-5) << row.Name << " " << chainage;
            EXPECT_NEAR(p->Y, expected.Y, 2e-5) << row.Name << " " << chainage;
        }
    }
}

// The generated table keeps every digit of its numbers; the main grid shows them without the float noise,
// each whole within its column (no text cut off at both ends), and edits them with every digit.
TEST_F(IntersectionWindowTest, GeneratedNumbersAreShownWholeAndWithoutNoise) {
    // Shown so that the grid has real column widths to measure the shown texts against.
    main->show();
    dialogs.answerYesNo(true);
    control<QPushButton>(*form, "generateButton")->click();
    // Drops the question and the confirmation, which the preceding test already checks.
    dialogs.takeTexts();
    TableGrid* grid = control<TableGrid>(*main, "tableGrid");
    const TextTable& table = grid->table();
    const QFontMetrics metrics(grid->font());
    int shortened = 0;
    // Table row 0 is left out of the model, so table row r appears as model row r - 1.
    for (int row = 1; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            const std::string& stored = table.cell(row, column);
            const QModelIndex index = grid->model()->index(row - 1, column);
            const std::string shown = index.data(Qt::DisplayRole).toString().toStdString();
            // The edit role must give back the stored text with every digit, whatever the display
            // shortens.
            EXPECT_EQ(index.data(Qt::EditRole).toString().toStdString(), stored);
            // Four pixels of margin keep a shown text from touching the column's edges.
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(shown)), grid->columnWidth(column) - 4)
                << shown << " in column " << column;
            if (shown == stored) continue;
            ++shortened;
            // Only the noise (or the exponent of "3e+06") differs: both read as numbers within 1e-9 of each
            // other relatively.
            const double value = TextToNumber(stored);
            EXPECT_LE(std::abs(TextToNumber(shown) - value), std::abs(value) * 1e-9) << stored << " shown " << shown;
        }
    }
    // At least one cell must be shortened; otherwise the loop would check nothing about the noise
    // removal.
    EXPECT_GT(shortened, 0);
}

// Export writes table cell (r, c) to sheet cell (r + 1, c + 1): the sheet counts from one.
TEST_F(IntersectionWindowTest, CurveTableGoesIntoTheWorkbookRowByRow) {
    control<QPushButton>(*form, "curveTableToWorkbookButton")->click();
    auto texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "直曲表输出完成！");
    const auto expected = CurveTableTexts(ComputeCurveTable(ReadIntersectionTable(form->PointTable()), 0));
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            EXPECT_EQ(sheet.cell(static_cast<int>(r) + 1, static_cast<int>(c) + 1), expected[r][c]);
        }
    }
}

TEST_F(IntersectionWindowTest, WaitsWhileALongActionRuns) {
    {
        // While busy is alive, the long action blocks the buttons that read or write outside the
        // window; it releases them when busy goes out of scope.
        LongAction busy(windows.longActions, QStringLiteral("批量计算坐标"), {}, {});
        for (QPushButton* b : {control<QPushButton>(*form, "generateButton"),
                               control<QPushButton>(*form, "curveTableToWorkbookButton")}) {
            EXPECT_FALSE(b->isEnabled());
            // The tooltip gives the running action's name through LongAction::Reason, so the user
            // learns why the button is disabled.
            EXPECT_EQ(b->toolTip(), LongAction::Reason(QStringLiteral("批量计算坐标")));
        }
        EXPECT_TRUE(control<QPushButton>(*form, "computeButton")->isEnabled());  // reads only the window's own table
    }
    // Outside the inner scope the LongAction is destroyed, and the generate button is enabled
    // again.
    EXPECT_TRUE(control<QPushButton>(*form, "generateButton")->isEnabled());
}

TEST_F(IntersectionWindowTest, JointCheckPassesTheExampleAndMarksATypingError) {
    JointCheckWindow* check = windows.jointCheckWindow;
    // Triggering the main window's check action shows the joint check window and checks the main
    // table.
    control<QAction>(*main, "checkElementTableAction")->trigger();
    EXPECT_TRUE(check->isVisible());
    // One joint lies between each pair of consecutive elements, so 5 elements give 4 joints.
    const int joints = CountElements(ExampleElementTable()) - 1;
    EXPECT_EQ(control<QTableWidget>(*check, "jointTable")->rowCount(), joints);
    EXPECT_TRUE(main->statusBar()->currentMessage().contains("全部在限差内"))
        << main->statusBar()->currentMessage().toStdString();

    // 1 cm typed into the start X of row 3: the joints before and after it are marked and coloured.
    TextTable typed = ExampleElementTable();
    // Adds 0.01 to the number in cell (3, 3) and writes it back as text.
    typed.setCell(3, 3, NumberToText(TextToNumber(typed.cell(3, 3)) + 0.01));
    main->ElementTableModel().replace(typed);
    control<QAction>(*main, "checkElementTableAction")->trigger();
    // An out-of-tolerance joint leaves the main status bar empty instead of showing the all-within
    // message.
    EXPECT_TRUE(main->statusBar()->currentMessage().isEmpty());
    int marked = 0;
    for (int r = 0; r < control<QTableWidget>(*check, "jointTable")->rowCount(); ++r) {
        // A row's first cell is coloured (255, 205, 205) exactly when its joint is marked, so the
        // colour and Joints() must agree row by row.
        const bool red =
            control<QTableWidget>(*check, "jointTable")->item(r, 0)->background().color() == QColor(255, 205, 205);
        EXPECT_EQ(red, check->Joints()[static_cast<std::size_t>(r)].Marked()) << r;
        marked += red ? 1 : 0;
    }
    // A shifted start of one element breaks the joint before it and the joint after it, so exactly
    // two are marked.
    EXPECT_EQ(marked, 2);
    EXPECT_TRUE(control<QLabel>(*check, "summaryLabel")->text().contains("有2个超出限差"));

    // A gap tolerance that is not a number is refused with a message naming 间隙限差.
    control<QLineEdit>(*check, "gapEdit")->setText("x");
    control<QPushButton>(*check, "checkButton")->click();
    const auto texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith("输入数据错误\n间隙限差")) << texts[0].toStdString();
    // The check window was shown by the action, so it is hidden again before the fixture ends.
    check->hide();
}

}  // namespace
}  // namespace ferolin
