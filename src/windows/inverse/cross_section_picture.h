#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QString>
#include <QWidget>

class QPaintEvent;

namespace ferolin {

class CrossSection;

// What the cross-section picture shows: the template at one station, a point on it and the measured
// height there. Offsets are signed (left negative), elevations in metres.
struct CrossSectionScene {
    QString title;                 // the station
    std::vector<QPointF> surface;  // (offset, elevation) of each breakpoint, from the left edge to the right
    double pointOffset = 0;
    std::optional<double> designElevation;    // at the point's offset; none beyond the edge
    std::optional<double> measuredElevation;  // the measured Z, when given
    QString offsetText;                       // "左边距=3.2"
    QString differenceText;                   // "填0.2" or "挖0.05", when both elevations are known

    // The breakpoints of `section` at the continuous `chainage`, from the left edge through the centre
    // line (at `centreElevation`) to the right edge; a side without rows gives none. Throws nothing.
    [[nodiscard]] static std::vector<QPointF> SurfaceAt(const CrossSection& section, double chainage,
                                                        double centreElevation);
};

// A small picture of the road's cross-section at the inverse window's point: the surface from edge to
// edge (heights exaggerated to fit), the centre line, the point's offset from it, the design and the
// measured height and the difference between them. Without a scene it says why there is none.
class CrossSectionPicture : public QWidget {
    Q_OBJECT
public:
    explicit CrossSectionPicture(QWidget* parent = nullptr);

    void showScene(CrossSectionScene scene);
    // No picture; `why` in its place.
    void clear(const QString& why);
    [[nodiscard]] const std::optional<CrossSectionScene>& scene() const noexcept { return scene_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<CrossSectionScene> scene_;
    QString why_;
};

}  // namespace ferolin
