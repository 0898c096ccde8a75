#include "windows/profile/profile_plot_window.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "support/control.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "windows/kit/text_table_model.h"
#include "windows/main/main_window.h"
#include "windows/window_set.h"

namespace ferolin {
namespace {

using test::control;

class ProfilePlotWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows(windows, dialogs);
        form = windows.profilePlotWindow;
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    test::ScriptedDialogs dialogs;
    Windows windows;
    ProfilePlotWindow* form = nullptr;
};

TEST_F(ProfilePlotWindowTest, DrawsTheProfileTableAndFollowsItsChanges) {
    EXPECT_EQ(form->windowTitle(), "纵断面图");
    EXPECT_TRUE(control<QAction>(*windows.mainWindow, "profilePlotAction")->isEnabled());
    ASSERT_TRUE(form->Plot().has_value());
    ASSERT_EQ(form->Plot()->pvis.size(), 3u);
    EXPECT_TRUE(control<QLabel>(*form, "statusLabel")->text().startsWith("3个变坡点"))
        << control<QLabel>(*form, "statusLabel")->text().toStdString();

    // A changed PVI elevation shows at once; a broken row takes the drawing and the exports away, with
    // the reason; mending it brings them back.
    TextTableModel* model = windows.profileTableModel();
    model->setCell(2, 5, "400");
    ASSERT_TRUE(form->Plot().has_value());
    EXPECT_DOUBLE_EQ(form->Plot()->pvis[1].pvi.elevation, 400);
    model->setCell(2, 5, "abc");
    EXPECT_FALSE(form->Plot().has_value());
    EXPECT_FALSE(control<QPushButton>(*form, "pdfButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*form, "pdfButton")->toolTip().isEmpty());
    EXPECT_FALSE(control<QLabel>(*form, "statusLabel")->text().isEmpty());
    model->setCell(2, 5, "395.68");
    EXPECT_TRUE(control<QPushButton>(*form, "pdfButton")->isEnabled());

    // The stations' elevations when asked, at the field's interval.
    control<QLineEdit>(*form, "stationIntervalEdit")->setText("100");
    control<QCheckBox>(*form, "stationsCheck")->click();
    ASSERT_TRUE(form->Plot().has_value());
    EXPECT_GT(form->Plot()->stations.size(), 15u);
    control<QLineEdit>(*form, "stationIntervalEdit")->setText("0");
    emit control<QLineEdit>(*form, "stationIntervalEdit")->editingFinished();
    EXPECT_FALSE(form->Plot().has_value());
    EXPECT_TRUE(control<QLabel>(*form, "statusLabel")->text().contains("桩号间距"))
        << control<QLabel>(*form, "statusLabel")->text().toStdString();
}

TEST_F(ProfilePlotWindowTest, ExportsTheDrawingAndPaintsIt) {
    test::TempFolder folder;
    const auto png = folder / "纵断面.png";
    dialogs.answerSaveFile(png);
    control<QPushButton>(*form, "pngButton")->click();
    EXPECT_EQ(dialogs.takeTexts(), std::vector<QString>{"纵断面图已保存"});
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png.string())));
    EXPECT_GT(image.width(), image.height());

    // A file type it cannot write: a message, the old file stays.
    const auto other = folder / "p.bmp";
    test::WriteBytes(other, "old");
    EXPECT_FALSE(form->exportTo(other));
    EXPECT_EQ(dialogs.takeTexts().size(), 1u);
    EXPECT_EQ(test::ReadBytes(other), "old");

    // The view paints the profile: blue design line pixels in the picture of the window.
    form->resize(1000, 500);
    const QImage shown = control<ProfilePlotView>(*form, "plotView")->grab().toImage();
    int blue = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 80) ++blue;
        }
    }
    EXPECT_GT(blue, 200);
}

TEST_F(ProfilePlotWindowTest, DrawsTheProfileIntoTheDrawingExaggerated) {
    control<QPushButton>(*form, "drawingButton")->click();
    const DxfDrawing& d = windows.drawingApplication->window().drawing();
    ASSERT_FALSE(d.polylines.empty());
    // The design line at the sag's PVI: 395.68 + E (1.1025 m), ten times as high as a metre of chainage.
    const DxfPolyline& design = d.polylines.front();
    EXPECT_EQ(design.layer, "纵断面设计线");
    double nearest = 1e9;
    double elevation = 0;
    for (const DxfVertex& v : design.vertices) {
        if (std::abs(v.x - 3830) < nearest) {
            nearest = std::abs(v.x - 3830);
            elevation = v.y / 10;
        }
    }
    EXPECT_LT(nearest, 4.0);
    EXPECT_NEAR(elevation, 395.68 + 1.1025, 0.002);
    bool label = false;
    for (const DxfText& t : d.texts) label = label || (t.text == "T=63" && t.layer == "变坡点");
    EXPECT_TRUE(label);

    // Again: the question; 否 starts a new drawing (the drawing asks about its changes first, and they
    // are given up), which holds the profile once.
    const std::size_t lines = d.lines.size();
    dialogs.answerYesNo(false);
    dialogs.answerSaveChanges(SaveChoice::Discard);
    control<QPushButton>(*form, "drawingButton")->click();
    EXPECT_EQ(dialogs.takeTitles(), (std::vector<QString>{"纵断面图", "CAD图形"}));
    (void)dialogs.takeTexts();
    EXPECT_EQ(windows.drawingApplication->window().drawing().lines.size(), lines);
}

}  // namespace
}  // namespace ferolin
