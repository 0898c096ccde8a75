/*
 * Tests the inverse window, which finds a chainage, side offset and centre point for a measured
 * point. It also tests the manual section transform window, the one-click over/under break window
 * that chains both, and the section picture window. The fixture takes these windows from one
 * window set over scripted dialogs. atRest defines the state that every run must return to: no
 * long action running, the compute buttons and edit toggles enabled, and the main and section
 * tables unlocked. Runs that yield to the event loop are probed with zero-delay timers, which fire
 * inside the run. Those probes check what is locked and that compute handlers called in the middle
 * of a run do nothing.
 */
#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/inverse/inverse_chainage.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "core/tunnel/example_section.h"
#include "core/tunnel/over_under_break.h"
#include "io/table_file.h"
#include "support/control.h"
#include "support/element_rows.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/inverse/inverse_window.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/long_action.h"
#include "windows/kit/table_editor.h"
#include "windows/kit/table_grid.h"
#include "windows/kit/text_table_model.h"
#include "windows/main/main_window.h"
#include "windows/tunnel/over_under_break_window.h"
#include "windows/tunnel/section_picture_window.h"
#include "windows/tunnel/section_transform_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

// The text written into each result field when the point has no foot on the route.
const QString kOutside = QStringLiteral("点不在线路范围内");

// A straight due north from (0, 0), chainage 0 to 100.
TextTable NorthStraight() { return test::ElementRows({{"直线", "0", "100", "0", "0", "0", "右", "0", "0"}}, 3); }

// Watches everything the main window's grid is told (a lock also tells it, as the cells' flags change):
// counts the times the table it would show differs from the table it showed at the start.
class TableWatch {
public:
    // expected_ is the table at construction; every later signal compares against that snapshot,
    // not against the previous state.
    explicit TableWatch(TextTableModel& model) : model_(model), expected_(model.table()) {
        // The bool result adds 1 to different each time a signal finds the table changed from the
        // snapshot.
        const auto check = [this] { different += model_.table() != expected_; };
        // Using context_ as the connection context drops every connection when the watch is
        // destroyed, so the lambda, which captures this, never outlives the watch.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::headerDataChanged, &context_, check);
    }
    // The number of signals after which the model's table differed from the snapshot; zero means
    // the table was never seen changed.
    int different = 0;

private:
    // Held by reference: the model must outlive the watch.
    TextTableModel& model_;
    TextTable expected_;
    QObject context_;
};

class InverseTunnelTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        main = windows.mainWindow;
        inverse = windows.inverseWindow;
        manual = windows.sectionTransformWindow;
        oneClick = windows.overUnderBreakWindow;
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    // Replaces the main window's element table, which all three windows read as the route.
    void setRoute(TextTable table) { main->ElementTableModel().replace(std::move(table)); }
    // Empties the route's data, for the tests of the missing-elements message.
    void clearRoute() { main->ElementTableModel().clearData(); }

    // The four compute buttons of the inverse and tunnel windows and the main table's edit toggle, with
    // whether the main and section tables are locked: all enabled and unlocked at rest.
    [[nodiscard]] bool atRest() {
        // The running check comes first, because a run that has not finished leaves buttons
        // disabled and tables locked.
        return !windows.longActions.running() && control<QPushButton>(*inverse, "computeButton")->isEnabled() &&
               control<QPushButton>(*manual, "computeButton")->isEnabled() &&
               control<QPushButton>(*manual, "basePointButton")->isEnabled() &&
               control<QPushButton>(*oneClick, "computeButton")->isEnabled() &&
               control<QCheckBox>(*main, "editToggle")->isEnabled() &&
               control<QCheckBox>(*oneClick, "editToggle")->isEnabled() && !main->ElementTableModel().locked() &&
               !oneClick->SectionTableModel().locked();
    }

    test::ScriptedDialogs dialogs;
    Windows windows;
    MainWindow* main = nullptr;
    InverseWindow* inverse = nullptr;
    SectionTransformWindow* manual = nullptr;
    OverUnderBreakWindow* oneClick = nullptr;
};

// ---- The inverse window ----

