#pragma once

#include <string>
#include <vector>

#include "core/cad.h"

namespace ferolin {

// What a drawing holds in model space, in world coordinates (drawing units). Colours are AutoCAD colour
// indices: 1 to 255, 256 = the layer's colour.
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
    bool operator==(const DxfLine&) const = default;
};

struct DxfPoint {
    CadPoint position;
    std::string layer = "0";
    int colour = kColourByLayer;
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
    bool operator==(const DxfCircle&) const = default;
};

// Where the position of a text sits on the text.
enum class TextHorizontal { Left = 0, Centre = 1, Right = 2 };
enum class TextVertical { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

// A text, UTF-8; lines are separated by '\n'.
struct DxfText {
    std::string text;
    CadPoint position;
    double height = 2.5;          // drawing units
    double rotationDegrees = 0;  // counter-clockwise
    TextHorizontal horizontal = TextHorizontal::Left;
    TextVertical vertical = TextVertical::Baseline;
    std::string layer = "0";
    int colour = kColourByLayer;
    bool operator==(const DxfText&) const = default;
};

struct DxfDrawing {
    std::vector<DxfLayer> layers;  // layer "0" is implied when missing
    std::vector<DxfLine> lines;
    std::vector<DxfPoint> points;
    std::vector<DxfCircle> circles;
    std::vector<DxfText> texts;
    bool operator==(const DxfDrawing&) const = default;

    [[nodiscard]] bool empty() const noexcept {
        return lines.empty() && points.empty() && circles.empty() && texts.empty();
    }
    // The colour of a layer (7 when the drawing has no such layer).
    [[nodiscard]] int layerColour(const std::string& name) const;
};

}  // namespace ferolin
