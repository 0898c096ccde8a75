/*
 * Puts a vertical profile on paper, either as numbered sheets along the chainage or as one wide
 * picture. WriteProfilePlot picks the format by extension. For PDF it asks SplitIntoSheets for the
 * stretches and calls PaintProfileSheet once per page; for SVG and PNG it widens the sheet to
 * WholeProfileWidth and paints one sheet from plot.start to plot.end. The margin constants are
 * shared by PlottingWidth, WholeProfileWidth and the painter, so the chainage a sheet is given is
 * exactly what its plotting area holds. Every format is painted into an in-memory buffer first and
 * only then saved through SaveBytes.
 */
#include "plot/profile_sheets.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"
#include "plot/paper.h"

namespace ferolin::plot {
namespace {

// The margins of a sheet, millimetres: the elevation axis at the left, the title and the PVI labels
// above the plotting area, the chainage axis and the grades below it.
constexpr double kLeft = 24;
constexpr double kRight = 10;
constexpr double kTitle = 12;
constexpr double kPviBand = 30;
constexpr double kBottom = 30;
// Upper bound on the sheets SplitIntoSheets may return; a profile that would need more is refused
// rather than drawn.
constexpr int kMostSheets = 1000;

// The most grid lines and labels along one axis of a sheet; a wider drawing gets a wider step.
constexpr double kMostTicks = 5000;

constexpr double kText = 2.5;       // mm, labels
constexpr double kSmallText = 2.0;  // mm, PVI figures and station elevations

// Besides positive finite scales, a sheet must leave at least 10 mm past its margins each way:
// wider than 44 mm and taller than 82 mm.
void Validate(const ProfileSheetOptions& o) {
    for (const double v : {o.horizontalScale, o.exaggeration, o.sheetWidth, o.sheetHeight}) {
        // Written as !(v > 0) so that NaN fails too, since every comparison with NaN is false.
        if (!(v > 0) || !std::isfinite(v)) throw Error("纵断面图的比例和图纸大小必须是正数");
    }
    if (o.sheetWidth <= kLeft + kRight + 10 || o.sheetHeight <= kTitle + kPviBand + kBottom + 10)
        throw Error("纵断面图的图纸太小");
}

// The multiples of a tick step from `from` to `to`, counted in whole steps: a double that is stepped on
// stops advancing once the step falls below the spacing of doubles there. The step widens (1, 2, 5 times
// a power of ten) until there are at most kMostTicks of them; no ticks for a range that is not finite.
struct Ticks {
    double first = 0;
    double step = 1;
    int count = 0;
};

// Bad input yields the default Ticks with count 0, so callers' loops simply draw nothing.
Ticks TicksOver(double from, double to, double step) {
    if (!std::isfinite(from) || !std::isfinite(to) || !(from <= to) || !(step > 0) || !std::isfinite(step)) return {};
    // Widening the step keeps the range within about kMostTicks steps, so a huge range cannot
    // produce millions of grid lines.
    step = std::max(step, NiceStep((to - from) / kMostTicks));
    // The 1e-9 tolerance keeps an end that lies on a multiple despite rounding. Example: 0 to 10
    // at step 2.5 gives first 0 and last 4, so count 5 (ticks 0, 2.5, 5, 7.5, 10).
    const double first = std::ceil(from / step - 1e-9);
    const double last = std::floor(to / step + 1e-9);
    // A range too short to contain any multiple gives count 0.
    if (!(first <= last)) return {first * step, step, 0};
    return {first * step, step, static_cast<int>(std::min(last - first + 1, kMostTicks + 1))};
}

}  // namespace

// With the defaults the plotting width is 420−24−10 = 386 mm, so a sheet covers 386 × 2000 / 1000
// = 772 m. A 2000 m profile needs ceil(2.59) = 3 sheets: 0–772, 772–1544 and 1544–2000.
std::vector<ProfileSheet> SplitIntoSheets(const ProfilePlot& plot, const ProfileSheetOptions& options) {
    Validate(options);
    const double perSheet = PlottingWidth(options) * options.horizontalScale / 1000.0;
    const double span = plot.end - plot.start;
    // The tolerance stops a span that is an exact multiple of perSheet from gaining an empty extra
    // sheet.
    const double count = std::ceil(span / perSheet - 1e-9);
    // The negated test also rejects NaN counts, for example from a span that is not finite.
    if (!(count <= kMostSheets)) {
        throw Error("纵断面图需要" + NumberToText(count) + "张图纸，超过" + std::to_string(kMostSheets) +
                    "张：请加大横向比例");
    }
    std::vector<ProfileSheet> sheets;
    // At least one sheet is returned even when the span is zero or negative and count is not
    // positive.
    const int n = std::max(1, static_cast<int>(count));
    for (int i = 0; i < n; ++i) {
        const double from = plot.start + perSheet * i;
        // Only the last sheet is cut short, ending at plot.end; the others span a full perSheet.
        sheets.push_back({from, std::min(plot.end, from + perSheet)});
    }
    return sheets;
}

double PlottingWidth(const ProfileSheetOptions& options) { return options.sheetWidth - kLeft - kRight; }

double WholeProfileWidth(const ProfilePlot& plot, const ProfileSheetOptions& options) {
    Validate(options);
    // The chainage length in millimetres plus both side margins, so PlottingWidth of the result
    // equals the whole profile. Example: 2000 m at 1:2000 gives 1000 + 34 = 1034 mm.
    return (plot.end - plot.start) * 1000.0 / options.horizontalScale + kLeft + kRight;
}

void PaintProfileSheet(QPainter& painter, const QRectF& target, const ProfilePlot& plot,
                       const ProfileSheetOptions& options, const ProfileSheet& sheet, const std::string& title) {
    Validate(options);
    // k is taken from the width alone and used vertically too, so target is expected to have the
    // sheet's aspect ratio.
    const Paper paper{target, target.width() / options.sheetWidth};
    const double areaLeft = kLeft;
    const double areaRight = options.sheetWidth - kRight;
    const double areaTop = kTitle + kPviBand;
    const double areaBottom = options.sheetHeight - kBottom;
    const double areaHeight = areaBottom - areaTop;
    const double hs = options.horizontalScale;
    const auto xOf = [&](double chainage) { return areaLeft + (chainage - sheet.from) * 1000.0 / hs; };
    // Chainage at the right edge of the plotting area; on the last sheet it lies beyond sheet.to.
    const double sheetEnd = sheet.from + (areaRight - areaLeft) * hs / 1000.0;

    // The elevations this sheet shows, and the vertical scale that holds them.
    double low = DesignElevation(plot, sheet.from);
    double high = low;
    const auto widen = [&](double z) {
        low = std::min(low, z);
        high = std::max(high, z);
    };
    widen(DesignElevation(plot, sheet.to));
    for (const PlotPoint& p : plot.designLine) {
        if (p.chainage >= sheet.from && p.chainage <= sheet.to) widen(p.elevation);
    }
    for (const PlotPvi& p : plot.pvis) {
        if (p.pvi.chainage >= sheet.from && p.pvi.chainage <= sheet.to) widen(p.pvi.elevation);
    }
    double verticalScale = hs / options.exaggeration;
    // The scale denominator at which 1.2 times the range fills the area height. Defaults: area
    // height 297−30−42 = 225 mm; a 60 m range needs 72 × 1000 / 225 = 320, which beats 1:200, so
    // the sheet is drawn at the smaller NiceStep scale.
    const double needed = (high - low) * 1.2 * 1000.0 / areaHeight;  // a fifth of the height spare
    if (needed > verticalScale) verticalScale = NiceStep(needed);
    const double metresPerMm = verticalScale / 1000.0;
    // At 1:200 a millimetre is 0.2 m, so the grid step is NiceStep(2 m).
    const double zStep = NiceStep(10 * metresPerMm);  // a grid line at least every centimetre
    const double middle = (low + high) / 2;
    // The elevation at the bottom edge: centred on the range, then floored to a multiple of zStep
    // so grid lines fall on round values.
    const double datum = std::floor((middle - areaHeight * metresPerMm / 2) / zStep) * zStep;
    // Page y grows downwards, so higher elevations get smaller y.
    const auto yOf = [&](double z) { return areaBottom - (z - datum) / metresPerMm; };
    const double zTop = datum + areaHeight * metresPerMm;

    // Paired with the restore at the end, so the caller's painter state is returned unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(target, Qt::white);

    // Title.
    painter.setPen(PenOf(paper, Qt::black, 0.25));
    painter.setFont(FontOf(paper, 3.5));
    const std::string scales = "横向 1:" + NumberToText(std::round(hs)) +
                               "  竖向 1:" + NumberToText(std::round(verticalScale)) + "  " +
                               plot.stationLabel(sheet.from) + " ~ " + plot.stationLabel(sheet.to);
    painter.drawText(paper.at(areaLeft, kTitle - 4), Q(title + "    " + scales));

    // Grid and axes.
    painter.setFont(FontOf(paper, kText));
    const QFontMetricsF metrics(painter.font());
    const Ticks zTicks = TicksOver(datum, zTop, zStep);
    for (int i = 0; i < zTicks.count; ++i) {
        const double z = zTicks.first + zTicks.step * i;
        const double y = yOf(z);
        painter.setPen(PenOf(paper, QColor(215, 215, 215), 0.1));
        painter.drawLine(paper.at(areaLeft, y), paper.at(areaRight, y));
        painter.setPen(PenOf(paper, Qt::black, 0.18));
        const QString text = Q(NumberToText(RoundTo(3, z)));
        // Labels are right-aligned 1.5 mm left of the axis, with the baseline a third of the text
        // height lower so the text sits centred on its line.
        painter.drawText(
            QPointF(paper.at(areaLeft - 1.5, y).x() - metrics.horizontalAdvance(text), paper.at(0, y + kText / 3).y()),
            text);
    }
    // Twenty millimetres of paper in metres of chainage; at 1:2000 that is NiceStep(40 m).
    const double cStep = NiceStep(20 * hs / 1000.0);  // a chainage label at least every 2 cm
    const Ticks cTicks = TicksOver(sheet.from, sheet.to, cStep);
    for (int i = 0; i < cTicks.count; ++i) {
        const double c = cTicks.first + cTicks.step * i;
        const double x = xOf(c);
        painter.setPen(PenOf(paper, QColor(215, 215, 215), 0.1));
        painter.drawLine(paper.at(x, areaTop), paper.at(x, areaBottom));
        painter.setPen(PenOf(paper, Qt::black, 0.18));
        painter.drawLine(paper.at(x, areaBottom), paper.at(x, areaBottom + 1.5));
        const QString text = Q(plot.stationLabel(c));
        painter.drawText(QPointF(paper.at(x, 0).x() - metrics.horizontalAdvance(text) / 2,
                                 paper.at(0, areaBottom + 1.5 + kText + 0.5).y()),
                         text);
    }
    painter.setPen(PenOf(paper, Qt::black, 0.25));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(paper.at(areaLeft, areaTop), paper.at(areaRight, areaBottom)));

