/*
 * Builds the drawing's graphics scene from a DxfDrawing and finds points to snap to. load resolves
 * each entity's colour from the index table or its layer, and batches lines and polyline straight
 * pieces per colour and per cell of a 16 by 16 grid. Points, circles, arcs, bulges and texts
 * become items of their own. Each item added here is a SnapItem, and snapPoint casts what its area
 * query returns to one. openBatches_ holds the batches still taking lines and must be emptied
 * whenever the items are deleted.
 */
#include "drawing/drawing_scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

namespace ferolin {
namespace {

// At most this many lines per batch item; addLines opens a new batch when one is full.
constexpr int kBatchSize = 1024;

// An item that offers points to snap to.
class SnapItem : public QGraphicsItem {
public:
    // Appends the snap points inside `area` to `out`, keeping earlier entries, so candidates from
    // many items gather in one vector.
    virtual void snapPoints(const QRectF& area, std::vector<QPointF>& out) const = 0;
};

QPointF toQ(const CadPoint& p) { return {p.x, p.y}; }

}  // namespace

// Many lines (or points, drawn as dots) of one colour, painted in one call with a one-pixel pen.
class LineBatchItem final : public SnapItem {
public:
    LineBatchItem(QColor colour, bool points) : colour_(colour), points_(points) {}

