#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QGraphicsScene>

#include "io/dxf_drawing.h"

namespace ferolin {

class LineBatchItem;

// The entities of a drawing as graphics items, in world coordinates (x right, y up; the view turns y).
// Lines and points go into batches of items that paint many at once, so that a drawing of 100,000
// lines paints quickly; circles, arcs and texts are one item each. The scene's index finds the items
// near the cursor for snapping.
class DrawingScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit DrawingScene(QObject* parent = nullptr);

    // Replaces everything with the entities of `drawing`.
    void load(const DxfDrawing& drawing);
    // Adds one entity, coloured by the layers of the drawing last loaded.
    void addLine(const DxfLine& line);
    void addText(const DxfText& text);

    // The line end, vertex, point, arc end, centre or text position nearest to `position` within
    // `radius` (world units), if any.
    [[nodiscard]] std::optional<QPointF> snapPoint(QPointF position, double radius) const;
    // The bounding box of all entities; empty when there are none.
    [[nodiscard]] QRectF extents() const;

    // The screen colour of an AutoCAD colour index (7 is white on the dark background).
    [[nodiscard]] static QColor colourOf(int index);

private:
    [[nodiscard]] QColor entityColour(int colour, const std::string& layer) const;
    void addLines(const std::vector<QLineF>& lines, const QColor& colour);
    void addCurve(const DxfCircle& circle, const QColor& colour);

    std::vector<LineBatchItem*> openBatches_;
    std::unordered_map<std::string, int>
        layerColours_;  // of the drawing last loaded  // the last, not yet full, batch of each colour
};

}  // namespace ferolin
