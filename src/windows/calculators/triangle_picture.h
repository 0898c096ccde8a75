#pragma once

#include <QWidget>

class QPaintEvent;

namespace ferolin {

// The triangle of the law of cosines, white on black: vertices A (lower left), B (top) and C (right),
// each side labelled with the lower-case letter of the vertex opposite it, arcs marking the angles.
class TrianglePicture : public QWidget {
    Q_OBJECT
public:
    explicit TrianglePicture(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ferolin
