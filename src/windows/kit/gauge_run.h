#pragma once

#include <cstdint>

#include <QPointer>
#include <QProgressBar>

namespace ferolin {

// A gauge during one batch run of `count` steps: range 0 to count - 1 at progress 0, shown; on every way
// out of the run (done, failed, stopped) its progress goes back to 0 and, unless it always shows, it is
// hidden again, so that no run leaves a half-full gauge behind.
class GaugeRun {
public:
    enum class After { Hide, Stay };

    GaugeRun(QProgressBar* gauge, std::int64_t count, After after = After::Hide) : gauge_(gauge), after_(after) {
        gauge_->setRange(0, static_cast<int>(count > 1 ? count - 1 : 0));
        gauge_->setValue(0);
        gauge_->show();
    }
    ~GaugeRun() {
        if (gauge_ == nullptr) return;
        gauge_->setValue(0);
        if (after_ == After::Hide) gauge_->hide();
    }
    GaugeRun(const GaugeRun&) = delete;
    GaugeRun& operator=(const GaugeRun&) = delete;

    // Progress: step i of the run is done.
    void at(std::int64_t i) {
        if (gauge_ != nullptr) gauge_->setValue(static_cast<int>(i));
    }

private:
    QPointer<QProgressBar> gauge_;
    After after_;
};

}  // namespace ferolin
