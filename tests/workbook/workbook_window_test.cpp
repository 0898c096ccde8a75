#include "workbook/workbook_window.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "core/alignment/batch.h"
#include "core/errors.h"
#include "io/xlsx_writer.h"
#include "support/openpyxl_reader.h"
#include "support/python_checker.h"
#include "support/stored_zip.h"
#include "support/temp_folder.h"
#include "ui/failure_text.h"
#include "windows/main/main_window.h"
#include "windows/support/scripted_dialogs.h"
#include "windows/window_set.h"
#include "workbook/number_format.h"

namespace ferolin::workbook {
namespace {

using test::TempFolder;

// A workbook of two sheets as another program writes it: dates (a custom format and Excel's built-in
// 14), a number with three decimals and a formula.
void WriteTwoSheetWorkbook(const std::filesystem::path& file) {
    const std::string command =
        "/usr/bin/python3 -c 'import openpyxl,sys,datetime\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = \"数据\"\n"
        "ws[\"A1\"] = datetime.date(2024, 3, 15); ws[\"A1\"].number_format = \"yyyy-mm-dd\"\n"
        "ws[\"B1\"] = 1.5; ws[\"B1\"].number_format = \"0.000\"\n"
        "ws[\"C1\"] = \"=B1*2\"\n"
        "ws[\"A2\"] = 45366; ws[\"A2\"].number_format = \"mm-dd-yy\"\n"
        "two = wb.create_sheet(\"第二页\"); two[\"A1\"] = \"x\"; two[\"B2\"] = 7\n"
        "wb.save(sys.argv[1])' '" +
        file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

class WorkbookWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        dialogs.expectAllUsed();
        QApplication::processEvents();
    }

    // The value of a cell of the active workbook, as the drawing assistant reads it.
    CellValue get(int row, int column) { return window.SpreadsheetGetCell(row, column); }
    std::string text(int row, int column) { return get(row, column).text; }
    double number(int row, int column) {
        const CellValue v = get(row, column);
        EXPECT_EQ(v.kind, CellValue::Kind::Number) << row << "," << column << " holds " << v.text;
        return v.number;
    }
    // Writes a batch-like table: a header row, ten stations and the label formula.
    void putBatchTable() {
        const BatchCells header = BatchHeaders("0", "0");
        for (int c = 0; c < kBatchColumns; ++c)
            window.SpreadsheetPutCell(header[static_cast<std::size_t>(c)], 1, c + 1);
        for (int i = 0; i < 10; ++i) {
            window.SpreadsheetPutCell(std::to_string(i * 10), i + 2, 1);
            window.SpreadsheetPutCell("404424.426", i + 2, 2);
            window.SpreadsheetPutCell("59°1′46.6″", i + 2, 7);
        }
        window.SpreadsheetPutCell(kStationLabelFormula, 2, 10);
    }
    SheetView& active() { return *window.activeWorkbook(); }

    test::ScriptedDialogs dialogs;
    WorkbookWindow window{dialogs};
};

TEST_F(WorkbookWindowTest, TheFiveOperations) {
    // Not running: nothing to write into, attach to or read from.
    EXPECT_FALSE(window.isRunning());
    EXPECT_THROW(window.SpreadsheetPutCell("1", 1, 1), Error);
    EXPECT_THROW(window.SpreadsheetAttach(), Error);
    EXPECT_THROW((void)window.SpreadsheetGetCell(1, 1), Error);
    EXPECT_THROW((void)window.SpreadsheetActiveCell(), Error);

    window.SpreadsheetOpen();
    EXPECT_TRUE(window.isRunning());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.workbookCount(), 1);
    putBatchTable();
    EXPECT_EQ(text(1, 2), "0m左边桩X坐标");
    EXPECT_EQ(number(2, 1), 0);
    EXPECT_EQ(number(11, 1), 90);
    EXPECT_EQ(number(2, 2), 404424.426);
    EXPECT_EQ(get(2, 10).kind, CellValue::Kind::Text);
    EXPECT_EQ(text(2, 10), "K0+0");
    window.SpreadsheetPutCell("1234.5", 2, 1);
    EXPECT_EQ(text(2, 10), "K1+234.5");
    EXPECT_EQ(get(3, 10).kind, CellValue::Kind::Empty);
    window.SpreadsheetPutCell("=1/0", 3, 10);
    EXPECT_EQ(text(3, 10), "#DIV/0!");
    EXPECT_EQ(window.SpreadsheetActiveCell(), std::make_pair(1, 1));
    active().setCurrentAddress({7, 3});
    EXPECT_EQ(window.SpreadsheetActiveCell(), std::make_pair(7, 3));
    EXPECT_THROW(window.SpreadsheetPutCell("1", 0, 1), Error);
    EXPECT_THROW(window.SpreadsheetPutCell("1", 1, kMaxColumns + 1), Error);
    EXPECT_THROW(window.SpreadsheetPutCell("=1+", 1, 1), Error);
    EXPECT_EQ(text(1, 1), "里程");

    // A second workbook becomes the active one; the first keeps its cells.
    window.SpreadsheetOpen();
    EXPECT_EQ(window.workbookCount(), 2);
    EXPECT_EQ(get(1, 1).kind, CellValue::Kind::Empty);
    EXPECT_EQ(window.SpreadsheetActiveCell(), std::make_pair(1, 1));
    window.Tabs->setCurrentIndex(0);
    EXPECT_EQ(text(1, 1), "里程");
    window.SpreadsheetAttach();

    // Closed (its changes thrown away), it is no longer running: writes fail and the caller says so.
    dialogs.answerSaveChanges(SaveChoice::Discard);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"是否保存对“工作簿1”的更改？"});
    EXPECT_FALSE(window.isRunning());
    EXPECT_EQ(window.workbookCount(), 0);
    EXPECT_THROW(window.SpreadsheetPutCell("1", 1, 1), Error);
    EXPECT_THROW(window.SpreadsheetAttach(), Error);
    // Started again, it has a fresh workbook.
    window.SpreadsheetOpen();
    EXPECT_EQ(window.workbookCount(), 1);
    EXPECT_EQ(get(1, 1).kind, CellValue::Kind::Empty);
    window.SpreadsheetPutCell("x", 1, 1);
    EXPECT_EQ(text(1, 1), "x");
    active().sheetModel().setModified(false);
}

