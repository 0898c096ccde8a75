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
#include "support/element_rows.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/inverse/Unit3.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/long_action.h"
#include "windows/main/Unit1.h"
#include "windows/main/table_grid.h"
#include "windows/main/text_table_model.h"
#include "windows/tunnel/Unit6.h"
#include "windows/tunnel/chaoqianwa.h"
#include "windows/tunnel/chaoqianwafutu.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

const QString kOutside = QStringLiteral("点不在线路范围内");

// A straight due north from (0, 0), chainage 0 to 100.
TextTable NorthStraight() {
    return test::ElementRows({{"直线", "0", "100", "0", "0", "0", "右", "0", "0"}}, 3);
}

// Watches everything the main window's grid is told (a lock also tells it, as the cells' flags change):
// counts the times the table it would show differs from the table it showed at the start.
class TableWatch {
public:
    explicit TableWatch(TextTableModel& model) : model_(model), expected_(model.table()) {
        const auto check = [this] { different += model_.table() != expected_; };
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &context_, check);
        QObject::connect(&model, &QAbstractItemModel::headerDataChanged, &context_, check);
    }
    int different = 0;

private:
    TextTableModel& model_;
    TextTable expected_;
    QObject context_;
};

class InverseTunnelTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        main = windows.Form1;
        inverse = windows.Form3;
        manual = windows.suidao;
        oneClick = windows.Form6;
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    void setRoute(TextTable table) { main->ElementTableModel().replace(std::move(table)); }
    void clearRoute() { main->ElementTableModel().clearData(); }

    // The four compute buttons of the inverse and tunnel windows and the main table's edit toggle, with
    // whether the main and section tables are locked: all enabled and unlocked at rest.
    [[nodiscard]] bool atRest() {
        return !LongAction::Running() && inverse->Button1->isEnabled() && manual->Button1->isEnabled() &&
               manual->Button3->isEnabled() && oneClick->Button3->isEnabled() && main->CheckBox1->isEnabled() &&
               oneClick->CheckBox1->isEnabled() && !main->ElementTableModel().locked() &&
               !oneClick->SectionTableModel().locked();
    }

    test::ScriptedDialogs dialogs;
    Windows windows;
    TForm1* main = nullptr;
    TForm3* inverse = nullptr;
    Tsuidao* manual = nullptr;
    TForm6* oneClick = nullptr;
};

// ---- The inverse window ----

TEST_F(InverseTunnelTest, InverseInitialPointAndItsCaptionSequence) {
    EXPECT_EQ(inverse->Edit3->text(), "未计算");
    EXPECT_FALSE(inverse->Gauge1->isVisible());
    inverse->Button1Click();
    EXPECT_EQ(inverse->Edit3->text(), "120");
    EXPECT_EQ(inverse->Edit4->text(), "左边距=7");
    EXPECT_EQ(inverse->Edit5->text(), "404485.53");
    EXPECT_EQ(inverse->Edit6->text(), "598090.754");
    EXPECT_EQ(inverse->Edit7->text(), "282.18");
    // The busy caption stays for one timer interval after the run, then "计算" comes back.
    EXPECT_EQ(inverse->Button1->text(), "正在计算");
    EXPECT_TRUE(inverse->Timer1->isActive());
    EXPECT_EQ(inverse->Timer1->interval(), 1000);
    EXPECT_EQ(inverse->Gauge1->value(), 0);
    EXPECT_TRUE(inverse->Gauge1->isHidden());
    inverse->Timer1Timer();
    EXPECT_EQ(inverse->Button1->text(), "计算");
    EXPECT_FALSE(inverse->Timer1->isActive());
    EXPECT_TRUE(atRest());
}

