// The profile's sheets painted into pictures (Qt's painting, offscreen).
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/profile/profile_plot.h"
#include "plot/profile_sheets.h"

namespace ferolin {
namespace {

// A plot of one straight grade between two points, built by hand (no table limits in the way).
ProfilePlot StraightPlot(double start, double end, double fromElevation, double toElevation) {
    ProfilePlot plot;
    plot.start = start;
    plot.end = end;
    plot.designLine = {{start, fromElevation}, {end, toElevation}};
    plot.grades = {{{start, fromElevation}, {end, toElevation}, 0, end - start, "L"}};
    plot.lowest = std::min(fromElevation, toElevation);
    plot.highest = std::max(fromElevation, toElevation);
    return plot;
}

// Paints a sheet of each plot and returns how many pixels it left white; any painting of the grid
// marks the picture.
TEST(ProfileSheets, GridsFarFromZeroOrOverAHugeStretchArePaintedInBoundedSteps) {
    // Elevations whose grid step falls below the spacing of doubles there, a sheet over a huge stretch of
    // chainage (a one-picture SVG or PNG is as wide as the profile), and both.
    const struct {
        const char* what;
        ProfilePlot plot;
        double sheetWidth;
    } cases[] = {
        {"1e17 m", StraightPlot(2000, 2700, 1e17, 1e17 + 1), 420},
        {"1e300 m", StraightPlot(2000, 2700, 1e300, 1e300), 420},
        {"a rise of 1e300 m", StraightPlot(2000, 2700, 0, 1e300), 420},
        {"chainage 1e15 m on one sheet", StraightPlot(1e15, 1e15 + 1e6, 400, 420), 420},
        {"a sheet 1e12 mm wide", StraightPlot(0, 2e12, 400, 420), 1e12},
    };
    for (const auto& c : cases) {
        plot::ProfileSheetOptions options;
        options.sheetWidth = c.sheetWidth;
        QImage image(420, 297, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        plot::PaintProfileSheet(painter, QRectF(0, 0, image.width(), image.height()), c.plot, options,
                                {c.plot.start, c.plot.end}, "纵断面图");
        painter.end();
        int marked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) marked += image.pixel(x, y) != qRgb(255, 255, 255);
        }
        EXPECT_GT(marked, 0) << c.what;
    }
}

}  // namespace
}  // namespace ferolin