TEST_F(WorkbookWindowTest, TypingIntoCellsAndTheBars) {
    window.ShowWorkbook();
    SheetView& view = active();
    view.setFocus();
    QTest::keyClick(&view, '1');  // typing opens the cell's editor with that key
    auto* editor = view.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "2.5");
    EXPECT_EQ(editor->text(), "12.5");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(number(1, 1), 12.5);
    EXPECT_EQ(view.currentAddress(), (CellAddress{2, 1}));
    EXPECT_EQ(window.NameBox->text(), "A2");

    // The formula bar stores its text into the current cell and shows a formula as typed.
    window.FormulaBar->setText("=A1*2");
    QTest::keyClick(window.FormulaBar, Qt::Key_Return);
    EXPECT_EQ(number(2, 1), 25);
    view.setCurrentAddress({2, 1});
    EXPECT_EQ(window.FormulaBar->text(), "=A1*2");
    view.setCurrentAddress({1, 1});
    window.FormulaBar->setText("'0012");
    QTest::keyClick(window.FormulaBar, Qt::Key_Return);
    EXPECT_EQ(text(1, 1), "0012");
    EXPECT_EQ(number(2, 1), 24);  // A1 is a text now, read as its number

    // A formula that cannot be read is refused with its reason; the cell keeps its content.
    view.setCurrentAddress({1, 1});
    window.FormulaBar->setText("=SUM(");
    QTest::keyClick(window.FormulaBar, Qt::Key_Return);
    EXPECT_EQ(dialogs.takeTitles(), std::vector<QString>{"错误"});
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(text(1, 1), "0012");

    // The name box moves to the cell typed into it.
    window.NameBox->setText("c7");
    QTest::keyClick(window.NameBox, Qt::Key_Return);
    EXPECT_EQ(window.SpreadsheetActiveCell(), std::make_pair(7, 3));
    EXPECT_EQ(window.NameBox->text(), "C7");
    // Beyond the rows shown at first: the grid grows.
    window.NameBox->setText("B5000");
    QTest::keyClick(window.NameBox, Qt::Key_Return);
    EXPECT_EQ(window.SpreadsheetActiveCell(), std::make_pair(5000, 2));
    EXPECT_GE(view.model()->rowCount(), 5000);
    view.sheetModel().setModified(false);
}

// A text that would read as a formula or carries its own apostrophe: the formula bar shows it as it must
// be typed again, so confirming the bar unchanged keeps the text.
TEST_F(WorkbookWindowTest, TextsTypedWithAnApostropheSurviveTheFormulaBar) {
    window.ShowWorkbook();
    SheetView& view = active();
    const struct {
        const char* typed;
        const char* text;
    } cases[] = {{"'=abc", "=abc"}, {"'=A2*2", "=A2*2"}, {"''引号", "'引号"}, {"'007", "007"}};
    int row = 1;
    for (const auto& c : cases) {
        view.setCurrentAddress({row, 1});
        window.FormulaBar->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(window.FormulaBar, Qt::Key_Return);
        EXPECT_EQ(get(row, 1).kind, CellValue::Kind::Text) << c.typed;
        EXPECT_EQ(text(row, 1), c.text) << c.typed;
        // Back on the cell, the bar shows what was typed; Return on it changes nothing.
        view.setCurrentAddress({row + 1, 1});
        view.setCurrentAddress({row, 1});
        EXPECT_EQ(window.FormulaBar->text().toStdString(), c.typed);
        QTest::keyClick(window.FormulaBar, Qt::Key_Return);
        EXPECT_EQ(get(row, 1).kind, CellValue::Kind::Text) << c.typed;
        EXPECT_EQ(text(row, 1), c.text) << c.typed;
        row += 2;
    }
    EXPECT_TRUE(dialogs.takeTexts().empty());
    view.sheetModel().setModified(false);
}

