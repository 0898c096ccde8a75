#include "windows/kit/long_action.h"

#include <QAction>
#include <QWidget>

#include "windows/kit/text_table_model.h"

namespace ferolin {

namespace {

// One user-interface thread: a plain counter is all the bookkeeping needed.
int runningActions = 0;

bool enabled(QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w->isEnabled();
    if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
    return false;
}

void setEnabled(QObject* o, bool on) {
    if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(on);
    if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(on);
}

}  // namespace

LongAction::LongAction(std::initializer_list<QObject*> controls, std::initializer_list<TextTableModel*> tables)
    : LongAction(std::vector<QObject*>(controls), std::vector<TextTableModel*>(tables)) {}

LongAction::LongAction(const std::vector<QObject*>& controls, const std::vector<TextTableModel*>& tables) {
    for (QObject* c : controls) {
        if (c == nullptr) continue;
        controls_.push_back({c, enabled(c)});
        setEnabled(c, false);
    }
    for (TextTableModel* t : tables) {
        if (t == nullptr) continue;
        tables_.push_back({t, t->locked()});
        t->setLocked(true);
    }
    ++runningActions;
}

LongAction::~LongAction() {
    --runningActions;
    // In reverse, so that a control named twice gets its first state back.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if (it->control != nullptr) setEnabled(it->control, it->wasEnabled);
    }
    for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) {
        if (it->table != nullptr) it->table->setLocked(it->wasLocked);
    }
}

bool LongAction::Running() noexcept {
    return runningActions > 0;
}

}  // namespace ferolin
