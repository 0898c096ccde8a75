/*
 * Carries out the Cad operations on one DrawingWindow owned through window_. Most operations first
 * call requireDocument, which throws Error while the window is hidden, so a caller runs Start or
 * StartOrShow before picking, drawing or zooming. Coordinates are checked to be finite before they
 * reach the window, and a cancelled pick becomes an Error.
 */
#include "drawing/drawing_application.h"

#include <cmath>

#include <QWidget>

#include "core/errors.h"
#include "drawing/drawing_view.h"
#include "drawing/drawing_window.h"

namespace ferolin {

DrawingApplication::DrawingApplication(Dialogs& dialogs) : window_(std::make_unique<DrawingWindow>(dialogs)) {}

DrawingApplication::~DrawingApplication() = default;

bool DrawingApplication::running() const { return window_->isVisible(); }

void DrawingApplication::requireDocument() const {
    if (!running()) throw Error("CAD图形没有运行");
}

void DrawingApplication::Attach() { requireDocument(); }

void DrawingApplication::Start() {
    if (running()) return;
    window_->newDocument();
    window_->show();
}

void DrawingApplication::Show() {
    requireDocument();
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

// A hidden window counts as already closed; otherwise QWidget::close decides and returns false
// when the close is refused.
bool DrawingApplication::CloseApplication() { return !running() || window_->close(); }

void DrawingApplication::StartOrShow() {
    // Start does nothing while the window is open, so Show then brings the existing window
    // forward.
    Start();
    Show();
}

void DrawingApplication::Document() { requireDocument(); }

CadPoint DrawingApplication::GetPoint(std::string_view prompt) {
    requireDocument();
    const std::optional<CadPoint> picked = window_->pickPoint(prompt);
    if (!picked) throw Error("拾取点已取消");
    return *picked;
}

CadPoint DrawingApplication::TranslateCoordinates(const CadPoint& point, CadSystem from, CadSystem to) {
    requireDocument();
    // With two different systems, a source other than User is treated as world.
    if (from == to) return point;
    return from == CadSystem::User ? window_->userToWorld(point) : window_->worldToUser(point);
}

void DrawingApplication::AddLine(const CadPoint& start, const CadPoint& end) {
    requireDocument();
    for (double v : {start.x, start.y, start.z, end.x, end.y, end.z}) {
        if (!std::isfinite(v)) throw ArithmeticError("直线的坐标不是有限的数");
    }
    window_->addLine(start, end);
}

void DrawingApplication::AddText(std::string_view text, const CadPoint& insertion, int height) {
    requireDocument();
    if (height <= 0) throw Error("文字高度必须大于0");
    if (!std::isfinite(insertion.x) || !std::isfinite(insertion.y) || !std::isfinite(insertion.z)) {
        throw ArithmeticError("文字的位置不是有限的数");
    }
    window_->addText(text, insertion, height);
}

void DrawingApplication::Update() {
    requireDocument();
    window_->View->viewport()->update();
}

void DrawingApplication::ZoomExtents() {
    requireDocument();
    window_->zoomExtents();
}

}  // namespace ferolin
