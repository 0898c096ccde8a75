#pragma once

#include <optional>

#include <QString>

#include "core/inverse/inverse_texts.h"
#include "core/tunnel/over_under_break.h"
#include "ui/dialog_report.h"

class QWidget;

namespace ferolin {

// The inverse chainage window as the tunnel windows drive it: its run on a point they hand over, and the
// runs of their own chain shown in its fields and on its gauge.
class InverseRunner {
public:
    virtual ~InverseRunner() = default;

    // Puts the point (texts as typed) into the inverse window's fields and runs its computation there, as its
    // compute button does: the five results, or none when the table has no elements. Throws as
    // InverseWindow::Compute does.
    virtual std::optional<InverseTexts> ComputeAt(const QString& x, const QString& y) = 0;
    // Shows a run that the one-click tunnel chain made: the point and its five results.
    virtual void ShowRun(const InverseWindowTexts& run) = 0;
    // The gauge and busy caption of a run of the chain: StartGauge when a search starts (with its gauge
    // maximum), EndGauge once the run is over.
    virtual void StartGauge(int maximum) = 0;
    virtual void EndGauge(bool completed) = 0;
    // A report for a run of the chain: its messages shown over `parent`, its steps on the inverse window's gauge.
    [[nodiscard]] virtual DialogReport GaugeReport(QWidget* parent) = 0;

protected:
    InverseRunner() = default;
    InverseRunner(const InverseRunner&) = default;
    InverseRunner& operator=(const InverseRunner&) = default;
};

}  // namespace ferolin