TEST_F(InverseTunnelTest, InverseInitialPointAndItsCaptionSequence) {
    // The result fields start as "未计算" until a run writes them.
    EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), "未计算");
    EXPECT_FALSE(control<QProgressBar>(*inverse, "progressBar")->isVisible());
    inverse->computeClicked();
    // The default measured point on the example route lies 7 m left of chainage 120, at centre
    // elevation 282.18.
    EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), "120");
    EXPECT_EQ(control<QLineEdit>(*inverse, "offsetEdit")->text(), "左边距=7");
    EXPECT_EQ(control<QLineEdit>(*inverse, "centreXEdit")->text(), "404485.53");
    EXPECT_EQ(control<QLineEdit>(*inverse, "centreYEdit")->text(), "598090.754");
    EXPECT_EQ(control<QLineEdit>(*inverse, "elevationEdit")->text(), "282.18");
    // The busy caption stays for one timer interval after the run, then "计算" comes back.
    EXPECT_EQ(control<QPushButton>(*inverse, "computeButton")->text(), "正在计算");
    EXPECT_TRUE(control<QTimer>(*inverse, "timer")->isActive());
    // The caption timer waits 1000 ms before it restores "计算".
    EXPECT_EQ(control<QTimer>(*inverse, "timer")->interval(), 1000);
    EXPECT_EQ(control<QProgressBar>(*inverse, "progressBar")->value(), 0);
    EXPECT_TRUE(control<QProgressBar>(*inverse, "progressBar")->isHidden());
    // Calling the tick directly performs the timer's step without waiting the second.
    inverse->captionTick();
    EXPECT_EQ(control<QPushButton>(*inverse, "computeButton")->text(), "计算");
    EXPECT_FALSE(control<QTimer>(*inverse, "timer")->isActive());
    EXPECT_TRUE(atRest());
}

// While the search yields, the gauge runs to the table's maximum, the caption is busy, the compute buttons
// are disabled, the main table locked, and no compute handler starts a nested run.
TEST_F(InverseTunnelTest, InverseRunHoldsEverythingWhileItYields) {
    // The gauge's maximum is derived from the route's elements, so the probe can compare against
    // the same value.
    const int maximum = InverseProgressMaximum(ReadElements(main->ElementTable()));
    bool checked = false;
    // A zero-delay single shot can only fire when the run yields to the event loop; checked
    // records that it did.
    QTimer::singleShot(0, inverse, [&] {
        checked = true;
        EXPECT_TRUE(control<QProgressBar>(*inverse, "progressBar")->isVisibleTo(inverse));
        EXPECT_EQ(control<QProgressBar>(*inverse, "progressBar")->maximum(), maximum);
        EXPECT_GT(control<QProgressBar>(*inverse, "progressBar")->value(), 0);
        EXPECT_EQ(control<QPushButton>(*inverse, "computeButton")->text(), "正在计算");
        EXPECT_FALSE(control<QPushButton>(*inverse, "computeButton")->isEnabled());
        EXPECT_FALSE(control<QPushButton>(*manual, "basePointButton")->isEnabled());
        EXPECT_FALSE(control<QPushButton>(*oneClick, "computeButton")->isEnabled());
        EXPECT_FALSE(control<QCheckBox>(*main, "editToggle")->isEnabled());
        EXPECT_TRUE(main->ElementTableModel().locked());
        // Handlers called anyway do nothing: a nested run would have written its results by now.
        inverse->computeClicked();
        manual->computeBasePoint();
        oneClick->computeBreak();
        // The fields still hold their values from before the run: "未计算", the initial base X text
        // "404485.530" and an empty break field.
        EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), "未计算");
        EXPECT_EQ(control<QLineEdit>(*manual, "baseXEdit")->text(), "404485.530");
        EXPECT_EQ(control<QLineEdit>(*oneClick, "breakEdit")->text(), "");
    });
    // The outer run; the single shot above fires inside it.
    inverse->computeClicked();
    EXPECT_TRUE(checked);
    // Only the outer run writes its results, once it ends.
    EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), "120");
    EXPECT_TRUE(atRest());
}

TEST_F(InverseTunnelTest, InverseEmptyTableGivesTheMessageAndChangesNothing) {
    clearRoute();
    inverse->computeClicked();
    // The empty route is reported once, and no field, caption or timer changes.
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"线路要素表数据缺失，请补充完整"});
    for (QLineEdit* e : {control<QLineEdit>(*inverse, "chainageEdit"), control<QLineEdit>(*inverse, "offsetEdit"),
                         control<QLineEdit>(*inverse, "centreXEdit"), control<QLineEdit>(*inverse, "centreYEdit"),
                         control<QLineEdit>(*inverse, "elevationEdit")}) {
        EXPECT_EQ(e->text(), "未计算");
    }
    EXPECT_EQ(control<QPushButton>(*inverse, "computeButton")->text(), "计算");
    EXPECT_FALSE(control<QTimer>(*inverse, "timer")->isActive());
    EXPECT_TRUE(atRest());
}

