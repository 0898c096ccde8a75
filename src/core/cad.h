#pragma once

#include <string>
#include <string_view>

namespace ferolin {

// A point of the drawing in drawing units (x, y, z).
struct CadPoint {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const CadPoint&) const = default;
};

// Coordinate systems of TranslateCoordinates.
enum class CadSystem { World = 0, User = 1 };

// The CAD application the point-picking tools and the drawing assistant work with. Every operation throws
// ferolin::Error on failure (no application, no document, a cancelled pick); callers report it in their words.
class Cad {
public:
    virtual ~Cad() = default;
    // Attach to the running application; throws when none runs.
    virtual void Attach() = 0;
    // Start a new instance (only after Attach failed).
    virtual void Start() = 0;
    // Make the application visible.
    virtual void Show() = 0;
    // Make the active document the target of all later calls; throws when there is none.
    virtual void Document() = 0;
    // Let the user pick a point, showing `prompt`; world coordinates. Throws when the user cancels.
    virtual CadPoint GetPoint(std::string_view prompt) = 0;
    // `point` converted from one coordinate system to the other.
    virtual CadPoint TranslateCoordinates(const CadPoint& point, CadSystem from, CadSystem to) = 0;
    // A line in model space, world coordinates.
    virtual void AddLine(const CadPoint& start, const CadPoint& end) = 0;
    // A text in model space at `insertion` (world coordinates), `height` drawing units high.
    virtual void AddText(std::string_view text, const CadPoint& insertion, int height) = 0;
    // Refresh the display.
    virtual void Update() = 0;
    // Fit the view to the whole drawing.
    virtual void ZoomExtents() = 0;
};

// One interactive pick: attach (never start), show, document, pick with `prompt`, translate world to user.
// Never throws: any failure (no application, no document, cancelled) gives ok = false and x = y = 0.
struct PickedPoint {
    bool ok = false;
    double x = 0;
    double y = 0;
};
[[nodiscard]] PickedPoint CadPickPoint(Cad& cad, std::string_view prompt);

}  // namespace ferolin
