#pragma once

#include <string>
#include <vector>

#include "core/cad.h"

namespace ferolin {

// What a drawing holds in model space, in world coordinates (drawing units). Colours are AutoCAD colour
// indices: 1 to 255, 256 = the layer's colour. Linetypes are named as in the file; empty is the
// layer's linetype (BYLAYER).
inline constexpr int kColourByLayer = 256;

struct DxfLayer {
    std::string name;
    int colour = 7;  // 1 to 255
    bool operator==(const DxfLayer&) const = default;
};

struct DxfLine {
    CadPoint start;
    CadPoint end;
    std::string layer = "0";
    int colour = kColourByLayer;
    std::string linetype{};
    bool operator==(const DxfLine&) const = default;
};

struct DxfPoint {
    CadPoint position;
    std::string layer = "0";
    int colour = kColourByLayer;
    std::string linetype{};
    bool operator==(const DxfPoint&) const = default;
};

// A full circle when it is not an arc; arcs run counter-clockwise from start to end angle (degrees).
struct DxfCircle {
    CadPoint centre;
    double radius = 0;
    bool isArc = false;
    double startDegrees = 0;
    double endDegrees = 360;
    std::string layer = "0";
    int colour = kColourByLayer;
    std::string linetype{};
    bool operator==(const DxfCircle&) const = default;
};

// Where the position of a text sits on the text.
enum class TextHorizontal { Left = 0, Centre = 1, Right = 2 };
enum class TextVertical { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

// A text, UTF-8; lines are separated by '\n'.
struct DxfText {
    std::string text;
    CadPoint position;
    double height = 2.5;         // drawing units
    double rotationDegrees = 0;  // counter-clockwise
    TextHorizontal horizontal = TextHorizontal::Left;
    TextVertical vertical = TextVertical::Baseline;
    std::string layer = "0";
    int colour = kColourByLayer;
    std::string linetype{};
    bool multiline = false;  // a multi-line text entity (MTEXT) even when it holds one line
    bool operator==(const DxfText&) const = default;
};

// A vertex of a polyline; the bulge is the tangent of a quarter of the included angle of the arc to
// the next vertex, positive counter-clockwise (0 = straight).
struct DxfVertex {
    double x = 0;
    double y = 0;
    double bulge = 0;
    bool operator==(const DxfVertex&) const = default;
};

// A polyline in the plane z = elevation, of constant width (0 = thin).
struct DxfPolyline {
    std::vector<DxfVertex> vertices;
    bool closed = false;
    double width = 0;
    double elevation = 0;
    std::string layer = "0";
    int colour = kColourByLayer;
    std::string linetype{};
    bool operator==(const DxfPolyline&) const = default;
};

// The pieces a polyline is drawn with: straight segments as lines, bulged ones as arcs, in order.
struct PolylinePieces {
    std::vector<DxfLine> lines;
    std::vector<DxfCircle> arcs;
};
[[nodiscard]] PolylinePieces PiecesOf(const DxfPolyline& polyline);

struct DxfDrawing {
    std::vector<DxfLayer> layers;  // layer "0" is implied when missing
    std::vector<DxfLine> lines;
    std::vector<DxfPoint> points;
    std::vector<DxfCircle> circles;
    std::vector<DxfText> texts;
    std::vector<DxfPolyline> polylines;
    bool operator==(const DxfDrawing&) const = default;

    [[nodiscard]] bool empty() const noexcept {
        return lines.empty() && points.empty() && circles.empty() && texts.empty() && polylines.empty();
    }
    // The colour of a layer (7 when the drawing has no such layer).
    [[nodiscard]] int layerColour(const std::string& name) const;
};

}  // namespace ferolin
