#include <fstream>
#include <memory>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "io/table_file.h"
#include "support/control.h"
#include "support/field_labels.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "ui/dialog_report.h"
#include "windows/calculators/degrees_to_dms_window.h"
#include "windows/calculators/dms_to_degrees_window.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/clickable_label.h"
#include "windows/kit/elided_label.h"
#include "windows/kit/long_action.h"
#include "windows/kit/table_editor.h"
#include "windows/kit/table_grid.h"
#include "windows/kit/table_window.h"
#include "windows/main/main_window.h"
#include "windows/profile/profile_window.h"
#include "windows/profile/vertical_curve_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

class WindowKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows = std::make_unique<Windows>();
        CreateWindows(*windows, dialogs);
        form = windows->mainWindow;
    }
    void TearDown() override {
        windows.reset();
        dialogs.expectAllUsed();
    }

    test::TempFolder folder;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<Windows> windows;
    MainWindow* form = nullptr;
};

// The table lives in the grid's model, so the grid and its header can never ask for a table that is gone,
// however the window ends: shown, after a file replaced the table, after a paste grew it by thousands of
// rows. (Run under AddressSanitizer, a table destroyed before its views shows as a use after free.)
TEST_F(WindowKitTest, AWindowDestroyedWhileShownAfterTheTableGrewOrWasReplaced) {
    const auto file = folder.path() / "a.txt";
    SaveTableFile(ExampleElementTable(), file);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    control<QCheckBox>(*form, "editToggle")->click();
    QString block;
    for (int r = 0; r < 2000; ++r) block += QString("%1\t%2\n").arg(r).arg(r + 1);
    QApplication::clipboard()->setText(block);
    control<TableGrid>(*form, "tableGrid")
        ->setCurrentIndex(control<TableGrid>(*form, "tableGrid")->tableModel().index(0, 0));
    control<TableGrid>(*form, "tableGrid")->paste();
    ASSERT_EQ(form->ElementTable().rowCount(), 2001);
    QApplication::processEvents();
    dialogs.answerSaveChanges(SaveChoice::Discard);
    dialogs.answerOpenFile(file);
    form->openTable();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{TableEditor::kSaveChangesQuestion});
    EXPECT_EQ(form->ElementTable(), ExampleElementTable());
    control<TableGrid>(*form, "tableGrid")->scrollToBottom();
    QApplication::processEvents();
    windows.reset();  // destroys the main window while it is shown
    QApplication::processEvents();
}

// A file that gives no data row is not what the user meant to open: the table and the label stay, and a
// message says why. A file with rows still replaces the table.
TEST_F(WindowKitTest, AFileWithoutDataRowsLeavesTheTableAndTheLabel) {
    const auto binary = folder.path() / "picture.bin";
    {
        std::ofstream out(binary, std::ios::binary);
        const char bytes[] = {'\0', '\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\0', '\0'};
        out.write(bytes, sizeof bytes);
    }
    const auto headerOnly = folder.path() / "header.csv";
    {
        TextTable header = ExampleElementTable();
        header.setRowCount(1);
        SaveTableFile(header, headerOnly);
    }
    TextTable before = ExampleElementTable();
    before.setCell(2, 0, "typed");
    form->ElementTableModel().replace(before);
    const QString label = control<QLabel>(*form, "fileLabel")->text();
    for (const auto& [file, name] : {std::pair{binary, "picture.bin"}, std::pair{headerOnly, "header.csv"}}) {
        dialogs.answerSaveChanges(SaveChoice::Discard);  // the typed cell may go, for a file that has rows
        dialogs.answerOpenFile(file);
        control<QAction>(*form, "openTableAction")->trigger();
        EXPECT_EQ(dialogs.takeTexts(),
                  (std::vector<QString>{TableEditor::kSaveChangesQuestion,
                                        QStringLiteral("文件“%1”中没有数据行，表格保持原样。").arg(name)}));
        EXPECT_EQ(form->ElementTable(), before) << name;
        EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), label) << name;
    }
}