// While the search yields, the gauge runs to the table's maximum, the caption is busy, the compute buttons
// are disabled, the main table locked, and no compute handler starts a nested run.
TEST_F(InverseTunnelTest, InverseRunHoldsEverythingWhileItYields) {
    const int maximum = InverseProgressMaximum(ReadElements(main->ElementTable()));
    bool checked = false;
    QTimer::singleShot(0, inverse, [&] {
        checked = true;
        EXPECT_TRUE(inverse->Gauge1->isVisibleTo(inverse));
        EXPECT_EQ(inverse->Gauge1->maximum(), maximum);
        EXPECT_GT(inverse->Gauge1->value(), 0);
        EXPECT_EQ(inverse->Button1->text(), "正在计算");
        EXPECT_FALSE(inverse->Button1->isEnabled());
        EXPECT_FALSE(manual->Button3->isEnabled());
        EXPECT_FALSE(oneClick->Button3->isEnabled());
        EXPECT_FALSE(main->CheckBox1->isEnabled());
        EXPECT_TRUE(main->ElementTableModel().locked());
        // Handlers called anyway do nothing: a nested run would have written its results by now.
        inverse->Button1Click();
        manual->Button3Click();
        oneClick->Button3Click();
        EXPECT_EQ(inverse->Edit3->text(), "未计算");
        EXPECT_EQ(manual->Edit1->text(), "404485.530");
        EXPECT_EQ(oneClick->Edit4->text(), "");
    });
    inverse->Button1Click();
    EXPECT_TRUE(checked);
    EXPECT_EQ(inverse->Edit3->text(), "120");
    EXPECT_TRUE(atRest());
}

TEST_F(InverseTunnelTest, InverseEmptyTableGivesTheMessageAndChangesNothing) {
    clearRoute();
    inverse->Button1Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"线路要素表数据缺失，请补充完整"});
    for (QLineEdit* e : {inverse->Edit3, inverse->Edit4, inverse->Edit5, inverse->Edit6, inverse->Edit7}) {
        EXPECT_EQ(e->text(), "未计算");
    }
    EXPECT_EQ(inverse->Button1->text(), "计算");
    EXPECT_FALSE(inverse->Timer1->isActive());
    EXPECT_TRUE(atRest());
}

TEST_F(InverseTunnelTest, InversePointsBesideAndOutsideAStraight) {
    setRoute(NorthStraight());
    struct Case {
        const char* x;
        const char* y;
        std::array<const char*, 4> expected;  // chainage, side and offset, centre X, centre Y
    };
    const Case cases[] = {
        {"40", "-5", {"40", "左边距=5", "40", "0"}},   // 5 m to the left, looking north
        {"62.5", "3", {"62.5", "右边距=3", "62.5", "0"}},
        {"0", "0", {"0", "右边距=0", "0", "0"}},       // on the centre line counts as right
        {"0", "-4", {"0", "左边距=4", "0", "0"}},       // on the normal through the start
    };
    for (const Case& c : cases) {
        inverse->Edit1->setText(c.x);
        inverse->Edit2->setText(c.y);
        inverse->Button1Click();
        EXPECT_EQ(inverse->Edit3->text(), c.expected[0]) << c.x << "," << c.y;
        EXPECT_EQ(inverse->Edit4->text(), c.expected[1]) << c.x << "," << c.y;
        EXPECT_EQ(inverse->Edit5->text(), c.expected[2]) << c.x << "," << c.y;
        EXPECT_EQ(inverse->Edit6->text(), c.expected[3]) << c.x << "," << c.y;
    }
    // Before the start, off the normal there: no foot.
    inverse->Edit1->setText("-10");
    inverse->Edit2->setText("-10");
    inverse->Button1Click();
    for (QLineEdit* e : {inverse->Edit3, inverse->Edit4, inverse->Edit5, inverse->Edit6, inverse->Edit7}) {
        EXPECT_EQ(e->text(), kOutside);
    }
}

