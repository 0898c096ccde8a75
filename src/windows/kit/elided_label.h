#pragma once

#include <QLabel>

namespace ferolin {

// A one-line label that shows its whole text where it fits and elides it in the middle where it does not
// ("当前打开文件:north_…_2026.csv"), so that both the start and the end of a long file name stay in view.
// text() is always the whole text; the label asks for its whole width and gives way down to a few
// characters when the window is narrow.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as it is painted at the label's present width.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ferolin