    [[nodiscard]] bool full() const { return lines_.size() >= kBatchSize; }
    [[nodiscard]] const QColor& colour() const { return colour_; }
    void add(const QLineF& line) {
        // Must come before bounds_ changes, so the scene's index moves the item to its new
        // rectangle.
        prepareGeometryChange();
        const QRectF r = QRectF(line.p1(), line.p2()).normalized();
        bounds_ = lines_.empty() ? r : bounds_.united(r);
        // A horizontal or vertical line, or a dot, leaves zero width or height; a 1e-9 square at
        // the corner gives size in both directions.
        if (bounds_.width() == 0 || bounds_.height() == 0)
            bounds_ = bounds_.united(QRectF(r.topLeft(), QSizeF(1e-9, 1e-9)));
        lines_.push_back(line);
    }

    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        // Cosmetic widths are device pixels: width 0 draws one-pixel lines at every zoom, and dots
        // get 3 pixels so they stay visible.
        QPen pen(colour_, points_ ? 3 : 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        if (points_) {
            for (const QLineF& l : lines_) painter->drawPoint(l.p1());
        } else {
            painter->drawLines(lines_.data(), static_cast<int>(lines_.size()));
        }
    }
    // A dot's p2 equals its p1, so only p1 is offered for it.
    void snapPoints(const QRectF& area, std::vector<QPointF>& out) const override {
        for (const QLineF& l : lines_) {
            if (area.contains(l.p1())) out.push_back(l.p1());
            if (!points_ && area.contains(l.p2())) out.push_back(l.p2());
        }
    }

private:
    QColor colour_;
    bool points_;
    std::vector<QLineF> lines_;
    QRectF bounds_;
};

namespace {

// The extent of an arc: its two ends and the quadrant points (0, 90, 180, 270 degrees) it passes,
// counter-clockwise from its start through `sweep` degrees.
QRectF arcBounds(const DxfCircle& c, double sweep) {
    constexpr double kRadians = M_PI / 180;
    const auto at = [&c](double degrees) {
        return QPointF(c.centre.x + c.radius * std::cos(degrees * kRadians),
                       c.centre.y + c.radius * std::sin(degrees * kRadians));
    };
    const QPointF start = at(c.startDegrees);
    const QPointF end = at(c.startDegrees + sweep);
    double left = std::min(start.x(), end.x()), right = std::max(start.x(), end.x());
    double bottom = std::min(start.y(), end.y()), top = std::max(start.y(), end.y());
    // The first multiple of 90 strictly after the start. E.g. start 30, sweep 200: q takes 90 and
    // 180, then stops because 270 lies beyond the end at 230.
    double first = std::ceil(c.startDegrees / 90) * 90;
    if (first == c.startDegrees) first += 90;
    for (double q = first; q < c.startDegrees + sweep; q += 90) {
        const QPointF p = at(q);
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        bottom = std::min(bottom, p.y());
        top = std::max(top, p.y());
    }
    return QRectF(QPointF(left, bottom), QPointF(right, top));
}

// A circle or arc with a one-pixel cosmetic pen, snapping to its centre and an arc's ends.
class CurveItem final : public SnapItem {
public:
    CurveItem(const DxfCircle& c, QColor colour) : colour_(colour), centre_(toQ(c.centre)) {
        const QRectF box(c.centre.x - c.radius, c.centre.y - c.radius, 2 * c.radius, 2 * c.radius);
        if (c.isArc) {
            // Counter-clockwise sweep in (0, 360]: start 350, end 10 gives fmod(-340, 360) = -340,
            // plus 360 is 20; equal angles give 360.
            double sweep = std::fmod(c.endDegrees - c.startDegrees, 360.0);
            if (sweep <= 0) sweep += 360;
            // QPainterPath counts angles clockwise in y-up coordinates: turn the signs.
            path_.arcMoveTo(box, -c.startDegrees);
            path_.arcTo(box, -c.startDegrees, -sweep);
            ends_ = {path_.pointAtPercent(0), path_.currentPosition()};
            bounds_ = arcBounds(c, sweep);
        } else {
            path_.addEllipse(box);
            bounds_ = box;
        }
    }
    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        QPen pen(colour_, 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path_);
    }
    void snapPoints(const QRectF& area, std::vector<QPointF>& out) const override {
        for (const QPointF& p : ends_) {
            if (area.contains(p)) out.push_back(p);
        }
        if (area.contains(centre_)) out.push_back(centre_);
    }

private:
    QColor colour_;
    QPointF centre_;
    QPainterPath path_;
    std::vector<QPointF> ends_;
    QRectF bounds_;
};

// A text drawn upright in the y-up world: its height in drawing units, turned about its position.
class TextItem final : public SnapItem {
public:
    TextItem(const DxfText& t, QColor colour) : colour_(colour), lines_(QString::fromStdString(t.text).split('\n')) {
        font_.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("SimSun")});
        // Laid out at 100 pixels, then scaled so the cap height equals the text height: height 2.5
        // over a 70-pixel cap height is a scale of about 0.036.
        font_.setPixelSize(100);
        const QFontMetricsF metrics(font_);
        scale_ = t.height / metrics.capHeight();
        double width = 0;
        for (const QString& line : lines_) width = std::max(width, metrics.horizontalAdvance(line));
        const double lineStep = metrics.lineSpacing();
        const double block = metrics.capHeight() + lineStep * static_cast<double>(lines_.size() - 1);
        // The text's box in its own units (y down from the first baseline), placed by the alignment.
        double x = 0;
        if (t.horizontal == TextHorizontal::Centre) x = -width / 2;
        if (t.horizontal == TextHorizontal::Right) x = -width;
        double y = 0;  // baseline of the first line
        switch (t.vertical) {
            // The first baseline rises by the other lines' steps so the last passes through the
            // position: 3 lines at step 120 give y = -240.
            case TextVertical::Baseline: y = -lineStep * static_cast<double>(lines_.size() - 1); break;
            case TextVertical::Bottom:
                y = -lineStep * static_cast<double>(lines_.size() - 1) - metrics.descent();
                break;
            // Centres the block, from the cap tops to the last baseline, on the position.
            case TextVertical::Middle: y = metrics.capHeight() - block / 2; break;
            case TextVertical::Top: y = metrics.capHeight(); break;
        }
        origin_ = QPointF(x, y);
        // From the first line's ascent down n line steps, at least 1 unit wide so an empty text
        // still has a box.
        local_ = QRectF(x, y - metrics.ascent(), std::max(width, 1.0), lineStep * static_cast<double>(lines_.size()));
        setPos(toQ(t.position));
        // Scales font units to drawing units and negates y, so glyphs laid out y-down stand
        // upright in the y-up scene, then turns by the rotation.
        setTransform(QTransform().rotate(t.rotationDegrees).scale(scale_, -scale_));
        position_ = toQ(t.position);
    }
    QRectF boundingRect() const override { return local_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        // Texts smaller than a pixel or two are a smudge: leave them out, as CAD programs do.
        if (option->levelOfDetailFromTransform(painter->worldTransform()) * 100 < 3) return;
        painter->setPen(colour_);
        painter->setFont(font_);
        const double step = QFontMetricsF(font_).lineSpacing();
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            painter->drawText(origin_ + QPointF(0, step * static_cast<double>(i)), lines_[i]);
        }
    }
    void snapPoints(const QRectF& area, std::vector<QPointF>& out) const override {
        if (area.contains(position_)) out.push_back(position_);
    }

