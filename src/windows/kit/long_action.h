#pragma once

#include <initializer_list>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "windows/kit/long_action_gate.h"

namespace ferolin {

class TextTableModel;

// Holds a long action (a batch, an inverse search, a one-click run, a pick that waits for clicks) safe from
// re-entry while its yields let the event loop run: for as long as it lives, the given controls (widgets or
// menu actions: the buttons that start another long action, the actions that change a table) are disabled
// and the given tables are locked against typing and pasting, their changing controls
// (TextTableModel::addChangingControls) held with them. Besides, every control that a window put under
// the application's gate (LongActionGate::add) is disabled while any long action runs. Each disabled control
// carries the reason in its tooltip ("批量计算坐标正在进行，结束后才能使用"), so that nothing clicked is ignored
// without a word. Each is put back as it was when the action ends, however it ends. While any long action
// runs, the gate's running() is true, so that windows can refuse to start a second one.
class LongAction {
public:
    // `what` names the action for the tooltips, in the words of the window that runs it ("批量计算坐标"). The
    // gate must outlive the action.
    LongAction(LongActionGate& gate, const QString& what, std::initializer_list<QObject*> controls,
               std::initializer_list<TextTableModel*> tables);
    LongAction(LongActionGate& gate, const QString& what, const std::vector<QObject*>& controls,
               const std::vector<TextTableModel*>& tables);
    ~LongAction();

    LongAction(const LongAction&) = delete;
    LongAction& operator=(const LongAction&) = delete;

    // The tooltip a held control carries while `what` runs.
    [[nodiscard]] static QString Reason(const QString& what);

private:
    struct Held {
        QPointer<QObject> control;
        bool wasEnabled;
        QString toolTip;
    };
    struct Locked {
        QPointer<TextTableModel> table;
        bool wasLocked;
    };
    static void putBack(const std::vector<Held>& held);

    LongActionGate& gate_;
    std::vector<Held> controls_;
    std::vector<Held> gated_;  // only the outermost action holds the gate
    std::vector<Locked> tables_;
};

}  // namespace ferolin