// A text or cell that is not a number reaches the default error report before anything changes; the
// window and the main table are at rest again.
TEST_F(InverseTunnelTest, InverseBadInputChangesNothing) {
    inverse->Edit1->setText("abc");
    inverse->Button1->click();
    const auto texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains("abc")) << texts[0].toStdString();
    inverse->Edit1->setText("404491.729");
    main->ElementTableModel().setCell(2, 3, "4x");
    inverse->Button1->click();
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(inverse->Edit3->text(), "未计算");
    EXPECT_EQ(inverse->Button1->text(), "计算");
    EXPECT_TRUE(inverse->Gauge1->isHidden());
    EXPECT_TRUE(atRest());
}

// ---- The manual tunnel window ----

TEST_F(InverseTunnelTest, ManualTransformOfTheInitialValuesAndItsCaption) {
    manual->Button1->click();
    EXPECT_EQ(manual->Edit7->text(), "4.573");
    EXPECT_EQ(manual->Edit8->text(), "7");
    EXPECT_EQ(manual->Button1->text(), "已经计算");
    EXPECT_TRUE(manual->Timer1->isActive());
    manual->Timer1Timer();
    EXPECT_EQ(manual->Button1->text(), "计算");
    EXPECT_FALSE(manual->Timer1->isActive());
}

TEST_F(InverseTunnelTest, ManualTransformCases) {
    struct Case {
        std::array<const char*, 6> fields;  // X0, Y0, Z0, Xa, Ya, Za
        int side;                           // 0 "左侧", 1 "右侧"
        const char* xn;
        const char* yn;
    };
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
        const std::array<QLineEdit*, 6> edits{manual->Edit1, manual->Edit2, manual->Edit3,
                                              manual->Edit4, manual->Edit5, manual->Edit6};
        for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(c.fields[i]);
        manual->ComboBox1->setCurrentIndex(c.side);
        manual->Button1Click();
        EXPECT_EQ(manual->Edit7->text(), c.xn) << c.fields[5];
        EXPECT_EQ(manual->Edit8->text(), c.yn) << c.fields[5] << " side " << c.side;
    }
}

TEST_F(InverseTunnelTest, ManualTransformWithAnEmptyFieldFails) {
    manual->Button1Click();
    manual->Edit3->clear();
    manual->Button1Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"数据输入错误"});
    EXPECT_EQ(manual->Button1->text(), "计算");
    EXPECT_FALSE(manual->Timer1->isActive());
    EXPECT_EQ(manual->Edit7->text(), "4.573");  // the last result stays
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
    const Case cases[] = {
        {"404491.729", "598087.503", 1, "左侧", "404485.53", "598090.754", "282.18"},  // 7 m left of 120
        {"404479.331", "598094.006", 0, "右侧", "404485.53", "598090.754", "282.18"},  // 7 m right
        {"404424.426", "597987.49", 0, "右侧", "404424.426", "597987.49", "276.18"},   // the start's centre stake
    };
    for (const Case& c : cases) {
        manual->Edit4->setText(c.xa);
        manual->Edit5->setText(c.ya);
        manual->ComboBox1->setCurrentIndex(c.sideBefore);
        manual->Button3Click();
        EXPECT_EQ(manual->Edit1->text(), c.x0) << c.xa;
        EXPECT_EQ(manual->Edit2->text(), c.y0) << c.xa;
        EXPECT_EQ(manual->Edit3->text(), c.z0) << c.xa;
        EXPECT_EQ(manual->ComboBox1->currentText(), c.side) << c.xa;
        // The run shows in the inverse window.
        EXPECT_EQ(inverse->Edit1->text(), c.xa);
        EXPECT_EQ(inverse->Edit7->text(), c.z0);
    }
    EXPECT_TRUE(atRest());
}