    // Lines inside the plotting area only.
    painter.save();
    // Clips to the plotting area so grade lines and the design path that run past the sheet's
    // chainage are cut at its edges.
    painter.setClipRect(QRectF(paper.at(areaLeft, areaTop), paper.at(std::min(areaRight, xOf(sheetEnd)), areaBottom)));
    painter.setPen(PenOf(paper, QColor(120, 120, 120), 0.18, Qt::DashLine));
    // Only grades overlapping the sheet are drawn; the dashed line joins their end points as
    // given.
    for (const PlotGrade& g : plot.grades) {
        if (g.to.chainage < sheet.from || g.from.chainage > sheet.to) continue;
        painter.drawLine(paper.at(xOf(g.from.chainage), yOf(g.from.elevation)),
                         paper.at(xOf(g.to.chainage), yOf(g.to.elevation)));
    }
    QPainterPath design;
    bool started = false;
    // lower_bound needs designLine sorted by chainage.
    const auto first = std::lower_bound(plot.designLine.begin(), plot.designLine.end(), sheet.from,
                                        [](const PlotPoint& p, double x) { return p.chainage < x; });
    // Starting and ending the path at the interpolated elevations at sheet.from and sheet.to makes
    // the line meet the neighbouring sheets.
    design.moveTo(paper.at(xOf(sheet.from), yOf(DesignElevation(plot, sheet.from))));
    started = true;
    for (auto it = first; it != plot.designLine.end() && it->chainage <= sheet.to; ++it) {
        design.lineTo(paper.at(xOf(it->chainage), yOf(it->elevation)));
    }
    if (started) design.lineTo(paper.at(xOf(sheet.to), yOf(DesignElevation(plot, sheet.to))));
    painter.setPen(PenOf(paper, QColor(0, 70, 200), 0.45));
    painter.drawPath(design);
    // Ends the clip, so the PVI figures can be drawn in the band above the area.
    painter.restore();