// Opening another table file over a changed table asks first, as the drawing does: 取消 (or a save dialog
// left without a file) keeps the table and opens nothing, 不保存 opens the file, 保存 saves the table first.
// A table as it was opened or saved is replaced without a question.
TEST_F(WindowKitTest, OpeningAnotherTableOverAChangedOneAsksFirst) {
    struct Window {
        QMainWindow* window;
        TextTableModel* model;
    };
    for (const Window w : {Window{form, &form->ElementTableModel()},
                           Window{windows->profileWindow, &windows->profileWindow->ProfileTableModel()}}) {
        SCOPED_TRACE(w.window->objectName().toStdString());
        TextTableModel& model = *w.model;
        QAction* open = control<QAction>(*w.window, "openTableAction");
        TextTable other = model.table();
        other.setCell(1, 0, "from the file");
        const auto otherFile = folder.path() / (w.window->objectName().toStdString() + "-other.csv");
        SaveTableFile(other, otherFile);
        const auto savedFile = folder.path() / (w.window->objectName().toStdString() + "-saved.csv");
        const std::vector<QString> question{TableEditor::kSaveChangesQuestion};

        model.setCell(1, 0, "typed");
        const TextTable typed = model.table();
        dialogs.answerSaveChanges(SaveChoice::Cancel);
        open->trigger();
        EXPECT_EQ(dialogs.takeTexts(), question);
        EXPECT_EQ(model.table(), typed);
        dialogs.answerSaveChanges(SaveChoice::Save);
        dialogs.answerSaveFile(std::nullopt);
        open->trigger();
        EXPECT_EQ(dialogs.takeTexts(), question);
        EXPECT_EQ(model.table(), typed);

        dialogs.answerSaveChanges(SaveChoice::Discard);
        dialogs.answerOpenFile(otherFile);
        open->trigger();
        EXPECT_EQ(dialogs.takeTexts(), question);
        EXPECT_EQ(model.table().cell(1, 0), "from the file");

        dialogs.answerOpenFile(otherFile);  // as opened: no question
        open->trigger();
        EXPECT_TRUE(dialogs.takeTexts().empty());

        model.setCell(1, 0, "typed again");
        dialogs.answerSaveChanges(SaveChoice::Save);
        dialogs.answerSaveFile(savedFile);
        dialogs.answerOpenFile(otherFile);
        open->trigger();
        EXPECT_EQ(dialogs.takeTexts(), question);
        EXPECT_EQ(model.table().cell(1, 0), "from the file");
        TextTable saved = model.table();
        LoadTableFile(saved, savedFile);
        EXPECT_EQ(saved.cell(1, 0), "typed again");
    }
}

// The label shows the whole file name where it fits and elides the middle where it does not; the full path
// is its tooltip. The columns are as wide as what a file put in them.
TEST_F(WindowKitTest, TheFileLabelAndTheColumnsShowWhatWasOpened) {
    const QString name = QStringLiteral("north_crossing_design_alignment_revision_2026_12_final.csv");
    const auto file = folder.path() / name.toStdString();
    TextTable table = ExampleElementTable();
    const QString note = QStringLiteral("JD12 第一缓和曲线（右偏，A=350，接K12+345.678处的桥梁起点）");
    table.setCell(1, 0, note.toStdString());
    SaveTableFile(table, file);
    form->resize(1400, form->height());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    dialogs.answerOpenFile(file);
    control<QAction>(*form, "openTableAction")->trigger();
    QApplication::processEvents();

    auto* label = qobject_cast<ElidedLabel*>(control<QLabel>(*form, "fileLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "当前打开文件:" + name);
    EXPECT_EQ(label->shownText(), label->text()) << "a wide window shows the whole name";
    EXPECT_EQ(label->toolTip(), QString::fromStdString(file.string()));
    EXPECT_GE(control<TableGrid>(*form, "tableGrid")->columnWidth(0),
              control<TableGrid>(*form, "tableGrid")->fontMetrics().horizontalAdvance(note));

    form->resize(form->minimumSizeHint().width(), form->height());
    label->resize(200, label->height());
    const QString shown = label->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("当前")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(".csv")) << shown.toStdString();
    EXPECT_EQ(label->text(), "当前打开文件:" + name) << "the text itself stays whole";
    form->hide();
}

TEST_F(WindowKitTest, TheModelAnswersForAnyIndex) {
    TextTableModel& model = form->ElementTableModel();
    control<QCheckBox>(*form, "editToggle")->click();
    // An index taken before the table shrank, as a view may still hold one while it paints.
    const QModelIndex stale = model.index(4, 8);
    ASSERT_TRUE(stale.isValid());
    model.modify([&](TextTable& t) {
        t.setRowCount(2);
        EXPECT_EQ(model.data(stale, Qt::DisplayRole).toString(), "");
    });
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(stale, Qt::DisplayRole).toString(), "");
    EXPECT_FALSE(model.setData(stale, "1", Qt::EditRole));
    EXPECT_EQ(model.headerData(99, Qt::Horizontal, Qt::DisplayRole), QVariant());
    EXPECT_EQ(model.headerData(-1, Qt::Horizontal, Qt::DisplayRole), QVariant());
}