TEST_F(InverseTunnelTest, InversePointsBesideAndOutsideAStraight) {
    setRoute(NorthStraight());
    struct Case {
        const char* x;
        const char* y;
        std::array<const char*, 4> expected;  // chainage, side and offset, centre X, centre Y
    };
    // The straight runs along X, so the chainage equals X and a negative Y lies to the left: (40,
    // -5) gives chainage 40, 5 m to the left, and a centre at (40, 0).
    const Case cases[] = {
        {"40", "-5", {"40", "左边距=5", "40", "0"}},  // 5 m to the left, looking north
        {"62.5", "3", {"62.5", "右边距=3", "62.5", "0"}},
        {"0", "0", {"0", "右边距=0", "0", "0"}},   // on the centre line counts as right
        {"0", "-4", {"0", "左边距=4", "0", "0"}},  // on the normal through the start
    };
    for (const Case& c : cases) {
        control<QLineEdit>(*inverse, "pointXEdit")->setText(c.x);
        control<QLineEdit>(*inverse, "pointYEdit")->setText(c.y);
        inverse->computeClicked();
        EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), c.expected[0]) << c.x << "," << c.y;
        EXPECT_EQ(control<QLineEdit>(*inverse, "offsetEdit")->text(), c.expected[1]) << c.x << "," << c.y;
        EXPECT_EQ(control<QLineEdit>(*inverse, "centreXEdit")->text(), c.expected[2]) << c.x << "," << c.y;
        EXPECT_EQ(control<QLineEdit>(*inverse, "centreYEdit")->text(), c.expected[3]) << c.x << "," << c.y;
    }
    // Before the start, off the normal there: no foot.
    control<QLineEdit>(*inverse, "pointXEdit")->setText("-10");
    control<QLineEdit>(*inverse, "pointYEdit")->setText("-10");
    inverse->computeClicked();
    // Every result field, elevation included, shows the outside text.
    for (QLineEdit* e : {control<QLineEdit>(*inverse, "chainageEdit"), control<QLineEdit>(*inverse, "offsetEdit"),
                         control<QLineEdit>(*inverse, "centreXEdit"), control<QLineEdit>(*inverse, "centreYEdit"),
                         control<QLineEdit>(*inverse, "elevationEdit")}) {
        EXPECT_EQ(e->text(), kOutside);
    }
}

// Two straights north with a 1.5 mm gap between them: a point in the strip, off both normals, is taken
// at the first one's end, and the status line says so; the next ordinary result clears it.
TEST_F(InverseTunnelTest, InversePointInAJointsStripIsTakenAtTheEndAndSaysSo) {
    // The second straight starts at X 100.0015, leaving a 1.5 mm gap; a point at X 100.0003 lies
    // past the first one's end and before the second one's start.
    setRoute(test::ElementRows({{"直线", "0", "100", "0", "0", "0", "右", "0", "0"},
                                {"直线", "100", "200", "100.0015", "0", "0", "右", "0", "0"}},
                               2));
    EXPECT_TRUE(control<QLabel>(*inverse, "statusLabel")->text().isEmpty());
    control<QLineEdit>(*inverse, "pointXEdit")->setText("100.0003");
    control<QLineEdit>(*inverse, "pointYEdit")->setText("-5");
    inverse->computeClicked();
    EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), "100");
    EXPECT_EQ(control<QLineEdit>(*inverse, "offsetEdit")->text(), "左边距=5");
    // The note that the foot was taken at an element's end appears in the status label, not in a
    // dialog.
    EXPECT_EQ(control<QLabel>(*inverse, "statusLabel")->text().toStdString(), kClampedFootNote);
    control<QLineEdit>(*inverse, "pointXEdit")->setText("40");
    // An ordinary result clears the note, so it never outlives the run that set it.
    inverse->computeClicked();
    EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), "40");
    EXPECT_TRUE(control<QLabel>(*inverse, "statusLabel")->text().isEmpty());
}

// A text or cell that is not a number reaches the default error report before anything changes; the
// window and the main table are at rest again.
TEST_F(InverseTunnelTest, InverseBadInputChangesNothing) {
    control<QLineEdit>(*inverse, "pointXEdit")->setText("abc");
    control<QPushButton>(*inverse, "computeButton")->click();
    const auto texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The error message quotes the bad text.
    EXPECT_TRUE(texts[0].contains("abc")) << texts[0].toStdString();
    control<QLineEdit>(*inverse, "pointXEdit")->setText("404491.729");
    // A bad cell in the route gives the same single message and leaves the result fields and the
    // progress bar untouched.
    main->ElementTableModel().setCell(2, 3, "4x");
    control<QPushButton>(*inverse, "computeButton")->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), "未计算");
    EXPECT_EQ(control<QPushButton>(*inverse, "computeButton")->text(), "计算");
    EXPECT_TRUE(control<QProgressBar>(*inverse, "progressBar")->isHidden());
    EXPECT_TRUE(atRest());
}

// ---- The manual tunnel window ----

TEST_F(InverseTunnelTest, ManualTransformOfTheInitialValuesAndItsCaption) {
    control<QPushButton>(*manual, "computeButton")->click();
    EXPECT_EQ(control<QLineEdit>(*manual, "sectionXEdit")->text(), "4.573");
    EXPECT_EQ(control<QLineEdit>(*manual, "sectionYEdit")->text(), "7");
    // After a success the caption reads "已经计算" until the timer's tick.
    EXPECT_EQ(control<QPushButton>(*manual, "computeButton")->text(), "已经计算");
    EXPECT_TRUE(control<QTimer>(*manual, "timer")->isActive());
    manual->captionTick();
    EXPECT_EQ(control<QPushButton>(*manual, "computeButton")->text(), "计算");
    EXPECT_FALSE(control<QTimer>(*manual, "timer")->isActive());
}

