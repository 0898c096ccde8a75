/*
 * Drives the drawing window and its application through Qt. It covers user-system coordinate
 * translation, point picks, wheel zoom and right-button pan, opening, cancelling and saving DXF
 * files, and the save question asked before a drawing with changes is dropped. A pick runs its own
 * event loop, so each test queues its input with WhileWaiting before starting the pick, and that
 * input runs from inside the loop. Every modal answer is queued on ScriptedDialogs ahead of the
 * call that asks for it. The texts those dialogs showed are taken back with takeTexts, and
 * expectAllUsed checks that no queued answer was left over.
 */
#include <cmath>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "core/cad.h"
#include "core/errors.h"
#include "drawing/drawing_application.h"
#include "drawing/drawing_scene.h"
#include "drawing/drawing_view.h"
#include "drawing/drawing_window.h"
#include "drawing/ucs_dialog.h"
#include "io/dxf_reader.h"
#include "io/dxf_writer.h"
#include "support/ezdxf.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::TempFolder;

// Runs `action` from the event loop once the code under test waits in its own loop (a pick).
void WhileWaiting(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }

// Gives each test a started drawing application and a closed window afterwards; the DrawingExtents
// and DrawingMenu tests do not use it and build what they need themselves.
class DrawingTest : public ::testing::Test {
protected:
    // ASSERT here ends the test before its body runs, so no body ever runs against an application
    // that failed to start.
    void SetUp() override {
        app.Start();
        ASSERT_TRUE(app.running());
    }
    // A test that leaves changes would meet the save question with no queued answer, so Discard is
    // queued first and the question's text is taken off; expectAllUsed then sees only what the
    // test itself queued.
    void TearDown() override {
        if (window().modified()) {
            dialogs.answerSaveChanges(SaveChoice::Discard);
            window().close();
            EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"图形已修改，是否保存？"});
        }
        window().close();
        dialogs.expectAllUsed();
    }
    // Tests may call this only while the application runs; the tests that stop it call Start again
    // before TearDown uses it.
    DrawingWindow& window() { return app.window(); }
    QWidget* viewport() { return window().View->viewport(); }
    // QString::split keeps empty parts, so the result always has at least one line and back() is
    // always valid, even for an empty history.
    std::vector<QString> history() {
        std::vector<QString> lines;
        for (const QString& l : window().CommandHistory->toPlainText().split('\n')) lines.push_back(l);
        return lines;
    }

    // Declared before app, because members are built in declaration order and app is built with a
    // reference to dialogs.
    test::ScriptedDialogs dialogs;
    DrawingApplication app{dialogs};
};

// The extents of an arc are its end points and the quadrant points it passes, not its whole circle:
// one degree of R 10000 beside a 174 m line, and a quarter of R 2700 that passes one quadrant point.
TEST(DrawingExtents, ArcsCountOnlyTheirOwnExtent) {
    // Each case draws one arc beside the same line, so the expected rectangle is the union of the
    // arc's own extent and that line.
    struct Case {
        const char* what;
        DxfCircle arc;
        QRectF expected;  // x, y, width, height, worked by hand
    };
    // Worked for the flat case: 10000 c1 - 10000 is about -1.52 and 10000 s1 about 174.52, so the
    // arc tops the line's 174 by half a metre; counting the whole circle would instead reach x =
    // -20000.
    const double s1 = std::sin(M_PI / 180), c1 = std::cos(M_PI / 180);
    const double s10 = 2700 * std::sin(10 * M_PI / 180);
    // Each with the line from (0, 0) to (0, 174).
    const Case cases[] = {
        // From 0 to 1 degree about (-10000, 0): from (0, 0) to (10000 c1 - 10000, 10000 s1).
        {"flat", DxfCircle{{-10000, 0, 0}, 10000, true, 0, 1},
         QRectF(10000 * c1 - 10000, 0, 10000 - 10000 * c1, 10000 * s1)},
        // From 45 to 135 degrees about (0, 0): ends at x = ±1909.19, top at the 90-degree point (0, 2700).
        {"over a quadrant point", DxfCircle{{0, 0, 0}, 2700, true, 45, 135},
         QRectF(-2700 * std::sqrt(0.5), 0, 2700 * std::sqrt(2.0), 2700)},
        // From 350 to 10 degrees: passes 0 degrees, (2700, 0); ends at y = ±468.85.
        {"across zero", DxfCircle{{0, 0, 0}, 2700, true, 350, 10}, QRectF(0, -s10, 2700, 2 * s10)},
    };
    // Each case gets a fresh scene, so extents from an earlier case cannot leak into a later one.
    for (const Case& c : cases) {
        DxfDrawing drawing;
        drawing.circles.push_back(c.arc);
        drawing.lines.push_back(DxfLine{{0, 0, 0}, {0, 174, 0}});
        DrawingScene scene;
        scene.load(drawing);
        const QRectF& expected = c.expected;
        const QRectF e = scene.extents();
        // A tolerance of 0.01 covers the rounding in the sines and cosines; the hand-worked
        // rectangles are exact only to that.
        EXPECT_NEAR(e.left(), expected.left(), 0.01) << c.what;
        EXPECT_NEAR(e.right(), expected.right(), 0.01) << c.what;
        EXPECT_NEAR(e.top(), expected.top(), 0.01) << c.what;
        EXPECT_NEAR(e.bottom(), expected.bottom(), 0.01) << c.what;
    }
}

