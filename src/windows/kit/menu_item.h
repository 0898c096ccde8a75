#pragma once

#include <utility>

#include <QAction>
#include <QMenu>
#include <QString>

#include "ui/guarded.h"

namespace ferolin {

// Adds the menu item `caption` (object name `name`) whose handler runs guarded for `window`.
template <typename Handler>
QAction* AddMenuItem(Dialogs& dialogs, QWidget* window, QMenu* menu, const char* name, const QString& caption,
                     Handler handler) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    QObject::connect(a, &QAction::triggered, window, Guarded(dialogs, window, std::move(handler)));
    return a;
}

}  // namespace ferolin
