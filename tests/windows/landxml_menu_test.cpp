/*
 * Tests the main window's LandXML import and export actions by driving them through scripted
 * dialogs. Each test first queues the answers the dialogs will give (yes/no, file names, a script
 * for a modal dialog) in the order the action asks for them, then triggers the action and reads
 * back the shown texts, the element table and the profile table. SetUp builds the window set
 * against those dialogs and a recording spreadsheet. TearDown fails the test if any queued answer
 * was never consumed. Files are written to a temporary folder.
 */
#include <fstream>
#include <sstream>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/intersection_points.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "io/landxml_writer.h"
#include "support/control.h"
#include "support/recording_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/alignment/intersection_window.h"
#include "windows/kit/text_table_model.h"
#include "windows/main/alignment_choice_dialog.h"
#include "windows/main/main_window.h"
#include "windows/profile/profile_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

// Parses both tables into element lists before comparing, so differences in how the text cells are
// written do not matter. Chainages, coordinates and radii must agree within 1e-6 and the azimuth
// within 1e-8. The index is streamed with each check so that a failure names the element.
void expectSameElements(const TextTable& actual, const TextTable& expected) {
    const ElementList a = ReadElements(actual);
    const ElementList e = ReadElements(expected);
    // ASSERT returns on a count mismatch, so the loop never indexes past the shorter list.
    ASSERT_EQ(a.size(), e.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].StartChainage, e[i].StartChainage, 1e-6) << i;
        EXPECT_NEAR(a[i].EndChainage, e[i].EndChainage, 1e-6) << i;
        EXPECT_NEAR(a[i].StartX, e[i].StartX, 1e-6) << i;
        EXPECT_NEAR(a[i].StartY, e[i].StartY, 1e-6) << i;
        EXPECT_NEAR(a[i].StartAzimuth, e[i].StartAzimuth, 1e-8) << i;
        // Only "turns left or not" is compared, so any two non-left turn values count as equal.
        EXPECT_EQ(a[i].Turn == TurnSide::Left, e[i].Turn == TurnSide::Left) << i;
        EXPECT_NEAR(a[i].StartRadius, e[i].StartRadius, 1e-6) << i;
        EXPECT_NEAR(a[i].EndRadius, e[i].EndRadius, 1e-6) << i;
    }
}

class LandXmlMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        // Set after CreateWindows so that what the windows write to the spreadsheet goes to the
        // recording sheet.
        windows.spreadsheet = &sheet;
        main = windows.mainWindow;
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    static void write(const std::filesystem::path& file, const std::string& text) {
        // Binary mode writes the text's bytes unchanged, including UTF-8 alignment names, with no
        // newline translation.
        std::ofstream(file, std::ios::binary) << text;
    }

    test::TempFolder folder;
    test::RecordingSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    Windows windows;
    MainWindow* main = nullptr;
};

// Out and back in: the element and profile tables come back as they went out.
TEST_F(LandXmlMenuTest, ExportThenImportGivesTheTablesBack) {
    const auto file = folder / "line.xml";
    dialogs.answerYesNo(true);  // with the profile
    // The yes/no answer is queued before the save-file answer because the export asks in that
    // order.
    dialogs.answerSaveFile(file);
    control<QAction>(*main, "exportLandXmlAction")->trigger();
    auto texts = dialogs.takeTexts();
    // Export shows two texts; only the second, which names the file, is checked.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "已导出到line.xml");

    // Emptying both tables first means anything the checks find afterwards can only have come from
    // the file.
    main->ElementTableModel().clearData();
    windows.profileWindow->ProfileTableModel().clearData();
    dialogs.answerOpenFile(file);
    dialogs.answerYesNo(true);  // fill the profile table too
    control<QAction>(*main, "importLandXmlAction")->trigger();
    texts = dialogs.takeTexts();
    // The first message must begin with the element count of the example table; the second must
    // mention 竖曲线, showing that the profile was read too.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(
        texts[0].startsWith("已从LandXML导入" + QString::number(CountElements(ExampleElementTable())) + "个线元"))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains("竖曲线")) << texts[1].toStdString();
    expectSameElements(main->ElementTable(), ExampleElementTable());
    EXPECT_TRUE(control<QLabel>(*main, "fileLabel")->text().contains("line.xml"));
    // The progress bar shown during import must be hidden again once the import ends.
    EXPECT_FALSE(control<QProgressBar>(*main, "progressBar")->isVisibleTo(main));
    const TextTable profile = windows.profileWindow->ProfileTable();
    const TextTable example = ExampleProfileTable();
    ASSERT_EQ(CountPvis(profile), CountPvis(example));
    // Profile row 0 is the header, so PVIs sit in rows 1 to the count. Only chainage and elevation
    // are compared, and they are compared as numbers, not as text.
    for (int r = 1; r <= CountPvis(example); ++r) {
        EXPECT_NEAR(TextToNumber(profile.cell(r, 1)), TextToNumber(example.cell(r, 1)), 1e-6) << r;  // chainage
        EXPECT_NEAR(TextToNumber(profile.cell(r, 2)), TextToNumber(example.cell(r, 2)), 1e-6) << r;  // elevation
    }
}