private:
    QColor colour_;
    QStringList lines_;
    QFont font_;
    double scale_ = 1;
    QPointF origin_;
    QRectF local_;
    QPointF position_;
};

}  // namespace

DrawingScene::DrawingScene(QObject* parent) : QGraphicsScene(parent) {
    setBackgroundBrush(QColor(33, 40, 48));
    setItemIndexMethod(QGraphicsScene::BspTreeIndex);
}

// Fixed colours for 1 to 6, 8 and 9, a hue wheel for 10 to 249, greys for 250 to 255, white
// otherwise, 0 and 7 included.
QColor DrawingScene::colourOf(int index) {
    switch (index) {
        case 1: return QColor(255, 0, 0);
        case 2: return QColor(255, 255, 0);
        case 3: return QColor(0, 255, 0);
        case 4: return QColor(0, 255, 255);
        case 5: return QColor(0, 0, 255);
        case 6: return QColor(255, 0, 255);
        case 8: return QColor(128, 128, 128);
        case 9: return QColor(192, 192, 192);
        default: break;
    }
    if (index >= 10 && index <= 249) {
        // Hue in steps of 15 degrees; within each hue five shades, each full and pale.
        const int hue = ((index / 10) - 1) * 15;
        const int shade = (index % 10) / 2;
        static const int values[] = {255, 204, 153, 127, 76};
        return QColor::fromHsv(hue, index % 2 == 0 ? 255 : 127, values[shade]);
    }
    if (index >= 250 && index <= 255) return QColor::fromHsv(0, 0, 51 + (index - 250) * 40);
    return QColor(255, 255, 255);
}

QColor DrawingScene::entityColour(int colour, const std::string& layer) const {
    if (colour == kColourByLayer) {
        const auto it = layerColours_.find(layer);
        // A layer not in the drawing falls back to index 7, white.
        colour = it != layerColours_.end() ? it->second : 7;
    }
    return colourOf(colour);
}