// Closing a cycle turns every formula on it, and those reading it, into #REF!: the grid repaints all of
// them, not just the cell typed into; breaking the cycle repaints them again.
TEST_F(WorkbookWindowTest, TheCellsOfAClosedCycleAreRepainted) {
    window.ShowWorkbook();
    SheetView& view = active();
    SheetModel& model = view.sheetModel();
    const auto typeInto = [&](CellAddress a, const char* typed) {
        view.setCurrentAddress(a);
        window.FormulaBar->setText(QString::fromUtf8(typed));
        QTest::keyClick(window.FormulaBar, Qt::Key_Return);
    };
    typeInto({1, 1}, "=B2+1");
    typeInto({2, 2}, "=C3");
    typeInto({4, 4}, "=A1&\"!\"");
    QApplication::processEvents();
    EXPECT_EQ(text(4, 4), "1!");
    std::vector<std::pair<QModelIndex, QModelIndex>> repainted;
    const auto connection = QObject::connect(&model, &QAbstractItemModel::dataChanged,
                                             [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                                 repainted.emplace_back(topLeft, bottomRight);
                                             });
    const auto wasRepainted = [&](CellAddress a) {
        return std::any_of(repainted.begin(), repainted.end(), [&](const auto& range) {
            return range.first.row() <= a.row - 1 && a.row - 1 <= range.second.row() &&
                   range.first.column() <= a.column - 1 && a.column - 1 <= range.second.column();
        });
    };
    const CellAddress shown[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    const struct {
        const char* typed;
        std::vector<std::string> texts;  // A1, B2, C3, D4 afterwards
    } steps[] = {{"=A1", {"#REF!", "#REF!", "#REF!", "#REF!"}}, {"7", {"8", "7", "7", "8!"}}};
    for (const auto& step : steps) {
        repainted.clear();
        typeInto({3, 3}, step.typed);
        QApplication::processEvents();
        for (std::size_t i = 0; i < 4; ++i) {
            const CellAddress a = shown[i];
            EXPECT_EQ(model.index(a.row - 1, a.column - 1).data().toString().toStdString(), step.texts[i])
                << step.typed << " in C3: " << AddressText(a);
            EXPECT_TRUE(wasRepainted(a)) << step.typed << " in C3: " << AddressText(a) << " was not repainted";
        }
    }
    QObject::disconnect(connection);
    model.setModified(false);
}

TEST_F(WorkbookWindowTest, CopyPasteAndDelete) {
    window.SpreadsheetOpen();
    window.SpreadsheetPutCell("1.5", 1, 1);
    window.SpreadsheetPutCell("a\tb", 1, 2);
    window.SpreadsheetPutCell("=A1*2", 2, 1);
    SheetView& view = active();
    view.selectionModel()->select(QItemSelection(view.model()->index(0, 0), view.model()->index(1, 1)),
                                  QItemSelectionModel::ClearAndSelect);
    view.setFocus();
    QTest::keyClick(view.viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "1.5\t\"a\tb\"\n3\t\n");

    // Pasted values land from the current cell on; a pasted formula is a formula again.
    QApplication::clipboard()->setText("10\t=D5+1\r\n文字\t\r\n");
    view.setCurrentAddress({5, 4});
    QTest::keyClick(view.viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(number(5, 4), 10);
    EXPECT_EQ(number(5, 5), 11);
    EXPECT_EQ(text(6, 4), "文字");
    EXPECT_EQ(get(6, 5).kind, CellValue::Kind::Empty);

    view.selectionModel()->select(QItemSelection(view.model()->index(0, 0), view.model()->index(0, 1)),
                                  QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(view.viewport(), Qt::Key_Delete);
    EXPECT_EQ(get(1, 1).kind, CellValue::Kind::Empty);
    EXPECT_EQ(get(1, 2).kind, CellValue::Kind::Empty);
    EXPECT_EQ(number(2, 1), 0);  // its formula read A1
    view.sheetModel().setModified(false);
}

// After going to XFD1048576, Ctrl+A selects the whole sheet: Delete empties what is there, and a copy
// of 1.7e10 cells is refused with a message; the window goes on either way.
TEST_F(WorkbookWindowTest, AWholeSheetSelectionIsDeletedAndItsCopyRefused) {
    window.SpreadsheetOpen();
    window.SpreadsheetPutCell("1", 1, 1);
    window.SpreadsheetPutCell("=A1+1", 500, 300);
    window.SpreadsheetPutCell("x", kMaxRows, kMaxColumns);
    SheetView& view = active();
    view.setFocus();
    view.setCurrentAddress({kMaxRows, kMaxColumns});
    QTest::keyClick(view.viewport(), Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText("before");
    QTest::keyClick(view.viewport(), Qt::Key_C, Qt::ControlModifier);
    const std::vector<QString> texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts.front().contains(QStringLiteral("超过了复制的上限10000000个"))) << texts.front().toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    QTest::keyClick(view.viewport(), Qt::Key_Delete);
    EXPECT_EQ(view.sheetModel().sheet().cellCount(), 0u);
    EXPECT_EQ(get(kMaxRows, kMaxColumns).kind, CellValue::Kind::Empty);
    view.sheetModel().setModified(false);
}

// The same with accessibility on (a screen reader, or a desktop whose accessibility bus is on): the grid
// announces the selection without listing its 1.7e10 cells, so Ctrl+A and Delete end at once and quietly.
// (Listed, the cells take every byte there is; under a memory limit the user read "std::bad_alloc".)
// Accessibility is on only where the platform has a bridge to an accessibility bus: the test
// WorkbookAccessibility runs this one on X (xvfb-run) with a session bus and
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; on the offscreen platform it is skipped.
TEST_F(WorkbookWindowTest, AWholeSheetSelectionWithAccessibilityOnListsNoCells) {
    const auto book = window.SpreadsheetOpen();
    window.SpreadsheetPutCell(book, "1", 1, 1);
    window.SpreadsheetPutCell(book, "x", kMaxRows, kMaxColumns);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessible::setActive(true);
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000)) {
        active().sheetModel().setModified(false);
        GTEST_SKIP() << "no accessibility bridge on this platform";
    }
    window.NameBox->setText("XFD1048576");
    QTest::keyClick(window.NameBox, Qt::Key_Return);
    SheetView& view = active();
    ASSERT_EQ(view.currentAddress(), (CellAddress{kMaxRows, kMaxColumns}));
    QTest::keyClick(view.viewport(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectionModel()->selection().size(), 1);
    QTest::keyClick(view.viewport(), Qt::Key_Delete);
    EXPECT_EQ(view.sheetModel().sheet().cellCount(), 0u);
    view.sheetModel().setModified(false);
}

// A failure's message is its own text, but running out of memory is said in words, never as the name of a
// C++ type.
TEST(FailureText, RunningOutOfMemoryIsSaidInWords) {
    EXPECT_EQ(FailureText(std::bad_alloc()), OutOfMemoryText());
    EXPECT_EQ(FailureText(std::bad_array_new_length()), OutOfMemoryText());
    EXPECT_TRUE(OutOfMemoryText().startsWith("内存不足"));
    EXPECT_EQ(FailureText(Error("单元格不在工作表范围内")), "单元格不在工作表范围内");
}

// A CSV wider than a sheet opens what fits, says what was left out, and a save over it asks first.
TEST_F(WorkbookWindowTest, ACsvWiderThanASheetSaysWhatWasLeftOut) {
    TempFolder folder;
    const auto file = folder / "wide.csv";
    std::string line = "1";
    for (int c = 2; c <= kMaxColumns + 3; ++c) line += "," + std::to_string(c);
    test::WriteBytes(file, line + "\r\n");
    ASSERT_TRUE(window.openFile(file));
    const std::vector<QString> texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts.front().contains(QStringLiteral("16387个字段"))) << texts.front().toStdString();
    EXPECT_EQ(number(1, kMaxColumns), kMaxColumns);
    dialogs.answerYesNo(false);
    EXPECT_FALSE(window.SaveClick());
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(test::ReadBytes(file), line + "\r\n");
}

TEST_F(WorkbookWindowTest, ClosingAsksAboutEachChangedWorkbook) {
    TempFolder folder;
    window.SpreadsheetOpen();
    window.SpreadsheetPutCell("1", 1, 1);
    window.SpreadsheetOpen();  // unchanged: no question
    window.SpreadsheetOpen();
    window.SpreadsheetPutCell("3", 1, 1);

    dialogs.answerSaveChanges(SaveChoice::Cancel);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isRunning());
    EXPECT_EQ(window.workbookCount(), 3);
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"是否保存对“工作簿1”的更改？"});

    // Every question comes before anything is saved or closed. Save asks for a file (the first workbook);
    // cancelling that dialog keeps everything open, the one answered 不保存 included.
    dialogs.answerSaveChanges(SaveChoice::Save);
    dialogs.answerSaveChanges(SaveChoice::Discard);
    dialogs.answerSaveFile(std::nullopt);
    EXPECT_FALSE(window.CloseApplication());
    EXPECT_EQ(window.workbookCount(), 3);
    dialogs.takeTexts();

    dialogs.answerSaveChanges(SaveChoice::Save);
    dialogs.answerSaveChanges(SaveChoice::Discard);
    dialogs.answerSaveFile(folder / "一.xlsx");
    EXPECT_TRUE(window.CloseApplication());
    EXPECT_EQ(dialogs.takeTexts(),
              (std::vector<QString>{"是否保存对“工作簿1”的更改？", "是否保存对“工作簿3”的更改？"}));
    EXPECT_FALSE(window.isRunning());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(std::filesystem::exists(folder / "一.xlsx"));
}

