#include "ui/greyed_item_reasons.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>

namespace ferolin {
namespace {

// Watches the menus of one window; Qt itself shows the tips of the enabled items.
class GreyedItemTips final : public QObject {
public:
    explicit GreyedItemTips(QMainWindow& window) : QObject(&window), window_(&window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu == nullptr) return false;
        if (event->type() == QEvent::MouseMove) {
            const QAction* item = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (item != nullptr && !item->isEnabled() && !item->isSeparator() && !item->statusTip().isEmpty()) {
                show(item->statusTip());
            } else if (showing_) {
                show(QString());
            }
        } else if (event->type() == QEvent::Hide && showing_) {
            show(QString());
        }
        return false;
    }

private:
    void show(const QString& text) {
        if (window_ == nullptr) return;
        QStatusTipEvent tip(text);
        QCoreApplication::sendEvent(window_, &tip);
        showing_ = !text.isEmpty();
    }

    QPointer<QMainWindow> window_;
    bool showing_ = false;
};

}  // namespace

void ShowReasonsOfGreyedItems(QMainWindow& window) {
    (void)window.statusBar();  // where the tips are shown: made now, so that the first one has its place
    auto* tips = new GreyedItemTips(window);
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) menu->installEventFilter(tips);
}

}  // namespace ferolin
