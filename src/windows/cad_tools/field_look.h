#pragma once

#include <initializer_list>

#include <QColor>

class QWidget;

namespace ferolin {

// The look of the coordinate fields of the point-picking and azimuth windows: a large font, and Y in fuchsia.
inline const QColor kFuchsia{255, 0, 255};
void UseLargeFont(std::initializer_list<QWidget*> fields);
void ShowTextIn(QWidget* field, const QColor& colour);

}  // namespace ferolin
