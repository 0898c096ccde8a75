#include "ui/dialog_report.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace ferolin {

DialogReport::DialogReport(Dialogs& dialogs, QWidget* parent, QProgressBar* gauge)
    : dialogs_(dialogs), parent_(parent), gauge_(gauge) {}

void DialogReport::message(std::string_view text) {
    dialogs_.message(parent_, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void DialogReport::yield() { QCoreApplication::processEvents(); }

void DialogReport::step() {
    // The gauge's maximum is an estimate: a run may take a few more steps, which hold it full.
    if (gauge_ != nullptr && gauge_->value() < gauge_->maximum()) gauge_->setValue(gauge_->value() + 1);
}

}  // namespace ferolin
