/*
 * Draws one tunnel scan section onto an A4 portrait sheet laid out in millimetres, and writes such
 * sheets to a PDF or a PNG. PaintScanSection fits the design outline and nearby points to a
 * standard 1:n scale. It draws the grid, the points as coloured squares thinned per paper cell,
 * the outline, labels for the largest 超挖 and 欠挖, and a title block filled from ScanSectionFigures.
 * WriteScanReportPdf paints one page per section into a memory buffer, asks `progress` before each
 * page and once at the end, and saves the bytes only after all of this succeeds.
 * WriteScanSectionPng paints a single sheet into an image. Each of the three entry points runs
 * Validate first.
 */
#include "plot/scan_sheets.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/profile_plot.h"
#include "plot/paper.h"

namespace ferolin::plot {
namespace {

// An A4 portrait sheet, millimetres: the title, the drawing area, the title block below it.
constexpr double kSheetWidth = 210;
// The sheet width sets the device-units-per-millimetre factor of every Paper; the height is used
// only for the PNG's pixel size.
constexpr double kSheetHeight = 297;
constexpr double kLeft = 18;
constexpr double kRight = 195;
constexpr double kAreaTop = 22;
// The drawing area runs from 22 to 192 mm; the title block starts 8 mm below it, at 200 mm, in 10
// mm rows.
constexpr double kAreaBottom = 192;
constexpr double kBlockTop = 200;
constexpr double kRow = 10;
constexpr double kInset = 10;       // free space around the fitted drawing
constexpr double kDot = 0.7;        // a measured point's square
// Over the 177 × 170 mm area this gives a 709 × 681 grid of cells (see `columns` and `rows`).
constexpr double kThinCell = 0.25;  // points falling into one cell of this size (same colour) are drawn once
constexpr double kText = 2.8;
constexpr double kSmallText = 2.2;

// These four colours are put into `colours` in Kind order, so each one is picked by its Kind's
// index.
const QColor kOverColour(210, 30, 30);
const QColor kUnderColour(30, 80, 220);
const QColor kWithinColour(20, 150, 50);
const QColor kOffColour(150, 150, 150);

std::string Metres(double v) { return NumberToText(Round3(v)) + " m"; }

// A box starts inverted (+∞ minimum, −∞ maximum), so it stays empty until the first finite point
// is added; points with a NaN or infinite coordinate are ignored.
struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    [[nodiscard]] bool empty() const { return !(minX <= maxX); }
};

// Each Kind is also a bit number (1 << kind) in the one-byte cell marks, and kKinds sizes the
// per-kind arrays.
enum Kind { kOver, kUnder, kWithin, kOff, kKinds };

// A point that was not Computed is kOff whatever its distance; a distance exactly equal to
// ±tolerance counts as within.
Kind KindOf(const ScanPoint& p, double tolerance) {
    if (p.status != ScanPointStatus::Computed) return kOff;
    if (p.distance > tolerance) return kOver;
    if (p.distance < -tolerance) return kUnder;
    return kWithin;
}

// The smallest usual drawing scale 1:n with n at least `minimum`.
double ScaleAtLeast(double minimum) {
    // Example: minimum 1730 gives decade 1000, and the first multiplier that reaches it is 2.0, so
    // the scale is 1:2000. The 1e-9 slack lets a minimum of exactly 1000 stay at 1:1000 despite
    // rounding.
    const double decade = std::pow(10.0, std::floor(std::log10(minimum)));
    for (const double m : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
        if (m * decade >= minimum * (1 - 1e-9)) return m * decade;
    }
    return 10 * decade;
}

// A NaN tolerance fails the `>= 0` test, and an infinite one fails the isfinite test.
void Validate(const ScanPdfOptions& options) {
    if (!(options.tolerance >= 0) || !std::isfinite(options.tolerance)) throw Error("超限值应为不小于0的数");
}

}  // namespace

