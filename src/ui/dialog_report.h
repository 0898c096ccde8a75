#pragma once

#include <string_view>

#include <QPointer>
#include <QString>

#include "core/report.h"
#include "ui/dialogs.h"

class QProgressBar;
class QWidget;

namespace ferolin {

// A Report for computations run from a window: messages become plain messages through the window's
// Dialogs, a yield lets the event loop run once so that windows repaint during long actions, and a step
// advances the window's gauge (when it has one) without passing its maximum.
// Run long actions under a LongAction as well, so that nothing the yields let through can start another
// action or change the tables the computation reads.
class DialogReport final : public Report {
public:
    DialogReport(Dialogs& dialogs, QWidget* parent, QProgressBar* gauge = nullptr);
    void message(std::string_view text) override;
    void yield() override;
    void step() override;

private:
    Dialogs& dialogs_;
    QWidget* parent_;
    QPointer<QProgressBar> gauge_;
};

}  // namespace ferolin
