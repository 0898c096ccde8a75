/*
 * Keeps its own centre and scale as the state of the view and rebuilds the Qt transform and scene
 * rectangle from them in apply() after each zoom, pan and resize. worldAt and viewPointOf convert
 * with the same centre and scale, so they invert each other up to pixel rounding. While a middle
 * or right drag is held, mouse moves pan the view. Each move also asks the scene for a snap point
 * within kSnapPixels, repaints the marker only when that point changes, and reports the world
 * position. A left click reports the snapped point, or the raw one when nothing is near.
 */
#include "drawing/drawing_view.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "drawing/drawing_scene.h"

namespace ferolin {

DrawingView::DrawingView(DrawingScene* scene, QWidget* parent) : QGraphicsView(scene, parent), scene_(scene) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Anchors are off because apply() places the view itself with centerOn, so Qt must not shift
    // it when the transform or size changes.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    setCacheMode(QGraphicsView::CacheNone);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::CrossCursor);
    setMinimumSize(200, 150);
    // Applies the starting scale of 10 pixels per unit about (0,0) before the first paint.
    apply();
}

void DrawingView::apply() {
    // The view scrolls within a scene rectangle around the current centre, a hundred views wide, so that
    // panning never meets an edge and the scroll range stays well inside integers at any zoom.
    const QSizeF view(std::max(viewport()->width(), 1), std::max(viewport()->height(), 1));
    // For example, an 800×600 viewport at scale 10 gives a world rectangle of 8000×6000 units
    // centred on centre_.
    const QSizeF world(view.width() / scale_ * 100, view.height() / scale_ * 100);
    // The negative y scale turns world y up on the screen.
    setTransform(QTransform::fromScale(scale_, -scale_));
    setSceneRect(
        QRectF(centre_.x() - world.width() / 2, centre_.y() - world.height() / 2, world.width(), world.height()));
    centerOn(centre_);
    viewport()->update();
}

void DrawingView::zoomExtents() {
    QRectF box = scene_->extents();
    // An empty drawing gives no valid box, so a 100×100 square about the origin is shown instead.
    if (box.isNull() || !box.isValid()) box = QRectF(-50, -50, 100, 100);
    // A box of zero width, such as one vertical line, is widened by 2 units so the divisions below
    // never divide by zero.
    if (box.width() <= 0) box.adjust(-1, 0, 1, 0);
    if (box.height() <= 0) box.adjust(0, -1, 0, 1);
    const double sx = std::max(viewport()->width(), 1) / box.width();
    const double sy = std::max(viewport()->height(), 1) / box.height();
    // For example, an 800×600 viewport and a 200×100 box give sx 4 and sy 6; the smaller, 4, times
    // 0.9 is 3.6 pixels per unit, which leaves a margin.
    scale_ = std::clamp(std::min(sx, sy) * 0.9, 1e-9, 1e9);
    centre_ = box.center();
    apply();
}

void DrawingView::zoomAbout(QPoint viewPoint, double factor) {
    const QPointF fixed = worldAt(viewPoint);
    const double newScale = std::clamp(scale_ * factor, 1e-9, 1e9);
    // f is the factor actually applied after clamping, which can be smaller than `factor` near the
    // limits.
    const double f = newScale / scale_;
    // With fixed (10,0), centre (0,0) and f 2, the centre moves to (5,0), so the fixed point stays
    // the same number of pixels from the middle.
    centre_ = fixed + (centre_ - fixed) / f;
    scale_ = newScale;
    apply();
}

void DrawingView::panBy(QPoint pixels) {
    // Dragging 10 pixels right at scale 2 moves the centre 5 units left; y is negated because
    // screen y grows downward.
    centre_ -= QPointF(pixels.x() / scale_, -pixels.y() / scale_);
    apply();
}

QPointF DrawingView::worldAt(QPoint viewPoint) const {
    // Exact arithmetic from the centre, not mapToScene, which works in whole scroll pixels.
    const QPointF middle(viewport()->width() / 2.0, viewport()->height() / 2.0);
    return {centre_.x() + (viewPoint.x() - middle.x()) / scale_, centre_.y() - (viewPoint.y() - middle.y()) / scale_};
}

QPoint DrawingView::viewPointOf(QPointF world) const {
    const QPointF middle(viewport()->width() / 2.0, viewport()->height() / 2.0);
    return QPoint(static_cast<int>(std::lround(middle.x() + (world.x() - centre_.x()) * scale_)),
                  static_cast<int>(std::lround(middle.y() - (world.y() - centre_.y()) * scale_)));
}

std::optional<QPointF> DrawingView::snapAt(QPoint viewPoint) const {
    // The pixel reach becomes world units; at scale 4, 8 pixels is 2 units.
    return scene_->snapPoint(worldAt(viewPoint), kSnapPixels / scale_);
}

QPointF DrawingView::pickAt(QPoint viewPoint) const { return snapAt(viewPoint).value_or(worldAt(viewPoint)); }

void DrawingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
        // A set dragFrom_ marks a drag in progress until the same kind of button is released.
        dragFrom_ = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
    } else if (event->button() == Qt::LeftButton) {
        emit leftClicked(pickAt(event->position().toPoint()));
    }
    event->accept();
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragFrom_) {
        panBy(at - *dragFrom_);
        // The anchor moves to each new position, so each pan uses only the step since the last
        // move.
        dragFrom_ = at;
    }
    const std::optional<QPointF> snap = snapAt(at);
    if (snap != marker_) {
        marker_ = snap;
        viewport()->update();
    }
    emit cursorMoved(worldAt(at));
    event->accept();
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragFrom_ && (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton)) {
        dragFrom_.reset();
        viewport()->setCursor(Qt::CrossCursor);
    }
    event->accept();
}

void DrawingView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units: a notch forward zooms by 1.25 and a notch back by 0.8, and
    // finer wheels give fractional steps.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) zoomAbout(event->position().toPoint(), std::pow(1.25, steps));
    event->accept();
}

void DrawingView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // The base class resizes first, so apply() uses the new viewport size.
    apply();
}

void DrawingView::drawForeground(QPainter* painter, const QRectF&) {
    if (!marker_) return;
    // The snap marker: a square of fixed size on the screen around the point.
    painter->save();
    // With the transform reset, the marker is drawn in viewport pixels and keeps its size at any
    // zoom.
    painter->resetTransform();
    const QPoint p = viewPointOf(*marker_);
    QPen pen(QColor(255, 200, 0), 2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(p.x() - 6, p.y() - 6, 12, 12));
    painter->restore();
}

}  // namespace ferolin