// Worked: with c = 0.866 and s = 0.5, user (10, 20) becomes world (1000 + 8.660 - 10, 2000 + 5 +
// 17.321) = (998.660, 2022.321). z passes through unchanged, and User to User must give back the
// very same point.
TEST_F(DrawingTest, TranslatesThroughARotatedShiftedUserSystemBothWays) {
    window().setUcs({1000, 2000, 30});
    const CadPoint user{10, 20, 5};
    const CadPoint world = app.TranslateCoordinates(user, CadSystem::User, CadSystem::World);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    EXPECT_NEAR(world.x, 1000 + 10 * c - 20 * s, 1e-9);
    EXPECT_NEAR(world.y, 2000 + 10 * s + 20 * c, 1e-9);
    EXPECT_EQ(world.z, 5);
    const CadPoint back = app.TranslateCoordinates(world, CadSystem::World, CadSystem::User);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 20, 1e-9);
    EXPECT_EQ(app.TranslateCoordinates(user, CadSystem::User, CadSystem::User), user);
}

// The modal answer runs while the dialog is open. The first accept, with a Y that is not a number,
// must be refused with exactly one error text and leave the dialog open. The second accept then
// takes all three fields, including the X typed before the refusal.
TEST_F(DrawingTest, TheUserSystemIsSetInItsDialog) {
    dialogs.answerModal([](QDialog& d) {
        auto& ucs = dynamic_cast<UcsDialog&>(d);
        ucs.OriginXEdit->setText("100");
        ucs.OriginYEdit->setText("abc");
        ucs.accept();  // refused: a field that is not a number
        ucs.OriginYEdit->setText("-50.5");
        ucs.RotationEdit->setText("90");
        ucs.accept();
    });
    window().UcsAction->trigger();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"输入数据错误"});
    EXPECT_EQ(window().ucs().originX, 100);
    EXPECT_EQ(window().ucs().originY, -50.5);
    EXPECT_EQ(window().ucs().rotationDegrees, 90);
}

// Coordinates of survey size make a point rebuilt from pixels differ from the stored end by
// rounding. The picked point must therefore equal the line's end exactly in user coordinates, and
// the prompt must return to the command prompt afterwards.
TEST_F(DrawingTest, AClickNearALineEndPicksTheEndExactly) {
    const CadPoint end{500123.456, 3012345.678, 0};
    app.AddLine(end, {500223.5, 3012400.25, 0});
    app.ZoomExtents();
    window().setUcs({500000, 3000000, 0});
    // The offset of (4, -3) puts the click five pixels from the end, inside the snap distance the
    // test relies on.
    const QPoint near = window().View->viewPointOf({end.x, end.y}) + QPoint(4, -3);
    WhileWaiting([&] {
        EXPECT_EQ(window().PromptLabel->text(), "请你拾取第一点:");
        QTest::mouseMove(viewport(), near);
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, near);
    });
    const PickedPoint p = CadPickPoint(app, "请你拾取第一点:");
    ASSERT_TRUE(p.ok);
    // CadPickPoint answers in the user system while GetPoint answers in world coordinates, so the
    // end is converted before the comparison.
    const CadPoint user = window().worldToUser(end);
    EXPECT_EQ(p.x, user.x);
    EXPECT_EQ(p.y, user.y);
    EXPECT_EQ(window().PromptLabel->text(), "命令：");

    // Away from every end the click picks the point under the cursor.
    const QPoint far = window().View->viewPointOf({end.x + 30, end.y + 30});
    WhileWaiting([&] { QTest::mouseClick(viewport(), Qt::LeftButton, {}, far); });
    const CadPoint world = app.GetPoint("p");
    // The tolerance is one pixel in world units; the pan test below shows scale() as pixels per
    // world unit.
    EXPECT_NEAR(world.x, end.x + 30, 1 / window().View->scale());
    EXPECT_NEAR(world.y, end.y + 30, 1 / window().View->scale());
}

