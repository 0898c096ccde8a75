#pragma once

#include <initializer_list>
#include <vector>

#include <QObject>
#include <QPointer>

namespace ferolin {

// The application's one gate for long actions (see LongAction): whether one runs anywhere, and the controls of
// every window that wait, disabled, while one runs. The application owns it and hands it to the windows that
// start long actions or write into a workbook; a window test builds its own with the windows.
class LongActionGate {
public:
    LongActionGate() = default;
    LongActionGate(const LongActionGate&) = delete;
    LongActionGate& operator=(const LongActionGate&) = delete;

    // Whether a long action runs.
    [[nodiscard]] bool running() const noexcept { return running_ > 0; }

    // Puts controls under the gate: each one starts a long action or writes into a workbook, so it waits
    // (disabled, with the reason) while any long action runs. A control that is destroyed leaves the gate by
    // itself.
    void add(std::initializer_list<QObject*> controls);

private:
    friend class LongAction;

    // One user-interface thread: a plain counter and list are all the bookkeeping needed.
    int running_ = 0;
    std::vector<QPointer<QObject>> gated_;
};

}  // namespace ferolin
