#pragma once

#include <optional>

#include <QGraphicsView>

namespace ferolin {

class DrawingScene;

// Shows a DrawingScene with y up. The wheel zooms about the cursor, the middle or right button drags
// the drawing along, and a marker shows the point a click would snap to.
class DrawingView : public QGraphicsView {
    Q_OBJECT
public:
    explicit DrawingView(DrawingScene* scene, QWidget* parent = nullptr);

    // Fits the whole drawing into the view (a default area when it is empty).
    void zoomExtents();
    // Zooms by `factor` (>1 enlarges), keeping the world point under `viewPoint` where it is.
    void zoomAbout(QPoint viewPoint, double factor);
    // Moves the drawing by `pixels` on the screen.
    void panBy(QPoint pixels);
    // The world point at the centre of the view, and pixels per drawing unit.
    [[nodiscard]] QPointF centre() const { return centre_; }
    [[nodiscard]] double scale() const { return scale_; }
    // The world point under a point of the view, and where a click there would pick (snapped).
    [[nodiscard]] QPointF worldAt(QPoint viewPoint) const;
    [[nodiscard]] QPointF pickAt(QPoint viewPoint) const;
    // The point of the view that shows a world point.
    [[nodiscard]] QPoint viewPointOf(QPointF world) const;

    // Snapping reaches this many pixels from the cursor.
    static constexpr int kSnapPixels = 8;

signals:
    void cursorMoved(QPointF world);
    void leftClicked(QPointF world);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void apply();
    [[nodiscard]] std::optional<QPointF> snapAt(QPoint viewPoint) const;

    DrawingScene* scene_;
    QPointF centre_{0, 0};
    double scale_ = 10;  // pixels per drawing unit
    std::optional<QPoint> dragFrom_;
    std::optional<QPointF> marker_;  // world point of the snap marker
};

}  // namespace ferolin
