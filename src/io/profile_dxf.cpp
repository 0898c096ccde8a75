/*
 * Adds a profile plot to a DXF drawing as polylines, lines and texts on five named layers, which
 * are created only when the drawing lacks them. Every elevation is multiplied by the exaggeration,
 * and the text height is taken from the drawn elevation range. Each piece of the plot (design
 * line, grades, PVIs, stations) is then drawn on its own layer.
 */
#include "io/profile_dxf.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/numbers.h"

namespace ferolin {

void AddProfilePlot(DxfDrawing& drawing, const ProfilePlot& plot, double exaggeration) {
    const struct {
        const char* name;
        int colour;
    } layers[] = {{"纵断面设计线", 5}, {"坡度线", 8}, {"变坡点", 1}, {"坡度标注", 7}, {"桩号高程", 3}};
    // A layer the drawing already has keeps its own colour.
    for (const auto& layer : layers) {
        const bool known = std::any_of(drawing.layers.begin(), drawing.layers.end(),
                                       [&](const DxfLayer& l) { return l.name == layer.name; });
        if (!known) drawing.layers.push_back({layer.name, layer.colour});
    }
    // A zero, negative, NaN or infinite exaggeration falls back to 1.
    const double k = exaggeration > 0 && std::isfinite(exaggeration) ? exaggeration : 1.0;
    const auto at = [&](const PlotPoint& p) { return CadPoint{p.chainage, p.elevation * k, 0}; };
    // Texts scale with the drawing: a fiftieth of the elevation range as drawn, at least 1 unit.
    const double height = std::max(1.0, (plot.highest - plot.lowest) * k / 50);

    DxfPolyline design;
    design.layer = "纵断面设计线";
    design.vertices.reserve(plot.designLine.size());
    for (const PlotPoint& p : plot.designLine) design.vertices.push_back({p.chainage, p.elevation * k, 0});
    drawing.polylines.push_back(std::move(design));

    const auto text = [&](std::string value, CadPoint where, const char* layer, TextHorizontal h, double rotation) {
        DxfText t;
        t.text = std::move(value);
        t.position = where;
        t.height = height;
        t.horizontal = h;
        t.vertical = TextVertical::Bottom;
        t.rotationDegrees = rotation;
        t.layer = layer;
        drawing.texts.push_back(std::move(t));
    };
    for (const PlotGrade& g : plot.grades) {
        drawing.lines.push_back({at(g.from), at(g.to), "坡度线"});
        const PlotPoint middle{(g.from.chainage + g.to.chainage) / 2, (g.from.elevation + g.to.elevation) / 2};
        // The angle uses the exaggerated rise, so the label lies along the drawn line. For
        // example, a rise of 2 over 100 at k 10 gives atan2(20, 100), about 11.3°.
        const double angle = std::atan2((g.to.elevation - g.from.elevation) * k, g.to.chainage - g.from.chainage);
        CadPoint where = at(middle);
        where.y += height;
        text(g.label, where, "坡度标注", TextHorizontal::Centre, angle * 180 / 3.14159265358979323846);
    }
    for (const PlotPvi& p : plot.pvis) {
        const CadPoint pvi = at(p.pvi);
        // Each PVI's mark rises to eight text heights above the highest point. Its texts stack
        // upward from there, 1.4 heights apart, and are read in reverse so the first line ends on
        // top.
        const double top = plot.highest * k + height * 8;
        drawing.lines.push_back({pvi, {pvi.x, top, 0}, "变坡点"});
        double y = top + height * 0.5;
        for (auto line = p.lines.rbegin(); line != p.lines.rend(); ++line) {
            text(*line, {pvi.x, y, 0}, "变坡点", TextHorizontal::Centre, 0);
            y += height * 1.4;
        }
    }
    for (const PlotPoint& s : plot.stations) {
        // Each station's elevation is written turned 90° from eight heights below the lowest
        // point, with a leader line from one height below the lowest point up to the station.
        text(NumberToText(Round3(s.elevation)), {s.chainage, plot.lowest * k - height * 8, 0}, "桩号高程",
             TextHorizontal::Left, 90);
        drawing.lines.push_back({{s.chainage, plot.lowest * k - height, 0}, at(s), "桩号高程"});
    }
}

}  // namespace ferolin
