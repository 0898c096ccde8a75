#pragma once

#include <QDialog>

class QPaintEvent;

namespace ferolin {

// The picture of the section coordinate system: the example section's outline as an arch, the axes
// Xn (the design centre line) and Yn (the design elevation line) through the origin O, where the outline
// starts and ends and which way it runs. 411 x 364 pixels, nothing else.
class SectionPictureWindow : public QDialog {
    Q_OBJECT
public:
    SectionPictureWindow();

    static constexpr int kWidth = 411;
    static constexpr int kHeight = 364;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ferolin
