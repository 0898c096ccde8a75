/*
 * Draws a road cross-section at one station: the template's breakpoints as a polyline, the centre
 * line, the point's offset, and its design and measured heights with the difference between them.
 * SurfaceAt turns each side's segments into signed (offset, elevation) points running from the
 * left edge to the right. showScene stores a scene and clear stores a reason; each replaces the
 * other and asks for a repaint. paintEvent fits everything into the widget with separate
 * horizontal and vertical scales. It paints in layers, so later marks lie over earlier ones.
 */
#include "windows/inverse/cross_section_picture.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "core/cross_section/cross_section.h"

namespace ferolin {

namespace {

// The breakpoints of one side outwards from the centre line: (distance, rise).
std::vector<QPointF> sidePoints(const SideTemplate& side) {
    // Widths and rises accumulate outwards. Segments of 3.5 m at −2% and 1.0 m at −4% give (3.5,
    // −0.07) and then (4.5, −0.11). The centre point itself is not included.
    std::vector<QPointF> points;
    double distance = 0;
    double rise = 0;
    for (const CrossSegment& s : side.segments) {
        distance += s.width;
        rise += s.width * s.slopePercent / 100;
        points.emplace_back(distance, rise);
    }
    return points;
}

// Blue marks the design point and a fill difference; red marks a cut difference.
const QColor kFillColour(0, 0, 192);
const QColor kCutColour(192, 0, 0);

}  // namespace

std::vector<QPointF> CrossSectionScene::SurfaceAt(const CrossSection& section, double chainage,
                                                  double centreElevation) {
    std::vector<QPointF> surface;
    try {
        if (section.has(Side::Left)) {
            const std::vector<QPointF> left = sidePoints(section.templateAt(chainage, Side::Left));
            // The left side is walked from its outer edge inwards with its offsets negated. With
            // the segments above and centre elevation z, the surface starts (−4.5, z−0.11), (−3.5,
            // z−0.07), then comes the centre (0, z).
            for (auto p = left.rbegin(); p != left.rend(); ++p) surface.emplace_back(-p->x(), centreElevation + p->y());
        }
        surface.emplace_back(0, centreElevation);
        if (section.has(Side::Right)) {
            for (const QPointF& p : sidePoints(section.templateAt(chainage, Side::Right))) {
                surface.emplace_back(p.x(), centreElevation + p.y());
            }
        }
    } catch (const CrossSectionError&) {
        // A side with rows always has a template; nothing to draw otherwise.
        surface.clear();
    }
    return surface;
}

CrossSectionPicture::CrossSectionPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("crossSectionPicture");
    setMinimumSize(sizeHint());
    setAccessibleName(QStringLiteral("横断面示意图"));
    // A new picture starts with no scene and shows 未计算.
    clear(QStringLiteral("未计算"));
}

QSize CrossSectionPicture::sizeHint() const { return {340, 250}; }

void CrossSectionPicture::showScene(CrossSectionScene scene) {
    scene_ = std::move(scene);
    // A scene replaces the reason. The accessible description gives the station and the offset,
    // and the difference when there is one, joined by full-width punctuation.
    why_.clear();
    setAccessibleDescription(
        scene_->title + QStringLiteral("：") + scene_->offsetText +
        (scene_->differenceText.isEmpty() ? QString() : QStringLiteral("，") + scene_->differenceText));
    update();
}

void CrossSectionPicture::clear(const QString& why) {
    scene_.reset();
    why_ = why;
    setAccessibleDescription(why);
    update();
}

void CrossSectionPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    // With no scene, or with a scene whose surface is empty, only the frame and why_ are drawn.
    // showScene empties why_, so a scene without a surface shows a blank frame.
    if (!scene_ || scene_->surface.empty()) {
        p.setPen(Qt::darkGray);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, why_);
        return;
    }
    const CrossSectionScene& s = *scene_;

    // The extent of everything drawn, in metres; the heights get their own scale, so that a crossfall of a
    // few percent shows (the picture says the heights are exaggerated).
    double left = std::min(0.0, s.pointOffset);
    // The horizontal range always contains the centre line and the point. Example: a surface from
    // −4.5 to 4.5 with the point at 3.2 gives wide = 9 and a 4% margin of 0.36, so the range is
    // −4.86 to 4.86. The 1 m floor keeps a near-zero width from collapsing the scale.
    double right = std::max(0.0, s.pointOffset);
    double low = s.surface.front().y();
    double high = low;
    for (const QPointF& q : s.surface) {
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        low = std::min(low, q.y());
        high = std::max(high, q.y());
    }
    for (const std::optional<double>& z : {s.designElevation, s.measuredElevation}) {
        if (!z) continue;
        low = std::min(low, *z);
        high = std::max(high, *z);
    }
    const double wide = std::max(right - left, 1.0);
    left -= wide * 0.04;
    right += wide * 0.04;
    const double minimumSpan = 0.4;
    // A nearly flat section is widened to 0.4 m around its middle, then 15% is added above and
    // below. Example: 99.89 to 100.0 becomes 99.745 to 100.145, and then 99.685 to 100.205.
    if (high - low < minimumSpan) {
        const double middle = (high + low) / 2;
        low = middle - minimumSpan / 2;
        high = middle + minimumSpan / 2;
    }
    const double tall = high - low;
    low -= tall * 0.15;
    high += tall * 0.15;

    // Room is kept above the plot for the title row, and below it for the offset line, its text
    // and the legend.
    const QRectF plot = QRectF(rect()).adjusted(10, 24, -10, -58);
    // Offsets map linearly across the plot. Elevations map upwards from the plot's bottom, because
    // screen y grows downwards.
    const auto at = [&](double offset, double elevation) {
        return QPointF(plot.left() + (offset - left) / (right - left) * plot.width(),
                       plot.bottom() - (elevation - low) / (high - low) * plot.height());
    };

    p.setPen(Qt::black);
    p.drawText(QRectF(rect()).adjusted(8, 4, -8, 0), Qt::AlignLeft | Qt::AlignTop, s.title);
    p.setPen(Qt::darkGray);
    p.drawText(QRectF(rect()).adjusted(8, 4, -8, 0), Qt::AlignRight | Qt::AlignTop, QStringLiteral("高程放大"));

    // The centre line.
    QPen centrePen(QColor(96, 96, 96), 1, Qt::DashDotLine);
    p.setPen(centrePen);
    p.drawLine(at(0, high), at(0, low));

    // The surface, and its breakpoints.
    QPolygonF surface;
    for (const QPointF& q : s.surface) surface << at(q.x(), q.y());
    p.setPen(QPen(Qt::black, 2));
    p.drawPolyline(surface);
    p.setBrush(Qt::black);
    for (const QPointF& q : surface) p.drawEllipse(q, 2, 2);

    // The point's offset, measured from the centre line under the picture, its line drawn first so that
    // everything at the point lies over it.
    const double baseline = plot.bottom() + 14;
    const QPointF from(at(0, low).x(), baseline);
    const QPointF to(at(s.pointOffset, low).x(), baseline);
    p.setPen(QPen(QColor(0, 128, 0, 140), 1, Qt::DotLine));
    p.drawLine(QPointF(to.x(), plot.top()), QPointF(to.x(), baseline));
    p.setPen(QPen(QColor(0, 128, 0), 1));
    p.drawLine(from, to);
    p.drawLine(from + QPointF(0, -4), from + QPointF(0, 4));
    p.drawLine(to + QPointF(0, -4), to + QPointF(0, 4));
    p.drawText(QRectF(rect().left() + 8, baseline + 4, rect().width() - 16, 18), Qt::AlignHCenter | Qt::AlignTop,
               s.offsetText);

    // The point: on the surface where it has a design elevation, at its measured height, the difference
    // between them.
    if (s.designElevation) {
        p.setPen(QPen(kFillColour, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(at(s.pointOffset, *s.designElevation), 4, 4);
    }
    if (s.measuredElevation) {
        const QPointF measured = at(s.pointOffset, *s.measuredElevation);
        if (s.designElevation) {
            // The difference counts as fill when the design is above the measured height, as the
            // legend's 设计 − 实测 says.
            const bool fill = *s.designElevation > *s.measuredElevation;
            const QColor colour = fill ? kFillColour : kCutColour;
            p.setPen(QPen(colour, 1.5, Qt::DashLine));
            p.drawLine(measured, at(s.pointOffset, *s.designElevation));
            p.setPen(colour);
            const QPointF middle = (measured + at(s.pointOffset, *s.designElevation)) / 2;
            // The difference label goes on the side towards the picture's middle. A point right of
            // centre gets its text to the left, right-aligned in a 120-pixel box.
            const bool textLeft = s.pointOffset > (left + right) / 2;
            const QRectF box = textLeft ? QRectF(middle.x() - 126, middle.y() - 9, 120, 18)
                                        : QRectF(middle.x() + 6, middle.y() - 9, 120, 18);
            p.drawText(box, (textLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, s.differenceText);
        }
        // The measured mark is drawn last, over the dashed difference line and the design ring.
        p.setPen(QPen(Qt::red, 1.5));
        p.setBrush(Qt::red);
        p.drawEllipse(measured, 3.5, 3.5);
    }

    // What the two marks are.
    const QRectF legend(rect().left() + 8, rect().bottom() - 20, rect().width() - 16, 16);
    p.setPen(Qt::darkGray);
    p.drawText(legend, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("○ 设计高程  ● 实测高程"));
    p.drawText(legend, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("填挖 = 设计 − 实测"));
}

}  // namespace ferolin
