#pragma once

#include <string_view>

#include <QCoreApplication>
#include <QString>

#include "core/report.h"
#include "windows/dialogs.h"

class QWidget;

namespace ferolin {

// A Report for computations run from a window: messages become plain messages through the window's
// Dialogs, and a yield lets the event loop run once so that windows repaint during long actions.
class DialogReport final : public Report {
public:
    DialogReport(Dialogs& dialogs, QWidget* parent) : dialogs_(dialogs), parent_(parent) {}
    void message(std::string_view text) override {
        dialogs_.message(parent_, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    void yield() override { QCoreApplication::processEvents(); }

private:
    Dialogs& dialogs_;
    QWidget* parent_;
};

}  // namespace ferolin
