#include "windows/inverse/inverse_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/profile.h"
#include "core/stationing.h"
#include "ui/dialog_report.h"
#include "ui/guarded.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/kit/control_set.h"
#include "windows/kit/element_table_source.h"
#include "windows/kit/profile_table_source.h"
#include "windows/kit/stationing_source.h"

namespace ferolin {

InverseWindow::InverseWindow(Dialogs& dialogs, LongActionGate& gate, ElementTableSource& route,
                             ProfileTableSource& profile, ControlSet& runControls, StationingSource& stations)
    : QDialog(nullptr),
      dialogs_(dialogs),
      gate_(gate),
      route_(route),
      profile_(profile),
      runControls_(runControls),
      stations_(stations) {
    setObjectName("InverseWindow");
    setWindowTitle(QStringLiteral("由坐标反算里程"));
    auto* outer = new QVBoxLayout(this);
    pointGroup = new QGroupBox(QStringLiteral("所求点情况"), this);
    pointGroup->setObjectName("pointGroup");
    outer->addWidget(pointGroup);
    auto* grid = new QGridLayout(pointGroup);

    const QString notComputed = QStringLiteral("未计算");
    pointXEdit = MakeEdit(pointGroup, "pointXEdit", QStringLiteral("404491.729"));
    pointYEdit = MakeEdit(pointGroup, "pointYEdit", QStringLiteral("598087.503"));
    chainageEdit = MakeResultField(pointGroup, "chainageEdit", notComputed);
    offsetEdit = MakeResultField(pointGroup, "offsetEdit", notComputed);
    centreXEdit = MakeResultField(pointGroup, "centreXEdit", notComputed);
    centreYEdit = MakeResultField(pointGroup, "centreYEdit", notComputed);
    elevationEdit = MakeResultField(pointGroup, "elevationEdit", notComputed);
    for (QLineEdit* e : {pointXEdit, pointYEdit, chainageEdit, offsetEdit, centreXEdit, centreYEdit, elevationEdit})
        e->setMinimumWidth(150);
    AddLabelled(grid, MakeLabel(pointGroup, "pointXLabel", QStringLiteral("X坐标"), pointXEdit), 0);
    AddLabelled(grid, MakeLabel(pointGroup, "pointYLabel", QStringLiteral("Y坐标"), pointYEdit), 1);
    resultsHeading = MakeLabel(pointGroup, "resultsHeading", QStringLiteral("下面显示反算结果"));
    grid->addWidget(resultsHeading, 2, 0, 1, 2);
    AddLabelled(grid, MakeLabel(pointGroup, "chainageLabel", QStringLiteral("里程"), chainageEdit), 3);
    AddLabelled(grid, MakeLabel(pointGroup, "offsetLabel", QStringLiteral("边距"), offsetEdit), 4);
    AddLabelled(grid, MakeLabel(pointGroup, "centreXLabel", QStringLiteral("对应中桩X坐标"), centreXEdit), 5);
    AddLabelled(grid, MakeLabel(pointGroup, "centreYLabel", QStringLiteral("对应中桩Y坐标"), centreYEdit), 6);
    AddLabelled(grid, MakeLabel(pointGroup, "elevationLabel", QStringLiteral("对应中桩高程"), elevationEdit), 7);

    progressBar = new QProgressBar(pointGroup);
    progressBar->setObjectName("progressBar");
    progressBar->setTextVisible(false);
    progressBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    progressBar->setValue(0);
    // Hidden, the gauge keeps its room, so the window does not change size during a run.
    QSizePolicy keep = progressBar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progressBar->setSizePolicy(keep);
    progressBar->hide();
    grid->addWidget(progressBar, 8, 0, 1, 2);
    computeButton = new QPushButton(QStringLiteral("计算"), pointGroup);
    computeButton->setObjectName("computeButton");
    computeButton->setAutoDefault(false);
    grid->addWidget(computeButton, 9, 0, 1, 2);
    statusLabel = new QLabel(pointGroup);
    statusLabel->setObjectName("statusLabel");
    statusLabel->setWordWrap(true);
    grid->addWidget(statusLabel, 10, 0, 1, 2);

    captionReset = new CaptionReset(computeButton, QStringLiteral("计算"), this);
    captionTimer = captionReset->timer;
    connect(computeButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeClicked(); }));
    gate_.add({computeButton});
    runControls_.add({computeButton});
    FixToolWindow(this);
}

