/*
 * Drives the main window's element table through its open and save actions and checks what reaches
 * the disk, the table, the grid and the file label. Every file, save-changes and message dialog is
 * answered ahead of time by a scripted dialogs object. Each test gets a fresh window set in SetUp.
 * TearDown checks that every queued answer was used, so each answer a test queues marks a dialog
 * the code must show.
 */
#include <QLabel>
#include <gtest/gtest.h>

#include "core/alignment/example_alignment.h"
#include "io/table_file.h"
#include "support/control.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/kit/table_editor.h"
#include "windows/kit/table_grid.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

using Texts = std::vector<QString>;

class ElementTableFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // CreateWindows hands the scripted dialogs to the window set, so the windows take their
        // dialog answers from the queue the test fills.
        CreateWindows(windows, dialogs);
        form = windows.mainWindow;
    }
    // A queued answer the code never asked for fails the test here.
    void TearDown() override { dialogs.expectAllUsed(); }

    test::TempFolder folder;
    // Declared before windows, so it is destroyed after them: members are destroyed in reverse
    // order, and the windows hold the dialogs.
    test::ScriptedDialogs dialogs;
    Windows windows;
    MainWindow* form = nullptr;
};

TEST_F(ElementTableFilesTest, SaveThenOpenRestoresTheTable) {
    const auto file = folder / "平曲线参数.txt";
    dialogs.answerSaveFile(file);
    control<QAction>(*form, "saveTableAction")->trigger();
    EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), "当前打开文件:平曲线参数.txt");
    // lastFileOptions records what the save dialog was asked with: the default extension, the
    // default name without its extension, and the filters with txt first.
    const FileDialogOptions& options = dialogs.lastFileOptions();
    EXPECT_EQ(options.defaultExtension, "txt");
    EXPECT_EQ(options.defaultName, "平曲线参数");
    ASSERT_EQ(options.filters.size(), 2u);
    EXPECT_EQ(options.filters[0].pattern, "*.txt");
    EXPECT_EQ(options.filters[1].pattern, "*.csv");
    // GBK on disk: "示例" is CA BE C0 FD.
    EXPECT_NE(test::ReadBytes(file).find("1\xCA\xBE\xC0\xFD\xD6\xB1\xCF\xDF,0,81.018"), std::string::npos);

    // Replacing the table with one blank row marks it as changed, so the open below must ask the
    // save question first. Setting the label to "x" shows that the open writes the label again.
    control<TableGrid>(*form, "tableGrid")->clear();
    control<TableGrid>(*form, "tableGrid")->addRow();
    control<QLabel>(*form, "fileLabel")->setText("x");
    dialogs.answerSaveChanges(SaveChoice::Discard);  // the emptied table is given up
    dialogs.answerOpenFile(file);
    control<QAction>(*form, "openTableAction")->trigger();
    // takeTexts returns every text shown since the last take, so only the question appeared and no
    // error message.
    EXPECT_EQ(dialogs.takeTexts(), Texts{TableEditor::kSaveChangesQuestion});
    EXPECT_EQ(form->ElementTable(), ExampleElementTable());
    EXPECT_EQ(control<TableGrid>(*form, "tableGrid")->tableModel().rowCount(), 5);  // the view follows
    EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), "当前打开文件:平曲线参数.txt");
}

TEST_F(ElementTableFilesTest, OpenGivesTheFilesRowsAndShortLinesLeaveCellsEmpty) {
    // A three-row table with only three cells set, saved as .csv, replaces the example table; the
    // row count after opening must come from the file.
    TextTable short3(3, 9);
    short3.setCell(0, 0, "说明");
    short3.setCell(1, 0, "A");
    short3.setCell(1, 2, "10");
    const auto file = folder / "short.csv";
    SaveTableFile(short3, file);
    dialogs.answerOpenFile(file);
    control<QAction>(*form, "openTableAction")->trigger();
    const TextTable& t = form->ElementTable();
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.cell(0, 0), "说明");
    EXPECT_EQ(t.cell(1, 0), "A");
    EXPECT_EQ(t.cell(1, 1), " ");  // an empty field reads as one blank
    EXPECT_EQ(t.cell(1, 2), "10");
    EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), "当前打开文件:short.csv");
}

TEST_F(ElementTableFilesTest, AFileThatCannotBeReadLeavesTheTableAsItWas) {
    test::WriteBytes(folder / "bad.txt", "\xFF\xFF\xFF,1,2\r\n");  // neither GBK nor UTF-8
    // A directory with a table file's name cannot be read as a file.
    std::filesystem::create_directory(folder / "folder.txt");
    // Each entry fails in a different way: the file is absent, its bytes do not decode, or it is a
    // directory.
    const std::filesystem::path files[] = {folder / "missing.txt", folder / "bad.txt", folder / "folder.txt"};
    // Editing a cell marks the table as changed, so each pass answers the save question with
    // Discard before the open is tried.
    control<TableGrid>(*form, "tableGrid")->tableModel().setCell(3, 0, "用户改过");
    const TextTable before = form->ElementTable();
    for (const auto& file : files) {
        dialogs.answerSaveChanges(SaveChoice::Discard);
        dialogs.answerOpenFile(file);
        control<QAction>(*form, "openTableAction")->trigger();
        const Texts shown = dialogs.takeTexts();
        // Two texts: the save question, then an error message that names the file.
        ASSERT_EQ(shown.size(), 2u) << file;
        EXPECT_EQ(shown[0], TableEditor::kSaveChangesQuestion);
        EXPECT_TRUE(shown[1].contains(QString::fromStdString(file.filename().string()))) << shown[1].toStdString();
        EXPECT_EQ(form->ElementTable(), before) << file;
        EXPECT_EQ(control<TableGrid>(*form, "tableGrid")->tableModel().rowCount(), 5);
        EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), "当前打开文件：示例");
    }
}

TEST_F(ElementTableFilesTest, CancelledDialogsAndAFailedSaveChangeNothing) {
    // A nullopt answer acts as a dialog the user cancelled: nothing is opened or written.
    dialogs.answerOpenFile(std::nullopt);
    control<QAction>(*form, "openTableAction")->trigger();
    dialogs.answerSaveFile(std::nullopt);
    control<QAction>(*form, "saveTableAction")->trigger();
    EXPECT_EQ(form->ElementTable(), ExampleElementTable());

    // This cell cannot be encoded for the file, so the save below must fail.
    control<TableGrid>(*form, "tableGrid")->tableModel().setCell(2, 0, "表情😀");  // GBK has no emoji
    const auto file = folder / "e.txt";
    dialogs.answerSaveFile(file);
    control<QAction>(*form, "saveTableAction")->trigger();
    // The one text is the failure message; no file may be left behind, and the label keeps the
    // name of the table already shown.
    ASSERT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(control<QLabel>(*form, "fileLabel")->text(), "当前打开文件：示例");
}

}  // namespace
}  // namespace ferolin