// A closed polyline of four vertices in which the vertex (100, 0) carries bulge 1, so one side is
// a half circle.
TEST_F(DrawingTest, APolylineIsDrawnAndItsVerticesAreSnappedTo) {
    TempFolder folder;
    const auto file = folder / "多段线.dxf";
    DxfDrawing d;
    d.polylines = {{{{0, 0, 0}, {100, 0, 1}, {100, 100, 0}, {0, 100, 0}}, true, 0, 0, "0", 1, ""}};
    WriteDxf(file, d);
    ASSERT_TRUE(window().openFile(file));
    ASSERT_EQ(window().drawing().polylines.size(), 1u);
    EXPECT_TRUE(window().drawing().lines.empty()) << "the polyline stays one";
    app.ZoomExtents();
    // The bulge from (100,0) to (100,100) swells to x = 150: the extents hold the arc.
    EXPECT_NEAR(window().View->scene()->itemsBoundingRect().right(), 150, 1e-6);
    // Each vertex is clicked three pixels right and two up from it, and the world point must equal
    // the vertex exactly, which proves it snapped.
    for (const QPointF vertex : {QPointF(100, 100), QPointF(0, 100), QPointF(0, 0)}) {
        const QPoint near = window().View->viewPointOf(vertex) + QPoint(3, -2);
        WhileWaiting([&] { QTest::mouseClick(viewport(), Qt::LeftButton, {}, near); });
        const CadPoint world = app.GetPoint("p");
        EXPECT_EQ(world.x, vertex.x());
        EXPECT_EQ(world.y, vertex.y());
    }
}

// An odd origin and rotation mean that a typed point is returned untouched only if no round trip
// through world coordinates happens.
TEST_F(DrawingTest, TypedCoordinatesPickThatExactUserPoint) {
    window().setUcs({1000.125, -2000.5, 33.3});
    WhileWaiting([&] {
        QTest::keyClicks(window().CommandLine, "abc");
        QTest::keyClick(window().CommandLine, Qt::Key_Return);  // not a point: the pick goes on
        QTest::keyClicks(window().CommandLine, "12.345, -7.125");
        QTest::keyClick(window().CommandLine, Qt::Key_Return);
    });
    const PickedPoint p = CadPickPoint(app, "请你拾取第2点:");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.x, 12.345);
    EXPECT_EQ(p.y, -7.125);
    const auto lines = history();
    // The refused entry must leave its message in the command history.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "输入无效：请输入 x,y 或在图中点取一点"), lines.end());
}

// Cancelling takes three forms: Escape in the command line, Escape in the view, and closing the
// window. CadPickPoint reports a cancel through ok = false, while GetPoint throws Error. Once the
// window is closed the application stops, and a later pick must neither succeed nor start it
// again.
TEST_F(DrawingTest, EscapeOrClosingTheWindowCancelsThePick) {
    WhileWaiting([&] { QTest::keyClick(window().CommandLine, Qt::Key_Escape); });
    EXPECT_FALSE(CadPickPoint(app, "p").ok);
    WhileWaiting([&] { QTest::keyClick(window().View, Qt::Key_Escape); });
    EXPECT_THROW((void)app.GetPoint("p"), Error);
    WhileWaiting([&] { window().close(); });
    const PickedPoint closed = CadPickPoint(app, "p");
    EXPECT_FALSE(closed.ok);
    EXPECT_FALSE(app.running());
    EXPECT_FALSE(CadPickPoint(app, "p").ok) << "no application: no pick, and it is not started";
    EXPECT_FALSE(app.running());
    // Started again so that TearDown has a window to close.
    app.Start();
}