TEST_F(WorkbookWindowTest, SavedAndOpenedAgainGivesTheSameCells) {
    TempFolder folder;
    window.SpreadsheetOpen();
    putBatchTable();
    window.SpreadsheetPutCell("TRUE", 12, 1);
    window.SpreadsheetPutCell("'007", 12, 2);
    window.SpreadsheetPutCell("=SUM(A2:A11)", 12, 3);
    window.SpreadsheetPutCell("a,\"b\"\n", 12, 4);
    const Sheet& original = active().sheetModel().sheet();

    ASSERT_TRUE(window.saveWorkbook(active(), folder / "批量.xlsx"));
    ASSERT_TRUE(window.saveWorkbook(active(), folder / "批量.csv"));
    EXPECT_FALSE(active().sheetModel().isModified());
    EXPECT_EQ(window.Tabs->tabText(0), "批量.csv");

    ASSERT_TRUE(window.openFile(folder / "批量.xlsx"));
    ASSERT_EQ(window.workbookCount(), 2);
    const Sheet& fromXlsx = active().sheetModel().sheet();
    // Every cell as typed (formulas included) and as shown.
    original.forEachCell([&](CellAddress a, const SheetValue& v, const std::string*) {
        EXPECT_EQ(fromXlsx.input(a), original.input(a)) << AddressText(a);
        EXPECT_EQ(fromXlsx.value(a), v) << AddressText(a);
    });
    EXPECT_EQ(fromXlsx.cellCount(), original.cellCount());

    // The first workbook holds 批量.csv now: a copy of the file opens as a workbook of its own.
    std::filesystem::copy_file(folder / "批量.csv", folder / "批量2.csv");
    ASSERT_TRUE(window.openFile(folder / "批量2.csv"));
    const Sheet& fromCsv = active().sheetModel().sheet();
    // A CSV file holds what the cells show; a text that reads as a number is a number there.
    original.forEachCell([&](CellAddress a, const SheetValue& v, const std::string*) {
        if (a == CellAddress{12, 2}) return;
        EXPECT_EQ(DisplayText(fromCsv.value(a)), DisplayText(v)) << AddressText(a);
    });
    EXPECT_EQ(fromCsv.value({12, 2}), SheetValue::Number(7));
    EXPECT_EQ(fromCsv.cellCount(), original.cellCount());
    EXPECT_EQ(window.Tabs->tabText(2), "批量2.csv");

    // An independent reader sees the values and the computed label without recalculating.
    if (const auto dump = test::DumpXlsxWithOpenpyxl(folder / "批量.xlsx")) {
        EXPECT_NE(dump->find("A1|s|里程\n"), std::string::npos) << *dump;
        EXPECT_NE(dump->find("B2|n|404424.426\n"), std::string::npos) << *dump;
        EXPECT_NE(dump->find("J2|f|" + std::string(kStationLabelFormula) + "|K0+0\n"), std::string::npos) << *dump;
        EXPECT_NE(dump->find("C12|f|=SUM(A2:A11)|450\n"), std::string::npos) << *dump;
    } else {
        std::cout << "[ NOTICE ] python3-openpyxl is not installed: the independent check was skipped\n";
    }
    for (int i = 0; i < window.workbookCount(); ++i) window.workbookAt(i)->sheetModel().setModified(false);
}

// A file that is open already is not opened into a second tab of the same name: its workbook comes to the
// front, read again in its place when the file changed since and the workbook holds nothing unsaved.
TEST_F(WorkbookWindowTest, AFileOpenAlreadyComesToTheFrontInsteadOfASecondTab) {
    TempFolder folder;
    const auto file = folder / "a.xlsx";
    const auto book = window.SpreadsheetOpen();
    window.SpreadsheetPutCell(book, "first", 1, 1);
    ASSERT_TRUE(window.saveWorkbook(active(), file));
    SheetView* opened = &active();
    window.NewClick();
    ASSERT_EQ(window.workbookCount(), 2);

    ASSERT_TRUE(window.openFile(file));
    EXPECT_EQ(window.workbookCount(), 2);
    EXPECT_EQ(&active(), opened);
    EXPECT_EQ(window.StatusNote->text(), "“a.xlsx”已经打开");
    ASSERT_TRUE(window.openFile(folder.path() / "." / "a.xlsx"));  // the same file by another path
    EXPECT_EQ(window.workbookCount(), 2);

    // Another program writes the file: the unchanged workbook is read again in its tab.
    const auto changedAt = [&file] {
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    };
    window.Tabs->setCurrentIndex(1);
    window.SpreadsheetPutCell("second", 1, 1);
    ASSERT_TRUE(window.saveWorkbook(active(), folder / "b.xlsx"));
    std::filesystem::copy_file(folder / "b.xlsx", file, std::filesystem::copy_options::overwrite_existing);
    changedAt();
    ASSERT_TRUE(window.openFile(file));
    EXPECT_EQ(window.workbookCount(), 2);
    EXPECT_EQ(&active(), opened);
    EXPECT_EQ(text(1, 1), "second");
    EXPECT_FALSE(active().sheetModel().isModified());

    // A workbook with unsaved changes is only brought to the front: nothing typed is lost.
    window.SpreadsheetPutCell("typed", 1, 1);
    changedAt();
    window.Tabs->setCurrentIndex(1);
    ASSERT_TRUE(window.openFile(file));
    EXPECT_EQ(&active(), opened);
    EXPECT_EQ(text(1, 1), "typed");
    EXPECT_EQ(window.workbookCount(), 2);
    for (int i = 0; i < window.workbookCount(); ++i) window.workbookAt(i)->sheetModel().setModified(false);
}