TEST_F(InverseTunnelTest, LocateBasePointWithoutFootOrElements) {
    manual->ComboBox1->setCurrentIndex(0);
    manual->Edit4->setText("0");
    manual->Edit5->setText("0");
    manual->Button3Click();
    for (QLineEdit* e : {manual->Edit1, manual->Edit2, manual->Edit3}) EXPECT_EQ(e->text(), kOutside);
    EXPECT_EQ(manual->ComboBox1->currentText(), "左侧");
    manual->Button1Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"数据输入错误"});

    // Without elements there is no base point: the fields keep what they held.
    manual->Edit1->setText("1");
    clearRoute();
    manual->Button3Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"线路要素表数据缺失，请补充完整"});
    EXPECT_EQ(manual->Edit1->text(), "1");
    EXPECT_EQ(manual->Edit2->text(), kOutside);
}

TEST_F(InverseTunnelTest, ManualClearEmptiesEightFieldsAndKeepsTheSide) {
    manual->Button1Click();
    manual->ComboBox1->setCurrentIndex(0);
    manual->Button2->click();
    for (QLineEdit* e : {manual->Edit1, manual->Edit2, manual->Edit3, manual->Edit4, manual->Edit5, manual->Edit6,
                         manual->Edit7, manual->Edit8}) {
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    }
    EXPECT_EQ(manual->ComboBox1->currentText(), "左侧");
    manual->Timer1Timer();
}

// ---- The one-click window ----

TEST_F(InverseTunnelTest, OneClickPaintsTheChainIntoTheThreeWindows) {
    TextTable route = ExampleElementTable();
    SilentReport silent;
    const OverUnderBreakRun expected = OverUnderBreak("404481.28", "598092.984", "289.575", route,
                                                      ExampleSectionTable(), Profile(ExampleProfileTable()), silent);
    ASSERT_EQ(expected.Outcome, OverUnderBreakOutcome::Completed);
    ASSERT_TRUE(expected.Section && expected.Inverse && expected.BasePoint);

    oneClick->Button3->click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    EXPECT_EQ(oneClick->Edit4->text().toStdString(), expected.Break);
    EXPECT_TRUE(oneClick->Edit4->text().startsWith("超挖=") || oneClick->Edit4->text().startsWith("欠挖="));
    EXPECT_EQ(oneClick->Edit5->text().toStdString(), expected.Position);
    EXPECT_EQ(oneClick->Edit6->text().toStdString(), expected.Chainage);
    // The manual window: the measured point, its base point and side, Xn and Yn.
    EXPECT_EQ(manual->Edit4->text(), "404481.28");
    EXPECT_EQ(manual->Edit5->text(), "598092.984");
    EXPECT_EQ(manual->Edit6->text(), "289.575");
    EXPECT_EQ(manual->Edit1->text().toStdString(), expected.BasePoint->X0);
    EXPECT_EQ(manual->Edit3->text().toStdString(), expected.BasePoint->Z0);
    EXPECT_EQ(manual->Edit7->text().toStdString(), expected.Section->Xn);
    EXPECT_EQ(manual->Edit8->text().toStdString(), expected.Section->Yn);
    // The inverse window: the section-side run on Xn and Yn.
    EXPECT_EQ(inverse->Edit1->text().toStdString(), expected.Section->Xn);
    EXPECT_EQ(inverse->Edit2->text().toStdString(), expected.Section->Yn);
    EXPECT_EQ(inverse->Edit4->text().toStdString(), expected.Inverse->Results.SideOffset);

    EXPECT_EQ(oneClick->Button3->text(), "正在计算");
    EXPECT_TRUE(oneClick->Timer1->isActive());
    oneClick->Timer1Timer();
    EXPECT_EQ(oneClick->Button3->text(), "计算");
    EXPECT_FALSE(oneClick->Timer1->isActive());
    EXPECT_TRUE(atRest());
}

