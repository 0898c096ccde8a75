// The scan report's pages painted into pictures and written as PDF (Qt's painting, offscreen).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/numbers.h"
#include "io/scan_report_file.h"
#include "plot/scan_sheets.h"
#include "support/decimal_comma_locale.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

constexpr double kPerMm = 8;  // pixels a millimetre of the A4 picture

// A 10 m square outline and a grid of points in it, each at the given signed distance.
ScanSection GridSection(double distance, double fromAcross = -4.5, double fromHeight = -4.5, int perSide = 20,
                        double step = 0.45) {
    ScanSection s;
    s.label = "K0+100";
    s.chainage = 100;
    s.outline = std::make_shared<std::vector<OutlinePoint>>(
        std::vector<OutlinePoint>{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}});
    for (int i = 0; i < perSide; ++i) {
        for (int j = 0; j < perSide; ++j) {
            ScanPoint p;
            p.name = "P" + std::to_string(i * perSide + j);
            p.across = fromAcross + step * i;
            p.height = fromHeight + step * j;
            p.distance = distance;
            s.points.push_back(p);
        }
    }
    s.count = s.computed = s.points.size();
    return s;
}

QImage Paint(const ScanSection& section, double tolerance) {
    QImage image(static_cast<int>(210 * kPerMm), static_cast<int>(297 * kPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    plot::PaintScanSection(painter, QRectF(0, 0, image.width(), image.height()), section,
                           plot::ScanPdfOptions{tolerance}, "断面");
    painter.end();
    return image;
}

struct Blob {
    int pixels = 0;
    double x = 0, y = 0;  // centroid, millimetres on the sheet
};

// The pixels of the points' colours in the drawing area (above the title block), by colour.
Blob Count(const QImage& image, QRgb colour) {
    Blob b;
    const int bottom = static_cast<int>(190 * kPerMm);
    for (int y = 0; y < bottom; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) != (colour & 0xFFFFFF)) continue;
            ++b.pixels;
            b.x += x;
            b.y += y;
        }
    }
    if (b.pixels > 0) b.x /= b.pixels * kPerMm, b.y /= b.pixels * kPerMm;
    return b;
}

const QRgb kRed = qRgb(210, 30, 30);
const QRgb kBlue = qRgb(30, 80, 220);
const QRgb kGreen = qRgb(20, 150, 50);

// 超限比例 is one figure in one unit: the page's title block shows what the summary sheet holds, a
// percentage, and both name the unit.
TEST(ScanSheets, ThePageAndTheSummarySheetGiveTheSameShareInPercent) {
    const std::vector<std::string> headers = ScanSummaryHeaders();
    const auto column = std::find(headers.begin(), headers.end(), "超限比例(%)");
    ASSERT_NE(column, headers.end());
    const struct {
        double share;
        const char* shown;
    } cases[] = {{0.331372, "33.14"}, {1.0, "100"}, {0.0, "0"}, {0.00004, "0"}, {0.123456, "12.35"}};
    for (const auto& c : cases) {
        ScanSection s = GridSection(0.1);
        s.shareBeyond = c.share;
        const XlsxCell cell = ScanSummaryRow(s)[static_cast<std::size_t>(column - headers.begin())];
        ASSERT_EQ(cell.kind, XlsxCell::Kind::Number) << c.share;
        EXPECT_EQ(NumberToText(cell.number), c.shown) << c.share;
        const auto figures = plot::ScanSectionFigures(s, 0.05);
        const auto figure =
            std::find_if(figures.begin(), figures.end(), [](const auto& f) { return f.first == "超限比例(%)"; });
        ASSERT_NE(figure, figures.end());
        EXPECT_EQ(figure->second, c.shown) << c.share;
    }
}

TEST(ScanSheets, PointsTakeTheColourOfTheirBreakPastTheTolerance) {
    struct Case {
        double distance, tolerance;
        QRgb expected;
    };
    const std::vector<Case> cases = {
        {0.30, 0.05, kRed},   {-0.30, 0.05, kBlue},  {0.03, 0.05, kGreen}, {-0.03, 0.05, kGreen},
        {0.30, 0.50, kGreen}, {-0.30, 0.50, kGreen}, {0.05, 0.05, kGreen}, {0.0501, 0.05, kRed},
    };
    for (const Case& c : cases) {
        const QImage image = Paint(GridSection(c.distance), c.tolerance);
        // 400 squares of 0.7 mm apart from each other (their edges blended with the white); the label of a
        // largest value is far fewer pixels.
        const double squares = 400 * 0.7 * 0.7 * kPerMm * kPerMm;
        for (const QRgb colour : {kRed, kBlue, kGreen}) {
            const int pixels = Count(image, colour).pixels;
            if (colour == c.expected) {
                EXPECT_GT(pixels, 0.5 * squares) << c.distance << " / " << c.tolerance;
            } else {
                EXPECT_LT(pixels, 0.15 * squares) << c.distance << " / " << c.tolerance;
            }
        }
    }
}

TEST(ScanSheets, AcrossRunsToTheRightAndHeightUpwardsAtEqualScales) {
    // Points in the upper right corner of the outline only, in a patch twice as wide as high.
    // (On the outline exactly: no largest value, no label.)
    const QImage right = Paint(GridSection(0, 3, 3.5, 10, 0.2), 0.05);
    const QImage left = Paint(GridSection(0, -5, -5, 10, 0.2), 0.05);
    const Blob r = Count(right, kGreen);
    const Blob l = Count(left, kGreen);
    ASSERT_GT(r.pixels, 0);
    ASSERT_GT(l.pixels, 0);
    EXPECT_GT(r.x, l.x + 50);  // the patches are 8 m apart across and 8.5 m in height
    EXPECT_LT(r.y, l.y - 50);
    // Equal scales: the shift across and in height, in millimetres, in the ratio of the metres.
    EXPECT_NEAR((r.x - l.x) / (l.y - r.y), 8.0 / 8.5, 0.05);
}

TEST(ScanSheets, APdfPageEachAskingTheProgressAndCancellingKeepsTheOldFile) {
    test::TempFolder folder;
    const auto file = folder / "report.pdf";
    ScanReport report;
    for (int i = 0; i < 3; ++i) report.sections.push_back(GridSection(0.1));
    report.sections.push_back(ScanSection{});  // a section without points or outline
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    const int pages = plot::WriteScanReportPdf(file, report, plot::ScanPdfOptions{}, [&](std::size_t d, std::size_t t) {
        seen.emplace_back(d, t);
        return true;
    });
    EXPECT_EQ(pages, 4);
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(seen, expected);
    const std::string written = test::ReadBytes(file);
    EXPECT_EQ(written.substr(0, 5), "%PDF-");

    for (const std::size_t stopAt : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
        try {
            (void)plot::WriteScanReportPdf(file, report, plot::ScanPdfOptions{},
                                           [&](std::size_t d, std::size_t) { return d < stopAt; });
            ADD_FAILURE() << "not cancelled at " << stopAt;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "已取消");
        }
        EXPECT_EQ(test::ReadBytes(file), written) << stopAt;
    }
    EXPECT_THROW((void)plot::WriteScanReportPdf(file, report, plot::ScanPdfOptions{-1}), Error);
    EXPECT_THROW((void)plot::WriteScanReportPdf(folder.path(), report, plot::ScanPdfOptions{}), Error);
    EXPECT_EQ(test::ReadBytes(file), written);
}

}  // namespace
}  // namespace ferolin

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    ferolin::test::UseDecimalCommaLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
