/*
 * Runs the inverse calculation from a window. A point's coordinates give its chainage, offset,
 * centre-line point and elevation. With a cross-section table they also give its design elevation,
 * crossfall, fill or cut, and a picture. A point file can be run as a batch into a new workbook.
 * Tables, stationing, spreadsheet and a LongActionGate come in by reference. Compute shows the
 * results before the design elevation, which reads the shown texts back. BatchInverse reads and
 * computes through RunOffThread, reports progress through atomics, checks a cancel flag, and
 * writes rows only after RunOffThread has returned.
 */
#include "windows/inverse/inverse_window.h"

#include <exception>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "core/alignment/element_table.h"
#include "core/cross_section/design_elevation.h"
#include "core/errors.h"
#include "core/fast/compiled_alignment.h"
#include "core/inverse/batch_inverse.h"
#include "core/inverse/inverse_method.h"
#include "core/spreadsheet.h"
#include "core/table_problems.h"
#include "io/point_file.h"
#include "io/point_formats.h"
#include "ui/dialogs.h"
#include "ui/off_thread.h"
#include "core/numbers.h"
#include "core/profile/profile.h"
#include "core/rounded_text.h"
#include "core/stationing.h"
#include "ui/dialog_report.h"
#include "ui/guarded.h"
#include "windows/kit/caption_reset.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/kit/control_set.h"
#include "windows/kit/cross_section_source.h"
#include "windows/kit/element_table_source.h"
#include "windows/kit/profile_table_source.h"
#include "windows/kit/sheet_output.h"
#include "windows/kit/stationing_source.h"
#include "windows/inverse/cross_section_picture.h"

namespace ferolin {
namespace {

// Also the name the gate is given while a batch holds it.
constexpr const char* kBatchAction = "批量反算";

// The bad lines listed after a batch; the rest are counted.
constexpr std::size_t kShownMessages = 10;

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

namespace {

// The windows' search, keeping the foot it found: the design elevation needs the unrounded chainage and
// offset, which the result texts give only to the millimetre.
class FootKeepingSearch final : public InverseMethod {
public:
    // Inverse is const in the interface, so the result goes into a mutable member. Each call
    // overwrites foot, which leaves the last search's result for showDesignElevation.
    [[nodiscard]] InverseResult Inverse(const ElementList& elements, double x, double y,
                                        Report& report) const override {
        foot = SearchInverse().Inverse(elements, x, y, report);
        return *foot;
    }
    mutable std::optional<InverseResult> foot;
};

// 填挖 as the window shows it: the difference rounded to the millimetre and what it asks for.
QString FillText(double designMinusMeasured) {
    const double rounded = Round3(designMinusMeasured);
    // Zero is judged after rounding. A difference of 0.0004 m counts as 0 and shows 不填不挖. A
    // difference of 0.2 m shows its rounded text with 填, and −0.05 m shows it with 挖.
    if (rounded == 0) return QStringLiteral("0（不填不挖）");
    return ToQString(Round3Text(designMinusMeasured)) +
           (rounded > 0 ? QStringLiteral("（填）") : QStringLiteral("（挖）"));
}

}  // namespace

// Every source, the gate and the spreadsheet are kept by reference, so they must outlive the
// window.
InverseWindow::InverseWindow(Dialogs& dialogs, LongActionGate& gate, ElementTableSource& route,
                             ProfileTableSource& profile, ControlSet& runControls, StationingSource& stations,
                             Spreadsheet& sheet, CrossSectionSource& crossSection)
    : QDialog(nullptr),
      dialogs_(dialogs),
      gate_(gate),
      route_(route),
      profile_(profile),
      runControls_(runControls),
      stations_(stations),
      sheet_(sheet),
      crossSection_(crossSection) {
    setObjectName("InverseWindow");
    setWindowTitle(QStringLiteral("由坐标反算里程"));
    // The point's results and the batch on the left, the point on the cross-section beside them.
    auto* outer = new QHBoxLayout(this);
    // The left column stacks the point group over the batch group; the design group is added to
    // the right of it afterwards.
    auto* left = new QVBoxLayout;
    outer->addLayout(left);
    pointGroup = new QGroupBox(QStringLiteral("所求点情况"), this);
    pointGroup->setObjectName("pointGroup");
    left->addWidget(pointGroup);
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

    // One progress bar serves both the single run and the batch.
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

    // The batch: a point file of any format, a row a point in a new workbook.
    batchGroup = new QGroupBox(QStringLiteral("批量反算"), this);
    batchGroup->setObjectName("batchGroup");
    left->addWidget(batchGroup);
    auto* batchGrid = new QGridLayout(batchGroup);
    batchFormatBox = new QComboBox(batchGroup);
    batchFormatBox->setObjectName("batchFormatBox");
    // Index 0 is the automatic choice. Index i > 0 is read back in BatchInverse as
    // PointFormats()[i − 1], so the items after it must stay in PointFormats() order.
    batchFormatBox->addItem(QStringLiteral("自动（按扩展名和内容）"));
    for (const PointFormat f : PointFormats()) batchFormatBox->addItem(Q(PointFormatTitle(f)));
    AddLabelled(batchGrid, MakeLabel(batchGroup, "batchFormatLabel", QStringLiteral("点文件格式"), batchFormatBox), 0);
    auto* batchRow = new QHBoxLayout;
    batchButton = new QPushButton(QStringLiteral("批量反算..."), batchGroup);
    batchButton->setObjectName("batchButton");
    batchButton->setAutoDefault(false);
    batchCancelButton = new QPushButton(QStringLiteral("取消"), batchGroup);
    batchCancelButton->setObjectName("batchCancelButton");
    batchCancelButton->setAutoDefault(false);
    batchRow->addWidget(batchButton);
    batchRow->addWidget(batchCancelButton);
    batchGrid->addLayout(batchRow, 1, 0, 1, 2);
    batchStatusLabel = new QLabel(batchGroup);
    batchStatusLabel->setObjectName("batchStatusLabel");
    batchStatusLabel->setWordWrap(true);
    batchGrid->addWidget(batchStatusLabel, 2, 0, 1, 2);
    connect(batchButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { batchClicked(); }));
    connect(batchCancelButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { cancelBatch(); }));
    // The batch button is registered with the gate and the run-control set. The cancel button is
    // in neither, so it is left out of what a batch holds.
    gate_.add({batchButton});
    runControls_.add({batchButton});
    // Cancel stays disabled until a batch starts.
    setBatchIdle(true);