// A file of two alignments asks which one; 取消 there changes nothing.
TEST_F(LandXmlMenuTest, SeveralAlignmentsAreChosenFromAList) {
    // The second alignment is built from the example intersection table, so its elements differ
    // from the first alignment's.
    const TextTable second = ElementTableFromIntersections(ReadIntersectionTable(ExampleIntersectionTable()), 0);
    std::string text = LandXmlText(ExampleElementTable(), nullptr, "主线");
    const std::string other = LandXmlText(second, nullptr, "匝道A");
    // Cuts the whole Alignment element out of the second document and inserts it before the first
    // document's closing Alignments tag, giving one file with alignments 主线 and 匝道A. The ASSERT
    // keeps substr from running on a tag that was not found.
    const auto begin = other.find("<Alignment ");
    const auto end = other.find("</Alignment>") + std::string("</Alignment>").size();
    ASSERT_NE(begin, std::string::npos);
    text.insert(text.find("</Alignments>"), other.substr(begin, end - begin));
    const auto file = folder / "two.xml";
    write(file, text);

    const TextTable before = main->ElementTable();
    dialogs.answerOpenFile(file);
    // Rejecting the choice dialog must leave the element table exactly as it was.
    dialogs.answerModal([](QDialog& d) { d.reject(); });
    control<QAction>(*main, "importLandXmlAction")->trigger();
    EXPECT_EQ(main->ElementTable(), before);

    dialogs.answerOpenFile(file);
    // This time the script checks that both alignments are listed, picks row 1 (the second one)
    // and accepts.
    dialogs.answerModal([](QDialog& d) {
        auto& choice = static_cast<AlignmentChoiceDialog&>(d);
        ASSERT_EQ(control<QListWidget>(choice, "alignmentList")->count(), 2);
        EXPECT_TRUE(control<QListWidget>(choice, "alignmentList")->item(1)->text().startsWith("匝道A"));
        control<QListWidget>(choice, "alignmentList")->setCurrentRow(1);
        choice.accept();
    });
    control<QAction>(*main, "importLandXmlAction")->trigger();
    const auto texts = dialogs.takeTexts();
    // No profile was written into this file (nullptr), so there is no profile question to queue
    // and only one message is shown.
    ASSERT_EQ(texts.size(), 1u);
    expectSameElements(main->ElementTable(), second);
    EXPECT_TRUE(control<QLabel>(*main, "fileLabel")->text().contains("匝道A"));
}

// A file that cannot be imported says why and leaves both tables as they were.
TEST_F(LandXmlMenuTest, AFailedImportChangesNothing) {
    const auto file = folder / "hostile.xml";
    // The DOCTYPE defines entities in terms of other entities. The test requires only that the
    // import fails with an error titled 错误 whose text names the file.
    write(file,
          "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]>\n"
          "<LandXML><Alignments><Alignment name=\"&lol2;\"/></Alignments></LandXML>\n");
    // Snapshots taken before the import, so the test can show that a failed import leaves both
    // tables untouched.
    const TextTable elements = main->ElementTable();
    const TextTable profile = windows.profileWindow->ProfileTable();
    dialogs.answerOpenFile(file);
    control<QAction>(*main, "importLandXmlAction")->trigger();
    const auto titles = dialogs.takeTitles();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "错误");
    const auto texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains("hostile.xml")) << texts[0].toStdString();
    EXPECT_EQ(main->ElementTable(), elements);
    EXPECT_EQ(windows.profileWindow->ProfileTable(), profile);
    EXPECT_FALSE(control<QProgressBar>(*main, "progressBar")->isVisibleTo(main));
    // The action must be enabled again after the failure so that the user can retry.
    EXPECT_TRUE(control<QAction>(*main, "importLandXmlAction")->isEnabled());
}

// A table with a bad cell is not exported: no file is asked for.
TEST_F(LandXmlMenuTest, ABadTableIsNotExported) {
    // Column 3 holds the start X. A trailing letter makes that cell unparsable, so export stops
    // with a message before asking for a file; no file answer is queued, and TearDown would fail
    // if export had asked for one.
    main->ElementTableModel().setCell(2, 3, "40446x");
    control<QAction>(*main, "exportLandXmlAction")->trigger();
    const auto texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith("平曲线参数有误，无法导出\n")) << texts[0].toStdString();
}

}  // namespace
}  // namespace ferolin