// The second pick is made from inside the first one's wait. It must return at once, refused, while
// the first keeps its prompt and Open stays disabled until the typed "1,2" ends the first pick.
TEST_F(DrawingTest, ASecondPickIsRefusedWhileOneWaits) {
    bool refused = false;
    WhileWaiting([&] {
        refused = !CadPickPoint(app, "second").ok;
        EXPECT_EQ(window().PromptLabel->text(), "first") << "the waiting pick keeps its prompt";
        EXPECT_FALSE(window().OpenAction->isEnabled());
        QTest::keyClicks(window().CommandLine, "1,2");
        QTest::keyClick(window().CommandLine, Qt::Key_Return);
    });
    const PickedPoint first = CadPickPoint(app, "first");
    EXPECT_TRUE(refused);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.x, 1);
    EXPECT_EQ(first.y, 2);
    EXPECT_TRUE(window().OpenAction->isEnabled());
}

// A wheel delta of 240 is two notches of 120; zooming about the cursor must keep the world point
// under it fixed.
TEST_F(DrawingTest, TheWheelZoomsAboutTheCursorAndTheRightButtonPans) {
    app.AddLine({0, 0, 0}, {100, 100, 0});
    app.ZoomExtents();
    DrawingView& view = *window().View;
    const QPoint cursor(120, 90);
    const QPointF before = view.worldAt(cursor);
    QWheelEvent wheel(cursor, view.viewport()->mapToGlobal(cursor), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_NEAR(view.worldAt(cursor).x(), before.x(), 1e-9);
    EXPECT_NEAR(view.worldAt(cursor).y(), before.y(), 1e-9);

    const QPointF centre = view.centre();
    // A drag of (+30, -20) pixels moves the centre by -30/scale in x and by -20/scale in y,
    // because screen y runs down while world y runs up.
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(view.viewport(), QPoint(130, 80));
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, QPoint(130, 80));
    EXPECT_NEAR(view.centre().x(), centre.x() - 30 / view.scale(), 1e-9);
    EXPECT_NEAR(view.centre().y(), centre.y() - 20 / view.scale(), 1e-9);

    // The cursor label shows user coordinates to three decimals: with the origin at (10, 0) and no
    // rotation, user x is world x - 10.
    window().setUcs({10, 0, 0});
    QTest::mouseMove(view.viewport(), QPoint(60, 70));
    const QPointF at = view.worldAt(QPoint(60, 70));
    EXPECT_EQ(window().CursorLabel->text(),
              QString::number(at.x() - 10, 'f', 3) + ", " + QString::number(at.y(), 'f', 3));
}

// Three bad files in turn: an empty one, a few bytes that are no DXF, and the first 300 bytes of
// the drawing's own DXF. Each open must leave the drawing and its modified flag as they were.
TEST_F(DrawingTest, ABadFileLeavesTheOpenDrawingAsItWas) {
    TempFolder folder;
    app.AddLine({1, 2, 0}, {3, 4, 0});
    const DxfDrawing before = window().drawing();
    for (const std::string& bytes :
         {std::string(), std::string("\x01\x02garbage\xff", 11), DxfFileBytes(before).substr(0, 300)}) {
        const auto file = folder / "坏.dxf";
        test::WriteBytes(file, bytes);
        // The drawing has changes, so the save question comes first and the open error is the
        // second text.
        dialogs.answerSaveChanges(SaveChoice::Discard);  // changes: the question comes first
        dialogs.answerOpenFile(file);
        window().OpenAction->trigger();
        const auto texts = dialogs.takeTexts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(texts[1].startsWith("无法打开文件“") && texts[1].contains("坏.dxf")) << texts[1].toStdString();
        EXPECT_EQ(window().drawing(), before);
        EXPECT_TRUE(window().modified());
    }
}

// About 300000 lines make the file large enough that the read is still running when the cancel
// button is clicked.
TEST_F(DrawingTest, CancellingAnOpenKeepsTheShownDrawing) {
    TempFolder folder;
    const auto file = folder / "大.dxf";
    DxfDrawing large;
    for (int i = 0; i < 300000; ++i)
        large.lines.push_back({{double(i), 0, 0}, {double(i), 1, 0}, "0", kColourByLayer, {}});
    WriteDxf(file, large);
    app.AddLine({1, 2, 0}, {3, 4, 0});
    const DxfDrawing before = window().drawing();
    bool seenWhileReading = false;
    WhileWaiting([&] {
        // The read runs off the window's thread: this runs while it reads, with the window's controls held.
        seenWhileReading = window().opening();
        EXPECT_TRUE(window().CancelOpenButton->isVisible());
        EXPECT_TRUE(window().OpenProgress->isVisible()) << "a file of megabytes shows a gauge";
        EXPECT_FALSE(window().menuBar()->isEnabled());
        QTest::mouseClick(window().CancelOpenButton, Qt::LeftButton);
    });
    // A cancelled open returns false, keeps the drawing and its modified flag, names the file in
    // the history and gives back the menu bar.
    EXPECT_FALSE(window().openFile(file));
    EXPECT_TRUE(seenWhileReading);
    EXPECT_EQ(window().drawing(), before);
    EXPECT_TRUE(window().modified());
    EXPECT_EQ(history().back(), QStringLiteral("已取消打开 ") + QString::fromStdString(file.string()));
    EXPECT_FALSE(window().CancelOpenButton->isVisible());
    EXPECT_TRUE(window().menuBar()->isEnabled());

    // Left alone, the same read completes.
    ASSERT_TRUE(window().openFile(file));
    EXPECT_EQ(window().drawing().lines.size(), 300000u);
}

