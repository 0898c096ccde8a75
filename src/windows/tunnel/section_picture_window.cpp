#include "windows/tunnel/section_picture_window.h"

#include <array>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/report.h"
#include "core/tunnel/example_section.h"
#include "windows/kit/controls.h"

namespace ferolin {

namespace {

// Section coordinates (Xn up, Yn to the right, metres) to pixels: the origin O and the scale are chosen
// so that the example arch, its labels and the caption fill the picture.
constexpr double kPixelsPerMetre = 16.5;
const QPointF kOrigin(205, 212);

QPointF toPixels(double xn, double yn) {
    return {kOrigin.x() + yn * kPixelsPerMetre, kOrigin.y() - xn * kPixelsPerMetre};
}

// An arrow head at `tip`, pointing away from `from`.
void drawArrowHead(QPainter& p, QPointF from, QPointF tip) {
    const QPointF d = tip - from;
    const double length = std::hypot(d.x(), d.y());
    if (length == 0) return;
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    const QPolygonF head({tip, tip - u * 9 + n * 4, tip - u * 9 - n * 4});
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
}

void drawArrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    drawArrowHead(p, from, to);
}

}  // namespace

SectionPictureWindow::SectionPictureWindow() : QDialog(nullptr) {
    setObjectName("SectionPictureWindow");
    setWindowTitle(QStringLiteral("自定义坐标系示意图"));
    setFixedSize(kWidth, kHeight);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAccessibleName(QStringLiteral("隧道断面转平曲线建立坐标示意图"));
    CentreOnDesktop(this);
}

void SectionPictureWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(16, 24, 48));
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);

    // The outline: the example section's five arcs, integrated as the program integrates any alignment.
    // Corner arcs (1, 5), side arcs (2, 4) and the crown (3) each in a colour of their own.
    const ElementList arcs = ReadElements(ExampleSectionTable());
    const std::array<QColor, 5> colours{QColor(255, 160, 64), QColor(64, 220, 255), QColor(255, 235, 80),
                                        QColor(64, 220, 255), QColor(255, 160, 64)};
    SilentReport silent;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        const Element& arc = arcs[i];
        QPainterPath path;
        constexpr int kSteps = 40;
        for (int k = 0; k <= kSteps; ++k) {
            const double s = arc.StartChainage + (arc.EndChainage - arc.StartChainage) * k / kSteps;
            const auto point = PointAtChainage(arcs, s, silent);
            if (!point) continue;
            const QPointF px = toPixels(point->X, point->Y);
            if (path.elementCount() == 0)
                path.moveTo(px);
            else
                path.lineTo(px);
        }
        p.setPen(QPen(colours[i % colours.size()], 3));
        p.drawPath(path);
    }

    // The axes through O: Xn up along the design centre line, Yn right along the design elevation line.
    const QColor axis(235, 235, 235);
    p.setPen(QPen(axis, 1.5));
    drawArrow(p, toPixels(-7.2, 0), QPointF(kOrigin.x(), 18));
    drawArrow(p, toPixels(0, -11.6), QPointF(kWidth - 14, kOrigin.y()));
    p.drawText(QPointF(kOrigin.x() + 8, 26), QStringLiteral("X轴"));
    p.drawText(QPointF(kOrigin.x() + 8, 120), QStringLiteral("设计中心线"));
    p.drawText(QPointF(kWidth - 36, kOrigin.y() - 8), QStringLiteral("Y轴"));
    p.drawText(QPointF(kOrigin.x() - 110, kOrigin.y() + 18), QStringLiteral("设计标高线"));
    p.setBrush(axis);
    p.drawEllipse(kOrigin, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.drawText(kOrigin + QPointF(6, 16), QStringLiteral("O"));

    // Where the outline starts (lower right) and ends (lower left).
    const QPointF start = toPixels(-6.0334, 5.948);
    const QPointF end = toPixels(-6.0334, -5.948);
    p.setBrush(QColor(255, 80, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(start, 4, 4);
    p.drawEllipse(end, 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(axis);
    p.drawText(start + QPointF(8, 4), QStringLiteral("线路起点"));
    p.drawText(end + QPointF(-56, 4), QStringLiteral("线路终点"));

    // The direction of the outline: up the right side towards the crown.
    p.setPen(QPen(QColor(120, 255, 120), 2));
    drawArrow(p, toPixels(-2.5, 9.7), toPixels(3.5, 9.7));
    p.drawText(toPixels(-3.4, 9.1), QStringLiteral("线路走向"));

    p.setPen(axis);
    QFont caption = font;
    caption.setPixelSize(14);
    caption.setBold(true);
    p.setFont(caption);
    p.drawText(QRectF(0, kHeight - 34, kWidth, 28), Qt::AlignCenter, QStringLiteral("隧道断面转平曲线建立坐标示意图"));
}

}  // namespace ferolin