// A long action holds every way of changing the tables it reads: typing, pasting, deleting, the editing
// buttons and the menu items that write the table. Everything comes back as it was afterwards.
TEST_F(WindowKitTest, ALongActionLocksTheTableAndTheActionsThatChangeIt) {
    control<QCheckBox>(*form, "editToggle")->click();
    TableGrid* grid = control<TableGrid>(*form, "tableGrid");
    TextTableModel& model = form->ElementTableModel();
    const TextTable before = form->ElementTable();

    // A cell being typed when the action starts keeps what was typed.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    grid->setFocus();
    grid->setCurrentIndex(model.index(0, 1));
    QTest::keyClick(grid, Qt::Key_7);
    const auto editing = [grid] {
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && grid->viewport()->isAncestorOf(focus);
    };
    ASSERT_TRUE(editing());
    {
        LongAction action(windows->longActions, QStringLiteral("测试"), form->TableChangingControls(), {&model});
        EXPECT_TRUE(windows->longActions.running());
        EXPECT_FALSE(editing());
        EXPECT_EQ(model.table().cell(1, 1), "7");
        EXPECT_FALSE(control<QPushButton>(*form, "addRowButton")->isEnabled());
        EXPECT_FALSE(control<QPushButton>(*form, "clearButton")->isEnabled());
        EXPECT_FALSE(control<QCheckBox>(*form, "editToggle")->isEnabled());
        EXPECT_FALSE(control<QAction>(*form, "openTableAction")->isEnabled());
        EXPECT_FALSE(control<QAction>(*form, "fillInNextElementAction")->isEnabled());
        EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

        QApplication::clipboard()->setText("x\ty");
        grid->setCurrentIndex(model.index(2, 0));
        grid->paste();
        grid->selectionModel()->select(model.index(3, 3), QItemSelectionModel::ClearAndSelect);
        grid->deleteSelection();
        QTest::keyClick(grid, Qt::Key_9);
        EXPECT_FALSE(editing());
        EXPECT_FALSE(model.setData(model.index(4, 4), "z", Qt::EditRole));
        form->openTable();  // no file dialog: the table is locked, and the user is told so
        EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{TableEditor::kLockedTable});
        EXPECT_EQ(model.table().cell(3, 0), before.cell(3, 0));
        EXPECT_EQ(model.table().cell(4, 3), before.cell(4, 3));
        EXPECT_EQ(model.table().cell(5, 4), before.cell(5, 4));
    }
    EXPECT_FALSE(windows->longActions.running());
    EXPECT_TRUE(control<QPushButton>(*form, "addRowButton")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(*form, "editToggle")->isEnabled());
    EXPECT_TRUE(control<QAction>(*form, "openTableAction")->isEnabled());
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    QApplication::clipboard()->setText("x");
    grid->setCurrentIndex(model.index(2, 0));
    grid->paste();
    EXPECT_EQ(model.table().cell(3, 0), "x");
}