// Worked: with origin (100, 200) and 45 degrees, user (10, 0) lies at world (100 + 7.071, 200 +
// 7.071), the value d checked below.
TEST_F(DrawingTest, SavesAtomicallyAndOpensTheSameDrawing) {
    TempFolder folder;
    window().setUcs({100, 200, 45});
    const CadPoint a = app.TranslateCoordinates({0, 0, 0}, CadSystem::User, CadSystem::World);
    const CadPoint b = app.TranslateCoordinates({10, 0, 0}, CadSystem::User, CadSystem::World);
    app.AddLine(a, b);
    app.AddText("K0+100 交点", b, 5);
    const auto file = folder / "图.dxf";
    dialogs.answerSaveFile(file);
    window().SaveAction->trigger();
    // A save through the action clears the modified flag and puts the file name in the title.
    EXPECT_FALSE(window().modified());
    EXPECT_EQ(dialogs.lastFileOptions().defaultExtension, "dxf");
    EXPECT_TRUE(window().windowTitle().endsWith("图.dxf"));

    // The ezdxf checks run only where ezdxf is installed; the reopen below always runs.
    if (test::EzdxfAvailable()) {
        const auto output = test::RunEzdxf(test::kEzdxfDumpLinesAndTexts, file);
        ASSERT_TRUE(output.has_value());
        EXPECT_NE(output->find("AC1015 ANSI_936"), std::string::npos) << *output;
        EXPECT_NE(output->find(" K0+100 交点\n"), std::string::npos) << *output;
        // The line lies at the world coordinates of the user points: 45 degrees from (100, 200).
        EXPECT_NE(output->find("LINE 0 100.0 200.0 "), std::string::npos) << *output;
        const double d = 10 / std::sqrt(2.0);
        const DxfReadResult read = ReadDxf(file);
        EXPECT_NEAR(read.drawing.lines.at(0).end.x, 100 + d, 1e-9);
        EXPECT_NEAR(read.drawing.lines.at(0).end.y, 200 + d, 1e-9);
    } else {
        test::NoteEzdxfMissing();
    }

    // Reopening after a new document must give back the very drawing that was saved, but the user
    // system is reset.
    const DxfDrawing saved = window().drawing();
    ASSERT_TRUE(window().newDocument());
    EXPECT_TRUE(window().drawing().lines.empty());
    ASSERT_TRUE(window().openFile(file));
    EXPECT_EQ(window().drawing(), saved);
    EXPECT_EQ(window().ucs().rotationDegrees, 0) << "a document opens in the world system";
}

