// 工具 → 绘制平面图: the element table drawn into the built-in drawing.
#include <cmath>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/plan_drawing.h"
#include "core/fast/compiled_alignment.h"
#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "support/control.h"
#include "support/scripted_dialogs.h"
#include "windows/inverse/inverse_window.h"
#include "windows/main/main_window.h"
#include "windows/main/plan_drawing_dialog.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

// Each test builds the full window set wired to scripted dialogs, so every answer is queued with
// answerModal or answerYesNo before the action that opens the dialog is triggered.
class PlanDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        main = windows.mainWindow;
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    // Fills the dialog and clicks 绘制 (or 取消).
    void answerDialog(const QString& ticks, bool stakes, bool measured, bool draw = true) {
        // The lambda captures by value, so the texts and flags are still valid when the modal
        // opens later, after answerDialog has returned.
        dialogs.answerModal([=](QDialog& d) {
            // A dynamic_cast to a reference throws std::bad_cast if some other dialog is shown, so
            // the test fails instead of filling the wrong dialog.
            auto& dialog = dynamic_cast<PlanDrawingDialog&>(d);
            control<QLineEdit>(dialog, "tickIntervalEdit")->setText(ticks);
            control<QCheckBox>(dialog, "stakesCheck")->setChecked(stakes);
            control<QCheckBox>(dialog, "measuredPointCheck")->setChecked(measured);
            dialog.findChild<QPushButton*>(draw ? "drawButton" : "cancelButton")->click();
        });
    }
    // Reads the drawing from the drawing application's window on every call, so it always reflects
    // the latest draw.
    const DxfDrawing& drawing() { return windows.drawingApplication->window().drawing(); }

    test::ScriptedDialogs dialogs;
    Windows windows;
    MainWindow* main = nullptr;
};

TEST_F(PlanDrawingTest, TheElementTableGoesIntoTheDrawingOnItsLayers) {
    // Answers 绘制 with a tick interval of 20, stakes on and the measured point off.
    answerDialog("20", true, false);
    control<QAction>(*main, "drawPlanAction")->trigger();
    const DxfDrawing& d = drawing();
    for (const char* layer :
         {kPlanStraightLayer, kPlanArcLayer, kPlanSpiralLayer, kPlanTickLayer, kPlanMainPointLayer, kPlanStakeLayer}) {
        bool found = false;
        // The || keeps found true once any layer has a matching name.
        for (const DxfLayer& l : d.layers) found = found || l.name == layer;
        EXPECT_TRUE(found) << layer;
    }
    EXPECT_TRUE(windows.drawingApplication->window().modified());
    EXPECT_TRUE(main->statusBar()->currentMessage().startsWith("平面图已画入CAD图形"))
        << main->statusBar()->currentMessage().toStdString();

    // The example's arc (R 260) as a true arc, north up: its ends on the line as computed at their chainages.
    const ElementList elements = ReadElements(ExampleElementTable());
    // Compiled from the same example table, this gives an independent line to check the drawn arcs
    // against.
    const CompiledAlignment line(elements);
    int arcs = 0;
    for (const DxfCircle& c : d.circles) {
        if (!c.isArc || c.layer != kPlanArcLayer) continue;
        ++arcs;
        EXPECT_NEAR(c.radius, 260, 1e-6);
        double end = c.endDegrees;
        // The arc runs from start to end in degrees. If it crosses 0°, 360 is added: start 350 and
        // end 10 become 350 and 370, so the middle is 360°, which is the same as 0°.
        if (end < c.startDegrees) end += 360;
        const double a = (c.startDegrees + end) / 2 * M_PI / 180;
        // The middle of the arc (drawing x = Y east, y = X north) is a point of the line: its foot is itself.
        const double east = c.centre.x + c.radius * std::cos(a);
        const double north = c.centre.y + c.radius * std::sin(a);
        // inverse takes north then east, the reverse of the drawing's x and y.
        const InverseResult foot = line.inverse(north, east);
        ASSERT_TRUE(foot.Found);
        EXPECT_LT(foot.Offset, 0.001);
    }
    // This makes sure at least one arc was checked, so the loop cannot pass while checking
    // nothing.
    EXPECT_GE(arcs, 1);

    // Drawn again: the question, and with 是 the plan joins what is there.
    const std::size_t before = d.lines.size();
    // The drawing already holds the first plan, so a yes/no question follows the dialog this time.
    answerDialog("50", false, false);
    dialogs.answerYesNo(true);
    control<QAction>(*main, "drawPlanAction")->trigger();
    EXPECT_EQ(dialogs.takeTitles(), std::vector<QString>{"绘制平面图"});
    (void)dialogs.takeTexts();
    // The count only grows because the earlier lines are kept.
    EXPECT_GT(drawing().lines.size(), before);
}

TEST_F(PlanDrawingTest, BadChoicesAndCancelDrawNothing) {
    // The last argument false clicks 取消 instead of 绘制.
    answerDialog("20", false, false, false);
    control<QAction>(*main, "drawPlanAction")->trigger();
    EXPECT_TRUE(drawing().empty());

    // A tick interval of "abc" is not a number.
    answerDialog("abc", false, false);
    control<QAction>(*main, "drawPlanAction")->trigger();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"绘制平面图：间距和限差必须是数字"});
    EXPECT_TRUE(drawing().empty());

    // With the inverse window's measured X emptied, choosing the measured point in the next answer
    // is refused.
    control<QLineEdit>(*windows.inverseWindow, "pointXEdit")->setText("");
    answerDialog("20", false, true);
    control<QAction>(*main, "drawPlanAction")->trigger();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"绘制平面图：反算里程窗口的实测点X、Y必须是数字"});
    EXPECT_TRUE(drawing().empty());
}

}  // namespace
}  // namespace ferolin