TEST_F(InverseTunnelTest, ManualTransformCases) {
    struct Case {
        std::array<const char*, 6> fields;  // X0, Y0, Z0, Xa, Ya, Za
        int side;                           // 0 "左侧", 1 "右侧"
        const char* xn;
        const char* yn;
    };
    // Xn is the height above the base point and Yn the horizontal distance, positive on the right
    // and negative on the left: base (0, 0, 0) and point (3, 4, 5) give Xn 5 and Yn ±sqrt(9 + 16)
    // = ±5. A point straight above the base gives Yn 0 on either side.
    const Case cases[] = {
        {{"0", "0", "0", "3", "4", "5"}, 1, "5", "5"},
        {{"0", "0", "0", "3", "4", "5"}, 0, "5", "-5"},
        {{"10", "20", "30", "10", "20", "32.5"}, 0, "2.5", "0"},  // straight above the base point
        {{"10", "20", "30", "10", "20", "32.5"}, 1, "2.5", "0"},
        // Halves go to the even thousandth.
        {{"0", "0", "0", "0.0625", "0", "0"}, 1, "0", "0.062"},
        {{"0", "0", "0", "0", "0", "0.1875"}, 1, "0.188", "0"},
    };
    for (const Case& c : cases) {
        const std::array<QLineEdit*, 6> edits{
            control<QLineEdit>(*manual, "baseXEdit"),  control<QLineEdit>(*manual, "baseYEdit"),
            control<QLineEdit>(*manual, "baseZEdit"),  control<QLineEdit>(*manual, "pointXEdit"),
            control<QLineEdit>(*manual, "pointYEdit"), control<QLineEdit>(*manual, "pointZEdit")};
        // The six texts go into the edits in the order the Case comment lists them.
        for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(c.fields[i]);
        control<QComboBox>(*manual, "sideCombo")->setCurrentIndex(c.side);
        manual->computeSectionPoint();
        EXPECT_EQ(control<QLineEdit>(*manual, "sectionXEdit")->text(), c.xn) << c.fields[5];
        EXPECT_EQ(control<QLineEdit>(*manual, "sectionYEdit")->text(), c.yn) << c.fields[5] << " side " << c.side;
    }
}

TEST_F(InverseTunnelTest, ManualTransformWithAnEmptyFieldFails) {
    // The first run succeeds with the initial values and leaves 4.573 in sectionXEdit, so the
    // failure below can be seen to keep it.
    manual->computeSectionPoint();
    control<QLineEdit>(*manual, "baseZEdit")->clear();
    manual->computeSectionPoint();
    // An empty base Z gives a single "数据输入错误", and the caption does not switch to busy.
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"数据输入错误"});
    EXPECT_EQ(control<QPushButton>(*manual, "computeButton")->text(), "计算");
    EXPECT_FALSE(control<QTimer>(*manual, "timer")->isActive());
    EXPECT_EQ(control<QLineEdit>(*manual, "sectionXEdit")->text(), "4.573");  // the last result stays
}

TEST_F(InverseTunnelTest, LocateBasePointTakesTheCentreStakeAndTheSide) {
    struct Case {
        const char* xa;
        const char* ya;
        int sideBefore;
        const char* side;
        const char* x0;
        const char* y0;
        const char* z0;
    };
    // The three cases are 7 m left of chainage 120, 7 m right of it, and the start's centre stake
    // itself.
    const Case cases[] = {
        {"404491.729", "598087.503", 1, "左侧", "404485.53", "598090.754", "282.18"},  // 7 m left of 120
        {"404479.331", "598094.006", 0, "右侧", "404485.53", "598090.754", "282.18"},  // 7 m right
        {"404424.426", "597987.49", 0, "右侧", "404424.426", "597987.49", "276.18"},   // the start's centre stake
    };
    for (const Case& c : cases) {
        control<QLineEdit>(*manual, "pointXEdit")->setText(c.xa);
        control<QLineEdit>(*manual, "pointYEdit")->setText(c.ya);
        // The side is set to the opposite of the expected answer, so the check below shows that
        // the base point search sets it.
        control<QComboBox>(*manual, "sideCombo")->setCurrentIndex(c.sideBefore);
        manual->computeBasePoint();
        EXPECT_EQ(control<QLineEdit>(*manual, "baseXEdit")->text(), c.x0) << c.xa;
        EXPECT_EQ(control<QLineEdit>(*manual, "baseYEdit")->text(), c.y0) << c.xa;
        EXPECT_EQ(control<QLineEdit>(*manual, "baseZEdit")->text(), c.z0) << c.xa;
        EXPECT_EQ(control<QComboBox>(*manual, "sideCombo")->currentText(), c.side) << c.xa;
        // The run shows in the inverse window.
        EXPECT_EQ(control<QLineEdit>(*inverse, "pointXEdit")->text(), c.xa);
        // The base point search runs through the inverse window, whose fields then hold the
        // measured point and its elevation.
        EXPECT_EQ(control<QLineEdit>(*inverse, "elevationEdit")->text(), c.z0);
    }
    EXPECT_TRUE(atRest());
}

