#pragma once

#include <initializer_list>
#include <vector>

#include <QObject>
#include <QPointer>

namespace ferolin {

class TextTableModel;

// Holds a long action (a batch, an inverse search, a one-click run) safe from re-entry while its yields let
// the event loop run: for as long as it lives, the given controls (widgets or menu actions: the buttons that
// start another long action, the actions that change a table) are disabled and the given tables are locked
// against typing and pasting. Each is put back as it was when the action ends, however it ends. While any
// long action runs, Running() is true, so that windows can refuse to start a second one.
class LongAction {
public:
    LongAction(std::initializer_list<QObject*> controls, std::initializer_list<TextTableModel*> tables);
    LongAction(const std::vector<QObject*>& controls, const std::vector<TextTableModel*>& tables);
    ~LongAction();

    LongAction(const LongAction&) = delete;
    LongAction& operator=(const LongAction&) = delete;

    // Whether a long action runs anywhere in the application.
    [[nodiscard]] static bool Running() noexcept;

private:
    struct Held {
        QPointer<QObject> control;
        bool wasEnabled;
    };
    struct Locked {
        QPointer<TextTableModel> table;
        bool wasLocked;
    };
    std::vector<Held> controls_;
    std::vector<Locked> tables_;
};

}  // namespace ferolin
