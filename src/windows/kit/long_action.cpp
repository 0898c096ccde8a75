/*
 * Holds and restores controls for LongAction. The constructor records each control's enabled state
 * and tooltip before disabling it and showing the reason. It does this for the given controls, for
 * the given tables' changing controls and, in the outermost action, for the gate's controls. It
 * then locks the tables and counts itself on the gate, and the destructor restores all of it.
 */
#include "windows/kit/long_action.h"

#include <algorithm>

#include <QAction>
#include <QWidget>

#include "windows/kit/long_action_gate.h"
#include "windows/kit/text_table_model.h"

namespace ferolin {

namespace {

// An object that is neither a widget nor an action counts as disabled and has an empty tooltip.
bool enabled(QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w->isEnabled();
    if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
    return false;
}

void setEnabled(QObject* o, bool on) {
    if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(on);
    if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(on);
}

QString toolTip(QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w->toolTip();
    if (auto* a = qobject_cast<QAction*>(o)) return a->toolTip();
    return {};
}

void setToolTip(QObject* o, const QString& text) {
    if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(text);
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setToolTip(text);
        a->setStatusTip(text);
    }
}

}  // namespace

LongAction::LongAction(LongActionGate& gate, const QString& what, std::initializer_list<QObject*> controls,
                       std::initializer_list<TextTableModel*> tables)
    : LongAction(gate, what, std::vector<QObject*>(controls), std::vector<TextTableModel*>(tables)) {}

LongAction::LongAction(LongActionGate& gate, const QString& what, const std::vector<QObject*>& controls,
                       const std::vector<TextTableModel*>& tables)
    : gate_(gate) {
    const QString reason = Reason(what);
    // A locked table's own changing controls are held with it, also when the window running the action
    // does not know them.
    std::vector<QObject*> all = controls;
    for (TextTableModel* t : tables) {
        if (t == nullptr) continue;
        const std::vector<QObject*> changing = t->changingControls();
        all.insert(all.end(), changing.begin(), changing.end());
    }
    for (QObject* c : all) {
        if (c == nullptr) continue;
        controls_.push_back({c, enabled(c), toolTip(c)});
        setEnabled(c, false);
        setToolTip(c, reason);
    }
    // While another action runs, the gated controls are already disabled by it and are left to it.
    if (gate_.running_ == 0) {
        // Drops gated controls that were destroyed after they were added.
        std::erase_if(gate_.gated_, [](const QPointer<QObject>& c) { return c.isNull(); });
        for (const QPointer<QObject>& c : gate_.gated_) {
            // A control this action already holds is left out, because its own record already has
            // its state from before the action.
            const bool ownControl =
                std::any_of(controls_.begin(), controls_.end(), [&c](const Held& h) { return h.control == c; });
            if (ownControl) continue;
            gated_.push_back({c, enabled(c), toolTip(c)});
            setEnabled(c, false);
            setToolTip(c, reason);
        }
    }
    for (TextTableModel* t : tables) {
        if (t == nullptr) continue;
        tables_.push_back({t, t->locked()});
        t->setLocked(true);
    }
    // Incremented after the gate check above, so the first action sees zero and takes the gate.
    ++gate_.running_;
}

void LongAction::putBack(const std::vector<Held>& held) {
    // In reverse, so that a control named twice gets its first state back.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        if (it->control == nullptr) continue;
        setEnabled(it->control, it->wasEnabled);
        setToolTip(it->control, it->toolTip);
    }
}

LongAction::~LongAction() {
    // The count drops first; then the gated controls and the action's own controls come back, and
    // tables unlock in reverse, so a table listed twice ends at its first state.
    --gate_.running_;
    putBack(gated_);
    putBack(controls_);
    for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) {
        if (it->table != nullptr) it->table->setLocked(it->wasLocked);
    }
}

void LongActionGate::add(std::initializer_list<QObject*> controls) {
    for (QObject* c : controls) {
        if (c == nullptr) continue;
        // Duplicates are ignored; the QPointer lets a destroyed control drop out at the next
        // outermost action.
        if (std::find(gated_.begin(), gated_.end(), c) == gated_.end()) gated_.emplace_back(c);
    }
}

QString LongAction::Reason(const QString& what) { return QStringLiteral("%1正在进行，结束后才能使用").arg(what); }

}  // namespace ferolin