TEST_F(InverseTunnelTest, LocateBasePointWithoutFootOrElements) {
    control<QComboBox>(*manual, "sideCombo")->setCurrentIndex(0);
    control<QLineEdit>(*manual, "pointXEdit")->setText("0");
    control<QLineEdit>(*manual, "pointYEdit")->setText("0");
    // (0, 0) is far from the example route, so the base fields get the outside text and the side
    // stays where it was set.
    manual->computeBasePoint();
    for (QLineEdit* e : {control<QLineEdit>(*manual, "baseXEdit"), control<QLineEdit>(*manual, "baseYEdit"),
                         control<QLineEdit>(*manual, "baseZEdit")})
        EXPECT_EQ(e->text(), kOutside);
    EXPECT_EQ(control<QComboBox>(*manual, "sideCombo")->currentText(), "左侧");
    // The base fields now hold text rather than numbers, so the section transform is refused.
    manual->computeSectionPoint();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"数据输入错误"});

    // Without elements there is no base point: the fields keep what they held.
    control<QLineEdit>(*manual, "baseXEdit")->setText("1");
    clearRoute();
    manual->computeBasePoint();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"线路要素表数据缺失，请补充完整"});
    // Only baseXEdit was set to "1" by hand; baseYEdit still shows the outside text from the first
    // run.
    EXPECT_EQ(control<QLineEdit>(*manual, "baseXEdit")->text(), "1");
    EXPECT_EQ(control<QLineEdit>(*manual, "baseYEdit")->text(), kOutside);
}

TEST_F(InverseTunnelTest, ManualClearEmptiesEightFieldsAndKeepsTheSide) {
    manual->computeSectionPoint();
    control<QComboBox>(*manual, "sideCombo")->setCurrentIndex(0);
    control<QPushButton>(*manual, "clearButton")->click();
    for (QLineEdit* e : {control<QLineEdit>(*manual, "baseXEdit"), control<QLineEdit>(*manual, "baseYEdit"),
                         control<QLineEdit>(*manual, "baseZEdit"), control<QLineEdit>(*manual, "pointXEdit"),
                         control<QLineEdit>(*manual, "pointYEdit"), control<QLineEdit>(*manual, "pointZEdit"),
                         control<QLineEdit>(*manual, "sectionXEdit"), control<QLineEdit>(*manual, "sectionYEdit")}) {
        // The object name identifies the field that was not cleared.
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    }
    EXPECT_EQ(control<QComboBox>(*manual, "sideCombo")->currentText(), "左侧");
    manual->captionTick();
}

// ---- The one-click window ----

TEST_F(InverseTunnelTest, OneClickPaintsTheChainIntoTheThreeWindows) {
    TextTable route = ExampleElementTable();
    SilentReport silent;
    // The expected chain is run in the core with the same measured point the window starts with,
    // on the example route, section and profile.
    const OverUnderBreakRun expected = OverUnderBreak("404481.28", "598092.984", "289.575", route,
                                                      ExampleSectionTable(), Profile(ExampleProfileTable()), silent);
    ASSERT_EQ(expected.Outcome, OverUnderBreakOutcome::Completed);
    // The section, inverse and base point parts must all be present for the field checks below to
    // mean anything.
    ASSERT_TRUE(expected.Section && expected.Inverse && expected.BasePoint);

    control<QPushButton>(*oneClick, "computeButton")->click();
    // The only message is the completion notice.
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    EXPECT_EQ(control<QLineEdit>(*oneClick, "breakEdit")->text().toStdString(), expected.Break);
    EXPECT_TRUE(control<QLineEdit>(*oneClick, "breakEdit")->text().startsWith("超挖=") ||
                control<QLineEdit>(*oneClick, "breakEdit")->text().startsWith("欠挖="));
    EXPECT_EQ(control<QLineEdit>(*oneClick, "sideOffsetEdit")->text().toStdString(), expected.Position);
    EXPECT_EQ(control<QLineEdit>(*oneClick, "chainageEdit")->text().toStdString(), expected.Chainage);
    // The manual window: the measured point, its base point and side, Xn and Yn.
    EXPECT_EQ(control<QLineEdit>(*manual, "pointXEdit")->text(), "404481.28");
    EXPECT_EQ(control<QLineEdit>(*manual, "pointYEdit")->text(), "598092.984");
    EXPECT_EQ(control<QLineEdit>(*manual, "pointZEdit")->text(), "289.575");
    EXPECT_EQ(control<QLineEdit>(*manual, "baseXEdit")->text().toStdString(), expected.BasePoint->X0);
    EXPECT_EQ(control<QLineEdit>(*manual, "baseZEdit")->text().toStdString(), expected.BasePoint->Z0);
    EXPECT_EQ(control<QLineEdit>(*manual, "sectionXEdit")->text().toStdString(), expected.Section->Xn);
    EXPECT_EQ(control<QLineEdit>(*manual, "sectionYEdit")->text().toStdString(), expected.Section->Yn);
    // The inverse window: the section-side run on Xn and Yn.
    EXPECT_EQ(control<QLineEdit>(*inverse, "pointXEdit")->text().toStdString(), expected.Section->Xn);
    EXPECT_EQ(control<QLineEdit>(*inverse, "pointYEdit")->text().toStdString(), expected.Section->Yn);
    EXPECT_EQ(control<QLineEdit>(*inverse, "offsetEdit")->text().toStdString(), expected.Inverse->Results.SideOffset);

    EXPECT_EQ(control<QPushButton>(*oneClick, "computeButton")->text(), "正在计算");
    EXPECT_TRUE(control<QTimer>(*oneClick, "timer")->isActive());
    oneClick->captionTick();
    EXPECT_EQ(control<QPushButton>(*oneClick, "computeButton")->text(), "计算");
    EXPECT_FALSE(control<QTimer>(*oneClick, "timer")->isActive());
    EXPECT_TRUE(atRest());
}