// The route's table is never swapped nor changed, whatever the section table holds: the grid is not even
// told of a change.
TEST_F(InverseTunnelTest, OneClickLeavesTheRouteTableAsItWas) {
    const TextTable before = main->ElementTable();
    TableWatch watch(main->ElementTableModel());

    oneClick->Button3Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    EXPECT_EQ(main->ElementTable(), before);

    // A section table longer than the route's.
    oneClick->SectionTableModel().appendRows(9);
    oneClick->SectionTableModel().setCell(14, 0, "备注");
    oneClick->Button3Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    EXPECT_EQ(main->ElementTable(), before);

    // A failure in the section table, after the route run.
    oneClick->SectionTableModel().setCell(3, 8, "7.6x");
    oneClick->Button3Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"输入数据错误"});
    EXPECT_EQ(oneClick->Button3->text(), "计算");
    EXPECT_FALSE(oneClick->Timer1->isActive());
    EXPECT_EQ(main->ElementTable(), before);

    EXPECT_EQ(watch.different, 0);
    EXPECT_TRUE(atRest());
}

// While the chain yields, nothing can start another run or change either table.
TEST_F(InverseTunnelTest, OneClickHoldsEverythingWhileItYields) {
    bool checked = false;
    QTimer::singleShot(0, oneClick, [&] {
        checked = true;
        EXPECT_EQ(oneClick->Button3->text(), "正在计算");
        EXPECT_FALSE(oneClick->Button3->isEnabled());
        EXPECT_FALSE(inverse->Button1->isEnabled());
        EXPECT_FALSE(manual->Button3->isEnabled());
        EXPECT_FALSE(oneClick->CheckBox1->isEnabled());
        EXPECT_FALSE(oneClick->N2->isEnabled());
        EXPECT_FALSE(main->N2->isEnabled());
        EXPECT_TRUE(main->ElementTableModel().locked());
        EXPECT_TRUE(oneClick->SectionTableModel().locked());
        inverse->Button1Click();
        manual->Button3Click();
        oneClick->Button3Click();
        EXPECT_EQ(inverse->Edit3->text(), "未计算");
        EXPECT_EQ(manual->Edit1->text(), "404485.530");
    });
    oneClick->Button3Click();
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    EXPECT_TRUE(atRest());
}

// A measured point on the route's centre line at chainage 120, 0.35 below or above the crown of the
// example section: Yn is 0 and the offset from the outline is 0.35, inside or outside.
TEST_F(InverseTunnelTest, OneClickInsideAndOutsideTheOutline) {
    SilentReport silent;
    const ElementList section = ReadElements(ExampleSectionTable());
    const double crown = PointAtChainage(section, (14.3052 + 28.0451) / 2, silent)->X;  // Xn at Yn = 0
    struct Case {
        double beyondCrown;
        const char* kind;
    };
    for (const Case c : {Case{-0.35, "欠挖="}, Case{0.35, "超挖="}}) {
        oneClick->Edit1->setText("404485.53");
        oneClick->Edit2->setText("598090.754");
        oneClick->Edit3->setText(QString::fromStdString(NumberToText(Round3(282.18 + crown + c.beyondCrown))));
        oneClick->Button3Click();
        EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
        const QString result = oneClick->Edit4->text();
        EXPECT_TRUE(result.startsWith(c.kind)) << result.toStdString();
        EXPECT_NEAR(TextToNumber(result.mid(3).toStdString()), 0.35, 0.0015) << result.toStdString();
        EXPECT_NEAR(TextToNumber(oneClick->Edit6->text().toStdString()), 120, 0.0015);
        EXPECT_EQ(manual->Edit8->text(), "0");
    }
}

