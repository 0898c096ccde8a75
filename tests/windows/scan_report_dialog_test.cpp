// 断面扫描报告 in the one-click tunnel window: a point file to a workbook report, its sections, its PDF.
#include "windows/tunnel/scan_report_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "support/control.h"
#include "support/generated_scan.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/kit/long_action.h"
#include "windows/main/main_window.h"
#include "windows/profile/profile_window.h"
#include "windows/tunnel/over_under_break_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// One comma-separated point line, name then x, y, z, newline-terminated, in the column order of
// the header the first test writes.
std::string PointLine(const ScanPointInput& p) {
    return p.name + "," + NumberToText(p.x) + "," + NumberToText(p.y) + "," + NumberToText(p.z) + "\n";
}

class ScanReportDialogTest : public ::testing::Test {
protected:
    // The dialog is opened from the over/under-break window's button and then found as its child
    // by object name; an ASSERT failing in SetUp stops the test before its body runs.
    void SetUp() override {
        CreateWindows(windows, dialogs);
        control<QPushButton>(*windows.overUnderBreakWindow, "scanReportButton")->click();
        dialog = control<ScanReportDialog>(*windows.overUnderBreakWindow, "ScanReportDialog");
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    // at takes a chainage, a distance along the outline, an offset and a name; the tests treat a
    // positive offset as outside the outline and a negative one as inside.
    test::ScanGenerator gen;
    test::ScriptedDialogs dialogs;
    Windows windows;
    ScanReportDialog* dialog = nullptr;
    TempFolder folder;
};

TEST_F(ScanReportDialogTest, APointFileBecomesAReportSectionBySection) {
    // Section K0+110: points every 0.1 m around the outline, 0.2 m outside; K0+120: two points inside;
    // one bad line between them.
    std::string text = "点名,X,Y,Z\n";
    int count = 0;
    // Stepping by 0.1 in floating point makes the exact number of points uncertain, so count
    // records how many were made and is checked against the table below.
    for (double s = 0.05; s < 42.35; s += 0.1) text += PointLine(gen.at(110, s, 0.2, "A-" + std::to_string(count++)));
    // The single line whose X is not a number, reported as the one line not computed.
    text += "bad,abc,1,2\n";
    text += PointLine(gen.at(120, 20, -0.3, "B-1")) + PointLine(gen.at(120, 21, -0.1, "B-2"));
    const auto points = folder / "scan.csv";
    WriteBytes(points, text);
    control<QLineEdit>(*dialog, "pointFileEdit")->setText(QString::fromStdString(points.string()));
    // .xlsx is added
    control<QLineEdit>(*dialog, "reportFileEdit")->setText(QString::fromStdString((folder / "报告").string()));

    ASSERT_TRUE(dialog->runReport());
    EXPECT_EQ(dialogs.takeTitles(), std::vector<QString>{"断面扫描报告"});
    const std::vector<QString> shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("1行没有计算")) << shown[0].toStdString();
    // An xlsx workbook is a zip archive, so a written report begins with PK.
    EXPECT_EQ(ReadBytes(folder / "报告.xlsx").substr(0, 2), "PK");

    ASSERT_TRUE(dialog->Report().has_value());
    const auto& sections = dialog->Report()->sections;
    ASSERT_EQ(sections.size(), 3u);  // K0+115 between them has no point and is listed
    ASSERT_EQ(control<QTableWidget>(*dialog, "sectionTable")->rowCount(), 3);
    EXPECT_EQ(control<QTableWidget>(*dialog, "sectionTable")->item(0, 0)->text(), "K0+110");
    EXPECT_EQ(control<QTableWidget>(*dialog, "sectionTable")->item(0, 2)->text(), QString::number(count));
    // The measured value of the first section matches the 0.2 offset the points were placed at.
    EXPECT_NEAR(control<QTableWidget>(*dialog, "sectionTable")->item(0, 3)->text().toDouble(), 0.2, 0.002);
    // The middle section has no points, yet it still gets its own row.
    EXPECT_EQ(control<QTableWidget>(*dialog, "sectionTable")->item(1, 2)->text(), "0");
    EXPECT_TRUE(control<QPushButton>(*dialog, "openWorkbookButton")->isEnabled());
    // Cancel is offered only while a run is in progress.
    EXPECT_FALSE(control<QPushButton>(*dialog, "cancelButton")->isEnabled());

    // The PDF: one page per section.
    const auto pdf = folder / "报告.pdf";
    ASSERT_TRUE(dialog->savePdf(pdf));
    EXPECT_EQ(ReadBytes(pdf).substr(0, 5), "%PDF-");
}

