/*
 * Draws a plain-text label elided in the middle to fit its contents width, while text() keeps the
 * whole string.
 */
#include "windows/kit/elided_label.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>

namespace ferolin {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    // The minimum width is the lesser of the full text's width and a fixed short caption's width
    // plus the side margins, so a narrow window can squeeze the label.
    const int few = fontMetrics().horizontalAdvance(QStringLiteral("当前打开…")) + m.left() + m.right();
    return {std::min(full.width(), few), full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Paints shownText(), which is worked out again at each paint for the present width.
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

}  // namespace ferolin