TEST_F(WorkbookWindowTest, OpensWhatOpenpyxlWroteAndComputesItsFormulas) {
    if (!test::OpenpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
    TempFolder folder;
    const auto file = folder / "点.xlsx";
    const std::string command =
        "/usr/bin/python3 -c 'import openpyxl,sys\n"
        "wb = openpyxl.Workbook(); ws = wb.active\n"
        "ws.append([\"K0+000\", 404424.426, 597987.49]); ws[\"D1\"] = \"=B1+C1\"\n"
        "wb.create_sheet(\"二\"); wb.save(sys.argv[1])' '" +
        file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(window.openFile(file));
    EXPECT_TRUE(window.isRunning());
    EXPECT_EQ(text(1, 1), "K0+000");
    EXPECT_EQ(number(1, 2), 404424.426);
    EXPECT_EQ(number(1, 4), 404424.426 + 597987.49);
    // Every sheet is opened, the first one shown.
    ASSERT_EQ(active().sheetModel().sheetCount(), 2);
    EXPECT_EQ(active().sheetModel().sheetAt(1).name, "二");
    EXPECT_EQ(active().sheetModel().activeSheet(), 0);
    EXPECT_FALSE(active().sheetModel().isModified());
}

// Opened, edited and saved, a workbook keeps every sheet under its name, and each cell's number format;
// dates and fixed decimals show as their formats say.
TEST_F(WorkbookWindowTest, AnEditedWorkbookKeepsItsSheetsNamesAndNumberFormats) {
    if (!test::OpenpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
    TempFolder folder;
    const auto file = folder / "两页.xlsx";
    WriteTwoSheetWorkbook(file);
    ASSERT_TRUE(window.openFile(file));
    const auto shown = [&](int row, int column) {
        return active().sheetModel().index(row - 1, column - 1).data().toString();
    };
    EXPECT_EQ(shown(1, 1), "2024-03-15");
    EXPECT_EQ(shown(2, 1), "2024-03-15");
    EXPECT_EQ(shown(1, 2), "1.500");
    EXPECT_EQ(number(1, 1), 45366);  // the value stays the serial number
    EXPECT_EQ(number(1, 3), 3);
    window.SpreadsheetPutCell("改", 1, 4);
    ASSERT_TRUE(window.SaveClick());
    const auto dump = test::DumpSheetsWithOpenpyxl(file);
    ASSERT_TRUE(dump);
    EXPECT_EQ(*dump,
              "[数据]\n"
              "A1|2024-03-15 00:00:00|yyyy-mm-dd\nB1|1.5|0.000\nC1|=B1*2|3|General\nD1|改|General\n"
              "A2|2024-03-15 00:00:00|mm-dd-yy\n"
              "[第二页]\nA1|x|General\nB2|7|General\n");
}

// Every function a surveyor's sheet uses, typed, saved, opened again, edited and saved: openpyxl reads each
// formula back with the value it gives for the edited inputs (worked by hand, not by the program).
TEST_F(WorkbookWindowTest, EveryFunctionKeepsItsFormulaAndValueThroughSaveAndOpen) {
    if (!test::OpenpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
    TempFolder folder;
    window.SpreadsheetOpen();
    struct Case {
        const char* formula;
        const char* cached;  // as Python shows the value openpyxl reads
    };
    // Inputs: A1 = 3, A2 = 4, A3 = 测量abc, A4 = -7.5, A5 = 0.5 (typed as 0.25 and edited after the open).
    const Case cases[] = {
        {"=IF(A1>2,\"大\",\"小\")", "'大'"},
        {"=IF(AND(A1>2,A2>3),1,0)", "1"},
        {"=IF(OR(A1>5,A2>5),1,0)", "0"},
        {"=IF(NOT(A1>5),1,0)", "1"},
        {"=IFERROR(1/0,\"无\")", "'无'"},
        {"=MIN(A1:A5)", "-7.5"},
        {"=MAX(A1:A5)", "4"},
        {"=AVERAGE(A1,A2)", "3.5"},
        {"=COUNT(A1:A5)", "4"},
        {"=COUNTA(A1:A5)", "5"},
        {"=SQRT(A2)", "2"},
        {"=ROUND(PI(),4)", "3.1416"},
        {"=ROUND(SIN(PI()/6),6)", "0.5"},
        {"=COS(0)", "1"},
        {"=ROUND(TAN(PI()/4),6)", "1"},
        {"=ROUND(DEGREES(ASIN(A5)),6)", "30"},
        {"=ROUND(DEGREES(ACOS(A5)),6)", "60"},
        {"=ROUND(DEGREES(ATAN(1)),6)", "45"},
        {"=ROUND(DEGREES(ATAN2(A1,A2)),6)", "53.130102"},  // atan2(4, 3): x comes first
        {"=ROUND(RADIANS(180),6)", "3.141593"},
        {"=MOD(-3,2)", "1"},
        {"=POWER(A2,0.5)", "2"},
        {"=ROUNDUP(2.1,0)", "3"},
        {"=ROUNDDOWN(-2.19,1)", "-2.1"},
        {"=TRUNC(A4)", "-7"},
        {"=LEFT(A3,2)", "'测量'"},
        {"=RIGHT(A3,3)", "'abc'"},
        {"=MID(A3,2,2)", "'量a'"},
        {"=LEN(A3)", "5"},
        {"=CONCATENATE(\"K\",A1,\"+\",A2)", "'K3+4'"},
        {"=VALUE(\"12.5\")+1", "13.5"},
        {"=VLOOKUP(4,A1:A5,1,FALSE)", "4"},
        {"=INDEX(A1:A5,3)", "'测量abc'"},
        {"=MATCH(4,A1:A5,0)", "2"},
    };
    const char* inputs[] = {"3", "4", "测量abc", "-7.5", "0.25"};
    for (int r = 0; r < 5; ++r) window.SpreadsheetPutCell(inputs[r], r + 1, 1);
    int row = 1;
    for (const Case& c : cases) window.SpreadsheetPutCell(c.formula, row++, 2);
    const auto file = folder / "函数.xlsx";
    ASSERT_TRUE(window.saveWorkbook(active(), file));
    ASSERT_TRUE(window.openFile(file));
    window.SpreadsheetPutCell("0.5", 5, 1);
    ASSERT_TRUE(window.saveWorkbook(active(), file));
    const auto dump = test::DumpSheetsWithOpenpyxl(file);
    ASSERT_TRUE(dump);
    row = 1;
    for (const Case& c : cases) {
        const std::string line = "B" + std::to_string(row++) + "|" + c.formula + "|" + c.cached + "|General\n";
        EXPECT_NE(dump->find(line), std::string::npos) << line << "not in:\n" << *dump;
    }
}

// A date typed into a cell is its serial number shown as a date, and edited as the date; a text that
// only looks like one stays text.
TEST_F(WorkbookWindowTest, TypedDatesBecomeDates) {
    window.SpreadsheetOpen();
    struct Case {
        const char* typed;
        double serial;      // 0: not a date
        const char* shown;  // in the grid and in the formula bar
    };
    // Serials checked with Python: (date - date(1899, 12, 30)).days, one less before 1900-03-01.
    const Case cases[] = {
        {"2026-12-13", 46369, "2026-12-13"},
        {"2026/12/13", 46369, "2026-12-13"},
        {"2026-12-13 08:30", 46369 + 8.5 / 24, "2026-12-13 08:30"},
        {"2024-03-15", 45366, "2024-03-15"},
        {"2024-02-29", 45351, "2024-02-29"},
        {"1900-03-01", 61, "1900-03-01"},
        {"1900-02-28", 59, "1900-02-28"},
        {"2026-02-29", 0, "2026-02-29"},
        {"2026-13-01", 0, "2026-13-01"},
        {"2026-12-13 25:00", 0, "2026-12-13 25:00"},
        {"12-13", 0, "12-13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window.SpreadsheetPutCell(c.typed, 1, 1);
        if (c.serial != 0) {
            EXPECT_NEAR(number(1, 1), c.serial, 1e-9);
        } else {
            EXPECT_EQ(get(1, 1).kind, CellValue::Kind::Text);
        }
        EXPECT_EQ(active().sheetModel().index(0, 0).data().toString(), c.shown);
        window.SpreadsheetPutCell("", 1, 1);
    }
    // The formula bar edits a date cell as its date; a formula reading it sees the number.
    window.SpreadsheetPutCell("2026-12-13", 2, 1);
    window.SpreadsheetPutCell("=A2+1", 2, 2);
    EXPECT_EQ(number(2, 2), 46370);
    active().setCurrentAddress({2, 1});
    EXPECT_EQ(window.FormulaBar->text(), "2026-12-13");
    EXPECT_EQ(active().sheetModel().index(1, 0).data(Qt::EditRole).toString(), "2026-12-13");
    active().sheetModel().setModified(false);
}

TEST(NumberFormats, ShowNumbersAsTheirFormatsSay) {
    struct Case {
        double value;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {45366, "yyyy-mm-dd", "2024-03-15"},
        {45366, "mm-dd-yy", "2024-03-15"},  // Excel's built-in date 14
        {45366.5, "m/d/yy h:mm", "2024-03-15 12:00"},
        {45366, "yyyy/m/d", "2024/3/15"},
        {45366, "d-mmm-yy", "15-Mar-24"},
        {45366, "[$-409]dddd, mmmm d, yyyy", "Friday, March 15, 2024"},
        {45366, "yyyy\"年\"m\"月\"d\"日\"", "2024年3月15日"},
        {60, "yyyy-mm-dd", "1900-02-29"},
        {61, "yyyy-mm-dd", "1900-03-01"},
        {59, "yyyy-mm-dd", "1900-02-28"},
        {1, "yyyy-mm-dd", "1900-01-01"},
        {45366.75, "h:mm AM/PM", "6:00 PM"},
        {0.999999, "hh:mm:ss", "00:00:00"},  // rounds to the next day
        {45366.3541666667, "h:mm:ss", "8:30:00"},
        {1.5, "0.000", "1.500"},
        {-1.5, "0.000", "-1.500"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.25, "0.00%", "25.00%"},
        {2.5, "0", "3"},  // half away from zero, as spreadsheets round
        {1.005, "0.00", "1.01"},
        {9.995, "0.00", "10.00"},
        {999999.5, "#,##0", "1,000,000"},
        {12.3, "0.0\" m\"", "12.3 m"},
        {-1, "yyyy-mm-dd", nullptr},   // no date: shown as the number
        {3e6, "yyyy-mm-dd", nullptr},  // past 9999-12-31
        {1.5, "General", nullptr},
        {1.5, "@", nullptr},
    };
    for (const Case& c : cases) {
        const auto text = FormatNumber(c.value, c.code);
        if (c.text == nullptr) {
            EXPECT_FALSE(text) << c.code << " " << *text;
        } else {
            EXPECT_EQ(text.value_or("(none)"), c.text) << c.value << " " << c.code;
        }
    }
}

// A workbook of thousands of sheets (a scan report by name writes one per section) opens with a bounded
// run of tabs around the active sheet and a list of every sheet: choosing from either shows that sheet.
TEST_F(WorkbookWindowTest, AWorkbookOfThousandsOfSheetsShowsABoundedRunOfTabsAndAListOfAll) {
    constexpr int kSheets = 3000;
    TempFolder folder;
    std::vector<XlsxSheetCells> sheets;
    for (int i = 1; i <= kSheets; ++i) {
        sheets.push_back({"S" + std::to_string(i), {{1, 1, XlsxCell::Numeric(i)}}});
    }
    WriteXlsxFile(folder / "many.xlsx", sheets);
    window.show();
    ASSERT_TRUE(window.openFile(folder / "many.xlsx"));
    SheetView& view = active();
    ASSERT_EQ(view.sheetModel().sheetCount(), kSheets);
    QTabBar* tabs = view.sheetTabs();
    QComboBox* list = view.sheetList();
    EXPECT_EQ(tabs->count(), SheetView::kMaxSheetTabs);
    EXPECT_EQ(tabs->tabText(0), "S1");
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), kSheets);
    EXPECT_EQ(list->itemText(kSheets - 1), "S3000");

    // Chosen from the list: the tabs move to the sheet, which is current among them.
    list->setCurrentIndex(2499);
    emit list->activated(2499);
    EXPECT_EQ(view.sheetModel().activeSheet(), 2499);
    EXPECT_EQ(number(1, 1), 2500);
    EXPECT_EQ(tabs->count(), SheetView::kMaxSheetTabs);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "S2500");
    EXPECT_EQ(window.NameBox->text(), "A1");
    // A click on a tab shows the sheet it names.
    tabs->setCurrentIndex(tabs->currentIndex() + 3);
    EXPECT_EQ(view.sheetModel().activeSheet(), 2502);
    EXPECT_EQ(number(1, 1), 2503);
    EXPECT_EQ(list->currentIndex(), 2502);
    // The last sheets: the run ends with the last one.
    list->setCurrentIndex(kSheets - 1);
    emit list->activated(kSheets - 1);
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), "S3000");
    EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);

    // A workbook of a few sheets has a tab for each and no list.
    window.NewClick();
    EXPECT_EQ(active().sheetTabs()->count(), 1);
    EXPECT_FALSE(active().sheetList()->isVisible());
}