    // The PVIs: a mark on the grade line, the curve's ends, and the figures above the area.
    painter.setFont(FontOf(paper, kSmallText));
    const QFontMetricsF small(painter.font());
    for (const PlotPvi& p : plot.pvis) {
        if (p.pvi.chainage < sheet.from || p.pvi.chainage > sheet.to) continue;
        const double x = xOf(p.pvi.chainage);
        // Clamping keeps the mark on the area's edge when the PVI elevation is off the sheet's
        // vertical range.
        const double y = std::clamp(yOf(p.pvi.elevation), areaTop, areaBottom);
        painter.setPen(PenOf(paper, QColor(200, 0, 0), 0.18));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(paper.at(x, y), paper.len(0.8), paper.len(0.8));
        painter.setPen(PenOf(paper, QColor(200, 0, 0), 0.12, Qt::DotLine));
        painter.drawLine(paper.at(x, areaTop), paper.at(x, y));
        for (const double end : {p.curveStart, p.curveEnd}) {
            // Curve-end ticks, 6 mm tall, are drawn only for a PVI with a non-zero radius and for
            // ends within the sheet.
            if (p.radius == 0 || end < sheet.from || end > sheet.to) continue;
            const double ye = yOf(DesignElevation(plot, end));
            painter.setPen(PenOf(paper, QColor(200, 0, 0), 0.18));
            painter.drawLine(paper.at(xOf(end), std::clamp(ye - 3, areaTop, areaBottom)),
                             paper.at(xOf(end), std::clamp(ye + 3, areaTop, areaBottom)));
        }
        painter.setPen(PenOf(paper, Qt::black, 0.18));
        // Lines are stacked 2.8 mm apart so the last one ends 1.5 mm above the area; three lines
        // start 5.6 mm higher than that.
        double line = areaTop - 1.5 - (static_cast<double>(p.lines.size()) - 1) * (kSmallText + 0.8);
        for (const std::string& text : p.lines) {
            const QString q = Q(text);
            painter.drawText(QPointF(paper.at(x, 0).x() - small.horizontalAdvance(q) / 2, paper.at(0, line).y()), q);
            line += kSmallText + 0.8;
        }
    }