void InverseWindow::computeClicked() {
    if (gate_.running()) return;
    (void)Compute();
}

void InverseWindow::captionTick() { captionReset->tick(); }

std::optional<InverseTexts> InverseWindow::Compute() {
    Stationing stations;
    try {
        stations = stations_.stationing();
    } catch (const StationError& e) {
        dialogs_.message(this, QStringLiteral("断链表有误，无法换算桩号：") + ToQString(e.what()));
        return std::nullopt;
    }
    // A run holds what would change the route and every compute button that would start another run.
    std::vector<QObject*> held = route_.TableChangingControls();
    const std::vector<QObject*> buttons = runControls_.controls();
    held.insert(held.end(), buttons.begin(), buttons.end());
    const LongAction hold(gate_, QStringLiteral("反算"), held, {&route_.ElementTableModel()});
    const Profile profile(profile_.ProfileTable());
    DialogReport report(dialogs_, this, progressBar);
    bool started = false;
    const auto starting = [&](int maximum) {
        started = true;
        StartGauge(maximum);
    };
    std::optional<InverseTexts> texts;
    try {
        // The table is read at the start of the run; the lock keeps the grid as it was read.
        texts = RunInverse(TextOf(pointXEdit), TextOf(pointYEdit), route_.ElementTable(), profile, report, starting);
    } catch (...) {
        // A failure during the search: no result, and the window at rest again (not left "正在计算").
        if (started) EndGauge(false);
        throw;
    }
    if (!texts) return std::nullopt;
    showResults(*texts, stations);
    EndGauge(true);
    return texts;
}

std::optional<InverseTexts> InverseWindow::ComputeAt(const QString& x, const QString& y) {
    pointXEdit->setText(x);
    pointYEdit->setText(y);
    return Compute();
}

DialogReport InverseWindow::GaugeReport(QWidget* parent) { return DialogReport(dialogs_, parent, progressBar); }

std::optional<MeasuredPoint> InverseWindow::measuredPoint() const {
    try {
        return MeasuredPoint{TextToNumber(pointXEdit->text().toStdString()),
                             TextToNumber(pointYEdit->text().toStdString())};
    } catch (const Error&) {
        return std::nullopt;
    }
}

void InverseWindow::StartGauge(int maximum) {
    progressBar->setRange(0, maximum);
    progressBar->setValue(0);
    progressBar->show();
    captionReset->show(QStringLiteral("正在计算"));
}

void InverseWindow::EndGauge(bool completed) {
    if (completed) {
        captionReset->arm();
    } else {
        captionReset->cancel();
    }
    stopGauge();
}

void InverseWindow::ShowRun(const InverseWindowTexts& run) {
    pointXEdit->setText(ToQString(run.X));
    pointYEdit->setText(ToQString(run.Y));
    Stationing stations;
    try {
        stations = stations_.stationing();
    } catch (const StationError&) {
        // The chain that made the run has read the break table already; refused now, the run shows as computed.
    }
    showResults(run.Results, stations);
}

void InverseWindow::showResults(const InverseTexts& texts, const Stationing& stations) {
    QString note = ToQString(texts.Note);
    QString chainage = ToQString(texts.Chainage);
    if (stations.hasBreaks()) {
        try {
            const double continuous = TextToNumber(texts.Chainage);
            chainage = ToQString(stations.label(continuous));
            const QString where = QStringLiteral("连续里程") + ToQString(texts.Chainage);
            note = note.isEmpty() ? where : where + QStringLiteral("；") + note;
        } catch (const ConversionError&) {
            // "点不在线路范围内": no chainage to convert.
        }
    }
    chainageEdit->setText(chainage);
    offsetEdit->setText(ToQString(texts.SideOffset));
    centreXEdit->setText(ToQString(texts.CentreX));
    centreYEdit->setText(ToQString(texts.CentreY));
    elevationEdit->setText(ToQString(texts.Elevation));
    statusLabel->setText(note);
}

void InverseWindow::stopGauge() {
    progressBar->setValue(progressBar->maximum());
    progressBar->setValue(0);
    progressBar->hide();
}

}  // namespace ferolin