// Sheets are added after the active one, renamed (a name a sheet cannot have is refused with the reason
// and asked again) and removed (asked first when it holds cells; the last one stays); the operations of
// the rest of the program act on the active sheet.
TEST_F(WorkbookWindowTest, SheetsAreAddedRenamedAndRemoved) {
    TempFolder folder;
    window.SpreadsheetOpen();
    SheetModel& model = active().sheetModel();
    QTabBar* tabs = active().sheetTabs();
    window.SpreadsheetPutCell("first", 1, 1);
    window.InsertSheetAction->trigger();
    ASSERT_EQ(model.sheetCount(), 2);
    EXPECT_EQ(model.activeSheet(), 1);
    EXPECT_EQ(model.sheetAt(1).name, "Sheet2");
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(get(1, 1).kind, CellValue::Kind::Empty);
    window.SpreadsheetPutCell("second", 1, 1);
    window.SpreadsheetPutCell("2026-12-13", 2, 1);

    dialogs.answerInput(QStringLiteral("a/b"));
    dialogs.answerInput(QStringLiteral("sheet1"));
    dialogs.answerInput(QString(32, QLatin1Char('x')));
    dialogs.answerInput(QStringLiteral("第二页"));
    window.RenameSheetAction->trigger();
    EXPECT_EQ(dialogs.takeTexts(),
              (std::vector<QString>{"工作表名“a/b”不能含有 [ ] : * ? / \\ 这些字符", "已经有名为“sheet1”的工作表",
                                    "工作表名“" + QString(32, QLatin1Char('x')) + "”太长（最多31个字符）"}));
    dialogs.takeTitles();
    EXPECT_EQ(model.sheetAt(1).name, "第二页");
    EXPECT_EQ(tabs->tabText(1), "第二页");
    dialogs.answerInput(std::nullopt);  // cancelled: nothing changes
    window.RenameSheetAction->trigger();
    EXPECT_EQ(model.sheetAt(1).name, "第二页");
    // A double click on a tab renames that sheet (here it keeps its name after a refused one).
    tabs->setCurrentIndex(0);
    dialogs.answerInput(QStringLiteral("Sheet1"));
    dialogs.answerInput(QStringLiteral("第二页"));
    emit tabs->tabBarDoubleClicked(1);
    EXPECT_EQ(model.activeSheet(), 1);
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"已经有名为“Sheet1”的工作表"});
    dialogs.takeTitles();
    EXPECT_EQ(model.sheetAt(1).name, "第二页");

    // A click on a tab shows that sheet, at the cell that was current on it.
    active().setCurrentAddress({2, 1});
    tabs->setCurrentIndex(0);
    EXPECT_EQ(model.activeSheet(), 0);
    EXPECT_EQ(text(1, 1), "first");
    EXPECT_EQ(window.SpreadsheetActiveCell(), std::make_pair(1, 1));
    EXPECT_EQ(window.NameBox->text(), "A1");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(text(1, 1), "second");
    EXPECT_EQ(window.SpreadsheetActiveCell(), std::make_pair(2, 1));
    EXPECT_EQ(window.FormulaBar->text(), "2026-12-13");

    // Saved as .xlsx, every sheet is in the file; as .csv, the active one, and the user is told.
    ASSERT_TRUE(window.saveWorkbook(active(), folder / "两页.xlsx"));
    ASSERT_TRUE(window.saveWorkbook(active(), folder / "两页.csv"));
    EXPECT_EQ(dialogs.takeTexts(),
              std::vector<QString>{
                  "CSV文件只能保存一个工作表：已保存当前工作表“第二页”，工作表“Sheet1”未保存到“两页.csv”中"});
    EXPECT_EQ(dialogs.takeTitles(), std::vector<QString>{"提示"});
    // The CSV file holds what the grid shows: the date as a date.
    EXPECT_NE(test::ReadBytes(folder / "两页.csv").find("2026-12-13"), std::string::npos);
    if (const auto dump = test::DumpSheetsWithOpenpyxl(folder / "两页.xlsx")) {
        EXPECT_EQ(*dump,
                  "[Sheet1]\nA1|first|General\n[第二页]\nA1|second|General\nA2|2026-12-13 00:00:00|yyyy-mm-dd\n");
    }
    ASSERT_TRUE(window.openFile(folder / "两页.xlsx"));
    ASSERT_EQ(window.activeWorkbook()->sheetModel().sheetCount(), 2);
    EXPECT_EQ(window.activeWorkbook()->sheetModel().sheetAt(1).name, "第二页");
    window.Tabs->setCurrentIndex(0);

    // Removing a sheet that holds cells asks first.
    dialogs.answerYesNo(false);
    window.RemoveSheetAction->trigger();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"工作表“第二页”中有数据，删除后无法恢复。是否删除？"});
    dialogs.takeTitles();
    EXPECT_EQ(model.sheetCount(), 2);
    dialogs.answerYesNo(true);
    window.RemoveSheetAction->trigger();
    dialogs.takeTexts();
    dialogs.takeTitles();
    ASSERT_EQ(model.sheetCount(), 1);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(text(1, 1), "first");
    // An empty sheet goes without a question; the last one stays.
    window.InsertSheetAction->trigger();
    EXPECT_EQ(model.sheetAt(1).name, "Sheet2");
    window.RemoveSheetAction->trigger();
    EXPECT_EQ(model.sheetCount(), 1);
    window.RemoveSheetAction->trigger();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"工作簿中至少要有一个工作表，无法删除“Sheet1”"});
    dialogs.takeTitles();
    EXPECT_EQ(model.sheetCount(), 1);
    EXPECT_TRUE(model.isModified());
    for (int i = 0; i < window.workbookCount(); ++i) window.workbookAt(i)->sheetModel().setModified(false);
}