// The pairs are returned in a fixed order. Missing distances show "—" and missing areas show "空".
// The point count gains the computed count only when the two differ, e.g. "120（算出118）".
std::vector<std::pair<std::string, std::string>> ScanSectionFigures(const ScanSection& section, double tolerance) {
    const auto optionalMetres = [](const std::optional<double>& v) { return v ? Metres(*v) : std::string("—"); };
    const auto extreme = [](const std::optional<ScanExtreme>& e) {
        if (!e) return std::string("—");
        return Metres(e->value) + (e->point.empty() ? std::string() : "（" + e->point + "）");
    };
    const auto area2 = [](const std::optional<double>& v) {
        return v ? NumberToText(Round3(*v)) + " m²" : std::string("空");
    };
    std::string count = std::to_string(section.count);
    if (section.computed != section.count) count += "（算出" + std::to_string(section.computed) + "）";
    return {
        {"断面里程", section.label},
        {"里程", NumberToText(Round3(section.chainage))},
        {"点数", count},
        {"超限值", Metres(tolerance)},
        {"最大超挖", extreme(section.maxOver)},
        {"最大欠挖", extreme(section.maxUnder)},
        {"平均", optionalMetres(section.mean)},
        {kPercentBeyondHeader, section.shareBeyond ? NumberToText(PercentBeyond(*section.shareBeyond)) : "—"},
        {"超挖面积", area2(section.overArea)},
        {"欠挖面积", area2(section.underArea)},
    };
}