// The route's table is never swapped nor changed, whatever the section table holds: the grid is not even
// told of a change.
TEST_F(InverseTunnelTest, OneClickLeavesTheRouteTableAsItWas) {
    const TextTable before = main->ElementTable();
    // The watch is set up before any run, so every signal the main grid receives from here on
    // counts.
    TableWatch watch(main->ElementTableModel());

    oneClick->computeBreak();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    EXPECT_EQ(main->ElementTable(), before);

    // A section table longer than the route's.
    oneClick->SectionTableModel().appendRows(9);
    oneClick->SectionTableModel().setCell(14, 0, "备注");
    oneClick->computeBreak();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    EXPECT_EQ(main->ElementTable(), before);

    // A failure in the section table, after the route run.
    oneClick->SectionTableModel().setCell(3, 8, "7.6x");
    oneClick->computeBreak();
    EXPECT_EQ(dialogs.takeTexts(),
              std::vector<QString>{"输入数据错误\n隧道断面平曲线第4行第9列（终点半径）：“7.6x”不是有效的数字"});
    EXPECT_EQ(control<QPushButton>(*oneClick, "computeButton")->text(), "计算");
    EXPECT_FALSE(control<QTimer>(*oneClick, "timer")->isActive());
    EXPECT_EQ(main->ElementTable(), before);

    // No signal ever found the route's table different, even in the middle of a run.
    EXPECT_EQ(watch.different, 0);
    EXPECT_TRUE(atRest());
}

// While the chain yields, nothing can start another run or change either table.
TEST_F(InverseTunnelTest, OneClickHoldsEverythingWhileItYields) {
    bool checked = false;
    QTimer::singleShot(0, oneClick, [&] {
        checked = true;
        EXPECT_EQ(control<QPushButton>(*oneClick, "computeButton")->text(), "正在计算");
        EXPECT_FALSE(control<QPushButton>(*oneClick, "computeButton")->isEnabled());
        EXPECT_FALSE(control<QPushButton>(*inverse, "computeButton")->isEnabled());
        EXPECT_FALSE(control<QPushButton>(*manual, "basePointButton")->isEnabled());
        EXPECT_FALSE(control<QCheckBox>(*oneClick, "editToggle")->isEnabled());
        // Both open-table actions are disabled, so neither table can be replaced in the middle of
        // a run.
        EXPECT_FALSE(control<QAction>(*oneClick, "openTableAction")->isEnabled());
        EXPECT_FALSE(control<QAction>(*main, "openTableAction")->isEnabled());
        EXPECT_TRUE(main->ElementTableModel().locked());
        EXPECT_TRUE(oneClick->SectionTableModel().locked());
        inverse->computeClicked();
        manual->computeBasePoint();
        oneClick->computeBreak();
        EXPECT_EQ(control<QLineEdit>(*inverse, "chainageEdit")->text(), "未计算");
        // The nested base point search did nothing, leaving the initial text.
        EXPECT_EQ(control<QLineEdit>(*manual, "baseXEdit")->text(), "404485.530");
    });
    oneClick->computeBreak();
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    EXPECT_TRUE(atRest());
}

