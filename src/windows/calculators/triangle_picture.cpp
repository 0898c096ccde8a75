#include "windows/calculators/triangle_picture.h"

#include <cmath>
#include <numbers>

#include <QPainter>

namespace ferolin {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// The direction from `from` to `to` in Qt's arc degrees (counter-clockwise from the x axis, y up).
double arcAngle(QPointF from, QPointF to) {
    return std::atan2(-(to.y() - from.y()), to.x() - from.x()) * kDegreesPerRadian;
}

// An arc of `radius` pixels at `vertex` between the sides towards `p` and `q` (the interior angle).
void drawAngleArc(QPainter& painter, QPointF vertex, QPointF p, QPointF q, double radius) {
    double start = arcAngle(vertex, p);
    double span = arcAngle(vertex, q) - start;
    while (span > 180) span -= 360;
    while (span < -180) span += 360;
    const QRectF box(vertex.x() - radius, vertex.y() - radius, 2 * radius, 2 * radius);
    painter.drawArc(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
}

QPointF midpoint(QPointF p, QPointF q) { return (p + q) / 2; }

}  // namespace

TrianglePicture::TrianglePicture(QWidget* parent) : QWidget(parent) {
    setObjectName("picture");
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("三角形ABC：边a对角A，边b对角B，边c对角C"));
}

QSize TrianglePicture::sizeHint() const { return {220, 150}; }

void TrianglePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    p.setPen(QPen(Qt::white, 1.5));
    QFont f = p.font();
    f.setPixelSize(14);
    p.setFont(f);

    const QPointF a(24, 122);   // lower left
    const QPointF b(86, 26);    // top
    const QPointF c(196, 122);  // right
    p.drawPolygon(QPolygonF({a, b, c}));
    drawAngleArc(p, a, c, b, 18);
    drawAngleArc(p, b, a, c, 16);
    drawAngleArc(p, c, b, a, 20);

    p.drawText(a + QPointF(-16, 14), QStringLiteral("A"));
    p.drawText(b + QPointF(-5, -8), QStringLiteral("B"));
    p.drawText(c + QPointF(6, 14), QStringLiteral("C"));
    // Each side carries the letter of the vertex opposite it, outside the triangle.
    p.drawText(midpoint(b, c) + QPointF(8, -4), QStringLiteral("a"));
    p.drawText(midpoint(c, a) + QPointF(-4, 18), QStringLiteral("b"));
    p.drawText(midpoint(a, b) + QPointF(-16, -2), QStringLiteral("c"));
}

}  // namespace ferolin