    // The stations asked for: a dot on the design line and the elevation written upwards.
    for (const PlotPoint& s : plot.stations) {
        if (s.chainage < sheet.from || s.chainage > sheet.to) continue;
        const double x = xOf(s.chainage);
        const double y = yOf(s.elevation);
        // A station outside the vertical range is left out entirely, dot and label both.
        if (y < areaTop || y > areaBottom) continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 120, 0));
        painter.drawEllipse(paper.at(x, y), paper.len(0.5), paper.len(0.5));
        painter.setPen(PenOf(paper, QColor(0, 120, 0), 0.15));
        painter.save();
        // After the −90° rotation the elevation reads upwards, starting 1 mm above the bottom of
        // the area.
        painter.translate(paper.at(x + kSmallText / 3, areaBottom - 1));
        painter.rotate(-90);
        painter.drawText(QPointF(0, 0), Q(NumberToText(Round3(s.elevation))));
        painter.restore();
    }

    // The grades, below the chainage axis: a bracket per grade with its value and length.
    painter.setFont(FontOf(paper, kText));
    const QFontMetricsF gradeMetrics(painter.font());
    // The grade band lies below the chainage labels, which end at areaBottom + 1.5 + kText + 0.5.
    const double gradeY = areaBottom + 1.5 + kText + 3;
    for (const PlotGrade& g : plot.grades) {
        const double a = std::max(g.from.chainage, sheet.from);
        const double b = std::min(g.to.chainage, sheet.to);
        if (!(a < b)) continue;
        painter.setPen(PenOf(paper, Qt::black, 0.18));
        painter.drawLine(paper.at(xOf(a), gradeY), paper.at(xOf(a), gradeY + 8));
        painter.drawLine(paper.at(xOf(b), gradeY), paper.at(xOf(b), gradeY + 8));
        // Within the 8 mm bracket, a positive grade runs from 7 mm down to 1 mm, rising on the
        // page; a negative one runs the other way; zero stays level at 4 mm.
        const double ya = gradeY + (g.grade > 0 ? 7 : (g.grade < 0 ? 1 : 4));
        const double yb = gradeY + (g.grade > 0 ? 1 : (g.grade < 0 ? 7 : 4));
        painter.drawLine(paper.at(xOf(a), ya), paper.at(xOf(b), yb));
        const QString q = Q(g.label);
        const double mid = (xOf(a) + xOf(b)) / 2;
        painter.drawText(QPointF(paper.at(mid, 0).x() - gradeMetrics.horizontalAdvance(q) / 2,
                                 paper.at(0, gradeY + 8 + kText + 1).y()),
                         q);
    }
    painter.restore();
}