    createDesignGroup();
    outer->addWidget(designGroup);

    captionReset = new CaptionReset(computeButton, QStringLiteral("计算"), this);
    captionTimer = captionReset->timer;
    connect(computeButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeClicked(); }));
    gate_.add({computeButton});
    runControls_.add({computeButton});
    FixToolWindow(this);
}

void InverseWindow::createDesignGroup() {
    designGroup = new QGroupBox(QStringLiteral("横断面：设计高程与填挖"), this);
    designGroup->setObjectName("designGroup");
    auto* layout = new QVBoxLayout(designGroup);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Z starts empty. An empty Z means no measured height, and therefore no fill or cut.
    pointZEdit = MakeEdit(designGroup, "pointZEdit", QString());
    pointZEdit->setToolTip(QStringLiteral("实测点的高程，可不填；填写后计算填挖 = 设计高程 − 实测高程"));
    designElevationEdit = MakeResultField(designGroup, "designElevationEdit", QString());
    crossfallEdit = MakeResultField(designGroup, "crossfallEdit", QString());
    fillEdit = MakeResultField(designGroup, "fillEdit", QString());
    designElevationEdit->setToolTip(
        QStringLiteral("该点边距处的路面设计高程：中桩高程加横断面表各段横坡（主界面“文件”→“横断面表...”）"));
    crossfallEdit->setToolTip(QStringLiteral("该点所在一段的横坡，%；负值为向外下降"));
    fillEdit->setToolTip(QStringLiteral("填挖 = 设计高程 − 实测高程：正值为填（需要填高），负值为挖"));
    AddLabelled(grid, MakeLabel(designGroup, "pointZLabel", QStringLiteral("实测高程Z(可不填)"), pointZEdit), 0);
    AddLabelled(grid,
                MakeLabel(designGroup, "designElevationLabel", QStringLiteral("该点设计高程"), designElevationEdit), 1);
    AddLabelled(grid, MakeLabel(designGroup, "crossfallLabel", QStringLiteral("该点横坡(%)"), crossfallEdit), 2);
    AddLabelled(grid, MakeLabel(designGroup, "fillLabel", QStringLiteral("填挖(设计−实测，正填负挖)"), fillEdit), 3);
    crossSectionPicture = new CrossSectionPicture(designGroup);
    // Stretch factor 1 lets the picture take the group's spare height.
    layout->addWidget(crossSectionPicture, 1);
}

