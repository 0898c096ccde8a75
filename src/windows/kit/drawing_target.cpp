/*
 * Picks the drawing a window draws into: it starts or shows the drawing application, and when that
 * drawing already holds elements it asks whether to draw into it.
 */
#include "windows/kit/drawing_target.h"

#include "drawing/drawing_application.h"
#include "drawing/drawing_window.h"
#include "ui/dialogs.h"

namespace ferolin {

DrawingWindow* DrawingToDrawInto(Dialogs& dialogs, QWidget* parent, DrawingApplication* cad, const QString& title,
                                 const QString& what) {
    if (cad == nullptr) return nullptr;
    cad->StartOrShow();
    DrawingWindow& drawing = cad->window();
    if (!drawing.drawing().empty() &&
        !dialogs.askYesNo(
            parent, title,
            QStringLiteral("CAD图形中已有图元。把%1画入当前图形吗？\n选“否”则新建一个图形。").arg(what))) {
        // On "否" a new document is opened; if newDocument() reports false, the caller gets null.
        if (!drawing.newDocument()) return nullptr;
    }
    return &drawing;
}

}  // namespace ferolin