void PaintScanSection(QPainter& painter, const QRectF& target, const ScanSection& section,
                      const ScanPdfOptions& options, const std::string& title) {
    Validate(options);
    // Paper gets the target's device units per millimetre, so every mm coordinate below is scaled
    // to the device.
    const Paper paper{target, target.width() / kSheetWidth};
    const double tolerance = options.tolerance;
    // The static empty vector keeps the reference valid when the section has no outline.
    static const std::vector<OutlinePoint> kNoOutline;
    const std::vector<OutlinePoint>& outline = section.outline ? *section.outline : kNoOutline;

    // What the drawing holds: the outline, and the points around it (far strays are left beyond the edge
    // rather than shrinking the outline to a speck).
    Box box;
    for (const OutlinePoint& o : outline) box.add(o.across, o.height);
    Box points;
    for (const ScanPoint& p : section.points) points.add(p.across, p.height);
    if (box.empty()) {
        box = points;
    } else if (!points.empty()) {
        // Points may extend the box only `spare` beyond the outline, which is the larger of 1 m
        // and a quarter of its larger side. For a 10 × 8 m outline, spare is 2.5 m, so a stray at
        // −20 m widens the box only to minX − 2.5.
        const double spare = std::max(1.0, 0.25 * std::max(box.maxX - box.minX, box.maxY - box.minY));
        box.add(std::max(points.minX, box.minX - spare), std::max(points.minY, box.minY - spare));
        box.add(std::min(points.maxX, box.maxX + spare), std::min(points.maxY, box.maxY + spare));
    }
    // With no finite outline or point coordinates, a 2 × 2 m box around the origin keeps the scale
    // finite.
    if (box.empty()) box.add(-1, -1), box.add(1, 1);
    const double areaWidth = kRight - kLeft;
    const double areaHeight = kAreaBottom - kAreaTop;
    // This is the metres per mm needed to fit the box into the area less the inset (157 × 150 mm).
    // A 12 m wide box needs 12 / 157 ≈ 0.0764, which ScaleAtLeast turns into 1:80, so perMm is
    // 0.08. The 1e-3 floor keeps the log in ScaleAtLeast at or above zero.
    const double needed = std::max({(box.maxX - box.minX) / (areaWidth - 2 * kInset),
                                    (box.maxY - box.minY) / (areaHeight - 2 * kInset), 1e-3});  // m per mm
    const double scale = ScaleAtLeast(needed * 1000);                                           // 1:scale
    const double perMm = scale / 1000;
    const double midX = (box.minX + box.maxX) / 2;
    const double midY = (box.minY + box.maxY) / 2;
    const double centreX = (kLeft + kRight) / 2;
    const double centreY = (kAreaTop + kAreaBottom) / 2;
    // These map metres to sheet millimetres about the area's centre; height is negated because
    // paper y grows downwards.
    const auto xOf = [&](double across) { return centreX + (across - midX) / perMm; };
    const auto yOf = [&](double height) { return centreY - (height - midY) / perMm; };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(target, Qt::white);
    const QRectF area(paper.at(kLeft, kAreaTop), paper.at(kRight, kAreaBottom));

    // Title.
    painter.setPen(PenOf(paper, Qt::black, 0.25));
    painter.setFont(FontOf(paper, 4.5, true));
    painter.drawText(paper.at(kLeft, 15), Q(title));

    // Grid with its figures, the centre line.
    const double step = NiceStep(15 * perMm);
    painter.setFont(FontOf(paper, kSmallText));
    const QFontMetricsF small(painter.font());
    // These are the metre values at the area's four edges; each grid loop starts at the first
    // multiple of `step` inside them.
    const double leftM = midX - (centreX - kLeft) * perMm;
    const double rightM = midX + (kRight - centreX) * perMm;
    const double bottomM = midY - (kAreaBottom - centreY) * perMm;
    const double topM = midY + (centreY - kAreaTop) * perMm;
    for (double v = std::ceil(leftM / step) * step; v <= rightM; v += step) {
        painter.setPen(PenOf(paper, QColor(225, 225, 225), 0.1));
        painter.drawLine(paper.at(xOf(v), kAreaTop), paper.at(xOf(v), kAreaBottom));
        painter.setPen(PenOf(paper, QColor(90, 90, 90), 0.1));
        const QString text = Q(NumberToText(RoundTo(3, v)));
        painter.drawText(QPointF(paper.at(xOf(v), 0).x() - small.horizontalAdvance(text) / 2,
                                 paper.at(0, kAreaBottom + kSmallText + 1).y()),
                         text);
    }
    for (double v = std::ceil(bottomM / step) * step; v <= topM; v += step) {
        painter.setPen(PenOf(paper, QColor(225, 225, 225), 0.1));
        painter.drawLine(paper.at(kLeft, yOf(v)), paper.at(kRight, yOf(v)));
        painter.setPen(PenOf(paper, QColor(90, 90, 90), 0.1));
        const QString text = Q(NumberToText(RoundTo(3, v)));
        painter.drawText(QPointF(paper.at(kLeft - 1, 0).x() - small.horizontalAdvance(text),
                                 paper.at(0, yOf(v) + kSmallText / 3).y()),
                         text);
    }
    // This nested save confines the clip to the centre line, the points and the outline; it is
    // undone by the restore after the outline.
    painter.save();
    painter.setClipRect(area);
    // The dash-dot centre line (across = 0) is drawn only when 0 lies inside the area.
    if (leftM < 0 && rightM > 0) {
        painter.setPen(PenOf(paper, QColor(120, 120, 120), 0.15, Qt::DashDotLine));
        painter.drawLine(paper.at(xOf(0), kAreaTop), paper.at(xOf(0), kAreaBottom));
    }

    // The points, as small squares; of the points falling into one small cell of the paper, one of each
    // colour is drawn (a scan has many more points than the paper has room for).
    const int columns = static_cast<int>(std::ceil(areaWidth / kThinCell)) + 1;
    const int rows = static_cast<int>(std::ceil(areaHeight / kThinCell)) + 1;
    std::vector<unsigned char> taken(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
    QVector<QRectF> squares[kKinds];
    // The extremes are searched over all non-kOff points, including those beyond the drawing; the
    // label lambda later skips one that falls outside.
    const ScanPoint* most = nullptr;   // largest 超挖
    const ScanPoint* least = nullptr;  // largest 欠挖
    const double half = paper.len(kDot) / 2;
    for (const ScanPoint& p : section.points) {
        const Kind kind = KindOf(p, tolerance);
        if (kind != kOff) {
            if (p.distance > 0 && (most == nullptr || p.distance > most->distance)) most = &p;
            if (p.distance < 0 && (least == nullptr || p.distance < least->distance)) least = &p;
        }
        const double x = xOf(p.across);
        const double y = yOf(p.height);
        // Points outside the area are neither drawn nor marked in `taken`.
        if (!(x >= kLeft && x <= kRight && y >= kAreaTop && y <= kAreaBottom)) continue;
        const auto cell =
            static_cast<std::size_t>(static_cast<int>((y - kAreaTop) / kThinCell)) * static_cast<std::size_t>(columns) +
            static_cast<std::size_t>(static_cast<int>((x - kLeft) / kThinCell));
        // Each kind has its own bit, so a cell can hold one square of each colour but never two of
        // the same.
        const auto bit = static_cast<unsigned char>(1u << kind);
        if ((taken[cell] & bit) != 0) continue;
        taken[cell] |= bit;
        const QPointF at = paper.at(x, y);
        squares[kind].append(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
    }
    painter.setPen(Qt::NoPen);
    const QColor colours[kKinds] = {kOverColour, kUnderColour, kWithinColour, kOffColour};
    // Over and under are drawn last, so they lie on top of the within and off squares.
    for (const Kind kind : {kOff, kWithin, kUnder, kOver}) {
        if (squares[kind].isEmpty()) continue;
        painter.setBrush(colours[kind]);
        painter.drawRects(squares[kind].constData(), static_cast<int>(squares[kind].size()));
    }

    // The design outline over the points, thin enough to show them on both sides of it.
    if (!outline.empty()) {
        QPainterPath path;
        path.moveTo(paper.at(xOf(outline.front().across), yOf(outline.front().height)));
        for (std::size_t i = 1; i < outline.size(); ++i) {
            path.lineTo(paper.at(xOf(outline[i].across), yOf(outline[i].height)));
        }
        painter.setPen(PenOf(paper, Qt::black, 0.25));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();

    // The largest 超挖 and 欠挖: a ring round the point and its figures beside it, kept inside the area.
    painter.setFont(FontOf(paper, kText, true));
    const QFontMetricsF bold(painter.font());
    // Each label is a 1.8 mm ring with its text on the outer side of the point (left of centre
    // goes left), clamped inside the area; dy puts 超挖 5 mm above and 欠挖 8 mm below.
    const auto label = [&](const ScanPoint* p, const std::string& what, const QColor& colour, double dy) {
        if (p == nullptr) return;
        const double x = xOf(p->across);
        const double y = yOf(p->height);
        if (!(x >= kLeft && x <= kRight && y >= kAreaTop && y <= kAreaBottom)) return;
        painter.setPen(PenOf(paper, colour, 0.3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(paper.at(x, y), paper.len(1.8), paper.len(1.8));
        const QString text = Q(what + " " + NumberToText(Round3(std::abs(p->distance))) +
                               (p->name.empty() ? std::string() : "（" + p->name + "）"));
        // Dividing the device-unit advance by paper.k converts the text width to millimetres.
        const double width = bold.horizontalAdvance(text) / paper.k;
        double tx = x < centreX ? x - 4 - width : x + 4;
        tx = std::clamp(tx, kLeft + 1, kRight - 1 - width);
        const double ty = std::clamp(y + dy, kAreaTop + kText + 1, kAreaBottom - 1);
        painter.setPen(PenOf(paper, colour, 0.15));
        // The leader line ends at the text's edge nearer the point, a third of the text height
        // above the baseline.
        painter.drawLine(paper.at(x, y), paper.at(tx < x ? tx + width : tx, ty - kText / 3));
        // The mostly opaque white backing keeps the text readable over points and grid.
        painter.fillRect(QRectF(paper.at(tx - 0.5, ty - kText), paper.at(tx + width + 0.5, ty + 0.8)),
                         QColor(255, 255, 255, 220));
        painter.setPen(colour);
        painter.drawText(paper.at(tx, ty), text);
    };
    label(most, "最大超挖", kOverColour, -5);
    label(least, "最大欠挖", kUnderColour, 8);

    if (section.points.empty()) {
        painter.setFont(FontOf(paper, 6, true));
        const QString text = QStringLiteral("本断面没有测点");
        const QFontMetricsF big(painter.font());
        painter.setPen(QColor(160, 0, 0));
        painter.drawText(QPointF(paper.at(centreX, 0).x() - big.horizontalAdvance(text) / 2, paper.at(0, centreY).y()),
                         text);
    }

    painter.setPen(PenOf(paper, Qt::black, 0.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    // The title block.
    std::vector<std::pair<std::string, std::string>> cells = ScanSectionFigures(section, tolerance);
    cells.emplace_back("比例", "1:" + NumberToText(scale));
    cells.emplace_back("图例", "");
    const double labelWidth = 22;
    const double halfWidth = (kRight - kLeft) / 2;
    // Cells sit two per row, plus one full-width row for the areas. With the 10 figures, scale and
    // legend (12 cells), there are 7 rows and the block ends at 270 mm.
    const int blockRows = static_cast<int>((cells.size() + 1) / 2) + 1;
    const double blockBottom = kBlockTop + blockRows * kRow;
    painter.setPen(PenOf(paper, Qt::black, 0.3));
    painter.drawRect(QRectF(paper.at(kLeft, kBlockTop), paper.at(kRight, blockBottom)));
    painter.setPen(PenOf(paper, Qt::black, 0.15));
    for (int r = 1; r < blockRows; ++r) {
        painter.drawLine(paper.at(kLeft, kBlockTop + r * kRow), paper.at(kRight, kBlockTop + r * kRow));
    }
    const double lastRow = kBlockTop + (blockRows - 1) * kRow;
    // The column separators stop at the last row, which holds a single wide cell.
    painter.drawLine(paper.at(kLeft + halfWidth, kBlockTop), paper.at(kLeft + halfWidth, lastRow));
    for (const double x : {kLeft + labelWidth, kLeft + halfWidth + labelWidth}) {
        painter.drawLine(paper.at(x, kBlockTop), paper.at(x, lastRow));
    }
    painter.drawLine(paper.at(kLeft + labelWidth, lastRow), paper.at(kLeft + labelWidth, blockBottom));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const double x = kLeft + (i % 2 == 0 ? 0 : halfWidth);
        // Cell i goes in column i % 2 and row i / 2, with its baseline a third of the text height
        // below the row's middle.
        const double y = kBlockTop + static_cast<double>(i / 2) * kRow + kRow / 2 + kText / 3;
        painter.setFont(FontOf(paper, kText, true));
        painter.setPen(Qt::black);
        painter.drawText(paper.at(x + 2, y), Q(cells[i].first));
        painter.setFont(FontOf(paper, kText));
        painter.drawText(paper.at(x + labelWidth + 2, y), Q(cells[i].second));
    }
    // The legend in its cell.
    {
        // The legend is drawn into the row of the last cell (index 11 of 12, the right-hand "图例"),
        // starting after its label width.
        const double y = kBlockTop + static_cast<double>((cells.size() - 1) / 2) * kRow + kRow / 2;
        double x = kLeft + halfWidth + labelWidth + 2;
        painter.setFont(FontOf(paper, kSmallText));
        const QFontMetricsF legend(painter.font());
        const std::pair<QColor, std::string> items[] = {
            {kOverColour, "超挖"}, {kUnderColour, "欠挖"}, {kWithinColour, "限内"}, {kOffColour, "不在轮廓范围"}};
        for (const auto& [colour, text] : items) {
            painter.fillRect(QRectF(paper.at(x, y - 1), paper.at(x + 2, y + 1)), colour);
            painter.setPen(Qt::black);
            painter.drawText(paper.at(x + 3, y + kSmallText / 3), Q(text));
            // Each item takes a 2 mm swatch, 1 mm of gap, its text, and 3 mm before the next.
            x += 3 + legend.horizontalAdvance(Q(text)) / paper.k + 3;
        }
    }
    // The last row: what the areas are, or why they are empty.
    {
        const double y = lastRow + kRow / 2 + kText / 3;
        painter.setFont(FontOf(paper, kText, true));
        painter.drawText(paper.at(kLeft + 2, y), QStringLiteral("面积"));
        painter.setFont(FontOf(paper, kSmallText));
        // When either area exists, the note explains what was measured; otherwise it gives the
        // section's reason, or "无" when there is none.
        const std::string note = (section.overArea || section.underArea)
                                     ? "实测轮廓（测点沿设计轮廓依次相连）与设计轮廓之间的面积"
                                     : (section.areaReason.empty() ? std::string("无") : "空：" + section.areaReason);
        const QRectF cell(paper.at(kLeft + labelWidth + 2, lastRow + 0.5), paper.at(kRight - 1, blockBottom - 0.5));
        painter.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, Q(note));
    }
    // This restore matches the save before the white fill, leaving the caller's painter state
    // unchanged.
    painter.restore();
}

namespace {

std::string PageTitle(const ScanPdfOptions& options, const ScanSection& section, std::size_t page, std::size_t pages) {
    std::string title = options.title + "  " + section.label;
    if (!section.namePrefix.empty()) title += "（" + section.namePrefix + "）";
    // When `pages` is 0 (the PNG case) no page number is added.
    if (pages > 0) title += "  第" + std::to_string(page) + "/" + std::to_string(pages) + "页";
    return title;
}

}  // namespace

int WriteScanReportPdf(const std::filesystem::path& file, const ScanReport& report, const ScanPdfOptions& options,
                       const std::function<bool(std::size_t done, std::size_t total)>& progress) {
    Validate(options);
    const std::size_t total = report.sections.size();
    // The PDF is built in memory; SaveBytes runs only after every page and the final progress
    // check have passed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Ferolin"));
        writer.setTitle(Q(options.title));
        // At 600 dpi with zero margins, the target rectangle is the whole page.
        writer.setResolution(600);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        QPainter painter(&writer);
        if (!painter.isActive()) throw Error("无法生成PDF");
        const QRectF target(0, 0, writer.width(), writer.height());
        // A report without sections still gets one page carrying the title and "没有断面".
        if (total == 0) {
            const Paper paper{target, target.width() / kSheetWidth};
            painter.fillRect(target, Qt::white);
            painter.setFont(FontOf(paper, 6, true));
            painter.drawText(paper.at(kLeft, 40), Q(options.title + "：没有断面"));
        }
        for (std::size_t i = 0; i < total; ++i) {
            // `progress` gets the number of pages done before each page; on false the painter is
            // ended and Error is thrown, so nothing is saved.
            if (progress && !progress(i, total)) {
                painter.end();
                throw Error("已取消");
            }
            if (i > 0) writer.newPage();
            PaintScanSection(painter, target, report.sections[i], options,
                             PageTitle(options, report.sections[i], i + 1, total));
        }
        painter.end();
    }
    // This is the final check, done with total/total, after the PDF is complete in memory.
    if (progress && !progress(total, total)) throw Error("已取消");
    SaveBytes(file, bytes);
    // The page count is at least 1, counting the "没有断面" page.
    return static_cast<int>(std::max<std::size_t>(total, 1));
}

void WriteScanSectionPng(const std::filesystem::path& file, const ScanSection& section, const ScanPdfOptions& options) {
    Validate(options);
    // At 8 px/mm the image is 1680 × 2376 pixels.
    constexpr double kPerMm = 8;
    QImage image(static_cast<int>(kSheetWidth * kPerMm), static_cast<int>(kSheetHeight * kPerMm), QImage::Format_RGB32);
    // A null image means the pixel buffer could not be allocated.
    if (image.isNull()) throw Error("内存不足，无法生成断面图片");
    image.fill(Qt::white);
    {
        // The painter's scope ends before the image is encoded, so painting is finished when it is
        // saved.
        QPainter painter(&image);
        PaintScanSection(painter, QRectF(0, 0, image.width(), image.height()), section, options,
                         PageTitle(options, section, 0, 0));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded as PNG in memory first, so a failure here leaves the file untouched.
    if (!image.save(&buffer, "PNG")) throw Error("无法生成PNG图片");
    SaveBytes(file, bytes);
}

}  // namespace ferolin::plot