void InverseWindow::computeClicked() {
    // A click while the gate reports a running action does nothing; the returned texts are dropped
    // here.
    if (gate_.running()) return;
    (void)Compute();
}

void InverseWindow::captionTick() { captionReset->tick(); }

std::optional<InverseTexts> InverseWindow::Compute() {
    Stationing stations;
    try {
        // The break table is read before anything is held. A bad table ends the call with a
        // message, and no field changes.
        stations = stations_.stationing();
    } catch (const StationError& e) {
        dialogs_.message(this, QStringLiteral("断链表有误，无法换算桩号：") + ToQString(e.what()));
        return std::nullopt;
    }
    // A run holds what would change the route and every compute button that would start another run.
    std::vector<QObject*> held = route_.TableChangingControls();
    const std::vector<QObject*> buttons = runControls_.controls();
    held.insert(held.end(), buttons.begin(), buttons.end());
    // hold keeps everything in held, and the element table model, under the gate's 反算 until
    // Compute leaves, whether it returns or throws.
    const LongAction hold(gate_, QStringLiteral("反算"), held, {&route_.ElementTableModel()});
    const Profile profile(profile_.ProfileTable());
    DialogReport report(dialogs_, this, progressBar);
    bool started = false;
    const auto starting = [&](int maximum) {
        started = true;
        StartGauge(maximum);
    };
    std::optional<InverseTexts> texts;
    // The search object lives in Compute, so its foot can be read after RunInverse returns.
    const FootKeepingSearch search;
    try {
        // The table is read at the start of the run; the lock keeps the grid as it was read.
        texts = RunInverse(TextOf(pointXEdit), TextOf(pointYEdit), route_.ElementTable(), profile, report, search,
                           starting);
    } catch (...) {
        // A failure during the search: no result, and the window at rest again (not left "正在计算").
        if (started) EndGauge(false);
        throw;
    }
    // Without texts, nothing is shown and the design fields keep their previous contents.
    if (!texts) return std::nullopt;
    // showResults must run first. showDesignElevation starts its notes from statusLabel and copies
    // chainageEdit and offsetEdit into the picture's scene.
    showResults(*texts, stations);
    showDesignElevation(search.foot, profile, stations);
    EndGauge(true);
    return texts;
}

// Z is cleared so that an earlier point's measured height is not applied to this point.
std::optional<InverseTexts> InverseWindow::ComputeAt(const QString& x, const QString& y) {
    pointXEdit->setText(x);
    pointYEdit->setText(y);
    pointZEdit->clear();
    return Compute();
}

// The report is tied to this window's progress bar, with the given parent for its messages.
DialogReport InverseWindow::GaugeReport(QWidget* parent) { return DialogReport(dialogs_, parent, progressBar); }

// If TextToNumber rejects either text with an Error, the result is no point, and nothing is shown
// to the user.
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

// A completed run arms the caption and a failed one cancels it; either way the gauge is stopped.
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
    pointZEdit->clear();
    Stationing stations;
    try {
        stations = stations_.stationing();
    } catch (const StationError&) {
        // The chain that made the run has read the break table already; refused now, the run shows as computed.
    }
    showResults(run.Results, stations);
    // A stored run has only texts and no foot, so the design side is reset to 未计算 instead of being
    // recomputed.
    clearDesignElevation(QStringLiteral("未计算"));
}

void InverseWindow::clearDesignElevation(const QString& why) {
    // Only the three design results and the picture are cleared; Z keeps its text.
    for (QLineEdit* e : {designElevationEdit, crossfallEdit, fillEdit}) e->clear();
    crossSectionPicture->clear(why);
}