// A formula on one sheet reads the cells of another: typed in the window, it follows edits there, is saved
// as a formula with its value, opened again computed, and follows the sheet's renaming and removal.
TEST_F(WorkbookWindowTest, FormulasReadOtherSheetsThroughSaveRenameAndRemoval) {
    TempFolder folder;
    window.SpreadsheetOpen();
    SheetModel& model = active().sheetModel();
    const char* table[][2] = {{"100", "1.5"}, {"140", "2.5"}, {"180", "3.5"}};
    for (int r = 0; r < 3; ++r) {
        window.SpreadsheetPutCell(table[r][0], r + 2, 1);
        window.SpreadsheetPutCell(table[r][1], r + 2, 2);
    }
    window.InsertSheetAction->trigger();
    window.SpreadsheetPutCell("=Sheet1!B2*2", 1, 1);
    window.SpreadsheetPutCell("=VLOOKUP(140,Sheet1!A2:B4,2,FALSE)", 2, 1);
    window.SpreadsheetPutCell("=SUM(sheet1!B:B)+A1", 3, 1);
    EXPECT_EQ(number(1, 1), 3);
    EXPECT_EQ(number(2, 1), 2.5);
    EXPECT_EQ(number(3, 1), 10.5);
    // An edit on Sheet1 reaches Sheet2, and Sheet2 shows the new values when it is shown again.
    active().sheetTabs()->setCurrentIndex(0);
    window.SpreadsheetPutCell("2", 2, 2);
    active().sheetTabs()->setCurrentIndex(1);
    EXPECT_EQ(number(1, 1), 4);
    EXPECT_EQ(number(3, 1), 12);
    EXPECT_EQ(model.index(0, 0).data().toString(), "4");

    const auto file = folder / "跨表.xlsx";
    ASSERT_TRUE(window.saveWorkbook(active(), file));
    if (const auto dump = test::DumpSheetsWithOpenpyxl(file)) {
        EXPECT_NE(dump->find("[Sheet2]\nA1|=Sheet1!B2*2|4|General\n"
                             "A2|=VLOOKUP(140,Sheet1!A2:B4,2,FALSE)|2.5|General\n"
                             "A3|=SUM(sheet1!B:B)+A1|12|General\n"),
                  std::string::npos)
            << *dump;
    }
    ASSERT_TRUE(window.openFile(file));
    SheetModel& opened = active().sheetModel();
    ASSERT_EQ(opened.sheetCount(), 2);
    active().sheetTabs()->setCurrentIndex(1);
    EXPECT_EQ(window.FormulaBar->text(), "=Sheet1!B2*2");
    EXPECT_EQ(number(1, 1), 4);
    EXPECT_EQ(number(2, 1), 2.5);
    active().sheetTabs()->setCurrentIndex(0);
    window.SpreadsheetPutCell("160", 3, 1);
    active().sheetTabs()->setCurrentIndex(1);
    EXPECT_EQ(get(2, 1).text, "#N/A");

    // Renamed, the sheet is named so in the formulas; removed, they give #REF!.
    active().sheetTabs()->setCurrentIndex(0);
    dialogs.answerInput(QStringLiteral("基础 数据"));
    window.RenameSheetAction->trigger();
    EXPECT_EQ(opened.sheetAt(0).name, "基础 数据");
    active().sheetTabs()->setCurrentIndex(1);
    EXPECT_EQ(window.FormulaBar->text(), "='基础 数据'!B2*2");
    EXPECT_EQ(number(1, 1), 4);
    active().sheetTabs()->setCurrentIndex(0);
    dialogs.answerYesNo(true);
    window.RemoveSheetAction->trigger();
    dialogs.takeTexts();
    dialogs.takeTitles();
    ASSERT_EQ(opened.sheetCount(), 1);
    EXPECT_EQ(get(1, 1).text, "#REF!");
    EXPECT_EQ(get(2, 1).text, "#REF!");
    EXPECT_EQ(opened.index(0, 0).data().toString(), "#REF!");
    EXPECT_EQ(window.FormulaBar->text(), "='基础 数据'!B2*2");
    for (int i = 0; i < window.workbookCount(); ++i) window.workbookAt(i)->sheetModel().setModified(false);
}