// The chain runs its two searches once, in the core, and the inverse window paints their progress: its
// gauge shows and moves, its caption is busy, and both are at rest again afterwards.
TEST_F(InverseTunnelTest, OneClickMovesTheInverseWindowsGauge) {
    int highest = 0;
    int probes = 0;
    bool busyCaption = false;
    // A zero-interval timer fires each time the event loop runs, so it samples the inverse window
    // whenever the chain yields.
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Samples taken outside the run are ignored, so probes counts only yields during the
        // chain.
        if (!windows.longActions.running()) return;
        ++probes;
        // isVisible is false while the inverse window itself is not shown, so the bar also counts
        // when it has merely not been hidden.
        if (control<QProgressBar>(*inverse, "progressBar")->isVisible() ||
            !control<QProgressBar>(*inverse, "progressBar")->isHidden()) {
            highest = std::max(highest, control<QProgressBar>(*inverse, "progressBar")->value());
        }
        busyCaption = busyCaption || control<QPushButton>(*inverse, "computeButton")->text() == "正在计算";
    });
    probe.start();
    oneClick->computeBreak();
    probe.stop();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    EXPECT_GT(probes, 0);
    EXPECT_GT(highest, 0) << "the gauge moved during the chain";
    EXPECT_TRUE(busyCaption);
    // The gauge is hidden again once the chain ends, though the busy caption waits for its tick.
    EXPECT_TRUE(control<QProgressBar>(*inverse, "progressBar")->isHidden());
    inverse->captionTick();
    EXPECT_EQ(control<QPushButton>(*inverse, "computeButton")->text(), "计算");
    EXPECT_TRUE(atRest());
}

// A measured point on the route's centre line at chainage 120, 0.35 below or above the crown of the
// example section: Yn is 0 and the offset from the outline is 0.35, inside or outside.
TEST_F(InverseTunnelTest, OneClickInsideAndOutsideTheOutline) {
    SilentReport silent;
    const ElementList section = ReadElements(ExampleSectionTable());
    // The section outline's point halfway between those two section chainages; its X is the
    // crown's height used below.
    const double crown = PointAtChainage(section, (14.3052 + 28.0451) / 2, silent)->X;  // Xn at Yn = 0
    struct Case {
        double beyondCrown;
        const char* kind;
    };
    // 0.35 below the crown is 欠挖 and 0.35 above is 超挖.
    for (const Case c : {Case{-0.35, "欠挖="}, Case{0.35, "超挖="}}) {
        control<QLineEdit>(*oneClick, "pointXEdit")->setText("404485.53");
        control<QLineEdit>(*oneClick, "pointYEdit")->setText("598090.754");
        control<QLineEdit>(*oneClick, "pointZEdit")
            ->setText(QString::fromStdString(NumberToText(Round3(282.18 + crown + c.beyondCrown))));
        oneClick->computeBreak();
        EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
        const QString result = control<QLineEdit>(*oneClick, "breakEdit")->text();
        EXPECT_TRUE(result.startsWith(c.kind)) << result.toStdString();
        // mid(3) drops the three-character prefix "超挖=" or "欠挖="; 0.0015 allows for the thousandth
        // rounding of the input and the output.
        EXPECT_NEAR(TextToNumber(result.mid(3).toStdString()), 0.35, 0.0015) << result.toStdString();
        EXPECT_NEAR(TextToNumber(control<QLineEdit>(*oneClick, "chainageEdit")->text().toStdString()), 120, 0.0015);
        // The point lies on the centre line, so the transformed Yn is exactly "0".
        EXPECT_EQ(control<QLineEdit>(*manual, "sectionYEdit")->text(), "0");
    }
}

TEST_F(InverseTunnelTest, OneClickPointOffTheRouteOrBadInput) {
    control<QLineEdit>(*oneClick, "pointXEdit")->setText("0");
    control<QLineEdit>(*oneClick, "pointYEdit")->setText("0");
    oneClick->computeBreak();
    // A point with no foot still completes the chain, and every result field shows the outside
    // text instead of a number.
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    for (QLineEdit* e : {control<QLineEdit>(*oneClick, "breakEdit"), control<QLineEdit>(*oneClick, "sideOffsetEdit"),
                         control<QLineEdit>(*oneClick, "chainageEdit"), control<QLineEdit>(*manual, "baseXEdit"),
                         control<QLineEdit>(*manual, "baseYEdit")}) {
        EXPECT_EQ(e->text(), kOutside) << e->objectName().toStdString();
    }
    oneClick->captionTick();

    control<QLineEdit>(*oneClick, "pointXEdit")->setText("abc");
    oneClick->computeBreak();
    // Bad input is refused before the chain starts, with a message naming the Xa field.
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"输入数据错误\nXa：“abc”不是有效的数字"});
    EXPECT_EQ(control<QPushButton>(*oneClick, "computeButton")->text(), "计算");
    EXPECT_TRUE(atRest());

    // An empty route: its own message, no result and no confirmation.
    control<QLineEdit>(*oneClick, "pointXEdit")->setText("404481.28");
    clearRoute();
    oneClick->computeBreak();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"线路要素表数据缺失，请补充完整"});
    // The break field ends empty.
    EXPECT_EQ(control<QLineEdit>(*oneClick, "breakEdit")->text(), "");
    EXPECT_EQ(control<QPushButton>(*oneClick, "computeButton")->text(), "计算");
}