int WriteProfilePlot(const std::filesystem::path& file, const ProfilePlot& plot, const ProfileSheetOptions& options) {
    // The extension is lowercased so .PDF and .Pdf are accepted.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string title = "纵断面图";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Painting into memory means any throw before SaveBytes leaves the existing file untouched.
    buffer.open(QIODevice::WriteOnly);
    int pages = 1;
    if (extension == ".pdf") {
        // Split first, so too many sheets throws before any PDF output starts.
        const std::vector<ProfileSheet> sheets = SplitIntoSheets(plot, options);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Ferolin"));
        writer.setTitle(QStringLiteral("纵断面图"));
        // At 600 dpi the page's device rectangle is in dots, and PaintProfileSheet scales
        // millimetres to it.
        writer.setResolution(600);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QSizeF(options.sheetWidth, options.sheetHeight), QPageSize::Millimeter, QString(),
                                     QPageSize::FuzzyOrientationMatch));
        writer.setPageOrientation(options.sheetWidth > options.sheetHeight ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
        QPainter painter(&writer);
        const QRectF target(0, 0, writer.width(), writer.height());
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            // newPage goes only between sheets, so no blank page is added at the end.
            if (i > 0) writer.newPage();
            PaintProfileSheet(painter, target, plot, options, sheets[i],
                              title + "  第" + std::to_string(i + 1) + "/" + std::to_string(sheets.size()) + "页");
        }
        painter.end();
        pages = static_cast<int>(sheets.size());
    } else if (extension == ".svg" || extension == ".png") {
        // A copy with the widened sheet width, so that the painter's margins and scales match one
        // sheet covering the whole chainage.
        ProfileSheetOptions whole = options;
        whole.sheetWidth = WholeProfileWidth(plot, options);
        const ProfileSheet sheet{plot.start, plot.end};
        if (extension == ".svg") {
            constexpr double kUnits = 10;  // SVG user units per millimetre
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setTitle(QStringLiteral("纵断面图"));
            svg.setSize(QSize(static_cast<int>(std::ceil(whole.sheetWidth * kUnits)),
                              static_cast<int>(std::ceil(whole.sheetHeight * kUnits))));
            svg.setViewBox(QRectF(0, 0, whole.sheetWidth * kUnits, whole.sheetHeight * kUnits));
            // 254 dpi makes one SVG user unit a tenth of a millimetre, matching kUnits.
            svg.setResolution(static_cast<int>(std::lround(kUnits * 25.4)));
            QPainter painter(&svg);
            PaintProfileSheet(painter, QRectF(0, 0, whole.sheetWidth * kUnits, whole.sheetHeight * kUnits), plot, whole,
                              sheet, title);
            painter.end();
        } else {
            // At most 16,000 pixels across, at most 8 a millimetre.
            const double perMm = std::min(8.0, 16000.0 / whole.sheetWidth);
            QImage image(static_cast<int>(std::ceil(whole.sheetWidth * perMm)),
                         static_cast<int>(std::ceil(whole.sheetHeight * perMm)), QImage::Format_RGB32);
            // QImage is null when its pixels cannot be allocated.
            if (image.isNull()) throw Error("内存不足，无法生成纵断面图图片");
            image.fill(Qt::white);
            QPainter painter(&image);
            PaintProfileSheet(painter, QRectF(0, 0, image.width(), image.height()), plot, whole, sheet, title);
            painter.end();
            if (!image.save(&buffer, "PNG")) throw Error("无法生成PNG图片");
        }
    } else {
        throw Error("纵断面图只能保存为.pdf、.svg或.png文件");
    }
    SaveBytes(file, bytes);
    // SVG and PNG are a single picture, so they report 1.
    return pages;
}

}  // namespace ferolin::plot