void InverseWindow::showDesignElevation(const std::optional<InverseResult>& foot, const Profile& profile,
                                        const Stationing& stations) {
    QStringList notes;
    // The notes start from the status text that showResults wrote, and they are joined with ； on
    // every exit path through showNotes.
    if (!statusLabel->text().isEmpty()) notes << statusLabel->text();
    const auto showNotes = [&] { statusLabel->setText(notes.join(QStringLiteral("；"))); };
    std::optional<double> measured;
    const QString zText = pointZEdit->text().trimmed();
    if (!zText.isEmpty()) {
        try {
            // A Z that does not convert is noted and then treated as absent; the design elevation
            // is still computed.
            measured = TextToNumber(zText.toStdString());
        } catch (const ConversionError& e) {
            notes << QStringLiteral("实测高程Z：") + ToQString(e.what());
        }
    }
    CrossSection section;
    try {
        // The cross-section is built against the same stationing the results were shown with.
        section = crossSection_.crossSection(stations);
    } catch (const CrossSectionError& e) {
        clearDesignElevation(QStringLiteral("横断面表有误"));
        notes << QStringLiteral("横断面表有误，没有设计高程：") + ToQString(e.what());
        showNotes();
        return;
    }
    if (section.empty()) {
        clearDesignElevation(QStringLiteral("没有横断面表\n（主界面“文件”→“横断面表...”）"));
        // The fill note is added only when a Z was given.
        if (measured) notes << QStringLiteral("填挖需要横断面表（主界面“文件”→“横断面表...”）");
        showNotes();
        return;
    }
    // With no foot, or a point off the alignment, the picture shows kPointOutsideAlignment in
    // place of a section.
    if (!foot || !foot->Found) {
        clearDesignElevation(ToQString(std::string(kPointOutsideAlignment)));
        showNotes();
        return;
    }
    // Left offsets become negative, so 3.2 m left is −3.2, matching the picture's left-negative
    // axis.
    const double signedOffset = foot->Side == Side::Left ? -foot->Offset : foot->Offset;
    const DesignElevation design = DesignElevationAt(section, profile, foot->Chainage, signedOffset);
    // The centre elevation at offset 0 is what the picture's surface is built on.
    const DesignElevation centre = DesignElevationAt(section, profile, foot->Chainage, 0);
    // The fields and the picture are emptied first; only what is found below is filled in again.
    clearDesignElevation(QString());
    CrossSectionScene scene;
    scene.title = QStringLiteral("里程") + chainageEdit->text();
    scene.pointOffset = signedOffset;
    scene.offsetText = offsetEdit->text();
    scene.measuredElevation = measured;
    if (design.found()) {
        designElevationEdit->setText(ToQString(Round3Text(design.elevation)));
        crossfallEdit->setText(ToQString(Round3Text(design.crossfallPercent)));
        scene.designElevation = design.elevation;
        if (measured) {
            fillEdit->setText(FillText(design.elevation - *measured));
            scene.differenceText = fillEdit->text();
        }
    } else {
        // The point has no design elevation, but the scene is still built, without a design mark
        // or a difference.
        notes << ToQString(design.problem(signedOffset)) + QStringLiteral("，该点没有设计高程");
    }
    // Without a centre elevation, the picture shows centre.problem(0) whatever the point's own
    // result was.
    if (centre.found()) {
        scene.surface = CrossSectionScene::SurfaceAt(section, foot->Chainage, centre.elevation);
        crossSectionPicture->showScene(std::move(scene));
    } else {
        crossSectionPicture->clear(ToQString(centre.problem(0)));
    }
    showNotes();
}