TEST_F(InverseTunnelTest, OneClickPointOffTheRouteOrBadInput) {
    oneClick->Edit1->setText("0");
    oneClick->Edit2->setText("0");
    oneClick->Button3Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"超欠挖计算完成"});
    for (QLineEdit* e : {oneClick->Edit4, oneClick->Edit5, oneClick->Edit6, manual->Edit1, manual->Edit2}) {
        EXPECT_EQ(e->text(), kOutside) << e->objectName().toStdString();
    }
    oneClick->Timer1Timer();

    oneClick->Edit1->setText("abc");
    oneClick->Button3Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"输入数据错误"});
    EXPECT_EQ(oneClick->Button3->text(), "计算");
    EXPECT_TRUE(atRest());

    // An empty route: its own message, no result and no confirmation.
    oneClick->Edit1->setText("404481.28");
    clearRoute();
    oneClick->Button3Click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"线路要素表数据缺失，请补充完整"});
    EXPECT_EQ(oneClick->Edit4->text(), "");
    EXPECT_EQ(oneClick->Button3->text(), "计算");
}

TEST_F(InverseTunnelTest, OneClickSectionTableEditingAndFiles) {
    EXPECT_EQ(oneClick->SectionTable(), ExampleSectionTable());
    EXPECT_EQ(oneClick->Label8->text(), "当前打开文件：示例");
    EXPECT_FALSE(oneClick->Button1->isEnabled());
    EXPECT_FALSE(oneClick->Button2->isEnabled());
    oneClick->CheckBox1->click();
    EXPECT_TRUE(oneClick->Button1->isEnabled());
    oneClick->Button1->click();
    EXPECT_EQ(oneClick->SectionTable().rowCount(), 7);

    test::TempFolder folder;
    const auto file = folder.path() / "断面.log";
    dialogs.answerSaveFile(file);
    oneClick->N3Click();
    EXPECT_EQ(dialogs.lastFileOptions().defaultExtension, "log");
    EXPECT_EQ(dialogs.lastFileOptions().defaultName, "隧道断面平曲线");
    ASSERT_EQ(dialogs.lastFileOptions().filters.size(), 2u);
    EXPECT_EQ(dialogs.lastFileOptions().filters[1].pattern, "*.csv");
    EXPECT_EQ(oneClick->Label8->text(), "当前打开文件:断面.log");

    oneClick->Button2->click();
    EXPECT_EQ(oneClick->SectionTable().cell(1, 0), "");
    EXPECT_EQ(oneClick->SectionTable().cell(0, 0), ExampleSectionTable().cell(0, 0));

    TextTable other = ExampleSectionTable();
    other.setCell(3, 7, "7.5");
    const auto otherFile = folder.path() / "other.csv";
    SaveTableFile(other, otherFile);
    dialogs.answerOpenFile(otherFile);
    oneClick->N2Click();
    EXPECT_EQ(oneClick->SectionTable().cell(3, 7), "7.5");
    EXPECT_EQ(oneClick->SectionTable().cell(1, 0), "1断面圆弧");
    EXPECT_EQ(oneClick->Label8->text(), "当前打开文件:other.csv");
}

TEST_F(InverseTunnelTest, PictureLinksShowThePictureWindow) {
    Tsuidaofutu* picture = windows.suidaofutu;
    EXPECT_FALSE(picture->isVisible());
    manual->Label10Click();
    EXPECT_TRUE(picture->isVisible());
    picture->hide();
    oneClick->Label7Click();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->size(), QSize(411, 364));
    picture->hide();
}

// The outline's corner, side and crown arcs each in a colour of their own, on a dark ground.
TEST_F(InverseTunnelTest, ThePictureDrawsTheArcsInThreeColours) {
    const QImage image = windows.suidaofutu->grab().toImage();
    ASSERT_EQ(image.size(), QSize(411, 364));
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
    EXPECT_LT(image.pixelColor(2, 2).lightness(), 60);
}

// (Every edit field of these windows is named by its label: see the window kit's test.)
TEST_F(InverseTunnelTest, TheSideListIsNamedByItsLabel) {
    EXPECT_EQ(manual->ComboBox1->accessibleName(), "位于线路位置");
    EXPECT_EQ(windows.window("Tsuidao")->findChild<QLabel*>("Label7")->buddy(), manual->ComboBox1);
}

}  // namespace
}  // namespace ferolin