TEST_F(WindowKitTest, ALongActionPutsBackWhatWasDisabledBeforeIt) {
    ASSERT_FALSE(control<QPushButton>(*form, "addRowButton")->isEnabled());  // "修改" not ticked
    const QString computeTip = control<QPushButton>(*form, "computeButton")->toolTip();
    const QString batchTip = control<QPushButton>(*form, "batchButton")->toolTip();
    {
        LongAction action(windows->longActions, QStringLiteral("外层"), form->TableChangingControls(),
                          {&form->ElementTableModel()});
        // The batch button is under the gate: any long action holds it, with the reason where the user looks.
        EXPECT_FALSE(control<QPushButton>(*form, "batchButton")->isEnabled());
        EXPECT_EQ(control<QPushButton>(*form, "batchButton")->toolTip(), "外层正在进行，结束后才能使用");
        {
            LongAction nested(windows->longActions, QStringLiteral("内层"),
                              {control<QPushButton>(*form, "computeButton")}, {&form->ElementTableModel()});
            EXPECT_FALSE(control<QPushButton>(*form, "computeButton")->isEnabled());
            EXPECT_EQ(control<QPushButton>(*form, "computeButton")->toolTip(), "内层正在进行，结束后才能使用");
            EXPECT_EQ(control<QPushButton>(*form, "batchButton")->toolTip(), "外层正在进行，结束后才能使用")
                << "the outer action holds the gate";
        }
        EXPECT_TRUE(control<QPushButton>(*form, "computeButton")->isEnabled());
        EXPECT_FALSE(control<QPushButton>(*form, "batchButton")->isEnabled());
    }
    EXPECT_FALSE(control<QPushButton>(*form, "addRowButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*form, "computeButton")->isEnabled());
    EXPECT_EQ(control<QPushButton>(*form, "computeButton")->toolTip(), computeTip);
    EXPECT_TRUE(control<QPushButton>(*form, "batchButton")->isEnabled());
    EXPECT_EQ(control<QPushButton>(*form, "batchButton")->toolTip(), batchTip);
    EXPECT_FALSE(form->ElementTableModel().locked());
}

// The gate belongs to one application's window set: a second set (a second test's windows, say) neither sees
// the first one's action running nor has its gated controls held by it, and a destroyed window leaves it.
TEST_F(WindowKitTest, EachWindowSetHasItsOwnLongActionGate) {
    Windows other;
    CreateWindows(other, dialogs);
    QPushButton* here = control<QPushButton>(*form, "batchButton");
    QPushButton* there = control<QPushButton>(*other.mainWindow, "batchButton");
    {
        const LongAction action(windows->longActions, QStringLiteral("批量计算坐标"), {}, {});
        EXPECT_TRUE(windows->longActions.running());
        EXPECT_FALSE(other.longActions.running());
        EXPECT_FALSE(here->isEnabled());
        EXPECT_TRUE(there->isEnabled()) << "held by the other set's action";
    }
    EXPECT_TRUE(here->isEnabled());
    auto gone = std::make_unique<QPushButton>();
    other.longActions.add({gone.get()});
    gone.reset();
    const LongAction action(other.longActions, QStringLiteral("反算"), {}, {});
    EXPECT_FALSE(there->isEnabled());
    EXPECT_TRUE(here->isEnabled());
}

TEST(CaptionResetTest, TheBusyCaptionStaysForOneTickThenTheRestingCaptionReturns) {
    QWidget owner;
    auto* button = new QPushButton(QStringLiteral("计算"), &owner);
    auto* reset = new CaptionReset(button, QStringLiteral("计算"), &owner);
    EXPECT_FALSE(reset->timer->isActive());
    EXPECT_EQ(reset->timer->interval(), 1000);
    EXPECT_EQ(reset->timer->objectName(), "timer");

    reset->show(QStringLiteral("正在计算"));
    reset->arm();
    EXPECT_EQ(reset->ticksLeft, 1);
    EXPECT_TRUE(reset->timer->isActive());
    EXPECT_EQ(button->text(), "正在计算");
    reset->tick();
    EXPECT_EQ(button->text(), "计算");
    EXPECT_FALSE(reset->timer->isActive());

    reset->show(QStringLiteral("已经计算"));
    reset->arm();
    reset->cancel();
    EXPECT_EQ(button->text(), "计算");
    EXPECT_FALSE(reset->timer->isActive());
}

TEST(DialogReportTest, StepsFillTheGaugeButNeverPastItsMaximum) {
    test::ScriptedDialogs dialogs;
    QProgressBar gauge;
    gauge.setRange(0, 2);
    gauge.setValue(0);
    DialogReport report(dialogs, nullptr, &gauge);
    for (int i = 0; i < 5; ++i) report.step();
    EXPECT_EQ(gauge.value(), 2);
    DialogReport withoutGauge(dialogs, nullptr);
    withoutGauge.step();
    withoutGauge.yield();
}

// Screen readers and other accessibility tools name a field by its label only when the label is its buddy.
TEST_F(WindowKitTest, EveryFieldIsNamedByALabel) {
    for (const char* name : {"MainWindow", "DmsToDegreesWindow", "DegreesToDmsWindow", "BearingDistanceWindow",
                             "VerticalCurveWindow", "InverseWindow", "ProfileWindow", "SectionTransformWindow",
                             "OverUnderBreakWindow", "SpiralRadiusWindow", "TriangleWindow", "DrawingAssistantWindow",
                             "AzimuthWindow", "PointPickingWindow", "IntersectionWindow", "JointCheckWindow"}) {
        const QWidget* w = windows->window(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(test::FieldsWithoutLabel(*w), QStringList()) << name;
    }
    EXPECT_EQ(control<QLineEdit>(*form, "chainageEdit")->accessibleName(), "所求里程Li");
    EXPECT_EQ(control<ClickableLabel>(*form, "skewLabel")->buddy(), control<QLineEdit>(*form, "skewEdit"));
}

// The base of the table windows on its own: its controls drive the handlers, and a table saved and
// opened again through its file dialogs comes back cell for cell.
class SmallTableWindow final : public TableWindow {
public:
    explicit SmallTableWindow(Dialogs& dialogs) : TableWindow(dialogs) {
        TextTable table(3, 2);
        table.setCell(0, 0, "点名");
        table.setCell(0, 1, "高程");
        table.setCell(1, 0, "A");
        table.setCell(1, 1, "12.5");
        auto* central = new QWidget(this);
        createTableEditor({table, {80, 80}, "修改表格", {}}, central);
        setCentralWidget(central);
    }
};

TEST(TableWindow, ControlsDriveTheHandlersAndTheFileRoundTrips) {
    test::ScriptedDialogs dialogs;
    test::TempFolder folder;
    SmallTableWindow window(dialogs);
    const auto rows = [&] { return control<TableGrid>(window, "tableGrid")->table().rowCount(); };
    EXPECT_FALSE(control<QPushButton>(window, "addRowButton")->isEnabled());
    EXPECT_FALSE(control<TableGrid>(window, "tableGrid")->editable());
    control<QCheckBox>(window, "editToggle")->click();
    EXPECT_TRUE(control<QPushButton>(window, "addRowButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(window, "clearButton")->isEnabled());
    EXPECT_TRUE(control<TableGrid>(window, "tableGrid")->editable());
    control<QPushButton>(window, "addRowButton")->click();
    EXPECT_EQ(rows(), 4);

    const auto file = folder / "小表.csv";
    dialogs.answerSaveFile(file);
    window.saveTable();
    ASSERT_TRUE(std::filesystem::exists(file));
    control<QPushButton>(window, "clearButton")->click();
    EXPECT_EQ(control<TableGrid>(window, "tableGrid")->table().cell(1, 1), "");
    EXPECT_EQ(control<TableGrid>(window, "tableGrid")->table().cell(0, 1), "高程");  // the header stays
    dialogs.answerSaveChanges(SaveChoice::Discard);  // the emptied table is given up for the file
    dialogs.answerOpenFile(file);
    window.openTable();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{TableEditor::kSaveChangesQuestion});
    EXPECT_EQ(control<TableGrid>(window, "tableGrid")->table().cell(1, 0), "A");
    EXPECT_EQ(control<TableGrid>(window, "tableGrid")->table().cell(1, 1), "12.5");
    dialogs.expectAllUsed();
}

}  // namespace
}  // namespace ferolin