// A workbook written by another program whose formulas read later sheets, with no values stored for them
// (openpyxl computes none): opened, the formulas are computed, not left at the stored nothing.
TEST_F(WorkbookWindowTest, FormulasReadingLaterSheetsAreComputedWhenOpened) {
    if (!test::OpenpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
    TempFolder folder;
    const auto file = folder / "后表.xlsx";
    const std::string command =
        "/usr/bin/python3 -c 'import openpyxl,sys\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = \"汇总\"\n"
        "ws[\"A1\"] = \"=明细!B2*2\"; ws[\"A2\"] = \"=SUM(\\x27明细 二\\x27!A1:A3)\"\n"
        "d = wb.create_sheet(\"明细\"); d[\"B2\"] = 21\n"
        "e = wb.create_sheet(\"明细 二\"); e[\"A1\"] = 1; e[\"A3\"] = 2\n"
        "wb.save(sys.argv[1])' '" +
        file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(window.openFile(file));
    EXPECT_EQ(number(1, 1), 42);
    EXPECT_EQ(number(2, 1), 3);
    EXPECT_FALSE(active().sheetModel().isModified());
}

// A number with float noise shows without it in the grid; the cell, its edit text and the formula bar keep
// every digit, and a number format still decides where a cell has one.
TEST_F(WorkbookWindowTest, NumbersShowWithoutFloatNoiseAndKeepEveryDigit) {
    window.SpreadsheetOpen();
    SheetModel& model = active().sheetModel();
    window.SpreadsheetPutCell("39999.9999999998", 1, 1);
    window.SpreadsheetPutCell("=0.1+0.2", 2, 1);
    window.SpreadsheetPutCell("404466.117012346", 3, 1);
    window.SpreadsheetPutCell("1234567890123", 4, 1);
    window.SpreadsheetPutCell("2026-12-13", 5, 1);
    const auto shown = [&](int row) { return model.index(row - 1, 0).data(Qt::DisplayRole).toString(); };
    EXPECT_EQ(shown(1), "40000");
    EXPECT_EQ(shown(2), "0.3");
    EXPECT_EQ(shown(3), "404466.117");
    EXPECT_EQ(shown(4), "1234567890123");
    EXPECT_EQ(shown(5), "2026-12-13");
    EXPECT_EQ(number(1, 1), 39999.9999999998);
    EXPECT_EQ(model.index(0, 0).data(Qt::EditRole).toString(), "39999.9999999998");
    active().setCurrentAddress({2, 1});
    active().setCurrentAddress({1, 1});
    EXPECT_EQ(window.FormulaBar->text(), "39999.9999999998");
    active().sheetModel().setModified(false);
}

TEST_F(WorkbookWindowTest, BadFilesAreNamedAndTheWorkbooksStayAsTheyWere) {
    TempFolder folder;
    window.SpreadsheetOpen();
    window.SpreadsheetPutCell("keep", 1, 1);
    auto bomb = test::MinimalWorkbook("<row><c r=\"A1\"><v>1</v></c></row>");
    bomb[2].claimedSize = 0x80000000u;
    const std::pair<const char*, std::string> files[] = {
        {"text.xlsx", "not a workbook"},
        {"nosheet.xlsx", test::StoredZip({{"readme.txt", "x"}})},
        {"broken.xlsx", test::StoredZip(test::MinimalWorkbook("<row><c r=\"A1\"><v>1</row>"))},
        {"bomb.xlsx", test::StoredZip(bomb)},
        {"bad.csv", "\x81"},
    };
    for (const auto& [name, bytes] : files) {
        test::WriteBytes(folder / name, bytes);
        EXPECT_FALSE(window.openFile(folder / name));
        const auto texts = dialogs.takeTexts();
        ASSERT_EQ(texts.size(), 1u) << name;
        EXPECT_TRUE(texts[0].contains(QString::fromUtf8(name))) << texts[0].toStdString();
        EXPECT_EQ(dialogs.takeTitles(), std::vector<QString>{"错误"});
        EXPECT_EQ(window.workbookCount(), 1);
        EXPECT_EQ(text(1, 1), "keep");
    }
    EXPECT_FALSE(window.openFile(folder / "missing.xlsx"));
    dialogs.takeTexts();
    dialogs.takeTitles();
    // A failed save leaves the file that was there.
    test::WriteBytes(folder / "old.xlsx", "old");
    std::filesystem::permissions(folder.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_FALSE(window.saveWorkbook(active(), folder / "old.xlsx"));
        EXPECT_EQ(dialogs.takeTitles(), std::vector<QString>{"错误"});
        dialogs.takeTexts();
        EXPECT_EQ(test::ReadBytes(folder / "old.xlsx"), "old");
        EXPECT_TRUE(active().sheetModel().isModified());
    }
    active().sheetModel().setModified(false);
}

TEST(WorkbookMenu, TheMainWindowShowsTheWorkbook) {
    test::ScriptedDialogs dialogs;
    {
        Windows windows;
        CreateWindows(windows, dialogs);
        ASSERT_NE(windows.workbookWindow, nullptr);
        EXPECT_EQ(windows.spreadsheet, windows.workbookWindow);
        QAction* item = windows.mainWindow->findChild<QAction*>("workbookAction");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), "工作簿");
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_TRUE(windows.workbookWindow->isVisible());
        EXPECT_EQ(windows.workbookWindow->workbookCount(), 1);
        item->trigger();  // already running: shown again, no second workbook
        EXPECT_EQ(windows.workbookWindow->workbookCount(), 1);
    }
    dialogs.expectAllUsed();
}

}  // namespace
}  // namespace ferolin::workbook