TEST_F(ScanReportDialogTest, BadFieldsAreRefusedWithAReason) {
    const struct {
        const char* points;
        const char* spacing;
        const char* report;
        const char* message;
    } cases[] = {
        {"", "5", "r.xlsx", "请选择点文件"},
        {"p.csv", "abc", "r.xlsx", "断面间距和超限值必须是数字"},
        {"p.csv", "0", "r.xlsx", "断面间距应大于0，超限值应不小于0"},
        {"p.csv", "5", "", "请给出报告工作簿的文件名（.xlsx）"},
    };
    // The fields are checked before the point file is opened: p.csv does not exist, yet each case
    // gets its field message and not the open failure.
    for (const auto& c : cases) {
        control<QLineEdit>(*dialog, "pointFileEdit")->setText(c.points);
        control<QLineEdit>(*dialog, "spacingEdit")->setText(c.spacing);
        control<QLineEdit>(*dialog, "reportFileEdit")->setText(c.report);
        EXPECT_FALSE(dialog->runReport());
        EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{c.message});
    }
    // A file that is not there: the run says so and no section stands.
    control<QLineEdit>(*dialog, "pointFileEdit")->setText(QString::fromStdString((folder / "none.csv").string()));
    control<QLineEdit>(*dialog, "reportFileEdit")->setText(QString::fromStdString((folder / "r.xlsx").string()));
    EXPECT_FALSE(dialog->runReport());
    const std::vector<QString> shown = dialogs.takeTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("断面扫描报告未能完成：无法打开点文件")) << shown[0].toStdString();
    EXPECT_FALSE(dialog->Report().has_value());
    // With no report standing, there is nothing to save as PDF.
    EXPECT_FALSE(control<QPushButton>(*dialog, "savePdfButton")->isEnabled());
}

