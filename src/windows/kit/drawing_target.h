#pragma once

#include <QString>

class QWidget;

namespace ferolin {

class Dialogs;
class DrawingApplication;
class DrawingWindow;

// The drawing a window draws into: the built-in drawing application is started (or shown), and when its
// drawing already holds something the user is asked whether to draw into it ("把<what>画入当前图形吗？")
// or to start a new drawing (which asks first about unsaved changes). Null when there is no drawing
// application or the user kept the open drawing after all.
[[nodiscard]] DrawingWindow* DrawingToDrawInto(Dialogs& dialogs, QWidget* parent, DrawingApplication* cad,
                                               const QString& title, const QString& what);

}  // namespace ferolin