TEST_F(InverseTunnelTest, OneClickSectionTableEditingAndFiles) {
    // The window starts with the example section table, labelled as the example.
    EXPECT_EQ(oneClick->SectionTable(), ExampleSectionTable());
    EXPECT_EQ(control<QLabel>(*oneClick, "fileLabel")->text(), "当前打开文件：示例");
    // Row editing stays disabled until the edit toggle is switched on.
    EXPECT_FALSE(control<QPushButton>(*oneClick, "addRowButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*oneClick, "clearButton")->isEnabled());
    control<QCheckBox>(*oneClick, "editToggle")->click();
    EXPECT_TRUE(control<QPushButton>(*oneClick, "addRowButton")->isEnabled());
    control<QPushButton>(*oneClick, "addRowButton")->click();
    // The add-row button adds one row to the example table, giving 7 rows.
    EXPECT_EQ(oneClick->SectionTable().rowCount(), 7);

    test::TempFolder folder;
    const auto file = folder.path() / "断面.log";
    // The save answer is queued before saveTable shows the dialog.
    dialogs.answerSaveFile(file);
    oneClick->saveTable();
    // The dialog is asked for the "log" extension, the default name and two filters, the second
    // for CSV.
    EXPECT_EQ(dialogs.lastFileOptions().defaultExtension, "log");
    EXPECT_EQ(dialogs.lastFileOptions().defaultName, "隧道断面平曲线");
    ASSERT_EQ(dialogs.lastFileOptions().filters.size(), 2u);
    EXPECT_EQ(dialogs.lastFileOptions().filters[1].pattern, "*.csv");
    // After a save the label takes the saved file's name; it uses ":" where the example label uses
    // "：".
    EXPECT_EQ(control<QLabel>(*oneClick, "fileLabel")->text(), "当前打开文件:断面.log");

    control<QPushButton>(*oneClick, "clearButton")->click();
    // Clearing empties the data rows and keeps row 0.
    EXPECT_EQ(oneClick->SectionTable().cell(1, 0), "");
    EXPECT_EQ(oneClick->SectionTable().cell(0, 0), ExampleSectionTable().cell(0, 0));

    TextTable other = ExampleSectionTable();
    other.setCell(3, 7, "7.5");
    const auto otherFile = folder.path() / "other.csv";
    SaveTableFile(other, otherFile);
    dialogs.answerSaveChanges(SaveChoice::Discard);  // the emptied table is given up for the file
    dialogs.answerOpenFile(otherFile);
    oneClick->openTable();
    // Opening over the emptied table first asks whether to save changes; that question is the only
    // message.
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{TableEditor::kSaveChangesQuestion});
    EXPECT_EQ(oneClick->SectionTable().cell(3, 7), "7.5");
    EXPECT_EQ(oneClick->SectionTable().cell(1, 0), "1断面圆弧");
    EXPECT_EQ(control<QLabel>(*oneClick, "fileLabel")->text(), "当前打开文件:other.csv");
}

TEST_F(InverseTunnelTest, PictureLinksShowThePictureWindow) {
    SectionPictureWindow* picture = windows.sectionPictureWindow;
    EXPECT_FALSE(picture->isVisible());
    manual->showPicture();
    EXPECT_TRUE(picture->isVisible());
    picture->hide();
    oneClick->showPicture();
    EXPECT_TRUE(picture->isVisible());
    // The picture window opens at a fixed 411 × 364.
    EXPECT_EQ(picture->size(), QSize(411, 364));
    picture->hide();
}

// The outline's corner, side and crown arcs each in a colour of their own, on a dark ground.
TEST_F(InverseTunnelTest, ThePictureDrawsTheArcsInThreeColours) {
    const QImage image = windows.sectionPictureWindow->grab().toImage();
    ASSERT_EQ(image.size(), QSize(411, 364));
    // Counts the pixels of exactly one colour, so antialiased edges do not count.
    const auto count = [&](QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
        }
        return n;
    };
    EXPECT_GT(count(QColor(255, 160, 64)), 30);   // the corner arcs
    EXPECT_GT(count(QColor(64, 220, 255)), 100);  // the side arcs
    EXPECT_GT(count(QColor(255, 235, 80)), 100);  // the crown
    // The top-left corner pixel is dark, since it lies on the ground and not on an arc.
    EXPECT_LT(image.pixelColor(2, 2).lightness(), 60);
}

// (Every edit field of these windows is named by its label: see the window kit's test.)
TEST_F(InverseTunnelTest, TheSideListIsNamedByItsLabel) {
    EXPECT_EQ(control<QComboBox>(*manual, "sideCombo")->accessibleName(), "位于线路位置");
    // The label's buddy is the combo, which ties the label to the list it names.
    EXPECT_EQ(windows.window("SectionTransformWindow")->findChild<QLabel*>("sideLabel")->buddy(),
              control<QComboBox>(*manual, "sideCombo"));
}

}  // namespace
}  // namespace ferolin
