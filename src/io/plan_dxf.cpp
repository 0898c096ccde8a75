/*
 * Converts a plan drawing into DXF drawing entities with zero elevation, either into a new drawing
 * or appended to an existing one. Layers are merged by name. Lines, arcs, polylines and texts are
 * copied entity by entity, each keeping its plan layer name.
 */
#include "io/plan_dxf.h"

#include <algorithm>

namespace ferolin {

// Layers are handled first, so every entity added afterwards names a layer the drawing already
// holds.
void AddPlan(DxfDrawing& drawing, const PlanDrawing& plan) {
    for (const PlanLayer& layer : plan.layers) {
        // Layers are matched by name only: an existing layer keeps its colour even when the plan
        // gives the same name another colour.
        const bool known = std::any_of(drawing.layers.begin(), drawing.layers.end(),
                                       [&](const DxfLayer& l) { return l.name == layer.name; });
        if (!known) drawing.layers.push_back({layer.name, layer.colour});
    }
    drawing.lines.reserve(drawing.lines.size() + plan.lines.size());
    for (const PlanLine& l : plan.lines) {
        // Plan points are 2-D, so each one gets a z of 0.
        drawing.lines.push_back({{l.start.x, l.start.y, 0}, {l.end.x, l.end.y, 0}, l.layer});
    }
    for (const PlanArc& a : plan.arcs) {
        // Arcs are stored as circle entries with their start and end angles in degrees, taken as
        // the plan gives them.
        drawing.circles.push_back({{a.centre.x, a.centre.y, 0}, a.radius, true, a.startDegrees, a.endDegrees, a.layer});
    }
    drawing.polylines.reserve(drawing.polylines.size() + plan.polylines.size());
    for (const PlanPolyline& p : plan.polylines) {
        DxfPolyline polyline;
        polyline.layer = p.layer;
        polyline.vertices.reserve(p.vertices.size());
        for (const PlanPoint& v : p.vertices) polyline.vertices.push_back({v.x, v.y, 0});
        drawing.polylines.push_back(std::move(polyline));
    }
    drawing.texts.reserve(drawing.texts.size() + plan.texts.size());
    for (const PlanText& t : plan.texts) {
        DxfText text;
        text.text = t.text;
        text.position = {t.position.x, t.position.y, 0};
        text.height = t.height;
        text.rotationDegrees = t.rotationDegrees;
        // Only left or right alignment is possible, and every text is centred vertically on its
        // position.
        text.horizontal = t.rightAligned ? TextHorizontal::Right : TextHorizontal::Left;
        text.vertical = TextVertical::Middle;
        text.layer = t.layer;
        drawing.texts.push_back(std::move(text));
    }
}

DxfDrawing PlanToDxf(const PlanDrawing& plan) {
    DxfDrawing drawing;
    AddPlan(drawing, plan);
    return drawing;
}

}  // namespace ferolin