void DrawingScene::load(const DxfDrawing& drawing) {
    clear();
    // clear() deleted every item, so these pointers would dangle and addLines would add to freed
    // batches.
    openBatches_.clear();
    // Drawings may have many thousands of layers: their colours are looked up by hash.
    layerColours_.clear();
    layerColours_.reserve(drawing.layers.size());
    for (const DxfLayer& layer : drawing.layers) layerColours_.try_emplace(layer.name, layer.colour);
    // Lines of one colour are batched by their place in the drawing, so that a batch covers a small area
    // and a view of part of the drawing paints few batches.
    // Polylines are drawn as their straight and bulged pieces, whose ends are the vertices to snap to.
    std::vector<DxfLine> polylineLines;
    std::vector<DxfCircle> polylineArcs;
    for (const DxfPolyline& p : drawing.polylines) {
        PolylinePieces pieces = PiecesOf(p);
        polylineLines.insert(polylineLines.end(), pieces.lines.begin(), pieces.lines.end());
        polylineArcs.insert(polylineArcs.end(), pieces.arcs.begin(), pieces.arcs.end());
    }
    QRectF box;
    for (const std::vector<DxfLine>* lines : {&drawing.lines, &std::as_const(polylineLines)}) {
        for (const DxfLine& l : *lines) box = box.united(QRectF(toQ(l.start), toQ(l.end)).normalized());
    }
    // Sixteenths of the lines' extent, floored at 1e-9 so zero width or height, or no lines at
    // all, never divides by zero.
    const double cellWidth = std::max(box.width() / 16, 1e-9), cellHeight = std::max(box.height() / 16, 1e-9);
    std::map<std::pair<QRgb, int>, std::vector<QLineF>> cells;
    for (const std::vector<DxfLine>* lines : {&drawing.lines, &std::as_const(polylineLines)}) {
        for (const DxfLine& l : *lines) {
            const QLineF line(toQ(l.start), toQ(l.end));
            const QPointF mid = line.center();
            // Column times 16 plus row; the clamps move midpoints on the right or top edge, which
            // would compute to 16, into the last cell.
            const int cell = std::clamp(static_cast<int>((mid.x() - box.left()) / cellWidth), 0, 15) * 16 +
                             std::clamp(static_cast<int>((mid.y() - box.top()) / cellHeight), 0, 15);
            cells[{entityColour(l.colour, l.layer).rgb(), cell}].push_back(line);
        }
    }
    for (const auto& [key, lines] : cells) {
        addLines(lines, QColor::fromRgb(key.first));
        // Only this entry's colour can have an open batch here; clearing keeps any batch from
        // spanning two cells.
        openBatches_.clear();  // the next cell starts its own batches
    }
    for (const DxfPoint& p : drawing.points) {
        auto* batch = new LineBatchItem(entityColour(p.colour, p.layer), true);
        batch->add(QLineF(toQ(p.position), toQ(p.position)));
        addItem(batch);
    }
    for (const std::vector<DxfCircle>* circles : {&drawing.circles, &std::as_const(polylineArcs)}) {
        for (const DxfCircle& c : *circles) addCurve(c, entityColour(c.colour, c.layer));
    }
    for (const DxfText& t : drawing.texts) addText(t);
}

void DrawingScene::addLines(const std::vector<QLineF>& lines, const QColor& colour) {
    for (const QLineF& line : lines) {
        LineBatchItem* batch = nullptr;
        // Keeps the last open batch of this colour.
        for (LineBatchItem* open : openBatches_) {
            if (open->colour() == colour) batch = open;
        }
        // A full batch leaves the open list but stays in the scene; a fresh one is opened in its
        // place.
        if (batch == nullptr || batch->full()) {
            if (batch != nullptr) std::erase(openBatches_, batch);
            batch = new LineBatchItem(colour, false);
            addItem(batch);
            openBatches_.push_back(batch);
        }
        batch->add(line);
    }
}

// Joins any open batch of its colour, which after load may belong to the last grid cell, so later
// lines are not sorted into the grid.
void DrawingScene::addLine(const DxfLine& line) {
    addLines({QLineF(toQ(line.start), toQ(line.end))}, entityColour(line.colour, line.layer));
}

void DrawingScene::addText(const DxfText& text) { addItem(new TextItem(text, entityColour(text.colour, text.layer))); }

void DrawingScene::addCurve(const DxfCircle& circle, const QColor& colour) { addItem(new CurveItem(circle, colour)); }

std::optional<QPointF> DrawingScene::snapPoint(QPointF position, double radius) const {
    // Candidates come from the square around the radius, but only those within the radius are
    // kept: radius 5 refuses a corner point 6 away; with <= a later point at equal distance wins.
    const QRectF area(position.x() - radius, position.y() - radius, 2 * radius, 2 * radius);
    std::vector<QPointF> candidates;
    for (QGraphicsItem* item : items(area, Qt::IntersectsItemBoundingRect)) {
        static_cast<const SnapItem*>(item)->snapPoints(area, candidates);
    }
    std::optional<QPointF> best;
    double bestDistance = radius;
    for (const QPointF& p : candidates) {
        const double d = QLineF(position, p).length();
        if (d <= bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

QRectF DrawingScene::extents() const { return items().isEmpty() ? QRectF() : itemsBoundingRect(); }

}  // namespace ferolin