TEST_F(ScanReportDialogTest, ARunHoldsTheFieldsAndStopsAtCancel) {
    // A large file: the run is still reading when the first event comes round.
    std::string text;
    const std::string line = PointLine(gen.at(110, 3, 0.1, "P"));
    // 300000 copies of one point make the read long enough for the zero-time timer, fired from the
    // events runReport processes while it works, to find the run still going.
    for (int i = 0; i < 300000; ++i) text += line;
    const auto points = folder / "big.csv";
    WriteBytes(points, text);
    const auto report = folder / "r.xlsx";
    // The report file already exists with known content, so the check after cancelling proves it
    // was not overwritten.
    WriteBytes(report, "old");
    control<QLineEdit>(*dialog, "pointFileEdit")->setText(QString::fromStdString(points.string()));
    control<QLineEdit>(*dialog, "reportFileEdit")->setText(QString::fromStdString(report.string()));
    bool runHeld = false;
    bool cancelOffered = false;
    // Runs during runReport: it records the held run button with its tooltip and the offered
    // cancel, then cancels.
    QTimer::singleShot(0, dialog, [&] {
        runHeld = !control<QPushButton>(*dialog, "runButton")->isEnabled() &&
                  !control<QPushButton>(*dialog, "runButton")->toolTip().isEmpty();
        cancelOffered = control<QPushButton>(*dialog, "cancelButton")->isEnabled();
        control<QPushButton>(*dialog, "cancelButton")->click();
    });
    EXPECT_FALSE(dialog->runReport());
    EXPECT_TRUE(runHeld);
    EXPECT_TRUE(cancelOffered);
    EXPECT_EQ(control<QLabel>(*dialog, "summaryLabel")->text(), "已取消：报告没有写出");
    EXPECT_EQ(ReadBytes(report), "old");
    // After a cancel the run can be started again and cancel is withdrawn.
    EXPECT_TRUE(control<QPushButton>(*dialog, "runButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*dialog, "cancelButton")->isEnabled());
}

// While a large file is read the gauge says so; a run cancelled then leaves the last finished report shown,
// and it can still be opened.
TEST_F(ScanReportDialogTest, TheGaugeShowsTheReadingAndACancelledRunKeepsTheLastReport) {
    std::string small;
    for (int i = 0; i < 20; ++i) small += PointLine(gen.at(110, 1 + i, 0.1, "A" + std::to_string(i)));
    WriteBytes(folder / "small.csv", small);
    control<QLineEdit>(*dialog, "pointFileEdit")->setText(QString::fromStdString((folder / "small.csv").string()));
    control<QLineEdit>(*dialog, "reportFileEdit")->setText(QString::fromStdString((folder / "r.xlsx").string()));
    // A finished small run first, so a report stands before the long run starts.
    ASSERT_TRUE(dialog->runReport());
    auto* table = control<QTableWidget>(*dialog, "sectionTable");
    ASSERT_EQ(table->rowCount(), 1);
    const QString finished = control<QLabel>(*dialog, "summaryLabel")->text();

    std::string big;
    const std::string line = PointLine(gen.at(120, 3, 0.1, "P"));
    for (int i = 0; i < 300000; ++i) big += line;
    WriteBytes(folder / "big.csv", big);
    control<QLineEdit>(*dialog, "pointFileEdit")->setText(QString::fromStdString((folder / "big.csv").string()));
    QString gauge;
    bool busy = false;
    int rowsMeanwhile = -1;
    QTimer::singleShot(0, dialog, [&] {
        gauge = control<QProgressBar>(*dialog, "progressBar")->text();
        // The busy cursor is set only for the run and is back to the arrow once runReport returns.
        busy = dialog->cursor().shape() == Qt::BusyCursor;
        // The old table is still shown while the new file is read; the rows are not cleared at the
        // start of a run.
        rowsMeanwhile = table->rowCount();
        control<QPushButton>(*dialog, "cancelButton")->click();
    });
    EXPECT_FALSE(dialog->runReport());
    EXPECT_TRUE(gauge.startsWith("正在读入点文件")) << gauge.toStdString();
    EXPECT_TRUE(busy);
    EXPECT_EQ(rowsMeanwhile, 1);
    EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);

    EXPECT_EQ(control<QLabel>(*dialog, "summaryLabel")->text(), "已取消：报告没有写出；下表仍为上次完成的报告");
    ASSERT_TRUE(dialog->Report().has_value());
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), "K0+110");
    EXPECT_TRUE(control<QPushButton>(*dialog, "openWorkbookButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*dialog, "savePdfButton")->isEnabled());
    EXPECT_FALSE(finished.isEmpty());
}

// The run reads the element, profile and section tables: none of the three windows can empty them or open
// another file meanwhile, and a greyed menu item says why in the status bar when the mouse is on it.
TEST_F(ScanReportDialogTest, WhileARunGoesOnNoWindowChangesItsTablesAndGreyedItemsSayWhy) {
    std::string text;
    const std::string line = PointLine(gen.at(110, 3, 0.1, "P"));
    for (int i = 0; i < 300000; ++i) text += line;
    WriteBytes(folder / "big.csv", text);
    control<QLineEdit>(*dialog, "pointFileEdit")->setText(QString::fromStdString((folder / "big.csv").string()));
    control<QLineEdit>(*dialog, "reportFileEdit")->setText(QString::fromStdString((folder / "r.xlsx").string()));
    const std::vector<QMainWindow*> tableWindows = {windows.mainWindow, windows.profileWindow,
                                                    windows.overUnderBreakWindow};
    // Turning on editing first enables clear and add-row in all three windows, so finding them
    // disabled during the run shows that the run itself greyed them.
    for (QMainWindow* w : tableWindows) control<QCheckBox>(*w, "editToggle")->click();  // 修改: 清空 is enabled
    // Copies taken before the run, compared afterwards to prove nothing changed the tables.
    const TextTable elements = windows.mainWindow->ElementTable();
    const TextTable profile = windows.profileWindow->ProfileTable();
    const TextTable section = windows.overUnderBreakWindow->SectionTable();
    // The expected tooltip and status tip, built from the run's name the same way the windows
    // build it.
    const QString reason = LongAction::Reason("断面扫描报告");

    QString statusOnGreyedItem;
    QTimer::singleShot(0, dialog, [&] {
        for (QMainWindow* w : tableWindows) {
            SCOPED_TRACE(w->objectName().toStdString());
            for (const char* name : {"clearButton", "addRowButton"}) {
                EXPECT_FALSE(control<QPushButton>(*w, name)->isEnabled()) << name;
                EXPECT_EQ(control<QPushButton>(*w, name)->toolTip(), reason) << name;
            }
            EXPECT_FALSE(control<QCheckBox>(*w, "editToggle")->isEnabled());
            EXPECT_FALSE(control<QAction>(*w, "openTableAction")->isEnabled());
            EXPECT_EQ(control<QAction>(*w, "openTableAction")->statusTip(), reason);
            // Clicking a disabled button does nothing in Qt, so this is expected to leave each
            // table as it was.
            control<QPushButton>(*w, "clearButton")->click();
        }
        // The mouse rests on the greyed "打开平曲线参数".
        MainWindow& main = *windows.mainWindow;
        main.show();
        auto* file = control<QMenu>(main, "fileMenu");
        // A real popup and a mouse move over the greyed item: the menu puts that action's status
        // tip in the main window's status bar.
        file->popup(main.mapToGlobal(QPoint(0, 0)));
        const QPoint on = file->actionGeometry(control<QAction>(main, "openTableAction")).center();
        QMouseEvent move(QEvent::MouseMove, on, file->mapToGlobal(on), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(file, &move);
        statusOnGreyedItem = main.statusBar()->currentMessage();
        file->hide();
        // Cancelling ends the run so runReport returns; the menu is hidden first so no popup
        // outlives the check.
        control<QPushButton>(*dialog, "cancelButton")->click();
    });
    EXPECT_FALSE(dialog->runReport());
    EXPECT_EQ(statusOnGreyedItem, reason);
    EXPECT_EQ(windows.mainWindow->ElementTable(), elements);
    EXPECT_EQ(windows.profileWindow->ProfileTable(), profile);
    EXPECT_EQ(windows.overUnderBreakWindow->SectionTable(), section);
    // Once the run ends, every window gets its clear button and open action back.
    for (QMainWindow* w : tableWindows) {
        EXPECT_TRUE(control<QPushButton>(*w, "clearButton")->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(control<QAction>(*w, "openTableAction")->isEnabled()) << w->objectName().toStdString();
    }
}

}  // namespace
}  // namespace ferolin