// HATCH and SPLINE cannot be shown, so the count of 2 goes both to the history and to the status
// bar.
TEST_F(DrawingTest, WhatCannotBeShownIsCounted) {
    TempFolder folder;
    const auto file = folder / "a.dxf";
    test::WriteBytes(file,
                     "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n0\nSPLINE\n8\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"
                     "0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(window().openFile(file));
    EXPECT_EQ(window().drawing().lines.size(), 1u);
    EXPECT_EQ(history().back(), "未显示的图元: 2");
    EXPECT_EQ(window().statusBar()->currentMessage(), "未显示的图元: 2");

    // An empty block in a vast array: the cells past the reader's work budget are counted, not walked.
    test::WriteBytes(file,
                     "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nE\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
                     "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nE\n10\n0\n20\n0\n70\n2147483647\n71\n2147483647\n"
                     "0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(window().openFile(file));
    const QString message = window().statusBar()->currentMessage();
    // The prefix is eight characters, so a length over 25 means a count of at least 18 digits;
    // 2147483647 squared is about 4.6e18, which has 19.
    EXPECT_TRUE(message.startsWith("未显示的图元: ") && message.size() > 25) << message.toStdString();
}

// Three ways to answer the save question are tried in turn. Cancel keeps the window, a new
// document and an open. Save with the file dialog dismissed also keeps the window. Save to a file
// closes it and writes the text.
TEST_F(DrawingTest, ClosingWithChangesAsksToSave) {
    TempFolder folder;
    app.AddText("文字", {0, 0, 0}, 3);
    dialogs.answerSaveChanges(SaveChoice::Cancel);
    window().close();
    EXPECT_TRUE(app.running());
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"图形已修改，是否保存？"});
    dialogs.answerSaveChanges(SaveChoice::Cancel);  // nor does a new document or an open go on
    EXPECT_FALSE(window().newDocument());
    dialogs.answerSaveChanges(SaveChoice::Cancel);
    window().OpenAction->trigger();
    // Two texts: one save question from newDocument and one from the open.
    EXPECT_EQ(dialogs.takeTexts().size(), 2u);
    EXPECT_EQ(window().drawing().texts.size(), 1u);
    dialogs.answerSaveChanges(SaveChoice::Save);
    dialogs.answerSaveFile(std::nullopt);  // the user thinks again: the window stays open
    window().close();
    EXPECT_TRUE(app.running());
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"图形已修改，是否保存？"});
    dialogs.answerSaveChanges(SaveChoice::Save);
    dialogs.answerSaveFile(folder / "x.dxf");
    window().close();
    (void)dialogs.takeTexts();
    EXPECT_FALSE(app.running());
    EXPECT_EQ(ReadDxf(folder / "x.dxf").drawing.texts.at(0).text, "文字");
    // Once closed, the application refuses calls until Start; a fresh Start gives an empty
    // document.
    EXPECT_THROW(app.Attach(), Error);
    EXPECT_THROW(app.AddLine({}, {1, 1, 0}), Error);
    app.Start();
    EXPECT_TRUE(window().drawing().texts.empty()) << "a new start is a new document";
}

// CreateWindows builds the drawing application without starting it, so Attach fails until the menu
// action starts it. A second trigger only shows the window again and keeps the drawing.
TEST(DrawingMenu, TheMainWindowShowsTheDrawingWithANewDocument) {
    test::ScriptedDialogs dialogs;
    Windows windows;
    CreateWindows(windows, dialogs);
    ASSERT_NE(windows.drawingApplication, nullptr);
    Cad& cad = *windows.drawingApplication;
    EXPECT_THROW(cad.Attach(), Error);
    QAction* item = windows.mainWindow->findChild<QAction*>("drawingAction");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "CAD图形");
    item->trigger();
    EXPECT_TRUE(windows.drawingApplication->window().isVisible());
    EXPECT_NO_THROW(cad.Attach());
    cad.AddLine({0, 0, 0}, {1, 1, 0});
    item->trigger();  // shown again: the drawing stays
    EXPECT_EQ(windows.drawingApplication->window().drawing().lines.size(), 1u);
    dialogs.answerSaveChanges(SaveChoice::Discard);
    windows.drawingApplication->window().close();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"图形已修改，是否保存？"});
    dialogs.expectAllUsed();
}

// CloseApplications asks nothing when no drawing runs. With an unsaved drawing it returns false on
// Cancel and leaves everything as it was; on Discard it stops the drawing and returns true.
TEST(DrawingMenu, TheProgramEndsOnlyWhenTheUnsavedDrawingMayGo) {
    test::ScriptedDialogs dialogs;
    Windows windows;
    CreateWindows(windows, dialogs);
    EXPECT_TRUE(CloseApplications(windows)) << "nothing open, nothing asked";
    windows.drawingApplication->Start();
    windows.drawingApplication->AddLine({0, 0, 0}, {1, 1, 0});
    dialogs.answerSaveChanges(SaveChoice::Cancel);
    EXPECT_FALSE(CloseApplications(windows));
    EXPECT_TRUE(windows.drawingApplication->running());
    EXPECT_EQ(windows.drawingApplication->window().drawing().lines.size(), 1u);
    dialogs.answerSaveChanges(SaveChoice::Discard);
    EXPECT_TRUE(CloseApplications(windows));
    EXPECT_FALSE(windows.drawingApplication->running());
    EXPECT_EQ(dialogs.takeTexts(), (std::vector<QString>{"图形已修改，是否保存？", "图形已修改，是否保存？"}));
    dialogs.expectAllUsed();
}

}  // namespace
}  // namespace ferolin