void InverseWindow::showResults(const InverseTexts& texts, const Stationing& stations) {
    QString note = ToQString(texts.Note);
    QString chainage = ToQString(texts.Chainage);
    // With breaks, the chainage text is continuous. It is parsed, turned into a station label, and
    // kept in the note. An empty note becomes just 连续里程 plus the text; otherwise the text is put
    // before the old note, joined by ；.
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

void InverseWindow::setBatchIdle(bool idle) {
    // Cancel can be pressed only during a batch; when idle, its tooltip says why it is disabled.
    batchCancelButton->setEnabled(!idle);
    batchCancelButton->setToolTip(idle ? QStringLiteral("没有正在进行的批量反算") : QString());
}

void InverseWindow::batchClicked() {
    // No new batch starts while one is running or while the gate holds another action.
    if (batchRunning_ || gate_.running()) return;
    FileDialogOptions o;
    o.title = QStringLiteral("打开点文件");
    o.filters = {
        {QStringLiteral("点文件 (*.csv *.txt *.dat *.gsi *.sdr)"), QStringLiteral("*.csv *.txt *.dat *.gsi *.sdr")},
        {QStringLiteral("CASS坐标文件 (*.dat)"), QStringLiteral("*.dat")},
        {QStringLiteral("Leica GSI (*.gsi)"), QStringLiteral("*.gsi")},
        {QStringLiteral("Sokkia SDR33 (*.sdr)"), QStringLiteral("*.sdr")},
        {QStringLiteral("所有文件 (*)"), QStringLiteral("*")}};
    // Dismissing the file dialog does nothing. BatchInverse reports its own outcome, so its result
    // is ignored here.
    if (const auto file = dialogs_.openFile(this, o)) (void)BatchInverse(*file);
}

void InverseWindow::cancelBatch() {
    if (!batchRunning_) return;
    // Only the flag is set. The worker checks it before each point and hands its address to the
    // reader, and the progress callback stops updating once it is set.
    batchCancel_ = true;
    batchStatusLabel->setText(QStringLiteral("正在取消..."));
}

bool InverseWindow::BatchInverse(const std::filesystem::path& file) {
    if (batchRunning_ || gate_.running()) return false;
    ElementList elements;
    try {
        elements = ReadElements(route_.ElementTable());
    } catch (const Error& e) {
        // The message gives ElementTableProblem's description when it has one, and otherwise the
        // exception's text.
        dialogs_.message(this, QStringLiteral("线路平曲线参数有误：") +
                                   Q(ElementTableProblem(route_.ElementTable()).value_or(e.what())));
        return false;
    }
    if (elements.empty()) {
        dialogs_.message(this, Q(std::string(kNoElementsMessage)));
        return false;
    }
    const Profile profile(profile_.ProfileTable());
    const int choice = batchFormatBox->currentIndex();
    std::optional<PointFormat> format;
    // No format means automatic detection; otherwise the combo index is shifted past the automatic
    // item.
    if (choice > 0) format = PointFormats()[static_cast<std::size_t>(choice - 1)];

    // A batch holds what would change the route, every run, and its own choices; 取消 stays.
    std::vector<QObject*> held = route_.TableChangingControls();
    const std::vector<QObject*> buttons = runControls_.controls();
    held.insert(held.end(), buttons.begin(), buttons.end());
    // The format box is held too, so the choice cannot change during the run; 取消 is not in held.
    held.push_back(batchFormatBox);
    const LongAction hold(gate_, QString::fromUtf8(kBatchAction), held, {&route_.ElementTableModel()});
    batchRunning_ = true;
    batchCancel_ = false;
    setBatchIdle(false);
    progressBar->show();

    // stage, done and total are written by the worker and read by the progress callback, which is
    // why they are atomics.
    std::atomic<int> stage{0};  // 0 reading, 1 computing
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    std::vector<std::string> messages;
    std::vector<std::vector<std::string>> rows;
    PointFileRead read;
    std::exception_ptr failure;
    try {
        RunOffThread(
            [&] {
                PointFileOptions options;
                options.format = format;
                options.heightRequired = false;
                options.swapBox = AlignmentBox(elements);
                std::vector<BatchInversePoint> points;
                read = ReadPointFile(
                    file, options, [&](const std::string& m) { messages.push_back(m); },
                    [&](InputPoint& p) {
                        // The first two numbers of each point are taken as x and y; the height is
                        // kept only when the file had one.
                        points.push_back({std::move(p.name), p.numbers[0], p.numbers[1],
                                          p.hasHeight ? std::optional(p.height) : std::nullopt});
                    },
                    &batchCancel_);
                // A cancel during reading ends the worker with no rows.
                if (batchCancel_) return;
                // An empty file throws, which arrives below as failure and ends in a message.
                if (points.empty()) throw Error("点文件中没有点");
                total = points.size();
                stage = 1;
                // The alignment is compiled once and used for every point of the batch.
                const CompiledAlignment line(elements);
                rows.reserve(points.size());
                for (std::size_t i = 0; i < points.size(); ++i) {
                    if (batchCancel_) return;
                    try {
                        rows.push_back(BatchInverseRow(points[i], line, profile));
                    } catch (const Error& e) {
                        // A failing point still gets a row: its name, x, y, and height (empty when
                        // there is none), padded to the header width, with the error in the last
                        // column. The batch goes on with the next point.
                        std::vector<std::string> row = {points[i].name, NumberToText(points[i].x),
                                                        NumberToText(points[i].y),
                                                        points[i].h ? NumberToText(*points[i].h) : std::string()};
                        row.resize(BatchInverseHeaders().size());
                        row.back() = e.what();
                        rows.push_back(std::move(row));
                    }
                    done = i + 1;
                }
            },
            {true, [&] {
                 // After a cancel, the progress callback leaves 正在取消... on screen.
                 if (batchCancel_) return;
                 if (stage == 0) {
                     // A range of 0 to 0 turns the QProgressBar into a busy indicator while the
                     // number of points is unknown.
                     progressBar->setRange(0, 0);
                     batchStatusLabel->setText(QStringLiteral("正在读入点文件"));
                 } else {
                     progressBar->setRange(0, 1000);
                     // Progress is counted in thousandths. For example, 250 of 1000 points done
                     // sets the bar to 250. n is at least 1, so the division cannot be by zero.
                     const std::size_t n = std::max<std::size_t>(total.load(), 1);
                     progressBar->setValue(
                         static_cast<int>(1000.0 * static_cast<double>(done.load()) / static_cast<double>(n)));
                     batchStatusLabel->setText(QStringLiteral("正在反算：%1/%2").arg(done.load()).arg(total.load()));
                 }
             }});
    } catch (...) {
        // The exception is kept, not handled here, so the window state below is restored before
        // anything is reported.
        failure = std::current_exception();
    }
    batchRunning_ = false;
    // Setting a real range ends busy mode before stopGauge sets the values and hides the bar.
    progressBar->setRange(0, 1);
    stopGauge();
    setBatchIdle(true);
    if (failure) {
        try {
            // Only std::exception is caught here. Any other exception leaves BatchInverse after
            // the cleanup above.
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            batchStatusLabel->setText(QStringLiteral("批量反算未能完成"));
            dialogs_.message(this, QStringLiteral("批量反算未能完成：") + Q(e.what()));
        }
        return false;
    }
    // A cancelled batch writes nothing, even when the worker had finished some rows.
    if (batchCancel_) {
        batchStatusLabel->setText(QStringLiteral("已取消：没有写出工作簿"));
        return false;
    }
    Spreadsheet::WorkbookId workbook = 0;
    try {
        workbook = sheet_.SpreadsheetOpen();
    } catch (const Error& e) {
        dialogs_.message(this, QStringLiteral("无法打开工作簿：") + Q(e.what()));
        return false;
    }
    SheetOutput out(sheet_, workbook, dialogs_, this);
    // The headers go in row 1 and the points from row 2 on, so row r + 2 holds point r.
    out.putRow(BatchInverseHeaders(), 1);
    // Writing stops at the first failed row.
    for (std::size_t r = 0; r < rows.size() && !out.failed(); ++r) {
        // Names stay text ("14.10", "=A1"): typed with the apostrophe that keeps a cell as text.
        rows[r][0] = "'" + rows[r][0];
        out.putRow(rows[r], static_cast<int>(r) + 2);
    }
    // The status starts with what the reader said about the chosen format, followed by every other
    // note that is not the same text.
    QString status = Q(read.chosen.said);
    for (const std::string& note : read.notes()) {
        if (note != read.chosen.said) status += QStringLiteral("；") + Q(note);
    }
    batchStatusLabel->setText(status + QStringLiteral("；%1个点已写入工作簿").arg(rows.size()));
    if (!messages.empty()) {
        QString text = QStringLiteral("%1行没有读入：").arg(messages.size());
        // At most ten bad lines are listed. For example, 13 bad lines are counted as 13, ten of
        // them are shown, and then …… follows.
        for (std::size_t i = 0; i < std::min(messages.size(), kShownMessages); ++i) text += "\n" + Q(messages[i]);
        if (messages.size() > kShownMessages) text += QStringLiteral("\n……");
        dialogs_.messageBox(this, QStringLiteral("批量反算"), text);
    }
    // The batch counts as done only when every row was written.
    return !out.failed();
}

void InverseWindow::stopGauge() {
    // Leaves the bar at zero and hidden; its retained size keeps the window from changing size.
    progressBar->setValue(progressBar->maximum());
    progressBar->setValue(0);
    progressBar->hide();
}

}  // namespace ferolin
